/*
 * Sorts packets arriving on the MIDI input thread into two queues, hands them at once to a
 * controller for real-time play, and lets the main thread read the queues or wait on them.
 * ReadPacketList is the entry and drops everything while the port is locked, so methods that
 * change the filter or the collecting state lock first. Notes passed on are tracked as bits, from
 * which note-offs are made when the filter changes. The read gate tells the main thread when the
 * input thread has left the port.
 */
#include "CMIDIInPort.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CMIDIQueue.h"
#include "CMIDI_IRQController.h"
#include "CMidiChannelVoicesMsg.h"
#include "CMidiMessage.h"
#include "CMidiSystemRealTimeMsg.h"
#include "MidiStatus.h"
#include "StatusCodes.h"
#include "Ticks.h"

CMIDIInPort::CMIDIInPort() : CMIDIPort(kMIDIPortTypeIn) {}

CMIDIInPort::~CMIDIInPort()
{
    if (CMIDI_IRQController* controller = mIRQController.load())
        controller->SetMIDIInPort(nullptr);
}

OSStatus CMIDIInPort::MidiFlush()
{
    StLockableLocker lock(*this);
    // A message half collected is given up. Its remaining bytes then start at index 0 without an
    // F0, so they make no record either.
    mSysExWriteIndex = 0;
    mSysExOverflow = false;
    mSysExBuffer.length = 0;
    return CMIDIPort::MidiFlush();
}

OSStatus CMIDIInPort::DoSetMidiInputChannel(std::uint16_t inChannel)
{
    StLockableLocker lock(*this);
    // An argument of 0xFFFF becomes -1 here, which equals no channel and so passes none.
    mInputChannel.store(static_cast<std::int16_t>(inChannel));
    ReleaseHeldNotes(static_cast<std::int16_t>(inChannel));
    return kStatusNoErr;
}

void CMIDIInPort::ReleaseHeldNotes(std::int16_t inPassed)
{
    // Locked, the read procedure is out of the port and drops what comes:
    // the controller hears from this thread alone meanwhile.
    StLockableLocker lock(*this);
    MIDIPacket off{};
    off.length = 3;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // With 3 passed, the notes of the other fifteen channels are released; with 16 none are,
        // and with -1 those of all channels.
        if (inPassed > 15 || inPassed == channel)
            continue;
        for (std::uint8_t word = 0; word < 2; ++word) {
            // Takes and clears the word in one step, so a held note gets its note-off only once.
            std::uint64_t held = mHeldNotes[channel * 2u + word].exchange(0);
            // Clearing the lowest set bit each time gives one pass per held note. Bit 5 of word 1
            // is key 64 + 5 = 69, and on channel 3 the status byte is 0x83.
            for (; held != 0; held &= held - 1) {
                off.data[0] = static_cast<std::uint8_t>(0x80u | channel);
                off.data[1] = static_cast<std::uint8_t>(word * 64u + static_cast<unsigned>(std::countr_zero(held)));
                off.data[2] = 0;
                Broadcast(&off);
            }
        }
    }
}

