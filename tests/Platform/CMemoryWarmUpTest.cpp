// The heap warmed for start-up: blocks start-up allocates come from pages
// already there (no fault each), once only, and the heap still serves and
// gives back memory after Release.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>

#include "CMemoryWarmUp.h"

namespace {

// The calling thread's faults (the warm-up's own thread faults as it brings
// pages in).
long MinorFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The bytes of the heap in memory (the parts asking for huge pages are
// mappings of their own).
std::size_t HeapResidentBytes()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    std::size_t bytes = 0;
    while (std::getline(smaps, line)) {
        if (line.find('-') != std::string::npos && line.find(' ') > line.find('-')) {
            inHeap = line.find("[heap]") != std::string::npos;
            continue;
        }
        std::size_t kilobytes = 0;
        if (inHeap && line.rfind("Rss:", 0) == 0 && std::istringstream(line.substr(4)) >> kilobytes)
            bytes += kilobytes << 10;
    }
    return bytes;
}

// Waits (a few seconds at most) until the heap holds inBytes in memory.
bool HeapComesIn(std::size_t inBytes)
{
    for (int tick = 0; tick < 500; ++tick) {
        if (HeapResidentBytes() >= inBytes)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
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

// Whether the kernel gives transparent huge pages to the ranges that ask.
bool KernelGivesHugePages()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return modes.find("[madvise]") != std::string::npos || modes.find("[always]") != std::string::npos;
}

// Whether a mapping asked for huge pages ("hg") covers inAddress, or, with
// inHeap, any part of the heap.
bool AskedForHugePages(std::uintptr_t inAddress, bool inHeap = false)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            inside = inHeap ? line.find("[heap]") != std::string::npos : from <= inAddress && inAddress < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

TEST(MemoryWarmUp, StartUpsBlocksComeFromPagesAlreadyThere)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "the kernel does not populate pages on request";
    if (!CMemoryWarmUp::Start(16 << 20))
        GTEST_SKIP() << "no warm-up in sanitizer builds";
    EXPECT_FALSE(CMemoryWarmUp::Start(16 << 20)) << "once only";
    // The pages come in on a thread of the warm-up's own, while the caller
    // goes on.
    EXPECT_TRUE(HeapComesIn(std::size_t{14} << 20)) << "the heap's pages never came in";
    if (KernelGivesHugePages()) {
        EXPECT_TRUE(AskedForHugePages(0, true)) << "the heap's start-up part comes in huge pages";
        // The first block made after the warm-up is carved where the heap's
        // free part begins: that must be past the low end that only 4 KB
        // pages can hold, or start-up's first megabytes each fault.
        void* first = std::malloc(256 << 10);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(AskedForHugePages(reinterpret_cast<std::uintptr_t>(first)))
            << "the blocks made first come from the huge pages";
        std::free(first);
    }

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

TEST(MemoryWarmUp, ARangeHoldingWholeHugePagesAsksForThem)
{
    if (!KernelPopulates())
        GTEST_SKIP() << "the kernel does not populate pages on request";
    // 6 MB at any alignment hold two whole huge pages; 1 MB holds none.
    for (const std::size_t bytes : {std::size_t{6} << 20, std::size_t{1} << 20}) {
        void* range = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(range, MAP_FAILED);
        const auto at = reinterpret_cast<std::uintptr_t>(range);
        ASSERT_TRUE(CMemoryWarmUp::BringIn(range, bytes));
        const std::uintptr_t middle = ((at + (std::uintptr_t{2} << 20) - 1) & ~((std::uintptr_t{2} << 20) - 1));
        if (KernelGivesHugePages()) {
            EXPECT_EQ(AskedForHugePages(middle < at + bytes ? middle : at), bytes > (std::size_t{4} << 20)) << bytes;
        }
        EXPECT_EQ(static_cast<char*>(range)[bytes - 1], 0) << "brought in, not written";
        ::munmap(range, bytes);
    }
}
