// Feeds arbitrary bytes to the MIDI input path and to the stored MIDI
// records: the input port's read procedure (as a packet list whose packets
// take their lengths from the bytes, and as raw bytes cut into messages the
// way the JACK and loopback backends cut them), the port record 'MidP' and
// the audio processor's record 'aIOp'. Nothing may crash, and no message
// told to a receiver or queued may be longer than 256 bytes.
// The first byte chooses the target.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AlertPresenter.h"
#include "CAudioIOProcessor.h"
#include "CCoreMIDIInPort.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDI_IRQController.h"
#include "CReceiver.h"
#include "FuzzMemoryStream.h"
#include "MidiMessageSplitter.h"
#include "MidiStatus.h"
#include "ScriptedAlertPresenter.h"

namespace {

class CheckingReceiver : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        if (inMessage == kMsgMIDIPacketArrived) {
            const auto* packet = static_cast<const MIDIPacket*>(inParam);
            if (packet->length == 0 || packet->length > kMIDIPacketMaxData)
                std::abort();
        }
        return 0;
    }
};

void Drain(CMIDIInPort& inPort)
{
    MIDIPacket packet{};
    while (inPort.RxMessage(&packet) != 0 || inPort.RxSysExMessage(&packet) != 0)
        if (packet.length > kMIDIPacketMaxData)
            std::abort();
}

void ReadProcedure(const std::uint8_t* inData, std::size_t inSize, bool inAsList)
{
    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    port->Initialize(nullptr, 8, 8, 0);
    CheckingReceiver receiver;
    {
        CMIDI_IRQController controller(port);
        controller.AddIRQReceiver(&receiver);
        std::vector<std::uint64_t> storage(inSize * 2 + 64);
        auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
        const std::size_t listSize = storage.size() * 8;
        if (inAsList) {
            // Each packet: a length byte (0 to 255, 255 meaning 300) and its data.
            MIDIPacket* current = MIDIPacketListInit(list);
            std::size_t at = 0;
            while (at < inSize) {
                std::size_t length = inData[at++];
                if (length == 255)
                    length = 300;
                length = std::min(length, inSize - at);
                MIDIPacket* next = MIDIPacketListAdd(list, listSize, current, 0, length, inData + at);
                if (next == nullptr)
                    break;
                current = next;
                at += length;
            }
            CCoreMIDIInPort::CoreMIDIReadHook(list, port);
        } else {
            SplitMidiBytes(inData, inSize, [&](const std::uint8_t* inBytes, std::size_t inLength) {
                MIDIPacket* first = MIDIPacketListInit(list);
                if (MIDIPacketListAdd(list, listSize, first, 0, inLength, inBytes) != nullptr)
                    CCoreMIDIInPort::CoreMIDIReadHook(list, port);
            });
        }
        Drain(*port);
        controller.RemoveIRQReceiver(&receiver);
    }
    port->Release(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 1)
        return 0;
    static ScriptedAlertPresenter alerts;
    static AlertPresenter::Installer installer{alerts};
    alerts.ClearRecords();
    const std::uint8_t choice = inData[0] % 4;
    const std::uint8_t* data = inData + 1;
    const std::size_t size = inSize - 1;
    switch (choice) {
    case 0:
    case 1:
        ReadProcedure(data, size, choice == 0);
        break;
    case 2: {
        CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
        FuzzMemoryStream stream(data, size);
        std::uint32_t length = 0;
        port->ReadProjectData(&stream, &length);
        port->Release(nullptr);
        break;
    }
    default: {
        CAudioIOProcessor processor;
        FuzzMemoryStream stream(data, size);
        std::uint32_t length = 0;
        processor.ReadProjectData(&stream, &length);
        break;
    }
    }
    return 0;
}
