/*
 * Sweeps two read taps over one delay line fed with the mono sum, so the two channels drift apart
 * in time. Commands reach DoCommandSelf, whose setters check a value, store what the kernel needs
 * in atomics and record the value in the program row. ProcessKernel loads the atomics once per
 * block. The inherited delay setter wants both lines to exist, though this kernel reads mLeft
 * alone.
 */
#include "CEfxChorus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CDigitalDelay.h"
#include "StatusCodes.h"

namespace {

// Delay time, depth, rate, balance, left gain, right gain.
constexpr float kChorusDefaults[] = {5.0f, 0.3f, 0.1f, 0.5f, 1.0f, 1.0f};
// Parameter index to row field.
constexpr std::int32_t kChorusFields[] = {0, 3, 4, 5, 1, 2};

} // namespace

OSStatus CEfxChorus::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 57, "Chorus", outName);
    return 0;
}

const float* CEfxChorus::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 6;
    return kChorusDefaults;
}

std::int32_t CEfxChorus::GetParameterField(std::uint32_t inIndex) const
{
    // Parameters 0 to 3 keep the numbers the inherited setters record under, while the row holds
    // depth and rate as fields 1 and 2; balance, parameter 1, thus lands in field 3.
    return inIndex < 6 ? kChorusFields[inIndex] : -1;
}

void CEfxChorus::ReplayProgram()
{
    ReplayField(kEfxDelayCmdSetDelayTime, 0);
    ReplayField(kEfxChorusCmdSetDepth, 1);
    ReplayField(kEfxChorusCmdSetRate, 2);
    ReplayField(kEfxDelayCmdSetBalance, 3);
    ReplayField(kAGCmdSetGainLeft, 4);
    ReplayField(kAGCmdSetGainRight, 5);
}

OSStatus CEfxChorus::DoSetChorusLFODepth(float inDepth)
{
    if (!(inDepth >= 0.0f && inDepth <= 1.0f)) {
        NoteRefusedValue();
        return 0;
    }
    mDepth.store(static_cast<double>(inDepth), std::memory_order_relaxed);
    DoSetParameterValue(4, inDepth);
    return 0;
}

OSStatus CEfxChorus::DoSetChorusLFORate(float inRate)
{
    if (!(inRate >= 0.0f) || !std::isfinite(inRate) || mSampleRate == 0.0f)
        return kStatusBadArgument;
    // Radians per sample: 0.1 Hz at 44100 gives about 0.0000142. The check above keeps a zero
    // sample rate out of this division.
    mPhaseIncrement.store(static_cast<double>(inRate) * 2.0 * std::numbers::pi / static_cast<double>(mSampleRate),
                          std::memory_order_relaxed);
    DoSetParameterValue(5, inRate);
    return 0;
}

OSStatus CEfxChorus::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kEfxChorusCmdSetDepth:
        return inParam == nullptr ? 0 : DoSetChorusLFODepth(*static_cast<const float*>(inParam));
    case kEfxChorusCmdSetRate:
        return inParam == nullptr ? 0 : DoSetChorusLFORate(*static_cast<const float*>(inParam));
    default:
        return CEfxDelay::DoCommandSelf(inMessage, inParam);
    }
}

void CEfxChorus::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels, std::uint32_t inFrames)
{
    CDigitalDelay& line = *mLeft;
    const double delay = line.GetCurrentDelay();
    const double depth = mDepth.load(std::memory_order_relaxed);
    const double increment = mPhaseIncrement.load(std::memory_order_relaxed);
    // The longest delay both read forms can reach inside the line.
    const double longest = static_cast<double>(line.GetMaxDelay() - 2);
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        const float x = inChannels == 1 ? ioWork[0][i] : (ioWork[0][i] + ioWork[1][i]) * 0.5f;
        line.FillDelayBuffer(x);
        const double m = depth * std::sin(increment * mSampleCounter);
        // 5 ms at 44100 is 220.5 samples; with m = 0.3 the left tap reads at 286.65 and the right
        // at 154.35.
        const double left = std::clamp(delay + delay * m, 0.0, longest);
        ioWork[0][i] = line.InterpolatedDelay(left);
        if (inChannels > 1) {
            const double right = std::clamp(delay * (1.0 - m), 0.0, longest);
            ioWork[1][i] = line.InterpolatedDelay(right);
        }
        // Carries on from block to block, so the sine does not restart at a block edge.
        mSampleCounter += 1.0;
    }
}
