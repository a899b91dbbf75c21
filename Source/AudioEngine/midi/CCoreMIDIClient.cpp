/*
 * Opens the MIDI backend at sign-in and answers the questions of port choosers from it. Device
 * indexes are zero-based positions in a list fetched anew by each call, so an index holds only as
 * long as the devices stay the same, while a unique ID is looked up again by
 * MIDIPortGetSelectedDevice. A repeating timer on the main timer host calls WatchMidiSystem, which
 * also runs before each list is read; it must be stopped before the client goes, since its
 * callback holds this.
 */
#include "CCoreMIDIClient.h"

#include <chrono>
#include <cstring>
#include <new>
#include <string>

#include "CAppError.h"
#include "CMIDIPort.h"
#include "LString.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {

CCoreMIDIClient* gInstance = nullptr;

constexpr char kNoDevice[] = "No Device";
constexpr std::chrono::nanoseconds kWatchInterval = std::chrono::seconds(1);

// Copies the length byte and the characters, so a name of 9 characters writes 10 bytes. outName
// needs room for a full Str255, 256 bytes.
void PutName(StringPtr outName, const std::string& inUTF8)
{
    const LStr255 name(std::string_view{inUTF8});
    std::memcpy(outName, name.GetStringPtr(), static_cast<std::size_t>(name.Length()) + 1);
}

} // namespace

CCoreMIDIClient::CCoreMIDIClient()
{
    // Sets mVersion, without which SignInToMidi refuses with kStatusMidiNoSystem.
    GetCoreMIDIVersion();
}

CCoreMIDIClient::~CCoreMIDIClient()
{
    // Done here and not left to the base destructor, where the override of LeaveMidiSystem could
    // no longer be reached.
    if (IsSignedToMidi())
        SignOutFromMidi();
    if (gInstance == this)
        gInstance = nullptr;
}

OSStatus CCoreMIDIClient::CreateCoreMIDIClientStaticInstance()
{
    DisposeCoreMIDIClientStaticInstance();
    gInstance = new (std::nothrow) CCoreMIDIClient;
    if (gInstance == nullptr) {
        DoError(LStr255("CCoreMIDIClient::CreateCoreMIDIClientStaticInstance FAILED!!"), kStatusNilPointer);
        return kStatusNilPointer;
    }
    return kStatusNoErr;
}

CCoreMIDIClient* CCoreMIDIClient::GetCoreMIDIClient()
{
    return gInstance;
}

void CCoreMIDIClient::DisposeCoreMIDIClientStaticInstance()
{
    // The global is cleared before the release, so code that runs during the destruction gets null
    // from GetCoreMIDIClient and not a dying client.
    CCoreMIDIClient* instance = gInstance;
    gInstance = nullptr;
    if (instance != nullptr)
        instance->Release(nullptr);
}

bool CCoreMIDIClient::GetCoreMIDIVersion()
{
    mVersion = 1;
    return true;
}

OSStatus CCoreMIDIClient::SignInToMidi()
{
    if (mVersion == 0)
        return kStatusMidiNoSystem;
    if (IsSignedToMidi())
        SignOutFromMidi();
    OSStatus status = kStatusNoErr;
    mBackend = CMidiBackend::OpenBackend(LStr255(mName).ToUTF8(), status);
    if (!mBackend) {
        SignOutFromMidi();
        mSignedIn = 0;
        // A backend that could not be opened but gave no reason must still not look like success.
        return status != kStatusNoErr ? status : kStatusMidiNoSystem;
    }
    mSignedIn = 1;
    // Any earlier timer goes first, so a repeated sign-in leaves one watch running. Without a main
    // timer host there is no timer, and the watch runs only when a device list is read.
    StopWatch();
    mWatchHost = CTimerHost::GetMainTimerHost();
    if (mWatchHost != nullptr)
        mWatchTimer = mWatchHost->AddTimer(kWatchInterval, kWatchInterval, [this] { WatchMidiSystem(); });
    return kStatusNoErr;
}

void CCoreMIDIClient::StopWatch()
{
    // The host may have been destroyed before this client, so the pointer is used only while the
    // host is known to be alive.
    if (mWatchHost != nullptr && CTimerHost::IsAlive(mWatchHost))
        mWatchHost->RemoveTimer(mWatchTimer);
    mWatchHost = nullptr;
    mWatchTimer = 0;
}

