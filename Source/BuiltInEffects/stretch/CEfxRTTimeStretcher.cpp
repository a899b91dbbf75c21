/*
 * Changes the duration of audio by a ratio, working in grains counted in driver blocks. Initialize
 * derives the block and grain sizes, builds the stretcher and then allocates the work buffers; the
 * getters fall back to neutral values while no stretcher exists. Each processing call lets the
 * stretcher fill the work buffers, applies the channel gains there and copies or adds the frames
 * to the output. The number of frames produced can differ from the number supplied, so callers
 * have to read outProduced.
 */
#include "CEfxRTTimeStretcher.h"

#include <algorithm>

#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CNumericalUtilities.h"
#include "CRTTimeStretcher.h"
#include "CRealTimeGuard.h"
#include "CTimePoller.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

CEfxRTTimeStretcher::CEfxRTTimeStretcher()
{
    mSampleRate = 0.0f;
}

CEfxRTTimeStretcher::~CEfxRTTimeStretcher()
{
    Dispose();
}

OSStatus CEfxRTTimeStretcher::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 68, "Time Stretcher", outName);
    return 0;
}

bool CEfxRTTimeStretcher::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || inFeature == 2 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

// The stretcher is replaced only while a StEffectChange is alive, here and in Initialize. Keep
// that pairing, since processing uses the same object.
void CEfxRTTimeStretcher::Dispose()
{
    StEffectChange change(*this);
    mStretcher.reset();
}

// Any earlier stretcher is dropped before the arguments are checked, so even a refused call leaves
// the effect without one.
OSStatus CEfxRTTimeStretcher::Initialize(std::uint32_t inNumOfFrames, std::uint32_t inSampleRate, float inTempo)
{
    Dispose();
    if (inNumOfFrames == 0 || inSampleRate == 0)
        return kErrAssertion;
    mTempo = inTempo;
    mNumOfFrames = inNumOfFrames;
    mSampleRate = static_cast<float>(inSampleRate);
    std::uint32_t block = CAudioDriverRouter::sGetAudioDriverBufferOutputSize();
    if (block == 0)
        block = 512;
    // The work buffers hold kDefaultFrameCapacity frames, so a larger driver block has to be
    // capped to fit them.
    block = std::min(block, kDefaultFrameCapacity);
    mBlockFrames = block;
    if (inNumOfFrames < block) {
        // The user is told here: the caller only stops.
        DoErrorByID(kTimeStretchAlertStrings, kSelectionTooShortEntry, kStatusSelectionTooShort);
        return kStatusSelectionTooShort;
    }
    const auto grain100ms = static_cast<std::uint32_t>(static_cast<double>(inSampleRate) * 0.1);
    // The grain aims at 100 ms and its maximum at twice that, both limited by the selection and at
    // least one block. At 44100 Hz with blocks of 512, a long selection gives 8820 and 4410
    // frames, passed on as 17 and 8 whole blocks. A selection of 3000 frames limits both to 5
    // blocks. The lower bound of one block keeps the divisions from giving 0.
    const std::uint32_t maxGrain = std::max(std::min(2 * grain100ms, inNumOfFrames), block);
    const std::uint32_t grain = std::max(std::min(grain100ms, maxGrain), block);
    OSStatus status = 0;
    {
        StEffectChange change(*this);
        try {
            mStretcher = std::make_unique<CRTTimeStretcher>();
            status = mStretcher->Initialize(maxGrain / block, grain / block, kMaxRatio, 2, block);
            if (status == 0)
                status = mStretcher->SetGrainSize(grain / block);
        } catch (...) {
            status = kStatusNilPointer;
        }
    }
    if (status == 0)
        status = InitializePrgNamesArray(1);
    if (status == 0)
        status = AllocateAudioBuffers(kDefaultFrameCapacity, kWorkChannels);
    // Registration with the poller comes last, so a failed setup is not registered by this call.
    if (status == 0)
        CTimePoller::AddReceiverToTimePoller(this);
    if (status != 0) {
        DoErrorDebug("Error: [CEfxRTTimeStretcher::Initialize] FAILED", status);
        Dispose();
        DeallocateAudioBuffers();
    }
    return status;
}

double CEfxRTTimeStretcher::GetTimeStretchingRatio() const
{
    // This is the ratio requested for what comes next; GetIORatio uses the one currently in force,
    // so the two can differ after a change.
    return mStretcher ? mStretcher->GetNextTStretchingRatio() : 1.0;
}

double CEfxRTTimeStretcher::GetMaxTStretchingRatio() const
{
    return mStretcher ? mStretcher->GetMaxTStretchingRatio() : 1.0;
}

std::uint32_t CEfxRTTimeStretcher::GetGrainSize() const
{
    return mStretcher ? mStretcher->GetGrainSize() : 0;
}

std::uint32_t CEfxRTTimeStretcher::GetMaxGrainSize() const
{
    return mStretcher ? mStretcher->GetMaxGrainSize() : 1;
}

