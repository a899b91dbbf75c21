/*
 * Owns the single timer object and passes its ticks on to the receivers. A firing enters DoTask,
 * which posts a command to the application while mTickCounter is above 0; the command comes back
 * as SpendTime, which broadcasts the event. The counter starts at 0, so the timer of a new
 * instance posts nothing until TurnDoTaskOnOff is given a non-zero value. Receivers can be added
 * only while an instance exists.
 */
#include "CTimePoller.h"

#include <new>

#include "CAppError.h"
#include "CXApplication.h"
#include "LException.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

CTimePoller* gTimePoller = nullptr;

// Restores the in-broadcast flag also when a receiver throws.
class StBroadcastFlag {
public:
    explicit StBroadcastFlag(std::uint8_t& ioFlag) : mFlag(ioFlag) { mFlag = 1; }
    ~StBroadcastFlag() { mFlag = 0; }
    StBroadcastFlag(const StBroadcastFlag&) = delete;
    StBroadcastFlag& operator=(const StBroadcastFlag&) = delete;

private:
    std::uint8_t& mFlag;
};

} // namespace

CTimePoller::~CTimePoller()
{
    Remove();
}

OSStatus CTimePoller::CreateTimePollerStaticInstance()
{
    try {
        // The old instance goes first, so two timers never run side by side; when the allocation
        // below fails, no instance is left.
        DisposeTimePollerStaticInstance();
        gTimePoller = LException::ThrowIfNil(new (std::nothrow) CTimePoller);
        if (!gTimePoller->Install(std::chrono::nanoseconds::zero(), kTimePollerInterval)) {
            // No main event loop yet: the instance serves ticks posted with
            // DevoteTimeToTimePollers only.
            DoErrorDebug("CTimePoller::CreateTimePollerStaticInstance: no main event loop", 0);
        }
        return kStatusNoErr;
    } catch (const LException& inException) {
        const OSStatus status = ToShortStatus(inException.GetErrorCode());
        DoError(LStr255("CTimePoller::CreateTimePollerStaticInstance FAILED!!"), status, 0);
        return status;
    }
}

CTimePoller* CTimePoller::GetTimePoller()
{
    return gTimePoller;
}

void CTimePoller::DisposeTimePollerStaticInstance()
{
    // gTimePoller is cleared before the delete, so code reached from the destructor finds no
    // instance instead of a half-destroyed one.
    CTimePoller* poller = gTimePoller;
    gTimePoller = nullptr;
    delete poller;
}

OSStatus CTimePoller::AddReceiverToTimePoller(CTimePollReceiver* inReceiver)
{
    if (gTimePoller == nullptr || inReceiver == nullptr)
        return kStatusMissingObject;
    gTimePoller->AddReceiver(inReceiver);
    return kStatusNoErr;
}

OSStatus CTimePoller::RemoveReceiverToTimePoller(CTimePollReceiver* inReceiver)
{
    if (gTimePoller == nullptr)
        return kStatusMissingObject;
    gTimePoller->RemoveReceiver(inReceiver);
    return kStatusNoErr;
}

OSStatus CTimePoller::DevoteTimeToTimePollers()
{
    return CXApplication::ProcessCommandByApp(kCmdTimePollerTick, nullptr);
}

void CTimePoller::SpendTime(const EventRecord& inEvent)
{
    if (mInBroadcast != 0)
        return;
    StBroadcastFlag inBroadcast(mInBroadcast);
    // The message carries a non-const pointer, so the receivers get a copy and inEvent stays
    // unchanged.
    EventRecord event = inEvent;
    BroadcastMessage(kMsgTimePoll, &event);
}

void CTimePoller::DoTask()
{
    if (mTickCounter > 0)
        DevoteTimeToTimePollers();
}

void CTimePoller::TurnDoTaskOnOff(std::uint8_t inOn)
{
    // On, on, off leaves 1 and the ticks go on; an off at 0 is ignored, as the unsigned counter
    // would wrap round.
    if (inOn != 0)
        ++mTickCounter;
    else if (mTickCounter > 0)
        --mTickCounter;
}

bool CTimePoller::IsDoTaskON() const
{
    return mTickCounter > 0;
}
