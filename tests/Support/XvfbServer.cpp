/*
 * Starts Xvfb in a forked child, learns its display number through a pipe and exports it as
 * DISPLAY, so programs started later inherit it. A window manager can then be added as a second
 * child on that display. RunChildTests ties these together: it holds a server on its stack while a
 * shell runs this same binary again, and the destructor ends both children once that run returns.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

XvfbServer::XvfbServer()
{
    if (const char* display = std::getenv("DISPLAY"))
        mSavedDisplay = display;
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    mPid = ::fork();
    if (mPid == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // The pipe's write end stays open across exec, so its number can be handed over as an
        // argument.
        const std::string fd = std::to_string(fds[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (mPid < 0) {
        ::close(fds[0]);
        return;
    }
    // The server writes its display number and a line feed once it accepts
    // connections; an Xvfb that fails closes the pipe.
    std::string number;
    // Reads one byte at a time: "7" and a line feed give ":7". The 20-second limit applies to each
    // wait, not to the whole loop. With the parent's write end closed, an exiting Xvfb makes read
    // return 0.
    for (;;) {
        pollfd entry{fds[0], POLLIN, 0};
        if (::poll(&entry, 1, 20000) <= 0)
            break;
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    // DISPLAY stays untouched here, but mPid stays set so that the destructor still ends and reaps
    // the child.
    if (number.empty())
        return;
    mDisplay = ":" + number;
    ::setenv("DISPLAY", mDisplay.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    // The manager is a client of the server, so it is stopped first.
    if (mManagerPid > 0) {
        ::kill(mManagerPid, SIGTERM);
        int status = 0;
        ::waitpid(mManagerPid, &status, 0);
    }
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    if (mSavedDisplay)
        ::setenv("DISPLAY", mSavedDisplay->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

bool XvfbServer::StartWindowManager()
{
    if (!IsRunning() || mManagerPid > 0 || std::system("command -v openbox >/dev/null") != 0 ||
        std::system("command -v xprop >/dev/null") != 0)
        return false;
    mManagerPid = ::fork();
    if (mManagerPid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::setenv("DISPLAY", mDisplay.c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (mManagerPid < 0)
        return false;
    // A window manager announces itself on the root window once it manages
    // the screen; one that fails ends.
    const std::string probe =
        "DISPLAY=" + mDisplay + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    // 200 tries with 100 ms pauses wait at least 20 seconds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        int status = 0;
        if (::waitpid(mManagerPid, &status, WNOHANG) == mManagerPid) {
            // The pid is already reaped and may be reused, so the destructor must not signal it.
            mManagerPid = -1;
            return false;
        }
        if (std::system(probe.c_str()) == 0)
            return true;
        ::usleep(100000);
    }
    return false;
}

std::optional<int> XvfbServer::RunChildTests(const std::string& inFilter, bool inWithWindowManager, int inScale)
{
    if (std::system("command -v Xvfb >/dev/null") != 0)
        return std::nullopt;
    XvfbServer server;
    if (!server.IsRunning())
        return std::nullopt;
    if (inWithWindowManager && !server.StartWindowManager())
        return std::nullopt;
    char self[4096] = {0};
    // readlink adds no terminator; the zeroed buffer's spare last byte supplies it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::nullopt;
    const std::string scale = "env -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR QT_SCALE_FACTOR=" +
                              std::to_string(inScale) + " ";
    const std::string command = scale + std::string(inWithWindowManager ? "VELMORA_X11_WM=1 " : "") +
                                "VELMORA_X11_CHILD=1 DISPLAY=" + server.GetDisplay() + " '" + std::string(self) +
                                "' --gtest_filter=" + inFilter + " -platform xcb";
    // This is a wait status, not an exit code: on Linux, exit code 1 arrives as 256.
    return std::system(command.c_str());
}
