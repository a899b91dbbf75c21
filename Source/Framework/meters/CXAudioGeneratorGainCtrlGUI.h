#pragma once
// The gain and level section of an audio source: two gain sliders with
// optional numeric fields, two meters with peak readouts and two peak
// lights, all on one decibel scale, built in place of the placeholders of a
// container view and bound to one generator. Moving a slider asks the
// generator for the new gain (linked: the other channel too) and the
// generator's answer moves the sliders.

#include <cstdint>

#include "CAudioGeneratorGUI.h"
#include "ControlID.h"

class QWidget;

class CXAudioGeneratorGainCtrlGUI : public CAudioGeneratorGUI {
public:
    // The decibel scale of sliders, meters and readouts.
    static constexpr double kGainTable[8] = {-96.0, -48.0, -24.0, -12.0, -6.0, -3.0, 0.0, 6.0};
    // The placeholders looked for in the container (left, then right).
    static constexpr ControlID kPlaceholders[] = {
        {TypeCode("PctS"), 10152}, {TypeCode("PctS"), 10153}, {TypeCode("flEc"), 10154}, {TypeCode("flEc"), 10155},
        {TypeCode("Vmtr"), 10150}, {TypeCode("Vmtr"), 10151}, {TypeCode("VmpV"), 10156}, {TypeCode("VmpV"), 10157},
        {TypeCode("VmtP"), 10160}, {TypeCode("VmtP"), 10161}};

    // The interface file of the standard panel of these placeholders.
    static constexpr const char* kPanelFile = "Generator";
    static constexpr const char* kPanelWindow = "GainControl";

    // Builds the controls inside the container; a missing placeholder leaves
    // that control out.
    virtual OSStatus FinishCreate(QWidget* inContainer);
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    CXMessageSlider* GetLeftSlider() const { return mLeftSlider; }
    CXMessageSlider* GetRightSlider() const { return mRightSlider; }
    CXVMeter* GetLeftMeter() const { return mLeftMeter; }
    CXVMeter* GetRightMeter() const { return mRightMeter; }
    CXVMeterPeak* GetLeftPeak() const { return mLeftPeak; }
    CXVMeterPeak* GetRightPeak() const { return mRightPeak; }
    CXVMeterPeakValue* GetLeftReadout() const { return mLeftReadout; }
    CXVMeterPeakValue* GetRightReadout() const { return mRightReadout; }

protected:
    OSStatus SetManagerSelf() override;
};
