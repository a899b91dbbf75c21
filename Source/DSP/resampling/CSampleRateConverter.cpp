/*
 * Changes the rate of a multichannel float stream by L/M, computing each output as the dot product
 * of one coefficient row with a window of input held in mBuffer. FindRatio turns two rates into L
 * and M, KaiserFilter designs the low-pass, and Initialize deals its taps into L rows in the order
 * the outputs use them. Process (input pushed in) and Give (input pulled) both alternate
 * ProduceRun, which makes in bulk what the buffered input allows, with ProduceFrame, which makes
 * one frame and brings in more. Both steps share mPhase, mToAdvance and mProduced, so each must
 * leave them as the other expects. Initialize must succeed before anything is converted;
 * ClearHistory starts a new stream with the same filter.
 */
#include "CSampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "CAppError.h"
#include "CDSP.h"
#include "CDSPUtilities.h"
#include "CNumericalUtilities.h"

namespace {

// Longest prototype half the design takes on (its taps are worked out in
// double precision, and the polyphase table holds them all again).
constexpr double kMaxFilterHalf = 1.0e7;

// The prototype's half length by Kaiser's formula for the transition width
// at the upsampled rate.
double FilterHalf(std::uint32_t inL, float inAttenuation, float inTransition, float inRate)
{
    const double upRate = static_cast<double>(inL) * inRate;
    // For 100 dB and 2000 Hz at L = 1 and 44100 Hz: 92.05 / (14.36 * 2000 / 22050) = 70.67, so the
    // half length is 71 and the filter has 143 taps.
    return std::floor((inAttenuation - 7.95) / (14.36 * inTransition / (upRate / 2.0))) + 1.0;
}

// 32 bytes are eight floats, the group size that mTaps is rounded to, so every row starts aligned
// once the table does.
constexpr std::align_val_t kAlignment{32};
// Input periods the history holds beyond the window, and its largest size.
constexpr std::uint64_t kRunPeriods = 24;
// Caps the memory when M is large: 24 periods of M = 441 alone would be 10584 frames.
constexpr std::uint64_t kMaxRunCapacity = 4096;

// The modified Bessel function of order 0 by its series, in double
// precision: the window's values must hold far below the stop-band.
double BesselI0Precise(double inX)
{
    // Each term is the one before times (h / k) squared, which avoids separate powers and
    // factorials that would overflow. The loop ends once a term no longer changes the sum at
    // double precision; for an argument of 0 that is the first term, and the answer is 1.
    const double h = inX / 2.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= (h / k) * (h / k);
        sum += term;
        if (term < sum * 1.0e-17)
            break;
    }
    return sum;
}

double KaiserWindowPrecise(double inT, double inHalf, double inBeta, double inI0Beta)
{
    const double ratio = inT / inHalf;
    const double inside = 1.0 - ratio * ratio;
    // At the edges, where inT is plus or minus inHalf, the argument is 0 and the window is 1 /
    // inI0Beta. The test is also false for the NaN that a half length of 0 produces (0 / 0), so a
    // one-tap filter gets a finite value.
    const double argument = inside > 0.0 ? inBeta * std::sqrt(inside) : 0.0;
    return BesselI0Precise(argument) / inI0Beta;
}

// The limit at 0 is 1; dividing there would put a NaN on the centre tap and, through the sum, on
// the whole filter.
double SincPrecise(double inX)
{
    return inX == 0.0 ? 1.0 : std::sin(inX) / inX;
}

} // namespace

// Must pass the same alignment as the operator new[] in Initialize: storage from the aligned form
// may not be released by a plain delete[].
void CSampleRateConverter::AlignedFree::operator()(float* inPointer) const
{
    ::operator delete[](inPointer, kAlignment);
}

CSampleRateConverter::~CSampleRateConverter()
{
    CSampleRateConverter::Dispose();
}

