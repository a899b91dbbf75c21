/*
 * Drives the progress window from the operation's own loop. An update that is due passes through
 * Redraw, which shows and activates the window, pumps one event when cancelling is allowed, and
 * then draws the count and bar. A press of stop travels from that pumped event through
 * HandleCommand into the cancel flag, which UserCancel reads straight afterwards. The flag stays
 * set until the next ProgressStart, so later due updates keep answering the cancel. Initialising,
 * resetting and starting all restart the interval, which holds back the first drawn update.
 */
#include "CXProgressDLG.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "CAppError.h"
#include "LException.h"
#include "StatusCodes.h"

CXProgressDLG::CXProgressDLG(std::unique_ptr<ProgressWindow> inWindow, TickSource inTicks)
    : mWindow(std::move(inWindow)), mTicks(std::move(inTicks))
{
    // An empty function would throw when called, so the program's clock stands in for it; this
    // must precede the first reading below.
    if (!mTicks)
        mTicks = &TickCount;
    mLastRedraw = mTicks();
    if (mWindow)
        mWindow->SetCommandHandler([this](std::uint32_t inCommand) { return HandleCommand(inCommand); });
    // The status is not looked at: a dialog whose window lacks controls still exists and works
    // with what is there.
    FinishCreateSelf();
}

CXProgressDLG::~CXProgressDLG()
{
    // A visible window is hidden first, which ends its modal state and reactivates the remembered
    // window. The handler captures this object, so it is removed before the window member is
    // destroyed.
    if (mWindow) {
        if (mWindow->IsVisible())
            Hide();
        mWindow->SetCommandHandler(nullptr);
    }
}

