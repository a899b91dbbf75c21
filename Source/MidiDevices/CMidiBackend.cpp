/*
 * Picks which backend to open and runs the input side that the ALSA, JACK and loopback backends
 * share. Connecting a port opens its source on first use, counts the ports that use it and
 * publishes a new route table. Subclasses then hand in bytes through Deliver or DeliverPacket,
 * which call the read procedure of each route whose address matches. Ports and sources change
 * under mMutex, while deliveries read only the published table inside mGate and take no lock here.
 * Removals therefore publish the smaller table first and close the source afterwards.
 */
#include "CMidiBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CAlsaMidiBackend.h"
#include "CJackMidiBackend.h"
#include "CLoopbackMidiBackend.h"
#include "MidiMessageSplitter.h"

// The match is exact, so "ALSA" in capitals counts as no choice. On false, outKind keeps the value
// the caller gave it.
bool CMidiBackend::GetForcedKind(Kind& outKind)
{
    const char* forced = std::getenv("VELMORA_MIDI");
    if (forced == nullptr)
        return false;
    if (std::strcmp(forced, "alsa") == 0)
        outKind = Kind::kAlsa;
    else if (std::strcmp(forced, "jack") == 0)
        outKind = Kind::kJack;
    else if (std::strcmp(forced, "loopback") == 0)
        outKind = Kind::kLoopback;
    else
        return false;
    return true;
}

std::unique_ptr<CMidiBackend> CMidiBackend::OpenBackend(Kind inKind, const std::string& inClientName,
                                                         OSStatus& outStatus)
{
    // Reset at each attempt, so the status of a failed ALSA attempt does not linger when JACK or
    // the loopback opens next.
    outStatus = kMidiNoErr;
    std::unique_ptr<CMidiBackend> backend;
    switch (inKind) {
    case Kind::kAlsa:
        backend = CAlsaMidiBackend::Open(inClientName, outStatus);
        break;
    case Kind::kJack:
        backend = CJackMidiBackend::Open(inClientName, outStatus);
        break;
    case Kind::kLoopback:
        backend = std::make_unique<CLoopbackMidiBackend>();
        break;
    }
    return backend;
}

std::unique_ptr<CMidiBackend> CMidiBackend::OpenBackend(const std::string& inClientName, OSStatus& outStatus)
{
    Kind kind = Kind::kLoopback;
    // A forced kind is tried alone: when it fails, the caller gets null and its status rather than
    // a fallback to another kind.
    if (GetForcedKind(kind))
        return OpenBackend(kind, inClientName, outStatus);
    for (Kind candidate : {Kind::kAlsa, Kind::kJack}) {
        auto backend = OpenBackend(candidate, inClientName, outStatus);
        if (backend)
            return backend;
    }
    return OpenBackend(Kind::kLoopback, inClientName, outStatus);
}

CMidiBackend::~CMidiBackend()
{
    // Frees the last published table, which DisconnectAll leaves empty. CloseSource is pure
    // virtual here, so sources have to be closed earlier, while the subclass still exists.
    delete mRoutes.exchange(nullptr);
}

OSStatus CMidiBackend::CreateInputPort(MidiReadProc inProc, void* inRefCon, std::uint32_t& outPort)
{
    if (inProc == nullptr)
        return kStatusMidiBadArgument;
    std::lock_guard<std::mutex> lock(mMutex);
    outPort = mNextPort++;
    mInputPorts[outPort] = InputPort{inProc, inRefCon, {}};
    return kMidiNoErr;
}

OSStatus CMidiBackend::DisposeInputPort(std::uint32_t inPort)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mInputPorts.find(inPort);
    if (found == mInputPorts.end())
        return kStatusMidiUnknownObject;
    // A copy, because erasing the port destroys its list and the loop below still needs the IDs.
    const std::vector<std::int32_t> sources = found->second.sources;
    mInputPorts.erase(found);
    PublishRoutes();
    for (std::int32_t source : sources)
        ReleaseSource(source);
    return kMidiNoErr;
}

OSStatus CMidiBackend::ConnectSource(std::uint32_t inPort, const MidiEndpoint& inSource)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mInputPorts.find(inPort);
    if (found == mInputPorts.end())
        return kStatusMidiUnknownObject;
    auto& sources = found->second.sources;
    // Connecting twice succeeds without counting again, so a port adds at most one user to a
    // source and one disconnect undoes it.
    if (std::find(sources.begin(), sources.end(), inSource.uniqueID) != sources.end())
        return kMidiNoErr;
    auto opened = mSources.find(inSource.uniqueID);
    if (opened == mSources.end()) {
        std::uint64_t address = 0;
        const OSStatus status = OpenSource(inSource, address);
        if (status != kMidiNoErr)
            return status;
        // Recorded only after OpenSource succeeded, with no users yet. Two ports on one source
        // share this entry: the first brings users to 1, the second to 2 without opening again.
        opened = mSources.emplace(inSource.uniqueID, OpenedSource{inSource, address, 0}).first;
    }
    ++opened->second.users;
    sources.push_back(inSource.uniqueID);
    PublishRoutes();
    return kMidiNoErr;
}

