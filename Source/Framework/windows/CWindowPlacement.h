#pragma once
// CWindowPlacement: where windows go on the screen. A new document or tool
// window is cascaded a step below and right of the window in front (back to
// the area's corner when the step would take it too far), below the
// program's main window, and every placed or restored window is kept whole
// inside the screen's available area (without panels and docks), title bar
// included. Before a window is first shown the
// window manager has not told its frame yet: the frame of another decorated
// window of the program, else a usual title bar, stands in for it.

#include <QMargins>
#include <QRect>

class QMenuBar;
class QScreen;
class QWidget;

class CWindowPlacement {
public:
    // How far each new window is moved from the one in front.
    static constexpr int kCascadeStep = 24;

    // The frame around the window's inside: the real one once the window
    // manager has drawn it, else the stand-in described above (none on a
    // platform without window decorations).
    static QMargins FrameMargins(const QWidget* inWindow);
    // The window's frame: the real one once shown, else its place and size
    // with the frame it will get.
    static QRect FrameOf(const QWidget* inWindow);
    // The available area of the screen the window is on (the primary one
    // when it is on none).
    static QRect AvailableArea(const QWidget* inWindow);

    // The frame made no larger than the area and moved inside it.
    static QRect FitInto(const QRect& inFrame, const QRect& inArea);
    // The frame of a new window of inFrameSize: cascaded on inFront (a
    // frame; empty for none), wrapped back to the area's corner when the
    // step would leave less than two thirds of the area, and fitted into it.
    static QRect Cascade(const QRect& inFront, const QSize& inFrameSize, const QRect& inArea);

    // Moves the window so that its frame's top left corner is at inPoint.
    // Before the window is made on the screen the window manager puts its
    // frame there; once made, Qt moves it by the frame it knows, and while
    // the window manager has not told it yet (a window about to be shown
    // for the first time, or just shown), by the frame the program's other
    // windows have (none known: by none).
    static void MoveFrameTo(QWidget* ioWindow, const QPoint& inPoint);
    // Moves and sizes the window so that its frame is inFrame.
    static void SetFrame(QWidget* ioWindow, const QRect& inFrame);
    // A window placed or sized by a frame it does not have yet (made from
    // the frame the program's other windows have, or a usual one, or none)
    // gets the frame inFrame once the window manager has framed it: its
    // size with inSize (when nothing else sized it meanwhile), its place
    // with inPlace; a window the window manager then takes back to the
    // guessed place and size (its late answer to the earlier request) is put
    // right again for a short while. Nothing for a window whose frame is
    // known.
    static void KeepFrameOnceFramed(QWidget* ioWindow, const QRect& inFrame, bool inSize, bool inPlace);
    // Moves the window, shrinking it where it must, until its frame is whole
    // inside the available area.
    static void KeepOnScreen(QWidget* ioWindow);

    // The program's main window (none by default): new windows open below
    // it while it is shown.
    static void SetMainWindow(QWidget* inWindow);
    // Where new windows open: the available area below the main window's
    // frame (shown, or not shown yet), or the whole area when the main
    // window is hidden or would leave less than half of it.
    static QRect NewWindowArea(const QWidget* inWindow);
    // The frame a new window cascades on: the window in front when it was
    // placed here, else the window placed last while it is shown; empty for
    // none.
    static QRect FrontFrame(const QWidget* inNew);
    // Marks the window as placed: the next new window may cascade on it.
    static void NotePlaced(QWidget* inWindow);
    // The first place of a window about to be shown for the first time: a
    // place the program gave it (a stored one) is kept, moved in where it
    // does not fit; else the window, its size kept where the area allows,
    // is cascaded in the area for new windows.
    static void PlaceNew(QWidget* ioWindow);

    // The width a menu bar needs to show every menu's title, without the
    // button that holds the titles that do not fit.
    static int MenuBarWidth(QMenuBar& ioBar);
    // Makes the window that carries the bar at least that wide, and keeps it
    // so, as far as the available area lets it: every menu stays at hand.
    static void WidenForMenuBar(QWidget* ioWindow, QMenuBar& ioBar);
};
