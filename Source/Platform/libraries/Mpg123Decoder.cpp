#include "Mpg123Decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mpg123.h>

#include <array>

namespace {

constexpr const char* kLibraryName = "libmpg123.so.0";
// Reads in a row that decode nothing before the stream counts as stuck.
constexpr int kMaxEmptyReads = 64;

struct Functions {
    decltype(&mpg123_init) init = nullptr;
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_format_all) formatAll = nullptr;
    decltype(&mpg123_open_fd) openDescriptor = nullptr;
    decltype(&mpg123_close) close = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_scan) scan = nullptr;
    decltype(&mpg123_length) length = nullptr;
    decltype(&mpg123_seek) seek = nullptr;
    decltype(&mpg123_read) read = nullptr;
    bool available = false;
};

template <typename Function>
bool Find(void* inLibrary, const char* inName, Function& outFunction)
{
    outFunction = reinterpret_cast<Function>(::dlsym(inLibrary, inName));
    return outFunction != nullptr;
}

// Loaded once, by the first call from any thread; the library stays loaded.
const Functions& Library()
{
    static const Functions functions = [] {
        Functions found;
        void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        found.available = Find(library, "mpg123_init", found.init) && Find(library, "mpg123_new", found.create) &&
                          Find(library, "mpg123_delete", found.destroy) &&
                          Find(library, "mpg123_param", found.param) &&
                          Find(library, "mpg123_format_all", found.formatAll) &&
                          Find(library, "mpg123_open_fd", found.openDescriptor) &&
                          Find(library, "mpg123_close", found.close) &&
                          Find(library, "mpg123_getformat", found.getFormat) &&
                          Find(library, "mpg123_scan", found.scan) && Find(library, "mpg123_length", found.length) &&
                          Find(library, "mpg123_seek", found.seek) && Find(library, "mpg123_read", found.read);
        // Fills the library's tables; a no-op in its newer versions.
        if (!found.available || found.init() != MPG123_OK) {
            ::dlclose(library);
            return Functions{};
        }
        return found;
    }();
    return functions;
}

// Float samples at the stream's own rate, the encoder's delay and padding
// left out; nothing written to the standard error. A damaged stretch of any
// length is searched through for the next good frame, as far as the end of
// the file. Every rate and channel count is taken, so that a false frame
// found in a damaged stretch changes the format for a moment instead of
// stopping the decoder.
mpg123_handle* NewHandle()
{
    const Functions& library = Library();
    int error = MPG123_OK;
    mpg123_handle* handle = library.create(nullptr, &error);
    if (handle == nullptr)
        return nullptr;
    library.param(handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
    library.param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 0.0);
    library.param(handle, MPG123_RESYNC_LIMIT, -1, 0.0);
    library.formatAll(handle);
    return handle;
}

void DeleteHandle(mpg123_handle* inHandle)
{
    Library().close(inHandle);
    Library().destroy(inHandle);
}

// The frames of sound of the stream, counted by walking its frames, or 0.
// An encoder's header may claim any count (none, one frame, billions). The
// walk has a handle of its own: once a walk has counted other than the
// header says, the library no longer drops the encoder's delay and padding,
// which the decoding handle still does after a damaged frame.
std::int64_t CountFrames(int inDescriptor)
{
    mpg123_handle* handle = NewHandle();
    if (handle == nullptr)
        return 0;
    std::int64_t frames = 0;
    if (::lseek(inDescriptor, 0, SEEK_SET) == 0 && Library().openDescriptor(handle, inDescriptor) == MPG123_OK &&
        Library().scan(handle) == MPG123_OK) {
        const off_t length = Library().length(handle);
        frames = length > 0 ? static_cast<std::int64_t>(length) : 0;
    }
    DeleteHandle(handle);
    return frames;
}

} // namespace

bool Mpg123Decoder::IsAvailable() { return Library().available; }

Mpg123Decoder::~Mpg123Decoder()
{
    if (mHandle != nullptr)
        DeleteHandle(mHandle);
}

bool Mpg123Decoder::Open(int inDescriptor)
{
    if (mHandle != nullptr || !IsAvailable())
        return false;
    mFrames = CountFrames(inDescriptor);
    mHandle = NewHandle();
    if (mHandle == nullptr || ::lseek(inDescriptor, 0, SEEK_SET) != 0 ||
        Library().openDescriptor(mHandle, inDescriptor) != MPG123_OK)
        return false;
    int encoding = 0;
    if (Library().getFormat(mHandle, &mRate, &mChannels, &encoding) != MPG123_OK || mRate <= 0 || mChannels <= 0) {
        mRate = 0;
        mChannels = 0;
        return false;
    }
    return true;
}

bool Mpg123Decoder::Rewind()
{
    if (mHandle == nullptr || Library().seek(mHandle, 0, SEEK_SET) < 0)
        return false;
    mInSoundFormat = true;
    return true;
}

int Mpg123Decoder::Decode(void* outBytes, std::size_t inSize, std::size_t& outDone)
{
    outDone = 0;
    const int result = Library().read(mHandle, outBytes, inSize, &outDone);
    if (result == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mInSoundFormat = Library().getFormat(mHandle, &rate, &channels, &encoding) == MPG123_OK && rate == mRate &&
                         channels == mChannels;
    }
    return result;
}

std::int64_t Mpg123Decoder::ReadFrames(float* outInterleaved, std::int64_t inFrames)
{
    if (mHandle == nullptr || inFrames < 0)
        return -1;
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(mChannels);
    std::array<float, 4096> passedOver{};
    std::int64_t got = 0;
    for (int empty = 0; got < inFrames;) {
        std::size_t done = 0;
        int result = MPG123_OK;
        if (mInSoundFormat) {
            result = Decode(outInterleaved + got * mChannels, static_cast<std::size_t>(inFrames - got) * frameBytes,
                            done);
            got += static_cast<std::int64_t>(done / frameBytes);
        } else {
            result = Decode(passedOver.data(), sizeof passedOver, done);
        }
        if (result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return got > 0 ? got : -1;
        empty = done == 0 ? empty + 1 : 0;
        if (empty > kMaxEmptyReads)
            return -1;
    }
    return got;
}
