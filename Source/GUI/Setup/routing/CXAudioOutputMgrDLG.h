#pragma once
// The routing dialog of an output manager.

#include "CXAudioIOMgrDLG.h"

class CAudioOutputManager;

class CXAudioOutputMgrDLG : public CXAudioIOMgrDLG {
public:
    CXAudioOutputMgrDLG();

    // Runs the dialog on the manager; 1 after OK, 0 after Cancel or a failure.
    static std::uint8_t ExecuteDialog(CAudioOutputManager* inManager);
};
