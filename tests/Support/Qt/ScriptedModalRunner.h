#pragma once
// A modal runner that lets a test act on an application-modal dialog while
// it "runs": the dialog is shown, the action clicks or types in it, and the
// dialog's result is the answer. Installed for the runner's lifetime.

#include <functional>

#include <QDialog>

#include "ModalRunner.h"

class ScriptedModalRunner : public ModalRunner {
public:
    std::function<void(QDialog&)> mAction;
    int mRuns = 0;
    ScriptedModalRunner() { ModalRunner::Set(this); }
    ~ScriptedModalRunner() override { ModalRunner::Set(nullptr); }
    ScriptedModalRunner(const ScriptedModalRunner&) = delete;
    ScriptedModalRunner& operator=(const ScriptedModalRunner&) = delete;
    int RunAppModal(QDialog& ioDialog) override
    {
        ++mRuns;
        ioDialog.show();
        if (mAction)
            mAction(ioDialog);
        return ioDialog.result();
    }
};
