/*
 * Builds system exclusive messages for an Akai sampler and decodes its replies. A builder writes
 * the five-byte header, adds 7-bit words and nibble-coded data, closes with 0xF7 and returns the
 * length. For replies, MIDIDispatchReply picks a decoder by the opcode in byte 3. Block data is
 * first joined back into bytes at the front of the same buffer, then UnpackIt follows a layout
 * string to make numbers big-endian and names ASCII. Decoding overwrites the reply's header, so
 * fields there must be read first and a reply can be decoded only once.
 */
#include "CMidiAkaiMsg.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "StatusCodes.h"

namespace {

// A character's index is its code in the sampler: '0' is 0, the space 10, 'A' 11 and '.' 40. Names
// are converted both ways through this table, so its order must not change.
const char kAlphabet[] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";

// Stores the low inCount bytes of the value, least significant first, whatever the byte order of
// the host.
void PutLE(std::uint8_t* outBytes, std::uint32_t inValue, int inCount)
{
    for (int i = 0; i < inCount; ++i)
        outBytes[i] = static_cast<std::uint8_t>(inValue >> (8 * i));
}

} // namespace

std::uint32_t CMidiAkaiMsg::BuildHeader(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode)
{
    outBuffer[0] = 0xF0;
    outBuffer[1] = 0x47;
    // Data bytes inside a system exclusive message must stay below 0x80, hence the mask.
    outBuffer[2] = static_cast<std::uint8_t>(inChannel & 0x7F);
    outBuffer[3] = inOpcode;
    outBuffer[4] = 0x48;
    // The next free position. The builders chain on such return values, so each field lands right
    // behind the one before.
    return 5;
}

// Splits a value into two 7-bit bytes, low part first: 300 becomes 44, 2 (2 * 128 + 44). Only 14
// bits fit, so values must stay below 16384.
std::uint32_t CMidiAkaiMsg::SetWord(std::uint8_t* outBuffer, std::uint32_t inPosition, std::uint16_t inValue)
{
    outBuffer[inPosition] = static_cast<std::uint8_t>(inValue & 0x7F);
    outBuffer[inPosition + 1] = static_cast<std::uint8_t>((inValue >> 7) & 0x7F);
    return inPosition + 2;
}

// Sends each byte as two, low nibble first, to keep bit 7 clear: 0x5A becomes 0x0A, 0x05. The
// output needs room for twice inCount bytes.
std::uint32_t CMidiAkaiMsg::Nibbleize(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint32_t inPosition,
                                      std::uint32_t inCount)
{
    for (std::uint32_t i = 0; i < inCount; ++i) {
        outBuffer[inPosition++] = static_cast<std::uint8_t>(inData[i] & 0x0F);
        outBuffer[inPosition++] = static_cast<std::uint8_t>(inData[i] >> 4);
    }
    return inPosition;
}

// Joins nibble pairs from inPosition into bytes at the start of the same buffer. This works in
// place because the write index never passes the read index. inLength is the length of the whole
// reply, not of the nibbles, and the closing 0xF7 ends the data earlier. Returns the number of
// bytes joined.
std::uint32_t CMidiAkaiMsg::UNNibbleize(std::uint8_t* ioBuffer, std::uint32_t inPosition, std::uint32_t inLength)
{
    std::uint32_t count = 0;
    for (std::uint32_t p = inPosition; p + 1 < inLength && ioBuffer[p] != 0xF7; p += 2)
        ioBuffer[count++] = static_cast<std::uint8_t>((ioBuffer[p] & 0x0F) | ((ioBuffer[p + 1] & 0x0F) << 4));
    return count;
}

// Builds a message that carries no data block; the opcode decides which of the arguments are used.
// The longest form takes 13 bytes: header 5, word 2, byte 1, two words 4 and the 0xF7. Returns 0
// for an opcode it doesn't know, and then writes nothing.
std::uint32_t CMidiAkaiMsg::BuildRequest(std::uint8_t* outBuffer, std::uint8_t inChannel, std::uint8_t inOpcode,
                                         std::uint16_t inA, std::uint8_t inB, std::uint16_t inC, std::uint16_t inD)
{
    std::uint32_t at = 0;
    switch (inOpcode) {
    case 0: case 2: case 4: case 14: case 16:
        at = BuildHeader(outBuffer, inChannel, inOpcode);
        break;
    case 6: case 10:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
        break;
    case 8:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
        outBuffer[at++] = inB;
        break;
    default:
        // The odd opcodes from 39 to 55 share one layout: inA at bytes 5-6, inB at 7, inC at 8-9
        // and inD at 10-11.
        if (inOpcode >= 39 && inOpcode <= 55 && (inOpcode & 1) != 0) {
            at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
            outBuffer[at++] = inB;
            at = SetWord(outBuffer, at, inC);
            at = SetWord(outBuffer, at, inD);
            break;
        }
        return 0;
    }
    outBuffer[at++] = 0xF7;
    return at;
}

