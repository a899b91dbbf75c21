#pragma once
// The audio device settings dialog: an application-modal dialog around the
// device settings view. Every choice goes to the driver at once; OK and
// Cancel only close it. While it runs, the driver's own tick waits, and the
// view follows device changes on the application tick.

#include <cstdint>
#include <memory>

#include "CXDialog.h"

class CCoreAudioDriver;
class CXCoreAudioDriverGUI;

class CXCoreAudioDriverDLG : public CXDialog {
public:
    CXCoreAudioDriverDLG();
    ~CXCoreAudioDriverDLG() override;

    // The OK and Cancel titles, the view ('acdG' 1000, 'nilP' without it)
    // and the title.
    OSStatus FinishCreate() override;
    CXCoreAudioDriverGUI* GetDriverGUI() const { return mDriverGUI.get(); }

    // Runs the dialog on the driver to its end ('nilP' without a driver);
    // answers 1 once the dialog ran.
    static OSStatus ExecuteDialog(CCoreAudioDriver* inDriver);

private:
    std::unique_ptr<CXCoreAudioDriverGUI> mDriverGUI;
};
