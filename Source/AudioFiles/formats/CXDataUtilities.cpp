#include "CXDataUtilities.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_X86_WIDE 1
#include <immintrin.h>
#endif

namespace {

using Byte = unsigned char;

constexpr bool kHostLittle = std::endian::native == std::endian::little;

constexpr float kScale8 = 1.0f / 128.0f;
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale32 = 1.0f / 2147483648.0f;

// ---- Byte order -----------------------------------------------------------

template <bool kLittle>
inline std::uint16_t Load16(const Byte* inP)
{
    std::uint16_t v;
    std::memcpy(&v, inP, sizeof v);
    if constexpr (kLittle != kHostLittle)
        v = __builtin_bswap16(v);
    return v;
}

template <bool kLittle>
inline std::uint32_t Load32(const Byte* inP)
{
    std::uint32_t v;
    std::memcpy(&v, inP, sizeof v);
    if constexpr (kLittle != kHostLittle)
        v = __builtin_bswap32(v);
    return v;
}

template <bool kLittle>
inline void Store16(Byte* outP, std::uint16_t inValue)
{
    if constexpr (kLittle != kHostLittle)
        inValue = __builtin_bswap16(inValue);
    std::memcpy(outP, &inValue, sizeof inValue);
}

template <bool kLittle>
inline void Store32(Byte* outP, std::uint32_t inValue)
{
    if constexpr (kLittle != kHostLittle)
        inValue = __builtin_bswap32(inValue);
    std::memcpy(outP, &inValue, sizeof inValue);
}

// Left-justified: the 24-bit sample in the top 24 bits, low byte zero.
template <bool kLittle>
inline std::int32_t Load24(const Byte* inP)
{
    std::uint32_t v;
    if constexpr (kLittle)
        v = (std::uint32_t(inP[2]) << 24) | (std::uint32_t(inP[1]) << 16) | (std::uint32_t(inP[0]) << 8);
    else
        v = (std::uint32_t(inP[0]) << 24) | (std::uint32_t(inP[1]) << 16) | (std::uint32_t(inP[2]) << 8);
    return static_cast<std::int32_t>(v);
}

template <bool kLittle>
inline void Store24(Byte* outP, std::int32_t inValue)
{
    const auto v = static_cast<std::uint32_t>(inValue);
    if constexpr (kLittle) {
        outP[0] = Byte(v);
        outP[1] = Byte(v >> 8);
        outP[2] = Byte(v >> 16);
    } else {
        outP[0] = Byte(v >> 16);
        outP[1] = Byte(v >> 8);
        outP[2] = Byte(v);
    }
}

// ---- Float to integer ---------------------------------------------------

// float x 2^(N-1) in single precision, clipped to the N-bit range and
// truncated toward zero. A NaN becomes 0 (its conversion is undefined).
template <int kBits>
inline std::int32_t ToInt(float inValue)
{
    constexpr float kFull = static_cast<float>(1ull << (kBits - 1));
    float v = inValue * kFull;
    v = (v == v) ? v : 0.0f;
    v = (v < -kFull) ? -kFull : v;
    if constexpr (kBits < 32) {
        constexpr float kHigh = kFull - 1.0f;
        v = (v > kHigh) ? kHigh : v;
        return static_cast<std::int32_t>(v);
    } else {
        // 2147483647 is not a float: test against 2^31 and keep the
        // conversion itself in range.
        const bool over = v >= kFull;
        const auto r = static_cast<std::int32_t>(over ? 0.0f : v);
        return over ? std::int32_t(2147483647) : r;
    }
}

// Float overview values: x 32768, clipped to 16 bits, truncated.
inline short FloatTo16(float inValue)
{
    return static_cast<short>(ToInt<16>(inValue));
}

// ---- Stored formats -------------------------------------------------------
// Each format: kBytes, Read (bytes -> float), Write (float -> bytes),
// Peak (bytes -> the value compared for minimum/maximum) and PeakTo16.

template <bool kLittle>
struct Int8 {
    static constexpr unsigned long kBytes = 1;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    static std::int32_t Peak(const Byte* inP)
    {
        if constexpr (kLittle)
            return std::int32_t(inP[0]) - 128;
        else
            return std::int32_t(static_cast<std::int8_t>(inP[0]));
    }
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale8; }
    static void Write(Byte* outP, float inValue)
    {
        const std::int32_t v = ToInt<8>(inValue);
        outP[0] = kLittle ? Byte(v + 128) : Byte(v);
    }
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue * 256); }
};

template <bool kLittle>
struct Int16 {
    static constexpr unsigned long kBytes = 2;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    static std::int32_t Peak(const Byte* inP) { return static_cast<std::int16_t>(Load16<kLittle>(inP)); }
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale16; }
    static void Write(Byte* outP, float inValue) { Store16<kLittle>(outP, std::uint16_t(ToInt<16>(inValue))); }
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue); }
};

template <bool kLittle>
struct Int24 {
    static constexpr unsigned long kBytes = 3;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    static std::int32_t Peak(const Byte* inP) { return Load24<kLittle>(inP); }
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale32; }
    static void Write(Byte* outP, float inValue) { Store24<kLittle>(outP, ToInt<24>(inValue)); }
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue >> 16); }
};

template <bool kLittle>
struct Int32 {
    static constexpr unsigned long kBytes = 4;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    static std::int32_t Peak(const Byte* inP) { return static_cast<std::int32_t>(Load32<kLittle>(inP)); }
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale32; }
    static void Write(Byte* outP, float inValue) { Store32<kLittle>(outP, std::uint32_t(ToInt<32>(inValue))); }
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue >> 16); }
};

template <bool kLittle>
struct Float32 {
    static constexpr unsigned long kBytes = 4;
    using PeakType = float;
    static float Peak(const Byte* inP) { return std::bit_cast<float>(Load32<kLittle>(inP)); }
    static float Read(const Byte* inP) { return Peak(inP); }
    static void Write(Byte* outP, float inValue) { Store32<kLittle>(outP, std::bit_cast<std::uint32_t>(inValue)); }
    static short PeakTo16(float inValue) { return FloatTo16(inValue); }
};

// ---- Loops ------------------------------------------------------------------
// The main loop runs in blocks of a fixed count so that the compiler turns
// the block into vector code without run-time alias or trip-count checks; the
// rest is done one by one. Formats, byte order and the add flag are template
// arguments, decided once outside the loop. On x86-64 every loop is compiled
// twice, for the baseline and for AVX2 (whose byte shuffles vectorise the
// byte swaps and the de-interleaving), and the processor picks one at start.

