/*
 * Builds the fade-out half alone; HasFadeIn is false, so the first item goes unused.
 */
#include "CXEfxFadeOutGUI.h"

CXEfxFadeOutGUI::CXEfxFadeOutGUI(QWidget* inParent) : CXEfxFadeInOutGUI(inParent) {}

OSStatus CXEfxFadeOutGUI::FinishCreate(QWidget* inView)
{
    return BuildFades(inView, 2, 2);
}