// Single-precision form of the window; inI0Beta has to be the Bessel value at inBeta, so that the
// centre comes out as 1. KaiserFilter uses the double-precision form instead.
float CSampleRateConverter::KaiserWindow(float inT, float inHalf, float inBeta, float inI0Beta)
{
    const float ratio = inT / inHalf;
    const float inside = 1.0f - ratio * ratio;
    const float argument = inside > 0.0f ? inBeta * std::sqrt(inside) : 0.0f;
    return CNumericalUtilities::BesselI0(argument) / inI0Beta;
}

// The length depends on L, the transition and the attenuation but not on M, so FindRatio can give
// up as soon as one L is too large.
bool CSampleRateConverter::CanDesignFilter(std::uint32_t inL, float inAttenuation, float inTransition, float inRate)
{
    return FilterHalf(inL, inAttenuation, inTransition, inRate) < kMaxFilterHalf;
}

bool CSampleRateConverter::FindRatio(float inFromRate, float inToRate, float inAttenuation, float inTransition,
                                     std::uint32_t* outL, std::uint32_t* outM)
{
    // Rates from 1 Hz up to the largest a whole factor can hold.
    const auto usable = [](float inRate) { return inRate >= 1.0f && inRate < 4294967296.0f; };
    // The range test also turns away NaN, and it keeps the casts to 32 bits below defined. When
    // the answer is false, outL and outM are left untouched.
    if (outL == nullptr || outM == nullptr || !usable(inFromRate) || !usable(inToRate))
        return false;
    if (inFromRate == std::floor(inFromRate) && inToRate == std::floor(inToRate)) {
        const auto from = static_cast<std::uint32_t>(inFromRate);
        const auto to = static_cast<std::uint32_t>(inToRate);
        // From 44100 to 48000 the common factor is 300, giving L = 160 and M = 147. The filter
        // length is not tested on this path; KaiserFilter reports a ratio that needs too long a
        // filter.
        const std::uint32_t common = std::gcd(from, to);
        *outL = to / common;
        *outM = from / common;
        return true;
    }
    // A float of 1 or more is a whole number of 2^-23 steps: from / to is
    // exactly num / den, expanded here as a continued fraction whose
    // convergents M / L come ever closer.
    constexpr double kSteps = 8388608.0;
    // Rates below 2^32 times 2^23 stay below 2^55, so the products fit 64 bits, and scaling a
    // float by a power of two is exact in double precision.
    std::uint64_t num = static_cast<std::uint64_t>(static_cast<double>(inFromRate) * kSteps);
    std::uint64_t den = static_cast<std::uint64_t>(static_cast<double>(inToRate) * kSteps);
    // m1 / l1 is the latest convergent and m0 / l0 the one before; these starting values make the
    // first convergent the whole part of from / to, over 1.
    std::uint64_t m0 = 0, m1 = 1, l0 = 1, l1 = 0;
    bool found = false;
    while (den != 0) {
        const std::uint64_t term = num / den;
        // Tests the next convergent against 32 bits before it is computed. The zero checks guard
        // the divisions: l1 is 0 in the first round, and m1 is 0 in the second when the source
        // rate is the lower one.
        if ((m1 != 0 && term > (UINT32_MAX - m0) / m1) || (l1 != 0 && term > (UINT32_MAX - l0) / l1))
            break;
        const std::uint64_t m = term * m1 + m0, l = term * l1 + l0;
        // A source rate below the target gives 0 / 1 first, which is no usable factor. For 22050.5
        // to 44101 the terms are 0 and 2: the first round is skipped and the second gives M = 1, L
        // = 2.
        if (m != 0) {
            // L never shrinks from one convergent to the next, so once the filter is too long the
            // search ends with the last factor that was stored, if there was one.
            if (!CanDesignFilter(static_cast<std::uint32_t>(l), inAttenuation, inTransition, inFromRate))
                break;
            *outL = static_cast<std::uint32_t>(l);
            *outM = static_cast<std::uint32_t>(m);
            found = true;
            // Stops at the first factor that gives back the source rate after rounding to float;
            // later convergents would only lengthen the filter.
            if (static_cast<float>(static_cast<double>(inToRate) * static_cast<double>(m) / static_cast<double>(l)) ==
                inFromRate)
                break;
        }
        m0 = m1;
        m1 = m;
        l0 = l1;
        l1 = l;
        // One step of Euclid's algorithm: the divisor and the remainder become the next pair, and
        // a remainder of 0 ends the expansion.
        const std::uint64_t rest = num % den;
        num = den;
        den = rest;
    }
    return found;
}

