#pragma once
// CAudioFileHeader: the abstract reader and writer of one audio file's
// format header (format, length, loop, MIDI key mapping) and of the program's
// own data carried in the file (markers, regions, CD track descriptions).
// Each physical file owns one, of the class its file type chooses: AIFF and
// AIFC, WAVE, Sound Designer II, or raw sample data. The physical file calls
// Initialize, Load, LoadAppChunk, InitializeAudioFilePrms and Save on it; the
// file factory uses Initialize and SaveTo to write the header of a new file.
//
// The header translates between the file and the file's CAudioFilePrms, on
// which it holds one reference. It points at its physical file without
// holding a reference: the physical file owns the header.
//
// The base also converts a CD track description to and from CDText, the
// fixed 1796-byte block in which the formats store CD information.

#include <array>
#include <cstdint>

#include "MacTypes.h"

class CAppSpecificChunk;
class CAudioCDTrackInfo;
class CAudioFilePrms;
class CDTextRecord;
class CFile;
class CPhysicalFile;
class CXStream;
class CXString;

// Format codes that GetAudioFileHeaderType answers.
constexpr OSType kAudioFileHeaderTypeAIFF = TypeCode("AIFF");
constexpr OSType kAudioFileHeaderTypeWAVE = TypeCode("WAVE");
constexpr OSType kAudioFileHeaderTypeSDII = TypeCode("Sd2f");
constexpr OSType kAudioFileHeaderTypeRaw = TypeCode("RAW ");

class CAudioFileHeader {
public:
    // The stored form of one CD track description (or of the disc): seven
    // Mac Roman length-byte strings in fields of 256 bytes (the six CD-Text
    // texts in CDTextRecord order, then the ISRC or, for the disc, the
    // catalogue code), the pre-emphasis flag, the copy flag, the genre code
    // (low 8 bits) and a reserved byte. Bytes after a string's last
    // character carry no meaning; this program writes zeros there.
    struct CDText {
        static constexpr std::size_t kTextFieldSize = 256;
        static constexpr std::size_t kTextCount = 7;
        static constexpr std::size_t kStoredSize = kTextFieldSize * kTextCount + 4; // 1796
        static constexpr std::size_t kISRCIndex = 6;

        // title, performer, songwriter, composer, arranger, message, ISRC
        std::array<Str255, kTextCount> texts{};
        std::uint8_t preEmphasis = 0;
        std::uint8_t copyPermitted = 0;
        std::uint8_t genreCode = 0;
        std::uint8_t reserved = 0;

        // The stored bytes, written and read field by field. Read answers
        // the stream's status (a short stream: -39, the block unchanged past
        // what arrived); a text's length byte is kept as stored (at most 255
        // of the field's 255 following bytes).
        OSStatus WriteToStream(CXStream& inStream) const;
        OSStatus ReadFromStream(CXStream& inStream);
    };

    CAudioFileHeader() = default;
    CAudioFileHeader(const CAudioFileHeader&) = delete;
    CAudioFileHeader& operator=(const CAudioFileHeader&) = delete;
    // Releases the reference on the file parameters.
    virtual ~CAudioFileHeader();

