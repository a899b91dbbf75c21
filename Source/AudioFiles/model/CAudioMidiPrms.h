#pragma once
// The key and velocity mapping of a sample for samplers: base note, key range
// and velocity range, MIDI values stored without range checks. Held by value
// inside CAudioFilePrms; stored through its 10-byte stream layout.

#include <cstdint>

#include "CStreamUser.h"

class CXStream;

class CAudioMidiPrms : public CStreamUser {
public:
    static constexpr std::uint32_t kStoredSize = 10;

    CAudioMidiPrms() = default;
    CAudioMidiPrms(const CAudioMidiPrms& inOther) = default;
    CAudioMidiPrms& operator=(const CAudioMidiPrms& inOther) = default;
    ~CAudioMidiPrms() override = default;

    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

    bool operator==(const CAudioMidiPrms& inOther) const
    {
        return mBaseNote == inOther.mBaseNote && mLowNote == inOther.mLowNote && mHighNote == inOther.mHighNote &&
               mLowVelocity == inOther.mLowVelocity && mHighVelocity == inOther.mHighVelocity;
    }

    std::uint16_t mBaseNote = 60;
    std::uint16_t mLowNote = 0;
    std::uint16_t mHighNote = 127;
    std::uint16_t mLowVelocity = 0;
    std::uint16_t mHighVelocity = 127;
};