OSStatus CSampleRateConverter::KaiserFilter(std::uint32_t inL, std::uint32_t inM, float inAttenuation,
                                            float inTransition, float inRate, std::vector<float>* outFilter)
{
    // The negated comparisons also reject NaN, which a plain <= 0 test would let through.
    if (inL == 0 || inM == 0 || !(inAttenuation > 0.0f) || !(inTransition > 0.0f) || !(inRate > 0.0f) ||
        outFilter == nullptr)
        return kStatusBadArgument;
    const double upRate = static_cast<double>(inL) * inRate;
    const double halfDouble = FilterHalf(inL, inAttenuation, inTransition, inRate);
    // An attenuation below 7.95 dB can make the half length negative, which would not survive the
    // cast to unsigned.
    if (!(halfDouble >= 0.0))
        return kStatusBadArgument;
    if (!(halfDouble < kMaxFilterHalf))
        return kStatusFilterTooLong;
    // The bound just tested keeps 2 * half + 1 well inside 32 bits. The count is odd, so there is
    // a true centre tap for Initialize to align outputs on.
    const auto half = static_cast<std::uint32_t>(halfDouble);
    const std::uint32_t taps = 2 * half + 1;
    // The taps are worked out in double precision and rounded once.
    const double attenuation = inAttenuation;
    // Beta trades stop-band depth for transition width: 100 dB gives 0.1102 * 91.3 = 10.06. At 21
    // dB or less it stays 0, which makes the window flat.
    double beta = 0.0;
    if (attenuation >= 50.0)
        beta = 0.1102 * (attenuation - 8.7);
    else if (attenuation > 21.0)
        beta = 0.5842 * std::pow(attenuation - 21.0, 0.4) + 0.07886 * (attenuation - 21.0);
    const double pi = 3.141592653589793;
    // Works out to pi / max(L, M): the cutoff is half the lower of the two rates, so converting
    // down does not alias and converting up leaves no images. For 160 / 147 it is pi / 160.
    const double omega = 2.0 * pi * (upRate / (2.0 * std::max(inL, inM))) / upRate;
    const double i0Beta = BesselI0Precise(beta);
    std::vector<double> exact(taps, 0.0);
    // The filter is symmetric, so one half is computed and mirrored; at i = half both writes hit
    // the centre tap.
    for (std::uint32_t i = 0; i <= half; ++i) {
        const double t = static_cast<double>(i) - static_cast<double>(half);
        const double value = SincPrecise(omega * t) * KaiserWindowPrecise(t, static_cast<double>(half), beta, i0Beta);
        exact[i] = value;
        exact[taps - 1 - i] = value;
    }
    double sum = 0.0;
    for (double tap : exact)
        sum += tap;
    // Makes the taps add up to L, not 1. They are dealt out over L rows, so each row adds up to
    // about 1 and a constant input keeps its level.
    const double scale = static_cast<double>(inL) / sum;
    outFilter->assign(taps, 0.0f);
    for (std::uint32_t i = 0; i < taps; ++i)
        (*outFilter)[i] = static_cast<float>(exact[i] * scale);
    return kStatusNoErr;
}

