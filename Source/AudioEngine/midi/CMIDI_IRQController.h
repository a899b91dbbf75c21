#pragma once
// The MIDI controller that a port tells of every message as it arrives, on
// the MIDI input thread: it registers itself with its port and broadcasts
// each message at once, as message 37870, to its IRQ receivers.

#include "CMIDIController.h"

class CMIDI_IRQController : public CMIDIController {
public:
    // Registers with the port when there is one.
    explicit CMIDI_IRQController(CMIDIInPort* inPort);
    // Unregisters from its port; returns once the port's read procedure can
    // no longer reach this controller.
    ~CMIDI_IRQController() override;

    // Moves the registration from the old port to the new one.
    void SetMIDIInPort(CMIDIInPort* inPort) override;
};
