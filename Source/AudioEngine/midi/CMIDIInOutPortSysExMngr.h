#pragma once
// The single owner of the pair of ports that sampler transfers use: made at
// start-up right after the MIDI client, its ports stay open for the whole run.

#include <cstdint>

#include "CMIDIInOutPortMngr.h"

class CMIDIInOutPortSysExMngr : public CMIDIInOutPortMngr {
public:
    // The base's, then the default sampler devices selected on the ports.
    OSStatus Initialize(CMIDIClient* inClient, std::int16_t inWhich) override;

    // Disposes of an existing instance and makes a new one (no ports yet).
    static OSStatus CreateMIDIInOutPortSysExMngr();
    static CMIDIInOutPortSysExMngr* GetMIDIInOutPortSysExMngr();
    static void DisposeMIDIInOutPortSysExMngr();

    static std::uint32_t GetMIDIDefaultSysExInPortID();
    static void SetMIDIDefaultSysExInPortID(std::uint32_t inDevice);
    static std::uint32_t GetMIDIDefaultSysExOutPortID();
    static void SetMIDIDefaultSysExOutPortID(std::uint32_t inDevice);
};
