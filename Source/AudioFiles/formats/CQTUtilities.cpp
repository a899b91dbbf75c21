/*
 * Brings foreign sound files in as movies and writes movies out, either as 16-bit AIFF or through
 * a libsndfile encoder. Opening tries the MPEG decoder first, then libsndfile, and hands the
 * caller a raw pointer to a source that owns its descriptor. Both writers pull sound through
 * CopyFrames, which rewinds the movie, reads fixed blocks, calls the writer's lambda and runs the
 * progress display. Each writer works on the temporary path of an AtomicReplace and commits it
 * only after the file has been closed without a failure. The format table drives the export side:
 * extension lookup, availability and the choices in the save dialog.
 */
#include "CQTUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CAudioFileAIFFHeader.h"
#include "CAudioFileAIFFSampleData.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CFile.h"
#include "CMpegMovie.h"
#include "CProgressBarUser.h"
#include "FileDialogs.h"
#include "FileForks.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "LException.h"
#include "Mpg123Decoder.h"
#include "ProcessorBlocks.h"
#include "SndfileLibrary.h"
#include "StReleaser.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// The general failure; it has the same value as kStatusNotImportable, so a caller cannot tell the
// two apart by number.
constexpr OSStatus kFailed = -1;
// Sizes the buffers and also sets how often the user's stop is noticed: at 44100 Hz one block is
// about 93 ms of sound.
constexpr std::int64_t kBlockFrames = 4096;
// Also gives the bytes per frame: two channels of 16 bits make 4 bytes.
constexpr std::uint16_t kAIFFBits = 16;
// The largest AIFF file: its FORM length is a 32-bit count.
constexpr std::uint64_t kMaxAIFFBytes = 0xFFFFFFFFu - 8;

