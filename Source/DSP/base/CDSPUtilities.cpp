/*
 * Computes dot products of one coefficient row with one, two, four or six sample windows. The
 * plain forms add in single precision with four-lane vectors. The precise forms add in double, or
 * on x86-64 with AVX2 and FMA in many single-precision partial sums that are folded in double at
 * the end. The GetPreciseDot functions test the processor on their first call and hand out a
 * function pointer, so a caller's inner loop needs no further test. Every form rounds the count
 * down to a multiple of four and ignores the products beyond it.
 */
#include "CDSPUtilities.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_DOT_WIDE 1
#endif

namespace {

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Load(const float* inAddress)
{
    Lanes v;
    // Copying the bytes allows any address; a dereferenced Lanes pointer would have to be 16-byte
    // aligned.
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

// For a count of 23, 20 products are used: sixteen by the unrolled loop, four by the second loop,
// and the last three are left out. Rows whose tail matters must be padded to a multiple of four.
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
    // VectorUnitAvailable answers true on every target, so the four-lane form is the one taken.
    if (VectorUnitAvailable())
        DotProduct2Altivec(inA, inB0, inB1, outResult0, outResult1, inCount);
    else
        DotProduct2Scalar(inA, inB0, inB1, outResult0, outResult1, inCount);
}

// Keeps four sums per window like the lanes of the vector form but adds them from left to right,
// so the last bits can differ from Fold's order.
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
    // Negative zero is the exact identity of addition: a sum started at +0 would turn a total of
    // -0 into +0.
    Lanes a0 = {-0.0f, -0.0f, -0.0f, -0.0f}, a1 = a0, b0 = a0, b1 = a0;
    const std::uint32_t count = inCount & ~3u;
    std::uint32_t k = 0;
    for (; k + 8 <= count; k += 8) {
        // Each group of the row is loaded once and serves both windows, which is the gain over two
        // DotProduct calls.
        const Lanes x = Load(inA + k);
        const Lanes y = Load(inA + k + 4);
        a0 += x * Load(inB0 + k);
        a1 += y * Load(inB0 + k + 4);
        b0 += x * Load(inB1 + k);
        b1 += y * Load(inB1 + k + 4);
    }
    // At most one group of four is left here, since the loop above takes eight at a time.
    for (; k < count; k += 4) {
        const Lanes x = Load(inA + k);
        a0 += x * Load(inB0 + k);
        b0 += x * Load(inB1 + k);
    }
    *outResult0 = Fold(a0 + a1);
    *outResult1 = Fold(b0 + b1);
}

// ---- Precise dot products --------------------------------------------------

float PreciseDotPortable(const float* inA, const float* inB, std::uint32_t inCount)
{
    // The product of two floats fits a double exactly, so only the additions round, and the total
    // is rounded to float once at the end.
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    const std::uint32_t count = inCount & ~3u;
    for (std::uint32_t k = 0; k < count; k += 4)
        for (std::uint32_t j = 0; j < 4; ++j)
            s[j] += static_cast<double>(inA[k + j]) * inB[k + j];
    return static_cast<float>((s[0] + s[2]) + (s[1] + s[3]));
}

// The portable forms for several windows simply repeat the single one, so each result equals that
// of a separate PreciseDotPortable call.
void PreciseDot2Portable(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                         float* outResult1, std::uint32_t inCount)
{
    *outResult0 = PreciseDotPortable(inA, inB0, inCount);
    *outResult1 = PreciseDotPortable(inA, inB1, inCount);
}

void PreciseDot4Portable(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount)
{
    for (int j = 0; j < 4; ++j)
        outResults[j] = PreciseDotPortable(inA, inB[j], inCount);
}

void PreciseDot6Portable(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount)
{
    for (int j = 0; j < 6; ++j)
        outResults[j] = PreciseDotPortable(inA, inB[j], inCount);
}

