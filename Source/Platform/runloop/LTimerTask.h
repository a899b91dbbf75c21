#pragma once
// The class library's event-loop timer task: periodic work installed on the
// main event loop (CTimerHost::GetMainTimerHost). The loop calls DoTask on its
// thread at every firing. Removing the task, or destroying it, stops the
// firings.

#include <chrono>

#include "CTimerHost.h"

class LTimerTask {
public:
    LTimerTask() = default;
    LTimerTask(const LTimerTask&) = delete;
    LTimerTask& operator=(const LTimerTask&) = delete;
    virtual ~LTimerTask();

    virtual void SetUserData(void* inUserData) { mUserData = inUserData; }
    virtual void* GetUserData() const { return mUserData; }

    // The periodic work.
    virtual void DoTask() = 0;

    // Installs the task on inHost (a task already installed moves): first
    // firing after inFirstDelay, then every inInterval. False when there is no
    // host.
    bool Install(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                 CTimerHost* inHost = CTimerHost::GetMainTimerHost());
    void Remove();
    bool IsInstalled() const { return mHost != nullptr; }

private:
    void* mUserData = nullptr;
    CTimerHost* mHost = nullptr;
    CTimerHost::TimerID mTimer = 0;
};
