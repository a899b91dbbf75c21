#pragma once
// CXAudioGeneratorDocWnd: the window of a live input, a recorder or a plug-in
// instrument document, made from a window of the interface file
// "AudioInputOutput" (or "Instrument"): the generator's gain sliders and
// meters, the effects button placeholder 'cBtn' 2213 (the document makes the
// button), and for the recorders the Record, Stop and Marker buttons, the
// writing position and OK. OK and the close box first send the document the
// commands set for them; a window that hides on closing then only hides.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CXDocWindow.h"

class CAudioGenerator;
class CXAudioGeneratorGainCtrlGUI;
class QLabel;

class CXAudioGeneratorDocWnd : public CXDocWindow {
public:
    static constexpr const char* kInterfaceFile = "AudioInputOutput";

    CXAudioGeneratorDocWnd(const std::string& inWindowName, const std::string& inFileName,
                           CCommandHandler* inHandler);
    ~CXAudioGeneratorDocWnd() override;

    // Binds the gain views to the generator; 'nilP' without one.
    virtual OSStatus Initialize(CAudioGenerator* inGenerator);
    // Commands sent to the document, in order, on OK and on closing.
    void SetOKCommands(std::vector<std::int32_t> inCommands) { mOKCommands = std::move(inCommands); }
    void SetCloseCommands(std::vector<std::int32_t> inCommands, bool inHideOnly);
    // The recorder's writing position as shown.
    void SetPositionText(const std::string& inText);

    // OK as its button does.
    void DoOK();
    void Close() override;

protected:
    // The content follows the window the user resizes.
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    void Send(const std::vector<std::int32_t>& inCommands);

    std::unique_ptr<CXAudioGeneratorGainCtrlGUI> mGain;
    std::vector<std::int32_t> mOKCommands;
    std::vector<std::int32_t> mCloseCommands;
    bool mHideOnClose = false;
    QLabel* mPosition = nullptr;
};
