/*
 * Counts heap allocations, mutex locks and file calls made by a thread while it has counting
 * switched on. The global operator new and delete are replaced here, and C library functions are
 * wrapped by definitions of the same name that count and then forward to the real ones found
 * through dlsym. The switch is per thread, but the three counters are shared by the process and
 * never reset, so a caller compares two results of Get. Under the address and thread sanitizers
 * the library wrappers are left out and only allocations are counted.
 */
#include "RealTimeCounters.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

// The sanitizers replace the allocation functions themselves. GCC says so by
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_WRAP_LIBC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The __has_feature test needs an #if of its own, because a preprocessor without that macro could
// not parse it on the line that asks whether it is defined.
#define VELMORA_WRAP_LIBC 0
#endif
#endif
#if !defined(VELMORA_WRAP_LIBC)
#define VELMORA_WRAP_LIBC 1
#endif

namespace {

// Atomic, because several threads may have counting on at the same time.
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};
std::atomic<long> gFileCalls{0};
// Off at the start of every thread, so start-up work and threads that never opt in leave the
// counters alone.
thread_local bool tCounting = false;

void Count(std::atomic<long>& ioCounter) noexcept
{
    // Relaxed order is enough, since no other data is published through the counters.
    if (tCounting)
        ioCounter.fetch_add(1, std::memory_order_relaxed);
}

void* CountedAlloc(std::size_t inSize)
{
    Count(gAllocations);
    // malloc(0) may return null, which operator new would take for a lack of memory, so an empty
    // request asks for one byte.
    return std::malloc(inSize == 0 ? 1 : inSize);
}

void* CountedAlignedAlloc(std::size_t inSize, std::align_val_t inAlign)
{
    Count(gAllocations);
    const std::size_t align = static_cast<std::size_t>(inAlign);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc requires in C11: 100
    // bytes at 64 become 128. A size of 0 stays 0 and is replaced by one full alignment unit
    // below.
    const std::size_t size = (inSize + align - 1) / align * align;
    return std::aligned_alloc(align, size == 0 ? align : size);
}

// Kept out of line so that the compiler does not pair an inlined new with free.
[[gnu::noinline]] void Release(void* inPointer) noexcept
{
    // Memory from malloc and from aligned_alloc may both go to free, so every form of delete can
    // end here. Releases are not counted.
    std::free(inPointer);
}

} // namespace

namespace RealTimeCounters {

// Affects the calling thread only, so it has to be called on the thread to be measured.
void CountOnThisThread(bool inOn)
{
    tCounting = inOn;
}

Counts Get()
{
    // The counters are read one after the other, so the result is no single snapshot while other
    // threads are counting.
    return Counts{gAllocations.load(), gLocks.load(), gFileCalls.load()};
}

bool Wrapped()
{
    // Without the wrappers the lock and file counts stay 0, and a caller needs this to tell that
    // from a real zero.
    return VELMORA_WRAP_LIBC != 0;
}

} // namespace RealTimeCounters

void* operator new(std::size_t inSize)
{
    if (void* p = CountedAlloc(inSize))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t inSize)
{
    // Forwards to the single-object form, so an array allocation is counted once.
    return operator new(inSize);
}
void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    return CountedAlloc(inSize);
}
void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    return CountedAlloc(inSize);
}
void* operator new(std::size_t inSize, std::align_val_t inAlign)
{
    if (void* p = CountedAlignedAlloc(inSize, inAlign))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t inSize, std::align_val_t inAlign)
{
    return operator new(inSize, inAlign);
}
void* operator new(std::size_t inSize, std::align_val_t inAlign, const std::nothrow_t&) noexcept
{
    return CountedAlignedAlloc(inSize, inAlign);
}
void* operator new[](std::size_t inSize, std::align_val_t inAlign, const std::nothrow_t&) noexcept
{
    return CountedAlignedAlloc(inSize, inAlign);
}
void operator delete(void* inPointer) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer) noexcept
{
    Release(inPointer);
}
// The sized forms ignore the size, since free needs only the pointer.
void operator delete(void* inPointer, std::size_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::size_t) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete(void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(inPointer);
}

#if VELMORA_WRAP_LIBC

