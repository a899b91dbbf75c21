#pragma once
// A private X server for tests that need real X11 windows: starts
// "Xvfb -displayfd" on a free display, reads the display number it chose and
// points DISPLAY at it; the destructor stops the server and restores
// DISPLAY. IsRunning is false where Xvfb is missing or does not start.

#include <optional>
#include <string>

#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return mPid > 0 && !mDisplay.empty(); }
    // ":N"
    const std::string& GetDisplay() const { return mDisplay; }

    // Runs the tests of this binary that the filter names in a child process
    // on a private server with Qt's xcb platform and VELMORA_X11_CHILD set;
    // the child's status, or nothing when no server (or no window manager,
    // when one is wanted) could be started. With a window manager, openbox
    // frames the windows as a desktop's would, and VELMORA_X11_WM is set.
    // Qt scales the child's screen by inScale, whatever scale the desktop
    // the tests run from asks for.
    static std::optional<int> RunChildTests(const std::string& inFilter, bool inWithWindowManager = false,
                                            int inScale = 1);

    // Starts openbox on this server and waits until it manages the screen;
    // false where it is missing or does not come up. It is stopped with the
    // server.
    bool StartWindowManager();

private:
    pid_t mPid = -1;
    pid_t mManagerPid = -1;
    std::string mDisplay;
    std::optional<std::string> mSavedDisplay;
};