std::unique_ptr<CSampleRateConverter> CSampleRateConverter::MakeSampleRateConverter(
    std::uint16_t inChannels, std::uint32_t inL, std::uint32_t inM, float inAttenuation, float inTransition,
    float inRate, CSampleGiver* inSource)
{
    try {
        LException::ThrowIfNot(inChannels != 0 && inL != 0 && inM != 0 && inRate != 0.0f);
        LException::ThrowIfNot(inAttenuation != 0.0f && inTransition != 0.0f);
        std::vector<float> prototype;
        // Bad arguments, a filter that is too long and lack of memory all end in one of the
        // catches below, so the caller sees a null pointer and the reason goes only to the debug
        // output.
        LException::ThrowIfError(KaiserFilter(inL, inM, inAttenuation, inTransition, inRate, &prototype));
        std::unique_ptr<CSampleRateConverter> converter(new (std::nothrow) CSampleRateConverter);
        LException::ThrowIfNil(converter.get());
        // Initialize copies the taps into its own rows, so the prototype may be freed on return.
        LException::ThrowIfError(converter->Initialize(inChannels, inL, inM, prototype.data(),
                                                       static_cast<std::uint32_t>(prototype.size()), inSource));
        return converter;
    } catch (const LException& e) {
        DoErrorDebug("CSampleRateConverter::MakeConverter FAILED!!", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CSampleRateConverter::MakeConverter FAILED!!", kStatusMemFull);
    }
    return nullptr;
}

OSStatus CSampleRateConverter::Initialize(std::uint16_t inChannels, std::uint32_t inL, std::uint32_t inM,
                                          const float* inFilter, std::uint32_t inLength, CSampleGiver* inSource)
{
    // Earlier state is dropped before the arguments are checked, so a failed call leaves the
    // converter unusable rather than as it was.
    Dispose();
    if (inChannels == 0 || inL == 0 || inM == 0 || inLength == 0 || inFilter == nullptr) {
        DoErrorDebug("CSampleRateConverter::Initialization FAILED!!", kStatusBadArgument);
        return kStatusBadArgument;
    }
    try {
        mChannels = inChannels;
        mL = inL;
        mM = inM;
        mLength = inLength;
        // Rows of whole eight-lane groups, each starting 32-byte aligned like
        // the input windows; the extra taps are zeros at the oldest end.
        mTaps = (inLength / inL + 8) & ~7u;
        mDot = CDSPUtilities::GetPreciseDot();
        mDot2 = CDSPUtilities::GetPreciseDot2();
        mDot4 = CDSPUtilities::GetPreciseDot4();
        mDot6 = CDSPUtilities::GetPreciseDot6();
        const std::uint32_t centre = (inLength - 1) / 2;
        // Output 0 stands on input frame 0, so the centre tap has to meet that frame. With 143
        // taps and L = 1 the centre is 71, and 72 frames must be read first. GetIOLatency derives
        // its answer from this value.
        mInitialAdvance = centre / inL + 1;

        const std::size_t rowFloats = static_cast<std::size_t>(inL) * mTaps;
        auto* rows = static_cast<float*>(::operator new[](rowFloats * sizeof(float), kAlignment, std::nothrow));
        LException::ThrowIfNil(rows);
        mRows.reset(rows);
        mPhases.assign(inL, Phase{});
        mCumulative.assign(static_cast<std::size_t>(inL) + 1, 0);
        mOffsets.assign(inL, 0);

        // Rows are stored in output order, not by tap offset: row i serves outputs i, i + L, i +
        // 2L and so on, so mPhase simply counts up and wraps.
        std::uint32_t phase = centre % inL;
        for (std::uint32_t i = 0; i < inL; ++i) {
            float* row = rows + static_cast<std::size_t>(i) * mTaps;
            for (std::uint32_t k = 0; k < mTaps; ++k) {
                const std::uint64_t tap = phase + static_cast<std::uint64_t>(k) * inL;
                // A row takes every L-th tap and is filled backwards, as the newest input frame
                // stands last in the window. Places beyond the filter's end get zeros.
                row[mTaps - 1 - k] = tap < inLength ? inFilter[tap] : 0.0f;
            }
            mPhases[i].row = row;
            mPhases[i].lookAhead = (centre - std::min(centre, phase)) / inL;
            // Stepping M taps on crosses this many whole input frames; the remainder is the next
            // row's first tap. For L = 2, M = 3 from tap 0 the advances are 1 and 2.
            mPhases[i].advance = (phase + inM) / inL;
            phase = (phase + inM) % inL;
            // Running sum of the advances. Over one full period it comes to exactly M, which
            // CountFitting and GetRequiredFrames rely on.
            mCumulative[i + 1] = mCumulative[i] + mPhases[i].advance;
        }
        mBuffer.reset(new (std::nothrow) CBlockCircularBuffer);
        LException::ThrowIfNil(mBuffer.get());
        // Room for several periods of input beside the window, so that each
        // coefficient row serves several outputs per run.
        const std::uint64_t room =
            2 * static_cast<std::uint64_t>(mTaps) + kRunPeriods * static_cast<std::uint64_t>(inM);
        LException::ThrowIfError(mBuffer->Initialize(
            inChannels, mTaps, inSource, static_cast<std::uint32_t>(std::min<std::uint64_t>(room, kMaxRunCapacity))));
        ClearHistory();
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CSampleRateConverter::Initialization FAILED!!", e.GetErrorCode());
        Dispose();
        // The nil checks above guard allocations, so a nil pointer is reported as lack of memory.
        return e.GetErrorCode() == kErrNilPointer ? kStatusMemFull : StatusFromException(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CSampleRateConverter::Initialization FAILED!!", kStatusMemFull);
        Dispose();
        return kStatusMemFull;
    }
}

void CSampleRateConverter::Dispose()
{
    mBuffer.reset();
    mRows.reset();
    // The phases hold bare pointers into the rows just freed, so they must go too. With no buffer
    // left, Process and Give turn calls away.
    mPhases.clear();
    mCumulative.clear();
    mChannels = 0;
}

void CSampleRateConverter::ClearHistory()
{
    mUnprocessed = 0;
    mProduced = 0;
    mPhase = 0;
    // The first output needs the centred window, not the usual advance of a phase, so this must be
    // restored for each new stream.
    mToAdvance = mInitialAdvance;
    if (mBuffer)
        mBuffer->ClearHistory();
}

void CSampleRateConverter::SetEOF()
{
    if (mBuffer)
        mBuffer->SetEOF();
}

bool CSampleRateConverter::InsideInput() const
{
    // Output n stands at input time n M / L: it exists while n M < frames L,
    // so k whole seconds convert to exactly k seconds.
    return !mBuffer->IsEndOfData() || mProduced * mM < mBuffer->GetFramesReceived() * mL;
}

bool CSampleRateConverter::ProduceFrame(float** outOutput, std::uint32_t inIndex, bool inAdd, float** inInput,
                                        std::uint32_t inInputFrames, std::uint32_t* ioInputPosition,
                                        OSStatus* outStatus)
{
    const Phase& phase = mPhases[mPhase];
    // Before the end of the data with the frames at hand, the window just
    // moves on.
    if (mBuffer->TryAdvance(mToAdvance)) {
        // The move is done and must not be repeated by the next call.
        mToAdvance = 0;
        *outStatus = kStatusNoErr;
    } else {
        if (!InsideInput()) {
            *outStatus = kStatusEndOfFile;
            return false;
        }
        // Zeros are appended past the end for as long as outputs inside the
        // input need them; InsideInput decides where the stream ends.
        std::uint32_t moved = 0;
        *outStatus = mBuffer->Move(mToAdvance, &moved, UINT32_MAX, inInput, inInputFrames, ioInputPosition);
        // A move cut short by lack of input keeps its remainder here, so the next call carries on
        // from that point without skipping or repeating frames.
        mToAdvance -= std::min(moved, mToAdvance);
        if (mToAdvance > 0 || *outStatus == kStatusEndOfFile)
            return false;
        // Asked again because the move may have reached the end of the data, which puts this
        // output past the input.
        if (!InsideInput()) {
            *outStatus = kStatusEndOfFile;
            return false;
        }
    }
    if (mChannels == 1) {
        const float y = mDot(phase.row, mBuffer->Window(0), mTaps);
        if (inAdd)
            outOutput[0][inIndex] += y;
        else
            outOutput[0][inIndex] = y;
    } else if (mChannels == 2) {
        float y0 = 0.0f, y1 = 0.0f;
        mDot2(phase.row, mBuffer->Window(0), mBuffer->Window(1), &y0, &y1, mTaps);
        if (inAdd) {
            outOutput[0][inIndex] += y0;
            outOutput[1][inIndex] += y1;
        } else {
            outOutput[0][inIndex] = y0;
            outOutput[1][inIndex] = y1;
        }
    } else {
        for (std::uint16_t c = 0; c < mChannels; ++c) {
            const float y = mDot(phase.row, mBuffer->Window(c), mTaps);
            if (inAdd)
                outOutput[c][inIndex] += y;
            else
                outOutput[c][inIndex] = y;
        }
    }
    // The advance is only noted here and carried out before the next output, so finishing the last
    // wanted frame does not demand more input.
    mToAdvance = phase.advance;
    ++mProduced;
    if (++mPhase == mL)
        mPhase = 0;
    return true;
}

std::uint32_t CSampleRateConverter::CountFitting(std::uint32_t inWanted, std::uint32_t inAvailable)
{
    // Output i stands mOffsets[i] frames after the current window; the
    // offsets grow with i, and by M from one period of L outputs to the next.
    std::uint32_t fitting = 0;
    std::uint64_t offset = 0;
    std::uint32_t phase = mPhase;
    // Needs the window already moved to the next output, so offset 0 always fits and the answer is
    // at least 1 when inWanted is. The loop covers at most one period.
    while (fitting < inWanted && fitting < mL && offset <= inAvailable) {
        mOffsets[fitting++] = static_cast<std::uint32_t>(offset);
        offset += mPhases[phase].advance;
        if (++phase == mL)
            phase = 0;
    }
    // Less than a full period fits or is wanted, so there are no repeats to count.
    if (fitting < mL)
        return fitting;
    std::uint64_t count = 0;
    // Counts each phase's outputs separately. With L = 2, M = 3, offsets 0 and 1 and 7 frames
    // available: 7 / 3 + 1 = 3 and 6 / 3 + 1 = 3, so six outputs fit.
    for (std::uint32_t r = 0; r < mL; ++r)
        count += (inAvailable - mOffsets[r]) / mM + 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, inWanted));
}

