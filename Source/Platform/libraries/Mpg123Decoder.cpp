#include "Mpg123Decoder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mpg123.h>

#include <algorithm>

#include "SharedLibraryLoader.h"

namespace {

constexpr const char* kLibraryName = "libmpg123.so.0";
// Frames in a row that decode nothing before the stream counts as stuck.
constexpr int kMaxEmptyReads = 64;
// Frames in a row of another rate or channel count than the stream had that
// make a change of format: fewer, followed by the stream's own format again
// or by the end, are false frames found in a damaged stretch. A joined
// file's later part runs for hundreds.
constexpr int kLastingFormatFrames = 8;

struct Functions {
    decltype(&mpg123_init) init = nullptr;
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_format_all) formatAll = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_replace_reader) replaceReader = nullptr;
    decltype(&mpg123_open_fd) openDescriptor = nullptr;
    decltype(&mpg123_close) close = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_scan) scan = nullptr;
    decltype(&mpg123_length) length = nullptr;
    decltype(&mpg123_decode_frame) decodeFrame = nullptr;
    decltype(&mpg123_framebyframe_next) nextFrame = nullptr;
    decltype(&mpg123_info2) info = nullptr;
    decltype(&mpg123_framepos) framePosition = nullptr;
    bool available = false;
};

constexpr auto Find = [](void* inLibrary, const char* inName, auto& outFunction) {
    return SharedLibraryLoader::Find(inLibrary, inName, outFunction);
};

// Loaded once, by the first call from any thread; the library stays loaded.
const Functions& Library()
{
    static const Functions functions = [] {
        Functions found;
        void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        // Older versions name the frame information call without its number;
        // the structure is the same.
        found.available =
            Find(library, "mpg123_init", found.init) && Find(library, "mpg123_new", found.create) &&
            Find(library, "mpg123_delete", found.destroy) && Find(library, "mpg123_param", found.param) &&
            Find(library, "mpg123_format_all", found.formatAll) &&
            Find(library, "mpg123_format_none", found.formatNone) && Find(library, "mpg123_format", found.format) &&
            Find(library, "mpg123_replace_reader", found.replaceReader) &&
            Find(library, "mpg123_open_fd", found.openDescriptor) && Find(library, "mpg123_close", found.close) &&
            Find(library, "mpg123_getformat", found.getFormat) && Find(library, "mpg123_scan", found.scan) &&
            Find(library, "mpg123_length", found.length) && Find(library, "mpg123_decode_frame", found.decodeFrame) &&
            Find(library, "mpg123_framebyframe_next", found.nextFrame) &&
            (Find(library, "mpg123_info2", found.info) || Find(library, "mpg123_info", found.info)) &&
            Find(library, "mpg123_framepos", found.framePosition);
        // Fills the library's tables; a no-op in its newer versions.
        if (!found.available || found.init() != MPG123_OK) {
            ::dlclose(library);
            return Functions{};
        }
        return found;
    }();
    return functions;
}

// Whether four bytes are the header of an MPEG-1 layer II frame in joint
// stereo whose stereo bound (its mode extension) lies past the subbands the
// frame codes: 8 at low bitrates (up to 48 kbit/s a channel), 12 at 32 kHz.
// libmpg123 prints a line on the standard error for each such frame,
// whatever its quiet flag, and decodes it with the bound at that limit. Low
// bitrate layer II files carry them, and a damaged stretch may look like
// one.
bool HasBoundPastLimit(const unsigned char* inHeader)
{
    const unsigned bitrateIndex = inHeader[2] >> 4;
    const unsigned rateIndex = (inHeader[2] >> 2) & 3;
    const unsigned bound = 4 * ((inHeader[3] >> 4) & 3) + 4;
    return inHeader[0] == 0xFF && (inHeader[1] & 0xFE) == 0xFC && bitrateIndex >= 1 && bitrateIndex <= 6 &&
           rateIndex < 3 && (inHeader[3] >> 6) == 1 && bound > (rateIndex == 2 ? 12u : 8u);
}

// Reads the stream for libmpg123, which reads a frame header four bytes at
// a time, or one byte at a time while it searches for the next frame. A
// header with the stereo bound past the limit is handed with the mode
// extension of the limit: decoded the same, without the line on the
// standard error.
mpg123_ssize_t ReadQuietly(int inDescriptor, void* outBytes, std::size_t inSize)
{
    const ssize_t got = ::read(inDescriptor, outBytes, inSize);
    if (got != static_cast<ssize_t>(inSize) || (inSize != 4 && inSize != 1))
        return got;
    auto* bytes = static_cast<unsigned char*>(outBytes);
    unsigned char header[4] = {};
    if (inSize == 4) {
        std::copy_n(bytes, 4, header);
    } else {
        const off_t end = ::lseek(inDescriptor, 0, SEEK_CUR);
        if (end < 4 || ::pread(inDescriptor, header, 3, end - 4) != 3)
            return got;
        header[3] = bytes[0];
    }
    if (HasBoundPastLimit(header)) {
        const unsigned limitExtension = ((header[2] >> 2) & 3) == 2 ? 2 : 1;
        bytes[inSize - 1] = static_cast<unsigned char>((header[3] & 0xCF) | (limitExtension << 4));
    }
    return got;
}

