#include "CDeclicker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CNumericalUtilities.h"

namespace {

constexpr float kEstimateNoise = 0.001f;
constexpr float kRepairNoise = 0.005f;
constexpr float kConfirmFactor = 7.5f;
constexpr std::uint32_t kPercentile = 70;

} // namespace

CDeclicker::CDeclicker(double inSampleRate, std::uint32_t inSeed) : mRandom(inSeed == 0 ? 1 : inSeed)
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
    mWindow.resize(mN);
    for (std::uint32_t i = 0; i < mN; ++i)
        mWindow[i] = static_cast<float>(
            0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * (i - (mN - 1) / 2.0) / static_cast<double>(mN)));
    mCoefficients.assign(mK, 0.0f);
    mNoisy.assign(ExtendedSize(), 0.0f);
    mError.assign(mN, 0.0f);
    mRawError.assign(mN, 0.0f);
    mSmoothed.assign(mN, 0.0f);
    mSorted.assign(mN, 0.0f);
    mRuns.reserve(mN);
    mMissing.reserve(mN);
    // The interpolation's normal equations: one row per missing sample, at
    // most a frame's worth.
    mMatrix.assign(static_cast<std::size_t>(mN) * mN, 0.0f);
    mRows.resize(mN);
    for (std::uint32_t r = 0; r < mN; ++r)
        mRows[r] = mMatrix.data() + static_cast<std::size_t>(r) * mN;
}

float CDeclicker::Noise(float inAmplitude)
{
    // Uniform over [-amplitude, amplitude).
    const double u = static_cast<double>(mRandom() - std::minstd_rand::min()) /
                     static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min() + 1.0);
    return static_cast<float>((2.0 * u - 1.0) * inAmplitude);
}

void CDeclicker::FindRuns()
{
    mRuns.clear();
    const std::uint32_t n = mN;
    // Smoothing: a moving average of M squared errors, always divided by M.
    const std::uint32_t before = mM / 2;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t from = i >= before ? i - before : 0;
        const std::uint32_t to = std::min(n, i + mM - before);
        float sum = 0.0f;
        for (std::uint32_t j = from; j < to; ++j)
            sum += mError[j];
        mSmoothed[i] = sum / static_cast<float>(mM);
    }
    std::copy(mSmoothed.begin(), mSmoothed.end(), mSorted.begin());
    std::sort(mSorted.begin(), mSorted.end());
    if (!(mSorted.back() > 0.0f))
        return;
    const float threshold = mSorted[kPercentile * n / 100];
    const float confirm = kConfirmFactor * threshold;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!(mSmoothed[i] > threshold))
            continue;
        const std::uint32_t first = i;
        bool confirmed = false;
        std::uint32_t last = n - 1;
        std::uint32_t j = i + 1;
        for (; j < n; ++j) {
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
        i = j;
    }
}

std::uint32_t CDeclicker::RepairFrame(const float* inRaw, float* ioExtended, std::uint32_t inLimit)
{
    const std::uint32_t n = mN;
    const std::uint32_t half = n / 2;
    // The model of the raw frame, estimated on a dithered copy.
    for (std::uint32_t i = 0; i < n; ++i)
        mNoisy[i] = inRaw[i] + Noise(kEstimateNoise);
    std::uint32_t order = 0;
    float residual = 0.0f;
    if (CNumericalUtilities::LPCEstimate(mNoisy.data(), n, 1, mK, &order, &residual, mCoefficients.data(), 0.0f) !=
            0 ||
        order == 0)
        return 0;
    const float* a = mCoefficients.data();
    // Prediction error: backward from the following samples in the first
    // half, forward from the preceding ones in the second; then squared.
    for (std::uint32_t t = 0; t < n; ++t) {
        double predicted = 0.0;
        if (t < half) {
            for (std::uint32_t k = 0; k < order && t + 1 + k < n; ++k)
                predicted += static_cast<double>(a[k]) * inRaw[t + 1 + k];
        } else {
            for (std::uint32_t k = 0; k < order && k < t; ++k)
                predicted += static_cast<double>(a[k]) * inRaw[t - 1 - k];
        }
        const auto e = static_cast<float>(inRaw[t] - predicted);
        mError[t] = e * e;
    }
    FindRuns();
    // Runs in the audio after the range are context only.
    std::size_t kept = 0;
    for (; kept < mRuns.size(); kept += 2) {
        if (mRuns[kept] >= inLimit)
            break;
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
    const std::uint32_t segmentStart = first - mK;
    const std::uint32_t segmentLength = last - first + 2 * mK + 1;
    mMissing.clear();
    for (std::size_t r = 0; r < mRuns.size(); r += 2)
        for (std::uint32_t p = mRuns[r]; p <= mRuns[r + 1]; ++p)
            mMissing.push_back(p - segmentStart);
    const auto missing = static_cast<std::uint32_t>(mMissing.size());
    const std::uint32_t extended = ExtendedSize();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t m : mMissing)
            ioExtended[segmentStart + m] += Noise(kRepairNoise);
        for (std::uint32_t i = 0; i < extended; ++i)
            mNoisy[i] = ioExtended[i] + Noise(kEstimateNoise);
        std::uint32_t passOrder = 0;
        if (CNumericalUtilities::LPCEstimate(mNoisy.data(), extended, mK, mK, &passOrder, &residual,
                                             mCoefficients.data(), 0.0f) != 0)
            continue;
        CNumericalUtilities::LSARInterpolate(ioExtended + segmentStart, segmentLength, mMissing.data(), missing,
                                             passOrder, mCoefficients.data(), mRows.data(), 0);
    }
    return missing;
}
