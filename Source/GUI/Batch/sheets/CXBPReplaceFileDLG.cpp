/*
 * Asks what to do about an output file that exists and turns the modal result and the radio
 * buttons into one code. AskForBatch calls ExecuteDialog, which builds the dialog, runs it until
 * HandleCommand ends it, reads the choice and deletes it.
 */
#include "CXBPReplaceFileDLG.h"

#include <QDialog>
#include <QRadioButton>

#include "ModalRunner.h"
#include "StatusCodes.h"

CXBPReplaceFileDLG::CXBPReplaceFileDLG(std::int32_t inCode, const std::string& inName)
    : CXDialogWindow("CXBPReplaceFileDLG", kInterfaceFile, nullptr)
{
    SetDescriptor("\"" + inName + "\" exists");
    // Any code but kReplace preselects the new name, the choice that keeps the existing file.
    if (QRadioButton* choice = GetChoice(inCode == kReplace ? kReplace : kNewName); choice != nullptr)
        choice->setChecked(true);
}

QRadioButton* CXBPReplaceFileDLG::GetChoice(std::int32_t inCode) const
{
    QWidget* group = FindControlByID(TypeCode("ctrW"), 2200);
    if (group == nullptr)
        return nullptr;
    return group->findChild<QRadioButton*>(inCode == kReplace ? "replace_1" : "newname_2");
}

// Closing the window counts as cancelling. Without a host, these commands go to the base class
// too.
bool CXBPReplaceFileDLG::HandleCommand(std::int32_t inCommand)
{
    if (QDialog* host = GetHost(); host != nullptr) {
        if (inCommand == kCmdDialogOK) {
            host->done(QDialog::Accepted);
            return true;
        }
        if (inCommand == kCmdDialogCancel || inCommand == kCmdDialogClose) {
            host->done(QDialog::Rejected);
            return true;
        }
    }
    return CXDialogWindow::HandleCommand(inCommand);
}

OSStatus CXBPReplaceFileDLG::ExecuteDialog(std::int32_t* ioCode, const std::string& inName)
{
    if (ioCode == nullptr)
        return kStatusNilPointer;
    auto* dialog = new CXBPReplaceFileDLG(*ioCode, inName);
    QDialog* host = dialog->GetHost();
    const int result = host != nullptr ? ModalRunner::Get().RunAppModal(*host) : QDialog::Rejected;
    // The buttons must be read before the dialog is deleted. With no host the result is Rejected,
    // so nothing is replaced unasked.
    QRadioButton* replace = dialog->GetChoice(kReplace);
    if (result != QDialog::Accepted)
        *ioCode = kCancelled;
    else
        *ioCode = replace != nullptr && replace->isChecked() ? kReplace : kNewName;
    delete dialog;
    return kStatusNoErr;
}

// On cancel outAnswer is left untouched, so the caller must look at the status first.
OSStatus CXBPReplaceFileDLG::AskForBatch(void*, const std::string& inName, std::int32_t* outAnswer)
{
    std::int32_t code = kNewName;
    ExecuteDialog(&code, inName);
    if (code == kCancelled)
        return kStatusUserCanceled;
    *outAnswer = code;
    return kStatusNoErr;
}
