#pragma once
// Holds a built-in effect's lock around a change of what its processing call
// reads (filter coefficients, stage tables): the lock count is raised, then
// the call waits until a processing call already under way on another thread
// has left. Processing calls that start meanwhile answer 3290 and skip their
// block. Main thread only.

#include "CLockable.h"

class StEffectChange {
public:
    explicit StEffectChange(CLockable& inEffect) : mEffect(inEffect)
    {
        mEffect.Lock();
        mEffect.WaitForReadersToLeave();
    }
    ~StEffectChange() { mEffect.Unlock(); }
    StEffectChange(const StEffectChange&) = delete;
    StEffectChange& operator=(const StEffectChange&) = delete;

private:
    CLockable& mEffect;
};
