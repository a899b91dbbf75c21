#pragma once
// One running program per user and home folder: the first start listens on
// a local socket named from the user id and the VELMORA_HOME root; a later
// start hands its paths to it (absolute, one per line, a line end or a
// backslash in a name escaped with a backslash; no path asks the
// running program to come to the front) and ends. The socket is a file in
// a folder of the user's own in the user's runtime folder (or /tmp), open
// to this user only; a folder there that is not private to the user is not
// used.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class SingleInstance {
public:
    using PathsHandler = std::function<void(const std::vector<std::string>& inPaths)>;

    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket's name for this user and home.
    static std::string ServerName();
    // Sends the paths to a running program; true when one took them.
    static bool SendToRunning(const std::vector<std::string>& inPaths, int inTimeoutMs = 3000);
    // True when a program listens on this user's and home's socket.
    static bool IsRunning(int inTimeoutMs = 100);
    // Starts listening (a stale socket of a dead program is removed); the
    // handler runs on the main thread for each later start. False when
    // another program listens already.
    bool Listen(PathsHandler inHandler);

private:
    struct Connection;
    void Accept();
    void Read(Connection* inConnection);
    void Drop(Connection* inConnection);

    int mListener = -1;
    std::string mPath;
    unsigned long mInode = 0;
    std::unique_ptr<QSocketNotifier> mNotifier;
    std::vector<std::unique_ptr<Connection>> mConnections;
    PathsHandler mHandler;
};
