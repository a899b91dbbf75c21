#pragma once
// The base of every drag that starts in the program: one item whose outline
// is a rectangle, with the flavours a subclass adds (AddFlavors). A view
// that sees a drag start makes the subclass with its widget and the dragged
// thing's rectangle, calls DoDrag and destroys the task afterwards.

#include <QPointer>
#include <QRect>

#include "MacTypes.h"

class CXDragMimeData;
class QDrag;
class QWidget;

class CDragTask {
public:
    // Throws the program's exception when the drag cannot be made (no
    // source widget).
    CDragTask(QWidget* inSource, const QRect& inDragRect);
    virtual ~CDragTask();
    CDragTask(const CDragTask&) = delete;
    CDragTask& operator=(const CDragTask&) = delete;

    // Runs the drag through the drag runner: 0 after a drop, -128 when
    // nobody took it; the arrow cursor is back in either case.
    virtual OSStatus DoDrag();
    // The subclass's flavours; none in the base.
    virtual void AddFlavors(CXDragMimeData& ioData);
    // The outline of the item: 2397 without a drag.
    virtual OSStatus MakeDragRect(QDrag* inDrag, const QRect& inRect);
    virtual OSStatus AddRectDragItem(QDrag* inDrag, const QRect& inRect);

    QDrag* GetDragReference() const { return mDrag; }
    const QRect& GetDragRect() const { return mDragRect; }

protected:
    QRect mDragRect;

private:
    QPointer<QDrag> mDrag;
    QPointer<QWidget> mSource;
    bool mHandedOver = false;
};
