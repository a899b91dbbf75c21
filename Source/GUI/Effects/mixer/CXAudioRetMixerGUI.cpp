/*
 * Keeps a column of mixer strips in step with the slots of one chain. Requests from controls go to
 * the chain as commands, and the chain's messages, arriving in ListenFromManager, insert, remove,
 * move or rebind the strips. The strip at index i of mEffxSlotGUIs carries component number i + 1,
 * so a change of order must renumber the strips behind it and end in LayOut. Setting a manager
 * rebuilds the whole column.
 */
#include "CXAudioRetMixerGUI.h"

#include "CAudioSendsMgr.h"
#include "CXSerialMixerEffCompGUI.h"
#include "StatusCodes.h"

CXAudioRetMixerGUI::CXAudioRetMixerGUI(QWidget* inParent) : QWidget(inParent)
{
    setObjectName("CXAudioRetMixerGUI");
    resize(CXMixerDryComponentGUI::kStripWidth, 0);
}

// The strips are deleted here, while the column is still whole, rather than by QWidget's own
// clean-up of its children.
CXAudioRetMixerGUI::~CXAudioRetMixerGUI()
{
    // The strips leave the chain before the column does.
    for (CXSerialMixerEffCompGUI* strip : mEffxSlotGUIs)
        delete strip;
    mEffxSlotGUIs.clear();
    delete mMaster;
}

// Gives null without a manager and also for a manager that is not a CAudioSendsMgr, so callers
// have to check the result.
CAudioSendsMgr* CXAudioRetMixerGUI::GetChain() const
{
    return dynamic_cast<CAudioSendsMgr*>(GetManager());
}

CXSerialMixerEffCompGUI* CXAudioRetMixerGUI::GetSlotStrip(std::uint32_t inNumber) const
{
    if (inNumber < 1 || inNumber > mEffxSlotGUIs.size())
        return nullptr;
    return mEffxSlotGUIs[inNumber - 1];
}

int CXAudioRetMixerGUI::GetStripHeight() const
{
    return CXMixerDryComponentGUI::kStripHeight;
}

// The strip gets its chain here, before the caller's Initialize gives it a component number. Qt
// keeps a child added to an already visible parent hidden, hence the call to show().
CXSerialMixerEffCompGUI* CXAudioRetMixerGUI::MakeStrip(std::int32_t inKind)
{
    auto* strip = new CXSerialMixerEffCompGUI(inKind, this);
    strip->SetManager(GetChain());
    strip->show();
    return strip;
}

// Stacks the strips by their real heights. With a master and two slots, each h high, the slots lie
// at h and 2h and the column is 3h high; without a master the first slot lies at 0.
void CXAudioRetMixerGUI::LayOut()
{
    int y = 0;
    if (mMaster != nullptr) {
        mMaster->move(0, 0);
        y = mMaster->height();
    }
    mSlotsTop = y;
    for (std::size_t i = 0; i < mEffxSlotGUIs.size(); ++i) {
        mEffxSlotGUIs[i]->move(0, y);
        y += mEffxSlotGUIs[i]->height();
    }
    setFixedSize(CXMixerDryComponentGUI::kStripWidth, y);
}

OSStatus CXAudioRetMixerGUI::SetManagerSelf()
{
    return SetUpModulesGUI();
}

// Starts from nothing each time, so it can be called again after the chain changes. Without a
// chain the column ends up empty, with no master either.
OSStatus CXAudioRetMixerGUI::SetUpModulesGUI()
{
    RemoveAllEffxSendGUIs();
    delete mMaster;
    mMaster = nullptr;
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr) {
        LayOut();
        return kStatusNoErr;
    }
    mMaster = MakeStrip(CXSerialMixerEffCompGUI::kMasterKind);
    mMaster->Initialize(0);
    const std::uint32_t count = chain->GetNumOfAudioEffectControls();
    // Slots count from 1 because component 0 is the master.
    for (std::uint32_t n = 1; n <= count; ++n) {
        CXSerialMixerEffCompGUI* strip = MakeStrip(CXSerialMixerEffCompGUI::kSlotKind);
        mEffxSlotGUIs.push_back(strip);
        strip->Initialize(static_cast<std::int32_t>(n));
    }
    LayOut();
    return kStatusNoErr;
}

// Accepts 1 up to the number of strips plus one, the last meaning append. It changes only the
// view; the chain must already have the slot.
OSStatus CXAudioRetMixerGUI::InsertEffxSendGUIAt(std::uint32_t inNumber)
{
    if (inNumber == 0 || inNumber > mEffxSlotGUIs.size() + 1)
        return kStatusBadArgument;
    if (GetChain() == nullptr)
        return kErrNilPointer;
    CXSerialMixerEffCompGUI* strip = MakeStrip(CXSerialMixerEffCompGUI::kSlotKind);
    mEffxSlotGUIs.insert(mEffxSlotGUIs.begin() + (inNumber - 1), strip);
    strip->Initialize(static_cast<std::int32_t>(inNumber));
    // The strips behind the new one move up a number. Inserting at 2 among three strips puts the
    // new one at index 1, and the loop then gives indices 2 and 3 the numbers 3 and 4.
    for (std::size_t k = inNumber; k < mEffxSlotGUIs.size(); ++k)
        mEffxSlotGUIs[k]->SetMixerComponentID(static_cast<std::int32_t>(k + 1));
    LayOut();
    return kStatusNoErr;
}

