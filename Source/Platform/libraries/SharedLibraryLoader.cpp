#include "SharedLibraryLoader.h"

#include <cstdio>
#include <dlfcn.h>

bool SharedLibraryLoader::Load(const char* inName, const char* const* inFunctionNames, void** outFunctions,
                               std::size_t inCount)
{
    for (std::size_t i = 0; i < inCount; ++i)
        outFunctions[i] = nullptr;
    void* library = ::dlopen(inName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = ::dlerror();
        std::fprintf(stderr, "velmora: %s cannot be loaded: %s\n", inName, error != nullptr ? error : "not found");
        return false;
    }
    for (std::size_t i = 0; i < inCount; ++i) {
        // Functions of the libraries it depends on (liblilv's of libserd)
        // are found through its handle too.
        outFunctions[i] = ::dlsym(library, inFunctionNames[i]);
        if (outFunctions[i] == nullptr) {
            std::fprintf(stderr, "velmora: %s has no function %s\n", inName, inFunctionNames[i]);
            for (std::size_t j = 0; j < inCount; ++j)
                outFunctions[j] = nullptr;
            ::dlclose(library);
            return false;
        }
    }
    return true;
}
