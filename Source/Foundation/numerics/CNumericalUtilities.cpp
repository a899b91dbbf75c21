/*
 * Does the arithmetic that audio code shares: extremes of buffers, positions after an edit, time,
 * CD and pitch units, byte swaps, sample formats, mixing and gain. Apart from the atomic counter
 * behind GetUniqueID, nothing is kept between calls. Interleaved conversions check their arguments
 * and then pick a mono loop or a per-sample conversion; the 8, 16 and 32-bit and float ones do so
 * through two shared templates, the 24-bit one by itself. The plain one-channel converters check
 * nothing, so their callers must pass valid buffers. Values that may not fit an integer result are
 * limited before the cast in the clamping and rounding helpers.
 */
#include "CNumericalUtilities.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CAppError.h"
#include "StatusCodes.h"

namespace {

// The next unique ID. Taken on the main thread; atomic so that a stray call
// from another thread can never hand out the same ID twice.
std::atomic<std::uint32_t> gUniqueIDSeed{0};

// Whether mixing several channels into one divides by their count. No
// operation changes it.
constexpr std::uint8_t gMixUseNormalization = 1;

// Dividing by the size of the negative range maps the lowest integer to exactly -1.0 and the
// highest to just under 1.0: -128 gives -1.0 and 127 gives 0.9921875. As powers of two, the scales
// add no rounding of their own.
constexpr float kScale8 = 0.0078125f;                 // 1 / 128
constexpr float kScale16 = 3.0517578125e-05f;         // 1 / 32768
constexpr float kScale24 = 1.1920928955078125e-07f;   // 1 / 8388608
constexpr float kScale32 = 4.656612873077393e-10f;    // 1 / 2147483648
// One less than the divisor used for reading, so that 1.0 lands on 32767 without clipping. A round
// trip can therefore lose a step: 16384 reads as 0.5, and 0.5 becomes 16383.5, cut to 16383.
constexpr float kFloatTo16 = 32767.0f;

// Drops the fraction, so 3.9 gives 3. The limits come first because casting a double outside the
// target's range is undefined behaviour; the negated test also sends NaN to 0.
std::uint32_t ClampToUInt32(double inValue)
{
    if (!(inValue > 0.0))
        return 0;
    if (inValue >= 4294967295.0)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(inValue);
}

// Saturates where a plain cast would wrap: 4294967296 gives 4294967295 and not 0.
std::uint32_t ClampToUInt32(std::uint64_t inValue)
{
    return inValue > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                : static_cast<std::uint32_t>(inValue);
}

// Clips instead of wrapping, so an overdriven 1.5 gives 32767. The range is tested before the
// cast, which would be undefined outside it.
std::int16_t FloatToInt16(float inSample)
{
    const float scaled = inSample * kFloatTo16;
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    // NaN fails both comparisons above and would otherwise reach the cast.
    if (scaled != scaled) // NaN
        return 0;
    return static_cast<std::int16_t>(scaled); // truncation toward zero
}

// Reads the most significant byte first. The bytes FF FF FE form 0x00FFFFFE; moving that up 8 bits
// puts the sample's sign in bit 31, and the signed shift back down gives -2. The left shift is
// done unsigned so that it cannot overflow a signed value.
std::int32_t Int24At(const std::uint8_t* inBytes)
{
    const std::uint32_t raw = (static_cast<std::uint32_t>(inBytes[0]) << 16) |
                              (static_cast<std::uint32_t>(inBytes[1]) << 8) | static_cast<std::uint32_t>(inBytes[2]);
    // Sign-extend from 24 bits.
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

// Splits frames into one buffer per channel. The stereo loop gives the same result as the general
// one but fetches the two channel pointers only once.
template <typename Sample, typename Convert>
void Deinterleave(const Sample* inSource, float** outDest, std::uint32_t inChannels, std::int32_t inFrames,
                  Convert inConvert)
{
    if (inChannels == 2) {
        float* left = outDest[0];
        float* right = outDest[1];
        for (std::int32_t i = 0; i < inFrames; ++i) {
            left[i] = inConvert(inSource[2 * i]);
            right[i] = inConvert(inSource[2 * i + 1]);
        }
        return;
    }
    for (std::int32_t i = 0; i < inFrames; ++i) {
        // Widened before multiplying, so on 64-bit platforms the offset does not wrap at 32 bits
        // for long buffers with many channels.
        const Sample* frame = inSource + static_cast<std::size_t>(i) * inChannels;
        for (std::uint32_t c = 0; c < inChannels; ++c)
            outDest[c][i] = inConvert(frame[c]);
    }
}

// Reads the pointer table itself, so the table must be known to be non-null; callers test that
// first in the same condition.
bool AnyNull(float* const* inBuffers, std::uint32_t inCount)
{
    for (std::uint32_t c = 0; c < inCount; ++c)
        if (inBuffers[c] == nullptr)
            return true;
    return false;
}

// The checks every interleaved conversion makes before its work: no frames
// or no channels do nothing, a missing buffer answers the nil-pointer status.
// inMono converts one channel, inConvert one sample of several channels.
template <typename Sample, typename Mono, typename Convert>
OSErr DeinterleaveChecked(const Sample* inSource, float** outDest, std::uint32_t inChannels, std::int32_t inFrames,
                          Mono inMono, Convert inConvert)
{
    // Comes before the pointer checks, so null buffers are accepted when there is nothing to
    // convert.
    if (inFrames <= 0 || inChannels == 0)
        return 0;
    if (inSource == nullptr || outDest == nullptr || AnyNull(outDest, inChannels))
        return ToShortStatus(kStatusNilPointer);
    if (inChannels == 1)
        inMono();
    else
        Deinterleave(inSource, outDest, inChannels, inFrames, inConvert);
    return 0;
}

// The reverse of DeinterleaveChecked, with the same checks in the same order; here the source is
// the table of channels. With three channels, frame 1 of channel 2 goes to index 1 × 3 + 2 = 5.
template <typename Sample, typename Mono, typename Convert>
OSErr InterleaveChecked(float* const* inSource, Sample* outDest, std::uint32_t inChannels, std::int32_t inFrames,
                        Mono inMono, Convert inConvert)
{
    if (inFrames <= 0 || inChannels == 0)
        return 0;
    if (inSource == nullptr || outDest == nullptr || AnyNull(inSource, inChannels))
        return ToShortStatus(kStatusNilPointer);
    if (inChannels == 1) {
        inMono();
    } else if (inChannels == 2) {
        const float* left = inSource[0];
        const float* right = inSource[1];
        for (std::int32_t i = 0; i < inFrames; ++i) {
            outDest[2 * i] = inConvert(left[i]);
            outDest[2 * i + 1] = inConvert(right[i]);
        }
    } else {
        for (std::int32_t i = 0; i < inFrames; ++i) {
            Sample* frame = outDest + static_cast<std::size_t>(i) * inChannels;
            for (std::uint32_t c = 0; c < inChannels; ++c)
                frame[c] = inConvert(inSource[c][i]);
        }
    }
    return 0;
}

// Copies one buffer onto another unless they are the very same buffer.
void CopyChannel(const float* inSource, float* outDest, std::uint32_t inFrames)
{
    // memmove, because two different pointers may still overlap in part.
    if (inSource != outDest)
        std::memmove(outDest, inSource, static_cast<std::size_t>(inFrames) * sizeof(float));
}

void ScaleBuffer(float* ioBuffer, std::uint32_t inFrames, float inGain)
{
    for (std::uint32_t i = 0; i < inFrames; ++i)
        ioBuffer[i] *= inGain;
}

void ZeroBuffer(float* ioBuffer, std::uint32_t inFrames)
{
    std::memset(ioBuffer, 0, static_cast<std::size_t>(inFrames) * sizeof(float));
}

} // namespace

// ---- Extremes, clipping and levels ------------------------------------------

std::int16_t CNumericalUtilities::GetMaxSVett(const std::int16_t* inBuffer, std::int32_t inCount)
{
    // An empty or null buffer gives 0, which a caller cannot tell from a buffer whose highest
    // sample is 0.
    if (inCount < 1 || inBuffer == nullptr)
        return 0;
    // Starts from the first sample and not from 0, so that {-5, -3} gives -3.
    std::int16_t result = inBuffer[0];
    for (std::int32_t i = 1; i < inCount; ++i)
        if (inBuffer[i] > result)
            result = inBuffer[i];
    return result;
}

// Starts from the first sample as GetMaxSVett does, so {5, 3} gives 3; empty or null gives 0.
std::int16_t CNumericalUtilities::GetMinSVett(const std::int16_t* inBuffer, std::int32_t inCount)
{
    if (inCount < 1 || inBuffer == nullptr)
        return 0;
    std::int16_t result = inBuffer[0];
    for (std::int32_t i = 1; i < inCount; ++i)
        if (inBuffer[i] < result)
            result = inBuffer[i];
    return result;
}

// Same search as GetMaxSVett with an unsigned count. The result stays in integer sample steps, not
// scaled to 1.0, and a 16-bit value fits a float exactly.
float CNumericalUtilities::CalcMax(const std::int16_t* inBuffer, std::uint32_t inCount)
{
    if (inCount == 0 || inBuffer == nullptr)
        return 0.0f;
    std::int16_t result = inBuffer[0];
    for (std::uint32_t i = 1; i < inCount; ++i)
        if (inBuffer[i] > result)
            result = inBuffer[i];
    return static_cast<float>(result);
}

// The lowest sample in the same unscaled steps as CalcMax.
float CNumericalUtilities::CalcMin(const std::int16_t* inBuffer, std::uint32_t inCount)
{
    if (inCount == 0 || inBuffer == nullptr)
        return 0.0f;
    std::int16_t result = inBuffer[0];
    for (std::uint32_t i = 1; i < inCount; ++i)
        if (inBuffer[i] < result)
            result = inBuffer[i];
    return static_cast<float>(result);
}

// Finds both extremes in one pass; either output pointer may be null, and an empty or null buffer
// gives 0 for both.
void CNumericalUtilities::CalcMaxMin(const float* inBuffer, std::uint32_t inCount, float* outMax, float* outMin)
{
    float maximum = 0.0f;
    float minimum = 0.0f;
    if (inCount > 0 && inBuffer != nullptr) {
        maximum = minimum = inBuffer[0];
        for (std::uint32_t i = 1; i < inCount; ++i) {
            const float value = inBuffer[i];
            // One test excludes the other: both extremes start at the first sample, so a value
            // above the maximum cannot also be below the minimum. A later NaN fails both tests and
            // is passed over, but a NaN in first place stays as both results.
            if (value > maximum)
                maximum = value;
            else if (value < minimum)
                minimum = value;
        }
    }
    if (outMax != nullptr)
        *outMax = maximum;
    if (outMin != nullptr)
        *outMin = minimum;
}

float CNumericalUtilities::GetMaxAbsFVett(const float* inBuffer, std::int32_t inCount)
{
    if (inCount < 1 || inBuffer == nullptr)
        return 0.0f;
    // Starting at 0 is right for magnitudes, since none is lower; silence gives 0 as well.
    float result = 0.0f;
    for (std::int32_t i = 0; i < inCount; ++i) {
        const float magnitude = Abs(inBuffer[i]);
        if (magnitude > result)
            result = magnitude;
    }
    return result;
}

std::int32_t CNumericalUtilities::Abs(std::int32_t inValue)
{
    // The most negative value has no positive counterpart: it stays as it is
    // (two's complement wrap), without undefined behaviour.
    return inValue < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(inValue)) : inValue;
}

