// A real drag under Xvfb from one test process into another: the pointer
// (moved by xdotool) drags the selection of a waveform view's sample out of
// the source process and drops it on a window of the target process. The
// target cannot read the address flavour (it names an object of another
// process) and gets the selection as the promised file.
//
// The two processes are this binary again, each running one role test
// (DragRoles.*) picked by VELMORA_DRAG_ROLE; the roles skip otherwise.

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "../../Editing/EditingTestSupport.h"
#include "CAudioSelection.h"
#include "CDragFileWriter.h"
#include "CSelectionDragTask.h"
#include "CXDragMimeData.h"

extern char** environ;

namespace {

using namespace edtest;

std::string Env(const char* inName)
{
    const char* value = std::getenv(inName);
    return value != nullptr ? value : "";
}

void Touch(const std::string& inPath, const std::string& inText = "")
{
    std::ofstream(inPath) << inText;
}

// ---- The source process: a window whose press starts the drag. ----------------

class SourceWindow : public QWidget {
public:
    explicit SourceWindow(CAudioSample* inSample) : mSample(inSample) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        CAudioSample* sample = mSample;
        CSelectionDragTask task(this, QRect(0, 0, 40, 20), sample, sample->GetAudioFileType(),
                                [sample] { return CDragFileWriter::WriteSelection(*sample); });
        task.DoDrag();
        // Let the target read the promised data before the source goes.
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    CAudioSample* mSample;
};

class DragRoles : public EditingTest {};

TEST_F(DragRoles, Source)
{
    if (Env("VELMORA_DRAG_ROLE") != "source")
        GTEST_SKIP() << "a role of the cross-process drag";
    CAudioSample* sample = Open(Env("VELMORA_DRAG_FILE"));
    ASSERT_NE(sample, nullptr);
    CAudioSelection range(kChannelBoth, 1000, 3500);
    SelectionCmdParams select{&range, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    SourceWindow window(sample);
    window.setGeometry(0, 0, 200, 200);
    window.show();
    QTimer::singleShot(500, [] { Touch(Env("VELMORA_DRAG_READY") + ".source"); });
    QTimer::singleShot(30000, qApp, &QApplication::quit);
    QApplication::exec();
    sample->Release(nullptr);
}

// ---- The target process: a window that takes any drop. -------------------------

class TargetWindow : public QWidget {
public:
    TargetWindow() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* inEvent) override { inEvent->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* inEvent) override { inEvent->acceptProposedAction(); }
    void dropEvent(QDropEvent* inEvent) override
    {
        const QMimeData* data = inEvent->mimeData();
        const bool offered = data->hasFormat(CXDragMimeData::MimeTypeFor(CSelectionDragTask::kAddressFlavor));
        const bool resolved =
            CXDragMimeData::InProcess<CAudioSample>(data, CSelectionDragTask::kAddressFlavor) != nullptr;
        std::string file;
        if (!data->urls().isEmpty())
            file = data->urls().front().toLocalFile().toStdString();
        // The source's temporary folder goes with it: the target keeps a copy.
        std::error_code error;
        if (!file.empty())
            std::filesystem::copy_file(file, Env("VELMORA_DRAG_RESULT") + ".wav",
                                       std::filesystem::copy_options::overwrite_existing, error);
        inEvent->acceptProposedAction();
        Touch(Env("VELMORA_DRAG_RESULT"), "offered " + std::to_string(offered) + "\nresolved " +
                                               std::to_string(resolved) + "\nfile " + file + "\n");
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }
};

TEST_F(DragRoles, Target)
{
    if (Env("VELMORA_DRAG_ROLE") != "target")
        GTEST_SKIP() << "a role of the cross-process drag";
    TargetWindow window;
    window.setGeometry(400, 0, 200, 200);
    window.show();
    QTimer::singleShot(500, [] { Touch(Env("VELMORA_DRAG_READY") + ".target"); });
    QTimer::singleShot(30000, qApp, &QApplication::quit);
    QApplication::exec();
}

// ---- The test: Xvfb, both roles, the pointer. ------------------------------------

pid_t Spawn(const std::vector<std::string>& inArguments, const std::vector<std::string>& inEnvironment)
{
    std::vector<char*> argv;
    for (const std::string& argument : inArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The parent's own values of the variables given are left out.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string key = text.substr(0, text.find('=') + 1);
        bool overridden = false;
        for (const std::string& given : inEnvironment)
            overridden = overridden || given.rfind(key, 0) == 0;
        if (!overridden)
            environment.push_back(text);
    }
    environment.insert(environment.end(), inEnvironment.begin(), inEnvironment.end());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

bool WaitForFile(const std::string& inPath, int inSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(inSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(inPath))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Xvfb on a free display, started with -displayfd.
class Xvfb {
public:
    // A few tries: a server that names a display and then dies (another
    // server took it first) is started again.
    Xvfb()
    {
        for (int attempt = 0; attempt < 5 && mDisplay.empty(); ++attempt)
            Start();
    }
    ~Xvfb()
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    void Start()
    {
        // The write end stays open in Xvfb alone, under its own number.
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        ::fcntl(fds[1], F_SETFD, 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                              nullptr};
        if (posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            mPid = -1;
        ::close(fds[1]);
        char buffer[32] = {};
        // The server writes the number and then its line feed, in two
        // writes: the pipe stays open until the line feed has come, or the
        // server's second write fails and it ends.
        ssize_t got = 0;
        while (mPid > 0 && got < static_cast<ssize_t>(sizeof(buffer)) - 1) {
            const ssize_t more = ::read(fds[0], buffer + got, sizeof(buffer) - 1 - static_cast<std::size_t>(got));
            if (more < 0 && errno == EINTR)
                continue;
            if (more <= 0)
                break;
            got += more;
            if (buffer[got - 1] == '\n')
                break;
        }
        ::close(fds[0]);
        if (mPid <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (::waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1; // it died and is reaped
            return;
        }
        if (got <= 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
            mPid = -1;
            return;
        }
        mDisplay = ":" + std::to_string(std::atoi(buffer));
    }

    pid_t mPid = -1;
    std::string mDisplay;
};

class CrossProcessDrag : public EditingTest {};

TEST_F(CrossProcessDrag, TheTargetRefusesTheAddressAndGetsTheSelectionAsAFile)
{
    if (!Env("VELMORA_DRAG_ROLE").empty())
        GTEST_SKIP() << "inside a role";
    if (std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is missing";
    const Xvfb server;
    ASSERT_FALSE(server.Display().empty());
    const std::string path = Path("dragged.wav");
    const std::vector<float> frames = Noise(2 * 6000, 12);
    WriteFile(path, frames, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string ready = Path("ready");
    const std::string result = Path("result");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> common = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb",
                                             "VELMORA_DRAG_DISPLAY=1", "VELMORA_DRAG_FILE=" + path,
                                             "VELMORA_DRAG_READY=" + ready, "VELMORA_DRAG_RESULT=" + result};
    auto with = [&](const char* inRole) {
        std::vector<std::string> environment = common;
        environment.push_back(std::string("VELMORA_DRAG_ROLE=") + inRole);
        return environment;
    };
    const pid_t target = Spawn({self, "--gtest_filter=DragRoles.Target"}, with("target"));
    const pid_t source = Spawn({self, "--gtest_filter=DragRoles.Source"}, with("source"));
    ASSERT_GT(target, 0);
    ASSERT_GT(source, 0);
    ASSERT_TRUE(WaitForFile(ready + ".source", 20));
    ASSERT_TRUE(WaitForFile(ready + ".target", 20));
    const std::string pointer = "DISPLAY=" + server.Display() +
                                " xdotool sleep 1 mousemove 100 100 sleep 0.3 mousedown 1 sleep 0.5 mousemove 150 100 sleep 0.3"
                                " mousemove 300 100 sleep 0.3 mousemove 480 100 sleep 0.5 mousemove 500 110"
                                " sleep 0.5 mouseup 1";
    EXPECT_EQ(std::system(pointer.c_str()), 0);
    const bool dropped = WaitForFile(result, 20);
    int status = 0;
    ::waitpid(target, &status, 0);
    ::waitpid(source, &status, 0);
    ASSERT_TRUE(dropped) << "the target saw no drop";
    std::ifstream in(result);
    std::string key;
    int offered = 0;
    int resolved = 1;
    std::string file;
    in >> key >> offered >> key >> resolved >> key;
    std::getline(in, file);
    file.erase(0, file.find_first_not_of(' '));
    EXPECT_EQ(offered, 1) << "the address flavour is offered";
    EXPECT_EQ(resolved, 0) << "and refused by another process";
    ASSERT_FALSE(file.empty());
    int channels = 0;
    EXPECT_EQ(file.substr(file.rfind('.')), ".wav") << "the file keeps the dragged file's type";
    EXPECT_EQ(ReadFile(result + ".wav", &channels), std::vector<float>(frames.begin() + 2000, frames.begin() + 7000));
    EXPECT_EQ(channels, 2);
}

} // namespace
