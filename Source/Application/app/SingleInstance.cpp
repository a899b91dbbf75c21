#include "SingleInstance.h"

#include <filesystem>
#include <functional>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace {

std::string AbsolutePath(const std::string& inPath)
{
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(inPath, ignored);
    return absolute.empty() ? inPath : absolute.lexically_normal().string();
}

} // namespace

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

std::string SingleInstance::ServerName()
{
    const char* home = std::getenv("VELMORA_HOME");
    const std::string root = home != nullptr && *home != '\0' ? AbsolutePath(home) : std::string();
    const std::size_t hash = std::hash<std::string>{}(root);
    char hex[17] = {};
    std::snprintf(hex, sizeof hex, "%016zx", hash);
    // An absolute path: the socket lives in the user's runtime folder, else
    // in /tmp (the name carries the user id either way).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime == '/' ? runtime : "/tmp";
    return folder + "/velmora-" + std::to_string(::getuid()) + "-" + hex;
}

namespace {

// A connected socket to the running program, or -1.
int ConnectToRunning()
{
    const std::string path = SingleInstance::ServerName();
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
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
        message += AbsolutePath(path) + "\n";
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

bool SingleInstance::Listen(PathsHandler inHandler)
{
    mHandler = std::move(inHandler);
    const QString name = QString::fromStdString(ServerName());
    if (IsRunning(500))
        return false;
    QLocalServer::removeServer(name);
    mServer = std::make_unique<QLocalServer>();
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(name)) {
        mServer.reset();
        return false;
    }
    QObject::connect(mServer.get(), &QLocalServer::newConnection, mServer.get(), [this] {
        while (QLocalSocket* socket = mServer->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // At most a few thousand paths of at most PATH_MAX bytes.
                constexpr qint64 kLimit = 4 << 20;
                if (socket->bytesAvailable() > kLimit) {
                    socket->abort();
                    return;
                }
                const QByteArray all = socket->peek(socket->bytesAvailable());
                if (!all.endsWith("\n\n") && all != "\n")
                    return; // not complete yet
                socket->readAll();
                std::vector<std::string> paths;
                for (const QByteArray& line : all.split('\n'))
                    if (!line.isEmpty())
                        paths.push_back(line.toStdString());
                socket->write("ok\n");
                socket->flush();
                if (mHandler)
                    mHandler(paths);
            });
        }
    });
    return true;
}
