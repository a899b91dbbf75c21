#include "CAEPreviewer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioEffect.h"
#include "CAudioFile.h"
#include "CAudioFilePlayer.h"
#include "CAudioGeneratorManagerBase.h"
#include "CLinearResampler.h"
#include "CTimePoller.h"
#include "LException.h"
#include "StatusCodes.h"

CAEPreviewer::CAEPreviewer() = default;

CAEPreviewer::~CAEPreviewer()
{
    DoDeactivate();
    if (mRegistered)
        CTimePoller::RemoveReceiverToTimePoller(this);
    SetAudioManager(nullptr, 0);
    DeallocateAudioBuffers();
    if (mEffect != nullptr)
        mEffect->Release(this);
    if (mPlayer != nullptr)
        mPlayer->Release(this);
}

OSStatus CAEPreviewer::Initialize(CAudioFilePlayer* inPlayer, CAudioEffect* inEffect, std::int16_t inChannelCode)
{
    {
        StLockableLocker lock(*this);
        std::unique_ptr<CLinearResampler> resampler(new (std::nothrow) CLinearResampler());
        if (!resampler)
            return kStatusNilPointer;
        resampler->Initialize();
        SetPlaySpeedResampler(std::move(resampler));
        if (inPlayer != nullptr)
            inPlayer->AddRef(this);
        if (inEffect != nullptr)
            inEffect->AddRef(this);
        if (mPlayer != nullptr)
            mPlayer->Release(this);
        if (mEffect != nullptr)
            mEffect->Release(this);
        mPlayer = inPlayer;
        mEffect = inEffect;
    }
    // A failed allocation leaves a previewer that renders nothing.
    AllocateAudioBuffers(kDefaultFrames, 2);
    mChannelCode.store(inChannelCode);
    if (!mRegistered)
        mRegistered = CTimePoller::AddReceiverToTimePoller(this) == kStatusNoErr;
    return kStatusNoErr;
}

OSStatus CAEPreviewer::AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels)
{
    DeallocateAudioBuffers();
    if (inFrames == 0 || inChannels == 0)
        return kStatusZeroLengthAllocation;
    StLockableLocker lock(*this);
    try {
        mIn.assign(inChannels, std::vector<float>(inFrames, 0.0f));
        mOut.assign(inChannels, std::vector<float>(inFrames, 0.0f));
        mInPointers.resize(inChannels);
        mOutPointers.resize(inChannels);
    } catch (const std::bad_alloc&) {
        mIn.clear();
        mOut.clear();
        mInPointers.clear();
        mOutPointers.clear();
        DoMemError(0);
        return kStatusMemFull;
    }
    for (std::uint32_t c = 0; c < inChannels; ++c) {
        mInPointers[c] = mIn[c].data();
        mOutPointers[c] = mOut[c].data();
    }
    mNumOfChannels = inChannels;
    mNumOfFrames = inFrames;
    return kStatusNoErr;
}

void CAEPreviewer::DeallocateAudioBuffers()
{
    StLockableLocker lock(*this);
    mIn.clear();
    mOut.clear();
    mInPointers.clear();
    mOutPointers.clear();
    mNumOfChannels = 0;
    mNumOfFrames = 0;
}

OSStatus CAEPreviewer::DoActivate()
{
    std::uint32_t off = 0;
    std::uint32_t on = 1;
    OSStatus status = DoCommand(kPreviewerCmdPlayerSends, &off);
    if (status == kStatusNoErr)
        status = DoCommand(kPreviewerCmdSoloAux, &on);
    if (status == kStatusNoErr)
        status = DoCommand(kPreviewerCmdAttachAux, &on);
    if (status != kStatusNoErr) {
        // Leave the mix and the player as they were.
        mInactive.store(0);
        DoDeactivate();
        return status;
    }
    if (CAudioEffect* effect = RenderedEffect(); effect != nullptr)
        effect->DoCommand(kAGCmdTurnOn, &on);
    if (mEffect != nullptr && mEffect != RenderedEffect())
        mEffect->DoCommand(kAGCmdTurnOn, &on);
    mInactive.store(0);
    return kStatusNoErr;
}

OSStatus CAEPreviewer::DoDeactivate()
{
    if (mInactive.load() != 0)
        return kStatusNoErr;
    std::uint32_t off = 0;
    OSStatus status = DoCommand(kTransportCmdStop, nullptr);
    if (CAudioEffect* effect = RenderedEffect(); effect != nullptr)
        effect->DoCommand(kAGCmdTurnOn, &off);
    if (const OSStatus solo = DoCommand(kPreviewerCmdSoloAux, &off); status == kStatusNoErr)
        status = solo;
    if (const OSStatus detach = DoCommand(kPreviewerCmdAttachAux, &off); status == kStatusNoErr)
        status = detach;
    if (mPlayer != nullptr && mPlayerSendsWereOn != 0) {
        std::uint32_t on = 1;
        mPlayer->DoCommand(kAGCmdSetSendsOn, &on);
    }
    mInactive.store(1);
    return status;
}

