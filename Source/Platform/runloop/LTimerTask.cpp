#include "LTimerTask.h"

LTimerTask::~LTimerTask()
{
    Remove();
}

bool LTimerTask::Install(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                         CTimerHost* inHost)
{
    Remove();
    if (inHost == nullptr)
        return false;
    mHost = inHost;
    mTimer = mHost->AddTimer(inFirstDelay, inInterval, [this] { DoTask(); });
    return true;
}

void LTimerTask::Remove()
{
    // A loop that has gone already took its timers with it.
    if (mHost != nullptr && CTimerHost::IsAlive(mHost))
        mHost->RemoveTimer(mTimer);
    mHost = nullptr;
    mTimer = 0;
}
