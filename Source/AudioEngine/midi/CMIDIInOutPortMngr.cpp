/*
 * Makes the concrete ports, opens them for a client and gives both up when either cannot be
 * opened. The factories answer null instead of throwing, and Initialize turns that into a status.
 * The default input device is shared by the process and read when a port is opened, so a change
 * does not move ports already open.
 */
#include "CMIDIInOutPortMngr.h"

#include <atomic>
#include <new>

#include "CAppError.h"
#include "CCoreMIDIInPort.h"
#include "CCoreMIDIOutPort.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {

constexpr std::uint32_t kPortQueueSize = 128;
std::atomic<std::uint32_t> gDefaultInDevice{0};

template <typename Port>
Port* MakePort(const char* inFailure)
{
    Port* port = nullptr;
    // Catches everything, so an exception from the port's constructor ends as null just like a
    // failed allocation.
    try {
        port = new Port;
    } catch (...) {
        port = nullptr;
    }
    if (port == nullptr)
        DoErrorDebug(inFailure, kStatusNilPointer);
    return port;
}

} // namespace

CMIDIInOutPortMngr::~CMIDIInOutPortMngr()
{
    ReleasePorts();
}

void CMIDIInOutPortMngr::ReleasePorts()
{
    if (mInPort != nullptr)
        mInPort->Release(this);
    if (mOutPort != nullptr)
        mOutPort->Release(this);
    // Cleared so that a second call, as from the destructor after a failed Initialize, releases
    // nothing twice.
    mInPort = nullptr;
    mOutPort = nullptr;
}

CMIDIInPort* CMIDIInOutPortMngr::CreateMIDIInPort()
{
    return MakePort<CCoreMIDIInPort>("CMIDIInOutPortMngr::CreateMIDIInPort failed");
}

CMIDIOutPort* CMIDIInOutPortMngr::CreateMIDIOutPort()
{
    return MakePort<CCoreMIDIOutPort>("CMIDIInOutPortMngr::CreateMIDIOutPort failed");
}

OSStatus CMIDIInOutPortMngr::Initialize(CMIDIClient* inClient, std::int16_t inWhich)
{
    OSStatus status = kStatusNoErr;
    if (inWhich == 0 || inWhich == 1) {
        mInPort = CreateMIDIInPort();
        status = mInPort == nullptr ? kStatusNilPointer
                                    : mInPort->Initialize(inClient, kPortQueueSize, kPortQueueSize,
                                                          GetMIDIDefaultInPortID());
    }
    // Skipped once the input port has failed, so that the first failure is the one reported.
    if (status == kStatusNoErr && (inWhich == 0 || inWhich == 2)) {
        mOutPort = CreateMIDIOutPort();
        status = mOutPort == nullptr ? kStatusNilPointer
                                     : mOutPort->Initialize(inClient, kPortQueueSize, kPortQueueSize,
                                                            GetMIDIDefaultOutPortID());
    }
    if (status != kStatusNoErr) {
        // With inWhich 0 the caller gets both ports or neither: an input port already open goes
        // too when the output port fails.
        ReleasePorts();
        DoErrorDebug("CMIDIInOutPortMngr::Initialize failed", status);
        return MidiAnsweredStatus(status);
    }
    return kStatusNoErr;
}

std::uint32_t CMIDIInOutPortMngr::GetMIDIDefaultInPortID()
{
    return gDefaultInDevice.load();
}

void CMIDIInOutPortMngr::SetMIDIDefaultInPortID(std::uint32_t inDevice)
{
    gDefaultInDevice.store(inDevice);
}

std::uint32_t CMIDIInOutPortMngr::GetMIDIDefaultOutPortID()
{
    return 0;
}
