/*
 * Classifies keys by character code, and by key code where two keys give the same character. The
 * key tests take a 16-bit word that CharOf and KeyCodeOf split, while the character tests take a
 * plain char. Only IsKeyModifiersPressed depends on the current modifiers.
 */
#include "CMacKeyboardUtilities.h"

#include "KeyModifiers.h"

namespace {

constexpr std::uint8_t kHomeChar = 1;
constexpr std::uint8_t kEnterChar = 3;
constexpr std::uint8_t kEndChar = 4;
constexpr std::uint8_t kBackspaceChar = 8;
constexpr std::uint8_t kTabChar = 9;
constexpr std::uint8_t kPageUpChar = 11;
constexpr std::uint8_t kPageDownChar = 12;
constexpr std::uint8_t kReturnChar = 13;
constexpr std::uint8_t kEscapeChar = 27; // also the clear key
constexpr std::uint8_t kLeftArrowChar = 28;
constexpr std::uint8_t kDownArrowChar = 31;
constexpr std::uint8_t kDeleteChar = 127;
constexpr std::uint8_t kClearKeyCode = 0x47;
constexpr std::uint8_t kEscapeKeyCode = 0x35;

// The low byte is the character: 0x351B gives 0x1B, or 27, which escape and clear share.
std::uint8_t CharOf(std::uint16_t inKey)
{
    return static_cast<std::uint8_t>(inKey & 0xFF);
}

// The high byte is the key code: 0x35 for escape in 0x351B, 0x47 for clear in 0x471B.
std::uint8_t KeyCodeOf(std::uint16_t inKey)
{
    return static_cast<std::uint8_t>(inKey >> 8);
}

} // namespace

bool CMacKeyboardUtilities::IsKeyModifiersPressed(std::uint32_t inModifierMask)
{
    // One shared bit is enough, so a mask of several modifiers asks for any of them; an empty mask
    // gives false.
    return (CurrentKeyModifiers() & inModifierMask) != 0;
}

bool CMacKeyboardUtilities::IsExtraEditKey(std::uint16_t inKey)
{
    switch (CharOf(inKey)) {
    case kHomeChar:
    case kEndChar:
    case kBackspaceChar:
    case kPageUpChar:
    case kPageDownChar:
    case kDeleteChar: return true;
    // Clear counts as an edit key and escape does not; IsActionKey makes the opposite choice.
    case kEscapeChar: return KeyCodeOf(inKey) == kClearKeyCode;
    default: return false;
    }
}

bool CMacKeyboardUtilities::IsNavigationKey(std::uint16_t inKey)
{
    const std::uint8_t character = CharOf(inKey);
    // The range 28 to 31 also takes in the two codes between left and down arrow.
    return character == kHomeChar || character == kEndChar || character == kPageUpChar ||
           character == kPageDownChar || (character >= kLeftArrowChar && character <= kDownArrowChar);
}

bool CMacKeyboardUtilities::IsActionKey(std::uint16_t inKey)
{
    switch (CharOf(inKey)) {
    case kEnterChar:
    case kTabChar:
    case kReturnChar: return true;
    case kEscapeChar: return KeyCodeOf(inKey) == kEscapeKeyCode;
    default: return false;
    }
}

bool CMacKeyboardUtilities::IsNumberChar(char inChar)
{
    return inChar >= '0' && inChar <= '9';
}

bool CMacKeyboardUtilities::IsSignChar(char inChar)
{
    return inChar == '+' || inChar == '-';
}

bool CMacKeyboardUtilities::IsDecimalSeparatorChar(char inChar)
{
    return inChar == '.';
}

bool CMacKeyboardUtilities::IsCarriageReturnChar(char inChar)
{
    return inChar == kReturnChar;
}

bool CMacKeyboardUtilities::IsEscapeKey(char inChar, std::uint8_t inKeyCode)
{
    // The character alone would also match the clear key.
    return inChar == kEscapeChar && inKeyCode == kEscapeKeyCode;
}
