#include <QMenu>

#include "CXEfxFadeInOutGUI.h"

#include <cmath>

#include "CAppError.h"
#include "CEfxInOutGain.h"
#include "CXFadeInPopupMenu.h"
#include "CXFadeOutPopupMenu.h"
#include "CXMenuController.h"
#include "CXStandardSlider.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::uint32_t kFadeInStage = 2;
constexpr std::uint32_t kFadeOutStage = 4;

} // namespace

CXEfxFadeInOutGUI::CXEfxFadeInOutGUI(QWidget* inParent) : CXDSPEffectGUI(inParent) {}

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

void CXEfxFadeInOutGUI::BindFades(CEfxInOutGain& inEffect)
{
    float exponent = 0.5f;
    if (CXPopupMenuController* menu = GetMenu(kFadeInMenu); menu != nullptr)
        if (inEffect.GetEnvStageCurveExpAtIndex(1, kFadeInStage, &exponent) == kStatusNoErr)
            menu->SetCurrentMenuItem(CurveItemOfExponent(exponent));
    if (CXPopupMenuController* menu = GetMenu(kFadeOutMenu); menu != nullptr)
        if (inEffect.GetEnvStageCurveExpAtIndex(1, kFadeOutStage, &exponent) == kStatusNoErr)
            menu->SetCurrentMenuItem(CurveItemOfExponent(exponent));
    const double rate = inEffect.GetSampleRate();
    const double range = FadeShare() < 1.0 ? std::floor(static_cast<double>(inEffect.GetMaxInOutLength()) / 2.0)
                                           : static_cast<double>(inEffect.GetMaxInOutLength());
    const double top = std::trunc(MillisecondsOf(range, rate));
    if (CXStandardSlider* slider = GetSlider(kFadeInSlider); slider != nullptr) {
        slider->SetTableMinValue(0.0);
        slider->SetTableMaxValue(top);
        slider->SetSliderTableValue(MillisecondsOf(static_cast<double>(inEffect.GetFadeInLength(0)), rate));
    }
    if (CXStandardSlider* slider = GetSlider(kFadeOutSlider); slider != nullptr) {
        slider->SetTableMinValue(0.0);
        slider->SetTableMaxValue(top);
        slider->SetSliderTableValue(MillisecondsOf(static_cast<double>(inEffect.GetFadeOutLength(0)), rate));
    }
}

OSStatus CXEfxFadeInOutGUI::SetManagerSelf()
{
    CEfxInOutGain* effect = GetInOutGain();
    if (effect == nullptr) {
        DoErrorDebug(BindingName(), kErrNilPointer);
        return kErrNilPointer;
    }
    BindFades(*effect);
    update();
    return kStatusNoErr;
}

OSStatus CXEfxFadeInOutGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CEfxInOutGain* effect = GetInOutGain();
    if (effect == nullptr)
        return CXAudioEffectGUI::ListenToMessageFromController(inMessage, inParam);
    switch (inMessage) {
    case kFadeInSlider:
    case kFadeOutSlider: {
        if (GetSlider(inMessage) == nullptr || inParam == nullptr)
            return kStatusNoErr;
        const double position = static_cast<const SliderValueMsg*>(inParam)->normValue;
        const double frames = position * FadeShare() * static_cast<double>(effect->GetMaxInOutLength());
        CEfxInOutGain::SetEfxInOutFadeMsg fade{effect->GetInitChannelID(),
                                               static_cast<std::uint32_t>(std::max(0.0, frames))};
        SendEffectCommand(inMessage == kFadeInSlider ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut, &fade, true);
        return kStatusNoErr;
    }
    case kFadeInMenu:
    case kFadeOutMenu: {
        if (GetMenu(inMessage) == nullptr || inParam == nullptr)
            return kStatusNoErr;
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve{effect->GetInitChannelID(),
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
    CEfxInOutGain* effect = GetInOutGain();
    if (effect != nullptr && inParam != nullptr &&
        (inMessage == kEfxInOutCmdSetFadeIn || inMessage == kEfxInOutCmdSetFadeOut)) {
        CXStandardSlider* slider = GetSlider(inMessage == kEfxInOutCmdSetFadeIn ? kFadeInSlider : kFadeOutSlider);
        const double maximum = static_cast<double>(effect->GetMaxInOutLength());
        if (slider != nullptr && maximum > 0.0) {
            const auto* fade = static_cast<const CEfxInOutGain::SetEfxInOutFadeMsg*>(inParam);
            slider->SetSliderNormValue(static_cast<double>(fade->length) / (FadeShare() * maximum));
        }
        return;
    }
    CXAudioEffectGUI::ListenFromManager(inMessage, inParam);
}
