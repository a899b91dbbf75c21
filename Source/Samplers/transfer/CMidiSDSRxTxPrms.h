#pragma once
// CMidiSDSRxTxPrms: the Sample Dump Standard record: the MIDI record plus
// bits per sample (8, 12, 14 or 16 offered) and handshaking, with its own
// stored defaults (device 0, sample 0, 16 bits, handshaking on).

#include <cstdint>

#include "CMidiRxTxPrms.h"

class CMidiSDSRxTxPrms : public CMidiRxTxPrms {
public:
    CMidiSDSRxTxPrms();
    void SaveDefaultValues() override;

    static void SetDefaultSDSUseHandshaking(std::uint8_t inFlag);
    static std::uint8_t GetDefaultSDSUseHandshaking();

    std::uint8_t mBitsPerSample = 16;
    std::uint8_t mUseHandshaking = 1;
};
