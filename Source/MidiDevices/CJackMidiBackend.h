#pragma once
// The backend over JACK MIDI, used when a JACK server runs (and no ALSA
// sequencer opens). JACK events carry no source, so we register one JACK
// input port per source in use and one JACK output port per destination we
// send to. The process callback only copies raw events between the JACK
// buffers and lock-free rings: incoming events go to our MIDI input thread,
// which stamps nothing new (the time stamp comes from the event's frame) and
// delivers them; outgoing messages wait in one ring per destination.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <semaphore.h>

#include "CMidiBackend.h"

struct _jack_client;
struct _jack_port;
class CByteRing;

class CJackMidiBackend : public CMidiBackend {
public:
    // Opens a client on a running server (never starts one); null with a
    // status when there is none.
    static std::unique_ptr<CJackMidiBackend> Open(const std::string& inClientName, OSStatus& outStatus);
    ~CJackMidiBackend() override;

    Kind GetKind() const override { return Kind::kJack; }
    std::vector<MidiEndpoint> GetEndpoints(std::int16_t inDirection) override;
    OSStatus Send(std::uint32_t inPort, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                  std::size_t inLength, MIDITimeStamp inTime) override;
    // After the server went: opens a new client once it runs again, with our
    // ports under their old names, connected again to their peers as soon as
    // these are back.
    bool WatchSystem() override;

    // Our client's name on the server.
    std::string GetClientName() const;

protected:
    OSStatus OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress) override;
    void CloseSource(const MidiEndpoint& inSource, std::uint64_t inAddress) override;

private:
    struct InPort {
        _jack_port* port = nullptr;
        std::uint64_t address = 0;
        std::string source; // the full name of the peer's port
    };
    struct OutPort {
        _jack_port* port = nullptr;
        std::string destination;
        std::string name;
        std::unique_ptr<CByteRing> ring;
    };
    struct Ports {
        std::vector<InPort> inputs;
        std::vector<std::shared_ptr<OutPort>> outputs;
    };

    CJackMidiBackend() = default;
    static int Process(std::uint32_t inFrames, void* inSelf);
    static void Shutdown(void* inSelf);
    void Run();
    // Publishes a changed port set; the old one is freed once the process
    // callback has left it. With mPortsMutex held.
    void PublishPorts(std::unique_ptr<Ports> inPorts);
    std::shared_ptr<OutPort> FindOrMakeOutput(const MidiEndpoint& inDestination, OSStatus& outStatus);
    // Leaves the client of a server that went and opens one anew: true once
    // our ports are back.
    bool Reconnect();
    // Connects the ports whose peers were not back with the server to those
    // that are now.
    void ConnectPeersBack();

    _jack_client* mClient = nullptr;
    std::string mClientName; // the name asked for
    std::string mLastClientName; // the one the server gave
    bool mLossTold = false;
    // Ports of ours (full names) and their peers, to connect when the peer is there.
    std::vector<std::pair<std::string, std::string>> mAwaitedConnections;
    std::mutex mPortsMutex;
    std::unique_ptr<Ports> mCurrent; // the main thread's copy
    std::atomic<const Ports*> mPublished{nullptr};
    CRealTimeGuard mProcessGate;
    std::uint64_t mNextInput = 1;
    std::uint32_t mNextOutput = 1;

    std::unique_ptr<CByteRing> mInputRing;
    sem_t mInputReady;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mServerGone{false};
    std::thread mThread;
    std::mutex mSendMutex;
};
