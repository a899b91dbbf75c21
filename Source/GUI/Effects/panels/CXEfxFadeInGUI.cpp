/*
 * Builds the fade-in half alone; HasFadeOut is false, so the second item goes unused.
 */
#include "CXEfxFadeInGUI.h"

CXEfxFadeInGUI::CXEfxFadeInGUI(QWidget* inParent) : CXEfxFadeInOutGUI(inParent) {}

OSStatus CXEfxFadeInGUI::FinishCreate(QWidget* inView)
{
    return BuildFades(inView, 2, 2);
}
