#pragma once
// CAudioHardware: the audio hardware layer that the Core Audio driver and
// device talk to: the device list of every installed backend, the default
// devices, the device of a unique ID, and the listeners of the list. Device
// IDs are given here: a unique ID keeps its device ID for the life of the
// process, so a device that goes and comes back is the same device.
//
// Backends: the application installs PortAudio (ALSA and JACK) and the Null
// device (InstallDefaultBackends, which the driver calls when none is
// installed; with VELMORA_AUDIO_BACKEND=null only the Null device); tests
// install their own Null devices.
//
// Hot-plug: Poll, called on the main thread's tick, asks every backend; when
// the set of devices changed, the devices that went are marked dead (their
// listeners are told 'livn') and the hardware listeners are told 'dev#'.
//
// Threads: main thread, and the thread of a backend's notification.

#include <memory>
#include <string>
#include <vector>

#include "AudioHardwareTypes.h"
#include "MacTypes.h"

class CAudioHardwareBackend;
class CAudioHardwareDevice;

class CAudioHardware {
public:
    static void AddBackend(std::shared_ptr<CAudioHardwareBackend> inBackend);
    // Removes every backend; their devices are marked dead.
    static void RemoveAllBackends();
    static bool HasBackends();
    static OSStatus InstallDefaultBackends();

    // IDs of the devices present, backends in installation order.
    static OSStatus GetDeviceIDs(std::vector<AudioDeviceID>& outIDs);
    // The device object of an ID (also of a dead one that is still known);
    // null for none.
    static std::shared_ptr<CAudioHardwareDevice> FindDevice(AudioDeviceID inID);
    static std::shared_ptr<CAudioHardwareDevice> FindStreamDevice(AudioStreamID inStream);
    // The first backend's default of that direction that is present; 0 when
    // none is.
    static OSStatus GetDefaultDevice(bool inInput, AudioDeviceID& outID);
    // The drivers of the devices present, by name, in list order.
    static std::vector<std::string> GetDriverNames();
    // The device of a direction to open on the named driver: the backend's
    // default device of that direction when it belongs to the driver, else
    // the driver's first present device with channels of that direction; 0
    // when the driver has none.
    static OSStatus GetDefaultDeviceOfDriver(const std::string& inDriver, bool inInput, AudioDeviceID& outID);
    // 0 in outID when no present device has that unique ID.
    static OSStatus GetDeviceForUID(const std::string& inUID, AudioDeviceID& outID);

    static OSStatus AddPropertyListener(AudioHardwarePropertyListenerProc inProc, void* inClientData);
    static OSStatus RemovePropertyListener(AudioHardwarePropertyListenerProc inProc, void* inClientData);

    // Polls the backends and refreshes the list (see above).
    static void Poll();
    // Refreshes the list now (a backend that knows its list changed).
    static void Refresh();
};
