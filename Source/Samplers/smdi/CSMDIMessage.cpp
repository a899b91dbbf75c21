/*
 * Lays out SMDI messages in caller-owned byte buffers, decodes the ones that come back, and moves
 * both over SCSI. The builders and parsers are static and keep no state; only the transport needs
 * an object. A round trip runs from a builder through SMSendData and ReadReply to CheckMessage,
 * whose code tells the caller which parser fits the reply. The body parsers do not look at the
 * message ID themselves, so classification has to come first.
 */
#include "CSMDIMessage.h"

#include <cstring>

#include "BigEndian.h"
#include "SgIo.h"
#include "StatusCodes.h"

// inAdditional counts only the bytes after the 11 written here, so a message with a 3-byte body
// announces 3 and is 14 bytes long.
std::uint32_t CSMDIMessage::BuildHeader(std::uint8_t* outMessage, std::uint16_t inID, std::uint16_t inSubID,
                                        std::uint32_t inAdditional)
{
    std::memcpy(outMessage, "SMDI", 4);
    BigEndian::Put(outMessage + 4, inID, 2);
    BigEndian::Put(outMessage + 6, inSubID, 2);
    BigEndian::Put(outMessage + 8, inAdditional, 3);
    return kHeaderBytes;
}

std::uint32_t CSMDIMessage::BuildMasterIdentify(std::uint8_t* outMessage)
{
    return BuildHeader(outMessage, 0x0001, 0, 0);
}

std::uint32_t CSMDIMessage::BuildSendNext(std::uint8_t* outMessage, std::uint32_t inPacket)
{
    BuildHeader(outMessage, 0x0103, 0, 3);
    BigEndian::Put(outMessage + 11, inPacket, 3);
    return 14;
}

std::uint32_t CSMDIMessage::BuildEndProc(std::uint8_t* outMessage)
{
    return BuildHeader(outMessage, 0x0104, 0, 0);
}

std::uint32_t CSMDIMessage::BuildAbort(std::uint8_t* outMessage)
{
    return BuildHeader(outMessage, 0x0105, 0, 0);
}

// outMessage needs room for 14 + inLength bytes. The data may already sit at offset 14, as
// TxSample arranges, because the header and packet number only touch offsets 0 to 13.
std::uint32_t CSMDIMessage::BuildDataPck(std::uint8_t* outMessage, std::uint32_t inPacket, const std::uint8_t* inData,
                                         std::uint32_t inLength)
{
    BuildHeader(outMessage, 0x0110, 0, inLength + 3);
    BigEndian::Put(outMessage + 11, inPacket, 3);
    // An empty packet never reads inData. memmove is used since the source may overlap the
    // destination inside the same buffer.
    if (inLength > 0 && inData != outMessage + 14)
        std::memmove(outMessage + 14, inData, inLength);
    return 14 + inLength;
}

std::uint32_t CSMDIMessage::BuildHdrRqst(std::uint8_t* outMessage, std::uint32_t inSample)
{
    BuildHeader(outMessage, 0x0120, 0, 3);
    BigEndian::Put(outMessage + 11, inSample, 3);
    return 14;
}

std::uint32_t CSMDIMessage::BuildSampleHeader(std::uint8_t* outMessage, const SampleHeader& inHeader)
{
    // 26 is the fixed part of the body, offsets 11 to 36. With the 16-character name ScsiTx sets,
    // the body is 42 bytes and the message 11 + 42 = 53, the value returned.
    BuildHeader(outMessage, 0x0121, 0, static_cast<std::uint32_t>(inHeader.nameLength) + 26);
    BigEndian::Put(outMessage + 11, inHeader.sampleNumber, 3);
    outMessage[14] = inHeader.bits;
    outMessage[15] = inHeader.channels;
    BigEndian::Put(outMessage + 16, inHeader.period, 3);
    BigEndian::Put(outMessage + 19, inHeader.length, 4);
    BigEndian::Put(outMessage + 23, inHeader.loopStart, 4);
    BigEndian::Put(outMessage + 27, inHeader.loopEnd, 4);
    outMessage[31] = inHeader.loopControl;
    BigEndian::Put(outMessage + 32, inHeader.pitch, 2);
    BigEndian::Put(outMessage + 34, inHeader.pitchFraction, 2);
    outMessage[36] = inHeader.nameLength;
    for (int i = 0; i < 16; ++i)
        outMessage[37 + i] = i < inHeader.nameLength ? inHeader.name[i] : ' ';
    return 53;
}

