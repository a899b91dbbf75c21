/*
 * Connects the MIDI backend interface to an ALSA sequencer client. Incoming events are read on a
 * thread of its own, which translates them and delivers them under the address of their source;
 * outgoing bytes are encoded into events and sent on the caller's thread. Client and port travel
 * packed in one address, which endpoint listing, connecting, sending and delivery all share. The
 * thread starts last in Open and is joined first in the destructor, because it uses the sequencer
 * handle throughout.
 */
#include "CAlsaMidiBackend.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <vector>

#include "AlsaSeqTranslation.h"
#include "MidiHostTime.h"

namespace {

std::uint64_t AddressOf(int inClient, int inPort)
{
    // The port takes the low eight bits and the client the rest: client 20, port 1 gives 5121,
    // from which >> 8 and & 0xFF recover 20 and 1.
    return (static_cast<std::uint64_t>(inClient) << 8) | static_cast<std::uint64_t>(inPort & 0xFF);
}

} // namespace

std::unique_ptr<CAlsaMidiBackend> CAlsaMidiBackend::Open(const std::string& inClientName, OSStatus& outStatus)
{
    // Set in advance, so every early return reports failure; only the complete setup replaces it.
    outStatus = kStatusMidiSystemFailure;
    // Without the device node the library would fail the same way, only later.
    const int probe = ::open("/dev/snd/seq", O_RDWR | O_CLOEXEC);
    if (probe < 0)
        return nullptr;
    ::close(probe);
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CAlsaMidiBackend> backend(new CAlsaMidiBackend);
    // Nonblocking mode lets the read loop in Run end when no event is waiting, instead of holding
    // the thread where it can't see mStop.
    if (snd_seq_open(&backend->mSeq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        backend->mSeq = nullptr;
        return nullptr;
    }
    snd_seq_set_client_name(backend->mSeq, inClientName.c_str());
    backend->mClientID = snd_seq_client_id(backend->mSeq);
    // The capabilities are seen from the other clients: they write to this port, and we receive.
    backend->mInputPort = snd_seq_create_simple_port(backend->mSeq, "Input port",
                                                     SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // Returning here destroys the backend, and the destructor copes with the partial setup: no
    // thread to join, perhaps no encoder, but a sequencer to close.
    if (backend->mInputPort < 0 || snd_midi_event_new(kMIDIPacketMaxData, &backend->mEncoder) < 0)
        return nullptr;
    // The raw pointer stays good for the thread's whole life, since the destructor joins it.
    backend->mThread = std::thread([raw = backend.get()] { raw->Run(); });
    outStatus = kMidiNoErr;
    return backend;
}

CAlsaMidiBackend::~CAlsaMidiBackend()
{
    // Run sees the flag after one poll timeout of 200 ms at the latest, unless a delivery is still
    // under way. Nothing it uses may be released before the join.
    mStop.store(true);
    if (mThread.joinable())
        mThread.join();
    // Closing a source needs the sequencer handle, so this comes before snd_seq_close.
    DisconnectAll();
    if (mEncoder != nullptr)
        snd_midi_event_free(mEncoder);
    if (mSeq != nullptr)
        snd_seq_close(mSeq);
}

std::vector<MidiEndpoint> CAlsaMidiBackend::GetEndpoints(std::int16_t inDirection)
{
    std::vector<MidiEndpoint> result;
    if (mSeq == nullptr)
        return result;
    // We read from sources and write to destinations, and each must also allow subscription. Both
    // bits are required, hence the comparison with the whole mask below.
    const unsigned wanted = inDirection == kMidiSources ? (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ)
                                                        : (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    // These macros take stack memory, so neither record needs freeing on return.
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(mSeq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        // The system client (timer, announcements) and our own are left out.
        if (id == SND_SEQ_CLIENT_SYSTEM || id == mClientID)
            continue;
        snd_seq_port_info_set_client(port, id);
        // -1 starts the search before the first port; it must be set again for each client.
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(mSeq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            MidiEndpoint entry;
            entry.client = snd_seq_client_info_get_name(client);
            entry.port = snd_seq_port_info_get_name(port);
            entry.address = AddressOf(id, snd_seq_port_info_get_port(port));
            result.push_back(entry);
        }
    }
    NameAndNumberMidiEndpoints(result);
    return result;
}

OSStatus CAlsaMidiBackend::OpenSource(const MidiEndpoint& inSource, std::uint64_t& outAddress)
{
    const int client = static_cast<int>(inSource.address >> 8);
    const int port = static_cast<int>(inSource.address & 0xFFu);
    if (snd_seq_connect_from(mSeq, mInputPort, client, port) < 0)
        return kStatusMidiSystemFailure;
    // Run delivers under the same packed form, so this address matches the events of the source.
    outAddress = inSource.address;
    return kMidiNoErr;
}

void CAlsaMidiBackend::CloseSource(const MidiEndpoint&, std::uint64_t inAddress)
{
    snd_seq_disconnect_from(mSeq, mInputPort, static_cast<int>(inAddress >> 8), static_cast<int>(inAddress & 0xFFu));
}

OSStatus CAlsaMidiBackend::CreateOutputPort(std::uint32_t& outPort)
{
    // The reverse of the input port: other clients read from this one.
    const int port = snd_seq_create_simple_port(mSeq, "Output port", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return kStatusMidiSystemFailure;
    outPort = static_cast<std::uint32_t>(port);
    return kMidiNoErr;
}

OSStatus CAlsaMidiBackend::DisposeOutputPort(std::uint32_t inPort)
{
    return snd_seq_delete_simple_port(mSeq, static_cast<int>(inPort)) < 0 ? kStatusMidiSystemFailure : kMidiNoErr;
}

OSStatus CAlsaMidiBackend::Send(std::uint32_t inPort, const MidiEndpoint& inDestination, const std::uint8_t* inData,
                                std::size_t inLength, MIDITimeStamp)
{
    if (inData == nullptr || inLength == 0)
        return kStatusMidiBadArgument;
    // The encoder keeps state between calls, so two senders at once would mix their bytes.
    std::lock_guard<std::mutex> lock(mSendMutex);
    // Drops any unfinished message that an earlier call left in the encoder.
    snd_midi_event_reset_encode(mEncoder);
    std::size_t at = 0;
    // One buffer may hold several messages: for 90 3C 40 80 3C 00 the first pass uses three bytes
    // and sends, and the second starts at 3.
    while (at < inLength) {
        snd_seq_event_t event{};
        const long used = snd_midi_event_encode(mEncoder, inData + at, static_cast<long>(inLength - at), &event);
        // Without progress the loop would never end. Messages already sent from this buffer stay
        // sent.
        if (used <= 0)
            return kStatusMidiSystemFailure;
        at += static_cast<std::size_t>(used);
        // The bytes used did not complete an event, so there is nothing to send yet.
        if (event.type == SND_SEQ_EVENT_NONE)
            continue;
        snd_seq_ev_set_source(&event, static_cast<int>(inPort));
        snd_seq_ev_set_dest(&event, static_cast<int>(inDestination.address >> 8),
                            static_cast<int>(inDestination.address & 0xFFu));
        // Direct events bypass the sequencer's queues and go out at once, which is why the time
        // stamp parameter has no name.
        snd_seq_ev_set_direct(&event);
        if (snd_seq_event_output_direct(mSeq, &event) < 0)
            return kStatusMidiSystemFailure;
    }
    return kMidiNoErr;
}

void CAlsaMidiBackend::Run()
{
    const int count = snd_seq_poll_descriptors_count(mSeq, POLLIN);
    std::vector<pollfd> fds(static_cast<std::size_t>(count > 0 ? count : 1));
    snd_seq_poll_descriptors(mSeq, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
    while (!mStop.load()) {
        // The timeout brings the loop back to mStop even when no events arrive; a timeout and an
        // error are both just tried again.
        if (::poll(fds.data(), fds.size(), 200) <= 0)
            continue;
        snd_seq_event_t* event = nullptr;
        // Empties the waiting input before polling again; a negative result ends the inner loop.
        while (!mStop.load() && snd_seq_event_input(mSeq, &event) >= 0 && event != nullptr) {
            std::uint8_t scratch[3];
            const std::uint8_t* data = nullptr;
            std::size_t length = 0;
            // The data may point into the event, so they must be used or copied before the next
            // read. The stamp is the time of reading, not the event's own.
            if (TranslateAlsaSeqEvent(*event, scratch, data, length))
                DeliverPacket(AddressOf(event->source.client, event->source.port), data, length, MidiHostTimeNow());
        }
    }
}
