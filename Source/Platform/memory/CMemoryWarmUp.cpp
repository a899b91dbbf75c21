#include "CMemoryWarmUp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "SanitizedBuild.h"
#include "StSignalsHeld.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// Blocks up to this size come from the heap; freed memory stays until
// Release.
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kKeepFree = 256 << 20;
// glibc's own default, in force again after Release.
constexpr int kTrimThreshold = 128 << 10;
// A transparent huge page (x86-64, and arm64 with 4 KB pages).
constexpr std::uintptr_t kHugePageBytes = 2 << 20;

// The room glibc's allocator keeps before each block for its size words; a
// block asked for that many bytes short of a boundary ends where the next
// one's room begins.
constexpr std::uintptr_t kChunkHeaderBytes = 2 * sizeof(std::size_t);
// The smallest low end worth a block of its own.
constexpr std::uintptr_t kLowEndBytes = 64 << 10;

std::atomic<bool> gStarted{false};
#ifndef VELMORA_SANITIZED
// The block that holds the heap's low end until Release.
void* gLowEnd = nullptr;
#endif

std::uintptr_t PageSize()
{
    static const long sPageSize = ::sysconf(_SC_PAGESIZE);
    return sPageSize > 0 ? static_cast<std::uintptr_t>(sPageSize) : 4096;
}

// Asks for the whole huge pages within [inFrom, inTo): where the kernel has
// transparent huge pages for the ranges that ask ("madvise" or "always"),
// each comes zeroed at one fault instead of 512. Elsewhere nothing changes.
void AskForHugePages(std::uintptr_t inFrom, std::uintptr_t inTo)
{
    const std::uintptr_t from = (inFrom + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::uintptr_t to = inTo & ~(kHugePageBytes - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace

bool CMemoryWarmUp::Start(std::size_t inHeapBytes)
{
#ifdef VELMORA_SANITIZED
    (void)inHeapBytes;
    return false;
#else
    if (gStarted.exchange(true))
        return false;
    ::mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    ::mallopt(M_TRIM_THRESHOLD, kKeepFree);
    // The heap grows by one block, given back at once: its top keeps the
    // pages, and the blocks that follow are carved from its low end up.
    const std::size_t wanted = std::min(inHeapBytes + 2 * kHugePageBytes, std::size_t{kKeepFree});
    void* block = std::malloc(wanted);
    if (block == nullptr)
        return true;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    // The low end up to the first huge page boundary can only come in 4 KB
    // pages, and it would be used first: a block that stays until Release
    // takes it (its pages are never touched), so that the blocks made next
    // begin on the boundary, in huge pages (the next block's size words lie
    // just below it, in the low end).
    const std::uintptr_t boundary = (at + kLowEndBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    const std::size_t count = (at + wanted - boundary) & ~(kHugePageBytes - 1);
    // Asked for before the main thread touches the first of them.
    AskForHugePages(boundary, boundary + count);
    std::free(block);
    void* lowEnd = std::malloc(boundary - at - kChunkHeaderBytes);
    if (reinterpret_cast<std::uintptr_t>(lowEnd) == at)
        gLowEnd = lowEnd;
    else
        // Not carved where the block was (an allocator that lays its blocks
        // out otherwise): the low end comes as it is touched.
        std::free(lowEnd);
    // The pages come in on a thread of their own while the main thread goes
    // on: what it touches first it brings in itself, the rest is ready when
    // it gets there. Bringing pages in writes nothing, so the heap may be in
    // use meanwhile; once Release has given them back the call finds none
    // and does nothing. The thread takes no signal.
    try {
        const StSignalsHeld held;
        std::thread([boundary, count] { BringIn(reinterpret_cast<void*>(boundary), count); }).detach();
    } catch (const std::system_error&) {
        BringIn(reinterpret_cast<void*>(boundary), count);
    }
    return true;
#endif
}

void CMemoryWarmUp::Release()
{
#ifndef VELMORA_SANITIZED
    if (!gStarted.load())
        return;
    std::free(std::exchange(gLowEnd, nullptr));
    ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    ::malloc_trim(0);
#endif
}

bool CMemoryWarmUp::BringIn(void* inBytes, std::size_t inCount)
{
    const std::uintptr_t page = PageSize();
    const auto at = reinterpret_cast<std::uintptr_t>(inBytes);
    const std::uintptr_t from = (at + page - 1) & ~(page - 1);
    const std::uintptr_t to = (at + inCount) & ~(page - 1);
    if (inBytes == nullptr || to <= from)
        return true;
    AskForHugePages(from, to);
    return ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
}