std::int64_t CNumericalUtilities::Abs(std::int64_t inValue)
{
    // The 0u is widened to 64 bits by the other operand, so the wrap happens at 64 bits and the
    // most negative value again comes back unchanged.
    return inValue < 0 ? static_cast<std::int64_t>(0u - static_cast<std::uint64_t>(inValue)) : inValue;
}

// The upper bound is tested first, so it decides for values above it even if the bounds are
// reversed. NaN fails both tests and is returned as it came.
float CNumericalUtilities::ClipSignal(float inValue, float inLow, float inHigh)
{
    if (inValue > inHigh)
        return inHigh;
    if (inValue < inLow)
        return inLow;
    return inValue;
}

// An amplitude of 1.0 gives 0 dB and 0.5 about -6.02 dB. Zero and negative values get the fixed
// floor, because the logarithm would be minus infinity or NaN.
float CNumericalUtilities::AmpTodB(float inAmplitude)
{
    if (inAmplitude <= 0.0f)
        return kSilenceDB;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(inAmplitude)));
}

// Undoes AmpTodB for positive amplitudes: -20 dB gives 0.1. The silence floor gets no special case
// here and is converted like any other level.
float CNumericalUtilities::dBToAmp(float inDecibels)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(inDecibels) / 20.0));
}

