#pragma once
// The main thread's timer host on Qt's event loop: each timer is a precise
// QTimer (the application tick of 33 ms among them). Installed as the main
// timer host by the application.

#include <map>
#include <memory>

#include <QObject>

#include "CTimerHost.h"

class QTimer;

class QtTimerHost : public CTimerHost {
public:
    QtTimerHost();
    ~QtTimerHost() override;

    TimerID AddTimer(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                     Callback inCallback) override;
    void RemoveTimer(TimerID inTimer) override;

private:
    QObject mContext;
    std::map<TimerID, QTimer*> mTimers;
    TimerID mNextID = 1;
};
