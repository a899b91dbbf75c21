#pragma once
// Status codes and message numbers of the MIDI client, ports and controllers.

#include "MacTypes.h"

constexpr OSStatus kStatusMidiNoPortList = -10230;    // the client has no port list
constexpr OSStatus kStatusMidiPortNotInList = -10231; // detaching a port that is not attached
constexpr OSStatus kStatusMidiPortListEmpty = -10232; // detaching from an empty list
constexpr OSStatus kStatusMidiNoSystem = -10233;      // no MIDI system to sign in to
constexpr OSStatus kStatusMidiBadDevice = -10299;     // a device index past the list
constexpr OSStatus kStatusMidiBadPortType = -10300;   // neither input (1) nor output (2)

// Told to the IRQ receivers (and by MIDIPoll to the ordinary ones) for each
// message that arrives; the parameter is a MIDIPacket* valid only during the call.
constexpr std::int32_t kMsgMIDIPacketArrived = 37870;

// Port types.
constexpr std::int16_t kMIDIPortTypeIn = 1;
constexpr std::int16_t kMIDIPortTypeOut = 2;

// A failure answered at the end of an operation: four-character codes reach
// the caller as their low 16 bits, numbers unchanged.
constexpr OSStatus MidiAnsweredStatus(std::int32_t inCode)
{
    if (static_cast<std::uint32_t>(inCode) > 0xFFFFu && inCode > 0)
        return ToShortStatus(inCode);
    return inCode;
}
