/*
 * Keeps the peaks of an audio file at two levels, groups of frames in a cache file and blocks of
 * groups in memory, and answers GetOverviews from one of them or from the samples, depending on
 * the frames per pixel. A rebuild scans the samples in chunks, on several threads where possible,
 * into a new copy of the cache file. A fast edit only describes the new data in mPatched, as
 * pieces of files and memory, which are written out when a plain file is needed. Undo blocks hold
 * the files, the pieces and a copy of the memory level.
 */
#include "CAudioFileOverviewHD.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CFile.h"
#include "CFileBuffer.h"
#include "CMemoryWarmUp.h"
#include "CNumericalUtilities.h"
#include "COverviewBuffer.h"
#include "COverviewPrefetch.h"
#include "CPhysicalFile.h"
#include "CUndoRedoAction.h"
#include "CUtilities.h"
#include "CWorkTeam.h"
#include "CXDataUtilities.h"
#include "CXFileUtilities.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Sizes the record arrays on the stack, so a method that fills them has to turn away a file with
// more channels first.
constexpr std::uint32_t kChannelsMax = 2;
// Values of one group record: minimum and maximum per channel.
constexpr std::uint32_t kRecordValues = 2 * kChannelsMax;
constexpr std::int32_t kProgressInterval = 20;
constexpr const char* kRebuildTitleKey = "Rebuilding the Graphic overview...";
constexpr const char* kLoadTitleKey = "Loading the Graphic overview...";
constexpr const char* kSamplesTextKey = "Samples to process:";
// Copies and scans of the cache data move this many bytes per transfer.
constexpr std::uint64_t kCopyPieceBytes = 1 << 20;