namespace {

#ifdef VELMORA_DOT_WIDE
// Fused multiply-adds into 32 single-precision partial sums (four registers
// of eight lanes; each holds about an eighth of a row's terms, so that the
// large central products are spread over many sums), folded in double.
#define VELMORA_DOT_TARGET __attribute__((target("avx2,fma")))

VELMORA_DOT_TARGET inline __m256 Load8(const float* inAddress)
{
    // The unaligned load accepts windows that start at any frame.
    return _mm256_loadu_ps(inAddress);
}

VELMORA_DOT_TARGET inline double Fold4(__m256d inSum)
{
    // Lanes 1, 2, 3, 4 become 1 + 3 and 2 + 4, and then 4 + 6 = 10.
    const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(inSum), _mm256_extractf128_pd(inSum, 1));
    return _mm_cvtsd_f64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// Converts each half of the eight floats to double before adding them, so lanes 0 and 4, 1 and 5,
// 2 and 6, 3 and 7 are paired without single-precision rounding.
VELMORA_DOT_TARGET inline __m256d Widen(__m256 inSum)
{
    return _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(inSum)),
                         _mm256_cvtps_pd(_mm256_extractf128_ps(inSum, 1)));
}

// The four partial-sum registers (and the last four products) in double.
VELMORA_DOT_TARGET inline double Fold(__m256 inS0, __m256 inS1, __m256 inS2, __m256 inS3, __m128 inRest)
{
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(Widen(inS0), Widen(inS1)),
                                      _mm256_add_pd(_mm256_add_pd(Widen(inS2), Widen(inS3)), _mm256_cvtps_pd(inRest)));
    return Fold4(sum);
}

// A count of 60 runs as one block of 32, three groups of eight and one last group of four. The
// four sums are independent, so that a multiply-add need not wait for the one just before it.
VELMORA_DOT_TARGET float PreciseDotWide(const float* inA, const float* inB, std::uint32_t inCount)
{
    __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    const std::uint32_t count = inCount & ~3u;
    std::uint32_t k = 0;
    for (; k + 32 <= count; k += 32) {
        s0 = _mm256_fmadd_ps(Load8(inA + k), Load8(inB + k), s0);
        s1 = _mm256_fmadd_ps(Load8(inA + k + 8), Load8(inB + k + 8), s1);
        s2 = _mm256_fmadd_ps(Load8(inA + k + 16), Load8(inB + k + 16), s2);
        s3 = _mm256_fmadd_ps(Load8(inA + k + 24), Load8(inB + k + 24), s3);
    }
    // At most three groups of eight are left: one to each sum, so that they
    // do not wait on each other.
    if (k + 8 <= count) {
        s0 = _mm256_fmadd_ps(Load8(inA + k), Load8(inB + k), s0);
        k += 8;
    }
    if (k + 8 <= count) {
        s1 = _mm256_fmadd_ps(Load8(inA + k), Load8(inB + k), s1);
        k += 8;
    }
    if (k + 8 <= count) {
        s2 = _mm256_fmadd_ps(Load8(inA + k), Load8(inB + k), s2);
        k += 8;
    }
    // After the groups of eight either nothing or exactly four products remain. They stay out of
    // the partial sums and are added in double by Fold.
    const __m128 rest = k < count ? _mm_mul_ps(_mm_loadu_ps(inA + k), _mm_loadu_ps(inB + k)) : _mm_setzero_ps();
    return static_cast<float>(Fold(s0, s1, s2, s3, rest));
}

