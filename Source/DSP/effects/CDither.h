#pragma once
// Adds noise of one least significant step to float samples before they are
// written at a lower integer resolution. Each sample codec owns one; every
// instance draws from its own random generator, so dithering takes no lock and
// two codecs never disturb each other's noise.

#include <cstdint>

#include "CAlgorithmInPlace.h"

class CDither : public CAlgorithmInPlace {
public:
    enum : std::int16_t { kDitherHighPassed = 1, kDitherWhite = 0 };

    CDither();
    ~CDither() override = default;

    using CAlgorithmInPlace::Process;

    OSStatus ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void* inUserData) override;

    virtual OSStatus Initialize(short inType, unsigned long inBits);
    // Amplitude 2^-(bits - 1); below 2 bits the amplitude is 0 and 2397 answered.
    virtual OSStatus SetDitherBitLevel(unsigned long inBits);
    virtual OSStatus SetDitherType(short inType)
    {
        mType = inType;
        return kStatusNoErr;
    }
    virtual short GetDitherType() { return mType; }

    // A uniform value in [-1, 1] from this instance's generator.
    double GetNormRandomValue();

    unsigned long GetDitherBitLevel() const { return mBits; }
    double GetAmplitude() const { return mAmplitude; }

private:
    std::uint64_t NextRandom();

    std::int16_t mType = kDitherHighPassed;
    std::uint32_t mBits = 0;
    double mAmplitude = 0.0;
    double mPrevious = 0.0;
    std::uint64_t mRandomState = 0;
};
