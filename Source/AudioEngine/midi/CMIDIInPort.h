#pragma once
// An input port: parses what its source sends, on the MIDI input thread.
// Channel-voice messages (filtered by the input channel) and real-time
// messages go into the input queue; system-exclusive messages are collected
// from F0 to F7 into one record for the system-exclusive queue; every message
// kept is also handed at once to the port's IRQ controller, which broadcasts
// it to the objects that play MIDI in real time. A port without an input
// queue (the ports of audio processors and plug-in instruments) drops
// real-time messages without telling its controller.
//
// A system-exclusive message longer than 256 bytes is dropped whole: no
// record is made of its first 256 bytes.
//
// The port remembers which notes it passed on and has not yet seen
// released. When the input channel or the device changes, the note-offs of
// those notes would no longer reach the controller, so the change hands it
// a note-off for each of them instead: an instrument is left with no note
// sounding that no key holds.

#include <array>
#include <atomic>
#include <cstdint>

#include "CMIDIPort.h"
#include "MidiPackets.h"

class CMIDI_IRQController;
class CMidiMessage;

class CMIDIInPort : public CMIDIPort {
public:
    CMIDIInPort();
    // Detaches its IRQ controller.
    ~CMIDIInPort() override;

    OSStatus MidiFlush() override;
    std::int16_t GetMidiInputChannel() const override { return mInputChannel; }
    OSStatus DoSetMidiInputChannel(std::uint16_t inChannel) override;

    // The oldest packet of the input / system-exclusive queue: 1, or 0 when
    // none waits or the port has no such queue.
    virtual std::int32_t RxMessage(MIDIPacket* outPacket);
    virtual std::int32_t RxSysExMessage(MIDIPacket* outPacket);
    // Passes up to inTicks, or less once a packet waits in the input
    // (inSysEx 0) or system-exclusive queue: sleeps on the queue with the
    // real clock, Delay with a virtual one (or without that queue).
    void PassTicksUntilMessage(std::uint8_t inSysEx, std::uint32_t inTicks);
    // Main thread: waits up to inTicks for a message of the queue (with
    // inCheckType, of the message's kind) and gives it to ioMessage: 1, or 0.
    virtual std::int32_t WaitForMIDIMessage(CMidiMessage* ioMessage, std::uint8_t inCheckType,
                                            std::uint8_t inSysEx, std::uint32_t inTicks);
    // The controller registers itself; null unregisters. Returns once a read
    // procedure that might still tell the old controller has left.
    virtual void SetMIDI_IRQController(CMIDI_IRQController* inController);
    CMIDI_IRQController* GetMIDI_IRQController() const { return mIRQController.load(); }

    // The read procedure's work on one packet list (MIDI input thread).
    void ReadPacketList(const MIDIPacketList* inList);

protected:
    // Main thread: hands the controller a note-off for every held note of a
    // channel that the input channel filter inPassed (0 to 15 one channel,
    // 16 all, -1 none) does not pass, and forgets those notes.
    void ReleaseHeldNotes(std::int16_t inPassed);

private:
    void HandleSysExByte(std::uint8_t inByte);
    void Broadcast(MIDIPacket* inPacket);
    // MIDI input thread: follows the notes of a message passed on.
    void FollowHeldNotes(const MIDIPacket& inPacket);

    std::atomic<CMIDI_IRQController*> mIRQController{nullptr};
    MIDIPacket mCurrentPacket{};
    MIDIPacket mSysExBuffer{};
    std::uint32_t mSysExWriteIndex = 0;
    bool mSysExOverflow = false;
    std::atomic<std::int16_t> mInputChannel{16};
    // One bit per channel and key: 128 keys in two words per channel.
    std::array<std::atomic<std::uint64_t>, 32> mHeldNotes{};
};
