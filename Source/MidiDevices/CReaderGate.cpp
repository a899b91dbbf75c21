/*
 * Counts the readers inside a gate in one atomic and notes per thread which gates it has entered,
 * so that a waiting thread can leave out its own entries.
 */
#include "CReaderGate.h"

#include <thread>

namespace {

// The gates the calling thread is inside of, innermost last.
constexpr int kMaxNested = 16;
thread_local const CReaderGate* tEntered[kMaxNested];
thread_local int tDepth = 0;

int CountOwnEntries(const CReaderGate* inGate)
{
    int count = 0;
    for (int i = 0; i < tDepth && i < kMaxNested; ++i)
        if (tEntered[i] == inGate)
            ++count;
    return count;
}

} // namespace

void CReaderGate::Enter() noexcept
{
    mInside.fetch_add(1, std::memory_order_seq_cst);
    if (tDepth < kMaxNested)
        tEntered[tDepth] = this;
    ++tDepth;
}

void CReaderGate::Leave() noexcept
{
    if (tDepth > 0)
        --tDepth;
    mInside.fetch_sub(1, std::memory_order_seq_cst);
}

void CReaderGate::WaitForReaders() const noexcept
{
    // With two readers inside, one of them this thread, the wait ends at 1; waiting for 0 would
    // never end.
    const int own = CountOwnEntries(this);
    while (mInside.load(std::memory_order_seq_cst) > own)
        std::this_thread::yield();
}