// Puts the same groups into the same partial sums as PreciseDotWide and folds them alike, so each
// window gets the result of a separate call while the row is loaded only once.
VELMORA_DOT_TARGET void PreciseDot2Wide(const float* inA, const float* inB0, const float* inB1, float* outResult0,
                                        float* outResult1, std::uint32_t inCount)
{
    // Eight sums and the four row registers of the loop fit in the sixteen vector registers of
    // AVX2.
    __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, b0 = a0, b1 = a0, b2 = a0, b3 = a0;
    const std::uint32_t count = inCount & ~3u;
    std::uint32_t k = 0;
    for (; k + 32 <= count; k += 32) {
        const __m256 w = Load8(inA + k), x = Load8(inA + k + 8), y = Load8(inA + k + 16), z = Load8(inA + k + 24);
        a0 = _mm256_fmadd_ps(w, Load8(inB0 + k), a0);
        b0 = _mm256_fmadd_ps(w, Load8(inB1 + k), b0);
        a1 = _mm256_fmadd_ps(x, Load8(inB0 + k + 8), a1);
        b1 = _mm256_fmadd_ps(x, Load8(inB1 + k + 8), b1);
        a2 = _mm256_fmadd_ps(y, Load8(inB0 + k + 16), a2);
        b2 = _mm256_fmadd_ps(y, Load8(inB1 + k + 16), b2);
        a3 = _mm256_fmadd_ps(z, Load8(inB0 + k + 24), a3);
        b3 = _mm256_fmadd_ps(z, Load8(inB1 + k + 24), b3);
    }
    if (k + 8 <= count) {
        const __m256 w = Load8(inA + k);
        a0 = _mm256_fmadd_ps(w, Load8(inB0 + k), a0);
        b0 = _mm256_fmadd_ps(w, Load8(inB1 + k), b0);
        k += 8;
    }
    if (k + 8 <= count) {
        const __m256 w = Load8(inA + k);
        a1 = _mm256_fmadd_ps(w, Load8(inB0 + k), a1);
        b1 = _mm256_fmadd_ps(w, Load8(inB1 + k), b1);
        k += 8;
    }
    if (k + 8 <= count) {
        const __m256 w = Load8(inA + k);
        a2 = _mm256_fmadd_ps(w, Load8(inB0 + k), a2);
        b2 = _mm256_fmadd_ps(w, Load8(inB1 + k), b2);
        k += 8;
    }
    // Stays zero when the count is a multiple of eight, so that Fold adds nothing for it.
    __m128 restA = _mm_setzero_ps();
    __m128 restB = _mm_setzero_ps();
    if (k < count) {
        const __m128 w = _mm_loadu_ps(inA + k);
        restA = _mm_mul_ps(w, _mm_loadu_ps(inB0 + k));
        restB = _mm_mul_ps(w, _mm_loadu_ps(inB1 + k));
    }
    *outResult0 = static_cast<float>(Fold(a0, a1, a2, a3, restA));
    *outResult1 = static_cast<float>(Fold(b0, b1, b2, b3, restB));
}

// The four- and six-window forms keep PreciseDotWide's four partial-sum
// registers per window (the same groups of the row in the same order) and
// load each group of the row once for all the windows. Their sums need the
// 32 vector registers of AVX-512; with AVX2 alone the windows go in pairs
// through PreciseDot2Wide. The loops over windows and groups are unrolled
// whole, so that every sum lives in a register; the pointers move rather
// than an index, so that each multiply-add's load keeps a base-only
// address and stays one micro-op.
#define VELMORA_DOT4_TARGET __attribute__((target("avx2,fma,avx512f,avx512vl")))

