#include "QtModalInputFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

int QtModalInputFilter::sInstalled = 0;

QtModalInputFilter::QtModalInputFilter(QWidget* inOpen) : mOpen(inOpen)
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
    if (mOpen == nullptr)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(inObject); widget != nullptr)
        return widget->window() == mOpen.data();
    if (auto* window = qobject_cast<QWindow*>(inObject); window != nullptr)
        return window == mOpen->windowHandle();
    return false;
}

bool QtModalInputFilter::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    switch (inEvent->type()) {
    case QEvent::Shortcut:
        // A menu key: the program's commands wait for the operation.
        return true;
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
