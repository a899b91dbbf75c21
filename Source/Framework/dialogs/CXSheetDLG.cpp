/*
 * Shows a dialog window as a sheet on a parent window and reports the outcome to its owner as a
 * command. Show locks the owner's commands and Hide unlocks them. OK and Cancel set mResult and go
 * through DoClose, which hides the sheet, sends the matching command and has the object deleted,
 * so a sheet must be created with new.
 */
#include "CXSheetDLG.h"

#include <QDialog>

#include "CCommandHandler.h"
#include "ModalRunner.h"
#include "StatusCodes.h"

CXSheetDLG::CXSheetDLG(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow,
                       CCommandHandler* inOwner)
    : CXDialogWindow(inWindowName, inFileName, inParentWindow), mSheetParent(inParentWindow), mOwner(inOwner)
{
}

CXSheetDLG::~CXSheetDLG()
{
    Hide();
}

OSStatus CXSheetDLG::SetSheetParent(QWidget* inParentWindow)
{
    // This comes before the new parent is stored, since Hide does nothing when mSheetParent is
    // null.
    if (GetHost() != nullptr && GetHost()->isVisible())
        Hide();
    mSheetParent = inParentWindow;
    // The flags are passed along because setParent with a parent alone would clear them and turn
    // the host into a plain child widget.
    if (GetHost() != nullptr)
        GetHost()->setParent(inParentWindow, GetHost()->windowFlags());
    return kStatusNoErr;
}

OSStatus CXSheetDLG::SetOKCmd(const ObeyCommandStruct* inCommand)
{
    if (inCommand == nullptr)
        return kErrNilPointer;
    mOKCommand = *inCommand;
    return kStatusNoErr;
}

OSStatus CXSheetDLG::SetCancelCmd(const ObeyCommandStruct* inCommand)
{
    if (inCommand == nullptr)
        return kErrNilPointer;
    mCancelCommand = *inCommand;
    return kStatusNoErr;
}

void CXSheetDLG::Show()
{
    if (!mSheetParent || GetHost() == nullptr)
        return;
    ModalRunner::OpenSheet(*GetHost());
    if (mOwner != nullptr)
        mOwner->LockCmds();
}

void CXSheetDLG::Hide()
{
    if (!mSheetParent)
        return;
    if (GetHost() != nullptr)
        GetHost()->hide();
    if (mOwner != nullptr)
        mOwner->UnlockCmds();
}

bool CXSheetDLG::HandleCommand(std::int32_t inCommand)
{
    if (mClosing && (inCommand == kCmdDialogOK || inCommand == kCmdDialogCancel))
        return true; // closing already: a second click changes nothing
    if (inCommand == kCmdDialogCancel) {
        mResult = 0;
        DoClose();
        return true;
    }
    if (inCommand == kCmdDialogOK) {
        if (DoCollectDLGValues() == 0) {
            mResult = 1;
            DoClose();
        }
        return true;
    }
    return CXDialogWindow::HandleCommand(inCommand);
}

OSStatus CXSheetDLG::DoClose()
{
    // The object lives on until its deferred deletion, so the flag goes up before anything else; a
    // second OK would otherwise send the command again.
    mClosing = true;
    // Hiding first unlocks the owner's commands before it is asked to obey one.
    Hide();
    if (mOwner != nullptr) {
        const ObeyCommandStruct* command = mResult == 1 ? &mOKCommand : mResult == 0 ? &mCancelCommand : nullptr;
        if (command != nullptr && command->command != 0)
            mOwner->ObeyCommand(command->command, command->param);
    }
    // Deletion waits for the event loop, because a button inside this window may still be in the
    // middle of its click signal.
    deleteLater();
    return kStatusNoErr;
}
