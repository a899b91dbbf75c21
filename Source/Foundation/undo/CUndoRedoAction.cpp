/*
 * Keeps the data of one recorded edit: a temporary file for the clients' blocks, and beside it the
 * text, numbers and time that describe the edit. Initialize has to succeed before the stream can
 * be used; it drops an earlier file first, so an action holds at most one. The stream is
 * reference-counted, and the action gives up its reference in DisposeUndoFile, which the
 * destructor calls too.
 */
#include "CUndoRedoAction.h"

#include <cstring>
#include <string>

#include "CAppError.h"
#include "CTempFile.h"
#include "CUndoRedoActionPrms.h"
#include "CXStream.h"
#include "CXFileUtilities.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

// Attempts when another process takes the name between choosing and creating it.
constexpr int kMaxCreateAttempts = 8;
constexpr std::int16_t kReadWritePermission = 3;

// Makes an empty 'trsh' file with a new temporary name in the program's
// temporary-files folder and opens it for reading and writing as a
// temporary file (deleted with its last reference).
OSStatus CreateUndoDataFile(CXStream** outStream)
{
    *outStream = nullptr;
    FSRef folderRef;
    OSStatus status = UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, folderRef.path);
    if (status != 0)
        return status;
    // Each attempt asks for a new name, and only a duplicate name leads to another attempt; other
    // failures end the search at once.
    for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
        const std::string url = CXFileUtilities::GetTempFileCFURL(0, &folderRef);
        if (url.empty())
            return ToShortStatus(kStatusNilPointer);
        FSRef fileRef;
        status = CFile::CreateFileUsingCFURL(&fileRef, url, CUndoRedoAction::kDataFileType,
                                             CUndoRedoAction::kDataFileCreator, false);
        if (status == kStatusDuplicateFile)
            continue;
        if (status != 0)
            return status;
        auto* file = new CTempFile(fileRef);
        status = file->OpenDataFork(kReadWritePermission);
        if (status != 0) {
            file->Release(nullptr); // closed, so the file is deleted
            return status;
        }
        *outStream = file;
        return 0;
    }
    // Reached when all 8 attempts met an existing file, so the answer is kStatusDuplicateFile.
    return status;
}

} // namespace

// The time is that of construction, before the clients write their blocks; Initialize does not
// renew it.
CUndoRedoAction::CUndoRedoAction() : mDateTime(GetDateTimeRec())
{
}

CUndoRedoAction::~CUndoRedoAction()
{
    DisposeUndoFile();
}

OSStatus CUndoRedoAction::Initialize()
{
    DisposeUndoFile();
    const OSStatus status = CreateUndoDataFile(&mDataStream);
    if (status != 0)
        DoErrorDebug("CUndoRedoAction::Initialize FAILED.", status);
    return status;
}

OSStatus CUndoRedoAction::Initialize(const CUndoRedoActionPrms* inPrms)
{
    // Tested before anything is dropped, so null parameters leave an existing stream in place.
    if (inPrms == nullptr) {
        DoErrorDebug("CUndoRedoAction::Initialize FAILED.", kStatusNilPointer);
        return ToShortStatus(kStatusNilPointer);
    }
    // The file comes first: when it can't be made, the text, ID and caller's data keep their
    // former values.
    const OSStatus status = Initialize();
    if (status != 0)
        return status;
    SetUndoString(inPrms->mUndoText);
    mActionID = inPrms->mActionID;
    mUserDataPtr = inPrms->mUserDataPtr;
    mUserData = inPrms->mUserData;
    return 0;
}

void CUndoRedoAction::DisposeUndoFile()
{
    // The member is cleared before the release, so a second call finds null and does not release
    // the stream twice.
    CXStream* stream = mDataStream;
    mDataStream = nullptr;
    if (stream != nullptr)
        stream->Release(this);
}

void CUndoRedoAction::SetDataStreamMarker(std::int32_t inOffset, EStreamFrom inOrigin)
{
    if (mDataStream != nullptr)
        mDataStream->SetMarker(static_cast<std::int64_t>(inOffset), static_cast<std::uint16_t>(inOrigin));
}

void CUndoRedoAction::GetUndoString(StringPtr outText) const
{
    // The first byte is the length, so one byte more than that is copied: 5 bytes for "Edit".
    if (outText != nullptr)
        std::memcpy(outText, mUndoText, static_cast<std::size_t>(mUndoText[0]) + 1);
}

void CUndoRedoAction::SetUndoString(ConstStringPtr inText)
{
    // memmove allows inText to be this action's own text, as GetUndoString hands out a pointer to
    // it.
    if (inText == nullptr)
        mUndoText[0] = 0;
    else
        std::memmove(mUndoText, inText, static_cast<std::size_t>(inText[0]) + 1);
}

std::uint32_t CUndoRedoAction::SetUserData(std::uint32_t inUserData)
{
    // The previous value lets a caller lend the action other data and put its own back, as the
    // manager's DoRedo does.
    const std::uint32_t previous = mUserData;
    mUserData = inUserData;
    return previous;
}

void* CUndoRedoAction::SetUserDataPtr(void* inUserDataPtr)
{
    void* previous = mUserDataPtr;
    mUserDataPtr = inUserDataPtr;
    return previous;
}

void CUndoRedoAction::GetDateTime(DateTimeRec* outDateTime) const
{
    if (outDateTime != nullptr)
        *outDateTime = mDateTime;
}