std::uint32_t CSMDIMessage::BuildDeleteSample(std::uint8_t* outMessage, std::uint32_t inSample)
{
    BuildHeader(outMessage, 0x0124, 0, 3);
    BigEndian::Put(outMessage + 11, inSample, 3);
    return 14;
}

std::uint32_t CSMDIMessage::BuildBeginTransfer(std::uint8_t* outMessage, std::uint32_t inSample,
                                               std::uint32_t inPacket)
{
    BuildHeader(outMessage, 0x0122, 0, 6);
    BigEndian::Put(outMessage + 11, inSample, 3);
    BigEndian::Put(outMessage + 14, inPacket, 3);
    return 17;
}

std::int16_t CSMDIMessage::CheckMessage(const std::uint8_t* inMessage, std::uint32_t inLength)
{
    // The length test stands before the compare and the ID reads, which rely on 11 bytes being
    // present. An empty reply is therefore reported as not SMDI.
    if (inMessage == nullptr || inLength < kHeaderBytes || std::memcmp(inMessage, "SMDI", 4) != 0)
        return kSMDINotSMDI;
    const std::uint16_t id = BigEndian::Get16(inMessage + 4);
    const std::uint16_t sub = BigEndian::Get16(inMessage + 6);
    // Two IDs need the sub-ID as well: 0x0001 is the master's identify with sub-ID 0 and the
    // slave's otherwise, and 0x0122 begins a transfer with sub-ID 0 and acknowledges one
    // otherwise.
    switch (id) {
    case 0x0001: return sub == 0 ? kSMDIMasterIdentify : kSMDISlaveIdentify;
    case 0x0002: return kSMDIMessageReject;
    case 0x0100: return kSMDIAck;
    case 0x0101: return kSMDINak;
    case 0x0102: return kSMDIWait;
    case 0x0103: return kSMDISendNextPacket;
    case 0x0104: return kSMDIEndOfProcedure;
    case 0x0105: return kSMDIAbortProcedure;
    case 0x0110: return kSMDIDataPacket;
    case 0x0120: return kSMDIHeaderRequest;
    case 0x0121: return kSMDISampleHeader;
    case 0x0123: return kSMDIName;
    case 0x0124: return kSMDIDeleteSample;
    case 0x0122: return sub == 0 ? kSMDIBeginTransfer : kSMDITransferAck;
    case 0x0200: return kSMDIMidiPassThrough;
    default: return kSMDIOther;
    }
}

std::uint32_t CSMDIMessage::GetSMDIAdditionalMsgLen(const std::uint8_t* inMessage)
{
    return static_cast<std::uint32_t>(BigEndian::Get(inMessage + 8, 3));
}

OSStatus CSMDIMessage::GetSampleHeader(const std::uint8_t* inMessage, std::uint32_t inLength, SampleHeader* outHeader)
{
    if (inMessage == nullptr || outHeader == nullptr || inLength < 37)
        return kSMDIReplyTooLong;
    const std::uint8_t nameLength = inMessage[36];
    // The name's length comes from the message, so its end is tested before the copy: 16
    // characters need 37 + 16 = 53 bytes. The largest value, 255, still fits the 256-byte name
    // field.
    if (37u + nameLength > inLength)
        return kSMDIReplyTooLong;
    outHeader->sampleNumber = static_cast<std::uint32_t>(BigEndian::Get(inMessage + 11, 3));
    outHeader->bits = inMessage[14];
    outHeader->channels = inMessage[15];
    outHeader->period = static_cast<std::uint32_t>(BigEndian::Get(inMessage + 16, 3));
    outHeader->length = BigEndian::Get32(inMessage + 19);
    outHeader->loopStart = BigEndian::Get32(inMessage + 23);
    outHeader->loopEnd = BigEndian::Get32(inMessage + 27);
    outHeader->loopControl = inMessage[31];
    outHeader->pitch = BigEndian::Get16(inMessage + 32);
    outHeader->pitchFraction = BigEndian::Get16(inMessage + 34);
    outHeader->nameLength = nameLength;
    std::memcpy(outHeader->name, inMessage + 37, nameLength);
    return 0;
}

// The body has the layout BuildBeginTransfer writes, so the packet length follows the 3-byte
// sample number at offset 14. Another body size is refused before that offset is read.
OSStatus CSMDIMessage::GetDataPckLength(const std::uint8_t* inMessage, std::uint32_t* outLength)
{
    *outLength = 0;
    if (GetSMDIAdditionalMsgLen(inMessage) != 6)
        return -1;
    *outLength = static_cast<std::uint32_t>(BigEndian::Get(inMessage + 14, 3));
    return 0;
}

