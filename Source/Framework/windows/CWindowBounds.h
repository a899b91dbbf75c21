#pragma once
// CWindowBounds: how the documents store the bounds of their windows in
// project records: the window's frame in global coordinates as four signed
// 16-bit values (top, left, bottom, right), clamped into that range; read
// back, the window is moved to (left, top + menu bar height) and sized so
// that its frame has the stored size. There is no menu bar above the
// windows here (height 0). A stored place that no longer fits the screen
// (another screen, a smaller one) is moved in, and shrunk where it must (a
// drawer's place is its parent's). A
// platform that places windows itself (Wayland) keeps only the size.

#include "MacTypes.h"

class CXStream;
class QWidget;

class CWindowBounds {
public:
    static constexpr std::int16_t kMenuBarHeight = 0;

    // The frame of the window (one not shown yet: with the frame it will
    // get; one put back by RestoreBounds and neither framed nor moved nor
    // sized since: the frame it was put back with; one narrowed for a
    // drawer: with the room given back), or all zeros without one.
    static Rect GetGlobalBounds(const QWidget* inWindow);
    // Moves and sizes the window as described above; nothing without one.
    static void RestoreBounds(QWidget* inWindow, const Rect& inBounds);
    static void Write(CXStream& inStream, const Rect& inBounds);
    static Rect Read(CXStream& inStream);
    // The head of a window record: the client's ID code and its version
    // (a 32-bit float). Reading answers 5923 for another ID code, 5925 for
    // another version, else 0; the stream throws when it runs short.
    static void WriteHead(CXStream& inStream, OSType inIDCode, float inVersion);
    static OSStatus ReadHead(CXStream& inStream, OSType inIDCode, float inVersion);
};
