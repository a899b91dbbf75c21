#pragma once
// A JACK server with its dummy backend that a test starts under its own name
// (so it never meets another test's server or a user's), in synchronous mode
// with a long client time-out: the server waits for every client's cycle, so
// a loaded machine delays the test's clients instead of dropping their data.
// Its output is discarded. JACK servers of one machine share a small registry
// and start slowly under load, so the tests' servers run one at a time: a
// server holds a lock on a file in the temporary folder from its start until
// it has stopped, and the next test waits for it.

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

// Polls the condition every 10 ms until it holds (true) or the time is up (false).
template <typename Condition>
bool WaitFor(Condition inCondition, std::chrono::milliseconds inLimit)
{
    const auto deadline = std::chrono::steady_clock::now() + inLimit;
    while (!inCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class JackTestServer {
public:
    // The tests' servers run one at a time (the machine lock), all under this
    // name, so that JACK reclaims the entry of one that was killed.
    static constexpr const char* kName = "velmora-test";

    JackTestServer() = default;
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;
    ~JackTestServer()
    {
        Stop(SIGTERM);
        RemoveLeftovers();
        if (mLock >= 0)
            ::close(mLock); // releases the lock
    }

    // Starts the server (48000 Hz, period 256 unless told); true once it
    // listens, false when it cannot start. Servers of other tests starting at
    // the same moment can make one fail (they share JACK's registry), so a
    // failed start is tried again.
    bool Start(const std::string& inName, int inRate = 48000, int inPeriod = 256)
    {
        TakeMachineLock();
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (StartOnce(inName, inRate, inPeriod))
                return true;
            Stop(SIGTERM);
            if (attempt == 0)
                ResetRegistryOfDeadServers();
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + 200 * attempt));
        }
        return false;
    }

    bool IsAlive()
    {
        if (mPid <= 0)
            return false;
        int status = 0;
        if (::waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        return true;
    }

    // Sends the signal and waits for the server (killing it after 5 s). A
    // server that is killed leaves its entry in JACK's registry of servers,
    // which other servers of the machine need: stop the clients first and
    // the server with SIGTERM.
    void Stop(int inSignal)
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, inSignal);
        if (!WaitFor([&] { return !IsAlive(); }, std::chrono::milliseconds(5000))) {
            ::kill(mPid, SIGKILL);
            ::waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
    }

    bool SocketExists() const
    {
        struct stat info {};
        const std::string socket = "jack_" + mName + "_" + std::to_string(::getuid()) + "_0";
        return ::stat(("/dev/shm/" + socket).c_str(), &info) == 0 || ::stat(("/tmp/" + socket).c_str(), &info) == 0;
    }

    // The semaphores a killed server's clients leave in /dev/shm.
    void RemoveLeftovers() const
    {
        if (mName.empty())
            return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored))
            if (entry.path().filename().string().find("_" + mName + "_") != std::string::npos)
                std::filesystem::remove(entry.path(), ignored);
    }

private:
    static bool AnyJackServerRuns()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
            const std::string pid = entry.path().filename().string();
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            char comm[32] = {};
            const int fd = ::open(("/proc/" + pid + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t got = ::read(fd, comm, sizeof(comm) - 1);
            ::close(fd);
            if (got > 0 && std::string(comm, static_cast<std::size_t>(got)).rfind("jackd", 0) == 0)
                return true;
        }
        return false;
    }

    // JACK reclaims a dead server's entry in its registry only for a server
    // of the same name (the tests' servers all use kName, so theirs are
    // reclaimed), and servers of other names killed before they could
    // unregister fill its eight slots for good. When a start fails with the
    // machine lock held and no JACK server running at all, nothing uses the
    // registry, so it starts anew. (A process whose JACK library already
    // read the old registry keeps reading it: this helps the next process.)
    static void ResetRegistryOfDeadServers()
    {
        if (AnyJackServerRuns())
            return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            const std::string name = entry.path().filename().string();
            if (name == "jack-shm-registry" || name.rfind("jack-" + std::to_string(::getuid()) + "-", 0) == 0)
                std::filesystem::remove(entry.path(), ignored);
        }
    }

    void TakeMachineLock()
    {
        if (mLock >= 0)
            return;
        mLock = ::open("/tmp/velmora-jack-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (mLock >= 0)
            while (::flock(mLock, LOCK_EX) != 0 && errno == EINTR) {
            }
    }

    bool StartOnce(const std::string& inName, int inRate, int inPeriod)
    {
        mName = inName;
        const std::string rate = std::to_string(inRate);
        const std::string period = std::to_string(inPeriod);
        mPid = ::fork();
        if (mPid == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl("/usr/bin/jackd", "jackd", "--no-realtime", "--sync", "--timeout", "5000", "-n", mName.c_str(),
                    "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return mPid > 0 && WaitFor([&] { return SocketExists() || !IsAlive(); }, std::chrono::milliseconds(5000)) &&
               SocketExists();
    }

    std::string mName;
    pid_t mPid = -1;
    int mLock = -1;
};
