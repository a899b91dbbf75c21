/*
 * Holds the one window factory shared by all slots; SetFactory returns the previous one for
 * restoring.
 */
#include "CEffectSlotWindow.h"

namespace {
CEffectSlotWindow::Factory gWindowFactory = nullptr;
}

CEffectSlotWindow::Factory CEffectSlotWindow::GetFactory()
{
    return gWindowFactory;
}

CEffectSlotWindow::Factory CEffectSlotWindow::SetFactory(Factory inFactory)
{
    Factory previous = gWindowFactory;
    gWindowFactory = inFactory;
    return previous;
}
