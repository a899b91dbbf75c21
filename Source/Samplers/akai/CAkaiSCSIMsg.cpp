/*
 * Carries Akai messages over SCSI commands and collects the answers. A typical exchange switches
 * the sampler to SCSI mode with SetSCSIMIDIMode, builds a request, passes it to SMSendData and
 * switches the mode back with (0, 0). Replies are gathered by SMDispatchReply and unpacked by
 * MIDIDispatchReply, while raw sample data comes through SMReceiveRaw; both depend on
 * WaitForReplyBytes to learn how many bytes wait. A method that has switched the mode must reach
 * the closing switch on failures too, so it carries a status along instead of returning early.
 */
#include "CAkaiSCSIMsg.h"

#include <algorithm>
#include <cstring>

#include "BigEndian.h"
#include "SgIo.h"
#include "StatusCodes.h"
#include "Ticks.h"

CAkaiSCSIMsg::CAkaiSCSIMsg(const SCSIInterface* inAddress) : CSCSIMessage(inAddress) {}

bool CAkaiSCSIMsg::SetSCSIMIDIMode(std::uint8_t inSCSI, std::uint8_t inRaw)
{
    // A switch waits for the device first, up to 600 ticks; false means it was not ready or the
    // command failed.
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
    // Callers take a negative value as a failure, so a positive status is negated. A count comes
    // from 3 bytes, at most 0xFFFFFF, and so is not negative.
    if (status != 0)
        return status < 0 ? status : -status;
    return static_cast<std::int32_t>(BigEndian::Get(count, 3));
}

std::int32_t CAkaiSCSIMsg::WaitForReplyBytes(std::uint8_t inRaw, std::uint32_t inTimeOut, std::uint32_t inPause)
{
    const std::uint32_t deadline = TickCount() + inTimeOut;
    for (;;) {
        const std::int32_t waiting = SMDataByteEnquiry(inRaw);
        if (waiting != 0)
            return waiting;
        // The signed difference holds across a wrap of the tick counter: a deadline of 0x10 seen
        // from 0xFFFFFFF8 gives -24, and the wait goes on.
        if (static_cast<std::int32_t>(TickCount() - deadline) > 0)
            return kScsiNoDevice;
        Delay(inPause);
    }
}

