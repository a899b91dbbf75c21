/*
 * Keeps one colour, shows it as a swatch and lets the user change it with a click. The press is
 * tracked by CXControl, with a value of 1 while pushed; EndTracking then runs the dialog through
 * PickColor and hands a confirmed colour to SetSwatchColor. Each change through SetSwatchColor
 * redraws and broadcasts, including the one made by Initialize.
 */
#include "CXColorSwatchControl.h"

#include <algorithm>

#include <QColorDialog>
#include <QPainter>

#include "CGraphicUtilities.h"
#include "ModalRunner.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("cxSW");
// Red, green, blue in this order; the loops and indices below rely on it.
constexpr OSType kTags[3] = {TypeCode("C001"), TypeCode("C002"), TypeCode("C003")};

QColor ToQColor(const RGBColor& inColor)
{
    return QColor::fromRgba64(inColor.red, inColor.green, inColor.blue);
}
} // namespace

OSStatus CXColorSwatchControlPrms::GetProperties(const QObject* inPlaceholder)
{
    // -1 marks a component that was not given, so a negative value in the placeholder counts as
    // missing too.
    std::int32_t parts[3] = {-1, -1, -1};
    PlaceholderProperties properties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder));
    for (int each = 0; each < 3; ++each)
        properties.Long(kTags[each], parts[each]);
    // The colour counts only when all three components are given.
    if (properties.Status() == kStatusNoErr && parts[0] >= 0 && parts[1] >= 0 && parts[2] >= 0) {
        // Values above the 16-bit range are cut to its end: 70000 becomes 65535.
        mRed = static_cast<std::uint16_t>(std::min(parts[0], 65535));
        mGreen = static_cast<std::uint16_t>(std::min(parts[1], 65535));
        mBlue = static_cast<std::uint16_t>(std::min(parts[2], 65535));
    }
    return properties.Status();
}

void CXColorSwatchControlPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    // The bag holds signed shorts, so the upper half of the range travels as negative numbers:
    // 65535 goes in as -1, and the cast back to unsigned in Initialize makes it 65535 again.
    ioParams.SetShort(kTags[0], static_cast<std::int16_t>(mRed));
    ioParams.SetShort(kTags[1], static_cast<std::int16_t>(mGreen));
    ioParams.SetShort(kTags[2], static_cast<std::int16_t>(mBlue));
}

CXColorSwatchControl::CXColorSwatchControl(QWidget* inParent) : CXControl(inParent)
{
    // SetValue clamps to the maximum, so the pushed state needs a maximum of 1.
    SetMaximum(1);
}

OSStatus CXColorSwatchControl::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto red = inParams.GetShort(kTags[0]);
    const auto green = inParams.GetShort(kTags[1]);
    const auto blue = inParams.GetShort(kTags[2]);
    if (red && green && blue)
        SetSwatchColor({static_cast<std::uint16_t>(*red), static_cast<std::uint16_t>(*green),
                        static_cast<std::uint16_t>(*blue)});
    return kStatusNoErr;
}

void CXColorSwatchControl::SetSwatchColor(const RGBColor& inColor)
{
    mColor = inColor;
    update();
    BroadcastValueMessage();
}

OSStatus CXColorSwatchControl::SetDescriptor(const std::string& inText)
{
    mPrompt = ParamBag::CutText(inText);
    return kStatusNoErr;
}

void CXColorSwatchControl::BroadcastValueMessage()
{
    if (GetValueMessage() == 0)
        return;
    // Receivers get a pointer to a copy, so writing through it does not change the swatch. The
    // copy lasts only for the broadcast.
    RGBColor color = mColor;
    BroadcastMessageToReceivers(GetValueMessage(), &color);
}

void CXColorSwatchControl::Draw(QPainter& ioPainter)
{
    ioPainter.save();
    // In a 30 by 20 view the swatch covers 3,3 to 27,17 and its shadow 6,6 to 30,20, just reaching
    // the edges. The shadow is drawn first so that the colour lies over it.
    const QRectF swatch = QRectF(rect()).adjusted(3.0, 3.0, -3.0, -3.0);
    ioPainter.fillRect(swatch.translated(3.0, 3.0), QColor::fromRgbF(0.6f, 0.6f, 0.6f));
    ioPainter.fillRect(swatch, ToQColor(GetValue() != 0 ? CGraphicUtilities::Darken(mColor) : mColor));
    ioPainter.restore();
}

OSStatus CXColorSwatchControl::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    update();
    // The base runs HotSpotAction at once, which sets the pushed state without waiting for a mouse
    // move.
    return CXControl::StartTracking(inPoint, inModifiers);
}

OSStatus CXColorSwatchControl::HotSpotAction(const QPointF& inPoint, const QPointF&, bool inStillInPart,
                                             std::uint32_t)
{
    if (inStillInPart) {
        const std::int32_t pushed = HitTest(inPoint) > 0 ? 1 : 0;
        if (pushed != GetValue()) {
            SetValue(pushed, false);
            update();
        }
    }
    return kStatusNoErr;
}

OSStatus CXColorSwatchControl::EndTracking(std::int16_t inStartPart, std::int16_t inFinalPart, std::uint32_t)
{
    // Released before the dialog opens, so the swatch is not left in its pushed state while the
    // dialog runs.
    SetValue(0, false);
    if (inStartPart != inFinalPart)
        return kStatusNoErr;
    RGBColor color = mColor;
    if (PickColor(mPrompt, color, window()))
        SetSwatchColor(color);
    return kStatusNoErr;
}

// The dialog blocks until it is closed. On cancel ioColor is left untouched, so the caller must
// look at the result before using it.
bool CXColorSwatchControl::PickColor(const std::string& inPrompt, RGBColor& ioColor, QWidget* inParent)
{
    QColorDialog dialog(ToQColor(ioColor), inParent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(inPrompt));
    if (ModalRunner::Get().RunAppModal(dialog) != QDialog::Accepted)
        return false;
    const QRgba64 chosen = dialog.currentColor().rgba64();
    ioColor = {chosen.red(), chosen.green(), chosen.blue()};
    return true;
}
