/*
 * Forks a helper process and talks to it over a socket pair in which a message carries bytes and
 * at most one descriptor. Start forks, and the new process stays in Serve until it exits.
 * ReadWhetherServing has to take the first message before Request is accepted; from then on a
 * request sends a path with a descriptor, and ReadAnswer takes back a pid with a process
 * descriptor. mState gates these steps, and a broken exchange ends in Stop, which closes the
 * socket, then kills and reaps the process.
 */
#include "VSTPreloadingParent.h"

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <malloc.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// The threads of this process.
int CountThreads()
{
    // The kernel lists one entry per thread here, next to "." and "..". The -1 for an unreadable
    // directory fails the test for exactly 1 in Serve, so an unknown count means no serving.
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}

int OpenProcessDescriptor(pid_t inPid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, inPid, 0));
}

// Sends inCount bytes with inFd (when >= 0) attached.
bool SendWithDescriptor(int inSocket, const void* inBytes, std::size_t inCount, int inFd)
{
    iovec part{const_cast<void*>(inBytes), inCount};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // The CMSG macros treat this buffer as a cmsghdr, hence the alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (inFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &inFd, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL makes a closed peer an error return; without it SIGPIPE could end the
        // calling process.
        sent = ::sendmsg(inSocket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(inCount);
}

// Receives one message into outBytes (its size answered, 0 at the end or on
// an error) and the descriptor attached to it (-1 without one).
std::size_t ReceiveWithDescriptor(int inSocket, void* outBytes, std::size_t inCapacity, int& outFd)
{
    outFd = -1;
    iovec part{outBytes, inCapacity};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    ssize_t received;
    do {
        // Close-on-exec is set as the descriptor arrives, which leaves no moment for an exec to
        // inherit it.
        received = ::recvmsg(inSocket, &message, MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS &&
            header->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&outFd, CMSG_DATA(header), sizeof(int));
    }
    // A cut message counts as a failure, and a descriptor that still arrived with it is closed
    // here because the caller will not learn of it.
    if (received <= 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (outFd >= 0)
            ::close(outFd);
        outFd = -1;
        return 0;
    }
    return static_cast<std::size_t>(received);
}

} // namespace

VSTPreloadingParent::~VSTPreloadingParent()
{
    Stop();
}

bool VSTPreloadingParent::Start(const std::vector<std::string>& inLibraries, ChildMain inChildMain)
{
    // A second Start first ends the earlier process, whose pid and socket would otherwise be
    // overwritten.
    Stop();
    int sockets[2];
    // SOCK_SEQPACKET keeps message boundaries, so a path needs no length prefix, and it still
    // reports the end once the peer has closed.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(sockets[0]);
        ::close(sockets[1]);
        return false;
    }
    // Each side closes the end it does not use. If the parent kept sockets[1] open, the death of
    // the process would not show as an end on sockets[0]. Serve does not return, so the lines
    // after this block run in the parent only.
    if (pid == 0) {
        ::close(sockets[0]);
        Serve(sockets[1], inLibraries, inChildMain);
    }
    ::close(sockets[1]);
    mPid = pid;
    mSocket = sockets[0];
    mState = State::kStarting;
    return true;
}

int VSTPreloadingParent::StartingDescriptor() const
{
    return mState == State::kStarting ? mSocket : -1;
}

void VSTPreloadingParent::ReadWhetherServing()
{
    if (mState != State::kStarting)
        return;
    std::uint8_t serving = 0;
    int unused = -1;
    if (ReceiveWithDescriptor(mSocket, &serving, 1, unused) == 1 && serving == 1)
        mState = State::kReady;
    else
        Stop();
}

bool VSTPreloadingParent::Request(const std::string& inPath, int inFd)
{
    // An empty path would arrive as a zero-length message, which Serve takes for the end. One
    // longer than PATH_MAX would be truncated on receipt, with the same result.
    if (mState != State::kReady || inPath.empty() || inPath.size() > PATH_MAX)
        return false;
    if (!SendWithDescriptor(mSocket, inPath.data(), inPath.size(), inFd)) {
        Stop();
        return false;
    }
    return true;
}

