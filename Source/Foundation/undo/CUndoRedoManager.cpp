/*
 * Keeps the list of recorded actions and moves the clients' state back and forth along it. Each
 * action holds the state from before its edit, so undoing edit n reads action n, and redoing it
 * reads action n + 1 or, for the newest edit, mPendingRedo. mCurrentIndex counts the edits that
 * are in effect: actions 1 to mCurrentIndex can be undone and those above it redone. PrepareUndo
 * makes both the actions for new edits and the snapshots that undo takes of the present state.
 * Changes arrive as commands in DoCommandSelf, and the multi-level operations end in a single undo
 * or redo command.
 */
#include "CUndoRedoManager.h"

#include <algorithm>
#include <cstring>

#include "CAppError.h"
#include "CResourceUtilities.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoActionPrms.h"
#include "CUndoRedoClient.h"
#include "CXAlert.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The most that the length byte of a Str255 can express.
constexpr std::size_t kMaxMenuTextLength = 255;

OSStatus Failed(const char* inWhere, OSStatus inCode)
{
    DoErrorDebug(inWhere, inCode);
    return inCode;
}

} // namespace

CUndoRedoManager::~CUndoRedoManager()
{
    // The history goes first, while the clients are still registered, because disposing of an
    // action shows it to each client in the list.
    DoClearUndoRedoHistory();
    RemoveAllUndoRedoClients();
}

// ---- Clients ------------------------------------------------------------------

OSStatus CUndoRedoManager::AddUndoRedoClient(CUndoRedoClient* inClient)
{
    if (inClient == nullptr)
        return Failed("Error into CUndoRedoManager::AddUndoRedoClient", kStatusBadArgument);
    // Adding a client twice succeeds without a second entry, so it won't write two blocks into one
    // action.
    if (mClients.ContainsItem(inClient))
        return kStatusNoErr;
    // A client belongs to one manager at a time. It leaves the old one before SetUndoRedoManager
    // below, since leaving clears the client's manager pointer.
    if (CUndoRedoManagerBase* previous = inClient->GetUndoRedoManager(); previous != nullptr && previous != this)
        previous->RemoveUndoRedoClient(inClient);
    if (mClients.AddItem(inClient) == kIndex_Bad)
        return Failed("Error into CUndoRedoManager::AddUndoRedoClient", kStatusGeneralFailure);
    inClient->SetUndoRedoManager(this);
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::RemoveUndoRedoClient(CUndoRedoClient* inClient)
{
    if (mClients.IsEmpty())
        return Failed("Error into CUndoRedoManager::RemoveUndoRedoClient", kStatusNoClientRegistered);
    if (!mClients.ContainsItem(inClient))
        return Failed("Error into CUndoRedoManager::RemoveUndoRedoClient", kStatusClientNotRegistered);
    mClients.Remove(inClient);
    inClient->SetUndoRedoManager(nullptr);
    return kStatusNoErr;
}

void CUndoRedoManager::RemoveAllUndoRedoClients()
{
    // The clients are not owned: only their pointers back to this manager are cleared, so that
    // their destructors don't call it later.
    for (CUndoRedoClient* client : mClients)
        if (client != nullptr)
            client->SetUndoRedoManager(nullptr);
    mClients.RemoveAllItems();
}

// ---- State --------------------------------------------------------------------

bool CUndoRedoManager::CanUndo() const { return !mHistory.IsEmpty() && mCurrentIndex != 0; }

// With 5 actions and mCurrentIndex 3, actions 4 and 5 are undone and can be redone; at 5 there is
// nothing to redo.
bool CUndoRedoManager::CanRedo() const { return mCurrentIndex < mHistory.GetCount(); }

CUndoRedoAction* CUndoRedoManager::GetAction(std::uint32_t inIndex) const
{
    // Starts as null, so an index at which nothing is fetched gives null. Positions count from 1.
    CUndoRedoAction* action = nullptr;
    mHistory.FetchItemAt(inIndex, action);
    return action;
}

void CUndoRedoManager::GetUndoString(StringPtr outText) const { MakeMenuText(false, outText); }

void CUndoRedoManager::GetRedoString(StringPtr outText) const { MakeMenuText(true, outText); }

void CUndoRedoManager::MakeMenuText(bool inRedo, StringPtr outText) const
{
    if (outText == nullptr)
        return;
    if (!(inRedo ? CanRedo() : CanUndo())) {
        const char* key = inRedo ? kCantRedoKey : kCantUndoKey;
        CXString text;
        // When the table has no such string, the key itself serves as the text; the prefix below
        // is handled the same way.
        if (CResourceUtilities::GetStringByID(kStringsTable, key, &text) != kStatusNoErr)
            text.Assign(key);
        text.GetPString(outText);
        return;
    }
    // The action at mCurrentIndex is the last edit in effect, and the one after it is the next to
    // redo.
    const CUndoRedoAction* action = GetAction(inRedo ? mCurrentIndex + 1 : mCurrentIndex);
    if (action == nullptr)
        return;
    const char* prefixKey = inRedo ? kRedoPrefixKey : kUndoPrefixKey;
    CXString prefix;
    if (CResourceUtilities::GetStringByID(kStringsTable, prefixKey, &prefix) != kStatusNoErr)
        prefix.Assign(prefixKey);
    Str255 text{};
    prefix.GetPString(text);
    ConstStringPtr undoText = action->GetUndoString();
    // The prefix is kept whole and the undo text is cut to fit: after a prefix of 5 characters, at
    // most 250 of the text are appended.
    const std::size_t appended = std::min<std::size_t>(undoText[0], kMaxMenuTextLength - text[0]);
    std::memcpy(text + 1 + text[0], undoText + 1, appended);
    text[0] = static_cast<unsigned char>(text[0] + appended);
    std::memcpy(outText, text, std::size_t{text[0]} + 1);
}

// ---- Preparing and disposing of actions ----------------------------------------------

OSStatus CUndoRedoManager::PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText)
{
    // Here inUndoText is a key into the strings table, while the longer overloads take the text as
    // it is to be shown.
    const CXString text = CResourceUtilities::GetStringByID(kStringsTable, inUndoText.c_str());
    return PrepareUndo(outAction, text, kDefaultActionID, 0, nullptr);
}

