#pragma once
// A MIDI port ties the program to one endpoint of the MIDI system: an input
// port to a source, an output port to a destination. A port is a model with
// views (the port chooser changes it only through its commands and is told of
// each change), reference-counted, lockable, and stores its choice of device
// and channel as the project record 'MidP'.
//
// Ports are made only by the port managers' factories (CMIDIInOutPortMngr);
// the CoreMIDI subclasses are the ones instantiated.
//
// Threads: the input port's read procedure runs on the MIDI input thread;
// everything else on the main thread. Lock raises the lock count and then
// waits until a read procedure under way has left, so the main thread may
// change or free what the read procedure uses.

#include <cstdint>
#include <memory>

#include "CLockable.h"
#include "CManager.h"
#include "CProjectClient.h"
#include "CRealTimeGuard.h"
#include "CReferenceable.h"
#include "MacTypes.h"
#include "MidiEndpoint.h"

class CMIDIClient;
class CMIDIQueue;
class CMidiBackend;
class CXStream;

// Commands of a port (DoCommand); the parameter points to a 32-bit integer
// whose low-order bits carry the argument.
constexpr std::int32_t kMIDIPortCmdOpenOrClose = 10347;       // 8-bit flag
constexpr std::int32_t kMIDIPortCmdSelectDevice = 10348;      // signed 16-bit index, -1 none
constexpr std::int32_t kMIDIPortCmdSetInputChannel = 10349;   // unsigned 16-bit channel
constexpr std::int32_t kMIDIPortCmdSetOutputChannel = 10350;  // unsigned 16-bit channel
constexpr std::int32_t kMIDIPortCmdSetChannel = 10351;        // by the port's type

class CMIDIPort : public CManager, public CLockable, public CProjectClient, public CReferenceable {
public:
    static constexpr OSType kProjectIDCode = TypeCode("MidP");
    // Size of the 'MidP' record.
    static constexpr std::uint32_t kProjectRecordSize = 24;
    // The string list and item of the alert for a stored device that is gone.
    static constexpr std::int16_t kDeviceGoneAlertList = 12020;
    static constexpr std::int16_t kDeviceGoneAlertItem = 6;

    explicit CMIDIPort(std::int16_t inPortType);
    ~CMIDIPort() override;

    void Lock() override;

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CManager::DoCommand;

    // Locks the port, replaces the client (one reference held) and the
    // queues (size 0: none), unlocks.
    virtual OSStatus Initialize(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex);
    virtual OSStatus MidiFlush();
    virtual std::int16_t GetPortRefNum() const { return mPortRefNum; }
    // The low 16 bits of the endpoint's unique ID, as a signed value.
    virtual std::int16_t GetPortUniqueID() const { return static_cast<std::int16_t>(mEndpointUniqueID & 0xFFFF); }
    virtual std::int16_t GetMidiInputChannel() const { return 16; }
    virtual std::int16_t GetMidiOutputChannel() const { return 0; }
    virtual std::int16_t GetMidiChannel() const;
    virtual std::int16_t MIDIPortGetType() const { return mPortType; }
    virtual std::uint32_t MIDIPortGetNumOfDevices();
    virtual OSStatus MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex);
    virtual std::int32_t MIDIPortGetSelectedDevice();
    virtual OSStatus MIDIPortSelect();
    virtual OSStatus OpenOrCloseConnection(std::uint8_t) { return 0; }
    // Connects to the endpoint (unique ID 0: none); null answers -10245.
    virtual OSStatus MIDIPortUpdate(const MidiEndpoint*) { return 0; }
    // The MIDI system cut the port's connection for a while (a JACK server
    // that stopped): nothing in the base.
    virtual void ConnectionCut() {}
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    virtual OSStatus AddPort() = 0;
    virtual OSStatus DoSelectDevice(std::int16_t inIndex);
    virtual OSStatus DoSetMidiInputChannel(std::uint16_t) { return 0; }
    virtual OSStatus DoSetMidiOutputChannel(std::uint16_t) { return 0; }

    std::uint32_t GetPortID() const { return mPortID; }
    std::int32_t GetEndpointUniqueID() const { return mEndpointUniqueID; }
    CMIDIClient* GetClient() const { return mClient; }
    CMIDIQueue* GetInputQueue() const { return mInputQueue.get(); }
    CMIDIQueue* GetSysExQueue() const { return mSysExQueue.get(); }

protected:
    // The open backend of the client (a CCoreMIDIClient), or null.
    CMidiBackend* ClientBackend() const;
    // True when the port's backend port was made on the client's open backend.
    bool HasBackendPort() const;
    // Initialize of the ports over the backend: the backend port made before
    // goes, the base's Initialize, AddPort, then the device of that index
    // when present (otherwise none).
    OSStatus InitializeOnBackend(CMIDIClient* inClient, std::uint32_t inInputQueueSize,
                                 std::uint32_t inSysExQueueSize, std::uint32_t inDeviceIndex);
    // Gives up the backend port; the subclasses dispose of it in the backend.
    virtual void DisposeBackendPort();
    // Records a backend port made by AddPort and joins the client's port list.
    OSStatus AttachBackendPort(OSStatus inStatus, std::uint32_t inPort, CMidiBackend* inBackend,
                               const char* inFailure);

    std::uint32_t mBackendPort = 0; // 0 until AddPort
    CMidiBackend* mPortBackend = nullptr;

    // The common part of MIDIPortUpdate: closes the connection, stores the
    // endpoint into ioStored and its unique ID, opens the connection again.
    OSStatus UpdateEndpoint(const MidiEndpoint* inEndpoint, MidiEndpoint& ioStored);
    void DeleteQueues();

    std::unique_ptr<CMIDIQueue> mInputQueue;
    std::unique_ptr<CMIDIQueue> mSysExQueue;
    std::int16_t mPortType = 0;
    CMIDIClient* mClient = nullptr;
    std::int16_t mPortRefNum = -1;
    std::int32_t mEndpointUniqueID = 0;
    std::uint32_t mPortID = 0;
    // The read procedures under way (input ports).
    CRealTimeGuard mReadGate;
};
