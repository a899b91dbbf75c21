/*
 * Turns a mouse drag or an arrow key into messages that carry the distance moved. StartTracking
 * and EndTracking send the first and last messages, and HotSpotAction sends the motion between two
 * points. KeyDown runs the same three in that order, so receivers handle both kinds of input
 * alike. The two axis flags filter the motion and the keys and decide the focus policy, so the
 * code that changes them calls AdjustMouse and AdjustFocus afterwards.
 */
#include "CX_XYController.h"

#include <QPainter>

#include "StatusCodes.h"

CX_XYController::CX_XYController(QWidget* inParent) : CXButton(inParent)
{
    SetMouseTrackingTimeOut(0.05);
    SetSpacePresses(false); // a drag handle: pressing it does nothing
    AdjustMouse();
    AdjustFocus();
}

void CX_XYController::AdjustFocus()
{
    // With TabFocus a mouse press does not take the focus, so dragging the handle leaves it where
    // it was.
    setFocusPolicy(mXEnabled || mYEnabled ? Qt::TabFocus : Qt::NoFocus);
}

OSStatus CX_XYController::Initialize(bool inXEnabled, bool inYEnabled, bool inVisible)
{
    mXEnabled = inXEnabled;
    mYEnabled = inYEnabled;
    mInvisible = !inVisible;
    AdjustMouse();
    AdjustFocus();
    update();
    return kStatusNoErr;
}

OSStatus CX_XYController::SetXEnabled(bool inFlag)
{
    mXEnabled = inFlag;
    AdjustMouse();
    AdjustFocus();
    return kStatusNoErr;
}

OSStatus CX_XYController::SetYEnabled(bool inFlag)
{
    mYEnabled = inFlag;
    AdjustMouse();
    AdjustFocus();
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
    // The mapping is done on whole points, and the fraction lost by rounding is added back. With
    // the handle at (100, 50) in its window, (10.4, 3.0) is rounded to (10, 3), mapped to (110,
    // 53) and ends as (110.4, 53.0).
    return window() != nullptr ? QPointF(mapTo(window(), inLocal.toPoint())) + (inLocal - inLocal.toPoint())
                               : inLocal;
}

void CX_XYController::Draw(QPainter& ioPainter)
{
    if (mInvisible)
        return;
    // The button pictures are used only when both are there; with one missing the disc is drawn
    // instead.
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
    // The inset of 2 on each side leaves the lighter ellipse visible as a ring 2 wide.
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
    // The operands are swapped against the horizontal case because y grows downwards while the
    // motion counts up as positive: going from y 40 to y 37 gives 3.
    if (mYEnabled)
        motion.vertical = static_cast<float>(inPrevious.y() - inPoint.y());
    if (GetValueMessage() == 0 || (motion.horizontal == 0.0f && motion.vertical == 0.0f))
        return kStatusNoErr;
    // The motion is a local variable, so its address is good only until this method returns; a
    // receiver that needs it longer has to copy it.
    return BroadcastMessageToReceiversWErr(GetValueMessage(), &motion);
}

OSStatus CX_XYController::EndTracking(std::int16_t, std::int16_t, std::uint32_t)
{
    SetValue(0, false);
    BroadcastLastMessage();
    return kStatusNoErr;
}

bool CX_XYController::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    // Qt can set the keypad modifier on arrow keys, so it is ignored here; an arrow with Shift,
    // Control or another modifier is not used.
    if ((inModifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (inKey == Qt::Key_Left || inKey == Qt::Key_Right)
        return mXEnabled;
    if (inKey == Qt::Key_Up || inKey == Qt::Key_Down)
        return mYEnabled;
    return false;
}

void CX_XYController::KeyDown(int inKey, bool)
{
    // During a drag the key is dropped, or its first and last messages would land in the middle of
    // those of the drag.
    if (IsTracking())
        return;
    // Window coordinates: y grows downwards.
    const QPointF from(0.0, 0.0);
    QPointF to = from;
    switch (inKey) {
    case Qt::Key_Left:
        to.rx() -= 1.0;
        break;
    case Qt::Key_Right:
        to.rx() += 1.0;
        break;
    case Qt::Key_Up:
        // For the up arrow to.y is -1, which HotSpotAction turns into 0 - (-1) = 1, one point
        // upwards.
        to.ry() -= 1.0;
        break;
    case Qt::Key_Down:
        to.ry() += 1.0;
        break;
    default:
        // Leaving before StartTracking keeps other keys from sending any message.
        return;
    }
    StartTracking(from, 0);
    HotSpotAction(to, from, true, 0);
    EndTracking(1, 1, 0);
}
