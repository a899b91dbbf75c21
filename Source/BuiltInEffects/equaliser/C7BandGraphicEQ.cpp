#include "C7BandGraphicEQ.h"

#include <cmath>
#include <numbers>

#include "CAppError.h"
#include "CIIR_Filter.h"
#include "CNumericalUtilities.h"

namespace {

constexpr double kFrequencies[C7BandGraphicEQ::kNumOfBands] = {60.0, 150.0, 400.0, 1000.0, 2400.0, 6000.0, 15000.0};
// Samples of one channel taken at a time.
constexpr std::uint32_t kChunk = 256;

} // namespace

const C7BandGraphicEQ::BandCoeffs C7BandGraphicEQ::k44100Coeffs[kNumOfBands] = {
    {0.00255797408f, -1.99481118f, 0.994884074f, 0.0f, -1.0f},
    {0.00637008715f, -1.98680604f, 0.987259805f, 0.0f, -1.0f},
    {0.0168007612f, -1.96320605f, 0.966398478f, 0.0f, -1.0f},
    {0.0408578217f, -1.89884734f, 0.918284357f, 0.0f, -1.0f},
    {0.0914007276f, -1.71199226f, 0.817198515f, 0.0f, -1.0f},
    {0.184567288f, -1.07038236f, 0.630865455f, 0.0f, -1.0f},
    {0.376077801f, 0.669528842f, 0.247844368f, 0.0f, -1.0f},
};

double C7BandGraphicEQ::GetNominalFrequency(std::uint32_t inBand)
{
    return inBand < kNumOfBands ? kFrequencies[inBand] : 0.0;
}

double C7BandGraphicEQ::GetBandQ(std::uint32_t inBand)
{
    return inBand + 1 < kNumOfBands ? 5.0 / 3.0 : 0.7;
}

C7BandGraphicEQ::BandCoeffs C7BandGraphicEQ::ComputeBandCoeffs(std::uint32_t inBand, double inSampleRate)
{
    // A band at or above the Nyquist frequency of a low rate sits just below it.
    const double frequency = std::min(GetNominalFrequency(inBand), 0.475 * inSampleRate);
    const double w0 = 2.0 * std::numbers::pi * frequency / inSampleRate;
    const double alpha = std::sin(w0) / (2.0 * GetBandQ(inBand));
    return {static_cast<float>(alpha / (1.0 + alpha)), static_cast<float>(-2.0 * std::cos(w0) / (1.0 + alpha)),
            static_cast<float>((1.0 - alpha) / (1.0 + alpha)), 0.0f, -1.0f};
}

C7BandGraphicEQ::C7BandGraphicEQ()
{
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        mCoeffs[b] = k44100Coeffs[b];
    Reset();
}

void C7BandGraphicEQ::ClearHistory()
{
    for (auto& band : mHistory)
        band[0] = band[1] = 0.0f;
}

void C7BandGraphicEQ::Reset()
{
    ClearHistory();
    for (std::uint32_t b = 0; b < kNumOfBands; ++b) {
        mGains[b].store(0.0f, std::memory_order_relaxed);
        mCenters[b] = static_cast<float>(kFrequencies[b]);
    }
}

OSStatus C7BandGraphicEQ::Initialize(float inSampleRate)
{
    if (!(inSampleRate > 0.0f))
        return kStatusBadArgument;
    mSampleRate = inSampleRate;
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        mCoeffs[b] = ComputeBandCoeffs(b, static_cast<double>(inSampleRate));
    return 0;
}

OSStatus C7BandGraphicEQ::SetBandGain(std::uint32_t inBand, float inGain, std::uint8_t inDB)
{
    if (inBand >= kNumOfBands) {
        DoErrorDebug("ILLEGAL parameter into C7BandGraphicEQ::Get7BandGains", kStatusBadArgument);
        return kStatusBadArgument;
    }
    const float gain = inDB != 0 ? CNumericalUtilities::dBToAmp(inGain) - 1.0f : inGain;
    mGains[inBand].store(gain, std::memory_order_relaxed);
    return 0;
}

OSStatus C7BandGraphicEQ::Set7BandGains(const C7BandGraphicEQPrms* inGains, std::uint8_t inDB)
{
    if (inGains == nullptr)
        return kStatusMissingObject;
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        SetBandGain(b, inGains->gains[b], inDB);
    return 0;
}

OSStatus C7BandGraphicEQ::Get7BandGains(C7BandGraphicEQPrms* outGains) const
{
    if (outGains == nullptr)
        return kStatusMissingObject;
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        outGains->gains[b] = mGains[b].load(std::memory_order_relaxed);
    return 0;
}

float C7BandGraphicEQ::GetBandGain(std::uint32_t inBand) const
{
    return inBand < kNumOfBands ? mGains[inBand].load(std::memory_order_relaxed) : 0.0f;
}

float C7BandGraphicEQ::GetBandCenterFrequency(std::uint32_t inBand) const
{
    return inBand < kNumOfBands ? mCenters[inBand] : 0.0f;
}

OSStatus C7BandGraphicEQ::Process(float* ioSamples, std::uint32_t inFrames, const float* inGains)
{
    if (ioSamples == nullptr)
        return kStatusMissingObject;
    float gains[kNumOfBands];
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        gains[b] = inGains != nullptr ? inGains[b] : mGains[b].load(std::memory_order_relaxed);
    // Every band filters the same input and adds to the output in band
    // order; a chunk of the input is kept while the bands run over it.
    float input[kChunk];
    for (std::uint32_t start = 0; start < inFrames; start += kChunk) {
        const std::uint32_t count = std::min(kChunk, inFrames - start);
        float* samples = ioSamples + start;
        std::copy_n(samples, count, input);
        for (std::uint32_t b = 0; b < kNumOfBands; ++b) {
            float* history = mHistory[b];
            const float g = gains[b];
            if (g == 0.0f) {
                history[0] = history[1] = 0.0f;
                continue;
            }
            const float* c = mCoeffs[b].data();
            for (std::uint32_t i = 0; i < count; ++i)
                samples[i] += g * CIIR_Filter::IIR_Filter(input[i], c, 1, history);
        }
    }
    return 0;
}
