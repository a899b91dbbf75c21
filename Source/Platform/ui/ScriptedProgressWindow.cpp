/*
 * Keeps the state a progress window would show in sets, a map, flags and counters, and passes
 * queued commands to the dialog one per pump.
 */
#include "ScriptedProgressWindow.h"

#include <utility>

ScriptedProgressWindow::ScriptedProgressWindow()
    : ScriptedProgressWindow({kTitleTextID, kLabelTextID, kCountTextID, kProgressBarID, kCancelHintID})
{
}

ScriptedProgressWindow::ScriptedProgressWindow(std::set<std::int32_t> inControls) : mControls(std::move(inControls)) {}

bool ScriptedProgressWindow::HasControl(std::int32_t inControlID) const { return mControls.contains(inControlID); }

// Text for a control the window was made without is dropped, so GetControlText answers "" for it.
void ScriptedProgressWindow::SetControlText(std::int32_t inControlID, const std::string& inText)
{
    if (HasControl(inControlID))
        mTexts[inControlID] = inText;
}

void ScriptedProgressWindow::SetControlVisible(std::int32_t inControlID, bool inVisible)
{
    // Only the exceptions are stored: a control absent from the hidden set counts as visible, and
    // the inactive set works the same way.
    if (inVisible)
        mHiddenControls.erase(inControlID);
    else
        mHiddenControls.insert(inControlID);
}

void ScriptedProgressWindow::SetControlActive(std::int32_t inControlID, bool inActive)
{
    if (inActive)
        mInactiveControls.erase(inControlID);
    else
        mInactiveControls.insert(inControlID);
}

void ScriptedProgressWindow::SetBarMaximum(std::int32_t inMaximum)
{
    if (HasControl(kProgressBarID))
        mBarMaximum = inMaximum;
}

void ScriptedProgressWindow::SetBarValue(std::int32_t inValue)
{
    if (HasControl(kProgressBarID))
        mBarValue = inValue;
}

void ScriptedProgressWindow::ReactivateRememberedWindow()
{
    // Clearing the flag makes a second call count nothing until a window is remembered again.
    if (mRememberedWindow)
        ++mReactivateCount;
    mRememberedWindow = false;
}

void ScriptedProgressWindow::DispatchOnePendingEvent()
{
    // Pumps are counted even when no event waits.
    ++mDispatchCount;
    if (mPendingCommands.empty())
        return;
    const std::uint32_t command = mPendingCommands.front();
    // The command is removed before it is sent, so a handler that pumps again gets the next one.
    // One that nobody takes is dropped.
    mPendingCommands.pop_front();
    SendCommand(command);
}

std::string ScriptedProgressWindow::GetControlText(std::int32_t inControlID) const
{
    const auto found = mTexts.find(inControlID);
    return found == mTexts.end() ? std::string() : found->second;
}

bool ScriptedProgressWindow::IsControlVisible(std::int32_t inControlID) const
{
    return !mHiddenControls.contains(inControlID);
}

bool ScriptedProgressWindow::IsControlActive(std::int32_t inControlID) const
{
    return !mInactiveControls.contains(inControlID);
}
