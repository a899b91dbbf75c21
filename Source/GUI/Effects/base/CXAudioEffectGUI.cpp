/*
 * Carries user changes from the balance slider and the bypass button to the bound effect as
 * commands, and brings the effect's announcements back to those controls. The manager is looked up
 * at each use; while none is bound, a command answers kErrNilPointer and control messages pass to
 * the base class. Both controls belong to others and may be absent, so each use checks its pointer
 * first.
 */
#include "CXAudioEffectGUI.h"

#include "CAudioEffect.h"
#include "CXSlider.h"
#include "StatusCodes.h"

CXAudioEffectGUI::CXAudioEffectGUI(QWidget* inParent) : CXView(inParent) {}

CXAudioEffectGUI::~CXAudioEffectGUI() = default;

// Null when nothing is bound and also when the manager is not a CAudioEffect. SendEffectCommand
// needs only the manager, so it still works in the second case.
CAudioEffect* CXAudioEffectGUI::GetEffect() const
{
    return dynamic_cast<CAudioEffect*>(GetManager());
}

void CXAudioEffectGUI::SetEfxBalanceSlider(CXSlider* inSlider)
{
    if (inSlider == nullptr)
        return;
    mBalanceSlider = inSlider;
    inSlider->SetValueMessage(kMsgEfxBalanceSlider);
    inSlider->AddListener(this);
    // A slider attached before an effect is bound is not moved here; announcement 115 or 130 sets
    // it later.
    if (CAudioEffect* effect = GetEffect(); effect != nullptr)
        inSlider->SetSliderTableValue(effect->GetExfBalance());
}

void CXAudioEffectGUI::SetBypassButton(CXView* inButton)
{
    // Null is stored too and so drops the button, whereas SetEfxBalanceSlider ignores null and
    // keeps the slider it has.
    mBypassButton = inButton;
    if (inButton != nullptr)
        inButton->AddReceiver(this);
}

OSStatus CXAudioEffectGUI::SendEffectCommand(std::int32_t inCommand, void* inRecord, bool inIncludeCaller)
{
    CManager* effect = GetManager();
    if (effect == nullptr)
        return kErrNilPointer;
    return effect->DoCommand(GetViewID(), inCommand, inRecord, 1, inIncludeCaller ? 1 : 0);
}

OSStatus CXAudioEffectGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (GetManager() == nullptr)
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    switch (inMessage) {
    // The caller is included, so this view also hears what the effect answers; the bypass command
    // below leaves it out.
    case kMsgEfxBalanceSlider:
        if (mBalanceSlider != nullptr && inParam != nullptr) {
            // The record's first field, the normalised position, is the balance.
            SendEffectCommand(kAIOPCmdSetBalance, inParam, true);
        }
        return kStatusNoErr;
    case kMsgEfxBypassButton:
        if (mBypassButton != nullptr) {
            std::uint32_t bypass = static_cast<std::uint32_t>(mBypassButton->GetValue());
            SendEffectCommand(kAIOPCmdSetBypass, &bypass, false);
        }
        return kStatusNoErr;
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioEffectGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    CAudioEffect* effect = GetEffect();
    // Cases that break also go on to CAudioGeneratorGUI; those that return (130, 133, 137 and 138)
    // end here.
    switch (inMessage) {
    case kEfxAnnounceReset:
        if (effect != nullptr && mBalanceSlider != nullptr)
            mBalanceSlider->SetSliderTableValue(effect->GetExfBalance());
        break;
    case kEfxAnnounceBypass:
        if (effect != nullptr && mBypassButton != nullptr)
            mBypassButton->SetValue(effect->IsEffectBypassON() ? 1 : 0, false);
        break;
    case kEfxAnnounceBalance:
        if (mBalanceSlider != nullptr && inParam != nullptr)
            mBalanceSlider->SetSliderTableValue(*static_cast<const double*>(inParam));
        return;
    case kEfxAnnounceProgram:
    case kEfxAnnounceBankLoaded:
        DoUpdateAllParameters();
        return;
    case kEfxAnnounceParameterInside:
        update();
        return;
    default:
        break;
    }
    CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
}

void CXAudioEffectGUI::DoUpdateAllParameters()
{
    update();
}
