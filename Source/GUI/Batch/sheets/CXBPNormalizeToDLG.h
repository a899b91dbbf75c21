#pragma once
// The normalise-to sheet of the batch window: a level slider over -96 to
// +6 dB and a number field beside it that shows the level and takes a typed
// one ("-INF" at the minimum, which sends -96). OK sends command 177 with
// the level as a float; Cancel sends nothing.

#include "CXSheetDLG.h"

class QDoubleSpinBox;
class QSlider;

class CXBPNormalizeToDLG : public CXSheetDLG {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";
    static constexpr int kTravel = 1000;

    static CXBPNormalizeToDLG* ExecuteDialog(QWidget* inParentWindow, CCommandHandler* inOwner, double inLevel);
    CXBPNormalizeToDLG(QWidget* inParentWindow, CCommandHandler* inOwner, double inLevel);
    OSStatus DoCollectDLGValues() override;
    float GetLevel() const { return mLevel; }
    QSlider* GetSlider() const { return mSlider; }
    QDoubleSpinBox* GetField() const { return mField; }

private:
    void ShowLevel(bool inMoveSlider);

    float mLevel;
    QSlider* mSlider = nullptr;
    QDoubleSpinBox* mField = nullptr;
};
