#pragma once
// CMidiAkaiMsg: the system-exclusive protocol of the Akai S1000 family, as
// it also travels over SCSI. Messages are F0 47 cc op 48 ... F7; words are
// 14-bit values sent low 7 bits first; data blocks are nibble-coded (low
// nibble first); numbers inside the sampler's data blocks are little-endian
// and names use the sampler's 41-character alphabet.

#include <cstdint>

#include "MacTypes.h"

class CMidiAkaiMsg {
public:
    static constexpr std::uint32_t kSampleHeaderBytes = 192;
    // A reply of a kind not handled here: its opcode is kept.
    static constexpr OSStatus kUnhandledReply = -20000;

    // Header F0 47 cc op 48: answers 5.
    static std::uint32_t BuildHeader(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode);
    // Requests: 0 for an opcode not built here.
    static std::uint32_t BuildRequest(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode,
                                      std::uint16_t inA, std::uint8_t inB, std::uint16_t inC, std::uint16_t inD);
    // Commands, with inD data bytes nibble-coded where the opcode carries data: 0 for an opcode not built here.
    static std::uint32_t BuildCommand(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint8_t inChannel,
                                      std::uint8_t inOpcode, std::uint16_t inA, std::uint8_t inB, std::uint16_t inC,
                                      std::uint16_t inD);
    // The 192-byte sample header block (little-endian numbers).
    static void BuildSampleHeader(std::uint8_t* outBlock, std::uint32_t inLength, std::uint32_t inStart,
                                  std::uint32_t inEnd, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                                  std::uint32_t inRate, std::uint8_t inPitch, const char* inName12);
    // 12 characters to the sampler's codes (letters upper-cased, others a space).
    static void ConvertASCIIName(const char* inName12, std::uint8_t* outCodes);
    static std::uint32_t SetWord(std::uint8_t* outBuffer, std::uint32_t inPosition, std::uint16_t inValue);
    static std::uint32_t Nibbleize(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint32_t inPosition,
                                   std::uint32_t inCount);
    // Decodes nibble pairs from inPosition until a pair starts with F7 or the
    // buffer ends; the bytes go to the start of the buffer. Answers their count.
    static std::uint32_t UNNibbleize(std::uint8_t* ioBuffer, std::uint32_t inPosition, std::uint32_t inLength);

    // Unpacks a reply of inLength bytes: 0 (out length the bytes decoded at
    // the start of the buffer), -10499 - n for a command reply with error n,
    // -20000 for a reply not handled here (GetUnhandledReply gives its opcode).
    OSStatus MIDIDispatchReply(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength);
    std::uint8_t GetUnhandledReply() const { return mUnhandled; }

private:
    std::uint8_t mUnhandled = 0;
};
