/*
 * Writes and finds one client's block in an action's stream, and passes the client's requests on
 * to its undo manager. PrepareUndo writes the ID and leaves the length and data to
 * PrepareUndoSelf; DoUndo and DisposeUndoRedoAction search for that ID and then call their own
 * Self step at the data. An edit is bracketed by SetupUndoRedoAction and ReleaseUndoRedoAction,
 * which pass ownership of the action from the caller to the history or have it destroyed. Failures
 * are reported and answered as status codes.
 */
#include "CUndoRedoClient.h"

#include <limits>

#include "CAppError.h"
#include "CNumericalUtilities.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManagerBase.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The answer of an operation that caught a failure: the 16-bit status.
OSStatus Failed(const char* inWhat, ExceptionCode inCode)
{
    DoErrorDebug(inWhat, inCode);
    return ToShortStatus(inCode);
}

} // namespace

// The ID is set here and nowhere else, so an object made later to replace this one won't find the
// blocks this one wrote.
CUndoRedoClient::CUndoRedoClient() : mClientID(CNumericalUtilities::GetUniqueID())
{
}

CUndoRedoClient::~CUndoRedoClient()
{
    // The manager keeps a plain pointer to the client, which would dangle if the client did not
    // take itself off the list here.
    if (mUndoManager != nullptr) {
        CUndoRedoManagerBase* manager = mUndoManager;
        manager->RemoveUndoRedoClient(this);
        mUndoManager = nullptr;
    }
}

// ---- The block protocol -----------------------------------------------------

OSStatus CUndoRedoClient::PrepareUndo(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return 0;
    try {
        // The ID goes in at the current marker, so the previous client must have left the marker
        // at the end of its own block.
        CXStream* stream = LException::ThrowIfNil(inAction->GetDataStream());
        *stream << mClientID;
        return PrepareUndoSelf(inAction);
    } catch (const LException& failure) {
        return Failed("CUndoRedoClient::PrepareUndo FAILED.", failure.GetErrorCode());
    }
}

OSStatus CUndoRedoClient::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        // Even a client without data writes its length field: with the ID that makes an 8-byte
        // block, which FindClientChunk can step over.
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        *stream << std::uint32_t{0};
        return 0;
    } catch (const LException& failure) {
        return Failed("CUndoRedoClient::PrepareUndoSelf FAILED.", failure.GetErrorCode());
    }
}

OSStatus CUndoRedoClient::UpdateBlockLength(CXStream* inStream, std::int64_t inLengthPosition)
{
    try {
        LException::ThrowIfNil(inStream);
        // The 4 is the length field itself. With the field at 104 and the marker at 128, the data
        // runs from 108 and the length is 128 - 104 - 4 = 20.
        const std::int64_t length = inStream->GetMarker() - inLengthPosition - 4;
        if (length < 0 || length > std::numeric_limits<std::uint32_t>::max())
            LException::Throw(kStatusBadArgument);
        LException::ThrowIfError(inStream->SetMarker(inLengthPosition, CXStream::kFromStart));
        *inStream << static_cast<std::uint32_t>(length);
        // Writing the field left the marker at the first data byte; moving on by the length brings
        // it back to the block's end, 108 + 20 = 128 in the example, where the next block starts.
        if (length > 0)
            LException::ThrowIfError(inStream->SetMarker(length, CXStream::kFromMarker));
        return 0;
    } catch (const LException& failure) {
        return Failed("CUndoRedoClient::UpdateBlockLength FAILED.", failure.GetErrorCode());
    }
}

bool CUndoRedoClient::FindClientChunk(CXStream* inStream)
{
    if (inStream == nullptr)
        return false;
    try {
        LException::ThrowIfError(inStream->SetMarker(0, CXStream::kFromStart));
        const std::int64_t streamLength = inStream->GetLength();
        // Each round reads an 8-byte header, so the walk advances even over empty blocks. A
        // foreign block at 0 with length 20 puts the marker at 8 and then at 28, the next header.
        for (;;) {
            std::uint32_t clientID = 0;
            std::uint32_t length = 0;
            *inStream >> clientID >> length;
            if (clientID == mClientID)
                return true;
            // A length that runs past the end is a damaged stream: the block
            // is not there.
            if (inStream->GetMarker() + static_cast<std::int64_t>(length) > streamLength)
                return false;
            LException::ThrowIfError(inStream->SetMarker(length, CXStream::kFromMarker));
        }
    } catch (const LException&) {
        return false; // the end of the stream ends the list
    }
}

OSStatus CUndoRedoClient::DoUndo(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return 0;
    // The search starts at offset 0 for each client, so it doesn't matter where an earlier
    // client's DoUndoSelf left the marker.
    if (!FindClientChunk(inAction->GetDataStream()))
        return Failed("CUndoRedoClient::DoUndo FAILED.", kStatusUndoBlockNotFound);
    return DoUndoSelf(inAction);
}

