#pragma once
// TPublishedSnapshot: a structure that real-time readers walk while the main
// thread edits it (a mix's generator lists, routing tables, effect chains,
// region lists). Readers never wait and never see a change half made:
//
//   Reader (inside a reader of the guard, e.g. an audio cycle):
//       const T& list = snapshot.Read();      // the last published copy
//   Main thread:
//       auto next = snapshot.Copy();           // a copy of the current one
//       ... change *next ...
//       snapshot.Publish(std::move(next));     // one atomic store
//
// The copy that was current goes to a trash list; it is freed once the
// readers that could hold it have left: by Collect (which waits for the
// readers of the guard that entered before, at most one cycle; called on
// the tick and whenever the caller must know that no reader holds an old
// copy any more, e.g. before what a removed item points to is freed), or
// when the trash holds kTrashLimit copies. Publish itself never waits.
//
// Main thread only, apart from Read. The snapshot is never null.

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "CRealTimeGuard.h"

template <typename T>
class TPublishedSnapshot {
public:
    // Retired copies kept before Publish collects them.
    static constexpr std::size_t kTrashLimit = 16;

    // inReaders: the guard every reader enters while it holds a copy.
    explicit TPublishedSnapshot(CRealTimeGuard& inReaders, std::unique_ptr<T> inFirst = std::make_unique<T>())
        : mReaders(inReaders), mCurrent(inFirst.release())
    {
        mTrash.reserve(kTrashLimit);
    }
    // No reader may hold a copy any more.
    ~TPublishedSnapshot() { delete mCurrent.load(); }
    TPublishedSnapshot(const TPublishedSnapshot&) = delete;
    TPublishedSnapshot& operator=(const TPublishedSnapshot&) = delete;

    // Reader: the last published copy, valid until the reader leaves the guard.
    const T& Read() const noexcept { return *mCurrent.load(std::memory_order_seq_cst); }
    // Main thread: the current copy, and a copy of it to change.
    const T& Get() const noexcept { return *mCurrent.load(std::memory_order_relaxed); }
    std::unique_ptr<T> Copy() const { return std::make_unique<T>(Get()); }

    // Makes inNext current; the old copy waits in the trash. A null inNext
    // changes nothing. May throw std::bad_alloc before anything changes.
    void Publish(std::unique_ptr<T> inNext)
    {
        if (!inNext)
            return;
        if (mTrash.size() >= kTrashLimit)
            Collect();
        mTrash.emplace_back(); // reserved: cannot fail
        T* old = mCurrent.exchange(inNext.release(), std::memory_order_seq_cst);
        mTrash.back().reset(old);
    }

    // Waits for the readers that entered before (when anything waits in the
    // trash) and frees the retired copies.
    void Collect() noexcept
    {
        if (mTrash.empty())
            return;
        mReaders.WaitForReadersToLeave();
        mTrash.clear();
    }
    bool HasTrash() const noexcept { return !mTrash.empty(); }

private:
    CRealTimeGuard& mReaders;
    std::atomic<T*> mCurrent;
    std::vector<std::unique_ptr<T>> mTrash;
};