// Whatever inCount is, both arrays passed in should have kMaxWindows places, since an odd count
// writes one window past its own.
void CSampleRateConverter::ApplyRow(const float* inRow, const float** ioWindows, float* const* inTargets,
                                    std::uint32_t inCount, bool inAdd) const
{
    float results[kMaxWindows];
    // Five or three windows go with the last one repeated; its sum is dropped.
    switch (inCount) {
    case 5:
        ioWindows[5] = ioWindows[4];
        [[fallthrough]];
    case 6:
        mDot6(inRow, ioWindows, results, mTaps);
        break;
    case 3:
        ioWindows[3] = ioWindows[2];
        [[fallthrough]];
    case 4:
        mDot4(inRow, ioWindows, results, mTaps);
        break;
    case 2:
        mDot2(inRow, ioWindows[0], ioWindows[1], &results[0], &results[1], mTaps);
        break;
    default:
        results[0] = mDot(inRow, ioWindows[0], mTaps);
        break;
    }
    for (std::uint32_t j = 0; j < inCount; ++j)
        *inTargets[j] = inAdd ? *inTargets[j] + results[j] : results[j];
}

std::uint32_t CSampleRateConverter::ProduceRun(float** outOutput, std::uint32_t inIndex, std::uint32_t inEnd,
                                              bool inAdd)
{
    CBlockCircularBuffer& buffer = *mBuffer;
    // On failure mToAdvance is left as it was, for ProduceFrame to complete the move with new
    // input.
    if (inIndex >= inEnd || !buffer.TryAdvance(mToAdvance))
        return 0;
    mToAdvance = 0;
    const std::uint32_t count = CountFitting(inEnd - inIndex, buffer.GetAvailable());
    // The outputs of one phase share its coefficient row: they are taken
    // phase by phase, up to six windows (outputs or channels) per pass.
    const std::uint32_t phases = std::min(count, mL);
    const float* windows[kMaxWindows];
    float* targets[kMaxWindows];
    std::uint32_t phase = mPhase;
    for (std::uint32_t r = 0; r < phases; ++r) {
        const float* row = mPhases[phase].row;
        std::uint32_t i = r;
        std::uint32_t offset = mOffsets[r];
        if (mChannels == 1) {
            float* out = outOutput[0] + inIndex;
            // Takes six outputs of this phase at once, L apart in the output and M apart in the
            // input.
            for (; i + 5 * mL < count; i += 6 * mL, offset += 6 * mM) {
                for (std::uint32_t j = 0; j < 6; ++j) {
                    windows[j] = buffer.WindowAt(0, offset + j * mM);
                    targets[j] = out + i + j * mL;
                }
                ApplyRow(row, windows, targets, 6, inAdd);
            }
        } else if (mChannels == 2) {
            // In stereo, three outputs of two channels each fill the six places.
            for (; i + 2 * mL < count; i += 3 * mL, offset += 3 * mM) {
                for (std::uint32_t j = 0; j < 3; ++j)
                    for (std::uint16_t c = 0; c < 2; ++c) {
                        windows[2 * j + c] = buffer.WindowAt(c, offset + j * mM);
                        targets[2 * j + c] = outOutput[c] + inIndex + i + j * mL;
                    }
                ApplyRow(row, windows, targets, 6, inAdd);
            }
        }
        // What is left of this phase, six windows at a time.
        std::uint32_t pending = 0;
        // Channels and outputs may share a pass because they all use the same row. With one
        // channel, L = 2 and count = 6, phase 0 has outputs 0, 2 and 4 left, which go as a pass of
        // three. With more than two channels all the work is done here.
        for (; i < count; i += mL, offset += mM)
            for (std::uint16_t c = 0; c < mChannels; ++c) {
                windows[pending] = buffer.WindowAt(c, offset);
                targets[pending] = outOutput[c] + inIndex + i;
                if (++pending == kMaxWindows) {
                    ApplyRow(row, windows, targets, pending, inAdd);
                    pending = 0;
                }
            }
        if (pending > 0)
            ApplyRow(row, windows, targets, pending, inAdd);
        if (++phase == mL)
            phase = 0;
    }
    // The window stays on the last output's, as if they had been made one
    // by one.
    const std::uint32_t last = count - 1;
    // With L = 2, M = 3, offsets 0 and 1 and count = 6, the last output is number 5: 1 + 2 * 3 = 7
    // frames on. CountFitting made sure that this lies within the available frames.
    const std::uint64_t lastOffset = mOffsets[last % mL] + static_cast<std::uint64_t>(last / mL) * mM;
    buffer.TryAdvance(static_cast<std::uint32_t>(lastOffset));
    const std::uint32_t lastPhase = static_cast<std::uint32_t>((mPhase + static_cast<std::uint64_t>(last)) % mL);
    // Leaves the same state as ProduceFrame does: the pending advance belongs to the last output
    // made, and mPhase names the next one.
    mToAdvance = mPhases[lastPhase].advance;
    mPhase = lastPhase + 1 == mL ? 0 : lastPhase + 1;
    mProduced += count;
    return count;
}

