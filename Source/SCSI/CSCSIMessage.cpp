/*
 * Turns simple requests into SCSI command blocks and sends them through SendSCSICommand, which
 * hands the stored address to CSCSI::Exec. The ready wait repeats the test command until it
 * succeeds or time runs out. Two static helpers convert numbers to and from big-endian bytes
 * without touching a device.
 */
#include "CSCSIMessage.h"

#include "CSCSI.h"
#include "StatusCodes.h"
#include "Ticks.h"

CSCSIMessage::CSCSIMessage(const SCSIInterface* inAddress)
{
    // A null address leaves mAddress at its defaults: bus 0, SCSI ID 0, LUN 0, device type 3.
    SetSCSIInterface(inAddress);
}

OSStatus CSCSIMessage::SetSCSIInterface(const SCSIInterface* inAddress)
{
    if (inAddress == nullptr)
        return kStatusBadArgument;
    mAddress = *inAddress;
    return 0;
}

OSStatus CSCSIMessage::SendSCSICommand(void* ioData, std::uint32_t inLength, const std::uint8_t* inCdb,
                                       std::uint16_t inCdbLength, std::int16_t inDirection, bool inAllowShort)
{
    // Tested before the cast to 8 bits, where a length of 262 would become 6.
    if (inCdbLength > 16)
        return kStatusBadArgument;
    std::uint32_t length = inLength;
    return CSCSI::Exec(mAddress, inCdb, static_cast<std::uint8_t>(inCdbLength), ioData, &length, inDirection,
                       inAllowShort);
}

OSStatus CSCSIMessage::TestUnitReady()
{
    const std::uint8_t cdb[6] = {0x00, 0, 0, 0, 0, 0};
    return SendSCSICommand(nullptr, 0, cdb, 6, kScsiDirNone);
}

OSStatus CSCSIMessage::Inquiry(std::int16_t inLength, std::uint8_t* outBuffer)
{
    // The low byte of the length goes both into the CDB and to the transfer, so the two agree: 36
    // gives 36, 256 gives 0. A shorter answer is accepted.
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, static_cast<std::uint8_t>(inLength & 0xFF), 0};
    return SendSCSICommand(outBuffer, static_cast<std::uint32_t>(inLength & 0xFF), cdb, 6, kScsiDirFromDevice, true);
}

OSStatus CSCSIMessage::RequestSense(std::int16_t inLength, std::uint8_t* outBuffer)
{
    const std::uint8_t cdb[6] = {0x03, 0, 0, 0, static_cast<std::uint8_t>(inLength & 0xFF), 0};
    return SendSCSICommand(outBuffer, static_cast<std::uint32_t>(inLength & 0xFF), cdb, 6, kScsiDirFromDevice, true);
}

std::uint8_t CSCSIMessage::SMWaitUntilReady(std::uint32_t inTicks)
{
    const std::uint32_t deadline = TickCount() + inTicks;
    for (;;) {
        if (TestUnitReady() == 0)
            return 1;
        // The signed difference stays right when the tick counter wraps past zero. The test
        // follows the poll, so even 0 ticks ask the device once.
        if (static_cast<std::int32_t>(TickCount() - deadline) > 0) {
            mLastError = static_cast<std::int16_t>(kScsiNoDevice);
            return 0;
        }
        Delay(5);
    }
}

std::int32_t CSCSIMessage::SetBytes(std::uint32_t inValue, std::uint8_t* outBytes, std::int32_t inCount)
{
    // An arithmetic shift: counts above 4 repeat the sign byte.
    std::int32_t value = static_cast<std::int32_t>(inValue);
    // Fills from the last byte back: 0x1234 in 3 bytes gives 00 12 34.
    for (std::int32_t i = inCount - 1; i >= 0; --i) {
        outBytes[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
    return inCount > 0 ? inCount : 0;
}

std::uint32_t CSCSIMessage::GetBytes(const std::uint8_t* inBytes, std::int32_t inCount)
{
    std::uint32_t value = 0;
    for (std::int32_t i = 0; i < inCount; ++i)
        value = (value << 8) | inBytes[i];
    return value;
}
