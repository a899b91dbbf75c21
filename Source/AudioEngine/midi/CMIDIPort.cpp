/*
 * Carries what input and output ports share: the client reference, the queues, the selected
 * endpoint's ID, the commands, and the project data. InitializeOnBackend opens a port in a fixed
 * order: it drops the old backend port, sets the client and queues, adds a new backend port and
 * selects a device. Questions about devices go to the client with the port type. Queues are
 * replaced or flushed under the lock, which waits until the read procedure has left.
 */
#include "CMIDIPort.h"

#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CCoreMIDIClient.h"
#include "CMIDIClient.h"
#include "CMIDIQueue.h"
#include "CXStream.h"
#include "LException.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {

// The parameter must point to a 32-bit integer; null has to be ruled out before the call.
std::int32_t ParamValue(const void* inParam)
{
    return *static_cast<const std::int32_t*>(inParam);
}

} // namespace

CMIDIPort::CMIDIPort(std::int16_t inPortType) : mPortType(inPortType), mPortID(CMIDIClient::GetNewMIDIPortID())
{
    mIDCode = kProjectIDCode;
}

CMIDIPort::~CMIDIPort()
{
    // Stays locked to the end: once this returns no read procedure is at work in the port, so the
    // queues can go.
    Lock();
    if (mClient != nullptr) {
        // Detached before the release, which may delete the client and its list. The answer is
        // ignored, as a port that was never attached is simply not found.
        mClient->DetachMIDIPort(this);
        mClient->Release(this);
        mClient = nullptr;
    }
    DeleteQueues();
}

void CMIDIPort::Lock()
{
    // The flag is set before the wait. Waiting first would let a reader slip in between the two
    // steps and go on using a locked port.
    CLockable::Lock();
    mReadGate.WaitForReadersToLeave();
}

void CMIDIPort::DeleteQueues()
{
    mInputQueue.reset();
    mSysExQueue.reset();
}

