#pragma once
// The transport bar of a generator's window (editor, PlayList, off-line
// effects): it finds the buttons of the window's interface file, gives each
// its transport message, shows the cycle state and drives the tune slider
// (0 to 1 is a speed factor of 0 to 2; the centre, 1.0, is normal speed, and
// the slider springs back there on release). The buttons' messages become
// transport commands in the transport view base. Main thread only.

#include <cstdint>

#include "CAudioFilePlayer.h"
#include "CXTransportUserGUI.h"

class CXPictureSlider;
class QWidget;

constexpr std::int32_t kMsgTuneSlider = 10113;

class CXAudioGeneratorPlayCtrlGUI : public CXTransportUserGUI {
public:
    CXAudioGeneratorPlayCtrlGUI() = default;

    // Makes the controls found below inRoot; each is optional. 'nilP' for
    // a null root.
    OSStatus FinishCreate(QWidget* inRoot);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus DoTurnCycleON(std::uint8_t inOn) override;

    CXPictureSlider* GetTuneSlider() const { return mTuneSlider; }
    CXButton* GetButton(std::int32_t inMessage) const;

private:
    CXPictureSlider* mTuneSlider = nullptr;
};
