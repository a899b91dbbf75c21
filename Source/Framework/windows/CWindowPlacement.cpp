#include "CWindowPlacement.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QAction>
#include <QGuiApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWidget>

#include "CXWindow.h"

namespace {

// A title bar and a thin border, as most window managers draw them.
constexpr QMargins kUsualFrame{4, 30, 4, 4};

// The property that marks the windows placed here.
constexpr const char* kPlacedProperty = "velmoraPlaced";

QPointer<QWidget> sMainWindow;
QPointer<QWidget> sLastPlaced;

bool WasPlaced(const QWidget* inWindow)
{
    return inWindow != nullptr && inWindow->property(kPlacedProperty).toBool();
}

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

// The frame another shown window of the program has: what the window
// manager draws around a window; nothing while none is known.
std::optional<QMargins> FrameOfAnother(const QWidget* inWindow)
{
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != inWindow && other->isVisible() && other->windowType() == Qt::Window && HasKnownFrame(other))
            return MarginsOf(other);
    return std::nullopt;
}

// The name of the object that keeps a window's frame.
constexpr const char* kFrameKeeperName = "velmoraFrameKeeper";

// How long a window just framed is watched for the window manager's late
// answer to a request made before the frame was known.
constexpr int kSettleMilliseconds = 2000;

// Waits on a window for its frame and puts the frame where it was meant to
// be, at the size it was meant to have. The window manager may still answer
// a request the program made before the frame was known, after the frame is
// put right: a window taken back to exactly the place and size the guessed
// frame gave it is put right again, for a short while; then the keeper goes.
class FrameKeeper : public QObject {
public:
    FrameKeeper(QWidget* ioWindow, const QRect& inFrame, bool inSize, bool inPlace)
        : QObject(ioWindow), mWindow(ioWindow), mFrame(inFrame), mGuessed(ioWindow->geometry()),
          mInside(ioWindow->size()), mSize(inSize), mPlace(inPlace)
    {
        setObjectName(QLatin1String(kFrameKeeperName));
        ioWindow->installEventFilter(this);
    }

    bool eventFilter(QObject* inWatched, QEvent* inEvent) override
    {
        if (inWatched != mWindow)
            return false;
        switch (inEvent->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowActivate:
            break;
        default:
            return false;
        }
        if (!HasKnownFrame(mWindow))
            return false;
        // Once kept, only a window back at the guessed place and size is
        // put right again: any other change is the user's or the program's.
        if (mKept && mWindow->geometry() != mGuessed)
            return false;
        Keep();
        if (!mKept) {
            mKept = true;
            QTimer::singleShot(kSettleMilliseconds, this, [this] {
                mWindow->removeEventFilter(this);
                deleteLater();
            });
        }
        return false;
    }

private:
    void Keep()
    {
        // Sized by the user or the program meanwhile: that size holds.
        if (mSize && mWindow->size() == mInside) {
            const QSize inside = mFrame.size().shrunkBy(MarginsOf(mWindow)).expandedTo(QSize(1, 1));
            if (inside != mInside) {
                mWindow->setMinimumSize(mWindow->minimumSize().boundedTo(inside));
                mWindow->resize(inside);
            }
        }
        if (mPlace && mWindow->frameGeometry().topLeft() != mFrame.topLeft())
            mWindow->move(mFrame.topLeft());
    }

    QWidget* mWindow;
    QRect mFrame;
    // The window's inside as placed and sized by the guessed frame.
    QRect mGuessed;
    QSize mInside;
    bool mSize;
    bool mPlace;
    bool mKept = false;
};

// The name of the object that keeps a window wide enough for its menu bar.
constexpr const char* kMenuBarWidthKeeperName = "velmoraMenuBarWidthKeeper";

// Widens the window again when its menu bar's titles grow: a font or style
// the desktop gives once the program runs (a theme applied late, or one the
// user changes) would otherwise move titles behind the bar's button. The bar
// lays out its titles first, then the window is widened.
class MenuBarWidthKeeper : public QObject {
public:
    MenuBarWidthKeeper(QWidget* inWindow, QMenuBar* ioBar) : QObject(ioBar), mWindow(inWindow), mBar(ioBar)
    {
        setObjectName(QLatin1String(kMenuBarWidthKeeperName));
        ioBar->installEventFilter(this);
    }