// kWindows must be even, because the totals at the end are formed from pairs of windows; 4 and 6
// are instantiated below.
template <int kWindows>
VELMORA_DOT4_TARGET inline void PreciseDotManyWide(const float* inA, const float* const* inB, float* outResults,
                                                   std::uint32_t inCount)
{
    // Six windows need 24 sum registers, more than AVX2 has and within the 32 of AVX-512.
    __m256 sums[kWindows][4];
    const float* windows[kWindows];
#pragma GCC unroll 8
    for (int j = 0; j < kWindows; ++j) {
        windows[j] = inB[j];
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
            sums[j][g] = _mm256_setzero_ps();
    }
    const std::uint32_t count = inCount & ~3u;
    const float* row = inA;
    // The end of the whole blocks of 32. The distance is a multiple of the step, so the test for
    // inequality meets it exactly, and a count below 32 skips the loop.
    const float* const stop = inA + (count & ~31u);
    for (; row != stop; row += 32) {
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g) {
            const __m256 w = _mm256_loadu_ps(row + 8 * g);
#pragma GCC unroll 8
            for (int j = 0; j < kWindows; ++j)
                sums[j][g] = _mm256_fmadd_ps(w, _mm256_loadu_ps(windows[j] + 8 * g), sums[j][g]);
        }
#pragma GCC unroll 8
        for (int j = 0; j < kWindows; ++j)
            windows[j] += 32;
    }
    // At most three groups of eight are left: one to each of the first sums.
    std::uint32_t k = count & ~31u;
#pragma GCC unroll 4
    // Once one group does not fit, none of the later ones does, so k stays equal to the block end
    // plus 8 * g for each group taken. This keeps inA + k in step with windows[j] + 8 * g, whose
    // pointers already stand at the block end.
    for (int g = 0; g < 3; ++g)
        if (k + 8 <= count) {
            const __m256 w = _mm256_loadu_ps(inA + k);
#pragma GCC unroll 8
            for (int j = 0; j < kWindows; ++j)
                sums[j][g] = _mm256_fmadd_ps(w, _mm256_loadu_ps(windows[j] + 8 * g), sums[j][g]);
            k += 8;
        }
    // Each window's four sums are added in pairs and widened to double.
    __m256d wide[kWindows];
#pragma GCC unroll 8
    // Here the sums are paired in single precision before widening, whereas PreciseDotWide widens
    // each one first; the last bits of the two can therefore differ.
    for (int j = 0; j < kWindows; ++j)
        wide[j] = _mm256_add_pd(Widen(_mm256_add_ps(sums[j][0], sums[j][1])),
                                Widen(_mm256_add_ps(sums[j][2], sums[j][3])));
    if (k < count) {
        const __m128 w = _mm_loadu_ps(inA + k);
#pragma GCC unroll 8
        // k counts from the start of the row, so it goes with the original inB[j] and not with the
        // advanced windows[j].
        for (int j = 0; j < kWindows; ++j)
            wide[j] = _mm256_add_pd(wide[j], _mm256_cvtps_pd(_mm_mul_ps(w, _mm_loadu_ps(inB[j] + k))));
    }
    // Per pair of windows: lanes 0+2 and 1+3 of each side by side; then per
    // two pairs the totals, in the order [0, 2, 1, 3].
#pragma GCC unroll 4
    for (int j = 0; j < kWindows; j += 4) {
        const __m256d first = _mm256_add_pd(_mm256_permute2f128_pd(wide[j], wide[j + 1], 0x20),
                                            _mm256_permute2f128_pd(wide[j], wide[j + 1], 0x31));
        // With six windows the last round has only windows 4 and 5. Using that pair twice avoids
        // reading wide[6] and wide[7], which do not exist.
        const int next = j + 2 < kWindows ? j + 2 : j;
        const __m256d second = _mm256_add_pd(_mm256_permute2f128_pd(wide[next], wide[next + 1], 0x20),
                                             _mm256_permute2f128_pd(wide[next], wide[next + 1], 0x31));
        // The horizontal add takes lanes alternately from first and second, which puts window 2 in
        // lane 1 and window 1 in lane 2; the shuffles below undo that order.
        const __m128 totals = _mm256_cvtpd_ps(_mm256_hadd_pd(first, second));
        outResults[j] = _mm_cvtss_f32(totals);
        outResults[j + 1] = _mm_cvtss_f32(_mm_shuffle_ps(totals, totals, 2));
        // Keeps the last round of six windows from writing past outResults[5].
        if (j + 2 < kWindows) {
            outResults[j + 2] = _mm_cvtss_f32(_mm_shuffle_ps(totals, totals, 1));
            outResults[j + 3] = _mm_cvtss_f32(_mm_shuffle_ps(totals, totals, 3));
        }
    }
}

