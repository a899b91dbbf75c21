#pragma once
// The backend over the ALSA sequencer, used when /dev/snd/seq opens. Our
// client keeps one sequencer input port subscribed to every source in use
// and hands each event to the ports connected to the event's source; each of
// our output ports is a sequencer port of its own, and sending goes out
// directly (snd_seq_event_output_direct copies the event). One MIDI input
// thread of ours reads the sequencer and delivers.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "CMidiBackend.h"

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;

class CAlsaMidiBackend : public CMidiBackend {
public:
    // Null with a status when the sequencer does not open.
    static std::unique_ptr<CAlsaMidiBackend> Open(const std::string& inClientName, OSStatus& outStatus);
    ~CAlsaMidiBackend() override;

    Kind GetKind() const override { return Kind::kAlsa; }
    std::vector<MidiEndpoint> GetEndpoints(std::int16_t inDirection) override;
    OSStatus CreateOutputPort(std::uint32_t& outPort) override;
    OSStatus DisposeOutputPort(std::uint32_t inPort) override;
    OSStatus Send(std::uint32_t inPort, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                  std::size_t inLength, MIDITimeStamp inTime) override;

protected:
    OSStatus OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress) override;
    void CloseSource(const MidiEndpoint& inSource, std::uint64_t inAddress) override;

private:
    CAlsaMidiBackend() = default;
    void Run();

    snd_seq_t* mSeq = nullptr;
    int mClientID = -1;
    int mInputPort = -1;
    snd_midi_event_t* mEncoder = nullptr;
    std::mutex mSendMutex;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
