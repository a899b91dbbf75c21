/*
 * Queues MIDI in both directions and delivers it on one thread of its own. Send adds what goes to
 * a destination, Receive what came from a source, and Run takes the items in order of arrival and
 * passes them to the network or to Deliver. In synchronous mode both skip the queue and deliver on
 * the caller's thread. mMutex guards the queue and mStop.
 */
#include "CLoopbackMidiBackend.h"

#include "CLoopbackMidiNetwork.h"
#include "MidiHostTime.h"

CLoopbackMidiBackend::CLoopbackMidiBackend()
{
    mThread = std::thread([this] { Run(); });
    CLoopbackMidiNetwork::AttachBackend(this);
}

CLoopbackMidiBackend::~CLoopbackMidiBackend()
{
    // Detached first, so that later sends no longer find this backend; then the thread is stopped.
    // Items still queued are dropped, because Run looks at mStop first.
    CLoopbackMidiNetwork::DetachBackend(this);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
    DisconnectAll();
}

std::vector<MidiEndpoint> CLoopbackMidiBackend::GetEndpoints(std::int16_t inDirection)
{
    std::vector<MidiEndpoint> result;
    for (const auto& endpoint : CLoopbackMidiNetwork::GetEndpoints(inDirection)) {
        MidiEndpoint entry;
        entry.client = endpoint.client;
        entry.port = endpoint.port;
        entry.address = endpoint.number;
        result.push_back(entry);
    }
    NameAndNumberMidiEndpoints(result);
    return result;
}

OSStatus CLoopbackMidiBackend::OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress)
{
    // The network's endpoint number serves as the address, and Receive passes the same number to
    // Deliver.
    outAddress = inSource.address;
    return kMidiNoErr;
}

OSStatus CLoopbackMidiBackend::Send(std::uint32_t, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                                    std::size_t inLength, MIDITimeStamp inTime)
{
    if (inData == nullptr || inLength == 0)
        return kStatusMidiBadArgument;
    const auto destination = static_cast<std::uint32_t>(inDestination.address);
    // Only this path can report an unknown destination; a queued message returns kMidiNoErr before
    // the destination is looked up.
    if (CLoopbackMidiNetwork::IsSynchronous())
        return CLoopbackMidiNetwork::DeliverToDestination(destination, inData, inLength) ? kMidiNoErr
                                                                                         : kStatusMidiUnknownObject;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back({true, destination, inTime, std::vector<std::uint8_t>(inData, inData + inLength)});
    }
    mWake.notify_one();
    return kMidiNoErr;
}

void CLoopbackMidiBackend::Receive(std::uint32_t inSource, const std::uint8_t* inData, std::size_t inLength,
                                   MIDITimeStamp inTime, bool inSynchronous)
{
    if (inData == nullptr || inLength == 0)
        return;
    // Zero means now. It is filled in before queueing, so time spent in the queue does not shift
    // the stamp.
    if (inTime == 0)
        inTime = MidiHostTimeNow();
    if (inSynchronous) {
        Deliver(inSource, inData, inLength, inTime);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back({false, inSource, inTime, std::vector<std::uint8_t>(inData, inData + inLength)});
    }
    mWake.notify_one();
}

void CLoopbackMidiBackend::Run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStop || !mPending.empty(); });
        if (mStop)
            return;
        Pending next = std::move(mPending.front());
        mPending.pop_front();
        // Unlocked during delivery, because a handler may answer through Send, which takes this
        // same non-recursive mutex.
        lock.unlock();
        if (next.toDestination)
            CLoopbackMidiNetwork::DeliverToDestination(next.endpoint, next.bytes.data(), next.bytes.size());
        else
            Deliver(next.endpoint, next.bytes.data(), next.bytes.size(), next.time);
        lock.lock();
    }
}
