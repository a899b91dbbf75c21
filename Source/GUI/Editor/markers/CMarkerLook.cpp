/*
 * Maps a marker's type number to the colours and the image name it is drawn with. HeadColor falls
 * back on LineColor, so a colour changed there reaches line and head alike, except for type 10.
 * Types that share a colour can still differ in image, as 2, 8 and 9 do.
 */
#include "CMarkerLook.h"

namespace {

// Components run from 0 to 65535, so 51000 is about 78 per cent; alpha keeps its default, opaque.
QColor From16(int inRed, int inGreen, int inBlue)
{
    return QColor::fromRgba64(static_cast<quint16>(inRed), static_cast<quint16>(inGreen),
                              static_cast<quint16>(inBlue));
}

const QColor& Red()
{
    static const QColor colour = From16(51000, 5100, 5100);
    return colour;
}
const QColor& Green()
{
    static const QColor colour = From16(5100, 51000, 5100);
    return colour;
}
const QColor& Yellow()
{
    static const QColor colour = From16(65025, 57375, 5100);
    return colour;
}
const QColor& Blue()
{
    static const QColor colour = From16(5100, 5100, 51000);
    return colour;
}
const QColor& Brown()
{
    static const QColor colour = From16(34170, 18870, 2040);
    return colour;
}

} // namespace

QColor CMarkerLook::LineColor(std::uint32_t inType)
{
    switch (inType) {
    case 1:
        return Red();
    case 2:
    case 8:
    case 9:
        return Green();
    case 3:
    case 4:
        return Yellow();
    case 5:
    case 10:
        return Blue();
    case 6:
    case 7:
        return Brown();
    default:
        return QColor(0, 0, 0);
    }
}

QColor CMarkerLook::HeadColor(std::uint32_t inType)
{
    // Type 10 takes the brown of types 6 and 7, whose head image it also shares.
    return inType == 10 ? Brown() : LineColor(inType);
}

std::string CMarkerLook::HeadImageName(std::uint32_t inType)
{
    switch (inType) {
    case 1:
        return "Marker03.png";
    case 2:
        return "Marker01.png";
    case 3:
    case 4:
        return "Marker02.png";
    case 5:
        return "Marker04.png";
    case 6:
    case 7:
    case 10:
        return "Marker05.png";
    case 8:
        return "Marker01 R.png";
    case 9:
        return "Marker01 L.png";
    default:
        return {};
    }
}
