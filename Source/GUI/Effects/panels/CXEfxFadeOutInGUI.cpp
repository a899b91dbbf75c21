/*
 * Swaps the two icon setters that BuildFades calls through virtual dispatch; building, binding and
 * commands stay those of the fade panel.
 */
#include "CXEfxFadeOutInGUI.h"

#include "CXFadeInPopupMenu.h"
#include "CXFadeOutPopupMenu.h"

CXEfxFadeOutInGUI::CXEfxFadeOutInGUI(QWidget* inParent) : CXEfxFadeInOutGUI(inParent) {}

OSStatus CXEfxFadeOutInGUI::SetFadeInMenuIcons(CXMenuController* inMenu)
{
    return CXFadeOutPopupMenu::SetMenuItemIconByResID(inMenu);
}

OSStatus CXEfxFadeOutInGUI::SetFadeOutMenuIcons(CXMenuController* inMenu)
{
    return CXFadeInPopupMenu::SetMenuItemIconByResID(inMenu);
}
