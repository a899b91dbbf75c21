#pragma once
// The routing selector of an output manager: buttons ('aomG' 10301 and
// 10302) for its left and right channels.

#include "CAudioIOManagerGUI.h"

class CAudioOutputManager;

class CXAudioOutputManagerGUI : public CAudioIOManagerGUI {
public:
    static constexpr OSType kSignature = TypeCode("aomG");
    static constexpr std::int32_t kFirstButtonID = 10301;

    CXAudioOutputManagerGUI();

    OSStatus UpdateOutputMenuArray() { return UpdateMenuArray(); }

protected:
    OSStatus GetChannelNames(AudioNameList& outNames) override;
    OSStatus GetRedirection(std::uint32_t inChannel, std::int32_t& outDeviceChannel) const override;
    bool NamesRequired() const override { return false; }

private:
    CAudioOutputManager* Manager() const;
};
