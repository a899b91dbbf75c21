/*
 * Turns one PortAudio device into a source of I/O cycles and answers the queries and changes that
 * the base class passes on. The stored rate and buffer size are read when a stream is opened, so a
 * change to either goes through Restart, which closes the stream and, if it was running, opens and
 * starts a new one. PortAudio then calls StreamCallback, and OnCycle wraps the raw buffers and
 * runs the I/O procedures. For JACK a second client, tied to the device by PeriodClientLink,
 * supplies the period and reads and mends the connections of the stream's ports. Once the link
 * says that the server is gone, neither the stream nor that client is closed any more. Sources and
 * clocks are looked up in the card's mixer on each call, with the base class as the fallback.
 */
#include "CPortAudioDevice.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <time.h>

#include <jack/jack.h>
#include <pa_jack.h>

namespace {

constexpr std::uint32_t kMaxChannels = 64;

// Seconds and nanoseconds are joined in 64 bits: 2 s and 5 ns give 2,000,000,005. The monotonic
// clock does not jump when the wall clock is set, so host times of successive cycles never run
// backwards.
std::uint64_t MonotonicNanos()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace

std::atomic<std::uint32_t> CPortAudioDevice::sAbandonedStreams{0};

// What the period client's callbacks reach from JACK's thread.
struct CPortAudioDevice::PeriodClientLink {
    // Set from JACK's thread by ServerShutDown or by the device in ServerWentAway, and never
    // cleared again: after it is set, the device makes no more libjack calls through its period
    // client.
    std::atomic<bool> serverGone{false};
    std::atomic<std::uint32_t> period{0};
    // Guards the device pointer and is held for the whole of a notification, so ClosePeriodClient,
    // which takes it too, cannot let the device be freed while PeriodChanged is using it.
    std::mutex lock;
    // Null once the device is gone (under lock).
    CPortAudioDevice* device = nullptr;
};

// The rate is initialised from mDescription and not from the parameter, which has been moved from
// by then; this relies on mDescription being declared before mRate. The link is made for ALSA
// devices too, because CloseStream and ServerPeriod read it without a null check.
CPortAudioDevice::CPortAudioDevice(Description inDescription)
    : mDescription(std::move(inDescription)), mRate(mDescription.defaultRate),
      mPeriodLink(std::make_shared<PeriodClientLink>())
{
    mDescription.inputChannels = std::min(mDescription.inputChannels, kMaxChannels);
    mDescription.outputChannels = std::min(mDescription.outputChannels, kMaxChannels);
    // Keeps the rate list non-empty, so that GetAvailableFormats has at least one physical format
    // to give.
    if (mDescription.rates.empty())
        mDescription.rates.push_back(mDescription.defaultRate);
    if (mDescription.isJack)
        OpenPeriodClient();
}

CPortAudioDevice::~CPortAudioDevice()
{
    // The stream goes first, while the link can still tell CloseStream whether the server is
    // there.
    CloseStream();
    ClosePeriodClient();
}

void CPortAudioDevice::OpenPeriodClient()
{
    // "JACK:<server>:<client>"
    const std::string& uid = mDescription.uid;
    // For "JACK:default:system" the search from place 5 finds the colon at 12, and the server name
    // is the 7 characters from 5, "default". An ID without a second colon gets no period client.
    const std::size_t end = uid.find(':', 5);
    if (uid.rfind("JACK:", 0) != 0 || end == std::string::npos)
        return;
    const std::string server = uid.substr(5, end - 5);
    jack_status_t status{};
    // JackNoStartServer keeps this probe from launching a server when none runs, and
    // JackServerName makes libjack read the extra argument as the server's name. With
    // JackUseExactName a taken name is a failure; the second attempt drops that flag, so JACK may
    // pick a unique variant.
    jack_client_t* client = jack_client_open("Velmora period", static_cast<jack_options_t>(JackNoStartServer |
                                                                                             JackServerName |
                                                                                             JackUseExactName),
                                             &status, server.c_str());
    if (client == nullptr) {
        // Another device of this process may hold the exact name.
        client = jack_client_open("Velmora period", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                  &status, server.c_str());
    }
    if (client == nullptr)
        return;
    PeriodClientLink& link = *mPeriodLink;
    // Read before the callbacks are registered, so the device reports the server's period from the
    // start and not the default of 512 frames.
    link.period.store(jack_get_buffer_size(client));
    mBufferFrames.store(link.period.load());
    {
        const std::lock_guard<std::mutex> guard(link.lock);
        link.device = this;
    }
    // Both callbacks are set before jack_activate, as JACK does not take them on an active client.
    // They get the link and not the device, since the link can be kept beyond the device's life.
    jack_on_shutdown(client, &CPortAudioDevice::ServerShutDown, &link);
    if (jack_set_buffer_size_callback(client, &CPortAudioDevice::PeriodChanged, &link) != 0 ||
        jack_activate(client) != 0) {
        jack_client_close(client);
        // Back to 0, "not known": without the callback a later change of the period would go
        // unnoticed.
        link.period.store(0);
        return;
    }
    mPeriodClient = client;
}

void CPortAudioDevice::ClosePeriodClient()
{
    {
        // The lock is released before the client is closed below: closing waits for libjack's
        // threads, and one of them could be in PeriodChanged waiting for this same lock.
        const std::lock_guard<std::mutex> guard(mPeriodLink->lock);
        mPeriodLink->device = nullptr;
    }
    if (mPeriodClient == nullptr)
        return;
    if (!mPeriodLink->serverGone.load()) {
        // Closing joins libjack's threads of the client: no callback comes after.
        jack_deactivate(mPeriodClient);
        jack_client_close(mPeriodClient);
    } else {
        // libjack closes and frees the clients of a server that went away
        // when the program next opens a client (a close here could come
        // after that); till then their threads may still tell the shutdown.
        KeepForGood(mPeriodLink);
    }
    mPeriodClient = nullptr;
}

void CPortAudioDevice::KeepForGood(std::shared_ptr<PeriodClientLink> inLink)
{
    // Never destroyed: libjack's threads may write into a link until the
    // process ends, after the static objects are gone.
    static std::mutex lock;
    static auto* const kept = new std::vector<std::shared_ptr<PeriodClientLink>>();
    const std::lock_guard<std::mutex> guard(lock);
    kept->push_back(std::move(inLink));
}

int CPortAudioDevice::PeriodChanged(std::uint32_t inFrames, void* inLink)
{
    auto& link = *static_cast<PeriodClientLink*>(inLink);
    // The exchange stores the new period and drops a report of the one already held, so listeners
    // hear of real changes alone.
    if (link.period.exchange(inFrames) == inFrames)
        return 0;
    const std::lock_guard<std::mutex> guard(link.lock);
    if (link.device != nullptr) {
        // The size is stored before the listeners are told, so one that asks for it in response
        // reads the new value. Both directions are told because they share the one period.
        link.device->mBufferFrames.store(inFrames);
        link.device->NotifyPropertyChanged(0, false, kAudioDevicePropertyBufferFrameSize);
        link.device->NotifyPropertyChanged(0, true, kAudioDevicePropertyBufferFrameSize);
    }
    return 0;
}

void CPortAudioDevice::ServerShutDown(void* inLink)
{
    auto& link = *static_cast<PeriodClientLink*>(inLink);
    link.serverGone.store(true);
    link.period.store(0);
}

void CPortAudioDevice::ServerWentAway() { mPeriodLink->serverGone.store(true); }

std::uint32_t CPortAudioDevice::ServerPeriod() const
{
    // The result is also 0 for an ALSA device, whose link never gets a period. The buffer size
    // calls take 0 to mean that the size is free within the device's own limits.
    return mPeriodLink->serverGone.load() ? 0 : mPeriodLink->period.load();
}

bool CPortAudioDevice::HasStreamDied() const
{
    // Pa_IsStreamActive answers 1 for a running stream, 0 for one that is not and a negative code
    // on error, so an error counts as a dead stream too.
    return mStarted.load() && (mStream == nullptr || Pa_IsStreamActive(mStream) != 1);
}

void CPortAudioDevice::GetStreamConfiguration(bool inInput, std::vector<std::uint32_t>& outChannels) const
{
    const std::uint32_t channels = inInput ? mDescription.inputChannels : mDescription.outputChannels;
    outChannels.clear();
    if (channels > 0)
        outChannels.push_back(channels);
}

// The non-physical format is the current one alone. The physical list repeats that format once per
// probed rate: rates of 44100 and 48000 give two entries that differ in mSampleRate only.
OSStatus CPortAudioDevice::GetAvailableFormats(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                               std::vector<AudioStreamBasicDescription>& outFormats) const
{
    AudioStreamBasicDescription format;
    const OSStatus status = GetFormat(inInput, inIndex, inPhysical, format);
    outFormats.clear();
    if (status != 0)
        return status;
    if (!inPhysical) {
        outFormats.push_back(format);
        return 0;
    }
    for (double rate : mDescription.rates) {
        format.mSampleRate = rate;
        outFormats.push_back(format);
    }
    return 0;
}

bool CPortAudioDevice::IsFormatWritable(bool, std::uint32_t, bool inPhysical) const
{
    // With a single rate there is nothing to choose, so the format is read-only.
    return inPhysical && mDescription.rates.size() > 1;
}

OSStatus CPortAudioDevice::SetFormat(bool inInput, std::uint32_t inIndex, bool inPhysical,
                                     const AudioStreamBasicDescription& inFormat)
{
    if (!IsFormatWritable(inInput, inIndex, inPhysical))
        return kAudioHardwareIllegalOperationError;
    // The rate must equal a probed one exactly; nothing is rounded to the nearest. Other fields of
    // the requested format are not looked at.
    const bool known = std::any_of(mDescription.rates.begin(), mDescription.rates.end(),
                                   [&](double rate) { return rate == inFormat.mSampleRate; });
    if (!known)
        return kAudioDeviceUnsupportedFormatError;
    // The new rate has to be stored before Restart, because OpenStream takes it from mRate. Asking
    // for the rate in use ends here without interrupting the stream.
    if (mRate.exchange(inFormat.mSampleRate) == inFormat.mSampleRate)
        return 0;
    const OSStatus status = Restart();
    NotifyPropertyChanged(0, inInput, kAudioDevicePropertyStreamFormat);
    NotifyPropertyChanged(0, inInput, kAudioDevicePropertyNominalSampleRate);
    return status;
}

OSStatus CPortAudioDevice::GetBufferFrameSize(bool, std::uint32_t& outFrames) const
{
    outFrames = mBufferFrames.load();
    return 0;
}

OSStatus CPortAudioDevice::SetBufferFrameSize(bool inInput, std::uint32_t inFrames)
{
    // With a server period of 256, a request for 256 succeeds without doing anything and one for
    // 512 is refused. The range of 16 to 4096 frames applies only when no period is known.
    if (const std::uint32_t period = ServerPeriod(); period != 0)
        return inFrames == period ? 0 : kAudioHardwareIllegalOperationError;
    if (inFrames < kMinBufferFrames || inFrames > kMaxBufferFrames)
        return kAudioHardwareIllegalOperationError;
    if (mBufferFrames.exchange(inFrames) == inFrames)
        return 0;
    const OSStatus status = Restart();
    NotifyPropertyChanged(0, inInput, kAudioDevicePropertyBufferFrameSize);
    return status;
}

OSStatus CPortAudioDevice::GetBufferFrameSizeRange(bool, AudioValueRange& outRange) const
{
    const std::uint32_t period = ServerPeriod();
    outRange.mMinimum = period != 0 ? period : kMinBufferFrames;
    outRange.mMaximum = period != 0 ? period : kMaxBufferFrames;
    return 0;
}

OSStatus CPortAudioDevice::GetNominalSampleRate(bool, double& outRate) const
{
    outRate = mRate.load();
    return 0;
}

// Does nothing when a stream is already open, which is how a stopped JACK stream is used again.
// Otherwise it opens one at the stored rate and size but does not start it.
OSStatus CPortAudioDevice::OpenStream()
{
    if (mStream != nullptr)
        return 0;
    PaStreamParameters input{};
    input.device = mDescription.paIndex;
    input.channelCount = static_cast<int>(mDescription.inputChannels);
    input.sampleFormat = paFloat32;
    input.suggestedLatency = mDescription.lowInputLatency;
    PaStreamParameters output{};
    output.device = mDescription.paIndex;
    output.channelCount = static_cast<int>(mDescription.outputChannels);
    output.sampleFormat = paFloat32;
    output.suggestedLatency = mDescription.lowOutputLatency;

    // Duplex first; a device whose other direction is busy still opens for one.
    struct Attempt {
        bool in;
        bool out;
    };
    const Attempt attempts[] = {{true, true}, {false, true}, {true, false}};
    // The result when the device has no channels in either direction, since each attempt is then
    // skipped. Otherwise the error of the last attempt made is returned.
    PaError error = paInvalidDevice;
    for (const Attempt& attempt : attempts) {
        // A direction without channels is left out of an attempt. With 2 inputs and 0 outputs the
        // first attempt is already input only, the second is skipped and the third tries the input
        // once more.
        const bool useIn = attempt.in && input.channelCount > 0;
        const bool useOut = attempt.out && output.channelCount > 0;
        if (!useIn && !useOut)
            continue;
        error = Pa_OpenStream(&mStream, useIn ? &input : nullptr, useOut ? &output : nullptr, mRate.load(),
                              mBufferFrames.load(), paClipOff | paDitherOff, &CPortAudioDevice::StreamCallback,
                              this);
        if (error == paNoError) {
            // Records what was really opened, which can be less than the description offers.
            // OnCycle uses these counts for the layout of its buffers, so they must match the
            // running stream.
            mOpenInputs = useIn ? mDescription.inputChannels : 0;
            mOpenOutputs = useOut ? mDescription.outputChannels : 0;
            return 0;
        }
        // A null mStream means "no stream" throughout the class, so a failed attempt must not
        // leave anything in it.
        mStream = nullptr;
    }
    return static_cast<OSStatus>(error);
}

void CPortAudioDevice::CloseStream()
{
    if (mStream == nullptr)
        return;
    // The second test catches a server that vanished before the link heard of it: the stream was
    // started, yet it no longer runs. It depends on mStarted being cleared for a deliberate stop,
    // or a stopped JACK stream would be abandoned here instead of closed.
    if (mDescription.isJack &&
        (mPeriodLink->serverGone.load() || (mStarted.load() && Pa_IsStreamActive(mStream) != 1))) {
        // The server went away under the stream: PortAudio would wait for it
        // forever when stopping it, and aborts the program when its ports
        // cannot be unregistered on closing. The stream is abandoned.
        sAbandonedStreams.fetch_add(1);
        mStream = nullptr;
        return;
    }
    // The answer is 0 only for a stream that was not stopped yet; a JACK stream kept after
    // StopHardware skips the abort. Aborting drops pending buffers instead of waiting for them to
    // play out.
    if (Pa_IsStreamStopped(mStream) == 0)
        Pa_AbortStream(mStream);
    Pa_CloseStream(mStream);
    mStream = nullptr;
}

// Asks through the period client about ports that belong to PortAudio's client, so it works
// whether or not the stream is running. An empty result makes RestoreJackLinks do nothing.
CPortAudioDevice::JackLinks CPortAudioDevice::ReadJackLinks() const
{
    JackLinks links;
    const char* clientName = nullptr;
    if (mPeriodClient == nullptr || mPeriodLink->serverGone.load() || PaJack_GetClientName(&clientName) != paNoError ||
        clientName == nullptr)
        return links;
    // Every audio port, sorted out by name: a client name may hold the
    // characters of a pattern.
    const std::string prefix = std::string(clientName) + ":";
    // The colon in the prefix matters: for a client "Velmora" it admits "Velmora:out_0" but not a
    // port of "Velmora period". The array comes from libjack and is released with jack_free, as
    // are the connection lists.
    const char** ports = jack_get_ports(mPeriodClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, 0);
    if (ports == nullptr)
        return links;
    for (const char** port = ports; *port != nullptr; ++port) {
        if (std::strncmp(*port, prefix.c_str(), prefix.size()) != 0)
            continue;
        std::vector<std::string> peers;
        if (const jack_port_t* handle = jack_port_by_name(mPeriodClient, *port); handle != nullptr) {
            // The "all connections" call is needed here because jack_port_get_connections serves
            // only ports owned by the calling client.
            if (const char** connected = jack_port_get_all_connections(mPeriodClient, handle); connected != nullptr) {
                for (const char** peer = connected; *peer != nullptr; ++peer)
                    peers.emplace_back(*peer);
                jack_free(connected);
            }
        }
        links.emplace_back(*port, std::move(peers));
    }
    jack_free(ports);
    return links;
}

// Compares each port's present peers with the saved ones and changes only the difference. If a
// port had "mixer:in_1" and a start joined it to "system:playback_1" instead, the latter is
// disconnected and the former connected; a peer in both lists is left alone.
void CPortAudioDevice::RestoreJackLinks(const JackLinks& inLinks) const
{
    if (mPeriodClient == nullptr || mPeriodLink->serverGone.load())
        return;
    for (const auto& [port, peers] : inLinks) {
        const jack_port_t* handle = jack_port_by_name(mPeriodClient, port.c_str());
        if (handle == nullptr)
            continue;
        // JACK wants the source port first and the destination second, so the direction of our
        // port decides the order of the names in the calls below.
        const bool output = (jack_port_flags(handle) & JackPortIsOutput) != 0;
        std::vector<std::string> now;
        if (const char** connected = jack_port_get_all_connections(mPeriodClient, handle); connected != nullptr) {
            for (const char** peer = connected; *peer != nullptr; ++peer)
                now.emplace_back(*peer);
            jack_free(connected);
        }
        const auto has = [](const std::vector<std::string>& inNames, const std::string& inName) {
            return std::find(inNames.begin(), inNames.end(), inName) != inNames.end();
        };
        for (const std::string& peer : now)
            if (!has(peers, peer))
                jack_disconnect(mPeriodClient, output ? port.c_str() : peer.c_str(),
                                output ? peer.c_str() : port.c_str());
        // A port that went away since is not connected again.
        for (const std::string& peer : peers)
            if (!has(now, peer))
                jack_connect(mPeriodClient, output ? port.c_str() : peer.c_str(), output ? peer.c_str() : port.c_str());
    }
}

OSStatus CPortAudioDevice::StartHardware()
{
    // A JACK stream that was stopped and kept: PortAudio connects its ports
    // to the server's own on starting, over what they were connected to.
    const bool kept = mStream != nullptr && mDescription.isJack;
    OSStatus status = OpenStream();
    if (status != 0)
        return status;
    // Read before Pa_StartStream, which changes the connections.
    const JackLinks links = kept ? ReadJackLinks() : JackLinks();
    // Reset before the start, since the callback may run before Pa_StartStream returns and would
    // otherwise continue the count of the previous run.
    mFramesRun.store(0);
    const PaError error = Pa_StartStream(mStream);
    if (error != paNoError) {
        CloseStream();
        return static_cast<OSStatus>(error);
    }
    // Set only once the start has succeeded, so that HasStreamDied does not take a stream that is
    // still starting for a dead one.
    mStarted.store(true);
    if (kept)
        RestoreJackLinks(links);
    return 0;
}

void CPortAudioDevice::StopHardware()
{
    // Only a JACK stream that still runs on a live server is kept open. An ALSA stream, or one
    // that already died, goes through CloseStream below.
    if (mDescription.isJack && mStream != nullptr && !mPeriodLink->serverGone.load() &&
        Pa_IsStreamActive(mStream) == 1) {
        // Stopped, not closed: its ports keep their names. PortAudio cuts
        // their connections on stopping; they are put back.
        const JackLinks links = ReadJackLinks();
        Pa_AbortStream(mStream);
        mStarted.store(false);
        RestoreJackLinks(links);
        return;
    }
    // Called while mStarted is still true: that is how CloseStream tells a JACK stream that died
    // from one that was stopped on purpose. Clearing the flag first would send a dead stream into
    // PortAudio's closing.
    CloseStream();
    mStarted.store(false);
}

void CPortAudioDevice::CloseStoppedStream()
{
    if (!mStarted.load())
        CloseStream();
}

// Expects the new rate or size to be stored already. The result is that of the new start; for a
// stopped device it is 0, and the new value takes effect when the stream is next opened.
OSStatus CPortAudioDevice::Restart()
{
    if (!mStarted.load()) {
        // A stopped stream kept open is opened again at the new size or rate.
        CloseStream();
        return 0;
    }
    StopHardware();
    // StopHardware leaves a JACK stream open with its old rate and size, and StartHardware would
    // use it again as it is. For a stream that StopHardware has closed this does nothing.
    CloseStream();
    return StartHardware();
}

int CPortAudioDevice::StreamCallback(const void* inInput, void* outOutput, unsigned long inFrames,
                                     const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* inUserData)
{
    return static_cast<CPortAudioDevice*>(inUserData)->OnCycle(inInput, outOutput, inFrames);
}

// Runs once per block on the audio thread. A direction that was not opened reaches the I/O
// procedures as a null list.
int CPortAudioDevice::OnCycle(const void* inInput, void* outOutput, unsigned long inFrames)
{
    if (!mAskedForRealTime.exchange(true)) {
        // Refused without the privilege (or already real-time under JACK).
        int policy = 0;
        sched_param param{};
        // Only a thread under the ordinary scheduler is raised; one that has another policy keeps
        // it. On Linux the lowest SCHED_FIFO priority is 1, so 11 is asked for. A refusal is
        // ignored and the cycle goes on.
        if (pthread_getschedparam(pthread_self(), &policy, &param) == 0 && policy == SCHED_OTHER) {
            param.sched_priority = std::max(1, sched_get_priority_min(SCHED_FIFO) + 10);
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
        }
    }
    const std::uint32_t frames = static_cast<std::uint32_t>(inFrames);
    AudioBufferList* input = nullptr;
    if (inInput != nullptr && mOpenInputs > 0) {
        mInputList.mNumberBuffers = 1;
        mInputList.mBuffers[0].mNumberChannels = mOpenInputs;
        // Interleaved samples share one buffer: 512 frames of 2 channels at 4 bytes make 4096
        // bytes.
        mInputList.mBuffers[0].mDataByteSize = frames * mOpenInputs * sizeof(float);
        mInputList.mBuffers[0].mData = const_cast<void*>(inInput);
        input = &mInputList;
    }
    AudioBufferList* output = nullptr;
    if (outOutput != nullptr && mOpenOutputs > 0) {
        mOutputList.mNumberBuffers = 1;
        mOutputList.mBuffers[0].mNumberChannels = mOpenOutputs;
        mOutputList.mBuffers[0].mDataByteSize = frames * mOpenOutputs * sizeof(float);
        mOutputList.mBuffers[0].mData = outOutput;
        // Cleared before the procedures run, so the device plays silence if none of them writes to
        // the buffer.
        std::memset(outOutput, 0, mOutputList.mBuffers[0].mDataByteSize);
        output = &mOutputList;
    }
    AudioTimeStamp now;
    // fetch_add returns the count before this block, so the time is that of its first frame:
    // blocks of 512 frames are stamped 0, 512, 1024.
    now.mSampleTime = static_cast<double>(mFramesRun.fetch_add(frames));
    now.mHostTime = MonotonicNanos();
    RunIOProcs(now, input, output);
    return paContinue;
}

// ---- Sources and clocks from the card's mixer --------------------------------------------

std::string CPortAudioDevice::GetCardID() const
{
    // "ALSA:<card id>,<device>"
    const std::string& uid = mDescription.uid;
    // In "ALSA:PCH,0" the last comma is at 8, so the card id is the 3 characters from 5. A comma
    // at 5 would mean an empty id, and an ID without a comma names no card; both give an empty
    // string.
    const std::size_t comma = uid.rfind(',');
    if (mDescription.isJack || uid.rfind("ALSA:", 0) != 0 || comma == std::string::npos || comma <= 5)
        return {};
    return uid.substr(5, comma - 5);
}

CAudioMixerControls* CPortAudioDevice::Mixer() const
{
    if (!mMixerOpened) {
        // Set before the attempt, so a card whose mixer cannot be opened is not tried again on
        // each query. The pointer returned stays owned by mMixer.
        mMixerOpened = true;
        mMixer = CAudioMixerControls::Open(GetCardID());
    }
    return mMixer.get();
}

bool CPortAudioDevice::FindSourceControl(AudioSourceKind inKind, bool inInput,
                                         CAudioMixerControls::Enumerated& outControl) const
{
    // A card's data sources are those of its capture side.
    if (inKind == AudioSourceKind::kData && !inInput)
        return false;
    const CAudioMixerControls* mixer = Mixer();
    if (mixer == nullptr)
        return false;
    // Listed anew on each call, so a choice made in another mixer program is seen. The control is
    // handed out by value, and its current item is a snapshot.
    std::vector<CAudioMixerControls::Enumerated> controls = mixer->ListEnumerated();
    const int found = CAudioMixerControls::FindSourceControl(controls, inKind == AudioSourceKind::kClock);
    if (found < 0)
        return false;
    outControl = std::move(controls[static_cast<std::size_t>(found)]);
    return true;
}

OSStatus CPortAudioDevice::GetSources(AudioSourceKind inKind, bool inInput, std::vector<std::uint32_t>& outIDs) const
{
    CAudioMixerControls::Enumerated control;
    if (!FindSourceControl(inKind, inInput, control))
        return CAudioHardwareDevice::GetSources(inKind, inInput, outIDs);
    outIDs.clear();
    // Three items give the IDs 1, 2 and 3. The ID is always the item's index plus one, and 0 is
    // never a valid source.
    for (std::uint32_t item = 0; item < control.items.size(); ++item)
        outIDs.push_back(item + 1);
    return 0;
}

OSStatus CPortAudioDevice::GetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t& outID) const
{
    CAudioMixerControls::Enumerated control;
    if (!FindSourceControl(inKind, inInput, control))
        return CAudioHardwareDevice::GetCurrentSource(inKind, inInput, outID);
    // An index beyond the list is held to the last item before it becomes an ID: with 3 items, a
    // current index of 5 gives min(5, 2) + 1 = 3.
    outID = std::min<std::uint32_t>(control.current, static_cast<std::uint32_t>(control.items.size()) - 1) + 1;
    return 0;
}

