#pragma once
// The SG_IO request of one SCSI command and its outcome, as pure functions:
// BuildSgIoHdr fills an sg_io_hdr (10 s time-out, 18 sense bytes) and
// DecodeSgIoHdr reads back SCSI status, host and driver status, residual
// count and sense, which ScsiOutcomeStatus turns into a status: a status
// other than GOOD fails (-18), a host or driver error fails (-10203), a
// transfer shorter than asked fails (-7918) unless short transfers are
// allowed.

#include <cstdint>

#include <scsi/sg.h>

#include "MacTypes.h"

struct ScsiOutcome {
    std::uint8_t status = 0;        // SCSI status byte (0 GOOD, 2 CHECK CONDITION)
    std::uint16_t hostStatus = 0;
    std::uint16_t driverStatus = 0;
    std::int32_t resid = 0;         // bytes asked but not transferred
    std::uint8_t senseLength = 0;
    std::uint8_t sense[18] = {};
};

constexpr OSStatus kScsiStatusNotGood = -18;
constexpr OSStatus kScsiShortTransfer = -7918;
constexpr OSStatus kScsiTransportError = -10203;
constexpr OSStatus kScsiNoDevice = -10200;
constexpr std::uint32_t kScsiTimeoutMs = 10000;

// Fills ioHdr (zeroed first) for the command; ioSense must hold 18 bytes.
void BuildSgIoHdr(sg_io_hdr_t* ioHdr, const std::uint8_t* inCdb, std::uint8_t inCdbLength, void* ioData,
                  std::uint32_t inLength, std::int16_t inDirection, std::uint8_t* ioSense);
ScsiOutcome DecodeSgIoHdr(const sg_io_hdr_t& inHdr);
OSStatus ScsiOutcomeStatus(const ScsiOutcome& inOutcome, bool inAllowShort);
