#pragma once
// CAudioFileOverviewHD: the waveform overview (peak cache) of one physical
// audio file, kept at two levels:
//
//   - the file level, a cache file of Mac type 'VMov' holding, for every
//     group of 128 frames, the minimum and maximum of each channel as signed
//     16-bit values (stored layout below, big-endian);
//   - the RAM level, a COverviewBuffer with the maximum and minimum of each
//     channel for every block of 16384 frames.
//
// Overviews are served from the RAM level, the file level or the samples,
// depending on the frames per pixel asked for. Edits patch or rebuild the
// cache into a fresh temporary working copy, so that undo can hand the
// earlier copy back; saving the audio file swaps the working copy into the
// cache file. A patch costs what the edit changes, not the length of the
// file: the patched data are kept as pieces (ranges of the earlier cache
// files and the groups made again, in memory) until a file is asked for,
// and the RAM level entries after the edit are made again when they are
// first read. Every physical file owns one; the physical file forwards the
// waveform views' requests and its edits here.
//
// Cache file layout:
//   0   "afOh", length 20
//   8   version (256)
//   12  creation date of the audio file (UTCDateTime: 16, 32, 16 bits)
//   20  size of the audio file's data fork (64 bits)
//   28  "afOd", data length in bytes (how much of what follows is valid)
//   36  groups: per channel minimum then maximum (mono 4 bytes, stereo 8)
// The file is never shortened; bytes beyond the data length are stale.
//
// Main thread only. A rebuild reduces the samples to groups on worker
// threads of its own while it reads the next ones (and takes what they have
// not reduced when it has read them), and joins them before it returns.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAudioFileOverview.h"
#include "FSRef.h"

class CFile;

// No "afOh" chunk in the cache file.
constexpr OSStatus kStatusOverviewNoHeader = 11230;
// The destination asked for zero frames per pixel.
constexpr OSStatus kStatusOverviewZeroFramesPerPixel = -5358;
// The destination is shorter than the points asked for.
constexpr OSStatus kStatusOverviewDestinationTooShort = -5360;
// The audio file has no channels.
constexpr OSStatus kStatusOverviewNoChannels = -5361;
// The destination's channel count differs from the audio file's.
constexpr OSStatus kStatusOverviewChannelMismatch = -5362;
// A rebuild that starts beyond the RAM level.
constexpr OSStatus kStatusOverviewOutOfBounds = 2407;
// Zero cache values per pixel.
constexpr OSStatus kStatusOverviewZeroValuesPerPixel = 2408;

class CAudioFileOverviewHD : public CAudioFileOverview {
public:
    static constexpr OSType kFileType = TypeCode("VMov");
    static constexpr OSType kHeaderChunkID = TypeCode("afOh");
    static constexpr OSType kDataChunkID = TypeCode("afOd");
    static constexpr std::uint32_t kHeaderChunkLength = 20;
    static constexpr std::uint32_t kVersion = 256;
    static constexpr std::uint32_t kHeaderSize = 36;
    static constexpr std::uint32_t kGroupFrames = 128;
    static constexpr std::uint32_t kBlockFrames = 16384;

    CAudioFileOverviewHD() = default;
    ~CAudioFileOverviewHD() override;

    // A whole audio file's groups and memory-level records, read apart from
    // any overview: a rebuild of the whole file takes them instead of
    // reading the samples when they were made of the file as it is now
    // (COverviewPrefetch).
    struct Scan;
    struct ScanDeleter {
        void operator()(Scan* inScan) const;
    };
    using ScanPtr = std::unique_ptr<Scan, ScanDeleter>;
    // Reads and reduces every frame of inFile; any thread. Stops with
    // kStatusUserCanceled once inStop is set. With inReaders, as many
    // readers help the calling thread as it allows at the time (it may grow
    // while the file is read), up to one a core; without it, one a core.
    static OSStatus ScanWholeFile(CAudioFile& inFile, const std::atomic<bool>& inStop, ScanPtr& outScan,
                                  const std::atomic<unsigned>* inReaders = nullptr);

    using CAudioFileOverview::Initialize;
    // Sets the overview up on the audio file: with a cache file it is taken
    // (and with inReuse its data are loaded instead of rebuilt); without one
    // a new cache file is made. Then the RAM level is built.
    virtual OSStatus Initialize(CAudioFile* inAudioFile, CFile* inCacheFile, std::uint8_t inReuse);

