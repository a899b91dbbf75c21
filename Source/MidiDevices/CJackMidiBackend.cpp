/*
 * Carries MIDI between JACK's process callback and ordinary threads. Incoming events go from
 * Process through one shared ring to Run, which a semaphore wakes, and on to Deliver; outgoing
 * messages go from Send through the destination's ring to Process. Port sets are replaced, not
 * edited: under mPortsMutex a new set is built and PublishPorts swaps it in, so the callback takes
 * no lock. When the server goes, Shutdown raises mServerGone, and a later WatchSystem call
 * rebuilds the client and its ports from the names kept in mCurrent.
 */
#include "CJackMidiBackend.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "CByteRing.h"


namespace {

// What the process callback writes into the input ring before the bytes.
struct RawEventHeader {
    // The number OpenSource gave out, by which Deliver is told the source.
    std::uint64_t address;
    // In nanoseconds, on JACK's clock.
    std::uint64_t time;
    // Count of the event bytes that follow this header in the ring.
    std::uint32_t length;
};

// The input ring is shared by all sources, while each destination gets an output ring of its own.
// Both sizes are powers of two already, so CByteRing does not round them up.
constexpr std::size_t kInputRingBytes = 256 * 1024;
constexpr std::size_t kOutputRingBytes = 64 * 1024;

} // namespace

std::unique_ptr<CJackMidiBackend> CJackMidiBackend::Open(const std::string& inClientName, OSStatus& outStatus)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open(inClientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        outStatus = kStatusMidiSystemFailure;
        return nullptr;
    }
    // From here on the backend owns the client, so the failure return below closes it through the
    // destructor.
    std::unique_ptr<CJackMidiBackend> backend(new CJackMidiBackend);
    backend->mClient = client;
    backend->mClientName = inClientName;
    // The server may have given another name than the one asked for, when that was taken;
    // Reconnect asks for this one first.
    backend->mLastClientName = backend->GetClientName();
    backend->mCurrent = std::make_unique<Ports>();
    backend->mInputRing = std::make_unique<CByteRing>(kInputRingBytes);
    ::sem_init(&backend->mInputReady, 0, 0);
    // Run uses the ring and the semaphore at once, so both are made before the thread starts.
    backend->mThread = std::thread([raw = backend.get()] { raw->Run(); });
    // JACK takes callbacks only before activation. Process may then run before any port exists; it
    // finds mPublished null and returns.
    jack_set_process_callback(client, &CJackMidiBackend::Process, backend.get());
    jack_on_shutdown(client, &CJackMidiBackend::Shutdown, backend.get());
    if (jack_activate(client) != 0) {
        outStatus = kStatusMidiSystemFailure;
        return nullptr;
    }
    outStatus = kMidiNoErr;
    return backend;
}

CJackMidiBackend::~CJackMidiBackend()
{
    // A client whose server went is left to the library (see Reconnect).
    if (mServerGone.load())
        mClient = nullptr;
    // Once this returns the process callback no longer runs, so the input ring has no writer while
    // the rest is taken down.
    if (mClient != nullptr)
        jack_deactivate(mClient);
    // Set before the post, so that Run sees it on waking. Without the post the join could wait out
    // Run's timeout of 100 ms.
    mStop.store(true);
    if (mThread.joinable()) {
        ::sem_post(&mInputReady);
        mThread.join();
    }
    DisconnectAll();
    {
        std::lock_guard<std::mutex> lock(mPortsMutex);
        PublishPorts(std::make_unique<Ports>());
    }
    if (mClient != nullptr)
        jack_client_close(mClient);
    // PublishPorts always leaves a set published, here the empty one, so the last set has to be
    // freed by hand.
    delete mPublished.exchange(nullptr);
    ::sem_destroy(&mInputReady);
}

std::string CJackMidiBackend::GetClientName() const
{
    const char* name = mClient != nullptr ? jack_get_client_name(mClient) : nullptr;
    return name != nullptr ? name : "";
}