OSStatus CSampleRateConverter::Process(float** inInput, std::uint16_t inChannels, std::uint32_t inInputFrames,
                                       float** outOutput, std::uint32_t inOutCapacity, std::uint32_t* outFrames,
                                       std::uint8_t inAdd, void*)
{
    if (outFrames != nullptr)
        *outFrames = 0;
    if (inChannels != mChannels || !mBuffer)
        return kStatusBadArgument;
    if (inInput == nullptr || outOutput == nullptr)
        return kStatusMissingObject;
    std::uint32_t position = 0;
    OSStatus status = kStatusNoErr;
    for (std::uint32_t produced = 0; produced < inOutCapacity; ++produced) {
        // Bulk output from buffered input comes first; the single frame after it is what reads
        // from inInput and so makes the next run possible.
        produced += ProduceRun(outOutput, produced, inOutCapacity, inAdd != 0);
        if (produced == inOutCapacity)
            break;
        if (!ProduceFrame(outOutput, produced, inAdd != 0, inInput, inInputFrames, &position, &status)) {
            if (outFrames != nullptr)
                *outFrames = produced;
            mUnprocessed = 0;
            return status;
        }
    }
    if (outFrames != nullptr)
        *outFrames = inOutCapacity;
    mUnprocessed = inInputFrames - std::min(position, inInputFrames);
    // The output is full but input remains: the buffer is offered the rest, so the caller has to
    // send again only what did not fit. The count is then taken anew from the position reached.
    if (mUnprocessed > 0 && status == kStatusNoErr) {
        std::uint32_t moved = 0;
        const OSStatus fetched = mBuffer->Fetch(0, &moved, inInput, inInputFrames, &position);
        mUnprocessed = inInputFrames - std::min(position, inInputFrames);
        return fetched != kStatusNoErr ? fetched : (mUnprocessed > 0 ? kStatusInputLeftOver : kStatusNoErr);
    }
    return status;
}

