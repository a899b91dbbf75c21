/*
 * Fills in the table-driven base panel for the chorus: four rows tie sliders to effect commands
 * and parameters, a cast accepts only a CEfxChorus, and the two sliders that send table values get
 * their ranges.
 */
#include "CXEfxChorusGUI.h"

#include "CEfxChorus.h"
#include "CXStandardSlider.h"

CXEfxChorusGUI::CXEfxChorusGUI(QWidget* inParent) : CXEfxControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxChorusGUI::GetControls() const
{
    static const std::vector<Control> controls = {
        {kDelay, kEfxDelayCmdSetDelayTime, 0, false, CXSlider::kDisplayFloat, 1},
        {kDepth, kEfxChorusCmdSetDepth, 4, true, CXSlider::kDisplayFloat, 2},
        {kRate, kEfxChorusCmdSetRate, 5, false, CXSlider::kDisplayFloat, 2},
        {kMix, kEfxDelayCmdSetBalance, 1, true, CXSlider::kDisplayFloat, 2},
    };
    return controls;
}

bool CXEfxChorusGUI::EditsEffect() const
{
    return dynamic_cast<CEfxChorus*>(GetEffect()) != nullptr;
}

void CXEfxChorusGUI::SetScale(const Control& inControl, CXStandardSlider* ioSlider)
{
    // Depth and mix are sent as positions, so only these two need a range in real units.
    if (inControl.id == kDelay || inControl.id == kRate) {
        ioSlider->SetTableMinValue(0.0);
        ioSlider->SetTableMaxValue(inControl.id == kDelay ? kMaxDelayMs : kMaxRateHz);
    }
}