// Gives the template instance the plain signature that the getter's function pointer needs.
VELMORA_DOT4_TARGET void PreciseDot4Wide(const float* inA, const float* const* inB, float* outResults,
                                         std::uint32_t inCount)
{
    PreciseDotManyWide<4>(inA, inB, outResults, inCount);
}

VELMORA_DOT4_TARGET void PreciseDot6Wide(const float* inA, const float* const* inB, float* outResults,
                                         std::uint32_t inCount)
{
    PreciseDotManyWide<6>(inA, inB, outResults, inCount);
}

// The form for processors with AVX2 but without the AVX-512 features; the row is loaded once per
// pair rather than once for all four windows.
void PreciseDot4Pairs(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount)
{
    PreciseDot2Wide(inA, inB[0], inB[1], &outResults[0], &outResults[1], inCount);
    PreciseDot2Wide(inA, inB[2], inB[3], &outResults[2], &outResults[3], inCount);
}

void PreciseDot6Pairs(const float* inA, const float* const* inB, float* outResults, std::uint32_t inCount)
{
    for (int j = 0; j < 6; j += 2)
        PreciseDot2Wide(inA, inB[j], inB[j + 1], &outResults[j], &outResults[j + 1], inCount);
}

bool HaveWideDot4()
{
    // Makes the feature query valid even if it runs before the static constructors.
    __builtin_cpu_init();
    // AVX512VL is needed besides AVX512F because the code uses 256-bit operations on the upper
    // sixteen registers. AVX2 and FMA are not tested here, so HaveWideDot has to be asked first.
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}

bool HaveWideDot()
{
    __builtin_cpu_init();
    // Both features are tested because the functions are compiled for both; running them on a
    // processor that lacks either would hit an illegal instruction.
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}
#endif

} // namespace

CDSPUtilities::PreciseDot CDSPUtilities::GetPreciseDot()
{
#ifdef VELMORA_DOT_WIDE
    // A local static is initialised once, even with several threads, so the processor is tested on
    // the first call only and every later call gets the same function.
    static const PreciseDot chosen = HaveWideDot() ? PreciseDotWide : PreciseDotPortable;
    return chosen;
#else
    return PreciseDotPortable;
#endif
}

CDSPUtilities::PreciseDot2 CDSPUtilities::GetPreciseDot2()
{
#ifdef VELMORA_DOT_WIDE
    // Uses the same test as GetPreciseDot, so single and paired windows come from the same family
    // and give matching results.
    static const PreciseDot2 chosen = HaveWideDot() ? PreciseDot2Wide : PreciseDot2Portable;
    return chosen;
#else
    return PreciseDot2Portable;
#endif
}

CDSPUtilities::PreciseDotMany CDSPUtilities::GetPreciseDot4()
{
#ifdef VELMORA_DOT_WIDE
    // Three levels: AVX-512 takes all four windows at once, AVX2 with FMA takes two pairs, and
    // other processors take the portable form. As the levels round differently, the last bits of a
    // result can depend on the processor.
    static const PreciseDotMany chosen =
        HaveWideDot() ? (HaveWideDot4() ? PreciseDot4Wide : PreciseDot4Pairs) : PreciseDot4Portable;
    return chosen;
#else
    return PreciseDot4Portable;
#endif
}

CDSPUtilities::PreciseDotMany CDSPUtilities::GetPreciseDot6()
{
#ifdef VELMORA_DOT_WIDE
    // The choice follows the same levels as in GetPreciseDot4. The function returned reads six
    // window pointers and writes six results.
    static const PreciseDotMany chosen =
        HaveWideDot() ? (HaveWideDot4() ? PreciseDot6Wide : PreciseDot6Pairs) : PreciseDot6Portable;
    return chosen;
#else
    return PreciseDot6Portable;
#endif
}
