#pragma once
// CUndoRedoManagerBase: what an undo client asks of the undo manager it is
// registered with. CUndoRedoManager (a CManager) implements it; its
// AddUndoRedoClient hands itself to the client (SetUndoRedoManager) and
// RemoveAllUndoRedoClients clears that again. Tests use small stand-ins.
//
// Also the manager's command numbers and the record of command 5205, which
// carries the action as a typed pointer (never in a 32-bit word).

#include <cstdint>

#include "CXString.h"
#include "MacTypes.h"

class CUndoRedoAction;
class CUndoRedoClient;

// Commands of the undo manager, run through CManager::DoCommand so that the
// views bound to it follow.
constexpr std::int32_t kUndoRedoCmdUndo = 5201;          // no data
constexpr std::int32_t kUndoRedoCmdRedo = 5202;          // no data
constexpr std::int32_t kUndoRedoCmdGoTo = 5203;          // std::uint32_t* target index
constexpr std::int32_t kUndoRedoCmdClearHistory = 5204;  // no data
constexpr std::int32_t kUndoRedoCmdAddAction = 5205;     // UndoRedoAddActionRecord*
constexpr std::int32_t kUndoRedoCmdRemoveAction = 5206;  // std::uint32_t* index

// The data of command 5205: the status of the edit (0) and the action that
// enters the history.
struct UndoRedoAddActionRecord {
    OSStatus status = 0;
    CUndoRedoAction* action = nullptr;
};

class CUndoRedoManagerBase {
public:
    virtual ~CUndoRedoManagerBase() = default;

    // Takes the client off the list; the client clears its own pointer.
    virtual OSStatus RemoveUndoRedoClient(CUndoRedoClient* inClient) = 0;
    // Runs one of the commands above as CManager::DoCommand does.
    virtual OSStatus DoUndoRedoCommand(std::int32_t inCommand, void* inData) = 0;
    // Makes a new action and lets every registered client write its block.
    // On success *outAction is the action (null when the user chose to go on
    // without undo).
    virtual OSStatus PrepareUndo(CUndoRedoAction** outAction, const CXString& inUndoText, std::uint32_t inActionID,
                                 std::uint32_t inUserData, void* inUserDataPtr) = 0;
    // Gives every client DisposeUndoRedoAction for its block, deletes the
    // action (and its file) and sets *ioAction to null.
    virtual OSStatus DisposeUndoRedoAction(CUndoRedoAction** ioAction) = 0;
};
