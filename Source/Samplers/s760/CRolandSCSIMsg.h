#pragma once
// CRolandSCSIMsg: the Roland S-760's SCSI side: its presence from the
// inquiry data, SEND and RECEIVE of a data type (1: the 56-byte parameter
// block of a sample, 0: one 9224-byte wave segment of 4608 little-endian
// words) for a sample number, and the blocks themselves.

#include <cstdint>

#include "CSCSIMessage.h"

class CRolandSCSIMsg : public CSCSIMessage {
public:
    static constexpr std::uint32_t kBlockBytes = 56;
    static constexpr std::uint32_t kSegmentWords = 4608;
    static constexpr std::uint32_t kSegmentBytes = 9224;
    static constexpr OSStatus kNotReady = -10008;

    using CSCSIMessage::CSCSIMessage;

    bool IsSamplerThere();
    OSType GetSamplerModel() const { return mModel; }
    OSStatus SMSendData(std::uint8_t* inData, std::uint32_t inLength, std::int16_t inType, std::int16_t inSample);
    OSStatus SMReceiveData(std::uint8_t* outData, std::uint32_t inLength, std::int16_t inType, std::int16_t inSample);

    // The free segments of a received parameter block.
    static std::int16_t GetRemSegments(const std::uint8_t* inBlock);
    // The 56-byte parameter block; the name is cut or padded to 16 characters.
    static std::uint32_t BuildSampleHeader(std::uint8_t* outBlock, std::uint16_t inSample, std::uint8_t inRateIndex,
                                           std::uint16_t inSegments, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                                           std::uint8_t inLoopMode, std::uint8_t inBaseNote, const char* inName16);
    // One segment: counter, total, then at most 4608 words (zero-padded).
    static std::uint32_t BuildWaveData(std::uint8_t* outSegment, std::uint16_t* ioCounter, std::uint16_t inTotal,
                                       const float* inSamples, std::uint32_t inCount);
    // The 13-byte remote-mode message (open or close) for the device.
    static std::uint32_t BuildRemoteModeMsg(std::uint8_t* outMessage, std::uint8_t inDeviceID, bool inOpen);

private:
    OSType mModel = 0;
};
