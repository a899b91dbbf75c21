// The heap warmed for start-up: blocks start-up allocates come from pages
// already there (no fault each), once only, and the heap still serves and
// gives back memory after Release.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#include "CMemoryWarmUp.h"

namespace {

long MinorFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Whether this kernel brings pages in on request (Linux 5.14 on).
bool KernelPopulates()
{
    constexpr std::size_t kBytes = 1 << 16;
    void* probe = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool populates = CMemoryWarmUp::BringIn(probe, kBytes);
    ::munmap(probe, kBytes);
    return populates;
}

} // namespace

TEST(MemoryWarmUp, StartUpsBlocksComeFromPagesAlreadyThere)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "the kernel does not populate pages on request";
    if (!CMemoryWarmUp::Start(16 << 20))
        GTEST_SKIP() << "no warm-up in sanitizer builds";
    EXPECT_FALSE(CMemoryWarmUp::Start(16 << 20)) << "once only";

    // 8 MB in blocks of the sizes start-up makes (buffers, a backing
    // store), each written through: 2,048 pages, each a fault when cold.
    const long before = MinorFaults();
    std::vector<char*> blocks;
    for (const std::size_t size : {std::size_t{4} << 20, std::size_t{256} << 10, std::size_t{32} << 10})
        for (std::size_t made = 0; made < (std::size_t{8} << 20) / 3; made += size) {
            auto* block = static_cast<char*>(std::malloc(size));
            ASSERT_NE(block, nullptr);
            std::memset(block, 1, size);
            blocks.push_back(block);
        }
    EXPECT_LT(MinorFaults() - before, 256);
    for (char* block : blocks)
        std::free(block);

    CMemoryWarmUp::Release();
    auto* after = static_cast<char*>(std::malloc(1 << 20));
    ASSERT_NE(after, nullptr);
    std::memset(after, 2, 1 << 20);
    EXPECT_EQ(after[(1 << 20) - 1], 2);
    std::free(after);
}
