#pragma once
// Runs a drag until the user drops or gives up. The application's runner is
// QDrag::exec (which returns at once on the offscreen platform); tests
// install one that drops where they want.

#include <QtCore/qnamespace.h>

class QDrag;

class DragRunner {
public:
    virtual ~DragRunner() = default;
    // The action the drop took; Qt::IgnoreAction when nobody took it.
    virtual Qt::DropAction Run(QDrag& ioDrag) = 0;

    static DragRunner& Get();
    // Installs a runner (not owned); null returns to QDrag::exec.
    static void Set(DragRunner* inRunner);
};
