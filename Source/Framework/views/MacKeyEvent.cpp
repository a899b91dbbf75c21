/*
 * Translates Qt key events through one table that both lookups share. Keys outside it keep key
 * code 0 and take their character from the event's text.
 */
#include "MacKeyEvent.h"

#include <QKeyEvent>

#include "CXWindow.h"

namespace {
struct KeyCodes {
    int qtKey;
    std::uint8_t charCode;
    std::uint8_t keyCode;
};
constexpr KeyCodes kKeys[] = {
    {Qt::Key_Return, 13, 36},   {Qt::Key_Enter, 3, 76},      {Qt::Key_Escape, 27, 53}, {Qt::Key_Backspace, 8, 51},
    {Qt::Key_Delete, 127, 117}, {Qt::Key_Tab, 9, 48},        {Qt::Key_Home, 1, 115},   {Qt::Key_End, 4, 119},
    {Qt::Key_PageUp, 11, 116},  {Qt::Key_PageDown, 12, 121}, {Qt::Key_Left, 28, 123}, {Qt::Key_Right, 29, 124},
    {Qt::Key_Up, 30, 126},      {Qt::Key_Down, 31, 125},     {Qt::Key_Space, 32, 49},
};
} // namespace

std::uint8_t MacKeyEvent::KeyCodeOf(int inQtKey)
{
    for (const KeyCodes& codes : kKeys)
        if (codes.qtKey == inQtKey)
            return codes.keyCode;
    return 0;
}

MacKeyEvent MacKeyEvent::From(const QKeyEvent& inEvent)
{
    MacKeyEvent key;
    key.modifiers = CXWindow::ModifierBits(inEvent.modifiers());
    // The table goes before the text because arrow keys carry no text, and Return and Enter need
    // different codes.
    for (const KeyCodes& codes : kKeys) {
        if (codes.qtKey == inEvent.key()) {
            key.charCode = codes.charCode;
            key.keyCode = codes.keyCode;
            return key;
        }
    }
    const QString text = inEvent.text();
    // Only the first UTF-16 unit counts: "é" (233) is taken, while "€" (8364) leaves the character
    // code 0.
    if (!text.isEmpty() && text.at(0).unicode() < 256)
        key.charCode = static_cast<std::uint8_t>(text.at(0).unicode());
    return key;
}
