/*
 * Turns Qt's mouse, key and focus events into one tracking sequence for subclasses. Track decides
 * whether a press counts, BeginTracking calls StartTracking, TrackStep calls HotSpotAction for
 * moves and timer ticks, and FinishTracking calls EndTracking once. mTracking guards the sequence:
 * a second press is ignored while it is set, and steps do nothing once it is cleared. A press of
 * Space runs through the same methods with the control's middle as its point.
 */
#include "CXControl.h"

#include <algorithm>
#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "KeyModifiers.h"
#include "StatusCodes.h"
#include "Ticks.h"

// The timer is a child of the control, so Qt deletes it. It repeats, every 100 ms with the default
// of 0.1 s, and each tick runs a step at the last known point.
CXControl::CXControl(QWidget* inParent) : CXScrollableView(inParent), mTimer(new QTimer(this))
{
    mTimer->setInterval(static_cast<int>(std::lround(mTimeOut * 1000.0)));
    QObject::connect(mTimer, &QTimer::timeout, this, [this] { TrackStep(mPoint); });
}

CXControl::~CXControl() = default;

void CXControl::SetValue(std::int32_t inValue, bool inForce)
{
    // std::clamp needs a lower bound no greater than the upper one, hence the inner max: with
    // minimum 5 and maximum 0 the result is 5.
    const std::int32_t value = std::clamp(inValue, GetMinimum(), std::max(GetMinimum(), GetMaximum()));
    // An unchanged value ends here without a redraw unless it is forced.
    if (value == GetValue() && !inForce)
        return;
    CXScrollableView::SetValue(value, inForce);
    update();
}

double CXControl::GetCurrentEventTime()
{
    // 90 ticks give 1.5 seconds.
    return static_cast<double>(TickCount()) / 60.0;
}

void CXControl::SetMouseTrackingTimeOut(double inSeconds)
{
    mTimeOut = inSeconds;
    // At least 1 ms, since a Qt timer with interval 0 fires on every pass of the event loop:
    // 0.0002 s rounds to 0 and becomes 1.
    mTimer->setInterval(std::max(1, static_cast<int>(std::lround(inSeconds * 1000.0))));
}

OSStatus CXControl::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    return HotSpotAction(inPoint, inPoint, true, inModifiers);
}

OSStatus CXControl::HotSpotAction(const QPointF&, const QPointF&, bool, std::uint32_t)
{
    return kStatusNoErr;
}

OSStatus CXControl::EndTracking(std::int16_t, std::int16_t, std::uint32_t)
{
    return kStatusNoErr;
}

OSStatus CXControl::DoDoubleClick(std::int16_t)
{
    if (mDoubleClickMessage != 0)
        BroadcastMessageToReceivers(mDoubleClickMessage, nullptr);
    return kStatusNoErr;
}

void CXControl::Track(const QPointF& inPoint, int inClickCount)
{
    const std::int16_t part = HitTest(inPoint);
    // Part 0 or less means the press hit nothing that can be tracked.
    if (part <= 0)
        return;
    // A nonzero status from DoDoubleClick keeps the second click from being tracked; the base
    // returns no error, so tracking follows the message.
    if (inClickCount == 2 && DoDoubleClick(part) != kStatusNoErr)
        return;
    BeginTracking(TrackingPoint(inPoint));
}

void CXControl::BeginTracking(const QPointF& inPoint)
{
    mStartPart = mCurrentPart = HitTest(inPoint);
    mPoint = inPoint;
    // Set before StartTracking, which may already end the tracking; the timer then must not start.
    mTracking = true;
    StartTracking(inPoint, CurrentKeyModifiers());
    if (mTracking)
        mTimer->start();
}

void CXControl::TrackStep(const QPointF& inPoint)
{
    if (!mTracking)
        return;
    // Kept before mPoint is overwritten. On a timer tick both points are the same.
    const QPointF previous = mPoint;
    mPoint = inPoint;
    const std::int16_t part = HitTest(inPoint);
    if (part != mCurrentPart) {
        mCurrentPart = part;
        update();
    }
    if (HotSpotAction(inPoint, previous, part == mStartPart, CurrentKeyModifiers()) != kStatusNoErr)
        FinishTracking(inPoint);
}

void CXControl::FinishTracking(const QPointF& inPoint)
{
    if (!mTracking)
        return;
    // The timer and the flag are cleared before EndTracking, because that call may open a dialog
    // with its own event loop. No further step can then run, and a nested call returns at the top.
    mTimer->stop();
    mTracking = false;
    mPoint = inPoint;
    mCurrentPart = HitTest(inPoint);
    EndTracking(mStartPart, mCurrentPart, CurrentKeyModifiers());
}