// Float samples, the encoder's delay and padding left out; nothing written
// to the standard error (ReadQuietly). A damaged stretch of any length is
// searched through for the next good frame, as far as the end of the file.
// Every rate and channel count is taken until the first frame has set the
// sound's (RestrictToSoundFormat).
mpg123_handle* NewHandle()
{
    const Functions& library = Library();
    int error = MPG123_OK;
    mpg123_handle* handle = library.create(nullptr, &error);
    if (handle == nullptr)
        return nullptr;
    library.param(handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 0.0);
    library.param(handle, MPG123_RESYNC_LIMIT, -1, 0.0);
    library.formatAll(handle);
    if (library.replaceReader(handle, ReadQuietly, ::lseek) != MPG123_OK) {
        library.destroy(handle);
        return nullptr;
    }
    return handle;
}

void DeleteHandle(mpg123_handle* inHandle)
{
    Library().close(inHandle);
    Library().destroy(inHandle);
}

// Opens the stream from the start of inDescriptor: the rate and channels of
// its first frame, or false.
bool OpenHandle(mpg123_handle* inHandle, int inDescriptor, long& outRate, int& outChannels)
{
    int encoding = 0;
    return ::lseek(inDescriptor, 0, SEEK_SET) == 0 &&
           Library().openDescriptor(inHandle, inDescriptor) == MPG123_OK &&
           Library().getFormat(inHandle, &outRate, &outChannels, &encoding) == MPG123_OK && outRate > 0 &&
           outChannels > 0;
}

