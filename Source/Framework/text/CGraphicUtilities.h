#pragma once
// Colour helpers and the text drawing of the views: one line of text with
// its baseline on the rectangle's bottom edge, starting at the left edge,
// moved right by the free width (justification -1) or half of it (1). No
// clipping: a text wider than its rectangle runs out of it.

#include <cstdint>
#include <string>

#include "MacTypes.h"
#include "RGBColor.h"

class CAppTextTraits;
class QPainter;

class CGraphicUtilities {
public:
    static void SetRGBColor(RGBColor& outColor, std::uint16_t inRed, std::uint16_t inGreen, std::uint16_t inBlue);
    static RGBColor Darken(const RGBColor& inColor);

    // With a style: saves and restores the painter; 'nilP' for null
    // arguments.
    static OSStatus DrawText(const CAppTextTraits* inStyle, const std::string* inText, const Rect* inRect,
                             QPainter* ioPainter);
    // With a text-traits ID (the framework's style of that ID; without one
    // the system font in black, left-aligned).
    static OSStatus DrawText(std::int16_t inTraitsID, const std::string* inText, const Rect* inRect,
                             QPainter* ioPainter);
    // Sets the painter up for several texts in one style (not restored).
    static OSStatus SetupCGContextToDrawText(const CAppTextTraits* inStyle, QPainter* ioPainter);
    // In the painter's current font and colour.
    static OSStatus DrawText(const std::string* inText, const Rect* inRect, std::int16_t inJust, QPainter* ioPainter);
    static OSStatus DrawString(ConstStringPtr inText, const Rect* inRect, std::int16_t inJust, QPainter* ioPainter);

    // Where a text of inTextWidth starts in [inLeft, inRight] for a
    // justification.
    static double StartX(double inLeft, double inRight, double inTextWidth, std::int16_t inJust);
};
