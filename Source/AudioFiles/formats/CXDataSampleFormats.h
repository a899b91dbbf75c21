/*
 * Converts single stored samples between bytes and float, with one struct per sample format that
 * code can take as a template parameter. The structs share one set of member names, so a loop
 * written for one works for the others. Reading goes from the byte loaders through Peak to a
 * scaled float; writing goes through ToInt, which clips, and then the byte stores. Byte order is a
 * template argument settled at compile time. Nothing here checks lengths: the caller must provide
 * kBytes bytes at each pointer.
 */
#pragma once
// The stored sample formats of CXDataUtilities and their portable
// conversions (bytes <-> float, peaks for the minimum/maximum records): the
// reference that the vector kernels (CXDataWideKernels.h) must match bit for
// bit. Included by CXDataUtilities.cpp only.

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

using Byte = unsigned char;

// Bytes are swapped only when the stored order differs from this.
constexpr bool kHostLittle = std::endian::native == std::endian::little;

// Powers of two, so scaling adds no rounding of its own. The negative end reaches -1.0 exactly,
// while the positive end stays just below: 32767 / 32768 is about 0.99997.
constexpr float kScale8 = 1.0f / 128.0f;
constexpr float kScale16 = 1.0f / 32768.0f;
constexpr float kScale32 = 1.0f / 2147483648.0f;

// ---- Byte order -----------------------------------------------------------

template <bool kLittle>
inline std::uint16_t Load16(const Byte* inP)
{
    std::uint16_t v;
    // Copied rather than read through a cast pointer, because samples may lie at any address,
    // aligned or not.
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
    // The sample's sign bit is already at bit 31, so the cast gives the sign without further
    // extension. The big-endian bytes 80 00 00 give -2147483648, which kScale32 turns into -1.0.
    return static_cast<std::int32_t>(v);
}

template <bool kLittle>
inline void Store24(Byte* outP, std::int32_t inValue)
{
    // Takes the value right-justified, as ToInt<24> gives it, unlike Load24, which returns it
    // shifted up by 8 bits. Passing a loaded value straight back would store the wrong bytes.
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
    // For 16 bits this is 32768: 0.5 becomes 16384, -1.0 becomes -32768, and 1.0 is clipped to
    // 32767.
    constexpr float kFull = static_cast<float>(1ull << (kBits - 1));
    float v = inValue * kFull;
    // Only a NaN differs from itself. It has to go before the clipping, whose comparisons it would
    // pass unchanged.
    v = (v == v) ? v : 0.0f;
    v = (v < -kFull) ? -kFull : v;
    if constexpr (kBits < 32) {
        // Exact for up to 24 bits, since a float holds 8388607 without rounding.
        constexpr float kHigh = kFull - 1.0f;
        v = (v > kHigh) ? kHigh : v;
        return static_cast<std::int32_t>(v);
    } else {
        // 2147483647 is not a float: test against 2^31 and keep the
        // conversion itself in range.
        const bool over = v >= kFull;
        // The conversion runs on 0 when the value is too large, and the result is then replaced by
        // the maximum.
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
    // One byte has no order, so kLittle selects the coding instead: unsigned around 128 when true,
    // signed when false. The byte 0x80 is silence in the first and -128 in the second.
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
        // The offset maps -128..127 onto 0..255.
        outP[0] = kLittle ? Byte(v + 128) : Byte(v);
    }
    // Multiplied rather than shifted: 127 becomes 32512 and -128 becomes -32768, so the result
    // fits 16 bits.
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue * 256); }
};

template <bool kLittle>
struct Int16 {
    static constexpr unsigned long kBytes = 2;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    // The cast to a signed 16-bit type comes before the widening, so 0xFFFF becomes -1 and not
    // 65535.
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
    // The peak is left-justified, so Read scales by 2^31 and PeakTo16 takes the top half:
    // 0x12345600 gives 0x1234.
    static std::int32_t Peak(const Byte* inP) { return Load24<kLittle>(inP); }
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale32; }
    static void Write(Byte* outP, float inValue) { Store24<kLittle>(outP, ToInt<24>(inValue)); }
    // The shift rounds down, not toward zero as ToInt does: a stored -1 stays -1 here, where the
    // float path would give 0.
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue >> 16); }
};

template <bool kLittle>
struct Int32 {
    static constexpr unsigned long kBytes = 4;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = std::int32_t;
    static std::int32_t Peak(const Byte* inP) { return static_cast<std::int32_t>(Load32<kLittle>(inP)); }
    // A float has 24 significant bits, so large values are rounded: 2147483647 reads as 1.0, which
    // Write clips back to 2147483647.
    static float Read(const Byte* inP) { return static_cast<float>(Peak(inP)) * kScale32; }
    static void Write(Byte* outP, float inValue) { Store32<kLittle>(outP, std::uint32_t(ToInt<32>(inValue))); }
    static short PeakTo16(std::int32_t inValue) { return static_cast<short>(inValue >> 16); }
};

template <bool kLittle>
struct Float32 {
    static constexpr unsigned long kBytes = 4;
    static constexpr bool kLittleOrder = kLittle;
    using PeakType = float;
    // The swap is done on the integer form, and only then are the bits taken as a float.
    static float Peak(const Byte* inP) { return std::bit_cast<float>(Load32<kLittle>(inP)); }
    static float Read(const Byte* inP) { return Peak(inP); }
    // Stored without clipping, so values beyond full scale survive; only PeakTo16 limits them.
    static void Write(Byte* outP, float inValue) { Store32<kLittle>(outP, std::bit_cast<std::uint32_t>(inValue)); }
    static short PeakTo16(float inValue) { return FloatTo16(inValue); }
};


template <class F>
constexpr bool kIsInt24 = false;
// True for both byte orders.
template <bool kLittle>
constexpr bool kIsInt24<Int24<kLittle>> = true;

// Bits of an integer format; 0 for floats.
template <class F>
constexpr int kIntBits = 0;
// A new integer format needs its own line here, or it counts as a float format with 0 bits.
template <bool kLittle>
constexpr int kIntBits<Int8<kLittle>> = 8;
template <bool kLittle>
constexpr int kIntBits<Int16<kLittle>> = 16;
template <bool kLittle>
constexpr int kIntBits<Int24<kLittle>> = 24;
template <bool kLittle>
constexpr int kIntBits<Int32<kLittle>> = 32;

} // namespace