void CMIDIInPort::FollowHeldNotes(const MIDIPacket& inPacket)
{
    const std::uint8_t kind = inPacket.data[0] & 0xF0u;
    const std::uint8_t channel = inPacket.data[0] & 0x0Fu;
    // The record is reused, so a shorter message may still have old bytes behind its end; the
    // length check keeps them from being read as a key or velocity.
    if (inPacket.length < 3 || (kind != 0x80u && kind != 0x90u && kind != 0xB0u))
        return;
    const std::uint8_t number = inPacket.data[1] & 0x7Fu;
    std::atomic<std::uint64_t>* words = &mHeldNotes[channel * 2u];
    if (kind == 0xB0u) {
        // All Sound Off and All Notes Off end every note of the channel.
        if (number == 120 || number == 123) {
            words[0].store(0, std::memory_order_relaxed);
            words[1].store(0, std::memory_order_relaxed);
        }
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << (number % 64u);
    // A note-on with velocity 0 is a note-off in MIDI and clears the bit. Key 69 on channel 2 is
    // bit 5 of word 2 * 2 + 1 = 5.
    if (kind == 0x90u && inPacket.data[2] != 0)
        words[number / 64u].fetch_or(bit, std::memory_order_relaxed);
    else
        words[number / 64u].fetch_and(~bit, std::memory_order_relaxed);
}

std::int32_t CMIDIInPort::RxMessage(MIDIPacket* outPacket)
{
    return mInputQueue ? mInputQueue->ReadMidiPacket(outPacket) : 0;
}

std::int32_t CMIDIInPort::RxSysExMessage(MIDIPacket* outPacket)
{
    return mSysExQueue ? mSysExQueue->ReadMidiPacket(outPacket) : 0;
}

void CMIDIInPort::PassTicksUntilMessage(std::uint8_t inSysEx, std::uint32_t inTicks)
{
    const CMIDIQueue* queue = inSysEx != 0 ? mSysExQueue.get() : mInputQueue.get();
    if (queue == nullptr || TickClock::IsVirtual()) {
        Delay(inTicks);
        return;
    }
    // Ticks are sixtieths of a second, so 2 ticks give 33333 microseconds. In 32 bits the product
    // would overflow from 4295 ticks on.
    queue->WaitForPacket(static_cast<std::uint32_t>(std::uint64_t{inTicks} * 1000000u / 60u));
}

std::int32_t CMIDIInPort::WaitForMIDIMessage(CMidiMessage* ioMessage, std::uint8_t inCheckType,
                                             std::uint8_t inSysEx, std::uint32_t inTicks)
{
    if (ioMessage == nullptr)
        return 0;
    const std::uint32_t start = TickCount();
    MIDIPacket packet{};
    for (;;) {
        const std::int32_t got = inSysEx != 0 ? RxSysExMessage(&packet) : RxMessage(&packet);
        if (got == 0) {
            // Waits in short steps, so the time limit is checked between them even when nothing
            // arrives.
            PassTicksUntilMessage(inSysEx, 2);
        } else if (inCheckType == 0 || ioMessage->CompareType(&packet)) {
            ioMessage->AssignMidiDataPacket(&packet);
            return 1;
        }
        // Tested after a read, so a limit of 0 still takes a packet that is already waiting.
        if (TickCount() - start > inTicks)
            return 0;
    }
}

void CMIDIInPort::SetMIDI_IRQController(CMIDI_IRQController* inController)
{
    // Stored before the wait: a reader that enters later finds the new controller, so only those
    // already inside need to be waited for.
    mIRQController.store(inController);
    // The old controller may be deleted after this: no read procedure still holds it.
    mReadGate.WaitForReadersToLeave();
}

void CMIDIInPort::Broadcast(MIDIPacket* inPacket)
{
    // Loaded once, so the pointer tested is the one called even if the controller is exchanged
    // meanwhile.
    if (CMIDI_IRQController* controller = mIRQController.load(std::memory_order_acquire))
        controller->BroadcastIRQMessageToReceivers(kMsgMIDIPacketArrived, inPacket);
}

void CMIDIInPort::HandleSysExByte(std::uint8_t inByte)
{
    // An F0 starts afresh even when the message before it never reached its F7.
    if (inByte == 0xF0u) {
        mSysExWriteIndex = 0;
        mSysExBuffer.length = 0;
        mSysExBuffer.timeStamp = 0;
        mSysExOverflow = false;
    }
    // A message of exactly 256 bytes, F0 and F7 included, still fits; the next byte would set the
    // flag.
    if (mSysExWriteIndex >= kMIDIPacketMaxData) {
        // Longer than a record holds: the message will be dropped whole.
        mSysExOverflow = true;
    } else {
        mSysExBuffer.data[mSysExWriteIndex++] = inByte;
        mSysExBuffer.length = static_cast<std::uint16_t>(mSysExWriteIndex);
    }
    if (inByte != 0xF7u)
        return;
    // Only a message seen from its F0 makes a record.
    if (!mSysExOverflow && mSysExBuffer.data[0] == 0xF0u) {
        mSysExBuffer.timeStamp = 0;
        if (mSysExQueue)
            mSysExQueue->WriteMidiPacket(&mSysExBuffer, 0);
        Broadcast(&mSysExBuffer);
    }
    // Bytes up to the next F0 are collected and then thrown away by it.
    mSysExOverflow = false;
    mSysExWriteIndex = 0;
    mSysExBuffer.length = 0;
}

void CMIDIInPort::ReadPacketList(const MIDIPacketList* inList)
{
    if (inList == nullptr)
        return;
    StRealTimeReader inside(mReadGate);
    // Tested after entering the gate, while Lock sets its flag before waiting on the gate. In the
    // opposite order a reader could pass the test and still be at work after Lock has returned.
    if (IsLocked())
        return;
    const std::int16_t channel = mInputChannel.load(std::memory_order_relaxed);
    const MIDIPacket* packet = inList->packet;
    for (std::uint32_t n = 0; n < inList->numPackets; ++n, packet = MIDIPacketNext(packet)) {
        const std::size_t length = std::min<std::size_t>(packet->length, kMIDIPacketMaxData);
        if (length == 0)
            continue;
        const std::uint8_t first = packet->data[0];
        if (CMidiChannelVoicesMsg::IsMidiChannelVoicesMsg(packet)) {
            // With filter 3 the status 0x93 passes and 0x94 does not. The value 16 skips the test
            // and passes every channel.
            if (channel <= 15 && channel != (first & 0x0F))
                continue;
        } else if (CMidiSystemRealTimeMsg::IsMidiSystemRealTimeMsg(packet)) {
            if (!mInputQueue)
                continue;
        } else {
            // Fed byte by byte because a system-exclusive message may be spread over several
            // packets; the collecting state lasts from one call to the next.
            for (std::size_t i = 0; i < length; ++i)
                HandleSysExByte(packet->data[i]);
            continue;
        }
        mCurrentPacket.timeStamp = packet->timeStamp;
        mCurrentPacket.length = static_cast<std::uint16_t>(length);
        std::memcpy(mCurrentPacket.data, packet->data, length);
        if (mInputQueue)
            mInputQueue->WriteMidiPacket(&mCurrentPacket, 0);
        FollowHeldNotes(mCurrentPacket);
        Broadcast(&mCurrentPacket);
    }
}
