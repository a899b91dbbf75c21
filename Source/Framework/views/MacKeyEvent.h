#pragma once
// A Qt key event in the terms the program's key handlers use: the character
// code (13 Return, 3 Enter, 27 Escape, 8 backspace, 127 forward delete, 9
// tab, 1 home, 4 end, 11 page up, 12 page down, 28 to 31 the arrows left,
// right, up, down, else the text's first Latin-1 character), the key code
// (53 for Escape, 36 Return, 76 Enter, else 0) and the modifier bits.

#include <cstdint>

class QKeyEvent;

struct MacKeyEvent {
    std::uint8_t charCode = 0;
    std::uint8_t keyCode = 0;
    std::uint32_t modifiers = 0;

    static MacKeyEvent From(const QKeyEvent& inEvent);
};
