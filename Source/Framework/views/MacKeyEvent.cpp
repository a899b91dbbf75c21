#include "MacKeyEvent.h"

#include <QKeyEvent>

#include "CXWindow.h"

MacKeyEvent MacKeyEvent::From(const QKeyEvent& inEvent)
{
    MacKeyEvent key;
    key.modifiers = CXWindow::ModifierBits(inEvent.modifiers());
    switch (inEvent.key()) {
    case Qt::Key_Return:
        key.charCode = 13;
        key.keyCode = 36;
        return key;
    case Qt::Key_Enter:
        key.charCode = 3;
        key.keyCode = 76;
        return key;
    case Qt::Key_Escape:
        key.charCode = 27;
        key.keyCode = 53;
        return key;
    case Qt::Key_Backspace:
        key.charCode = 8;
        return key;
    case Qt::Key_Delete:
        key.charCode = 127;
        return key;
    case Qt::Key_Tab:
        key.charCode = 9;
        return key;
    case Qt::Key_Home:
        key.charCode = 1;
        return key;
    case Qt::Key_End:
        key.charCode = 4;
        return key;
    case Qt::Key_PageUp:
        key.charCode = 11;
        return key;
    case Qt::Key_PageDown:
        key.charCode = 12;
        return key;
    case Qt::Key_Left:
        key.charCode = 28;
        return key;
    case Qt::Key_Right:
        key.charCode = 29;
        return key;
    case Qt::Key_Up:
        key.charCode = 30;
        return key;
    case Qt::Key_Down:
        key.charCode = 31;
        return key;
    default:
        break;
    }
    const QString text = inEvent.text();
    if (!text.isEmpty() && text.at(0).unicode() < 256)
        key.charCode = static_cast<std::uint8_t>(text.at(0).unicode());
    return key;
}
