#pragma once
// CXBatchProcessorCntrlGUI: the control panel of the batch window, bound to
// the batch processor. It switches the functions on and off, opens the
// settings sheets, shows the output parameters, the add-extension switch and
// the destination folder, removes and clears items, starts runs and shows
// the run's status and progress. Every change goes to the model as a
// command; the panel redraws from the messages the model sends back.
// Controls are found by their IDs in the window's interface file; a missing
// control is left out.

#include <array>
#include <cstdint>

#include <QObject>

#include "CCommandHandler.h"
#include "CManagerGUI.h"

class CBatchProcessor;
class QAbstractButton;
class QLabel;
class QProgressBar;
class QWidget;

class CXBatchProcessorCntrlGUI : public QObject, public CManagerGUI, public CCommandHandler {
public:
    // inWindow: the batch window, whose controls the panel finds and on
    // which the sheets open.
    explicit CXBatchProcessorCntrlGUI(QWidget* inWindow);
    ~CXBatchProcessorCntrlGUI() override;

    // The sheets' results (177 to 180) go to the model.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // A control's message: its ID, with the new value for toggles.
    void ControlMessage(std::int32_t inID, std::int32_t inValue);

    void UpdateOutFileSettings();
    void UpdateFuncSettings();
    void UpdateDestFolder();

    // The last sheet opened (for the tests), or null.
    QWidget* GetLastSheet() const { return mLastSheet; }

protected:
    OSStatus SetManagerSelf() override;

private:
    CBatchProcessor* Model() const;
    void RemoveOrClear(bool inClear);
    QWidget* Find(OSType inSignature, std::int32_t inID) const;
    // Opens the settings sheet of a control (pitch, fades, normalise, output).
    void OpenSheet(std::int32_t inID);

    QWidget* mWindow;
    std::array<QAbstractButton*, 7> mToggles{};
    std::array<QLabel*, 5> mOutTexts{};
    QAbstractButton* mExtension = nullptr;
    QLabel* mFolder = nullptr;
    QLabel* mStatus = nullptr;
    QProgressBar* mProgress = nullptr;
    QWidget* mLastSheet = nullptr;
};
