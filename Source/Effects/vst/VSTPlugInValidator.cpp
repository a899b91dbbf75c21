#include "VSTPlugInValidator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include "CVSTPlugIn.h"
#include "CWorkTeam.h"
#include "StatusCodes.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WriteAll(int inFd, const std::uint8_t* inBytes, std::size_t inCount)
{
    while (inCount > 0) {
        const ssize_t written = ::write(inFd, inBytes, inCount);
        if (written <= 0)
            return false;
        inBytes += written;
        inCount -= static_cast<std::size_t>(written);
    }
    return true;
}

// One child describing one plug-in, as the parent sees it.
struct Child {
    std::size_t index = 0;
    pid_t pid = -1;
    int fd = -1;
    Clock::time_point deadline;
    std::array<std::uint8_t, VSTPlugInDescription::kSize> bytes{};
    std::size_t received = 0;
};

// Forks the child of inPath: false when no child could be made.
bool Start(const std::string& inPath, int inTimeoutMilliseconds, Child& outChild)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        CVSTPlugIn scanner;
        VSTPlugInDescription description;
        if (scanner.GetPlugInInfo(inPath, &description) != 0)
            ::_exit(2);
        const auto bytes = description.ToBytes();
        ::_exit(WriteAll(fds[1], bytes.data(), bytes.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    outChild.pid = child;
    outChild.fd = fds[0];
    outChild.deadline = Clock::now() + std::chrono::milliseconds(inTimeoutMilliseconds);
    return true;
}

// Reads what the child has sent: false once nothing more will come (the
// whole description, the end of the pipe or an error).
bool Receive(Child& ioChild)
{
    const ssize_t count = ::read(ioChild.fd, ioChild.bytes.data() + ioChild.received,
                                 ioChild.bytes.size() - ioChild.received);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (count <= 0)
        return false;
    ioChild.received += static_cast<std::size_t>(count);
    return ioChild.received < ioChild.bytes.size();
}

// Ends the child (killed when it has not answered in full) and answers its
// status and description. A child that sent its whole description writes
// nothing more and only exits: its description counts at once, and when it
// has not exited yet its pid goes to ioExiting, to be reaped later, so that
// the next child need not wait for this one's address space to be torn down.
OSStatus Finish(Child& ioChild, VSTPlugInDescription* outDescription, std::vector<pid_t>& ioExiting)
{
    ::close(ioChild.fd);
    ioChild.fd = -1;
    int status = 0;
    if (ioChild.received == ioChild.bytes.size()) {
        const pid_t reaped = ::waitpid(ioChild.pid, &status, WNOHANG);
        if (reaped == 0)
            ioExiting.push_back(ioChild.pid);
        else if (reaped == ioChild.pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            return VSTPlugInValidator::kStatusValidationFailed;
        *outDescription = VSTPlugInDescription::FromBytes(ioChild.bytes.data());
        return 0;
    }
    if (::waitpid(ioChild.pid, &status, WNOHANG) == 0) {
        if (ioChild.received < ioChild.bytes.size())
            ::kill(ioChild.pid, SIGKILL);
        ::waitpid(ioChild.pid, &status, 0);
    }
    if (ioChild.received < ioChild.bytes.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return VSTPlugInValidator::kStatusValidationFailed;
    *outDescription = VSTPlugInDescription::FromBytes(ioChild.bytes.data());
    return 0;
}

} // namespace

OSStatus VSTPlugInValidator::Describe(const std::string& inPath, int inTimeoutMilliseconds,
                                      VSTPlugInDescription* outDescription)
{
    if (outDescription == nullptr)
        return kStatusNilPointer;
    OSStatus result = kStatusValidationFailed;
    DescribeAll({inPath}, inTimeoutMilliseconds, 1, [](const std::vector<std::size_t>&) {},
                [&](std::size_t, OSStatus inStatus, const VSTPlugInDescription& inDescription) {
                    result = inStatus;
                    if (inStatus == 0)
                        *outDescription = inDescription;
                });
    return result;
}

void VSTPlugInValidator::DescribeAll(
    const std::vector<std::string>& inPaths, int inTimeoutMilliseconds, unsigned inAtOnce,
    const std::function<void(const std::vector<std::size_t>& inIndices)>& inBeforeChildren,
    const std::function<void(std::size_t inIndex, OSStatus inStatus, const VSTPlugInDescription& inDescription)>&
        inAfterChild,
    const std::function<void()>& inWhileWaiting)
{
    const std::size_t atOnce = inAtOnce == 0 ? CWorkTeam::Cores() : inAtOnce;
    std::vector<Child> running;
    std::vector<pollfd> polled;
    std::vector<std::size_t> starting;
    std::vector<pid_t> exiting;
    std::size_t next = 0;
    const auto end = [&](std::size_t inAt) {
        VSTPlugInDescription description;
        const OSStatus status = Finish(running[inAt], &description, exiting);
        const std::size_t index = running[inAt].index;
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(inAt));
        inAfterChild(index, status, description);
    };
    const auto reap = [&](int inOptions) {
        std::erase_if(exiting, [&](pid_t inPid) { return ::waitpid(inPid, nullptr, inOptions) != 0; });
    };
    while (next < inPaths.size() || !running.empty()) {
        reap(WNOHANG);
        // The children of every free place start together, after one call
        // that prepares them all.
        starting.clear();
        while (running.size() + starting.size() < atOnce && next < inPaths.size())
            starting.push_back(next++);
        if (!starting.empty())
            inBeforeChildren(starting);
        for (const std::size_t index : starting) {
            Child child;
            child.index = index;
            if (Start(inPaths[index], inTimeoutMilliseconds, child))
                running.push_back(child);
            else
                inAfterChild(index, kStatusValidationFailed, VSTPlugInDescription());
        }
        if (running.empty())
            continue;
        Clock::time_point soonest = running.front().deadline;
        polled.clear();
        for (const Child& child : running) {
            soonest = std::min(soonest, child.deadline);
            polled.push_back(pollfd{child.fd, POLLIN, 0});
        }
        auto wait = std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count(), 0);
        if (inWhileWaiting)
            wait = std::min<std::int64_t>(wait, kWaitingIntervalMilliseconds);
        const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(wait));
        if (inWhileWaiting)
            inWhileWaiting();
        if (ready < 0 && errno != EINTR) {
            // The pipes cannot be watched: every child still running fails.
            while (!running.empty())
                end(0);
            continue;
        }
        const Clock::time_point now = Clock::now();
        // From the back, so that ending a child keeps the earlier places.
        for (std::size_t i = running.size(); i-- > 0;) {
            const bool more = ready > 0 && polled[i].revents != 0 ? Receive(running[i]) : true;
            if (!more || now >= running[i].deadline)
                end(i);
        }
    }
    reap(0);
}
