#include "QtModalInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

int QtModalInputFilter::sInstalled = 0;

QtModalInputFilter::QtModalInputFilter(QWidget* inOpen)
    : mOpen(inOpen), mModalBefore(QApplication::activeModalWidget())
{
    ++sInstalled;
    if (QCoreApplication* application = QCoreApplication::instance(); application != nullptr)
        application->installEventFilter(this);
}

QtModalInputFilter::~QtModalInputFilter()
{
    --sInstalled;
    if (QCoreApplication* application = QCoreApplication::instance(); application != nullptr)
        application->removeEventFilter(this);
}

bool QtModalInputFilter::IsAnyInstalled()
{
    return sInstalled > 0;
}

bool QtModalInputFilter::IsInOpenWindow(QObject* inObject) const
{
    return IsIn(inObject, mOpen) || IsIn(inObject, QuestionAskedSince());
}

bool QtModalInputFilter::IsIn(QObject* inObject, const QWidget* inWindow)
{
    if (inWindow == nullptr)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(inObject); widget != nullptr)
        return widget->window() == inWindow;
    if (auto* window = qobject_cast<QWindow*>(inObject); window != nullptr)
        return window == inWindow->windowHandle();
    return false;
}

QWidget* QtModalInputFilter::QuestionAskedSince() const
{
    // A question the operation asks (an alert its events bring: a device
    // gone, a disk full) waits on top of it, and the operation goes on only
    // once it is answered: it takes the user's input. A dialog that was
    // already up when the operation started keeps waiting with the rest.
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal != mModalBefore.data() ? modal : nullptr;
}

QObject* QtModalInputFilter::ShortcutOwner(QObject* inReceiver)
{
    // A button's key goes to the button itself; a QShortcut's to the
    // shortcut, whose parent is the widget it belongs to. An action belongs
    // to no one window: it stays blocked.
    if (qobject_cast<QShortcut*>(inReceiver) != nullptr)
        return inReceiver->parent();
    return inReceiver;
}

bool QtModalInputFilter::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    switch (inEvent->type()) {
    case QEvent::Shortcut:
        // A menu key: the program's commands wait for the operation. The
        // open window's own keys (its Stop button's Esc) still work.
        return !IsInOpenWindow(ShortcutOwner(inWatched));
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Close:
        if (!inEvent->spontaneous() || IsInOpenWindow(inWatched))
            return false;
        inEvent->ignore(); // a close box asked: the window stays
        return true;
    default:
        return false;
    }
}