OSStatus CUndoRedoClient::DoUndoSelf(CUndoRedoAction*)
{
    return 0;
}

OSStatus CUndoRedoClient::DisposeUndoRedoAction(CUndoRedoAction* inAction)
{
    if (inAction == nullptr)
        return 0;
    // The data has to be found before the hook runs, as in DoUndo, because the hook reads from the
    // marker.
    if (!FindClientChunk(inAction->GetDataStream()))
        return Failed("CUndoRedoClient::DisposeUndoRedoAction FAILED.", kStatusUndoBlockNotFound);
    return DisposeUndoRedoActionSelf(inAction);
}

OSStatus CUndoRedoClient::DisposeUndoRedoActionSelf(CUndoRedoAction*)
{
    return 0;
}

OSStatus CUndoRedoClient::GetActionBeforeUndo(CUndoRedoAction*)
{
    // An override that answers non-zero stops the multi-level undo or redo that is asking.
    return 0;
}

// ---- Enabling ---------------------------------------------------------------

void CUndoRedoClient::EnableUndoRedo()
{
    // A surplus enable is ignored; otherwise the count would go negative and IsUndoRedoEnabled,
    // which tests for 0, would answer false.
    if (mDisableCount >= 1)
        --mDisableCount;
}

void CUndoRedoClient::DisableUndoRedo()
{
    ++mDisableCount;
}

// ---- Requests to the manager ------------------------------------------------

OSStatus CUndoRedoClient::DoClearUndoRedoHistory()
{
    if (!IsUndoRedoEnabled())
        return Failed("CUndoRedoClient::DoClearUndoRedoHistory FAILED.", kStatusUndoDisabled);
    if (mUndoManager == nullptr)
        return Failed("CUndoRedoClient::DoClearUndoRedoHistory FAILED.", kStatusNoUndoManager);
    return mUndoManager->DoUndoRedoCommand(kUndoRedoCmdClearHistory, nullptr);
}

OSStatus CUndoRedoClient::SetupUndoRedoAction(CUndoRedoAction** outAction, const CXString& inUndoText,
                                              std::uint32_t inActionID)
{
    if (!IsUndoRedoEnabled())
        return Failed("CUndoRedoClient::SetupUndoRedoAction FAILED.", kStatusUndoDisabled);
    if (mUndoManager == nullptr)
        return Failed("CUndoRedoClient::SetupUndoRedoAction FAILED.", kStatusNoUndoManager);
    if (outAction == nullptr)
        return Failed("CUndoRedoClient::SetupUndoRedoAction FAILED.", kStatusNilPointer);
    // The answer can be 0 with *outAction null, when the user chose to go on without undo. Callers
    // must accept that and may still pass the null action to ReleaseUndoRedoAction.
    return mUndoManager->PrepareUndo(outAction, inUndoText, inActionID, 0, nullptr);
}

OSStatus CUndoRedoClient::ReleaseUndoRedoAction(OSErr inEditStatus, CUndoRedoAction** ioAction)
{
    if (ioAction == nullptr)
        return Failed("CUndoRedoClient::ReleaseUndoRedoAction FAILED.", kStatusNilPointer);

    OSStatus refusal = 0;
    if (!IsUndoRedoEnabled())
        refusal = kStatusUndoDisabled;
    else if (mUndoManager == nullptr)
        refusal = kStatusNoUndoManager;
    if (refusal != 0) {
        // The action was prepared before the client was disabled or left its
        // manager: discard it rather than leave it and its file behind.
        if (*ioAction != nullptr) {
            // With a manager, the clients get to see their blocks before the action is destroyed.
            // Without one there is no client list to walk, so the action is simply deleted, and
            // its destructor releases the data file.
            if (mUndoManager != nullptr) {
                mUndoManager->DisposeUndoRedoAction(ioAction);
            } else {
                delete *ioAction;
                *ioAction = nullptr;
            }
        }
        return Failed("CUndoRedoClient::ReleaseUndoRedoAction FAILED.", refusal);
    }

    // Once the command has succeeded the history owns the action. *ioAction still points to it, so
    // the caller must not delete it.
    if (inEditStatus == 0 && *ioAction != nullptr) {
        UndoRedoAddActionRecord record;
        record.status = 0;
        record.action = *ioAction;
        return mUndoManager->DoUndoRedoCommand(kUndoRedoCmdAddAction, &record);
    }
    if (*ioAction == nullptr)
        return 0; // nothing was recorded (the user went on without undo)
    return mUndoManager->DisposeUndoRedoAction(ioAction);
}