OSStatus CUndoRedoManager::PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText,
                                       std::uint32_t inActionID, std::uint32_t inUserData, void* inUserDataPtr)
{
    const CUndoRedoActionPrms prms(&inUndoText, inActionID, inUserData, inUserDataPtr);
    return PrepareUndo(outAction, &prms);
}

OSStatus CUndoRedoManager::PrepareUndo(CUndoRedoAction** outAction, const CUndoRedoActionPrms* inPrms)
{
    if (outAction == nullptr)
        return Failed("Error into CUndoRedoManager::PrepareUndo", kStatusBadArgument);
    *outAction = nullptr;
    CUndoRedoAction* action = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        LException::ThrowIfNil(inPrms);
        action = new CUndoRedoAction;
        LException::ThrowIfError(action->Initialize(inPrms));
        // The manager's own step runs before any client has written, and a failure in it abandons
        // the action.
        LException::ThrowIfError(PrepareUndoSelf(action));
        // The first client's block has to start at offset 0, where FindClientChunk begins its
        // walk.
        action->SetDataStreamMarker(0, streamFrom_Start);
        TPPArrayIterator<CUndoRedoClient*> clients(mClients);
        for (CUndoRedoClient* client = nullptr; clients.Next(client);)
            if (client != nullptr)
                LException::ThrowIfError(client->PrepareUndo(action));
    } catch (const LException& inException) {
        status = Failed("Error into CUndoRedoManager::PrepareUndo", inException.GetErrorCode());
    }
    if (status == kStatusNoErr) {
        *outAction = action;
        return kStatusNoErr;
    }

    // Some clients may not have written a block yet. DisposeUndoRedoAction ignores their failure
    // to find one, so the half-filled action and its file still go.
    if (action != nullptr)
        DisposeUndoRedoAction(&action);
    // With OK the answer is 0 although *outAction stays null, so each caller has to check the
    // pointer as well as the status.
    const std::int16_t answer = DoWarningConfirmByID(kStringsTable, kPrepareFailedQuestion, 0, nullptr,
                                                     kAlertDefaultText, kAlertDefaultText, nullptr);
    // OK: the edit goes ahead without being recorded.
    return answer == kAlertStdAlertOKButton ? kStatusNoErr : status;
}