OSStatus CSampleRateConverter::Give(float** outOutput, std::uint16_t inChannels, std::uint32_t inFrames,
                                    std::uint32_t* outGiven, std::uint32_t inOffset)
{
    if (outGiven != nullptr)
        *outGiven = 0;
    if (inChannels != mChannels || !mBuffer)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    std::uint32_t produced = 0;
    for (;;) {
        produced += ProduceRun(outOutput, inOffset + produced, inOffset + inFrames, false);
        // The order of the test matters: once enough frames are made, ProduceFrame is not called
        // and nothing more is pulled from the source. The null input marks pull mode.
        if (produced >= inFrames || !ProduceFrame(outOutput, inOffset + produced, false, nullptr, 0, nullptr, &status))
            break;
        ++produced;
    }
    if (outGiven != nullptr)
        *outGiven = produced;
    return status;
}

std::uint32_t CSampleRateConverter::GetRequiredFrames(std::uint32_t inFrames)
{
    if (inFrames == 0 || !mBuffer)
        return 0;
    // The next output needs only the advance still pending, less what the buffer already holds;
    // the result may be negative.
    std::int64_t needed = static_cast<std::int64_t>(mToAdvance) - mBuffer->GetDataLength();
    if (inFrames > 1) {
        // Adds the advances after the first inFrames - 1 outputs without a loop. For L = 2, M = 3
        // (running sums 0, 1, 3), mPhase = 1 and four frames: j = 4, q = 2, r = 0, so 2 * 3 + 0 -
        // 1 = 5, which is 2 + 1 + 2.
        const std::uint64_t j = static_cast<std::uint64_t>(inFrames) + mPhase - 1;
        const std::uint64_t q = j / mL;
        const std::uint64_t r = j % mL;
        needed += static_cast<std::int64_t>(q * mCumulative[mL] + mCumulative[r]) -
                  static_cast<std::int64_t>(mCumulative[mPhase]);
    }
    return needed > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(needed, UINT32_MAX)) : 0;
}
