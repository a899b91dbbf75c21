#pragma once
// Makes every MIDI port of the system (its two static factories) and keeps
// the device indexes new ports start with. An instance owns one input and one
// output port; the only instance made is the sampler ports' manager
// (CMIDIInOutPortSysExMngr).

#include <cstdint>

#include "MacTypes.h"

class CMIDIClient;
class CMIDIInPort;
class CMIDIOutPort;

class CMIDIInOutPortMngr {
public:
    CMIDIInOutPortMngr() = default;
    CMIDIInOutPortMngr(const CMIDIInOutPortMngr&) = delete;
    CMIDIInOutPortMngr& operator=(const CMIDIInOutPortMngr&) = delete;
    // Releases both ports.
    virtual ~CMIDIInOutPortMngr();

    // inWhich 0: both ports, 1: only the input port, 2: only the output port;
    // each with queues of 128 packets and the default device.
    virtual OSStatus Initialize(CMIDIClient* inClient, std::int16_t inWhich);
    virtual CMIDIInPort* GetMIDIInPort() const { return mInPort; }
    virtual CMIDIOutPort* GetMIDIOutPort() const { return mOutPort; }

    // A new port (one reference, the caller's; not initialized), or null.
    static CMIDIInPort* CreateMIDIInPort();
    static CMIDIOutPort* CreateMIDIOutPort();

    static std::uint32_t GetMIDIDefaultInPortID();
    static void SetMIDIDefaultInPortID(std::uint32_t inDevice);
    static std::uint32_t GetMIDIDefaultOutPortID();

protected:
    void ReleasePorts();

    CMIDIInPort* mInPort = nullptr;
    CMIDIOutPort* mOutPort = nullptr;
};
