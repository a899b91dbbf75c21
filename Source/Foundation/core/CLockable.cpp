#include "CLockable.h"

// Sequentially consistent: a thread that raises the count and then checks
// another thread's "busy" mark, and a thread that marks itself busy and then
// checks this count, never both miss each other (see CController).

void CLockable::Lock()
{
    mLockCount.fetch_add(1);
}

void CLockable::Unlock()
{
    std::int32_t count = mLockCount.load();
    while (count > 0 && !mLockCount.compare_exchange_weak(count, count - 1)) {
    }
}

bool CLockable::IsLocked() const
{
    return mLockCount.load() > 0;
}

std::int32_t CLockable::GetLocksCount() const
{
    return mLockCount.load();
}
