#pragma once
// CMIDISampler: the base of the samplers reached over MIDI. It holds the
// handshaking flag and the wait for replies: the system-exclusive queue of
// the input port is read, sleeping on it while it is empty (at most 6 ticks
// at a time, 2 with a virtual tick clock), until GetTicksToWaitMidiMsg ticks
// (600 when made) have passed.

#include <cstdint>

#include "CSampler.h"

class CMIDIInPort;
class CMIDIOutPort;
class CMidiSystemCommonMsg;

// Status codes of the MIDI protocols.
constexpr OSStatus kSamplerNoReply = 10000;
constexpr OSStatus kSamplerCancelled = 10002;
// No device is chosen for a port the transfer needs: nothing would reach the
// sampler, or nothing could come back from it.
constexpr OSStatus kSamplerNoMidiPort = 10010;

class CMIDISampler : public CSampler {
public:
    virtual std::uint8_t IsUsingMidiHandshaking() const { return mUseHandshaking; }
    virtual void SetUseMidiHandshaking(std::uint8_t inFlag) { mUseHandshaking = inFlag; }

    // 0 when the output port, and the input port when inNeedsInput, are
    // connected to a device; kSamplerNoMidiPort otherwise.
    static OSStatus PortsChosen(const CMIDIInPort* inIn, const CMIDIOutPort* inOut, bool inNeedsInput);

    static void SetTicksToWaitMidiMsg(std::uint32_t inTicks);
    static std::uint32_t GetTicksToWaitMidiMsg();

protected:
    // Sends the message's packet; 'nilP' without a port.
    static OSStatus Send(CMIDIOutPort* inPort, CMidiSystemCommonMsg& inMessage);
    // Takes the next system-exclusive message into ioMessage's packet, or
    // sleeps on the queue until a message arrives or inDeadline (a tick
    // count) and answers false; outTimedOut is true once the deadline passed.
    static bool NextSysEx(CMIDIInPort* inPort, CMidiSystemCommonMsg& ioMessage, std::uint32_t inDeadline,
                          bool* outTimedOut);
    // A tick deadline of the wait time from now.
    static std::uint32_t Deadline();

    std::uint8_t mUseHandshaking = 0;
};
