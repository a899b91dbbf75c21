#pragma once
// CWorkTeam: runs a task over the indices 0..count-1 on a bounded number of
// threads and comes back when every index is done. For off-line work that
// splits into independent pieces (frames, channels, files); the threads live
// only for one round, so nothing of the team runs once the round is over.
//
// Run does a round with the calling thread among the team; Start does it on
// threads of the team's own while the caller goes on with other work, and
// Wait ends it (the destructor waits too). The task gets the index and the
// number of the thread running it (0..Size()-1; in Run the caller is 0), so
// that each thread can keep work memory of its own. The first exception a
// task throws is thrown again by Run or Wait once every thread has stopped;
// the indices not yet started are then skipped.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkTeam {
public:
    using Task = std::function<void(std::uint32_t inIndex, unsigned inThread)>;

    // inThreads 0: one thread per core.
    explicit CWorkTeam(unsigned inThreads = 0);
    CWorkTeam(const CWorkTeam&) = delete;
    CWorkTeam& operator=(const CWorkTeam&) = delete;
    ~CWorkTeam();

    unsigned Size() const { return mThreads; }

    void Run(std::uint32_t inCount, Task inTask);
    // A round started while another runs waits for that one first.
    void Start(std::uint32_t inCount, Task inTask);
    void Wait();

    // The cores this process may use (at least 1).
    static unsigned Cores();

private:
    void Launch(std::uint32_t inCount, Task inTask, unsigned inFirstThread);
    void Work(unsigned inThread);
    void Join();

    unsigned mThreads = 1;
    Task mTask;
    std::uint32_t mCount = 0;
    std::atomic<std::uint32_t> mNext{0};
    std::atomic<bool> mStop{false};
    std::mutex mFailureMutex;
    std::exception_ptr mFailure;
    std::vector<std::thread> mRunning;
};
