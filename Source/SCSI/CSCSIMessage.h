#pragma once
// CSCSIMessage: the base of the sampler messages that travel over SCSI. It
// holds a copy of the device's address and sends 6-byte commands through
// CSCSI; waits for the device poll TEST UNIT READY every 5 ticks.

#include <cstdint>

#include "MacTypes.h"
#include "SCSIInterface.h"

class CSCSIMessage {
public:
    explicit CSCSIMessage(const SCSIInterface* inAddress);
    virtual ~CSCSIMessage() = default;

    OSStatus SetSCSIInterface(const SCSIInterface* inAddress);
    OSStatus TestUnitReady();
    OSStatus Inquiry(std::int16_t inLength, std::uint8_t* outBuffer);
    OSStatus RequestSense(std::int16_t inLength, std::uint8_t* outBuffer);
    std::int16_t GetLastError() const { return mLastError; }
    // 1 when the device became ready within the ticks; else 0 (last error -10200).
    std::uint8_t SMWaitUntilReady(std::uint32_t inTicks);
    // One command; short transfers fail unless allowed.
    OSStatus SendSCSICommand(void* ioData, std::uint32_t inLength, const std::uint8_t* inCdb, std::uint16_t inCdbLength,
                             std::int16_t inDirection, bool inAllowShort = false);

    // Big-endian numbers of inCount bytes.
    static std::int32_t SetBytes(std::uint32_t inValue, std::uint8_t* outBytes, std::int32_t inCount);
    static std::uint32_t GetBytes(const std::uint8_t* inBytes, std::int32_t inCount);

protected:
    std::int16_t mLastError = 0;
    SCSIInterface mAddress;
};
