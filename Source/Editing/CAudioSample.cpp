#include "CAudioSample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileHD.h"
#include "CAudioFileProcessor.h"
#include "CAudioFileNetworkMngr.h"
#include "CAudioInsertChain.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CLinearResampler.h"
#include "CStateVariableFilter.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr float kRingOutCutOff = 0.005f;
constexpr std::int16_t kEditErrorStrings = 12017;
constexpr std::int16_t kEditErrorEntry = 3;

CAudioSampleBase* MakeSample()
{
    return new (std::nothrow) CAudioSample();
}

} // namespace

CAudioSample::~CAudioSample()
{
    Lock();
    SetAudioManager(nullptr, 0);
    Dispose();
    Unlock();
}

void CAudioSample::InstallFactory()
{
    CAudioSampleBase::SetFactory(&MakeSample);
}

OSStatus CAudioSample::Initialize(const FSRef& inFile, std::uint8_t inFlag, std::int16_t inMode, std::uint32_t inSlots,
                                  std::uint32_t inBufferFrames, std::uint8_t inFlag2, const CAudioFilePrms* inPrms)
{
    Lock();
    Dispose();
    OSStatus status = kStatusNoErr;
    try {
        CAudioFile* file = nullptr;
        status = CAudioFile::CreateAudioFile(&file, &inFile, inFlag, static_cast<std::uint16_t>(inMode), inFlag2,
                                             const_cast<CAudioFilePrms*>(inPrms));
        if (status != kStatusNoErr)
            LException::Throw(status);
        SetAudioFile(LException::ThrowIfNil(file));
        mRamBased = 0;
        LException::ThrowIfError(CAudioFilePlayer::Initialize(inSlots, inBufferFrames, 0));
        if (CAppSpecificChunk* chunk = mAudioFile->LoadAppChunk(); chunk != nullptr) {
            if (chunk->ReleaseMarkersData(this) == kStatusNoErr)
                ClearMarkerManagerDirtyFlag();
            if (chunk->ReleaseRegionsData(this) == kStatusNoErr)
                ClearRegionManagerDirtyFlag();
            delete chunk;
        }
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        DoErrorDebug("Error in CAudioSample::Initialize()", e.GetErrorCode());
        Unlock();
        return e.GetErrorCode();
    }
}

// ---- Rendering ------------------------------------------------------------------------------------------

OSStatus CAudioSample::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                        std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                        float inSampleRate)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (IsLocked())
        return kStatusLocked;
    if (inFrames == 0)
        return kStatusBlockReadFailed;
    const std::uint32_t capacity = GetStreamingBufferFrames();
    if (!IsInitialized() || capacity == 0)
        return kStatusBuffersNotReady;
    if (ioBuffers == nullptr || ioBuffers[0] == nullptr)
        return kStatusMissingObject;
    const auto channels = static_cast<std::uint16_t>(std::min<std::uint16_t>(inChannels, 2));
    if (channels == 2 && ioBuffers[1] == nullptr)
        return kStatusMissingObject;
    if (!IsAudioGeneratorOn() || channels == 0 || GetRequestedPlayingState() == kPlayStateStopped)
        return kStatusNoErr;
    if (mAudioFile == nullptr || !(inSampleRate > 0.0f))
        return kStatusNoErr;

    float speed = GetTune();
    std::int16_t direction = GetPlaybackDirection() < 0 ? -1 : 1;
    const std::int16_t state = GetPlayingState();
    if (state == kPlayStateScrubbing) {
        direction = 1;
        speed -= 1.0f;
        if (speed < 0.0f) {
            speed = -speed;
            direction = -1;
        }
    } else if (state == kPlayStateFastForward || state == kPlayStateFastBackward) {
        speed *= 2.0f;
    }
    const double ratio = static_cast<double>(speed) * mAudioFile->GetSamplingFreq() / inSampleRate;
    // Pieces whose reads fit the streaming buffers.
    std::uint32_t piece = capacity;
    if (ratio > 1.0)
        piece = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::floor((capacity - 1) / ratio)));
    OSStatus status = kStatusNoErr;
    for (std::uint32_t done = 0; done < inFrames;) {
        const std::uint32_t frames = std::min(piece, inFrames - done);
        status = RenderPiece(ioBuffers, channels, done, frames, inAdd, inSampleRate, speed, direction);
        done += frames;
    }
    if (outProduced != nullptr)
        *outProduced = inFrames;
    return status == kStatusEndOfPlayRange ? kStatusNoErr : status;
}

