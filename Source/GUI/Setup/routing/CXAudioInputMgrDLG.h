#pragma once
// The routing dialog of an input manager.

#include "CXAudioIOMgrDLG.h"

class CAudioInputManager;

class CXAudioInputMgrDLG : public CXAudioIOMgrDLG {
public:
    CXAudioInputMgrDLG();

    // Runs the dialog on the manager; 1 after OK, 0 after Cancel or a failure.
    static std::uint8_t ExecuteDialog(CAudioInputManager* inManager);
};
