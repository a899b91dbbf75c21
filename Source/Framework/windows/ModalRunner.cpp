/*
 * Picks who answers an application-modal dialog: Get gives the cancelling runner while the cancel
 * switch is on, otherwise the installed runner, otherwise the exec one. Sheets go through no
 * runner, so OpenSheet does not look at the switch.
 */
#include "ModalRunner.h"

#include <QApplication>
#include <QDialog>

namespace {
class ExecRunner : public ModalRunner {
public:
    int RunAppModal(QDialog& ioDialog) override
    {
        ioDialog.setWindowModality(Qt::ApplicationModal);
        return ioDialog.exec();
    }
};

class CancellingRunner : public ModalRunner {
public:
    int RunAppModal(QDialog& ioDialog) override
    {
        // The dialog is not shown here, yet reject still sets its result and emits its signals.
        ioDialog.reject();
        return QDialog::Rejected;
    }
};

ExecRunner sExecRunner;
CancellingRunner sCancellingRunner;
ModalRunner* sRunner = nullptr;
bool sCancelAll = false;
} // namespace

ModalRunner& ModalRunner::Get()
{
    if (sCancelAll)
        return sCancellingRunner;
    return sRunner != nullptr ? *sRunner : sExecRunner;
}

ModalRunner& ModalRunner::Cancelling()
{
    return sCancellingRunner;
}

void ModalRunner::SetCancelAll(bool inCancel)
{
    // Set before the loop, so a dialog asked for through Get while others close is cancelled too.
    sCancelAll = inCancel;
    if (!inCancel)
        return;
    // Innermost first; a window that refuses to close ends the loop.
    QWidget* previous = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // The same widget twice running means it stayed open; going on would loop for ever.
        if (modal == previous)
            break;
        previous = modal;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

bool ModalRunner::IsCancellingAll()
{
    return sCancelAll;
}

void ModalRunner::Set(ModalRunner* inRunner)
{
    sRunner = inRunner;
}

void ModalRunner::OpenSheet(QDialog& ioDialog)
{
    ioDialog.setWindowModality(Qt::WindowModal);
    ioDialog.open();
}
