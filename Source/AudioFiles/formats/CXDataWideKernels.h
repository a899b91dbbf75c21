#pragma once
// The AVX2 kernels of CXDataUtilities's conversions and minimum/maximum
// scans, for the formats of CXDataSampleFormats.h. Each converts whole
// blocks of frames and gives exactly the bytes or values of the portable
// loops, which do the rest. Included by CXDataUtilities.cpp only, which
// runs them where the processor has AVX2.

#include <algorithm>
#include <cstdint>

#include "CXDataSampleFormats.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_X86_WIDE 1
#include <immintrin.h>
#define VELMORA_WIDE_TARGET __attribute__((target("avx2")))
#else
#define VELMORA_WIDE_TARGET
#endif

namespace {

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
// ---- 32-bit float kernels -------------------------------------------------------
// Floats are only moved (their bytes swapped for the other order): stereo
// pairs are split or joined with in-lane shuffles and one cross-lane
// permute, eight frames at a time.

template <bool kLittle>
VELMORA_WIDE_TARGET inline __m256 LoadFloatsWide(const Byte* inP)
{
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inP));
    if constexpr (kLittle != kHostLittle)
        v = _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                                    7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
    return _mm256_castsi256_ps(v);
}

template <bool kLittle>
VELMORA_WIDE_TARGET inline void StoreFloatsWide(Byte* outP, __m256 inValues)
{
    __m256i v = _mm256_castps_si256(inValues);
    if constexpr (kLittle != kHostLittle)
        v = _mm256_shuffle_epi8(v, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                                    7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outP), v);
}

template <bool kAdd>
VELMORA_WIDE_TARGET inline void EmitFloatsWide(float* outDst, __m256 inValues)
{
    if constexpr (kAdd)
        inValues = _mm256_add_ps(_mm256_loadu_ps(outDst), inValues);
    _mm256_storeu_ps(outDst, inValues);
}

template <bool kLittle, bool kAdd>
VELMORA_WIDE_TARGET unsigned long ReadFloatMonoWide(const Byte* inBytes, unsigned long inFrames, float* outDst)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8)
        EmitFloatsWide<kAdd>(outDst + i, LoadFloatsWide<kLittle>(inBytes + 4 * i));
    return i;
}

template <bool kLittle, bool kAdd>
VELMORA_WIDE_TARGET unsigned long ReadFloatStereoWide(const Byte* inBytes, unsigned long inFrames, float* outLeft,
                                                      float* outRight)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        const __m256 a = LoadFloatsWide<kLittle>(inBytes + 8 * i);      // frames 0-3
        const __m256 b = LoadFloatsWide<kLittle>(inBytes + 8 * i + 32); // frames 4-7
        // Per 128-bit lane: left 0,1,4,5 | 2,3,6,7; then the middle 64-bit halves swap.
        const __m256 left = _mm256_shuffle_ps(a, b, 0x88);
        const __m256 right = _mm256_shuffle_ps(a, b, 0xDD);
        EmitFloatsWide<kAdd>(outLeft + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(left), 0xD8)));
        EmitFloatsWide<kAdd>(outRight + i, _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(right), 0xD8)));
    }
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long WriteFloatMonoWide(const float* inSrc, unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8)
        StoreFloatsWide<kLittle>(outBytes + 4 * i, _mm256_loadu_ps(inSrc + i));
    return i;
}

template <bool kLittle>
VELMORA_WIDE_TARGET unsigned long WriteFloatStereoWide(const float* inLeft, const float* inRight,
                                                       unsigned long inFrames, Byte* outBytes)
{
    unsigned long i = 0;
    for (; i + 8 <= inFrames; i += 8) {
        const __m256 l = _mm256_loadu_ps(inLeft + i);
        const __m256 r = _mm256_loadu_ps(inRight + i);
        const __m256 low = _mm256_unpacklo_ps(l, r);  // frames 0,1 | 4,5
        const __m256 high = _mm256_unpackhi_ps(l, r); // frames 2,3 | 6,7
        StoreFloatsWide<kLittle>(outBytes + 8 * i, _mm256_permute2f128_ps(low, high, 0x20));
        StoreFloatsWide<kLittle>(outBytes + 8 * i + 32, _mm256_permute2f128_ps(low, high, 0x31));
    }
    return i;
}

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
        return WriteFloatMonoWide<F::kLittleOrder>(inSrc, inFrames, outBytes);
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
        return WriteFloatStereoWide<F::kLittleOrder>(inLeft, inRight, inFrames, outBytes);
}
#endif

} // namespace
