/*
 * Decides whether a repeated warning appears again, using a stored mode, a nesting depth and a
 * shown flag. Entering a cycle stores the mode and, at depth 0 only, clears the flag; leaving the
 * outermost cycle clears it again. Each enter needs its own exit, or the next run counts as nested
 * and keeps the old flag.
 */
#include "CRepeatedDialogsDisplayer.h"

std::int16_t CRepeatedDialogsDisplayer::GetRepeatedDialogFlag() const
{
    return static_cast<std::int16_t>(mMode);
}

std::int16_t CRepeatedDialogsDisplayer::SetRepeatedDialogFlag(std::int16_t inMode)
{
    const std::int16_t previous = GetRepeatedDialogFlag();
    mMode = inMode;
    return previous;
}

OSStatus CRepeatedDialogsDisplayer::ShowRepeatedDialog(std::int16_t inMode)
{
    // Entering a cycle overwrites the stored mode. With a cycle already open, inMode has no
    // effect.
    const std::int16_t mode = inMode < 0 ? GetRepeatedDialogFlag() : inMode;
    if (mCycleDepth == 0)
        EnterRepeatedDialogCycle(mode);

    switch (mMode) {
    case kShowAlways: {
        const OSStatus result = ShowRepeatedDialogSelf();
        mShown = true;
        return result;
    }
    case kShowOncePerCycle:
        if (!mShown) {
            const OSStatus result = ShowRepeatedDialogSelf();
            mShown = true;
            return result;
        }
        return 0;
    default: return 0;
    }
}

OSStatus CRepeatedDialogsDisplayer::EnterRepeatedDialogCycle(std::int16_t inMode)
{
    mMode = inMode;
    if (mCycleDepth == 0)
        mShown = false;
    ++mCycleDepth;
    return 0;
}

OSStatus CRepeatedDialogsDisplayer::ExitRepeatedDialogCycle()
{
    // An extra exit stays at 0 instead of wrapping the unsigned depth.
    if (mCycleDepth > 0)
        --mCycleDepth;
    if (mCycleDepth == 0)
        mShown = false;
    return 0;
}

void CRepeatedDialogsDisplayer::ForceExitRepeatedDialogCycle()
{
    mCycleDepth = 0;
}

bool CRepeatedDialogsDisplayer::IsInRepeatedDialogCycle() const
{
    return mCycleDepth > 0;
}

bool CRepeatedDialogsDisplayer::GetDialogHasBeenShown() const
{
    return mShown;
}

OSStatus CRepeatedDialogsDisplayer::ShowRepeatedDialogSelf()
{
    return 0;
}