std::vector<MidiEndpoint> CJackMidiBackend::GetEndpoints(std::int16_t inDirection)
{
    std::vector<MidiEndpoint> result;
    if (mClient == nullptr || mServerGone.load())
        return result;
    // Our sources are the other clients' output ports and the reverse.
    const unsigned long flags = inDirection == kMidiSources ? JackPortIsOutput : JackPortIsInput;
    const char** names = jack_get_ports(mClient, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    if (names == nullptr)
        return result;
    // The colon belongs to the comparison: as client "app" we skip "app:in_1" but still list
    // "app2:out".
    const std::string own = GetClientName() + ":";
    for (const char** name = names; *name != nullptr; ++name) {
        const std::string full = *name;
        if (full.compare(0, own.size(), own) == 0)
            continue;
        // Splits at the first colon: "synth:out:1" gives client "synth" and port "out:1".
        // systemName keeps the full name, which jack_connect needs later.
        const std::size_t colon = full.find(':');
        MidiEndpoint entry;
        entry.client = colon == std::string::npos ? std::string() : full.substr(0, colon);
        entry.port = colon == std::string::npos ? full : full.substr(colon + 1);
        entry.systemName = full;
        result.push_back(entry);
    }
    // The array is the caller's to free; the names in it were copied above.
    jack_free(names);
    NameAndNumberMidiEndpoints(result);
    return result;
}

// Makes two copies of the set, one for the callback and one as mCurrent for the other threads.
// Both point to the same OutPort objects, so a ring filled through one is drained through the
// other.
void CJackMidiBackend::PublishPorts(std::unique_ptr<Ports> inPorts)
{
    const Ports* old = mPublished.exchange(new Ports(*inPorts), std::memory_order_acq_rel);
    mCurrent = std::move(inPorts);
    // The callback may still be walking the old set, so it is deleted only after this wait, and on
    // this thread rather than in the callback.
    mProcessGate.WaitForReadersToLeave();
    delete old;
}

OSStatus CJackMidiBackend::OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress)
{
    std::lock_guard<std::mutex> lock(mPortsMutex);
    if (mClient == nullptr || mServerGone.load())
        return kStatusMidiSystemFailure;
    // The number is used up even when a step below fails, so a later source gets a new address and
    // a new port name.
    const std::uint64_t address = mNextInput++;
    const std::string name = "in_" + std::to_string(address);
    jack_port_t* port = jack_port_register(mClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (port == nullptr)
        return kStatusMidiSystemFailure;
    // Connected before it is published, so a failure only has to unregister a port that the
    // callback has not seen.
    if (jack_connect(mClient, inSource.systemName.c_str(), jack_port_name(port)) != 0) {
        jack_port_unregister(mClient, port);
        return kStatusMidiSystemFailure;
    }
    auto ports = std::make_unique<Ports>(*mCurrent);
    ports->inputs.push_back({port, address, inSource.systemName});
    PublishPorts(std::move(ports));
    outAddress = address;
    return kMidiNoErr;
}

void CJackMidiBackend::CloseSource(const MidiEndpoint&, std::uint64_t inAddress)
{
    std::lock_guard<std::mutex> lock(mPortsMutex);
    auto ports = std::make_unique<Ports>(*mCurrent);
    auto found = std::find_if(ports->inputs.begin(), ports->inputs.end(),
                              [inAddress](const InPort& p) { return p.address == inAddress; });
    if (found == ports->inputs.end())
        return;
    jack_port_t* port = found->port;
    ports->inputs.erase(found);
    // Must come before unregistering: when it returns, the callback has left the old set and no
    // longer asks for this port's buffer. An unknown address has already returned with nothing
    // changed.
    PublishPorts(std::move(ports));
    if (mClient != nullptr && !mServerGone.load())
        jack_port_unregister(mClient, port);
}

// Finds the output by the peer's full name or makes it on the first send. The lock is held over
// search and creation, so two threads sending to a new destination do not register two ports for
// it. The shared pointer keeps the OutPort alive for the sender even when the set is replaced
// meanwhile.
std::shared_ptr<CJackMidiBackend::OutPort> CJackMidiBackend::FindOrMakeOutput(const MidiEndpoint& inDestination,
                                                                              OSStatus& outStatus)
{
    std::lock_guard<std::mutex> lock(mPortsMutex);
    outStatus = kMidiNoErr;
    for (const auto& output : mCurrent->outputs)
        if (output->destination == inDestination.systemName)
            return output;
    if (mClient == nullptr || mServerGone.load()) {
        outStatus = kStatusMidiSystemFailure;
        return nullptr;
    }
    const std::string name = "out_" + std::to_string(mNextOutput++);
    jack_port_t* port = jack_port_register(mClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (port == nullptr) {
        outStatus = kStatusMidiSystemFailure;
        return nullptr;
    }
    if (jack_connect(mClient, jack_port_name(port), inDestination.systemName.c_str()) != 0) {
        jack_port_unregister(mClient, port);
        outStatus = kStatusMidiSystemFailure;
        return nullptr;
    }
    auto output = std::make_shared<OutPort>();
    output->port = port;
    output->destination = inDestination.systemName;
    output->name = name;
    // The ring must exist before publishing, because Process reads from it without a null check.
    output->ring = std::make_unique<CByteRing>(kOutputRingBytes);
    auto ports = std::make_unique<Ports>(*mCurrent);
    ports->outputs.push_back(output);
    PublishPorts(std::move(ports));
    return output;
}

// Success means that the message is queued for the next process cycles, not that it has gone out.
// A ring without room for the whole record gives a failure at once instead of waiting.
OSStatus CJackMidiBackend::Send(std::uint32_t, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                                std::size_t inLength, MIDITimeStamp)
{
    // The upper limit keeps the copy inside the record array below: at most 65535 bytes after the
    // 4 of the length.
    if (inData == nullptr || inLength == 0 || inLength > 0xFFFFu)
        return kStatusMidiBadArgument;
    if (mServerGone.load())
        return kStatusMidiSystemFailure;
    OSStatus status = kMidiNoErr;
    std::shared_ptr<OutPort> output = FindOrMakeOutput(inDestination, status);
    if (!output)
        return status;
    // A CByteRing allows one writer, and Send may be called from several threads.
    std::lock_guard<std::mutex> lock(mSendMutex);
    const auto length = static_cast<std::uint32_t>(inLength);
    // Length and bytes go in as one record, so the callback never sees half.
    std::uint8_t record[sizeof length + 0x10000];
    std::memcpy(record, &length, sizeof length);
    std::memcpy(record + sizeof length, inData, inLength);
    return output->ring->Write(record, sizeof length + inLength) ? kMidiNoErr : kStatusMidiSystemFailure;
}

// Meant to be called again and again. It returns true once per loss: the first call after the
// server went gives true, later ones false while Reconnect fails, and a successful Reconnect arms
// it for the next loss. While the server runs, it only retries the awaited connections.
bool CJackMidiBackend::WatchSystem()
{
    if (!mServerGone.load()) {
        ConnectPeersBack();
        return false;
    }
    const bool lost = !std::exchange(mLossTold, true);
    if (Reconnect())
        mLossTold = false;
    return lost;
}

bool CJackMidiBackend::Reconnect()
{
    std::lock_guard<std::mutex> lock(mPortsMutex);
    // The client of a server that went is never closed: the JACK library
    // frees it itself when a client is next opened in this process (ours or
    // the audio devices'), so closing it could touch freed memory. Its ports
    // went with it; their names stay in mCurrent.
    mClient = nullptr;
    jack_status_t status{};
    // Under the name we had, so that our ports keep their full names; when
    // that fails (JACK reports a name taken as it reports no server), under
    // a free one.
    jack_client_t* client = jack_client_open(mLastClientName.c_str(),
                                             static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr)
        client = jack_client_open(mClientName.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    auto ports = std::make_unique<Ports>();
    // The addresses are carried over, so events from the new ports reach Deliver under the numbers
    // that OpenSource gave out.
    for (const InPort& input : mCurrent->inputs) {
        const std::string name = "in_" + std::to_string(input.address);
        jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (port != nullptr)
            ports->inputs.push_back({port, input.address, input.source});
    }
    for (const auto& old : mCurrent->outputs) {
        jack_port_t* port =
            jack_port_register(client, old->name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        if (port == nullptr)
            continue;
        // A new OutPort with an empty ring, since a sender may still hold the old one. Messages
        // queued there are not carried over.
        auto output = std::make_shared<OutPort>();
        output->port = port;
        output->destination = old->destination;
        output->name = old->name;
        output->ring = std::make_unique<CByteRing>(kOutputRingBytes);
        ports->outputs.push_back(output);
    }
    // Set before publishing and activation, because GetClientName and the process callback both
    // read it.
    mClient = client;
    mLastClientName = GetClientName();
    PublishPorts(std::move(ports));
    jack_set_process_callback(client, &CJackMidiBackend::Process, this);
    jack_on_shutdown(client, &CJackMidiBackend::Shutdown, this);
    // Cleared before activation, not after it: a shutdown that comes during or just after
    // activation would otherwise be overwritten and go unnoticed.
    mServerGone.store(false);
    if (jack_activate(client) != 0) {
        mServerGone.store(true);
        return false;
    }
    // A peer not back yet (it may be started after the server) is awaited.
    mAwaitedConnections.clear();
    // The full names are asked from JACK again, because the client may have come back under
    // another name.
    for (const InPort& input : mCurrent->inputs)
        mAwaitedConnections.emplace_back(jack_port_name(input.port), input.source);
    for (const auto& output : mCurrent->outputs)
        mAwaitedConnections.emplace_back(jack_port_name(output->port), output->destination);
    ConnectPeersBack();
    return true;
}

void CJackMidiBackend::ConnectPeersBack()
{
    if (mAwaitedConnections.empty() || mClient == nullptr)
        return;
    // Returning true drops the entry, false keeps it for the next WatchSystem call.
    std::erase_if(mAwaitedConnections, [this](const std::pair<std::string, std::string>& inAwaited) {
        const auto& [ours, peer] = inAwaited;
        jack_port_t* port = jack_port_by_name(mClient, ours.c_str());
        if (port == nullptr)
            return true; // closed meanwhile
        if (jack_port_by_name(mClient, peer.c_str()) == nullptr)
            return false;
        const bool input = (jack_port_flags(port) & JackPortIsInput) != 0;
        // jack_connect takes the sending port first, so the order depends on which side ours is.
        const int result = input ? jack_connect(mClient, peer.c_str(), ours.c_str())
                                 : jack_connect(mClient, ours.c_str(), peer.c_str());
        // EEXIST means that the two are connected already, which is as good as success. After
        // another error the entry stays and is tried again.
        return result == 0 || result == EEXIST;
    });
}

// Runs on JACK's real-time thread once per cycle, so it must not lock, allocate or wait. It is the
// only writer of the input ring and the only reader of the output rings.
int CJackMidiBackend::Process(std::uint32_t inFrames, void* inSelf)
{
    auto* self = static_cast<CJackMidiBackend*>(inSelf);
    // Entered before the pointer is loaded; the other way round, PublishPorts could free the set
    // between the load and the entry.
    StRealTimeReader inside(self->mProcessGate);
    const Ports* ports = self->mPublished.load(std::memory_order_acquire);
    if (ports == nullptr)
        return 0;
    const jack_nframes_t cycleStart = jack_last_frame_time(self->mClient);
    bool received = false;
    for (const InPort& input : ports->inputs) {
        // Port buffers hold for one cycle only, so they are fetched anew in each call.
        void* buffer = jack_port_get_buffer(input.port, inFrames);
        const std::uint32_t count = jack_midi_get_event_count(buffer);
        for (std::uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0)
                continue;
            // event.time counts frames from the start of the cycle. JACK turns the sum into
            // microseconds, and the factor 1000 makes nanoseconds: 2,500 becomes 2,500,000.
            const RawEventHeader header{input.address,
                                        static_cast<std::uint64_t>(
                                            jack_frames_to_time(self->mClient, cycleStart + event.time)) *
                                            1000u,
                                        static_cast<std::uint32_t>(event.size)};
            // A full ring drops the event whole.
            if (self->mInputRing->WriteSpace() < sizeof header + event.size)
                continue;
            // The check above covers header and bytes together, so neither write can fail. A
            // header without its bytes would make Run take the next header for data.
            self->mInputRing->Write(&header, sizeof header);
            self->mInputRing->Write(event.buffer, event.size);
            received = true;
        }
    }
    for (const auto& output : ports->outputs) {
        void* buffer = jack_port_get_buffer(output->port, inFrames);
        // Needed in every cycle, even with nothing to send, as the buffer may still hold earlier
        // events.
        jack_midi_clear_buffer(buffer);
        std::uint32_t length = 0;
        // The length is only peeked at, so when the buffer has no room the record stays whole in
        // the ring. Events are reserved at frame 0, which keeps them in the time order JACK
        // demands.
        while (output->ring->Peek(&length, sizeof length)) {
            jack_midi_data_t* space = jack_midi_event_reserve(buffer, 0, length);
            if (space == nullptr)
                break; // the rest goes out in the next cycle
            output->ring->Skip(sizeof length);
            output->ring->Read(space, length);
        }
    }
    // One post per cycle is enough, since Run empties the ring each time it wakes.
    if (received)
        ::sem_post(&self->mInputReady);
    return 0;
}

// Called by JACK when the server goes. It only sets the flag; the work is left to WatchSystem on
// its caller's thread.
void CJackMidiBackend::Shutdown(void* inSelf)
{
    static_cast<CJackMidiBackend*>(inSelf)->mServerGone.store(true);
}

void CJackMidiBackend::Run()
{
    std::vector<std::uint8_t> bytes;
    // Keeps resize from allocating for events of up to 65536 bytes.
    bytes.reserve(64 * 1024);
    while (!mStop.load()) {
        timespec deadline{};
        ::clock_gettime(CLOCK_REALTIME, &deadline);
        // sem_timedwait wants an absolute time with tv_nsec below one second: 950,000,000 plus
        // 100,000,000 becomes 50,000,000 and one second more. The result is not needed, as after a
        // timeout the loop below just finds the ring empty.
        deadline.tv_nsec += 100'000'000;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        ::sem_timedwait(&mInputReady, &deadline);
        RawEventHeader header{};
        // An event is taken once its bytes are in too.
        while (!mStop.load() && mInputRing->Peek(&header, sizeof header) &&
               mInputRing->ReadSpace() >= sizeof header + header.length) {
            // Header and bytes leave the ring in the order Process wrote them, which keeps the
            // next Peek at the start of a header.
            mInputRing->Skip(sizeof header);
            bytes.resize(header.length);
            mInputRing->Read(bytes.data(), header.length);
            Deliver(header.address, bytes.data(), bytes.size(), header.time);
        }
    }
}
