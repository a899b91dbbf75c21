#pragma once
// The application object of tests and headless runs: it carries the
// application timer's commands (the tick and the registration of a timer
// receiver) and creates and disposes the timer as the application does at
// start-up and quit. It takes no other command.

#include "CXApplication.h"

class CHeadlessApplication : public CXApplication {
public:
    // Makes the timer, starts its broadcasts and switches its ticks on. The
    // timer fires on the main event loop (CTimerHost::GetMainTimerHost) when
    // one is installed. Answers the timer's creation status.
    OSStatus InitApplication();
    // Stops the timer's broadcasts and disposes it.
    void Uninitialize();

    // kCmdTimePollerTick: a null event to CTimePoller::SpendTime;
    // kCmdRegisterTimePollReceiver: registers the CTimePollReceiver given
    // (a null parameter is ignored). Both are taken; others are not.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
};
