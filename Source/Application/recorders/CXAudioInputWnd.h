#pragma once
// CXAudioInputWnd: the window of a live input document: the input's gain
// sliders and meters, the choice of the device input channels that feed it
// ('aimG' 10201 and 10202), its output bus and the effects button
// placeholder. Return sends the document 207, which a live input takes
// without action, and neither closes the window nor reaches the
// application.

#include <memory>

#include "CXAudioGeneratorDocWnd.h"

class CAudioInput;
class CXAudioBusSetterGUI;
class CXAudioInputManagerGUI;

class CXAudioInputWnd : public CXAudioGeneratorDocWnd {
public:
    CXAudioInputWnd(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler);
    ~CXAudioInputWnd() override;

    // Binds the gain views, the channel selector (to the input's manager)
    // and the bus view; 'nilP' without an input or its manager.
    OSStatus Initialize(CAudioGenerator* inGenerator) override;
    bool HandleCommand(std::int32_t inCommand) override;

    CXAudioInputManagerGUI* GetChannelSelector() const { return mChannels.get(); }
    CXAudioBusSetterGUI* GetBusView() const { return mBus.get(); }

private:
    std::unique_ptr<CXAudioInputManagerGUI> mChannels;
    std::unique_ptr<CXAudioBusSetterGUI> mBus;
};
