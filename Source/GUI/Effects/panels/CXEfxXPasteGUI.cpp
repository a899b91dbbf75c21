/*
 * Edits the two fades of a cross-fade paste, each with a length slider and a curve menu. Slider
 * positions become frame counts in ListenToMessageFromController, and ListenFromManager turns the
 * counts announced by the effect back into positions. Both directions and the range set in
 * SetManagerSelf rest on MaximumOf and on the same factor of one half, so a change to that factor
 * has to be made in all three places.
 */
#include "CXEfxXPasteGUI.h"

#include <cmath>

#include <QMenu>

#include "CEfxInOutGain.h"
#include "CEfxXPaste.h"
#include "CX_XFadePopupMenu.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

CXEfxXPasteGUI::CXEfxXPasteGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

CEfxXPaste* CXEfxXPasteGUI::GetPaste() const
{
    return dynamic_cast<CEfxXPaste*>(GetManager());
}

// The longest fade in frames for one slider, or 0 without an effect. Any ID other than the fade-in
// slider's gets the fade-out length, so pass slider IDs, not menu IDs.
double CXEfxXPasteGUI::MaximumOf(std::int32_t inSlider) const
{
    const CEfxXPaste* paste = GetPaste();
    if (paste == nullptr)
        return 0.0;
    return inSlider == kFadeInSlider ? paste->GetMaxFadeInLength() : paste->GetMaxFadeOutLength();
}

OSStatus CXEfxXPasteGUI::FinishCreate(QWidget* inView)
{
    // The Make calls may throw, and TakeSubviews' status is turned into an exception too, so that
    // one handler gives the caller a status code for each failure.
    try {
        LException::ThrowIfError(TakeSubviews(inView));
        MakeSlider(kFadeInSlider, CXSlider::kDisplayInteger, 5000);
        MakeSlider(kFadeOutSlider, CXSlider::kDisplayInteger, 5001);
        MakeCurveMenu(kFadeInMenu, &CX_XFadePopupMenu::SetMenuItemIconByResID, 2);
        MakeCurveMenu(kFadeOutMenu, &CX_XFadePopupMenu::SetMenuItemIconByResID, 2);
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxXPasteGUI::SetManagerSelf()
{
    CEfxXPaste* paste = GetPaste();
    if (paste == nullptr)
        return kErrNilPointer;
    // A slider's travel reaches half the longest fade (see the length sent
    // below), so its field shows the milliseconds of the fade it sets.
    for (const std::int32_t id : {kFadeInSlider, kFadeOutSlider})
        if (CXStandardSlider* slider = GetSlider(id); slider != nullptr) {
            slider->SetTableMinValue(0.0);
            // The floor matches the cast that cuts the sent length at full travel. A longest fade
            // of 44101 frames halves to 22050.5 and then 22050, which the field shows as 500 ms at
            // 44100 Hz.
            slider->SetTableMaxValue(
                std::trunc(MillisecondsOf(std::floor(MaximumOf(id) / 2.0), paste->GetSampleRate())));
        }
    // Both menus must exist; if one is missing, the other is left as it is.
    if (GetMenu(kFadeInMenu) != nullptr && GetMenu(kFadeOutMenu) != nullptr) {
        GetMenu(kFadeInMenu)->SetCurrentMenuItem(2);
        GetMenu(kFadeOutMenu)->SetCurrentMenuItem(2);
    }
    update();
    return kStatusNoErr;
}

OSStatus CXEfxXPasteGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Without an effect the message ends here and does not reach the base class.
    if (GetPaste() == nullptr)
        return kStatusNoErr;
    switch (inMessage) {
    case kFadeInSlider:
    case kFadeOutSlider:
        if (GetSlider(inMessage) != nullptr && inParam != nullptr) {
            const double position = static_cast<const SliderValueMsg*>(inParam)->normValue;
            // With a longest fade of 40000 frames, position 0.5 sends 0.5 * 0.5 * 40000 = 10000
            // frames.
            CEfxInOutGain::SetEfxInOutFadeMsg fade{2, static_cast<std::uint32_t>(position * 0.5 * MaximumOf(inMessage))};
            SendEffectCommand(inMessage == kFadeInSlider ? kEfxXPasteCmdSetFadeIn : kEfxXPasteCmdSetFadeOut, &fade,
                              true);
        }
        return kStatusNoErr;
    case kFadeInMenu:
    case kFadeOutMenu:
        if (GetMenu(inMessage) != nullptr && inParam != nullptr) {
            // The menu reports an item number, while the effect's message carries an exponent.
            CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{2,
                                                              CurveExponentOfItem(*static_cast<std::int32_t*>(inParam))};
            SendEffectCommand(inMessage == kFadeInMenu ? kEfxXPasteCmdSetFadeInCurve : kEfxXPasteCmdSetFadeOutCurve,
                              &curve, false);
        }
        return kStatusNoErr;
    default:
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXEfxXPasteGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    if (GetPaste() == nullptr)
        return;
    if (inMessage == kEfxXPasteCmdSetFadeIn || inMessage == kEfxXPasteCmdSetFadeOut) {
        const std::int32_t id = inMessage == kEfxXPasteCmdSetFadeIn ? kFadeInSlider : kFadeOutSlider;
        CXStandardSlider* slider = GetSlider(id);
        const double maximum = MaximumOf(id);
        // Doubling undoes the half applied on sending: 10000 frames of 40000 give 2 * 10000 /
        // 40000 = 0.5. With a maximum of 0 the slider stays where it is.
        if (slider != nullptr && maximum > 0.0 && inParam != nullptr)
            slider->SetSliderNormValue(
                2.0 * static_cast<const CEfxInOutGain::SetEfxInOutFadeMsg*>(inParam)->length / maximum);
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
