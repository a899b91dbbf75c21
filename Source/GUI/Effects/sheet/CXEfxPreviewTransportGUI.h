#pragma once
// The preview transport of the off-line effect sheet: play, stop and cycle
// buttons ('tBtn' 10105, 'cBtn' 10104, 'tBtn' 10111) driving the previewer.

#include "CXTransportUserGUI.h"

class QWidget;

class CXEfxPreviewTransportGUI : public CXTransportUserGUI {
public:
    // Finds the buttons below inRoot ('nilP' for none; missing ones are skipped).
    OSStatus FinishCreate(QWidget* inRoot);
    CXButton* GetPlayButton() const { return mPlayButton; }
    CXButton* GetStopButton() const { return mStopButton; }
    CXButton* GetCycleButton() const { return mCycleButton; }
};
