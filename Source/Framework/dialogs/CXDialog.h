#pragma once
// An application-modal dialog with an OK and a Cancel button. Subclasses
// open it through an ExecuteDialog of their own that follows this pattern:
// make the dialog, initialise it with the caller's values (FinishCreate),
// place it, RunModal, read GetResult, copy the values back on 1, destroy it.
// OK first asks DoCollectDLGValues and stays open on a non-zero answer.

#include <cstdint>
#include <string>

#include "CXDialogWindow.h"

class CXDialog : public CXDialogWindow {
public:
    CXDialog(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow = nullptr);

    // Titles the OK and Cancel buttons from the "Localizable" table ("OK",
    // "Cancel"); a missing button is skipped.
    virtual OSStatus FinishCreate();
    std::uint8_t GetResult() const { return mResult; }
    // 0 lets OK close the dialog.
    virtual OSStatus DoCollectDLGValues() { return 0; }

    // 'ok  ' and 'not!' end the modal loop (result 1 and 0).
    bool HandleCommand(std::int32_t inCommand) override;
    // Shows the dialog and runs it through the modal runner until a command
    // ends it; answers the result.
    std::uint8_t RunModal();
    // Ends the modal loop with a result.
    void EndModal(std::uint8_t inResult);

private:
    std::uint8_t mResult = 0;
};
