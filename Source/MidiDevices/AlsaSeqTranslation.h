#pragma once
// The translation of ALSA sequencer events into the MIDI bytes of one
// message: note, key and channel pressure, controller, program change, pitch
// bend, system common and real-time events, and system-exclusive data (which
// the sequencer may hand over in pieces). A pure function: no sequencer is
// opened.

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>

// Sets outData and outLength to the event's bytes: short messages go into
// ioScratch, system-exclusive data point into the event's own buffer. False
// for events that carry no MIDI bytes (port announcements, queue events).
bool TranslateAlsaSeqEvent(const snd_seq_event_t& inEvent, std::uint8_t (&ioScratch)[3],
                           const std::uint8_t*& outData, std::size_t& outLength);
