#pragma once
// The one application-wide timer that drives the periodic work of the user
// interface and the model on the main thread. It fires every 1/30 s on the
// main event loop; each firing goes through the application's command
// handling as command kCmdTimePollerTick (which catches every failure of the
// work done for it) and comes back as SpendTime, which tells the registered
// CTimePollReceiver objects (message kMsgTimePoll). Ticks are delivered while
// the tick counter is above 0 (TurnDoTaskOnOff); CTimePollerDoTaskDeactivator
// switches them off for a scope. A tick that arrives while a broadcast is
// under way (a receiver running a modal loop) is dropped.
//
// The single instance is made, reached and disposed by the three static
// operations. Main thread only.

#include <chrono>
#include <cstdint>

#include "CController.h"
#include "CTimePollReceiver.h"
#include "LTimerTask.h"
#include "MacEvents.h"
#include "MacTypes.h"

// Application commands of the timer: the tick (null parameter), and the
// registration of a CTimePollReceiver given as the parameter.
constexpr std::int32_t kCmdTimePollerTick = 12000;
constexpr std::int32_t kCmdRegisterTimePollReceiver = 12001;

// The tick interval: 1/30 s.
constexpr std::chrono::nanoseconds kTimePollerInterval{33'333'333};

class CTimePoller : public CController, public LTimerTask {
public:
    ~CTimePoller() override;

    // Disposes an existing instance and makes a new one, whose timer fires
    // at once and then every 1/30 s on the main event loop. Answers 0, or the
    // failure as a 16-bit status after an error alert.
    static OSStatus CreateTimePollerStaticInstance();
    static CTimePoller* GetTimePoller();
    static void DisposeTimePollerStaticInstance();

    // 0; kStatusMissingObject when there is no instance or no receiver.
    static OSStatus AddReceiverToTimePoller(CTimePollReceiver* inReceiver);
    // 0; kStatusMissingObject when there is no instance.
    static OSStatus RemoveReceiverToTimePoller(CTimePollReceiver* inReceiver);
    // Posts a tick to the application now (code running its own modal loop
    // calls it to keep the receivers served); answers the command's status.
    static OSStatus DevoteTimeToTimePollers();

    // Tells the receivers kMsgTimePoll with the event, unless a broadcast is
    // already under way.
    virtual void SpendTime(const EventRecord& inEvent);
    // The timer's firing: a tick through the application while ticks are on.
    void DoTask() override;
    // Non-zero: one more "on"; zero: one less (never below 0).
    virtual void TurnDoTaskOnOff(std::uint8_t inOn);
    virtual bool IsDoTaskON() const;

private:
    CTimePoller() = default;

    std::uint32_t mTickCounter = 0;
    std::uint8_t mInBroadcast = 0;
};
