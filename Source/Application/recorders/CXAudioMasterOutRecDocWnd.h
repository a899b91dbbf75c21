#pragma once
// The window of the master-output recorder document: the recorder display,
// the record transport and the recorder's on/off toggle over the meters and
// gain sliders of the interface file. OK asks for the next record file and
// puts the window away; the close box asks for the next file and hides the
// window, which lives as long as the document.

#include <cstdint>
#include <memory>
#include <string>

#include "CXDocWindow.h"

class CAudioMasterOutRec;
class CXAudioGeneratorGainCtrlGUI;
class CXAudioGeneratorRecCtrlGUI;
class CXAudioInputGUI;
class CXAudioRecorderGUI;

class CXAudioMasterOutRecDocWnd : public CXDocWindow {
public:
    static constexpr const char* kWindowName = "CAudioMasterOutRecDoc";
    static constexpr const char* kInterfaceFile = "AudioInputOutput";

    CXAudioMasterOutRecDocWnd(const std::string& inWindowName, const std::string& inFileName,
                              CCommandHandler* inHandler);
    ~CXAudioMasterOutRecDocWnd() override;

    // Builds and binds the views; 'nilP' without a recorder, else the first
    // failing view's status (the views made before it stay).
    virtual OSStatus Initialize(CAudioMasterOutRec* inRecorder);

    bool HandleCommand(std::int32_t inCommand) override;
    void Close() override;

    CXAudioInputGUI* GetOnOffView() const { return mOnOff.get(); }
    CXAudioGeneratorRecCtrlGUI* GetTransport() const { return mTransport.get(); }
    CXAudioRecorderGUI* GetDisplay() const { return mDisplay.get(); }

protected:
    // The content follows the window the user resizes.
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    void Send(std::int32_t inCommand);

    std::unique_ptr<CXAudioInputGUI> mOnOff;
    std::unique_ptr<CXAudioGeneratorRecCtrlGUI> mTransport;
    std::unique_ptr<CXAudioRecorderGUI> mDisplay;
    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
};
