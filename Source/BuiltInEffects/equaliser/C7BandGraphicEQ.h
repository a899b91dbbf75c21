#pragma once
// C7BandGraphicEQ: a seven-band graphic equaliser for one channel. Seven
// band-pass filters of 0 dB peak gain centred at 60, 150, 400, 1000, 2400,
// 6000 and 15000 Hz run in parallel on the input; each band's output, scaled
// by its gain, is added to the unprocessed signal, so a band gain g =
// 10^(G/20) − 1 gives G dB at the band's centre. The coefficients are
// computed for the equaliser's sample rate (at 44.1 kHz they are those of
// the table below, bit for bit), so the bands stay at their frequencies at
// every rate. A band whose gain is 0 costs nothing and restarts from a
// cleared history.
//
// Band gains may be changed on the main thread while the audio thread
// processes; the rate changes only while the owner keeps the audio thread
// out (its lock) or on the audio thread itself.

#include <array>
#include <atomic>
#include <cstdint>

#include "CAlgorithmInPlace.h"

class C7BandGraphicEQ : public CAlgorithmInPlace {
public:
    static constexpr std::uint32_t kNumOfBands = 7;
    // Coefficients of one band in the layout of CIIR_Filter::IIR_Filter:
    // b0, a1, a2, b1, b2 of H(z) = b0·(1 − z⁻²) / (1 + a1·z⁻¹ + a2·z⁻²).
    static constexpr std::uint32_t kCoeffsPerBand = 5;
    using BandCoeffs = std::array<float, kCoeffsPerBand>;

    // The seven gains, in band order.
    struct C7BandGraphicEQPrms {
        float gains[kNumOfBands] = {};
    };

    // The coefficients at 44.1 kHz.
    static const BandCoeffs k44100Coeffs[kNumOfBands];
    // The nominal centre of a band (Hz) and its Q.
    static double GetNominalFrequency(std::uint32_t inBand);
    static double GetBandQ(std::uint32_t inBand);
    // The coefficients of a band at a sample rate.
    static BandCoeffs ComputeBandCoeffs(std::uint32_t inBand, double inSampleRate);

    using CAlgorithmInPlace::Process;

    C7BandGraphicEQ();

    void ClearHistory() override;
    // Stores the rate and computes the coefficients for it; a rate of 0 or
    // less answers 2397 and changes nothing.
    virtual OSStatus Initialize(float inSampleRate);
    float GetSampleRate() const { return mSampleRate; }
    // One channel in place, with the seven gains given or the object's own.
    virtual OSStatus Process(float* ioSamples, std::uint32_t inFrames, const float* inGains);
    virtual OSStatus Set7BandGains(const C7BandGraphicEQPrms* inGains, std::uint8_t inDB);
    virtual OSStatus Get7BandGains(C7BandGraphicEQPrms* outGains) const;
    // With inDB the gain becomes 10^(gain/20) − 1. A band above 6: 2397.
    virtual OSStatus SetBandGain(std::uint32_t inBand, float inGain, std::uint8_t inDB);
    // The linear amount; 0.0 above band 6.
    virtual float GetBandGain(std::uint32_t inBand) const;
    virtual std::uint32_t GetNumOfEQBands() const { return kNumOfBands; }
    // 0.0 above band 6.
    virtual float GetBandCenterFrequency(std::uint32_t inBand) const;
    // Flat, cleared, centres at their nominal frequencies.
    virtual void Reset();

    const BandCoeffs& GetBandCoeffs(std::uint32_t inBand) const { return mCoeffs[inBand % kNumOfBands]; }

private:
    float mSampleRate = 44100.0f;
    float mHistory[kNumOfBands][2] = {};
    std::atomic<float> mGains[kNumOfBands];
    float mCenters[kNumOfBands] = {};
    BandCoeffs mCoeffs[kNumOfBands];
};