// Can run again on an open port, replacing its queues and client. A size of 0 makes no queue of
// that kind.
OSStatus CMIDIPort::Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                               std::uint32_t inSysExQueueSize, std::uint32_t)
{
    StLockableLocker lock(*this);
    DeleteQueues();
    if (mClient != nullptr)
        mClient->Release(this);
    mClient = inClient;
    // The port holds this reference as long as it points to the client; the destructor or the next
    // Initialize gives it back.
    if (mClient != nullptr)
        mClient->AddRef(this);
    try {
        if (inInputQueueSize != 0) {
            mInputQueue.reset(new CMIDIQueue);
            mInputQueue->Initialize(inInputQueueSize);
        }
        if (inSysExQueueSize != 0) {
            mSysExQueue.reset(new CMIDIQueue);
            mSysExQueue->Initialize(inSysExQueueSize);
        }
    } catch (const LException& e) {
        // When the second queue fails the first goes too, so a failed call leaves no queue. The
        // client stays set.
        DeleteQueues();
        return MidiAnsweredStatus(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DeleteQueues();
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

CMidiBackend* CMIDIPort::ClientBackend() const
{
    // The cast gives null for a null client as well as for one of another class, so both mean no
    // backend.
    auto* client = dynamic_cast<CCoreMIDIClient*>(mClient);
    return client != nullptr ? client->GetCoreMIDIClientRef() : nullptr;
}

bool CMIDIPort::HasBackendPort() const
{
    // A port number has meaning only for the backend that gave it. Once the client uses another
    // backend, the stored number no longer counts.
    return mBackendPort != 0 && mPortBackend != nullptr && mPortBackend == ClientBackend();
}

void CMIDIPort::DisposeBackendPort()
{
    mBackendPort = 0;
    mPortBackend = nullptr;
}

OSStatus CMIDIPort::InitializeOnBackend(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                        std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex)
{
    // Done while the old client is still set, since Initialize below replaces it. Without the
    // detach the old client's list would keep pointing to this port.
    DisposeBackendPort();
    if (mClient != nullptr)
        mClient->DetachMIDIPort(this);
    // Named with its class, because a virtual call would run a derived class's Initialize instead
    // of this shared part.
    OSStatus status = CMIDIPort::Initialize(inClient, inInputQueueSize, inSysExQueueSize, inDeviceIndex);
    if (status == kStatusNoErr)
        status = AddPort();
    if (status != kStatusNoErr)
        return status;
    // With 2 devices the indexes 0 and 1 are selected and 2 becomes -1, no device. The answer is
    // not used, so a port without a device still counts as opened.
    DoSelectDevice(inDeviceIndex < MIDIPortGetNumOfDevices() ? static_cast<std::int16_t>(inDeviceIndex)
                                                             : static_cast<std::int16_t>(-1));
    return kStatusNoErr;
}

OSStatus CMIDIPort::AttachBackendPort(OSStatus inStatus, std::uint32_t inPort, CMidiBackend* inBackend,
                                      const char* inFailure)
{
    // Number and backend are set or cleared together, as HasBackendPort judges them as a pair.
    if (inStatus != kStatusNoErr) {
        mBackendPort = 0;
        mPortBackend = nullptr;
        DoErrorDebug(inFailure, inStatus);
        return inStatus;
    }
    mBackendPort = inPort;
    mPortBackend = inBackend;
    // Reached only after success, so a port that got no backend port does not enter the client's
    // list. The client must be set by now.
    return mClient->AttachMIDIPort(this);
}

OSStatus CMIDIPort::MidiFlush()
{
    StLockableLocker lock(*this);
    if (mInputQueue)
        mInputQueue->FlushQueue(0);
    if (mSysExQueue)
        mSysExQueue->FlushQueue(0);
    return kStatusNoErr;
}

std::int16_t CMIDIPort::GetMidiChannel() const
{
    if (mPortType == kMIDIPortTypeIn)
        return GetMidiInputChannel();
    if (mPortType == kMIDIPortTypeOut)
        return GetMidiOutputChannel();
    return 0;
}

std::uint32_t CMIDIPort::MIDIPortGetNumOfDevices()
{
    return mClient != nullptr ? mClient->MIDIPortGetNumOfDevices(mPortType) : 0;
}

OSStatus CMIDIPort::MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex)
{
    return mClient != nullptr ? mClient->MIDIPortGetDeviceName(outName, inIndex, mPortType) : kStatusNoErr;
}

std::int32_t CMIDIPort::MIDIPortGetSelectedDevice()
{
    // The port remembers its endpoint by unique ID and has the index looked up each time, since a
    // position can shift when the list of devices changes.
    return mClient != nullptr ? mClient->MIDIPortGetSelectedDevice(mPortType, mEndpointUniqueID) : -1;
}

OSStatus CMIDIPort::MIDIPortSelect()
{
    return mClient != nullptr ? mClient->MIDIPortSelect(mPortType, this) : kStatusMissingObject;
}

OSStatus CMIDIPort::DoSelectDevice(std::int16_t inIndex)
{
    return mClient != nullptr ? mClient->MIDISelectDevice(inIndex, mPortType, this) : kStatusMissingObject;
}

OSStatus CMIDIPort::UpdateEndpoint(const MidiEndpoint* inEndpoint, MidiEndpoint& ioStored)
{
    if (inEndpoint == nullptr)
        return kStatusMissingObject;
    // The old connection is closed before the stored endpoint is overwritten, and opened again
    // only for an endpoint with a nonzero ID.
    OpenOrCloseConnection(0);
    ioStored = *inEndpoint;
    if (inEndpoint->uniqueID == 0 || mClient == nullptr) {
        mEndpointUniqueID = 0;
        return kStatusNoErr;
    }
    mEndpointUniqueID = inEndpoint->uniqueID;
    OpenOrCloseConnection(1);
    return kStatusNoErr;
}

OSStatus CMIDIPort::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Every command needs a value, so without one nothing is done and no error is given.
    if (inParam == nullptr)
        return kStatusNoErr;
    const std::int32_t value = ParamValue(inParam);
    switch (inMessage) {
    case kMIDIPortCmdOpenOrClose:
        return OpenOrCloseConnection(static_cast<std::uint8_t>(value & 0xFF));
    case kMIDIPortCmdSelectDevice:
        // The mask keeps the low 16 bits, and the cast restores the sign: -1 becomes 0xFFFF and
        // then -1 again, which selects no device.
        return DoSelectDevice(static_cast<std::int16_t>(value & 0xFFFF));
    case kMIDIPortCmdSetInputChannel:
        return DoSetMidiInputChannel(static_cast<std::uint16_t>(value & 0xFFFF));
    case kMIDIPortCmdSetOutputChannel:
        return DoSetMidiOutputChannel(static_cast<std::uint16_t>(value & 0xFFFF));
    case kMIDIPortCmdSetChannel:
        if (mPortType == kMIDIPortTypeIn)
            return DoSetMidiInputChannel(static_cast<std::uint16_t>(value & 0xFFFF));
        if (mPortType == kMIDIPortTypeOut)
            return DoSetMidiOutputChannel(static_cast<std::uint16_t>(value & 0xFFFF));
        return kStatusNoErr;
    default:
        return kStatusNoErr;
    }
}

OSStatus CMIDIPort::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        // The fields written next must keep the order in which ReadProjectData takes them: code,
        // version, type, device count, device, channel.
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(kProjectIDCode) << kDefaultProjectVersion << static_cast<int>(mPortType)
                  << static_cast<int>(MIDIPortGetNumOfDevices()) << static_cast<int>(MIDIPortGetSelectedDevice())
                  << static_cast<int>(GetMidiChannel());
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CMIDIPort::WriteProjectData", e.GetErrorCode());
        return MidiAnsweredStatus(e.GetErrorCode());
    }
}