OSStatus CEfxRTTimeStretcher::DoSetTimeStretchingRatio(double inRatio)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative ratios.
    if (!(inRatio > 0.0) || !mStretcher) {
        DoErrorDebug("ERROR into CEfxRTTimeStretcher::DoSetTimeChangeRatio", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // The stretcher holds a ratio above its maximum to the maximum.
    return mStretcher->SetNextTStretchingRatio(inRatio);
}

OSStatus CEfxRTTimeStretcher::DoSetGrainSize(std::uint32_t inBlocks)
{
    if (inBlocks == 0 || !mStretcher) {
        DoErrorDebug("ERROR into CEfxRTTimeStretcher::DoSetGrainSize", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mStretcher->SetGrainSize(std::min(inBlocks, GetMaxGrainSize()));
    return 0;
}

float CEfxRTTimeStretcher::GetParameterValue(std::uint32_t inIndex) const
{
    return inIndex == 0 ? static_cast<float>(GetTimeStretchingRatio()) : 0.0f;
}

OSStatus CEfxRTTimeStretcher::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (inIndex != 0)
        return kStatusBuiltInIndexPastEnd;
    DoSetTimeStretchingRatio(static_cast<double>(inValue));
    return 0;
}

double CEfxRTTimeStretcher::GetIORatio() const
{
    const double current = mStretcher ? mStretcher->GetCurrentTStretchingRatio() : 0.0;
    // Input frames per output frame: a stretch to double length, ratio 2.0, gives 0.5. A missing
    // stretcher or a ratio of 0 gives 1.0, which also avoids dividing by zero.
    return current > 0.0 ? 1.0 / current : 1.0;
}

std::uint32_t CEfxRTTimeStretcher::GetIOLatency() const
{
    return mStretcher ? mStretcher->GetIOLatency() : 0;
}

std::uint32_t CEfxRTTimeStretcher::GetNumOfFramesOnBufferOut() const
{
    return mStretcher ? mStretcher->GetNumOfFramesOnBufferOut() : 0;
}

OSStatus CEfxRTTimeStretcher::GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                                std::uint32_t inPosition, std::uint32_t* outDelivered)
{
    if (!mStretcher)
        return kStatusMissingObject;
    return mStretcher->GetAudioBufferOut(outBuffers, inChannels, inFrames, inPosition, outDelivered);
}

OSStatus CEfxRTTimeStretcher::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kEfxStretchCmdSetRatio || inMessage == kEfxStretchCmdSetGrainSize) {
        if (inParam == nullptr)
            return 0;
        // Both commands take a pointer to a double, even the grain size, which is a whole number
        // of blocks.
        const double value = *static_cast<const double*>(inParam);
        if (inMessage == kEfxStretchCmdSetRatio)
            DoSetTimeStretchingRatio(value);
        else
            DoSetGrainSize(value > 0.0 && value < 4294967296.0 ? static_cast<std::uint32_t>(value) : 0u);
        return 0;
    }
    return CVelmoEffect::DoCommandSelf(inMessage, inParam);
}

OSStatus CEfxRTTimeStretcher::DoClearProcessorHistorySelf()
{
    if (!mStretcher)
        return kStatusMissingObject;
    mStretcher->ClearHistory();
    return 0;
}

OSStatus CEfxRTTimeStretcher::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                                  std::uint16_t inChannels, std::uint32_t inFrames,
                                                  std::uint32_t inMaxOutput, std::uint32_t* outProduced,
                                                  std::uint8_t inAdd, float, std::uint8_t)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inMaxOutput == 0)
        return 0;
    // The entry is held until the function returns, so it also covers the stretcher's work further
    // down. If it isn't gained, the call fails instead of processing.
    const StRealTimeTryReader entry(GetGuard());
    OSStatus status = entry.Entered() ? 0 : kStatusLocked;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, kWorkChannels);
    float** wet = GetOutputBuffers();
    if (wet == nullptr || !mStretcher)
        status = kStatusMissingObject;
    // The tests don't return at once, and a later one overwrites an earlier status: an effect that
    // is switched off reports that even if the stretcher is missing too. All failures then clear
    // the meters in one place.
    if (channels > GetChannelCount())
        status = kStatusBuiltInTooManyChannels;
    // One driver buffer of the current grain per call: the stretcher's output
    // buffer holds more than the grain it made.
    const std::uint32_t maxOutput = std::min({inMaxOutput, GetFrameCapacity(), mBlockFrames});
    if (!IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return status;
    }
    if (inInput == nullptr || outOutput == nullptr || channels == 0)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c)
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    // Bypass delivers no frames, not a copy of the input, and outProduced stays 0. Clearing the
    // history keeps old audio from sounding when bypass ends.
    if (IsEffectBypassON()) {
        mStretcher->ClearHistory();
        return 0;
    }
    std::uint32_t produced = 0;
    status = mStretcher->Process(inInput, channels, inFrames, wet, maxOutput, &produced, 0, nullptr);
    // The loops below index the work buffers by this count, so it must not exceed the limit given
    // to the stretcher.
    produced = std::min(produced, maxOutput);
    if (produced > 0) {
        for (std::uint16_t c = 0; c < channels; ++c) {
            const float gain = GetChannelGain(c);
            // The gain is applied in the work buffer before the copy; with inAdd set, scaling the
            // output instead would also change what the caller already had there.
            for (std::uint32_t i = 0; i < produced; ++i)
                wet[c][i] *= gain;
        }
        CNumericalUtilities::CopyBufferArray(wet, outOutput, channels, produced, inAdd);
    }
    // Reported before the status is checked, because frames made ahead of an error have already
    // been copied to the output.
    if (outProduced != nullptr)
        *outProduced = produced;
    if (status != 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return status;
    }
    SetLastVMeterLevels(outOutput, channels, produced);
    return 0;
}

double CEfxRTTimeStretcher::GetOffLineIORatio() const
{
    // Uses the requested ratio, unlike GetIORatio, so it follows a new setting even before any
    // audio has been processed with it.
    const double ratio = GetTimeStretchingRatio();
    return ratio > 0.0 ? 1.0 / ratio : 1.0;
}