void CCoreMIDIClient::LeaveMidiSystem()
{
    StopWatch();
    mBackend.reset();
}

void CCoreMIDIClient::WatchMidiSystem()
{
    if (!mBackend || !mBackend->WatchSystem() || !mMIDIPortList)
        return;
    CMIDIPort* port = nullptr;
    // The port list counts from 1, unlike the device indexes.
    for (ArrayIndex i = 1; i <= mMIDIPortList->GetCount(); ++i)
        if (mMIDIPortList->FetchItemAt(i, port) && port != nullptr)
            port->ConnectionCut();
}

std::vector<MidiEndpoint> CCoreMIDIClient::GetEndpoints(std::int16_t inPortType)
{
    if (!IsSignedToMidi() || !mBackend || (inPortType != kMIDIPortTypeIn && inPortType != kMIDIPortTypeOut))
        return {};
    WatchMidiSystem();
    return mBackend->GetEndpoints(inPortType);
}

std::uint32_t CCoreMIDIClient::MIDIPortGetNumOfDevices(std::int16_t inPortType)
{
    if (!IsSignedToMidi())
        return 0;
    if (inPortType != kMIDIPortTypeIn && inPortType != kMIDIPortTypeOut) {
        DoErrorDebug("Wrong inPortType into COMSMIDIClient::GetNumOfDevices", kStatusMidiBadPortType);
        return 0;
    }
    return static_cast<std::uint32_t>(GetEndpoints(inPortType).size());
}

OSStatus CCoreMIDIClient::MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex, std::int16_t inPortType)
{
    if (outName == nullptr)
        return kStatusBadArgument;
    // Written before the other checks, so every later failure leaves a displayable name in
    // outName.
    PutName(outName, kNoDevice);
    if (inPortType != kMIDIPortTypeIn && inPortType != kMIDIPortTypeOut) {
        DoErrorDebug("Wrong inPortType into COMSMIDIClient::GetDeviceName", kStatusMidiBadPortType);
        return kStatusMidiBadPortType;
    }
    const std::vector<MidiEndpoint> endpoints = GetEndpoints(inPortType);
    if (inIndex >= endpoints.size())
        return kStatusMidiBadDevice;
    PutName(outName, endpoints[inIndex].displayName);
    return kStatusNoErr;
}

std::int32_t CCoreMIDIClient::MIDIPortGetSelectedDevice(std::int16_t inPortType, std::int32_t inUniqueID)
{
    if (inPortType != kMIDIPortTypeIn && inPortType != kMIDIPortTypeOut) {
        DoErrorDebug("Wrong inPortType into COMSMIDIClient::GetDeviceName", kStatusMidiBadPortType);
        return -1;
    }
    const std::vector<MidiEndpoint> endpoints = GetEndpoints(inPortType);
    // An ID of 0 means no device and never matches, even if an endpoint carries it.
    for (std::size_t i = 0; i < endpoints.size(); ++i)
        if (endpoints[i].uniqueID == inUniqueID && inUniqueID != 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

OSStatus CCoreMIDIClient::MIDISelectDevice(std::int16_t inIndex, std::int16_t inPortType, CMIDIPort* inPort)
{
    if (inPort == nullptr)
        return kStatusBadArgument;
    MidiEndpoint endpoint; // none
    if (inIndex != -1) {
        if (inPortType != kMIDIPortTypeIn && inPortType != kMIDIPortTypeOut)
            return kStatusMidiBadPortType;
        const std::vector<MidiEndpoint> endpoints = GetEndpoints(inPortType);
        const auto index = static_cast<std::uint32_t>(static_cast<std::int32_t>(inIndex));
        // An index equal to the count passes and selects no device, as -1 does. With three
        // devices, 0 to 2 pick one, 3 picks none and 4 is refused; -2 becomes a huge unsigned
        // number and is refused too.
        if (index > endpoints.size())
            return kStatusMidiBadDevice;
        if (index < endpoints.size())
            endpoint = endpoints[index];
    }
    return inPort->MIDIPortUpdate(&endpoint);
}

std::int32_t CCoreMIDIClient::GetMIDIObjectPropertyUniqueID(const MidiEndpoint* inEndpoint)
{
    return inEndpoint != nullptr ? inEndpoint->uniqueID : 0;
}
