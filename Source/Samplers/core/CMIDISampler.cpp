#include "CMIDISampler.h"

#include <algorithm>
#include <atomic>

#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "CMidiSystemCommonMsg.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {
std::atomic<std::uint32_t> gTicksToWaitMidiMsg{600};
} // namespace

void CMIDISampler::SetTicksToWaitMidiMsg(std::uint32_t inTicks) { gTicksToWaitMidiMsg = inTicks; }
std::uint32_t CMIDISampler::GetTicksToWaitMidiMsg() { return gTicksToWaitMidiMsg; }

OSStatus CMIDISampler::PortsChosen(const CMIDIInPort* inIn, const CMIDIOutPort* inOut, bool inNeedsInput)
{
    // A port without a device takes every message without complaint and
    // hears nothing: a transfer over it would pass for a success or wait out
    // its replies.
    if (inOut == nullptr || inOut->GetEndpointUniqueID() == 0)
        return kSamplerNoMidiPort;
    if (inNeedsInput && (inIn == nullptr || inIn->GetEndpointUniqueID() == 0))
        return kSamplerNoMidiPort;
    return kStatusNoErr;
}

OSStatus CMIDISampler::Send(CMIDIOutPort* inPort, CMidiSystemCommonMsg& inMessage)
{
    if (inPort == nullptr)
        return kStatusNilPointer;
    return inPort->TxMessage(inMessage.GetMidiDataPacket());
}

std::uint32_t CMIDISampler::Deadline()
{
    return TickCount() + GetTicksToWaitMidiMsg();
}

bool CMIDISampler::NextSysEx(CMIDIInPort* inPort, CMidiSystemCommonMsg& ioMessage, std::uint32_t inDeadline,
                             bool* outTimedOut)
{
    *outTimedOut = false;
    if (inPort != nullptr && inPort->RxSysExMessage(ioMessage.GetMidiDataPacket()) != 0)
        return true;
    // Wrapping tick counts: the deadline has passed when now - deadline is "positive".
    const std::uint32_t now = TickCount();
    if (static_cast<std::int32_t>(now - inDeadline) > 0) {
        *outTimedOut = true;
        return false;
    }
    // With the real clock the wait sleeps on the queue until a message
    // arrives, at most a few ticks at a time so that the caller can keep its
    // progress display (and its Stop button) alive; the virtual clock passes
    // 2 ticks at a time to let simulated peers answer.
    constexpr std::uint32_t kWaitSlice = 6;
    const std::uint32_t left = std::min(inDeadline - now + 1, kWaitSlice);
    if (inPort != nullptr && !TickClock::IsVirtual())
        inPort->PassTicksUntilMessage(1, left);
    else
        Delay(2);
    return false;
}
