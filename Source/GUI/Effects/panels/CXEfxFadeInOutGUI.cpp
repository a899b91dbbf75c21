/*
 * Builds and runs the fade length sliders and curve menus, and is the base that other fade panels
 * adapt through virtual methods. BuildFades makes the controls, then SetManagerSelf gathers a
 * FadeFacts from the bound effect and BindFades shows it. After that, control moves become
 * commands to the effect in ListenToMessageFromController, and length changes come back through
 * ListenFromManager to place the slider. Both directions scale by FadeShare and the longest
 * length, so they must stay inverse to each other.
 */
#include <QMenu>

#include "CXEfxFadeInOutGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CEfxEnvelope.h"
#include "CEfxInOutGain.h"
#include "CXFadeInPopupMenu.h"
#include "CXFadeOutPopupMenu.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Stages of the effect's envelope whose curve exponents the two menus show.
constexpr std::uint32_t kFadeInStage = 2;
constexpr std::uint32_t kFadeOutStage = 4;

} // namespace

CXEfxFadeInOutGUI::CXEfxFadeInOutGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

// Null when nothing is bound or the manager is of another class; callers must test it.
CEfxInOutGain* CXEfxFadeInOutGUI::GetInOutGain() const
{
    return dynamic_cast<CEfxInOutGain*>(GetManager());
}

OSStatus CXEfxFadeInOutGUI::SetFadeInMenuIcons(CXMenuController* inMenu)
{
    return CXFadeInPopupMenu::SetMenuItemIconByResID(inMenu);
}

OSStatus CXEfxFadeInOutGUI::SetFadeOutMenuIcons(CXMenuController* inMenu)
{
    return CXFadeOutPopupMenu::SetMenuItemIconByResID(inMenu);
}

