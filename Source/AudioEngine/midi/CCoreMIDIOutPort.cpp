/*
 * Sends MIDI bytes to one destination endpoint through the client's backend. Packets, single bytes
 * and system exclusive messages all end in Send, which treats a port without a connection or
 * destination as a quiet success, so callers need not ask whether a device is chosen.
 */
#include "CCoreMIDIOutPort.h"

#include "CAppError.h"
#include "CCoreMIDIClient.h"
#include "CMidiBackend.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

CCoreMIDIOutPort::~CCoreMIDIOutPort()
{
    DisposeBackendPort();
}

void CCoreMIDIOutPort::DisposeBackendPort()
{
    if (HasBackendPort())
        mPortBackend->DisposeOutputPort(mBackendPort);
    CMIDIOutPort::DisposeBackendPort();
}

OSStatus CCoreMIDIOutPort::Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                      std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex)
{
    const OSStatus status = InitializeOnBackend(inClient, inInputQueueSize, inSysExQueueSize, inDeviceIndex);
    // Send drops everything while this is 0, so nothing goes out before the port is fully set up.
    if (status == kStatusNoErr)
        mConnected = 1;
    return status;
}

OSStatus CCoreMIDIOutPort::AddPort()
{
    if (mClient == nullptr)
        return kStatusNoErr;
    CMidiBackend* backend = ClientBackend();
    std::uint32_t port = 0;
    const OSStatus status = backend != nullptr ? backend->CreateOutputPort(port) : kStatusMissingObject;
    return AttachBackendPort(status, port, backend, "CCoreMIDIOutPort::AddPort FAILED.");
}

OSStatus CCoreMIDIOutPort::MIDIPortUpdate(const MidiEndpoint* inEndpoint)
{
    return UpdateEndpoint(inEndpoint, mDestination);
}

OSStatus CCoreMIDIOutPort::Send(const std::uint8_t* inData, std::size_t inLength, MIDITimeStamp inTime)
{
    if (mConnected == 0 || !HasBackendPort() || mDestination.uniqueID == 0 || inLength == 0)
        return kStatusNoErr;
    // Reached only with a live backend port, a destination and at least one byte.
    const OSStatus status = mPortBackend->Send(mBackendPort, mDestination, inData, inLength, inTime);
    if (status != kStatusNoErr)
        DoErrorDebug("Error into CCoreMIDIOutPort::TxMessage", status);
    return status;
}

OSStatus CCoreMIDIOutPort::TxMessage(const MIDIPacket* inPacket)
{
    if (inPacket == nullptr)
        return kStatusNoErr;
    // The length is cut to the capacity of the packet's data array, so a wrong length cannot make
    // Send read past it.
    return Send(inPacket->data, std::min<std::size_t>(inPacket->length, kMIDIPacketMaxData), inPacket->timeStamp);
}

OSStatus CCoreMIDIOutPort::TxMessage(std::uint8_t inByte)
{
    // A lone byte has no packet to take a time from and goes out with time stamp 0.
    return Send(&inByte, 1, 0);
}

OSStatus CCoreMIDIOutPort::TxSysExMessage(const MIDIPacket* inPacket)
{
    OSStatus status = kStatusNoErr;
    // The order decides the answer: a null packet is an error even on an unconnected port, while
    // an oversized one is reported only when there is a destination. Unlike TxMessage, an
    // oversized packet is refused and not cut, since a shortened message would lose its end.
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
