#pragma once
// CScriptedProgressDisplay: the progress display of tests and headless runs.
// It shows nothing; it records what a display would show (title, label,
// total, count, bar, visibility and every call in order) and lets a test press
// the stop button, at once or after a number of updates. As on the
// application's dialog, a pressed stop makes the next update answer
// kStatusUserCanceled only while cancelling is allowed, and ProgressStart
// clears it. It keeps no timer: every update is due.

#include <cstdint>
#include <string>
#include <vector>

#include "CProgressBarImp.h"

class CScriptedProgressDisplay : public CProgressBarImp {
public:
    CScriptedProgressDisplay() = default;

    OSStatus ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitle,
                                      const CXString& inText, std::uint8_t inCancelAllowed,
                                      std::uint8_t inSecondFlag) override;
    OSStatus ProgressSetNTotData(std::int32_t inTotal) override;
    OSStatus ProgressSetText(const CXString& inTitle, const CXString& inText) override;
    OSStatus ProgressReset() override;
    OSStatus ProgressStart(std::uint8_t inShow) override;
    OSStatus ProgressEnd() override;
    using CProgressBarImp::ProgressUpdate;
    OSStatus ProgressUpdate(std::int32_t inCount) override;
    OSStatus ProgressUpdate(float inFraction) override;

    // The user presses stop now.
    void PressStop() { mCancelRequested = true; }
    // The user presses stop once inUpdates more updates have been answered
    // (0: before the next one).
    void PressStopAfterUpdates(std::uint32_t inUpdates);
    // The next update answers this status instead (a display failure).
    void FailNextUpdate(OSStatus inStatus) { mNextUpdateStatus = inStatus; }

    // What a display would show now.
    const std::string& GetTitle() const { return mTitle; }
    const std::string& GetText() const { return mText; }
    std::int32_t GetTotal() const { return mTotal; }
    std::int32_t GetInterval() const { return mInterval; }
    bool IsCountShown() const { return mTotal >= 0; }
    // The remaining steps as the count text shows them.
    std::int64_t GetRemaining() const { return mRemaining; }
    std::int32_t GetBarValue() const { return mBarValue; }
    bool IsVisible() const { return mVisible; }
    bool IsCancelRequested() const { return mCancelRequested; }

    // Counts and the last values passed.
    std::uint32_t GetUpdateCount() const { return mUpdateCount; }
    std::int32_t GetLastCount() const { return mLastCount; }
    std::uint32_t GetStartCount() const { return mStartCount; }
    std::uint32_t GetEndCount() const { return mEndCount; }
    // Every call in order, e.g. "init 10 \"Title\" \"Label\" cancel=1",
    // "start 0", "update 3" (a fraction is logged as its count),
    // "text \"T\" \"L\"", "end".
    const std::vector<std::string>& GetLog() const { return mLog; }

protected:
    ~CScriptedProgressDisplay() override = default;

private:
    std::string mTitle;
    std::string mText;
    std::int32_t mTotal = 0;
    std::int32_t mInterval = 0;
    std::int64_t mRemaining = 0;
    std::int32_t mBarValue = 0;
    bool mVisible = false;
    bool mCancelRequested = false;
    std::int64_t mStopAfterUpdates = -1;
    OSStatus mNextUpdateStatus = 0;
    std::uint32_t mUpdateCount = 0;
    std::int32_t mLastCount = 0;
    std::uint32_t mStartCount = 0;
    std::uint32_t mEndCount = 0;
    std::vector<std::string> mLog;
};
