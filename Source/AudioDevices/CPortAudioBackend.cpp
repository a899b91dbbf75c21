#include "CPortAudioBackend.h"

#include <alsa/asoundlib.h>
#include <pa_jack.h>
#include <portaudio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "AlsaLibrary.h"
#include "JackLibrary.h"
#include "PortAudioLibrary.h"

namespace {

constexpr double kProbedRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};

std::string AlsaCardID(int inCard)
{
    snd_ctl_t* control = nullptr;
    const std::string name = "hw:" + std::to_string(inCard);
    if (snd_ctl_open(&control, name.c_str(), 0) < 0)
        return std::to_string(inCard);
    snd_ctl_card_info_t* info = nullptr;
    snd_ctl_card_info_alloca(&info);
    std::string id = std::to_string(inCard);
    if (snd_ctl_card_info(control, info) == 0)
        id = snd_ctl_card_info_get_id(info);
    snd_ctl_close(control);
    return id;
}

// ALSA: "hw:<card id>,<device>" for a hardware device, else the PCM name.
std::string AlsaUID(const std::string& inName)
{
    const std::size_t open = inName.rfind("(hw:");
    const std::size_t comma = open == std::string::npos ? open : inName.find(',', open);
    const std::size_t close = comma == std::string::npos ? comma : inName.find(')', comma);
    if (close != std::string::npos) {
        const std::string card = inName.substr(open + 4, comma - open - 4);
        const std::string device = inName.substr(comma + 1, close - comma - 1);
        const auto digits = [](const std::string& inText) {
            return !inText.empty() && inText.find_first_not_of("0123456789") == std::string::npos &&
                   inText.size() < 6;
        };
        if (digits(card) && digits(device))
            return "ALSA:" + AlsaCardID(std::stoi(card)) + "," + device;
    }
    return "ALSA:" + inName;
}

std::vector<double> ProbeRates(int inIndex, const PaDeviceInfo& inInfo, bool inIsJack)
{
    if (inIsJack)
        return {inInfo.defaultSampleRate}; // the server's rate is the only one
    std::vector<double> rates;
    for (double rate : kProbedRates) {
        PaStreamParameters input{inIndex, std::min(inInfo.maxInputChannels, 2), paFloat32,
                                 inInfo.defaultLowInputLatency, nullptr};
        PaStreamParameters output{inIndex, std::min(inInfo.maxOutputChannels, 2), paFloat32,
                                  inInfo.defaultLowOutputLatency, nullptr};
        const bool in = input.channelCount > 0 &&
                        Pa_IsFormatSupported(&input, nullptr, rate) == paFormatIsSupported;
        const bool out = output.channelCount > 0 &&
                         Pa_IsFormatSupported(nullptr, &output, rate) == paFormatIsSupported;
        if (in || out)
            rates.push_back(rate);
    }
    if (std::find(rates.begin(), rates.end(), inInfo.defaultSampleRate) == rates.end())
        rates.insert(rates.begin(), inInfo.defaultSampleRate);
    return rates;
}

// The instance of PortAudio in use has a JACK client whose server went away:
// PortAudio cannot deactivate it, and fails when it is terminated.
bool gJackClientLost = false;

// Whether the instance of PortAudio in use can be terminated: not while it
// holds a stream abandoned when its JACK server went away, nor a JACK client
// whose server went away.
bool CanTerminatePortAudio()
{
    return CPortAudioDevice::GetAbandonedStreamCount() == 0 && !gJackClientLost;
}

// A fresh instance of the library takes over from the one in use, which can
// be neither terminated nor, therefore, opened again to see a server that is
// back. False when none can be loaded: the one in use stays, as it is.
bool TakeFreshInstance()
{
    if (!PortAudioLibrary::LoadFreshInstance())
        return false;
    CPortAudioDevice::ForgetAbandonedStreams();
    gJackClientLost = false;
    return true;
}

// Opens PortAudio; on a fresh instance of the library when the one in use
// cannot be terminated.
PaError OpenPortAudio()
{
    if (!CanTerminatePortAudio() && !TakeFreshInstance())
        return paNotInitialized;
    PaJack_SetClientName("Velmora");
    return Pa_Initialize();
}

} // namespace

CPortAudioBackend::~CPortAudioBackend()
{
    for (auto& [uid, device] : mByUID) {
        device->CloseStoppedStream();
        device->MarkDead();
    }
    mDevices.clear();
    mByUID.clear();
    if (mInitialized && CanTerminatePortAudio())
        Pa_Terminate();
}

std::string CPortAudioBackend::GetJackServerName()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    return server != nullptr && *server != '\0' ? server : "default";
}

OSStatus CPortAudioBackend::Initialize()
{
    if (mInitialized)
        return 0;
    const PaError error = OpenPortAudio();
    if (error != paNoError)
        return static_cast<OSStatus>(error);
    mInitialized = true;
    mWatched = LookAtSystem();
    Enumerate();
    return 0;
}

CPortAudioBackend::Watched CPortAudioBackend::LookAtSystem()
{
    Watched watched;
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        watched.alsaCards.push_back(card);
    const std::string socket = "jack_" + GetJackServerName() + "_" + std::to_string(::getuid()) + "_0";
    struct stat info {};
    watched.jackServer = ::stat(("/dev/shm/" + socket).c_str(), &info) == 0 ||
                         ::stat(("/tmp/" + socket).c_str(), &info) == 0;
    return watched;
}

