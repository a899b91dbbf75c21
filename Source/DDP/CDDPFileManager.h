#pragma once
// CDDPFileManager: the description of one DDP 2.00 image in memory and its
// files. A DDP image is a folder with the disc's samples as one stream (the
// audio image) and fixed-width text records beside it: the identification
// "DDPID" (128 bytes), the map of the streams "DDPMS" (128-byte records), the
// PQ descriptors (64-byte records), the CD-Text packs and the MD5 checksum
// text. Numbers are zero-padded decimal digits, texts plain characters and
// every byte no field fills a blank.
//
// Writing: the image builder fills the records and has them written here.
// Reading: ReadDDPFiles reads a DDP folder, refusing unsafe file names, PQ
// times out of order, past the image or beyond 99:59:74 and files whose MD5
// differs from the checksum file, and turns it into one disc description and
// one description per track (CAudioCDTrackInfo), from which the PlayList
// builds its tracks.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CDDPCDTextManager.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CAudioCDTrackInfo;
class CCDTextItem;
class CXStream;

class CDDPFileManager {
public:
    static constexpr std::size_t kDDPIDSize = 128;
    static constexpr std::size_t kDDPMSSize = 128;
    static constexpr std::size_t kPQSize = 64;
    static constexpr std::size_t kMaxStreamNameLength = 17;
    static constexpr std::size_t kEANLength = 13;
    static constexpr std::size_t kISRCLength = 12;
    // The longest CD-Text text, in characters.
    static constexpr std::size_t kMaxCDTextLength = 79;
    // Bounds of what a reader keeps (far above any real image).
    static constexpr std::size_t kMaxDDPMSRecords = 1024;
    static constexpr std::size_t kMaxPQRecords = 8192;
    static constexpr std::int64_t kMaxChecksumFileSize = 64 * 1024;

    static constexpr const char* kDDPIDFileName = "DDPID";
    static constexpr const char* kDDPMSFileName = "DDPMS";
    static constexpr const char* kImageFileName = "IMAGE.DAT";
    static constexpr const char* kPQFileName = "PQDESCR";
    static constexpr const char* kCDTextFileName = "CDTEXT.BIN";
    static constexpr const char* kChecksumFileName = "CHECKSUM.MD5";

    // Subcode codes of the map's subcode records.
    static constexpr int kSubcodePQ = 0;
    static constexpr int kSubcodeCDText = 11;
    // Stream type code of the audio image ("D0").
    static constexpr int kStreamTypeD0 = 0;

    // Q-channel control bits of a PQ record (offset 16, one hexadecimal digit).
    static constexpr std::uint8_t kControlPreEmphasis = 1;
    static constexpr std::uint8_t kControlCopyPermitted = 2;

    static constexpr std::uint32_t kSampleRate = 44100;
    static constexpr std::uint32_t kFramesPerSector = 588;
    static constexpr std::uint32_t kBytesPerFrame = 4;

    using DDPIDRecord = std::array<char, kDDPIDSize>;
    using DDPMSRecord = std::array<char, kDDPMSSize>;
    using PQDescriptorRecord = std::array<char, kPQSize>;

    // A time of the CD-Text table of contents: a track number (or the track
    // count in the header), then minutes, seconds and CD frames.
    struct TOC_INFORecord {
        std::uint32_t number = 0;
        std::uint8_t minutes = 0;
        std::uint8_t seconds = 0;
        std::uint8_t frames = 0;
    };

    // One PQ record as the reader takes it.
    struct PQEntry {
        bool leadOut = false;
        std::uint32_t track = 0;
        std::uint32_t index = 0;
        std::uint64_t position = 0; // sample frames from the image's first sample
        std::uint8_t control = 0;   // Q-channel control bits
        bool protectedMark = false; // "S" in the copy character
        std::string isrc;           // empty unless a valid ISRC
    };

    CDDPFileManager();
    virtual ~CDDPFileManager() = default;

    // Empties the record arrays, restores the DDPID record and resets the CD-Text.
    void Reset();

