/*
 * Adds repetition to a button: StartTracking fixes the time after which repeats may go out, and
 * HotSpotAction compares the clock with it at each tracking step and broadcasts the press message.
 * The inherited handling runs in either case.
 */
#include "CXPressButton.h"

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

OSStatus CXPressButtonPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, TypeCode("pBtn"), CXButtonPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("D001"), mPressMessage)
        .Status();
}

void CXPressButtonPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXButtonPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("D001"), mPressMessage);
}

CXPressButton::CXPressButton(QWidget* inParent) : CXButton(inParent)
{
    SetMouseTrackingTimeOut(0.05);
}

OSStatus CXPressButton::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXButton::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    if (const auto message = inParams.GetLong(TypeCode("D001")))
        SetPressMessage(*message);
    return kStatusNoErr;
}

void CXPressButton::BroadcastPressMessage()
{
    if (mPressMessage == 0)
        return;
    // Receivers get a pointer to this local copy, which is valid only until the method returns.
    std::int32_t value = GetValue();
    BroadcastMessageToReceivers(mPressMessage, &value);
}

OSStatus CXPressButton::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    // With the default delay a press at 10.0 s repeats from the first step later than 10.5 s. A
    // SetTrackDelay during the hold takes effect at the next press.
    mRepeatStart = GetCurrentEventTime() + mRepeatDelay;
    return CXButton::StartTracking(inPoint, inModifiers);
}

OSStatus CXPressButton::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool inStillInPart,
                                      std::uint32_t inModifiers)
{
    if (HitTest(inPoint) > 0 && GetCurrentEventTime() > mRepeatStart)
        BroadcastPressMessage();
    return CXButton::HotSpotAction(inPoint, inPrevious, inStillInPart, inModifiers);
}
