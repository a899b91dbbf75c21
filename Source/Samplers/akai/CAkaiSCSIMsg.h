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
    OSStatus ProgramsInMemory(std::int16_t& outCount);
    // Reads raw data until inWanted bytes have arrived (never more).
    OSStatus SMReceiveRaw(std::uint8_t* outData, std::uint32_t inWanted, std::uint32_t* outReceived);
    // inCount 16-bit words of a sample from inFirst, in host order.
    OSStatus SMGetSampleData(std::int16_t inSample, std::uint32_t inFirst, std::uint32_t inCount,
                             std::int16_t* outWords);
    // The name lists: a big-endian count in bytes 0 and 1, then 12 ASCII
    // characters a name. Empty (with a count of 0) when the list fails or
    // is empty. ListOfSampleNames2 asks for the list at once, the other two
    // ask for the count first.
    std::vector<std::uint8_t> ListOfSampleNames2(std::int16_t& outCount);
    std::vector<std::uint8_t> ListOfSampleNames(std::int16_t& outCount);
    std::vector<std::uint8_t> ListOfProgramNames(std::int16_t& outCount);
    // Effects data: direction 1 sends inD bytes of ioData, 2 asks for them.
    OSStatus SMFXData(std::uint8_t inOpcode, std::uint8_t inB, std::int16_t inA, std::int16_t inC, std::int32_t inD,
                      std::uint8_t* ioData, std::int16_t inDirection);

private:
    // Asks until reply bytes wait (their count), pausing between the
    // questions; -10200 when none came within the time-out, or the failure.
    std::int32_t WaitForReplyBytes(std::uint8_t inRaw, std::uint32_t inTimeOut, std::uint32_t inPause);
    std::vector<std::uint8_t> NameList(std::uint8_t inOpcode, std::int16_t& outCount);
};
