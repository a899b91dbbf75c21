/*
 * Finds libsndfile's functions at run time and passes each call on through a table of pointers.
 * The first call of any kind fills the table through Library, and later ones reuse it. Each
 * wrapper asks IsAvailable before it takes a pointer, and otherwise answers with a failure value
 * of its own.
 */
#include "SndfileLibrary.h"

#include <dlfcn.h>

#include "SharedLibraryLoader.h"

namespace {

constexpr const char* kLibraryName = "libsndfile.so.1";

// decltype only reads the types from sndfile.h, so the program needs no link to the library, and a
// changed signature shows when compiling.
struct Functions {
    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_fd) openDescriptor = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_command) command = nullptr;
    decltype(&sf_error) error = nullptr;
    decltype(&sf_format_check) formatCheck = nullptr;
    decltype(&sf_seek) seek = nullptr;
    decltype(&sf_readf_float) readFrames = nullptr;
    decltype(&sf_writef_float) writeFrames = nullptr;
    bool available = false;
};

constexpr auto Find = [](void* inLibrary, const char* inName, auto& outFunction) {
    return SharedLibraryLoader::Find(inLibrary, inName, outFunction);
};

// Loaded once, by the first call from any thread; the library stays loaded.
const Functions& Library()
{
    // A static local is initialised once, while other threads that arrive wait for it. A failed
    // load is kept too: it is not tried again.
    static const Functions functions = [] {
        Functions found;
        void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        // The chain stops at the first name not found, so available is true only when all the
        // pointers are set.
        found.available = Find(library, "sf_open", found.open) && Find(library, "sf_open_fd", found.openDescriptor) &&
                          Find(library, "sf_close", found.close) && Find(library, "sf_command", found.command) &&
                          Find(library, "sf_error", found.error) &&
                          Find(library, "sf_format_check", found.formatCheck) && Find(library, "sf_seek", found.seek) &&
                          Find(library, "sf_readf_float", found.readFrames) &&
                          Find(library, "sf_writef_float", found.writeFrames);
        if (!found.available) {
            ::dlclose(library);
            // Pointers found before the missing one are void once the library is closed, so an
            // empty table is returned instead of found.
            return Functions{};
        }
        return found;
    }();
    return functions;
}

} // namespace

bool SndfileLibrary::IsAvailable() { return Library().available; }

SNDFILE* SndfileLibrary::Open(const char* inPath, int inMode, SF_INFO* ioInfo)
{
    return IsAvailable() ? Library().open(inPath, inMode, ioInfo) : nullptr;
}

SNDFILE* SndfileLibrary::OpenDescriptor(int inDescriptor, int inMode, SF_INFO* ioInfo, int inCloseDescriptor)
{
    // Without the library the descriptor is not touched: it stays open, whatever inCloseDescriptor
    // asks.
    return IsAvailable() ? Library().openDescriptor(inDescriptor, inMode, ioInfo, inCloseDescriptor) : nullptr;
}

int SndfileLibrary::Close(SNDFILE* inFile)
{
    return IsAvailable() ? Library().close(inFile) : SF_ERR_UNRECOGNISED_FORMAT;
}

int SndfileLibrary::Command(SNDFILE* inFile, int inCommand, void* ioData, int inSize)
{
    return IsAvailable() ? Library().command(inFile, inCommand, ioData, inSize) : SF_ERR_UNRECOGNISED_FORMAT;
}

int SndfileLibrary::Error(SNDFILE* inFile)
{
    // Not zero, so a caller that asks why an open failed still sees an error.
    return IsAvailable() ? Library().error(inFile) : SF_ERR_UNRECOGNISED_FORMAT;
}

int SndfileLibrary::FormatCheck(const SF_INFO* inInfo)
{
    return IsAvailable() ? Library().formatCheck(inInfo) : SF_FALSE;
}

sf_count_t SndfileLibrary::Seek(SNDFILE* inFile, sf_count_t inFrames, int inWhence)
{
    // libsndfile's own answer to a failed seek, which no valid position can equal.
    return IsAvailable() ? Library().seek(inFile, inFrames, inWhence) : -1;
}

sf_count_t SndfileLibrary::ReadFrames(SNDFILE* inFile, float* outFrames, sf_count_t inFrameCount)
{
    // Zero frames also means the end of the file, so a reading loop ends here.
    return IsAvailable() ? Library().readFrames(inFile, outFrames, inFrameCount) : 0;
}

sf_count_t SndfileLibrary::WriteFrames(SNDFILE* inFile, const float* inFrames, sf_count_t inFrameCount)
{
    return IsAvailable() ? Library().writeFrames(inFile, inFrames, inFrameCount) : 0;
}
