#pragma once
// The application-modal routing dialog of an input or output manager: one
// selector bound to the manager. Every choice reaches the manager at once;
// OK (1) and Cancel (0) only end the dialog, and the caller decides what the
// result means.

#include <cstdint>
#include <memory>
#include <string>

#include "CXDialog.h"

class CAudioIOManagerGUI;
class CManager;

class CXAudioIOMgrDLG : public CXDialog {
public:
    ~CXAudioIOMgrDLG() override;

    // The OK and Cancel titles, then the selector on the window's content.
    OSStatus FinishCreate() override;
    // FinishCreate, then binds the selector to the manager ('nilP' without).
    OSStatus Initialize(CManager* inManager);
    CAudioIOManagerGUI* GetSelector() const { return mSelector.get(); }

protected:
    CXAudioIOMgrDLG(const std::string& inWindowName, std::unique_ptr<CAudioIOManagerGUI> inSelector,
                    const char* inName);
    // Runs a made dialog on the manager: the result, 0 after a failure.
    static std::uint8_t Execute(CXAudioIOMgrDLG& ioDialog, CManager* inManager);

private:
    std::unique_ptr<CAudioIOManagerGUI> mSelector;
    const char* mName;
};
