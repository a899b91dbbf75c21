#pragma once
// The common part of the preference panes: the pane's standard controls,
// found by the pane's signature and their IDs, wrapped, given their ID as
// command and listened to.

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "CPrefManagerGUI.h"

class CXControlWrapper;
class CXEditNumCntrl;
class QWidget;

class CXPrefPaneGUI : public CPrefManagerGUI {
public:
    ~CXPrefPaneGUI() override;

    CXControlWrapper* GetControl(std::int32_t inID) const;

protected:
    explicit CXPrefPaneGUI(OSType inSignature);
    // Wraps the controls of the IDs under inPane; 'nilP' for a missing one.
    OSStatus WrapControls(QWidget* inPane, std::span<const std::int32_t> inIDs, const char* inFailure);
    // Sets a control's value, when it exists.
    void ShowValue(std::int32_t inID, std::int32_t inValue);
    // Shows a value in a number field (when there is one) without
    // broadcasting it.
    static void ShowNumber(CXEditNumCntrl* inField, std::int32_t inValue);

    OSType mSignature;

private:
    std::map<std::int32_t, std::unique_ptr<CXControlWrapper>> mControls;
};
