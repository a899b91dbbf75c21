#include "SingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

std::string AbsolutePath(const std::string& inPath)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(inPath, ignored);
    return absolute.empty() ? inPath : absolute.lexically_normal().string();
}

} // namespace

// One later start's connection: its bytes until the empty line that ends
// them.
struct SingleInstance::Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    std::string received;
};

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance()
{
    for (auto& connection : mConnections) {
        connection->notifier.reset();
        ::close(connection->fd);
    }
    mConnections.clear();
    if (mListener >= 0) {
        mNotifier.reset();
        ::close(mListener);
        // The socket file goes with the program, unless another program
        // took the name since.
        struct stat now {};
        if (::lstat(mPath.c_str(), &now) == 0 && now.st_ino == mInode)
            ::unlink(mPath.c_str());
    }
}

namespace {

// The folder of this user's sockets, in the user's runtime folder (or /tmp).
std::string SocketsFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime == '/' ? runtime : "/tmp";
    return folder + "/velmora-" + std::to_string(::getuid());
}

// True when inFolder is a folder of this user's that nobody else may enter
// (not a link, not another user's).
bool IsPrivateFolder(const std::string& inFolder)
{
    struct stat info {};
    return ::lstat(inFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 077) == 0;
}

} // namespace

std::string SingleInstance::ServerName()
{
    const char* home = std::getenv("VELMORA_HOME");
    const std::string root = home != nullptr && *home != '\0' ? AbsolutePath(home) : std::string();
    const std::size_t hash = std::hash<std::string>{}(root);
    char hex[17] = {};
    std::snprintf(hex, sizeof hex, "%016zx", hash);
    return SocketsFolder() + "/" + hex;
}

namespace {

// A connected socket to the running program, or -1.
int ConnectToRunning()
{
    const std::string path = SingleInstance::ServerName();
    sockaddr_un address{};
    // A socket in a folder others can write to may be anybody's.
    if (path.size() >= sizeof address.sun_path || !IsPrivateFolder(SocketsFolder()))
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A path as one line of the message: a line end in a name becomes a
// backslash and 'n', a backslash two backslashes, so that a name holding
// either arrives as it is.
std::string EscapeLine(const std::string& inPath)
{
    std::string line;
    line.reserve(inPath.size());
    for (const char c : inPath) {
        if (c == '\\' || c == '\n')
            line += '\\';
        line += c == '\n' ? 'n' : c;
    }
    return line;
}

std::string UnescapeLine(const std::string& inLine)
{
    std::string path;
    path.reserve(inLine.size());
    for (std::size_t index = 0; index < inLine.size(); ++index) {
        char c = inLine[index];
        if (c == '\\' && index + 1 < inLine.size()) {
            c = inLine[++index];
            if (c == 'n')
                c = '\n';
        }
        path += c;
    }
    return path;
}

bool WaitFor(int inFd, short inEvents, int inTimeoutMs)
{
    pollfd entry{inFd, inEvents, 0};
    return ::poll(&entry, 1, inTimeoutMs) == 1 && (entry.revents & inEvents) != 0;
}

} // namespace

bool SingleInstance::SendToRunning(const std::vector<std::string>& inPaths, int inTimeoutMs)
{
    const int fd = ConnectToRunning();
    if (fd < 0)
        return false;
    std::string message;
    for (const std::string& path : inPaths)
        message += EscapeLine(AbsolutePath(path)) + "\n";
    message += '\n'; // an empty line ends the message
    std::size_t sent = 0;
    while (sent < message.size() && WaitFor(fd, POLLOUT, inTimeoutMs)) {
        const ssize_t count = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<std::size_t>(count);
    }
    // The running program answers once it has taken the paths.
    char answer = 0;
    const bool answered = sent == message.size() && WaitFor(fd, POLLIN, inTimeoutMs) && ::read(fd, &answer, 1) == 1;
    ::close(fd);
    return answered;
}

bool SingleInstance::IsRunning(int)
{
    const int fd = ConnectToRunning();
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// A socket listening at inPath, in this user's private folder (made the
// first time): bound beside the path and moved to it once it listens, so
// that a later start finds either no socket or one that answers. -1 on
// failure. (The folder stays: a folder made and removed at each start costs
// a disk write, and on a disk that discards freed blocks a wait for it.)
int ListenAt(const std::string& inPath)
{
    const std::string folder = std::filesystem::path(inPath).parent_path().string();
    if ((::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) || !IsPrivateFolder(folder))
        return -1;
    ::unlink(inPath.c_str()); // a dead program's socket
    // Only this user's programs enter the folder, and no two running
    // programs share a process id.
    const std::string bound = folder + "/.listening-" + std::to_string(::getpid());
    ::unlink(bound.c_str()); // a dead program's, whose id this one got
    sockaddr_un address{};
    int fd = -1;
    if (bound.size() < sizeof address.sun_path) {
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, bound.c_str(), bound.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    }
    const bool listening = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                           ::chmod(bound.c_str(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0 &&
                           ::rename(bound.c_str(), inPath.c_str()) == 0;
    if (!listening) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        ::unlink(bound.c_str());
    }
    return fd;
}

} // namespace

bool SingleInstance::Listen(PathsHandler inHandler)
{
    mHandler = std::move(inHandler);
    if (mListener >= 0)
        return true;
    const std::string path = ServerName();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path || IsRunning(500))
        return false;
    mListener = ListenAt(path);
    if (mListener < 0)
        return false;
    mPath = path;
    struct stat made {};
    mInode = ::lstat(path.c_str(), &made) == 0 ? made.st_ino : 0;
    mNotifier = std::make_unique<QSocketNotifier>(mListener, QSocketNotifier::Read);
    QObject::connect(mNotifier.get(), &QSocketNotifier::activated, mNotifier.get(), [this] { Accept(); });
    return true;
}

void SingleInstance::Accept()
{
    for (;;) {
        const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Connection* raw = connection.get();
        QObject::connect(raw->notifier.get(), &QSocketNotifier::activated, raw->notifier.get(),
                         [this, raw] { Read(raw); });
        mConnections.push_back(std::move(connection));
    }
}

void SingleInstance::Drop(Connection* inConnection)
{
    for (auto it = mConnections.begin(); it != mConnections.end(); ++it) {
        if (it->get() != inConnection)
            continue;
        // The notifier may be the one whose signal runs now.
        (*it)->notifier->setEnabled(false);
        (*it)->notifier.release()->deleteLater();
        ::close((*it)->fd);
        mConnections.erase(it);
        return;
    }
}

void SingleInstance::Read(Connection* inConnection)
{
    // At most a few thousand paths of at most PATH_MAX bytes.
    constexpr std::size_t kLimit = 4 << 20;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(inConnection->fd, buffer, sizeof buffer);
        if (count > 0) {
            inConnection->received.append(buffer, static_cast<std::size_t>(count));
            if (inConnection->received.size() > kLimit) {
                Drop(inConnection);
                return;
            }
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            Drop(inConnection); // gone before the message was whole
            return;
        }
        break;
    }
    const std::string& all = inConnection->received;
    const bool whole = all == "\n" || (all.size() >= 2 && all.compare(all.size() - 2, 2, "\n\n") == 0);
    if (!whole)
        return;
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        if (end != start)
            paths.push_back(UnescapeLine(all.substr(start, end - start)));
        start = end + 1;
    }
    static constexpr char kAnswer[] = "ok\n";
    [[maybe_unused]] const ssize_t sent = ::send(inConnection->fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    Drop(inConnection);
    if (mHandler)
        mHandler(paths);
}
