/*
 * Runs callbacks on Qt's event loop. A timer starts as a single shot for its first delay and, when
 * its interval is above 0, turns into a repeating one at the first timeout. The map ties each
 * returned ID to its QTimer until RemoveTimer or the destructor drops it.
 */
#include "QtTimerHost.h"

#include <QTimer>

namespace {
// Rounds to the nearest millisecond, with negative spans taken as 0: 33.4 ms gives 33.
int Milliseconds(std::chrono::nanoseconds inSpan)
{
    return static_cast<int>(std::max<std::int64_t>(0, std::chrono::round<std::chrono::milliseconds>(inSpan).count()));
}
} // namespace

QtTimerHost::QtTimerHost() = default;

QtTimerHost::~QtTimerHost()
{
    for (auto& [id, timer] : mTimers)
        delete timer;
}

CTimerHost::TimerID QtTimerHost::AddTimer(std::chrono::nanoseconds inFirstDelay, std::chrono::nanoseconds inInterval,
                                          Callback inCallback)
{
    const TimerID id = mNextID++;
    auto* timer = new QTimer(&mContext);
    timer->setTimerType(Qt::PreciseTimer);
    const int interval = Milliseconds(inInterval);
    auto callback = std::make_shared<Callback>(std::move(inCallback));
    timer->setSingleShot(true);
    timer->setInterval(Milliseconds(inFirstDelay));
    QObject::connect(timer, &QTimer::timeout, &mContext, [this, id, timer, interval, callback] {
        if (interval > 0 && timer->isSingleShot()) {
            timer->setSingleShot(false);
            timer->start(interval);
        }
        (*callback)();
        if (interval == 0)
            RemoveTimer(id);
    });
    mTimers[id] = timer;
    timer->start();
    return id;
}

void QtTimerHost::RemoveTimer(TimerID inTimer)
{
    const auto found = mTimers.find(inTimer);
    if (found == mTimers.end())
        return;
    QTimer* timer = found->second;
    mTimers.erase(found);
    timer->stop();
    // A callback may remove its own timer, so the QTimer must outlive the timeout signal it is
    // still delivering.
    timer->deleteLater();
}
