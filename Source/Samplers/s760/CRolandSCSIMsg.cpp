/*
 * Talks to the sampler with six-byte SCSI commands and lays out the blocks that travel in them.
 * Both transfer methods wait for the unit, then name a data type and a sample number; the payload
 * comes from the static builders or goes to the caller for decoding. The builders write into
 * buffers the caller owns and return the byte count. Only the model found by the presence check is
 * kept between calls.
 */
#include "CRolandSCSIMsg.h"

#include <cstring>

#include "SampleWords.h"
#include "SgIo.h"

namespace {

// Writes the lowest byte first and drops what does not fit in inCount bytes: 0x1234 in two bytes
// is 34 12.
void PutLE(std::uint8_t* outBytes, std::uint32_t inValue, int inCount)
{
    for (int i = 0; i < inCount; ++i)
        outBytes[i] = static_cast<std::uint8_t>(inValue >> (8 * i));
}

} // namespace

// Compares the vendor field at byte 8 of the inquiry data and the product field at byte 16. A
// Roland unit with another product name still counts as there, with model UNKN; on false the
// stored model is left as it was.
bool CRolandSCSIMsg::IsSamplerThere()
{
    if (TestUnitReady() != 0)
        return false;
    std::uint8_t inquiry[36] = {};
    if (Inquiry(36, inquiry) != 0 || std::memcmp(inquiry + 8, "Roland", 6) != 0)
        return false;
    mModel = std::memcmp(inquiry + 16, "S-760", 5) == 0 ? TypeCode("S760") : TypeCode("UNKN");
    return true;
}

OSStatus CRolandSCSIMsg::SMSendData(std::uint8_t* inData, std::uint32_t inLength, std::int16_t inType,
                                    std::int16_t inSample)
{
    if (SMWaitUntilReady(600) == 0)
        return kNotReady;
    // The sample number goes high byte first: 300 becomes 01 2C. The command holds no byte count,
    // so inLength has to match the data type.
    const std::uint8_t cdb[6] = {0x0A, static_cast<std::uint8_t>(inType), static_cast<std::uint8_t>(inSample >> 8),
                                 static_cast<std::uint8_t>(inSample), 0x01, 0x00};
    return SendSCSICommand(inData, inLength, cdb, 6, kScsiDirToDevice);
}

OSStatus CRolandSCSIMsg::SMReceiveData(std::uint8_t* outData, std::uint32_t inLength, std::int16_t inType,
                                       std::int16_t inSample)
{
    if (SMWaitUntilReady(600) == 0)
        return kNotReady;
    const std::uint8_t cdb[6] = {0x08, static_cast<std::uint8_t>(inType), static_cast<std::uint8_t>(inSample >> 8),
                                 static_cast<std::uint8_t>(inSample), 0x01, 0x00};
    return SendSCSICommand(outData, inLength, cdb, 6, kScsiDirFromDevice);
}

// High byte first, unlike the little-endian fields of the same block: 01 20 means 288.
std::int16_t CRolandSCSIMsg::GetRemSegments(const std::uint8_t* inBlock)
{
    return static_cast<std::int16_t>((inBlock[4] << 8) | inBlock[5]);
}

std::uint32_t CRolandSCSIMsg::BuildSampleHeader(std::uint8_t* outBlock, std::uint16_t inSample, std::uint8_t inRateIndex,
                                                std::uint16_t inSegments, std::uint32_t inLoopStart,
                                                std::uint32_t inLoopEnd, std::uint8_t inLoopMode,
                                                std::uint8_t inBaseNote, const char* inName16)
{
    // Clears the fields not set below; ScsiTx hands in the block it has just received.
    std::memset(outBlock, 0, kBlockBytes);
    SetBytes(inSample, outBlock, 2);
    SetBytes(0x0030, outBlock + 6, 2);
    // Copies 16 bytes as they are, so the caller has to pad a shorter name.
    std::memcpy(outBlock + 8, inName16, 16);
    // Points carry eight fraction bits: 1000 is stored as 256000, bytes 00 E8 03 00. They must
    // stay below 2^24 or the product wraps.
    PutLE(outBlock + 28, inLoopStart * 256u, 4);
    PutLE(outBlock + 32, inLoopEnd * 256u, 4);
    PutLE(outBlock + 36, (inLoopEnd + 10) * 256u, 4);
    PutLE(outBlock + 40, (inLoopEnd + 14) * 256u, 4);
    outBlock[44] = inLoopMode;
    PutLE(outBlock + 50, inSegments, 2);
    outBlock[52] = inRateIndex;
    outBlock[53] = inBaseNote;
    return kBlockBytes;
}

std::uint32_t CRolandSCSIMsg::BuildWaveData(std::uint8_t* outSegment, std::uint16_t* ioCounter, std::uint16_t inTotal,
                                            const float* inSamples, std::uint32_t inCount)
{
    std::memset(outSegment, 0, kSegmentBytes);
    // The counter is written before it is raised, so the first segment is number 0 and the caller
    // is left with the number of segments built.
    SetBytes(*ioCounter, outSegment, 2);
    SetBytes(inTotal, outSegment + 2, 2);
    SetBytes(0x2400, outSegment + 6, 2);
    const std::uint32_t count = inCount < kSegmentWords ? inCount : kSegmentWords;
    for (std::uint32_t i = 0; i < count; ++i)
        PutLE(outSegment + 8 + 2 * i, static_cast<std::uint16_t>(SampleWords::FromFloat(inSamples[i])), 2);
    ++*ioCounter;
    return kSegmentBytes;
}

std::uint32_t CRolandSCSIMsg::BuildRemoteModeMsg(std::uint8_t* outMessage, std::uint8_t inDeviceID, bool inOpen)
{
    const std::uint8_t body[] = {0x01, 0x00, 0x00, 0x08, 0x00, static_cast<std::uint8_t>(inOpen ? 1 : 0)};
    outMessage[0] = 0xF0;
    outMessage[1] = 0x41;
    outMessage[2] = static_cast<std::uint8_t>(inDeviceID & 0x7F);
    outMessage[3] = 0x34;
    outMessage[4] = 0x12;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < sizeof(body); ++i) {
        outMessage[5 + i] = body[i];
        sum += body[i];
    }
    // Makes body plus checksum a multiple of 128. Open sums to 10 and gives 0x76, close sums to 9
    // and gives 0x77.
    outMessage[11] = static_cast<std::uint8_t>((0u - sum) & 0x7F);
    outMessage[12] = 0xF7;
    return 13;
}
