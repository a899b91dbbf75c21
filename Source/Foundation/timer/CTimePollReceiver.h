#pragma once
// A receiver of the application timer's ticks (CTimePoller): views, generators
// and managers that do periodic work on the main thread override DoTimePoll.
// It is not registered when made; it calls
// CTimePoller::AddReceiverToTimePoller when it wants ticks and
// RemoveReceiverToTimePoller when it no longer does, and leaves the timer
// when destroyed.

#include "CReceiver.h"
#include "MacEvents.h"

// Messages of the timer: a tick (parameter: EventRecord*), and an update of
// the drawing port (parameter: EventRecord*), which the timer never sends.
constexpr std::int32_t kMsgTimePoll = 2583;
constexpr std::int32_t kMsgUpdateGrafPort = 2584;

class CTimePollReceiver : public CReceiver {
public:
    CTimePollReceiver() : CReceiver(nullptr) {}

    // kMsgTimePoll: DoTimePoll; kMsgUpdateGrafPort: DoUpdateGrafPort; other
    // messages are ignored. Always answers 0.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // The periodic work; nothing in the base.
    virtual void DoTimePoll(EventRecord* inEvent);
    // Redraws the receiver's drawing port; nothing in the base.
    virtual void DoUpdateGrafPort(EventRecord* inEvent);
};
