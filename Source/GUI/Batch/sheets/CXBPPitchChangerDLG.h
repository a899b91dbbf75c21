#pragma once
// The pitch change sheet of the batch window: a ratio slider over -48 to
// +12 semitones and a semitone field, kept together. OK sends command 180
// with the ratio as a float; Cancel sends nothing.

#include "CXSheetDLG.h"

class QDoubleSpinBox;
class QLabel;
class QSlider;

class CXBPPitchChangerDLG : public CXSheetDLG {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";
    static constexpr int kTravel = 1000;

    static CXBPPitchChangerDLG* ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, double inRatio);
    CXBPPitchChangerDLG(QWidget* inParentWindow, CCommandHandler* inOwner, double inRatio);
    OSStatus DoCollectDLGValues() override;
    float GetRatio() const { return mRatio; }
    QDoubleSpinBox* GetSemitones() const { return mSemitones; }
    QLabel* GetRatioText() const { return mText; }

private:
    void SetRatio(double inRatio, bool inFromSlider);

    float mRatio;
    QSlider* mSlider = nullptr;
    QLabel* mText = nullptr;
    QDoubleSpinBox* mSemitones = nullptr;
    bool mSyncing = false;
};