// Reports the code as it was given and returns it through ToShortStatus, so that an error path is
// a single return statement.
OSStatus Failed(const char* inReport, OSStatus inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

void StoreBigEndian16(std::int16_t inValue, char* outBytes)
{
    // The shift works on the unsigned value, so that a negative sample keeps its two's complement
    // bytes: -2 is 0xFFFE and is stored as FF, FE.
    const auto value = static_cast<std::uint16_t>(inValue);
    outBytes[0] = static_cast<char>(value >> 8);
    outBytes[1] = static_cast<char>(value & 0xFF);
}

// Group records (host order) to their stored form.
void StoreRecords(const std::int16_t* inRecords, std::uint64_t inValues, char* outBytes)
{
    for (std::uint64_t i = 0; i < inValues; ++i)
        StoreBigEndian16(inRecords[i], outBytes + 2 * i);
}

void LoadRecords(const char* inBytes, std::uint64_t inValues, std::int16_t* outRecords)
{
    // A loop the compiler turns into vector byte swaps.
    for (std::uint64_t i = 0; i < inValues; ++i) {
        std::uint16_t value = 0;
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // a 16-bit read.
        std::memcpy(&value, inBytes + 2 * i, 2);
        // The stored form has the high byte first. On a little-endian machine the bytes 12, 34
        // load as 0x3412 and are swapped to 0x1234; a big-endian machine already has the right
        // value.
        if constexpr (std::endian::native == std::endian::little)
            value = static_cast<std::uint16_t>((value >> 8) | (value << 8));
        outRecords[i] = static_cast<std::int16_t>(value);
    }
}

// Combines two records: the lower minimum and the higher maximum per channel.
void MergeRecord(const std::int16_t* inOther, std::uint32_t inChannels, std::int16_t* ioRecord)
{
    // A record holds minimum, then maximum, for channel 0 and then for channel 1. The mono records
    // (-5, 9) and (-7, 3) merge to (-7, 9).
    for (std::uint32_t c = 0; c < inChannels; ++c) {
        ioRecord[2 * c] = std::min(ioRecord[2 * c], inOther[2 * c]);
        ioRecord[2 * c + 1] = std::max(ioRecord[2 * c + 1], inOther[2 * c + 1]);
    }
}

// Moves the file's marker and then writes, so two threads must not use it on one file at once. A
// marker that cannot be set is thrown, while a failed write is returned; callers have to be ready
// for both.
OSStatus WriteAt(CFile* inFile, std::uint64_t inPosition, const void* inBytes, std::uint64_t inCount)
{
    LException::ThrowIfError(inFile->SetMarker(static_cast<std::int64_t>(inPosition), CXStream::kFromStart));
    std::int64_t count = static_cast<std::int64_t>(inCount);
    const OSStatus status = inFile->PutBytes(inBytes, count);
    // The count comes back as the bytes written. A short count without an error is turned into one
    // here, so that no caller takes part of a write for the whole.
    if (status == kStatusNoErr && count != static_cast<std::int64_t>(inCount))
        return kStatusDiskFull;
    return status;
}

// Aligned scratch memory freed with its scope; its bytes are not cleared
// (every user writes what it reads back).
class AlignedBlock {
public:
    explicit AlignedBlock(std::size_t inBytes)
        : mBytes(static_cast<char*>(CUtilities::AlignedMalloc(inBytes == 0 ? 1 : inBytes)))
    {
        // A request for 0 bytes is raised to 1 above, so a null result here means that there was
        // no memory.
        if (mBytes == nullptr)
            LException::Throw(kStatusMemFull);
    }
    ~AlignedBlock() { CUtilities::AlignedFree(mBytes); }
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    char* Get() const { return mBytes; }

private:
    char* mBytes;
};

// Progress of one scan, ended with its scope.
class ProgressScope {
public:
    ProgressScope(CProgressBarUser& inUser, std::int32_t inTotal, const char* inTitleKey) : mUser(inUser)
    {
        mUser.ProgressInitialize(inTotal, kProgressInterval, CXString(inTitleKey), CXString(kSamplesTextKey), 0, 1);
        mUser.ProgressStart(1);
    }
    // Runs also when the scan is left by an exception, so the progress display does not stay open.
    ~ProgressScope() { mUser.ProgressEnd(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // Its answer does not stop the scan.
    void Update(std::uint64_t inCount) { mUser.ProgressUpdate(static_cast<std::int32_t>(inCount)); }

private:
    CProgressBarUser& mUser;
};

std::int32_t ProgressTotal(std::uint64_t inFrames)
{
    // The total counts blocks, not frames. The extra one stands for a part block at the end and
    // keeps the total above 0: 10 blocks and a few frames give 11. The limit keeps the cast within
    // 32 bits.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(inFrames / CAudioFileOverviewHD::kBlockFrames + 1,
                                                             std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// Patched cache data: pieces, each a range of a cache file's data (the file
// referenced while the pieces live) or of bytes in memory. Never changed
// once made; undo blocks share it.
struct CAudioFileOverviewHD::PatchedData {
    // A piece with a file takes its data from there, at mDataOffset plus from; a piece without one
    // takes them from bytes, which the shared pointer keeps alive.
    struct Piece {
        CFile* file = nullptr;
        std::shared_ptr<const std::vector<char>> bytes;
        std::uint64_t from = 0; // in the file's data or in the bytes
        std::uint64_t count = 0;
    };

    PatchedData() = default;
    // The destructor releases one reference per file piece in the name of this very object, so a
    // copy would release references it never took.
    PatchedData(const PatchedData&) = delete;
    PatchedData& operator=(const PatchedData&) = delete;
    ~PatchedData()
    {
        for (Piece& piece : pieces) {
            if (piece.file != nullptr)
                piece.file->Release(this);
        }
    }

    // Adds a range at the end of the data. Bytes 100 to 150 added after bytes 0 to 100 of the same
    // source extend that piece to 150 bytes instead of making a second one, which keeps the list
    // short over many edits.
    void Append(CFile* inFile, const std::shared_ptr<const std::vector<char>>& inBytes, std::uint64_t inFrom,
                std::uint64_t inCount)
    {
        // Pieces are never empty, so their starts rise strictly.
        if (inCount == 0)
            return;
        if (!pieces.empty()) {
            Piece& last = pieces.back();
            if (last.file == inFile && last.bytes == inBytes && last.from + last.count == inFrom) {
                // No further reference is taken for an extended piece, because the destructor
                // releases once per piece.
                last.count += inCount;
                length += inCount;
                return;
            }
        }
        pieces.push_back(Piece{inFile, inBytes, inFrom, inCount});
        starts.push_back(length);
        if (inFile != nullptr)
            inFile->AddRef(this);
        length += inCount;
    }

    // The piece holding data byte inAt (inAt < length).
    std::size_t Find(std::uint64_t inAt) const
    {
        // The first start is 0 and the starts rise, so the piece wanted is the one just before the
        // first start above inAt. With starts 0, 100 and 150, byte 120 finds 150 at index 2 and
        // answers 1.
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), inAt) - starts.begin()) - 1;
    }

    std::vector<Piece> pieces;
    std::vector<std::uint64_t> starts; // each piece's place in the data
    std::uint64_t length = 0;
};

// What an undo block holds beside the files: the patched data and the RAM
// level of the moment it was recorded.
struct CAudioFileOverviewHD::UndoState {
    std::shared_ptr<const PatchedData> patched;
    std::uint32_t channels = 0; // 0: no RAM level
    std::uint32_t length = 0;
    std::uint32_t staleFrom = kRAMValid;
    std::vector<std::int16_t> ram; // the arrays one after the other
};

CAudioFileOverviewHD::~CAudioFileOverviewHD()
{
    // Blocks whose actions were not disposed of are let go here, so that their file references and
    // saved states do not outlive the overview.
    for (const HeldBlock& block : mHeldBlocks)
        LetGo(block);
    mHeldBlocks.clear();
    delete mRAMOverview;
    mRAMOverview = nullptr;
    DisposeOverviewFile();
}

// ---- Set-up ------------------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::Initialize(CAudioFile* inAudioFile, CFile* inCacheFile, std::uint8_t inReuse)
{
    try {
        LException::ThrowIfNil(inAudioFile);
        // What belongs to an earlier audio file is dropped before the new one is taken. The data
        // offset goes back to 0, which stands for not yet known, so that the offset of the earlier
        // cache file is not used for the new one.
        delete mRAMOverview;
        mRAMOverview = nullptr;
        DisposeOverviewFile();
        mDataOffset = 0;
        mRAMStaleFrom = kRAMValid;
        LException::ThrowIfError(CAudioFileOverview::Initialize(inAudioFile));
        LException::ThrowIfNil(mAudioFile);
        bool writeHeader = true;
        if (inCacheFile == nullptr) {
            CFile* file = nullptr;
            LException::ThrowIfError(NewCacheFile(&file));
            mOverviewFile = LException::ThrowIfNil(file);
        } else {
            // A file from NewCacheFile comes with a reference that this object releases later. A
            // file given by the caller needs one taken here, or the release in DisposeOverviewFile
            // would have nothing to match.
            inCacheFile->AddRef(this);
            mOverviewFile = inCacheFile;
            writeHeader = inReuse == 0;
        }
        if (writeHeader) {
            FSRef audioRef;
            std::uint64_t created = 0;
            std::uint64_t size = 0;
            // When the audio file has no specifier, the header is still written, with 0 for both
            // date and size.
            if (mAudioFile->GetSpecifier(&audioRef) == kStatusNoErr) {
                created = CXFileUtilities::FSRefGetCreateDate(audioRef).Packed();
                size = CXFileUtilities::FSRefGetFileSize(audioRef);
            }
            // The data length starts at 0, as there are no groups yet. The first rebuild stores
            // the real length in its working copy.
            LException::ThrowIfError(WriteOverviewFileHeader(mOverviewFile, created, size, 0));
        }
        // This also turns away a file given for reuse in which no data chunk can be found.
        LException::ThrowIfError(SetDataOffset());
        mRAMOverview = LException::ThrowIfNil(new (std::nothrow) COverviewBuffer());
        LException::ThrowIfError(InitializeOverviews(inReuse));
        return kStatusNoErr;
    } catch (const LException& inException) {
        // The cache file stays set after a failure; the next Initialize or the destructor releases
        // it.
        delete mRAMOverview;
        mRAMOverview = nullptr;
        return Failed("CAudioFileOverview::Initialize failed", inException.GetErrorCode());
    }
}

OSStatus CAudioFileOverviewHD::InitializeOverviews(std::uint8_t inLoad)
{
    if (mRAMOverview == nullptr || mAudioFile == nullptr)
        return kStatusMissingObject;
    const std::uint32_t channels = mAudioFile->GetNumOfChannels();
    // One entry more than the whole blocks, for the frames left over: 10 blocks and 3 frames give
    // 11 entries. Exactly 10 blocks give 11 too, and the last one then stays empty. ResizeRAMLevel
    // and RestoreRAMLevel use the same formula and have to stay in step with it.
    const std::uint32_t entries = mAudioFile->GetNumOfFrames() / kBlockFrames + 1;
    OSStatus status = mRAMOverview->Initialize(channels, entries, 0, static_cast<std::int32_t>(kBlockFrames));
    mRAMStaleFrom = kRAMValid;
    // With inLoad the memory level is made from groups already in the cache file; without it the
    // samples are scanned, which fills both levels.
    if (status == kStatusNoErr)
        status = inLoad != 0 ? PrepareRAMOvrw() : PrepareAll();
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileOverview::InitializeOverviews failed", status);
    return status;
}

OSStatus CAudioFileOverviewHD::PrepareAll()
{
    if (mAudioFile == nullptr)
        return kStatusMissingObject;
    return RebuildGraphicOverview(0, mAudioFile->GetNumOfFrames());
}

OSStatus CAudioFileOverviewHD::PrepareRAMOvrw()
{
    return RefreshRAMLevel(0, 1);
}

// Makes the memory level from inFirstBlock to its end again out of the current file level, patched
// pieces included. PatchRange only marks the level as stale; the first reader pays for the refresh
// here.
OSStatus CAudioFileOverviewHD::RefreshRAMLevel(std::uint32_t inFirstBlock, std::uint8_t inProgress)
{
    if (mRAMOverview == nullptr)
        return kStatusMissingObject;
    const std::uint32_t length = mRAMOverview->GetBufferLength();
    const std::uint32_t channels = mRAMOverview->GetNumOfChannels();
    std::int16_t** arrays = mRAMOverview->GetBufferArray();
    if (arrays == nullptr || inFirstBlock >= length) {
        mRAMStaleFrom = kRAMValid;
        return kStatusNoErr;
    }
    // Entries the file level does not reach stay empty.
    std::int16_t* from[2 * kChannelsMax] = {};
    for (std::uint32_t a = 0; a < 2 * channels && a < 2 * kChannelsMax; ++a) {
        std::fill(arrays[a] + inFirstBlock, arrays[a] + length, std::int16_t{0});
        // The arrays are handed on from inFirstBlock, so that pixel 0 of the read lands in that
        // entry.
        from[a] = arrays[a] + inFirstBlock;
    }
    mRAMStaleFrom = kRAMValid;
    // The reader accepts one or two channels, so this call ends in its error code instead of
    // running on with the from array, which has no room for further channels.
    if (channels > kChannelsMax)
        return GetOverviewsFromFileOvrw(mRAMOverview, length, inProgress);
    // Each entry is read as a pixel of one block, the first beginning at frame inFirstBlock ×
    // kBlockFrames.
    return GetOverviewsFromFileOvrw(from, length - inFirstBlock, static_cast<float>(mRAMOverview->GetFramesPerPixel()),
                                    mRAMOverview->GetFrom() + inFirstBlock * kBlockFrames, channels, inProgress);
}

COverviewBuffer* CAudioFileOverviewHD::GetRAMOverview() const
{
    // A const getter may do the refresh that was put off, since this brings the entries in line
    // with the data already current. Its status is not passed on here; GetOverviewsFromRAMOvrw
    // does return it.
    if (mRAMStaleFrom != kRAMValid && mRAMOverview != nullptr)
        const_cast<CAudioFileOverviewHD*>(this)->RefreshRAMLevel(mRAMStaleFrom, 0);
    return mRAMOverview;
}

// A rebuild only lets the level grow, while a patch fits it exactly to the new length of the
// sound. Both compare with the audio file's frame count, so the edit must be in the audio file
// first.
OSStatus CAudioFileOverviewHD::ResizeRAMLevel(bool inGrowOnly)
{
    if (mRAMOverview == nullptr || mAudioFile == nullptr)
        return kStatusMissingObject;
    const std::uint32_t entries = mAudioFile->GetNumOfFrames() / kBlockFrames + 1;
    const std::uint32_t length = mRAMOverview->GetBufferLength();
    // A length of 0 means that no arrays exist yet, so they are made in full instead of resized.
    if (length == 0)
        return mRAMOverview->Initialize(mAudioFile->GetNumOfChannels(), entries, 0,
                                        static_cast<std::int32_t>(kBlockFrames));
    if (entries > length || (!inGrowOnly && entries != length))
        return mRAMOverview->ResizeBuffer(entries);
    return kStatusNoErr;
}

// ---- Files ---------------------------------------------------------------------------------

CFile* CAudioFileOverviewHD::CurrentFile() const
{
    // The overview file keeps the state of the last save, and the working copy holds later data.
    // When mPatched is set it stands before both, so code that wants the current data has to look
    // at mPatched first.
    return mUseWorkingCopy != 0 && mWorkingCopy != nullptr ? mWorkingCopy : mOverviewFile;
}

CFile* CAudioFileOverviewHD::GetOverviewFile() const
{
    // The caller gets one plain file, so the patched pieces are written out first and become the
    // working copy. After a fast edit this getter therefore costs a copy of the data, and it
    // answers null when that fails.
    if (mPatched != nullptr && const_cast<CAudioFileOverviewHD*>(this)->WritePatchedData() != kStatusNoErr)
        return nullptr;
    return CurrentFile();
}

CFile* CAudioFileOverviewHD::GetSourceFile() const
{
    return GetOverviewFile();
}

OSStatus CAudioFileOverviewHD::GetOverviewSpecifier(FSRef* outFileRef)
{
    CFile* file = GetOverviewFile();
    if (outFileRef == nullptr || file == nullptr)
        return ToShortStatus(kErrNilPointer);
    return file->GetSpecifier(outFileRef);
}

void CAudioFileOverviewHD::ReleaseCacheFile(CFile* inFile, void* inOwner)
{
    // A cache file the factory registered goes once nothing but the registry
    // refers to it: replaced by another (a save that rewrote the whole audio
    // file reopens on a new one), it would otherwise stay on disk until the
    // audio file is closed.
    if (CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory(); factory != nullptr)
        factory->ReleaseTempFile(inFile, inOwner);
    else if (inFile != nullptr)
        inFile->Release(inOwner);
}

OSStatus CAudioFileOverviewHD::DisposeOverviewFile()
{
    // Undo blocks have their own share of the patched data, so this gives up only the share of
    // this object.
    mPatched.reset();
    mUseWorkingCopy = 0;
    if (mWorkingCopy != nullptr)
        mWorkingCopy->Release(this);
    mWorkingCopy = nullptr;
    ReleaseCacheFile(mOverviewFile, this);
    mOverviewFile = nullptr;
    return kStatusNoErr;
}

OSStatus CAudioFileOverviewHD::NewCacheFile(CFile** outFile)
{
    *outFile = nullptr;
    // The caller owns one reference on the new file and releases it with this object as the owner,
    // as CopyCacheFile does when its copy fails.
    if (CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory(); factory != nullptr)
        return factory->GetTempFile(outFile, 0, 0, kFileType, kAudioFileCreator);
    return CAudioFileFactory::MakeTempFile(outFile, 0, kFileType, kAudioFileCreator);
}

// Makes a new cache file with the same bytes, header included, so that mDataOffset is valid for
// the copy as well.
OSStatus CAudioFileOverviewHD::CopyCacheFile(CFile* inSource, CFile** outCopy)
{
    *outCopy = nullptr;
    CFile* copy = nullptr;
    if (const OSStatus status = NewCacheFile(&copy); status != kStatusNoErr)
        return status;
    if (copy == nullptr)
        return ToShortStatus(kErrNilPointer);
    const std::uint64_t length = static_cast<std::uint64_t>(std::max<std::int64_t>(inSource->GetLength(), 0));
    std::uint64_t copied = 0;
    const OSStatus status = CopyBytes(inSource, 0, copy, 0, length, &copied);
    // A source that ends early is accepted here, and the copy then holds the bytes that could be
    // read.
    if (status != kStatusNoErr && status != kStatusEndOfFile) {
        copy->Release(this);
        return status;
    }
    *outCopy = copy;
    return kStatusNoErr;
}

void CAudioFileOverviewHD::CommitWorkingCopy(CFile* inCopy)
{
    // Takes over the caller's reference on inCopy. The earlier working copy loses only this
    // object's reference, so an undo block that holds it keeps it alive.
    if (mWorkingCopy != nullptr && mWorkingCopy != inCopy)
        mWorkingCopy->Release(this);
    mWorkingCopy = inCopy;
    mUseWorkingCopy = 1;
}

OSStatus CAudioFileOverviewHD::InitializeTempOverviewFile(std::uint8_t inFromOverview)
{
    // The pieces are written out first, because mPatched would otherwise stay in front of the copy
    // made below and hide it.
    if (const OSStatus status = WritePatchedData(); status != kStatusNoErr)
        return status;
    // The copy continues from the working copy if there is one. With inFromOverview set it starts
    // again from the overview file, and the edits since the last save are left out.
    CFile* source = inFromOverview == 0 && mWorkingCopy != nullptr ? mWorkingCopy : mOverviewFile;
    if (source == nullptr)
        return ToShortStatus(kErrNilPointer);
    CFile* copy = nullptr;
    const OSStatus status = CopyCacheFile(source, &copy);
    if (status != kStatusNoErr)
        return status;
    CommitWorkingCopy(copy);
    return kStatusNoErr;
}

OSStatus CAudioFileOverviewHD::CopyBytes(CFile* inSource, std::uint64_t inFrom, CFile* inDest, std::uint64_t inTo,
                                         std::uint64_t inCount, std::uint64_t* outCopied)
{
    *outCopied = 0;
    // At most 1 MiB is held at a time: a range of 2.5 MiB goes in transfers of 1, 1 and 0.5 MiB,
    // and a smaller range gets a buffer of its own size.
    std::vector<char> piece(static_cast<std::size_t>(std::min(inCount, kCopyPieceBytes)));
    while (*outCopied < inCount) {
        const std::uint64_t want = std::min<std::uint64_t>(inCount - *outCopied, piece.size());
        std::int64_t got = static_cast<std::int64_t>(want);
        const OSStatus readStatus =
            inSource->GetBytesAt(static_cast<std::int64_t>(inFrom + *outCopied), piece.data(), got);
        // The bytes that came are written before the read status is looked at, so that after an
        // early end the count covers everything that was readable.
        if (got > 0) {
            if (const OSStatus writeStatus =
                    WriteAt(inDest, inTo + *outCopied, piece.data(), static_cast<std::uint64_t>(got));
                writeStatus != kStatusNoErr)
                return writeStatus;
            *outCopied += static_cast<std::uint64_t>(got);
        }
        if (readStatus != kStatusNoErr)
            return readStatus;
        // A read that gives nothing and reports no error would keep the loop running forever.
        if (got <= 0)
            return kStatusEndOfFile;
    }
    return kStatusNoErr;
}

// ---- Header and chunks ---------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::WriteOverviewFileHeader(CFile* inFile, std::uint64_t inCreationDate,
                                                       std::uint64_t inSize, std::uint32_t inDataLength)
{
    if (inFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    try {
        // The fields are written in the order in which GetAudioInfo reads them. The data chunk's
        // header comes last, so the groups follow directly and the length field is the four bytes
        // before mDataOffset, where WriteDataLength later replaces it.
        LException::ThrowIfError(inFile->SetMarker(0, CXStream::kFromStart));
        const UTCDateTime date = UTCDateTime::FromPacked(inCreationDate);
        *inFile << static_cast<std::uint32_t>(kHeaderChunkID) << kHeaderChunkLength << kVersion;
        *inFile << date.highSeconds << date.lowSeconds << date.fraction;
        *inFile << static_cast<unsigned long long>(inSize);
        *inFile << static_cast<std::uint32_t>(kDataChunkID) << inDataLength;
        return kStatusNoErr;
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
}

// Walks the chunks from the start of the file by reading each ID and length and skipping that many
// bytes. On success the marker stands at the chunk's ID, not behind it, so a caller reads ID and
// length again or steps over them.
OSStatus CAudioFileOverviewHD::FindChunk(CFile* inFile, std::uint32_t inChunkID)
{
    if (inFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    try {
        LException::ThrowIfError(inFile->SetMarker(0, CXStream::kFromStart));
        for (;;) {
            const std::int64_t headerAt = inFile->GetMarker();
            std::uint32_t id = 0;
            std::uint32_t length = 0;
            *inFile >> id >> length;
            // The ID is compared before the length is used, so a data chunk is found even while
            // its stored length is not yet the final one.
            if (id == inChunkID)
                return inFile->SetMarker(headerAt, CXStream::kFromStart);
            // A length that points past the end of the file ends the search before the marker is
            // moved there.
            if (inFile->GetMarker() + static_cast<std::int64_t>(length) > inFile->GetLength())
                return kStatusEndOfFile;
            LException::ThrowIfError(inFile->SetMarker(length, CXStream::kFromMarker));
        }
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
}

OSStatus CAudioFileOverviewHD::FindChunk(std::uint32_t inChunkID)
{
    // Since this asks for the overview file, data that are still patched pieces are written out
    // before the search.
    return FindChunk(GetOverviewFile(), inChunkID);
}

OSStatus CAudioFileOverviewHD::SetDataOffset()
{
    if (mOverviewFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    if (const OSStatus status = FindChunk(mOverviewFile, kDataChunkID); status != kStatusNoErr)
        return status;
    // The marker stands at the chunk's ID, and the header size steps over ID and length. The
    // offset is found in the overview file but used for working copies and the files of pieces
    // too, so they must all begin with a header of the same size.
    mDataOffset = static_cast<std::uint32_t>(mOverviewFile->GetMarker() + CXStream::kChunkHeaderSize);
    return kStatusNoErr;
}

std::uint32_t CAudioFileOverviewHD::GetVersion()
{
    try {
        // A missing header and a failed read both give version 0.
        if (FindChunk(mOverviewFile, kHeaderChunkID) != kStatusNoErr)
            return 0;
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        std::uint32_t version = 0;
        *mOverviewFile >> id >> length >> version;
        return version;
    } catch (const LException&) {
        return 0;
    }
}

OSStatus CAudioFileOverviewHD::GetAudioInfo(std::uint64_t* outCreationDate, std::uint64_t* outSize)
{
    if (outCreationDate == nullptr || outSize == nullptr || mOverviewFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    if (FindChunk(mOverviewFile, kHeaderChunkID) != kStatusNoErr)
        return kStatusOverviewNoHeader;
    try {
        // Everything is read into locals first, so a failed read leaves the caller's values as
        // they were. WritePatchedData relies on this: its date and size then stay 0.
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        std::uint32_t version = 0;
        UTCDateTime date;
        unsigned long long size = 0;
        *mOverviewFile >> id >> length >> version >> date.highSeconds >> date.lowSeconds >> date.fraction >> size;
        *outCreationDate = date.Packed();
        *outSize = size;
        return kStatusNoErr;
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
}

std::uint32_t CAudioFileOverviewHD::ReadDataLength(CFile* inFile, std::uint32_t inDataOffset)
{
    // An offset that is still 0 would put the length field before the start of the file, as the
    // unsigned subtraction below would wrap.
    if (inFile == nullptr || inDataOffset < CXStream::kChunkHeaderSize)
        return 0;
    char bytes[4] = {};
    std::int64_t count = 4;
    if (inFile->GetBytesAt(inDataOffset - 4, bytes, count) != kStatusNoErr || count != 4)
        return 0;
    // The high byte comes first: 00, 00, 01, 20 in hexadecimal give 288. Each byte passes through
    // an unsigned type, because a char of 0x80 or more can be negative and its sign bits would
    // spill into the higher bytes.
    return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[3]));
}

OSStatus CAudioFileOverviewHD::WriteDataLength(CFile* inFile, std::uint32_t inDataOffset, std::uint32_t inLength)
{
    if (inFile == nullptr || inDataOffset < CXStream::kChunkHeaderSize)
        return ToShortStatus(kErrNilPointer);
    try {
        // The length field is the last part of the chunk header: for an offset of 100 it is
        // written at 96.
        LException::ThrowIfError(inFile->SetMarker(inDataOffset - 4, CXStream::kFromStart));
        *inFile << inLength;
        return kStatusNoErr;
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
}

std::uint32_t CAudioFileOverviewHD::GetOverviewFileLength()
{
    if (mDataOffset == 0 && SetDataOffset() != kStatusNoErr)
        return 0;
    // For patched data the length is known without writing them out.
    return static_cast<std::uint32_t>(CurrentDataLength());
}

OSStatus CAudioFileOverviewHD::SetOverviewFileLength(std::uint32_t inLength)
{
    if (mDataOffset == 0) {
        if (const OSStatus status = SetDataOffset(); status != kStatusNoErr)
            return status;
    }
    // Patched data become a working copy first, and the length is then changed in that file.
    return WriteDataLength(GetOverviewFile(), mDataOffset, inLength);
}

// ---- Positions ---------------------------------------------------------------------------------

std::uint32_t CAudioFileOverviewHD::GroupBytes() const
{
    // A group stores a 16-bit minimum and a 16-bit maximum per channel: 4 bytes for mono, 8 for
    // stereo.
    return mAudioFile != nullptr ? static_cast<std::uint32_t>(mAudioFile->GetNumOfChannels()) * 4 : 0;
}

std::uint64_t CAudioFileOverviewHD::FromToFileBytes(std::uint64_t inGroupIndex) const
{
    if (mAudioFile == nullptr)
        return 0;
    // In a stereo file, group 10 starts 80 bytes after the data offset.
    return mDataOffset + inGroupIndex * GroupBytes();
}

std::uint64_t CAudioFileOverviewHD::BytesToFrames(std::uint64_t inBytes) const
{
    const std::uint32_t group = GroupBytes();
    // The result counts whole groups: 20 bytes of stereo data give 2.
    return group == 0 ? 0 : inBytes / group;
}

std::uint64_t CAudioFileOverviewHD::FileBytesToFrom(std::uint64_t inPosition) const
{
    const std::uint32_t group = GroupBytes();
    if (group == 0 || inPosition < mDataOffset)
        return 0;
    // The reverse of FromToFileBytes; a position inside a group gives the index of that group.
    return (inPosition - mDataOffset) / group;
}

CAudioFileOverviewHD::SampleFormat CAudioFileOverviewHD::GetSampleFormat() const
{
    return mAudioFile != nullptr ? FormatOf(*mAudioFile) : SampleFormat{};
}

CAudioFileOverviewHD::SampleFormat CAudioFileOverviewHD::FormatOf(CAudioFile& inFile)
{
    SampleFormat format;
    format.channels = inFile.GetNumOfChannels();
    const std::uint32_t bytesPerSample = inFile.GetNumOfBytesPerSample();
    // Channels are interleaved, so a frame takes one sample per channel: stereo with 3-byte
    // samples has 6 bytes.
    format.bytesPerFrame = bytesPerSample * format.channels;
    switch (bytesPerSample) {
    case 1: format.formatCode = CXDataUtilities::kFormatInt8; break;
    case 3: format.formatCode = CXDataUtilities::kFormatInt24; break;
    case 4:
        format.formatCode =
            inFile.GetAre32BitsFloats() != 0 ? CXDataUtilities::kFormatFloat32 : CXDataUtilities::kFormatInt32;
        break;
    // Samples of 2 bytes, and of any size without a case of its own, are read as 16-bit integers.
    default: format.formatCode = CXDataUtilities::kFormatInt16; break;
    }
    format.endianCode = inFile.GetByteOrder() == 2 ? CXDataUtilities::kLittleEndian : CXDataUtilities::kBigEndian;
    return format;
}

// ---- Reading the file level ----------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::ReadClamped(CFile* inFile, std::uint64_t inPosition, std::uint64_t inEnd,
                                           char* outBytes, unsigned long* ioCount)
{
    // The count comes in as the bytes wanted and goes out as the bytes read. From position 90 with
    // an end at 100, a request for 16 bytes reads 10 and answers end of file, even though the read
    // itself succeeded.
    const std::uint64_t wanted = *ioCount;
    *ioCount = 0;
    if (inFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    const std::uint64_t available = inPosition < inEnd ? inEnd - inPosition : 0;
    const std::uint64_t count = std::min(wanted, available);
    if (count == 0)
        return wanted == 0 ? kStatusNoErr : kStatusEndOfFile;
    std::int64_t got = static_cast<std::int64_t>(count);
    OSStatus status = inFile->GetBytesAt(static_cast<std::int64_t>(inPosition), outBytes, got);
    *ioCount = got > 0 ? static_cast<unsigned long>(got) : 0;
    if (status == kStatusNoErr && *ioCount < wanted)
        status = kStatusEndOfFile;
    return status;
}

OSStatus CAudioFileOverviewHD::GetBytesFromFileOvrw(std::uint64_t inPosition, char* outBytes, unsigned long* ioCount)
{
    if (outBytes == nullptr || ioCount == nullptr)
        return ToShortStatus(kErrNilPointer);
    // An overview without a data chunk reads as empty instead of giving the search's error.
    if (mDataOffset == 0 && SetDataOffset() != kStatusNoErr) {
        *ioCount = 0;
        return kStatusEndOfFile;
    }
    return ReadCurrent(inPosition, outBytes, ioCount);
}

std::uint64_t CAudioFileOverviewHD::CurrentDataLength() const
{
    // The patched length is held in 64 bits, but a cache file stores 32, which is why PatchRange
    // refuses longer data.
    if (mPatched != nullptr)
        return mPatched->length;
    return ReadDataLength(CurrentFile(), mDataOffset);
}

OSStatus CAudioFileOverviewHD::ReadCurrent(std::uint64_t inPosition, char* outBytes, unsigned long* ioCount) const
{
    // Positions are file positions in both forms: patched data have no file of their own, but are
    // addressed as if they stood at mDataOffset. Callers can thus compute one position without
    // knowing where the bytes are.
    if (mPatched == nullptr)
        return ReadClamped(CurrentFile(), inPosition, mDataOffset + CurrentDataLength(), outBytes, ioCount);
    const std::uint64_t wanted = *ioCount;
    *ioCount = 0;
    const PatchedData& data = *mPatched;
    // A position before the data is taken as one at their end, so nothing is read.
    std::uint64_t at = inPosition >= mDataOffset ? inPosition - mDataOffset : data.length;
    const std::uint64_t count = at < data.length ? std::min(wanted, data.length - at) : 0;
    std::uint64_t done = 0;
    // Find needs a place inside the data, so it is asked only when there is something to read.
    for (std::size_t index = count > 0 ? data.Find(at) : 0; done < count; ++index) {
        const PatchedData::Piece& piece = data.pieces[index];
        // With pieces starting at 0, 100 and 150, a read of 80 bytes from 90 takes 10 from the
        // first, 50 from the second and 20 from the third. Only the first piece can be entered in
        // its middle; after it, this is 0.
        const std::uint64_t within = at - data.starts[index];
        const std::uint64_t take = std::min(count - done, piece.count - within);
        if (piece.file != nullptr) {
            std::int64_t got = static_cast<std::int64_t>(take);
            const OSStatus status = piece.file->GetBytesAt(
                static_cast<std::int64_t>(mDataOffset + piece.from + within), outBytes + done, got);
            done += got > 0 ? static_cast<std::uint64_t>(got) : 0;
            // A short read ends the call with the bytes so far, because the next piece's bytes
            // would otherwise land at the wrong place in the output.
            if (status != kStatusNoErr || got != static_cast<std::int64_t>(take)) {
                *ioCount = static_cast<unsigned long>(done);
                return status != kStatusNoErr ? status : kStatusEndOfFile;
            }
        } else {
            std::memcpy(outBytes + done, piece.bytes->data() + piece.from + within, static_cast<std::size_t>(take));
            done += take;
        }
        at += take;
    }
    *ioCount = static_cast<unsigned long>(done);
    return done < wanted ? kStatusEndOfFile : kStatusNoErr;
}

// Adds a range of the current data to ioData as references to its sources; no bytes are copied.
// The new pieces point at the files and byte vectors themselves and not at mPatched, so repeated
// edits do not build a chain of patched data.
void CAudioFileOverviewHD::AppendCurrent(PatchedData& ioData, std::uint64_t inFrom, std::uint64_t inCount) const
{
    if (mPatched == nullptr) {
        ioData.Append(CurrentFile(), nullptr, inFrom, inCount);
        return;
    }
    const PatchedData& data = *mPatched;
    const std::uint64_t end = std::min(inFrom + inCount, data.length);
    for (std::size_t index = inFrom < end ? data.Find(inFrom) : data.pieces.size(); index < data.pieces.size();
         ++index) {
        const std::uint64_t start = data.starts[index];
        if (start >= end)
            break;
        const PatchedData::Piece& piece = data.pieces[index];
        // Cuts the piece to the range wanted. Bytes 90 to 160 of pieces starting at 0, 100 and 150
        // give parts of 10, 50 and 10 bytes, the first of them 90 bytes into its source range.
        const std::uint64_t first = std::max(inFrom, start);
        const std::uint64_t last = std::min(end, start + piece.count);
        ioData.Append(piece.file, piece.bytes, piece.from + (first - start), last - first);
    }
}

OSStatus CAudioFileOverviewHD::WritePatchedData()
{
    // Copies the pieces one after the other into a new cache file, which becomes the working copy.
    // mPatched is dropped only once this has succeeded, so that after a failure the data are still
    // read from the pieces.
    if (mPatched == nullptr)
        return kStatusNoErr;
    CFile* copy = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        std::uint64_t created = 0;
        std::uint64_t size = 0;
        // The date and size of the audio file are carried over from the overview file's header; if
        // they cannot be read, both are written as 0.
        GetAudioInfo(&created, &size);
        LException::ThrowIfError(NewCacheFile(&copy));
        LException::ThrowIfNil(copy);
        // The writes below use mDataOffset, so this header has to be as long as the one behind
        // which that offset was found.
        LException::ThrowIfError(WriteOverviewFileHeader(copy, created, size, 0));
        std::uint64_t written = 0;
        for (const PatchedData::Piece& piece : mPatched->pieces) {
            if (piece.file != nullptr) {
                std::uint64_t copied = 0;
                const OSStatus copiedStatus = CopyBytes(piece.file, mDataOffset + piece.from, copy,
                                                        mDataOffset + written, piece.count, &copied);
                // Unlike in CopyCacheFile, an early end is a failure here, since the next piece
                // would follow after a gap.
                if (copiedStatus != kStatusNoErr)
                    LException::Throw(copiedStatus);
            } else {
                LException::ThrowIfError(
                    WriteAt(copy, mDataOffset + written, piece.bytes->data() + piece.from, piece.count));
            }
            written += piece.count;
        }
        // The length goes in last, when the total is known; up to then the header says 0.
        LException::ThrowIfError(WriteDataLength(copy, mDataOffset, static_cast<std::uint32_t>(written)));
    } catch (const LException& inException) {
        status = ToShortStatus(inException.GetErrorCode());
    }
    if (status != kStatusNoErr) {
        if (copy != nullptr)
            copy->Release(this);
        return Failed("CAudioFileOverviewHD: writing the patched data failed", status);
    }
    mPatched.reset();
    CommitWorkingCopy(copy);
    return kStatusNoErr;
}

OSStatus CAudioFileOverviewHD::GetOverviewsFromFileOvrw(COverviewBuffer* outBuffer, std::uint32_t inCount,
                                                        std::uint8_t inProgress)
{
    if (outBuffer == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The count is cut to the length of the buffer, so that no array is written past its end.
    return GetOverviewsFromFileOvrw(outBuffer->GetBufferArray(), std::min(inCount, outBuffer->GetBufferLength()),
                                    static_cast<float>(outBuffer->GetFramesPerPixel()), outBuffer->GetFrom(),
                                    outBuffer->GetNumOfChannels(), inProgress);
}

OSStatus CAudioFileOverviewHD::GetOverviewsFromFileOvrw(std::int16_t** outArrays, std::uint32_t inCount,
                                                        float inFramesPerPixel, std::uint32_t inFrom,
                                                        std::uint32_t inChannels, std::uint8_t inProgress)
{
    if (inChannels != 1 && inChannels != 2)
        return kStatusBadArgument;
    if (inCount == 0)
        return kStatusNoErr;
    if (outArrays == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Whole groups per pixel: a pixel narrower than one group gives 0 and is refused below.
    const std::uint64_t groupsPerPixel = static_cast<std::uint64_t>(inFramesPerPixel / kGroupFrames);
    const std::uint64_t values = groupsPerPixel * inChannels * 2;
    if (values == 0)
        return kStatusOverviewZeroValuesPerPixel;
    if (mDataOffset == 0) {
        if (const OSStatus status = SetDataOffset(); status != kStatusNoErr)
            return status;
    }
    // The pixels are read many at a time; the scan stops at the first pixel
    // that the valid data do not fill.
    const std::uint64_t pixelBytes = values * 2;
    // At least one pixel, even when that pixel alone is larger than 1 MiB, and no more than asked
    // for. In stereo, a pixel of 4 groups has 16 values or 32 bytes, so a batch holds up to 32768
    // pixels.
    const std::uint64_t batch = std::min<std::uint64_t>(std::max<std::uint64_t>(1, kCopyPieceBytes / pixelBytes), inCount);
    // Not cleared: only what was read is looked at (a view asks on every
    // paint, and clearing two megabytes each time cost most of the call).
    std::unique_ptr<char[]> bytes;
    std::unique_ptr<std::int16_t[]> records;
    try {
        bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(batch * pixelBytes));
        records = std::make_unique_for_overwrite<std::int16_t[]>(static_cast<std::size_t>(batch * values));
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    const std::uint32_t groupBytes = inChannels * 4;
    // The first frame is rounded down to the start of its group, as nothing finer is stored.
    std::uint64_t position = mDataOffset + static_cast<std::uint64_t>(inFrom / kGroupFrames) * groupBytes;
    std::unique_ptr<ProgressScope> progress;
    if (inProgress != 0)
        progress = std::make_unique<ProgressScope>(*this, static_cast<std::int32_t>(inCount), kLoadTitleKey);
    for (std::uint32_t pixel = 0; pixel < inCount;) {
        const auto pixels = static_cast<std::uint32_t>(std::min<std::uint64_t>(batch, inCount - pixel));
        unsigned long count = static_cast<unsigned long>(pixels * pixelBytes);
        const OSStatus status = ReadCurrent(position, bytes.get(), &count);
        // Bytes of a group that was cut off at the end of the data are left out.
        const std::uint64_t groups = count / groupBytes;
        LoadRecords(bytes.get(), groups * inChannels * 2, records.get());
        std::uint32_t done = 0;
        // A pixel is made as soon as one of its groups was read. With 4 groups per pixel and 10
        // groups read, pixels 0 and 1 are full, pixel 2 is made of the last 2 groups, and pixel 3
        // would start at group 12 and is not made.
        for (; done < pixels && std::uint64_t{done} * groupsPerPixel < groups; ++done) {
            const std::uint64_t first = std::uint64_t{done} * groupsPerPixel;
            const std::uint64_t take = std::min(groupsPerPixel, groups - first);
            std::int16_t record[kRecordValues] = {};
            CXDataUtilities::GetMinMaxData(records.get() + first * inChannels * 2, static_cast<unsigned long>(take),
                                           inChannels, record);
            for (std::uint32_t c = 0; c < inChannels; ++c) {
                // Records hold the minimum first, but the output arrays hold the maximum first, so
                // the two change places here.
                outArrays[2 * c][pixel + done] = record[2 * c + 1];
                outArrays[2 * c + 1][pixel + done] = record[2 * c];
            }
            if (progress)
                progress->Update(pixel + done + 1);
        }
        // Running out of data is not an error for the caller. The pixels after this point keep
        // their earlier content, which is why RefreshRAMLevel and GetOverviews fill the arrays
        // with 0 beforehand.
        if (status != kStatusNoErr || done < pixels || count < pixels * pixelBytes)
            break;
        position += pixels * pixelBytes;
        pixel += pixels;
    }
    return kStatusNoErr;
}

OSStatus CAudioFileOverviewHD::GetOverviewsFromRAMOvrw(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    if (outBuffer == nullptr || mRAMOverview == nullptr || mAudioFile == nullptr)
        return kStatusMissingObject;
    // Entries marked stale by an edit are made again before any of them is read.
    if (mRAMStaleFrom != kRAMValid) {
        if (const OSStatus status = RefreshRAMLevel(mRAMStaleFrom, 0); status != kStatusNoErr)
            return status;
    }
    const std::uint32_t channels = outBuffer->GetNumOfChannels();
    if (channels > mRAMOverview->GetNumOfChannels())
        return kStatusOverviewChannelMismatch;
    // Pixel i covers the frames from + i × f up to the next pixel's first
    // and takes the blocks whose middle frame it covers: a pixel of f frames
    // (at least a block) covers the middle of one block at least, so that no
    // block is left out and none is drawn twice when f is not a whole number
    // of blocks. The pixel that holds the file's last frame takes the blocks
    // that are left, or, when it holds no block's middle, the block of its
    // first frame.
    const std::uint64_t frames = mAudioFile->GetNumOfFrames();
    // Counts the blocks that hold frames, a part block included. The level can have one more
    // entry: a sound of exactly 10 blocks has 11 entries, and the empty last one must not be
    // drawn.
    const std::uint64_t blocks =
        std::min<std::uint64_t>(mRAMOverview->GetBufferLength(), (frames + kBlockFrames - 1) / kBlockFrames);
    const auto from = static_cast<std::uint64_t>(outBuffer->GetFrom());
    const auto framesPerPixel = static_cast<std::uint64_t>(outBuffer->GetFramesPerPixel());
    constexpr std::uint64_t kMiddle = kBlockFrames / 2;
    std::int16_t** source = mRAMOverview->GetBufferArray();
    std::int16_t** dest = outBuffer->GetBufferArray();
    for (std::uint32_t i = 0; i < inCount; ++i) {
        const std::uint64_t pixelFrom = from + i * framesPerPixel;
        const std::uint64_t pixelEnd = pixelFrom + framesPerPixel;
        if (pixelFrom >= frames || pixelFrom / kBlockFrames >= blocks)
            break;
        // Gives the first block whose middle is at or after the pixel's first frame. With pixels
        // of 1.5 blocks, pixel 0 takes block 0, pixel 1 takes blocks 1 and 2, and pixel 2 takes
        // block 3; block 1 goes to pixel 1 because its middle is exactly where that pixel begins.
        std::uint64_t first = (pixelFrom + kMiddle - 1) / kBlockFrames;
        std::uint64_t end = pixelEnd >= frames ? blocks : std::min(blocks, (pixelEnd + kMiddle - 1) / kBlockFrames);
        if (first >= end) {
            first = pixelFrom / kBlockFrames;
            end = first + 1;
        }
        const auto entries = static_cast<std::uint32_t>(end - first);
        for (std::uint32_t c = 0; c < channels; ++c) {
            // The extremes of several blocks are the extremes of their entries, so nothing finer
            // has to be read.
            dest[2 * c][i] = static_cast<std::int16_t>(CNumericalUtilities::CalcMax(source[2 * c] + first, entries));
            dest[2 * c + 1][i] =
                static_cast<std::int16_t>(CNumericalUtilities::CalcMin(source[2 * c + 1] + first, entries));
        }
    }
    return kStatusNoErr;
}

// Serves zooms finer than a group by reading the samples of one pixel at a time as floats and
// taking their extremes.
OSStatus CAudioFileOverviewHD::GetOverviewsFromFile(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    if (outBuffer == nullptr || mAudioFile == nullptr)
        return kStatusMissingObject;
    const std::uint32_t channels = mAudioFile->GetNumOfChannels();
    if (channels == 0)
        return kStatusOverviewNoChannels;
    if (channels > kChannelsMax)
        return kStatusBadArgument;
    const auto framesPerPixel = static_cast<std::uint32_t>(std::max(outBuffer->GetFramesPerPixel(), 0));
    if (framesPerPixel == 0)
        return kStatusOverviewZeroFramesPerPixel;
    // One allocation holds a pixel's frames for each channel, one channel after the other; the
    // second pointer below starts where the first channel ends.
    std::vector<float> samples(static_cast<std::size_t>(framesPerPixel) * channels);
    float* buffers[kChannelsMax] = {samples.data(), channels > 1 ? samples.data() + framesPerPixel : nullptr};
    std::int16_t** dest = outBuffer->GetBufferArray();
    std::uint64_t position = outBuffer->GetFrom();
    const std::uint64_t frames = mAudioFile->GetNumOfFrames();
    for (std::uint32_t pixel = 0; pixel < inCount && position < frames; ++pixel) {
        unsigned long got = 0;
        const OSStatus status = mAudioFile->ReadSync(buffers, static_cast<unsigned short>(channels), framesPerPixel,
                                                     &got, static_cast<unsigned long>(position), 0, 1);
        if (got > 0) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                float maximum = 0.0f;
                float minimum = 0.0f;
                CNumericalUtilities::CalcMaxMin(buffers[c], static_cast<std::uint32_t>(got), &maximum, &minimum);
                const auto scale = [](float inValue) {
                    // Limited before the cast, because converting a float outside the 16-bit range
                    // is undefined, and a float sample may lie above full scale.
                    const float scaled = std::clamp(inValue * COverviewBuffer::kSampleScale, -32768.0f, 32767.0f);
                    return static_cast<std::int16_t>(scaled);
                };
                dest[2 * c][pixel] = scale(maximum);
                dest[2 * c + 1][pixel] = scale(minimum);
            }
        }
        // The pixel made from the last frames is kept and the scan ends normally. Any other error
        // is returned after this, though a read that gave nothing ends the scan without one.
        if (status == kStatusEndOfFile || got == 0)
            break;
        if (status != kStatusNoErr)
            return status;
        position += got;
    }
    return kStatusNoErr;
}

OSStatus CAudioFileOverviewHD::GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    if (outBuffer == nullptr || mAudioFile == nullptr)
        return kStatusMissingObject;
    if (outBuffer->GetNumOfChannels() != mAudioFile->GetNumOfChannels())
        return Failed("CAudioFileOverviewHD::GetOverviews: channel count differs", kStatusOverviewChannelMismatch);
    if (outBuffer->GetBufferLength() < inCount)
        return kStatusOverviewDestinationTooShort;
    if (inCount == 0)
        return kStatusNoErr;
    std::int16_t** arrays = outBuffer->GetBufferArray();
    // The readers below stop at the end of the sound, so pixels behind it show 0 rather than what
    // the buffer held before.
    for (std::uint32_t a = 0; a < 2 * outBuffer->GetNumOfChannels(); ++a)
        std::fill(arrays[a], arrays[a] + inCount, std::int16_t{0});
    const std::int32_t framesPerPixel = outBuffer->GetFramesPerPixel();
    if (framesPerPixel <= 0)
        return kStatusOverviewZeroFramesPerPixel;
    // Each level can only answer for pixels at least as wide as its own entries. A block or more
    // per pixel comes from memory, a group or more from the cache file, and anything narrower from
    // the samples.
    if (static_cast<std::uint32_t>(framesPerPixel) >= kBlockFrames)
        return GetOverviewsFromRAMOvrw(outBuffer, inCount);
    if (static_cast<std::uint32_t>(framesPerPixel) >= kGroupFrames)
        return GetOverviewsFromFileOvrw(outBuffer, inCount, 0);
    return GetOverviewsFromFile(outBuffer, inCount);
}

// ---- Rebuilding --------------------------------------------------------------------------------

namespace {

// Blocks read and reduced at a time while the rebuild scans the samples: a
// chunk small enough that it is still in the reader's cache when it is
// reduced.
constexpr std::uint32_t kChunkBlocks = 16;
// Threads that read and reduce chunks at once, the calling one included.
constexpr unsigned kMaxReaders = 4;

struct BlockResult {
    std::uint64_t groups = 0;
    // The minimum and maximum of the whole block per channel, which becomes one entry of the
    // memory level.
    std::int16_t record[kRecordValues] = {};
};

// One reader's chunk of samples and the groups made of it. The samples are
// held in a file buffer, so that a streaming audio file's physical file can
// read them in place.
struct Chunk {
    // The samples are read over the buffer before they are looked at: it is
    // not cleared.
    Chunk(std::size_t inRawBytes, std::size_t inStoredBytes) : raw(0, -1), stored(inStoredBytes)
    {
        LException::ThrowIfError(raw.Initialize(static_cast<unsigned long>(inRawBytes), 0));
        // A reader thread's heap starts cold: the pages come at once
        // instead of a fault each.
        CMemoryWarmUp::BringIn(raw.GetDataBuffer(), inRawBytes);
        CMemoryWarmUp::BringIn(stored.Get(), inStoredBytes);
    }
    CFileBuffer raw;
    AlignedBlock stored;
    std::uint64_t frames = 0;
    BlockResult results[kChunkBlocks];
};

struct ReduceFormat {
    std::uint32_t channels;
    std::uint32_t bytesPerFrame;
    long formatCode;
    long endianCode;
};

// Every block of the chunk: their groups in stored form, each block's
// groups at the block's own place, and each block's record.
void ReduceBlocks(Chunk& ioChunk, const ReduceFormat& inFormat, std::uint32_t inBlocks)
{
    // Works on one thread's own chunk and touches nothing shared, so several readers can run it at
    // once.
    const std::uint64_t blockGroups = CAudioFileOverviewHD::kBlockFrames / CAudioFileOverviewHD::kGroupFrames;
    const std::uint32_t values = inFormat.channels * 2;
    std::int16_t groups[2 * kRecordValues * (CAudioFileOverviewHD::kBlockFrames / CAudioFileOverviewHD::kGroupFrames)];
    for (std::uint32_t block = 0; block < inBlocks; ++block) {
        const std::uint64_t first = std::uint64_t{block} * CAudioFileOverviewHD::kBlockFrames;
        // Only the last block of a chunk can be short.
        const std::uint64_t frames = std::min<std::uint64_t>(CAudioFileOverviewHD::kBlockFrames, ioChunk.frames - first);
        // Frames left over make a group of their own: 2.25 groups of frames count as 3.
        const std::uint64_t count = (frames + CAudioFileOverviewHD::kGroupFrames - 1) / CAudioFileOverviewHD::kGroupFrames;
        const char* raw = ioChunk.raw.GetDataBuffer() + first * inFormat.bytesPerFrame;
        for (std::uint64_t g = 0; g < count; ++g) {
            const std::uint64_t at = g * CAudioFileOverviewHD::kGroupFrames;
            CXDataUtilities::GetMinMaxData(raw + at * inFormat.bytesPerFrame,
                                           static_cast<unsigned long>(std::min<std::uint64_t>(
                                               CAudioFileOverviewHD::kGroupFrames, frames - at)),
                                           inFormat.channels, groups + g * values, inFormat.formatCode,
                                           inFormat.endianCode);
        }
        // The place follows from the block's number, as if every earlier block were full. As only
        // the last can be short, the stored groups have no gaps and can be written as one run.
        StoreRecords(groups, count * values, ioChunk.stored.Get() + std::uint64_t{block} * blockGroups * values * 2);
        BlockResult& result = ioChunk.results[block];
        result.groups = count;
        // Taken from the group records instead of the samples, which gives the same extremes with
        // far fewer values to look at.
        CXDataUtilities::GetMinMaxData(groups, static_cast<unsigned long>(count), inFormat.channels, result.record);
    }
}

// Joins the threads started with its scope.
class ThreadsJoiner {
public:
    explicit ThreadsJoiner(std::vector<std::thread>& inThreads) : mThreads(inThreads) {}
    // Destroying a thread that is still joinable ends the program, and the readers use locals of
    // ScanChunks. Joining in a destructor covers the way out by an exception too.
    ~ThreadsJoiner()
    {
        for (std::thread& thread : mThreads)
            thread.join();
    }
    ThreadsJoiner(const ThreadsJoiner&) = delete;
    ThreadsJoiner& operator=(const ThreadsJoiner&) = delete;

private:
    std::vector<std::thread>& mThreads;
};

// Reads the chunks [0, inChunkCount) of frames [inStart, inEnd) of inFile
// (inStart on a block boundary) and reduces each; inStore(chunk, index)
// keeps what one chunk made, on the thread that reduced it, and answers its
// status. The calling thread reads the first chunk; where the file takes
// reads from several threads (tried on that chunk) a few more readers take
// the next ones: as many as *inReaders allows at the time (all the cores
// give without it). inProgress(blocks) is called on the calling thread
// after each of its chunks with the blocks done so far. Stops at the first
// failure or when *inStop is set (kStatusUserCanceled).
template <typename Store, typename Progress>
OSStatus ScanChunks(CAudioFile& inFile, const ReduceFormat& inFormat, std::uint64_t inStart, std::uint64_t inEnd,
                    std::uint64_t inChunkCount, Store&& inStore, Progress&& inProgress,
                    const std::atomic<bool>* inStop, const std::atomic<unsigned>* inReaders = nullptr)
{
    const std::uint64_t chunkFrames = std::uint64_t{kChunkBlocks} * CAudioFileOverviewHD::kBlockFrames;
    const std::uint64_t chunkBytes = chunkFrames / CAudioFileOverviewHD::kGroupFrames * inFormat.channels * 4;
    std::vector<std::unique_ptr<Chunk>> chunks;
    // Called on the calling thread alone, so the vector needs no lock. Holding the chunks by
    // pointer keeps their addresses fixed for running readers while the vector grows.
    const auto newChunk = [&] {
        chunks.push_back(std::make_unique<Chunk>(static_cast<std::size_t>(inFormat.bytesPerFrame * chunkFrames),
                                                 static_cast<std::size_t>(chunkBytes)));
        return chunks.back().get();
    };
    Chunk* own = newChunk();
    // Each fetch_add hands out an index once, so no chunk is scanned twice and the readers need no
    // fixed shares.
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint32_t> blocksDone{0};
    std::atomic<OSStatus> failure{kStatusNoErr};
    std::atomic<bool> shared{true};
    const auto fail = [&](OSStatus inStatus) {
        OSStatus none = kStatusNoErr;
        // Succeeds only while no failure is recorded, so the first one is kept and later ones do
        // not replace it.
        failure.compare_exchange_strong(none, inStatus);
    };
    // Reads, reduces and stores chunk inIndex; false when it failed.
    const auto doChunk = [&](Chunk& ioChunk, std::uint64_t inIndex) {
        if (inStop != nullptr && inStop->load(std::memory_order_relaxed)) {
            fail(kStatusUserCanceled);
            return false;
        }
        const std::uint64_t position = inStart + inIndex * chunkFrames;
        const std::uint64_t frames = std::min<std::uint64_t>(chunkFrames, inEnd - position);
        unsigned long got = 0;
        // Starting from this code lets the plain read below run when shared reads are already
        // known not to work.
        OSStatus read = kStatusWrongProperties;
        if (shared.load(std::memory_order_relaxed))
            read = inFile.ReadStoredFramesShared(ioChunk.raw, static_cast<unsigned long>(frames), &got,
                                                 static_cast<unsigned long>(position));
        if (read == kStatusWrongProperties && got == 0) {
            // The first chunk is read before other threads exist. When the file refuses the shared
            // read there, this flag keeps the scan on the calling thread.
            shared.store(false, std::memory_order_relaxed);
            read = inFile.ReadStoredFrames(ioChunk.raw, static_cast<unsigned long>(frames), &got,
                                           static_cast<unsigned long>(position));
        }
        // End of file is accepted only when all the frames came, as can happen with the last
        // chunk. A short chunk would leave a gap, since the next ones are placed by their index.
        if ((read != kStatusNoErr && read != kStatusEndOfFile) || got != frames) {
            fail(read != kStatusNoErr ? read : kStatusEndOfFile);
            return false;
        }
        ioChunk.frames = got;
        const auto blocks =
            static_cast<std::uint32_t>((ioChunk.frames + CAudioFileOverviewHD::kBlockFrames - 1) /
                                       CAudioFileOverviewHD::kBlockFrames);
        ReduceBlocks(ioChunk, inFormat, blocks);
        OSStatus stored = kStatusNoErr;
        try {
            // Exceptions are turned into a status here, because one that leaves a reader thread's
            // function would end the program.
            stored = inStore(ioChunk, inIndex);
        } catch (const LException& inException) {
            stored = ToShortStatus(inException.GetErrorCode());
        } catch (const std::bad_alloc&) {
            stored = kStatusMemFull;
        }
        if (stored != kStatusNoErr) {
            fail(stored);
            return false;
        }
        blocksDone.fetch_add(blocks, std::memory_order_relaxed);
        return true;
    };
    const auto work = [&](Chunk& ioChunk) {
        // The order of the atomic operations does not matter while the readers run; what they
        // stored is made visible to the caller when they are joined.
        while (failure.load(std::memory_order_relaxed) == kStatusNoErr) {
            const std::uint64_t index = next.fetch_add(1, std::memory_order_relaxed);
            if (index >= inChunkCount || !doChunk(ioChunk, index))
                return;
        }
    };
    // The first chunk is done alone, which finds out whether shared reads work and spares a short
    // file the cost of starting threads.
    if (inChunkCount > 0 && doChunk(*own, next.fetch_add(1))) {
        inProgress(blocksDone.load(std::memory_order_relaxed));
        std::vector<std::thread> readers;
        {
            // Declared after the vector and so destroyed before it: the threads are joined while
            // their objects still exist.
            ThreadsJoiner joiner(readers);
            unsigned count = 0;
            if (shared.load(std::memory_order_relaxed) && inChunkCount > 2) {
                // The cores this process may run on (a container or taskset
                // narrows the machine), not the machine's.
                const unsigned hardware = CWorkTeam::Cores();
                // The calling thread is counted in the minimum and then taken off. With 8 cores,
                // 10 chunks give min(4, 8, 9) - 1 = 3 more readers, and 3 chunks give min(4, 8, 2)
                // - 1 = 1.
                count = static_cast<unsigned>(std::min<std::uint64_t>({kMaxReaders, hardware, inChunkCount - 1}) - 1);
            }
            // Once a thread or its buffer could not be made, no further attempt follows with each
            // chunk.
            bool failedToAdd = false;
            const auto addReaders = [&](unsigned inUpTo) {
                try {
                    while (readers.size() < inUpTo) {
                        Chunk* chunk = newChunk();
                        // The chunk pointer is captured by value, as the local variable is gone
                        // after this turn of the loop; the work function is captured by reference
                        // and outlives the threads.
                        readers.emplace_back([&work, chunk] { work(*chunk); });
                    }
                } catch (const std::system_error&) {
                    // Fewer readers (or this thread alone).
                    failedToAdd = true;
                } catch (const std::bad_alloc&) {
                    failedToAdd = true;
                }
            };
            // The readers allowed now: the cores not allowed are left to the
            // work that does not wait for this scan.
            const auto allowed = [inReaders, count] {
                return inReaders == nullptr ? count : std::min(count, inReaders->load(std::memory_order_relaxed));
            };
            addReaders(allowed());
            while (failure.load(std::memory_order_relaxed) == kStatusNoErr) {
                // The allowance is looked at again before each chunk, so readers can join later
                // when it rises. When it falls, readers already running go on.
                if (!failedToAdd && readers.size() < allowed())
                    addReaders(allowed());
                const std::uint64_t index = next.fetch_add(1, std::memory_order_relaxed);
                if (index >= inChunkCount || !doChunk(*own, index))
                    break;
                inProgress(blocksDone.load(std::memory_order_relaxed));
            }
        }
    }
    // Read after the joiner's scope, so a failure in any reader has been recorded by now.
    return failure.load();
}

// The memory level's entries of a block record (kept as minimum, maximum
// per channel; the level holds maximum, minimum).
void SetRAMEntry(std::int16_t** ioRAM, std::uint32_t inChannels, std::uint32_t inBlock, const std::int16_t* inRecord)
{
    for (std::uint32_t c = 0; c < inChannels; ++c) {
        ioRAM[2 * c][inBlock] = inRecord[2 * c + 1];
        ioRAM[2 * c + 1][inBlock] = inRecord[2 * c];
    }
}

} // namespace

// The result of scanning a whole file before its overview exists. It keeps the length and format
// it was made with, so that TakeEarlierScan can tell whether it still fits.
struct CAudioFileOverviewHD::Scan {
    std::uint64_t frames = 0;
    ReduceFormat format{};
    std::uint64_t groups = 0;
    std::unique_ptr<char[]> stored;    // every group, in stored form
    std::uint64_t storedBytes = 0;
    std::vector<std::int16_t> records; // kRecordValues per block
};

// Deleting needs the complete type, which is defined in this file, so holders elsewhere free a
// scan through this operator.
void CAudioFileOverviewHD::ScanDeleter::operator()(Scan* inScan) const { delete inScan; }

namespace {

// The scan made at start of the file inFile reads, when it was made of the
// file as it is now, in the same format and length.
CAudioFileOverviewHD::ScanPtr TakeEarlierScan(CAudioFile& inFile, const ReduceFormat& inFormat,
                                              std::uint64_t inFrames)
{
    FSRef ref;
    if (inFile.GetSpecifier(&ref) != kStatusNoErr || ref.IsEmpty())
        return nullptr;
    CAudioFileOverviewHD::ScanPtr scan = COverviewPrefetch::Take(ref.path);
    // A scan that has been taken is owned here, so one that does not match is freed. Length and
    // format must all agree, because the layout of the stored groups depends on them.
    if (scan == nullptr || scan->frames != inFrames || scan->format.channels != inFormat.channels ||
        scan->format.bytesPerFrame != inFormat.bytesPerFrame || scan->format.formatCode != inFormat.formatCode ||
        scan->format.endianCode != inFormat.endianCode)
        return nullptr;
    return scan;
}

} // namespace

OSStatus CAudioFileOverviewHD::ScanWholeFile(CAudioFile& inFile, const std::atomic<bool>& inStop,
                                             ScanPtr& outScan, const std::atomic<unsigned>* inReaders)
{
    // The output stays empty unless the whole scan succeeds, so a caller cannot get one that is
    // partly filled.
    outScan.reset();
    try {
        const SampleFormat format = FormatOf(inFile);
        if (format.channels == 0 || format.channels > kChannelsMax || format.bytesPerFrame == 0)
            return kStatusBadArgument;
        ScanPtr scan(new Scan);
        scan->frames = inFile.GetNumOfFrames();
        scan->format = {format.channels, format.bytesPerFrame, format.formatCode, format.endianCode};
        const std::uint64_t groupBytes = format.channels * 4;
        const std::uint64_t chunkFrames = std::uint64_t{kChunkBlocks} * kBlockFrames;
        const std::uint64_t chunkBytes = chunkFrames / kGroupFrames * groupBytes;
        // Both counts are rounded up, as the frames left over at the end make a group and a block
        // of their own.
        const std::uint64_t groups = (scan->frames + kGroupFrames - 1) / kGroupFrames;
        const std::uint64_t blocks = (scan->frames + kBlockFrames - 1) / kBlockFrames;
        scan->storedBytes = groups * groupBytes;
        scan->stored = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(scan->storedBytes));
        // Filled by the reading threads: its pages come at once.
        CMemoryWarmUp::BringIn(scan->stored.get(), static_cast<std::size_t>(scan->storedBytes));
        scan->records.resize(static_cast<std::size_t>(blocks * kRecordValues));
        std::atomic<std::uint64_t> groupsDone{0};
        // Runs on several threads without a lock: each chunk writes its own range of the records
        // and of the stored bytes, and both were sized before the scan began.
        const auto store = [&](const Chunk& inChunk, std::uint64_t inIndex) {
            const auto blockCount = static_cast<std::uint32_t>((inChunk.frames + kBlockFrames - 1) / kBlockFrames);
            std::uint64_t made = 0;
            for (std::uint32_t b = 0; b < blockCount; ++b) {
                made += inChunk.results[b].groups;
                // The place follows from the chunk's index: block 3 of chunk 2 is block 2 × 16 + 3
                // = 35 of the file, and its record begins at value 140.
                std::copy_n(inChunk.results[b].record, kRecordValues,
                            scan->records.data() + (inIndex * kChunkBlocks + b) * kRecordValues);
            }
            std::memcpy(scan->stored.get() + inIndex * chunkBytes, inChunk.stored.Get(), made * groupBytes);
            groupsDone.fetch_add(made, std::memory_order_relaxed);
            return kStatusNoErr;
        };
        const std::uint64_t chunkCount = (scan->frames + chunkFrames - 1) / chunkFrames;
        const OSStatus status =
            ScanChunks(inFile, scan->format, 0, scan->frames, chunkCount, store, [](std::uint32_t) {}, &inStop,
                       inReaders);
        if (status != kStatusNoErr)
            return status;
        scan->groups = groupsDone.load();
        outScan = std::move(scan);
        return kStatusNoErr;
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

// The range is cut into chunks of whole blocks; each reader (this thread
// and, where the audio file can be read from several threads at once, a few
// more) takes the next chunk, reads it into a buffer of its own, reduces it
// there while it is in the cache, writes its groups at their place in the
// copy and its blocks' records into the memory level. Every chunk but the
// last is whole, so that its place follows from its index alone. A whole
// file read before (a file named at start, read while the program started)
// is taken as it is when it was made of the file as it is now.
OSStatus CAudioFileOverviewHD::RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo)
{
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    const SampleFormat format = GetSampleFormat();
    if (format.channels == 0)
        return kStatusOverviewNoChannels;
    if (format.channels > kChannelsMax)
        return kStatusBadArgument;
    const ReduceFormat reduce{format.channels, format.bytesPerFrame, format.formatCode, format.endianCode};
    CFile* copy = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        // Shown while the samples are read.
        std::optional<ProgressScope> progress;
        // The rebuild starts from a file, and the entries of the RAM level
        // it does not reach must be right.
        LException::ThrowIfError(WritePatchedData());
        if (mRAMStaleFrom != kRAMValid)
            LException::ThrowIfError(RefreshRAMLevel(mRAMStaleFrom, 0));
        CFile* source = GetSourceFile();
        LException::ThrowIfNil(source);
        // The rebuild writes into a copy, so the current file stays whole until the commit, and
        // undo blocks that refer to it keep their data.
        LException::ThrowIfError(CopyCacheFile(source, &copy));
        // Only growth is allowed at this point; entries past the rebuilt range keep their values.
        LException::ThrowIfError(ResizeRAMLevel(true));
        const std::uint32_t groupBytes = format.channels * 4;
        const std::uint64_t chunkFrames = std::uint64_t{kChunkBlocks} * kBlockFrames;
        const std::uint64_t chunkBytes = chunkFrames / kGroupFrames * groupBytes;

        // Rounded down to the start of a block, because a block's record needs all of its frames.
        // An inFrom two and a half blocks into the file starts again at block 2.
        const std::uint64_t start = inFrom - inFrom % kBlockFrames;
        const std::uint32_t firstBlock = inFrom / kBlockFrames;
        const std::uint64_t firstDataPosition = std::uint64_t{groupBytes} * (start / kGroupFrames);
        const std::uint32_t ramLength = mRAMOverview != nullptr ? mRAMOverview->GetBufferLength() : 0;
        // The first block has to have an entry in the memory level, as the scan writes there
        // without a further check.
        if (firstBlock >= ramLength) {
            DoErrorDebug("BOUNDARIES error into CAudioFileOverviewHD::RebuildGraphicOverview",
                         kStatusOverviewOutOfBounds);
            LException::Throw(kStatusOverviewOutOfBounds);
        }
        if (mDataOffset == 0)
            LException::ThrowIfError(SetDataOffset());
        mAudioFile->ResetSyncAudioBuffers(0);
        // Taken after the level was resized, since that may replace the arrays.
        std::int16_t** ram = mRAMOverview->GetBufferArray();

        // The chunks from the one holding inFrom to the one holding inTo - 1,
        // read whole as far as the samples and the memory level reach.
        const std::uint64_t fileFrames = mAudioFile->GetNumOfFrames();
        const std::uint64_t end = std::min<std::uint64_t>(fileFrames, std::uint64_t{ramLength} * kBlockFrames);
        const std::uint64_t stop = std::min<std::uint64_t>(inTo, end);
        // Rounded up to whole chunks, and 0 when the range is empty. The last chunk may run past
        // inTo, so somewhat more than asked is computed again.
        const std::uint64_t chunkCount = stop > start ? (stop - start + chunkFrames - 1) / chunkFrames : 0;
        // Samples asked for beyond the file's end.
        if (inTo > fileFrames)
            status = kStatusEndOfFile;

        // The chunks are written in any order: the copy is first made long
        // enough for them all.
        if (status == kStatusNoErr && chunkCount > 0) {
            const std::uint64_t last = std::min<std::uint64_t>(start + chunkCount * chunkFrames, end);
            const std::uint64_t dataEnd =
                mDataOffset + firstDataPosition + (last - start + kGroupFrames - 1) / kGroupFrames * groupBytes;
            // The file is only made longer here; data behind the rebuilt range are not cut off.
            if (copy->GetLength() < static_cast<std::int64_t>(dataEnd))
                LException::ThrowIfError(copy->SetLength(static_cast<std::int64_t>(dataEnd)));
        }
        std::atomic<std::uint64_t> groupsDone{0};
        ScanPtr scan;
        // An earlier scan covers the file from its first frame to its last, so it serves only a
        // rebuild of exactly that range, and only if the memory level reaches as far.
        if (status == kStatusNoErr && start == 0 && stop == fileFrames && stop == end)
            scan = TakeEarlierScan(*mAudioFile, reduce, fileFrames);
        if (status == kStatusNoErr && scan != nullptr) {
            // The scan holds its groups in stored form already, so they are written in one go at
            // the start of the data.
            LException::ThrowIfError(WriteAt(copy, mDataOffset, scan->stored.get(), scan->storedBytes));
            const auto blocks = static_cast<std::uint32_t>(scan->records.size() / kRecordValues);
            for (std::uint32_t b = 0; b < blocks && b < ramLength; ++b)
                SetRAMEntry(ram, format.channels, b, scan->records.data() + std::uint64_t{b} * kRecordValues);
            groupsDone.store(scan->groups);
        } else {
            // The progress appears only when samples will be read; with an earlier scan there is
            // nothing to wait for.
            progress.emplace(*this, ProgressTotal(inTo > inFrom ? inTo - inFrom : 0), kRebuildTitleKey);
        }
        if (status == kStatusNoErr && scan == nullptr) {
            // All readers write to one file, and WriteAt first sets its marker and then writes.
            // The lock keeps these two steps of one thread together.
            std::mutex writing;
            const auto store = [&](const Chunk& inChunk, std::uint64_t inIndex) {
                const auto blocks = static_cast<std::uint32_t>((inChunk.frames + kBlockFrames - 1) / kBlockFrames);
                // Chunks count from the first block of the range: with firstBlock 20, chunk 1
                // begins at block 20 + 16 = 36.
                const std::uint32_t chunkBlock = firstBlock + static_cast<std::uint32_t>(inIndex) * kChunkBlocks;
                std::uint64_t groups = 0;
                for (std::uint32_t b = 0; b < blocks; ++b) {
                    groups += inChunk.results[b].groups;
                    // No lock is needed, as each chunk has entries of its own in the memory level.
                    SetRAMEntry(ram, format.channels, chunkBlock + b, inChunk.results[b].record);
                }
                OSStatus written = kStatusNoErr;
                {
                    std::lock_guard<std::mutex> guard(writing);
                    written = WriteAt(copy, mDataOffset + firstDataPosition + inIndex * chunkBytes,
                                      inChunk.stored.Get(), groups * groupBytes);
                }
                if (written == kStatusNoErr)
                    groupsDone.fetch_add(groups, std::memory_order_relaxed);
                return written;
            };
            // The scan may read up to end, beyond inTo, to keep its chunks whole. No stop flag is
            // given, so this scan runs until it is done or fails.
            status = ScanChunks(*mAudioFile, reduce, start, end, chunkCount, store,
                                [&progress](std::uint32_t inBlocks) { progress->Update(inBlocks); }, nullptr);
        }
        if (status == kStatusNoErr) {
            // The end of the groups just written. All chunks but the last are whole, so the groups
            // form one run from firstDataPosition.
            const std::uint64_t dataPosition = firstDataPosition + groupsDone.load() * groupBytes;
            const std::uint32_t length = ReadDataLength(copy, mDataOffset);
            // A rebuild up to the end of the sound sets the length even when it is smaller than
            // before, which drops old groups behind a shortened sound. A rebuild that stops
            // earlier only raises it, since the groups after it are still valid.
            if (inTo == fileFrames || length < dataPosition)
                LException::ThrowIfError(WriteDataLength(copy, mDataOffset, static_cast<std::uint32_t>(dataPosition)));
        }
    } catch (const LException& inException) {
        status = ToShortStatus(inException.GetErrorCode());
    } catch (const std::bad_alloc&) {
        status = kStatusMemFull;
    }
    if (status != kStatusNoErr) {
        // The earlier data stay current.
        if (copy != nullptr)
            copy->Release(this);
        // The scan may have changed entries of the memory level before it failed, so the level is
        // loaded again from the data that stay current.
        if (mRAMOverview != nullptr && GetSourceFile() != nullptr) {
            GetOverviewsFromFileOvrw(mRAMOverview, mRAMOverview->GetBufferLength(), 0);
            mRAMStaleFrom = kRAMValid;
        }
        return Failed("CAudioFileOverviewHD::RebuildGraphicOverview failed", status);
    }
    CommitWorkingCopy(copy);
    return kStatusNoErr;
}

// ---- Patching ------------------------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::CutGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd)
{
    return PatchRange(inStart, inEnd, 0);
}

OSStatus CAudioFileOverviewHD::ReplaceGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd,
                                                          std::uint32_t inNewLength)
{
    return PatchRange(inStart, inEnd, inNewLength);
}

// Frames [inStart, inEnd) of the old sound became inNewLength frames. The
// groups before the group holding inStart and the old groups from the first
// group boundary at or after inEnd are copied; the frames between those two
// boundaries (in the new sound) are computed again. A last piece shorter
// than half a group is merged into a neighbour rather than taking a group's
// place of its own, which keeps the drift of the groups after the edit below
// half a group when the length changed by other than whole groups.
OSStatus CAudioFileOverviewHD::PatchRange(std::uint32_t inStart, std::uint32_t inEnd, std::uint32_t inNewLength)
{
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    const SampleFormat format = GetSampleFormat();
    if (format.channels == 0)
        return kStatusOverviewNoChannels;
    if (format.channels > kChannelsMax)
        return kStatusBadArgument;
    // An equal start and end is allowed and means an insertion; only a reversed range is refused.
    if (inEnd < inStart)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    // The new data are put together aside. Until the end mPatched still describes the old sound,
    // which the steps below read from, and a failure leaves it unchanged.
    auto patched = std::make_shared<PatchedData>();
    try {
        LException::ThrowIfNil(CurrentFile());
        if (mDataOffset == 0)
            LException::ThrowIfError(SetDataOffset());
        const std::uint64_t oldLength = CurrentDataLength();
        const std::uint32_t groupBytes = format.channels * 4;
        const std::uint32_t recordValues = format.channels * 2;
        // The groups computed again, in stored form.
        auto middle = std::make_shared<std::vector<char>>();
        const auto writeRecord = [&](const std::int16_t* inRecord) {
            char bytes[2 * kRecordValues];
            StoreRecords(inRecord, recordValues, bytes);
            middle->insert(middle->end(), bytes, bytes + groupBytes);
        };
        const auto readRecord = [&](std::uint64_t inAt, std::int16_t* outRecord) {
            char bytes[2 * kRecordValues];
            unsigned long count = groupBytes;
            // Reads a group of the old data, at a place counted from their start. A group that
            // cannot be read in full is thrown as an error.
            LException::ThrowIfError(ReadCurrent(mDataOffset + inAt, bytes, &count));
            LoadRecords(bytes, recordValues, outRecord);
        };

        // The whole groups before the edit.
        std::uint64_t headBytes =
            std::min<std::uint64_t>(oldLength, std::uint64_t{groupBytes} * (inStart / kGroupFrames));

        // The frames between the group boundaries around the edit.
        const std::uint64_t newFrames = mAudioFile->GetNumOfFrames();
        const std::uint64_t endInGroup = inEnd % kGroupFrames;
        // The frames from inEnd to the next group boundary. They survive the edit but their old
        // group also covered frames that changed, so they are read again: an inEnd a quarter into
        // a group leaves three quarters of it.
        const std::uint64_t tail = endInGroup == 0 ? 0 : kGroupFrames - endInGroup;
        const std::uint64_t first = inStart - inStart % kGroupFrames;
        // Counted in the new sound: the frames put in and the surviving tail, cut at the end of
        // the sound.
        const std::uint64_t last = std::min<std::uint64_t>(std::uint64_t{inStart} + inNewLength + tail, newFrames);
        std::int16_t pending[kRecordValues] = {};
        std::uint64_t pendingFrames = 0;
        // Nothing is computed for a cut that begins and ends on group boundaries; the old groups
        // on both sides are then simply joined.
        if (last > first) {
            middle->reserve(static_cast<std::size_t>((last - first + kGroupFrames - 1) / kGroupFrames * groupBytes));
            AlignedBlock raw(static_cast<std::size_t>(format.bytesPerFrame) * kBlockFrames);
            ProgressScope progress(*this, ProgressTotal(inNewLength), kRebuildTitleKey);
            mAudioFile->ResetSyncAudioBuffers(0);
            std::uint64_t position = first;
            std::uint64_t blocks = 0;
            while (position < last) {
                // The reads begin on a group boundary and take a block at a time, so with full
                // reads only the last one can leave part of a group.
                const std::uint64_t want = std::min<std::uint64_t>(kBlockFrames, last - position);
                unsigned long got = 0;
                const OSStatus read = mAudioFile->GetSampleDataSync(raw.Get(), static_cast<unsigned long>(want), &got,
                                                                    static_cast<unsigned long>(position));
                for (std::uint64_t at = 0; at < got; at += kGroupFrames) {
                    const std::uint64_t frames = std::min<std::uint64_t>(kGroupFrames, got - at);
                    std::int16_t record[kRecordValues] = {};
                    CXDataUtilities::GetMinMaxData(raw.Get() + at * format.bytesPerFrame,
                                                   static_cast<unsigned long>(frames), format.channels, record,
                                                   format.formatCode, format.endianCode);
                    // Whole groups are kept at once. A part is held back, because whether it
                    // becomes a group or joins a neighbour depends on what follows.
                    if (frames == kGroupFrames) {
                        writeRecord(record);
                    } else {
                        std::copy(record, record + recordValues, pending);
                        pendingFrames = frames;
                    }
                }
                position += got;
                progress.Update(++blocks);
                if (read != kStatusNoErr || got == 0) {
                    // End of file is no failure once all the frames are there. Before that it is
                    // thrown, and a read that gave no frames without an error is treated in the
                    // same way.
                    if ((read != kStatusEndOfFile && read != kStatusNoErr) || position < last)
                        LException::Throw(read != kStatusNoErr ? read : kStatusEndOfFile);
                    break;
                }
            }
        }

        // A piece shorter than half a group, followed by old groups, joins
        // the group before it (or else the first old group), so that it
        // does not take a group's place; at the end of the data it stays a
        // group of its own, as a rebuild makes it.
        const std::uint64_t resume =
            std::uint64_t{groupBytes} * ((std::uint64_t{inEnd} + kGroupFrames - 1) / kGroupFrames);
        // The old data go on at the first group boundary at or after inEnd: an end in the middle
        // of group 7 goes on at group 8, as the rest of group 7 was computed again. If the edit
        // reaches the end of the old data, nothing is left.
        std::uint64_t rest = oldLength > resume ? oldLength - resume : 0;
        std::uint64_t from = resume;
        // Inserting 2.25 groups on a boundary makes 2 whole groups, and the quarter joins the
        // second, so later groups stand a quarter of a group too early. With 2.75 groups the rest
        // becomes a third group, and they stand a quarter too late.
        const bool mergePiece = pendingFrames > 0 && pendingFrames < kGroupFrames / 2 && rest >= groupBytes;
        if (mergePiece && headBytes + middle->size() >= groupBytes) {
            std::int16_t record[kRecordValues] = {};
            if (!middle->empty()) {
                LoadRecords(middle->data() + middle->size() - groupBytes, recordValues, record);
                // The last computed group is taken off and comes back merged, so the number of
                // groups stays the same.
                middle->resize(middle->size() - groupBytes);
            } else {
                // No group was computed, so the neighbour is the last one of the head. The head
                // gives it up, and the merged record takes its place in the middle part.
                headBytes -= groupBytes;
                readRecord(headBytes, record);
            }
            MergeRecord(pending, format.channels, record);
            writeRecord(record);
        } else if (mergePiece) {
            // There is no group before the piece, as with an edit at the very start. The first old
            // group after the edit takes it in, and the old data then go on one group later.
            std::int16_t record[kRecordValues] = {};
            readRecord(from, record);
            MergeRecord(pending, format.channels, record);
            writeRecord(record);
            from += groupBytes;
            rest -= groupBytes;
        } else if (pendingFrames > 0) {
            writeRecord(pending);
        }

        // The old groups before and after the edit stay where they are.
        AppendCurrent(*patched, 0, headBytes);
        patched->Append(nullptr, middle, 0, middle->size());
        AppendCurrent(*patched, from, rest);
        // A cache file stores its data length in 32 bits, so longer data could not be written out
        // later.
        if (patched->length > std::numeric_limits<std::uint32_t>::max())
            LException::Throw(kStatusBadArgument);
    } catch (const LException& inException) {
        status = ToShortStatus(inException.GetErrorCode());
    }
    if (status != kStatusNoErr)
        return Failed("CAudioFileOverviewHD patch failed", status);
    // From here on the new data are current. The flag is set even if no working copy exists yet;
    // CurrentFile then still answers the overview file.
    mPatched = std::move(patched);
    mUseWorkingCopy = 1;
    mAudioFile->ResetSyncAudioBuffers(0);
    if (const OSStatus resized = ResizeRAMLevel(false); resized != kStatusNoErr)
        return resized;
    // The RAM level changes from the block of the group before the edit (a
    // short piece may have joined that group); those entries are made again
    // when first read.
    const std::uint32_t firstBlock = inStart >= kGroupFrames ? (inStart - kGroupFrames) / kBlockFrames : 0;
    // The lower mark is kept, as entries from an earlier edit may still be waiting: a level stale
    // from block 40 stays stale from 40 after an edit at block 50.
    mRAMStaleFrom = std::min(mRAMStaleFrom, firstBlock);
    return kStatusNoErr;
}

// ---- Saving --------------------------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::DoSave()
{
    // The exchange below needs the current data in one file, so the pieces are written out first.
    if (const OSStatus status = WritePatchedData(); status != kStatusNoErr)
        return status;
    // No working copy means that nothing changed since the last save.
    if (mWorkingCopy == nullptr)
        return kStatusNoErr;
    if (mOverviewFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    FSRef cacheRef;
    FSRef copyRef;
    mOverviewFile->GetSpecifier(&cacheRef);
    mWorkingCopy->GetSpecifier(&copyRef);
    // Both files are closed while their contents are exchanged by path. The overview file object
    // keeps its place on disk and holds the new data when it is opened again.
    mOverviewFile->CloseDataFork();
    mWorkingCopy->CloseDataFork();
    const OSStatus exchanged = FileSystem::Exchange(cacheRef.path, copyRef.path);
    mOverviewFile->OpenDataFork(3);
    // After a failed exchange both files are open as before and the working copy stays current, so
    // the save can be tried again.
    if (exchanged != kStatusNoErr) {
        mWorkingCopy->OpenDataFork(3);
        return Failed("CAudioFileOverview::DoSave failed", exchanged);
    }
    // The working copy now holds the old data; an undo action may still
    // refer to it.
    mWorkingCopy->OpenDataFork(3);
    mWorkingCopy->Release(this);
    mWorkingCopy = nullptr;
    mUseWorkingCopy = 0;
    return kStatusNoErr;
}

// ---- Undo ------------------------------------------------------------------------------------------

OSStatus CAudioFileOverviewHD::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        // The block's length is not known yet: a 0 is written in its place and replaced by
        // UpdateBlockLength once all the fields are in the stream.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0};
        *stream << static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mOverviewFile));
        *stream << static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(mWorkingCopy));
        *stream << static_cast<unsigned char>(mUseWorkingCopy);
        // The patched data and the RAM level, held for the action, by address.
        UndoState* state = nullptr;
        try {
            // The block stores the address of this state and of the files, so it can be read back
            // only while this process runs and these objects live. The references taken below and
            // mHeldBlocks see to that.
            state = new UndoState;
            state->patched = mPatched;
            CaptureRAMLevel(*state);
        } catch (const std::bad_alloc&) {
            delete state;
            LException::Throw(kStatusMemFull);
        }
        try {
            *stream << static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(state));
            LException::ThrowIfError(UpdateBlockLength(stream, lengthAt));
        } catch (const LException&) {
            // The block is not listed yet, so nothing else would free the state.
            delete state;
            throw;
        }
        try {
            // Lists what the action holds, so that it can be let go once, either when the action
            // is disposed of or when this overview is destroyed.
            mHeldBlocks.push_back({inAction, state, mOverviewFile, mWorkingCopy});
        } catch (const std::bad_alloc&) {
            delete state;
            LException::Throw(kStatusMemFull);
        }
        // The references come after the last step that can fail, so an error above leaves none
        // behind. They are taken in the action's name, and LetGo releases them in that name.
        if (mOverviewFile != nullptr)
            mOverviewFile->AddRef(inAction);
        if (mWorkingCopy != nullptr)
            mWorkingCopy->AddRef(inAction);
        return kStatusNoErr;
    } catch (const LException& inException) {
        return Failed("Error in CAudioFileOverviewHD::PrepareUndoSelf()", inException.GetErrorCode());
    }
}

