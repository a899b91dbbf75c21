#pragma once
// CMidiRxTxPrms: the MIDI transfer record: ports (not owned), device ID and
// sample number, made from the stored MIDI defaults.

#include <cstdint>

#include "CNetworkTxRxPrms.h"

class CMIDIInPort;
class CMIDIOutPort;

class CMidiRxTxPrms : public CNetworkTxRxPrms {
public:
    CMidiRxTxPrms();
    void SaveDefaultValues() override;

    CMIDIInPort* mInPort = nullptr;
    CMIDIOutPort* mOutPort = nullptr;
    std::uint8_t mDeviceID = 0;
    std::uint32_t mSampleNumber = 0;
};
