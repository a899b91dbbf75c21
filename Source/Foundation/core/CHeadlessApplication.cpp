/*
 * Brings up, ticks and takes down the shared CTimePoller instance. Ticks reach it only after
 * InitApplication has succeeded, because ObeyCommand looks the instance up for each tick and hands
 * it a null event.
 */
#include "CHeadlessApplication.h"

#include "CTimePoller.h"
#include "MacEvents.h"
#include "StatusCodes.h"

OSStatus CHeadlessApplication::InitApplication()
{
    const OSStatus status = CTimePoller::CreateTimePollerStaticInstance();
    if (status != kStatusNoErr)
        return status;
    CTimePoller* poller = CTimePoller::GetTimePoller();
    poller->StartBroadcasting();
    poller->TurnDoTaskOnOff(1);
    return kStatusNoErr;
}

void CHeadlessApplication::Uninitialize()
{
    if (CTimePoller* poller = CTimePoller::GetTimePoller())
        poller->StopBroadcasting();
    CTimePoller::DisposeTimePollerStaticInstance();
}

bool CHeadlessApplication::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case kCmdTimePollerTick: {
        EventRecord event;
        event.what = kNullEvent;
        event.message = static_cast<std::uint32_t>(kCmdTimePollerTick);
        if (CTimePoller* poller = CTimePoller::GetTimePoller())
            poller->SpendTime(event);
        // Taken even when there is no timer, so a late tick is not answered as an unknown command.
        return true;
    }
    case kCmdRegisterTimePollReceiver:
        // The cast adjusts no address, so the caller must pass a pointer that was a
        // CTimePollReceiver* when it became void*.
        if (ioParam != nullptr)
            CTimePoller::AddReceiverToTimePoller(static_cast<CTimePollReceiver*>(ioParam));
        return true;
    default:
        return false;
    }
}
