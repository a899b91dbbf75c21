#pragma once
// CAkaiSampler: Akai samplers of the S1000 family over SCSI. It recognises
// the model from the inquiry data and sends the selection of an audio file
// as one sample per channel: the 192-byte header (nibble-coded, appended
// after the samples in memory), then the data as raw little-endian 16-bit
// blocks of 8192 frames once the sampler acknowledges the header. It lists
// the names of the samples and programs in memory, reads a sample's
// parameters and receives a sample: the header first, then the data in
// blocks of 16384 words; the whole sample then replaces the file's audio as
// one edit, so a failed or cancelled receive leaves the file as it was.

#include <cstdint>
#include <vector>

#include "CSCSISampler.h"

class CAudioFile;
class CAudioFilePrms;
class CAudioLoop;
class CAudioSelection;
class CAkaiSCSIMsg;

class CAkaiSampler : public CSCSISampler {
public:
    static constexpr OSStatus kBadSampleNumber = 2930;
    static constexpr std::uint16_t kMaxSampleNumber = 512;
    static constexpr std::uint32_t kBlockFrames = 8192;
    static constexpr std::uint32_t kReceiveBlockWords = 16384;
    static constexpr std::uint32_t kNameSlots = 512;

    explicit CAkaiSampler(const SCSIInterface* inAddress);

    bool IsSamplerThere() override;
    using CSCSISampler::IsSamplerThere;
    OSType GetModel() const { return mModel; }
    std::uint16_t GetVersion() const { return mVersion; }
    // The model's 7-character name as a length-byte string; -10200 when absent.
    OSStatus GetDescriptor(unsigned char* outText);
    OSStatus SamplesInMemory(std::int16_t& outCount);
    OSStatus DeleteSample(std::uint8_t inChannel, std::int16_t inSampleNumber);
    OSStatus ScsiTx(CAudioFile* inFile, CAudioSelection* inRange, std::uint16_t inSampleNumber,
                    const unsigned char* inName);
    OSStatus ProgramsInMemory(std::int16_t& outCount);
    // The names block (big-endian count, then 12 characters a name); empty
    // with a count of 0 when the sampler is absent or the list fails.
    std::vector<std::uint8_t> ListOfSampleNames(std::int16_t& outCount);
    // 512 slots of 16 bytes, each a length-byte string of 12 characters
    // (empty past the names in memory).
    OSStatus ListOfSampleNames(unsigned char (*outNames)[16], unsigned long* outCount);
    // The number of programs in memory (no list is passed on).
    void ListOfProgramNames(std::int16_t& outCount);
    OSStatus GetSampleData(std::int16_t inSampleNumber, std::uint32_t inFirst, std::uint32_t inCount,
                           std::int16_t* outWords);
    // The 192-byte header of a sample, unpacked (numbers big-endian, name ASCII).
    OSStatus GetASampleHeader(std::uint8_t* outReply, std::int16_t inSampleNumber, bool inSwitchMode);
    OSStatus GetSamplePrms(std::uint16_t inSampleNumber, CAudioFilePrms* outPrms, unsigned char* outName);
    // From an unpacked header: one channel, rate, frames, base note, loop;
    // the name as a length-byte string of 12.
    static OSStatus SampleHdr2AudioFilePrms(const std::uint8_t* inHeader, CAudioFilePrms* outPrms,
                                            unsigned char* outName);
    OSStatus ScsiRx(CAudioFile* inFile, std::uint16_t inSampleNumber);

private:
    OSStatus RxSample(std::uint32_t inSampleNumber, std::uint32_t inFrames, std::vector<float>& outSamples);
    OSStatus TxSample(CAkaiSCSIMsg& ioLink, CAudioFile* inFile, std::uint32_t inStart, std::uint32_t inEnd,
                      std::uint16_t inChannel);

    OSType mModel = TypeCode("UNKN");
    std::uint16_t mVersion = 0;
};
