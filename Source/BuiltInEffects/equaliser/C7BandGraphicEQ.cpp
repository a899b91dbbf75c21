/*
 * Runs one channel through parallel band-pass sections and adds their outputs, scaled by gain, to
 * the dry signal. The constructor or Initialize fills the coefficients, the setters store gains as
 * linear amounts, and Process gathers the bands with nonzero gain into a compact set, hands it to
 * RunBands and copies the filter states back. Those states live in mHistory between calls, so one
 * object must see the consecutive blocks of a single channel; a second channel needs its own
 * object.
 */
#include "C7BandGraphicEQ.h"

#include <cmath>
#include <numbers>

#include "CAppError.h"
#include "CDSP.h"
#include "CNumericalUtilities.h"

namespace {

constexpr double kFrequencies[C7BandGraphicEQ::kNumOfBands] = {60.0, 150.0, 400.0, 1000.0, 2400.0, 6000.0, 15000.0};

} // namespace

// These match ComputeBandCoeffs at 44100 Hz, so a change to a frequency or a Q has to be made here
// too.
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

// The clamp keeps w0 below pi. At 22050 Hz the limit is 0.475 * 22050 = 10473.75 Hz, so the 15000
// Hz band moves down there while the 6000 Hz band stays put.
C7BandGraphicEQ::BandCoeffs C7BandGraphicEQ::ComputeBandCoeffs(std::uint32_t inBand, double inSampleRate)
{
    // A band at or above the Nyquist frequency of a low rate sits just below it.
    const double frequency = std::min(GetNominalFrequency(inBand), 0.475 * inSampleRate);
    const double w0 = 2.0 * std::numbers::pi * frequency / inSampleRate;
    // A higher Q gives a smaller alpha and a narrower band. For 1000 Hz at 44100 Hz, w0 is about
    // 0.1425 and alpha about 0.0426, so b0 = 0.0426 / 1.0426, about 0.0409.
    const double alpha = std::sin(w0) / (2.0 * GetBandQ(inBand));
    return {static_cast<float>(alpha / (1.0 + alpha)), static_cast<float>(-2.0 * std::cos(w0) / (1.0 + alpha)),
            static_cast<float>((1.0 - alpha) / (1.0 + alpha)), 0.0f, -1.0f};
}

C7BandGraphicEQ::C7BandGraphicEQ()
{
    // The table fits the initial mSampleRate of 44100, so the object can process before Initialize
    // is called.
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
    // Written as a negated comparison so that NaN is rejected along with zero and negative rates.
    if (!(inSampleRate > 0.0f))
        return kStatusBadArgument;
    mSampleRate = inSampleRate;
    // Gains and histories are kept, so a rate change in mid-stream continues from the old filter
    // states.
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
    // The stored value is the amount of band signal to add, not a level: +6 dB gives about 1.995 -
    // 1 = 0.995, and -6 dB about 0.501 - 1 = -0.499, which subtracts. Without inDB the caller
    // passes that amount directly.
    const float gain = inDB != 0 ? CNumericalUtilities::dBToAmp(inGain) - 1.0f : inGain;
    mGains[inBand].store(gain, std::memory_order_relaxed);
    return 0;
}

OSStatus C7BandGraphicEQ::Set7BandGains(const C7BandGraphicEQPrms* inGains, std::uint8_t inDB)
{
    if (inGains == nullptr)
        return kStatusMissingObject;
    // The seven stores are separate, so a block processed at the same time may use some new gains
    // and some old ones.
    for (std::uint32_t b = 0; b < kNumOfBands; ++b)
        SetBandGain(b, inGains->gains[b], inDB);
    return 0;
}

