/*
 * Pairs the common routing dialog with an input selector and runs it as a local object that lasts
 * one call.
 */
#include "CXAudioInputMgrDLG.h"

#include "CAudioInputManager.h"
#include "CXAudioInputManagerGUI.h"

CXAudioInputMgrDLG::CXAudioInputMgrDLG()
    : CXAudioIOMgrDLG("CXAudioInputMgrDLG", std::make_unique<CXAudioInputManagerGUI>(), "CXAudioInputMgrDLG")
{
}

std::uint8_t CXAudioInputMgrDLG::ExecuteDialog(CAudioInputManager* inManager)
{
    CXAudioInputMgrDLG dialog;
    return Execute(dialog, inManager);
}
