#pragma once
// CUndoRedoClient: the mix-in of every model object that takes part in undo.
// Before an edit, the undo manager gives each registered client the new
// action, and the client appends its block to the action's data stream:
//
//   offset 0  4 bytes  client ID (big-endian, unsigned)
//   offset 4  4 bytes  length L of the data that follows (big-endian, unsigned)
//   offset 8  L bytes  the client's data (PrepareUndoSelf writes, DoUndoSelf reads)
//
// The stream holds nothing but such blocks. Undoing gives the action back;
// each client walks the blocks from the start to its own ID and restores its
// state from there, so the order in which clients read does not matter. A
// client may hand on to undo clients it owns: its PrepareUndoSelf, after
// patching its own length, calls their PrepareUndo, and its DoUndoSelf and
// DisposeUndoRedoActionSelf hand on the same way.
//
// A subclass overrides PrepareUndoSelf with this pattern:
//     const std::int64_t lengthAt = stream->GetMarker();
//     *stream << std::uint32_t{0};
//     ... write the data ...
//     return UpdateBlockLength(stream, lengthAt);
// Main thread only.

#include <cstdint>

#include "CXString.h"
#include "MacTypes.h"

class CUndoRedoAction;
class CUndoRedoManagerBase;
class CXStream;

// Undo is disabled for this client.
constexpr OSStatus kStatusUndoDisabled = -11041;
// The client is registered with no undo manager.
constexpr OSStatus kStatusNoUndoManager = -11042;
// The client's block is not in the action's data stream.
constexpr OSStatus kStatusUndoBlockNotFound = -11043;

class CUndoRedoClient {
public:
    // A new client ID, no manager, enabled.
    CUndoRedoClient();
    CUndoRedoClient(const CUndoRedoClient&) = delete;
    CUndoRedoClient& operator=(const CUndoRedoClient&) = delete;
    // Leaves its manager.
    virtual ~CUndoRedoClient();

    // Gives DisposeUndoRedoActionSelf the client's block of a discarded
    // action. Null action: 0; no block: kStatusUndoBlockNotFound.
    virtual OSStatus DisposeUndoRedoAction(CUndoRedoAction* inAction);
    // Appends the client's block. Null action: 0 and nothing written.
    virtual OSStatus PrepareUndo(CUndoRedoAction* inAction);
    // Restores the state from the client's block. Null action: 0; no block:
    // kStatusUndoBlockNotFound, the state unchanged.
    virtual OSStatus DoUndo(CUndoRedoAction* inAction);
    // Asks the manager to clear the history (command 5204).
    virtual OSStatus DoClearUndoRedoHistory();
    // Disabling nests; enabling never goes below 0.
    virtual void EnableUndoRedo();
    virtual void DisableUndoRedo();
    virtual bool IsUndoRedoEnabled() const { return mDisableCount == 0; }

    // Called for each action a multi-level undo or redo passes over.
    virtual OSStatus GetActionBeforeUndo(CUndoRedoAction* inAction);

    // Writes the block's length for a length field at inLengthPosition, the
    // data ending at the marker; the marker ends after the block again. A
    // marker before the length field: kStatusBadArgument, nothing written.
    virtual OSStatus UpdateBlockLength(CXStream* inStream, std::int64_t inLengthPosition);
    // Walks the blocks from the start of the stream; true with the marker at
    // the first byte of this client's data when its block is found.
    virtual bool FindClientChunk(CXStream* inStream);

    // Starts recording an edit: the manager prepares a new action with every
    // client's block. Disabled: kStatusUndoDisabled; no manager:
    // kStatusNoUndoManager.
    virtual OSStatus SetupUndoRedoAction(CUndoRedoAction** outAction, const CXString& inUndoText,
                                         std::uint32_t inActionID);
    // Ends recording: with inEditStatus 0 the action enters the history
    // (command 5205); otherwise it is discarded and *ioAction becomes null.
    // An action is never left behind: when the client was disabled or left
    // its manager in between, the action is discarded all the same (and the
    // answer says why).
    virtual OSStatus ReleaseUndoRedoAction(OSErr inEditStatus, CUndoRedoAction** ioAction);

    std::uint32_t GetClientID() const { return mClientID; }
    CUndoRedoManagerBase* GetUndoRedoManager() const { return mUndoManager; }
    // Set by the manager's AddUndoRedoClient, cleared when the client leaves it.
    void SetUndoRedoManager(CUndoRedoManagerBase* inManager) { mUndoManager = inManager; }

protected:
    // The steps a client overrides. The stream's marker stands where the
    // block's length goes (PrepareUndoSelf) or at the client's data (the
    // others). The base writes an empty block and reads nothing.
    virtual OSStatus PrepareUndoSelf(CUndoRedoAction* inAction);
    virtual OSStatus DoUndoSelf(CUndoRedoAction* inAction);
    virtual OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction);

private:
    CUndoRedoManagerBase* mUndoManager = nullptr;
    std::uint32_t mClientID;
    std::int32_t mDisableCount = 0;
};
