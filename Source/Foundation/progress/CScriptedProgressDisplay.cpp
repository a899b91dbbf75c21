/*
 * Records each call as a log line and keeps the values a display would show, so a run can be
 * checked without a window. Fractions are converted to counts and end in the signed update, which
 * holds the whole decision: injected status first, then a requested cancel, then the normal bar
 * and remaining count. A planned stop is a countdown that turns into a cancel request.
 */
#include "CScriptedProgressDisplay.h"

#include "StatusCodes.h"

namespace {

std::string Quoted(const CXString& inText)
{
    return "\"" + inText.GetUTF8() + "\"";
}

} // namespace

OSStatus CScriptedProgressDisplay::ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval,
                                                            const CXString& inTitle, const CXString& inText,
                                                            std::uint8_t inCancelAllowed, std::uint8_t)
{
    mLog.push_back("init " + std::to_string(inTotal) + " " + Quoted(inTitle) + " " + Quoted(inText) +
                   " cancel=" + std::to_string(inCancelAllowed));
    // Initialising leaves visibility, a pending cancel, a planned stop and the call counters as
    // they were; only ProgressStart clears the cancel.
    SetCancelAllowed(inCancelAllowed);
    mInterval = inInterval;
    mTitle = inTitle.GetUTF8();
    mText = inText.GetUTF8();
    mTotal = inTotal;
    mRemaining = inTotal;
    mBarValue = 0;
    return 0;
}

OSStatus CScriptedProgressDisplay::ProgressSetNTotData(std::int32_t inTotal)
{
    mLog.push_back("total " + std::to_string(inTotal));
    mTotal = inTotal;
    return ProgressReset();
}

OSStatus CScriptedProgressDisplay::ProgressSetText(const CXString& inTitle, const CXString& inText)
{
    mLog.push_back("text " + Quoted(inTitle) + " " + Quoted(inText));
    mTitle = inTitle.GetUTF8();
    mText = inText.GetUTF8();
    return 0;
}

OSStatus CScriptedProgressDisplay::ProgressReset()
{
    mRemaining = mTotal;
    mBarValue = 0;
    return 0;
}

OSStatus CScriptedProgressDisplay::ProgressStart(std::uint8_t inShow)
{
    mLog.push_back("start " + std::to_string(inShow));
    ++mStartCount;
    ProgressReset();
    // Forgets a stop pressed before the start, but a countdown set by PressStopAfterUpdates keeps
    // running.
    mCancelRequested = false;
    if (inShow != 0)
        mVisible = true;
    return 0;
}

OSStatus CScriptedProgressDisplay::ProgressEnd()
{
    mLog.push_back("end");
    ++mEndCount;
    mVisible = false;
    return 0;
}

void CScriptedProgressDisplay::PressStopAfterUpdates(std::uint32_t inUpdates)
{
    // With 2, the next two updates answer 0 and the third sees the request. -1 means that no stop
    // is planned.
    mStopAfterUpdates = inUpdates;
    if (inUpdates == 0) {
        mCancelRequested = true;
        mStopAfterUpdates = -1;
    }
}

OSStatus CScriptedProgressDisplay::ProgressUpdate(std::int32_t inCount)
{
    mLog.push_back("update " + std::to_string(inCount));
    ++mUpdateCount;
    mLastCount = inCount;
    mVisible = true;
    // Used up by one update. It wins over a cancel and returns early, so the bar stays put and the
    // update does not count towards a planned stop.
    if (mNextUpdateStatus != 0) {
        const OSStatus status = mNextUpdateStatus;
        mNextUpdateStatus = 0;
        return status;
    }
    if (mCancelRequested && GetCancelAllowed() != 0)
        return kStatusUserCanceled;
    // With a total of 10, count 3 leaves 7 remaining and the bar at 3; count 12 is past the end
    // and shows 10 for both.
    if (inCount <= mTotal) {
        mRemaining = static_cast<std::int64_t>(mTotal) - inCount;
        mBarValue = inCount;
    } else {
        mRemaining = mTotal;
        mBarValue = mTotal;
    }
    // The stop button is pressed once the planned number of updates has been
    // answered; the next update sees it.
    if (mStopAfterUpdates > 0 && --mStopAfterUpdates == 0) {
        mCancelRequested = true;
        mStopAfterUpdates = -1;
    }
    return 0;
}

OSStatus CScriptedProgressDisplay::ProgressUpdate(float inFraction)
{
    const double count = static_cast<double>(mTotal) * static_cast<double>(inFraction);
    std::int32_t truncated = 0;
    // Converting a double outside the 32-bit range is undefined, so the ends are clamped first.
    // Not-a-number fails all three tests, the last because it differs from itself, and stays 0.
    if (count >= 2147483647.0)
        truncated = 2147483647;
    else if (count <= -2147483648.0)
        truncated = -2147483647 - 1;
    else if (count == count)
        truncated = static_cast<std::int32_t>(count);
    return ProgressUpdate(truncated);
}
