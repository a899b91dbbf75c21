#pragma once
// CAudioHardwareBackend: one source of audio devices for CAudioHardware (the
// PortAudio host APIs, the Null device). It lists the devices it has now,
// names its default devices, and looks for hot-plug when polled on the tick.

#include <memory>
#include <string>
#include <vector>

class CAudioHardwareDevice;

class CAudioHardwareBackend {
public:
    virtual ~CAudioHardwareBackend() = default;

    // The devices present now, in the backend's order. The same device is
    // the same object from call to call.
    virtual void GetDevices(std::vector<std::shared_ptr<CAudioHardwareDevice>>& outDevices) = 0;
    // The unique ID of the default device of a direction; empty for none.
    virtual std::string GetDefaultDeviceUID(bool inInput) = 0;
    // Main thread, on the tick: looks for devices that came or went; true
    // when the list may have changed.
    virtual bool Poll() { return false; }
};
