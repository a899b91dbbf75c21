#pragma once
// The program's one connection to the MIDI system: names the program to it,
// keeps the list of the program's MIDI ports, hands out port IDs and answers
// the ports' questions about devices (how many sources or destinations there
// are, what each is called, which one a port is connected to, connecting a
// port to the one of an index). The base implements no MIDI system: it has no
// devices; CCoreMIDIClient is the implementation over our MIDI backend.
//
// A device index is the 0-based position of an endpoint in the current list
// of sources (port type 1) or destinations (type 2); -1 means none.
// Main thread only.

#include <cstdint>
#include <memory>

#include "CReferenceable.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CMIDIPort;

class CMIDIClient : public CReferenceable {
public:
    CMIDIClient();
    // Signs out when still signed in and stops being the current client.
    ~CMIDIClient() override;

    // Stores both and makes the empty port list; 'nilP' when it cannot be made.
    virtual OSStatus Initialize(OSType inSignature, ConstStringPtr inName);
    virtual std::uint32_t GetMidiClientVersion() const { return mVersion; }
    virtual OSType GetSignature() const { return mSignature; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual OSStatus SignInToMidi() = 0;
    // Releases one reference of every port still attached and leaves the
    // MIDI system; nothing when not signed in.
    virtual OSStatus SignOutFromMidi();
    virtual bool IsSignedToMidi() const { return mSignedIn != 0; }

    virtual std::uint32_t MIDIPortGetNumOfDevices(std::int16_t inPortType);
    virtual OSStatus MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex, std::int16_t inPortType);
    virtual std::int32_t MIDIPortGetSelectedDevice(std::int16_t inPortType, std::int32_t inUniqueID);
    virtual OSStatus MIDIPortSelect(std::int16_t inPortType, CMIDIPort* inPort);
    virtual OSStatus MIDISelectDevice(std::int16_t inIndex, std::int16_t inPortType, CMIDIPort* inPort);

    // The port list (no references taken).
    virtual OSStatus AttachMIDIPort(CMIDIPort* inPort);
    virtual OSStatus DetachMIDIPort(CMIDIPort* inPort);
    std::uint32_t GetNumOfAttachedPorts() const { return mMIDIPortList ? mMIDIPortList->GetCount() : 0; }

    ConstStringPtr GetName() const { return mName; }

    static CMIDIClient* GetCurrentMIDIClient();
    static void SetCurrentMIDIClient(CMIDIClient* inClient);
    // 1 for the first port made, then 2, 3 and so on.
    static std::uint32_t GetNewMIDIPortID();

protected:
    // The MIDI system's part of signing out; nothing in the base.
    virtual void LeaveMidiSystem() {}

    std::uint32_t mVersion = 0;
    std::uint8_t mSignedIn = 0;
    OSType mSignature = TypeCode("????");
    Str255 mName = {};
    std::unique_ptr<TPPArray<CMIDIPort*>> mMIDIPortList;
};
