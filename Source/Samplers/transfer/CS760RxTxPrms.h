#pragma once
// CS760RxTxPrms: the SCSI transfer record of a Roland S-760 (kind 6), with
// the MIDI ports and device ID of the MIDI link that opens its remote mode.

#include <cstdint>

#include "CSCSIRxTxPrms.h"

class CMIDIInPort;
class CMIDIOutPort;

class CS760RxTxPrms : public CSCSIRxTxPrms {
public:
    explicit CS760RxTxPrms(std::uint16_t inSampleNumber) : CSCSIRxTxPrms(6, inSampleNumber) {}

    CMIDIInPort* mInPort = nullptr;
    CMIDIOutPort* mOutPort = nullptr;
    std::uint8_t mDeviceID = 0;
};
