#include "CXEfxDelayWFbkGUI.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "CAppError.h"
#include "CEfxDelayWFbk.h"
#include "CXEfxParametricFilterGUI.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

const CXEfxDelayWFbkGUI::Control CXEfxDelayWFbkGUI::kControls[4] = {
    {kDelay, kEfxDelayCmdSetDelayTime, 0, false},
    {kFeedback, kEfxFbkCmdSetFeedback, 4, true},
    {kCutOff, kEfxFbkCmdSetCutOff, 5, false},
    {kBalance, kEfxDelayCmdSetBalance, 1, true},
};

CXEfxDelayWFbkGUI::CXEfxDelayWFbkGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CEfxDelayWFbk* CXEfxDelayWFbkGUI::GetDelay() const
{
    return dynamic_cast<CEfxDelayWFbk*>(GetEffect());
}

OSStatus CXEfxDelayWFbkGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    try {
        for (const Control& control : kControls) {
            const std::int32_t fieldKind =
                control.sendsPosition ? CXSlider::kDisplayFloat : CXSlider::kDisplayInteger;
            CXStandardSlider* slider = MakeSlider(control.id, fieldKind, control.id + 1);
            if (slider == nullptr)
                continue;
            if (control.id == kCutOff)
                slider->SetTable(CXEfxParametricFilterGUI::kFrequencyTable, 7);
            if (control.sendsPosition)
                slider->SetNumOfDecDigit(2);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    mBypass = ConnectButton("tBtn_4300", kMsgEfxBypassButton);
    return kStatusNoErr;
}

void CXEfxDelayWFbkGUI::Show(const Control& inControl, float inValue)
{
    CXStandardSlider* slider = GetSlider(inControl.id);
    if (slider == nullptr)
        return;
    if (inControl.sendsPosition)
        slider->SetSliderNormValue(inValue);
    else
        slider->SetSliderTableValue(inValue);
}

OSStatus CXEfxDelayWFbkGUI::SetManagerSelf()
{
    CEfxDelayWFbk* delay = GetDelay();
    if (delay == nullptr) {
        DoErrorDebug("CXEfxDelayWFbkGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    const bool receiving = IsReceiving();
    StopReceiving();
    if (CXStandardSlider* time = GetSlider(kDelay)) {
        time->SetTableMinValue(0.0);
        time->SetTableMaxValue(static_cast<double>(delay->GetMaxDelayMSecTime()));
    }
    for (const Control& control : kControls)
        Show(control, delay->GetParameterValue(control.parameter));
    if (mBypass != nullptr) {
        const QSignalBlocker blocker(mBypass);
        mBypass->setChecked(delay->IsEffectBypassON());
    }
    if (receiving)
        StartReceiving();
    return kStatusNoErr;
}

OSStatus CXEfxDelayWFbkGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetDelay() == nullptr || !IsReceiving())
        return kStatusNoErr;
    if (inMessage == kMsgEfxBypassButton)
        return SendBypass(inParam);
    for (const Control& control : kControls) {
        if (control.id != inMessage)
            continue;
        if (inParam == nullptr)
            return kStatusNoErr;
        const auto* value = static_cast<const SliderValueMsg*>(inParam);
        float sent = static_cast<float>(control.sendsPosition ? value->normValue : value->tableValue);
        SendEffectCommand(control.command, &sent, true);
        return kStatusNoErr;
    }
    return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxDelayWFbkGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetDelay() != nullptr && inParam != nullptr) {
        if (inMessage == kEfxAnnounceBypass) {
            ShowBypass(mBypass, inParam);
            return;
        }
        for (const Control& control : kControls) {
            if (control.command == inMessage) {
                Show(control, *static_cast<const float*>(inParam));
                return;
            }
        }
    }
    CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
}