// One row per extension, so a format with two extensions has two rows. The format field joins
// container and encoding, as SF_INFO wants it.
struct ExportFormat {
    const char* extension;
    int format;
    bool onlyOpusRates; // Opus knows only 8, 12, 16, 24 and 48 kHz
};
// The order matters to the save dialog, which lists the available extensions as they stand here.
// Extensions are lowercase, because the lookup compares exactly and its callers lower the case
// first.
constexpr ExportFormat kExportFormats[] = {
    {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, false},
    {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    {"oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
    {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, true},
};

bool IsOpusRate(int inRate)
{
    // Compared exactly: 44100 is not accepted, and no resampling is done here to make it fit.
    return inRate == 8000 || inRate == 12000 || inRate == 16000 || inRate == 24000 || inRate == 48000;
}

// Why the encoder of inFormat refuses a sound: its channels when the format
// takes none of that count at a rate every listed format knows, else its rate.
OSStatus RefusalOf(const ExportFormat& inFormat, int inChannels)
{
    // Only the rate is replaced, so the check isolates the channel count. For Opus at 44100 Hz in
    // stereo the same channels pass at 48000, and the answer is that the rate was refused.
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = inChannels;
    info.format = inFormat.format;
    return SndfileLibrary::FormatCheck(&info) ? CQTUtilities::kStatusMediaRateRefused
                                             : CQTUtilities::kStatusMediaChannelsRefused;
}

std::string LowercaseExtension(const std::string& inPath)
{
    // Only the file's own name is searched, so a dot in a directory's name is never taken for an
    // extension.
    const std::string name = FileSystem::GetName(inPath);
    const std::size_t dot = name.find_last_of('.');
    // A name without a dot and one that ends in a dot both give an empty string, which matches no
    // format. "Song.FLAC" gives "flac", and "a.b.mp3" gives "mp3".
    if (dot == std::string::npos)
        return {};
    return ASCIILower(std::string_view(name).substr(dot + 1));
}

// The result points into the static table, so it stays valid for the whole run and is not to be
// freed. Null means no row matches.
const ExportFormat* FormatOfExtension(const std::string& inExtension)
{
    for (const ExportFormat& format : kExportFormats)
        if (inExtension == format.extension)
            return &format;
    return nullptr;
}

// Whether the libsndfile of this machine lists the container, and the
// encoding when one is given.
bool LibraryHasFormat(int inFormat)
{
    // The format code is split because the library lists containers and encodings separately.
    // Finding both parts shows that each is known, not that the pair can be combined at a given
    // rate; the export asks FormatCheck for that.
    const int major = inFormat & SF_FORMAT_TYPEMASK;
    const int sub = inFormat & SF_FORMAT_SUBMASK;
    bool hasMajor = false;
    // Stays 0 when the command does not fill it in; the loop is then skipped and the format counts
    // as missing.
    int count = 0;
    SndfileLibrary::Command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int index = 0; index < count && !hasMajor; ++index) {
        SF_FORMAT_INFO info{};
        // The field works in both directions: the index goes in, and the library puts the format
        // code in its place.
        info.format = index;
        if (SndfileLibrary::Command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0)
            hasMajor = (info.format & SF_FORMAT_TYPEMASK) == major;
    }
    // Without an encoding the container alone decides, as for "mp3" on import, where only
    // SF_FORMAT_MPEG is asked for.
    if (!hasMajor || sub == 0)
        return hasMajor;
    SndfileLibrary::Command(nullptr, SFC_GET_FORMAT_SUBTYPE_COUNT, &count, sizeof count);
    for (int index = 0; index < count; ++index) {
        SF_FORMAT_INFO info{};
        info.format = index;
        if (SndfileLibrary::Command(nullptr, SFC_GET_FORMAT_SUBTYPE, &info, sizeof info) == 0 &&
            (info.format & SF_FORMAT_SUBMASK) == sub)
            return true;
    }
    return false;
}

// The formats that are imported; everything else libsndfile reads is either
// the program's own format or not offered.
bool IsImportedFormat(int inFormat)
{
    // Masking drops the encoding and the endian bits, so FLAC of any bit depth is accepted.
    switch (inFormat & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_MPEG:
    case SF_FORMAT_FLAC:
        return true;
    case SF_FORMAT_OGG: {
        // Ogg can carry other encodings too, so the container alone is not enough here.
        const int sub = inFormat & SF_FORMAT_SUBMASK;
        return sub == SF_FORMAT_VORBIS || sub == SF_FORMAT_OPUS;
    }
    default:
        return false;
    }
}

// The container an importable file's extension names, or 0.
int ImportFormatOfExtension(const std::string& inExtension)
{
    // Used only to choose the status after a failed open; the contents, not the extension, decide
    // how a file is read.
    if (inExtension == "mp3")
        return SF_FORMAT_MPEG;
    if (inExtension == "flac")
        return SF_FORMAT_FLAC;
    if (inExtension == "ogg" || inExtension == "oga")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (inExtension == "opus")
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    return 0;
}

// The movie of an MPEG audio stream, which takes the descriptor: null with
// the status when the decoder is missing (2419) or finds no frame (-1).
Movie OpenMpegMovie(int inDescriptor, OSStatus& outStatus)
{
    // Tested before the movie is made, so that a missing decoder can be told from a stream without
    // frames. The descriptor has no owner yet on this path and is closed by hand.
    if (!Mpg123Decoder::IsAvailable()) {
        ::close(inDescriptor);
        outStatus = CQTUtilities::kStatusMediaFormatUnavailable;
        return nullptr;
    }
    // From here the movie owns the descriptor; when Open gives null, its destructor has already
    // closed it, and a second close here could hit an unrelated file.
    std::unique_ptr<CMpegMovie> movie = CMpegMovie::Open(inDescriptor);
    if (!movie) {
        outStatus = CQTUtilities::kStatusNotImportable;
        return nullptr;
    }
    outStatus = kStatusNoErr;
    // Ownership passes to the caller as a raw pointer, to be ended with DisposeMovie.
    return movie.release();
}

// A movie read by libsndfile.
class CSndFileMovie : public CQTMovie {
public:
    // Takes the library's file and the descriptor it reads.
    CSndFileMovie(SNDFILE* inFile, const SF_INFO& inInfo, int inDescriptor)
        : mFile(inFile), mInfo(inInfo), mDescriptor(inDescriptor)
    {
    }
    ~CSndFileMovie() override
    {
        // The library's file goes first, while the descriptor it works on is still open. The
        // descriptor needs its own close because it was opened with SF_FALSE, which leaves it to
        // the caller.
        SndfileLibrary::Close(mFile);
        ::close(mDescriptor);
    }
    CSndFileMovie(const CSndFileMovie&) = delete;
    CSndFileMovie& operator=(const CSndFileMovie&) = delete;

    // A negative count would turn into a huge unsigned one, so it is held at 0, which
    // HasSoundTrack treats as no sound.
    std::uint32_t GetNumOfChannels() const override { return static_cast<std::uint32_t>(std::max(mInfo.channels, 0)); }
    double GetSampleRate() const override { return mInfo.samplerate; }
    std::int64_t GetNumOfFrames() const override { return std::max<std::int64_t>(mInfo.frames, 0); }
    OSStatus Rewind() override { return SndfileLibrary::Seek(mFile, 0, SEEK_SET) < 0 ? kFailed : kStatusNoErr; }
    std::int64_t ReadFrames(float* outInterleaved, std::int64_t inFrames) override
    {
        // Zero frames can mean the end or an error, and only the library's error state tells
        // which. After a partly filled block the frames are still delivered, and the question is
        // settled by the next read that gives none.
        const sf_count_t got = SndfileLibrary::ReadFrames(mFile, outInterleaved, inFrames);
        if (got == 0 && SndfileLibrary::Error(mFile) != SF_ERR_NO_ERROR)
            return -1;
        return got;
    }

private:
    SNDFILE* mFile;
    SF_INFO mInfo;
    int mDescriptor;
};

// Reads the whole movie block by block, handing each block's interleaved
// frames to the writer: 0, or the first failure. A long sound takes a
// while: the progress display shows inTitle, and the user's stop ends the
// copy with kStatusUserCanceled after the block written.
template <typename Writer>
OSStatus CopyFrames(CQTMovie& inMovie, const char* inTitle, Writer&& inWrite)
{
    // Must be at least 1 for the block to have room; both callers check HasSoundTrack first.
    const std::size_t channels = inMovie.GetNumOfChannels();
    if (inMovie.Rewind() != kStatusNoErr)
        return kFailed;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channels);
    const std::int64_t frames = inMovie.GetNumOfFrames();
    // The total for the display only, while the loop itself runs until a read gives 0. 10000
    // frames give 10000 / 4096 + 1 = 3 blocks, as needed; 8192 frames also give 3, one more than
    // is read. The cap keeps the cast to 32 bits in range.
    const std::int64_t blocks = frames > 0 ? std::min<std::int64_t>(frames / kBlockFrames + 1, 0x7FFFFFFF) : 0;
    CProgressBarUser progress;
    afproc::ProgressRun shown(progress, static_cast<std::uint32_t>(blocks), inTitle, "Blocks to process:");
    for (std::uint32_t done = 0;;) {
        const std::int64_t got = inMovie.ReadFrames(block.data(), kBlockFrames);
        // A count above the block size would send the writer past the end of the buffer, so it is
        // treated like a read failure.
        if (got < 0 || got > kBlockFrames)
            return kFailed;
        if (got == 0)
            return kStatusNoErr;
        if (const OSStatus status = inWrite(block.data(), got); status != kStatusNoErr)
            return status;
        // Stops at the same cap as the total, so the counter cannot wrap on an endless source.
        if (done < 0x7FFFFFFF)
            ++done;
        if (const OSStatus status = progress.ProgressUpdate(done); status != kStatusNoErr)
            return status;
    }
}

} // namespace