OSStatus CAudioSample::RenderPiece(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inOffset,
                                   std::uint32_t inFrames, std::uint8_t inAdd, float inSampleRate, float inSpeed,
                                   std::int16_t inDirection)
{
    const std::uint32_t capacity = GetStreamingBufferFrames();
    const double ratio =
        inSpeed > 0.0f ? static_cast<double>(inSpeed) * mAudioFile->GetSamplingFreq() / inSampleRate : 0.0;
    const double wanted = mReadFraction + ratio * inFrames;
    auto toRead = static_cast<std::uint32_t>(std::min<double>(std::floor(wanted), capacity));
    mReadFraction = ratio > 0.0 ? std::min(wanted - toRead, 1.0) : 0.0;
    float* read[2] = {ReadBuffer(0), ReadBuffer(1)};
    float* resampled[2] = {ResampledBuffer(0), ResampledBuffer(1)};
    CStateVariableFilter* filters[2] = {GetLeftLowPassFilter(), GetRightLowPassFilter()};
    OSStatus status = kStatusNoErr;

    if (toRead == 0 || ratio <= 0.0) {
        for (std::uint16_t c = 0; c < inChannels; ++c) {
            std::fill(resampled[c], resampled[c] + inFrames, 0.0f);
            if (filters[c] != nullptr) {
                filters[c]->SetFilterCutOffFreq(kRingOutCutOff);
                filters[c]->ProcessInPlace(resampled[c], inFrames, nullptr);
            }
        }
    } else {
        std::uint32_t cycleStart = 0;
        std::uint32_t cycleEnd = 0;
        const std::int16_t mode = CTransportUser::GetCycle(&cycleStart, &cycleEnd);
        const bool cycling = IsCycleON() && mode != 0 && cycleEnd > cycleStart;
        std::uint32_t got = 0;
        bool ended = false;
        std::uint32_t position = GetCurrentRelativePosition();
        while (got < toRead && !ended) {
            float* into[2] = {read[0] + got, read[1] + got};
            unsigned long delivered = 0;
            status = mAudioFile->ReadASync(into, inChannels, toRead - got, &delivered, position, 0, inDirection);
            got += static_cast<std::uint32_t>(delivered);
            if (inDirection > 0)
                position += static_cast<std::uint32_t>(delivered);
            else
                position -= std::min<std::uint32_t>(position, static_cast<std::uint32_t>(delivered));
            const bool atEnd = inDirection > 0 ? position >= cycleEnd : position <= cycleStart;
            if (atEnd) {
                if (cycling) {
                    position = inDirection > 0 ? cycleStart : cycleEnd;
                    if (status == kStatusEndOfPlayRange)
                        status = kStatusNoErr;
                } else {
                    SetRequestedPlayingState(kPlayStateStopped);
                    position = cycleStart;
                    ended = true;
                }
            } else if (status != kStatusEndOfPlayRange || delivered == 0) {
                break;
            }
        }
        SetCurrentPosition(position);
        // What could not be read (the end of the range, a block not loaded
        // yet) is silence, never a stretch of what came.
        for (std::uint16_t c = 0; c < inChannels; ++c)
            std::fill(read[c] + got, read[c] + toRead, 0.0f);
        if (toRead == inFrames) {
            for (std::uint16_t c = 0; c < inChannels; ++c)
                std::copy(read[c], read[c] + inFrames, resampled[c]);
        } else if (CLinearResampler* resampler = GetPlaySpeedResampler(); resampler != nullptr) {
            const std::uint32_t made = resampler->Process(read, inChannels, toRead, resampled, inFrames, 0);
            for (std::uint16_t c = 0; c < inChannels; ++c)
                std::fill(resampled[c] + std::min(made, inFrames), resampled[c] + inFrames,
                          made > 0 ? resampled[c][std::min(made, inFrames) - 1] : 0.0f);
        }
        if (inSpeed >= 0.75f) {
            for (CStateVariableFilter* filter : filters)
                if (filter != nullptr)
                    filter->ClearHistory();
        } else {
            const float cutOff = std::max(inSpeed * inSpeed * 0.5f, kRingOutCutOff);
            for (std::uint16_t c = 0; c < inChannels; ++c) {
                if (filters[c] != nullptr) {
                    filters[c]->SetFilterCutOffFreq(cutOff);
                    filters[c]->ProcessInPlace(resampled[c], inFrames, nullptr);
                }
            }
        }
    }

    // Listening to one channel of a stereo file.
    if (inChannels == 2 && mAudioFile->GetNumOfChannels() > 1) {
        const std::uint16_t code = GetAudioSelectionChannel();
        if (code == kChannelLeft)
            std::copy(resampled[0], resampled[0] + inFrames, resampled[1]);
        else if (code == kChannelRight)
            std::copy(resampled[1], resampled[1] + inFrames, resampled[0]);
    }

    float** result = resampled;
    float* effected[2] = {EffectBuffer(0), EffectBuffer(1)};
    if (CAudioInsertChain* chain = GetAudioSendsManager();
        chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        std::uint32_t produced = inFrames;
        if (chain->ProcessAudioBuffersASync(GetCurrentRelativePosition(), resampled, effected, inChannels, inFrames,
                                            inFrames, &produced, 0, inSampleRate) == kStatusNoErr)
            result = effected;
    }
    ApplyChannelGains(result, inChannels, inFrames);
    SetLastVMeterLevels(result, inChannels, inFrames);
    for (std::uint16_t c = 0; c < inChannels; ++c) {
        float* out = ioBuffers[c] + inOffset;
        if (inAdd != 0)
            for (std::uint32_t i = 0; i < inFrames; ++i)
                out[i] += result[c][i];
        else
            std::copy(result[c], result[c] + inFrames, out);
    }
    (void)capacity;
    return status;
}

