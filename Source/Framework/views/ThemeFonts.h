#pragma once
// The application font (DejaVu Sans) and the theme fonts the views name by
// number, each a size and weight of it. Sizes are in pixels so that pictures
// of views are the same on every screen.

#include <cstdint>

#include <QFont>

class ThemeFonts {
public:
    static constexpr const char* kFamily = "DejaVu Sans";
    // The font of a theme font ID (0 system, 1 small system, ... 200 the
    // current port's font); unknown IDs give the system font.
    static QFont FontForThemeID(std::uint16_t inThemeFontID);
    // The application's default font.
    static QFont ApplicationFont();
    // The same font as FontForThemeID, made anew: any thread.
    static QFont MakeThemeFont(std::uint16_t inThemeFontID);
};