Movie CQTUtilities::OpenMovie(const FSSpec* inSpec, OSStatus* outStatus)
{
    OSStatus ignored = kStatusNoErr;
    // Lets every path below set a status without asking whether the caller wanted one.
    OSStatus& status = outStatus != nullptr ? *outStatus : ignored;
    if (inSpec == nullptr) {
        status = ToShortStatus(kStatusNilPointer);
        return nullptr;
    }
    const std::string path = FileSystem::Join(inSpec->parent, inSpec->name);
    // Only a regular file is read: a named pipe or a device would block.
    int descriptor = -1;
    if (const OSStatus opened = FileSystem::OpenRegularFile(path, O_RDONLY, descriptor); opened != kStatusNoErr) {
        // A missing file is reported as not importable, while other refusals, such as a lack of
        // permission, keep their own status.
        status = opened == FileStatus::kFileNotFound ? kStatusNotImportable : opened;
        return nullptr;
    }
    // MP3 goes to the MPEG decoder, which resynchronises after a damaged
    // frame and keeps quiet; libsndfile's own ends the sound there.
    if (CMpegMovie::IsMpegAudio(descriptor))
        return OpenMpegMovie(descriptor, status);
    // Zeroed because the library expects format 0 when it is to detect the type itself. The MPEG
    // test above used pread, which leaves the file position where it was.
    SF_INFO info{};
    SNDFILE* file = SndfileLibrary::OpenDescriptor(descriptor, SFM_READ, &info, SF_FALSE);
    // Catches MPEG sound that the stricter frame test did not recognise but the library did.
    // Closing the library's file leaves the descriptor open, and OpenMpegMovie then takes it over.
    if (file != nullptr && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) {
        SndfileLibrary::Close(file);
        return OpenMpegMovie(descriptor, status);
    }
    if (file == nullptr) {
        ::close(descriptor);
        // The extension serves only the error report: a ".opus" file gives 2419 when the library
        // has no Opus, but -1 when it has Opus and still cannot read the contents.
        const int named = ImportFormatOfExtension(LowercaseExtension(path));
        status = named != 0 && !LibraryHasFormat(named) ? kStatusMediaFormatUnavailable : kStatusNotImportable;
        return nullptr;
    }
    // A file the library opens without trouble, such as a WAVE file, still ends here. The count
    // and rate tests keep a movie without channels or with rate 0 from being made.
    if (!IsImportedFormat(info.format) || info.channels <= 0 || info.samplerate <= 0) {
        SndfileLibrary::Close(file);
        ::close(descriptor);
        status = kStatusNotImportable;
        return nullptr;
    }
    status = kStatusNoErr;
    return new CSndFileMovie(file, info, descriptor);
}

