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
    // Whether Qt owns the drag once Run returns: QDrag::exec hands it to the
    // platform, which deletes it when the receiver has taken its data (a
    // receiver in another process asks for the data after the drop).
    virtual bool TakesOverDrag() const { return false; }

    static DragRunner& Get();
    // Installs a runner (not owned); null returns to QDrag::exec.
    static void Set(DragRunner* inRunner);
};
