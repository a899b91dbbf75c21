/*
 * Runs a dialog modally and answers how it ended. RunModal stays in the modal runner while
 * HandleCommand takes the commands of the buttons; OK and Cancel lead to EndModal, which records
 * the result and finishes the host. RunModal then hides the host and returns the recorded result.
 */
#include "CXDialog.h"

#include <QAbstractButton>
#include <QDialog>

#include "CResourceUtilities.h"
#include "CXString.h"
#include "ModalRunner.h"

CXDialog::CXDialog(const std::string& inWindowName, const std::string& inFileName, QWidget* inParentWindow)
    : CXDialogWindow(inWindowName, inFileName, inParentWindow)
{
}

OSStatus CXDialog::FinishCreate()
{
    struct Title {
        ControlID id;
        const char* key;
        const char* fallback;
    };
    for (const Title& title : {Title{kDialogOKButtonID, "OK", "Ok"}, Title{kDialogCancelButtonID, "Cancel", "Cancel"}}) {
        auto* button = dynamic_cast<QAbstractButton*>(FindControlByID(title.id));
        if (button == nullptr)
            continue;
        CXString text;
        const bool found = CResourceUtilities::GetStringByID("Localizable", title.key, &text) == 0;
        button->setText(QString::fromStdString(found ? text.GetUTF8() : std::string(title.fallback)));
    }
    return 0;
}

bool CXDialog::HandleCommand(std::int32_t inCommand)
{
    if (inCommand == kCmdDialogOK) {
        // When the values are refused the dialog stays open, but the command still counts as
        // handled.
        if (DoCollectDLGValues() == 0)
            EndModal(1);
        return true;
    }
    if (inCommand == kCmdDialogCancel) {
        EndModal(0);
        return true;
    }
    return CXDialogWindow::HandleCommand(inCommand);
}

void CXDialog::EndModal(std::uint8_t inResult)
{
    // The result is stored first, because finishing the host lets RunModal go on and read it.
    mResult = inResult;
    if (GetHost() != nullptr)
        GetHost()->done(inResult);
}

std::uint8_t CXDialog::RunModal()
{
    if (GetHost() == nullptr)
        return 0;
    ModalRunner::Get().RunAppModal(*GetHost());
    GetHost()->hide();
    return mResult;
}
