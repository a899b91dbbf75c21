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
    // A reply's layout is refused.
    static constexpr OSStatus kBadReply = -10100;
    // The sampler holds at most this many samples (and names).
    static constexpr std::uint32_t kMaxNames = 512;

    // The field templates of the sampler's data blocks, one character a byte:
    // 'L' starts a 32-bit and 'W' a 16-bit little-endian number, 'N' is a
    // name character, anything else a byte left as it is.
    static const char* SampleHeaderTemplate();
    static const char* ProgramTemplate();
    static const char* KeygroupTemplate();
    static const char* DrumTemplate();
    static const char* FXTemplate();
    static const char* ReverbTemplate();
    static const char* VolumeTemplate();
    static const char* VolumeEntryTemplate();
    static const char* DirEntryTemplate();

    // Header F0 47 cc op 48: answers 5.
    static std::uint32_t BuildHeader(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode);
    // Requests: 0 for an opcode not built here.
    static std::uint32_t BuildRequest(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode,
                                      std::uint16_t inA, std::uint8_t inB, std::uint16_t inC, std::uint16_t inD);
    // Commands, with inD data bytes nibble-coded where the opcode carries data: 0 for an opcode not built here.
    static std::uint32_t BuildCommand(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint8_t inChannel,
                                      std::uint8_t inOpcode, std::uint16_t inA, std::uint8_t inB, std::uint16_t inC,
                                      std::uint16_t inD);
    // Sample data request (opcode 12): inCount words from inFirst; answers 18.
    static std::uint32_t BuildSampleDataRequest(std::uint8_t* outBuffer, std::uint16_t inSample, std::uint32_t inFirst,
                                                std::uint32_t inCount);
    // Applies a template from its position inTemplateAt to inLength bytes of
    // a block: numbers become big-endian, name codes ASCII characters.
    static void UnpackIt(std::uint8_t* ioBlock, const char* inTemplate, std::uint32_t inLength,
                         std::uint32_t inTemplateAt = 0);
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
    // A name list (opcodes 3 and 5) becomes a big-endian count in bytes 0
    // and 1 and 12 ASCII characters a name from byte 2, never more names than
    // the reply holds.
    OSStatus MIDIDispatchReply(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength);
    std::uint8_t GetUnhandledReply() const { return mUnhandled; }

private:
    static std::uint32_t UnpackList(std::uint8_t* ioReply, std::uint32_t inLength);
    static std::uint32_t UnpackStatus(std::uint8_t* ioReply, std::uint32_t inLength);
    static OSStatus UnpackMisc(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength);
    static std::uint32_t UnpackSMPTE(const std::uint8_t* inBcd, std::uint8_t* outRecord);
    // Decodes the nibbles from inFrom and applies the template from the
    // position the reply names in bytes 8 and 9 (inOffsetInReply) or from 0.
    static OSStatus UnpackTemplated(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t inFrom,
                                    const char* inTemplate, bool inOffsetInReply, std::uint32_t* outLength);

    std::uint8_t mUnhandled = 0;
};
