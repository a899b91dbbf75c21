#pragma once
// CAudioFileAIFFHeader: reads and writes the header of AIFF and AIFC files,
// the program's main format and the format of the temporary edit files. It
// fills the file's CAudioFilePrms from the 'FORM', 'COMM', 'MARK', 'INST' and
// 'SSND' chunks, writes a fixed-layout header back in place (124 bytes for
// AIFF, 174 for AIFC), and stores the program's markers, regions and CD
// descriptions in the 'APPL' chunk behind the FORM chunk. The physical file
// owns one per AIFF file; the file factory uses one to write new files.
//
// Reading accepts AIFF and AIFC with compression 'twos', 'NONE' (big-endian
// integers), 'sowt' (little-endian integers), 'fl32' and 'FL32' (32-bit
// floats). Every length, count and offset read from the file is checked
// against the bytes that remain: a sample count larger than the sound data
// is cut to the frames that are really there.
//
// The file is the physical file's data fork; SetDataStream puts another
// stream in its place (a file in memory, for the tests and fuzz targets).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CChunkedAudioFileHeader.h"
#include "CExtended80.h"
#include "LString.h"

class CXStream;

class CAudioFileAIFFHeader : public CChunkedAudioFileHeader {
public:
    // Status codes of reading.
    static constexpr OSStatus kStatusNoFORMChunk = 11100; // or a form type other than 'AIFF', 'AIFC'
    static constexpr OSStatus kStatusNoCOMMChunk = 11101; // or one too short to hold its fields
    static constexpr OSStatus kStatusNoSSNDChunk = 11102;
    static constexpr OSStatus kStatusNoMARKChunk = 11103;
    static constexpr OSStatus kStatusNoINSTChunk = 11104;
    static constexpr OSStatus kStatusBadCompression = 11107;

    static constexpr std::uint32_t kAIFFHeaderLength = 124;
    static constexpr std::uint32_t kAIFCHeaderLength = 174;
    static constexpr std::uint32_t kAIFCVersion1 = 0xA2805140u;
    static constexpr std::uint32_t kAppSignature = TypeCode("QrM+");
    static constexpr float kAppChunkVersion = 4.5f;
    // Sizes of the application chunk's records.
    static constexpr std::uint32_t kAppMarkerRecordSize = 262;
    static constexpr std::uint32_t kAppRegionRecordSize = 264;
    static constexpr std::size_t kMarkerSlots = 16;

    CAudioFileAIFFHeader();
    ~CAudioFileAIFFHeader() override = default;

    OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) override;
    OSStatus Load() override;
    OSStatus Save() override;
    OSStatus SaveTo(CFile* inFile) override;
    OSStatus SaveAppChunk(CAppSpecificChunk* inChunk) override;
    CAppSpecificChunk* LoadAppChunk() override;
    std::uint32_t GetMyAudioFileHeaderDefLength() override;
    bool IsOrgAudioFileHeaderCompatible() override;
    bool IsOrgAppSpecificChunkCompatible() override;
    OSType GetAudioFileHeaderType() override { return kAudioFileHeaderTypeAIFF; }

    // The whole 'APPL' chunk (header included) of a record, into outChunk
    // (left unchanged on failure). No record or no place: 'nilP' (16-bit);
    // a record that cannot be fetched: -1; a chunk too large: -108.
    static OSStatus FillDataChunk(CAppSpecificChunk* inChunk, std::vector<std::uint8_t>* outChunk);
    // Parses a whole 'APPL' chunk held in memory (from its ID on) into the
    // record, never reading past inLength bytes. 0; -39 when the counts ask
    // for more than the chunk holds (the record keeps what was read); -108
    // without memory; 'nilP' (16-bit) without chunk or record.
    static OSStatus ReadDataChunk(const std::uint8_t* inChunk, std::size_t inLength, CAppSpecificChunk* ioRecord);

    // The steps of Load.
    OSStatus TakeFORMChunk();
    OSStatus TakeCOMMChunk();
    OSStatus TakeMARKChunk();
    OSStatus TakeINSTChunk();
    OSStatus TakeSSNDChunk();

    // Finds the program's application chunk: the first 'APPL' chunk with
    // the program's signature (other programs' 'APPL' chunks are theirs to
    // keep). 0 with the chunk position at it; kStatusForeignAppChunk when
    // the file's only 'APPL' chunks are other programs'; else the status of
    // the walk that found none (-39 at the end of the file).
    OSStatus FindOwnAppChunk();

    // The form type of the image: 'AIFF' or 'AIFC'.
    std::uint32_t GetFormType() const { return mFormType; }
    std::uint32_t GetCompressionType() const { return mCompressionType; }

private:
    struct MarkerSlot {
        bool filled = false;
        std::int16_t id = 0;
        std::uint32_t position = 0;
        LStr255 name;
    };

    bool IsOwnChunk(CXStream& inStream, std::int64_t inPosition, std::uint32_t inID) const override;
    std::vector<std::uint8_t> SoundLengthHeaderBytes(std::uint64_t inSoundBytes, std::uint32_t inFrames) override;

    // The bytes that Save writes before the samples.
    // inChunksEnd: the end of the chunks behind the samples that the FORM
    // length must cover (0: only ours).
    std::vector<std::uint8_t> HeaderBytes(std::int64_t inChunksEnd) const;
    // inInPlace: the stream is the file itself, whose other chunks stay.
    OSStatus WriteHeader(CXStream& inStream, bool inInPlace);
    OSStatus DoLoad();

    // The header image.
    std::uint32_t mFormType = TypeCode("AIFF");
    std::uint32_t mCompressionType = TypeCode("NONE");
    LStr255 mCompressionName;
    std::uint16_t mChannels = 0;
    std::uint32_t mFrames = 0;
    std::uint16_t mBitsPerSample = 0;
    std::uint8_t mSampleRate[CExtended80::kSize] = {};
    std::uint64_t mSampleBytes = 0;
    std::uint32_t mLoopStart = 0;
    std::uint32_t mLoopEnd = 0;
    std::uint8_t mBaseNote = 60;
    std::uint8_t mLowNote = 0;
    std::uint8_t mHighNote = 127;
    std::uint8_t mLowVelocity = 0;
    std::uint8_t mHighVelocity = 127;
    std::uint16_t mSustainPlayMode = 0;
    std::array<MarkerSlot, kMarkerSlots> mMarkerSlots;
};
