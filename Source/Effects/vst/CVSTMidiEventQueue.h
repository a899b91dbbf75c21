#pragma once
// CVSTMidiEventQueue: the ring of VST MIDI event records that carries events
// from the MIDI input thread (one writer) to the audio thread (one reader);
// a second instance holds the records of the current cycle while the
// plug-in reads them. The storage is made once; nothing is allocated while
// events pass. The positions are atomics: a record is counted only once it
// is whole, and a full queue drops the newest event (the writer never moves
// the reader's position).

#include <atomic>
#include <cstdint>
#include <vector>

#include "CQueue.h"
#include "VstInterface.h"

class CVSTMidiEventQueue : public CQueue {
public:
    // Capacity is limited to 32767 events (the count is 16 bits).
    OSStatus Initialize(std::uint32_t inCapacity) override;
    OSStatus FlushQueue(std::uint8_t inClearSlots) override;
    std::int16_t GetNumOfMsgWaiting() const override;

    // 0, or 3290 for a queue without room or storage, -24899 for a null record.
    virtual OSStatus WriteMidiPacket(const VstMidiEvent* inEvent);
    // The oldest record; false when there is none.
    virtual bool ReadMidiPacket(VstMidiEvent* outEvent);
    // The record written last (null before any write).
    VstMidiEvent* GetCurrentMidiEvent() { return mLastWritten; }

    // The host's defaults: type MIDI, byte size 24, everything else 0.
    static OSStatus InitializeVstMidiEvent(VstMidiEvent* outEvent);

private:
    std::vector<VstMidiEvent> mStorage;
    std::atomic<std::uint64_t> mWritten{0};
    std::atomic<std::uint64_t> mRead{0};
    VstMidiEvent* mLastWritten = nullptr;
};
