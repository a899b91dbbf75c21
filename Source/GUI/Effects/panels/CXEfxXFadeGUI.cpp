/*
 * Ties the fade panel of the base class to a CEfxXFade. The base builds the sliders and menus and
 * turns control messages into commands; this class supplies the effect's longest fade, channel,
 * rate and curves and the cross-fade icons for both menus.
 */
#include "CXEfxXFadeGUI.h"

#include "CEfxXFade.h"
#include "CX_XFadePopupMenu.h"
#include "StatusCodes.h"

CXEfxXFadeGUI::CXEfxXFadeGUI(QWidget* inParent) : CXEfxFadeInOutGUI(inParent) {}

CEfxXFade* CXEfxXFadeGUI::GetXFade() const
{
    // Null both when no manager is set and when the manager is another kind of effect, so callers
    // test one case.
    return dynamic_cast<CEfxXFade*>(GetManager());
}

OSStatus CXEfxXFadeGUI::FinishCreate(QWidget* inView)
{
    return BuildFades(inView, 2, 2);
}

bool CXEfxXFadeGUI::GetFadeFacts(FadeFacts& outFacts) const
{
    const CEfxXFade* effect = GetXFade();
    if (effect == nullptr)
        return false;
    outFacts.maxLength = effect->GetMaxInOutLength();
    outFacts.channel = effect->GetInitChannelID();
    outFacts.rate = effect->GetSampleRate();
    // The first envelope can speak for both, since the effect gives the two the same fade
    // commands.
    outFacts.curves = effect->GetEnvelope1();
    outFacts.lengths = nullptr;
    return true;
}

OSStatus CXEfxXFadeGUI::SetFadeInMenuIcons(CXMenuController* inMenu)
{
    return CX_XFadePopupMenu::SetMenuItemIconByResID(inMenu);
}

OSStatus CXEfxXFadeGUI::SetFadeOutMenuIcons(CXMenuController* inMenu)
{
    return CX_XFadePopupMenu::SetMenuItemIconByResID(inMenu);
}

OSStatus CXEfxXFadeGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Unbound, the panel's controls change nothing.
    if (GetXFade() == nullptr)
        return kStatusNoErr;
    return CXEfxFadeInOutGUI::ListenToMessageFromController(inMessage, inParam);
}
