#include "CCoreMIDIInPort.h"

#include "CAppError.h"
#include "CCoreMIDIClient.h"
#include "CMidiBackend.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

CCoreMIDIInPort::~CCoreMIDIInPort()
{
    DisposePort();
}

CMidiBackend* CCoreMIDIInPort::Backend() const
{
    auto* client = dynamic_cast<CCoreMIDIClient*>(mClient);
    return client != nullptr ? client->GetCoreMIDIClientRef() : nullptr;
}

void CCoreMIDIInPort::DisposePort()
{
    // The backend the port was made on, if the client still has it open.
    if (mBackendPort != 0 && mPortBackend != nullptr && mPortBackend == Backend())
        mPortBackend->DisposeInputPort(mBackendPort);
    mBackendPort = 0;
    mPortBackend = nullptr;
    mSourceConnected = false;
}

OSStatus CCoreMIDIInPort::Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                     std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex)
{
    DisposePort();
    if (mClient != nullptr)
        mClient->DetachMIDIPort(this);
    OSStatus status = CMIDIInPort::Initialize(inClient, inInputQueueSize, inSysExQueueSize, inDeviceIndex);
    if (status != kStatusNoErr)
        return status;
    status = AddPort();
    if (status != kStatusNoErr)
        return status;
    DoSelectDevice(inDeviceIndex < MIDIPortGetNumOfDevices() ? static_cast<std::int16_t>(inDeviceIndex)
                                                             : static_cast<std::int16_t>(-1));
    return kStatusNoErr;
}

OSStatus CCoreMIDIInPort::AddPort()
{
    if (mClient == nullptr)
        return kStatusNoErr;
    CMidiBackend* backend = Backend();
    const OSStatus status = backend != nullptr ? backend->CreateInputPort(&CoreMIDIReadHook, this, mBackendPort)
                                               : kStatusMissingObject;
    if (status != kStatusNoErr) {
        mBackendPort = 0;
        DoErrorDebug("CCoreMIDIInPort::AddPort FAILED.", status);
        return status;
    }
    mPortBackend = backend;
    return mClient->AttachMIDIPort(this);
}

OSStatus CCoreMIDIInPort::OpenOrCloseConnection(std::uint8_t inOpen)
{
    CMidiBackend* backend = Backend();
    if (mBackendPort == 0 || backend == nullptr || backend != mPortBackend || mSource.uniqueID == 0)
        return kStatusMissingObject;
    if (inOpen != 0) {
        const OSStatus status = backend->ConnectSource(mBackendPort, mSource);
        mSourceConnected = status == kStatusNoErr;
        return status;
    }
    mSourceConnected = false;
    return backend->DisconnectSource(mBackendPort, mSource);
}

OSStatus CCoreMIDIInPort::MIDIPortUpdate(const MidiEndpoint* inEndpoint)
{
    return UpdateEndpoint(inEndpoint, mSource);
}

void CCoreMIDIInPort::CoreMIDIReadHook(const MIDIPacketList* inList, void* inRefCon)
{
    if (inRefCon != nullptr)
        static_cast<CCoreMIDIInPort*>(inRefCon)->ReadPacketList(inList);
}
