/*
 * Runs a two-state button on the tracking steps of CXControl: the value is 1 while the button is
 * held down and 0 otherwise, and Draw picks the picture from that value. Settings travel from the
 * placeholder into CXButtonPrms, then into a ParamBag, and Initialize takes them out again, under
 * the same tags at each stage. During a press StartTracking, HotSpotAction and EndTracking change
 * the value and send the messages; a message number of 0 sends nothing.
 */
#include "CXButton.h"

#include <QPainter>

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("cBtn");
}

OSStatus CXButtonPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("C003"), mFirstMessage)
        .Long(TypeCode("C005"), mLastMessage)
        .Text(TypeCode("C002"), mDownImage)
        .Text(TypeCode("C001"), mUpImage)
        .Text(TypeCode("C006"), mIconImage)
        .Long(TypeCode("C004"), mImageKind)
        .Status();
}

// The bag is keyed by the tag alone, without the creator, so a tag set here must differ from the
// tags the base class puts in the same bag.
void CXButtonPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("C003"), mFirstMessage);
    ioParams.SetLong(TypeCode("C005"), mLastMessage);
    ioParams.SetPStr(TypeCode("C002"), mDownImage);
    ioParams.SetPStr(TypeCode("C001"), mUpImage);
    ioParams.SetPStr(TypeCode("C006"), mIconImage);
    ioParams.SetLong(TypeCode("C004"), mImageKind);
}

CXButton::CXButton(QWidget* inParent) : CXControl(inParent)
{
    SetSpacePresses(true);
    SetMinimum(0);
    SetMaximum(1);
}

OSStatus CXButton::Initialize(const ParamBag& inParams)
{
    OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto down = inParams.GetPStr(TypeCode("C002"));
    const auto up = inParams.GetPStr(TypeCode("C001"));
    const auto kind = inParams.GetLong(TypeCode("C004"));
    if (down && up && kind)
        SetGraphics(*down, *up, *kind); // creation goes on with whatever loaded
    if (const auto first = inParams.GetLong(TypeCode("C003")))
        SetFirstMessage(*first);
    if (const auto last = inParams.GetLong(TypeCode("C005")))
        SetLastMessage(*last);
    if (const auto icon = inParams.GetPStr(TypeCode("C006")); icon && kind)
        SetIconGraphic(*icon, *kind);
    // Set after the base's Initialize, so the range is 0 to 1 whatever that call did. SetValue
    // clamps to this range, and with a maximum of 0 SetPressed(true) would have no effect.
    SetMinimum(0);
    SetMaximum(1);
    SetValue(0, false);
    return kStatusNoErr;
}

OSStatus CXButton::SetGraphics(const std::string& inDownName, const std::string& inUpName, std::int32_t inKind)
{
    const OSStatus status = LoadImagePair(inDownName, inUpName, inKind, mDownImage, mUpImage);
    update();
    return status;
}

OSStatus CXButton::SetIconGraphic(const std::string& inName, std::int32_t inKind)
{
    // An empty name keeps the present icon and counts as success.
    if (inName.empty())
        return kStatusNoErr;
    // Cleared before loading, so a failed load can't leave the old icon on the button.
    mIconImage = QImage();
    const OSStatus status = LoadCGImageFromMainBundle(inName, mIconImage, inKind);
    update();
    return status;
}

void CXButton::BroadcastFirstMessage()
{
    if (mFirstMessage == 0)
        return;
    // Receivers get a pointer to this local copy, which is valid only during the broadcast.
    std::int32_t value = GetValue();
    BroadcastMessageToReceivers(mFirstMessage, &value);
}

void CXButton::BroadcastLastMessage()
{
    if (mLastMessage == 0)
        return;
    std::int32_t value = GetValue();
    BroadcastMessageToReceivers(mLastMessage, &value);
}

void CXButton::Draw(QPainter& ioPainter)
{
    const QImage& state = GetValue() > 0 ? mDownImage : mUpImage;
    if (!state.isNull())
        ioPainter.drawImage(QRectF(rect()), state);
    if (!mIconImage.isNull())
        ioPainter.drawImage(QRectF(rect()), mIconImage);
    DrawText(ioPainter);
}

OSStatus CXButton::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    // The value goes to 1 before the broadcast, so the first message carries 1.
    SetPressed(true);
    BroadcastFirstMessage();
    return HotSpotAction(inPoint, inPoint, true, inModifiers);
}

OSStatus CXButton::HotSpotAction(const QPointF& inPoint, const QPointF&, bool inStillInPart, std::uint32_t)
{
    // Dragging out of the pressed part gives 0 and dragging back in gives 1 again, so the picture
    // follows the mouse.
    std::int32_t value = GetValue();
    if (inStillInPart)
        value = HitTest(inPoint) > 0 ? 1 : 0;
    else
        value = 0;
    if (value != GetValue())
        SetValue(value, false);
    return kStatusNoErr;
}

OSStatus CXButton::EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t)
{
    // The button is already up when the receivers run, so the message brings its own 1 instead of
    // the current value.
    SetValue(0, false);
    if (inFinalPart == inStartPart && GetValueMessage() != 0) {
        std::int32_t pressed = 1;
        BroadcastMessageToReceivers(GetValueMessage(), &pressed);
    }
    return kStatusNoErr;
}
