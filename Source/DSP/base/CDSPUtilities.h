#pragma once
// Dot products of the sample-rate converter: the inner loop of every output
// frame. Counts are multiples of 4; a remainder is ignored.

#include <cstdint>

class CDSPUtilities {
public:
    CDSPUtilities() = delete;

    // One coefficient row against one window, and against two channels'
    // windows, as the converter runs them: the products go into many
    // partial sums (fused multiply-adds where the processor has them) that
    // are added in double precision, so that the rounding stays below the
    // filter's stop-band.
    using PreciseDot = float (*)(const float* inA, const float* inB, std::uint32_t inCount);
    using PreciseDot2 = void (*)(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                                 float* outResult1, std::uint32_t inCount);
    // The forms this processor runs best (AVX2 with FMA where present),
    // chosen once at start.
    static PreciseDot GetPreciseDot();
    static PreciseDot2 GetPreciseDot2();
    // One coefficient row against four or six windows (outputs of the same
    // phase, or channels of them): the row is loaded once for all the sums.
    using PreciseDotMany = void (*)(const float* inA, const float* const* inB, float* outResults,
                                    std::uint32_t inCount);
    static PreciseDotMany GetPreciseDot4();
    static PreciseDotMany GetPreciseDot6();

    static void DotProduct(const float* inA, const float* inB, float* outResult, std::uint32_t inCount);
    // Both sums of one coefficient row against two channels' windows.
    static void DotProduct2(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                            float* outResult1, std::uint32_t inCount);
    // Whether the four-lane vector form runs on this machine.
    static bool VectorUnitAvailable();
};

// Four partial sums per output (terms k mod 4), added in that order.
void DotProduct2Scalar(const float* inA, const float* inB0, const float* inB1, float* outResult0, float* outResult1,
                       std::uint32_t inCount);
// One four-lane sum per output, folded at the end; the vector unit's form.
void DotProduct2Altivec(const float* inA, const float* inB0, const float* inB1, float* outResult0, float* outResult1,
                        std::uint32_t inCount);

// The portable forms of the precise dot products (products and sums in
// double precision), the reference of the dispatched ones.
float PreciseDotPortable(const float* inA, const float* inB, std::uint32_t inCount);
void PreciseDot2Portable(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                         float* outResult1, std::uint32_t inCount);
void PreciseDot4Portable(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount);
void PreciseDot6Portable(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount);
