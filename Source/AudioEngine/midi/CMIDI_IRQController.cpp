/*
 * Keeps a controller and its port pointing at each other when either link is made, moved or ended.
 */
#include "CMIDI_IRQController.h"

#include "CMIDIInPort.h"

CMIDI_IRQController::CMIDI_IRQController(CMIDIInPort* inPort) : CMIDIController(inPort)
{
    if (mPort != nullptr)
        mPort->SetMIDI_IRQController(this);
}

CMIDI_IRQController::~CMIDI_IRQController()
{
    // Another controller may have registered with the port since; its registration is left alone.
    if (mPort != nullptr && mPort->GetMIDI_IRQController() == this)
        mPort->SetMIDI_IRQController(nullptr);
}

void CMIDI_IRQController::SetMIDIInPort(CMIDIInPort* inPort)
{
    if (mPort != nullptr && mPort->GetMIDI_IRQController() == this)
        mPort->SetMIDI_IRQController(nullptr);
    mPort = inPort;
    if (mPort != nullptr)
        mPort->SetMIDI_IRQController(this);
}
