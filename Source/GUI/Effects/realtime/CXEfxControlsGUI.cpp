/*
 * Drives an effect panel from the table a subclass returns by GetControls. FinishCreate builds and
 * scales the sliders, then SetManagerSelf loads them from the bound effect. A slider move arrives
 * in ListenToMessageFromController and goes out as the row's command; the effect's announcement
 * comes back through ListenFromManager and sets the slider. Subclasses join in through SetScale,
 * SendValue, ControlSent and ControlShown.
 */
#include "CXEfxControlsGUI.h"

#include <QAbstractButton>
#include <QSignalBlocker>

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StReceivingOff.h"
#include "StatusCodes.h"

CXEfxControlsGUI::CXEfxControlsGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

OSStatus CXEfxControlsGUI::FinishCreate(QWidget* inView)
{
    if (const OSStatus taken = TakeSubviews(inView); taken != kStatusNoErr)
        return taken;
    try {
        for (const Control& control : GetControls()) {
            // A null slider skips the row, so a window may leave out a control.
            if (CXStandardSlider* slider = MakeSlider(control.id, control.fieldKind, control.id + 1)) {
                SetScale(control, slider);
                if (control.fieldKind == CXSlider::kDisplayFloat)
                    ShowDecimals(slider, control);
            }
        }
    } catch (const LException& e) {
        // Exceptions end here and become a status; sliders made before the failure stay, and the
        // bypass button is not connected.
        return e.GetErrorCode();
    }
    mBypass = ConnectButton("tBtn_4300", kMsgEfxBypassButton);
    return kStatusNoErr;
}

void CXEfxControlsGUI::ShowDecimals(CXStandardSlider* ioSlider, const Control& inControl)
{
    ioSlider->SetNumOfDecDigit(inControl.decimals);
    // The field shows the new decimals at once, not from its next change on.
    auto* field = dynamic_cast<CXFloatEditCntrl*>(
        GetXViewRef(FindHIViewByID(this, {CXFloatEditCntrl::kKind, inControl.id + 1})));
    if (field != nullptr) {
        // The field is given its own value back only to redraw it, so the slider must not take
        // this as an edit.
        const StReceivingOff quiet(*ioSlider);
        field->SetValue(field->GetDoubleValue(), true);
    }
}

void CXEfxControlsGUI::Show(const Control& inControl, float inValue)
{
    if (CXStandardSlider* slider = GetSlider(inControl.id)) {
        if (inControl.sendsPosition)
            slider->SetSliderNormValue(inValue);
        else
            slider->SetSliderTableValue(inValue);
    }
    // Runs even when the window has no such slider, so a subclass display can still follow the
    // value.
    ControlShown(inControl, inValue);
}

OSStatus CXEfxControlsGUI::SetManagerSelf()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr || !EditsEffect()) {
        DoErrorDebug(BindingName(), kErrNilPointer);
        return kErrNilPointer;
    }
    // ListenToMessageFromController drops control messages while receiving is off, so loading the
    // sliders cannot send their values back to the effect. The earlier state is kept because a
    // panel that was already deaf must stay so.
    const bool receiving = IsReceiving();
    StopReceiving();
    for (const Control& control : GetControls()) {
        // The scale comes before the value: a table value can only be placed against the range of
        // the effect now bound.
        if (CXStandardSlider* slider = GetSlider(control.id))
            SetScale(control, slider);
        Show(control, effect->GetParameterValue(control.parameter));
    }
    if (mBypass != nullptr) {
        // Without the blocker, checking the button could send a bypass command during binding.
        const QSignalBlocker blocker(mBypass);
        mBypass->setChecked(effect->IsEffectBypassON());
    }
    if (receiving)
        StartReceiving();
    return kStatusNoErr;
}

OSStatus CXEfxControlsGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetEffect() == nullptr || !EditsEffect() || !IsReceiving())
        return kStatusNoErr;
    if (inMessage == kMsgEfxBypassButton)
        return SendBypass(inParam);
    for (const Control& control : GetControls()) {
        if (control.id != inMessage)
            continue;
        if (inParam == nullptr)
            return kStatusNoErr;
        const auto* value = static_cast<const SliderValueMsg*>(inParam);
        // The same number goes to SendValue and ControlSent, so the hook sees it in the unit of
        // the command: 0 to 1 for a position, otherwise the table's unit.
        float sent = static_cast<float>(control.sendsPosition ? value->normValue : value->tableValue);
        SendValue(control, sent);
        ControlSent(control, sent);
        return kStatusNoErr;
    }
    return CXDSPEffectGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxControlsGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetEffect() != nullptr && EditsEffect() && inParam != nullptr) {
        if (inMessage == kEfxAnnounceBypass) {
            ShowBypass(mBypass, inParam);
            return;
        }
        // The first row that accepts the announcement ends the search, so two rows sharing a
        // command need an override of ValueOfAnnouncement to tell them apart.
        for (const Control& control : GetControls()) {
            float value = 0.0f;
            if (ValueOfAnnouncement(control, inMessage, inParam, &value)) {
                Show(control, value);
                return;
            }
        }
    }
    CXDSPEffectGUI::ListenFromManager(inMessage, inParam);
}

OSStatus CXEfxControlsGUI::SendValue(const Control& inControl, float inValue)
{
    return SendEffectCommand(inControl.command, &inValue, true);
}

bool CXEfxControlsGUI::ValueOfAnnouncement(const Control& inControl, std::int32_t inMessage, const void* inParam,
                                           float* outValue) const
{
    if (inControl.command != inMessage || inParam == nullptr)
        return false;
    *outValue = *static_cast<const float*>(inParam);
    return true;
}
