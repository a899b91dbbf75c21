#pragma once
// ScriptedProgressWindow: the progress dialog's window in tests and headless
// runs. It shows nothing; it keeps what a window would show (the texts of the
// controls, which are visible and active, the bar, its own visibility,
// activation and modal state) and lets a test press the stop button: the
// press waits in the event queue until the dialog pumps an event, as a real
// click would. A window may be made without some of its controls.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "ProgressWindow.h"

class ScriptedProgressWindow : public ProgressWindow {
public:
    // A window with every control of the dialog.
    ScriptedProgressWindow();
    // A window with just these controls.
    explicit ScriptedProgressWindow(std::set<std::int32_t> inControls);

    bool HasControl(std::int32_t inControlID) const override;
    void SetControlText(std::int32_t inControlID, const std::string& inText) override;
    void SetControlVisible(std::int32_t inControlID, bool inVisible) override;
    void SetControlActive(std::int32_t inControlID, bool inActive) override;
    void SetBarMaximum(std::int32_t inMaximum) override;
    void SetBarValue(std::int32_t inValue) override;

    bool IsVisible() const override { return mVisible; }
    void Show() override { mVisible = true; }
    void Hide() override { mVisible = false; }
    void BringToFront() override { ++mBringToFrontCount; }
    bool IsActive() const override { return mActive; }
    void Activate() override { mActive = true; }
    void Deactivate() override { mActive = false; }
    void Invalidate() override { ++mInvalidateCount; }
    void UpdateNow() override { ++mUpdateNowCount; }
    void FlushPortBuffer() override { ++mFlushCount; }

    void RememberActiveWindow() override { mRememberedWindow = true; }
    void ReactivateRememberedWindow() override;
    void BeginAppModal() override { mAppModal = true; }
    void EndAppModal() override { mAppModal = false; }

    void DispatchOnePendingEvent() override;

    // The user presses the stop button (the click waits for the next pump).
    void PressStop() { mPendingCommands.push_back(kStopCommand); }
    // Any other command event (a command the dialog does not take).
    void QueueCommand(std::uint32_t inCommand) { mPendingCommands.push_back(inCommand); }
    std::size_t GetPendingEventCount() const { return mPendingCommands.size(); }

    // What the window shows: the text of a control ("" when never set), and
    // whether a control is visible and active (both true until changed).
    std::string GetControlText(std::int32_t inControlID) const;
    bool IsControlVisible(std::int32_t inControlID) const;
    bool IsControlActive(std::int32_t inControlID) const;
    std::int32_t GetBarMaximum() const { return mBarMaximum; }
    std::int32_t GetBarValue() const { return mBarValue; }
    bool IsAppModal() const { return mAppModal; }
    bool HasRememberedWindow() const { return mRememberedWindow; }
    std::uint32_t GetReactivateCount() const { return mReactivateCount; }
    std::uint32_t GetInvalidateCount() const { return mInvalidateCount; }
    std::uint32_t GetUpdateNowCount() const { return mUpdateNowCount; }
    std::uint32_t GetFlushCount() const { return mFlushCount; }
    std::uint32_t GetBringToFrontCount() const { return mBringToFrontCount; }
    std::uint32_t GetDispatchCount() const { return mDispatchCount; }

private:
    std::set<std::int32_t> mControls;
    std::map<std::int32_t, std::string> mTexts;
    std::set<std::int32_t> mHiddenControls;
    std::set<std::int32_t> mInactiveControls;
    std::int32_t mBarMaximum = 0;
    std::int32_t mBarValue = 0;
    bool mVisible = false;
    bool mActive = false;
    bool mAppModal = false;
    bool mRememberedWindow = false;
    std::uint32_t mReactivateCount = 0;
    std::uint32_t mInvalidateCount = 0;
    std::uint32_t mUpdateNowCount = 0;
    std::uint32_t mFlushCount = 0;
    std::uint32_t mBringToFrontCount = 0;
    std::uint32_t mDispatchCount = 0;
    std::deque<std::uint32_t> mPendingCommands;
};
