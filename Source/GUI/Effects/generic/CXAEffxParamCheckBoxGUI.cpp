/*
 * Shows one parameter as an on/off box and sends clicks to the effect. FinishCreate wires the box
 * to this view, Initialize binds the parameter, and after that clicks arrive in
 * ListenToMessageFromController while RefreshParameters reads the effect's value back.
 */
#include "CXAEffxParamCheckBoxGUI.h"

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CXControlWrapper.h"
#include "StatusCodes.h"

CXAEffxParamCheckBoxGUI::CXAEffxParamCheckBoxGUI(QWidget* inParent) : CXAudioEffectParamGUI(inParent) {}

CXAEffxParamCheckBoxGUI::~CXAEffxParamCheckBoxGUI() = default;

OSStatus CXAEffxParamCheckBoxGUI::FinishCreate(QWidget* inTemplate)
{
    OSStatus status = TakeTexts(inTemplate, false);
    // A template without the box is not an error: mCheckBox stays null, the row shows its texts
    // alone, and the later methods test for that.
    if (status == kStatusNoErr)
        if (QWidget* box = FindHIViewByID(this, {TypeCode("ctrW"), kCheckBoxID}); box != nullptr) {
            mCheckBox = std::make_unique<CXControlWrapper>(box);
            // The same id comes back as inMessage on a click, which is how the listener recognises
            // its own control.
            mCheckBox->SetControlCommandID(kCheckBoxID);
            mCheckBox->AddReceiver(this);
        }
    if (status != kStatusNoErr)
        DoErrorDebug("CXAEffxParamCheckBoxGUI::FinishCreate() FAILED", status);
    return status;
}

OSStatus CXAEffxParamCheckBoxGUI::Initialize(std::int32_t inIndex, const std::string& inName, const std::string&,
                                             const std::string&, float inValue, CAudioEffect* inEffect)
{
    SetTexts(&inName, nullptr, nullptr);
    Bind(inIndex, inEffect);
    if (mCheckBox != nullptr)
        mCheckBox->SetValue(inValue != 0.0f ? 1 : 0);
    return kStatusNoErr;
}

OSStatus CXAEffxParamCheckBoxGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kCheckBoxID || GetEffect() == nullptr || inParam == nullptr)
        return kStatusNoErr;
    // The parameter points to the box's new integer value, so 1 is sent as 1.0.
    SendValue(static_cast<float>(*static_cast<const std::int32_t*>(inParam)));
    return kStatusNoErr;
}

OSStatus CXAEffxParamCheckBoxGUI::RefreshParameters()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kStatusNoErr;
    if (mName != nullptr) {
        const std::string name = ParameterName(*effect, GetParameterIndex());
        SetTexts(&name, nullptr, nullptr);
    }
    // Any value other than zero turns the box on, so 0.3 shows as checked.
    if (mCheckBox != nullptr)
        mCheckBox->SetValue(effect->GetParameterValue(static_cast<std::uint32_t>(GetParameterIndex())) != 0.0f ? 1 : 0);
    return kStatusNoErr;
}