void CQTUtilities::DisposeMovie(Movie inMovie)
{
    // Null is allowed, since deleting a null pointer does nothing.
    delete inMovie;
}

bool CQTUtilities::HasSoundTrack(Movie inMovie)
{
    return inMovie != nullptr && inMovie->GetNumOfChannels() > 0;
}

OSStatus CQTUtilities::SaveMovieToAIFF(Movie inMovie, const FSSpec* inSpec)
{
    // Also covers a null movie, so DoSaveMovieToAIFF can use the pointer untested.
    if (!HasSoundTrack(inMovie) || inSpec == nullptr)
        return kFailed;
    const OSStatus status = DoSaveMovieToAIFF(inMovie, FileSystem::Join(inSpec->parent, inSpec->name));
    // A stop by the user is passed on unchanged and without a debug report; other failures are
    // reported with their own status and then reduced to -1.
    if (status == kStatusUserCanceled)
        return status;
    if (status != kStatusNoErr) {
        DoErrorDebug("CQTUtilities::SaveMovieToAIFF FAILED", status);
        return kFailed;
    }
    return kStatusNoErr;
}

OSStatus CQTUtilities::DoSaveMovieToAIFF(Movie inMovie, const std::string& inPath)
{
    const std::uint32_t channels = inMovie->GetNumOfChannels();
    const double rate = inMovie->GetSampleRate();
    // The channel count has to fit the 16-bit parameter it is cast to below. The rate is tested
    // for being finite because a NaN would slip past the comparison with 0.
    if (channels > std::numeric_limits<std::uint16_t>::max() || !std::isfinite(rate) || rate <= 0.0)
        return kFailed;

    // The target keeps its old contents until Commit, so each early return below leaves it alone.
    AtomicReplace replacement(inPath);
    if (const OSStatus status = replacement.Begin(); status != kStatusNoErr)
        return status;

    StReleaser<CAudioFilePrms> prms(new CAudioFilePrms);
    prms.object->SetNumOfChannels(static_cast<std::uint16_t>(channels));
    prms.object->SetBitPerSample(kAIFFBits);
    prms.object->SetSamplingFreq(static_cast<float>(rate));
    prms.object->SetByteOrder(kByteOrderBigEndian);
    prms.object->Set32BitsAreFloats(0);
    prms.object->SetFileType(kAIFFType);
    // The length is not known before the movie has been read, so the header is first written with
    // no frames and saved again after the copy.
    prms.object->SetNumOfFrames(0);
    prms.object->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
    prms.object->SetLoopStart(0);
    prms.object->SetLoopEnd(0);

    // The inner block ends the life of the file, header and codec before Commit moves the finished
    // file into place.
    OSStatus status = kStatusNoErr;
    {
        CFile file(FSRef{replacement.GetTempPath()});
        CAudioFileAIFFHeader header;
        CAudioFileAIFFSampleData codec;
        status = file.OpenDataFork(FileForks::kReadWritePermission);
        if (status == kStatusNoErr)
            status = header.Initialize(prms.object, nullptr);
        if (status == kStatusNoErr)
            status = header.SaveTo(&file);
        if (status == kStatusNoErr)
            status = codec.Initialize(prms.object);

        // The offset of the first sample byte. Each block's position is counted from here, so the
        // header saved at the end must keep this length.
        const std::uint64_t headerLength = header.GetMyAudioFileHeaderDefLength();
        const std::uint64_t frameBytes = std::uint64_t{channels} * (kAIFFBits / 8);
        std::uint64_t frames = 0;
        // The codec takes one buffer per channel, while movies deliver interleaved frames, so each
        // block is spread over these planes first.
        std::vector<std::vector<float>> planes(channels, std::vector<float>(static_cast<std::size_t>(kBlockFrames)));
        std::vector<float*> buffers;
        for (auto& plane : planes)
            buffers.push_back(plane.data());
        // Room for one encoded block: 4096 stereo frames of 4 bytes make 16384 bytes.
        std::vector<char> bytes(static_cast<std::size_t>(kBlockFrames * frameBytes));

        if (status == kStatusNoErr) {
            status = CopyFrames(*inMovie, "Converting...", [&](const float* inBlock, std::int64_t inFrames) -> OSStatus {
                const auto count = static_cast<std::uint64_t>(inFrames);
                // Checked before the block is written, as both the frame count and the file length
                // are stored in 32 bits. A frame has at least 2 bytes, so the byte limit is met
                // first: in stereo at about 1.07 billion frames.
                if (frames + count > std::numeric_limits<std::uint32_t>::max() ||
                    headerLength + (frames + count) * frameBytes > kMaxAIFFBytes)
                    return kFailed;
                for (std::uint64_t frame = 0; frame < count; ++frame)
                    for (std::uint32_t channel = 0; channel < channels; ++channel)
                        planes[channel][frame] = inBlock[frame * channels + channel];
                codec.PutData(buffers.data(), channels, static_cast<unsigned long>(count), 0, bytes.data(), 0, 0);
                // The position is set afresh for each block from the frames already written; the
                // second full stereo block starts 16384 bytes after the header.
                OSStatus written = file.SetMarker(static_cast<std::int64_t>(headerLength + frames * frameBytes),
                                                  FileForks::kFromStart);
                std::int64_t length = static_cast<std::int64_t>(count * frameBytes);
                if (written == kStatusNoErr)
                    written = file.PutBytes(bytes.data(), length);
                frames += count;
                return written;
            });
        }
        if (status == kStatusNoErr) {
            // Only a complete copy gets its true length; after a failure or a stop the temporary
            // file is not committed, so its header does not matter.
            prms.object->SetNumOfFrames(static_cast<std::uint32_t>(frames));
            status = header.SaveTo(&file);
        }
        if (status == kStatusNoErr)
            status = file.FlushDataFork();
        // Closed on failure too, but a failed close is reported only when nothing went wrong
        // earlier, so the first cause is kept.
        const OSStatus closed = file.CloseDataFork();
        if (status == kStatusNoErr)
            status = closed;
    }
    if (status == kStatusNoErr)
        status = replacement.Commit();
    return status;
}