// ---- Commands and edits --------------------------------------------------------------------------------------

OSStatus CAudioSample::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kSampleCmdEdit: {
        auto* command = static_cast<EditCmdStruct*>(inParam);
        if (command == nullptr)
            return kStatusNoErr;
        if (const OSStatus refused = AskPermissionToEdit(command); refused != kStatusNoErr)
            return refused;
        BroadcastItWillEdit(command);
        return DoEdit(command->opCode, command->prms);
    }
    case kSampleCmdMidiSDSTx:
    case kSampleCmdMidiSDSRx:
    case kSampleCmdScsiTx:
    case kSampleCmdMidiRolandTx:
        return DoTransfer(inMessage, inParam);
    default:
        return CAudioFilePlayer::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CAudioSample::DoTransfer(std::int32_t inCommand, void* inPrms)
{
    if (mAudioFile == nullptr || inPrms == nullptr)
        return ToShortStatus(kErrNilPointer);
    CAudioSelection* range = nullptr;
    if (inCommand != kSampleCmdMidiSDSRx) {
        range = GetAudioSelectionToEdit();
        if (range == nullptr)
            return ToShortStatus(kErrNilPointer);
    }
    // Without the sampler subsystem there is no transfer manager.
    std::unique_ptr<CAudioFileNetworkMngr> manager(CAudioFileNetworkMngr::Create());
    OSStatus status = kStatusUnsupported;
    if (manager != nullptr) {
        switch (inCommand) {
        case kSampleCmdMidiSDSTx:
            status = manager->DoMidiSDSTx(mAudioFile, range, static_cast<CMidiSDSRxTxPrms*>(inPrms));
            break;
        case kSampleCmdMidiSDSRx:
            status = ToShortStatus(manager->DoMidiSDSRx(mAudioFile, static_cast<CMidiSDSRxTxPrms*>(inPrms)));
            break;
        case kSampleCmdScsiTx:
            status = manager->DoScsiTx(mAudioFile, range, static_cast<CSCSIRxTxPrms*>(inPrms));
            break;
        default:
            status = manager->DoMidiRolSamplerTx(mAudioFile, range, static_cast<CMidiRolandRxTxPrms*>(inPrms));
            break;
        }
    }
    if (range != nullptr)
        range->Release(nullptr);
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioSample sampler transfer failed", status);
    return status;
}

OSStatus CAudioSample::DoPause()
{
    return CAudioFilePlayer::DoStop(0);
}

bool CAudioSample::IsEditable() const
{
    return mAudioFile != nullptr && mAudioFile->IsEditable();
}

CAudioSelection* CAudioSample::GetAudioSelectionToEdit() const
{
    if (IsThereAudioSelection())
        return GetAudioSelection();
    return new (std::nothrow) CAudioSelection(kChannelBoth, 0, mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0);
}

OSStatus CAudioSample::AskPermissionToEdit(EditCmdStruct* inCommand)
{
    EditMsgParams message{inCommand, this};
    return BroadcastMessageToReceiversWErr(kSampleMsgMayEdit, &message);
}

OSStatus CAudioSample::BroadcastItWillEdit(EditCmdStruct* inCommand)
{
    EditMsgParams message{inCommand, this};
    BroadcastMessageToReceivers(kSampleMsgWillEdit, &message);
    return kStatusNoErr;
}

