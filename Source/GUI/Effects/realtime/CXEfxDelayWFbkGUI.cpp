/*
 * Describes the feedback delay to its base classes: four control rows, one tempo field tied to the
 * delay row, and a cast that accepts only a CEfxDelayWFbk.
 */
#include "CXEfxDelayWFbkGUI.h"

#include "CEfxDelayWFbk.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXStandardSlider.h"

CXEfxDelayWFbkGUI::CXEfxDelayWFbkGUI(QWidget* inParent) : CXEfxDelayControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxDelayWFbkGUI::GetControls() const
{
    static const std::vector<Control> controls = {
        {kDelay, kEfxDelayCmdSetDelayTime, 0, false, CXSlider::kDisplayInteger, 0},
        {kFeedback, kEfxFbkCmdSetFeedback, 4, true, CXSlider::kDisplayFloat, 2},
        {kCutOff, kEfxFbkCmdSetCutOff, 5, false, CXSlider::kDisplayInteger, 0},
        {kBalance, kEfxDelayCmdSetBalance, 1, true, CXSlider::kDisplayFloat, 2},
    };
    return controls;
}

const std::vector<CXEfxDelayControlsGUI::TempoField>& CXEfxDelayWFbkGUI::GetTempoFields() const
{
    static const std::vector<TempoField> fields = {{kTempo, kDelay}};
    return fields;
}

bool CXEfxDelayWFbkGUI::EditsEffect() const
{
    return dynamic_cast<CEfxDelayWFbk*>(GetEffect()) != nullptr;
}

void CXEfxDelayWFbkGUI::SetScale(const Control& inControl, CXStandardSlider* ioSlider)
{
    if (inControl.id == kCutOff) {
        // Cut-off and delay send table values and so need a scale, while feedback and balance send
        // positions. Binding calls this again, so the delay range follows the longest delay of the
        // effect then bound.
        ioSlider->SetTable(CXEfxParametricFilterGUI::kFrequencyTable, 7);
    } else if (inControl.id == kDelay) {
        SetDelayScale(ioSlider);
    }
}
