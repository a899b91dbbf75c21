#include "CDSPUtilities.h"

#include <cstring>

namespace {

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Load(const float* inAddress)
{
    Lanes v;
    std::memcpy(&v, inAddress, sizeof v);
    return v;
}

inline float Fold(Lanes inSum)
{
    // Add the rotations by two and by one lane, as the vector unit folds.
    return (inSum[0] + inSum[2]) + (inSum[1] + inSum[3]);
}

} // namespace

bool CDSPUtilities::VectorUnitAvailable()
{
    // The four-lane form is built from the compiler's generic vectors, which
    // every target of the program supports (SSE2 on x86-64, NEON on ARM64).
    return true;
}

void CDSPUtilities::DotProduct(const float* inA, const float* inB, float* outResult, std::uint32_t inCount)
{
    // Four independent four-lane sums keep the adder busy.
    Lanes s0 = {-0.0f, -0.0f, -0.0f, -0.0f}, s1 = s0, s2 = s0, s3 = s0;
    const std::uint32_t count = inCount & ~3u;
    std::uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        s0 += Load(inA + k) * Load(inB + k);
        s1 += Load(inA + k + 4) * Load(inB + k + 4);
        s2 += Load(inA + k + 8) * Load(inB + k + 8);
        s3 += Load(inA + k + 12) * Load(inB + k + 12);
    }
    for (; k < count; k += 4)
        s0 += Load(inA + k) * Load(inB + k);
    *outResult = Fold((s0 + s1) + (s2 + s3));
}

void CDSPUtilities::DotProduct2(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                                float* outResult1, std::uint32_t inCount)
{
    if (VectorUnitAvailable())
        DotProduct2Altivec(inA, inB0, inB1, outResult0, outResult1, inCount);
    else
        DotProduct2Scalar(inA, inB0, inB1, outResult0, outResult1, inCount);
}

void DotProduct2Scalar(const float* inA, const float* inB0, const float* inB1, float* outResult0, float* outResult1,
                       std::uint32_t inCount)
{
    float s0[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float s1[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::uint32_t count = inCount & ~3u;
    for (std::uint32_t k = 0; k < count; k += 4) {
        for (std::uint32_t j = 0; j < 4; ++j) {
            s0[j] += inA[k + j] * inB0[k + j];
            s1[j] += inA[k + j] * inB1[k + j];
        }
    }
    *outResult0 = s0[0] + s0[1] + s0[2] + s0[3];
    *outResult1 = s1[0] + s1[1] + s1[2] + s1[3];
}

void DotProduct2Altivec(const float* inA, const float* inB0, const float* inB1, float* outResult0, float* outResult1,
                        std::uint32_t inCount)
{
    Lanes a0 = {-0.0f, -0.0f, -0.0f, -0.0f}, a1 = a0, b0 = a0, b1 = a0;
    const std::uint32_t count = inCount & ~3u;
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        const Lanes x = Load(inA + k);
        const Lanes y = Load(inA + k + 4);
        a0 += x * Load(inB0 + k);
        a1 += y * Load(inB0 + k + 4);
        b0 += x * Load(inB1 + k);
        b1 += y * Load(inB1 + k + 4);
    }
    for (; k < count; k += 4) {
        const Lanes x = Load(inA + k);
        a0 += x * Load(inB0 + k);
        b0 += x * Load(inB1 + k);
    }
    *outResult0 = Fold(a0 + a1);
    *outResult1 = Fold(b0 + b1);
}
