#include "CManagerGUI.h"

#include "CManager.h"
#include "StatusCodes.h"

CManagerGUI::~CManagerGUI()
{
    if (mManager != nullptr)
        mManager->UnregisterGUI(mViewID);
}

OSStatus CManagerGUI::SetManager(CManager* inManager)
{
    const OSStatus setup = SetupSetManager(inManager);
    if (setup != kStatusNoErr)
        return setup;
    if (mManager != nullptr)
        mManager->UnregisterGUI(mViewID);
    mManager = inManager;
    // A model that could not register the view would never detach it: the
    // view stays unbound rather than keep a model that may go away unseen.
    if (mManager != nullptr && mManager->RegisterGUI(this, mViewID) != kStatusNoErr)
        mManager = nullptr;
    return SetManagerSelf();
}

OSStatus CManagerGUI::DetachManager()
{
    const OSStatus answer = DetachManagerSelf();
    mManager = nullptr;
    return answer;
}

void CManagerGUI::ListenFromManager(std::int32_t, const void*)
{
}

OSStatus CManagerGUI::SetupSetManager(CManager*)
{
    return kStatusNoErr;
}

OSStatus CManagerGUI::SetManagerSelf()
{
    return kStatusNoErr;
}

OSStatus CManagerGUI::DetachManagerSelf()
{
    return kStatusNoErr;
}
