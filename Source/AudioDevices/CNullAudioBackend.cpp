/*
 * Keeps a list of Null devices that callers add and remove, and answers the device list, the
 * defaults and whether the list changed. Adding or removing raises a flag that the next poll hands
 * over and clears. One mutex guards the list, the defaults and the flag, so each call sees them in
 * a consistent state.
 */
#include "CNullAudioBackend.h"

#include <algorithm>

std::shared_ptr<CNullAudioDevice> CNullAudioBackend::AddDevice(const NullAudioDeviceConfig& inConfig)
{
    auto device = std::make_shared<CNullAudioDevice>(inConfig);
    std::lock_guard<std::mutex> guard(mMutex);
    mDevices.push_back(device);
    mChanged = true;
    return device;
}

void CNullAudioBackend::RemoveDevice(const std::string& inUID)
{
    std::lock_guard<std::mutex> guard(mMutex);
    const auto removed = std::remove_if(mDevices.begin(), mDevices.end(),
                                        [&](const auto& device) { return device->GetUID() == inUID; });
    // Earlier unpolled changes are kept, and an unknown ID changes nothing. The comparison must
    // come before the erase, which invalidates the iterator.
    mChanged = mChanged || removed != mDevices.end();
    mDevices.erase(removed, mDevices.end());
}

std::shared_ptr<CNullAudioDevice> CNullAudioBackend::GetDevice(const std::string& inUID) const
{
    std::lock_guard<std::mutex> guard(mMutex);
    for (const auto& device : mDevices)
        if (device->GetUID() == inUID)
            return device;
    return nullptr;
}

void CNullAudioBackend::SetDefaultDeviceUIDs(const std::string& inInput, const std::string& inOutput)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mDefaultInput = inInput;
    mDefaultOutput = inOutput;
}

void CNullAudioBackend::GetDevices(std::vector<std::shared_ptr<CAudioHardwareDevice>>& outDevices)
{
    std::lock_guard<std::mutex> guard(mMutex);
    outDevices.assign(mDevices.begin(), mDevices.end());
}

std::string CNullAudioBackend::GetDefaultDeviceUID(bool inInput)
{
    std::lock_guard<std::mutex> guard(mMutex);
    const std::string& chosen = inInput ? mDefaultInput : mDefaultOutput;
    // A chosen ID is answered as it stands, without checking that the list holds such a device.
    if (!chosen.empty())
        return chosen;
    for (const auto& device : mDevices)
        if (device->GetTotalChannels(inInput) > 0)
            return device->GetUID();
    return {};
}

bool CNullAudioBackend::Poll()
{
    std::lock_guard<std::mutex> guard(mMutex);
    // Reading and clearing under one lock means that a change made meanwhile is left for the next
    // poll.
    const bool changed = mChanged;
    mChanged = false;
    return changed;
}