constexpr unsigned long kBlock = 32;

#ifdef VELMORA_X86_WIDE
#define VELMORA_WIDE_TARGET __attribute__((target("avx2")))
const bool gHaveWide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
#define VELMORA_WIDE_TARGET
constexpr bool gHaveWide = false;
#endif

template <class F>
constexpr bool kIsInt24 = false;
template <bool kLittle>
constexpr bool kIsInt24<Int24<kLittle>> = true;

// Bits of an integer format; 0 for floats.
template <class F>
constexpr int kIntBits = 0;
template <bool kLittle>
constexpr int kIntBits<Int8<kLittle>> = 8;
template <bool kLittle>
constexpr int kIntBits<Int16<kLittle>> = 16;
template <bool kLittle>
constexpr int kIntBits<Int24<kLittle>> = 24;
template <bool kLittle>
constexpr int kIntBits<Int32<kLittle>> = 32;

#ifdef VELMORA_X86_WIDE
// ---- 24-bit kernels ---------------------------------------------------------
// The compiler does not vectorise 3-byte strides, so the AVX2 form of the
// 24-bit loops is written out here. Each kernel converts whole blocks of 8
// frames, touches no byte outside them, gives exactly the values of the
// scalar loops (which stay the reference and convert the rest) and returns
// the number of frames it converted.

struct ByteShuffle {
    alignas(32) signed char bytes[32];
};

// Spreads four packed samples of each 128-bit lane into the top three bytes
// of four 32-bit lanes (low byte zero: the left-justified value of Load24).
// inFirst[lane]: lane byte where the samples start; inOrder: the sample
// that goes into each 32-bit lane.
constexpr ByteShuffle SpreadShuffle(bool inLittle, const int (&inFirst)[2], const int (&inOrder)[4])
{
    ByteShuffle m{};
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 4; ++k) {
            const int at = inFirst[lane] + 3 * inOrder[k];
            signed char* d = m.bytes + 16 * lane + 4 * k;
            d[0] = -128; // zero
            d[1] = static_cast<signed char>(inLittle ? at : at + 2);
            d[2] = static_cast<signed char>(at + 1);
            d[3] = static_cast<signed char>(inLittle ? at + 2 : at);
        }
    return m;
}

// Packs the low three bytes of four 32-bit lanes into bytes 0-11 of each
// 128-bit lane, in stored byte order.
constexpr ByteShuffle PackShuffle(bool inLittle)
{
    ByteShuffle m{};
    for (int lane = 0; lane < 2; ++lane) {
        signed char* d = m.bytes + 16 * lane;
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                d[3 * k + j] = static_cast<signed char>(4 * k + (inLittle ? j : 2 - j));
        for (int j = 12; j < 16; ++j)
            d[j] = -128;
    }
    return m;
}

template <bool kLittle>
struct Shuffles24 {
    // Mono: lane 0 reads bytes 0-11 of the block, lane 1 bytes 12-23 from a
    // load at byte 8 (so that no load reaches past the block's 24 bytes).
    static constexpr ByteShuffle kMono = SpreadShuffle(kLittle, {0, 4}, {0, 1, 2, 3});
    // Stereo: two frames per lane, regrouped as L L R R.
    static constexpr ByteShuffle kStereoAt0 = SpreadShuffle(kLittle, {0, 0}, {0, 2, 1, 3});
    static constexpr ByteShuffle kStereoAt4 = SpreadShuffle(kLittle, {4, 4}, {0, 2, 1, 3});
    static constexpr ByteShuffle kPack = PackShuffle(kLittle);
};

[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i LoadShuffle(const ByteShuffle& inShuffle)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(inShuffle.bytes));
}

// Two 16-byte loads into the low and high lane.
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i LoadLanes(const Byte* inLow, const Byte* inHigh)
{
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inLow));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inHigh));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

template <bool kAdd>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void EmitWide(float* outDst, __m256i inLeftJustified)
{
    __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(inLeftJustified), _mm256_set1_ps(kScale32));
    if constexpr (kAdd)
        v = _mm256_add_ps(_mm256_loadu_ps(outDst), v);
    _mm256_storeu_ps(outDst, v);
}

// ToInt<kBits> on eight lanes. No lane is NaN after the mask, so maxps and
// minps clip exactly as the scalar comparisons do.
template <int kBits>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i ToIntWide(const float* inSrc)
{
    constexpr float kFull = static_cast<float>(1ull << (kBits - 1));
    __m256 v = _mm256_mul_ps(_mm256_loadu_ps(inSrc), _mm256_set1_ps(kFull));
    v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q)); // NaN -> 0
    v = _mm256_max_ps(v, _mm256_set1_ps(-kFull));
    if constexpr (kBits < 32) {
        v = _mm256_min_ps(v, _mm256_set1_ps(kFull - 1.0f));
        return _mm256_cvttps_epi32(v);
    } else {
        // cvttps gives 0x80000000 for every lane at or above 2^31; flipping
        // all its bits there gives 2147483647.
        const __m256i over = _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_set1_ps(kFull), _CMP_GE_OQ));
        return _mm256_xor_si256(_mm256_cvttps_epi32(v), over);
    }
}

// Stores the low 24 bits of eight lanes as 24 consecutive bytes.
template <bool kLittle>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Store24Wide(Byte* outP, __m256i inValues)
{
    const __m256i packed = _mm256_shuffle_epi8(inValues, LoadShuffle(Shuffles24<kLittle>::kPack));
    const __m256i joined = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(outP), _mm256_castsi256_si128(joined));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outP + 16), _mm256_extracti128_si256(joined, 1));
}

template <bool kLittle, bool kAdd>
VELMORA_WIDE_TARGET unsigned long Read24MonoWide(const Byte* inBytes, unsigned long inFrames, float* outDst)
{
    const __m256i spread = LoadShuffle(Shuffles24<kLittle>::kMono);
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        const Byte* p = inBytes + 3 * i;
        EmitWide<kAdd>(outDst + i, _mm256_shuffle_epi8(LoadLanes(p, p + 8), spread));
    }
    return i;
}

