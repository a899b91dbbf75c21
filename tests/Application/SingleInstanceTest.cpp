// The socket that hands a later start's paths to the running program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

#include "SingleInstance.h"

namespace {

namespace fs = std::filesystem;

// A home of its own, so that no other program of the user answers.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("VELMORA_HOME");
        mSavedHome = home != nullptr ? home : "";
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        mSavedRuntime = runtime != nullptr ? runtime : "";
        mHome = fs::temp_directory_path() / ("velmora-single-" + std::to_string(::getpid()));
        fs::create_directories(mHome / "runtime");
        ::setenv("VELMORA_HOME", mHome.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (mHome / "runtime").c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("VELMORA_HOME", mSavedHome.c_str(), 1);
        if (mSavedRuntime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", mSavedRuntime.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(mHome, ignored);
    }
    // A raw connection to the socket, or -1.
    static int Connect()
    {
        const std::string path = SingleInstance::ServerName();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The file's type and permissions, without following a link (0 when
    // there is none).
    static mode_t ModeOf(const fs::path& inPath)
    {
        struct stat info {};
        return ::lstat(inPath.c_str(), &info) == 0 ? info.st_mode : 0;
    }
    static void Ignore(const std::vector<std::string>&) {}

    std::string mSavedHome;
    std::string mSavedRuntime;
    fs::path mHome;
};

TEST_F(SingleInstanceTest, TheSocketIsThisUsersAloneAndLeavesWithTheProgram)
{
    const std::string path = SingleInstance::ServerName();
    const fs::path folder = fs::path(path).parent_path();
    EXPECT_EQ(folder, mHome / "runtime" / ("velmora-" + std::to_string(::getuid())));
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    {
        // A dead program's socket file is taken over.
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
        SingleInstance first;
        ASSERT_TRUE(first.Listen(Ignore));
        EXPECT_TRUE(S_ISSOCK(ModeOf(path)));
        EXPECT_EQ(ModeOf(path) & 0777, 0600u);
        EXPECT_TRUE(SingleInstance::IsRunning());
        SingleInstance second;
        EXPECT_FALSE(second.Listen(Ignore)) << "one program listens";
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_FALSE(SingleInstance::IsRunning());
    // Nothing is left beside it: the folder holds no socket of a start.
    EXPECT_TRUE(fs::is_empty(folder));
}

// The sockets' folder is made private; one others may enter, or a link to
// elsewhere, is never used: no socket is made in it and no start sends its
// paths through it.
TEST_F(SingleInstanceTest, ASocketsFolderOthersMayEnterIsNotUsed)
{
    const fs::path folder = fs::path(SingleInstance::ServerName()).parent_path();
    {
        SingleInstance made;
        ASSERT_TRUE(made.Listen(Ignore));
        EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
        EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
    }
    fs::remove_all(folder);

    const fs::path elsewhere = mHome / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    const struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"open to others",
         [&] {
             ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(folder.c_str(), 0755), 0); // whatever the umask
         }},
        {"a link to a private folder", [&] { fs::create_directory_symlink(elsewhere, folder); }},
        {"a file", [&] { std::ofstream(folder.string()) << "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        SingleInstance refused;
        EXPECT_FALSE(refused.Listen(Ignore));
        EXPECT_FALSE(SingleInstance::SendToRunning({"/a.wav"}, 200));
        EXPECT_TRUE(fs::is_empty(elsewhere));
        fs::remove(folder);
    }
    // A program listening in a private folder that is then opened to others
    // is not sent to.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    SingleInstance running;
    ASSERT_TRUE(running.Listen(Ignore));
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    EXPECT_FALSE(SingleInstance::IsRunning());
}

TEST_F(SingleInstanceTest, OnlyAWholeMessageIsTakenAndAnOversizedOneIsDropped)
{
    std::vector<std::vector<std::string>> received;
    SingleInstance running;
    ASSERT_TRUE(running.Listen([&](const std::vector<std::string>& inPaths) { received.push_back(inPaths); }));

    // Gone before the empty line: nothing is opened.
    int fd = Connect();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "/a.wav\n", 7), 7);
    ::close(fd);
    // More than any list of paths can be: the program closes the
    // connection, nothing is opened.
    fd = Connect();
    ASSERT_GE(fd, 0);
    std::atomic<bool> written{false};
    std::thread writer([fd, &written] {
        const std::string flood(5 << 20, 'x');
        std::size_t sent = 0;
        while (sent < flood.size()) {
            const ssize_t count = ::send(fd, flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
            if (count <= 0)
                break;
            sent += static_cast<std::size_t>(count);
        }
        written = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return written.load(); }, 20000));
    char byte = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 20000))
        << "the program closed the connection";
    writer.join();
    ::close(fd);

    // A later start's paths arrive whole, in order, and are answered.
    bool answered = false;
    std::thread later([&] { answered = SingleInstance::SendToRunning({"/b c.wav", "/d.wav"}, 20000); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 20000));
    later.join();
    EXPECT_TRUE(answered);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"/b c.wav", "/d.wav"}));
}

} // namespace
