#pragma once
// The bounded ring of MIDI packets between one writer thread (the MIDI input
// thread) and one reader thread (the main thread, or the audio thread for a
// plug-in instrument). A full queue never refuses a write: the oldest packet
// is lost, so the queue holds the newest packets, as many as its capacity, in
// order of arrival.
//
// Neither side ever blocks or allocates (the reader may choose to sleep
// until a packet arrives, WaitForPacket): every slot carries a sequence
// number that the writer makes odd while it fills the slot and even when the
// slot is complete; the reader copies a slot and keeps the copy only when the
// number was the expected even one before and after, otherwise the writer has
// lapped it and the reader moves on to the oldest packet still held.
// Initialize is called by the owner while neither side runs.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CQueue.h"
#include "MidiPackets.h"

class CMIDIQueue : public CQueue {
public:
    CMIDIQueue();
    ~CMIDIQueue() override;

    // Builds the ring with that many empty slots (0: a queue that keeps
    // nothing); packets held before are dropped. Throws 'nilP' when the slots
    // cannot be made.
    OSStatus Initialize(std::uint32_t inCapacity) override;
    // Reader side: drops every waiting packet.
    OSStatus FlushQueue(std::uint8_t inClearSlots) override;
    bool IsQueueEmpty() const override;
    std::int16_t GetNumOfMsgWaiting() const override;

    // Reader: moves the oldest waiting packet into outPacket (at most 256
    // bytes): 1; 0 when none waits (the packet's length then set to 0) or
    // the queue was never initialized.
    virtual std::int32_t ReadMidiPacket(MIDIPacket* outPacket);
    // Writer: appends a copy (at most 256 data bytes); with inStampNow the
    // stored time is the host time now. 2397 when the queue has no slots, the
    // packet is null or empty.
    virtual OSStatus WriteMidiPacket(const MIDIPacket* inPacket, std::uint8_t inStampNow);
    // Reader: sleeps until a packet waits or inMicroseconds have passed,
    // without using the processor meanwhile; answers whether one waits. The
    // writer only wakes a sleeping reader and never waits itself.
    bool WaitForPacket(std::uint32_t inMicroseconds) const;

private:
    static constexpr std::size_t kWords = kMIDIPacketMaxData / 8;
    struct Slot {
        std::atomic<std::uint64_t> sequence{0};
        std::atomic<std::uint64_t> timeStamp{0};
        std::atomic<std::uint32_t> length{0};
        std::atomic<std::uint64_t> words[kWords] = {};
    };

    std::unique_ptr<Slot[]> mSlots;
    std::atomic<std::uint64_t> mWritten{0}; // packets written since Initialize
    std::atomic<std::uint64_t> mRead{0};    // packets taken or skipped by the reader
    // Bumped after each write; a sleeping reader waits for it to change.
    mutable std::atomic<std::uint32_t> mArrivals{0};
    mutable std::atomic<std::uint32_t> mSleepers{0};
};
