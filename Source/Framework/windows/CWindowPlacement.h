#pragma once
// CWindowPlacement: where windows go on the screen. A new document window is
// cascaded a step below and right of the window in front (back to the
// area's corner when the step would take it too far), and every placed or
// restored window is kept whole inside the screen's available area (without
// panels and docks), title bar included. Before a window is first shown the
// window manager has not told its frame yet: the frame of another decorated
// window of the program, else a usual title bar, stands in for it.

#include <QMargins>
#include <QRect>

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

    // Moves and sizes the window so that its frame is inFrame.
    static void SetFrame(QWidget* ioWindow, const QRect& inFrame);
    // Moves the window, shrinking it where it must, until its frame is whole
    // inside the available area.
    static void KeepOnScreen(QWidget* ioWindow);
};
