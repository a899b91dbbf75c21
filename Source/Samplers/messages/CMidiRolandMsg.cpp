/*
 * Builds and reads exclusive messages in the packet inherited from CMidiSystemCommonMsg.
 * BuildRolandMidiMessage writes the header first; for data sets it stops after the address, and
 * SetSamplesPacket or SetDataPacket then rewrites the address, adds the data and closes the
 * message, so that order must hold. For received messages, GetDataBytes finds the data between
 * address and checksum, and IsIntactDataSet and the two unpacking methods build on it. The model
 * ID sets the address width and so where data and checksum lie; it must not change between
 * building and filling.
 */
#include "CMidiRolandMsg.h"

#include "SampleWords.h"

CMidiRolandMsg::CMidiRolandMsg(std::uint8_t inModelID, std::uint8_t inCommand) : mModelID(inModelID)
{
    mMessageID = inCommand;
}

void CMidiRolandMsg::PutAddress(std::uint32_t inAddress)
{
    std::uint8_t* bytes = Bytes();
    const std::uint8_t n = AddressBytes();
    // The highest byte goes first: with n = 3, 0x012345 becomes 01 23 45 in bytes 5 to 7. Nothing
    // is masked to 7 bits here.
    for (std::uint8_t i = 0; i < n; ++i)
        bytes[5 + i] = static_cast<std::uint8_t>(inAddress >> (8 * (n - 1 - i)));
}

void CMidiRolandMsg::BuildRolandMidiMessage(std::uint8_t inDeviceID, std::int16_t inCommand, std::uint32_t inAddress,
                                            std::uint32_t inSize)
{
    std::uint8_t* bytes = Bytes();
    mDeviceID = inDeviceID;
    bytes[0] = 0xF0;
    bytes[1] = 0x41;
    bytes[2] = static_cast<std::uint8_t>(inDeviceID & 0x7F);
    bytes[3] = mModelID;
    const std::uint8_t n = AddressBytes();
    switch (inCommand) {
    case kRolRQ1:
    case kRolWSD:
    case kRolRQD:
        bytes[4] = static_cast<std::uint8_t>(inCommand);
        PutAddress(inAddress);
        for (std::uint8_t i = 0; i < n; ++i)
            bytes[5 + n + i] = static_cast<std::uint8_t>(inSize >> (8 * (n - 1 - i)));
        // The sum leaves out the header. With a 3-byte address it spans bytes 5 to 10 and is
        // stored in byte 11; F7 in byte 12 makes the length 13.
        bytes[5 + 2 * n] = RolandCheckSum(5, static_cast<std::uint16_t>(2 * n));
        bytes[6 + 2 * n] = 0xF7;
        SetLength(static_cast<std::uint16_t>(7 + 2 * n));
        break;
    case kRolDT1:
    case kRolDAT:
        bytes[4] = static_cast<std::uint8_t>(inCommand);
        PutAddress(inAddress);
        // The length ends at the address for now, since checksum and F7 can be placed only once
        // the data is known.
        SetLength(static_cast<std::uint16_t>(5 + n));
        break;
    case kRolACK:
    case kRolEOD:
    case kRolERR:
    case kRolRJC:
        bytes[4] = static_cast<std::uint8_t>(inCommand);
        bytes[5] = 0xF7;
        SetLength(6);
        break;
    default:
        break;
    }
}

bool CMidiRolandMsg::IsMidiRolandSysEx(const MIDIPacket* inPacket) const
{
    // Null means the message's own packet; the cast is needed because its getter is not const, and
    // the packet is only read.
    const MIDIPacket* packet = inPacket != nullptr ? inPacket : const_cast<CMidiRolandMsg*>(this)->GetMidiDataPacket();
    return packet->length >= 2 && packet->data[0] == 0xF0 && packet->data[1] == 0x41;
}

std::uint8_t CMidiRolandMsg::GetMidiRolandMsgType(const MIDIPacket* inPacket) const
{
    const MIDIPacket* packet = inPacket != nullptr ? inPacket : const_cast<CMidiRolandMsg*>(this)->GetMidiDataPacket();
    // Byte 4 exists only from a length of 5 on, so 0 also stands for a packet that is too short.
    if (!IsMidiRolandSysEx(packet) || packet->length < 5)
        return 0;
    return packet->data[4];
}

bool CMidiRolandMsg::CompareType(const MIDIPacket* inPacket) const
{
    return inPacket != nullptr && GetMidiRolandMsgType(inPacket) == static_cast<std::uint8_t>(mMessageID);
}

std::uint8_t CMidiRolandMsg::RolandCheckSum(std::uint16_t inFirst, std::uint16_t inCount) const
{
    if (inCount == 0)
        inCount = 1;
    std::uint32_t sum = 0;
    const std::uint8_t* bytes = Bytes();
    for (std::uint32_t i = inFirst; i < static_cast<std::uint32_t>(inFirst) + inCount && i < 256; ++i)
        sum += bytes[i];
    // Unsigned arithmetic wraps, which keeps the negation well defined: a sum of 200 gives 56, and
    // 200 + 56 = 256 is a multiple of 128.
    return static_cast<std::uint8_t>((0u - sum) & 0x7F);
}

