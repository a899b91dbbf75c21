#pragma once
// CPortAudioBackend: the devices of PortAudio's ALSA and JACK host APIs. It
// opens PortAudio, lists its devices under stable unique IDs (ALSA: the card
// id and device number, or the PCM name of a plug-in device; JACK: the server
// and client name), and watches for hot-plug on the tick: the ALSA card list
// and the JACK server's presence. When they change, PortAudio is reopened to
// see the new list, but only while none of its streams is open (the driver is
// suspended); a device whose stream died or whose server went is taken out of
// the list at once. An instance of PortAudio whose JACK server went away
// (with a stream on it or not) is never terminated: the reopening after it is
// done on a fresh instance of the library, which finds the server when it is
// back; while none can be loaded, the instance in use and its other devices
// stay.
//
// Main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CAudioHardwareBackend.h"
#include "CPortAudioDevice.h"

class CPortAudioBackend : public CAudioHardwareBackend {
public:
    CPortAudioBackend() = default;
    ~CPortAudioBackend() override;

    // Opens PortAudio (JACK client name "Velmora") and lists the devices.
    OSStatus Initialize();

    void GetDevices(std::vector<std::shared_ptr<CAudioHardwareDevice>>& outDevices) override;
    std::string GetDefaultDeviceUID(bool inInput) override;
    bool Poll() override;

    // The JACK server that PortAudio talks to (JACK_DEFAULT_SERVER or
    // "default").
    static std::string GetJackServerName();

private:
    struct Watched {
        std::vector<int> alsaCards;
        bool jackServer = false;
        bool operator==(const Watched&) const = default;
    };

    static Watched LookAtSystem();
    void Enumerate();
    bool AnyStreamOpen() const;
    // Opens PortAudio again and lists the devices; false, with PortAudio and
    // the list as they were, when the instance in use cannot be terminated
    // and no fresh one can be loaded.
    bool Reopen();

    bool mInitialized = false;
    Watched mWatched;
    bool mReopenPending = false;
    std::vector<std::shared_ptr<CPortAudioDevice>> mDevices; // present, in PortAudio's order
    std::map<std::string, std::shared_ptr<CPortAudioDevice>> mByUID;
    std::string mDefaultInput;
    std::string mDefaultOutput;
};
