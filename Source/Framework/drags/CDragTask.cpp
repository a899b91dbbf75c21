/*
 * Runs one drag from start to finish. The constructor makes the drag with empty data; DoDrag has
 * the subclass fill in flavours, draws the outline and passes the drag to the current runner. Who
 * deletes the drag depends on that runner, so the destructor checks mHandedOver.
 */
#include "CDragTask.h"

#include <QApplication>
#include <QDrag>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "CAppError.h"
#include "CXDragMimeData.h"
#include "DragRunner.h"
#include "LException.h"
#include "StatusCodes.h"

CDragTask::CDragTask(QWidget* inSource, const QRect& inDragRect) : mDragRect(inDragRect), mSource(inSource)
{
    if (inSource == nullptr)
        throw LException(kStatusParamErr);
    // The source widget is the drag's parent: if the widget dies first, the drag goes with it and
    // mDrag turns null.
    mDrag = new QDrag(inSource);
    mDrag->setMimeData(new CXDragMimeData);
}

CDragTask::~CDragTask()
{
    // A drag that ran through Qt is Qt's to delete: its data may still be
    // asked for after the drop.
    if (!mHandedOver)
        delete mDrag.data();
}

void CDragTask::AddFlavors(CXDragMimeData&) {}

OSStatus CDragTask::MakeDragRect(QDrag* inDrag, const QRect& inRect)
{
    if (inDrag == nullptr)
        return kStatusBadArgument;
    return AddRectDragItem(inDrag, inRect);
}

OSStatus CDragTask::AddRectDragItem(QDrag* inDrag, const QRect& inRect)
{
    if (inDrag == nullptr || inRect.isEmpty())
        return kStatusNoErr;
    // The outline of the dragged rectangle, a grey frame.
    QPixmap outline(inRect.size().boundedTo(QSize(2048, 2048)));
    outline.fill(Qt::transparent);
    QPainter painter(&outline);
    painter.setPen(QColor(0, 0, 0, 160));
    // A one-pixel pen draws one pixel past the rectangle's size, so a 100-wide pixmap needs a
    // 99-wide frame.
    painter.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    painter.end();
    inDrag->setPixmap(outline);
    if (mSource) {
        const QPoint cursor = mSource->mapFromGlobal(QCursor::pos());
        // With the cursor at (130, 60) and the rectangle at (100, 50), the hot spot is (30, 10).
        inDrag->setHotSpot(cursor - inRect.topLeft());
    }
    return kStatusNoErr;
}

OSStatus CDragTask::DoDrag()
{
    if (!mDrag)
        return kStatusBadArgument;
    QApplication::setOverrideCursor(Qt::OpenHandCursor);
    OSStatus status = kStatusNoErr;
    auto* data = dynamic_cast<CXDragMimeData*>(mDrag->mimeData());
    // Flavours must be in place before the runner starts, since receivers choose by them.
    if (data != nullptr)
        AddFlavors(*data);
    status = MakeDragRect(mDrag, mDragRect);
    if (status == kStatusNoErr) {
        DragRunner& runner = DragRunner::Get();
        mHandedOver = runner.TakesOverDrag();
        const Qt::DropAction action = runner.Run(*mDrag);
        status = action == Qt::IgnoreAction ? kStatusUserCanceled : kStatusNoErr;
    }
    QApplication::restoreOverrideCursor();
    if (status != kStatusNoErr && status != kStatusUserCanceled)
        DoErrorDebug("CDragTask::DoDrag failed", status);
    return status;
}
