/*
 * Keeps one process-wide registry of backends, devices, IDs and listeners, and answers queries
 * from it under a single recursive lock. Adding, clearing or polling backends can lead to Refresh,
 * which rebuilds the device list, marks the devices that went as dead and then tells the hardware
 * listeners. Refresh does the marking and telling after the rebuild has released its lock, so
 * callbacks may call back into this layer. Queries see the list as the last rebuild left it.
 * Backend order matters, since it sets the list order and decides whose default device wins.
 */
#include "CAudioHardware.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "CAudioHardwareBackend.h"
#include "CAudioHardwareDevice.h"
#include "CNullAudioBackend.h"
#include "CPortAudioBackend.h"

namespace {

struct Listener {
    AudioHardwarePropertyListenerProc proc;
    void* client;
};

// The mutex is recursive because lookups nest: GetDefaultDevice holds it while calling
// GetDeviceForUID, which takes it again.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<std::shared_ptr<CAudioHardwareBackend>> backends;
    // Devices present, in list order, and every device ever seen by ID.
    std::vector<std::shared_ptr<CAudioHardwareDevice>> present;
    // Entries are never erased, so FindDevice still answers for a device that went, and clients
    // holding its ID can finish their clean-up.
    std::map<AudioDeviceID, std::shared_ptr<CAudioHardwareDevice>> known;
    std::map<std::string, AudioDeviceID> idOfUID;
    // Starts at 1, which leaves 0 free to mean no device.
    AudioDeviceID nextID = 1;
    std::vector<Listener> listeners;
};

Registry& GetRegistry()
{
    // Built on first use, so a caller running during static initialization still gets a complete
    // registry.
    static Registry registry;
    return registry;
}

bool IsListening(const Listener& inListener)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    return std::any_of(registry.listeners.begin(), registry.listeners.end(), [&](const Listener& current) {
        return current.proc == inListener.proc && current.client == inListener.client;
    });
}

// Works from a copy, so a listener may add or remove listeners while it is being called. Each
// entry is looked up again just before its call, so one removed by an earlier callback is skipped;
// one added meanwhile waits for the next change.
void NotifyListeners(AudioHardwarePropertyID inProperty)
{
    Registry& registry = GetRegistry();
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.mutex);
        listeners = registry.listeners;
    }
    for (const Listener& listener : listeners)
        if (IsListening(listener))
            listener.proc(inProperty, listener.client);
}

// Gathers the devices of every backend and gives IDs to new unique IDs.
// Answers the devices that went; outChanged tells whether the list changed.
std::vector<std::shared_ptr<CAudioHardwareDevice>> RebuildList(bool& outChanged)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    std::vector<std::shared_ptr<CAudioHardwareDevice>> now;
    for (const auto& backend : registry.backends) {
        std::vector<std::shared_ptr<CAudioHardwareDevice>> devices;
        backend->GetDevices(devices);
        for (auto& device : devices) {
            if (!device || !device->IsAlive())
                continue;
            const std::string uid = device->GetUID();
            auto found = registry.idOfUID.find(uid);
            // With nextID at 1, "A" gets 1 and "B" gets 2. If "A" goes and comes back it is found
            // here and stays 1, and the next new unique ID gets 3.
            if (found == registry.idOfUID.end())
                found = registry.idOfUID.emplace(uid, registry.nextID++).first;
            // A second device of a unique ID already listed is left out.
            const AudioDeviceID id = found->second;
            if (std::any_of(now.begin(), now.end(), [&](const auto& other) { return other->GetID() == id; }))
                continue;
            device->SetID(id);
            // A new object for a known unique ID replaces the old one here, so the ID leads to the
            // newest object.
            registry.known[id] = device;
            now.push_back(device);
        }
    }
    std::vector<std::shared_ptr<CAudioHardwareDevice>> gone;
    // Compares objects, not IDs: when a backend returns a new object for the same unique ID, the
    // old object counts as gone and the new one takes over its ID.
    for (const auto& old : registry.present)
        if (std::find(now.begin(), now.end(), old) == now.end())
            gone.push_back(old);
    // Order counts as well, so a mere reordering reports a change although no device went.
    outChanged = now != registry.present;
    registry.present = std::move(now);
    return gone;
}

} // namespace

void CAudioHardware::AddBackend(std::shared_ptr<CAudioHardwareBackend> inBackend)
{
    if (!inBackend)
        return;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::recursive_mutex> guard(registry.mutex);
        registry.backends.push_back(std::move(inBackend));
    }
    // Called outside the block above, so listeners don't run under the lock taken there.
    Refresh();
}

void CAudioHardware::RemoveAllBackends()
{
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::recursive_mutex> guard(registry.mutex);
        registry.backends.clear();
    }
    // With no backends the rebuilt list is empty, so every device that was present comes back as
    // gone and is marked dead.
    Refresh();
}

bool CAudioHardware::HasBackends()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    return !registry.backends.empty();
}

OSStatus CAudioHardware::InstallDefaultBackends()
{
    if (HasBackends())
        return 0;
    const char* choice = std::getenv("VELMORA_AUDIO_BACKEND");
    // Only the exact value "null" skips PortAudio; an unset variable or other text tries it.
    const bool nullOnly = choice != nullptr && std::strcmp(choice, "null") == 0;
    if (!nullOnly) {
        auto portAudio = std::make_shared<CPortAudioBackend>();
        // PortAudio goes in first, so its defaults are asked before the Null device's. When it
        // fails to initialize it is dropped, and the Null device is still installed.
        if (portAudio->Initialize() == 0)
            AddBackend(portAudio);
    }
    auto null = std::make_shared<CNullAudioBackend>();
    // The device is added before the backend is installed, so the refresh inside AddBackend
    // already lists it.
    null->AddDevice(NullAudioDeviceConfig{});
    AddBackend(null);
    return 0;
}

