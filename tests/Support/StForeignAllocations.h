#pragma once
// Within its scope, memory that is never freed is not reported by the leak
// checker of a sanitizer build: for tests that drive third-party plug-ins,
// which keep (or, after unloading their own libraries, lose) memory the
// program cannot free. Does nothing in other builds.

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_LEAKS_CHECKED 1
#endif
#endif

#if defined(VELMORA_LEAKS_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

class StForeignAllocations {
public:
#if defined(VELMORA_LEAKS_CHECKED)
    StForeignAllocations() { __lsan_disable(); }
    ~StForeignAllocations() { __lsan_enable(); }
#else
    StForeignAllocations() {} // user-provided: a guard object is never "unused"
#endif
    StForeignAllocations(const StForeignAllocations&) = delete;
    StForeignAllocations& operator=(const StForeignAllocations&) = delete;
};
