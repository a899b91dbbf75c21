/*
 * Keeps an armed errno for each kind of file operation in an atomic, where 0 means not armed. The
 * arming calls store a value; the Take calls look with a cheap load and then swap the value for 0.
 * A write fault also carries a byte limit, which is stored before the fault and taken after it.
 */
#include "FileFaults.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<int> sOpenFault{0};
std::atomic<int> sOpenForWritingFault{0};
std::atomic<int> sReadFault{0};
std::atomic<int> sWriteFault{0};
std::atomic<std::size_t> sWriteLimit{SIZE_MAX};

} // namespace

void FileFaults::FailNextOpen(int inErrno) { sOpenFault.store(inErrno, std::memory_order_release); }
void FileFaults::FailNextOpenForWriting(int inErrno)
{
    sOpenForWritingFault.store(inErrno, std::memory_order_release);
}
void FileFaults::FailNextRead(int inErrno) { sReadFault.store(inErrno, std::memory_order_release); }

void FileFaults::FailNextWrite(int inErrno)
{
    sWriteLimit.store(0, std::memory_order_relaxed);
    sWriteFault.store(inErrno, std::memory_order_release);
}

void FileFaults::ShortNextWrite(std::size_t inBytes, int inErrno)
{
    // The release store of the fault publishes this limit, so a thread that takes the fault sees
    // the limit set with it.
    sWriteLimit.store(inBytes, std::memory_order_relaxed);
    sWriteFault.store(inErrno, std::memory_order_release);
}

void FileFaults::Reset()
{
    sOpenFault.store(0);
    sOpenForWritingFault.store(0);
    sReadFault.store(0);
    sWriteFault.store(0);
    sWriteLimit.store(SIZE_MAX);
}

int FileFaults::TakeOpenFault()
{
    if (sOpenFault.load(std::memory_order_relaxed) == 0)
        return 0;
    // Two threads may both pass the test above; the exchange gives the errno to one of them and 0
    // to the other.
    return sOpenFault.exchange(0, std::memory_order_acq_rel);
}

int FileFaults::TakeOpenForWritingFault()
{
    if (sOpenForWritingFault.load(std::memory_order_relaxed) == 0)
        return 0;
    return sOpenForWritingFault.exchange(0, std::memory_order_acq_rel);
}

int FileFaults::TakeReadFault()
{
    if (sReadFault.load(std::memory_order_relaxed) == 0)
        return 0;
    return sReadFault.exchange(0, std::memory_order_acq_rel);
}

int FileFaults::TakeWriteFault(std::size_t& outLimit)
{
    outLimit = SIZE_MAX;
    if (sWriteFault.load(std::memory_order_relaxed) == 0)
        return 0;
    const int fault = sWriteFault.exchange(0, std::memory_order_acq_rel);
    if (fault != 0)
        outLimit = sWriteLimit.exchange(SIZE_MAX, std::memory_order_acq_rel);
    return fault;
}
