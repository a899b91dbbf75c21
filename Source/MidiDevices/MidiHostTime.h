#pragma once
// The time stamps of incoming MIDI: the monotonic clock in nanoseconds, the
// clock and unit of CXAHostTimeBase.

#include <ctime>

#include "MidiPackets.h"

inline MIDITimeStamp MidiHostTimeNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<MIDITimeStamp>(now.tv_sec) * 1'000'000'000u + static_cast<MIDITimeStamp>(now.tv_nsec);
}
