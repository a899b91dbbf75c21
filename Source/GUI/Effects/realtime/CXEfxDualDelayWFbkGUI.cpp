/*
 * Describes two delay lines and a shared balance to the base classes, and adds a link between the
 * lines. The second line's ids are the first line's plus kSecondLine, which lets one rule scale
 * both and find a control's twin. When the base has sent a value, ControlSent repeats it to the
 * twin while mLinked is set.
 */
#include "CXEfxDualDelayWFbkGUI.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "CEfxDualDelayWFbk.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXStandardSlider.h"

CXEfxDualDelayWFbkGUI::CXEfxDualDelayWFbkGUI(QWidget* inParent) : CXEfxDelayControlsGUI(inParent) {}

const std::vector<CXEfxControlsGUI::Control>& CXEfxDualDelayWFbkGUI::GetControls() const
{
    static const std::vector<Control> controls = {
        {kDelay, kEfxDualCmdSetLeftDelayTime, 8, false, CXSlider::kDisplayInteger, 0},
        {kFeedback, kEfxDualCmdSetLeftFeedback, 6, true, CXSlider::kDisplayFloat, 2},
        {kCutOff, kEfxDualCmdSetLeftCutOff, 7, false, CXSlider::kDisplayInteger, 0},
        {kSecondLine + kDelay, kEfxDualCmdSetRightDelayTime, 11, false, CXSlider::kDisplayInteger, 0},
        {kSecondLine + kFeedback, kEfxDualCmdSetRightFeedback, 9, true, CXSlider::kDisplayFloat, 2},
        {kSecondLine + kCutOff, kEfxDualCmdSetRightCutOff, 10, false, CXSlider::kDisplayInteger, 0},
        {kBalance, kEfxDelayCmdSetBalance, 1, true, CXSlider::kDisplayFloat, 2},
    };
    return controls;
}

const std::vector<CXEfxDelayControlsGUI::TempoField>& CXEfxDualDelayWFbkGUI::GetTempoFields() const
{
    static const std::vector<TempoField> fields = {{kTempo, kDelay}, {kSecondLine + kTempo, kSecondLine + kDelay}};
    return fields;
}

bool CXEfxDualDelayWFbkGUI::EditsEffect() const
{
    return dynamic_cast<CEfxDualDelayWFbk*>(GetEffect()) != nullptr;
}

void CXEfxDualDelayWFbkGUI::SetScale(const Control& inControl, CXStandardSlider* ioSlider)
{
    // Brings both lines to the same id: 14020 % 10000 is 4020, the cut-off.
    const std::int32_t id = inControl.id % kSecondLine;
    if (id == kCutOff) {
        ioSlider->SetTable(CXEfxParametricFilterGUI::kFrequencyTable, 7);
    } else if (id == kDelay) {
        SetDelayScale(ioSlider);
    }
}

OSStatus CXEfxDualDelayWFbkGUI::FinishCreate(QWidget* inView)
{
    const OSStatus status = CXEfxDelayControlsGUI::FinishCreate(inView);
    mLink = ConnectButton("tBtn_4200", kMsgLink);
    if (mLink != nullptr) {
        // The button is only brought in line with mLinked here, so its signal is held back.
        const QSignalBlocker blocker(mLink);
        mLink->setChecked(mLinked);
    }
    return status;
}

OSStatus CXEfxDualDelayWFbkGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Handled ahead of the base class, so the link can be switched with no effect bound. Switching
    // it on sends nothing; the lines meet only as controls are next moved.
    if (inMessage == kMsgLink) {
        mLinked = inParam != nullptr && *static_cast<const std::int32_t*>(inParam) != 0;
        return 0;
    }
    return CXEfxDelayControlsGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxDualDelayWFbkGUI::ControlSent(const Control& inControl, float inValue)
{
    if (!mLinked || inControl.id == kBalance)
        return;
    // The mapping works both ways: 4010 gives 14010, and 14010 gives 4010.
    const std::int32_t twin = inControl.id >= kSecondLine ? inControl.id - kSecondLine : inControl.id + kSecondLine;
    // The command is sent directly, not through ControlSent, which would bounce the value between
    // the lines without end. Twin rows agree on sendsPosition, so the value needs no conversion.
    for (const Control& control : GetControls())
        if (control.id == twin)
            SendEffectCommand(control.command, &inValue, true);
}
