/*
 * Detect fits an autoregressive model to a dithered copy of the raw frame, turns its prediction
 * errors into click runs and records them in Clicks. Repair works from Clicks and the extended
 * buffers alone, in two passes of noise, estimate and interpolation. Detection results depend on
 * mRandom, which carries over between frames, so frames must go through Detect in a fixed order.
 * The work buffers are overwritten by later calls, so one object cannot serve two threads at once.
 */
#include "CDeclicker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CNumericalUtilities.h"

namespace {

constexpr float kEstimateNoise = 0.001f;
constexpr float kRepairNoise = 0.005f;
// Applied to squared errors, so in amplitude it asks for about 2.7 times the level (the square
// root of 7.5).
constexpr float kConfirmFactor = 7.5f;
constexpr std::uint32_t kPercentile = 70;

// The minimal standard generator (std::minstd_rand's).
constexpr std::uint64_t kRandomModulus = 2147483647;
constexpr std::uint64_t kRandomMultiplier = 48271;

// outSums[i] += inScale * inSamples[i] in double, four at a time (each
// element rounds as the scalar expression does).
void AddScaled(double* outSums, const float* inSamples, double inScale, std::uint32_t inCount)
{
    typedef float FourFloats __attribute__((vector_size(4 * sizeof(float)), aligned(4), may_alias));
    typedef double FourDoubles __attribute__((vector_size(4 * sizeof(double)), aligned(8), may_alias));
    const FourDoubles scale = {inScale, inScale, inScale, inScale};
    std::uint32_t i = 0;
    for (; i + 4 <= inCount; i += 4) {
        auto* sums = reinterpret_cast<FourDoubles*>(outSums + i);
        *sums += scale * __builtin_convertvector(*reinterpret_cast<const FourFloats*>(inSamples + i), FourDoubles);
    }
    for (; i < inCount; ++i)
        outSums[i] += inScale * inSamples[i];
}

} // namespace

CDeclicker::CDeclicker(double inSampleRate, std::uint32_t inSeed) : mBurg(0, 0)
{
    const auto rate = static_cast<std::int64_t>(inSampleRate);
    if (rate <= 22050) {
        mN = 768;
        mK = 192;
        mM = 3;
    } else if (rate <= 44100) {
        mN = 1024;
        mK = 256;
        mM = 5;
    } else {
        mN = 2048;
        mK = 512;
        mM = 9;
    }
    // A state of 0 would stay 0 for ever. Both 0 and 2147483647, whose remainder is 0, therefore
    // become 1.
    const std::uint64_t seed = (inSeed == 0 ? 1 : inSeed) % kRandomModulus;
    mRandom = static_cast<std::uint32_t>(seed == 0 ? 1 : seed);
    mWindow.resize(mN);
    // Half a frame shifts the cosine by half a turn and flips its sign, which is why two windows a
    // hop apart sum to 1.
    for (std::uint32_t i = 0; i < mN; ++i)
        mWindow[i] = static_cast<float>(
            0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * (i - (mN - 1) / 2.0) / static_cast<double>(mN)));
    mCoefficients.assign(mK, 0.0f);
    mNoisy.assign(ExtendedSize(), 0.0f);
    mPredicted.assign(mN, 0.0);
    mError.assign(mN, 0.0f);
    mSmoothed.assign(mN, 0.0f);
    mSorted.assign(mN, 0.0f);
    // Runs are at least one sample apart, so 1024 samples hold at most 512 runs, or 1024 entries,
    // and push_back never reallocates.
    mRuns.reserve(mN);
    mFrameClicks.missing.reserve(mN);
    mBurg = CBurgBatch(ExtendedSize(), mK);
    mLaneNoisy.assign(static_cast<std::size_t>(ExtendedSize()) * CBurgBatch::kLanes, 0.0f);
    mLaneCoefficients.assign(static_cast<std::size_t>(mK) * CBurgBatch::kLanes, 0.0f);
}

float CDeclicker::Noise(std::uint32_t& ioState, float inAmplitude)
{
    ioState = static_cast<std::uint32_t>(ioState * kRandomMultiplier % kRandomModulus);
    const double u = static_cast<double>(ioState - 1) / static_cast<double>(kRandomModulus - 1);
    return static_cast<float>((2.0 * u - 1.0) * inAmplitude);
}

std::uint32_t CDeclicker::Skip(std::uint32_t inState, std::uint64_t inSteps)
{
    // Raises the multiplier to inSteps by repeated squaring: 5 steps (binary 101) multiply in its
    // first and fourth powers. The factors stay below 2^31, so their products fit 64 bits.
    std::uint64_t factor = 1;
    std::uint64_t power = kRandomMultiplier;
    for (; inSteps != 0; inSteps >>= 1) {
        if ((inSteps & 1) != 0)
            factor = factor * power % kRandomModulus;
        power = power * power % kRandomModulus;
    }
    return static_cast<std::uint32_t>(inState * factor % kRandomModulus);
}

