/*
 * Builds a dump header in the packet and reads its fields back. Put3 writes the three-byte numbers
 * in the group order that Data2Long reads. IsComplete should be asked before the getters on
 * received data, since they read fixed offsets without looking at the length.
 */
#include "CMidiSDSHeader.h"

namespace {

void Put3(std::uint8_t* outBytes, std::uint32_t inValue)
{
    // The low group goes first and bits above 21 are dropped: 22675 becomes 19, 49, 1, and 19 + 49
    // * 128 + 1 * 16384 is 22675 again.
    outBytes[0] = static_cast<std::uint8_t>(inValue & 0x7F);
    outBytes[1] = static_cast<std::uint8_t>((inValue >> 7) & 0x7F);
    outBytes[2] = static_cast<std::uint8_t>((inValue >> 14) & 0x7F);
}

} // namespace

void CMidiSDSHeader::IMidiSDSHeader(std::uint16_t inSampleNumber, std::uint8_t inBits, std::uint32_t inRate,
                                    std::uint32_t inLength, std::uint32_t inLoopStart, std::uint32_t inLoopEnd,
                                    std::uint8_t inLoopType, std::uint8_t inDeviceID)
{
    BuildStart(kSDSHeader, inDeviceID);
    std::uint8_t* bytes = Bytes();
    bytes[4] = static_cast<std::uint8_t>(inSampleNumber & 0x7F);
    bytes[5] = static_cast<std::uint8_t>((inSampleNumber >> 7) & 0x7F);
    bytes[6] = inBits;
    // The division truncates: 44100 Hz gives 22675 ns. A rate of 0 avoids dividing by zero, and
    // Put3 cuts its value to 2097151.
    const std::uint32_t period = inRate == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(1000000000u / inRate);
    Put3(bytes + 7, period);
    Put3(bytes + 10, inLength);
    Put3(bytes + 13, inLoopStart);
    Put3(bytes + 16, inLoopEnd);
    bytes[19] = inLoopType;
    bytes[20] = 0xF7;
    SetLength(kLength);
}

bool CMidiSDSHeader::IsComplete() const
{
    return Length() == kLength && Bytes()[20] == 0xF7;
}

std::uint16_t CMidiSDSHeader::GetSampleNumber() const
{
    return static_cast<std::uint16_t>((Bytes()[4] & 0x7F) | ((Bytes()[5] & 0x7F) << 7));
}

std::uint32_t CMidiSDSHeader::GetSampleFrequency() const
{
    const std::uint32_t period = GetSamplePeriod();
    if (period == 0)
        return 0xFFFFFFFFu;
    const std::uint32_t rate = 1000000000u / period;
    // Undoes the rounding of the period: 22675 ns gives 44101 and 22676 ns gives 44099.
    return rate == 44099 || rate == 44101 ? 44100 : rate;
}

void CMidiSDSHeader::GetLoop(std::uint32_t* outStart, std::uint32_t* outEnd, std::uint8_t* outType) const
{
    if (outStart != nullptr)
        *outStart = Data2Long(Bytes() + 13);
    if (outEnd != nullptr)
        *outEnd = Data2Long(Bytes() + 16);
    if (outType != nullptr)
        *outType = Bytes()[19];
}