    bool eventFilter(QObject* inWatched, QEvent* inEvent) override
    {
        if (inWatched == mBar && (inEvent->type() == QEvent::FontChange || inEvent->type() == QEvent::StyleChange))
            QTimer::singleShot(0, this, [this] {
                if (mWindow != nullptr && mBar != nullptr)
                    CWindowPlacement::WidenForMenuBar(mWindow, *mBar);
            });
        return false;
    }

private:
    QPointer<QWidget> mWindow;
    QPointer<QMenuBar> mBar;
};

} // namespace

void CWindowPlacement::KeepFrameOnceFramed(QWidget* ioWindow, const QRect& inFrame, bool inSize, bool inPlace)
{
    if (ioWindow == nullptr || HasKnownFrame(ioWindow) || ioWindow->windowFlags().testFlag(Qt::FramelessWindowHint) ||
        !PlatformDecoratesWindows())
        return;
    // One a window: a later frame given before the frame is known replaces
    // it.
    for (QObject* child : ioWindow->findChildren<QObject*>(QLatin1String(kFrameKeeperName), Qt::FindDirectChildrenOnly))
        if (auto* earlier = dynamic_cast<FrameKeeper*>(child)) {
            ioWindow->removeEventFilter(earlier);
            delete earlier;
        }
    new FrameKeeper(ioWindow, inFrame, inSize, inPlace);
}

QMargins CWindowPlacement::FrameMargins(const QWidget* inWindow)
{
    if (inWindow != nullptr && HasKnownFrame(inWindow))
        return MarginsOf(inWindow);
    if (inWindow != nullptr && inWindow->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    if (const std::optional<QMargins> other = FrameOfAnother(inWindow))
        return *other;
    return PlatformDecoratesWindows() ? kUsualFrame : QMargins();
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

void CWindowPlacement::MoveFrameTo(QWidget* ioWindow, const QPoint& inPoint)
{
    if (ioWindow == nullptr)
        return;
    // A window made before its frame is known is moved by its inside: its
    // frame would land higher by the title bar. The frame the program's
    // other windows have tells how much; with none known (no window manager
    // draws frames) the inside is the window.
    if (ioWindow->testAttribute(Qt::WA_WState_Created) && !HasKnownFrame(ioWindow)) {
        const QMargins margins = FrameOfAnother(ioWindow).value_or(QMargins());
        ioWindow->move(inPoint + QPoint(margins.left(), margins.top()));
        return;
    }
    ioWindow->move(inPoint);
}

void CWindowPlacement::SetFrame(QWidget* ioWindow, const QRect& inFrame)
{
    if (ioWindow == nullptr)
        return;
    const QMargins margins = FrameMargins(ioWindow);
    const QSize inner = inFrame.size().shrunkBy(margins).expandedTo(QSize(1, 1));
    // A window smaller than its usual least size still fits a small screen.
    ioWindow->setMinimumSize(ioWindow->minimumSize().boundedTo(inner));
    MoveFrameTo(ioWindow, inFrame.topLeft());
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
        MoveFrameTo(ioWindow, fitted.topLeft());
    else
        SetFrame(ioWindow, fitted);
}

void CWindowPlacement::SetMainWindow(QWidget* inWindow)
{
    sMainWindow = inWindow;
}

QRect CWindowPlacement::NewWindowArea(const QWidget* inWindow)
{
    QRect area = AvailableArea(inWindow);
    // A main window not shown yet comes up at the end of the start-up: the
    // windows the start-up opens already leave its place free.
    const bool comingUp = sMainWindow != nullptr && !sMainWindow->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (sMainWindow == nullptr || sMainWindow == inWindow || (!sMainWindow->isVisible() && !comingUp))
        return area;
    const QRect main = FrameOf(sMainWindow);
    const int below = main.bottom() + 1;
    if (main.intersects(area) && below > area.top() && area.bottom() + 1 - below >= area.height() / 2)
        area.setTop(below);
    return area;
}

QRect CWindowPlacement::FrontFrame(const QWidget* inNew)
{
    const QWidget* active = QApplication::activeWindow();
    const QWidget* front = active != nullptr && active != inNew && WasPlaced(active) ? active : sLastPlaced.data();
    if (front == nullptr || front == inNew || !front->isVisible())
        return {};
    return FrameOf(front);
}

void CWindowPlacement::NotePlaced(QWidget* inWindow)
{
    if (inWindow == nullptr)
        return;
    inWindow->setProperty(kPlacedProperty, true);
    sLastPlaced = inWindow;
}

void CWindowPlacement::PlaceNew(QWidget* ioWindow)
{
    if (ioWindow == nullptr)
        return;
    if (ioWindow->testAttribute(Qt::WA_Moved)) {
        KeepOnScreen(ioWindow);
    } else {
        const QRect area = NewWindowArea(ioWindow);
        const QRect frame = FrameOf(ioWindow);
        const QRect placed = Cascade(FrontFrame(ioWindow), frame.size(), area);
        if (placed.size() == frame.size())
            MoveFrameTo(ioWindow, placed.topLeft());
        else
            SetFrame(ioWindow, placed);
    }
    NotePlaced(ioWindow);
}

int CWindowPlacement::MenuBarWidth(QMenuBar& ioBar)
{
    // The titles laid out in a row as the bar lays them out: each title's
    // text (its mnemonic's mark not drawn) grown by the style, a spacing
    // between them, and the bar's margins and panel at both ends.
    ioBar.ensurePolished();
    const QStyle* style = ioBar.style();
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, &ioBar);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, &ioBar);
    const int panel = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, &ioBar);
    const int iconSize = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &ioBar);
    const QFontMetrics metrics = ioBar.fontMetrics();
    int width = 2 * (panel + margin) + spacing;
    for (QAction* action : ioBar.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QStyleOptionMenuItem option;
        option.initFrom(&ioBar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.checkType = QStyleOptionMenuItem::NotCheckable;
        option.text = action->text();
        option.icon = action->icon();
        option.menuRect = ioBar.rect();
        QSize size;
        if (!action->icon().isNull()) {
            size = QSize(iconSize, iconSize);
        } else if (!option.text.isEmpty()) {
            QString shown = option.text;
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            shown.remove(QLatin1Char('&'));
            shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
            size = QSize(metrics.horizontalAdvance(shown), metrics.height());
        }
        size = style->sizeFromContents(QStyle::CT_MenuBarItem, &option, size, &ioBar);
        if (!size.isEmpty())
            width += size.width() + spacing;
    }
    return width;
}

