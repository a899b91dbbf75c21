#pragma once
// What a real-time path must never do, counted: heap allocations (the global
// allocation functions are replaced by counting ones), mutex locks and file
// calls (the C library's entry points are wrapped). Linking this library into
// a test binary replaces them for the whole binary; they count only on the
// threads that have switched counting on, and forward to the real functions.
//
//   RealTimeCounters::CountOnThisThread(true);
//   const RealTimeCounters::Counts before = RealTimeCounters::Get();
//   ... the path under test ...
//   const RealTimeCounters::Counts used = RealTimeCounters::Get() - before;
//
// Under AddressSanitizer or ThreadSanitizer the mutex and file wrappers are
// left out (the sanitizers intercept the same functions): Wrapped() is false
// and only allocations are counted.

namespace RealTimeCounters {

struct Counts {
    long allocations = 0;
    long locks = 0;
    long fileCalls = 0;
    Counts operator-(const Counts& inOther) const
    {
        return Counts{allocations - inOther.allocations, locks - inOther.locks, fileCalls - inOther.fileCalls};
    }
};

void CountOnThisThread(bool inOn);
Counts Get();
// True when locks and file calls are counted too.
bool Wrapped();

} // namespace RealTimeCounters