// Answers the longest run of consecutive peaks, not their total. With limits 0.9 and -0.9, {1, -1,
// 0, 1} gives 2: high and low peaks extend the same run, and the 0 ends it. Samples lying exactly
// on a limit count only when inInclusive is set.
std::int32_t CNumericalUtilities::GetNumOfContiguePeaks(const float* inBuffer, std::int32_t inCount,
                                                        float inHighLevel, float inLowLevel, std::uint8_t inInclusive)
{
    if (inCount < 1 || inBuffer == nullptr)
        return 0;
    std::int32_t run = 0;
    std::int32_t longest = 0;
    for (std::int32_t i = 0; i < inCount; ++i) {
        const float value = inBuffer[i];
        const bool peak = inInclusive != 0 ? (value >= inHighLevel || value <= inLowLevel)
                                           : (value > inHighLevel || value < inLowLevel);
        if (peak) {
            ++run;
            if (run > longest)
                longest = run;
        } else {
            run = 0;
        }
    }
    return longest;
}

// Finds the first sample on the other side of zero from sample 0, with zero itself counted as
// above: {0.2, 0.0, -0.1} gives index 2. Without a change the index is inCount and the answer
// false.
bool CNumericalUtilities::GetZeroCrossing(const float* inBuffer, std::uint32_t inCount, std::uint32_t* outIndex)
{
    std::uint32_t index = inCount;
    if (inCount > 0 && inBuffer != nullptr) {
        const bool startsAtOrAboveZero = inBuffer[0] >= 0.0f;
        std::uint32_t i = 0;
#if defined(__SSE2__)
        // Groups of 16 samples are compared four at a time without a branch
        // per sample; the group that holds the change is then searched one
        // sample at a time below.
        const __m128 zero = _mm_setzero_ps();
        // All bits set when the first sample is at or above zero, else none. The compare masks
        // have the same form, so the XOR leaves bits set just in the lanes that lie on the other
        // side.
        const __m128 start = startsAtOrAboveZero ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
        for (; i + 16 <= inCount; i += 16) {
            const float* at = inBuffer + i;
            const __m128 a = _mm_xor_ps(_mm_cmpge_ps(_mm_loadu_ps(at), zero), start);
            const __m128 b = _mm_xor_ps(_mm_cmpge_ps(_mm_loadu_ps(at + 4), zero), start);
            const __m128 c = _mm_xor_ps(_mm_cmpge_ps(_mm_loadu_ps(at + 8), zero), start);
            const __m128 d = _mm_xor_ps(_mm_cmpge_ps(_mm_loadu_ps(at + 12), zero), start);
            // Any set bit means that the group holds a change. Leaving before i advances lets the
            // loop below start at the group's first sample and find the exact index.
            if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))) != 0)
                break;
        }
#endif
        // Also handles the samples left after the last full group, and the whole buffer when SSE2
        // is not available.
        for (; i < inCount; ++i) {
            const bool atOrAbove = inBuffer[i] >= 0.0f;
            if (atOrAbove != startsAtOrAboveZero) {
                index = i;
                break;
            }
        }
    }
    if (outIndex != nullptr)
        *outIndex = index;
    return index < inCount;
}

// ---- Positions after an edit ------------------------------------------------

