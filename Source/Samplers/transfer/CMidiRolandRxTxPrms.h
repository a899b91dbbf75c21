#pragma once
// CMidiRolandRxTxPrms: the Roland transfer record: ports, device ID, the
// sample directory and whether it was read, the sampler kind (10: model
// 0x18; 11, 12: model 0x1E) and the directory index of the sample.

#include <cstdint>

#include "CNetworkTxRxPrms.h"
#include "RolSamplerDirPrm.h"

class CMIDIInPort;
class CMIDIOutPort;

class CMidiRolandRxTxPrms : public CNetworkTxRxPrms {
public:
    CMIDIInPort* mInPort = nullptr;
    CMIDIOutPort* mOutPort = nullptr;
    std::uint8_t mDeviceID = 0;
    RolSamplerDirPrm mDirectory[kRolandDirectoryEntries];
    std::uint8_t mDirectoryRead = 0;
    std::uint16_t mSamplerID = 10;
    std::uint16_t mSampleIndex = 0;
};
