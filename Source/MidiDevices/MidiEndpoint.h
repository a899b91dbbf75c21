#pragma once
// A MIDI source or destination as the backends list it: its client and port
// names, the display name "client - port" (the port name alone when the
// client has none), a unique ID made from both names, and the backend's own
// address of it.

#include <cstdint>
#include <string>
#include <vector>

// Directions, numbered as the port types of the MIDI ports.
constexpr std::int16_t kMidiSources = 1;      // endpoints we receive from
constexpr std::int16_t kMidiDestinations = 2; // endpoints we send to

struct MidiEndpoint {
    std::string client;
    std::string port;
    std::string displayName;
    std::int32_t uniqueID = 0;
    // The backend's handle: ALSA client and port, a JACK port name, a
    // loopback endpoint number.
    std::uint64_t address = 0;
    std::string systemName;
};

// Sorts by client name, then port name, then address; sets the display names
// and the unique IDs: a 32-bit hash of both names, plus an ordinal for the
// second and later endpoints of equal names (0 is never used: it means none).
void NameAndNumberMidiEndpoints(std::vector<MidiEndpoint>& ioEndpoints);
