#pragma once
// CMemoryWarmUp: the heap start-up grows into, brought in at once.
//
// Every page a process touches for the first time costs a fault; in a
// virtual machine a first touch of a 4 KB page costs 10 to 15 microseconds,
// and a start-up that builds its windows, buffers and menus touches
// thousands of fresh pages on its main thread. Start keeps the blocks
// start-up allocates in the heap (instead of a fresh mapping for each large
// one; blocks up to 32 MB, where glibc's own threshold ends) and keeps freed
// memory there, grows the main thread's heap by the bytes given and brings
// their pages in at once. Where the kernel gives transparent huge pages to
// the ranges that ask, whole 2 MB pages are asked for: 8 MB then come in
// well under a millisecond, where 4 KB pages brought in by
// madvise(MADV_POPULATE_WRITE) still cost 10 ms at their first touch on such
// a machine, and 25 ms one fault each. Nothing is written: the pages stay
// zero. They come in on a thread of their own: the main thread never waits
// for the kernel to clear them, nor to gather free huge pages where memory
// is fragmented (that alone can take 20 ms). Other threads keep arenas of
// their own (a real-time thread never waits for the main thread's heap).
// Release, once start-up is over, gives the heap's free pages back and lets
// the heap shrink again.
//
// Where the kernel refuses the call (before Linux 5.14) the pages simply
// come with their first touch. Not in sanitizer builds, whose allocators
// keep freed blocks out of use.

#include <cstddef>

class CMemoryWarmUp
{
public:
    // Once, at the start of main. False when nothing was done (a second call
    // or a sanitizer build).
    static bool Start(std::size_t inHeapBytes);
    // Gives the heap's free pages back to the system and returns to a
    // shrinking heap.
    static void Release();
    // Brings in at once the whole pages within [inBytes, inBytes + inCount)
    // of fresh memory a thread is about to fill, in huge pages where the
    // range holds whole ones and the kernel gives them; any build, any
    // thread. False where the kernel refuses (the pages then come as
    // touched).
    static bool BringIn(void* inBytes, std::size_t inCount);
};
