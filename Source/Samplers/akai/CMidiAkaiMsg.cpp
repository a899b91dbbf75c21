#include "CMidiAkaiMsg.h"

#include <cstring>
#include <utility>

#include "StatusCodes.h"

namespace {

const char kAlphabet[] = "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ#+-.";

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
    outBuffer[2] = static_cast<std::uint8_t>(inChannel & 0x7F);
    outBuffer[3] = inOpcode;
    outBuffer[4] = 0x48;
    return 5;
}

std::uint32_t CMidiAkaiMsg::SetWord(std::uint8_t* outBuffer, std::uint32_t inPosition, std::uint16_t inValue)
{
    outBuffer[inPosition] = static_cast<std::uint8_t>(inValue & 0x7F);
    outBuffer[inPosition + 1] = static_cast<std::uint8_t>((inValue >> 7) & 0x7F);
    return inPosition + 2;
}

std::uint32_t CMidiAkaiMsg::Nibbleize(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint32_t inPosition,
                                      std::uint32_t inCount)
{
    for (std::uint32_t i = 0; i < inCount; ++i) {
        outBuffer[inPosition++] = static_cast<std::uint8_t>(inData[i] & 0x0F);
        outBuffer[inPosition++] = static_cast<std::uint8_t>(inData[i] >> 4);
    }
    return inPosition;
}

std::uint32_t CMidiAkaiMsg::UNNibbleize(std::uint8_t* ioBuffer, std::uint32_t inPosition, std::uint32_t inLength)
{
    std::uint32_t count = 0;
    for (std::uint32_t p = inPosition; p + 1 < inLength && ioBuffer[p] != 0xF7; p += 2)
        ioBuffer[count++] = static_cast<std::uint8_t>((ioBuffer[p] & 0x0F) | ((ioBuffer[p + 1] & 0x0F) << 4));
    return count;
}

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

std::uint32_t CMidiAkaiMsg::BuildCommand(std::uint8_t* outBuffer, const std::uint8_t* inData, std::uint8_t inChannel,
                                         std::uint8_t inOpcode, std::uint16_t inA, std::uint8_t inB, std::uint16_t inC,
                                         std::uint16_t inD)
{
    std::uint32_t at = 0;
    switch (inOpcode) {
    case 11:
        at = SetWord(outBuffer, BuildHeader(outBuffer, inChannel, inOpcode), inA);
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

void CMidiAkaiMsg::ConvertASCIIName(const char* inName12, std::uint8_t* outCodes)
{
    for (int i = 0; i < 12; ++i) {
        char c = inName12[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        const char* found = c != '\0' ? std::strchr(kAlphabet, c) : nullptr;
        outCodes[i] = static_cast<std::uint8_t>(found != nullptr ? found - kAlphabet : 10);
    }
}

void CMidiAkaiMsg::BuildSampleHeader(std::uint8_t* outBlock, std::uint32_t inLength, std::uint32_t inStart,
                                     std::uint32_t inEnd, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                                     std::uint32_t inRate, std::uint8_t inPitch, const char* inName12)
{
    std::memset(outBlock, 0, kSampleHeaderBytes);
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
    PutLE(outBlock + 38, loop ? inLoopEnd : 0, 4);
    PutLE(outBlock + 44, loop ? inLoopEnd - inLoopStart : 0, 4);
    PutLE(outBlock + 48, loop ? 9999 : 0, 2);
    PutLE(outBlock + 138, inRate & 0xFFFF, 2);
}

OSStatus CMidiAkaiMsg::MIDIDispatchReply(std::uint8_t* ioReply, std::uint32_t inLength, std::uint32_t* outLength)
{
    *outLength = 0;
    if (ioReply == nullptr || inLength < 4)
        return kStatusBadArgument;
    const std::uint8_t opcode = ioReply[3];
    switch (opcode) {
    case 22:
        if (inLength < 6)
            return kStatusBadArgument;
        return ioReply[5] == 0 ? 0 : -10499 - static_cast<OSStatus>(ioReply[5]);
    case 52: { // misc data: type in byte 7, nibbles from byte 12
        if (inLength < 12)
            return kStatusBadArgument;
        const std::uint8_t type = ioReply[7];
        const std::uint32_t count = UNNibbleize(ioReply, 12, inLength);
        if (type == 2 && count >= 2)
            std::swap(ioReply[0], ioReply[1]);
        else if (type == 3 && count >= 4) {
            std::swap(ioReply[0], ioReply[3]);
            std::swap(ioReply[1], ioReply[2]);
        } else if (type > 3)
            return -10100;
        *outLength = count;
        return 0;
    }
    default:
        mUnhandled = opcode;
        return kUnhandledReply;
    }
}
