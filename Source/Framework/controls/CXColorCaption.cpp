/*
 * Fills the caption's rectangle with a colour, when that is switched on, and then lets CXCaption
 * draw the text. The colour and the switch are separate: SetColor sets both, while SetUseBackColor
 * leaves the colour alone, so it is still there when the background is switched on again.
 */
#include "CXColorCaption.h"

#include <QPainter>

#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("Ccap");
}

OSStatus CXColorCaptionPrms::GetProperties(const QObject* inPlaceholder)
{
    // The caption's own properties are read first, under its creator Capt; only the four below are
    // looked up under Ccap.
    return PlaceholderProperties(inPlaceholder, kCreator, CXCaptionPrms::GetProperties(inPlaceholder))
        .Long(TypeCode("D002"), mRed)
        .Long(TypeCode("D003"), mGreen)
        .Long(TypeCode("D004"), mBlue)
        .Long(TypeCode("D001"), mUseBackground)
        .Status();
}

// Both classes write into one bag without a creator, so the D tags keep these values apart from
// the caption's C001 and C002.
void CXColorCaptionPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXCaptionPrms::PrepareInitialize(ioParams);
    ioParams.SetLong(TypeCode("D002"), mRed);
    ioParams.SetLong(TypeCode("D003"), mGreen);
    ioParams.SetLong(TypeCode("D004"), mBlue);
    ioParams.SetLong(TypeCode("D001"), mUseBackground);
}

OSStatus CXColorCaption::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXCaption::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    mUseBackground = false;
    // A component missing from the bag keeps this default; 65025 / 65535 is about 0.99 when drawn.
    RGBColor colour{65025, 65025, 65025};
    if (const auto red = inParams.GetLong(TypeCode("D002")))
        colour.red = static_cast<std::uint16_t>(*red);
    if (const auto green = inParams.GetLong(TypeCode("D003")))
        colour.green = static_cast<std::uint16_t>(*green);
    if (const auto blue = inParams.GetLong(TypeCode("D004")))
        colour.blue = static_cast<std::uint16_t>(*blue);
    bool use = false;
    // Only the low byte counts: 1 switches the background on, 256 does not.
    if (const auto flag = inParams.GetLong(TypeCode("D001")))
        use = (*flag & 0xFF) != 0;
    // Without the flag the colour read above is dropped and mBackground stays as it was.
    if (use)
        SetColor(colour);
    return kStatusNoErr;
}

void CXColorCaption::SetColor(const RGBColor& inColor)
{
    mBackground = inColor;
    mUseBackground = true;
    update();
}

void CXColorCaption::SetUseBackColor(bool inUse)
{
    mUseBackground = inUse;
    update();
}

void CXColorCaption::Draw(QPainter& ioPainter)
{
    if (mUseBackground)
        ioPainter.fillRect(rect(), QColor::fromRgbF(mBackground.red / 65535.0f, mBackground.green / 65535.0f,
                                                    mBackground.blue / 65535.0f));
    // The text comes last, or the fill would cover it.
    CXCaption::Draw(ioPainter);
}