    // Binds the header to its parameters and physical file (which may be
    // null: a header that only writes into a stream with SaveTo), then lets
    // the format rebuild its image of the header from the parameters
    // (InitializeAudioFilePrms with null). Null parameters: 'nilP' (16-bit),
    // nothing changed.
    virtual OSStatus Initialize(CAudioFilePrms* inPrms, CPhysicalFile* inPhysicalFile);
    // With a record other than the current one, makes it current first; with
    // null, keeps the current one; then rebuilds what the format keeps of
    // the header from the parameters. Called before every save and whenever
    // the physical file's parameters are replaced.
    virtual OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) = 0;
    // Drops the reference on the current parameters, keeps the new record
    // and takes a reference on it (none for null). Answers 0.
    virtual OSStatus SetAudioFilePrms(CAudioFilePrms* inPrms);
    // Reads the header from the physical file into the parameters and sets
    // the sound start marker.
    virtual OSStatus Load() = 0;
    // Writes the header into the physical file in place.
    virtual OSStatus Save() = 0;
    // Writes the header at the start of another stream (a file being made).
    virtual OSStatus SaveTo(CFile* inFile) = 0;
    // Writes the header in place as that of a file holding inFrames frames
    // of sound and nothing behind them, the parameters left as they are: a
    // file being recorded keeps the sound that reached the disk when the
    // program dies before the take ends. The base: 0 (its format keeps no
    // length in the data fork's header).
    virtual OSStatus SaveSoundLength(std::uint32_t inFrames);
    // Stores the program's markers, regions and CD information in the file.
    // The base: 2394 (not supported).
    virtual OSStatus SaveAppChunk(CAppSpecificChunk* inChunk);
    // A new record read from the file, owned by the caller, or null. The
    // base: null.
    virtual CAppSpecificChunk* LoadAppChunk();
    // Writes into the file of inDestination (a header over a new file being
    // written, its sound and the program's data already in place) the chunks
    // (Sound Designer II: the resources) of this header's file that the
    // program does not write itself, in their order and byte for byte, when
    // both are the same kind of file; outCopied tells whether any were. A chunk that runs past the end of the file answers
    // kStatusChunkPastEnd. The base: nothing to copy, 0.
    virtual OSStatus CopyForeignChunksTo(CAudioFileHeader& ioDestination, bool& outCopied);
    // The byte position of the first sample byte in the data fork, as the
    // last load or save found it.
    virtual std::uint32_t GetSoundStartMarker() const;
    // The bytes that Save writes before the first sample byte. The base: 0.
    virtual std::uint32_t GetMyAudioFileHeaderDefLength();
    // True when Save can rewrite the header of the file on disk in place
    // without moving the samples. The base: false.
    virtual bool IsOrgAudioFileHeaderCompatible();
    // True when SaveAppChunk can write into the file on disk in place. The
    // base: false.
    virtual bool IsOrgAppSpecificChunkCompatible();
    // False when the format cannot be written. The base: true.
    virtual bool IsSaveSupported();
    // 'AIFF', 'WAVE', 'Sd2f' or 'RAW '.
    virtual OSType GetAudioFileHeaderType() = 0;

    CAudioFilePrms* GetAudioFilePrms() const { return mAudioFilePrms; }
    CPhysicalFile* GetPhysicalFile() const { return mPhysicalFile; }

    // ---- CD track descriptions ------------------------------------------------
    // A new description (one reference, the caller's) with the block's texts,
    // ISRC, flags and genre code; null on failure (no block, no memory).
    static CAudioCDTrackInfo* CDTextToCAudioCDTrackInfo(const CDText* inBlock);
    // Fills the block from the description. No description or block: 2397.
    static OSStatus CAudioCDTrackInfoToCDText(const CAudioCDTrackInfo* inTrack, CDText* outBlock);
    // Fills the block from its parts. A null record gives six empty texts and
    // genre code 1; a null ISRC an empty ISRC. Texts are converted to Mac
    // Roman (a character Mac Roman lacks becomes '?') and cut at 255
    // characters. No block: 2397.
    static OSStatus SetCDText(const CXString* inISRC, std::uint8_t inPreEmphasis, std::uint8_t inCopyPermitted,
                              const CDTextRecord* inRecord, CDText* outBlock);

protected:
    // The start of every format's InitializeAudioFilePrms: a record other
    // than the current one made current (null keeps the current one);
    // answers the current record, null without one.
    CAudioFilePrms* AdoptAudioFilePrms(CAudioFilePrms* inPrms);
    // After a load: a loop that starts past its end or past the last frame
    // starts at 0, and a loop end past the last frame is brought back to it.
    static void FitLoopToFrames(CAudioFilePrms& ioPrms);

    std::uint32_t mSoundStartMarker = 0;
    // The chunk header that the last chunk search found, or the end of the
    // file after a search for the end (the chunked formats).
    std::uint32_t mChunkPosition = 0;

private:
    CAudioFilePrms* mAudioFilePrms = nullptr;
    CPhysicalFile* mPhysicalFile = nullptr;
};
