/*
 * Assembles chunked byte images in memory and reads single values back out of them, so a header
 * test can lay out its input and check output at fixed offsets. ChunkBuilder calls chain; a length
 * field holds zero between Begin and End, so the bytes are complete only once each Begin has met
 * its End, innermost chunk first. The free readers take a byte vector and an offset and do no
 * range check. MakePrms creates a parameter record holding one reference, and PrmsHolder gives
 * that reference back when its scope ends.
 */
#pragma once
// Helpers of the format header tests: chunked files built byte by byte in
// memory, and a parameter record made from a few values.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../Foundation/MemoryStream.h"
#include "CAudioFilePrms.h"

using ByteVector = std::vector<std::uint8_t>;

// Appends values in one byte order; chunks get their length written when they
// are closed, and a pad byte after an odd body.
class ChunkBuilder {
public:
    explicit ChunkBuilder(bool inLittleEndian) : mLittle(inLittleEndian) {}

    ChunkBuilder& ID(const char* inID)
    {
        mBytes.insert(mBytes.end(), inID, inID + 4);
        return *this;
    }
    ChunkBuilder& U8(std::uint8_t inValue)
    {
        mBytes.push_back(inValue);
        return *this;
    }
    ChunkBuilder& U16(std::uint16_t inValue) { return Put(inValue, 2); }
    ChunkBuilder& U32(std::uint32_t inValue) { return Put(inValue, 4); }
    // Copies the bytes as they stand; the builder's byte order applies only to numbers written
    // through SetAt.
    ChunkBuilder& Bytes(const void* inBytes, std::size_t inCount)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(inBytes);
        mBytes.insert(mBytes.end(), bytes, bytes + inCount);
        return *this;
    }
    ChunkBuilder& Text(const std::string& inText) { return Bytes(inText.data(), inText.size()); }
    ChunkBuilder& Zeros(std::size_t inCount)
    {
        mBytes.insert(mBytes.end(), inCount, std::uint8_t{0});
        return *this;
    }
    // Starts a chunk; its length is filled in by End (or kept when given).
    ChunkBuilder& Begin(const char* inID)
    {
        ID(inID);
        // Remembers where the length field starts, just past the ID. An offset stays valid when
        // the buffer grows, and stacking the offsets lets chunks nest.
        mOpen.push_back(mBytes.size());
        return U32(0);
    }
    ChunkBuilder& End(bool inPad = true)
    {
        const std::size_t at = mOpen.back();
        mOpen.pop_back();
        // The length leaves out the ID and its own four bytes. With the field at offset 4 and
        // three body bytes the size is 11, so 11 - 4 - 4 = 3; the pad byte then makes the size 12
        // while the stored length stays 3.
        const auto length = static_cast<std::uint32_t>(mBytes.size() - at - 4);
        SetAt(at, length, 4);
        if (inPad && (length & 1) != 0)
            mBytes.push_back(0);
        return *this;
    }
    void SetAt(std::size_t inOffset, std::uint32_t inValue, int inBytes)
    {
        for (int index = 0; index < inBytes; ++index) {
            // For 0x1234 in two bytes the shifts are 0 and 8 in little-endian order, giving 34 12,
            // and 8 and 0 in big-endian order, giving 12 34.
            const int shift = mLittle ? 8 * index : 8 * (inBytes - 1 - index);
            mBytes[inOffset + index] = static_cast<std::uint8_t>(inValue >> shift);
        }
    }
    std::size_t Size() const { return mBytes.size(); }
    const ByteVector& Result() const { return mBytes; }

private:
    ChunkBuilder& Put(std::uint32_t inValue, int inBytes)
    {
        const std::size_t at = mBytes.size();
        mBytes.resize(at + inBytes);
        SetAt(at, inValue, inBytes);
        return *this;
    }

    bool mLittle;
    ByteVector mBytes;
    std::vector<std::size_t> mOpen;
};

inline std::uint32_t BE32(const ByteVector& inBytes, std::size_t inOffset)
{
    return (std::uint32_t{inBytes[inOffset]} << 24) | (std::uint32_t{inBytes[inOffset + 1]} << 16) |
           (std::uint32_t{inBytes[inOffset + 2]} << 8) | inBytes[inOffset + 3];
}
inline std::uint16_t BE16(const ByteVector& inBytes, std::size_t inOffset)
{
    return static_cast<std::uint16_t>((inBytes[inOffset] << 8) | inBytes[inOffset + 1]);
}
inline std::uint32_t LE32(const ByteVector& inBytes, std::size_t inOffset)
{
    return (std::uint32_t{inBytes[inOffset + 3]} << 24) | (std::uint32_t{inBytes[inOffset + 2]} << 16) |
           (std::uint32_t{inBytes[inOffset + 1]} << 8) | inBytes[inOffset];
}
inline std::uint16_t LE16(const ByteVector& inBytes, std::size_t inOffset)
{
    return static_cast<std::uint16_t>((inBytes[inOffset + 1] << 8) | inBytes[inOffset]);
}
inline std::string TextAt(const ByteVector& inBytes, std::size_t inOffset, std::size_t inCount)
{
    return std::string(reinterpret_cast<const char*>(inBytes.data() + inOffset), inCount);
}

// A new parameter record (one reference, the caller's).
inline CAudioFilePrms* MakePrms(std::uint16_t inChannels, std::uint16_t inBits, std::uint32_t inFrames,
                                std::int32_t inByteOrder = kByteOrderBigEndian, std::uint8_t inFloats = 0,
                                float inRate = 44100.0f)
{
    auto* prms = new CAudioFilePrms();
    prms->SetNumOfChannels(inChannels);
    prms->SetBitPerSample(inBits);
    prms->SetNumOfFrames(inFrames);
    prms->SetByteOrder(inByteOrder);
    prms->Set32BitsAreFloats(inFloats);
    prms->SetSamplingFreq(inRate);
    return prms;
}

// Releases a parameter record at the end of a scope.
struct PrmsHolder {
    // Takes over the caller's reference without adding one; the destructor calls through the
    // pointer, so it must not be null.
    explicit PrmsHolder(CAudioFilePrms* inPrms) : prms(inPrms) {}
    ~PrmsHolder() { prms->Release(nullptr); }
    // A copy would release the same reference a second time.
    PrmsHolder(const PrmsHolder&) = delete;
    PrmsHolder& operator=(const PrmsHolder&) = delete;
    CAudioFilePrms* operator->() const { return prms; }
    CAudioFilePrms* get() const { return prms; }
    CAudioFilePrms* prms;
};