OSStatus CAudioSample::DoEdit(std::int32_t inOpCode, CEditParameters* inPrms)
{
    if (inOpCode == kOpCodeTrim)
        return DoTrim(inPrms);
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    DisableUndoRedo();
    const bool hadSelection = IsThereAudioSelection();
    CAudioSelection* edited = inPrms != nullptr ? inPrms->mSelection : nullptr;
    const CAudioSelection before = edited != nullptr ? *edited : CAudioSelection();
    const std::uint32_t framesBefore = GetNumOfFrames();

    Lock();
    if (CAudioFileHD* streamed = dynamic_cast<CAudioFileHD*>(mAudioFile); streamed != nullptr)
        streamed->ResetSyncAudioBuffers(1);
    const OSStatus status = mAudioFile->DoEdit(inOpCode, inPrms);
    if (status != kStatusNoErr) {
        if (!DoErrorByCode(status, 0))
            DoErrorByID(kEditErrorStrings, kEditErrorEntry, status, 0);
    } else {
        AudioLoop2LoopMarkers();
        if (edited != nullptr) {
            CAudioSelection after(*edited);
            if (inPrms->mScalePositions != 0) {
                AdjustGenericMarkers(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
                AdjustEditMarker(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
                AdjustRegions(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
            } else if (inOpCode == CAudioFileProcessor::kOpCodeOfflineEffect &&
                       after.GetSelectionLength() != before.GetSelectionLength()) {
                // A cross-fade loop keeps the positions inside the loop and
                // moves what follows it by the frames it added.
                AdjustGenericMarkers(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
                AdjustEditMarker(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
                AdjustRegions(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
            }
            if (hadSelection) {
                SelectionCmdParams params{&after, 0};
                DoCommand(kPlayerCmdSetSelection, &params);
            }
        }
        if (inPrms != nullptr)
            for (MarkerPositionParams marker : inPrms->mNewMarkers)
                DoCommand(kCmdAddGenericMarker, &marker);
        BroadcastMessageToReceivers(kSampleMsgEditDone, this);
    }
    std::uint32_t frames = GetNumOfFrames();
    if (frames == framesBefore)
        DoCommand(kPlayerMsgRedraw, nullptr);
    else
        DoCommand(kPlayerCmdUpdateNumOfFrames, &frames);
    if (frames != framesBefore)
        BroadcastMessageToGUI(kPlayerCmdUpdateNumOfFrames, &frames, 0, 0);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    DoSetDirty(1);
    Unlock();
    EnableUndoRedo();
    return status;
}

OSStatus CAudioSample::DoTrim(CEditParameters* inPrms)
{
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    DisableUndoRedo();
    const std::uint32_t framesBefore = GetNumOfFrames();
    const bool hadSelection = IsThereAudioSelection();
    CAudioSelection* range = inPrms != nullptr ? inPrms->mSelection : nullptr;
    const CAudioSelection trim = range != nullptr ? CAudioSelection(kChannelBoth, range->GetStart(), range->GetEnd())
                                                  : CAudioSelection();
    Lock();
    const OSStatus status = mAudioFile->DoEdit(kOpCodeTrim, inPrms);
    std::uint32_t frames = GetNumOfFrames();
    if (status == kStatusNoErr) {
        AudioLoop2LoopMarkers();
        if (range != nullptr) {
            if (trim.GetEnd() < framesBefore)
                RemoveMarkersInRange(trim.GetEnd() + 1, framesBefore);
            AdjustGenericMarkers(0, 0, trim.GetStart(), 1);
            AdjustGenericMarkers(0, trim.GetSelectionLength(), std::max(frames, trim.GetSelectionLength()), 1);
            AdjustRegions(0, 0, trim.GetStart(), 1);
            AdjustRegions(0, trim.GetSelectionLength(), std::max(frames, trim.GetSelectionLength()), 1);
            CAudioSelection after(kChannelBoth, 0, hadSelection ? frames : 0);
            SelectionCmdParams params{&after, 0};
            DoCommand(kPlayerCmdSetSelection, &params);
        }
    }
    DoCommand(kPlayerCmdUpdateNumOfFrames, &frames);
    BroadcastMessageToGUI(kPlayerCmdUpdateNumOfFrames, &frames, 0, 0);
    std::uint32_t zero = 0;
    DoCommand(kTransportCmdGoTo, &zero);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    DoSetDirty(1);
    Unlock();
    EnableUndoRedo();
    return status;
}