std::uint32_t CNumericalUtilities::GetNewPosition(std::uint32_t inPosition, std::uint32_t inNewLength,
                                                  std::uint32_t inStart, std::uint32_t inEnd, std::uint8_t inScale,
                                                  std::uint8_t inInsertion)
{
    // Maps a position across an edit that replaces the range from inStart to inEnd with
    // inNewLength units. The cases below depend on their order: at or before the start, range
    // removed, after the range, and last inside it. A reversed range is reported and leaves the
    // position alone.
    if (inEnd < inStart) {
        DoErrorDebug(" ERROR into CNumericalUtilities::GetNewPosition", kStatusBadArgument);
        return inPosition;
    }
    // Worked in 64 bits so that a sum such as p + n cannot wrap before it is clamped.
    const std::uint64_t p = inPosition;
    const std::uint64_t n = inNewLength;
    const std::uint64_t s = inStart;
    const std::uint64_t e = inEnd;
    const std::uint64_t oldLength = e - s;

    if (p <= s) {
        // Only a position exactly at an empty range is open to choice: with p, s and e all 100 and
        // n = 50, inInsertion moves it to 150, and without the flag it stays at 100.
        if (inInsertion != 0 && p == s && p == e)
            return ClampToUInt32(p + n);
        return inPosition;
    }
    // Positions inside a removed range fall to its start and later ones move back by its length:
    // for 100 to 200, 150 gives 100 and 250 gives 150.
    if (n == 0) // the range was removed
        return p <= e ? inStart : static_cast<std::uint32_t>(p - oldLength);
    // Replacing 100 to 200 with 50 units moves 250 to 250 + 50 - 100 = 200.
    if (e == s || p > e) // after the range: moves by the change of length
        return p + n < oldLength ? 0 : ClampToUInt32(p + n - oldLength);
    // From here p lies inside the range or at its end. Without scaling it stays, whatever the new
    // length.
    if (inScale == 0)
        return inPosition;
    // Keeps the relative place in the range: for 100 to 200 replaced by 50 units, 150 gives 100 +
    // 50 × 50 / 100 = 125. oldLength cannot be 0 here, because an empty range was handled above.
    const double scaled = static_cast<double>(s) + static_cast<double>(p - s) * static_cast<double>(n) /
                                                       static_cast<double>(oldLength);
    // The new end of the range; the cap keeps rounding in the double arithmetic from carrying the
    // position past it.
    const std::uint64_t limit = s + n;
    const std::uint64_t truncated = static_cast<std::uint64_t>(scaled);
    return ClampToUInt32(truncated > limit ? limit : truncated);
}

// ---- Time and tempo ---------------------------------------------------------

double CNumericalUtilities::FramesToMSec(double inFrames, double inSampleRate)
{
    // The negated test catches NaN as well as zero and negative rates, so the division is never by
    // zero.
    if (!(inSampleRate > 0.0))
        return 0.0;
    return inFrames * 1000.0 / inSampleRate;
}

double CNumericalUtilities::FramesToMSec(double inFrames, double inSampleRate, std::uint8_t inRound)
{
    // Round returns a 32-bit integer, so the rounded form stops at 2147483647 milliseconds where
    // the unrounded one goes on. An unusable rate falls through to the plain version, which
    // answers 0.
    if (inRound != 0 && inSampleRate > 0.0)
        return Round(inFrames * 1000.0 / inSampleRate);
    return FramesToMSec(inFrames, inSampleRate);
}

// The rate is only multiplied here, so a rate of 0 needs no test and gives 0 frames for any finite
// time.
double CNumericalUtilities::MSecToFrames(double inMSec, double inSampleRate)
{
    return inMSec * inSampleRate / 1000.0;
}

double CNumericalUtilities::MSecToFrames(double inMSec, double inSampleRate, std::uint8_t inRound)
{
    // At 44100 Hz, 1 ms is 44.1 frames and rounds to 44. The result is limited to the 32-bit range
    // of Round.
    if (inRound != 0)
        return Round(inMSec * inSampleRate / 1000.0);
    return MSecToFrames(inMSec, inSampleRate);
}

// Length of a number of beats: 4 beats at tempo 120 and 44100 Hz last 44100 × 60 × 4 / 120 = 88200
// frames. A tempo that is not above zero gives 0.
double CNumericalUtilities::BpmToFrames(std::uint32_t inSampleRate, std::uint32_t inBeats, double inTempo)
{
    if (!(inTempo > 0.0))
        return 0.0;
    return static_cast<double>(inSampleRate) * 60.0 * static_cast<double>(inBeats) / inTempo;
}

// The inverse of BpmToFrames: 88200 frames for 4 beats at 44100 Hz give 120. No frames give 0 in
// place of a division by zero.
double CNumericalUtilities::FramesToBpm(std::uint32_t inSampleRate, std::uint32_t inBeats, std::uint32_t inFrames)
{
    if (inFrames == 0)
        return 0.0;
    return static_cast<double>(inSampleRate) * 60.0 * static_cast<double>(inBeats) / static_cast<double>(inFrames);
}

