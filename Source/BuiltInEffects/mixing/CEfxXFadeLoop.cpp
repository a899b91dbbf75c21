/*
 * Cross-fades the end of a loop region with the audio one region length earlier, using two gain
 * envelopes over the same region. Initialize creates the pair and then sets loop and curve through
 * the effect's own commands, the same path later changes take. Length, curve and loop points are
 * stored here and sent on to both gains, so a new loop can set the gains up again from the stored
 * values. Processing hands the pair to the shared stream-summing call.
 */
#include "CEfxXFadeLoop.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CRealTimeGuard.h"
#include "EnvelopeStreams.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

namespace {

// The curve the next cross-fade loop effect starts with: the last one set.
std::atomic<float> gDefaultXFadeCurve{0.5f};

constexpr OSStatus kStatusValuesHeld = 2398;

} // namespace

CEfxXFadeLoop::CEfxXFadeLoop() : mCurve(gDefaultXFadeCurve.load()) {}

CEfxXFadeLoop::~CEfxXFadeLoop() = default;

OSStatus CEfxXFadeLoop::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 65, "X-Fader", outName);
    return 0;
}

bool CEfxXFadeLoop::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 || inFeature == 2 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

OSStatus CEfxXFadeLoop::Initialize(std::uint32_t inSampleRate, std::uint32_t inLoopStart, std::uint32_t inLoopEnd)
{
    // Lives until the function returns, so dropping the old gains and setting up the new ones fall
    // within one change.
    StEffectChange change(*this);
    mFadeOut.reset();
    mFadeIn.reset();
    OSStatus status = 0;
    // Built in locals and moved into the members once both exist and the names array is ready; a
    // failure before that leaves the effect without gains.
    InOutGainPtr fadeOut(new (std::nothrow) CEfxInOutGain());
    InOutGainPtr fadeIn(new (std::nothrow) CEfxInOutGain());
    if (!fadeOut || !fadeIn)
        status = kStatusNilPointer;
    if (status == 0)
        status = InitializePrgNamesArray(1);
    if (status == 0) {
        mSampleRate = static_cast<float>(inSampleRate);
        mFadeOut = std::move(fadeOut);
        mFadeIn = std::move(fadeIn);
        CAudioLoop loop(inLoopStart, inLoopEnd, 0);
        // The sample rate and both gains must be in place by now: setting the loop initializes the
        // gains with that rate, and setting the curve fails without them.
        status = DoCommand(kEfxXFadeLoopCmdSetLoop, &loop);
    }
    if (status == 0) {
        // Takes the curve last set on any effect of this class, which can differ from the one this
        // object was constructed with.
        float curve = gDefaultXFadeCurve.load();
        status = DoCommand(kEfxXFadeLoopCmdSetCurve, &curve);
    }
    if (status != 0)
        DoErrorDebug("Error: [CEfxXFadeLoop::Initialize] FAILED", status);
    return status;
}

std::uint32_t CEfxXFadeLoop::GetMaxXFadeLength() const
{
    // The faded-in audio lies one region length earlier and must not start before frame 0. For a
    // loop from 1000 to 5000 the limit is min(1000, 4000) = 1000: frames 4000 to 4999 blend with
    // frames 0 to 999. DoSetLoopPoints refuses an end before the start, so the subtraction cannot
    // wrap.
    return std::min(mLoopStart, mLoopEnd - mLoopStart);
}

OSStatus CEfxXFadeLoop::GetLoopPoints(std::uint32_t* outStart, std::uint32_t* outEnd) const
{
    if (outStart == nullptr || outEnd == nullptr) {
        DoErrorDebug("Error: [CEfxXFadeLoop::GetLoopPoints] no place for the points", kStatusMissingObject);
        return kStatusMissingObject;
    }
    *outStart = mLoopStart;
    *outEnd = mLoopEnd;
    return 0;
}

void CEfxXFadeLoop::SendToGains(std::int32_t inCommand, void* inMessage)
{
    for (CEfxInOutGain* gain : {mFadeOut.get(), mFadeIn.get()})
        if (gain != nullptr)
            gain->DoCommand(inCommand, inMessage);
}

// Switches the gain off, initializes it for the current region, sends the stored length and curve
// again, and switches it on last. A failed Initialize returns before the switch-on.
OSStatus CEfxXFadeLoop::SetUpGain(CEfxInOutGain& ioGain, float inHead, float inMiddle, float inTail)
{
    std::uint32_t off = 0;
    ioGain.DoCommand(kAGCmdTurnOn, &off);
    const OSStatus status =
        ioGain.Initialize(static_cast<std::uint32_t>(mSampleRate), mLoopStart, mLoopEnd - mLoopStart, inHead,
                          inMiddle, inTail);
    if (status != 0)
        return status;
    // Channel 2 addresses both channels. Both gains use the fade-out stage, because the change
    // from middle to tail level happens at the region's end, whether it falls or rises.
    CEfxInOutGain::SetEfxInOutFadeMsg fade{2, mXFadeLength};
    ioGain.DoCommand(kEfxInOutCmdSetFadeOut, &fade);
    CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, mCurve};
    ioGain.DoCommand(kEfxInOutCmdFadeOutCurveByExp, &curve);
    std::uint32_t on = 1;
    ioGain.DoCommand(kAGCmdTurnOn, &on);
    return 0;
}

