/*
 * Draws single lines of text through a QPainter and offers small colour helpers. The overloads
 * that take a style or an ID end in SetupCGContextToDrawText, which sets pen and font, followed by
 * the plain DrawText, which measures with the painter's current font and places the text by
 * StartX. Null pointers are reported through Failed, which gives back kErrNilPointer.
 */
#include "CGraphicUtilities.h"

#include <QFontMetricsF>
#include <QPainter>

#include "CAppError.h"
#include "CAppTextTraits.h"
#include "LException.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {
constexpr const char* kDrawFailed = "CGraphicUtilities::DrawText FAILED";

OSStatus Failed()
{
    DoErrorDebug(kDrawFailed, kErrNilPointer);
    return kErrNilPointer;
}
} // namespace

void CGraphicUtilities::SetRGBColor(RGBColor& outColor, std::uint16_t inRed, std::uint16_t inGreen,
                                    std::uint16_t inBlue)
{
    outColor = {inRed, inGreen, inBlue};
}

// Halves each channel, rounding down: 65535 becomes 32767 and 1 becomes 0.
RGBColor CGraphicUtilities::Darken(const RGBColor& inColor)
{
    return {static_cast<std::uint16_t>(inColor.red >> 1), static_cast<std::uint16_t>(inColor.green >> 1),
            static_cast<std::uint16_t>(inColor.blue >> 1)};
}

// For a text 40 wide between 10 and 110, -1 gives 70, 1 gives 40 and other values give 10. If the
// text is wider than the space, -1 and 1 start it left of inLeft.
double CGraphicUtilities::StartX(double inLeft, double inRight, double inTextWidth, std::int16_t inJust)
{
    const double available = inRight - inLeft;
    if (inJust == -1)
        return inLeft + (available - inTextWidth);
    if (inJust == 1)
        return inLeft + available * 0.5 - inTextWidth * 0.5;
    return inLeft;
}

OSStatus CGraphicUtilities::SetupCGContextToDrawText(const CAppTextTraits* inStyle, QPainter* ioPainter)
{
    if (inStyle == nullptr || ioPainter == nullptr)
        return Failed();
    RGBColor colour;
    inStyle->GetRGBColor(&colour);
    ioPainter->setPen(QColor::fromRgbF(colour.red / 65535.0f, colour.green / 65535.0f, colour.blue / 65535.0f));
    QFont font(QString::fromStdString(inStyle->GetName()));
    // Rounds to the nearest whole pixel, so 12.5 becomes 13. The minimum of 1 is there because Qt
    // rejects a pixel size of 0 or less.
    font.setPixelSize(std::max(1, static_cast<int>(inStyle->GetSize() + 0.5f)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, inStyle->GetSpacing());
    if (!inStyle->GetAllowAntiAliasing()) {
        font.setStyleStrategy(QFont::NoAntialias);
        // The hint is only ever switched off here, so it stays off for later texts until the
        // painter's state is restored.
        ioPainter->setRenderHint(QPainter::TextAntialiasing, false);
    }
    ioPainter->setFont(font);
    return kStatusNoErr;
}

OSStatus CGraphicUtilities::DrawText(const std::string* inText, const Rect* inRect, std::int16_t inJust,
                                     QPainter* ioPainter)
{
    if (inText == nullptr || ioPainter == nullptr || inRect == nullptr)
        return Failed();
    const QString text = QString::fromStdString(*inText);
    const double width = QFontMetricsF(ioPainter->font()).horizontalAdvance(text);
    ioPainter->drawText(QPointF(StartX(inRect->left, inRect->right, width, inJust), inRect->bottom), text);
    return kStatusNoErr;
}

OSStatus CGraphicUtilities::DrawString(ConstStringPtr inText, const Rect* inRect, std::int16_t inJust,
                                       QPainter* ioPainter)
{
    if (inText == nullptr)
        return Failed();
    // The first byte holds the length and the characters follow without a terminator, so the text
    // has at most 255 bytes.
    const std::string text(reinterpret_cast<const char*>(inText + 1), inText[0]);
    return DrawText(&text, inRect, inJust, ioPainter);
}

OSStatus CGraphicUtilities::DrawText(const CAppTextTraits* inStyle, const std::string* inText, const Rect* inRect,
                                     QPainter* ioPainter)
{
    if (inStyle == nullptr || inText == nullptr || ioPainter == nullptr || inRect == nullptr)
        return Failed();
    // The null checks come first so that each save is matched by the restore below, whether or not
    // the setup succeeds.
    ioPainter->save();
    OSStatus status = SetupCGContextToDrawText(inStyle, ioPainter);
    if (status == kStatusNoErr)
        status = DrawText(inText, inRect, inStyle->GetJust(), ioPainter);
    ioPainter->restore();
    return status;
}

OSStatus CGraphicUtilities::DrawText(std::int16_t inTraitsID, const std::string* inText, const Rect* inRect,
                                     QPainter* ioPainter)
{
    if (inText == nullptr || ioPainter == nullptr || inRect == nullptr)
        return Failed();
    CAppTextTraits fallback;
    fallback.SetName(CAppTextTraits::SystemFontName());
    // A new style is centred by default, so left alignment has to be set.
    fallback.SetJust(0);
    // Calls the method on a plain CAppTextTraits, so only base rows are found, whichever table is
    // installed.
    std::unique_ptr<CAppTextTraits> style(CAppTextTraits().CreateCAppTextTraitsByID(inTraitsID));
    return DrawText(style ? style.get() : &fallback, inText, inRect, ioPainter);
}