namespace {

struct StoredOverviewFiles {
    CFile* overviewFile = nullptr;
    CFile* workingCopy = nullptr;
    std::uint8_t useWorkingCopy = 0;
    // The action's UndoState (opaque here).
    void* state = nullptr;
};

// Reads the fields in the order PrepareUndoSelf wrote them. The block's length is not among them,
// so the stream has to stand behind it already.
StoredOverviewFiles ReadStoredFiles(CXStream* inStream)
{
    StoredOverviewFiles stored;
    unsigned long long overview = 0;
    unsigned long long working = 0;
    unsigned char flag = 0;
    unsigned long long state = 0;
    *inStream >> overview >> working >> flag >> state;
    stored.overviewFile = reinterpret_cast<CFile*>(static_cast<std::uintptr_t>(overview));
    stored.workingCopy = reinterpret_cast<CFile*>(static_cast<std::uintptr_t>(working));
    stored.useWorkingCopy = flag;
    stored.state = reinterpret_cast<void*>(static_cast<std::uintptr_t>(state));
    return stored;
}

void EnsureOpen(CFile* inFile)
{
    if (inFile != nullptr && !inFile->IsFileOpen())
        inFile->OpenDataFork(3);
}

} // namespace

OSStatus CAudioFileOverviewHD::DoUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        const StoredOverviewFiles stored = ReadStoredFiles(stream);
        const auto* state = static_cast<const UndoState*>(stored.state);
        if (stored.overviewFile != nullptr) {
            // The new reference is taken before the old one is released, as the stored file is
            // often the one held already.
            stored.overviewFile->AddRef(this);
            ReleaseCacheFile(mOverviewFile, this);
            mOverviewFile = stored.overviewFile;
            EnsureOpen(mOverviewFile);
        }
        // Without a stored working copy the present one stays held, and the flag restored below
        // decides whether it is used.
        if (stored.workingCopy != nullptr) {
            stored.workingCopy->AddRef(this);
            if (mWorkingCopy != nullptr)
                mWorkingCopy->Release(this);
            mWorkingCopy = stored.workingCopy;
            EnsureOpen(mWorkingCopy);
        }
        mUseWorkingCopy = stored.useWorkingCopy;
        // The pieces are shared with the block and not copied, so the same action can be used
        // again.
        if (state != nullptr)
            mPatched = state->patched;
        else
            mPatched.reset();
        if (mAudioFile != nullptr)
            mAudioFile->ResetSyncAudioBuffers(0);
        if (inAction->GetUserData() == 0) {
            // The memory level saved with the block is the one of the files
            // restored; without it (or when it does not fit the audio file)
            // it is loaded from the file level.
            if (state == nullptr || !RestoreRAMLevel(*state))
                LException::ThrowIfError(InitializeOverviews(1));
        }
        return kStatusNoErr;
    } catch (const LException& inException) {
        return Failed("Error in CAudioFileOverviewHD::DoUndoSelf()", inException.GetErrorCode());
    }
}

