#include "SingleInstance.h"

#include <filesystem>
#include <functional>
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

bool SingleInstance::SendToRunning(const std::vector<std::string>& inPaths, int inTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(ServerName()));
    if (!socket.waitForConnected(inTimeoutMs))
        return false;
    QByteArray message;
    for (const std::string& path : inPaths) {
        message += QByteArray::fromStdString(AbsolutePath(path));
        message += '\n';
    }
    message += '\n'; // an empty line ends the message
    socket.write(message);
    if (!socket.waitForBytesWritten(inTimeoutMs))
        return false;
    // The running program answers once it has taken the paths.
    const bool answered = socket.waitForReadyRead(inTimeoutMs);
    socket.disconnectFromServer();
    return answered;
}

bool SingleInstance::IsRunning(int inTimeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(ServerName()));
    return probe.waitForConnected(inTimeoutMs);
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