int VSTPreloadingParent::AnswerDescriptor() const
{
    return mState == State::kReady ? mSocket : -1;
}

bool VSTPreloadingParent::ReadAnswer(pid_t& outPid, int& outProcessDescriptor)
{
    if (mState != State::kReady)
        return false;
    std::int32_t pid = -1;
    int processDescriptor = -1;
    // The pid and the descriptor must agree: 1234 with a descriptor, or -1 without one. A mixed
    // pair or a short message means the exchange is broken, and the process is stopped.
    if (ReceiveWithDescriptor(mSocket, &pid, sizeof(pid), processDescriptor) != sizeof(pid) ||
        (pid > 0) != (processDescriptor >= 0)) {
        if (processDescriptor >= 0)
            ::close(processDescriptor);
        Stop();
        return false;
    }
    outPid = pid > 0 ? pid : -1;
    outProcessDescriptor = processDescriptor;
    return true;
}

void VSTPreloadingParent::Stop()
{
    if (mSocket >= 0)
        ::close(mSocket);
    mSocket = -1;
    // The guard matters: kill with -1 would signal every process that this one may signal.
    if (mPid > 0) {
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
    }
    mPid = -1;
    // An object that was never started stays kNone; after a start, stopping leaves kGone.
    mState = mState == State::kNone ? State::kNone : State::kGone;
}

// A process descriptor keeps naming the same process, so the signal cannot reach a later one that
// was given the same pid.
void VSTPreloadingParent::Kill(int inProcessDescriptor)
{
    ::syscall(SYS_pidfd_send_signal, inProcessDescriptor, SIGKILL, nullptr, 0);
}

void VSTPreloadingParent::Serve(int inSocket, const std::vector<std::string>& inLibraries, ChildMain inChildMain)
{
    // Kept loaded for the life of the process.
    for (const std::string& library : inLibraries)
        ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    // Its children are known to the scan by their process descriptors.
    const int own = OpenProcessDescriptor(::getpid());
    if (own >= 0)
        ::close(own);
    const std::uint8_t serving = CountThreads() == 1 && own >= 0 ? 1 : 0;
    if (serving == 0) {
        SendWithDescriptor(inSocket, &serving, 1, -1);
        ::_exit(0);
    }
    // The heap's free memory goes back to the system, so that each fork
    // copies fewer page tables and each child tears fewer down.
    ::malloc_trim(0);
    if (!SendWithDescriptor(inSocket, &serving, 1, -1))
        ::_exit(0);
    char path[PATH_MAX + 1];
    for (;;) {
        int fd = -1;
        // Zero means that the parent closed its end or that the message was unusable; either way
        // the loop ends.
        const std::size_t length = ReceiveWithDescriptor(inSocket, path, PATH_MAX, fd);
        if (length == 0)
            break;
        path[length] = 0;
        std::int32_t answer = -1;
        int processDescriptor = -1;
        if (fd >= 0) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(inSocket);
                // The exit after this call keeps a child whose main function returns from running
                // on into the request loop.
                inChildMain(std::string(path, length), fd);
                ::_exit(4);
            }
            ::close(fd);
            if (child > 0) {
                // Opened before the reaping below: a child that has already ended is still
                // unreaped here, so its pid cannot have passed to another process.
                processDescriptor = OpenProcessDescriptor(child);
                if (processDescriptor >= 0) {
                    answer = child;
                } else {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, nullptr, 0);
                }
            }
        }
        // Each request read gets one answer, -1 when no child was made, so the parent can match
        // answers to requests by order.
        const bool sent = SendWithDescriptor(inSocket, &answer, sizeof(answer), processDescriptor);
        if (processDescriptor >= 0)
            ::close(processDescriptor);
        // Children that have ended are reaped between requests.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (!sent)
            break;
    }
    ::_exit(0);
}