OSStatus CAEPreviewer::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    auto flag = [inParam] { return *static_cast<std::uint32_t*>(inParam); };
    switch (inMessage) {
    case kTransportCmdSwitchPlay:
        return DoSwitchPlayState();
    case kPreviewerCmdSoloAux: {
        if (inParam == nullptr)
            return kStatusBadArgument;
        CAudioGeneratorManagerBase* manager = CAudioGeneratorManagerBase::GetAudioGeneratorManager();
        return manager != nullptr ? manager->SetOnOffSoloAuxChannel(static_cast<std::uint8_t>(flag() & 0xFF))
                                  : kStatusMissingObject;
    }
    case kPreviewerCmdAttachAux: {
        if (inParam == nullptr)
            return kStatusBadArgument;
        CAudioGeneratorManagerBase* manager = CAudioGeneratorManagerBase::GetAudioGeneratorManager();
        if (manager == nullptr)
            return kStatusMissingObject;
        return flag() != 0 ? manager->AttachAGToAuxChannel(this) : manager->DetachAGFromAuxChannel(this);
    }
    case kPreviewerCmdPlayerSends:
        if (mPlayer == nullptr || inParam == nullptr)
            return kStatusNoErr;
        mPlayerSendsWereOn = mPlayer->IsSendsManagerOn() ? 1 : 0;
        return mPlayer->DoCommand(kAGCmdSetSendsOn, inParam);
    case kPreviewerCmdActivate:
        return DoActivate();
    case kPreviewerCmdDeactivate:
        return DoDeactivate();
    default:
        if (mPlayer != nullptr && inMessage >= kTransportCmdPlay && inMessage <= kTransportCmdUpdateCycleMode)
            mPlayer->DoCommand(inMessage, inParam);
        return CTransportUser::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CAEPreviewer::DoStop(std::uint8_t inReturnToStart)
{
    const OSStatus status = CTransportUser::DoStop(inReturnToStart);
    // A restart begins without the old tails.
    if (CAudioEffect* effect = RenderedEffect(); effect != nullptr)
        effect->DoClearProcessorHistory();
    return status;
}

OSStatus CAEPreviewer::DoPause()
{
    return DoStop(0);
}

bool CAEPreviewer::IsCycleON() const
{
    return mPlayer != nullptr ? mPlayer->IsCycleON() : CTransportUser::IsCycleON();
}

void CAEPreviewer::DoTimePoll(EventRecord* inEvent)
{
    CAudioGenerator::DoTimePoll(inEvent);
    if (mPlayer != nullptr && mPlayer->GetPlayingState() != GetPlayingState())
        CTransportUser::SetPlayingState(mPlayer->GetPlayingState());
}

std::uint32_t CAEPreviewer::FileFramesFor(std::uint32_t inWanted, double inRatio, std::uint32_t inCap)
{
    const double exact = mReadFraction + inWanted * inRatio;
    const double whole = std::floor(exact);
    if (whole >= inCap) {
        mReadFraction = 0.0;
        return inCap;
    }
    mReadFraction = exact - whole;
    return static_cast<std::uint32_t>(whole);
}

void CAEPreviewer::ReadFileInto(CAudioFile* inFile, std::int64_t inFrom, std::uint16_t inChannels,
                                std::uint32_t inOffset, std::uint32_t inFrames, bool inCutAtEnd)
{
    if (inFile == nullptr || inFrames == 0 || inFrom < 0)
        return;
    std::uint32_t frames = inFrames;
    if (inCutAtEnd) {
        const std::int64_t left = static_cast<std::int64_t>(inFile->GetNumOfFrames()) - inFrom;
        if (left <= 0)
            return;
        frames = static_cast<std::uint32_t>(std::min<std::int64_t>(frames, left));
    }
    float* into[2] = {mIn[inChannels].data() + inOffset,
                      mIn[inChannels + (inChannels > 1 ? 1 : 0)].data() + inOffset};
    unsigned long delivered = 0;
    // Served from the file's buffers: never waits on the disk.
    inFile->ReadASync(into, inChannels, frames, &delivered, static_cast<unsigned long>(inFrom), 0, 1);
}

OSStatus CAEPreviewer::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                        std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                        float inSampleRate)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusZeroFramesRequested;
    CAudioEffect* effect = RenderedEffect();
    const auto channels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    CLinearResampler* resampler = GetPlaySpeedResampler();
    if (effect == nullptr || IsLocked() || mNumOfFrames == 0 || !(inSampleRate > 0.0f) || mPlayer == nullptr ||
        channels == 0 || ioBuffers == nullptr || resampler == nullptr)
        return kStatusMissingObject;
    const bool sampleAccurate = effect->NeedsSampleAccurateCycling() || HasSecondInput();
    if (sampleAccurate && GetPlayingState() == kPlayStateStopped)
        return kStatusMissingObject;
    const float fileRate = mPlayer->GetSamplingFreq();
    if (!(fileRate > 0.0f))
        return kStatusMissingObject;
    const std::uint16_t inputs = HasSecondInput() ? 2 : 1;
    if (mNumOfChannels < static_cast<std::uint32_t>(channels) * inputs)
        return kStatusMissingObject;

    // File frames for this request: the output rate converted to the file's,
    // and for an effect that changes the length, its ratio.
    const double rateStep = static_cast<double>(fileRate) / inSampleRate;
    double ratio = rateStep;
    if (!sampleAccurate) {
        const double io = effect->GetIORatio();
        if (io > 0.0)
            ratio /= io;
    }
    // A file at another rate than the output's is heard on one clock across
    // requests, as the editor plays it: the effect's output, at the file's
    // rate, is resampled at a fixed step from where the previous request left
    // the phase, and the file gives the frames that phase needs.
    const bool atStep = rateStep != 1.0 && ratio == rateStep;
    // At the file's rate, an effect that changes the length gets the input
    // block the off-line run gives it for a block of this many frames (the
    // run's block is the device's buffer), so that the preview and the
    // result keep one clock rather than drifting apart by the rounding.
    const bool offLineBlocks = !atStep && rateStep == 1.0 && ratio != 1.0;
    std::uint32_t toRead = 0;
    if (atStep)
        toRead = std::min(resampler->InputFramesFor(inFrames, rateStep), mNumOfFrames);
    else if (offLineBlocks)
        toRead = static_cast<std::uint32_t>(
            std::clamp(std::round(inFrames * ratio), 1.0, static_cast<double>(mNumOfFrames)));
    else
        toRead = FileFramesFor(inFrames, ratio, mNumOfFrames);
    // An effect that changes the length (the pitch changer) makes as many
    // frames as it is asked for: it is asked for the frames this request
    // wants at the file's rate, as the off-line run asks it per block, so the
    // preview is not stretched to the buffer and squeezed back.
    const long atFileRate = std::lround(inFrames * rateStep);
    const std::uint32_t wantedOut =
        sampleAccurate || atStep
            ? mNumOfFrames
            : static_cast<std::uint32_t>(std::clamp(atFileRate, 1L, static_cast<long>(mNumOfFrames)));

    // One channel of a stereo file: the player puts it in the first buffer,
    // the effect runs on it alone and both outputs carry its result.
    const bool oneChannel = channels == 2 && mPlayer->GetNumOfChannels() > 1 && mChannelCode.load() != 2;
    const std::uint16_t effectChannels = oneChannel ? 1 : channels;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    mPlayer->CTransportUser::GetCycle(&start, &end);
    const bool cycling = mPlayer->IsCycleON() && end > start;

    std::uint32_t read = 0;
    std::uint32_t made = 0;
    OSStatus status = kStatusNoErr;
    while (read < toRead && made < mNumOfFrames) {
        std::uint32_t position = mPlayer->GetSamplePosition();
        if (cycling && position >= end)
            position = start;
        std::uint32_t piece = toRead - read;
        // The effects that follow the position see each pass on its own;
        // for the others the player wraps inside one read.
        if (cycling && sampleAccurate)
            piece = std::min(piece, end - position);
        float* playerInto[2] = {mIn[0].data() + read, mIn[channels > 1 ? 1 : 0].data() + read};
        std::uint32_t got = 0;
        mPlayer->FillAudioBuffers(position, playerInto, channels, piece, &got, 0, fileRate);
        if (got == 0)
            break;
        if (HasSecondInput()) {
            for (std::uint16_t c = 0; c < effectChannels; ++c)
                std::fill_n(mIn[effectChannels + c].data() + read, got, 0.0f);
            ReadSecondInput(position, effectChannels, read, got);
        }
        float* effectIn[4] = {mIn[0].data() + read, nullptr, nullptr, nullptr};
        float* effectOut[2] = {mOut[0].data() + made, mOut[channels > 1 ? 1 : 0].data() + made};
        for (std::uint16_t k = 0; k < inputs * effectChannels; ++k)
            effectIn[k] = mIn[k].data() + read;
        std::uint32_t produced = 0;
        status = effect->ProcessAudioBuffersASync(position, effectIn, effectOut, effectChannels, got,
                                                  wantedOut - std::min(made, wantedOut), &produced, 0, fileRate);
        produced = std::min(produced, mNumOfFrames - made);
        if (oneChannel)
            std::copy_n(mOut[0].data() + made, produced, mOut[1].data() + made);
        made += produced;
        read += got;
        if (status != kStatusNoErr || !sampleAccurate)
            break;
    }
    if (made == 0)
        return status;
    float* results[2] = {mOut[0].data(), mOut[channels > 1 ? 1 : 0].data()};
    const std::uint32_t out = atStep
                                  ? resampler->ProcessAtStep(results, channels, made, ioBuffers, inFrames, rateStep, inAdd)
                                  : resampler->Process(results, channels, made, ioBuffers, inFrames, inAdd);
    if (outProduced != nullptr)
        *outProduced = out;
    return status;
}
