#include "CMIDIInPort.h"

#include <algorithm>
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
    mSysExWriteIndex = 0;
    mSysExOverflow = false;
    mSysExBuffer.length = 0;
    return CMIDIPort::MidiFlush();
}

OSStatus CMIDIInPort::DoSetMidiInputChannel(std::uint16_t inChannel)
{
    mInputChannel.store(static_cast<std::int16_t>(inChannel));
    return kStatusNoErr;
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
            PassTicksUntilMessage(inSysEx, 2);
        } else if (inCheckType == 0 || ioMessage->CompareType(&packet)) {
            ioMessage->AssignMidiDataPacket(&packet);
            return 1;
        }
        if (TickCount() - start > inTicks)
            return 0;
    }
}

void CMIDIInPort::SetMIDI_IRQController(CMIDI_IRQController* inController)
{
    mIRQController.store(inController);
    // The old controller may be deleted after this: no read procedure still holds it.
    mReadGate.WaitForReadersToLeave();
}

void CMIDIInPort::Broadcast(MIDIPacket* inPacket)
{
    if (CMIDI_IRQController* controller = mIRQController.load(std::memory_order_acquire))
        controller->BroadcastIRQMessageToReceivers(kMsgMIDIPacketArrived, inPacket);
}

void CMIDIInPort::HandleSysExByte(std::uint8_t inByte)
{
    if (inByte == 0xF0u) {
        mSysExWriteIndex = 0;
        mSysExBuffer.length = 0;
        mSysExBuffer.timeStamp = 0;
        mSysExOverflow = false;
    }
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
            if (channel <= 15 && channel != (first & 0x0F))
                continue;
        } else if (CMidiSystemRealTimeMsg::IsMidiSystemRealTimeMsg(packet)) {
            if (!mInputQueue)
                continue;
        } else {
            for (std::size_t i = 0; i < length; ++i)
                HandleSysExByte(packet->data[i]);
            continue;
        }
        mCurrentPacket.timeStamp = packet->timeStamp;
        mCurrentPacket.length = static_cast<std::uint16_t>(length);
        std::memcpy(mCurrentPacket.data, packet->data, length);
        if (mInputQueue)
            mInputQueue->WriteMidiPacket(&mCurrentPacket, 0);
        Broadcast(&mCurrentPacket);
    }
}
