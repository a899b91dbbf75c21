#include "ScriptedAlertPresenter.h"

namespace {

// A user can press only the buttons the alert shows: an answer naming a
// hidden one is taken as the default button, the one a user would have had
// to press.
std::int16_t PressableAnswer(const AlertRequest& inRequest, std::int16_t inAnswer)
{
    if (inAnswer >= 1 && inAnswer <= 3 && inAnswer != inRequest.defaultButton &&
        !inRequest.buttons[inAnswer - 1].IsShown())
        return inRequest.defaultButton;
    return inAnswer;
}

} // namespace

OSStatus ScriptedAlertPresenter::RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton)
{
    if (!mFailures.empty()) {
        const OSStatus failure = mFailures.front();
        mFailures.pop_front();
        return failure;
    }
    mRecords.push_back({inRequest, false, nullptr});
    outButton = inRequest.defaultButton;
    if (!mAnswers.empty()) {
        outButton = PressableAnswer(inRequest, mAnswers.front());
        mAnswers.pop_front();
    }
    return 0;
}

OSStatus ScriptedAlertPresenter::ShowSheet(const AlertRequest& inRequest, void* inParentWindow,
                                           std::function<void(std::int16_t)> inOnButton)
{
    if (!mFailures.empty()) {
        const OSStatus failure = mFailures.front();
        mFailures.pop_front();
        return failure;
    }
    mRecords.push_back({inRequest, true, inParentWindow});
    mPendingSheets.push_back({inRequest, std::move(inOnButton)});
    return 0;
}

bool ScriptedAlertPresenter::PressSheetButton(std::int16_t inButton)
{
    if (mPendingSheets.empty())
        return false;
    PendingSheet sheet = std::move(mPendingSheets.front());
    mPendingSheets.pop_front();
    if (sheet.onButton)
        sheet.onButton(PressableAnswer(sheet.request, inButton));
    return true;
}
