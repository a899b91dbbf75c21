/*
 * Runs a reverb: the input is mixed to mono, pre-delayed and fed to one algorithm per output
 * channel, and the results are blended with the dry input. Parameters are kept per program as rows
 * in mRows. A setter checks its value, updates the DSP objects where there are any to update, and
 * then stores the value as given in the current row. Choosing a program replays its row through
 * the same commands, with mProgramApplied at 0 so that the replay does not write back.
 */
#include "CEfxReverb.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CDigitalDelay.h"
#include "CNumericalUtilities.h"
#include "CRealTimeGuard.h"
#include "CReverb.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

namespace {

// In row order: pre-delay, decay, damping, balance, left gain, right gain. The command list in
// DoSetCurrentProgram must keep the same order.
constexpr float kReverbDefaults[CEfxReverb::kFields] = {0.0f, 0.5f, 0.3f, 0.2f, 1.0f, 1.0f};

bool IsUnit(float inValue)
{
    // NaN fails both comparisons and so is refused by the setters that use this.
    return inValue >= 0.0f && inValue <= 1.0f;
}

} // namespace

CEfxReverb::CEfxReverb() = default;

CEfxReverb::~CEfxReverb()
{
    DisposeAll();
}

OSStatus CEfxReverb::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 62, "Reverb", outName);
    return 0;
}

void CEfxReverb::DisposeAll()
{
    StEffectChange change(*this);
    mPreDelayLeft.reset();
    mPreDelayRight.reset();
    for (auto& algorithm : mAlgorithms)
        algorithm.reset();
}

OSStatus CEfxReverb::Initialize(std::uint32_t inSampleRate)
{
    DisposeAll();
    // The old parts are already gone here, so a zero rate leaves the effect without delays or
    // algorithms.
    if (inSampleRate == 0)
        return kStatusNilPointer;
    mSampleRate = static_cast<float>(inSampleRate);
    OSStatus status = 0;
    {
        StEffectChange change(*this);
        const auto maxDelay = static_cast<std::int32_t>(static_cast<double>(inSampleRate) * kMaxPreDelayMSec / 1000.0);
        // The nothrow form gives null when memory runs out, which the test below turns into a
        // status.
        mPreDelayLeft.reset(new (std::nothrow) CDigitalDelay());
        mPreDelayRight.reset(new (std::nothrow) CDigitalDelay());
        if (!mPreDelayLeft || !mPreDelayRight)
            status = kStatusNilPointer;
        if (status == 0)
            status = mPreDelayLeft->Initialize(0.0, maxDelay, 0.0, 0.5);
        if (status == 0)
            status = mPreDelayRight->Initialize(0.0, maxDelay, 0.0, 0.5);
    }
    if (status == 0)
        status = InitializeProgramsAndBuffers();
    if (status == 0) {
        StEffectChange change(*this);
        status = MakeAlgorithms();
    }
    if (status == 0) {
        // The replay at the bank's set-up found no algorithms yet.
        float decay = mRows.Get(mCurrentProgram, 1);
        float damping = mRows.Get(mCurrentProgram, 2);
        mProgramApplied = 0;
        DoCommand(kEfxReverbCmdSetDecay, &decay);
        DoCommand(kEfxReverbCmdSetHFDump, &damping);
        mProgramApplied = 1;
    }
    if (status != 0) {
        DoErrorDebug("Error: [CEfxReverb::Initialize] FAILED", status);
        DisposeAll();
    }
    return status;
}

OSStatus CEfxReverb::RemakeForSampleRate()
{
    // Before a successful Initialize there is nothing to remake, and that is not an error.
    if (!mPreDelayLeft || !mPreDelayRight || mSampleRate <= 0.0f)
        return 0;
    StEffectChange change(*this);
    const auto maxDelay = static_cast<std::int32_t>(static_cast<double>(mSampleRate) * kMaxPreDelayMSec / 1000.0);
    OSStatus status = mPreDelayLeft->Initialize(0.0, maxDelay, 0.0, 0.5);
    if (status == 0)
        status = mPreDelayRight->Initialize(0.0, maxDelay, 0.0, 0.5);
    if (status == 0)
        status = MakeAlgorithms();
    if (status != 0) {
        DoErrorDebug("Error: [CEfxReverb::RemakeForSampleRate] FAILED", status);
        // Without algorithms, processing answers kStatusBuffersNotReady and does not run on
        // half-remade parts.
        for (auto& algorithm : mAlgorithms)
            algorithm.reset();
    }
    return status;
}

OSStatus CEfxReverb::InitializePrgBank()
{
    return InitializeRowBank(mRows, kReverbDefaults, kFields);
}

float CEfxReverb::GetParameterValue(std::uint32_t inIndex) const
{
    return mRows.Get(mCurrentProgram, inIndex);
}

