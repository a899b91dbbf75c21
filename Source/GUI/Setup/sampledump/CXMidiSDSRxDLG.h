#pragma once
// The MIDI sample-dump dialog before receiving a sample.

#include "CXMidiSDSDLG.h"

class CXControlWrapper;

class CXMidiSDSRxDLG : public CXMidiSDSDLG {
public:
    static constexpr OSType kSignature = TypeCode("sdrD");


    CXMidiSDSRxDLG();
    ~CXMidiSDSRxDLG() override;

    // Runs the dialog on the record; not 0 after OK (the record then holds
    // the values shown), 0 after Cancel or a failure.
    static std::uint8_t ExecuteDialog(CMidiSDSRxTxPrms* ioPrms);

};