OSStatus CSMDIMessage::Send(const std::uint8_t* inMessage, std::uint32_t inLength)
{
    // The transfer length goes into bytes 2 to 4 of the command, high byte first: a full
    // 16398-byte message (0x400E) gives 00 40 0E.
    const std::uint8_t cdb[6] = {0x0A, 0, static_cast<std::uint8_t>(inLength >> 16),
                                 static_cast<std::uint8_t>(inLength >> 8), static_cast<std::uint8_t>(inLength), 0};
    return SendSCSICommand(const_cast<std::uint8_t*>(inMessage), inLength, cdb, 6, kScsiDirToDevice);
}

OSStatus CSMDIMessage::Receive(std::uint8_t* outBuffer, std::uint32_t inLength)
{
    const std::uint8_t cdb[6] = {0x08, 0, static_cast<std::uint8_t>(inLength >> 16),
                                 static_cast<std::uint8_t>(inLength >> 8), static_cast<std::uint8_t>(inLength), 0};
    return SendSCSICommand(outBuffer, inLength, cdb, 6, kScsiDirFromDevice);
}

// Reads in two steps because the size is known only from the header. *outReplyLength tells how
// much is valid: 0 if the header failed, 11 if only the header arrived, else the whole message.
OSStatus CSMDIMessage::ReadReply(std::uint8_t* outReply, std::uint32_t inCapacity, std::uint32_t* outReplyLength,
                                 bool inWait)
{
    *outReplyLength = 0;
    if (inCapacity < kHeaderBytes)
        return kStatusBadArgument;
    if (inWait && SMWaitUntilReady(600) == 0)
        return mLastError;
    OSStatus status = Receive(outReply, kHeaderBytes);
    if (status != 0)
        return status;
    *outReplyLength = kHeaderBytes;
    std::uint32_t more = GetSMDIAdditionalMsgLen(outReply);
    // A send-next reply that announces 4 more bytes is read as if it said 3, the size of its
    // packet number, so 14 bytes are requested and not 15.
    if (BigEndian::Get16(outReply + 4) == 0x0103 && more == 4)
        more = 3;
    if (more == 0)
        return 0;
    // The reply must fit the buffer it fills.
    if (more > inCapacity - kHeaderBytes)
        return kSMDIReplyTooLong;
    if (inWait && SMWaitUntilReady(600) == 0)
        return mLastError;
    // This asks for the message from its start again, not for the remainder: it lands at offset 0
    // over the header already read, so the length includes those 11 bytes.
    status = Receive(outReply, more + kHeaderBytes);
    if (status == 0)
        *outReplyLength = more + kHeaderBytes;
    return status;
}

OSStatus CSMDIMessage::SMSendData(const std::uint8_t* inMessage, std::uint32_t inLength, std::uint8_t* outReply,
                                  std::uint32_t inCapacity, std::uint32_t* outReplyLength)
{
    std::uint32_t ignored = 0;
    if (outReplyLength == nullptr)
        outReplyLength = &ignored;
    *outReplyLength = 0;
    OSStatus status = Send(inMessage, inLength);
    // A short transfer is tried once more; the second result stands.
    if (status == kScsiShortTransfer)
        status = Send(inMessage, inLength);
    // Without a reply buffer the call ends after the send, which is how the transfer loops send an
    // abort.
    if (status != 0 || outReply == nullptr)
        return status;
    return ReadReply(outReply, inCapacity, outReplyLength, false);
}

OSStatus CSMDIMessage::SMReceiveData(std::uint8_t* outReply, std::uint32_t inCapacity, std::uint32_t* outReplyLength)
{
    return ReadReply(outReply, inCapacity, outReplyLength, true);
}

bool CSMDIMessage::IsSamplerThere(std::uint32_t inTicks, bool inIdentify)
{
    if (SMWaitUntilReady(inTicks) == 0)
        return false;
    std::uint8_t inquiry[36] = {};
    if (Inquiry(36, inquiry) != 0)
        return false;
    if (!inIdentify)
        return true;
    std::uint8_t message[kHeaderBytes];
    std::uint8_t reply[64];
    std::uint32_t replyLength = 0;
    if (SMSendData(message, BuildMasterIdentify(message), reply, sizeof(reply), &replyLength) != 0)
        return false;
    // A reply other than a slave identify, even a valid SMDI one, counts as no sampler.
    return CheckMessage(reply, replyLength) == kSMDISlaveIdentify;
}
