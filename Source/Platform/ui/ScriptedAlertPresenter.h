#pragma once
// The alert implementation of tests and headless runs: records every alert
// that was asked for (kind, texts, buttons, modal or sheet) and answers with
// the answers a test queued, else with the default button. Sheets stay
// pending until the test presses one of their buttons. An answer naming a
// button the alert does not show is taken as its default button, as a user
// could press no other.

#include <cstddef>
#include <deque>
#include <vector>

#include "AlertPresenter.h"

class ScriptedAlertPresenter : public AlertPresenter {
public:
    struct Record {
        AlertRequest request;
        bool sheet = false;
        void* parentWindow = nullptr;
    };

    OSStatus RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton) override;
    OSStatus ShowSheet(const AlertRequest& inRequest, void* inParentWindow,
                       std::function<void(std::int16_t)> inOnButton) override;

    // The next modal alert answers this button (answers are used in order).
    void QueueAnswer(std::int16_t inButton) { mAnswers.push_back(inButton); }
    // The next alert (modal or sheet) fails with this status and is not shown.
    void FailNext(OSStatus inStatus) { mFailures.push_back(inStatus); }

    const std::vector<Record>& GetRecords() const { return mRecords; }
    const Record& GetLast() const { return mRecords.back(); }
    std::size_t GetCount() const { return mRecords.size(); }
    void ClearRecords() { mRecords.clear(); }

    std::size_t GetPendingSheetCount() const { return mPendingSheets.size(); }
    // Presses a button of the oldest pending sheet; false when none is pending.
    bool PressSheetButton(std::int16_t inButton);

private:
    std::vector<Record> mRecords;
    std::deque<std::int16_t> mAnswers;
    std::deque<OSStatus> mFailures;
    struct PendingSheet {
        AlertRequest request;
        std::function<void(std::int16_t)> onButton;
    };
    std::deque<PendingSheet> mPendingSheets;
};
