#pragma once
// CZeroPages: zeroed memory that takes nothing until it is written.
//
// A block of a page or more is mapped straight from the system: its pages
// are zero and cost neither memory nor a fault until first written, so a
// buffer kept ready for work that may never come (an effect slot's, while
// the slot holds no effect) costs nothing. calloc cannot promise that: it
// writes every byte of memory the heap handed out before, and the heap's
// free memory is mostly of that kind. Smaller blocks, and every block in
// sanitizer builds (whose allocators must see them), come from calloc.

#include <cstddef>

class CZeroPages
{
public:
    // inBytes zero bytes (at least one); null when the memory is not there.
    static void* Allocate(std::size_t inBytes);
    // Gives back a block Allocate made with the same inBytes; null is
    // allowed.
    static void Free(void* inBlock, std::size_t inBytes);
};
