/*
 * Draws a two-state button and flips its value between 0 and 1 at the end of a click. Four
 * pictures cover the states: the value and mClicking together pick the one Draw paints. Track
 * raises mClicking before the base class handles the press, and EndTracking lowers it. The picture
 * names travel from the placeholder's properties through the parameter bag to Initialize, which
 * loads them.
 */
#include "CXToggleButton.h"

#include <QPainter>

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("tBtn");
}

OSStatus CXToggleButtonPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXButtonPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("D001"), mOnImage)
        .Text(TypeCode("D002"), mOffClickImage)
        .Status();
}

void CXToggleButtonPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXButtonPrms::PrepareInitialize(ioParams);
    // Initialize reads the names back under these same codes, so both places must change together.
    ioParams.SetPStr(TypeCode("D001"), mOnImage);
    ioParams.SetPStr(TypeCode("D002"), mOffClickImage);
}

OSStatus CXToggleButton::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXButton::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto on = inParams.GetPStr(TypeCode("D001"));
    const auto offClick = inParams.GetPStr(TypeCode("D002"));
    const auto kind = inParams.GetLong(TypeCode("C004"));
    // All three values are needed to load the pictures; with one missing the button is still
    // initialised, without its on and off-click pictures.
    if (on && offClick && kind)
        SetClickGraphics(*on, *offClick, *kind);
    return kStatusNoErr;
}

OSStatus CXToggleButton::SetClickGraphics(const std::string& inOnName, const std::string& inOffClickName,
                                          std::int32_t inKind)
{
    // The second picture is tried only when the first has loaded, so the status is that of the
    // first failure.
    OSStatus status = LoadCGImageFromMainBundle(inOnName, mOnImage, inKind);
    if (status == kStatusNoErr)
        status = LoadCGImageFromMainBundle(inOffClickName, mOffClickImage, inKind);
    update();
    return status;
}

void CXToggleButton::Draw(QPainter& ioPainter)
{
    const bool on = GetValue() > 0;
    // A value of 1 shows mOnImage, and mDownImage while clicked; a value of 0 shows mUpImage, and
    // mOffClickImage while clicked.
    const QImage& state = on ? (mClicking ? mDownImage : mOnImage) : (mClicking ? mOffClickImage : mUpImage);
    if (!state.isNull())
        ioPainter.drawImage(QRectF(rect()), state);
    if (!mIconImage.isNull())
        ioPainter.drawImage(QRectF(rect()), mIconImage);
    DrawText(ioPainter);
}

void CXToggleButton::Track(const QPointF& inPoint, int inClickCount)
{
    mClicking = true;
    update();
    CXButton::Track(inPoint, inClickCount);
    // When no tracking is running after the base class returns, the flag is lowered here, or the
    // button would go on showing its clicked picture.
    if (!IsTracking()) {
        mClicking = false;
        update();
    }
}

OSStatus CXToggleButton::StartTracking(const QPointF&, std::uint32_t)
{
    BroadcastFirstMessage();
    update();
    return kStatusNoErr;
}

OSStatus CXToggleButton::HotSpotAction(const QPointF&, const QPointF&, bool inStillInPart, std::uint32_t)
{
    if (inStillInPart)
        update();
    return kStatusNoErr;
}

OSStatus CXToggleButton::EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t)
{
    mClicking = false;
    if (inFinalPart == inStartPart) {
        // The value changes before the message goes out, so a receiver that asks for it gets the
        // new one. A release on another part skips both.
        SetValue(GetValue() == 0 ? 1 : 0, false);
        BroadcastValueMessage();
    }
    update();
    return kStatusNoErr;
}
