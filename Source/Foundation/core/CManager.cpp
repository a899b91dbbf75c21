/*
 * Keeps a list of view entries, each pairing an ID with a view, and runs commands against the
 * model before telling those views. Both DoCommand forms call DoCommandSelf first and broadcast
 * only if its answer allows it, so views hear of a change after it is made. The list may be null,
 * and the methods that use it check for that.
 */
#include "CManager.h"

#include <new>

#include "CManagerGUI.h"
#include "StatusCodes.h"

CManager::CManager() : mViews(new (std::nothrow) TPPArray<ViewEntry>)
{
}

CManager::~CManager()
{
    if (!mViews)
        return;
    const ArrayIndex count = mViews->GetCount();
    for (ArrayIndex index = 1; index <= count; ++index) {
        ViewEntry entry;
        // DetachManager clears the view's pointer to this model; otherwise the view's destructor
        // would later call UnregisterGUI on a destroyed object.
        if (mViews->FetchItemAt(index, entry) && entry.mView != nullptr)
            entry.mView->DetachManager();
    }
}

OSStatus CManager::RegisterGUI(CManagerGUI* inView, std::uint32_t& outViewID)
{
    if (!mViews)
        return kStatusNoViewList;
    // The counter only moves forward: after views 1 and 2, removing 1 still gives the next view 3,
    // so an old ID cannot reach a newer view.
    outViewID = mNextViewID++;
    mViews->AddItem(ViewEntry{outViewID, inView});
    return kStatusNoErr;
}

OSStatus CManager::UnregisterGUI(std::uint32_t inViewID)
{
    if (!mViews || mViews->IsEmpty())
        return kStatusNoViewRegistered;
    const ArrayIndex index = FindViewID(inViewID);
    if (index == kIndex_Bad)
        return kStatusViewIDNotRegistered;
    mViews->RemoveItemsAt(1, index);
    return kStatusNoErr;
}

OSStatus CManager::DoCommand(std::int32_t inMessage, void* inParam)
{
    const OSStatus answer = DoCommandSelf(inMessage, inParam);
    if (answer == kStatusNoErr || answer == kStatusDoneTellViews)
        BroadcastMessageToGUI(inMessage, inParam, 0, true);
    return answer;
}

OSStatus CManager::DoCommand(std::uint32_t inViewID, std::int32_t inMessage, void* inParam, std::uint8_t inTellViews,
                             std::uint8_t inTellCallingView)
{
    // Checked before DoCommandSelf, so a view that has already been unregistered cannot change the
    // model.
    if (!IsValidID(inViewID))
        return kStatusUnknownViewID;
    const OSStatus answer = DoCommandSelf(inMessage, inParam);
    if (inTellViews != 0 && (answer == kStatusNoErr || answer == kStatusDoneTellViews))
        BroadcastMessageToGUI(inMessage, inParam, inViewID, inTellCallingView);
    return answer;
}

void CManager::BroadcastMessageToGUI(std::int32_t inMessage, void* inParam, std::uint32_t inViewID,
                                     std::uint8_t inTellCallingView)
{
    if (!mViews)
        return;
    const ArrayIndex count = mViews->GetCount();
    for (ArrayIndex index = 1; index <= count; ++index) {
        ViewEntry entry;
        if (!mViews->FetchItemAt(index, entry) || entry.mView == nullptr)
            continue;
        // With ID 2 and inTellCallingView 0, views 1 and 3 are told and 2 is left out. ID 0
        // matches no entry, as IDs start at 1.
        if (inTellCallingView != 0 || entry.mViewID != inViewID)
            entry.mView->ListenFromManager(inMessage, inParam);
    }
}

OSStatus CManager::DoCommandSelf(std::int32_t, void*)
{
    return kStatusNoErr;
}

bool CManager::IsValidID(std::uint32_t inViewID) const
{
    return inViewID == 0 || FindViewID(inViewID) != kIndex_Bad;
}

ArrayIndex CManager::FindViewID(std::uint32_t inViewID) const
{
    if (!mViews)
        return kIndex_Bad;
    const ArrayIndex count = mViews->GetCount();
    for (ArrayIndex index = 1; index <= count; ++index) {
        if ((*mViews)[index].mViewID == inViewID)
            return index;
    }
    return kIndex_Bad;
}
