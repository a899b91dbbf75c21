/*
 * Serves small blocks from calloc and blocks of a page or more from mmap. No block records which
 * of them made it: Free repeats the choice from the size it is given, so that size must be the one
 * passed to Allocate.
 */
#include "CZeroPages.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#include "SanitizedBuild.h"

namespace {

// calloc may answer null for zero bytes, which a caller would take for failure.
std::size_t Rounded(std::size_t inBytes) { return inBytes == 0 ? 1 : inBytes; }

bool IsMapped(std::size_t inBytes)
{
#ifdef VELMORA_SANITIZED
    (void)inBytes;
    return false;
#else
    static const long sPageSize = ::sysconf(_SC_PAGESIZE);
    return inBytes >= static_cast<std::size_t>(sPageSize > 0 ? sPageSize : 4096);
#endif
}

} // namespace

void* CZeroPages::Allocate(std::size_t inBytes)
{
    const std::size_t bytes = Rounded(inBytes);
    if (!IsMapped(bytes))
        return std::calloc(1, bytes);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void CZeroPages::Free(void* inBlock, std::size_t inBytes)
{
    if (inBlock == nullptr)
        return;
    const std::size_t bytes = Rounded(inBytes);
    if (IsMapped(bytes))
        ::munmap(inBlock, bytes);
    else
        std::free(inBlock);
}