// Only the fades this panel has are built, and a menu that comes back null is skipped. A thrown
// LException ends the build and becomes the returned status, with the controls made so far left in
// place.
OSStatus CXEfxFadeInOutGUI::BuildFades(QWidget* inView, std::uint16_t inFadeInItem, std::uint16_t inFadeOutItem)
{
    try {
        LException::ThrowIfError(TakeSubviews(inView));
        if (HasFadeIn())
            MakeSlider(kFadeInSlider, CXSlider::kDisplayInteger, 5000);
        if (HasFadeOut())
            MakeSlider(kFadeOutSlider, CXSlider::kDisplayInteger, 5001);
        // The icon setters are virtual: a subclass may swap them.
        if (HasFadeIn())
            if (CXPopupMenuController* menu = MakeCurveMenu(kFadeInMenu, nullptr, inFadeInItem); menu != nullptr)
                LException::ThrowIfError(SetFadeInMenuIcons(menu));
        if (HasFadeOut())
            if (CXPopupMenuController* menu = MakeCurveMenu(kFadeOutMenu, nullptr, inFadeOutItem); menu != nullptr)
                LException::ThrowIfError(SetFadeOutMenuIcons(menu));
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return kStatusNoErr;
}

OSStatus CXEfxFadeInOutGUI::FinishCreate(QWidget* inView)
{
    return BuildFades(inView, 2, 3);
}

// Fills the facts afresh at each call, with pointers borrowed from the bound effect, so they must
// not be kept past the current message. On false outFacts is untouched.
bool CXEfxFadeInOutGUI::GetFadeFacts(FadeFacts& outFacts) const
{
    const CEfxInOutGain* effect = GetInOutGain();
    if (effect == nullptr)
        return false;
    outFacts.maxLength = effect->GetMaxInOutLength();
    outFacts.channel = effect->GetInitChannelID();
    outFacts.rate = effect->GetSampleRate();
    outFacts.curves = effect;
    outFacts.lengths = effect;
    return true;
}

// A missing menu or slider is skipped, so one routine serves panels with one fade or two. A curve
// exponent that the envelope cannot give leaves the menu's item as it is.
void CXEfxFadeInOutGUI::BindFades(const FadeFacts& inFacts)
{
    float exponent = 0.5f;
    if (CXPopupMenuController* menu = GetMenu(kFadeInMenu); menu != nullptr && inFacts.curves != nullptr)
        if (inFacts.curves->GetEnvStageCurveExpAtIndex(1, kFadeInStage, &exponent) == kStatusNoErr)
            menu->SetCurrentMenuItem(CurveItemOfExponent(exponent));
    if (CXPopupMenuController* menu = GetMenu(kFadeOutMenu); menu != nullptr && inFacts.curves != nullptr)
        if (inFacts.curves->GetEnvStageCurveExpAtIndex(1, kFadeOutStage, &exponent) == kStatusNoErr)
            menu->SetCurrentMenuItem(CurveItemOfExponent(exponent));
    // With a share of 0.5 and 88201 frames the range is 44100 frames, which at 44100 Hz makes 1000
    // ms; with a share of 1.0 it is all 88201, cut to 2000 ms.
    const double range = FadeShare() < 1.0 ? std::floor(static_cast<double>(inFacts.maxLength) / 2.0)
                                           : static_cast<double>(inFacts.maxLength);
    const double top = std::trunc(MillisecondsOf(range, inFacts.rate));
    for (const std::int32_t id : {kFadeInSlider, kFadeOutSlider}) {
        CXStandardSlider* slider = GetSlider(id);
        if (slider == nullptr)
            continue;
        // The range goes in first, so that the value is placed on the new scale.
        slider->SetTableMinValue(0.0);
        slider->SetTableMaxValue(top);
        if (inFacts.lengths != nullptr) {
            const std::int64_t frames =
                id == kFadeInSlider ? inFacts.lengths->GetFadeInLength(0) : inFacts.lengths->GetFadeOutLength(0);
            slider->SetSliderTableValue(MillisecondsOf(static_cast<double>(frames), inFacts.rate));
        }
    }
}

OSStatus CXEfxFadeInOutGUI::SetManagerSelf()
{
    FadeFacts facts;
    if (!GetFadeFacts(facts)) {
        DoErrorDebug(BindingName(), kErrNilPointer);
        return kErrNilPointer;
    }
    BindFades(facts);
    update();
    return kStatusNoErr;
}

OSStatus CXEfxFadeInOutGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    FadeFacts facts;
    if (!GetFadeFacts(facts))
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    switch (inMessage) {
    case kFadeInSlider:
    case kFadeOutSlider: {
        if (GetSlider(inMessage) == nullptr || inParam == nullptr)
            return kStatusNoErr;
        const double position = static_cast<const SliderValueMsg*>(inParam)->normValue;
        // Position 0.25 of 100000 frames at share 0.5 gives 12500 frames. The cast cuts the
        // fraction, and the max keeps a negative value away from the unsigned type.
        const double frames = position * FadeShare() * static_cast<double>(facts.maxLength);
        CEfxInOutGain::SetEfxInOutFadeMsg fade{facts.channel,
                                               static_cast<std::uint32_t>(std::max(0.0, frames))};
        SendEffectCommand(inMessage == kFadeInSlider ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut, &fade, true);
        return kStatusNoErr;
    }
    case kFadeInMenu:
    case kFadeOutMenu: {
        if (GetMenu(inMessage) == nullptr || inParam == nullptr)
            return kStatusNoErr;
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{facts.channel,
                                                          CurveExponentOfItem(*static_cast<std::int32_t*>(inParam))};
        SendEffectCommand(inMessage == kFadeInMenu ? kEfxInOutCmdFadeInCurveByExp : kEfxInOutCmdFadeOutCurveByExp,
                          &curve, false);
        return kStatusNoErr;
    }
    default:
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXEfxFadeInOutGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    FadeFacts facts;
    if (GetFadeFacts(facts) && inParam != nullptr &&
        (inMessage == kEfxInOutCmdSetFadeIn || inMessage == kEfxInOutCmdSetFadeOut)) {
        CXStandardSlider* slider = GetSlider(inMessage == kEfxInOutCmdSetFadeIn ? kFadeInSlider : kFadeOutSlider);
        const double maximum = static_cast<double>(facts.maxLength);
        // The inverse of the slider command: 12500 / (0.5 * 100000) is 0.25. An empty selection
        // has maximum 0 and would divide by zero, so the slider stays.
        if (slider != nullptr && maximum > 0.0) {
            const auto* fade = static_cast<const CEfxInOutGain::SetEfxInOutFadeMsg*>(inParam);
            slider->SetSliderNormValue(static_cast<double>(fade->length) / (FadeShare() * maximum));
        }
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
