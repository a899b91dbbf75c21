#include "CReceiver.h"

#include "CController.h"

CReceiver::CReceiver(CController* inController)
{
    if (inController != nullptr)
        inController->AddReceiver(this);
}

CReceiver::~CReceiver()
{
    // Leave every controller still known. A receiver left on an IRQ list by
    // mistake is taken off it too, so no controller keeps a dangling entry.
    TPPArrayIterator<CController*> iterator(mControllers);
    CController* controller = nullptr;
    while (iterator.Next(controller)) {
        if (controller == nullptr)
            continue;
        if (controller->HasReceiver(this, 1))
            controller->RemoveIRQReceiver(this);
        controller->RemoveReceiver(this);
    }
}

OSStatus CReceiver::ListenToMessageFromController(std::int32_t, void*)
{
    return 0;
}

bool CReceiver::ListenToCommandFromController(const HICommandExtended&)
{
    return false;
}

void CReceiver::AddController(CController* inController)
{
    mControllers.AddItem(inController);
    AddControllerSelf(inController);
}

void CReceiver::RemoveController(CController* inController)
{
    RemoveControllerSelf(inController);
    mControllers.Remove(inController);
}
