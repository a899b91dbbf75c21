#pragma once
// The sustain loop of a sample: start, end and loop type. Held by value inside
// CAudioFilePrms and on the stack by the format headers, the editor, players and
// the sampler transfers; stored through its 10-byte stream layout.

#include <cstdint>

#include "CStreamUser.h"

class CXStream;

// Loop types; every value other than the first three means no loop.
constexpr std::int16_t kLoopForward = 0;
constexpr std::int16_t kLoopAlternate = 1;
constexpr std::int16_t kLoopReverse = 2;
constexpr std::int16_t kLoopNone = 3;

class CAudioLoop : public CStreamUser {
public:
    static constexpr std::uint32_t kStoredSize = 10;

    CAudioLoop() = default;
    CAudioLoop(std::uint32_t inStart, std::uint32_t inEnd, std::int16_t inType);
    CAudioLoop(const CAudioLoop& inOther) = default;
    CAudioLoop& operator=(const CAudioLoop& inOther) = default;
    ~CAudioLoop() override = default;

    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

    // Plain stores without checks.
    virtual void SetLoop(std::uint32_t inStart, std::uint32_t inEnd, std::int16_t inType);
    virtual void SetLoopStart(std::uint32_t inStart) { mStart = inStart; }
    virtual void SetLoopEnd(std::uint32_t inEnd) { mEnd = inEnd; }
    virtual void SetLoopType(std::int16_t inType) { mType = inType; }
    virtual void GetLoop(std::uint32_t* outStart, std::uint32_t* outEnd, std::int16_t* outType) const;
    virtual std::uint32_t GetLoopStart() const { return mStart; }
    virtual std::uint32_t GetLoopEnd() const { return mEnd; }
    // End minus start when the end is after the start, else 0.
    virtual std::uint32_t GetLoopLength() const { return mEnd > mStart ? mEnd - mStart : 0; }
    virtual std::int16_t GetLoopType() const { return mType; }
    // Scales both bounds, each limited to the highest frame; a factor of 1.0
    // changes nothing.
    virtual OSStatus MultiplyDataBy(double inFactor, std::uint32_t inHighestFrame);
    // Shifts both bounds (not below 0); with the length check, a loop left with
    // no length is switched off.
    virtual OSStatus OffsetDataBy(std::int32_t inOffset, std::uint8_t inCheckLength);

    bool operator==(const CAudioLoop& inOther) const
    {
        return mStart == inOther.mStart && mEnd == inOther.mEnd && mType == inOther.mType;
    }

private:
    std::uint32_t mStart = 0;
    std::uint32_t mEnd = 0;
    std::int16_t mType = kLoopNone;
};
