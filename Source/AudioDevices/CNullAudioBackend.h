#pragma once
// CNullAudioBackend: the backend of the Null devices. The application lists
// one Null device (two inputs, two outputs, 44100 Hz, 512 frames) after the
// PortAudio devices; tests add the devices they need, remove them to play a
// device that is unplugged, and choose which are the defaults.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CAudioHardwareBackend.h"
#include "CNullAudioDevice.h"

class CNullAudioBackend : public CAudioHardwareBackend {
public:
    std::shared_ptr<CNullAudioDevice> AddDevice(const NullAudioDeviceConfig& inConfig);
    // Takes the device out of the list; the next poll marks it dead.
    void RemoveDevice(const std::string& inUID);
    std::shared_ptr<CNullAudioDevice> GetDevice(const std::string& inUID) const;
    // Defaults by unique ID; empty: the first device with channels of that
    // direction.
    void SetDefaultDeviceUIDs(const std::string& inInput, const std::string& inOutput);

    void GetDevices(std::vector<std::shared_ptr<CAudioHardwareDevice>>& outDevices) override;
    std::string GetDefaultDeviceUID(bool inInput) override;
    bool Poll() override;

private:
    mutable std::mutex mMutex;
    std::vector<std::shared_ptr<CNullAudioDevice>> mDevices;
    std::string mDefaultInput;
    std::string mDefaultOutput;
    bool mChanged = false;
};