void CWindowPlacement::WidenForMenuBar(QWidget* ioWindow, QMenuBar& ioBar)
{
    if (ioWindow == nullptr)
        return;
    const QMargins frame = FrameMargins(ioWindow);
    const QRect area = AvailableArea(ioWindow);
    int wanted = MenuBarWidth(ioBar);
    if (!area.isEmpty())
        wanted = std::min(wanted, area.width() - frame.left() - frame.right());
    // A window shown before its frame is known, placed by its frame, is
    // placed by its inside once resized: its title bar would leave the
    // screen. Its frame goes back to that place once known.
    if (ioWindow->width() < wanted && ioWindow->testAttribute(Qt::WA_WState_Created) && !HasKnownFrame(ioWindow)
        && PlatformDecoratesWindows()
        && ioWindow->findChild<QObject*>(QLatin1String(kFrameKeeperName), Qt::FindDirectChildrenOnly) == nullptr)
        KeepFrameOnceFramed(ioWindow, QRect(ioWindow->pos(), ioWindow->size()), false, true);
    if (ioWindow->maximumWidth() < wanted)
        ioWindow->setMaximumWidth(wanted);
    ioWindow->setMinimumWidth(std::max(ioWindow->minimumWidth(), wanted));
    if (ioWindow->width() < wanted)
        ioWindow->resize(wanted, ioWindow->height());
    if (ioBar.findChild<QObject*>(QLatin1String(kMenuBarWidthKeeperName), Qt::FindDirectChildrenOnly) == nullptr)
        new MenuBarWidthKeeper(ioWindow, &ioBar);
}
