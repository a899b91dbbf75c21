#pragma once
// The window of an input recorder document: gain sliders and meters, the
// record transport, the recorder display, the live input's on/off toggle,
// the routing of the device's input channels and the output bus selector.
// OK and the close box send the document command 207, which ends the take
// and lets go of the recording; the close box then closes the window with
// its document.

#include <cstdint>
#include <memory>
#include <string>

#include "CXDocWindow.h"

class CAudioInputRecorder;
class CXAudioBusSetterGUI;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioGeneratorRecCtrlGUI;
class CXAudioInputGUI;
class CXAudioInputManagerGUI;
class CXAudioRecorderGUI;

class CXAudioInputRecDocWnd : public CXDocWindow {
public:
    static constexpr const char* kWindowName = "CAudioInputRecorderDoc";
    static constexpr const char* kInterfaceFile = "AudioInputOutput";
    static constexpr std::int32_t kCmdRecorderDone = 207;

    CXAudioInputRecDocWnd(const std::string& inWindowName, const std::string& inFileName, CCommandHandler* inHandler);
    ~CXAudioInputRecDocWnd() override;

    // Builds and binds the views; 'nilP' without a recorder, a live input or
    // its input manager, else the first failing view's status (the views
    // made before it stay).
    virtual OSStatus Initialize(CAudioInputRecorder* inRecorder);

    bool HandleCommand(std::int32_t inCommand) override;
    void Close() override;

    CXAudioGeneratorRecCtrlGUI* GetTransport() const { return mTransport.get(); }
    CXAudioRecorderGUI* GetDisplay() const { return mDisplay.get(); }
    CXAudioInputGUI* GetOnOffView() const { return mOnOff.get(); }
    CXAudioGeneratorGainCtrlGUI* GetGainView() const { return mGain.get(); }
    CXAudioInputManagerGUI* GetRoutingView() const { return mRouting.get(); }
    CXAudioBusSetterGUI* GetBusSelector() const { return mBusSelector.get(); }

protected:
    // The content follows the window the user resizes.
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    std::unique_ptr<CXAudioGeneratorRecCtrlGUI> mTransport;
    std::unique_ptr<CXAudioRecorderGUI> mDisplay;
    std::unique_ptr<CXAudioInputGUI> mOnOff;
    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    std::unique_ptr<CXAudioInputManagerGUI> mRouting;
    std::unique_ptr<CXAudioBusSetterGUI> mBusSelector;
};