OSStatus CAudioHardware::GetDeviceIDs(std::vector<AudioDeviceID>& outIDs)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    outIDs.clear();
    for (const auto& device : registry.present)
        outIDs.push_back(device->GetID());
    return 0;
}

std::shared_ptr<CAudioHardwareDevice> CAudioHardware::FindDevice(AudioDeviceID inID)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    // Searches the known devices, not just those present, so the result may be dead; callers that
    // need a working device must check IsAlive.
    const auto found = registry.known.find(inID);
    return found == registry.known.end() ? nullptr : found->second;
}

std::shared_ptr<CAudioHardwareDevice> CAudioHardware::FindStreamDevice(AudioStreamID inStream)
{
    return FindDevice(CAudioHardwareDevice::DeviceOfStream(inStream));
}

OSStatus CAudioHardware::GetDefaultDevice(bool inInput, AudioDeviceID& outID)
{
    outID = 0;
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    for (const auto& backend : registry.backends) {
        const std::string uid = backend->GetDefaultDeviceUID(inInput);
        if (uid.empty())
            continue;
        AudioDeviceID id = 0;
        GetDeviceForUID(uid, id);
        // A default that is named but not in the present list gives 0, and the search moves on to
        // the next backend. Finding none is not an error: the status is 0 and outID stays 0.
        if (id != 0) {
            outID = id;
            return 0;
        }
    }
    return 0;
}

std::vector<std::string> CAudioHardware::GetDriverNames()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    std::vector<std::string> names;
    for (const auto& device : registry.present) {
        const std::string name = device->GetDriverName();
        // Keeps the first occurrence: devices of drivers X, X, Y give X, Y.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

OSStatus CAudioHardware::GetDefaultDeviceOfDriver(const std::string& inDriver, bool inInput, AudioDeviceID& outID)
{
    outID = 0;
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    for (const auto& backend : registry.backends) {
        AudioDeviceID id = 0;
        GetDeviceForUID(backend->GetDefaultDeviceUID(inInput), id);
        // When the backend has no present default, id is 0 and FindDevice answers null, because
        // IDs start at 1.
        if (const auto device = FindDevice(id); device != nullptr && device->GetDriverName() == inDriver) {
            outID = id;
            return 0;
        }
    }
    // No default belongs to the driver, so take its first listed device with at least one stream
    // in that direction.
    for (const auto& device : registry.present) {
        if (device->GetDriverName() != inDriver)
            continue;
        std::vector<std::uint32_t> channels;
        device->GetStreamConfiguration(inInput, channels);
        if (!channels.empty()) {
            outID = device->GetID();
            return 0;
        }
    }
    return 0;
}

OSStatus CAudioHardware::GetDeviceForUID(const std::string& inUID, AudioDeviceID& outID)
{
    outID = 0;
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    // Looks at present devices rather than idOfUID, which also remembers unique IDs of devices
    // that went.
    for (const auto& device : registry.present) {
        if (device->GetUID() == inUID) {
            outID = device->GetID();
            break;
        }
    }
    return 0;
}

OSStatus CAudioHardware::AddPropertyListener(AudioHardwarePropertyListenerProc inProc, void* inClientData)
{
    if (inProc == nullptr)
        return kAudioHardwareIllegalOperationError;
    // A procedure and client pair is kept once, so a repeated registration succeeds without
    // causing double calls.
    if (IsListening({inProc, inClientData}))
        return 0;
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    registry.listeners.push_back({inProc, inClientData});
    return 0;
}

OSStatus CAudioHardware::RemovePropertyListener(AudioHardwarePropertyListenerProc inProc, void* inClientData)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::recursive_mutex> guard(registry.mutex);
    for (auto it = registry.listeners.begin(); it != registry.listeners.end(); ++it) {
        if (it->proc == inProc && it->client == inClientData) {
            registry.listeners.erase(it);
            return 0;
        }
    }
    return kAudioHardwareIllegalOperationError;
}

void CAudioHardware::Poll()
{
    std::vector<std::shared_ptr<CAudioHardwareBackend>> backends;
    {
        Registry& registry = GetRegistry();
        std::lock_guard<std::recursive_mutex> guard(registry.mutex);
        // The copy keeps the backends alive and lets them be polled without holding the lock.
        backends = registry.backends;
    }
    bool mayHaveChanged = false;
    // Poll stands on the left of the || so that every backend is polled even after one has
    // reported a change.
    for (const auto& backend : backends)
        mayHaveChanged = backend->Poll() || mayHaveChanged;
    if (mayHaveChanged)
        Refresh();
}

void CAudioHardware::Refresh()
{
    bool changed = false;
    const auto gone = RebuildList(changed);
    // MarkDead stops hardware and calls device listeners, so it runs after the rebuild. By the
    // time hardware listeners are told, the list is new and the old devices are dead.
    for (const auto& device : gone)
        device->MarkDead();
    if (changed)
        NotifyListeners(kAudioHardwarePropertyDevices);
}
