#pragma once
// CUndoRedoManager: the undo history of one document. It keeps the recorded
// actions (oldest first), the undo clients that take part, and the current
// index that separates what is done (actions 1 to the index) from what is
// undone (the actions above it), and moves that index: undo, redo, undo or
// redo to any point of the history, and adding an action after a new edit.
//
// Action k holds every client's state from just before edit k, so the state
// after edit k is held by action k + 1, or for the newest action by the
// pending redo action, a snapshot made when the newest action is undone.
//
// It is a model: callers reach the history through its commands 5201 to
// 5206 (CManager::DoCommand), so that the views bound to it (the undo history
// view) follow every change. It also makes the texts of the Undo and Redo
// menu items from the "UndoRedo" strings table. Main thread only.

#include <cstdint>

#include "CManager.h"
#include "CUndoRedoManagerBase.h"
#include "CXString.h"
#include "DateTimeRec.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CUndoRedoAction;
class CUndoRedoActionPrms;
class CUndoRedoClient;

// Nothing to undo, nothing to redo, or no action to dispose of.
constexpr OSStatus kStatusUndoRedoUnavailable = 2399;

class CUndoRedoManager : public CManager, public CUndoRedoManagerBase {
public:
    // The strings table of the menu texts, the undo texts and the alert.
    static constexpr const char* kStringsTable = "UndoRedo";
    static constexpr const char* kCantUndoKey = "Can't Undo";
    static constexpr const char* kCantRedoKey = "Can't Redo";
    static constexpr const char* kUndoPrefixKey = "Undo ";
    static constexpr const char* kRedoPrefixKey = "Redo ";
    static constexpr const char* kPrepareFailedQuestion =
        "Sorry, an error happened setting data for Undo. It will be not possible to Undo this edit. Do you wish to "
        "proceed?";
    // The action ID of the short form of PrepareUndo.
    static constexpr std::uint32_t kDefaultActionID = 1;

    CUndoRedoManager() = default;
    // Clears the history (deleting every data file) and lets go of the clients.
    ~CUndoRedoManager() override;

    OSStatus Initialize() { return 0; }

    // ---- Clients -------------------------------------------------------------
    // Appends the client and becomes its manager (a client of another
    // manager leaves that one first). Null: 2397.
    virtual OSStatus AddUndoRedoClient(CUndoRedoClient* inClient);
    // Empty list: 2412; a client not listed: 2411. The client's manager
    // pointer is cleared.
    OSStatus RemoveUndoRedoClient(CUndoRedoClient* inClient) override;
    virtual void RemoveAllUndoRedoClients();

    // ---- State ---------------------------------------------------------------
    virtual bool CanUndo() const;
    virtual bool CanRedo() const;
    virtual std::uint32_t GetCurrentActionIndex() const { return mCurrentIndex; }
    std::uint32_t GetActionCount() const { return mHistory.GetCount(); }
    // When the history began (the manager was made): the time of the
    // history's first row, "Start".
    const DateTimeRec& GetStartDateTime() const { return mStartDateTime; }
    // The action at a 1-based index; null when there is none.
    CUndoRedoAction* GetAction(std::uint32_t inIndex) const;
    bool HasPendingRedoAction() const { return mPendingRedo != nullptr; }
    // The menu texts into a 256-byte length-byte buffer: "Can't Undo", or
    // "Undo " and the undo text of the action to undo (the same for redo).
    virtual void GetUndoString(StringPtr outText) const;
    virtual void GetRedoString(StringPtr outText) const;

    // ---- Preparing an action -----------------------------------------------------
    // The text is a key of the "UndoRedo" table; action ID 1, no user data.
    virtual OSStatus PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText);
    OSStatus PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText, std::uint32_t inActionID,
                         std::uint32_t inUserData, void* inUserDataPtr) override;
    // Makes a new action and lets every client write its block. A failure
    // asks the user whether to go on without undo: OK answers 0 with a null
    // action, Cancel the failure. *outAction is null after every failure.
    virtual OSStatus PrepareUndo(CUndoRedoAction** outAction, const CUndoRedoActionPrms* inPrms);
    // Gives every client the action for disposal, deletes it (and its file)
    // and sets *ioAction to null. No action: 2399.
    OSStatus DisposeUndoRedoAction(CUndoRedoAction** ioAction) override;

    // ---- Moving through the history (callers use the commands) ------------------
    virtual OSStatus DoMultiLevelUndoRedo(std::uint32_t inTarget);
    virtual OSStatus DoMultiLevelUndo(std::uint32_t inTarget);
    virtual OSStatus DoMultiLevelRedo(std::uint32_t inTarget);
    virtual OSStatus DoUndo();
    virtual OSStatus DoRedo();
    virtual OSStatus DoClearUndoRedoHistory();
    virtual OSStatus DoAddUndoRedoAction(CUndoRedoAction* inAction);
    virtual OSStatus DoRemoveUndoRedoAction(std::uint32_t inIndex);

    // Commands 5201 to 5206; any other answers 0 and does nothing.
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus DoUndoRedoCommand(std::int32_t inCommand, void* inData) override;

protected:
    // Steps for a subclass, run before the clients are called; 0 here.
    virtual OSStatus DoUndoSelf(CUndoRedoAction* inAction);
    virtual OSStatus DoRedoSelf(CUndoRedoAction* inAction);
    virtual OSStatus PrepareUndoSelf(CUndoRedoAction* inAction);

private:
    // Prepares a snapshot of the present state with the parameters of inFrom.
    OSStatus PrepareSnapshot(CUndoRedoAction* inFrom, CUndoRedoAction** outSnapshot);
    // Every client restores its state from the action; answers the first
    // failure (and stops there when inStopAtFailure is set).
    OSStatus RestoreClientsFrom(CUndoRedoAction* inAction, bool inStopAtFailure);
    // Every client is told of the action a multi-level walk passes; the
    // first failure is answered.
    OSStatus TellClientsActionPassed(CUndoRedoAction* inAction);
    void DisposeIfAny(CUndoRedoAction*& ioAction);
    // After an undo that left no snapshot: every undone action (and the
    // pending redo action) is thrown away, so that nothing claims to be
    // redoable without the state to redo to.
    void DiscardRedoActions();
    void MakeMenuText(bool inRedo, StringPtr outText) const;

    TPPArray<CUndoRedoAction*> mHistory;  // owned
    DateTimeRec mStartDateTime = GetDateTimeRec();
    TPPArray<CUndoRedoClient*> mClients;  // not owned
    CUndoRedoAction* mPendingRedo = nullptr;
    std::uint32_t mCurrentIndex = 0;
};
