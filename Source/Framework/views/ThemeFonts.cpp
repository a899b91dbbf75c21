#include "ThemeFonts.h"

#include <map>

namespace {
QFont Make(int inPixels, bool inBold)
{
    QFont font(ThemeFonts::kFamily);
    font.setPixelSize(inPixels);
    font.setBold(inBold);
    return font;
}
} // namespace

QFont ThemeFonts::FontForThemeID(std::uint16_t inThemeFontID)
{
    // Fonts are made once per ID: views ask at every paint.
    static std::map<std::uint16_t, QFont> made;
    const auto found = made.find(inThemeFontID);
    if (found != made.end())
        return found->second;
    return made.emplace(inThemeFontID, MakeThemeFont(inThemeFontID)).first->second;
}

QFont ThemeFonts::MakeThemeFont(std::uint16_t inThemeFontID)
{
    switch (inThemeFontID) {
    case 1: return Make(11, false);   // small system
    case 2: return Make(11, true);    // small emphasised
    case 3: return Make(12, false);   // views
    case 4: return Make(13, true);    // emphasised system
    case 5: return Make(12, false);   // application
    case 6: return Make(10, false);   // label
    case 7: return Make(10, false);   // detail
    case 8: return Make(10, true);    // detail, emphasised
    case 100: return Make(14, false); // menu title
    case 101: return Make(14, false); // menu item
    case 102: return Make(14, false); // menu item mark
    case 103: return Make(14, false); // menu item command key
    case 104: return Make(13, true);  // window title
    case 105: return Make(13, false); // push button
    case 106: return Make(11, true);  // utility window title
    case 107: return Make(13, true);  // alert header
    case 108: return Make(11, false); // toolbar
    case 109: return Make(9, false);  // mini system
    case 200: return Make(12, false); // current port
    default: return Make(13, false);  // system
    }
}

QFont ThemeFonts::ApplicationFont()
{
    return Make(13, false);
}
