#pragma once
// CMacKeyboardUtilities: key and character classification for the text
// filters of editable fields. A key is a 16-bit value with the character code
// in the low byte and the virtual key code in the high byte.

#include <cstdint>

class CMacKeyboardUtilities {
public:
    // Whether any of the modifier bits is held in the current event (the
    // layer's modifier source; nothing is held without one).
    static bool IsKeyModifiersPressed(std::uint32_t inModifierMask);

    // Home, end, backspace, page up, page down, forward delete, or clear.
    static bool IsExtraEditKey(std::uint16_t inKey);
    // Home, end, page up, page down and the four arrows.
    static bool IsNavigationKey(std::uint16_t inKey);
    // Enter, tab, return, or escape.
    static bool IsActionKey(std::uint16_t inKey);
    static bool IsNumberChar(char inChar);
    static bool IsSignChar(char inChar);
    static bool IsDecimalSeparatorChar(char inChar);
    static bool IsCarriageReturnChar(char inChar);
    static bool IsEscapeKey(char inChar, std::uint8_t inKeyCode);
};