// From now on the library hands every frame in the sound's rate and
// channels: its resampler takes another rate, and it mixes or doubles
// channels. The format of the frames decoded so far stays as it is.
void RestrictToSoundFormat(mpg123_handle* inHandle, long inRate, int inChannels)
{
    Library().formatNone(inHandle);
    Library().format(inHandle, inRate, inChannels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

int ChannelsOf(const mpg123_frameinfo2& inInfo) { return inInfo.mode == MPG123_M_MONO ? 1 : 2; }

// The rate and channel count the frame decoded or parsed last was coded in.
bool CodedFormatOf(mpg123_handle* inHandle, long& outRate, int& outChannels)
{
    mpg123_frameinfo2 info{};
    if (Library().info(inHandle, &info) != MPG123_OK)
        return false;
    outRate = info.rate;
    outChannels = ChannelsOf(info);
    return true;
}

// Whether the frames of the stream read from inDescriptor follow each other
// without a gap (none damaged) and are all coded in the rate and channels of
// the first, walking them without decoding them.
bool IsIntactInOneFormat(int inDescriptor)
{
    mpg123_handle* handle = NewHandle();
    if (handle == nullptr)
        return false;
    long firstRate = 0;
    int firstChannels = 0;
    bool intact = OpenHandle(handle, inDescriptor, firstRate, firstChannels);
    for (off_t next = -1; intact;) {
        const int result = Library().nextFrame(handle);
        if (result == MPG123_DONE)
            break;
        mpg123_frameinfo2 info{};
        intact = (result == MPG123_OK || result == MPG123_NEW_FORMAT) && Library().info(handle, &info) == MPG123_OK;
        const off_t at = Library().framePosition(handle);
        intact = intact && (next < 0 || at == next) && info.rate == firstRate && ChannelsOf(info) == firstChannels;
        next = at + info.framesize;
    }
    DeleteHandle(handle);
    return intact;
}

// The frames of sound of an intact stream in one format, counted by the
// library's walk of its frames, or 0. An encoder's header may claim any
// count (none, one frame, billions). The walk has a handle of its own: once a
// walk has counted other than the header says, the library no longer drops
// the encoder's delay and padding, which the decoding handle still does.
std::int64_t ScanFrames(int inDescriptor)
{
    mpg123_handle* handle = NewHandle();
    if (handle == nullptr)
        return 0;
    std::int64_t frames = 0;
    long rate = 0;
    int channels = 0;
    if (OpenHandle(handle, inDescriptor, rate, channels) && Library().scan(handle) == MPG123_OK) {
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
    return OpenStream(inDescriptor);
}

bool Mpg123Decoder::OpenStream(int inDescriptor)
{
    mDescriptor = inDescriptor;
    mHandle = NewHandle();
    if (mHandle == nullptr || !OpenHandle(mHandle, inDescriptor, mRate, mChannels)) {
        mRate = 0;
        mChannels = 0;
        return false;
    }
    RestrictToSoundFormat(mHandle, mRate, mChannels);
    Restart();
    return true;
}

// An intact stream in one format is counted by the library's walk; one that
// is damaged or whose format changes is decoded once as ReadFrames decodes
// it, so that the count is what the passed over frames and the conversions
// leave.
std::int64_t Mpg123Decoder::CountFrames(int inDescriptor)
{
    if (IsIntactInOneFormat(inDescriptor))
        return ScanFrames(inDescriptor);
    Mpg123Decoder walk;
    if (!walk.OpenStream(inDescriptor))
        return 0;
    std::vector<float> block(4096 * static_cast<std::size_t>(walk.mChannels));
    std::int64_t frames = 0;
    for (std::int64_t got = 0; (got = walk.ReadFrames(block.data(), 4096)) > 0;)
        frames += got;
    return frames;
}

void Mpg123Decoder::Restart()
{
    mCurrent = CodedFormat{mRate, mChannels};
    mHeldFrames = 0;
    mHeld.clear();
    mReady.clear();
    mReadyAt = 0;
}

// Opened again rather than sought: after a change of format the library
// would go on decoding the first frames through the conversion it had set up
// for the later ones.
bool Mpg123Decoder::Rewind()
{
    if (mHandle == nullptr)
        return false;
    Library().close(mHandle);
    long rate = 0;
    int channels = 0;
    if (!OpenHandle(mHandle, mDescriptor, rate, channels) || rate != mRate || channels != mChannels)
        return false;
    Restart();
    return true;
}

void Mpg123Decoder::TakeFrame(const float* inSamples, std::size_t inCount, const CodedFormat& inFormat)
{
    if (inFormat == mCurrent) {
        // Back in the stream's format before a change lasted: a false frame.
        mHeld.clear();
        mHeldFrames = 0;
        mReady.insert(mReady.end(), inSamples, inSamples + inCount);
        return;
    }
    if (mHeldFrames > 0 && inFormat != mHeldFormat) {
        mHeld.clear();
        mHeldFrames = 0;
    }
    mHeldFormat = inFormat;
    mHeld.insert(mHeld.end(), inSamples, inSamples + inCount);
    if (++mHeldFrames < kLastingFormatFrames)
        return;
    mCurrent = inFormat;
    mReady.insert(mReady.end(), mHeld.begin(), mHeld.end());
    mHeld.clear();
    mHeldFrames = 0;
}

int Mpg123Decoder::DecodeFrame(bool& outDecoded)
{
    off_t number = 0;
    unsigned char* audio = nullptr;
    std::size_t bytes = 0;
    outDecoded = false;
    const int result = Library().decodeFrame(mHandle, &number, &audio, &bytes);
    if (result != MPG123_OK)
        return result;
    CodedFormat coded;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // The library hands only the sound's format; anything else is a failure.
    if (!CodedFormatOf(mHandle, coded.rate, coded.channels) ||
        Library().getFormat(mHandle, &rate, &channels, &encoding) != MPG123_OK || rate != mRate ||
        channels != mChannels || encoding != MPG123_ENC_FLOAT_32)
        return MPG123_ERR;
    outDecoded = audio != nullptr && bytes >= sizeof(float) * static_cast<std::size_t>(mChannels);
    if (outDecoded)
        TakeFrame(reinterpret_cast<const float*>(audio), bytes / sizeof(float), coded);
    return result;
}

std::int64_t Mpg123Decoder::ReadFrames(float* outInterleaved, std::int64_t inFrames)
{
    if (mHandle == nullptr || inFrames < 0)
        return -1;
    const auto channels = static_cast<std::size_t>(mChannels);
    std::int64_t got = 0;
    for (int empty = 0; got < inFrames;) {
        const std::size_t ready = (mReady.size() - mReadyAt) / channels;
        if (ready > 0) {
            const std::size_t count = std::min(ready, static_cast<std::size_t>(inFrames - got));
            std::copy_n(mReady.begin() + static_cast<std::ptrdiff_t>(mReadyAt), count * channels,
                        outInterleaved + got * mChannels);
            mReadyAt += count * channels;
            got += static_cast<std::int64_t>(count);
            continue;
        }
        mReady.clear();
        mReadyAt = 0;
        bool decoded = false;
        const int result = DecodeFrame(decoded);
        if (result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            return got > 0 ? got : -1;
        empty = decoded ? 0 : empty + 1;
        if (empty > kMaxEmptyReads)
            return -1;
    }
    return got;
}
