#include "CAkaiSCSIMsg.h"

#include <cstring>

#include "BigEndian.h"
#include "SgIo.h"
#include "StatusCodes.h"
#include "Ticks.h"

CAkaiSCSIMsg::CAkaiSCSIMsg(const SCSIInterface* inAddress) : CSCSIMessage(inAddress) {}

bool CAkaiSCSIMsg::SetSCSIMIDIMode(std::uint8_t inSCSI, std::uint8_t inRaw)
{
    if (SMWaitUntilReady(600) == 0)
        return false;
    const std::uint8_t cdb[6] = {0x09, 0, static_cast<std::uint8_t>(inSCSI != 0), static_cast<std::uint8_t>(inRaw != 0),
                                 0, 0};
    return SendSCSICommand(nullptr, 0, cdb, 6, kScsiDirNone) == 0;
}

std::int32_t CAkaiSCSIMsg::SMDataByteEnquiry(std::uint8_t inRaw)
{
    const std::uint8_t cdb[6] = {0x0D, 0, 0, 0, 0, static_cast<std::uint8_t>(inRaw != 0 ? 0x80 : 0)};
    std::uint8_t count[3] = {};
    const OSStatus status = SendSCSICommand(count, 3, cdb, 6, kScsiDirFromDevice);
    if (status != 0)
        return status < 0 ? status : -status;
    return static_cast<std::int32_t>(BigEndian::Get(count, 3));
}

OSStatus CAkaiSCSIMsg::SMDispatchReply(std::uint8_t* outReply, std::uint32_t* outReplyLength)
{
    *outReplyLength = 0;
    std::uint32_t received = 0;
    do {
        const std::uint32_t deadline = TickCount() + 300;
        std::int32_t waiting = 0;
        for (;;) {
            waiting = SMDataByteEnquiry(0);
            if (waiting < 0)
                return waiting;
            if (waiting > 0)
                break;
            if (static_cast<std::int32_t>(TickCount() - deadline) > 0)
                return kScsiNoDevice;
            Delay(5);
        }
        // The reply must fit its buffer.
        if (static_cast<std::uint32_t>(waiting) > kReplyBytes - received)
            return kStatusBadArgument;
        const std::uint32_t n = static_cast<std::uint32_t>(waiting);
        const std::uint8_t cdb[6] = {0x0E, 0, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n), 0};
        const OSStatus status = SendSCSICommand(outReply + received, n, cdb, 6, kScsiDirFromDevice);
        if (status != 0)
            return status;
        received += n;
    } while (outReply[received - 1] != 0xF7);
    return MIDIDispatchReply(outReply, received, outReplyLength);
}

OSStatus CAkaiSCSIMsg::SMSendData(std::uint8_t inRaw, const std::uint8_t* inData, std::uint8_t* outReply,
                                  std::uint32_t inLength, std::uint32_t* outReplyLength)
{
    std::uint32_t ignored = 0;
    if (outReplyLength == nullptr)
        outReplyLength = &ignored;
    *outReplyLength = 0;
    if (SMWaitUntilReady(600) == 0)
        return kNotReady;
    const std::uint8_t cdb[6] = {0x0C, 0, static_cast<std::uint8_t>(inLength >> 16),
                                 static_cast<std::uint8_t>(inLength >> 8), static_cast<std::uint8_t>(inLength),
                                 static_cast<std::uint8_t>(inRaw != 0 ? 0x80 : 0)};
    const OSStatus status = SendSCSICommand(const_cast<std::uint8_t*>(inData), inLength, cdb, 6, kScsiDirToDevice);
    if (status != 0 || outReply == nullptr || inRaw != 0)
        return status;
    return SMDispatchReply(outReply, outReplyLength);
}

OSStatus CAkaiSCSIMsg::SMMiscData(std::uint8_t inType, std::int16_t inItem, std::uint8_t* outData)
{
    static constexpr std::uint8_t kSizes[8] = {0, 1, 2, 4, 5, 6, 12, 16};
    if (inType > 7)
        return kBadRequest;
    if (!SetSCSIMIDIMode(1, 0))
        return kScsiNoDevice;
    std::vector<std::uint8_t> buffer(kReplyBytes);
    const std::uint32_t length = BuildRequest(buffer.data(), 0, 51, static_cast<std::uint16_t>(inItem), inType, 0,
                                              kSizes[inType]);
    std::uint32_t replyLength = 0;
    OSStatus status = SMSendData(0, buffer.data(), buffer.data(), length, &replyLength);
    if (status == 0)
        std::memcpy(outData, buffer.data(), std::min<std::uint32_t>(replyLength, kSizes[inType]));
    SetSCSIMIDIMode(0, 0);
    return status;
}

OSStatus CAkaiSCSIMsg::SamplesInMemory(std::int16_t& outCount)
{
    std::uint8_t value[2] = {};
    const OSStatus status = SMMiscData(2, 9, value);
    outCount = status == 0 ? static_cast<std::int16_t>(BigEndian::Get16(value)) : 0;
    return status;
}
