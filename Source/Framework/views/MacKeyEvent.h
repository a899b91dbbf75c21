#pragma once
// A Qt key event in the terms the program's key handlers use: the character
// code (13 Return, 3 Enter, 27 Escape, 8 backspace, 127 forward delete, 9
// tab, 1 home, 4 end, 11 page up, 12 page down, 28 to 31 the arrows left,
// right, up, down, 32 space, else the text's first Latin-1 character), the
// key code (the keyboard's virtual key: 53 Escape, 36 Return, 76 Enter, 49
// space, 51 backspace, 117 forward delete, 48 tab, 115 home, 119 end, 116
// page up, 121 page down, 123 to 126 the arrows left, right, down, up; 0 for
// the others) and the modifier bits.

#include <cstdint>

class QKeyEvent;

struct MacKeyEvent {
    std::uint8_t charCode = 0;
    std::uint8_t keyCode = 0;
    std::uint32_t modifiers = 0;

    static MacKeyEvent From(const QKeyEvent& inEvent);
    // The virtual key code of a Qt key (0: none of the keys above).
    static std::uint8_t KeyCodeOf(int inQtKey);
};
