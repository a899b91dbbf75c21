// A plug-in's own X11 editor inside a window of ours, on an X server the
// test starts (Xvfb).

#include <gtest/gtest.h>

#if defined(VELMORA_TEST_X11)

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "LV2TestSupport.h"

using namespace lv2test;

namespace {

// An Xvfb of its own, on the display it picks (-displayfd).
class XvfbServer {
public:
    XvfbServer()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            mDisplay = ":" + number;
    }
    ~XvfbServer()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};

unsigned int ChildCount(::Display* inDisplay, Window inWindow)
{
    ::XSync(inDisplay, False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (::XQueryTree(inDisplay, inWindow, &root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        ::XFree(children);
    return count;
}

// Polls for the editor's own connection to reach the server (no timing is
// asserted: the wait only bounds a hung server).
unsigned int WaitForChildren(::Display* inDisplay, Window inWindow, unsigned int inWanted, CAUPlugIn& inPlugIn)
{
    unsigned int count = ChildCount(inDisplay, inWindow);
    for (int i = 0; i < 500 && count != inWanted; ++i) {
        inPlugIn.EditorIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        count = ChildCount(inDisplay, inWindow);
    }
    return count;
}

} // namespace

TEST(LV2Editor, ThreeBandEQOpensAsOneChildOfTheGivenWindowAndCloses)
{
    PlugInPtr eq = Load(kThreeBandEQ);
    if (eq == nullptr)
        GTEST_SKIP() << "the DPF 3 Band EQ is not installed";
    EXPECT_TRUE(eq->HasCustomEditor());
    EXPECT_FALSE(CAUPlugIn::GetAUNoEditorsUseAppleGUI());
    PlugInPtr amp = Load(kAmp);
    ASSERT_NE(amp, nullptr);
    EXPECT_FALSE(amp->HasCustomEditor());
    EXPECT_EQ(amp->EditorOpen(1), kStatusMissingObject);
    EXPECT_EQ(eq->EditorOpen(0), kStatusNilPointer);

    XvfbServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "Xvfb could not be started";
    const std::string previous = ::getenv("DISPLAY") != nullptr ? ::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", server.Display().c_str(), 1);
    ::Display* display = ::XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = ::XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0);
    ::XMapWindow(display, window);
    ::XSync(display, False);
    EXPECT_EQ(ChildCount(display, window), 0u);

    ASSERT_EQ(eq->EditorOpen(window), 0);
    EXPECT_TRUE(eq->IsEditorOpen());
    EXPECT_EQ(WaitForChildren(display, window, 1, *eq), 1u);
    ASSERT_EQ(eq->EditorClose(), 0);
    EXPECT_FALSE(eq->IsEditorOpen());
    EXPECT_EQ(WaitForChildren(display, window, 0, *eq), 0u);

    ::XDestroyWindow(display, window);
    ::XCloseDisplay(display);
    if (previous.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", previous.c_str(), 1);
}

#endif
