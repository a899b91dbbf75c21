#pragma once
// The platform layer's one I/O thread: it carries out the asynchronous
// parameter-block transfers (PBReadAsync, PBWriteAsync) in the order they
// were posted and calls their completion routines. Posting never blocks and
// takes no lock (an atomic push onto an intrusive list and a semaphore post),
// so the audio thread and completion routines may post.
//
// The thread starts with the first call of Instance(); code that will post
// from the audio thread calls Instance() beforehand on an ordinary thread
// (CMacOSFileAccessImp does so when it is made). At exit the thread finishes
// what is queued and stops.

#include <atomic>
#include <semaphore.h>
#include <thread>

struct ParamBlockRec;

class CAsyncIOThread {
public:
    static CAsyncIOThread& Instance();

    CAsyncIOThread(const CAsyncIOThread&) = delete;
    CAsyncIOThread& operator=(const CAsyncIOThread&) = delete;
    ~CAsyncIOThread();

    // Queues a block whose result, kind and pending count are already set.
    void Post(ParamBlockRec* inBlock);

    // True when called on the I/O thread (inside a completion routine).
    bool IsIOThread() const;

private:
    CAsyncIOThread();
    void Run();
    // Takes everything posted so far, oldest first.
    ParamBlockRec* TakeQueued();
    static void Perform(ParamBlockRec* ioBlock);

    std::atomic<ParamBlockRec*> mHead{nullptr};
    std::atomic<bool> mStop{false};
    sem_t mWake;
    std::thread mThread;
};