OSStatus CUndoRedoManager::DisposeUndoRedoAction(CUndoRedoAction** ioAction)
{
    if (ioAction == nullptr || *ioAction == nullptr)
        return Failed("Error into CUndoRedoManager::DisposeUndoRedoAction", kStatusUndoRedoUnavailable);
    CUndoRedoAction* action = *ioAction;
    action->SetDataStreamMarker(0, streamFrom_Start);
    // The clients' answers are ignored: one that joined after the recording has no block here, and
    // that must not keep the action from being deleted.
    TPPArrayIterator<CUndoRedoClient*> clients(mClients);
    for (CUndoRedoClient* client = nullptr; clients.Next(client);)
        if (client != nullptr)
            client->DisposeUndoRedoAction(action);
    delete action;
    *ioAction = nullptr;
    return kStatusNoErr;
}

void CUndoRedoManager::DisposeIfAny(CUndoRedoAction*& ioAction)
{
    if (ioAction != nullptr)
        DisposeUndoRedoAction(&ioAction);
}

OSStatus CUndoRedoManager::PrepareSnapshot(CUndoRedoAction* inFrom, CUndoRedoAction** outSnapshot)
{
    // Text, ID and caller's data are copied from inFrom, but the blocks are newly written and hold
    // the clients' present state. As in PrepareUndo, *outSnapshot may be null with status 0.
    const CUndoRedoActionPrms prms(inFrom->GetUndoString(), inFrom->GetUndoActionID(), inFrom->GetUserData(),
                                   inFrom->GetUserDataPtr());
    return PrepareUndo(outSnapshot, &prms);
}

OSStatus CUndoRedoManager::RestoreClientsFrom(CUndoRedoAction* inAction, bool inStopAtFailure)
{
    // The first failure is the one reported. The first attempt at an undo or redo stops there, as
    // its caller rolls back; a roll-back passes false, so that one failing client doesn't keep the
    // others from being restored.
    OSStatus firstFailure = kStatusNoErr;
    inAction->SetDataStreamMarker(0, streamFrom_Start);
    TPPArrayIterator<CUndoRedoClient*> clients(mClients);
    for (CUndoRedoClient* client = nullptr; clients.Next(client);) {
        if (client == nullptr)
            continue;
        const OSStatus status = client->DoUndo(inAction);
        if (status != kStatusNoErr && firstFailure == kStatusNoErr) {
            firstFailure = status;
            if (inStopAtFailure)
                break;
        }
    }
    return firstFailure;
}

