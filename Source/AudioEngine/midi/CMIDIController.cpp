/*
 * Reads packets from the queue of one input port and broadcasts them, either draining the queue at
 * once or polling until a limit in ticks has passed. Without a port the polls and waits answer 0,
 * and a flush answers no error.
 */
#include "CMIDIController.h"

#include "CMIDIInPort.h"
#include "CMidiMessage.h"
#include "MidiStatus.h"
#include "StatusCodes.h"
#include "Ticks.h"

CMIDIController::CMIDIController(CMIDIInPort* inPort) : mPort(inPort) {}

void CMIDIController::SetMIDIInPort(CMIDIInPort* inPort)
{
    mPort = inPort;
}

std::int32_t CMIDIController::MIDIPoll(MIDIPacket* outPacket)
{
    if (mPort == nullptr) {
        if (outPacket != nullptr)
            outPacket->length = 0;
        return 0;
    }
    return mPort->RxMessage(outPacket);
}

std::int32_t CMIDIController::MIDIPoll()
{
    if (mPort == nullptr)
        return 0;
    MIDIPacket packet{};
    std::int32_t got = 0;
    // Packets that arrive while the receivers are being told are taken in the same call; only an
    // empty queue ends the loop.
    while ((got = mPort->RxMessage(&packet)) != 0)
        BroadcastMessageToReceivers(kMsgMIDIPacketArrived, &packet);
    return got;
}

std::int32_t CMIDIController::WaitForMIDIMessage(std::uint32_t inTicks)
{
    const std::uint32_t start = TickCount();
    MIDIPacket packet{};
    // The unsigned difference stays right when the tick counter wraps around.
    while (TickCount() - start <= inTicks) {
        // One packet at a time, so that the answer says whether one was told.
        if (MIDIPoll(&packet) != 0) {
            BroadcastMessageToReceivers(kMsgMIDIPacketArrived, &packet);
            return 1;
        }
    }
    return 0;
}

std::int32_t CMIDIController::WaitForMIDIMessage(CMidiMessage* ioMessage, std::uint32_t inTicks)
{
    if (mPort == nullptr || ioMessage == nullptr)
        return 0;
    const std::uint32_t start = TickCount();
    MIDIPacket packet{};
    while (TickCount() - start <= inTicks) {
        // Reading removes the packet from the queue, so one of another kind is dropped here and
        // the receivers do not hear of it.
        if (MIDIPoll(&packet) != 0 && ioMessage->CompareType(&packet)) {
            ioMessage->AssignMidiDataPacket(&packet);
            BroadcastMessageToReceivers(kMsgMIDIPacketArrived, &packet);
            return 1;
        }
    }
    return 0;
}

OSStatus CMIDIController::MidiFlush()
{
    return mPort != nullptr ? mPort->MidiFlush() : kStatusNoErr;
}