    OSStatus DoSave() override;
    OSStatus GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount) override;
    OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo) override;
    // Both patches copy the unchanged cache data and recompute only the
    // groups between the last group boundary before the edit and the first
    // one after it in the old data, so that the groups after the edit keep
    // their place whenever the length changed by a whole number of groups.
    OSStatus CutGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd) override;
    OSStatus ReplaceGraphicOverviewFast(std::uint32_t inStart, std::uint32_t inEnd,
                                        std::uint32_t inNewLength) override;

    // The version of the cache file's header; 0 when missing or unreadable.
    virtual std::uint32_t GetVersion();
    // Creation date and size from the cache file's header; 11230 without one.
    virtual OSStatus GetAudioInfo(std::uint64_t* outCreationDate, std::uint64_t* outSize);
    // Rebuilds everything; -10245 without audio file.
    virtual OSStatus PrepareAll();
    // Sizes the RAM level; with inLoad fills it from the file level, else
    // rebuilds everything.
    virtual OSStatus InitializeOverviews(std::uint8_t inLoad);
    virtual OSStatus GetOverviewSpecifier(FSRef* outFileRef);
    // The current file: the working copy while it holds the current data.
    // Patched data are written to a new working copy first (null when that
    // fails).
    virtual CFile* GetOverviewFile() const;
    virtual OSStatus DisposeOverviewFile();
    // Fills the whole RAM level from the file level.
    virtual OSStatus PrepareRAMOvrw();
    virtual OSStatus GetOverviewsFromRAMOvrw(COverviewBuffer* outBuffer, std::uint32_t inCount);
    virtual OSStatus GetOverviewsFromFileOvrw(COverviewBuffer* outBuffer, std::uint32_t inCount,
                                              std::uint8_t inProgress);
    // Arrays as in COverviewBuffer (2c maxima, 2c + 1 minima), whole groups
    // of the cache per pixel. Mono and stereo only (else 2397).
    virtual OSStatus GetOverviewsFromFileOvrw(std::int16_t** outArrays, std::uint32_t inCount, float inFramesPerPixel,
                                              std::uint32_t inFrom, std::uint32_t inChannels, std::uint8_t inProgress);
    // From the samples (fewer than 128 frames per pixel).
    virtual OSStatus GetOverviewsFromFile(COverviewBuffer* outBuffer, std::uint32_t inCount);
    // Reads from the current file; reads stop at the end of the valid data
    // (-39 with the bytes before it).
    virtual OSStatus GetBytesFromFileOvrw(std::uint64_t inPosition, char* outBytes, unsigned long* ioCount);
    virtual std::uint64_t FromToFileBytes(std::uint64_t inGroupIndex) const;
    virtual std::uint64_t BytesToFrames(std::uint64_t inBytes) const;
    virtual std::uint64_t FileBytesToFrom(std::uint64_t inPosition) const;
    // The data length of the current file; 0 on any failure.
    virtual std::uint32_t GetOverviewFileLength();
    virtual OSStatus SetOverviewFileLength(std::uint32_t inLength);
    static OSStatus WriteOverviewFileHeader(CFile* inFile, std::uint64_t inCreationDate, std::uint64_t inSize,
                                            std::uint32_t inDataLength);
    virtual OSStatus SetDataOffset();
    // Positions the file at the header of the first chunk with the ID.
    static OSStatus FindChunk(CFile* inFile, std::uint32_t inChunkID);
    virtual OSStatus FindChunk(std::uint32_t inChunkID);
    // A new working copy of the working copy (inFromOverview clear and one
    // present) or of the cache file, made the current data.
    virtual OSStatus InitializeTempOverviewFile(std::uint8_t inFromOverview);

    // The RAM level, with the entries an edit left waiting filled first.
    COverviewBuffer* GetRAMOverview() const;
    bool IsUsingWorkingCopy() const { return mUseWorkingCopy != 0; }
    std::uint32_t GetDataOffset() const { return mDataOffset; }
    // Whether the current data are patched pieces not yet in a file.
    bool HasPatchedData() const { return mPatched != nullptr; }

protected:
    // The undo block after the client ID: length, the cache file and the
    // working copy (as this run's object addresses, each carrying one
    // reference the action owns), the working-copy flag and the address of
    // the action's own UndoState (the patched data and the RAM level).
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override;

