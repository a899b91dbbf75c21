/*
 * Routes an operation's progress calls to a display, picked anew on each call: the user's own one
 * first, then the global one, which a stored maker may create on first use. Without a display the
 * calls answer 0, so the operation simply runs on. Display and maker are file-wide state shared by
 * all users, and the static functions keep the two exclusive: installing either one drops the
 * other.
 */
#include "CProgressBarUser.h"

#include <new>
#include <utility>

CProgressBarImp* gProgressBarImp = nullptr;

namespace {

std::function<CProgressBarImp*()> gProgressBarImpMaker;

// Keeps the low 16 bits and extends their sign: 65535 becomes -1 and 70000 becomes 4464, while a
// status already between -32768 and 32767 comes through unchanged. Only the update calls use it;
// the other calls pass the display's status on as it is.
OSStatus NarrowStatus(OSStatus inStatus)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(inStatus) & 0xFFFFu));
}

} // namespace

CProgressBarUser::~CProgressBarUser()
{
    SetOwnProgressBarImp(nullptr);
}

OSStatus CProgressBarUser::ProgressInitialize(std::int32_t inTotal, std::int32_t inInterval,
                                              const CXString& inTitleKey, const CXString& inTextKey,
                                              std::uint8_t inCancelAllowed, std::uint8_t inSecondFlag)
{
    CProgressBarImp* display = GetDisplay();
    if (display == nullptr)
        return 0;
    return display->ProgressInitializeByID(inTotal, inInterval, inTitleKey, inTextKey, inCancelAllowed,
                                           inSecondFlag);
}

OSStatus CProgressBarUser::ProgressSetText(const CXString& inTitle, const CXString& inText)
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? display->ProgressSetText(inTitle, inText) : 0;
}

OSStatus CProgressBarUser::ProgressStart(std::uint8_t inShow)
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? display->ProgressStart(inShow) : 0;
}

OSStatus CProgressBarUser::ProgressUpdate(std::int32_t inCount)
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? NarrowStatus(display->ProgressUpdate(inCount)) : 0;
}

// Converts here and not in the display, so the signed overload does the lookup and the narrowing;
// 3000000000 arrives there as -1294967296.
OSStatus CProgressBarUser::ProgressUpdate(std::uint32_t inCount)
{
    return ProgressUpdate(static_cast<std::int32_t>(inCount));
}

OSStatus CProgressBarUser::ProgressUpdate(float inFraction)
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? NarrowStatus(display->ProgressUpdate(inFraction)) : 0;
}

OSStatus CProgressBarUser::ProgressUpdateNow(std::int32_t inCount)
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? NarrowStatus(display->ProgressUpdateNow(inCount)) : 0;
}

OSStatus CProgressBarUser::ProgressEnd()
{
    CProgressBarImp* display = GetDisplay();
    return display != nullptr ? display->ProgressEnd() : 0;
}

CProgressBarImp* CProgressBarUser::GetDisplay() const
{
    if (mOwnDisplay != nullptr)
        return mOwnDisplay;
    if (gProgressBarImp == nullptr && gProgressBarImpMaker) {
        // Made once: a display that cannot be made leaves the operations
        // without one, as before any was installed.
        const auto make = std::exchange(gProgressBarImpMaker, nullptr);
        // Only a failed allocation is turned into "no display". Another exception reaches the
        // operation, and since the maker was cleared beforehand, later calls do not run it again.
        try {
            gProgressBarImp = make();
        } catch (const std::bad_alloc&) {
            gProgressBarImp = nullptr;
        }
    }
    return gProgressBarImp;
}

void CProgressBarUser::SetOwnProgressBarImp(CProgressBarImp* inDisplay)
{
    if (inDisplay == mOwnDisplay)
        return;
    // The new reference is taken and the member switched before the old display is released, so
    // whatever that release sets off already finds the new state. The same owner pointer is passed
    // to both calls, pairing each AddRef with its Release.
    if (inDisplay != nullptr)
        inDisplay->AddRef(this);
    CProgressBarImp* previous = mOwnDisplay;
    mOwnDisplay = inDisplay;
    if (previous != nullptr)
        previous->Release(this);
}

void CProgressBarUser::AssignProgressBarImp(CProgressBarImp* inDisplay)
{
    // Installing the display that is installed already must not release (and
    // so delete) it under the global.
    gProgressBarImpMaker = nullptr;
    if (inDisplay == gProgressBarImp)
        return;
    if (gProgressBarImp != nullptr && gProgressBarImp->IsReferenced())
        ReleaseProgressBarImp();
    // No AddRef here: the global keeps the reference the caller made the display with, and
    // ReleaseProgressBarImp gives that one back.
    gProgressBarImp = inDisplay;
}

void CProgressBarUser::AssignProgressBarImpMaker(std::function<CProgressBarImp*()> inMake)
{
    // Must come before the assignment, because releasing also clears the maker and would drop the
    // new one.
    ReleaseProgressBarImp();
    gProgressBarImpMaker = std::move(inMake);
}

void CProgressBarUser::ReleaseProgressBarImp()
{
    gProgressBarImpMaker = nullptr;
    // The global is cleared before the release, so code that runs while the display is deleted
    // finds no display instead of a dying one.
    CProgressBarImp* display = gProgressBarImp;
    gProgressBarImp = nullptr;
    if (display != nullptr)
        display->Release(nullptr);
}
