/*
 * Passes each call on to the object's guard, which holds the count.
 */
#include "CLockable.h"

void CLockable::Lock()
{
    mGuard.Lock();
}

void CLockable::Unlock()
{
    mGuard.Unlock();
}

bool CLockable::IsLocked() const
{
    return mGuard.IsLocked();
}

std::int32_t CLockable::GetLocksCount() const
{
    return mGuard.GetLocksCount();
}