// Number 0 is an error, but a number past the end counts as done, since there is no such strip to
// remove.
OSStatus CXAudioRetMixerGUI::RemoveEffxSendGUI(std::uint32_t inNumber)
{
    if (inNumber == 0)
        return kStatusBadArgument;
    if (inNumber > mEffxSlotGUIs.size())
        return kStatusNoErr;
    CXSerialMixerEffCompGUI* strip = mEffxSlotGUIs[inNumber - 1];
    // The strip leaves the list first, so that lookups, renumbering and layout no longer meet it
    // while it waits for its deletion.
    mEffxSlotGUIs.erase(mEffxSlotGUIs.begin() + (inNumber - 1));
    // The removal may come from the strip's own menu: it goes once its
    // handler has returned.
    strip->SetManager(nullptr);
    strip->hide();
    strip->deleteLater();
    // Removing 2 of four strips starts at index 1, where the former strips 3 and 4 become 2 and 3.
    for (std::size_t k = inNumber - 1; k < mEffxSlotGUIs.size(); ++k)
        mEffxSlotGUIs[k]->SetMixerComponentID(static_cast<std::int32_t>(k + 1));
    LayOut();
    return kStatusNoErr;
}

// inTo is the place the strip has after the move, counted with the strip already taken out. Moving
// 1 to 3 in A B C D leaves B C D, then inserts at index 2, giving B C A D.
OSStatus CXAudioRetMixerGUI::MoveEffxSendGUI(std::uint32_t inFrom, std::uint32_t inTo)
{
    const std::size_t count = mEffxSlotGUIs.size();
    if (inFrom < 1 || inFrom > count || inTo < 1 || inTo > count)
        return kStatusBadArgument;
    CXSerialMixerEffCompGUI* moved = mEffxSlotGUIs[inFrom - 1];
    mEffxSlotGUIs.erase(mEffxSlotGUIs.begin() + (inFrom - 1));
    mEffxSlotGUIs.insert(mEffxSlotGUIs.begin() + (inTo - 1), moved);
    for (std::size_t k = 0; k < mEffxSlotGUIs.size(); ++k)
        mEffxSlotGUIs[k]->SetMixerComponentID(static_cast<std::int32_t>(k + 1));
    LayOut();
    return kStatusNoErr;
}

// Deletes the strips at once, unlike RemoveEffxSendGUI, so it must not be called from a handler of
// one of these strips.
OSStatus CXAudioRetMixerGUI::RemoveAllEffxSendGUIs()
{
    while (!mEffxSlotGUIs.empty()) {
        CXSerialMixerEffCompGUI* strip = mEffxSlotGUIs.back();
        mEffxSlotGUIs.pop_back();
        delete strip;
    }
    LayOut();
    return kStatusNoErr;
}

// Adds or drops strips at the end only; the ones in front keep their numbers and are not rebound
// here. ResyncEffxSendGUI does the rebinding.
OSStatus CXAudioRetMixerGUI::UpdateEffxSendGUICount()
{
    CAudioSendsMgr* chain = GetChain();
    if (chain == nullptr)
        return kErrNilPointer;
    const std::uint32_t count = chain->GetNumOfAudioEffectControls();
    while (mEffxSlotGUIs.size() < count)
        InsertEffxSendGUIAt(static_cast<std::uint32_t>(mEffxSlotGUIs.size() + 1));
    while (mEffxSlotGUIs.size() > count)
        RemoveEffxSendGUI(static_cast<std::uint32_t>(mEffxSlotGUIs.size()));
    return kStatusNoErr;
}

// The count is settled first, so that each strip has a slot to bind to when the loop reaches it.
OSStatus CXAudioRetMixerGUI::ResyncEffxSendGUI()
{
    if (GetChain() == nullptr)
        return kErrNilPointer;
    UpdateEffxSendGUICount();
    if (mMaster != nullptr)
        mMaster->SetAEControlToManagerGUI();
    for (CXSerialMixerEffCompGUI* strip : mEffxSlotGUIs)
        strip->SetAEControlToManagerGUI();
    update();
    return kStatusNoErr;
}

OSStatus CXAudioRetMixerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CAudioSendsMgr* chain = GetChain();
    switch (inMessage) {
    case kMsgAppendSlot:
        if (chain != nullptr) {
            // Only the request is sent here. The strip is made when the chain's kChainCmdAddSlot
            // message reaches ListenFromManager.
            std::uint32_t position = GetNumOfSlotStrips() + 1;
            return chain->DoCommand(GetViewID(), kChainCmdAddSlot, &position, 1, 1);
        }
        return kStatusNoErr;
    case kMsgRemoveLastSlot:
        if (chain != nullptr && !mEffxSlotGUIs.empty())
            return mEffxSlotGUIs.back()->DoRemoveEffxSlot();
        return kStatusNoErr;
    default:
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

void CXAudioRetMixerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // Read only by the slot messages: adding and removing use one 1-based number, moving uses two,
    // from and to.
    const auto* numbers = static_cast<const std::uint32_t*>(inParam);
    switch (inMessage) {
    // After these messages the slots may be other objects even if their count is the same, so the
    // strips are bound again and not merely counted.
    case kChainMsgChanged:
    case kChainCmdClearAll:
    case kChainCmdLoadPreset:
    case kChainCmdPastePreset:
    case kChainCmdClearAllToo:
        ResyncEffxSendGUI();
        break;
    case kChainCmdAddSlot:
        if (numbers != nullptr)
            InsertEffxSendGUIAt(numbers[0]);
        break;
    case kChainCmdRemoveSlot:
        if (numbers != nullptr)
            RemoveEffxSendGUI(numbers[0]);
        break;
    case kChainCmdMoveSlot:
        if (numbers != nullptr)
            MoveEffxSendGUI(numbers[0], numbers[1]);
        break;
    case kChainMsgSlotCount:
        UpdateEffxSendGUICount();
        break;
    default:
        break;
    }
}
