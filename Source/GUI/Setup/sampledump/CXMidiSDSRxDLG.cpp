/*
 * Runs the common sample-dump dialog under its own window name and signature, adding no controls.
 */
#include "CXMidiSDSRxDLG.h"

CXMidiSDSRxDLG::CXMidiSDSRxDLG() : CXMidiSDSDLG("CXMidiSDSRxDLG", kSignature) {}

CXMidiSDSRxDLG::~CXMidiSDSRxDLG() = default;

std::uint8_t CXMidiSDSRxDLG::ExecuteDialog(CMidiSDSRxTxPrms* ioPrms)
{
    CXMidiSDSRxDLG dialog;
    return Execute(dialog, ioPrms);
}