OSStatus CEfxXFadeLoop::DoSetLoopPoints(std::uint32_t inStart, std::uint32_t inEnd)
{
    if (inEnd < inStart) {
        DoErrorDebug("Error: [CEfxXFadeLoop::DoSetLoopPoints] loop end before its start", kStatusAssertion);
        return kStatusAssertion;
    }
    mLoopStart = inStart;
    mLoopEnd = inEnd;
    // A smaller loop may no longer hold the old fade: with length 2000 and a new loop from 500 to
    // 10000 it becomes 500. This has to precede the gain setup, which sends the stored length.
    mXFadeLength = std::min(mXFadeLength, GetMaxXFadeLength());
    OSStatus status = 0;
    if (mFadeOut)
        status = SetUpGain(*mFadeOut, 1.0f, 1.0f, 0.0f);
    // Levels mirror those of the fade-out gain, so the head, middle and tail of the two add up to
    // 1.
    if (status == 0 && mFadeIn)
        status = SetUpGain(*mFadeIn, 0.0f, 0.0f, 1.0f);
    return status;
}

OSStatus CEfxXFadeLoop::DoSetXFadeLength(std::uint32_t* ioLength)
{
    if (ioLength == nullptr)
        return kStatusBadArgument;
    OSStatus status = 0;
    // Being cut is not a failure: with a limit of 1000, a request for 1500 writes 1000 back, still
    // stores it and sends it to the gains, and answers 2398.
    if (*ioLength > GetMaxXFadeLength()) {
        *ioLength = GetMaxXFadeLength();
        status = kStatusValuesHeld;
    }
    mXFadeLength = *ioLength;
    CEfxInOutGain::SetEfxInOutFadeMsg fade{2, mXFadeLength};
    SendToGains(kEfxInOutCmdSetFadeOut, &fade);
    return status;
}

OSStatus CEfxXFadeLoop::DoSetXFadeCurve(float inCurve)
{
    // Stored before the check for gains, so the curve is kept even when the answer is an error; a
    // later loop setup sends it.
    mCurve = inCurve;
    gDefaultXFadeCurve.store(inCurve);
    if (!mFadeOut || !mFadeIn)
        return kStatusMissingObject;
    CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2, inCurve};
    SendToGains(kEfxInOutCmdFadeOutCurveByExp, &curve);
    return 0;
}

OSStatus CEfxXFadeLoop::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    const bool own = inMessage >= kEfxXFadeLoopCmdSetLength && inMessage <= kEfxXFadeLoopCmdSetCycles;
    // Tested once for all four commands, because the cases below dereference the parameter or pass
    // it on as a typed pointer.
    if (own && inParam == nullptr)
        return kStatusBadArgument;
    switch (inMessage) {
    case kEfxXFadeLoopCmdSetLength:
        return DoSetXFadeLength(static_cast<std::uint32_t*>(inParam));
    case kEfxXFadeLoopCmdSetCurve:
        return DoSetXFadeCurve(*static_cast<const float*>(inParam));
    case kEfxXFadeLoopCmdSetLoop: {
        const auto* loop = static_cast<const CAudioLoop*>(inParam);
        return DoSetLoopPoints(loop->GetLoopStart(), loop->GetLoopEnd());
    }
    case kEfxXFadeLoopCmdSetCycles: {
        const std::uint32_t cycles = *static_cast<const std::uint32_t*>(inParam);
        if (cycles == 0)
            return kStatusBadArgument;
        mCycles = cycles;
        return 0;
    }
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxXFadeLoop::DoClearProcessorHistorySelf()
{
    if (!mFadeOut || !mFadeIn)
        return kStatusMissingObject;
    mFadeOut->DoClearProcessorHistorySelf();
    mFadeIn->DoClearProcessorHistorySelf();
    return 0;
}

OSStatus CEfxXFadeLoop::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                            std::uint16_t inChannels, std::uint32_t inFrames,
                                            std::uint32_t* outProduced, std::uint8_t inAdd, float, std::uint8_t)
{
    // The order must match the input array: first the gain for the region's stream, then the one
    // for the stream a region length earlier.
    CEfxInOutGain* gains[2] = {mFadeOut.get(), mFadeIn.get()};
    return ProcessEnvelopeStreamsCall(*this, gains, 2, inPosition, inInput, outOutput, inChannels, inFrames,
                                      outProduced, inAdd);
}