OSStatus CMIDIPort::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        int idCode = 0;
        *inStream >> idCode;
        // Leaves at once with the code already read from the stream and outLength untouched.
        if (static_cast<OSType>(idCode) != kProjectIDCode)
            return kStatusProjectDataForeign;
        float version = 0.0f;
        *inStream >> version;
        // An exact comparison of floats works here, as the value written is the same constant and
        // no arithmetic comes between.
        if (version != kDefaultProjectVersion)
            LException::Throw(kStatusProjectVersionUnreadable);
        int type = 0;
        *inStream >> type;
        // Data saved by an input port cannot be loaded into an output port, nor the other way
        // round.
        if (type != mPortType)
            LException::Throw(kStatusProjectDataUnusable);
        int storedCount = 0;
        int device = 0;
        int channel = 0;
        *inStream >> storedCount >> device >> channel;
        // A stored -1 is "no device": nothing to miss, the channel stays.
        if (device != -1 && storedCount > 0 && static_cast<std::uint32_t>(device) > MIDIPortGetNumOfDevices()) {
            DoErrorByID(kDeviceGoneAlertList, kDeviceGoneAlertItem, kStatusGeneralFailure);
            // Loading goes on after the alert, with no device and channel 0, instead of failing.
            device = -1;
            channel = 0;
        }
        std::int32_t deviceParam = device;
        std::int32_t channelParam = channel;
        DoCommand(kMIDIPortCmdSelectDevice, &deviceParam);
        DoCommand(kMIDIPortCmdSetChannel, &channelParam);
    } catch (const LException& e) {
        DoErrorDebug("Error into CMIDIPort::ReadProjectData", e.GetErrorCode());
        status = MidiAnsweredStatus(e.GetErrorCode());
    }
    // Also set after a failure caught above, when it tells how far the reading got.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return status;
}
