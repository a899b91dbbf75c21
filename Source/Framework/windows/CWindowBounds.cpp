#include "CWindowBounds.h"

#include <algorithm>

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>

#include "CWindowPlacement.h"
#include "CXDrawerWindow.h"
#include "CXStream.h"

namespace {

std::int16_t Clamp16(int inValue)
{
    return static_cast<std::int16_t>(std::clamp(inValue, -32768, 32767));
}

// The frame a window was put back with before its frame was known, and the
// inside the guessed frame gave it. A window not framed since (one kept
// hidden) stores that frame again: a frame made from a later guess (the
// frame of another window shown meanwhile) would store it a few pixels
// smaller at every save.
constexpr const char* kMeantFrameProperty = "velmoraMeantFrame";
constexpr const char* kGuessedInsideProperty = "velmoraGuessedInside";

bool FrameKnown(const QWidget* inWindow)
{
    return inWindow->frameGeometry() != inWindow->geometry();
}

} // namespace

Rect CWindowBounds::GetGlobalBounds(const QWidget* inWindow)
{
    if (inWindow == nullptr)
        return Rect{};
    // A window not shown yet: with the frame it will get, as it is put back.
    QRect frame = CWindowPlacement::FrameOf(inWindow);
    if (const QVariant meant = inWindow->property(kMeantFrameProperty);
        meant.isValid() && !FrameKnown(inWindow) &&
        inWindow->property(kGuessedInsideProperty).toRect() == inWindow->geometry())
        frame = meant.toRect();
    // A window narrowed to make room for a drawer stores its own width: put
    // back without the drawer, it is not left narrowed for good.
    for (const QObject* child : inWindow->children())
        if (const auto* drawer = dynamic_cast<const CXDrawerWindow*>(child);
            drawer != nullptr && drawer->GetDrawerParent() == inWindow)
            frame = drawer->ParentFrameWithRoom(frame);
    return Rect{Clamp16(frame.top()), Clamp16(frame.left()), Clamp16(frame.top() + frame.height()),
                Clamp16(frame.left() + frame.width())};
}

void CWindowBounds::RestoreBounds(QWidget* inWindow, const Rect& inBounds)
{
    if (inWindow == nullptr)
        return;
    const int width = inBounds.right - inBounds.left;
    const int height = inBounds.bottom - inBounds.top;
    // The frame it has, or (not shown yet) the frame it will get.
    const QMargins frame = CWindowPlacement::FrameMargins(inWindow);
    const int extraWidth = frame.left() + frame.right();
    const int extraHeight = frame.top() + frame.bottom();
    const bool sized = width > extraWidth && height > extraHeight;
    if (sized) {
        // The size the window had when it was stored, even below the least
        // size a new window of its kind gets.
        const QSize stored(width - extraWidth, height - extraHeight);
        inWindow->setMinimumSize(inWindow->minimumSize().boundedTo(stored));
        inWindow->resize(stored);
    }
    // The frame meant: the stored one, moved in where it does not fit.
    QRect meant(QPoint(inBounds.left, inBounds.top + kMenuBarHeight), QSize(std::max(width, 1), std::max(height, 1)));
    bool placed = false;
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        CWindowPlacement::MoveFrameTo(inWindow, meant.topLeft());
        // A place stored on a larger or another screen is moved in; a
        // drawer's place is its parent's.
        if (dynamic_cast<CXDrawerWindow*>(inWindow) == nullptr) {
            CWindowPlacement::KeepOnScreen(inWindow);
            meant = CWindowPlacement::FitInto(meant, CWindowPlacement::AvailableArea(inWindow));
            placed = true;
        }
    }
    // Placed and sized by a frame it does not have yet (a project opened at
    // start, before the window manager framed any window): the frame meant
    // is the one it gets, not one off by the guess.
    if (sized || placed)
        CWindowPlacement::KeepFrameOnceFramed(inWindow, meant, sized, placed);
    if (sized && !FrameKnown(inWindow)) {
        inWindow->setProperty(kMeantFrameProperty, meant);
        inWindow->setProperty(kGuessedInsideProperty, inWindow->geometry());
    } else {
        inWindow->setProperty(kMeantFrameProperty, QVariant());
    }
}

void CWindowBounds::Write(CXStream& inStream, const Rect& inBounds)
{
    inStream << inBounds;
}

Rect CWindowBounds::Read(CXStream& inStream)
{
    Rect bounds{};
    inStream >> bounds;
    return bounds;
}

void CWindowBounds::WriteHead(CXStream& inStream, OSType inIDCode, float inVersion)
{
    inStream << static_cast<unsigned int>(inIDCode) << inVersion;
}

OSStatus CWindowBounds::ReadHead(CXStream& inStream, OSType inIDCode, float inVersion)
{
    unsigned int idCode = 0;
    inStream >> idCode;
    if (idCode != inIDCode)
        return 5923;
    float version = 0.0f;
    inStream >> version;
    return version == inVersion ? 0 : 5925;
}
