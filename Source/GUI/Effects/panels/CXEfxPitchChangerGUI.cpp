/*
 * Offers one pitch change in two forms, a ratio slider and a semitone field, and keeps them in
 * step through the effect. A change in either control is converted to the other form and sent as a
 * pair by SendRatio; the controls are then set from the pair that comes back in ListenFromManager.
 * Subclasses adapt the ratio table, the slider's value field and the lowest semitone through
 * virtual methods that FinishCreate calls.
 */
#include "CXEfxPitchChangerGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CEfxPitchChanger.h"
#include "CNumericalUtilities.h"
#include "CXFloatEditCntrl.h"
#include "CXStandardSlider.h"
#include "CXViewCreator.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxPitchChangerGUI::CXEfxPitchChangerGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CEfxPitchChanger* CXEfxPitchChangerGUI::GetPitchChanger() const
{
    return dynamic_cast<CEfxPitchChanger*>(GetManager());
}

// Called from FinishCreate and not from the constructor, where an override in a subclass would not
// be reached yet. The table rises from 0.0625 to 2.0; the inner steps of -4 and +5 semitones are
// about 0.794 and 1.335.
void CXEfxPitchChangerGUI::SetUpRatio(CXStandardSlider& ioSlider)
{
    static const double kRatios[] = {std::pow(2.0, -4.0),        std::pow(2.0, -2.0), 0.5,
                                     std::pow(2.0, -4.0 / 12.0), 1.0,                 std::pow(2.0, 5.0 / 12.0),
                                     2.0};
    ioSlider.SetTable(kRatios, 7);
    ioSlider.SetNumOfDecDigit(3);
}

OSStatus CXEfxPitchChangerGUI::FinishCreate(QWidget* inView)
{
    try {
        LException::ThrowIfError(TakeSubviews(inView));
        if (CXStandardSlider* ratio = MakeSlider(kRatioSlider, CXSlider::kDisplayFloat, RatioFieldID());
            ratio != nullptr) {
            SetUpRatio(*ratio);
            ratio->SetSliderTableValue(1.0);
        }
        if (QWidget* field = FindHIViewByID(this, {CXFloatEditCntrl::kKind, kSemitoneField}); field != nullptr) {
            // A view that already has its control is reused; otherwise the control is created on
            // it, and a failure there ends FinishCreate with an error.
            mSemitones = dynamic_cast<CXFloatEditCntrl*>(GetXViewRef(field));
            if (mSemitones == nullptr)
                mSemitones = LException::ThrowIfNil(CXViewCreator::Create<CXFloatEditCntrl>(field));
            mSemitones->Initialize(1, 2, true, false, 1000, false, 15.0);
            mSemitones->SetMinMax(LowestSemitone(), 12.0);
            // Range and value are set before AddReceiver, so the starting 0 semitones are not sent
            // to the effect as a command.
            mSemitones->SetValue(0.0, true);
            mSemitones->SetValueMessage(kSemitoneField);
            mSemitones->AddReceiver(this);
        }
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxPitchChangerGUI::SetManagerSelf()
{
    // Binding puts the slider at the unchanged pitch; no ratio is read from the effect here.
    if (CXStandardSlider* ratio = GetSlider(kRatioSlider); ratio != nullptr)
        ratio->SetSliderTableValue(1.0);
    return kStatusNoErr;
}

// Both numbers must describe the same change, for example 2.0 with 12 semitones, since the answer
// sets each control from its own number without converting again.
void CXEfxPitchChangerGUI::SendRatio(double inRatio, double inSemitones)
{
    // A ratio that is not a finite number is never sent.
    if (!std::isfinite(inRatio) || !std::isfinite(inSemitones))
        return;
    CEfxPitchChanger::PitchRatioMsg message{inRatio, inSemitones};
    SendEffectCommand(kEfxPitchCmdSetRatio, &message, true);
}

OSStatus CXEfxPitchChangerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetPitchChanger() == nullptr)
        return kStatusNoErr;
    if (inMessage == kRatioSlider) {
        if (inParam != nullptr) {
            const double ratio = static_cast<const SliderValueMsg*>(inParam)->tableValue;
            SendRatio(ratio, CNumericalUtilities::RatioToSemitones(ratio));
        }
        return kStatusNoErr;
    }
    if (inMessage == kSemitoneField) {
        if (mSemitones != nullptr) {
            // The value is read from the field itself, so this branch works without inParam,
            // unlike the slider's.
            const double semitones = mSemitones->GetDoubleValue();
            SendRatio(CNumericalUtilities::SemitonesToRatio(semitones), semitones);
        }
        return kStatusNoErr;
    }
    return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
}

void CXEfxPitchChangerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetPitchChanger() == nullptr)
        return;
    if (inMessage == kEfxPitchCmdSetRatio) {
        if (inParam == nullptr)
            return;
        const auto* message = static_cast<const CEfxPitchChanger::PitchRatioMsg*>(inParam);
        if (CXStandardSlider* ratio = GetSlider(kRatioSlider); ratio != nullptr)
            ratio->SetSliderTableValue(message->ratio);
        if (mSemitones != nullptr) {
            // Receiving is paused while the field is set; otherwise the effect's answer could
            // return as a new semitone command.
            StopReceiving();
            mSemitones->SetValue(message->semitones, false);
            StartReceiving();
        }
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
