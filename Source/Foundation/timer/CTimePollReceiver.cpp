/*
 * Routes two timer messages to virtual hooks, empty here so that a subclass overrides just those
 * it needs; inParam is taken as an EventRecord pointer.
 */
#include "CTimePollReceiver.h"

OSStatus CTimePollReceiver::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kMsgTimePoll:
        DoTimePoll(static_cast<EventRecord*>(inParam));
        break;
    case kMsgUpdateGrafPort:
        DoUpdateGrafPort(static_cast<EventRecord*>(inParam));
        break;
    default:
        break;
    }
    return 0;
}

void CTimePollReceiver::DoTimePoll(EventRecord*)
{
}

void CTimePollReceiver::DoUpdateGrafPort(EventRecord*)
{
}
