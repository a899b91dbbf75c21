#pragma once
// The MIDI system of our layer: one backend per signed-in MIDI client, chosen
// at sign-in among the ALSA sequencer (when /dev/snd/seq opens), JACK MIDI
// (when a JACK server runs) and the in-process loopback network; the
// environment variable VELMORA_MIDI=alsa|jack|loopback forces one.
//
// Input: the client makes input ports, each with a read procedure, and
// connects them to sources. One MIDI input thread of the backend (or, in the
// loopback's synchronous mode, the sender's thread) calls the read procedure
// of every port connected to a source with a packet list holding one packet
// per message. Disposing of a port or disconnecting it returns only after
// every delivery that may still reach it has left, so the port may then be
// freed.
//
// Output: the client makes output ports and sends a message's bytes from one
// to a destination; the bytes are copied before Send returns.
//
// Every operation but the deliveries runs on the main thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CRealTimeGuard.h"
#include "MacTypes.h"
#include "MidiEndpoint.h"
#include "MidiPackets.h"

using MidiReadProc = void (*)(const MIDIPacketList* inList, void* inRefCon);

constexpr OSStatus kMidiNoErr = 0;
// A missing or empty argument (the Mac's paramErr).
constexpr OSStatus kStatusMidiBadArgument = -50;
// A MIDI call that failed in the system below (no sequencer, no server, a
// refused connection).
constexpr OSStatus kStatusMidiSystemFailure = -10835;
// An endpoint, port or address the backend does not know.
constexpr OSStatus kStatusMidiUnknownObject = -10836;

class CMidiBackend {
public:
    enum class Kind { kAlsa, kJack, kLoopback };

    // Opens the backend that VELMORA_MIDI names or the first that works;
    // null (with the status) when none opens.
    static std::unique_ptr<CMidiBackend> OpenBackend(const std::string& inClientName, OSStatus& outStatus);
    // Opens one kind; null with the status when it cannot.
    static std::unique_ptr<CMidiBackend> OpenBackend(Kind inKind, const std::string& inClientName,
                                                     OSStatus& outStatus);
    // The kind VELMORA_MIDI names, or false when it names none.
    static bool GetForcedKind(Kind& outKind);

    CMidiBackend() = default;
    CMidiBackend(const CMidiBackend&) = delete;
    CMidiBackend& operator=(const CMidiBackend&) = delete;
    // Subclasses stop their thread and close every port first.
    virtual ~CMidiBackend();

    virtual Kind GetKind() const = 0;
    // The sources or destinations present now, in their stable order (own
    // client left out); read anew at each call.
    virtual std::vector<MidiEndpoint> GetEndpoints(std::int16_t inDirection) = 0;

    OSStatus CreateInputPort(MidiReadProc inProc, void* inRefCon, std::uint32_t& outPort);
    OSStatus DisposeInputPort(std::uint32_t inPort);
    OSStatus ConnectSource(std::uint32_t inPort, const MidiEndpoint& inSource);
    OSStatus DisconnectSource(std::uint32_t inPort, const MidiEndpoint& inSource);

    virtual OSStatus CreateOutputPort(std::uint32_t& outPort);
    virtual OSStatus DisposeOutputPort(std::uint32_t inPort);
    // Sends the bytes of one or more messages (a system-exclusive message
    // whole) to the destination.
    virtual OSStatus Send(std::uint32_t inPort, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                          std::size_t inLength, MIDITimeStamp inTime) = 0;
    // Called now and then on the main thread: when the system below went away
    // (a JACK server that stopped), looks for it again and, once it is back,
    // restores every port under its name and each connection whose peer is
    // there again. True at the first call after a loss: whatever the cut
    // connections were carrying (a held note's note-off) was lost.
    virtual bool WatchSystem() { return false; }

protected:
    // The first connection of any port to a source: start receiving from it
    // and answer the address that Deliver will name it by.
    virtual OSStatus OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress) = 0;
    // The last connection to it went.
    virtual void CloseSource(const MidiEndpoint& inSource, std::uint64_t inAddress) = 0;

    // Reader threads: one message (or a run of bytes cut into messages) from
    // the source at inAddress, to every port connected to it.
    void Deliver(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount, MIDITimeStamp inTime);
    // Reader threads: the bytes as one packet, cut only at 256 bytes.
    void DeliverPacket(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount,
                       MIDITimeStamp inTime);
    // Subclasses call it in their destructor after stopping their thread.
    void DisconnectAll();

private:
    struct Route {
        std::uint64_t address = 0;
        std::uint32_t port = 0;
        MidiReadProc proc = nullptr;
        void* refCon = nullptr;
    };
    struct InputPort {
        MidiReadProc proc = nullptr;
        void* refCon = nullptr;
        std::vector<std::int32_t> sources; // unique IDs of the connected sources
    };
    struct OpenedSource {
        MidiEndpoint endpoint;
        std::uint64_t address = 0;
        std::uint32_t users = 0;
    };
    using RouteTable = std::vector<Route>;

    void SendPacket(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount,
                    MIDITimeStamp inTime);
    // Builds and publishes the routes of the present connections; frees the
    // old table once the readers have left. With mMutex held.
    void PublishRoutes();
    void ReleaseSource(std::int32_t inUniqueID);

    std::mutex mMutex;
    std::uint32_t mNextPort = 1;
    std::map<std::uint32_t, InputPort> mInputPorts;
    std::map<std::int32_t, OpenedSource> mSources;
    std::atomic<const RouteTable*> mRoutes{nullptr};
    CRealTimeGuard mGate;

protected:
    std::uint32_t mNextOutputPort = 1;
};
