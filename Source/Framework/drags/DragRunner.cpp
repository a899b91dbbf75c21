/*
 * Chooses what executes a drag: a replacement runner if one is set, otherwise Qt's own blocking
 * loop.
 */
#include "DragRunner.h"

#include <QDrag>

namespace {
class ExecDragRunner : public DragRunner {
public:
    Qt::DropAction Run(QDrag& ioDrag) override
    {
        return ioDrag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    bool TakesOverDrag() const override { return true; }
};

ExecDragRunner sExecRunner;
DragRunner* sRunner = nullptr;
} // namespace

DragRunner& DragRunner::Get()
{
    return sRunner != nullptr ? *sRunner : sExecRunner;
}

void DragRunner::Set(DragRunner* inRunner)
{
    // Not owned: it must outlive its use here; null restores the default.
    sRunner = inRunner;
}
