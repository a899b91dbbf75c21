#pragma once
// CXProgressDLG: the application-wide progress display. A small
// application-modal window with a title, a label, the count of remaining
// steps, a progress bar and an optional hint that the operation can be
// stopped. While a long operation runs on the main thread the dialog redraws
// at most once per interval and, when the operation allows it, pumps one
// pending event per due update so that the user can press its stop button;
// the button's command marks the cancel and the next due update answers
// kStatusUserCanceled.
//
// The dialog's logic lives here, without Qt; its window is a ProgressWindow
// (the application's Qt window, ScriptedProgressWindow in tests). The
// application makes one at start-up and installs it with
// CProgressBarUser::AssignProgressBarImp. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "CProgressBarImp.h"
#include "ProgressWindow.h"
#include "Ticks.h"

class CXProgressDLG : public CProgressBarImp {
public:
    // The window the application makes the dialog from.
    static constexpr const char* kWindowName = "Progress DLG1";
    static constexpr const char* kInterfaceFile = "ApplicationDLGs";

    // Ticks of 1/60 s; the dialog reads the time only through this (the
    // program's tick clock unless a test gives its own).
    using TickSource = std::function<std::uint32_t()>;

    // Takes the window and runs FinishCreateSelf. Without a window the
    // dialog shows nothing and every operation answers 0.
    explicit CXProgressDLG(std::unique_ptr<ProgressWindow> inWindow, TickSource inTicks = &TickCount);

    // Finds the controls and initialises with total 0, interval 20, empty
    // texts and no cancel. A window without the title, label, count or bar
    // answers 'nilP'; the dialog then skips what is missing.
    OSStatus FinishCreateSelf();

    OSStatus ProgressInitializeByText(std::int32_t inTotal, std::int32_t inInterval, const CXString& inTitle,
                                      const CXString& inText, std::uint8_t inCancelAllowed,
                                      std::uint8_t inSecondFlag) override;
    // A negative total hides the count text.
    OSStatus ProgressSetNTotData(std::int32_t inTotal) override;
    OSStatus ProgressSetText(const CXString& inTitle, const CXString& inText) override;
    OSStatus ProgressReset() override;
    OSStatus ProgressStart(std::uint8_t inShow) override;
    OSStatus ProgressEnd() override;
    using CProgressBarImp::ProgressUpdate;
    // 0 to go on; kStatusUserCanceled once the stop button was pressed on a
    // dialog that allows cancelling. Updates within the interval of the last
    // redraw draw nothing and look for no cancel.
    OSStatus ProgressUpdate(std::int32_t inCount) override;
    // count = total x fraction, truncated toward zero.
    OSStatus ProgressUpdate(float inFraction) override;
    // Shows, redraws and looks for a stop whatever the time since the last
    // redraw.
    OSStatus ProgressUpdateNow(std::int32_t inCount) override;

    // Activates the cancel hint for 1, deactivates it for 0, and stores the flag.
    OSStatus ShowHideAbortText(std::uint8_t inCancelAllowed);
    // Pumps at most one pending event; kStatusUserCanceled when a cancel was requested.
    OSStatus UserCancel();
    // The last redraw becomes now.
    void ResetTimer();

    // The window's commands: the stop button sets the cancel request.
    bool HandleCommand(std::uint32_t inCommand);

    // Shows the dialog application-modal, remembering the active window.
    void Show();
    // Ends the modal state, hides the dialog and activates the remembered window.
    void Hide();

    std::int32_t GetTotal() const { return mTotal; }
    std::uint32_t GetInterval() const { return mInterval; }
    bool IsCancelRequested() const { return mCancelRequested; }
    ProgressWindow& GetWindow() const { return *mWindow; }

protected:
    // Hides the dialog when it is visible.
    ~CXProgressDLG() override;

private:
    static constexpr std::uint32_t kDefaultIntervalTicks = 20;

    void SetText(std::int32_t inControlID, const std::string& inText);
    void SetCountText(std::int64_t inRemaining);
    OSStatus Redraw(std::int32_t inCount, std::uint32_t inNow);

    std::unique_ptr<ProgressWindow> mWindow;
    TickSource mTicks;
    std::uint32_t mLastRedraw = 0;
    std::uint32_t mInterval = kDefaultIntervalTicks;
    std::int32_t mTotal = 0;
    bool mCancelRequested = false;
};
