#pragma once
// The record transport of a recorder window: stop, record, pause and
// record-marker buttons. Pressing record while paused sends nothing (the
// pause button resumes the take); releasing it while paused records on,
// otherwise it stops. A pause reported by the recorder lights the record
// button too, without a message coming back.
// Main thread only.

#include <cstdint>

#include "CXTransportUserGUI.h"

class QWidget;

class CXAudioGeneratorRecCtrlGUI : public CXTransportUserGUI {
public:
    enum : std::int32_t { kStopID = 10102, kRecordID = 10105, kMarkerID = 10106, kPauseID = 10108 };

    CXAudioGeneratorRecCtrlGUI() = default;

    // Finds and makes the buttons below inRoot; absent ones stay null.
    virtual OSStatus FinishCreate(QWidget* inRoot);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus DoPause() override;

    CXButton* GetStopButton() const { return mStopButton; }
    CXButton* GetRecordButton() const { return mRecordButton; }
    CXButton* GetPauseButton() const { return mPauseButton; }
    CXButton* GetMarkerButton() const { return mMarkerButton; }

private:
    CXButton* mMarkerButton = nullptr;
};
