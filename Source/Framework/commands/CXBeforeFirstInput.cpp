#include "CXBeforeFirstInput.h"

#include <QCoreApplication>
#include <QEvent>

CXBeforeFirstInput::CXBeforeFirstInput(std::function<void()> inRun) : mRun(std::move(inRun))
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

CXBeforeFirstInput::~CXBeforeFirstInput()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void CXBeforeFirstInput::RunNow()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // Cleared first: the function may make windows, whose input comes here.
    const std::function<void()> run = std::move(mRun);
    mRun = nullptr;
    if (run)
        run();
}

bool CXBeforeFirstInput::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    switch (inEvent->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Keys are matched to shortcuts after the ShortcutOverride event
        // passes here: what the function makes is found.
        RunNow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(inWatched, inEvent);
}