std::uint32_t CMidiRolandMsg::SetSamplesPacket(std::uint32_t inAddress, const float* inSamples, std::uint32_t inCount)
{
    PutAddress(inAddress);
    // The count returned tells the caller how far to advance: 100 samples take one call for 64 and
    // another for 36.
    const std::uint32_t n = inCount < 64 ? inCount : 64;
    std::uint8_t* bytes = Bytes();
    std::uint32_t at = 5u + AddressBytes();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint16_t packed = PacketSample(SampleWords::FromFloat(inSamples[i]));
        bytes[at++] = static_cast<std::uint8_t>(packed >> 8);
        bytes[at++] = static_cast<std::uint8_t>(packed & 0xFF);
    }
    bytes[at] = RolandCheckSum(5, static_cast<std::uint16_t>(at - 5));
    bytes[at + 1] = 0xF7;
    SetLength(static_cast<std::uint16_t>(at + 2));
    return n;
}

void CMidiRolandMsg::SetDataPacket(std::uint32_t inAddress, const std::uint8_t* inBytes, std::uint32_t inCount)
{
    PutAddress(inAddress);
    if (inCount > 64)
        inCount = 64;
    std::uint8_t* bytes = Bytes();
    std::uint32_t at = 5u + AddressBytes();
    for (std::uint32_t i = 0; i < inCount; ++i) {
        const std::uint16_t pair = Nibblelize(inBytes[i]);
        bytes[at++] = static_cast<std::uint8_t>(pair >> 8);
        bytes[at++] = static_cast<std::uint8_t>(pair & 0xFF);
    }
    // At this point at - 5 is the number of address and data bytes, so the checksum covers both.
    bytes[at] = RolandCheckSum(5, static_cast<std::uint16_t>(at - 5));
    bytes[at + 1] = 0xF7;
    SetLength(static_cast<std::uint16_t>(at + 2));
}

std::uint32_t CMidiRolandMsg::GetDataBytes(const std::uint8_t** outFirst) const
{
    *outFirst = nullptr;
    const std::uint8_t type = GetMidiRolandMsgType();
    if (type != kRolDAT && type != kRolDT1)
        return 0;
    const std::uint32_t first = 5u + AddressBytes();
    const std::uint32_t length = Length();
    // Address, at least nothing of data, checksum, F7.
    if (length < first + 2 || Bytes()[length - 1] != 0xF7)
        return 0;
    *outFirst = Bytes() + first;
    // A data set without data also gives 0, but with a non-null pointer; IsIntactDataSet uses the
    // pointer to tell it from a malformed message.
    return length - first - 2;
}

bool CMidiRolandMsg::IsIntactDataSet() const
{
    const std::uint8_t* data = nullptr;
    const std::uint32_t count = GetDataBytes(&data);
    if (data == nullptr || count % 2 != 0 || count > 128)
        return false;
    // From the first address byte to the checksum, which follows the data.
    const std::uint32_t last = static_cast<std::uint32_t>(data - Bytes()) + count;
    // The checksum byte is part of this sum, so an intact message comes to 0 modulo 128 without
    // computing the checksum anew.
    std::uint32_t sum = 0;
    for (std::uint32_t i = 5; i <= last; ++i)
        sum += Bytes()[i];
    return sum % 128 == 0;
}

std::uint32_t CMidiRolandMsg::UnNibblelizeData(std::uint8_t* outBytes, std::uint32_t inCapacity) const
{
    const std::uint8_t* data = nullptr;
    const std::uint32_t count = GetDataBytes(&data);
    std::uint32_t written = 0;
    // A last byte without a partner is skipped. The checksum is not tested here; that is the task
    // of IsIntactDataSet.
    for (std::uint32_t n = 0; n + 1 < count && written < inCapacity; n += 2)
        outBytes[written++] = UnNibblelize(data + n);
    return written;
}

std::uint32_t CMidiRolandMsg::UnpacketSamples(float* outSamples, std::uint32_t inCapacity) const
{
    const std::uint8_t* data = nullptr;
    const std::uint32_t count = GetDataBytes(&data);
    std::uint32_t written = 0;
    for (std::uint32_t b = 0; b + 1 < count && written < inCapacity; b += 2)
        outSamples[written++] = SampleWords::ToFloat(static_cast<std::int16_t>(UnpacketSample(data + b)));
    return written;
}

std::uint16_t CMidiRolandMsg::Nibblelize(std::uint8_t inByte)
{
    // The high nibble lands in the upper byte, which is sent first: 0xA7 becomes 0x0A07.
    return static_cast<std::uint16_t>(((inByte >> 4) << 8) | (inByte & 0x0F));
}

std::uint8_t CMidiRolandMsg::UnNibblelize(const std::uint8_t* inBytes)
{
    return static_cast<std::uint8_t>(((inBytes[0] & 0x0F) << 4) | (inBytes[1] & 0x0F));
}

std::uint16_t CMidiRolandMsg::PacketSample(std::int16_t inSample)
{
    const std::uint16_t s = static_cast<std::uint16_t>(inSample);
    // Keeps the top 12 bits so that both bytes stay below 0x80: bits 15 to 9 fill the first byte,
    // bits 8 to 4 go to bits 6 to 2 of the second. 0x1234 becomes 0x090C.
    return static_cast<std::uint16_t>(((s >> 1) & 0x7F00) + ((s >> 2) & 0x7C));
}

std::uint16_t CMidiRolandMsg::UnpacketSample(const std::uint8_t* inBytes)
{
    const std::uint32_t v = (static_cast<std::uint32_t>(inBytes[0]) << 8) | inBytes[1];
    // Reverses PacketSample but accepts all 7 bits of the second byte, so up to 14 bits of a
    // sample survive. 0x090C gives 0x1200 + 0x30 = 0x1230: the low 4 bits of 0x1234 were lost in
    // packing.
    return static_cast<std::uint16_t>((((v << 1) & 0xFE00) + ((v << 2) & 0x3FC)) & 0xFFFC);
}