OSStatus CEfxReverb::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // During a replay nothing is stored, and this comes before the index check, so even a bad
    // index answers 0 then.
    if (mProgramApplied == 0)
        return 0;
    if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= kFields)
        return kStatusBuiltInIndexPastEnd;
    mRows.Set(mCurrentProgram, static_cast<std::uint32_t>(inIndex), inValue);
    return 0;
}

OSStatus CEfxReverb::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= GetNumOfPrograms() || inProgram >= mRows.GetNumOfPrograms())
        return kStatusBuiltInIndexPastEnd;
    mCurrentProgram = inProgram;
    // While this is 0 the setters still reach the DSP objects but leave the rows alone.
    mProgramApplied = 0;
    const std::int32_t commands[kFields] = {kEfxReverbCmdSetPreDelay, kEfxReverbCmdSetDecay,
                                            kEfxReverbCmdSetHFDump,   kEfxReverbCmdSetBalance,
                                            kAGCmdSetGainLeft,        kAGCmdSetGainRight};
    for (std::uint32_t k = 0; k < kFields; ++k) {
        // A local copy, because commands take a pointer to a float; the handler never gets a
        // pointer into the row.
        float value = mRows.Get(inProgram, k);
        ReplayCommand(commands[k], &value);
    }
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfxReverb::DoSetPreDelayTime(float inMSec)
{
    if (!mPreDelayLeft || !mPreDelayRight)
        return 0;
    // Milliseconds to frames: 20 ms at 44100 Hz is 882 frames. The negated range test below also
    // refuses NaN.
    const double frames = static_cast<double>(inMSec) * static_cast<double>(mSampleRate) / 1000.0;
    if (!(frames >= 0.0 && frames <= static_cast<double>(mPreDelayRight->GetMaxDelay())))
        return kStatusBadArgument;
    {
        StEffectChange change(*this);
        mPreDelayLeft->SetCurrentDelay(frames);
        mPreDelayRight->SetCurrentDelay(frames);
    }
    // Stored in milliseconds and not in frames, so the row means the same at another sample rate.
    DoSetParameterValue(0, inMSec);
    return 0;
}

OSStatus CEfxReverb::DoSetDecayTime(float inDecay)
{
    if (!IsUnit(inDecay))
        return kStatusBadArgument;
    // Only the first two algorithms are required here; the third may be absent, hence the null
    // test in the loop. DoSetHFDump requires all three.
    if (!mAlgorithms[0] || !mAlgorithms[1])
        return kStatusMissingObject;
    // A curve that rises fast and then flattens: 0.5 gives about 0.777 and 1 gives about 0.950, so
    // even the full setting stays below 1.
    const float g = inDecay > 0.0f ? static_cast<float>(1.0 - std::exp(-3.0 * static_cast<double>(inDecay))) : 0.0f;
    {
        StEffectChange change(*this);
        for (auto& algorithm : mAlgorithms)
            if (algorithm)
                algorithm->SetReverbDecayTime(g);
    }
    DoSetParameterValue(1, inDecay);
    return 0;
}

OSStatus CEfxReverb::DoSetHFDump(float inDamping)
{
    if (!IsUnit(inDamping))
        return kStatusBadArgument;
    if (!mAlgorithms[0] || !mAlgorithms[1] || !mAlgorithms[2])
        return kStatusMissingObject;
    // Squaring makes low settings change little: 0 gives 0.1, 0.5 gives 0.175 and 1 gives 0.4.
    const float cutOff = 0.1f + 0.3f * inDamping * inDamping;
    {
        StEffectChange change(*this);
        for (auto& algorithm : mAlgorithms)
            algorithm->SetReverbHFDump(cutOff);
    }
    DoSetParameterValue(2, inDamping);
    return 0;
}

OSStatus CEfxReverb::DoSetIntEfxBalance(float inBalance)
{
    if (!IsUnit(inBalance))
        return kStatusBadArgument;
    // There is no DSP object to update: processing reads the balance from the current row at each
    // block.
    DoSetParameterValue(3, inBalance);
    return 0;
}

OSStatus CEfxReverb::SetRangeField(float& outField, float inMSec, bool inAllPass)
{
    if (!mAlgorithms[1] || !mAlgorithms[2])
        return kStatusMissingObject;
    // The member is written before the range is applied, because the apply calls take no value of
    // their own. The same change covers only the apply call.
    outField = inMSec;
    StEffectChange change(*this);
    return inAllPass ? ApplyAllPassRange() : ApplyDelayLineRange();
}

OSStatus CEfxReverb::DoSetMinDelayLineValue(float inMSec)
{
    return SetRangeField(mMinDelayLine, inMSec, false);
}

OSStatus CEfxReverb::DoSetMaxDelayLineValue(float inMSec)
{
    return SetRangeField(mMaxDelayLine, inMSec, false);
}

OSStatus CEfxReverb::DoSetMinAllPassDelayValue(float inMSec)
{
    return SetRangeField(mMinAllPass, inMSec, true);
}

OSStatus CEfxReverb::DoSetMaxAllPassDelayValue(float inMSec)
{
    return SetRangeField(mMaxAllPass, inMSec, true);
}