// Builds a message that can carry data, with inD as the count of bytes in inData before they are
// split into nibbles. A 192-byte block under opcode 11 takes 7 + 384 + 1 = 392 bytes of outBuffer.
// Returns 0, with nothing written, for an opcode it doesn't know.
std::uint32_t CMidiAkaiMsg::BuildCommand(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint8_t inChannel,
                                         std::uint8_t inOpcode, std::uint16_t inA, std::uint8_t inB, std::uint16_t inC,
                                         std::uint16_t inD)
{
    std::uint32_t at = 0;
    switch (inOpcode) {
    case 11:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
        // There is no null check on this path: inData must hold inD bytes.
        at = Nibbleize(outBuffer, inData, at, inD);
        break;
    case 18: case 20:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
        break;
    case 19:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
        outBuffer[at++] = inB;
        break;
    case 21:
        at = BuildHeader(outBuffer, inChannel, inOpcode);
        break;
    default:
        // The even opcodes from 40 to 56 use the layout of the odd requests, with any data from
        // byte 12.
        if (inOpcode >= 40 && inOpcode <= 56 && (inOpcode & 1) == 0) {
            at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
            outBuffer[at++] = inB;
            at = SetWord(outBuffer, at, inC);
            at = SetWord(outBuffer, at, inD);
            if (inD != 0 && inData != nullptr)
                at = Nibbleize(outBuffer, inData, at, inD);
            break;
        }
        return 0;
    }
    outBuffer[at++] = 0xF7;
    return at;
}