OSStatus CAkaiSCSIMsg::SMDispatchReply(std::uint8_t* outReply, std::uint32_t* outReplyLength)
{
    *outReplyLength = 0;
    std::uint32_t received = 0;
    do {
        // The 300 ticks apply to each piece, not to the whole reply. Past the checks below,
        // waiting is at least 1, so received - 1 in the loop condition is a valid index.
        const std::int32_t waiting = WaitForReplyBytes(0, 300, 5);
        if (waiting < 0)
            return waiting;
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
    // The message is unpacked in place, in the buffer it was read into.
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
    // The length travels in 3 bytes, high byte first: 1000 bytes go out as 00 03 E8.
    const std::uint8_t cdb[6] = {0x0C, 0, static_cast<std::uint8_t>(inLength >> 16),
                                 static_cast<std::uint8_t>(inLength >> 8), static_cast<std::uint8_t>(inLength),
                                 static_cast<std::uint8_t>(inRaw != 0 ? 0x80 : 0)};
    const OSStatus status = SendSCSICommand(const_cast<std::uint8_t*>(inData), inLength, cdb, 6, kScsiDirToDevice);
    // The command has completed before a reply is read, so callers may pass one buffer for both
    // message and reply.
    if (status != 0 || outReply == nullptr || inRaw != 0)
        return status;
    return SMDispatchReply(outReply, outReplyLength);
}

OSStatus CAkaiSCSIMsg::SMMiscData(std::uint8_t inType, std::int16_t inItem, std::uint8_t* outData)
{
    // Bytes per data type, indexed by inType; the range check must come before the table is used.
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
    // The smaller of the two sizes is copied: a long reply cannot overrun outData, and a short one
    // leaves its tail untouched. outData must hold the full size of its type, 2 bytes for type 2.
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

OSStatus CAkaiSCSIMsg::ProgramsInMemory(std::int16_t& outCount)
{
    std::uint8_t value[2] = {};
    const OSStatus status = SMMiscData(2, 8, value);
    outCount = status == 0 ? static_cast<std::int16_t>(BigEndian::Get16(value)) : 0;
    return status;
}

OSStatus CAkaiSCSIMsg::SMReceiveRaw(std::uint8_t* outData, std::uint32_t inWanted, std::uint32_t* outReceived)
{
    *outReceived = 0;
    OSStatus status = 0;
    while (*outReceived < inWanted && status == 0) {
        // The result is never 0, so n is at least 1 and each pass either advances or ends the
        // loop.
        const std::int32_t waiting = WaitForReplyBytes(1, 600, 20);
        if (waiting < 0)
            return waiting;
        // Only what was asked for is read into the caller's buffer.
        const std::uint32_t n = std::min(static_cast<std::uint32_t>(waiting), inWanted - *outReceived);
        const std::uint8_t cdb[6] = {0x0E, 0, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n), 0x80};
        status = SendSCSICommand(outData + *outReceived, n, cdb, 6, kScsiDirFromDevice);
        if (status == 0)
            *outReceived += n;
    }
    return status;
}

OSStatus CAkaiSCSIMsg::SMGetSampleData(std::int16_t inSample, std::uint32_t inFirst, std::uint32_t inCount,
                                       std::int16_t* outWords)
{
    if (outWords == nullptr)
        return kStatusNilPointer;
    if (!SetSCSIMIDIMode(1, 1))
        return kScsiNoDevice;
    std::uint8_t request[32];
    const std::uint32_t length =
        BuildSampleDataRequest(request, static_cast<std::uint16_t>(inSample), inFirst, inCount);
    // Sent as a system-exclusive message with no reply buffer: the answer is raw data, which
    // SMReceiveRaw must fetch instead of SMDispatchReply.
    OSStatus status = SMSendData(0, request, nullptr, length, nullptr);
    if (status == 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(inCount) * 2);
        std::uint32_t received = 0;
        // outWords is filled only after all the bytes have come, so a failure leaves it as it was.
        // Bytes 34 12 make the word 0x1234.
        status = SMReceiveRaw(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &received);
        // The sampler sends its words little-endian.
        for (std::uint32_t i = 0; status == 0 && i < inCount; ++i)
            outWords[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    SetSCSIMIDIMode(0, 0);
    return status;
}

std::vector<std::uint8_t> CAkaiSCSIMsg::NameList(std::uint8_t inOpcode, std::int16_t& outCount)
{
    std::vector<std::uint8_t> block(kReplyBytes);
    outCount = 0;
    if (!SetSCSIMIDIMode(1, 0))
        return {};
    std::uint8_t request[8];
    const std::uint32_t length = BuildRequest(request, 0, inOpcode, 0, 0, 0, 0);
    std::uint32_t replyLength = 0;
    const OSStatus status = SMSendData(0, request, block.data(), length, &replyLength);
    SetSCSIMIDIMode(0, 0);
    const std::int16_t count = static_cast<std::int16_t>(BigEndian::Get16(block.data()));
    if (status != 0 || count <= 0)
        return {};
    // Sized from the count: 3 names make 2 + 36 = 38 bytes.
    block.resize(2 + 12 * static_cast<std::size_t>(count));
    outCount = count;
    return block;
}

std::vector<std::uint8_t> CAkaiSCSIMsg::ListOfSampleNames2(std::int16_t& outCount)
{
    return NameList(4, outCount);
}

std::vector<std::uint8_t> CAkaiSCSIMsg::ListOfSampleNames(std::int16_t& outCount)
{
    outCount = 0;
    std::int16_t inMemory = 0;
    // The count serves as a check that the sampler answers; the number returned comes from the
    // list itself.
    if (SamplesInMemory(inMemory) != 0)
        return {};
    return NameList(4, outCount);
}

std::vector<std::uint8_t> CAkaiSCSIMsg::ListOfProgramNames(std::int16_t& outCount)
{
    outCount = 0;
    std::int16_t inMemory = 0;
    if (ProgramsInMemory(inMemory) != 0)
        return {};
    return NameList(2, outCount);
}

OSStatus CAkaiSCSIMsg::SMFXData(std::uint8_t inOpcode, std::uint8_t inB, std::int16_t inA, std::int16_t inC,
                                std::int32_t inD, std::uint8_t* ioData, std::int16_t inDirection)
{
    if (inDirection != 1 && inDirection != 2)
        return kBadRequest;
    // A command carries its data nibble-coded: twice its size and the header.
    if (inD < 0 || static_cast<std::uint32_t>(inD) > (kReplyBytes - 16) / 2 || (inD > 0 && ioData == nullptr))
        return kStatusBadArgument;
    if (!SetSCSIMIDIMode(1, 0))
        return kScsiNoDevice;
    std::vector<std::uint8_t> buffer(kReplyBytes);
    // The check above limits inD to (8192 - 16) / 2 = 4088, so the cast to 16 bits loses nothing.
    const auto d = static_cast<std::uint16_t>(inD);
    const std::uint32_t length =
        inDirection == 1
            ? BuildCommand(buffer.data(), ioData, 0, inOpcode, static_cast<std::uint16_t>(inA), inB,
                           static_cast<std::uint16_t>(inC), d)
            : BuildRequest(buffer.data(), 0, inOpcode, static_cast<std::uint16_t>(inA), inB,
                           static_cast<std::uint16_t>(inC), d);
    // A length of 0 is taken as no message to send; the status is carried on so that the mode is
    // still switched back below.
    OSStatus status = length == 0 ? kBadRequest : 0;
    std::uint32_t replyLength = 0;
    if (status == 0)
        status = SMSendData(0, buffer.data(), buffer.data(), length, &replyLength);
    // Only direction 2 writes to ioData, and at most d bytes.
    if (status == 0 && inDirection == 2)
        std::memcpy(ioData, buffer.data(), std::min<std::uint32_t>(replyLength, d));
    SetSCSIMIDIMode(0, 0);
    return status;
}
