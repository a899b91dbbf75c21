/*
 * Connects two sliders, a pair of slope buttons and a bypass button to a state-variable filter.
 * FinishCreate makes the controls, SetManagerSelf fills them from the filter's parameters 0 to 2,
 * and from then on user actions go out as effect commands while the filter's announcements set the
 * controls. The cut-off is exchanged in Hz and the resonance as a position, whatever its field
 * shows. Both slope buttons are set together in ShowSlope, so that one of them is checked.
 */
#include "CXEfxSVFilterGUI.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "CAppError.h"
#include "CEfxSVFilter.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxSVFilterGUI::CXEfxSVFilterGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CEfxSVFilter* CXEfxSVFilterGUI::GetFilter() const
{
    return dynamic_cast<CEfxSVFilter*>(GetEffect());
}

OSStatus CXEfxSVFilterGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    try {
        if (CXStandardSlider* cutOff = MakeSlider(kCutOff, CXSlider::kDisplayInteger, kCutOff + 1))
            cutOff->SetTable(kCutOffTable, 7);
        if (CXStandardSlider* resonance = MakeSlider(kResonance, CXSlider::kDisplayInteger, kResonance + 1)) {
            resonance->SetTableMinValue(0.0);
            // This range affects the shown number, not what is sent: position 0.5 stands at 127.5
            // on it and still goes out as 0.5.
            resonance->SetTableMaxValue(255.0);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    mSlopes[0] = ConnectButton("tBtn_7001", kFirstSlope);
    mSlopes[1] = ConnectButton("tBtn_7002", kSecondSlope);
    mBypass = ConnectButton("tBtn_4300", kMsgEfxBypassButton);
    return kStatusNoErr;
}

// Slopes count from 1. Another value is reported and leaves both buttons as they were.
void CXEfxSVFilterGUI::ShowSlope(std::int32_t inSlope)
{
    if (inSlope != 1 && inSlope != 2) {
        DoErrorDebug("WRONG data into CXEfxSVFilterGUI::SetManagerSelf", kStatusGeneralFailure);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        if (mSlopes[i] == nullptr)
            continue;
        const QSignalBlocker blocker(mSlopes[i]);
        // Slope 2 unchecks button 0 and checks button 1. The signals are blocked so that neither
        // change counts as a press.
        mSlopes[i]->setChecked(inSlope == i + 1);
    }
}

OSStatus CXEfxSVFilterGUI::SetManagerSelf()
{
    CEfxSVFilter* filter = GetFilter();
    // Binding fails with a nil-pointer status unless the effect is a CEfxSVFilter.
    if (filter == nullptr) {
        DoErrorDebug("CXEfxSVFilterGUI::SetManagerSelf", kErrNilPointer);
        return kErrNilPointer;
    }
    if (CXStandardSlider* cutOff = GetSlider(kCutOff))
        cutOff->SetSliderTableValue(filter->GetParameterValue(0));
    if (CXStandardSlider* resonance = GetSlider(kResonance))
        resonance->SetSliderNormValue(filter->GetParameterValue(1));
    // The filter hands out each parameter as a float, so the slope is converted to a whole number
    // here.
    ShowSlope(static_cast<std::int32_t>(filter->GetParameterValue(2)));
    if (mBypass != nullptr) {
        const QSignalBlocker blocker(mBypass);
        mBypass->setChecked(filter->IsEffectBypassON());
    }
    return kStatusNoErr;
}

OSStatus CXEfxSVFilterGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Messages are dropped without an error while no filter is bound or receiving is off.
    if (GetFilter() == nullptr || !IsReceiving())
        return kStatusNoErr;
    // The parameter is a slider record for the two slider messages alone; the buttons' cases must
    // not read through this pointer.
    const auto* value = static_cast<const SliderValueMsg*>(inParam);
    switch (inMessage) {
    case kCutOff:
        if (value != nullptr) {
            float hertz = static_cast<float>(value->tableValue);
            SendEffectCommand(kEfxSVFCmdSetCutOff, &hertz, true);
        }
        return kStatusNoErr;
    case kResonance:
        if (value != nullptr) {
            float position = static_cast<float>(value->normValue);
            SendEffectCommand(kEfxSVFCmdSetResonance, &position, true);
        }
        return kStatusNoErr;
    case kFirstSlope:
    case kSecondSlope: {
        // A press sends the slope number itself, 1 for ID 7001 and 2 for 7002, not the state of
        // the button.
        std::int32_t slope = inMessage == kFirstSlope ? 1 : 2;
        SendEffectCommand(kEfxSVFCmdSetSlope, &slope, true);
        return kStatusNoErr;
    }
    case kMsgEfxBypassButton:
        return SendBypass(inParam);
    default:
        return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXEfxSVFilterGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The cases below read through inParam without a further test, so a message without a
    // parameter goes to the base class.
    if (GetFilter() == nullptr || inParam == nullptr) {
        CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        return;
    }
    switch (inMessage) {
    case kEfxSVFCmdSetCutOff:
        if (CXStandardSlider* cutOff = GetSlider(kCutOff))
            cutOff->SetSliderTableValue(*static_cast<const float*>(inParam));
        break;
    case kEfxSVFCmdSetResonance:
        if (CXStandardSlider* resonance = GetSlider(kResonance))
            resonance->SetSliderNormValue(*static_cast<const float*>(inParam));
        break;
    // The slope arrives as a 32-bit integer, while cut-off and resonance arrive as floats; the
    // casts have to match the sender's types.
    case kEfxSVFCmdSetSlope:
        ShowSlope(*static_cast<const std::int32_t*>(inParam));
        break;
    case kEfxAnnounceBypass:
        ShowBypass(mBypass, inParam);
        break;
    default:
        CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}
