/*
 * Adds random noise, scaled to the chosen bit depth, to float samples in place. The constructor
 * seeds a generator of its own for the instance, SetDitherBitLevel turns the bit count into an
 * amplitude, and ProcessInPlace draws one value per sample. Until a valid bit level is set the
 * amplitude is 0 and samples pass unchanged.
 */
#include "CDither.h"

#include <atomic>

#include "CAppError.h"

namespace {

// Each generator starts from its own point of the sequence.
std::atomic<std::uint64_t> gDitherSeedCounter{0x5EED0000u};

std::uint64_t SplitMix64(std::uint64_t inValue)
{
    inValue += 0x9E3779B97F4A7C15ull;
    inValue = (inValue ^ (inValue >> 30)) * 0xBF58476D1CE4E5B9ull;
    inValue = (inValue ^ (inValue >> 27)) * 0x94D049BB133111EBull;
    return inValue ^ (inValue >> 31);
}

constexpr double kRandomMax = 2147483647.0;
constexpr unsigned long kMaxBitLevel = 64;

} // namespace

// The atomic increment gives each instance a different count even when threads construct at once;
// relaxed order is enough, as nothing else depends on it.
CDither::CDither() : mRandomState(SplitMix64(gDitherSeedCounter.fetch_add(1, std::memory_order_relaxed)))
{
    // A zero state would stay zero through the shifts and xors, and the generator would never
    // leave it.
    if (mRandomState == 0)
        mRandomState = 1;
    mPrevious = GetNormRandomValue();
}

std::uint64_t CDither::NextRandom()
{
    // xorshift64*: fast, no lock, good enough for noise.
    std::uint64_t x = mRandomState;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    mRandomState = x;
    return x * 0x2545F4914F6CDD1Dull;
}

double CDither::GetNormRandomValue()
{
    const double r = static_cast<double>(NextRandom() >> 33); // 0 .. 2^31 - 1
    // Maps 0 to -1 and 2147483647 to 1.
    return 2.0 * r / kRandomMax - 1.0;
}

OSStatus CDither::Initialize(short inType, unsigned long inBits)
{
    mType = inType;
    const OSStatus status = SetDitherBitLevel(inBits);
    if (status != kStatusNoErr)
        DoErrorDebug("CDither::Initialize FAILED", status);
    return status;
}

OSStatus CDither::SetDitherBitLevel(unsigned long inBits)
{
    mBits = static_cast<std::uint32_t>(inBits);
    // The signed view refuses 0 and 1, and also counts with the top bit of the 32 set, which read
    // as negative.
    if (static_cast<std::int32_t>(mBits) < 2) {
        mAmplitude = 0.0;
        DoErrorDebug("CDither::SetDitherBitLevel FAILED", kStatusBadArgument);
        return kStatusBadArgument;
    }
    // Beyond 64 bits one step is far below float resolution: no audible noise.
    const unsigned long bits = inBits > kMaxBitLevel ? kMaxBitLevel : inBits;
    // For 16 bits this is 2^-15, about 0.0000305.
    mAmplitude = std::ldexp(1.0, -static_cast<int>(bits - 1));
    return kStatusNoErr;
}

OSStatus CDither::ProcessInPlace(float* ioSamples, std::uint32_t inFrames, void*)
{
    if (mAmplitude == 0.0 || ioSamples == nullptr)
        return kStatusNoErr;
    if (mType == kDitherHighPassed) {
        double previous = mPrevious;
        for (std::uint32_t n = 0; n < inFrames; ++n) {
            const double r = GetNormRandomValue();
            // The difference of successive values weakens the low frequencies of the noise; it
            // spans -2 to 2 before scaling.
            ioSamples[n] = static_cast<float>(ioSamples[n] + (r - previous) * mAmplitude);
            previous = r;
        }
        // Kept for the next buffer, so the differences run on across the boundary.
        mPrevious = previous;
    } else {
        for (std::uint32_t n = 0; n < inFrames; ++n)
            ioSamples[n] = static_cast<float>(ioSamples[n] + mAmplitude * GetNormRandomValue());
    }
    return kStatusNoErr;
}