    // ---- Records ------------------------------------------------------------
    // Blank-fills and fills a main stream record; 2397 for a type code outside
    // 0 to 3, a number that does not fit its field or a name that cannot be
    // stored.
    static OSStatus InitDDPMSMainRecord(DDPMSRecord& outRecord, int inTypeCode, std::uint64_t inLength,
                                        std::uint64_t inPreGap, std::string_view inName, std::uint64_t inOffset);
    // A subcode record; 2397 for a subcode code outside 0 to 11.
    static OSStatus InitDDPMSSubcodeRecord(DDPMSRecord& outRecord, std::uint64_t inLength, std::uint64_t inStart,
                                           int inSubcode, std::string_view inName, std::uint64_t inOffset);
    // A non-empty name writes "017" at 71 and its characters from 74; 2397
    // for a name over 17 characters or with a blank, '/' or a control byte.
    static OSStatus SetDataStreamIdentifier(DDPMSRecord& ioRecord, std::string_view inName);
    // The name at 74: at most 17 characters, up to the first blank or zero.
    static std::string GetDataStreamIdentifier(const DDPMSRecord& inRecord);
    // A PQ record; a lead-out record holds "AA" and "01" as track and index.
    // The ISRC is written only when valid, the EAN/UPC only when valid.
    static OSStatus InitPQDescriptorRecord(PQDescriptorRecord& outRecord, bool inLeadOut, std::uint32_t inTrack,
                                           std::uint32_t inIndex, std::uint32_t inMinutes, std::uint32_t inSeconds,
                                           std::uint32_t inFrames, std::uint8_t inControl, std::string_view inISRC,
                                           std::string_view inEAN);
    // Decimal, zero-padded to the width; 2397 for a width of 0 or a value
    // with more digits than the width.
    static OSStatus NumToASCIIBuffer(std::uint64_t inValue, char* outBuffer, std::size_t inWidth);
    // The value of 1 to 254 digits; 2397 for another count or a non-digit.
    static OSStatus ASCIIBufferToNum(const char* inBuffer, std::size_t inCount, std::uint64_t& outValue);

    // A code of 1 to 13 characters goes to offset 8 of the DDPID record;
    // another length changes nothing.
    void SetEANUPCCode(std::string_view inCode);
    // The 13 bytes at offset 8, blanks included.
    std::string GetEANUPCCode() const;

    void AddDDPMSRecord(const DDPMSRecord& inRecord) { mDDPMS.push_back(inRecord); }
    void AddPQDescriptorRecord(const PQDescriptorRecord& inRecord) { mPQ.push_back(inRecord); }
    // A text item for block 0 from UTF-8 text (ISO-8859-1 in the packs, at
    // most 79 characters); an empty text is an empty string.
    OSStatus AddCDTextRecord(std::string_view inUTF8, std::uint32_t inTrack, std::uint8_t inPackType);
    OSStatus AddCDTextRecord(std::uint32_t inTrack, const CCDTextItem& inItem);
    // The table-of-contents items (0x88): the header's number is the track
    // count, 1 to 99 ('asrt' otherwise), with one record per track.
    OSStatus AddCDTextTOC_INFORecords(const TOC_INFORecord& inHeader, const std::vector<TOC_INFORecord>& inTracks);
    // The length (in sectors) of the main stream record; 'asrt' without one.
    OSStatus SetMainDDPMSRecordStreamLength(std::uint64_t inLength);

    // ---- Writing (into an open stream; a null stream is 'nilP') ---------------
    OSStatus WriteDDPIDToFile(CXStream* inStream) const;
    OSStatus WriteDDPMSToFile(CXStream* inStream) const;
    OSStatus WriteSUBCODESToFile(CXStream* inStream) const;
    // Only when the CD-Text has a track; the check's findings go to the log.
    OSStatus WriteCDTEXTToFile(CXStream* inStream) const;
    // The checksum text of the sources, one line per stream.
    static OSStatus WriteMD5ToFile(CXStream* const* inSources, std::size_t inCount, CXStream* inDestination);

