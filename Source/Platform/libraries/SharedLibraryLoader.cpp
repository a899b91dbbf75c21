#include "SharedLibraryLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The file the loaded library of inName was mapped from; empty when it is not
// loaded.
std::string LoadedFile(const char* inName)
{
    void* library = ::dlopen(inName, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr)
        return {};
    std::string file;
    link_map* map = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        file = map->l_name;
    ::dlclose(library);
    return file;
}

bool WriteAll(int inFile, const char* inData, std::size_t inSize)
{
    std::size_t written = 0;
    while (written < inSize) {
        const ssize_t now = ::write(inFile, inData + written, inSize - written);
        if (now < 0 && errno == EINTR)
            continue;
        if (now <= 0)
            return false;
        written += static_cast<std::size_t>(now);
    }
    return true;
}

// Copies the file inPath into a new memory file; -1 on failure.
int CopyIntoMemory(const std::string& inPath, const char* inName)
{
    const int source = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return -1;
    const int copy = ::memfd_create(inName, MFD_CLOEXEC);
    bool complete = copy >= 0;
    char buffer[65536];
    while (complete) {
        const ssize_t got = ::read(source, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        complete = WriteAll(copy, buffer, static_cast<std::size_t>(got));
    }
    ::close(source);
    if (!complete && copy >= 0)
        ::close(copy);
    return complete ? copy : -1;
}

} // namespace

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

bool SharedLibraryLoader::LoadPrivateCopy(const char* inName, const char* const* inFunctionNames,
                                          void** outFunctions, std::size_t inCount)
{
    for (std::size_t i = 0; i < inCount; ++i)
        outFunctions[i] = nullptr;
    const std::string file = LoadedFile(inName);
    const int copy = file.empty() ? -1 : CopyIntoMemory(file, inName);
    if (copy < 0) {
        std::fprintf(stderr, "velmora: no copy of %s can be made\n", inName);
        return false;
    }
    // A file of another identity is loaded as a library of its own. The
    // loader knows a library by the name it was opened under too, so the
    // copy stays open for as long as its library is loaded (for good): the
    // number of the next copy never gives a name seen before.
    const std::string path = "/proc/self/fd/" + std::to_string(copy);
    const bool loaded = Load(path.c_str(), inFunctionNames, outFunctions, inCount);
    if (!loaded)
        ::close(copy);
    return loaded;
}
