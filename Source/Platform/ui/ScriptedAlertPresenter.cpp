#include "ScriptedAlertPresenter.h"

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
        outButton = mAnswers.front();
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
    mPendingSheets.push_back(std::move(inOnButton));
    return 0;
}

bool ScriptedAlertPresenter::PressSheetButton(std::int16_t inButton)
{
    if (mPendingSheets.empty())
        return false;
    std::function<void(std::int16_t)> onButton = std::move(mPendingSheets.front());
    mPendingSheets.pop_front();
    if (onButton)
        onButton(inButton);
    return true;
}
