/*
 * Translates one SCSI command into the kernel's sg_io_hdr, then copies the results out of the
 * header and reduces them to one status.
 */
#include "SgIo.h"

#include <cstring>

void BuildSgIoHdr(sg_io_hdr_t* ioHdr, const std::uint8_t* inCdb, std::uint8_t inCdbLength, void* ioData,
                  std::uint32_t inLength, std::int16_t inDirection, std::uint8_t* ioSense)
{
    std::memset(ioHdr, 0, sizeof(*ioHdr));
    ioHdr->interface_id = 'S';
    ioHdr->cmd_len = inCdbLength;
    ioHdr->cmdp = const_cast<unsigned char*>(inCdb);
    ioHdr->mx_sb_len = 18;
    ioHdr->sbp = ioSense;
    ioHdr->timeout = kScsiTimeoutMs;
    // Without a direction, a length or a buffer the command has no data phase; the memset has left
    // length and pointer zero.
    if (inDirection == 0 || inLength == 0 || ioData == nullptr) {
        ioHdr->dxfer_direction = SG_DXFER_NONE;
    } else {
        ioHdr->dxfer_direction = inDirection == 1 ? SG_DXFER_TO_DEV : SG_DXFER_FROM_DEV;
        ioHdr->dxfer_len = inLength;
        ioHdr->dxferp = ioData;
    }
}

ScsiOutcome DecodeSgIoHdr(const sg_io_hdr_t& inHdr)
{
    ScsiOutcome outcome;
    outcome.status = inHdr.status;
    outcome.hostStatus = inHdr.host_status;
    outcome.driverStatus = inHdr.driver_status;
    outcome.resid = inHdr.resid;
    // The cap matches the size of outcome.sense, so the copy cannot overrun it.
    outcome.senseLength = inHdr.sb_len_wr > 18 ? 18 : inHdr.sb_len_wr;
    if (inHdr.sbp != nullptr && outcome.senseLength > 0)
        std::memcpy(outcome.sense, inHdr.sbp, outcome.senseLength);
    return outcome;
}

OSStatus ScsiOutcomeStatus(const ScsiOutcome& inOutcome, bool inAllowShort)
{
    // The SCSI status is tested first, so a CHECK CONDITION gives -18 even if the driver status or
    // the residual count is set too.
    if (inOutcome.status != 0)
        return kScsiStatusNotGood;
    // The driver reports sense with DRIVER_SENSE (8) even on GOOD; only its other bits fail.
    if (inOutcome.hostStatus != 0 || (inOutcome.driverStatus & ~0x08u) != 0)
        return kScsiTransportError;
    if (inOutcome.resid > 0 && !inAllowShort)
        return kScsiShortTransfer;
    return 0;
}
