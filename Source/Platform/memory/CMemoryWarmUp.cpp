#include "CMemoryWarmUp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "SanitizedBuild.h"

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
// The heap grows by pieces well below the limit.
constexpr std::size_t kPieceBytes = 4 << 20;
// A transparent huge page (x86-64, and arm64 with 4 KB pages).
constexpr std::uintptr_t kHugePageBytes = 2 << 20;

std::atomic<bool> gStarted{false};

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
    // Grown in pieces held at once and given back at once: the heap's top
    // keeps the pages.
    std::vector<void*> pieces;
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    // One huge page more than asked: the heap's start is not aligned to one.
    const std::size_t wanted = std::min(inHeapBytes + kHugePageBytes, std::size_t{kKeepFree});
    for (std::size_t made = 0; made < wanted; made += kPieceBytes) {
        void* piece = std::malloc(kPieceBytes);
        if (piece == nullptr)
            break;
        pieces.push_back(piece);
        const auto at = reinterpret_cast<std::uintptr_t>(piece);
        from = from == 0 ? at : std::min(from, at);
        to = std::max(to, at + kPieceBytes);
    }
    for (void* piece : pieces)
        std::free(piece);
    // Pieces that did not come one after the other are no range of the
    // heap: their pages come as they are touched.
    if (to > from && to - from <= pieces.size() * kPieceBytes + 2 * PageSize())
        BringIn(reinterpret_cast<void*>(from), to - from);
    return true;
#endif
}

void CMemoryWarmUp::Release()
{
#ifndef VELMORA_SANITIZED
    if (!gStarted.load())
        return;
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