template <bool kLittle, bool kAdd>
VELMORA_WIDE_TARGET unsigned long Read24StereoWide(const Byte* inBytes, unsigned long inFrames, float* outLeft,
                                                   float* outRight)
{
    const __m256i at0 = LoadShuffle(Shuffles24<kLittle>::kStereoAt0);
    const __m256i at4 = LoadShuffle(Shuffles24<kLittle>::kStereoAt4);
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        const Byte* p = inBytes + 6 * i;
        // Frames 0,1 | 4,5 and 2,3 | 6,7, each lane as L L R R.
        const __m256i a = _mm256_shuffle_epi8(LoadLanes(p, p + 24), at0);
        const __m256i b = _mm256_shuffle_epi8(LoadLanes(p + 8, p + 32), at4);
        EmitWide<kAdd>(outLeft + i, _mm256_unpacklo_epi64(a, b));
        EmitWide<kAdd>(outRight + i, _mm256_unpackhi_epi64(a, b));
    }
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write24MonoWide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8)
        Store24Wide<kLittle>(outBytes + 3 * i, ToIntWide<24>(inSrc + i));
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write24StereoWide(const float* inLeft, const float* inRight,
                                                    unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        const __m256i l = ToIntWide<24>(inLeft + i);
        const __m256i r = ToIntWide<24>(inRight + i);
        const __m256i low = _mm256_unpacklo_epi32(l, r);  // frames 0,1 | 4,5
        const __m256i high = _mm256_unpackhi_epi32(l, r); // frames 2,3 | 6,7
        Byte* p = outBytes + 6 * i;
        Store24Wide<kLittle>(p, _mm256_permute2x128_si256(low, high, 0x20));
        Store24Wide<kLittle>(p + 24, _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
}

// ---- Minimum/maximum kernels -------------------------------------------------
// Stored samples are compared in lanes of their own width (8-bit samples as
// signed bytes, 24-bit ones left-justified in 32 bits), with no conversion.
// Stereo samples stay interleaved: every lane keeps the running minimum or
// maximum of the channel whose samples it receives, and the lanes of one
// channel are folded together at the end. A kernel starts from the caller's
// running values, covers whole loads of 32 bytes (24 for 24-bit samples),
// touches no byte outside them and returns the frames it covered; the scalar
// loop stays the reference and does the rest. Floats use the scalar loop's
// comparisons (minps/maxps keep the running value when either side is a
// NaN), and all lanes of a channel start from the same value, so a NaN is
// kept only where the scalar loop keeps it: as that channel's first sample.

// Lane operations of an element type: Min/Max(sample, running value).
template <class T>
struct Lanes;

template <>
struct Lanes<std::int8_t> {
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Min(__m256i inV, __m256i inRun)
    {
        return _mm256_min_epi8(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Max(__m256i inV, __m256i inRun)
    {
        return _mm256_max_epi8(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Min(__m128i inV, __m128i inRun)
    {
        return _mm_min_epi8(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Max(__m128i inV, __m128i inRun)
    {
        return _mm_max_epi8(inV, inRun);
    }
};

template <>
struct Lanes<std::int16_t> {
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Min(__m256i inV, __m256i inRun)
    {
        return _mm256_min_epi16(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Max(__m256i inV, __m256i inRun)
    {
        return _mm256_max_epi16(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Min(__m128i inV, __m128i inRun)
    {
        return _mm_min_epi16(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Max(__m128i inV, __m128i inRun)
    {
        return _mm_max_epi16(inV, inRun);
    }
};

template <>
struct Lanes<std::int32_t> {
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Min(__m256i inV, __m256i inRun)
    {
        return _mm256_min_epi32(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Max(__m256i inV, __m256i inRun)
    {
        return _mm256_max_epi32(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Min(__m128i inV, __m128i inRun)
    {
        return _mm_min_epi32(inV, inRun);
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Max(__m128i inV, __m128i inRun)
    {
        return _mm_max_epi32(inV, inRun);
    }
};

template <>
struct Lanes<float> {
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Min(__m256i inV, __m256i inRun)
    {
        return _mm256_castps_si256(_mm256_min_ps(_mm256_castsi256_ps(inV), _mm256_castsi256_ps(inRun)));
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Max(__m256i inV, __m256i inRun)
    {
        return _mm256_castps_si256(_mm256_max_ps(_mm256_castsi256_ps(inV), _mm256_castsi256_ps(inRun)));
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Min(__m128i inV, __m128i inRun)
    {
        return _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(inV), _mm_castsi128_ps(inRun)));
    }
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m128i Max(__m128i inV, __m128i inRun)
    {
        return _mm_castps_si128(_mm_max_ps(_mm_castsi128_ps(inV), _mm_castsi128_ps(inRun)));
    }
};

// Swaps the bytes of each 2- or 4-byte lane.
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i Swap16Wide(__m256i inV)
{
    return _mm256_shuffle_epi8(inV, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3,
                                                     2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}

[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i Swap32Wide(__m256i inV)
{
    return _mm256_shuffle_epi8(inV, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1,
                                                     0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
}

[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i Load32Bytes(const Byte* inP)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inP));
}

// The stored samples of one load, as lanes compared like F::Peak values.
template <class F>
struct PeakLanes;

template <bool kLittle>
struct PeakLanes<Int8<kLittle>> {
    using Elem = std::int8_t;
    static constexpr unsigned long kSamples = 32;
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Load(const Byte* inP)
    {
        // Unsigned little-endian bytes: x - 128 is x with its top bit flipped.
        if constexpr (kLittle)
            return _mm256_xor_si256(Load32Bytes(inP), _mm256_set1_epi8(static_cast<char>(0x80)));
        else
            return Load32Bytes(inP);
    }
};

template <bool kLittle>
struct PeakLanes<Int16<kLittle>> {
    using Elem = std::int16_t;
    static constexpr unsigned long kSamples = 16;
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Load(const Byte* inP)
    {
        if constexpr (kLittle != kHostLittle)
            return Swap16Wide(Load32Bytes(inP));
        else
            return Load32Bytes(inP);
    }
};

template <bool kLittle>
struct PeakLanes<Int24<kLittle>> {
    using Elem = std::int32_t;
    static constexpr unsigned long kSamples = 8;
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Load(const Byte* inP)
    {
        // Eight consecutive samples (four stereo frames stay in L R order).
        return _mm256_shuffle_epi8(LoadLanes(inP, inP + 8), LoadShuffle(Shuffles24<kLittle>::kMono));
    }
};

template <bool kLittle>
struct PeakLanes<Int32<kLittle>> {
    using Elem = std::int32_t;
    static constexpr unsigned long kSamples = 8;
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Load(const Byte* inP)
    {
        if constexpr (kLittle != kHostLittle)
            return Swap32Wide(Load32Bytes(inP));
        else
            return Load32Bytes(inP);
    }
};

template <bool kLittle>
struct PeakLanes<Float32<kLittle>> {
    using Elem = float;
    static constexpr unsigned long kSamples = 8;
    [[gnu::always_inline]] VELMORA_WIDE_TARGET static __m256i Load(const Byte* inP)
    {
        return PeakLanes<Int32<kLittle>>::Load(inP);
    }
};

template <unsigned long kBytes>
struct UnsignedOfSize;
template <>
struct UnsignedOfSize<1> {
    using Type = std::uint8_t;
};
template <>
struct UnsignedOfSize<2> {
    using Type = std::uint16_t;
};
template <>
struct UnsignedOfSize<4> {
    using Type = std::uint32_t;
};
template <>
struct UnsignedOfSize<8> {
    using Type = std::uint64_t;
};

// Every lane set to the running value of the channel it receives.
template <class Elem, unsigned long kChannels, class Peak>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m256i SpreadRunning(const Peak* inValues)
{
    struct Frame {
        Elem values[kChannels];
    };
    Frame frame;
    for (unsigned long c = 0; c < kChannels; ++c)
        frame.values[c] = static_cast<Elem>(inValues[c]);
    const auto bits = std::bit_cast<typename UnsignedOfSize<sizeof(Frame)>::Type>(frame);
    if constexpr (sizeof(Frame) == 1)
        return _mm256_set1_epi8(static_cast<char>(bits));
    else if constexpr (sizeof(Frame) == 2)
        return _mm256_set1_epi16(static_cast<short>(bits));
    else if constexpr (sizeof(Frame) == 4)
        return _mm256_set1_epi32(static_cast<int>(bits));
    else
        return _mm256_set1_epi64x(static_cast<long long>(bits));
}

template <class Elem, bool kMin>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline __m128i FoldStep(__m128i inA, __m128i inB)
{
    if constexpr (kMin)
        return Lanes<Elem>::Min(inA, inB);
    else
        return Lanes<Elem>::Max(inA, inB);
}

// Folds the lanes of each channel into one; the result goes to outValues.
template <class Elem, unsigned long kChannels, bool kMin, class Peak>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void FoldRunning(__m256i inRunning, Peak* outValues)
{
    __m128i v = FoldStep<Elem, kMin>(_mm256_castsi256_si128(inRunning), _mm256_extracti128_si256(inRunning, 1));
    // A fold by k bytes pairs lanes of the same channel while k is a
    // multiple of one frame's bytes.
    constexpr unsigned long kFrameBytes = sizeof(Elem) * kChannels;
    if constexpr (kFrameBytes <= 8)
        v = FoldStep<Elem, kMin>(v, _mm_srli_si128(v, 8));
    if constexpr (kFrameBytes <= 4)
        v = FoldStep<Elem, kMin>(v, _mm_srli_si128(v, 4));
    if constexpr (kFrameBytes <= 2)
        v = FoldStep<Elem, kMin>(v, _mm_srli_si128(v, 2));
    if constexpr (kFrameBytes <= 1)
        v = FoldStep<Elem, kMin>(v, _mm_srli_si128(v, 1));
    alignas(16) Elem lanes[16 / sizeof(Elem)];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    for (unsigned long c = 0; c < kChannels; ++c)
        outValues[c] = static_cast<Peak>(lanes[c]);
}

template <class F, unsigned long kChannels>
VELMORA_WIDE_TARGET unsigned long MinMaxWide(const Byte* inBytes, unsigned long inFrames,
                                             typename F::PeakType* ioMin, typename F::PeakType* ioMax)
{
    using W = PeakLanes<F>;
    using Elem = typename W::Elem;
    using L = Lanes<Elem>;
    constexpr unsigned long kStepFrames = W::kSamples / kChannels;
    constexpr unsigned long kStepBytes = W::kSamples * F::kBytes;
    const unsigned long steps = inFrames / kStepFrames;
    if (steps == 0)
        return 0;
    __m256i lo = SpreadRunning<Elem, kChannels>(ioMin);
    __m256i hi = SpreadRunning<Elem, kChannels>(ioMax);
    for (unsigned long s = 0; s < steps; ++s) {
        const __m256i v = W::Load(inBytes + s * kStepBytes);
        lo = L::Min(v, lo);
        hi = L::Max(v, hi);
    }
    FoldRunning<Elem, kChannels, true>(lo, ioMin);
    FoldRunning<Elem, kChannels, false>(hi, ioMax);
    return steps * kStepFrames;
}

// ---- 8-, 16- and 32-bit write kernels ------------------------------------------
// Eight samples at a time go through ToIntWide; stereo pairs are interleaved
// as 32-bit lanes, then narrowed with the saturating packs (every value is
// already in range, so they only narrow) and put back in order across the
// two 128-bit lanes. Like the 24-bit kernels, each converts whole blocks,
// writes no byte outside them, gives exactly the scalar loop's bytes and
// returns the frames it converted.

// Frames 0,1 | 4,5 in outLow and 2,3 | 6,7 in outHigh, each as L R L R.
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Interleave(__m256i inLeft, __m256i inRight, __m256i& outLow,
                                                                  __m256i& outHigh)
{
    outLow = _mm256_unpacklo_epi32(inLeft, inRight);
    outHigh = _mm256_unpackhi_epi32(inLeft, inRight);
}

[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Store32Bytes(Byte* outP, __m256i inV)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outP), inV);
}

// Thirty-two 8-bit samples: inA..inD hold samples 0-7 .. 24-31 when the 32-bit
// lanes of each 128-bit half are in order (mono), and the interleaved pairs
// of Interleave (low, high of frames 0-7, then of frames 8-15) for stereo;
// kOrder puts the 4-byte groups that packs leaves lane by lane back in order.
template <bool kLittle>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Store8Wide(Byte* outP, __m256i inA, __m256i inB, __m256i inC,
                                                                  __m256i inD, __m256i inOrder)
{
    __m256i v = _mm256_packs_epi16(_mm256_packs_epi32(inA, inB), _mm256_packs_epi32(inC, inD));
    v = _mm256_permutevar8x32_epi32(v, inOrder);
    // Little-endian 8-bit data is unsigned: v + 128 is v with its top bit flipped.
    if constexpr (kLittle)
        v = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
    Store32Bytes(outP, v);
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write8MonoWide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    // 4-byte groups after the packs: a0-3 b0-3 c0-3 d0-3 | a4-7 b4-7 c4-7 d4-7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    unsigned long i = 0;
    for (; i + 32 <= inFrames; i += 32) {
        const float* s = inSrc + i;
        Store8Wide<kLittle>(outBytes + i, ToIntWide<8>(s), ToIntWide<8>(s + 8), ToIntWide<8>(s + 16),
                            ToIntWide<8>(s + 24), order);
    }
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write8StereoWide(const float* inLeft, const float* inRight, unsigned long inFrames,
                                                   Byte* outBytes)
{
    // 4-byte groups (two frames each) after the packs: frames 0-3, 8-11 | 4-7, 12-15.
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    unsigned long i = 0;
    for (; i + 16 <= inFrames; i += 16) {
        __m256i a, b, c, d;
        Interleave(ToIntWide<8>(inLeft + i), ToIntWide<8>(inRight + i), a, b);
        Interleave(ToIntWide<8>(inLeft + i + 8), ToIntWide<8>(inRight + i + 8), c, d);
        Store8Wide<kLittle>(outBytes + 2 * i, a, b, c, d, order);
    }
    return i;
}

template <bool kLittle>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Store16Wide(Byte* outP, __m256i inV)
{
    if constexpr (kLittle != kHostLittle)
        inV = Swap16Wide(inV);
    Store32Bytes(outP, inV);
}

template <bool kLittle>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline void Store32Wide(Byte* outP, __m256i inV)
{
    if constexpr (kLittle != kHostLittle)
        inV = Swap32Wide(inV);
    Store32Bytes(outP, inV);
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write16MonoWide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 16 <= inFrames; i += 16) {
        // packs leaves samples 0-3 8-11 | 4-7 12-15.
        const __m256i v = _mm256_packs_epi32(ToIntWide<16>(inSrc + i), ToIntWide<16>(inSrc + i + 8));
        Store16Wide<kLittle>(outBytes + 2 * i, _mm256_permute4x64_epi64(v, 0xD8));
    }
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write16StereoWide(const float* inLeft, const float* inRight, unsigned long inFrames,
                                                    Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        __m256i low, high;
        Interleave(ToIntWide<16>(inLeft + i), ToIntWide<16>(inRight + i), low, high);
        // Frames 0-3 | 4-7: already in order.
        Store16Wide<kLittle>(outBytes + 4 * i, _mm256_packs_epi32(low, high));
    }
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write32MonoWide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8)
        Store32Wide<kLittle>(outBytes + 4 * i, ToIntWide<32>(inSrc + i));
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long Write32StereoWide(const float* inLeft, const float* inRight, unsigned long inFrames,
                                                    Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        __m256i low, high;
        Interleave(ToIntWide<32>(inLeft + i), ToIntWide<32>(inRight + i), low, high);
        Byte* p = outBytes + 8 * i;
        Store32Wide<kLittle>(p, _mm256_permute2x128_si256(low, high, 0x20));
        Store32Wide<kLittle>(p + 32, _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
}

// The write kernel of a stored format; 0 frames for a format without one.
template <class F>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline unsigned long WriteMonoWide(const float* inSrc,
                                                                              unsigned long inFrames, Byte* outBytes)
{
    if constexpr (kIntBits<F> == 8)
        return Write8MonoWide<F::kLittleOrder>(inSrc, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 16)
        return Write16MonoWide<F::kLittleOrder>(inSrc, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 24)
        return Write24MonoWide<F::kLittleOrder>(inSrc, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 32)
        return Write32MonoWide<F::kLittleOrder>(inSrc, inFrames, outBytes);
    else
        return 0;
}

template <class F>
[[gnu::always_inline]] VELMORA_WIDE_TARGET inline unsigned long
WriteStereoWide(const float* inLeft, const float* inRight, unsigned long inFrames, Byte* outBytes)
{
    if constexpr (kIntBits<F> == 8)
        return Write8StereoWide<F::kLittleOrder>(inLeft, inRight, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 16)
        return Write16StereoWide<F::kLittleOrder>(inLeft, inRight, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 24)
        return Write24StereoWide<F::kLittleOrder>(inLeft, inRight, inFrames, outBytes);
    else if constexpr (kIntBits<F> == 32)
        return Write32StereoWide<F::kLittleOrder>(inLeft, inRight, inFrames, outBytes);
    else
        return 0;
}
#endif

template <class Body>
[[gnu::always_inline]] inline void ForEach(unsigned long inCount, Body&& inBody)
{
    unsigned long i = 0;
    for (; i + kBlock <= inCount; i += kBlock) {
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#else
#pragma GCC ivdep
#endif
        for (unsigned long j = 0; j < kBlock; ++j)
            inBody(i + j);
    }
    for (; i < inCount; ++i)
        inBody(i);
}

template <bool kAdd>
[[gnu::always_inline]] inline void Emit(float* outDst, float inValue)
{
    if constexpr (kAdd)
        *outDst += inValue;
    else
        *outDst = inValue;
}

// One channel: sample i at inBytes + i * kStride * kBytes.
template <class F, bool kAdd, unsigned long kStride>
struct ReadChannelLoop {
    [[gnu::always_inline]] static void Run(const Byte* __restrict inBytes, unsigned long inFrames,
                                           float* __restrict outDst)
    {
        ForEach(inFrames,
                [&](unsigned long i) { Emit<kAdd>(outDst + i, F::Read(inBytes + i * kStride * F::kBytes)); });
    }
    static void Narrow(const Byte* inBytes, unsigned long inFrames, float* outDst) { Run(inBytes, inFrames, outDst); }
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, float* outDst)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        if constexpr (kIsInt24<F> && kStride == 1)
            done = Read24MonoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outDst);
#endif
        Run(inBytes + done * F::kBytes, inFrames - done, outDst + done);
    }
};

template <class F, bool kAdd>
struct ReadStereoLoop {
    [[gnu::always_inline]] static void Run(const Byte* __restrict inBytes, unsigned long inFrames,
                                           float* __restrict outLeft, float* __restrict outRight)
    {
        ForEach(inFrames, [&](unsigned long i) {
            const Byte* p = inBytes + i * 2 * F::kBytes;
            Emit<kAdd>(outLeft + i, F::Read(p));
            Emit<kAdd>(outRight + i, F::Read(p + F::kBytes));
        });
    }
    static void Narrow(const Byte* inBytes, unsigned long inFrames, float* outLeft, float* outRight)
    {
        Run(inBytes, inFrames, outLeft, outRight);
    }
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, float* outLeft,
                                         float* outRight)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        if constexpr (kIsInt24<F>)
            done = Read24StereoWide<F::kLittleOrder, kAdd>(inBytes, inFrames, outLeft, outRight);
#endif
        Run(inBytes + done * 2 * F::kBytes, inFrames - done, outLeft + done, outRight + done);
    }
};

template <class F>
struct WriteMonoLoop {
    [[gnu::always_inline]] static void Run(const float* __restrict inSrc, unsigned long inFrames,
                                           Byte* __restrict outBytes)
    {
        ForEach(inFrames, [&](unsigned long i) { F::Write(outBytes + i * F::kBytes, inSrc[i]); });
    }
    static void Narrow(const float* inSrc, unsigned long inFrames, Byte* outBytes) { Run(inSrc, inFrames, outBytes); }
    VELMORA_WIDE_TARGET static void Wide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        done = WriteMonoWide<F>(inSrc, inFrames, outBytes);
#endif
        Run(inSrc + done, inFrames - done, outBytes + done * F::kBytes);
    }
};

template <class F>
struct WriteStereoLoop {
    [[gnu::always_inline]] static void Run(const float* __restrict inLeft, const float* __restrict inRight,
                                           unsigned long inFrames, Byte* __restrict outBytes)
    {
        ForEach(inFrames, [&](unsigned long i) {
            Byte* p = outBytes + i * 2 * F::kBytes;
            F::Write(p, inLeft[i]);
            F::Write(p + F::kBytes, inRight[i]);
        });
    }
    static void Narrow(const float* inLeft, const float* inRight, unsigned long inFrames, Byte* outBytes)
    {
        Run(inLeft, inRight, inFrames, outBytes);
    }
    VELMORA_WIDE_TARGET static void Wide(const float* inLeft, const float* inRight, unsigned long inFrames,
                                         Byte* outBytes)
    {
        unsigned long done = 0;
#ifdef VELMORA_X86_WIDE
        done = WriteStereoWide<F>(inLeft, inRight, inFrames, outBytes);
#endif
        Run(inLeft + done, inRight + done, inFrames - done, outBytes + done * 2 * F::kBytes);
    }
};

// Runs a loop in the form this processor does best.
template <class Loop, class... Args>
inline void Dispatch(Args... inArgs)
{
    if (gHaveWide)
        Loop::Wide(inArgs...);
    else
        Loop::Narrow(inArgs...);
}

template <class F, bool kAdd, unsigned long kStride>
void ReadChannel(const Byte* inBytes, unsigned long inFrames, float* outDst)
{
    Dispatch<ReadChannelLoop<F, kAdd, kStride>>(inBytes, inFrames, outDst);
}

template <class F, bool kAdd>
void ReadStereo(const Byte* inBytes, unsigned long inFrames, float* outLeft, float* outRight)
{
    Dispatch<ReadStereoLoop<F, kAdd>>(inBytes, inFrames, outLeft, outRight);
}

template <class F>
void WriteMono(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    Dispatch<WriteMonoLoop<F>>(inSrc, inFrames, outBytes);
}

template <class F>
void WriteStereo(const float* inLeft, const float* inRight, unsigned long inFrames, Byte* outBytes)
{
    Dispatch<WriteStereoLoop<F>>(inLeft, inRight, inFrames, outBytes);
}

template <class T>
inline void Lower(T inValue, T& ioMin)
{
    ioMin = (inValue < ioMin) ? inValue : ioMin;
}

template <class T>
inline void Raise(T inValue, T& ioMax)
{
    ioMax = (inValue > ioMax) ? inValue : ioMax;
}

// Minimum and maximum of each channel; lowering and raising as in
// SetMinMax, starting from the first frame.
template <class F, unsigned long kChannels>
struct MinMaxLoop {
    using Peak = typename F::PeakType;
    [[gnu::always_inline]] static void Start(const Byte* inBytes, Peak* outMin, Peak* outMax)
    {
        for (unsigned long c = 0; c < kChannels; ++c)
            outMin[c] = outMax[c] = F::Peak(inBytes + c * F::kBytes);
    }
    // Frames [inFrom, inFrames).
    [[gnu::always_inline]] static void Run(const Byte* inBytes, unsigned long inFrom, unsigned long inFrames,
                                           Peak* ioMin, Peak* ioMax)
    {
        for (unsigned long i = inFrom; i < inFrames; ++i)
            for (unsigned long c = 0; c < kChannels; ++c) {
                const Peak v = F::Peak(inBytes + (i * kChannels + c) * F::kBytes);
                Lower(v, ioMin[c]);
                Raise(v, ioMax[c]);
            }
    }
    [[gnu::always_inline]] static void Finish(const Peak* inMin, const Peak* inMax, short* outRecord)
    {
        for (unsigned long c = 0; c < kChannels; ++c) {
            outRecord[2 * c] = F::PeakTo16(inMin[c]);
            outRecord[2 * c + 1] = F::PeakTo16(inMax[c]);
        }
    }
    // inFrames > 0.
    static void Narrow(const Byte* inBytes, unsigned long inFrames, short* outRecord)
    {
        Peak lo[kChannels];
        Peak hi[kChannels];
        Start(inBytes, lo, hi);
        Run(inBytes, 1, inFrames, lo, hi);
        Finish(lo, hi, outRecord);
    }
    VELMORA_WIDE_TARGET static void Wide(const Byte* inBytes, unsigned long inFrames, short* outRecord)
    {
        Peak lo[kChannels];
        Peak hi[kChannels];
        Start(inBytes, lo, hi);
        unsigned long done = 1;
#ifdef VELMORA_X86_WIDE
        done = std::max(done, MinMaxWide<F, kChannels>(inBytes, inFrames, lo, hi));
#endif
        Run(inBytes, done, inFrames, lo, hi);
        Finish(lo, hi, outRecord);
    }
};

// ---- Selection by byte order and add flag ----------------------------------

template <template <bool> class F>
void ReadMonoAs(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian, unsigned char inAdd)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    if (little)
        inAdd ? ReadChannel<F<true>, true, 1>(bytes, inFrames, outDst)
              : ReadChannel<F<true>, false, 1>(bytes, inFrames, outDst);
    else
        inAdd ? ReadChannel<F<false>, true, 1>(bytes, inFrames, outDst)
              : ReadChannel<F<false>, false, 1>(bytes, inFrames, outDst);
}

// Channel inChannel (0 or 1) of two interleaved channels.
template <template <bool> class F>
void ReadOneOfTwoAs(const char* inBytes, unsigned long inChannel, unsigned long inFrames, float* outDst,
                    long inEndian, unsigned char inAdd)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes) + inChannel * F<true>::kBytes;
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    if (little)
        inAdd ? ReadChannel<F<true>, true, 2>(bytes, inFrames, outDst)
              : ReadChannel<F<true>, false, 2>(bytes, inFrames, outDst);
    else
        inAdd ? ReadChannel<F<false>, true, 2>(bytes, inFrames, outDst)
              : ReadChannel<F<false>, false, 2>(bytes, inFrames, outDst);
}

template <template <bool> class F>
void ReadStereoAs(const char* inBytes, unsigned long inFrames, float* outLeft, float* outRight, long inEndian,
                  unsigned char inAdd)
{
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    const bool little = inEndian == CXDataUtilities::kLittleEndian;
    if (little)
        inAdd ? ReadStereo<F<true>, true>(bytes, inFrames, outLeft, outRight)
              : ReadStereo<F<true>, false>(bytes, inFrames, outLeft, outRight);
    else
        inAdd ? ReadStereo<F<false>, true>(bytes, inFrames, outLeft, outRight)
              : ReadStereo<F<false>, false>(bytes, inFrames, outLeft, outRight);
}

template <template <bool> class F>
void WriteMonoAs(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    auto* bytes = reinterpret_cast<Byte*>(outBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        WriteMono<F<true>>(inSrc, inFrames, bytes);
    else
        WriteMono<F<false>>(inSrc, inFrames, bytes);
}

template <template <bool> class F>
void WriteStereoAs(const float* inLeft, const float* inRight, unsigned long inFrames, char* outBytes, long inEndian)
{
    auto* bytes = reinterpret_cast<Byte*>(outBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        WriteStereo<F<true>>(inLeft, inRight, inFrames, bytes);
    else
        WriteStereo<F<false>>(inLeft, inRight, inFrames, bytes);
}

template <template <bool> class F>
void MinMaxMonoAs(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    if (inFrames == 0)
        return;
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        Dispatch<MinMaxLoop<F<true>, 1>>(bytes, inFrames, outRecord);
    else
        Dispatch<MinMaxLoop<F<false>, 1>>(bytes, inFrames, outRecord);
}

template <template <bool> class F>
void MinMaxStereoAs(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    if (inFrames == 0)
        return;
    const auto* bytes = reinterpret_cast<const Byte*>(inBytes);
    if (inEndian == CXDataUtilities::kLittleEndian)
        Dispatch<MinMaxLoop<F<true>, 2>>(bytes, inFrames, outRecord);
    else
        Dispatch<MinMaxLoop<F<false>, 2>>(bytes, inFrames, outRecord);
}

} // namespace

// ---- Dispatchers --------------------------------------------------------------

unsigned long CXDataUtilities::BytesPerSample(long inFormat)
{
    switch (inFormat) {
    case kFormatInt8: return 1;
    case kFormatInt16: return 2;
    case kFormatInt24: return 3;
    case kFormatInt32:
    case kFormatFloat32: return 4;
    default: return 0;
    }
}

void CXDataUtilities::GetData(const char* inBytes, unsigned long inChannels, unsigned long inFrames,
                              float** outBuffers, unsigned long inOffset, long inFormat, long inEndian,
                              unsigned char inAdd)
{
    if (inBytes == nullptr || outBuffers == nullptr || inFrames == 0)
        return;
    if (inChannels == 1) {
        float* dst = outBuffers[0];
        if (dst == nullptr)
            return;
        dst += inOffset;
        switch (inFormat) {
        case kFormatInt8: Int8ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt16: Int16ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt24: Int24ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatInt32: Int32ToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        case kFormatFloat32: FloatToFloat(inBytes, inFrames, dst, inEndian, inAdd); break;
        default: break;
        }
        return;
    }
    float* left = outBuffers[0];
    float* right = outBuffers[1];
    if (left == nullptr || right == nullptr)
        return;
    left += inOffset;
    right += inOffset;
    switch (inFormat) {
    case kFormatInt8: Int8Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt16: Int16Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt24: Int24Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatInt32: Int32Interleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    case kFormatFloat32: FloatInterleaved2ToFloat(inBytes, inFrames, left, right, inEndian, inAdd); break;
    default: break;
    }
}

void CXDataUtilities::GetChannelData(const char* inBytes, unsigned long inFileChannels, unsigned long inChannel,
                                     unsigned long inFrames, float* outBuffer, long inFormat, long inEndian,
                                     unsigned char inAdd)
{
    if (inBytes == nullptr || outBuffer == nullptr || inFrames == 0)
        return;
    if (inFileChannels == 1) {
        float* buffers[1] = {outBuffer};
        GetData(inBytes, 1, inFrames, buffers, 0, inFormat, inEndian, inAdd);
        return;
    }
    const unsigned long channel = (inChannel == 1) ? 1 : 0;
    switch (inFormat) {
    case kFormatInt8: ReadOneOfTwoAs<Int8>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt16: ReadOneOfTwoAs<Int16>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt24: ReadOneOfTwoAs<Int24>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatInt32: ReadOneOfTwoAs<Int32>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    case kFormatFloat32: ReadOneOfTwoAs<Float32>(inBytes, channel, inFrames, outBuffer, inEndian, inAdd); break;
    default: break;
    }
}

void CXDataUtilities::PutData(const float* const* inBuffers, unsigned long inChannels, unsigned long inFrames,
                              unsigned long inOffset, char* outBytes, long inFormat, long inEndian)
{
    if (inBuffers == nullptr || outBytes == nullptr || inFrames == 0)
        return;
    if (inChannels == 1) {
        const float* src = inBuffers[0];
        if (src == nullptr)
            return;
        src += inOffset;
        switch (inFormat) {
        case kFormatInt8: FloatToInt8(src, inFrames, outBytes, inEndian); break;
        case kFormatInt16: FloatToInt16(src, inFrames, outBytes, inEndian); break;
        case kFormatInt24: FloatToInt24(src, inFrames, outBytes, inEndian); break;
        case kFormatInt32: FloatToInt32(src, inFrames, outBytes, inEndian); break;
        case kFormatFloat32: FloatFromFloat(src, inFrames, outBytes, inEndian); break;
        default: break;
        }
        return;
    }
    const float* left = inBuffers[0];
    const float* right = inBuffers[1];
    if (left == nullptr || right == nullptr)
        return;
    left += inOffset;
    right += inOffset;
    switch (inFormat) {
    case kFormatInt8: FloatToInt8Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt16: FloatToInt16Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt24: FloatToInt24Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatInt32: FloatToInt32Interleaved2(left, right, inFrames, outBytes, inEndian); break;
    case kFormatFloat32: FloatInterleaved2FromFloat(left, right, inFrames, outBytes, inEndian); break;
    default: break;
    }
}

void CXDataUtilities::GetMinMaxData(const char* inBytes, unsigned long inFrames, unsigned long inChannels,
                                    short* outRecord, long inFormat, long inEndian)
{
    if (inBytes == nullptr || outRecord == nullptr || inFrames == 0)
        return;
    if (inChannels == 1) {
        switch (inFormat) {
        case kFormatInt8: Int8ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt16: Int16ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt24: Int24ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatInt32: Int32ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        case kFormatFloat32: FloatToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
        default: break;
        }
        return;
    }
    switch (inFormat) {
    case kFormatInt8: Int8Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt16: Int16Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt24: Int24Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatInt32: Int32Interleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    case kFormatFloat32: FloatInterleaved2ToInt16MinMax(inBytes, inFrames, outRecord, inEndian); break;
    default: break;
    }
}

void CXDataUtilities::GetMinMaxData(const short* inRecords, unsigned long inCount, unsigned long inChannels,
                                    short* outRecord)
{
    if (inRecords == nullptr || outRecord == nullptr)
        return;
    if (inChannels == 1)
        Int16MinMax(inRecords, inCount, outRecord);
    else
        Int16MinMaxInterleaved2(inRecords, inCount, outRecord);
}

// ---- Reading ------------------------------------------------------------------

void CXDataUtilities::Int8ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                  unsigned char inAdd)
{
    ReadMonoAs<Int8>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int8Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                              float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int8>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int16ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int16>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int16Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int16>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int24ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int24>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int24Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int24>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::Int32ToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Int32>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::Int32Interleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Int32>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

void CXDataUtilities::FloatToFloat(const char* inBytes, unsigned long inFrames, float* outDst, long inEndian,
                                   unsigned char inAdd)
{
    ReadMonoAs<Float32>(inBytes, inFrames, outDst, inEndian, inAdd);
}

void CXDataUtilities::FloatInterleaved2ToFloat(const char* inBytes, unsigned long inFrames, float* outLeft,
                                               float* outRight, long inEndian, unsigned char inAdd)
{
    ReadStereoAs<Float32>(inBytes, inFrames, outLeft, outRight, inEndian, inAdd);
}

// ---- Writing ------------------------------------------------------------------

void CXDataUtilities::FloatToInt8(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int8>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt8Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                              char* outBytes, long inEndian)
{
    WriteStereoAs<Int8>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt16(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int16>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt16Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int16>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt24(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int24>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt24Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int24>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt32(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Int32>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatToInt32Interleaved2(const float* inLeft, const float* inRight, unsigned long inFrames,
                                               char* outBytes, long inEndian)
{
    WriteStereoAs<Int32>(inLeft, inRight, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatFromFloat(const float* inSrc, unsigned long inFrames, char* outBytes, long inEndian)
{
    WriteMonoAs<Float32>(inSrc, inFrames, outBytes, inEndian);
}

void CXDataUtilities::FloatInterleaved2FromFloat(const float* inLeft, const float* inRight, unsigned long inFrames,
                                                 char* outBytes, long inEndian)
{
    WriteStereoAs<Float32>(inLeft, inRight, inFrames, outBytes, inEndian);
}

// ---- Minimum/maximum ------------------------------------------------------------

void CXDataUtilities::Int8ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord, long inEndian)
{
    MinMaxMonoAs<Int8>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int8Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                    long inEndian)
{
    MinMaxStereoAs<Int8>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int16ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int16>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int16Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int16>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int24ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int24>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int24Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int24>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int32ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Int32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int32Interleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Int32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::FloatToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                         long inEndian)
{
    MinMaxMonoAs<Float32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::FloatInterleaved2ToInt16MinMax(const char* inBytes, unsigned long inFrames, short* outRecord,
                                                     long inEndian)
{
    MinMaxStereoAs<Float32>(inBytes, inFrames, outRecord, inEndian);
}

void CXDataUtilities::Int16MinMax(const short* inRecords, unsigned long inCount, short* outRecord)
{
    if (inCount == 0)
        return;
    short lo = inRecords[0];
    short hi = inRecords[1];
    for (unsigned long i = 1; i < inCount; ++i) {
        Lower(inRecords[2 * i], lo);
        Raise(inRecords[2 * i + 1], hi);
    }
    outRecord[0] = lo;
    outRecord[1] = hi;
}

void CXDataUtilities::Int16MinMaxInterleaved2(const short* inRecords, unsigned long inCount, short* outRecord)
{
    if (inCount == 0)
        return;
    short loL = inRecords[0];
    short hiL = inRecords[1];
    short loR = inRecords[2];
    short hiR = inRecords[3];
    for (unsigned long i = 1; i < inCount; ++i) {
        const short* group = inRecords + 4 * i;
        Lower(group[0], loL);
        Raise(group[1], hiL);
        Lower(group[2], loR);
        Raise(group[3], hiR);
    }
    outRecord[0] = loL;
    outRecord[1] = hiL;
    outRecord[2] = loR;
    outRecord[3] = hiR;
}

// ---- 24-bit helpers -------------------------------------------------------------

std::int32_t CXDataUtilities::Int24BigEndianToInt32(const char* inBytes)
{
    return Load24<false>(reinterpret_cast<const Byte*>(inBytes));
}

std::int32_t CXDataUtilities::Int24LittleEndianToInt32(const char* inBytes)
{
    return Load24<true>(reinterpret_cast<const Byte*>(inBytes));
}

float CXDataUtilities::Int24BigEndianToFloat(const char* inBytes)
{
    return Int24<false>::Read(reinterpret_cast<const Byte*>(inBytes));
}

float CXDataUtilities::Int24LittleEndianToFloat(const char* inBytes)
{
    return Int24<true>::Read(reinterpret_cast<const Byte*>(inBytes));
}

void CXDataUtilities::Int32ToInt24BigEndian(long inValue, char* outBytes)
{
    Store24<false>(reinterpret_cast<Byte*>(outBytes), static_cast<std::int32_t>(inValue));
}

void CXDataUtilities::Int32ToInt24LittleEndian(long inValue, char* outBytes)
{
    Store24<true>(reinterpret_cast<Byte*>(outBytes), static_cast<std::int32_t>(inValue));
}

// ---- SetMinMax --------------------------------------------------------------------

namespace {
template <class T>
inline void SetMinMaxOf(T inValue, T& ioMin, T& ioMax)
{
    if (inValue < ioMin)
        ioMin = inValue;
    else if (inValue > ioMax)
        ioMax = inValue;
}
} // namespace

void CXDataUtilities::SetMinMax(long inValue, long& ioMin, long& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
void CXDataUtilities::SetMinMax(float inValue, float& ioMin, float& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
void CXDataUtilities::SetMinMax(char inValue, char& ioMin, char& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
void CXDataUtilities::SetMinMax(short inValue, short& ioMin, short& ioMax) { SetMinMaxOf(inValue, ioMin, ioMax); }