OSStatus C7BandGraphicEQ::Get7BandGains(C7BandGraphicEQPrms* outGains) const
{
    if (outGains == nullptr)
        return kStatusMissingObject;
    // These are linear amounts even if they were set in dB; to set them again, pass inDB as 0.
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

namespace {

// The active bands of a block, compacted: their coefficients, gains and
// histories.
struct ActiveBands {
    float b0[C7BandGraphicEQ::kNumOfBands];
    float a1[C7BandGraphicEQ::kNumOfBands];
    float a2[C7BandGraphicEQ::kNumOfBands];
    float b1[C7BandGraphicEQ::kNumOfBands];
    float b2[C7BandGraphicEQ::kNumOfBands];
    float g[C7BandGraphicEQ::kNumOfBands];
    float w1[C7BandGraphicEQ::kNumOfBands];
    float w2[C7BandGraphicEQ::kNumOfBands];
};

// N active bands over the samples in place: per sample every band filters
// the same input (one section of CIIR_Filter::IIR_Filter) and its output is
// added in band order. The bands' recursions run side by side.
template <std::uint32_t N>
void RunBands(ActiveBands& ioBands, float* ioSamples, std::uint32_t inFrames)
{
    float w1[N];
    float w2[N];
    // The states are worked on in locals and written back after the last frame, so ioBands holds
    // the old ones until then.
    for (std::uint32_t k = 0; k < N; ++k) {
        w1[k] = ioBands.w1[k];
        w2[k] = ioBands.w2[k];
    }
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        // The input is read before the slot is overwritten, so the bands filter the dry sample and
        // not one another's output.
        const float x = ioSamples[i];
        float v[N];
        for (std::uint32_t k = 0; k < N; ++k) {
            // Here w is the new internal state, made from the input and the two previous states.
            // It must be computed before the shift below, which moves w1 into w2 and would lose
            // the older state.
            const float w = x * ioBands.b0[k] - w1[k] * ioBands.a1[k] - w2[k] * ioBands.a2[k];
            v[k] = w + w1[k] * ioBands.b1[k] + w2[k] * ioBands.b2[k];
            w2[k] = w1[k];
            // Only the state carried to the next sample goes through FlushDenormal; v[k] was taken
            // from w itself.
            w1[k] = FlushDenormal(w);
        }
        float y = x;
        for (std::uint32_t k = 0; k < N; ++k)
            y += ioBands.g[k] * v[k];
        ioSamples[i] = y;
    }
    for (std::uint32_t k = 0; k < N; ++k) {
        ioBands.w1[k] = w1[k];
        ioBands.w2[k] = w2[k];
    }
}

} // namespace

OSStatus C7BandGraphicEQ::Process(float* ioSamples, std::uint32_t inFrames, const float* inGains)
{
    if (ioSamples == nullptr)
        return kStatusMissingObject;
    // Left uninitialised on purpose of size: the entries from count upwards are not set, and
    // RunBands reads the first N, with N equal to count.
    ActiveBands bands;
    std::uint32_t active[kNumOfBands];
    std::uint32_t count = 0;
    for (std::uint32_t b = 0; b < kNumOfBands; ++b) {
        // Each gain is read once per block, so a change made meanwhile takes effect at the next
        // block. Gains passed in are linear amounts too, not dB.
        const float g = inGains != nullptr ? inGains[b] : mGains[b].load(std::memory_order_relaxed);
        if (g == 0.0f) {
            // A silent band adds nothing and restarts from a cleared history.
            mHistory[b][0] = mHistory[b][1] = 0.0f;
            continue;
        }
        bands.b0[count] = mCoeffs[b][0];
        bands.a1[count] = mCoeffs[b][1];
        bands.a2[count] = mCoeffs[b][2];
        bands.b1[count] = mCoeffs[b][3];
        bands.b2[count] = mCoeffs[b][4];
        bands.g[count] = g;
        bands.w1[count] = mHistory[b][0];
        bands.w2[count] = mHistory[b][1];
        // Remembers which band fills each slot. With gains on bands 1 and 4, active is {1, 4} and
        // count is 2, so slot 1 writes its state back to mHistory[4].
        active[count++] = b;
    }
    // The run-time count picks a RunBands instance whose band loops have a fixed length. As count
    // cannot exceed 7, the default case means all seven bands; with none active the samples stay
    // untouched.
    switch (count) {
    case 0:
        return 0;
    case 1:
        RunBands<1>(bands, ioSamples, inFrames);
        break;
    case 2:
        RunBands<2>(bands, ioSamples, inFrames);
        break;
    case 3:
        RunBands<3>(bands, ioSamples, inFrames);
        break;
    case 4:
        RunBands<4>(bands, ioSamples, inFrames);
        break;
    case 5:
        RunBands<5>(bands, ioSamples, inFrames);
        break;
    case 6:
        RunBands<6>(bands, ioSamples, inFrames);
        break;
    default:
        RunBands<7>(bands, ioSamples, inFrames);
        break;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        mHistory[active[k]][0] = bands.w1[k];
        mHistory[active[k]][1] = bands.w2[k];
    }
    return 0;
}
