#include "CWindowPlacement.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "CXWindow.h"

namespace {

// A title bar and a thin border, as most window managers draw them.
constexpr QMargins kUsualFrame{4, 30, 4, 4};

bool HasKnownFrame(const QWidget* inWindow)
{
    return inWindow->frameGeometry() != inWindow->geometry();
}

QMargins MarginsOf(const QWidget* inWindow)
{
    const QRect frame = inWindow->frameGeometry();
    const QRect inner = inWindow->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

bool PlatformDecoratesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
}

} // namespace

QMargins CWindowPlacement::FrameMargins(const QWidget* inWindow)
{
    if (inWindow != nullptr && HasKnownFrame(inWindow))
        return MarginsOf(inWindow);
    if (!PlatformDecoratesWindows() || (inWindow != nullptr && inWindow->windowFlags().testFlag(Qt::FramelessWindowHint)))
        return {};
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != inWindow && other->isVisible() && other->windowType() == Qt::Window && HasKnownFrame(other))
            return MarginsOf(other);
    return kUsualFrame;
}

QRect CWindowPlacement::FrameOf(const QWidget* inWindow)
{
    if (inWindow == nullptr)
        return {};
    if (HasKnownFrame(inWindow))
        return inWindow->frameGeometry();
    return {inWindow->pos(), inWindow->size().grownBy(FrameMargins(inWindow))};
}

QRect CWindowPlacement::AvailableArea(const QWidget* inWindow)
{
    QScreen* screen = inWindow != nullptr ? inWindow->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QRect CWindowPlacement::FitInto(const QRect& inFrame, const QRect& inArea)
{
    if (inArea.isEmpty())
        return inFrame;
    const int width = std::min(inFrame.width(), inArea.width());
    const int height = std::min(inFrame.height(), inArea.height());
    const int left = std::clamp(inFrame.left(), inArea.left(), inArea.left() + inArea.width() - width);
    const int top = std::clamp(inFrame.top(), inArea.top(), inArea.top() + inArea.height() - height);
    return {left, top, width, height};
}

QRect CWindowPlacement::Cascade(const QRect& inFront, const QSize& inFrameSize, const QRect& inArea)
{
    QPoint origin = inArea.topLeft();
    if (!inFront.isEmpty()) {
        origin = inFront.topLeft() + QPoint(kCascadeStep, kCascadeStep);
        if (origin.x() < inArea.left() || origin.y() < inArea.top() ||
            origin.x() - inArea.left() > inArea.width() / 3 || origin.y() - inArea.top() > inArea.height() / 3)
            origin = inArea.topLeft();
    }
    QRect frame(origin, inFrameSize);
    // What would stick out past the right and bottom edges is given up.
    frame.setRight(std::min(frame.right(), inArea.right()));
    frame.setBottom(std::min(frame.bottom(), inArea.bottom()));
    return FitInto(frame, inArea);
}

void CWindowPlacement::SetFrame(QWidget* ioWindow, const QRect& inFrame)
{
    if (ioWindow == nullptr)
        return;
    const QMargins margins = FrameMargins(ioWindow);
    const QSize inner = inFrame.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    // A window smaller than its usual least size still fits a small screen.
    ioWindow->setMinimumSize(ioWindow->minimumSize().boundedTo(inner));
    // A top-level window's position is that of its frame.
    ioWindow->move(inFrame.topLeft());
    if (auto* window = dynamic_cast<CXWindow*>(ioWindow)) {
        const int contentHeight = std::max(1, inner.height() - window->GetMenuBarHeight());
        window->SetContentSize(static_cast<std::int16_t>(std::min(inner.width(), 32767)),
                               static_cast<std::int16_t>(std::min(contentHeight, 32767)));
    } else {
        ioWindow->resize(inner);
    }
}

void CWindowPlacement::KeepOnScreen(QWidget* ioWindow)
{
    if (ioWindow == nullptr)
        return;
    const QRect frame = FrameOf(ioWindow);
    const QRect fitted = FitInto(frame, AvailableArea(ioWindow));
    if (fitted == frame)
        return;
    if (fitted.size() == frame.size())
        ioWindow->move(fitted.topLeft());
    else
        SetFrame(ioWindow, fitted);
}