void CDeclicker::FindRuns()
{
    mRuns.clear();
    const std::uint32_t n = mN;
    // Smoothing: a moving average of M squared errors, always divided by M.
    const std::uint32_t before = mM / 2;
    for (std::uint32_t i = 0; i < n; ++i) {
        // With M 5 the window is i - 2 to i + 2. At i = 0 just three errors remain, and as the
        // divisor stays 5, the level sinks towards the frame's edges.
        const std::uint32_t from = i >= before ? i - before : 0;
        const std::uint32_t to = std::min(n, i + mM - before);
        float sum = 0.0f;
        for (std::uint32_t j = from; j < to; ++j)
            sum += mError[j];
        mSmoothed[i] = sum / static_cast<float>(mM);
    }
    // A frame that is not finite (bad input) has no order to take a level from.
    float largest = 0.0f;
    for (const float value : mSmoothed) {
        if (!std::isfinite(value))
            return;
        largest = std::max(largest, value);
    }
    if (!(largest > 0.0f))
        return;
    std::copy(mSmoothed.begin(), mSmoothed.end(), mSorted.begin());
    // For N 1024 this is index 70 * 1024 / 100 = 716. nth_element reorders its input, so it gets a
    // copy: the runs below need mSmoothed in time order.
    const auto at = mSorted.begin() + kPercentile * n / 100;
    std::nth_element(mSorted.begin(), at, mSorted.end());
    const float threshold = *at;
    const float confirm = kConfirmFactor * threshold;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!(mSmoothed[i] > threshold))
            continue;
        const std::uint32_t first = i;
        bool confirmed = false;
        std::uint32_t last = n - 1;
        std::uint32_t j = i + 1;
        for (; j < n; ++j) {
            // The smoothed level sets how far a run extends, a raw error whether it counts. With M
            // 5 a lone error of 100 adds 20 to five smoothed values, so a run can also take in the
            // spike's neighbours.
            if (mError[j] > confirm)
                confirmed = true;
            if (!(mSmoothed[j] > threshold)) {
                last = j - 1;
                break;
            }
        }
        if (confirmed) {
            mRuns.push_back(mK + first);
            mRuns.push_back(mK + last);
        }
        // Here j is n or a sample not above the threshold, so the loop's own increment may step
        // over it.
        i = j;
    }
}

void CDeclicker::PredictionErrors(const float* inRaw, std::uint32_t inOrder)
{
    // Backward from the following samples in the first half, forward from the
    // preceding ones in the second; then squared. Each sum runs over the
    // coefficients in order, a coefficient for the whole frame at a time.
    const std::uint32_t n = mN;
    const std::uint32_t half = n / 2;
    const float* a = mCoefficients.data();
    double* predicted = mPredicted.data();
    std::fill(mPredicted.begin(), mPredicted.end(), 0.0);
    for (std::uint32_t k = 0; k < inOrder; ++k) {
        const double coefficient = a[k];
        // Keeps the read of inRaw[t + 1 + k] inside the frame. With N 1024, sample 0 is predicted
        // from 1, 2 and on, sample 512 from 511, 510 and down.
        const std::uint32_t backwardEnd = std::min(half, n > k + 1 ? n - 1 - k : 0);
        AddScaled(predicted, inRaw + 1 + k, coefficient, backwardEnd);
        const std::uint32_t forwardStart = std::max(half, k + 1);
        if (forwardStart < n)
            AddScaled(predicted + forwardStart, inRaw + (forwardStart - 1 - k), coefficient, n - forwardStart);
    }
    for (std::uint32_t t = 0; t < n; ++t) {
        const auto e = static_cast<float>(inRaw[t] - predicted[t]);
        mError[t] = e * e;
    }
}

