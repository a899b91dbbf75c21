#pragma once
// Support of the sheet and small dialog tests: an owner that records the
// commands and copies of their records, a parent window, the scripted
// alerts, a modal runner that lets the test act on the dialog before it ends,
// and the remembered choices reset for each test.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

#include "AlertPresenter.h"
#include "CCommandHandler.h"
#include "CXDialogWindow.h"
#include "CXSheetChoices.h"
#include "ModalRunner.h"
#include "ScriptedAlertPresenter.h"

namespace sheets {

class RecordingOwner : public CCommandHandler {
public:
    struct Told {
        std::int32_t command;
        std::vector<std::uint8_t> bytes; // a copy of the record's first bytes
    };
    explicit RecordingOwner(std::size_t inRecordSize = 0) : mRecordSize(inRecordSize) {}
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        Told told{inCommand, {}};
        if (ioParam != nullptr && mRecordSize > 0) {
            told.bytes.resize(mRecordSize);
            std::memcpy(told.bytes.data(), ioParam, mRecordSize);
        }
        told_.push_back(std::move(told));
        return true;
    }
    // The record of the last command as T.
    template <class T> T Last() const
    {
        T value{};
        if (!told_.empty() && told_.back().bytes.size() >= sizeof(T))
            std::memcpy(static_cast<void*>(&value), told_.back().bytes.data(), sizeof(T));
        return value;
    }
    std::vector<Told> told_;
    std::size_t mRecordSize;
};

// Runs a test's action on the dialog window, then answers its result.
class ActingModalRunner : public ModalRunner {
public:
    std::function<void(CXDialogWindow&)> mAct;
    int mRuns = 0;
    ActingModalRunner() { ModalRunner::Set(this); }
    ~ActingModalRunner() override { ModalRunner::Set(nullptr); }
    ActingModalRunner(const ActingModalRunner&) = delete;
    ActingModalRunner& operator=(const ActingModalRunner&) = delete;
    int RunAppModal(QDialog& ioDialog) override
    {
        ++mRuns;
        for (QWidget* child : ioDialog.findChildren<QWidget*>())
            if (auto* window = dynamic_cast<CXDialogWindow*>(child); window != nullptr && mAct) {
                mAct(*window);
                break;
            }
        return ioDialog.result();
    }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CXSheetChoices::Reset();
        mPreviousAlerts = AlertPresenter::SetCurrent(&mAlerts);
        mParent.resize(640, 480);
        mParent.show();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AlertPresenter::SetCurrent(mPreviousAlerts);
        CXSheetChoices::Reset();
    }
    // The owner of the test's sheets (it outlives them), cleared, keeping
    // records of inRecordSize bytes.
    RecordingOwner& Owner(std::size_t inRecordSize)
    {
        mOwner.told_.clear();
        mOwner.mRecordSize = inRecordSize;
        return mOwner;
    }
    RecordingOwner mOwner;
    // Destroys the closed sheets (before their owner goes).
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QWidget mParent;
    ScriptedAlertPresenter mAlerts;
    AlertPresenter* mPreviousAlerts = nullptr;
};

} // namespace sheets
