/*
 * Changes pitch by resampling: a block is copied into the input work buffers, resampled to the
 * requested output length, low-passed if it grew enough, then mixed with the dry signal and
 * metered. Initialize builds the resampler, program names, work buffers and filters in that order,
 * and disposes of the DSP objects if a step fails. The ratio is a lone atomic that processing does
 * not read; it takes effect only through the output length that the caller derives from
 * GetIORatio. Processing holds a reader entry for its whole run, and answers kStatusLocked when it
 * could not enter.
 */
#include "CEfxPitchChanger.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CLinearResampler.h"
#include "CNumericalUtilities.h"
#include "CRealTimeGuard.h"
#include "CStateVariableFilter.h"
#include "CTimePoller.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

namespace {

constexpr float kAntiImageCutOff = 0.015873017f;
constexpr OSStatus kStatusValuesHeld = 2398;

} // namespace

CEfxPitchChanger::CEfxPitchChanger() = default;

CEfxPitchChanger::~CEfxPitchChanger()
{
    Dispose();
}

OSStatus CEfxPitchChanger::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 67, "Pitch Change", outName);
    return 0;
}

bool CEfxPitchChanger::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    // Features 1 and 2 are declined whatever the base class would answer.
    return inFeature == 1 || inFeature == 2 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

void CEfxPitchChanger::Dispose()
{
    StEffectChange change(*this);
    mResampler.reset();
    mLeftFilter.reset();
    mRightFilter.reset();
}

OSStatus CEfxPitchChanger::Initialize()
{
    // A repeated call starts from nothing, so old filters or resampler history do not survive into
    // the new set-up.
    Dispose();
    OSStatus status = 0;
    {
        // The inner braces end this change before the names and work buffers are set up.
        StEffectChange change(*this);
        try {
            mResampler = std::make_unique<CLinearResampler>();
            status = mResampler->Initialize();
        } catch (...) {
            status = kStatusNilPointer;
        }
    }
    if (status == 0)
        status = InitializePrgNamesArray(1);
    if (status == 0)
        status = AllocateAudioBuffers(kDefaultFrameCapacity, kWorkChannels);
    if (status == 0) {
        StEffectChange change(*this);
        try {
            mLeftFilter = std::make_unique<CStateVariableFilter>();
            mRightFilter = std::make_unique<CStateVariableFilter>();
            for (CStateVariableFilter* filter : {mLeftFilter.get(), mRightFilter.get()}) {
                filter->SetFilterType(CStateVariableFilter::kLowPass);
                // Only a starting value: processing sets a new cut-off each time before it runs a
                // filter.
                filter->SetFilterCutOffFreq(kAntiImageCutOff);
            }
        } catch (...) {
            status = kStatusNilPointer;
        }
    }
    // Joined last, so an effect whose set-up failed is not added to the poller.
    if (status == 0)
        CTimePoller::AddReceiverToTimePoller(this);
    if (status != 0) {
        DoErrorDebug("Error: [CEfxPitchChanger::Initialize] FAILED", status);
        Dispose();
    }
    return status;
}

OSStatus CEfxPitchChanger::DoSetPitchChangeRatio(double inRatio)
{
    // The negated comparison also refuses NaN, for which "greater than" is false; a plain test for
    // zero or less would let it through.
    if (!(inRatio > 0.0) || !std::isfinite(inRatio)) {
        DoErrorDebug("Illegal inPitchChangeRatio into CEfxPitchChanger::DoSetPitchChangeRatio", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mRatio.store(inRatio, std::memory_order_relaxed);
    return 0;
}

double CEfxPitchChanger::GetIORatio() const
{
    // A ratio of 2 gives 0.5, so 1000 input frames become 500 output frames. The getter is
    // virtual, so the zero test guards the division for overriding classes too.
    const double ratio = GetPitchChangeRatio();
    return ratio == 0.0 ? 1.0 : 1.0 / ratio;
}

float CEfxPitchChanger::GetParameterValue(std::uint32_t inIndex) const
{
    return inIndex == 0 ? static_cast<float>(GetPitchChangeRatio()) : 0.0f;
}

OSStatus CEfxPitchChanger::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (inIndex != 0)
        return kStatusBuiltInIndexPastEnd;
    return DoSetPitchChangeRatio(static_cast<double>(inValue));
}

OSStatus CEfxPitchChanger::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kEfxPitchCmdSetRatio)
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    if (inParam == nullptr)
        return 0;
    auto* message = static_cast<PitchRatioMsg*>(inParam);
    // Setter and getter are virtual, so a derived class gets its own ratio set and read back here.
    // The semitones field is not read on the way in; it is only filled in after a refusal.
    if (DoSetPitchChangeRatio(message->ratio) == 0)
        return 0;
    message->ratio = GetPitchChangeRatio();
    message->semitones = CNumericalUtilities::RatioToSemitones(message->ratio);
    return kStatusValuesHeld;
}

