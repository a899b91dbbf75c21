#pragma once
// CAudioFileSDIIHeader: reads and writes Sound Designer II files (file type
// 'Sd2f'). The data fork holds only the interleaved big-endian sample frames
// from byte 0; the format, the loop, the program's markers and regions and
// the CD information of the disc and its tracks live in resources of the
// file's resource fork (on Linux in its AppleDouble companion "._<name>"):
//
//   'STR ' 1000 "sample-size"  bytes per sample as text ("1" to "4")
//   'STR ' 1001 "sample-rate"  the integer rate followed by ".0000"
//   'STR ' 1002 "channels"     "1" or "2"
//   'sdLL' 1000 "Loops"        the loop record
//   'sdML' 1000                the markers
//   'ddRL' 1000                the regions
//   'TAid' 0, 'TAit' 1..R      the disc's catalogue code, each region's CD flags and ISRC
//
// The physical file owns one per Sound Designer II file; the file factory
// uses one (SaveTo) to write the resources of a new file. Every operation
// opens the resource fork, reads or writes it and closes it again, also
// after a failure. Everything read from a resource is checked against the
// resource's length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CAudioFileHeader.h"

class CResourceFork;

class CAudioFileSDIIHeader : public CAudioFileHeader {
public:
    // A format resource ('STR ' 1000, 1001 or 1002) is missing, or its
    // sample rate is none the program can play.
    static constexpr OSStatus kStatusSDIIResourceMissing = 11300;

    static constexpr OSType kStringType = TypeCode("STR ");
    static constexpr OSType kLoopType = TypeCode("sdLL");
    static constexpr OSType kMarkersType = TypeCode("sdML");
    static constexpr OSType kRegionsType = TypeCode("ddRL");
    static constexpr OSType kDiscInfoType = TypeCode("TAid");
    static constexpr OSType kTrackInfoType = TypeCode("TAit");
    static constexpr std::int16_t kSampleSizeID = 1000;
    static constexpr std::int16_t kSampleRateID = 1001;
    static constexpr std::int16_t kChannelsID = 1002;
    static constexpr std::int16_t kLoopID = 1000;
    static constexpr std::int16_t kMarkersID = 1000;
    static constexpr std::int16_t kRegionsID = 1000;
    static constexpr std::int16_t kDiscInfoID = 0;

    // Stored sizes.
    static constexpr std::size_t kLoopRecordSize = 24;     // 22 bytes and 2 of filler
    static constexpr std::size_t kMarkersHeadSize = 8;
    static constexpr std::size_t kMarkerRecordSize = 20;   // without the name's characters
    static constexpr std::size_t kRegionsHeadSize = 18;
    static constexpr std::size_t kRegionRecordSize = 56;
    static constexpr std::size_t kRegionNameLength = 31;
    static constexpr std::size_t kDiscInfoSize = 16;
    static constexpr std::size_t kTrackInfoSize = 16;
    static constexpr std::uint16_t kLoopModeForward = 117;
    static constexpr std::uint16_t kLoopModeAlternate = 118;

    // The loop record ('sdLL').
    struct LoopRecord {
        std::uint16_t field0 = 1;
        std::uint16_t field1 = 1;
        std::uint16_t field2 = 9;
        std::int16_t numberOfLoops = 1;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        std::uint16_t field16 = 1;
        std::uint16_t mode = kLoopModeForward;
        std::uint16_t field20 = 0;
    };

    CAudioFileSDIIHeader() = default;
    ~CAudioFileSDIIHeader() override = default;

    OSStatus InitializeAudioFilePrms(CAudioFilePrms* inPrms) override;
    OSStatus Load() override;
    OSStatus Save() override;
    OSStatus SaveTo(CFile* inFile) override;
    OSStatus SaveAppChunk(CAppSpecificChunk* inChunk) override;
    CAppSpecificChunk* LoadAppChunk() override;
    std::uint32_t GetMyAudioFileHeaderDefLength() override { return 0; }
    bool IsOrgAudioFileHeaderCompatible() override { return true; }
    bool IsOrgAppSpecificChunkCompatible() override { return true; }
    bool IsSaveSupported() override { return true; }
    OSType GetAudioFileHeaderType() override { return kAudioFileHeaderTypeSDII; }
    // The resources of this file's fork that the program does not write
    // itself go into the destination's fork (where it has none of the same
    // type and ID), with their names and attributes.
    OSStatus CopyForeignChunksTo(CAudioFileHeader& ioDestination, bool& outCopied) override;

    // The steps of Load: the format resources into the parameters, then the
    // sound start marker (0: the samples start the data fork).
    virtual OSStatus TakeSDIIResources();
    virtual OSStatus TakeSDIISoundData();
    // 'TAid' and 'TAit' from and into the record.
    virtual OSStatus SaveAdaptecCDInfo(CAppSpecificChunk* inChunk);
    virtual OSStatus LoadAdaptecCDInfo(CAppSpecificChunk* inChunk);

    // Build the 'sdML' and 'ddRL' bodies of a record in the header's buffers.
    // 'nilP' (16-bit) without a record; 'asrt' (16-bit) for more markers
    // than the resource's signed 16-bit count holds.
    OSStatus FillMarkersDataChunk(CAppSpecificChunk* inChunk);
    OSStatus FillRegionsDataChunk(CAppSpecificChunk* inChunk);
    const std::vector<std::uint8_t>& GetMarkersBody() const { return mMarkersBody; }
    const std::vector<std::uint8_t>& GetRegionsBody() const { return mRegionsBody; }
    // Parse an 'sdML' or 'ddRL' body into the record, never past inLength:
    // 0; -39 when the marker count or a name asks for more bytes than the
    // body holds, or the regions' head is cut short; 2397 for a marker name
    // longer than 255 characters; -108 without memory. The record then keeps
    // the entries read before the failure.
    static OSStatus ReadMarkersDataChunk(const void* inBody, unsigned long inLength, CAppSpecificChunk* ioRecord);
    static OSStatus ReadRegionsDataChunk(const void* inBody, unsigned long inLength, CAppSpecificChunk* ioRecord);

    // The texts and the loop record that Save writes.
    const std::string& GetSampleSizeText() const { return mSampleSizeText; }
    const std::string& GetSampleRateText() const { return mSampleRateText; }
    const std::string& GetChannelsText() const { return mChannelsText; }
    const LoopRecord& GetLoopRecord() const { return mLoop; }

    // The disk file whose resource fork (and data fork length) the header
    // uses in place of the physical file's (none: the physical file's). Not
    // owned.
    void SetDiskFile(CFile* inFile) { mDiskFile = inFile; }

private:
    CFile* DiskFile() const;
    OSStatus WriteFormatResources(CFile* inFile);
    OSStatus ReadFormatResources(const CResourceFork& inFork);
    OSStatus WriteApplicationResources(CFile* inFile, CAppSpecificChunk* inChunk);
    OSStatus ReadApplicationResources(const CResourceFork& inFork, CAppSpecificChunk* ioRecord);

    std::string mSampleSizeText = "2";
    std::string mSampleRateText = "44100.0000";
    std::string mChannelsText = "1";
    LoopRecord mLoop;
    std::vector<std::uint8_t> mMarkersBody;
    std::vector<std::uint8_t> mRegionsBody;
    CFile* mDiskFile = nullptr;
};
