/*
 * Carries out queued parameter blocks on one background thread. Post pushes a block onto a
 * lock-free stack linked through the blocks themselves and raises a semaphore; Run wakes, takes
 * the whole stack at once, puts it back into posting order and performs each block. The destructor
 * sets mStop and wakes the thread, which returns once it finds the list empty.
 */
#include "CAsyncIOThread.h"

#include <cerrno>

#include "ParamBlockRec.h"

CAsyncIOThread& CAsyncIOThread::Instance()
{
    static CAsyncIOThread sInstance;
    return sInstance;
}

CAsyncIOThread::CAsyncIOThread()
{
    ::sem_init(&mWake, 0, 0);
    // The semaphore must exist before this, because Run waits on it as soon as the thread starts.
    mThread = std::thread([this] { Run(); });
}

CAsyncIOThread::~CAsyncIOThread()
{
    mStop.store(true, std::memory_order_release);
    ::sem_post(&mWake);
    if (mThread.joinable())
        mThread.join();
    ::sem_destroy(&mWake);
}

bool CAsyncIOThread::IsIOThread() const
{
    return std::this_thread::get_id() == mThread.get_id();
}

void CAsyncIOThread::Post(ParamBlockRec* inBlock)
{
    ParamBlockRec* head = mHead.load(std::memory_order_relaxed);
    do {
        // A failed exchange reloads head, so the link is set anew on each try.
        inBlock->ioQueueLink = head;
    } while (!mHead.compare_exchange_weak(head, inBlock, std::memory_order_release, std::memory_order_relaxed));
    ::sem_post(&mWake);
}

ParamBlockRec* CAsyncIOThread::TakeQueued()
{
    // The list holds the newest first: reverse it.
    ParamBlockRec* newestFirst = mHead.exchange(nullptr, std::memory_order_acquire);
    ParamBlockRec* oldestFirst = nullptr;
    while (newestFirst != nullptr) {
        ParamBlockRec* next = newestFirst->ioQueueLink;
        newestFirst->ioQueueLink = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = next;
    }
    return oldestFirst;
}

void CAsyncIOThread::Perform(ParamBlockRec* ioBlock)
{
    PBPerformTransfer(ioBlock);
    if (ioBlock->ioCompletion != nullptr)
        ioBlock->ioCompletion(ioBlock);
    // The last touch: after this the owner may reuse or free the block.
    ioBlock->ioPending.fetch_sub(1, std::memory_order_acq_rel);
}

void CAsyncIOThread::Run()
{
    for (;;) {
        while (::sem_wait(&mWake) != 0 && errno == EINTR) {
        }
        for (ParamBlockRec* block = TakeQueued(); block != nullptr;) {
            // The completion routine may post the block again, which reuses
            // its link: take the next one first.
            ParamBlockRec* next = block->ioQueueLink;
            Perform(block);
            block = next;
        }
        // One wake may take several blocks, so later wakes can find an empty list. A block posted
        // by a completion routine keeps the loop going even after mStop is set.
        if (mStop.load(std::memory_order_acquire) && mHead.load(std::memory_order_acquire) == nullptr)
            return;
    }
}
