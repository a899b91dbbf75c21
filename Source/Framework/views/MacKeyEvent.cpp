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
    {Qt::Key_Return, 13, 36}, {Qt::Key_Enter, 3, 76},   {Qt::Key_Escape, 27, 53}, {Qt::Key_Backspace, 8, 0},
    {Qt::Key_Delete, 127, 0}, {Qt::Key_Tab, 9, 0},      {Qt::Key_Home, 1, 0},     {Qt::Key_End, 4, 0},
    {Qt::Key_PageUp, 11, 0},  {Qt::Key_PageDown, 12, 0}, {Qt::Key_Left, 28, 0},   {Qt::Key_Right, 29, 0},
    {Qt::Key_Up, 30, 0},      {Qt::Key_Down, 31, 0},
};
} // namespace

MacKeyEvent MacKeyEvent::From(const QKeyEvent& inEvent)
{
    MacKeyEvent key;
    key.modifiers = CXWindow::ModifierBits(inEvent.modifiers());
    for (const KeyCodes& codes : kKeys) {
        if (codes.qtKey == inEvent.key()) {
            key.charCode = codes.charCode;
            key.keyCode = codes.keyCode;
            return key;
        }
    }
    const QString text = inEvent.text();
    if (!text.isEmpty() && text.at(0).unicode() < 256)
        key.charCode = static_cast<std::uint8_t>(text.at(0).unicode());
    return key;
}