bool CPortAudioDevice::IsSourceWritable(AudioSourceKind inKind, bool inInput) const
{
    CAudioMixerControls::Enumerated control;
    return FindSourceControl(inKind, inInput, control) ? control.items.size() > 1
                                                        : CAudioHardwareDevice::IsSourceWritable(inKind, inInput);
}

OSStatus CPortAudioDevice::SetCurrentSource(AudioSourceKind inKind, bool inInput, std::uint32_t inID)
{
    CAudioMixerControls::Enumerated control;
    if (!FindSourceControl(inKind, inInput, control))
        return CAudioHardwareDevice::SetCurrentSource(inKind, inInput, inID);
    // Zero is tested first because inID - 1 would wrap round to a huge unsigned index.
    if (inID == 0 || inID > control.items.size())
        return kAudioHardwareIllegalOperationError;
    // Choosing the current source again succeeds without a write to the mixer or a notification.
    if (inID - 1 == control.current)
        return 0;
    // mMixer is not null here, since FindSourceControl succeeds only with an open mixer. Listeners
    // are told after the write has succeeded, so a failed change stays silent.
    if (const OSStatus status = mMixer->SetEnumerated(control.name, inID - 1); status != 0)
        return status;
    NotifySourceChanged(inKind, inInput);
    return 0;
}

OSStatus CPortAudioDevice::GetSourceName(AudioSourceKind inKind, bool inInput, std::uint32_t inID,
                                         std::string& outName) const
{
    CAudioMixerControls::Enumerated control;
    if (!FindSourceControl(inKind, inInput, control))
        return CAudioHardwareDevice::GetSourceName(inKind, inInput, inID, outName);
    // The same range as in SetCurrentSource, but an ID outside it is answered as an unknown
    // property and outName is left as it was.
    if (inID == 0 || inID > control.items.size())
        return kAudioHardwareUnknownPropertyError;
    outName = control.items[inID - 1];
    return 0;
}
