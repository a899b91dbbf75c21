#pragma once
// CSMDIMessage: the SMDI (SCSI Musical Data Interchange) messages and their
// transport by the SCSI commands SEND (0x0A) and RECEIVE (0x08). Every
// message starts with "SMDI", a message ID and sub-ID (2 bytes each) and a
// 3-byte additional length, all big-endian. A reply is read as its 11-byte
// header, then whole; a reply longer than the caller's buffer is refused.

#include <cstdint>

#include "CSCSIMessage.h"

// Classification codes of CheckMessage.
enum ESMDICode : std::int16_t {
    kSMDINotSMDI = -1,
    kSMDIOther = 0,
    kSMDIMasterIdentify = 1,
    kSMDISlaveIdentify = 2,
    kSMDIMessageReject = 3,
    kSMDIAck = 4,
    kSMDINak = 5,
    kSMDIWait = 6,
    kSMDISendNextPacket = 7,
    kSMDIEndOfProcedure = 8,
    kSMDIAbortProcedure = 9,
    kSMDIDataPacket = 10,
    kSMDIHeaderRequest = 11,
    kSMDISampleHeader = 12,
    kSMDIName = 13,
    kSMDIDeleteSample = 14,
    kSMDIBeginTransfer = 15,
    kSMDITransferAck = 16,
    kSMDIMidiPassThrough = 17,
};

// A reply that announces more bytes than its buffer holds.
constexpr OSStatus kSMDIReplyTooLong = 10929;

class CSMDIMessage : public CSCSIMessage {
public:
    static constexpr std::uint32_t kHeaderBytes = 11;
    // 11 header bytes, 3 packet-number bytes, 16384 data bytes.
    static constexpr std::uint32_t kBufferBytes = 16398;
    static constexpr std::uint32_t kMaxPacketBytes = 16384;

    using CSCSIMessage::CSCSIMessage;

    struct SampleHeader {
        std::uint32_t sampleNumber = 0;
        std::uint8_t bits = 16;
        std::uint8_t channels = 1;
        std::uint32_t period = 0;
        std::uint32_t length = 0;
        std::uint32_t loopStart = 0;
        std::uint32_t loopEnd = 0;
        std::uint8_t loopControl = 127;
        std::uint16_t pitch = 60;
        std::uint16_t pitchFraction = 0;
        std::uint8_t nameLength = 0;
        std::uint8_t name[256] = {};
    };

    // Builders: each writes from offset 0 and answers the message length.
    static std::uint32_t BuildHeader(std::uint8_t* outMessage, std::uint16_t inID, std::uint16_t inSubID,
                                     std::uint32_t inAdditional);
    static std::uint32_t BuildMasterIdentify(std::uint8_t* outMessage);
    static std::uint32_t BuildSendNext(std::uint8_t* outMessage, std::uint32_t inPacket);
    static std::uint32_t BuildEndProc(std::uint8_t* outMessage);
    static std::uint32_t BuildAbort(std::uint8_t* outMessage);
    static std::uint32_t BuildDataPck(std::uint8_t* outMessage, std::uint32_t inPacket, const std::uint8_t* inData,
                                      std::uint32_t inLength);
    static std::uint32_t BuildHdrRqst(std::uint8_t* outMessage, std::uint32_t inSample);
    // The name field always holds 16 characters (cut or padded with spaces).
    static std::uint32_t BuildSampleHeader(std::uint8_t* outMessage, const SampleHeader& inHeader);
    static std::uint32_t BuildDeleteSample(std::uint8_t* outMessage, std::uint32_t inSample);
    static std::uint32_t BuildBeginTransfer(std::uint8_t* outMessage, std::uint32_t inSample, std::uint32_t inPacket);

    // Parsers of a message of inLength bytes.
    static std::int16_t CheckMessage(const std::uint8_t* inMessage, std::uint32_t inLength);
    static std::uint32_t GetSMDIAdditionalMsgLen(const std::uint8_t* inMessage);
    // 0, or kSMDIReplyTooLong when the header's fields pass the message's end.
    static OSStatus GetSampleHeader(const std::uint8_t* inMessage, std::uint32_t inLength, SampleHeader* outHeader);
    // 0 with the packet length of a 6-byte body, else -1 (out 0).
    static OSStatus GetDataPckLength(const std::uint8_t* inMessage, std::uint32_t* outLength);

    // SEND the message, then (with a reply buffer of inCapacity bytes) read the reply.
    OSStatus SMSendData(const std::uint8_t* inMessage, std::uint32_t inLength, std::uint8_t* outReply,
                        std::uint32_t inCapacity, std::uint32_t* outReplyLength);
    // Reads the next reply after a ready wait.
    OSStatus SMReceiveData(std::uint8_t* outReply, std::uint32_t inCapacity, std::uint32_t* outReplyLength);
    // The device is ready within inTicks and answers INQUIRY; with the
    // identify flag it also answers a master identify with a slave identify.
    bool IsSamplerThere(std::uint32_t inTicks, bool inIdentify);

private:
    OSStatus Send(const std::uint8_t* inMessage, std::uint32_t inLength);
    OSStatus Receive(std::uint8_t* outBuffer, std::uint32_t inLength);
    OSStatus ReadReply(std::uint8_t* outReply, std::uint32_t inCapacity, std::uint32_t* outReplyLength, bool inWait);
};