OSStatus CEfxPitchChanger::DoClearProcessorHistorySelf()
{
    StEffectChange change(*this);
    if (mResampler)
        mResampler->ClearHistory();
    for (CStateVariableFilter* filter : {mLeftFilter.get(), mRightFilter.get()})
        if (filter != nullptr)
            filter->ClearHistory();
    return 0;
}

OSStatus CEfxPitchChanger::CheckProcessing(std::uint16_t inChannels, bool inEntered)
{
    // Each later test overwrites the status, so the last one that fails wins: an effect that is
    // off answers kStatusBuiltInEffectOff even if it is also locked.
    OSStatus status = inEntered ? 0 : kStatusLocked;
    if (!mResampler || GetInputBuffers() == nullptr || GetOutputBuffers() == nullptr)
        status = kStatusMissingObject;
    if (inChannels > GetChannelCount())
        status = kStatusBuiltInTooManyChannels;
    if (!IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0)
        SetLastVMeterLevels(nullptr, 0, 0);
    return status;
}

void CEfxPitchChanger::FinishOutput(std::uint32_t inInputFrames, float* const* outOutput,
                                    std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd)
{
    // The dry term reads the input work buffers, silent past the input block.
    float** dry = GetInputBuffers();
    // With 100 frames in and 150 out, frames 100 to 149 are zeroed; otherwise samples left from an
    // earlier, longer block would be mixed in. The output length must not exceed the work buffers'
    // capacity, which both callers see to.
    for (std::uint16_t c = 0; c < inChannels; ++c)
        if (inFrames > inInputFrames)
            std::fill(dry[c] + inInputFrames, dry[c] + inFrames, 0.0f);
    FillOutBufferArray(dry, GetOutputBuffers(), outOutput, inChannels, inFrames, inAdd, GetExfBalance());
    SetLastVMeterLevels(outOutput, inChannels, inFrames);
}

OSStatus CEfxPitchChanger::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                               std::uint16_t inChannels, std::uint32_t inFrames,
                                               std::uint32_t inMaxOutput, std::uint32_t* outProduced,
                                               std::uint8_t inAdd, float, std::uint8_t)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inMaxOutput == 0)
        return 0;
    // Stays in scope to the end of the call, so the DSP objects are used only under this entry.
    const StRealTimeTryReader entry(GetGuard());
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, kWorkChannels);
    if (const OSStatus status = CheckProcessing(channels, entry.Entered()); status != 0)
        return status;
    const std::uint32_t capacity = GetFrameCapacity();
    // Too much output is trimmed to the capacity, while too much input is refused.
    const std::uint32_t maxOutput = std::min(inMaxOutput, capacity);
    // More input than the work buffers hold would be read past their end.
    if (inFrames > capacity)
        return kStatusFewerFramesCopied;
    if (inInput == nullptr || outOutput == nullptr || channels == 0 || inFrames == 0)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c)
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    float** work = GetInputBuffers();
    float** wet = GetOutputBuffers();
    // Working on a copy lets FinishOutput pad the dry signal without writing into the caller's
    // input.
    CNumericalUtilities::CopyBufferArray(inInput, work, channels, inFrames, 0);
    if (IsEffectBypassON()) {
        // Dropping the history keeps sound from before the bypass out of the first block after it.
        mResampler->ClearHistory();
        return 0;
    }
    const std::uint32_t produced = mResampler->Process(work, channels, inFrames, wet, maxOutput, 0);
    if (produced == 0)
        return 0;
    // Input frames per output frame. 1024 in and 2048 out give 0.5 and a cut-off of 0.125; from
    // 0.1 downwards the cut-off is held at 0.005.
    const double q = static_cast<double>(inFrames) / static_cast<double>(produced);
    if (q >= 0.75) {
        // Unused filters are emptied, so the next stretched block does not start from the state of
        // an old one.
        mLeftFilter->ClearHistory();
        mRightFilter->ClearHistory();
    } else {
        const float cutOff = std::max(static_cast<float>(0.5 * q * q), 0.005f);
        mLeftFilter->SetFilterCutOffFreq(cutOff);
        mLeftFilter->ProcessInPlace(wet[0], produced, nullptr);
        if (channels > 1) {
            mRightFilter->SetFilterCutOffFreq(cutOff);
            mRightFilter->ProcessInPlace(wet[1], produced, nullptr);
        }
    }
    FinishOutput(inFrames, outOutput, channels, produced, inAdd);
    if (outProduced != nullptr)
        *outProduced = produced;
    return 0;
}
