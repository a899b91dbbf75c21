/*
 * Shows one parameter as a slider with name, unit and value text. FinishCreate finds or makes the
 * slider and listens to it, and Initialize fills the row and binds the effect. A move then sends
 * the new position to the effect and reads back what the effect holds, so the row shows the
 * effect's value and not the raw position. RefreshParameters does the same reading without a move.
 */
#include "CXAEffxParamSliderGUI.h"

#include "CAppError.h"
#include "CAudioEffect.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "StatusCodes.h"

CXAEffxParamSliderGUI::CXAEffxParamSliderGUI(QWidget* inParent) : CXAudioEffectParamGUI(inParent) {}

OSStatus CXAEffxParamSliderGUI::FinishCreate(QWidget* inTemplate)
{
    OSStatus status = TakeTexts(inTemplate, true);
    if (status == kStatusNoErr) {
        if (QWidget* placeholder = FindHIViewByID(this, {CXStandardSlider::kKind, kSliderID}); placeholder != nullptr) {
            // The placeholder may already carry a slider view; a new one is made only when it does
            // not.
            mSlider = dynamic_cast<CXStandardSlider*>(GetXViewRef(placeholder));
            if (mSlider == nullptr)
                mSlider = CXViewCreator::Create<CXStandardSlider>(placeholder);
            if (mSlider == nullptr) {
                status = kErrNilPointer;
            } else {
                mSlider->SetValueMessage(kSliderID);
                // The listener is added only to a slider that exists; a missing placeholder leaves
                // mSlider null without an error.
                mSlider->AddListener(this);
            }
        }
    }
    if (status != kStatusNoErr)
        DoErrorDebug("CXAEffxParamSliderGUI::FinishCreate() FAILED", status);
    return status;
}

OSStatus CXAEffxParamSliderGUI::Initialize(std::int32_t inIndex, const std::string& inName,
                                           const std::string& inLabel, const std::string& inDisplay, float inValue,
                                           CAudioEffect* inEffect)
{
    SetTexts(&inName, &inLabel, &inDisplay);
    if (mSlider != nullptr)
        mSlider->SetSliderNormValue(inValue);
    // On a first binding no effect is set while the slider takes its value, so a message sent by
    // that call would stop at the listener's GetEffect() test.
    Bind(inIndex, inEffect);
    return kStatusNoErr;
}

OSStatus CXAEffxParamSliderGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage != kSliderID || GetEffect() == nullptr || mSlider == nullptr || inParam == nullptr)
        return kStatusNoErr;
    const double position = static_cast<const SliderValueMsg*>(inParam)->normValue;
    // When the effect refuses the value, neither slider nor text is rewritten, and the sender
    // still gets kStatusNoErr.
    if (SendValue(static_cast<float>(position)) != kStatusNoErr)
        return kStatusNoErr;
    // The slider stays where the effect keeps the value.
    mSlider->SetSliderNormValue(GetEffect()->GetParameterValue(static_cast<std::uint32_t>(GetParameterIndex())));
    OSStatus shown = kStatusNoErr;
    const std::string display = ParameterDisplay(*GetEffect(), GetParameterIndex(), &shown);
    // A failed query keeps the old text on screen instead of replacing it with whatever came back.
    if (shown == kStatusNoErr)
        SetTexts(nullptr, nullptr, &display);
    return kStatusNoErr;
}

OSStatus CXAEffxParamSliderGUI::RefreshParameters()
{
    CAudioEffect* effect = GetEffect();
    if (effect == nullptr)
        return kStatusNoErr;
    const float value = effect->GetParameterValue(static_cast<std::uint32_t>(GetParameterIndex()));
    const std::string label = ParameterLabel(*effect, GetParameterIndex());
    // No status is asked for here, so the returned text is shown even if the query failed, unlike
    // after a move.
    const std::string display = ParameterDisplay(*effect, GetParameterIndex(), nullptr);
    const std::string name = ParameterName(*effect, GetParameterIndex());
    SetTexts(&name, &label, &display);
    if (mSlider != nullptr)
        mSlider->SetSliderNormValue(value);
    return kStatusNoErr;
}