// Reads exactly 12 characters, so shorter names must be padded by the caller. Lower case is folded
// to upper case, and a character outside the alphabet becomes code 10, the space.
void CMidiAkaiMsg::ConvertASCIIName(const char* inName12, std::uint8_t* outCodes)
{
    for (int i = 0; i < 12; ++i) {
        char c = inName12[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // strchr also finds the terminating zero, which would give the code 41, past the alphabet;
        // a zero character is therefore kept away from it.
        const char* found = c != '\0' ? std::strchr(kAlphabet, c) : nullptr;
        outCodes[i] = static_cast<std::uint8_t>(found != nullptr ? found - kAlphabet : 10);
    }
}

// Fills a sample header in the sampler's own form: numbers little-endian, name in sampler codes.
// The offsets must agree with the sample header layout string that decodes such a block. Fields
// not set here stay zero from the memset.
void CMidiAkaiMsg::BuildSampleHeader(std::uint8_t* outBlock, std::uint32_t inLength, std::uint32_t inStart,
                                     std::uint32_t inEnd, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                                     std::uint32_t inRate, std::uint8_t inPitch, const char* inName12)
{
    std::memset(outBlock, 0, kSampleHeaderBytes);
    // An empty or reversed loop range counts as no loop, which also keeps the subtraction below
    // from wrapping.
    const bool loop = inLoopEnd > inLoopStart;
    outBlock[0] = 3;
    outBlock[1] = inRate > 22050 ? 1 : 0;
    outBlock[2] = inPitch;
    ConvertASCIIName(inName12, outBlock + 3);
    outBlock[15] = inRate == 44100 || inRate == 22050 ? 128 : 0;
    outBlock[16] = loop ? 1 : 0;
    outBlock[19] = loop ? 0 : 2;
    PutLE(outBlock + 26, inLength, 4);
    PutLE(outBlock + 30, inStart, 4);
    PutLE(outBlock + 34, inEnd, 4);
    // The first loop record holds the loop's end and its length, not its start: a loop from 1000
    // to 5000 is stored as 5000 here and 4000 at byte 44.
    PutLE(outBlock + 38, loop ? inLoopEnd : 0, 4);
    PutLE(outBlock + 44, loop ? inLoopEnd - inLoopStart : 0, 4);
    PutLE(outBlock + 48, loop ? 9999 : 0, 2);
    PutLE(outBlock + 138, inRate & 0xFFFF, 2);
}

namespace {

std::string Repeat(char inC, std::size_t inCount) { return std::string(inCount, inC); }

// Layout strings with one character per byte of a block, so an index in the string is a byte
// offset. 'L' starts a four-byte number, 'W' a two-byte number and 'N' is a name character; other
// characters leave their byte alone. The '-' characters behind an 'L' or 'W' hold the places of
// the number's remaining bytes and must be kept. inWhich isn't checked and must be 0 to 8.
const std::string& Templates(int inWhich)
{
    // Static, so the strings are built once on first use and the pointers handed out by the
    // accessors stay valid.
    static const std::string kTemplates[] = {
        // sample header (192): eight loop records of 12 bytes from 38
        "---NNNNNNNNNNNNBBBBBW-L---L---L---L---"
        "L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-L---W-"
        "----W-B" + Repeat('-', 51),
        // program common data (192)
        "---NNNNNNNNNNNN" + Repeat('B', 50) + "W-" + Repeat('B', 36) + Repeat('-', 89),
        // keygroup (192)
        "---BBW-BBBBBBBBBBBBBBBBBBBBBBBBBBBNNNNNNNNNNNNBBW-BBBBBB--NNNNNNNNNNNNBBW-BBBBBB--NNNNNNNNNNNNBBW-BBBBBB--"
        "NNNNNNNNNNNNBBW-BBBBBB--BBBBBBBBBBW-W-W-W-BBBBBBBBBBBB--------BBBBBBBBBBBBBBBBBBBBBBBB",
        // drum input settings (162)
        [] {
            std::string t = "BBBNNNNNNNNNNNN";
            for (int i = 0; i < 8; ++i)
                t += "BBBBBBBW-";
            t += "BBBBBBBBBBW-";
            for (int i = 0; i < 7; ++i)
                t += "BBBBBBBW-";
            return t;
        }(),
        // effects (64), reverb (64)
        "NNNNNNNNNNNN-B-BBB--B---B-BW-W-B----BBBW-W-BBW-W-W-W-W-BBBBBBW-B",
        "NNNNNNNNNNNN-B-BBB---W--B-------BB-B" + Repeat('-', 28),
        // volume list entry (16), volume entry (48), directory entry (24)
        "NNNNNNNNNNNNBBW-",
        "BBBBBBBBBB" + Repeat('-', 38),
        "NNNNNNNNNNNNBBBBBBBBW-W-",
    };
    return kTemplates[inWhich];
}

char NameCharacter(std::uint8_t inCode)
{
    // A code outside the alphabet reads as a space.
    return inCode < sizeof(kAlphabet) - 1 ? kAlphabet[inCode] : ' ';
}

} // namespace

// The indexes here and below follow the order of the array, so a layout inserted in the middle
// shifts the ones behind it.
const char* CMidiAkaiMsg::SampleHeaderTemplate() { return Templates(0).c_str(); }
const char* CMidiAkaiMsg::ProgramTemplate() { return Templates(1).c_str(); }
const char* CMidiAkaiMsg::KeygroupTemplate() { return Templates(2).c_str(); }
const char* CMidiAkaiMsg::DrumTemplate() { return Templates(3).c_str(); }
const char* CMidiAkaiMsg::FXTemplate() { return Templates(4).c_str(); }
const char* CMidiAkaiMsg::ReverbTemplate() { return Templates(5).c_str(); }
const char* CMidiAkaiMsg::VolumeTemplate() { return Templates(6).c_str(); }
const char* CMidiAkaiMsg::VolumeEntryTemplate() { return Templates(7).c_str(); }
const char* CMidiAkaiMsg::DirEntryTemplate() { return Templates(8).c_str(); }

// Writes 18 bytes. The first word and the count go out as four 7-bit groups each, lowest first,
// which limits them to 28 bits: 20000 becomes 32, 28, 1, 0.
std::uint32_t CMidiAkaiMsg::BuildSampleDataRequest(std::uint8_t* outBuffer, std::uint16_t inSample,
                                                   std::uint32_t inFirst, std::uint32_t inCount)
{
    std::uint32_t at = SetWord(outBuffer, BuildHeader(outBuffer, 0, 12), inSample);
    for (std::uint32_t value : {inFirst, inCount})
        for (int i = 0; i < 4; ++i)
            outBuffer[at++] = static_cast<std::uint8_t>((value >> (7 * i)) & 0x7F);
    outBuffer[at++] = 1;
    outBuffer[at++] = 0;
    outBuffer[at++] = 0xF7;
    return at;
}

// Converts a block in place, starting inTemplateAt bytes into the layout, for replies that carry
// only part of a block. It stops at the end of the block or of the layout, whichever comes first;
// a number cut off by the end of the block is left as it came. A second pass would swap the
// numbers back and garble the names.
void CMidiAkaiMsg::UnpackIt(std::uint8_t* ioBlock, const char* inTemplate, std::uint32_t inLength,
                            std::uint32_t inTemplateAt)
{
    const std::uint32_t size = static_cast<std::uint32_t>(std::strlen(inTemplate));
    for (std::uint32_t p = 0; p < inLength && inTemplateAt + p < size;) {
        switch (inTemplate[inTemplateAt + p]) {
        case 'L':
            if (p + 4 > inLength)
                return;
            std::swap(ioBlock[p], ioBlock[p + 3]);
            std::swap(ioBlock[p + 1], ioBlock[p + 2]);
            p += 4;
            break;
        case 'W':
            if (p + 2 > inLength)
                return;
            std::swap(ioBlock[p], ioBlock[p + 1]);
            p += 2;
            break;
        case 'N':
            ioBlock[p] = static_cast<std::uint8_t>(NameCharacter(ioBlock[p]));
            ++p;
            break;
        default:
            ++p;
            break;
        }
    }
}

// Turns a name list into a big-endian count followed by 12 ASCII characters a name. The count
// arrives low part first in bytes 5 and 6, the names from byte 7.
std::uint32_t CMidiAkaiMsg::UnpackList(std::uint8_t* ioReply, std::uint32_t inLength)
{
    if (inLength < 8)
        return 0;
    // Must be read before bytes 0 and 1 are written and the names move down over it.
    std::uint32_t count = ioReply[6] * 128u + ioReply[5];
    // Never more names than the reply carries or the sampler holds.
    count = std::min({count, (inLength - 7) / 12, kMaxNames});
    ioReply[0] = static_cast<std::uint8_t>(count >> 8);
    ioReply[1] = static_cast<std::uint8_t>(count);
    // Names move from offset 7 to offset 2, so going forward never overwrites a code that is still
    // to be read.
    for (std::uint32_t i = 0; i < count; ++i)
        for (std::uint32_t c = 0; c < 12; ++c)
            ioReply[2 + 12 * i + c] = static_cast<std::uint8_t>(NameCharacter(ioReply[7 + 12 * i + c]));
    return count;
}

// Repacks the status reply into a 15-byte record with big-endian numbers and returns its size, or
// 0 when the reply is too short to hold byte 19, the last one read.
std::uint32_t CMidiAkaiMsg::UnpackStatus(std::uint8_t* ioReply, std::uint32_t inLength)
{
    if (inLength < 20)
        return 0;
    std::uint8_t record[15];
    record[0] = ioReply[6];
    record[1] = ioReply[5];
    // Joins 7-bit groups, lowest first in the reply, by starting from the highest: the bytes 16, 3
    // give 3 * 128 + 16 = 400, which putBE stores as 0x01 0x90.
    const auto seven = [&](int inAt, int inCount) {
        std::uint32_t value = 0;
        for (int i = inCount - 1; i >= 0; --i)
            value = (value << 7) | (ioReply[inAt + i] & 0x7F);
        return value;
    };
    const auto putBE = [&](int inAt, std::uint32_t inValue, int inCount) {
        for (int i = 0; i < inCount; ++i)
            record[inAt + i] = static_cast<std::uint8_t>(inValue >> (8 * (inCount - 1 - i)));
    };
    putBE(2, seven(7, 2), 2);
    putBE(4, seven(9, 2), 2);
    putBE(6, seven(11, 4), 4);
    putBE(10, seven(15, 4), 4);
    record[14] = ioReply[19];
    std::memcpy(ioReply, record, sizeof(record));
    return sizeof(record);
}

// Turns five BCD bytes, the last one most significant, into 13 characters of text behind a count
// byte. The bytes 50 12 30 45 01 (hex) give "01:45:30:12.5". Only the high nibble of the first
// byte is used. The count is 14 because it includes itself.
std::uint32_t CMidiAkaiMsg::UnpackSMPTE(const std::uint8_t* inBcd, std::uint8_t* outRecord)
{
    // The remainder keeps the output a digit even for a nibble above 9: 0xA gives '0'.
    const auto digit = [](std::uint8_t inNibble) { return static_cast<std::uint8_t>('0' + (inNibble & 0x0F) % 10); };
    std::uint8_t text[14];
    text[0] = 14;
    std::uint32_t at = 1;
    for (int byte = 4; byte >= 1; --byte) {
        text[at++] = digit(inBcd[byte] >> 4);
        text[at++] = digit(inBcd[byte]);
        text[at++] = byte > 1 ? ':' : '.';
    }
    text[at++] = digit(inBcd[0] >> 4);
    std::memcpy(outRecord, text, at);
    return at;
}

// Decodes a single value whose form depends on the type in byte 7: raw bytes, a two-byte or
// four-byte number, a time, a time behind one extra byte, or a name. On kBadReply the front of the
// buffer has already been overwritten.
OSStatus CMidiAkaiMsg::UnpackMisc(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength)
{
    if (inLength < 12)
        return kStatusBadArgument;
    // Read before UNNibbleize, whose output can cover byte 7.
    const std::uint8_t type = ioReply[7];
    const std::uint32_t count = UNNibbleize(ioReply, 12, inLength);
    switch (type) {
    case 0: case 1:
        *outLength = count;
        return 0;
    case 2:
        if (count >= 2)
            std::swap(ioReply[0], ioReply[1]);
        *outLength = count;
        return 0;
    case 3:
        if (count >= 4) {
            std::swap(ioReply[0], ioReply[3]);
            std::swap(ioReply[1], ioReply[2]);
        }
        *outLength = count;
        return 0;
    case 4: {
        if (count < 5)
            return kBadReply;
        // Copied out because the text is written over the same bytes. Five decoded bytes took at
        // least 22 bytes of reply, so the 14 bytes of the result fit.
        std::uint8_t bcd[5];
        std::memcpy(bcd, ioReply, 5);
        *outLength = UnpackSMPTE(bcd, ioReply);
        return 0;
    }
    case 5: {
        if (count < 6)
            return kBadReply;
        std::uint8_t bcd[6];
        std::memcpy(bcd, ioReply, 6);
        // UnpackSMPTE puts its own count at ioReply[1], so the extra byte has to be stored there
        // afterwards. The count of 15 again includes itself.
        UnpackSMPTE(bcd + 1, ioReply + 1);
        ioReply[0] = 15;
        ioReply[1] = bcd[0];
        *outLength = 15;
        return 0;
    }
    case 6: {
        if (count < 12)
            return kBadReply;
        std::uint8_t name[12];
        for (int i = 0; i < 12; ++i)
            name[i] = static_cast<std::uint8_t>(NameCharacter(ioReply[i]));
        // Unlike the count of the time texts, this one leaves itself out: 12 characters, 13 bytes
        // in all.
        ioReply[0] = 12;
        std::memcpy(ioReply + 1, name, 12);
        *outLength = 13;
        return 0;
    }
    default:
        return kBadReply;
    }
}

// Joins the nibbles from inFrom and converts the block by the layout; a null layout leaves the
// bytes raw. With inOffsetInReply, bytes 8 and 9 tell where in the full block the data begins: an
// offset of 5 into a keygroup lands on a 'W', so the first two decoded bytes are swapped as one
// number.
OSStatus CMidiAkaiMsg::UnpackTemplated(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t inFrom,
                                       const char* inTemplate, bool inOffsetInReply, std::uint32_t* outLength)
{
    if (inLength < inFrom || (inOffsetInReply && inLength < 10))
        return kStatusBadArgument;
    // Must come before UNNibbleize, which may overwrite bytes 8 and 9.
    const std::uint32_t at = inOffsetInReply ? (ioReply[8] & 0x7Fu) | ((ioReply[9] & 0x7Fu) << 7) : 0;
    const std::uint32_t count = UNNibbleize(ioReply, inFrom, inLength);
    if (inTemplate != nullptr)
        UnpackIt(ioReply, inTemplate, count, at);
    *outLength = count;
    return 0;
}

// Decodes a reply in place and returns 0 or an error. Each case checks the length before it reads
// past byte 3. *outLength is the size of the decoded data and stays 0 when there is none.
OSStatus CMidiAkaiMsg::MIDIDispatchReply(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength)
{
    *outLength = 0;
    if (ioReply == nullptr || inLength < 4)
        return kStatusBadArgument;
    const std::uint8_t opcode = ioReply[3];
    switch (opcode) {
    case 1:
        *outLength = UnpackStatus(ioReply, inLength);
        return *outLength != 0 ? 0 : kStatusBadArgument;
    case 3: case 5:
        if (inLength < 8)
            return kStatusBadArgument;
        // *outLength stays 0 for a name list; the number of names is in the first two bytes of the
        // buffer.
        UnpackList(ioReply, inLength);
        return 0;
    case 7: case 40:
        // A whole program starts behind the header and one word, at byte 7. The partial form has a
        // further byte and two words in front, so it starts at 12 and brings its own offset.
        return UnpackTemplated(ioReply, inLength, opcode == 7 ? 7 : 12, ProgramTemplate(), opcode == 40, outLength);
    case 9: case 42:
        return UnpackTemplated(ioReply, inLength, opcode == 9 ? 8 : 12, KeygroupTemplate(), opcode == 42, outLength);
    case 11: case 44:
        return UnpackTemplated(ioReply, inLength, 7, SampleHeaderTemplate(), false, outLength);
    case 15:
        return UnpackTemplated(ioReply, inLength, 5, DrumTemplate(), false, outLength);
    case 17:
        return UnpackTemplated(ioReply, inLength, 5, nullptr, false, outLength);
    case 22:
        if (inLength < 6)
            return kStatusBadArgument;
        // Code 0 means success; others map to a range of their own, so 1 gives -10500 and 2 gives
        // -10501.
        return ioReply[5] == 0 ? 0 : -10499 - static_cast<OSStatus>(ioReply[5]);
    case 46: {
        if (inLength < 12)
            return kStatusBadArgument;
        const std::uint8_t type = ioReply[7];
        if (type == 0)
            return 0;
        // Types without a layout here are still joined from nibbles, but handed on raw and without
        // an offset.
        const char* layout = type == 2 ? FXTemplate() : type == 4 ? ReverbTemplate() : nullptr;
        return UnpackTemplated(ioReply, inLength, 12, layout, layout != nullptr, outLength);
    }
    case 52:
        return UnpackMisc(ioReply, inLength, outLength);
    case 54: {
        if (inLength < 10)
            return kStatusBadArgument;
        // The entries go behind a two-byte count.
        std::uint32_t count = UNNibbleize(ioReply, 10, inLength);
        count = std::min(count, inLength - 2);
        // The ranges overlap, so memmove is needed.
        std::memmove(ioReply + 2, ioReply, count);
        // Only whole entries are converted and counted, but the bytes of a partial one remain in
        // the length: 40 bytes give 2 entries and *outLength 42.
        const std::uint32_t entries = count / 16;
        for (std::uint32_t i = 0; i < entries; ++i)
            UnpackIt(ioReply + 2 + 16 * i, VolumeTemplate(), 16);
        ioReply[0] = static_cast<std::uint8_t>(entries >> 8);
        ioReply[1] = static_cast<std::uint8_t>(entries);
        *outLength = count + 2;
        return 0;
    }
    case 56: {
        if (inLength < 12)
            return kStatusBadArgument;
        // Byte 7 must be read before the nibbles are joined over it. A 1 means a run of 24-byte
        // directory entries; otherwise the data is one volume entry.
        const bool entries = ioReply[7] == 1;
        const std::uint32_t count = UNNibbleize(ioReply, 12, inLength);
        if (entries) {
            for (std::uint32_t i = 0; i + 24 <= count; i += 24)
                UnpackIt(ioReply + i, DirEntryTemplate(), 24);
        } else {
            UnpackIt(ioReply, VolumeEntryTemplate(), count);
        }
        *outLength = count;
        return 0;
    }
    default:
        // Kept so the opcode that had no decoder can be looked up after the error.
        mUnhandled = opcode;
        return kUnhandledReply;
    }
}
