/*
 * Pairs the common routing dialog with an output selector and runs it as a local object that is
 * gone on return.
 */
#include "CXAudioOutputMgrDLG.h"

#include "CAudioOutputManager.h"
#include "CXAudioOutputManagerGUI.h"

CXAudioOutputMgrDLG::CXAudioOutputMgrDLG()
    : CXAudioIOMgrDLG("CXAudioOutputMgrDLG", std::make_unique<CXAudioOutputManagerGUI>(), "CXAudioOutputMgrDLG")
{
}

std::uint8_t CXAudioOutputMgrDLG::ExecuteDialog(CAudioOutputManager* inManager)
{
    CXAudioOutputMgrDLG dialog;
    return Execute(dialog, inManager);
}