bool CQTUtilities::IsExportFormatAvailable(const std::string& inExtension)
{
    // The case is lowered here because callers may pass the extension as the user typed it.
    const ExportFormat* format = FormatOfExtension(ASCIILower(inExtension));
    return format != nullptr && LibraryHasFormat(format->format);
}

bool CQTUtilities::IsExportFormatExtension(const std::string& inExtension)
{
    // Looks at the table alone and asks the library nothing.
    return FormatOfExtension(ASCIILower(inExtension)) != nullptr;
}

bool CQTUtilities::HasExportFormats()
{
    // Stops at the first row the library supports.
    return std::any_of(std::begin(kExportFormats), std::end(kExportFormats),
                       [](const ExportFormat& inFormat) { return LibraryHasFormat(inFormat.format); });
}

OSStatus CQTUtilities::ExportMovieToFile(Movie inMovie, const std::string& inPath)
{
    if (!HasSoundTrack(inMovie))
        return kFailed;
    const ExportFormat* format = FormatOfExtension(LowercaseExtension(inPath));
    if (format == nullptr)
        return kStatusBadArgument;
    SF_INFO info{};
    // The library takes whole rates, so 44099.6 is written as 44100 rather than cut to 44099.
    info.samplerate = static_cast<int>(std::lround(inMovie->GetSampleRate()));
    info.channels = static_cast<int>(inMovie->GetNumOfChannels());
    info.format = format->format;
    // Asked before FormatCheck, so that a missing encoder gives 2419 and is not mistaken for a
    // refusal of the rate or channels, which gives 2420 or 2421.
    if (!LibraryHasFormat(format->format))
        return kStatusMediaFormatUnavailable;
    if (!SndfileLibrary::FormatCheck(&info) || (format->onlyOpusRates && !IsOpusRate(info.samplerate)))
        return RefusalOf(*format, info.channels);

    AtomicReplace replacement(inPath);
    if (replacement.Begin() != kStatusNoErr)
        return kFailed;
    // The encoder is chosen by info.format, so the name of the temporary file plays no part.
    SNDFILE* file = SndfileLibrary::Open(replacement.GetTempPath().c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        // With no file to ask, a null handle gives the error of the failed open.
        const int error = SndfileLibrary::Error(nullptr);
        // Beyond a system failure, the encoder refused the rate or the channels.
        return error == SF_ERR_SYSTEM ? kFailed : RefusalOf(*format, info.channels);
    }
    // Float sound past full scale is held at full scale, as the program's own
    // integer formats hold it: unclipped, the FLAC encoder refuses the whole
    // export at the first over.
    SndfileLibrary::Command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Some encoders (Vorbis at the highest rates) refuse only at the first
    // write, not as a failing disk does.
    OSStatus status = CopyFrames(*inMovie, "Exporting...", [&](const float* inBlock, std::int64_t inFrames) -> OSStatus {
        // Fewer frames than asked for counts as a failure, even when some were written.
        if (SndfileLibrary::WriteFrames(file, inBlock, inFrames) == inFrames)
            return kStatusNoErr;
        return SndfileLibrary::Error(file) == SF_ERR_UNRECOGNISED_FORMAT ? RefusalOf(*format, info.channels) : kFailed;
    });
    // The close comes before Commit because an encoder may still write its last data then, and a
    // failure there means an incomplete file. An earlier status, including the user's stop, is
    // kept.
    if (SndfileLibrary::Close(file) != 0 && status == kStatusNoErr)
        status = kFailed;
    if (status == kStatusNoErr)
        status = replacement.Commit() == kStatusNoErr ? kStatusNoErr : kFailed;
    if (status != kStatusNoErr) {
        DoErrorDebug("CQTUtilities::ExportMovie FAILED", status);
    }
    return status;
}

OSStatus CQTUtilities::ExportMovie(Movie inMovie)
{
    // A movie without channels passes this test and is refused by ExportMovieToFile, after the
    // question.
    if (inMovie == nullptr)
        return kFailed;
    PutFileQuestion question;
    question.defaultName = "Untitled.flac";
    // Only formats this machine can write are offered; ".ogg" and ".oga" appear together because
    // both rows name the same format.
    for (const ExportFormat& format : kExportFormats)
        if (LibraryHasFormat(format.format))
            question.texts.push_back(std::string(".") + format.extension);
    // A modal question answers before PutFile returns; one that has not
    // answered by then counts as cancelled.
    auto answer = std::make_shared<PutFileAnswer>();
    FileDialogs::Get().PutFile(question, [answer](const PutFileAnswer& inAnswer) { *answer = inAnswer; });
    // A cancel gives -1 like a failure, so the caller cannot tell them apart.
    if (!answer->chosen || answer->path.empty())
        return kFailed;
    // The detailed statuses, such as 2419 or 2420, are reduced to -1 here; a caller that needs
    // them uses ExportMovieToFile.
    return ExportMovieToFile(inMovie, answer->path) == kStatusNoErr ? kStatusNoErr : kFailed;
}