void CXControl::SetSpacePresses(bool inPresses)
{
    mSpacePresses = inPresses;
    setFocusPolicy(inPresses ? Qt::TabFocus : Qt::NoFocus);
}

bool CXControl::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    // The keypad flag is ignored, but Space with Shift or Control is not taken.
    return mSpacePresses && inKey == Qt::Key_Space && (inModifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void CXControl::KeyDown(int inKey, bool inRepeat)
{
    // Key repeats are dropped, so holding Space gives one press.
    if (inKey != Qt::Key_Space || inRepeat || mTracking)
        return;
    const QPointF middle = QRectF(rect()).center();
    Track(middle, 1);
    // Stays false when the middle hit no part or the tracking has already ended, and KeyUp then
    // does nothing.
    mKeyTracking = mTracking;
}

void CXControl::KeyUp(int inKey)
{
    if (inKey != Qt::Key_Space || !mKeyTracking)
        return;
    mKeyTracking = false;
    const QPointF middle = QRectF(rect()).center();
    TrackStep(middle);
    FinishTracking(middle);
}

bool CXControl::ShowsFocus() const
{
    if (hasFocus())
        return true;
    // A control that fills the focused control it lies in (the field of a
    // peak readout) would hide its frame: it shows the frame instead.
    const QWidget* up = parentWidget();
    return up != nullptr && up->hasFocus() && dynamic_cast<const CXControl*>(up) != nullptr &&
           geometry() == up->rect();
}

void CXControl::UpdateFocusFrame()
{
    update();
    // A child control that fills this one draws the frame in its place, as ShowsFocus decides, so
    // it must be redrawn as well.
    for (QWidget* inner : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<CXControl*>(inner) != nullptr)
            inner->update();
}

void CXControl::paintEvent(QPaintEvent* inEvent)
{
    CXScrollableView::paintEvent(inEvent);
    if (!ShowsFocus())
        return;
    // The focus frame: drawn over the control's pictures, in the desktop's
    // selection colour, so that it shows on light and dark controls alike.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole line inside the
    // control.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0), 2.0, 2.0);
}

void CXControl::keyPressEvent(QKeyEvent* inEvent)
{
    if (!UsesKey(inEvent->key(), inEvent->modifiers())) {
        CXScrollableView::keyPressEvent(inEvent); // on to the window
        return;
    }
    KeyDown(inEvent->key(), inEvent->isAutoRepeat());
    inEvent->accept();
}

void CXControl::keyReleaseEvent(QKeyEvent* inEvent)
{
    if (!UsesKey(inEvent->key(), inEvent->modifiers())) {
        CXScrollableView::keyReleaseEvent(inEvent);
        return;
    }
    if (!inEvent->isAutoRepeat())
        KeyUp(inEvent->key());
    inEvent->accept();
}

void CXControl::focusInEvent(QFocusEvent* inEvent)
{
    CXScrollableView::focusInEvent(inEvent);
    UpdateFocusFrame();
}

void CXControl::focusOutEvent(QFocusEvent* inEvent)
{
    // A press of Space that loses the focus before its release is let go
    // outside the control, as a click dragged away: nothing is pressed.
    if (mKeyTracking) {
        // Cleared first, so a later release of Space is ignored.
        mKeyTracking = false;
        FinishTracking(QPointF(-1.0, -1.0));
    }
    CXScrollableView::focusOutEvent(inEvent);
    UpdateFocusFrame();
}

void CXControl::mousePressEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton || mTracking)
        return;
    Track(inEvent->position(), 1);
}

// Qt delivers the second press of a double click as this event instead of a press, so tracking
// must start from here too.
void CXControl::mouseDoubleClickEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton || mTracking)
        return;
    Track(inEvent->position(), 2);
}

void CXControl::mouseMoveEvent(QMouseEvent* inEvent)
{
    if (mTracking) {
        TrackStep(TrackingPoint(inEvent->position()));
        if (mTracking)
            mTimer->start(); // the time-out counts from the last sample
    }
}

void CXControl::mouseReleaseEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton || !mTracking)
        return;
    TrackStep(TrackingPoint(inEvent->position()));
    // Does nothing if the step above already ended the tracking, so EndTracking is not called
    // twice.
    FinishTracking(TrackingPoint(inEvent->position()));
}
