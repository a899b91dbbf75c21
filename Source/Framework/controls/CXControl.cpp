#include "CXControl.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QTimer>

#include "KeyModifiers.h"
#include "StatusCodes.h"
#include "Ticks.h"

CXControl::CXControl(QWidget* inParent) : CXScrollableView(inParent), mTimer(new QTimer(this))
{
    mTimer->setInterval(static_cast<int>(std::lround(mTimeOut * 1000.0)));
    QObject::connect(mTimer, &QTimer::timeout, this, [this] { TrackStep(mPoint); });
}

CXControl::~CXControl() = default;

void CXControl::SetValue(std::int32_t inValue, bool inForce)
{
    const std::int32_t value = std::clamp(inValue, GetMinimum(), std::max(GetMinimum(), GetMaximum()));
    if (value == GetValue() && !inForce)
        return;
    CXScrollableView::SetValue(value, inForce);
    update();
}

double CXControl::GetCurrentEventTime()
{
    return static_cast<double>(TickCount()) / 60.0;
}

void CXControl::SetMouseTrackingTimeOut(double inSeconds)
{
    mTimeOut = inSeconds;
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
    if (part <= 0)
        return;
    if (inClickCount == 2 && DoDoubleClick(part) != kStatusNoErr)
        return;
    BeginTracking(TrackingPoint(inPoint));
}

void CXControl::BeginTracking(const QPointF& inPoint)
{
    mStartPart = mCurrentPart = HitTest(inPoint);
    mPoint = inPoint;
    mTracking = true;
    StartTracking(inPoint, CurrentKeyModifiers());
    if (mTracking)
        mTimer->start();
}

void CXControl::TrackStep(const QPointF& inPoint)
{
    if (!mTracking)
        return;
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
    mTimer->stop();
    mTracking = false;
    mPoint = inPoint;
    mCurrentPart = HitTest(inPoint);
    EndTracking(mStartPart, mCurrentPart, CurrentKeyModifiers());
}

void CXControl::mousePressEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton || mTracking)
        return;
    Track(inEvent->position(), 1);
}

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
    FinishTracking(TrackingPoint(inEvent->position()));
}
