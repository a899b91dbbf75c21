#pragma once
// CAudioFileWAVEHeader: reads and writes the header of RIFF WAVE files: the
// format, the sampler data of the 'inst' and 'smpl' chunks (key mapping and
// loop), and the program's markers and regions, which WAVE files carry as cue
// points with labels and labelled texts in an associated-data list ('LIST'
// of type "adtl"). It fills the file's CAudioFilePrms; the samples from the
// sound start marker on belong to the WAVE sample codec. The physical file
// owns one per WAVE file; the file factory uses one to write new files.
//
// Writing: a fixed 128-byte header ('fmt ', 'inst', 'smpl', 'data'), cue and
// list chunks behind the samples. Reading accepts PCM and IEEE float, also in
// a WAVE_FORMAT_EXTENSIBLE header with a PCM or float sub-format; a sample
// width other than 8, 16, 24 or 32 bits is read in its container width
// (12-bit samples as the 16-bit words that hold them). Every length and count
// read from the file is checked against the bytes that remain: a truncated
// file opens with the frames it really has.
//
// The file is the physical file's data fork; SetDataStream puts another
// stream in its place (a file in memory, for the tests and fuzz targets).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CChunkedAudioFileHeader.h"
#include "TPPArray.h"

class CXStream;

class CAudioFileWAVEHeader : public CChunkedAudioFileHeader {
public:
    static constexpr OSStatus kStatusNoRIFFChunk = 11400;
    static constexpr OSStatus kStatusNoFmtChunk = 11401; // or one too short for its fields
    static constexpr OSStatus kStatusNoDataChunk = 11402;
    static constexpr OSStatus kStatusNoInstChunk = 11403;
    static constexpr OSStatus kStatusNoSmplChunk = 11404;
    static constexpr OSStatus kStatusNoCueChunk = 11405;
    static constexpr OSStatus kStatusBadFormatTag = 11406;

    static constexpr std::uint32_t kHeaderLength = 128;
    static constexpr std::uint16_t kFormatPCM = 1;
    static constexpr std::uint16_t kFormatFloat = 3;
    static constexpr std::uint16_t kFormatExtensible = 0xFFFE;

    // One cue point as stored (24 bytes), in host order.
    struct cueChunk {
        std::uint32_t id = 0;
        std::uint32_t position = 0;
        std::uint32_t chunkID = 0;
        std::uint32_t chunkStart = 0;
        std::uint32_t blockStart = 0;
        std::uint32_t sampleOffset = 0;
    };

    CAudioFileWAVEHeader();
    ~CAudioFileWAVEHeader() override = default;

    OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) override;
    OSStatus Load() override;
    OSStatus Save() override;
    OSStatus SaveTo(CFile* inFile) override;
    OSStatus SaveAppChunk(CAppSpecificChunk* inChunk) override;
    CAppSpecificChunk* LoadAppChunk() override;
    std::uint32_t GetMyAudioFileHeaderDefLength() override { return kHeaderLength; }
    bool IsOrgAudioFileHeaderCompatible() override { return mSoundStartMarker == kHeaderLength; }
    bool IsOrgAppSpecificChunkCompatible() override;
    OSType GetAudioFileHeaderType() override { return kAudioFileHeaderTypeWAVE; }

    // The image of a new header: nothing read, 'RIFF' as the RIFF ID.
    void InitChunks();
    // The steps of Load.
    OSStatus TakeRIFFChunk();
    OSStatus TakeWAVEChunk();
    OSStatus TakeDataChunk();
    OSStatus TakeInstChunk();
    OSStatus TakeSmplChunk();
    // Reads the cue points into the header's list; 11405 without a 'cue '.
    OSStatus TakeCueChunk();
    const TPPArray<cueChunk>& GetCuePoints() const { return mCuePoints; }

    // The bodies of the 'cue ' and 'LIST' chunks parsed into a record, never
    // read past inLength. 0, or -108 for a failure inside (memory).
    static OSStatus ReadCueChunk(const std::uint8_t* inBody, std::size_t inLength, CAppSpecificChunk* ioRecord);
    static OSStatus ReadLISTChunk(const std::uint8_t* inBody, std::size_t inLength, CAppSpecificChunk* ioRecord);
    // The bodies built from a record (empty without markers and regions).
    static OSStatus WriteCueChunk(CAppSpecificChunk* inRecord, std::vector<std::uint8_t>* outBody);
    static OSStatus WriteLISTChunk(CAppSpecificChunk* inRecord, std::vector<std::uint8_t>* outBody);

    // The bytes of the cue and list chunks (headers included) last written or read.
    std::uint32_t GetExtraLength() const { return mExtraLength; }

private:
    bool IsOwnChunk(CXStream& inStream, std::int64_t inPosition, std::uint32_t inID) const override;
    std::vector<std::uint8_t> SoundLengthHeaderBytes(std::uint64_t inSoundBytes, std::uint32_t inFrames) override;

    // inChunksEnd: the end of the chunks behind the sample data that the
    // RIFF length must cover (0: only ours).
    std::vector<std::uint8_t> HeaderBytes(std::int64_t inChunksEnd) const;
    // inInPlace: the stream is the file itself, whose other chunks stay.
    OSStatus WriteHeader(CXStream& inStream, bool inInPlace);
    OSStatus DoLoad();
    OSStatus DoSaveAppChunk(CAppSpecificChunk* inChunk);
    // Reads a chunk (header and body, the body cut to what the file holds)
    // at the chunk position.
    OSStatus ReadWholeChunk(std::vector<std::uint8_t>& outChunk);

    // The header image.
    std::uint32_t mRIFFID = 0;
    std::uint16_t mFormatTag = kFormatPCM;
    std::uint16_t mChannels = 0;
    std::uint32_t mSampleRate = 0;
    std::uint32_t mByteRate = 0;
    std::uint16_t mBlockAlign = 0;
    std::uint16_t mBitsPerSample = 0;
    std::uint32_t mDataLength = 0;
    std::uint8_t mUnshiftedNote = 0;
    std::uint8_t mFineTune = 0;
    std::uint8_t mGain = 0;
    std::uint8_t mLowNote = 0;
    std::uint8_t mHighNote = 0;
    std::uint8_t mLowVelocity = 0;
    std::uint8_t mHighVelocity = 0;
    std::uint32_t mManufacturer = 0;
    std::uint32_t mProduct = 0;
    std::uint32_t mSamplePeriod = 0;
    std::uint32_t mUnityNote = 0;
    std::uint32_t mPitchFraction = 0;
    std::uint32_t mSMPTEFormat = 0;
    std::uint32_t mSMPTEOffset = 0;
    std::uint32_t mNumSampleLoops = 0;
    std::uint32_t mSamplerData = 0;
    std::uint32_t mLoopCueID = 0;
    std::uint32_t mLoopType = 0;
    std::uint32_t mLoopStart = 0;
    std::uint32_t mLoopEnd = 0;
    std::uint32_t mLoopFraction = 0;
    std::uint32_t mLoopPlayCount = 0;
    std::uint32_t mExtraLength = 0;
    TPPArray<cueChunk> mCuePoints;
};
