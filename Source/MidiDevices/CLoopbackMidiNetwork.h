#pragma once
// The in-process MIDI network that the loopback backend lists: named virtual
// sources (a test or a simulated sampler sends through them to our input
// ports) and named virtual destinations (what our output ports send reaches
// their handler). In synchronous mode every delivery runs on the sender's
// thread, so a simulated peer answers inside our send; otherwise a delivery
// runs on the loopback backend's MIDI input thread.
//
// Endpoints are made and removed on the main thread; sends may come from any
// thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "MidiPackets.h"

class CLoopbackMidiBackend;

class CLoopbackMidiNetwork {
public:
    using DestinationHandler = std::function<void(const std::uint8_t* inData, std::size_t inLength)>;

    // Endpoint numbers count from 1 and are never reused in a run.
    static std::uint32_t AddSource(const std::string& inClient, const std::string& inPort);
    static std::uint32_t AddDestination(const std::string& inClient, const std::string& inPort,
                                        DestinationHandler inHandler);
    // Removes an endpoint; a destination's handler is no longer called once
    // this returns.
    static void RemoveEndpoint(std::uint32_t inEndpoint);
    // Removes every endpoint and leaves synchronous mode.
    static void Reset();

    static void SetSynchronous(bool inSynchronous);
    static bool IsSynchronous();

    // Sends bytes from a virtual source to every loopback client; false when
    // the source does not exist.
    static bool SendFromSource(std::uint32_t inSource, const std::uint8_t* inData, std::size_t inLength,
                               MIDITimeStamp inTime = 0);

    struct Endpoint {
        std::uint32_t number = 0;
        std::int16_t direction = 0;
        std::string client;
        std::string port;
        DestinationHandler handler;
    };
    // A copy of the endpoints of one direction.
    static std::vector<Endpoint> GetEndpoints(std::int16_t inDirection);
    // Hands bytes to the destination's handler on the calling thread.
    static bool DeliverToDestination(std::uint32_t inDestination, const std::uint8_t* inData, std::size_t inLength);

    // The loopback backends sign on and off.
    static void AttachBackend(CLoopbackMidiBackend* inBackend);
    static void DetachBackend(CLoopbackMidiBackend* inBackend);
};
