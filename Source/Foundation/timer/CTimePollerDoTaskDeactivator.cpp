/*
 * Takes one "on" from the timer's counter at construction and gives it back at destruction,
 * provided there was one to take.
 */
#include "CTimePollerDoTaskDeactivator.h"

#include "CTimePoller.h"

CTimePollerDoTaskDeactivator::CTimePollerDoTaskDeactivator()
{
    if (CTimePoller* poller = CTimePoller::GetTimePoller()) {
        mWasOn = poller->IsDoTaskON();
        poller->TurnDoTaskOnOff(0);
    }
}

CTimePollerDoTaskDeactivator::~CTimePollerDoTaskDeactivator()
{
    // Fetched again, as the instance may have been disposed during the scope.
    CTimePoller* poller = CTimePoller::GetTimePoller();
    if (mWasOn && poller != nullptr)
        poller->TurnDoTaskOnOff(1);
}