OSStatus CEfxReverb::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The reverb's own commands are taken as one unbroken number range, and each needs a value.
    const bool own = inMessage >= kEfxReverbCmdSetPreDelay && inMessage <= kEfxReverbCmdSetMaxAllPass;
    if (own && inParam == nullptr)
        return kStatusBadArgument;
    // The parameter is read as a float only for messages known to carry one; for others it may
    // point to something else and goes on to the base class unread.
    const float value = inParam != nullptr && (own || inMessage == kAGCmdSetGainLeft || inMessage == kAGCmdSetGainRight)
                            ? *static_cast<const float*>(inParam)
                            : 0.0f;
    switch (inMessage) {
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        // The gain is stored in the row for later replays, then passed on to take effect. A null
        // parameter is passed on without storing anything.
        if (inParam != nullptr)
            DoSetParameterValue(inMessage == kAGCmdSetGainLeft ? 4 : 5, value);
        return PassChannelGainCommand(inMessage, inParam);
    case kEfxReverbCmdSetPreDelay:
        return DoSetPreDelayTime(value);
    case kEfxReverbCmdSetDecay:
        return DoSetDecayTime(value);
    case kEfxReverbCmdSetHFDump:
        return DoSetHFDump(value);
    case kEfxReverbCmdSetBalance:
        return DoSetIntEfxBalance(value);
    case kEfxReverbCmdSetMinDelayLine:
        return DoSetMinDelayLineValue(value);
    case kEfxReverbCmdSetMaxDelayLine:
        return DoSetMaxDelayLineValue(value);
    case kEfxReverbCmdSetMinAllPass:
        return DoSetMinAllPassDelayValue(value);
    case kEfxReverbCmdSetMaxAllPass:
        return DoSetMaxAllPassDelayValue(value);
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxReverb::DoClearProcessorHistorySelf()
{
    StEffectChange change(*this);
    for (auto& algorithm : mAlgorithms)
        if (algorithm)
            algorithm->ClearHistory();
    for (CDigitalDelay* line : {mPreDelayLeft.get(), mPreDelayRight.get()})
        if (line != nullptr)
            line->ClearHistory();
    return 0;
}

OSStatus CEfxReverb::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                         std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd, float,
                                         std::uint8_t)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    const StRealTimeTryReader entry(GetGuard());
    // The tests below overwrite one another, so the last failing one decides the answer, and being
    // off outranks the rest.
    OSStatus status = entry.Entered() ? 0 : kStatusLocked;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, kWorkChannels);
    float** dryWork = GetInputBuffers();
    float** wet = GetOutputBuffers();
    if (dryWork == nullptr || wet == nullptr)
        status = kStatusMissingObject;
    if (channels > GetChannelCount())
        status = kStatusBuiltInTooManyChannels;
    if (!mAlgorithms[0] || !mAlgorithms[1] || !mAlgorithms[2] || !mPreDelayLeft)
        status = kStatusBuffersNotReady;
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
    // The reverbs take at most their work buffers' length per call.
    const std::uint32_t frames = std::min(inFrames, GetFrameCapacity());
    // This work buffer holds the mono feed, not the dry signal, so the dry terms further down read
    // inInput.
    float* mono = dryWork[0];
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Halving the sum keeps two full-scale channels within full scale: 0.8 and 0.6 give 0.7.
        const float x = channels == 1 ? inInput[0][i] : 0.5f * (inInput[0][i] + inInput[1][i]);
        mono[i] = mPreDelayLeft->Delay(x);
    }
    float* in[1] = {mono};
    float* left[1] = {wet[0]};
    // Slot 1 makes the left output and slot 2 the right, both from the same mono feed; a mono call
    // runs slot 1 alone.
    mAlgorithms[1]->Process(in, left, 1, frames, 0, nullptr);
    if (channels > 1) {
        float* right[1] = {wet[1]};
        mAlgorithms[2]->Process(in, right, 1, frames, 0, nullptr);
    }
    const float balance = mRows.Get(mCurrentProgram, 3);
    // At 1 the blend would change nothing and is skipped. With a balance of 0.25, a wet 0.4 and a
    // dry 0.8 give 0.1 + 0.6 = 0.7. This blend is separate from GetExfBalance, which enters in the
    // final mix.
    if (balance < 1.0f) {
        const float dry = 1.0f - balance;
        for (std::uint16_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < frames; ++i)
                wet[c][i] = balance * wet[c][i] + dry * inInput[c][i];
    }
    // Bypass replaces the wet signal only after the reverbs have run, so their state keeps
    // following the input while bypassed.
    if (IsEffectBypassON())
        CNumericalUtilities::CopyBufferArray(inInput, wet, channels, frames, 0);
    FillOutBufferArray(inInput, wet, outOutput, channels, frames, inAdd, GetExfBalance());
    if (outProduced != nullptr)
        *outProduced = frames;
    SetLastVMeterLevels(outOutput, channels, frames);
    return 0;
}