// 2.5 gives 3 and -2.5 gives -3. NaN gives 0 and values beyond 32 bits stop at the nearest limit,
// since the cast alone would be undefined for them.
std::int32_t CNumericalUtilities::Round(double inValue)
{
    if (inValue != inValue)
        return 0;
    const double rounded = std::round(inValue); // halves away from zero
    if (rounded >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

std::uint32_t CNumericalUtilities::Bits2Bytes(std::uint32_t inBits)
{
    // Rounds up to whole bytes, so 9 bits need 2. The sum is 64-bit because adding 7 near the
    // 32-bit maximum would wrap to a tiny result.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(inBits) + 7) / 8);
}

// ---- CD units ---------------------------------------------------------------

double CNumericalUtilities::FramesToCDSectors(std::uint32_t inFrames)
{
    // Keeps the fraction, so a partly filled last sector is visible to the caller.
    return static_cast<double>(inFrames) / static_cast<double>(kFramesPerCDSector);
}

std::uint32_t CNumericalUtilities::CDSectorsToFrames(std::uint32_t inSectors)
{
    // Multiplied in 64 bits and then clamped, so a huge sector count gives the largest 32-bit
    // value and not a wrapped one.
    return ClampToUInt32(static_cast<std::uint64_t>(inSectors) * kFramesPerCDSector);
}

// Seconds and minutes are taken from whole milliseconds, the CD frames from the frame count. For
// 110250 frames at 44100 Hz the time is 2500 ms, so 0 minutes and 2 seconds; 2 × 75 + 22050 × 75 /
// 44100 is 187 in integers, and 187 mod 75 leaves 37 CD frames.
OSErr CNumericalUtilities::FramesToCDTime(std::uint64_t inFrames, std::uint32_t inSampleRate,
                                          std::uint32_t* outMinutes, std::uint32_t* outSeconds,
                                          std::uint32_t* outCDFrames)
{
    if (outMinutes == nullptr || outSeconds == nullptr || outCDFrames == nullptr) {
        DoErrorDebug("CNumericalUtilities::FramesToCDTime FAILED", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    // Without a rate no time can be formed; the outputs are zeroed and the call still succeeds.
    if (inSampleRate == 0) {
        *outMinutes = *outSeconds = *outCDFrames = 0;
        return 0;
    }
    const double msec = static_cast<double>(inFrames) * 1000.0 / static_cast<double>(inSampleRate);
    // Limited before the cast, which would be undefined at 2 to the power 64. Minutes are not
    // folded into hours, so 75 minutes stay 75.
    const std::uint64_t milliseconds =
        msec >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(msec);
    *outSeconds = static_cast<std::uint32_t>((milliseconds / 1000) % 60);
    *outMinutes = ClampToUInt32(milliseconds / 60000);
    // The CD frames come from the frame count itself, in integer arithmetic
    // that cannot overflow: (frames × 75 / rate) mod 75.
    const std::uint64_t whole = inFrames / inSampleRate;
    // Always below inSampleRate, a 32-bit value, so its product with 75 fits in 64 bits.
    const std::uint64_t rest = inFrames % inSampleRate;
    const std::uint64_t cdFrames = whole * kCDFramesPerSecond + rest * kCDFramesPerSecond / inSampleRate;
    *outCDFrames = static_cast<std::uint32_t>(cdFrames % kCDFramesPerSecond);
    return 0;
}

std::uint32_t CNumericalUtilities::CDTimeToFrames(std::uint32_t inMinutes, std::uint32_t inSeconds,
                                                  std::uint32_t inCDFrames)
{
    // Summed in double so that large minutes cannot wrap, and clamped at the end. The fields are
    // not range-checked: 90 seconds count the same as 1 minute and 30 seconds.
    const double frames = (static_cast<double>(inMinutes) * 60.0 + static_cast<double>(inSeconds)) * kCDSampleRate +
                          static_cast<double>(inCDFrames) * kFramesPerCDSector;
    return ClampToUInt32(frames);
}

// ---- Frequency and pitch ----------------------------------------------------

double CNumericalUtilities::Hz2nsec(double inFrequency)
{
    // Zero would divide by zero, so it gets the fixed constant. 1000 Hz gives 1000000 ns.
    if (inFrequency == 0.0)
        return kInfinitePeriod;
    return 1000000000.0 / inFrequency;
}

// Frequency and period are reciprocal, so the formula is the same as in Hz2nsec, and so is the
// constant returned for 0.
double CNumericalUtilities::nsec2Hz(double inPeriod)
{
    if (inPeriod == 0.0)
        return kInfinitePeriod;
    return 1000000000.0 / inPeriod;
}

// A doubling is 12 semitones and a halving -12. The ratio must be above zero: 0 gives minus
// infinity and a negative ratio NaN.
double CNumericalUtilities::RatioToSemitones(double inRatio)
{
    return 12.0 * std::log2(inRatio);
}

// The inverse of RatioToSemitones: 12 gives 2.0, 7 about 1.498 and 0 exactly 1.0.
double CNumericalUtilities::SemitonesToRatio(double inSemitones)
{
    return std::pow(2.0, inSemitones / 12.0);
}

// ---- Unique IDs -------------------------------------------------------------

std::uint32_t CNumericalUtilities::GetUniqueID()
{
    // Returns the value before the increment, so the first ID is 0; the counter wraps after 2 to
    // the power 32 calls. Relaxed order is enough because the atomic step alone makes IDs
    // distinct, but it does not order other memory between threads.
    return gUniqueIDSeed.fetch_add(1, std::memory_order_relaxed);
}

// ---- Byte-order swaps -------------------------------------------------------

namespace {

// Its own inverse, so it serves both directions. On a little-endian host 0x1234 becomes 0x3412; a
// big-endian host returns the value as it is.
std::uint16_t BigToHost16(std::uint16_t inValue)
{
    if constexpr (std::endian::native == std::endian::big)
        return inValue;
    else
        return static_cast<std::uint16_t>((inValue >> 8) | (inValue << 8));
}

// A null destination means in place. The return value is the structure that was written, or null
// without a source.
RGBColor* SwapRGBColor(RGBColor* ioSource, RGBColor* outDestination)
{
    if (ioSource == nullptr)
        return nullptr;
    RGBColor* target = outDestination != nullptr ? outDestination : ioSource;
    // Read in full before anything is written, so that the in-place and the separate case share
    // the same lines.
    const RGBColor source = *ioSource;
    target->red = BigToHost16(source.red);
    target->green = BigToHost16(source.green);
    target->blue = BigToHost16(source.blue);
    return target;
}

// Swaps vRefNum alone. The parent field is carried over unswapped to a separate destination and
// left untouched in place. Null arguments are treated as in SwapRGBColor.
FSSpec* SwapFSSpec(FSSpec* ioSource, FSSpec* outDestination)
{
    if (ioSource == nullptr)
        return nullptr;
    FSSpec* target = outDestination != nullptr ? outDestination : ioSource;
    // Goes through the unsigned type so that the right shift of the swap brings in zeros and not
    // copies of the sign.
    target->vRefNum = static_cast<std::int16_t>(BigToHost16(static_cast<std::uint16_t>(ioSource->vRefNum)));
    if (target != ioSource)
        target->parent = ioSource->parent;
    return target;
}

} // namespace

FSSpec* CNumericalUtilities::SwapFSSpecBigToHost(FSSpec* ioSource, FSSpec* outDestination)
{
    return SwapFSSpec(ioSource, outDestination);
}

// The same call as for the other direction, because swapping two bytes twice restores them; this
// also holds for the colour pair below.
FSSpec* CNumericalUtilities::SwapFSSpecHostToBig(FSSpec* ioSource, FSSpec* outDestination)
{
    return SwapFSSpec(ioSource, outDestination);
}

RGBColor* CNumericalUtilities::SwapRGBColorBigToHost(RGBColor* ioSource, RGBColor* outDestination)
{
    return SwapRGBColor(ioSource, outDestination);
}

RGBColor* CNumericalUtilities::SwapRGBColorHostToBig(RGBColor* ioSource, RGBColor* outDestination)
{
    return SwapRGBColor(ioSource, outDestination);
}

// Reverses the bytes on any host, unlike BigToHost16, so callers must decide for themselves
// whether a swap is needed.
void CNumericalUtilities::SwapWord(std::uint16_t* ioValue)
{
    if (ioValue != nullptr)
        *ioValue = static_cast<std::uint16_t>((*ioValue >> 8) | (*ioValue << 8));
}

void CNumericalUtilities::SwapLongWord(std::uint32_t* ioValue)
{
    if (ioValue == nullptr)
        return;
    // Each byte is moved to its mirrored place: 0x11223344 becomes 0x44332211. The masks drop the
    // neighbouring bytes that the 8-bit shifts bring along.
    const std::uint32_t v = *ioValue;
    *ioValue = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void CNumericalUtilities::SwapFromMSBToLSB(std::uint32_t* ioValue)
{
    SwapLongWord(ioValue);
}

// ---- Sample conversions -----------------------------------------------------

void CNumericalUtilities::Int8ToFloat32(const std::int8_t* inSource, float* outDest, std::int32_t inFrames)
{
    // No pointer is checked here or in the other one-channel converters; a count of zero or less
    // does nothing.
    for (std::int32_t i = 0; i < inFrames; ++i)
        outDest[i] = static_cast<float>(inSource[i]) * kScale8;
}

void CNumericalUtilities::Int16ToFloat32(const std::int16_t* inSource, float* outDest, std::int32_t inFrames)
{
    // 16384 gives 0.5 and -32768 gives -1.0, both exact.
    for (std::int32_t i = 0; i < inFrames; ++i)
        outDest[i] = static_cast<float>(inSource[i]) * kScale16;
}

void CNumericalUtilities::Int24ToFloat32(const std::uint8_t* inSource, float* outDest, std::int32_t inFrames)
{
    // The source is packed, three bytes to a sample with the highest byte first, so sample 2
    // starts at byte 6.
    for (std::int32_t i = 0; i < inFrames; ++i)
        outDest[i] = static_cast<float>(Int24At(inSource + 3 * static_cast<std::size_t>(i))) * kScale24;
}

void CNumericalUtilities::Int32ToFloat32(const std::int32_t* inSource, float* outDest, std::int32_t inFrames)
{
    // A float holds 24 significant bits, so the cast rounds large samples: 2147483647 becomes
    // 2147483648 and gives exactly 1.0.
    for (std::int32_t i = 0; i < inFrames; ++i)
        outDest[i] = static_cast<float>(inSource[i]) * kScale32;
}

OSErr CNumericalUtilities::Interleaved8ToFloat32(const std::int8_t* inSource, float** outDest,
                                                 std::uint32_t inChannels, std::int32_t inFrames)
{
    // The first lambda handles mono, the second one sample of several channels. Both must use the
    // same scale, or a file's level would depend on its channel count; the same goes for the 16
    // and 32-bit versions.
    return DeinterleaveChecked(
        inSource, outDest, inChannels, inFrames, [&] { Int8ToFloat32(inSource, outDest[0], inFrames); },
        [](std::int8_t s) { return static_cast<float>(s) * kScale8; });
}

OSErr CNumericalUtilities::Interleaved16ToFloat32(const std::int16_t* inSource, float** outDest,
                                                  std::uint32_t inChannels, std::int32_t inFrames)
{
    return DeinterleaveChecked(
        inSource, outDest, inChannels, inFrames, [&] { Int16ToFloat32(inSource, outDest[0], inFrames); },
        [](std::int16_t s) { return static_cast<float>(s) * kScale16; });
}

OSErr CNumericalUtilities::Interleaved24ToFloat32(const std::uint8_t* inSource, float** outDest,
                                                  std::uint32_t inChannels, std::int32_t inFrames)
{
    // Tested first, so 0 channels give the unsupported status here where the other conversions
    // answer 0. The shared template does not fit, since it indexes whole elements and a sample
    // here is three bytes.
    if (inChannels != 1 && inChannels != 2)
        return static_cast<OSErr>(kStatusUnsupported);
    if (inFrames <= 0)
        return 0;
    if (inSource == nullptr || outDest == nullptr || AnyNull(outDest, inChannels))
        return ToShortStatus(kStatusNilPointer);
    if (inChannels == 1) {
        Int24ToFloat32(inSource, outDest[0], inFrames);
        return 0;
    }
    float* left = outDest[0];
    float* right = outDest[1];
    for (std::int32_t i = 0; i < inFrames; ++i) {
        // Six bytes to a stereo frame, left in bytes 0 to 2 and right in 3 to 5; frame 2 starts at
        // byte 12.
        const std::uint8_t* frame = inSource + 6 * static_cast<std::size_t>(i);
        left[i] = static_cast<float>(Int24At(frame)) * kScale24;
        right[i] = static_cast<float>(Int24At(frame + 3)) * kScale24;
    }
    return 0;
}

OSErr CNumericalUtilities::Interleaved32ToFloat32(const std::int32_t* inSource, float** outDest,
                                                  std::uint32_t inChannels, std::int32_t inFrames)
{
    return DeinterleaveChecked(
        inSource, outDest, inChannels, inFrames, [&] { Int32ToFloat32(inSource, outDest[0], inFrames); },
        [](std::int32_t s) { return static_cast<float>(s) * kScale32; });
}

void CNumericalUtilities::Float32ToInt16(const float* inSource, std::int16_t* outDest, std::int32_t inFrames)
{
    for (std::int32_t i = 0; i < inFrames; ++i)
        outDest[i] = FloatToInt16(inSource[i]);
}

OSErr CNumericalUtilities::Float32ToInterleaved16(float* const* inSource, std::int16_t* outDest,
                                                  std::uint32_t inChannels, std::int32_t inFrames)
{
    // Both paths end in FloatToInt16, so mono and multichannel output clip and truncate alike.
    return InterleaveChecked(
        inSource, outDest, inChannels, inFrames, [&] { Float32ToInt16(inSource[0], outDest, inFrames); },
        FloatToInt16);
}

OSErr CNumericalUtilities::InterleavedFloat32ToFloat32(const float* inSource, float** outDest,
                                                       std::uint32_t inChannels, std::int32_t inFrames)
{
    // The format stays the same and only the layout changes, so mono is a plain copy that
    // tolerates overlapping buffers.
    return DeinterleaveChecked(
        inSource, outDest, inChannels, inFrames,
        [&] { std::memmove(outDest[0], inSource, static_cast<std::size_t>(inFrames) * sizeof(float)); },
        [](float s) { return s; });
}

OSErr CNumericalUtilities::Float32ToFloat32Interleaved(float* const* inSource, float* outDest,
                                                       std::uint32_t inChannels, std::int32_t inFrames)
{
    return InterleaveChecked(
        inSource, outDest, inChannels, inFrames,
        [&] { std::memmove(outDest, inSource[0], static_cast<std::size_t>(inFrames) * sizeof(float)); },
        [](float s) { return s; });
}

// ---- Buffer arrays and gain -------------------------------------------------

void CNumericalUtilities::CopyBufferArray(float* const* inSource, float* const* outDest, std::uint32_t inChannels,
                                          std::uint32_t inFrames, std::uint8_t inAdd)
{
    // Missing tables are ignored without a report. The entries in them are not tested, so each
    // channel pointer must be valid.
    if (inFrames == 0 || inChannels == 0 || inSource == nullptr || outDest == nullptr)
        return;
    if (inAdd == 0) {
        for (std::uint32_t c = 0; c < inChannels; ++c)
            CopyChannel(inSource[c], outDest[c], inFrames);
        return;
    }
    // Adding has no same-buffer shortcut: a channel added onto itself is doubled, whereas the copy
    // above would leave it alone. The one and two-channel loops give the same sums as the general
    // one.
    if (inChannels == 1) {
        const float* source = inSource[0];
        float* dest = outDest[0];
        for (std::uint32_t i = 0; i < inFrames; ++i)
            dest[i] += source[i];
    } else if (inChannels == 2) {
        const float* sourceL = inSource[0];
        const float* sourceR = inSource[1];
        float* destL = outDest[0];
        float* destR = outDest[1];
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            destL[i] += sourceL[i];
            destR[i] += sourceR[i];
        }
    } else {
        for (std::uint32_t c = 0; c < inChannels; ++c) {
            const float* source = inSource[c];
            float* dest = outDest[c];
            for (std::uint32_t i = 0; i < inFrames; ++i)
                dest[i] += source[i];
        }
    }
}

OSErr CNumericalUtilities::MixBufferArray(float* const* inSource, float* const* outDest, std::uint32_t inFrames,
                                          std::uint32_t inSourceChannels, std::uint32_t inDestChannels,
                                          std::int32_t inMode, std::uint8_t inNormalize)
{
    // Zero frames succeed before anything is checked, so bad modes or null tables go unnoticed in
    // that case.
    if (inFrames == 0)
        return 0;
    // The inner function does the work and returns its status silently; reporting is added only
    // here.
    const OSErr status =
        MixBufferArraySelf(inSource, outDest, inFrames, inSourceChannels, inDestChannels, inMode, inNormalize);
    if (status != 0)
        DoErrorDebug("CAudioFile::MixBufferArray() failed", status);
    return status;
}

OSErr CNumericalUtilities::MixBufferArraySelf(float* const* inSource, float* const* outDest, std::uint32_t inFrames,
                                              std::uint32_t inSourceChannels, std::uint32_t inDestChannels,
                                              std::int32_t inMode, std::uint8_t inNormalize)
{
    if (inSource == nullptr || outDest == nullptr)
        return ToShortStatus(kStatusNilPointer);
    if (inSourceChannels == 0 || inDestChannels == 0 || inMode < 0 || inMode > kMixConvertChannels)
        return static_cast<OSErr>(kStatusBadArgument);
    // Must come before inSource[1] is read below, which would be past the end of a one-channel
    // table.
    if (inMode == kMixTakeChannel1 && inSourceChannels < 2)
        return static_cast<OSErr>(kStatusBadArgument);
    // Also makes the null test on single below reliable, since no entry picked from the table can
    // be null.
    if (AnyNull(inSource, inSourceChannels) || AnyNull(outDest, inDestChannels))
        return ToShortStatus(kStatusNilPointer);

    // Modes 0 and 1, and mode 2 from one channel: one source channel goes into
    // every destination channel. A destination buffer that is the source
    // buffer itself is left alone.
    const float* single = nullptr;
    if (inMode == kMixTakeChannel0)
        single = inSource[0];
    else if (inMode == kMixTakeChannel1)
        single = inSource[1];
    else if (inSourceChannels == 1)
        single = inSource[0];
    // Still null only when several source channels are to be converted.
    if (single != nullptr) {
        for (std::uint32_t c = 0; c < inDestChannels; ++c)
            CopyChannel(single, outDest[c], inFrames);
        return 0;
    }

    // Equal counts need no mixing: each channel goes to the one with the same index, and
    // inNormalize has no effect.
    if (inSourceChannels == inDestChannels) {
        for (std::uint32_t c = 0; c < inDestChannels; ++c)
            CopyChannel(inSource[c], outDest[c], inFrames);
        return 0;
    }

    if (inDestChannels == 1) {
        float* dest = outDest[0];
        if (inSourceChannels == 2) {
            const float* left = inSource[0];
            const float* right = inSource[1];
            // Averaging 0.5 and 0.7 gives 0.6, while the plain sum gives 1.2. The sum is not
            // clipped, so it may leave the range of -1 to 1.
            if (inNormalize != 0)
                for (std::uint32_t i = 0; i < inFrames; ++i)
                    dest[i] = (left[i] + right[i]) * 0.5f;
            else
                for (std::uint32_t i = 0; i < inFrames; ++i)
                    dest[i] = left[i] + right[i];
            return 0;
        }
        // A divisor of 1 lets one loop serve both the sum and the average.
        const float divisor = inNormalize != 0 ? static_cast<float>(inSourceChannels) : 1.0f;
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            float sum = 0.0f;
            for (std::uint32_t c = 0; c < inSourceChannels; ++c)
                sum += inSource[c][i];
            // Written only after all channels of the frame are read, so dest may be one of the
            // source buffers.
            dest[i] = sum / divisor;
        }
        return 0;
    }

    // Two or more channels on both sides, unequal: no rule for that.
    return static_cast<OSErr>(kStatusBadArgument);
}

OSErr CNumericalUtilities::ApplyGainToMonoBuffer(float* ioBuffer, std::uint32_t inFrames, float inGain)
{
    if (ioBuffer == nullptr) {
        DoErrorDebug("CNumericalUtilities::ApplyGainToMonoBuffer FAILED.", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    // Comes after the null check, so a null buffer is an error even when the gain would change
    // nothing.
    if (inGain == 1.0f)
        return 0;
    // Writing zeros also clears infinities and NaN, which would turn into or stay NaN when
    // multiplied by 0.
    if (inGain == 0.0f)
        ZeroBuffer(ioBuffer, inFrames);
    else
        ScaleBuffer(ioBuffer, inFrames, inGain);
    return 0;
}

OSErr CNumericalUtilities::ApplyGainToStereoBuffer(float* ioLeft, float* ioRight, std::uint32_t inFrames,
                                                   float inLeftGain, float inRightGain)
{
    if (ioLeft == nullptr || ioRight == nullptr) {
        DoErrorDebug("CNumericalUtilities::ApplyGainToStereoBuffer FAILED.", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    if (inLeftGain == 1.0f && inRightGain == 1.0f)
        return 0;
    // With one side at unity only the other needs work. The pointers are already checked, so the
    // mono version cannot fail here.
    if (inLeftGain == 1.0f)
        return ApplyGainToMonoBuffer(ioRight, inFrames, inRightGain);
    if (inRightGain == 1.0f)
        return ApplyGainToMonoBuffer(ioLeft, inFrames, inLeftGain);
    // Neither gain is 1 from here on. The two silent cases are taken out first, which leaves the
    // joint loop below for gains that really need a multiplication on both sides.
    if (inLeftGain == 0.0f) {
        ZeroBuffer(ioLeft, inFrames);
        if (inRightGain == 0.0f)
            ZeroBuffer(ioRight, inFrames);
        else
            ScaleBuffer(ioRight, inFrames, inRightGain);
        return 0;
    }
    if (inRightGain == 0.0f) {
        ScaleBuffer(ioLeft, inFrames, inLeftGain);
        ZeroBuffer(ioRight, inFrames);
        return 0;
    }
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        ioLeft[i] *= inLeftGain;
        ioRight[i] *= inRightGain;
    }
    return 0;
}

void CNumericalUtilities::ReverseArray(float* ioBuffer, std::int32_t inCount)
{
    if (ioBuffer == nullptr || inCount < 2)
        return;
    std::int32_t low = 0;
    std::int32_t high = inCount - 1;
    // The indexes move towards each other and stop when they meet, so the middle sample of an odd
    // count stays: {1, 2, 3} becomes {3, 2, 1}.
    while (low < high) {
        const float swap = ioBuffer[low];
        ioBuffer[low++] = ioBuffer[high];
        ioBuffer[high--] = swap;
    }
}

// Only reports the setting. The mix functions go by their own inNormalize argument, so a caller
// that wants this rule must pass the value on.
std::uint8_t CNumericalUtilities::GetMixUseNormalization()
{
    return gMixUseNormalization;
}