void CAudioFileOverviewHD::CaptureRAMLevel(UndoState& outState) const
{
    // Leaves the channel count at 0, which RestoreRAMLevel takes as no level saved.
    if (mRAMOverview == nullptr || mRAMOverview->GetBufferArray() == nullptr)
        return;
    outState.channels = mRAMOverview->GetNumOfChannels();
    outState.length = mRAMOverview->GetBufferLength();
    // Entries that were stale are saved as they are, together with the mark, so that after an undo
    // they are made again from the restored data.
    outState.staleFrom = mRAMStaleFrom;
    // The arrays stand one after the other: stereo with 11 entries needs 2 × 2 × 11 = 44 values,
    // and array 3 begins at value 33.
    outState.ram.resize(std::size_t{2} * outState.channels * outState.length);
    for (std::uint32_t a = 0; a < 2 * outState.channels; ++a)
        std::copy(mRAMOverview->GetBufferArray()[a], mRAMOverview->GetBufferArray()[a] + outState.length,
                  outState.ram.begin() + std::ptrdiff_t{a} * outState.length);
}

bool CAudioFileOverviewHD::RestoreRAMLevel(const UndoState& inState)
{
    if (mRAMOverview == nullptr || mAudioFile == nullptr)
        return false;
    // The saved level must fit the audio file as it is now, so the samples have to be restored
    // before the overview. If they do not match, DoUndoSelf loads the level from the file level.
    if (inState.channels == 0 || inState.channels != mAudioFile->GetNumOfChannels() ||
        inState.length != mAudioFile->GetNumOfFrames() / kBlockFrames + 1)
        return false;
    // The arrays are made anew only when their shape differs; otherwise the saved values go
    // straight into those at hand.
    if (mRAMOverview->GetNumOfChannels() != inState.channels || mRAMOverview->GetBufferLength() != inState.length ||
        mRAMOverview->GetBufferArray() == nullptr) {
        if (mRAMOverview->Initialize(inState.channels, inState.length, 0, static_cast<std::int32_t>(kBlockFrames)) !=
            kStatusNoErr)
            return false;
    }
    for (std::uint32_t a = 0; a < 2 * inState.channels; ++a) {
        const auto from = inState.ram.begin() + std::ptrdiff_t{a} * inState.length;
        std::copy(from, from + inState.length, mRAMOverview->GetBufferArray()[a]);
    }
    mRAMStaleFrom = inState.staleFrom;
    return true;
}