OSStatus CUndoRedoManager::TellClientsActionPassed(CUndoRedoAction* inAction)
{
    TPPArrayIterator<CUndoRedoClient*> clients(mClients);
    for (CUndoRedoClient* client = nullptr; clients.Next(client);) {
        if (client == nullptr)
            continue;
        if (const OSStatus status = client->GetActionBeforeUndo(inAction); status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

void CUndoRedoManager::DiscardRedoActions()
{
    // Counts down because the command removes the last action each time: with 5 actions and
    // mCurrentIndex 3, first 5 and then 4 go.
    for (std::uint32_t index = mHistory.GetCount(); index > mCurrentIndex; --index)
        DoCommand(kUndoRedoCmdRemoveAction, &index);
    DisposeIfAny(mPendingRedo);
}

// ---- The history ----------------------------------------------------------------

OSStatus CUndoRedoManager::DoAddUndoRedoAction(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return Failed("Error into CUndoRedoManager::DoAddUndoRedoAction", kStatusBadArgument);
    // A new edit throws the undone actions away.
    for (std::uint32_t index = mHistory.GetCount(); index > mCurrentIndex; --index)
        DoCommand(kUndoRedoCmdRemoveAction, &index);
    if (mHistory.AddItem(inAction) == kIndex_Bad)
        return Failed("Error into CUndoRedoManager::DoAddUndoRedoAction", kStatusGeneralFailure);
    // The new action is the last in the list and its edit is in effect, so nothing is left to
    // redo.
    mCurrentIndex = mHistory.GetCount();
    // The pending state belonged to the redo of the former newest edit, which the new edit makes
    // impossible.
    DisposeIfAny(mPendingRedo);
    return mCurrentIndex == 0 ? kStatusGeneralFailure : kStatusNoErr;
}

OSStatus CUndoRedoManager::DoRemoveUndoRedoAction(std::uint32_t /*inIndex*/)
{
    // The index names the last action for the views; the last one is removed.
    if (mHistory.IsEmpty())
        return Failed("Error into CUndoRedoManager::DoRemoveUndoRedoAction", kStatusGeneralFailure);
    // Fetched before the removal, which would leave the history without a pointer to it. Disposal
    // comes last, when the history no longer lists the action.
    CUndoRedoAction* action = GetAction(mHistory.GetCount());
    mHistory.RemoveItemsAt(1, mHistory.GetCount());
    // With 5 actions all in effect the index drops from 5 to 4; if the removed action was already
    // undone, the index stays.
    mCurrentIndex = std::min(mCurrentIndex, mHistory.GetCount());
    if (action != nullptr)
        DisposeUndoRedoAction(&action);
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoClearUndoRedoHistory()
{
    while (!mHistory.IsEmpty()) {
        // The oldest action goes first, and each leaves the list before it is destroyed, so the
        // history never lists a deleted one.
        CUndoRedoAction* action = GetAction(1);
        mHistory.RemoveItemsAt(1, 1);
        if (action != nullptr)
            DisposeUndoRedoAction(&action);
    }
    DisposeIfAny(mPendingRedo);
    mCurrentIndex = 0;
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoUndo()
{
    if (!CanUndo())
        return Failed("Error into CUndoRedoManager::DoUndo", kStatusUndoRedoUnavailable);
    CUndoRedoAction* action = GetAction(mCurrentIndex);
    if (action == nullptr)
        return kStatusNoErr;

    // The state from before the undo, for a redo and for a roll-back. A user
    // who goes on without it gets an undo without a redo.
    CUndoRedoAction* snapshot = nullptr;
    // Taken before DoUndoSelf and the clients change anything. A non-zero status means the user
    // declined to go on without it, and nothing has changed yet.
    if (const OSStatus status = PrepareSnapshot(action, &snapshot); status != kStatusNoErr)
        return Failed("Error into CUndoRedoManager::DoUndo", status);

    if (const OSStatus status = DoUndoSelf(action); status != kStatusNoErr) {
        DisposeIfAny(snapshot);
        return Failed("Error into CUndoRedoManager::DoUndo", status);
    }

    // Clients restored before the failing one are already in the old state, so the snapshot, if
    // there is one, brings every client back. mCurrentIndex has not moved yet.
    if (const OSStatus status = RestoreClientsFrom(action, true); status != kStatusNoErr) {
        if (snapshot != nullptr) {
            RestoreClientsFrom(snapshot, false);
            DisposeIfAny(snapshot);
        }
        return Failed("Error into CUndoRedoManager::DoUndo", status);
    }

    // Must be settled before the index drops, as afterwards it is below the count in every case.
    const bool newest = mCurrentIndex == mHistory.GetCount();
    --mCurrentIndex;
    if (snapshot == nullptr) {
        // The action just undone now lies above mCurrentIndex, so it is destroyed here with the
        // rest and must not be used afterwards.
        DiscardRedoActions();
    } else if (newest) {
        // With 3 actions, undoing edit 3 keeps the snapshot, as no action holds the state after
        // it. Undoing edit 2 next needs none, because action 3 holds that state.
        DisposeIfAny(mPendingRedo);
        mPendingRedo = snapshot;
    } else {
        // The state after this action is already held by the next one.
        DisposeIfAny(snapshot);
    }
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoRedo()
{
    if (!CanRedo())
        return Failed("Error into CUndoRedoManager::DoRedo", kStatusUndoRedoUnavailable);
    CUndoRedoAction* redone = GetAction(mCurrentIndex + 1);
    // With 3 actions and mCurrentIndex 1, redoing edit 2 restores from action 3. With
    // mCurrentIndex 2, redoing edit 3 restores from mPendingRedo, as there is no action 4.
    CUndoRedoAction* state = mCurrentIndex + 2 <= mHistory.GetCount() ? GetAction(mCurrentIndex + 2) : mPendingRedo;
    if (state == nullptr || redone == nullptr)
        return kStatusNoErr;

    // The clients see the redone edit's data while they restore.
    const std::uint32_t ownUserData = state->SetUserData(redone->GetUserData());
    void* const ownUserDataPtr = state->SetUserDataPtr(redone->GetUserDataPtr());

    OSStatus status = DoRedoSelf(state);
    if (status == kStatusNoErr) {
        status = RestoreClientsFrom(state, true);
        // A client that failed leaves the state half redone: every client
        // goes back to the state before the redo, held by the redone action.
        if (status != kStatusNoErr)
            RestoreClientsFrom(redone, false);
    }

    // The borrowed data goes back on success and on failure alike, because state belongs to
    // another edit or is the pending snapshot.
    state->SetUserData(ownUserData);
    state->SetUserDataPtr(ownUserDataPtr);
    if (status != kStatusNoErr)
        return Failed("Error into CUndoRedoManager::DoRedo", status);
    ++mCurrentIndex;
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoMultiLevelUndoRedo(std::uint32_t inTarget)
{
    // Targets past the end mean the newest action. A target is the number of edits in effect
    // afterwards, so 0 undoes everything.
    const std::uint32_t target = std::min(inTarget, mHistory.GetCount());
    if (target < mCurrentIndex)
        return DoMultiLevelUndo(target);
    if (target > mCurrentIndex)
        return DoMultiLevelRedo(target);
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoMultiLevelUndo(std::uint32_t inTarget)
{
    if (!CanUndo())
        return Failed("Error into CUndoRedoManager::DoMultiLevelUndo", kStatusUndoRedoUnavailable);
    if (inTarget == mCurrentIndex)
        return kStatusNoErr;
    if (inTarget > mCurrentIndex)
        return Failed("Error into CUndoRedoManager::DoMultiLevelUndo", kStatusBadArgument);
    CUndoRedoAction* action = GetAction(mCurrentIndex);
    if (action == nullptr)
        return kStatusNoErr;

    // Taken before the walk, at the starting state. The undo command below takes a snapshot of its
    // own, but after a walk its action is no longer the newest, so that one is dropped and this
    // one has to serve the redo.
    CUndoRedoAction* snapshot = nullptr;
    if (const OSStatus status = PrepareSnapshot(action, &snapshot); status != kStatusNoErr)
        return Failed("Error into CUndoRedoManager::DoMultiLevelUndo", status);
    const std::uint32_t startIndex = mCurrentIndex;
    const bool newest = mCurrentIndex == mHistory.GetCount();

    // Walk down to the action after the target, telling the clients of
    // every action passed; the single undo of that action then restores the
    // state from before it.
    OSStatus status = kStatusNoErr;
    // From 5 to target 2 the clients are told of actions 5, 4 and 3. The walk stops at 3, whose
    // undo restores the state from before edit 3 and leaves mCurrentIndex at 2.
    for (;;) {
        status = TellClientsActionPassed(GetAction(mCurrentIndex));
        if (status != kStatusNoErr || mCurrentIndex == 0 || mCurrentIndex <= inTarget + 1)
            break;
        --mCurrentIndex;
    }
    if (status == kStatusNoErr)
        status = DoCommand(kUndoRedoCmdUndo, nullptr);

    if (status != kStatusNoErr) {
        if (snapshot != nullptr) {
            RestoreClientsFrom(snapshot, false);
            DisposeIfAny(snapshot);
        }
        // The walk has moved the index without undoing anything, so it goes back to the start to
        // match the restored state.
        mCurrentIndex = std::min(startIndex, mHistory.GetCount());
        return Failed("Error into CUndoRedoManager::DoMultiLevelUndo", status);
    }

    if (snapshot == nullptr) {
        // Without a snapshot of the starting state the newest edit could not be redone, so all
        // actions above the target are dropped.
        DiscardRedoActions();
    } else if (newest && CanRedo()) {
        // CanRedo is false here when the inner undo went on without its snapshot and discarded the
        // redo actions; the pending state would then have no edit to serve. Otherwise this
        // snapshot replaces the one a single-step undo has just stored.
        DisposeIfAny(mPendingRedo);
        mPendingRedo = snapshot;
    } else {
        DisposeIfAny(snapshot);
    }
    return kStatusNoErr;
}

OSStatus CUndoRedoManager::DoMultiLevelRedo(std::uint32_t inTarget)
{
    if (!CanRedo())
        return Failed("Error into CUndoRedoManager::DoMultiLevelRedo", kStatusUndoRedoUnavailable);
    const std::uint32_t target = std::min(inTarget, mHistory.GetCount());
    if (target == mCurrentIndex)
        return kStatusNoErr;
    // A single step passes over no action, so the clients are not told of any.
    if (target == mCurrentIndex + 1)
        return DoCommand(kUndoRedoCmdRedo, nullptr);
    if (target < mCurrentIndex)
        return Failed("Error into CUndoRedoManager::DoMultiLevelRedo", kStatusBadArgument);

    // Walk up to the action before the target, telling the clients of every
    // action passed; the single redo of the target's action then restores
    // the state after it.
    const std::uint32_t startIndex = mCurrentIndex;
    // From 1 to target 4 the clients are told of actions 2 and 3, and mCurrentIndex stops at 3.
    // The redo then treats action 4 as the redone edit and restores from action 5, or from
    // mPendingRedo if 4 is the newest.
    ++mCurrentIndex;
    for (;;) {
        if (const OSStatus status = TellClientsActionPassed(GetAction(mCurrentIndex)); status != kStatusNoErr) {
            // Nothing has been restored yet: the state is still that of the start.
            mCurrentIndex = startIndex;
            return Failed("Error into CUndoRedoManager::DoMultiLevelRedo", status);
        }
        if (mCurrentIndex >= mHistory.GetCount() || mCurrentIndex >= target - 1)
            break;
        ++mCurrentIndex;
    }
    if (const OSStatus status = DoCommand(kUndoRedoCmdRedo, nullptr); status != kStatusNoErr)
        return Failed("Error into CUndoRedoManager::DoMultiLevelRedo", status);
    return kStatusNoErr;
}

// ---- Commands ---------------------------------------------------------------------

OSStatus CUndoRedoManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // inParam is untyped, so the caller must match the command: a std::uint32_t for going to a
    // position or removing, an UndoRedoAddActionRecord for adding. The other commands ignore it,
    // and unknown ones answer success.
    switch (inMessage) {
    case kUndoRedoCmdUndo:
        return DoUndo();
    case kUndoRedoCmdRedo:
        return DoRedo();
    case kUndoRedoCmdGoTo:
        if (inParam == nullptr)
            return Failed("Error into CUndoRedoManager::DoCommandSelf", kStatusBadArgument);
        return DoMultiLevelUndoRedo(*static_cast<const std::uint32_t*>(inParam));
    case kUndoRedoCmdClearHistory:
        return DoClearUndoRedoHistory();
    case kUndoRedoCmdAddAction:
        if (inParam == nullptr)
            return Failed("Error into CUndoRedoManager::DoCommandSelf", kStatusBadArgument);
        return DoAddUndoRedoAction(static_cast<const UndoRedoAddActionRecord*>(inParam)->action);
    case kUndoRedoCmdRemoveAction:
        if (inParam == nullptr)
            return Failed("Error into CUndoRedoManager::DoCommandSelf", kStatusBadArgument);
        return DoRemoveUndoRedoAction(*static_cast<const std::uint32_t*>(inParam));
    default:
        return kStatusNoErr;
    }
}

OSStatus CUndoRedoManager::DoUndoRedoCommand(std::int32_t inCommand, void* inData)
{
    // The way in for clients, which know only the base class; it leads to the same commands that
    // the manager gives itself.
    return DoCommand(inCommand, inData);
}

// An override that answers non-zero stops the undo before any client has been restored.
OSStatus CUndoRedoManager::DoUndoSelf(CUndoRedoAction* /*inAction*/) { return kStatusNoErr; }

// Receives the action whose state is restored, already carrying the redone edit's user data; a
// non-zero answer stops the redo before the clients are touched.
OSStatus CUndoRedoManager::DoRedoSelf(CUndoRedoAction* /*inAction*/) { return kStatusNoErr; }

// Runs for snapshots as well as for new edits, since both are made by PrepareUndo.
OSStatus CUndoRedoManager::PrepareUndoSelf(CUndoRedoAction* /*inAction*/) { return kStatusNoErr; }