void CPortAudioBackend::Enumerate()
{
    std::vector<std::shared_ptr<CPortAudioDevice>> present;
    mDefaultInput.clear();
    mDefaultOutput.clear();
    const PaDeviceIndex defaultIn = Pa_GetDefaultInputDevice();
    const PaDeviceIndex defaultOut = Pa_GetDefaultOutputDevice();
    const std::string server = GetJackServerName();
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex index = 0; index < count; ++index) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
        const PaHostApiInfo* api = info != nullptr ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
        if (api == nullptr || (api->type != paALSA && api->type != paJACK))
            continue;
        const bool isJack = api->type == paJACK;
        // The program's own client of a JACK device (its period, the
        // server's going away) needs libjack, and an ALSA device's identity
        // its card's through libasound: without them, the device is not
        // offered.
        if (!(isJack ? JackLibrary::IsAvailable() : AlsaLibrary::IsAvailable()))
            continue;
        const std::string uid = isJack ? "JACK:" + server + ":" + info->name : AlsaUID(info->name);
        if (std::any_of(present.begin(), present.end(), [&](const auto& d) { return d->GetUID() == uid; }))
            continue;
        std::shared_ptr<CPortAudioDevice> device;
        const auto known = mByUID.find(uid);
        if (known != mByUID.end() && known->second->IsAlive()) {
            device = known->second;
            device->SetPortAudioIndex(index);
        } else {
            CPortAudioDevice::Description description;
            description.uid = uid;
            description.name = isJack ? std::string("JACK ") + info->name : info->name;
            description.paIndex = index;
            description.isJack = isJack;
            description.inputChannels = static_cast<std::uint32_t>(std::max(info->maxInputChannels, 0));
            description.outputChannels = static_cast<std::uint32_t>(std::max(info->maxOutputChannels, 0));
            description.defaultRate = info->defaultSampleRate;
            description.lowInputLatency = info->defaultLowInputLatency;
            description.lowOutputLatency = info->defaultLowOutputLatency;
            description.rates = ProbeRates(index, *info, isJack);
            device = std::make_shared<CPortAudioDevice>(std::move(description));
            mByUID[uid] = device;
        }
        present.push_back(device);
        if (index == defaultIn)
            mDefaultInput = uid;
        if (index == defaultOut)
            mDefaultOutput = uid;
    }
    mDevices = std::move(present);
}

bool CPortAudioBackend::AnyStreamOpen() const
{
    return std::any_of(mByUID.begin(), mByUID.end(), [](const auto& entry) { return entry.second->IsRunning(); });
}

bool CPortAudioBackend::Reopen()
{
    // The streams that stopped devices keep open belong to the instance in use.
    for (auto& [uid, device] : mByUID)
        device->CloseStoppedStream();
    // Without a fresh instance, the one in use keeps its devices (those of a
    // server that went are out of the list already) and stays open: it is
    // tried again when the system changes next.
    if (CanTerminatePortAudio())
        Pa_Terminate();
    else if (!TakeFreshInstance())
        return false;
    // A device whose stream is open keeps its object; the others are found again.
    mInitialized = false;
    PaJack_SetClientName("Velmora");
    if (Pa_Initialize() != paNoError) {
        mDevices.clear();
        return true;
    }
    mInitialized = true;
    Enumerate();
    return true;
}

void CPortAudioBackend::GetDevices(std::vector<std::shared_ptr<CAudioHardwareDevice>>& outDevices)
{
    outDevices.assign(mDevices.begin(), mDevices.end());
}

std::string CPortAudioBackend::GetDefaultDeviceUID(bool inInput)
{
    return inInput ? mDefaultInput : mDefaultOutput;
}

bool CPortAudioBackend::Poll()
{
    if (!mInitialized)
        return false;
    bool changed = false;
    const Watched now = LookAtSystem();
    if (!(now == mWatched)) {
        if (mWatched.jackServer && !now.jackServer) {
            gJackClientLost = gJackClientLost || Pa_HostApiTypeIdToHostApiIndex(paJACK) >= 0;
            // The server went: its devices are gone now, whatever runs.
            for (const auto& device : mDevices)
                if (device->IsJack())
                    device->ServerWentAway();
            const auto removed = std::remove_if(mDevices.begin(), mDevices.end(),
                                                [](const auto& d) { return d->IsJack(); });
            changed = removed != mDevices.end();
            mDevices.erase(removed, mDevices.end());
        }
        mWatched = now;
        mReopenPending = true;
    }
    // A stream that PortAudio stopped by itself: its device went away.
    const auto died = std::remove_if(mDevices.begin(), mDevices.end(),
                                     [](const auto& d) { return d->HasStreamDied(); });
    if (died != mDevices.end()) {
        changed = true;
        mDevices.erase(died, mDevices.end());
        mReopenPending = true;
    }
    if (mReopenPending && !AnyStreamOpen()) {
        mReopenPending = false;
        changed = Reopen() || changed;
    }
    return changed;
}
