// Zeroed blocks that take no memory until written: a block of whole pages
// is not resident until a page is written, and every block reads as zero.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "CZeroPages.h"
#include "SanitizedBuild.h"

namespace zero_pages_test {

std::size_t PageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// How many pages of the block's whole pages are in memory.
std::size_t ResidentPages(void* inBlock, std::size_t inBytes)
{
    const std::size_t page = PageSize();
    const auto at = reinterpret_cast<std::uintptr_t>(inBlock);
    const std::uintptr_t from = (at + page - 1) / page * page;
    const std::uintptr_t to = (at + inBytes) / page * page;
    if (to <= from)
        return 0;
    std::vector<unsigned char> resident((to - from) / page);
    if (::mincore(reinterpret_cast<void*>(from), to - from, resident.data()) != 0)
        return resident.size();
    std::size_t count = 0;
    for (const unsigned char entry : resident)
        count += entry & 1;
    return count;
}

} // namespace zero_pages_test

using zero_pages_test::PageSize;
using zero_pages_test::ResidentPages;

TEST(ZeroPages, BlocksReadAsZeroAndWholePagesTakeNoMemoryUntilWritten)
{
    const std::size_t page = PageSize();
    // A small block, one just under a page, an effect slot's buffer, a
    // megabyte.
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{100}, page - 1, page, std::size_t{32} << 10,
                                    std::size_t{1} << 20}) {
        SCOPED_TRACE(bytes);
        // Memory the heap hands out again: calloc would write it.
        if (void* used = std::malloc(bytes + 1)) {
            std::memset(used, 1, bytes + 1);
            std::free(used);
        }
        auto* block = static_cast<unsigned char*>(CZeroPages::Allocate(bytes));
        ASSERT_NE(block, nullptr);
#ifndef VELMORA_SANITIZED
        if (bytes >= page) {
            EXPECT_EQ(ResidentPages(block, bytes), 0u) << "written before it was handed out";
        }
#endif
        const std::size_t usable = bytes == 0 ? 1 : bytes;
        std::vector<unsigned char> zeros(usable, 0);
        EXPECT_EQ(std::memcmp(block, zeros.data(), usable), 0);
        std::memset(block, 0x5A, usable);
        EXPECT_EQ(block[usable - 1], 0x5A);
        CZeroPages::Free(block, bytes);
    }
    CZeroPages::Free(nullptr, page);
}
