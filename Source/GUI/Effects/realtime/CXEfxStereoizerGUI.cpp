/*
 * Gives the inherited slider panel a single delay control and accepts a CEfxStereoizer as its
 * effect.
 */
#include "CXEfxStereoizerGUI.h"

#include "CEfxStereoizer.h"
#include "CXEfxChorusGUI.h"
#include "CXStandardSlider.h"

CXEfxStereoizerGUI::CXEfxStereoizerGUI(QWidget* inParent) : CXEfxControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxStereoizerGUI::GetControls() const
{
    static const std::vector<Control> controls = {
        {kDelay, kEfxDelayCmdSetDelayTime, 0, false, CXSlider::kDisplayFloat, 1},
    };
    return controls;
}

bool CXEfxStereoizerGUI::EditsEffect() const
{
    return dynamic_cast<CEfxStereoizer*>(GetEffect()) != nullptr;
}

// The control need not be checked, as the table has just one. Its upper limit is shared with the
// chorus panel.
void CXEfxStereoizerGUI::SetScale(const Control&, CXStandardSlider* ioSlider)
{
    ioSlider->SetTableMinValue(0.0);
    ioSlider->SetTableMaxValue(CXEfxChorusGUI::kMaxDelayMs);
}