std::uint32_t CDeclicker::Detect(const float* inRaw, std::uint32_t inLimit, Clicks& outClicks)
{
    outClicks.missing.clear();
    outClicks.segmentStart = 0;
    outClicks.segmentLength = 0;
    const std::uint32_t n = mN;
    // The model of the raw frame, estimated on a dithered copy.
    for (std::uint32_t i = 0; i < n; ++i)
        mNoisy[i] = inRaw[i] + Noise(mRandom, kEstimateNoise);
    std::uint32_t order = 0;
    float residual = 0.0f;
    // On failure the generator has moved by the N dither draws and no more, since no repair will
    // follow.
    if (CNumericalUtilities::LPCEstimate(mNoisy.data(), n, 1, mK, &order, &residual, mCoefficients.data(), 0.0f) !=
            0 ||
        order == 0)
        return 0;
    PredictionErrors(inRaw, order);
    FindRuns();
    // Runs in the audio after the range are context only.
    std::size_t kept = 0;
    for (; kept < mRuns.size(); kept += 2) {
        if (mRuns[kept] >= inLimit)
            break;
        // Runs ascend without overlap, so one that straddles the limit is the last to keep: with a
        // limit of 700, 690 to 710 becomes 690 to 699.
        if (mRuns[kept + 1] >= inLimit) {
            mRuns[kept + 1] = inLimit - 1;
            kept += 2;
            break;
        }
    }
    mRuns.resize(kept);
    if (mRuns.empty())
        return 0;

    const std::uint32_t first = mRuns.front();
    const std::uint32_t last = mRuns.back();
    // The segment stays inside the extended buffer because first is at least K and last at most K
    // + N - 1. With K 256 and one run from 300 to 309 it starts at 44, is 522 long, and the
    // missing indices are 256 to 265. Samples between two runs are not listed and so count as
    // known.
    outClicks.segmentStart = first - mK;
    outClicks.segmentLength = last - first + 2 * mK + 1;
    for (std::size_t r = 0; r < mRuns.size(); r += 2)
        for (std::uint32_t p = mRuns[r]; p <= mRuns[r + 1]; ++p)
            outClicks.missing.push_back(p - outClicks.segmentStart);
    const auto missing = static_cast<std::uint32_t>(outClicks.missing.size());
    // The repair draws, in each of its two passes, one value per missing
    // sample and one per extended-buffer sample.
    outClicks.random = mRandom;
    // Jumps to the state the repair will end in, so the next frame can be detected before this one
    // is repaired.
    mRandom = Skip(mRandom, 2 * (std::uint64_t{missing} + ExtendedSize()));
    return missing;
}

std::uint32_t CDeclicker::RepairFrame(const float* inRaw, float* ioExtended, std::uint32_t inLimit)
{
    const std::uint32_t missing = Detect(inRaw, inLimit, mFrameClicks);
    if (missing != 0) {
        const Clicks* clicks = &mFrameClicks;
        Repair(&ioExtended, &clicks, 1);
    }
    return missing;
}

void CDeclicker::Repair(float* const* ioExtended, const Clicks* const* inClicks, std::uint32_t inCount)
{
    for (std::uint32_t at = 0; at < inCount; at += CBurgBatch::kLanes)
        RepairGroup(ioExtended + at, inClicks + at, std::min(CBurgBatch::kLanes, inCount - at));
}

float** CDeclicker::MatrixRows(std::uint32_t inSize)
{
    const std::size_t size = inSize;
    // The storage grows but never shrinks. Row pointers are rebuilt on each call, since a resize
    // may move it and the row length follows inSize.
    if (mMatrix.size() < size * size)
        mMatrix.resize(size * size);
    mRows.resize(size);
    for (std::size_t r = 0; r < size; ++r)
        mRows[r] = mMatrix.data() + r * size;
    return mRows.data();
}

void CDeclicker::RepairGroup(float* const* ioExtended, const Clicks* const* inClicks, std::uint32_t inCount)
{
    constexpr std::uint32_t L = CBurgBatch::kLanes;
    const std::uint32_t extended = ExtendedSize();
    std::uint32_t random[L];
    const float* noisy[L];
    float* coefficients[L];
    bool estimated[L];
    for (std::uint32_t b = 0; b < inCount; ++b) {
        // A local copy of the state: repairing leaves mRandom alone and cannot disturb later
        // detections.
        random[b] = inClicks[b]->random;
        noisy[b] = mLaneNoisy.data() + static_cast<std::size_t>(b) * extended;
        coefficients[b] = mLaneCoefficients.data() + static_cast<std::size_t>(b) * mK;
    }
    // The second pass estimates its coefficients from samples the first has already filled in, so
    // the click itself weighs less on the model.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t b = 0; b < inCount; ++b) {
            float* samples = ioExtended[b];
            const Clicks& clicks = *inClicks[b];
            // The missing samples draw first, then the whole buffer. Another order would change
            // the result, and another number of draws would no longer match the jump in Detect.
            for (std::uint32_t m : clicks.missing)
                samples[clicks.segmentStart + m] += Noise(random[b], kRepairNoise);
            float* copy = mLaneNoisy.data() + static_cast<std::size_t>(b) * extended;
            for (std::uint32_t i = 0; i < extended; ++i)
                copy[i] = samples[i] + Noise(random[b], kEstimateNoise);
        }
        mBurg.Estimate(noisy, inCount, extended, mK, coefficients, estimated);
        for (std::uint32_t b = 0; b < inCount; ++b) {
            if (!estimated[b])
                continue;
            const Clicks& clicks = *inClicks[b];
            const auto missing = static_cast<std::uint32_t>(clicks.missing.size());
            CNumericalUtilities::LSARInterpolate(ioExtended[b] + clicks.segmentStart, clicks.segmentLength,
                                                 clicks.missing.data(), missing, mK, coefficients[b],
                                                 MatrixRows(missing), 0);
        }
    }
}
