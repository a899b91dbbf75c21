#pragma once
// The routing selector of an input manager: buttons ('aimG' 10201 and
// 10202) for its left and right channels.

#include "CAudioIOManagerGUI.h"

class CAudioInputManager;

class CXAudioInputManagerGUI : public CAudioIOManagerGUI {
public:
    static constexpr OSType kSignature = TypeCode("aimG");
    static constexpr std::int32_t kFirstButtonID = 10201;

    CXAudioInputManagerGUI();

    OSStatus UpdateInputMenuArray() { return UpdateMenuArray(); }

protected:
    OSStatus GetChannelNames(AudioNameList& outNames) override;
    OSStatus GetRedirection(std::uint32_t inChannel, std::int32_t& outDeviceChannel) const override;
    bool NamesRequired() const override { return true; }

private:
    CAudioInputManager* Manager() const;
};
