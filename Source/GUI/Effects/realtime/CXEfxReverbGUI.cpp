/*
 * Supplies the inherited slider panel with the reverb's four controls, the test for a matching
 * effect and the one scale that depends on the effect.
 */
#include "CXEfxReverbGUI.h"

#include "CEfxReverb.h"
#include "CXStandardSlider.h"

CXEfxReverbGUI::CXEfxReverbGUI(QWidget* inParent) : CXEfxControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxReverbGUI::GetControls() const
{
    // The rows follow their third number, 0 to 3, not the IDs: decay is 4020 but comes before
    // damping at 4010.
    static const std::vector<Control> controls = {
        {kPreDelay, kEfxReverbCmdSetPreDelay, 0, false, CXSlider::kDisplayInteger, 0},
        {kDecay, kEfxReverbCmdSetDecay, 1, true, CXSlider::kDisplayFloat, 2},
        {kDamping, kEfxReverbCmdSetHFDump, 2, true, CXSlider::kDisplayFloat, 2},
        {kBalance, kEfxReverbCmdSetBalance, 3, true, CXSlider::kDisplayFloat, 2},
    };
    return controls;
}

bool CXEfxReverbGUI::EditsEffect() const
{
    return dynamic_cast<CEfxReverb*>(GetEffect()) != nullptr;
}

void CXEfxReverbGUI::SetScale(const Control& inControl, CXStandardSlider* ioSlider)
{
    if (inControl.id != kPreDelay)
        return;
    // The longest pre-delay comes from the bound reverb; without one the class constant stands in.
    const auto* reverb = dynamic_cast<CEfxReverb*>(GetEffect());
    ioSlider->SetTableMinValue(0.0);
    ioSlider->SetTableMaxValue(reverb != nullptr ? static_cast<double>(reverb->GetMaxPreDelayTime())
                                                     : static_cast<double>(CEfxReverb::kMaxPreDelayMSec));
}
