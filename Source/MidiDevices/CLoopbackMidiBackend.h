#pragma once
// The backend over the in-process loopback network (CLoopbackMidiNetwork):
// used when no ALSA sequencer and no JACK server is there, and by tests and
// simulated samplers. Its MIDI input thread delivers what the network's
// sources send (and what our ports send to its destinations) unless the
// network is in synchronous mode.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "CMidiBackend.h"

class CLoopbackMidiBackend : public CMidiBackend {
public:
    CLoopbackMidiBackend();
    ~CLoopbackMidiBackend() override;

    Kind GetKind() const override { return Kind::kLoopback; }
    std::vector<MidiEndpoint> GetEndpoints(std::int16_t inDirection) override;
    OSStatus Send(std::uint32_t inPort, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                  std::size_t inLength, MIDITimeStamp inTime) override;

    // The network: bytes from one of its sources.
    void Receive(std::uint32_t inSource, const std::uint8_t* inData, std::size_t inLength, MIDITimeStamp inTime,
                 bool inSynchronous);

protected:
    OSStatus OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress) override;
    void CloseSource(const MidiEndpoint&, std::uint64_t) override {}

private:
    struct Pending {
        bool toDestination = false;
        std::uint32_t endpoint = 0;
        MIDITimeStamp time = 0;
        std::vector<std::uint8_t> bytes;
    };
    void Run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<Pending> mPending;
    bool mStop = false;
    std::thread mThread;
};
