#pragma once
// The MIDI channel field: a number from 1 to 16, or 17 shown as "ALL" for
// every channel. Its value is the channel code.

#include <cstdint>

#include "CXEditNumCntrl.h"

// A channel code outside 1 to 17.
constexpr OSStatus kStatusBadMidiChannelCode = -18291;

class CXMidiChannelEditCntrl : public CXEditNumCntrl {
public:
    static constexpr const char* kClassName = "CXMidiChannelEditCntrl";
    static constexpr OSType kKind = TypeCode("eCMc");
    static constexpr std::uint16_t kAllChannels = 17;
    using Prms = CXEditNumCntrlPrms;

    explicit CXMidiChannelEditCntrl(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    std::uint16_t GetMidiChannelCode() const { return static_cast<std::uint16_t>(GetValue()); }
    // Codes 1 to 17; others answer kStatusBadMidiChannelCode and change nothing.
    OSStatus SetMidiChannelCode(std::uint16_t inCode);
};
