// The shared core of the test plug-in suite, which its plug-ins load from
// beside themselves. When asked to through the environment, each load of it
// appends a byte to the file VELMORA_TEST_CORE_LOADS names, the load whose
// count reaches VELMORA_TEST_CORE_ABORT_AT aborts, and with
// VELMORA_TEST_CORE_THREAD set a load starts a thread that never ends.

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void* Sleep(void*)
{
    for (;;)
        ::pause();
    return nullptr;
}

__attribute__((constructor)) void OnLoad()
{
    if (const char* loads = std::getenv("VELMORA_TEST_CORE_LOADS")) {
        long count = 0;
        if (std::FILE* file = std::fopen(loads, "ab")) {
            std::fputc('.', file);
            count = std::ftell(file);
            std::fclose(file);
        }
        const char* abortAt = std::getenv("VELMORA_TEST_CORE_ABORT_AT");
        if (abortAt != nullptr && count == std::atol(abortAt))
            std::abort();
    }
    if (std::getenv("VELMORA_TEST_CORE_THREAD") != nullptr) {
        pthread_t thread;
        if (pthread_create(&thread, nullptr, Sleep, nullptr) == 0)
            pthread_detach(thread);
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char* velmora_test_core_product()
{
    return "Gain of the suite";
}
