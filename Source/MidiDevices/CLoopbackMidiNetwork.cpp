/*
 * Holds one process-wide table of virtual endpoints and a list of attached backends. Bytes from a
 * source go through SendFromSource to the Receive of each backend; bytes for a destination come
 * back through DeliverToDestination to its handler. Both copy what they need under the lock and
 * make the call after releasing it, so receiving code can use the network again and a slow one
 * does not hold up other threads. The synchronous flag is atomic and is read without the lock.
 */
#include "CLoopbackMidiNetwork.h"

#include <algorithm>
#include <atomic>

#include "CLoopbackMidiBackend.h"

namespace {

struct Network {
    std::recursive_mutex mutex;
    std::vector<CLoopbackMidiNetwork::Endpoint> endpoints;
    std::vector<CLoopbackMidiBackend*> backends;
    // Shared by sources and destinations, so a number names one endpoint whatever its direction.
    std::uint32_t nextNumber = 1;
    std::atomic<bool> synchronous{false};
};

Network& TheNetwork()
{
    // Made on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static Network network;
    return network;
}

std::uint32_t AddEndpoint(std::int16_t inDirection, const std::string& inClient, const std::string& inPort,
                          CLoopbackMidiNetwork::DestinationHandler inHandler)
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    const std::uint32_t number = network.nextNumber++;
    network.endpoints.push_back({number, inDirection, inClient, inPort, std::move(inHandler)});
    return number;
}

} // namespace

std::uint32_t CLoopbackMidiNetwork::AddSource(const std::string& inClient, const std::string& inPort)
{
    // Direction 1 marks a source and 2 a destination; the lookups below test for these values, so
    // a destination's number given to SendFromSource is refused. A source has no handler.
    return AddEndpoint(1, inClient, inPort, nullptr);
}

std::uint32_t CLoopbackMidiNetwork::AddDestination(const std::string& inClient, const std::string& inPort,
                                                   DestinationHandler inHandler)
{
    return AddEndpoint(2, inClient, inPort, std::move(inHandler));
}

void CLoopbackMidiNetwork::RemoveEndpoint(std::uint32_t inEndpoint)
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    // A number that is not in the table changes nothing.
    std::erase_if(network.endpoints, [inEndpoint](const Endpoint& e) { return e.number == inEndpoint; });
}

void CLoopbackMidiNetwork::Reset()
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    // The attached backends and nextNumber are left alone: living backends go on receiving, and a
    // number from before the reset does not come to mean a new endpoint.
    network.endpoints.clear();
    network.synchronous.store(false);
}

void CLoopbackMidiNetwork::SetSynchronous(bool inSynchronous)
{
    TheNetwork().synchronous.store(inSynchronous);
}

bool CLoopbackMidiNetwork::IsSynchronous()
{
    return TheNetwork().synchronous.load();
}

std::vector<CLoopbackMidiNetwork::Endpoint> CLoopbackMidiNetwork::GetEndpoints(std::int16_t inDirection)
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    std::vector<Endpoint> result;
    for (const Endpoint& endpoint : network.endpoints)
        if (endpoint.direction == inDirection)
            result.push_back(endpoint);
    return result;
}

// True says that the source exists, not that somebody received the bytes: with no backend attached
// it is true as well.
bool CLoopbackMidiNetwork::SendFromSource(std::uint32_t inSource, const std::uint8_t* inData, std::size_t inLength,
                                          MIDITimeStamp inTime)
{
    Network& network = TheNetwork();
    std::vector<CLoopbackMidiBackend*> backends;
    {
        std::lock_guard<std::recursive_mutex> lock(network.mutex);
        const bool exists = std::any_of(network.endpoints.begin(), network.endpoints.end(), [&](const Endpoint& e) {
            return e.number == inSource && e.direction == 1;
        });
        if (!exists)
            return false;
        backends = network.backends;
    }
    // A backend leaves the list only from its destructor on the main thread,
    // after the senders of the test or sampler that owns it have stopped.
    for (CLoopbackMidiBackend* backend : backends)
        backend->Receive(inSource, inData, inLength, inTime, network.synchronous.load());
    return true;
}

// Called from a backend's thread or, in synchronous mode, from the sender's. False means that no
// destination has this number; one with an empty handler swallows the bytes and gives true.
bool CLoopbackMidiNetwork::DeliverToDestination(std::uint32_t inDestination, const std::uint8_t* inData,
                                                std::size_t inLength)
{
    Network& network = TheNetwork();
    DestinationHandler handler;
    {
        std::lock_guard<std::recursive_mutex> lock(network.mutex);
        auto found = std::find_if(network.endpoints.begin(), network.endpoints.end(), [&](const Endpoint& e) {
            return e.number == inDestination && e.direction == 2;
        });
        if (found == network.endpoints.end())
            return false;
        // Copied, because the entry may move or vanish once the lock is released.
        handler = found->handler;
    }
    if (handler)
        handler(inData, inLength);
    return true;
}

void CLoopbackMidiNetwork::AttachBackend(CLoopbackMidiBackend* inBackend)
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    network.backends.push_back(inBackend);
}

void CLoopbackMidiNetwork::DetachBackend(CLoopbackMidiBackend* inBackend)
{
    Network& network = TheNetwork();
    std::lock_guard<std::recursive_mutex> lock(network.mutex);
    // Takes out the pointer only; the backend belongs to whoever made it.
    std::erase(network.backends, inBackend);
}
