#pragma once
// CAkaiSCSIMsg: the Akai protocol over SCSI: SCSI/MIDI mode (0x09), send
// data (0x0C), data byte enquiry (0x0D) and receive data (0x0E), each with
// the raw-data flag (0x80) or in system-exclusive mode. A reply is read in
// the pieces the enquiry announces until its F7, never past its buffer.

#include <cstdint>
#include <vector>

#include "CMidiAkaiMsg.h"
#include "CSCSIMessage.h"

class CAkaiSCSIMsg : public CSCSIMessage, public CMidiAkaiMsg {
public:
    static constexpr OSStatus kNotReady = -10008;
    static constexpr OSStatus kBadRequest = -10100;
    // A reply longer than this is refused.
    static constexpr std::uint32_t kReplyBytes = 8192;

    explicit CAkaiSCSIMsg(const SCSIInterface* inAddress);

    bool SetSCSIMIDIMode(std::uint8_t inSCSI, std::uint8_t inRaw);
    // Sends the message; with a reply buffer (in system-exclusive mode) reads
    // and unpacks the reply.
    OSStatus SMSendData(std::uint8_t inRaw, const std::uint8_t* inData, std::uint8_t* outReply, std::uint32_t inLength,
                        std::uint32_t* outReplyLength);
    // Reads and unpacks the next system-exclusive reply into outReply (kReplyBytes).
    OSStatus SMDispatchReply(std::uint8_t* outReply, std::uint32_t* outReplyLength);
    // The waiting reply bytes, or a failure status (negative).
    std::int32_t SMDataByteEnquiry(std::uint8_t inRaw);
    // A misc value (data type 2: 16 bits) received.
    OSStatus SMMiscData(std::uint8_t inType, std::int16_t inItem, std::uint8_t* outData);
    OSStatus SamplesInMemory(std::int16_t& outCount);
};