OSStatus CMidiBackend::DisconnectSource(std::uint32_t inPort, const MidiEndpoint& inSource)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto found = mInputPorts.find(inPort);
    if (found == mInputPorts.end())
        return kStatusMidiUnknownObject;
    auto& sources = found->second.sources;
    auto source = std::find(sources.begin(), sources.end(), inSource.uniqueID);
    if (source == sources.end())
        return kMidiNoErr;
    sources.erase(source);
    // The route goes, and running deliveries leave, before the source can be closed.
    PublishRoutes();
    ReleaseSource(inSource.uniqueID);
    return kMidiNoErr;
}

void CMidiBackend::ReleaseSource(std::int32_t inUniqueID)
{
    auto opened = mSources.find(inUniqueID);
    if (opened == mSources.end())
        return;
    if (--opened->second.users == 0) {
        CloseSource(opened->second.endpoint, opened->second.address);
        mSources.erase(opened);
    }
}

void CMidiBackend::PublishRoutes()
{
    auto* table = new RouteTable;
    for (const auto& [id, port] : mInputPorts)
        for (std::int32_t source : port.sources) {
            auto opened = mSources.find(source);
            if (opened != mSources.end())
                table->push_back(Route{opened->second.address, id, port.proc, port.refCon});
        }
    // The exchange comes before the wait: readers that load from now on get the new table, and
    // those that may hold the old one are waited for before it is freed.
    const RouteTable* old = mRoutes.exchange(table, std::memory_order_acq_rel);
    mGate.WaitForReadersToLeave();
    delete old;
}

void CMidiBackend::DisconnectAll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Emptying the lists first makes the published table empty, so no read procedure is reachable
    // while the sources close. Each source is closed once, however many ports used it.
    for (auto& [id, port] : mInputPorts)
        port.sources.clear();
    PublishRoutes();
    for (auto& [id, source] : mSources)
        CloseSource(source.endpoint, source.address);
    mSources.clear();
    mInputPorts.clear();
}

OSStatus CMidiBackend::CreateOutputPort(std::uint32_t& outPort)
{
    // Output ports are only numbers here and are recorded nowhere, which is why disposing of one
    // has nothing to undo.
    outPort = mNextOutputPort++;
    return kMidiNoErr;
}

OSStatus CMidiBackend::DisposeOutputPort(std::uint32_t)
{
    return kMidiNoErr;
}

void CMidiBackend::SendPacket(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount,
                              MIDITimeStamp inTime)
{
    // One packet per list, as the read procedures expect.
    alignas(8) std::uint8_t storage[sizeof(MIDIPacketList) + 8];
    auto* list = reinterpret_cast<MIDIPacketList*>(storage);
    MIDIPacket* current = MIDIPacketListInit(list);
    if (MIDIPacketListAdd(list, sizeof storage, current, inTime, inCount, inBytes) == nullptr)
        return;
    // Loaded anew for each packet, so a change published in the middle of a run of bytes applies
    // from the next packet. The caller must be inside mGate, which keeps the table alive during
    // the walk.
    const RouteTable* routes = mRoutes.load(std::memory_order_acquire);
    if (routes == nullptr)
        return;
    for (const Route& route : *routes)
        if (route.address == inAddress)
            route.proc(list, route.refCon);
}

void CMidiBackend::Deliver(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount,
                           MIDITimeStamp inTime)
{
    StRealTimeReader inside(mGate);
    SplitMidiBytes(inBytes, inCount, [&](const std::uint8_t* inData, std::size_t inLength) {
        SendPacket(inAddress, inData, inLength, inTime);
    });
}

void CMidiBackend::DeliverPacket(std::uint64_t inAddress, const std::uint8_t* inBytes, std::size_t inCount,
                                 MIDITimeStamp inTime)
{
    StRealTimeReader inside(mGate);
    // 600 bytes go out as packets of 256, 256 and 88, all with the same time stamp.
    for (std::size_t at = 0; at < inCount; at += kMIDIPacketMaxData)
        SendPacket(inAddress, inBytes + at, std::min(kMIDIPacketMaxData, inCount - at), inTime);
}
