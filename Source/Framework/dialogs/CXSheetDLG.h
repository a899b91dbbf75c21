#pragma once
// A sheet on a document window: window-modal on its parent, opened without a
// nested loop. While shown it locks its owner's commands, so the owner's
// menus and keys are disabled. OK asks DoCollectDLGValues first and stays
// open on a non-zero answer; OK and Cancel then hide the sheet, hand the OK
// or Cancel command (when not 0) with its parameter to the owner's
// ObeyCommand and destroy the sheet once the event loop runs again. The
// owner makes the sheet with new and never deletes it.

#include <cstdint>
#include <string>

#include <QPointer>

#include "CXAlert.h" // ObeyCommandStruct
#include "CXDialogWindow.h"

class CCommandHandler;


class CXSheetDLG : public CXDialogWindow {
public:
    CXSheetDLG(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow,
               CCommandHandler* inOwner);
    // Hides the sheet (unlocking the owner).
    ~CXSheetDLG() override;

    QWidget* GetSheetParent() const { return mSheetParent; }
    // Hides the sheet when visible and hangs it on another window (or none).
    virtual OSStatus SetSheetParent(QWidget* inParentWindow);
    virtual OSStatus FinishCreate() { return 0; }
    std::uint8_t GetResult() const { return mResult; }
    // 'nilP' for null (the command stays).
    virtual OSStatus SetOKCmd(const ObeyCommandStruct* inCommand);
    virtual OSStatus SetCancelCmd(const ObeyCommandStruct* inCommand);
    virtual OSStatus DoClose();
    virtual OSStatus DoCollectDLGValues() { return 0; }

    // Without a parent window nothing shows and nothing is locked.
    virtual void Show();
    virtual void Hide();
    bool HandleCommand(std::int32_t inCommand) override;

private:
    QPointer<QWidget> mSheetParent;
    CCommandHandler* mOwner;
    ObeyCommandStruct mOKCommand;
    ObeyCommandStruct mCancelCommand;
    std::uint8_t mResult = 0;
    bool mClosing = false;
};
