#include "VSTPlugInValidator.h"

#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "CVSTPlugIn.h"
#include "CWorkTeam.h"
#include "StatusCodes.h"
#include "VSTPreloadingParent.h"

namespace {

using Clock = std::chrono::steady_clock;

// A child's answer: the size of its library list (4 bytes), the list (the
// paths, each ended by a 0 byte) and the description.
constexpr std::size_t kListSizeBytes = 4;
constexpr std::uint32_t kMostListBytes = 1 << 16;
// Libraries that this many plug-ins loaded are preloaded for the others.
constexpr unsigned kPreloadAfterLoads = 2;

bool WriteAll(int inFd, const std::uint8_t* inBytes, std::size_t inCount)
{
    while (inCount > 0) {
        const ssize_t written = ::write(inFd, inBytes, inCount);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        inBytes += written;
        inCount -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& inPath)
{
    return std::filesystem::path(inPath).lexically_normal().parent_path().string();
}

// The libraries loaded in this process from inFolder, but for inPlugIn.
struct LoadedBeside {
    std::string folder;
    std::string plugIn;
    std::string list;
};

int AddIfBeside(dl_phdr_info* inInfo, std::size_t, void* ioLoaded)
{
    auto& loaded = *static_cast<LoadedBeside*>(ioLoaded);
    const char* name = inInfo->dlpi_name;
    if (name != nullptr && *name != 0 && name != loaded.plugIn && FolderOf(name) == loaded.folder &&
        loaded.list.size() + std::strlen(name) + 1 <= kMostListBytes) {
        loaded.list += name;
        loaded.list += '\0';
    }
    return 0;
}

// The child of inPath: describes the plug-in and sends its answer to inFd.
void DescribeInChild(const std::string& inPath, int inFd)
{
    CVSTPlugIn scanner;
    VSTPlugInDescription description;
    if (scanner.GetPlugInInfo(inPath, &description) != 0)
        ::_exit(2);
    LoadedBeside loaded{FolderOf(inPath), inPath, {}};
    ::dl_iterate_phdr(AddIfBeside, &loaded);
    const auto size = static_cast<std::uint32_t>(loaded.list.size());
    std::vector<std::uint8_t> answer(kListSizeBytes);
    std::memcpy(answer.data(), &size, kListSizeBytes);
    answer.insert(answer.end(), loaded.list.begin(), loaded.list.end());
    const auto bytes = description.ToBytes();
    answer.insert(answer.end(), bytes.begin(), bytes.end());
    ::_exit(WriteAll(inFd, answer.data(), answer.size()) ? 0 : 3);
}

// One child describing one plug-in, as the parent sees it: a child of this
// process, or of the preloading parent (then known by its process
// descriptor).
struct Child {
    std::size_t index = 0;
    pid_t pid = -1;
    bool preloaded = false;      // a child of the preloading parent
    int processDescriptor = -1;  // of a child of the preloading parent, once it has answered
    int fd = -1;
    Clock::time_point deadline;
    std::vector<std::uint8_t> bytes;
    std::size_t expected = kListSizeBytes;

    bool Complete() const { return expected > kListSizeBytes && bytes.size() == expected; }
    // A child of the preloading parent that ended without an answer before
    // that parent said it made it: it may never have been made.
    bool MaybeUnmade() const { return preloaded && processDescriptor < 0 && !Complete(); }
    VSTPlugInDescription Description() const
    {
        return VSTPlugInDescription::FromBytes(bytes.data() + expected - VSTPlugInDescription::kSize);
    }
    std::vector<std::string> Libraries() const
    {
        std::vector<std::string> libraries;
        const char* at = reinterpret_cast<const char*>(bytes.data()) + kListSizeBytes;
        const char* end = reinterpret_cast<const char*>(bytes.data()) + expected - VSTPlugInDescription::kSize;
        while (at < end) {
            const std::size_t length = strnlen(at, static_cast<std::size_t>(end - at));
            if (length > 0)
                libraries.emplace_back(at, length);
            at += length + 1;
        }
        return libraries;
    }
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
        DescribeInChild(inPath, fds[1]);
    }
    ::close(fds[1]);
    outChild.pid = child;
    outChild.fd = fds[0];
    outChild.deadline = Clock::now() + std::chrono::milliseconds(inTimeoutMilliseconds);
    return true;
}

// Reads what the child has sent: false once nothing more will come (the
// whole answer, the end of the pipe, an error or a list too long).
bool Receive(Child& ioChild)
{
    std::uint8_t buffer[4096];
    const std::size_t wanted = std::min(sizeof(buffer), ioChild.expected - ioChild.bytes.size());
    const ssize_t count = ::read(ioChild.fd, buffer, wanted);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (count <= 0)
        return false;
    ioChild.bytes.insert(ioChild.bytes.end(), buffer, buffer + count);
    if (ioChild.expected == kListSizeBytes && ioChild.bytes.size() == kListSizeBytes) {
        std::uint32_t listBytes = 0;
        std::memcpy(&listBytes, ioChild.bytes.data(), kListSizeBytes);
        if (listBytes > kMostListBytes)
            return false;
        ioChild.expected = kListSizeBytes + listBytes + VSTPlugInDescription::kSize;
    }
    return ioChild.bytes.size() < ioChild.expected;
}

// Ends the child (killed when it has not answered in full) and answers its
// status. A child that sent its whole answer writes nothing more and only
// exits: its description counts at once, and when it has not exited yet its
// pid goes to ioExiting, to be reaped later, so that the next child need not
// wait for this one's address space to be torn down. A child of the
// preloading parent is reaped by that parent.
OSStatus Finish(Child& ioChild, std::vector<pid_t>& ioExiting)
{
    ::close(ioChild.fd);
    ioChild.fd = -1;
    if (ioChild.preloaded) {
        if (ioChild.processDescriptor >= 0) {
            if (!ioChild.Complete())
                VSTPreloadingParent::Kill(ioChild.processDescriptor);
            ::close(ioChild.processDescriptor);
            ioChild.processDescriptor = -1;
        }
        return ioChild.Complete() ? 0 : VSTPlugInValidator::kStatusValidationFailed;
    }
    int status = 0;
    if (ioChild.Complete()) {
        const pid_t reaped = ::waitpid(ioChild.pid, &status, WNOHANG);
        if (reaped == 0)
            ioExiting.push_back(ioChild.pid);
        else if (reaped == ioChild.pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            return VSTPlugInValidator::kStatusValidationFailed;
        return 0;
    }
    if (::waitpid(ioChild.pid, &status, WNOHANG) == 0) {
        ::kill(ioChild.pid, SIGKILL);
        ::waitpid(ioChild.pid, &status, 0);
    }
    return VSTPlugInValidator::kStatusValidationFailed;
}

// What the children told of the libraries they loaded from beside their
// plug-ins, and the preloading parent made from it.
class Preloading {
public:
    explicit Preloading(bool inOn) : mOn(inOn) {}

    void Learn(const std::vector<std::string>& inLibraries)
    {
        for (const std::string& library : inLibraries)
            ++mLoads[library];
    }

    // Starts the parent once a library has been loaded often enough.
    void StartWhenShared(int inTimeoutMilliseconds)
    {
        if (!mOn || mTried)
            return;
        std::vector<std::string> libraries;
        for (const auto& [library, loads] : mLoads) {
            if (loads >= kPreloadAfterLoads)
                libraries.push_back(library);
        }
        if (libraries.empty())
            return;
        mTried = true;
        for (const std::string& library : libraries)
            mFolders.insert(FolderOf(library));
        if (mParent.Start(libraries, DescribeInChild))
            mDeadline = Clock::now() + std::chrono::milliseconds(inTimeoutMilliseconds);
    }

    // Asks the parent for the child of inPath when it serves that folder.
    bool StartChild(const std::string& inPath, int inTimeoutMilliseconds, Child& ioChild)
    {
        if (!mParent.IsReady() || !mFolders.contains(FolderOf(inPath)))
            return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const bool requested = mParent.Request(inPath, fds[1]);
        ::close(fds[1]);
        if (!requested) {
            ::close(fds[0]);
            if (!mParent.IsReady())
                mAwaiting.clear();
            return false;
        }
        ioChild.fd = fds[0];
        ioChild.preloaded = true;
        ioChild.deadline = Clock::now() + std::chrono::milliseconds(inTimeoutMilliseconds);
        mAwaiting.push_back(ioChild.index);
        return true;
    }

    // Whether inPath waits for the parent that is still loading.
    bool Awaits(const std::string& inPath) const
    {
        return mParent.IsStarting() && mFolders.contains(FolderOf(inPath));
    }

    // The parent's descriptor to watch (while it loads, and then for its
    // answers), or -1; the deadline of its loading.
    int WatchedDescriptor() const
    {
        return mParent.IsStarting() ? mParent.StartingDescriptor() : mParent.AnswerDescriptor();
    }
    bool IsStarting() const { return mParent.IsStarting(); }
    Clock::time_point Deadline() const { return mDeadline; }

    // Reads what the parent has told: whether it serves, or which child it
    // made for the oldest request (given to that child while it runs).
    void ReadFromParent(std::vector<Child>& ioRunning)
    {
        if (mParent.IsStarting()) {
            mParent.ReadWhetherServing();
            return;
        }
        pid_t pid = -1;
        int processDescriptor = -1;
        if (!mParent.ReadAnswer(pid, processDescriptor) || mAwaiting.empty()) {
            mAwaiting.clear();
            if (processDescriptor >= 0)
                ::close(processDescriptor);
            return;
        }
        const std::size_t index = mAwaiting.front();
        mAwaiting.pop_front();
        if (processDescriptor < 0)
            return;
        const auto child = std::find_if(ioRunning.begin(), ioRunning.end(), [&](const Child& inChild) {
            return inChild.preloaded && inChild.index == index;
        });
        if (child == ioRunning.end()) {
            ::close(processDescriptor);
            return;
        }
        child->pid = pid;
        child->processDescriptor = processDescriptor;
    }

    void GiveUp()
    {
        mParent.Stop();
        mAwaiting.clear();
    }

private:
    bool mOn;
    bool mTried = false;
    std::map<std::string, unsigned> mLoads;
    std::set<std::string> mFolders;
    VSTPreloadingParent mParent;
    Clock::time_point mDeadline;
    std::deque<std::size_t> mAwaiting;  // plug-ins asked for, oldest first
};

} // namespace

OSStatus VSTPlugInValidator::Describe(const std::string& inPath, int inTimeoutMilliseconds,
                                      VSTPlugInDescription* outDescription)
{
    if (outDescription == nullptr)
        return kStatusNilPointer;
    OSStatus result = kStatusValidationFailed;
    DescribeAll({inPath}, inTimeoutMilliseconds, 1, false, [](const std::vector<std::size_t>&) {},
                [&](std::size_t, OSStatus inStatus, const VSTPlugInDescription& inDescription) {
                    result = inStatus;
                    if (inStatus == 0)
                        *outDescription = inDescription;
                });
    return result;
}

void VSTPlugInValidator::DescribeAll(
    const std::vector<std::string>& inPaths, int inTimeoutMilliseconds, unsigned inAtOnce, bool inPreload,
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
    Preloading preloading(inPreload);
    std::size_t next = 0;
    const auto end = [&](std::size_t inAt) {
        Child& child = running[inAt];
        const bool maybeUnmade = child.MaybeUnmade();
        const OSStatus status = Finish(child, exiting);
        const std::size_t index = child.index;
        const VSTPlugInDescription description = status == 0 ? child.Description() : VSTPlugInDescription();
        if (status == 0)
            preloading.Learn(child.Libraries());
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(inAt));
        // A plain child describes the plug-in again (its pending row is on
        // disk already) when the preloading parent may not have made one.
        Child again;
        again.index = index;
        if (maybeUnmade && Start(inPaths[index], inTimeoutMilliseconds, again)) {
            running.push_back(std::move(again));
            return;
        }
        inAfterChild(index, status, description);
    };
    const auto reap = [&](int inOptions) {
        std::erase_if(exiting, [&](pid_t inPid) { return ::waitpid(inPid, nullptr, inOptions) != 0; });
    };
    while (next < inPaths.size() || !running.empty()) {
        reap(WNOHANG);
        preloading.StartWhenShared(inTimeoutMilliseconds);
        // The children of every free place start together, after one call
        // that prepares them all.
        // Plug-ins that the preloading parent will serve wait while it loads.
        starting.clear();
        while (running.size() + starting.size() < atOnce && next < inPaths.size() &&
               !preloading.Awaits(inPaths[next]))
            starting.push_back(next++);
        if (!starting.empty())
            inBeforeChildren(starting);
        for (const std::size_t index : starting) {
            Child child;
            child.index = index;
            if (preloading.StartChild(inPaths[index], inTimeoutMilliseconds, child) ||
                Start(inPaths[index], inTimeoutMilliseconds, child))
                running.push_back(std::move(child));
            else
                inAfterChild(index, kStatusValidationFailed, VSTPlugInDescription());
        }
        Clock::time_point soonest = Clock::time_point::max();
        polled.clear();
        for (const Child& child : running) {
            soonest = std::min(soonest, child.deadline);
            polled.push_back(pollfd{child.fd, POLLIN, 0});
        }
        // The preloading parent is watched last.
        const int watched = preloading.IsStarting() || !running.empty() ? preloading.WatchedDescriptor() : -1;
        if (watched >= 0) {
            if (preloading.IsStarting())
                soonest = std::min(soonest, preloading.Deadline());
            polled.push_back(pollfd{watched, POLLIN, 0});
        }
        if (polled.empty())
            continue;
        auto wait = std::clamp<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(soonest - Clock::now()).count(),
                                             0, inTimeoutMilliseconds);
        if (inWhileWaiting)
            wait = std::min<std::int64_t>(wait, kWaitingIntervalMilliseconds);
        const int ready = ::poll(polled.data(), polled.size(), static_cast<int>(wait));
        if (inWhileWaiting)
            inWhileWaiting();
        if (ready < 0 && errno != EINTR) {
            // The pipes cannot be watched: every child still running fails.
            while (!running.empty())
                end(0);
            preloading.GiveUp();
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (watched >= 0) {
            if (ready > 0 && polled.back().revents != 0)
                preloading.ReadFromParent(running);
            else if (preloading.IsStarting() && now >= preloading.Deadline())
                preloading.GiveUp();
        }
        // From the back, so that ending a child keeps the earlier places.
        for (std::size_t i = running.size(); i-- > 0;) {
            const bool more = ready > 0 && polled[i].revents != 0 ? Receive(running[i]) : true;
            if (!more || now >= running[i].deadline)
                end(i);
        }
    }
    reap(0);
}
