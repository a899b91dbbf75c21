#pragma once
// Cuts a stream of MIDI bytes (what a JACK event or a loopback sender holds)
// into the packets the MIDI input path expects: one packet per message, a
// real-time byte as a packet of its own wherever it stands, a system-exclusive
// message from F0 to F7 in packets of at most 256 bytes, data bytes without a
// status (the rest of a system-exclusive message sent in pieces) as one packet
// up to and including a closing F7. No running status is tracked.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "MidiPackets.h"

// Calls inEmit (data, length) for each packet, in order; the data point into inBytes.
void SplitMidiBytes(const std::uint8_t* inBytes, std::size_t inCount,
                    const std::function<void(const std::uint8_t*, std::size_t)>& inEmit);

// The same into a packet list of inListSize bytes, every packet stamped
// inTime; answers false when the list was too small (the packets that fit are kept).
bool SplitMidiBytesIntoList(const std::uint8_t* inBytes, std::size_t inCount, MIDITimeStamp inTime,
                            MIDIPacketList* outList, std::size_t inListSize);