OSStatus CXProgressDLG::FinishCreateSelf()
{
    try {
        LException::ThrowIfNil(mWindow.get());
        for (const std::int32_t control : {ProgressWindow::kTitleTextID, ProgressWindow::kLabelTextID,
                                           ProgressWindow::kCountTextID, ProgressWindow::kProgressBarID}) {
            // A missing control skips the initialisation below, so the defaults of the members
            // stand: total 0, interval 20, no cancel.
            if (!mWindow->HasControl(control))
                LException::Throw(kErrNilPointer);
        }
        LException::ThrowIfError(ProgressInitializeByText(0, static_cast<std::int32_t>(kDefaultIntervalTicks), CXString(),
                                                          CXString(), 0, 1));
    } catch (const LException& inException) {
        DoErrorDebug("ERROR into CXProgressDLG::FinishCreateSelf", inException.GetErrorCode());
        return inException.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitle,
                                                 const CXString& inText, std::uint8_t inCancelAllowed,
                                                 std::uint8_t /*inSecondFlag*/)
{
    SetCancelAllowed(inCancelAllowed);
    // A negative interval becomes a very large unsigned one, which in practice leaves only
    // ProgressUpdateNow drawing.
    mInterval = static_cast<std::uint32_t>(inInterval);
    ShowHideAbortText(inCancelAllowed);
    ProgressSetText(inTitle, inText);
    ProgressSetNTotData(inTotal);
    ProgressReset();
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressSetNTotData(std::int32_t inTotal)
{
    if (mWindow && mWindow->HasControl(ProgressWindow::kCountTextID))
        mWindow->SetControlVisible(ProgressWindow::kCountTextID, inTotal >= 0);
    mTotal = inTotal;
    if (mWindow)
        mWindow->SetBarMaximum(inTotal);
    return ProgressReset();
}

OSStatus CXProgressDLG::ProgressSetText(const CXString& inTitle, const CXString& inText)
{
    SetText(ProgressWindow::kTitleTextID, inTitle.GetUTF8());
    SetText(ProgressWindow::kLabelTextID, inText.GetUTF8());
    if (mWindow)
        mWindow->UpdateNow();
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressReset()
{
    ResetTimer();
    if (mWindow)
        mWindow->SetBarValue(0);
    // Nothing is done yet, so the whole total counts as remaining.
    SetCountText(mTotal);
    if (mWindow)
        mWindow->UpdateNow();
    return kStatusNoErr;
}

void CXProgressDLG::ResetTimer() { mLastRedraw = mTicks(); }

OSStatus CXProgressDLG::ShowHideAbortText(std::uint8_t inCancelAllowed)
{
    if (mWindow && mWindow->HasControl(ProgressWindow::kCancelHintID))
        mWindow->SetControlActive(ProgressWindow::kCancelHintID, inCancelAllowed != 0);
    SetCancelAllowed(inCancelAllowed);
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressStart(std::uint8_t inShow)
{
    // Restarts the interval as well: with inShow 0 the window stays hidden until an update comes
    // more than one interval after this point.
    ProgressReset();
    mCancelRequested = false;
    if (inShow != 0 && mWindow) {
        if (!mWindow->IsVisible())
            Show();
        mWindow->BringToFront();
        if (!mWindow->IsActive())
            mWindow->Activate();
        mWindow->UpdateNow();
        mWindow->FlushPortBuffer();
    }
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressEnd()
{
    if (!mWindow)
        return kStatusNoErr;
    if (mWindow->IsActive())
        mWindow->Deactivate();
    if (mWindow->IsVisible())
        Hide();
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressUpdate(std::int32_t inCount)
{
    const std::uint32_t now = mTicks();
    // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 20 is 26
    // ticks. The interval itself is not yet due: with 20, an update after 20 ticks is skipped and
    // one after 21 is drawn.
    if (now - mLastRedraw <= mInterval || !mWindow)
        return kStatusNoErr;
    return Redraw(inCount, now);
}

OSStatus CXProgressDLG::ProgressUpdateNow(std::int32_t inCount)
{
    return mWindow ? Redraw(inCount, mTicks()) : kStatusNoErr;
}

// Needs a window; both callers check for it. The tick is handed in so that the time tested for
// being due is also the one stored as the last redraw.
OSStatus CXProgressDLG::Redraw(std::int32_t inCount, std::uint32_t inNow)
{
    if (!mWindow->IsVisible())
        Show();
    mWindow->BringToFront();
    if (!mWindow->IsActive())
        mWindow->Activate();

    // Comes after showing and activating, so the stop button is there to be pressed. A cancel
    // returns before the drawing and before the redraw time is stored, so the next update is still
    // due and answers the cancel again.
    if (GetCancelAllowed() != 0) {
        if (const OSStatus status = UserCancel(); status != kStatusNoErr)
            return status;
    }

    mWindow->Invalidate();
    // A negative count (an unsigned count beyond the signed range) counts as
    // no step done; the difference is taken in 64 bits.
    const std::int64_t done = inCount < 0 ? 0 : inCount;
    // With a total of 10, count 4 shows 6 remaining and the bar at 4, while count 15 shows 10 for
    // both. A negative total always takes the second branch, where the count text is hidden
    // anyway.
    if (done <= mTotal) {
        SetCountText(static_cast<std::int64_t>(mTotal) - done);
        mWindow->SetBarValue(static_cast<std::int32_t>(done));
    } else {
        SetCountText(mTotal);
        mWindow->SetBarValue(mTotal);
    }

    mLastRedraw = inNow;
    mWindow->FlushPortBuffer();
    return kStatusNoErr;
}

OSStatus CXProgressDLG::ProgressUpdate(float inFraction)
{
    const double count = std::trunc(static_cast<double>(mTotal) * static_cast<double>(inFraction));
    std::int32_t signedCount = 0;
    // The limits are tested before the cast because converting an out-of-range double is
    // undefined; not-a-number leaves the count at 0. A total of 7 and a fraction of 0.5 give 3.
    if (count >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        signedCount = std::numeric_limits<std::int32_t>::max();
    else if (count <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        signedCount = std::numeric_limits<std::int32_t>::min();
    else if (!std::isnan(count))
        signedCount = static_cast<std::int32_t>(count);
    return ProgressUpdate(signedCount);
}

OSStatus CXProgressDLG::UserCancel()
{
    // The event is dispatched before the flag is read, so a press handled by this very event
    // already stops the operation.
    if (mWindow)
        mWindow->DispatchOnePendingEvent();
    return mCancelRequested ? kStatusUserCanceled : kStatusNoErr;
}

bool CXProgressDLG::HandleCommand(std::uint32_t inCommand)
{
    // Answering false tells the window that the command was not handled here.
    if (inCommand != ProgressWindow::kStopCommand)
        return false;
    mCancelRequested = true;
    return true;
}

void CXProgressDLG::Show()
{
    if (!mWindow)
        return;
    // Must precede Show, or the dialog itself could be the window remembered as active.
    mWindow->RememberActiveWindow();
    mWindow->Show();
    mWindow->BeginAppModal();
}

void CXProgressDLG::Hide()
{
    if (!mWindow)
        return;
    // Undoes Show in reverse: the modal state ends before the remembered window is activated
    // again.
    mWindow->EndAppModal();
    mWindow->Hide();
    mWindow->ReactivateRememberedWindow();
}

void CXProgressDLG::SetText(std::int32_t inControlID, const std::string& inText)
{
    if (mWindow && mWindow->HasControl(inControlID))
        mWindow->SetControlText(inControlID, inText);
}

void CXProgressDLG::SetCountText(std::int64_t inRemaining) { SetText(ProgressWindow::kCountTextID, std::to_string(inRemaining)); }