// The C library's functions, looked up once before any test runs.
namespace {

template <typename Function>
Function Next(const char* inName)
{
    // RTLD_NEXT finds the definition after this one in the search order. A call by plain name
    // would come back to the wrapper and never end.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, inName));
}

struct RealFunctions {
    int (*mutexLock)(pthread_mutex_t*) = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    int (*mutexTryLock)(pthread_mutex_t*) = Next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    // The pointer types keep the "..." because a variadic function must be called through a
    // variadic type.
    int (*open)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open");
    int (*open64)(const char*, int, ...) = Next<int (*)(const char*, int, ...)>("open64");
    int (*openat)(int, const char*, int, ...) = Next<int (*)(int, const char*, int, ...)>("openat");
    ssize_t (*read)(int, void*, size_t) = Next<ssize_t (*)(int, void*, size_t)>("read");
    ssize_t (*write)(int, const void*, size_t) = Next<ssize_t (*)(int, const void*, size_t)>("write");
    ssize_t (*pread64)(int, void*, size_t, off64_t) = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    ssize_t (*pwrite64)(int, const void*, size_t, off64_t) =
        Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    int (*close)(int) = Next<int (*)(int)>("close");
    int (*fsync)(int) = Next<int (*)(int)>("fsync");
    FILE* (*fopen)(const char*, const char*) = Next<FILE* (*)(const char*, const char*)>("fopen");
};

RealFunctions& Real()
{
    // Built on first use, so a wrapper called from an earlier static initialiser still finds its
    // pointers.
    static RealFunctions real;
    return real;
}

// Looked up before main: dlsym itself may lock or allocate.
const bool gLookedUp = (Real(), true);

mode_t ModeOf(int inFlags, va_list inArguments)
{
    // Gives 0 without touching the argument list when none of these flag bits is set.
    return (inFlags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(inArguments, int)) : 0;
}

} // namespace

extern "C" {

int pthread_mutex_lock(pthread_mutex_t* inMutex)
{
    // Counted before forwarding, so a lock that fails or has to wait counts too.
    Count(gLocks);
    return Real().mutexLock(inMutex);
}

int pthread_mutex_trylock(pthread_mutex_t* inMutex)
{
    // An attempt counts even when the mutex is busy.
    Count(gLocks);
    return Real().mutexTryLock(inMutex);
}

int open(const char* inPath, int inFlags, ...)
{
    Count(gFileCalls);
    va_list arguments;
    va_start(arguments, inFlags);
    const mode_t mode = ModeOf(inFlags, arguments);
    va_end(arguments);
    // The mode is passed on in any case, since open ignores it when no file is created.
    return Real().open(inPath, inFlags, mode);
}

int open64(const char* inPath, int inFlags, ...)
{
    Count(gFileCalls);
    va_list arguments;
    va_start(arguments, inFlags);
    const mode_t mode = ModeOf(inFlags, arguments);
    va_end(arguments);
    return Real().open64(inPath, inFlags, mode);
}

int openat(int inDirectory, const char* inPath, int inFlags, ...)
{
    Count(gFileCalls);
    va_list arguments;
    va_start(arguments, inFlags);
    const mode_t mode = ModeOf(inFlags, arguments);
    va_end(arguments);
    return Real().openat(inDirectory, inPath, inFlags, mode);
}

ssize_t read(int inFile, void* outBuffer, size_t inCount)
{
    Count(gFileCalls);
    return Real().read(inFile, outBuffer, inCount);
}

ssize_t write(int inFile, const void* inBuffer, size_t inCount)
{
    Count(gFileCalls);
    return Real().write(inFile, inBuffer, inCount);
}

ssize_t pread64(int inFile, void* outBuffer, size_t inCount, off64_t inOffset)
{
    Count(gFileCalls);
    return Real().pread64(inFile, outBuffer, inCount, inOffset);
}

ssize_t pwrite64(int inFile, const void* inBuffer, size_t inCount, off64_t inOffset)
{
    Count(gFileCalls);
    return Real().pwrite64(inFile, inBuffer, inCount, inOffset);
}

int close(int inFile)
{
    Count(gFileCalls);
    return Real().close(inFile);
}

int fsync(int inFile)
{
    Count(gFileCalls);
    return Real().fsync(inFile);
}

FILE* fopen(const char* inPath, const char* inMode)
{
    // Counted here because the C library may open the file internally without going through the
    // open wrapper.
    Count(gFileCalls);
    return Real().fopen(inPath, inMode);
}

} // extern "C"

#endif
