/*
 * Connects a backend input port to one source endpoint and passes the packets that arrive to the
 * parser of the base class. AddPort registers the read hook with this object as its context, so
 * the backend port must be disposed of before the object goes. Notes still held are released
 * whenever the source is closed or cut.
 */
#include "CCoreMIDIInPort.h"

#include "CAppError.h"
#include "CCoreMIDIClient.h"
#include "CMidiBackend.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

CCoreMIDIInPort::~CCoreMIDIInPort()
{
    // A virtual call in a destructor stays in this class, so the backend port is closed while
    // mSource and the other members still exist.
    DisposeBackendPort();
}

void CCoreMIDIInPort::DisposeBackendPort()
{
    // Returns once the MIDI input thread has left the read procedure.
    if (HasBackendPort())
        mPortBackend->DisposeInputPort(mBackendPort);
    mSourceConnected = false;
    CMIDIInPort::DisposeBackendPort();
}

OSStatus CCoreMIDIInPort::Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                     std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex)
{
    return InitializeOnBackend(inClient, inInputQueueSize, inSysExQueueSize, inDeviceIndex);
}

OSStatus CCoreMIDIInPort::AddPort()
{
    if (mClient == nullptr)
        return kStatusNoErr;
    CMidiBackend* backend = ClientBackend();
    std::uint32_t port = 0;
    // Without a backend the failure still goes through AttachBackendPort, so both cases are
    // handled in one place.
    const OSStatus status = backend != nullptr ? backend->CreateInputPort(&CoreMIDIReadHook, this, port)
                                               : kStatusMissingObject;
    return AttachBackendPort(status, port, backend, "CCoreMIDIInPort::AddPort FAILED.");
}

OSStatus CCoreMIDIInPort::OpenOrCloseConnection(std::uint8_t inOpen)
{
    if (inOpen == 0)
        ReleaseHeldNotes(-1); // their note-offs would come from the source left
    // Held notes are released before this check, so closing lets go of them even when no source is
    // chosen.
    if (!HasBackendPort() || mSource.uniqueID == 0)
        return kStatusMissingObject;
    CMidiBackend* backend = mPortBackend;
    if (inOpen != 0) {
        const OSStatus status = backend->ConnectSource(mBackendPort, mSource);
        // Stays false when the backend refuses the source.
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

void CCoreMIDIInPort::ConnectionCut()
{
    ReleaseHeldNotes(-1);
}

void CCoreMIDIInPort::CoreMIDIReadHook(const MIDIPacketList* inList, void* inRefCon)
{
    if (inRefCon != nullptr)
        static_cast<CCoreMIDIInPort*>(inRefCon)->ReadPacketList(inList);
}
