#include "CCoreMIDIOutPort.h"

#include "CAppError.h"
#include "CCoreMIDIClient.h"
#include "CMidiBackend.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

CCoreMIDIOutPort::~CCoreMIDIOutPort()
{
    DisposePort();
}

CMidiBackend* CCoreMIDIOutPort::Backend() const
{
    auto* client = dynamic_cast<CCoreMIDIClient*>(mClient);
    return client != nullptr ? client->GetCoreMIDIClientRef() : nullptr;
}

void CCoreMIDIOutPort::DisposePort()
{
    if (mBackendPort != 0 && mPortBackend != nullptr && mPortBackend == Backend())
        mPortBackend->DisposeOutputPort(mBackendPort);
    mBackendPort = 0;
    mPortBackend = nullptr;
}

OSStatus CCoreMIDIOutPort::Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                      std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex)
{
    DisposePort();
    if (mClient != nullptr)
        mClient->DetachMIDIPort(this);
    OSStatus status = CMIDIOutPort::Initialize(inClient, inInputQueueSize, inSysExQueueSize, inDeviceIndex);
    if (status != kStatusNoErr)
        return status;
    status = AddPort();
    if (status != kStatusNoErr)
        return status;
    DoSelectDevice(inDeviceIndex < MIDIPortGetNumOfDevices() ? static_cast<std::int16_t>(inDeviceIndex)
                                                             : static_cast<std::int16_t>(-1));
    mConnected = 1;
    return kStatusNoErr;
}

OSStatus CCoreMIDIOutPort::AddPort()
{
    if (mClient == nullptr)
        return kStatusNoErr;
    CMidiBackend* backend = Backend();
    const OSStatus status = backend != nullptr ? backend->CreateOutputPort(mBackendPort) : kStatusMissingObject;
    if (status != kStatusNoErr) {
        mBackendPort = 0;
        DoErrorDebug("CCoreMIDIOutPort::AddPort FAILED.", status);
        return status;
    }
    mPortBackend = backend;
    return mClient->AttachMIDIPort(this);
}

OSStatus CCoreMIDIOutPort::MIDIPortUpdate(const MidiEndpoint* inEndpoint)
{
    return UpdateEndpoint(inEndpoint, mDestination);
}

OSStatus CCoreMIDIOutPort::Send(const std::uint8_t* inData, std::size_t inLength, MIDITimeStamp inTime)
{
    CMidiBackend* backend = Backend();
    if (mConnected == 0 || mBackendPort == 0 || backend == nullptr || backend != mPortBackend ||
        mDestination.uniqueID == 0 || inLength == 0)
        return kStatusNoErr;
    const OSStatus status = backend->Send(mBackendPort, mDestination, inData, inLength, inTime);
    if (status != kStatusNoErr)
        DoErrorDebug("Error into CCoreMIDIOutPort::TxMessage", status);
    return status;
}

OSStatus CCoreMIDIOutPort::TxMessage(const MIDIPacket* inPacket)
{
    if (inPacket == nullptr)
        return kStatusNoErr;
    return Send(inPacket->data, std::min<std::size_t>(inPacket->length, kMIDIPacketMaxData), inPacket->timeStamp);
}

OSStatus CCoreMIDIOutPort::TxMessage(std::uint8_t inByte)
{
    return Send(&inByte, 1, 0);
}

OSStatus CCoreMIDIOutPort::TxSysExMessage(const MIDIPacket* inPacket)
{
    OSStatus status = kStatusNoErr;
    if (inPacket == nullptr)
        status = kStatusNilPointer;
    else if (mConnected == 0 || mBackendPort == 0 || mDestination.uniqueID == 0)
        return kStatusNoErr;
    else if (inPacket->length > kMIDIPacketMaxData)
        status = kStatusAssertion;
    else
        status = Send(inPacket->data, inPacket->length, 0);
    if (status != kStatusNoErr)
        DoErrorDebug("CCoreMIDIOutPort::TxSysExMessage FAILED.", status);
    return MidiAnsweredStatus(status);
}
