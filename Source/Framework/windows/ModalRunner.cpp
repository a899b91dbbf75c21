#include "ModalRunner.h"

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

ExecRunner sExecRunner;
ModalRunner* sRunner = nullptr;
} // namespace

ModalRunner& ModalRunner::Get()
{
    return sRunner != nullptr ? *sRunner : sExecRunner;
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