private:
    struct SampleFormat {
        std::uint32_t channels = 0;
        std::uint32_t bytesPerFrame = 0;
        long formatCode = 0;
        long endianCode = 0;
    };

    struct PatchedData;
    struct UndoState;

    SampleFormat GetSampleFormat() const;
    static SampleFormat FormatOf(CAudioFile& inFile);
    // The file holding the current data when they are not patched pieces.
    CFile* CurrentFile() const;
    // The valid bytes of the current data.
    std::uint64_t CurrentDataLength() const;
    // Reads up to *ioCount bytes of the current data at file position
    // inPosition, not beyond the valid data (-39 with the bytes before it).
    OSStatus ReadCurrent(std::uint64_t inPosition, char* outBytes, unsigned long* ioCount) const;
    // Appends bytes [inFrom, inFrom + inCount) of the current data's valid
    // bytes to ioData.
    void AppendCurrent(PatchedData& ioData, std::uint64_t inFrom, std::uint64_t inCount) const;
    // Writes patched data to a new working copy and makes it current.
    OSStatus WritePatchedData();
    // The RAM level into an undo state and back; RestoreRAMLevel answers
    // false when the level saved does not fit the audio file as it is now.
    void CaptureRAMLevel(UndoState& outState) const;
    bool RestoreRAMLevel(const UndoState& inState);
    std::uint32_t GroupBytes() const;
    CFile* GetSourceFile() const;
    // A new temporary cache file (not registered).
    static OSStatus NewCacheFile(CFile** outFile);
    // Drops inOwner's reference on a cache file; one the factory registered
    // leaves its registry and goes once nothing else refers to it.
    static void ReleaseCacheFile(CFile* inFile, void* inOwner);
    // A new file holding a byte copy of inSource.
    OSStatus CopyCacheFile(CFile* inSource, CFile** outCopy);
    // Makes inCopy the current data; the earlier working copy is released.
    void CommitWorkingCopy(CFile* inCopy);
    static std::uint32_t ReadDataLength(CFile* inFile, std::uint32_t inDataOffset);
    static OSStatus WriteDataLength(CFile* inFile, std::uint32_t inDataOffset, std::uint32_t inLength);
    // Reads up to *ioCount bytes at inPosition of inFile, not beyond inEnd.
    static OSStatus ReadClamped(CFile* inFile, std::uint64_t inPosition, std::uint64_t inEnd, char* outBytes,
                                unsigned long* ioCount);
    static OSStatus CopyBytes(CFile* inSource, std::uint64_t inFrom, CFile* inDest, std::uint64_t inTo,
                              std::uint64_t inCount, std::uint64_t* outCopied);
    OSStatus PatchRange(std::uint32_t inStart, std::uint32_t inEnd, std::uint32_t inNewLength);
    OSStatus ResizeRAMLevel(bool inGrowOnly);
    // Fills the memory level's entries from inFirstBlock on from the file
    // level; the entries before it are kept.
    OSStatus RefreshRAMLevel(std::uint32_t inFirstBlock, std::uint8_t inProgress);

    CFile* mOverviewFile = nullptr;
    CFile* mWorkingCopy = nullptr;
    std::uint8_t mUseWorkingCopy = 0;
    // The current data while they are patched pieces; shared with the undo
    // blocks that recorded them.
    std::shared_ptr<const PatchedData> mPatched;
    // RAM level entries from this one on wait to be filled from the file
    // level; kRAMValid when none.
    static constexpr std::uint32_t kRAMValid = 0xFFFFFFFF;
    std::uint32_t mRAMStaleFrom = kRAMValid;
    COverviewBuffer* mRAMOverview = nullptr;
    std::uint32_t mDataOffset = 0;
    // What each undo block of this overview holds (its state and the action's
    // references on the files). A block is disposed through this overview;
    // one that outlives it (the file's overview rebuilt, the file reopened
    // after a save) is let go by the destructor, since no one else can read it.
    struct HeldBlock {
        const CUndoRedoAction* action;
        UndoState* state;
        CFile* overviewFile;
        CFile* workingCopy;
    };
    std::vector<HeldBlock> mHeldBlocks;
    void LetGo(const HeldBlock& inBlock);
};
