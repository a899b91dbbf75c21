#pragma once
// The index of a MIDI port's endpoint with a display name, waited for: an
// endpoint of a peer process appears some time after the peer has started.

#include <chrono>
#include <cstdint>
#include <string>

#include "CMIDIPort.h"
#include "JackTestServer.h"

// -1 when no endpoint of that name appears within five seconds.
inline std::int32_t WaitForMidiDevice(CMIDIPort& inPort, const std::string& inName)
{
    std::int32_t found = -1;
    WaitFor(
        [&] {
            for (std::uint32_t i = 0; i < inPort.MIDIPortGetNumOfDevices(); ++i) {
                Str255 name;
                inPort.MIDIPortGetDeviceName(name, i);
                if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == inName) {
                    found = static_cast<std::int32_t>(i);
                    return true;
                }
            }
            return false;
        },
        std::chrono::milliseconds(5000));
    return found;
}
