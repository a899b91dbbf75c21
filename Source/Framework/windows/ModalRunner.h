#pragma once
// Runs application-modal dialogs. The application's runner loops the
// dialog's exec(); tests install a runner that answers at once, since
// nobody can click in a nested event loop there.

#include <functional>

class QDialog;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog until it closes; answers its result code.
    virtual int RunAppModal(QDialog& ioDialog) = 0;

    // The installed runner (the exec() runner when none was installed).
    static ModalRunner& Get();
    // Installs a runner (not owned); null returns to the exec() runner.
    static void Set(ModalRunner* inRunner);
    // A runner that answers every dialog at once as cancelled (a program
    // without a display, where nobody could answer).
    static ModalRunner& Cancelling();
    // While on, every dialog is answered at once as cancelled, whichever
    // runner is installed (a quit is on its way); turning it on closes the
    // modal dialogs that are open as cancelled.
    static void SetCancelAll(bool inCancel);
    static bool IsCancellingAll();
    // Shows a dialog as a sheet: window-modal on its parent, returning at
    // once; the dialog reports through its signals.
    static void OpenSheet(QDialog& ioDialog);
};