void CAudioFileOverviewHD::LetGo(const HeldBlock& inBlock)
{
    // The references were taken in the action's name.
    auto* owner = const_cast<CUndoRedoAction*>(inBlock.action);
    // The cache file may be registered with the factory, so it goes through ReleaseCacheFile,
    // while the working copy is released directly.
    ReleaseCacheFile(inBlock.overviewFile, owner);
    if (inBlock.workingCopy != nullptr)
        inBlock.workingCopy->Release(owner);
    delete inBlock.state;
}

OSStatus CAudioFileOverviewHD::DisposeUndoRedoActionSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        const StoredOverviewFiles stored = ReadStoredFiles(stream);
        // Action and state must both match, which tells several blocks of one action apart. The
        // stored address is only compared here, since the state behind it may have been deleted
        // already.
        const auto held = std::find_if(mHeldBlocks.begin(), mHeldBlocks.end(), [&](const HeldBlock& inBlock) {
            return inBlock.action == inAction && inBlock.state == stored.state;
        });
        // A block this overview no longer holds was let go already.
        if (held == mHeldBlocks.end())
            return kStatusNoErr;
        // The files and the state go before the entry is erased, because LetGo reads them from it.
        LetGo(*held);
        mHeldBlocks.erase(held);
        return kStatusNoErr;
    } catch (const LException& inException) {
        return Failed("Error in CAudioFileOverviewHD::DisposeUndoRedoActionSelf()", inException.GetErrorCode());
    }
}
