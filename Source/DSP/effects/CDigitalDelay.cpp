/*
 * Keeps the most recent input samples in a ring and reads them back at a whole or interpolated
 * delay. The feedback forms mix the previous output, held in mFeedbackSample, into the new input,
 * write the sum to the ring, read the delayed value and keep it for the next call. The sample
 * calls use the ring and the low-pass without checking them, so Initialize has to succeed first.
 */
#include "CDigitalDelay.h"

#include <algorithm>
#include <new>

#include "CAppError.h"

CDigitalDelay::~CDigitalDelay()
{
    ReleaseSamples();
}

void CDigitalDelay::ReleaseSamples()
{
    delete[] mSamples;
    mSamples = nullptr;
    mLength = 0;
    mWrite = 0;
}

OSStatus CDigitalDelay::Initialize(double inDelay, std::int32_t inMaxDelay, double inFeedback, double inCutOff)
{
    try {
        ReleaseSamples();
        mLowPass.reset();
        LException::ThrowIfNot(inMaxDelay > 0);
        // Added in 64 bits, so a maximum near INT32_MAX can't overflow before the check below. The
        // interpolated read needs the extra room: with a maximum of 4 the ring has 6 slots, and a
        // delay of 4 reads the one 5 behind the newest, the oldest still held.
        const std::int64_t length = static_cast<std::int64_t>(inMaxDelay) + 2;
        LException::ThrowIfNot(length <= INT32_MAX);
        mSamples = new (std::nothrow) float[static_cast<std::size_t>(length)]();
        if (mSamples == nullptr) {
            DoErrorDebug("CDigitalDelay::Initialize FAILED.", kStatusMemFull);
            return kStatusMemFull;
        }
        // The length has to be set before SetCurrentDelay, which checks the delay against it, and
        // the low-pass has to exist before SetLPCutOff, which fails without one.
        mLength = static_cast<std::int32_t>(length);
        mWrite = 0;
        mFeedbackSample = 0.0f;
        mLowPass.reset(LException::ThrowIfNil(new (std::nothrow) CRCLowPassFilter));
        LException::ThrowIfError(SetCurrentDelay(inDelay));
        LException::ThrowIfError(SetDelayFeedback(inFeedback));
        LException::ThrowIfError(SetLPCutOff(static_cast<float>(inCutOff)));
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CDigitalDelay::Initialize FAILED!!", e.GetErrorCode());
        ReleaseSamples();
        return StatusFromException(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CDigitalDelay::Initialize FAILED.", kStatusMemFull);
        ReleaseSamples();
        return kStatusMemFull;
    }
}

OSStatus CDigitalDelay::SetCurrentDelay(double inDelay)
{
    // The negated comparison refuses NaN as well, since every ordered comparison with NaN is
    // false; the two setters below rely on the same form.
    if (!(inDelay <= static_cast<double>(mLength)))
        return kStatusBadArgument;
    mDelay = inDelay;
    return kStatusNoErr;
}

OSStatus CDigitalDelay::SetDelayFeedback(double inFeedback)
{
    if (!(inFeedback >= 0.0 && inFeedback <= 1.0))
        return kStatusBadArgument;
    mFeedback = inFeedback;
    return kStatusNoErr;
}

OSStatus CDigitalDelay::SetLPCutOff(float inCutOff)
{
    if (!mLowPass)
        return ToShortStatus(kErrNilPointer);
    if (!(inCutOff >= 0.0f && inCutOff <= 0.5f))
        return kStatusBadArgument;
    mCutOff = inCutOff;
    mLowPass->SetFilterCutOffFreq(inCutOff);
    return kStatusNoErr;
}

// Silences the ring, the filter and the fed-back output together, since sound left in one of them
// would return through the loop. The delay, feedback and cut-off settings stay.
void CDigitalDelay::ClearHistory()
{
    if (mSamples != nullptr)
        std::fill(mSamples, mSamples + mLength, 0.0f);
    if (mLowPass)
        mLowPass->ClearHistory();
    mWrite = 0;
    mFeedbackSample = 0.0f;
}

void CDigitalDelay::FillDelayBuffer(float inX)
{
    // Advances before writing, so mWrite stays on the newest sample and a delay of 0 reads back
    // what was just written.
    if (++mWrite >= mLength)
        mWrite = 0;
    mSamples[mWrite] = inX;
}

float CDigitalDelay::Delay(std::int32_t inDelay)
{
    // Counts back from the newest sample and wraps: with 6 slots, mWrite 1 and a delay of 3, the
    // index goes from -2 to 4.
    std::int32_t i = mWrite - inDelay;
    while (i < 0)
        i += mLength;
    return mSamples[i];
}

float CDigitalDelay::Delay(std::int32_t inDelay, float inX)
{
    FillDelayBuffer(inX);
    return Delay(inDelay);
}

float CDigitalDelay::Delay(float inX)
{
    // The cast drops the fraction, so a delay of 3.7 reads as 3.
    return Delay(static_cast<std::int32_t>(mDelay), inX);
}

float CDigitalDelay::Delay()
{
    return Delay(static_cast<std::int32_t>(mDelay));
}

float CDigitalDelay::InterpolatedDelay(double inDelay)
{
    if (inDelay <= 0.0)
        return mSamples[mWrite];
    // Read position w - d - 1: between the sample written whole + 1 writes
    // before the last one (fraction 0) and the one before it (fraction 1).
    const std::int32_t whole = static_cast<std::int32_t>(inDelay);
    // With mWrite 10 and a delay of 2.25, the result is 0.75 of slot 7 plus 0.25 of slot 6.
    const float frac = static_cast<float>(inDelay - whole);
    std::int32_t newer = mWrite - whole - 1;
    while (newer < 0)
        newer += mLength;
    const std::int32_t older = newer == 0 ? mLength - 1 : newer - 1;
    const float a = mSamples[newer];
    return a + frac * (mSamples[older] - a);
}

float CDigitalDelay::InterpolatedDelay(double inDelay, float inX, std::uint8_t inWrite)
{
    // With inWrite 0 the ring stays as it is, so several delays can be read for one input sample.
    if (inWrite != 0)
        FillDelayBuffer(inX);
    return InterpolatedDelay(inDelay);
}

float CDigitalDelay::InterpolatedDelay(float inX, std::uint8_t inWrite)
{
    return InterpolatedDelay(mDelay, inX, inWrite);
}

float CDigitalDelay::FeedbackInput(float inX)
{
    const double v = static_cast<double>(mFeedbackSample) * mFeedback + static_cast<double>(inX);
    return FlushDenormal(static_cast<float>(v));
}

float CDigitalDelay::FilteredFeedbackInput(float inX)
{
    // Only the fed-back part is filtered; the new input enters at full bandwidth, and an echo is
    // filtered once more on each trip round the loop.
    const float fed = mLowPass->Process(static_cast<float>(static_cast<double>(mFeedbackSample) * mFeedback));
    return FlushDenormal(fed + inX);
}

float CDigitalDelay::DelayWFeedback(float inX)
{
    // The float argument selects the overload that writes and then reads; an integer would only
    // read. The sum uses the output of the previous call, which makes the loop one sample longer
    // than the delay: with delay 3 and feedback 0.5, an impulse at sample 0 comes out as 1 at
    // sample 3, 0.5 at 7 and 0.25 at 11.
    mFeedbackSample = Delay(FeedbackInput(inX));
    return mFeedbackSample;
}

float CDigitalDelay::InterpolatedDelayWFeedback(float inX)
{
    mFeedbackSample = InterpolatedDelay(FeedbackInput(inX), 1);
    return mFeedbackSample;
}

float CDigitalDelay::DelayWFeedback2(float inX)
{
    mFeedbackSample = Delay(FilteredFeedbackInput(inX));
    return mFeedbackSample;
}

float CDigitalDelay::InterpolatedDelayWFeedback2(float inX)
{
    mFeedbackSample = InterpolatedDelay(FilteredFeedbackInput(inX), 1);
    return mFeedbackSample;
}

void CDigitalDelay::DelayWFeedback(float* ioSamples, std::int32_t inCount)
{
    for (std::int32_t n = 0; n < inCount; ++n)
        ioSamples[n] = DelayWFeedback(ioSamples[n]);
}

void CDigitalDelay::DelayWFeedback2(float* ioSamples, std::int32_t inCount)
{
    for (std::int32_t n = 0; n < inCount; ++n)
        ioSamples[n] = DelayWFeedback2(ioSamples[n]);
}
