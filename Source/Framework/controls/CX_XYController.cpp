#include "CX_XYController.h"

#include <QPainter>

#include "StatusCodes.h"

CX_XYController::CX_XYController(QWidget* inParent) : CXButton(inParent)
{
    SetMouseTrackingTimeOut(0.05);
    SetSpacePresses(false); // a drag handle: pressing it does nothing
    AdjustMouse();
}

OSStatus CX_XYController::Initialize(bool inXEnabled, bool inYEnabled, bool inVisible)
{
    mXEnabled = inXEnabled;
    mYEnabled = inYEnabled;
    mInvisible = !inVisible;
    AdjustMouse();
    update();
    return kStatusNoErr;
}

OSStatus CX_XYController::SetXEnabled(bool inFlag)
{
    mXEnabled = inFlag;
    AdjustMouse();
    return kStatusNoErr;
}

OSStatus CX_XYController::SetYEnabled(bool inFlag)
{
    mYEnabled = inFlag;
    AdjustMouse();
    return kStatusNoErr;
}

OSStatus CX_XYController::MakeItInvisible(bool inFlag)
{
    mInvisible = inFlag;
    update();
    return kStatusNoErr;
}

OSStatus CX_XYController::AdjustMouse()
{
    if (mXEnabled || mYEnabled)
        setCursor(Qt::PointingHandCursor);
    return kStatusNoErr;
}

QPointF CX_XYController::TrackingPoint(const QPointF& inLocal) const
{
    return window() != nullptr ? QPointF(mapTo(window(), inLocal.toPoint())) + (inLocal - inLocal.toPoint())
                               : inLocal;
}

void CX_XYController::Draw(QPainter& ioPainter)
{
    if (mInvisible)
        return;
    if (!mDownImage.isNull() && !mUpImage.isNull()) {
        CXButton::Draw(ioPainter);
        return;
    }
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, true);
    ioPainter.setPen(Qt::NoPen);
    const QRectF bounds = rect();
    ioPainter.setBrush(QColor::fromRgba64(0xBB00, 0xBB00, 0xBB00));
    ioPainter.drawEllipse(bounds);
    ioPainter.setBrush(QColor::fromRgba64(0x3300, 0x3300, 0x3300));
    ioPainter.drawEllipse(bounds.adjusted(2.0, 2.0, -2.0, -2.0));
    ioPainter.restore();
}

OSStatus CX_XYController::StartTracking(const QPointF&, std::uint32_t)
{
    SetPressed(true);
    BroadcastFirstMessage();
    return kStatusNoErr;
}

OSStatus CX_XYController::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool, std::uint32_t)
{
    XYMotion motion;
    if (mXEnabled)
        motion.horizontal = static_cast<float>(inPoint.x() - inPrevious.x());
    if (mYEnabled)
        motion.vertical = static_cast<float>(inPrevious.y() - inPoint.y());
    if (GetValueMessage() == 0 || (motion.horizontal == 0.0f && motion.vertical == 0.0f))
        return kStatusNoErr;
    return BroadcastMessageToReceiversWErr(GetValueMessage(), &motion);
}

OSStatus CX_XYController::EndTracking(std::int16_t, std::int16_t, std::uint32_t)
{
    SetValue(0, false);
    BroadcastLastMessage();
    return kStatusNoErr;
}