    // ---- Reading ------------------------------------------------------------
    // Reads the DDP folder; the disc description (new, owned by the caller)
    // and the track descriptions (the array is emptied first) when given.
    OSStatus ReadDDPFiles(const std::string& inFolder, CAudioCDTrackInfo** outDisc,
                          TPPArray<CAudioCDTrackInfo*>* ioTracks);
    OSStatus ReadDDPIDFromFile(const std::string& inFolder);
    OSStatus ReadDDPMSFromFile(const std::string& inFolder);
    OSStatus ReadPQ_DESCRFromFile(const std::string& inFolder);
    OSStatus ReadCDTEXTFromFile(const std::string& inFolder);
    // The image named by the main stream record is a plain file in the folder.
    bool AudioFileImageExists(const std::string& inFolder, std::string* outPath);
    // When the folder holds a checksum file, every file it names must be in
    // the folder with that digest.
    OSStatus VerifyChecksums(const std::string& inFolder);
    // Checks the PQ records against each other and against the image length.
    OSStatus CheckPQDescriptors(std::uint64_t inImageFrames) const;

    OSStatus FillCDAudioDiscInfo(const std::string& inImagePath, CAudioCDTrackInfo** outDisc) const;
    OSStatus FillAudioCDTrackInfoArray(const std::string& inImagePath, TPPArray<CAudioCDTrackInfo*>* ioTracks) const;

    // The track number of the last PQ record that is not a lead-out; 0 for none.
    std::uint32_t GetNumOfTracks() const;
    // The time of the last lead-out record in sample frames; 0 for none.
    std::uint64_t GetAudioCDLength() const;
    std::vector<PQEntry> GetTrackPQDescriptorRecordList(std::uint32_t inTrack) const;
    // The CD-Text of a track (0 for the disc) into a description.
    void GetTrackCDTexts(std::uint32_t inTrack, CAudioCDTrackInfo& ioInfo) const;

    // Null when that record is missing.
    const DDPMSRecord* GetMainDDPMSRecord() const;
    const DDPMSRecord* GetPQ_DESCRSubcodeRecord() const;
    const DDPMSRecord* GetCDTEXTSubcodeRecord() const;
    // The file names of those records; empty when the record is missing.
    std::string GetAudioFileName() const;
    std::string GetSUBCodesFileName() const;
    std::string GetCDTextFileName() const;

    const DDPIDRecord& GetDDPIDRecord() const { return mDDPID; }
    const std::vector<DDPMSRecord>& GetDDPMSRecords() const { return mDDPMS; }
    const std::vector<PQDescriptorRecord>& GetPQRecords() const { return mPQ; }
    CDDPCDTextManager& CDTextManager() { return mCDTextManager; }
    const CDDPCDTextManager& CDTextManager() const { return mCDTextManager; }
    // The outcome of the last CD-Text read (a failure does not end a read).
    OSStatus GetCDTextReadStatus() const { return mCDTextStatus; }

    // A stream file name is safe: 1 to 17 characters, no '/', no "..", no
    // blank or control byte.
    static bool IsSafeStreamName(std::string_view inName);
    // A PQ record parsed and checked field by field.
    static OSStatus ParsePQRecord(const PQDescriptorRecord& inRecord, PQEntry& outEntry);

private:
    // The path of a description file in the folder; 2404 after the alert when
    // it is missing, kStatusDDPBadName for an unsafe name or a link.
    OSStatus LocateFile(const std::string& inFolder, const std::string& inName, bool inWarningOnly,
                        std::string& outPath) const;
    std::vector<PQEntry> ParsedPQ() const;

    DDPIDRecord mDDPID{};
    std::vector<DDPMSRecord> mDDPMS;
    std::vector<PQDescriptorRecord> mPQ;
    CDDPCDTextManager mCDTextManager;
    OSStatus mCDTextStatus = 0;
};
