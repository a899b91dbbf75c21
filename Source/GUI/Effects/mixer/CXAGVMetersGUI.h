#pragma once
// CXAGVMetersGUI: the level meters, peak lights and readouts and the two gain
// sliders of one component of a sends mixer strip (the chain's owner or an
// effect slot), built from the strip's gain panel and bound to the
// component's generator: the sliders set its channel gains and show them as
// they are when the strip binds (a loaded chain shows its gains at once),
// the meters follow its levels. While the strip's gain-on button is off the
// generator's gains are 0 and the sliders keep the gains the user set;
// moving a slider then switches the button on again.

#include <functional>

#include "CXAudioGeneratorGainCtrlGUI.h"

class CXAGVMetersGUI : public CXAudioGeneratorGainCtrlGUI {
public:
    // inGainOn answers whether the strip's gain-on button is on; inSwitchOn
    // switches it on without telling anybody.
    CXAGVMetersGUI(std::function<bool()> inGainOn, std::function<void()> inSwitchOn);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;

private:
    // Sends the gain that the channel's slider shows (0 at the bottom).
    void RestoreChannelGain(std::uint16_t inChannel);

    std::function<bool()> mGainOn;
    std::function<void()> mSwitchOn;
};
