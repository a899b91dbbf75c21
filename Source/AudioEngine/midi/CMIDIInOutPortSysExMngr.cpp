/*
 * Holds the one shared pair of ports for sampler transfers and moves them to the sampler devices
 * once the base has opened them. Creating makes only the object, so Initialize must follow before
 * a port exists. The default devices are stored apart from the instance: they outlive its
 * replacement and take effect at the next Initialize.
 */
#include "CMIDIInOutPortSysExMngr.h"

#include <atomic>
#include <new>

#include "CAppError.h"
#include "CMIDIInPort.h"
#include "CMIDIOutPort.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

CMIDIInOutPortSysExMngr* gInstance = nullptr;
std::atomic<std::uint32_t> gSysExInDevice{0};
std::atomic<std::uint32_t> gSysExOutDevice{0};

} // namespace

OSStatus CMIDIInOutPortSysExMngr::Initialize(CMIDIClient* inClient, std::int16_t inWhich)
{
    const OSStatus status = CMIDIInOutPortMngr::Initialize(inClient, inWhich);
    if (status != kStatusNoErr) {
        DoErrorDebug("CMIDIInOutPortSysExMngr::Initialize failed", status);
        return status;
    }
    if (mInPort != nullptr) {
        std::int32_t device = static_cast<std::int32_t>(GetMIDIDefaultSysExInPortID());
        // The base opened the port on the ordinary default device, and this replaces that choice.
        // The command reads its value through a pointer to a 32-bit integer, hence the local
        // variable.
        mInPort->DoCommand(kMIDIPortCmdSelectDevice, &device);
    }
    if (mOutPort != nullptr) {
        std::int32_t device = static_cast<std::int32_t>(GetMIDIDefaultSysExOutPortID());
        mOutPort->DoCommand(kMIDIPortCmdSelectDevice, &device);
    }
    return kStatusNoErr;
}

OSStatus CMIDIInOutPortSysExMngr::CreateMIDIInOutPortSysExMngr()
{
    // The old instance goes first and releases its ports, so a failed allocation leaves no
    // instance at all.
    DisposeMIDIInOutPortSysExMngr();
    gInstance = new (std::nothrow) CMIDIInOutPortSysExMngr;
    if (gInstance == nullptr) {
        DoError(LStr255("CMIDIInOutPortSysExMngr::CreateMIDIInOutPortSysExMngr FAILED!!"), kStatusNilPointer);
        return kStatusNilPointer;
    }
    return kStatusNoErr;
}

CMIDIInOutPortSysExMngr* CMIDIInOutPortSysExMngr::GetMIDIInOutPortSysExMngr()
{
    return gInstance;
}

void CMIDIInOutPortSysExMngr::DisposeMIDIInOutPortSysExMngr()
{
    delete gInstance;
    gInstance = nullptr;
}

std::uint32_t CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExInPortID()
{
    return gSysExInDevice.load();
}

void CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExInPortID(std::uint32_t inDevice)
{
    gSysExInDevice.store(inDevice);
}

std::uint32_t CMIDIInOutPortSysExMngr::GetMIDIDefaultSysExOutPortID()
{
    return gSysExOutDevice.load();
}

void CMIDIInOutPortSysExMngr::SetMIDIDefaultSysExOutPortID(std::uint32_t inDevice)
{
    gSysExOutDevice.store(inDevice);
}
