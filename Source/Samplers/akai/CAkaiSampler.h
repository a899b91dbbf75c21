#pragma once
// CAkaiSampler: Akai samplers of the S1000 family over SCSI. It recognises
// the model from the inquiry data and sends the selection of an audio file
// as one sample per channel: the 192-byte header (nibble-coded, appended
// after the samples in memory), then the data as raw little-endian 16-bit
// blocks of 8192 frames once the sampler acknowledges the header.

#include <cstdint>

#include "CSCSISampler.h"

class CAudioFile;
class CAudioSelection;
class CAkaiSCSIMsg;

class CAkaiSampler : public CSCSISampler {
public:
    static constexpr OSStatus kBadSampleNumber = 2930;
    static constexpr std::uint16_t kMaxSampleNumber = 512;
    static constexpr std::uint32_t kBlockFrames = 8192;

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

private:
    OSStatus TxSample(CAkaiSCSIMsg& ioLink, CAudioFile* inFile, std::uint32_t inStart, std::uint32_t inEnd,
                      std::uint16_t inChannel);

    OSType mModel = TypeCode("UNKN");
    std::uint16_t mVersion = 0;
};
