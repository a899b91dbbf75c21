/*
 * Lets a sound file be edited without rewriting its samples: reads go through an edit list of byte
 * sections, and each edit changes that list first, then the frame count and loop, then the graphic
 * overview. Prepare creates the list and Initialize gives it one section covering the disk file's
 * sound. New material is recorded between BeginEdit and EndEdit in a temporary AIFF file, which
 * EndEdit turns into a section, while cuts, trims and pastes work on the list directly. Selections
 * and loop points count frames, the list counts bytes, so positions are converted at each call to
 * it.
 */
#include "CPhEditableFile.h"

#include <new>
#include <string>
#include <vector>

#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHeader.h"
#include "CAudioFileOverviewHD.h"
#include "CAudioFilePrms.h"
#include "CAudioFileSampleData.h"
#include "CAudioLoop.h"
#include "CAudioSectionItem.h"
#include "CAudioSelection.h"
#include "CFile.h"
#include "CFileAccessImpPrms.h"
#include "CFileBuffer.h"
#include "CMacOSFileAccessImp.h"
#include "CMultiAudioFileManager.h"
#include "CNumericalUtilities.h"
#include "CPhDirectFile.h"
#include "CUndoRedoAction.h"
#include "CXStream.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The catch blocks below end here, so a thrown code is reported once and leaves as a plain status.
// When one of these methods calls another, as EndEdit calls UpdateAudioFilePrms, the inner and the
// outer method each report the failure.
OSStatus Failed(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

// Saturates instead of truncating: a plain cast would turn 0x100000005 frames into 5, while this
// gives 0xFFFFFFFF.
std::uint32_t ClampFrames(std::uint64_t inFrames)
{
    return inFrames > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(inFrames);
}

} // namespace

CPhEditableFile::CPhEditableFile()
{
    mAbleToUseEditFile = 1;
}

// Inside a destructor the call resolves to this class's Dispose, so the edit list and edit file go
// before the base class is torn down. After an explicit Dispose both pointers are already null and
// those two steps do nothing.
CPhEditableFile::~CPhEditableFile()
{
    Dispose();
}

// The lock has to come first. IOFunc refuses asynchronous transfers once the file is locked, so no
// new one can slip in after the wait has ended.
void CPhEditableFile::LockAndWaitForIO()
{
    Lock();
    WaitForReadersToLeave();
}

// ---- Lifecycle -------------------------------------------------------------------------

OSStatus CPhEditableFile::Prepare(const FSRef* inFileRef, bool inTemporary, std::int16_t* ioPermission, bool inRaw,
                                  const CAudioFilePrms* inRawPrms)
{
    const OSStatus status = CPhysicalFile::Prepare(inFileRef, inTemporary, ioPermission, inRaw, inRawPrms);
    if (status != kStatusNoErr)
        return status;
    // The nothrow form returns null on exhausted memory, which is handled here by undoing the base
    // class's preparation; an exception would leave the file half prepared.
    CMultiAudioFileManager* list = new (std::nothrow) CMultiAudioFileManager();
    if (list == nullptr) {
        Dispose();
        return Failed("ERROR into CPhysicalFile::Prepare", kErrNilPointer);
    }
    // The new list is published before the old one is deleted, so a thread loading the pointer
    // from then on gets the new list. On a first Prepare the old pointer is null and the delete
    // does nothing.
    delete mEditList.exchange(list);
    return kStatusNoErr;
}

// Tears down in the reverse order of use: lock and drain, edit list, edit file, then the base
// class. The list pointer becomes null before the list is deleted, so a later IOFunc finds no list
// and answers that the file is not prepared. The status returned is the base class's.
OSStatus CPhEditableFile::Dispose()
{
    LockAndWaitForIO();
    // The edit list waits for its reads in flight before it goes.
    delete mEditList.exchange(nullptr);
    ReleaseEditFile();
    const OSStatus status = CPhysicalFile::Dispose();
    Unlock();
    return status;
}

OSStatus CPhEditableFile::Initialize(bool inOverview, bool inSampleBuffer, CFile* inOverviewCache, bool inReuseCache)
{
    if (mState < kPrepared)
        return CPhysicalFile::Initialize(inOverview, inSampleBuffer, inOverviewCache, inReuseCache);
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfError(list->Initialize());
        // The overview is built through the edit list, so the list gets its
        // section first.
        LException::ThrowIfError(CPhysicalFile::Initialize(false, inSampleBuffer, nullptr, false));
        // The list must still be empty here, because AssignOriginalFile refuses one that has
        // sections, and the catch below then disposes of the whole file. The section starts at
        // logical byte 0 and its offset skips the disk file's header.
        LException::ThrowIfError(list->AssignOriginalFile(
            mDiskFile, Frames2Bytes(mAudioFilePrms->GetNumOfFrames()), GetOrgFileSoundStartMarker()));
        if (inOverview)
            LException::ThrowIfError(InitializeGraphicOverview(inOverviewCache, inReuseCache));
        mState = kInitialized;
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        return Failed("ERROR into CPhEditableFile::Initialize", e.GetErrorCode());
    }
}

// The dirty flag is raised only after the parameters were adopted, so a refused set does not mark
// the file as changed.
OSStatus CPhEditableFile::SetAudioFilePrms(const CAudioFilePrms* inPrms)
{
    if (const OSStatus status = AdoptAudioFilePrms(inPrms); status != kStatusNoErr)
        return status;
    mPrmsDirty = 1;
    return kStatusNoErr;
}

// ---- Transfers ----------------------------------------------------------------------------

OSStatus CPhEditableFile::IOFunc(CFileBuffer* ioBuffer, std::int16_t inOperation)
{
    // The test relies on the four operation codes being consecutive, from kIOReadASync to
    // kIOWriteSync. Any other code is ignored and reported as success, with the buffer untouched.
    if (inOperation < kIOReadASync || inOperation > kIOWriteSync)
        return kStatusNoErr;
    // The reader is counted before the lock is tested. In the other order, a thread in
    // LockAndWaitForIO could lock and finish waiting between the test and the entry, and this
    // transfer would run during the teardown.
    StRealTimeReader inside(GetGuard());
    const bool async = inOperation == kIOReadASync || inOperation == kIOWriteASync;
    // Only asynchronous calls are turned away here; a synchronous read goes on to the edit list,
    // which checks its own lock. The refused read buffer holds 0 bytes and result 0, so the
    // refusal shows only in the returned status. The null test is needed because the general check
    // of ioBuffer comes later.
    if (async && IsLocked()) {
        if (ioBuffer != nullptr && inOperation == kIOReadASync) {
            ioBuffer->SetioActCount(0);
            ioBuffer->SetioResult(0);
        }
        return kStatusLocked;
    }
    // Loaded once, so that the null test and the calls below use the same pointer even if another
    // thread exchanges it meanwhile.
    CMultiAudioFileManager* list = mEditList.load();
    if (mState < kPrepared || list == nullptr)
        return kStatusPhysicalFileNotPrepared;
    if (ioBuffer == nullptr)
        return kStatusMissingObject;
    if (inOperation == kIOReadASync)
        return list->ReadASyncByFileBuffer(ioBuffer);
    if (inOperation == kIOReadSync)
        return list->ReadSyncByFileBuffer(ioBuffer);
    // Writes of buffers go to the disk file, as a direct file's do.
    if (mDiskFile == nullptr || mFileAccess == nullptr || mHeader == nullptr)
        return kStatusPhysicalFileNotPrepared;
    // No section is looked up for a write: the request is built from the disk file's fork and
    // sound start alone. The completion routine is passed only for an asynchronous write, and a
    // request that cannot be filled ends before any transfer starts.
    CFileAccessImpPrms* request = ioBuffer->GetFileAccessImpPrms();
    if (const OSErr filled = request->FillSingleFileAccessPrms(ioBuffer, mDiskFile->GetDataForkRefNum(),
                                                               mHeader->GetSoundStartMarker(),
                                                               async ? mWriteCompletion : nullptr);
        filled != 0)
        return filled;
    if (async)
        return mFileAccess->WriteASync(request);
    // A synchronous write has no completion routine to fill in the buffer, so the count and the
    // result are copied into it here.
    const OSErr status = mFileAccess->WriteSync(request);
    ioBuffer->SetioActCount(request->GetPBioActCount());
    ioBuffer->SetioResult(status);
    return status;
}

OSStatus CPhEditableFile::IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                                     std::int16_t inOperation)
{
    if (mState < kPrepared)
        return kStatusPhysicalFileNotPrepared;
    return TransferAtMarker(ioData, inCount, outCount, inOperation,
                            "kOpCodeNotSupportedErr into CPhEditableFile::IOSyncFunc");
}

// Positions count from the edit file's first sample, so the header size is added: position 1000
// with a sound start of 54 reads at 1054. A negative position is handed on as -1 without the
// offset. The sum is made in 64 bits and refused above 0x7FFFFFFF, because ReadOrigSync takes a
// 32-bit position and the cast would otherwise wrap.
OSStatus CPhEditableFile::ReadEditSync(void* outData, unsigned long inCount, unsigned long* outDone,
                                       std::int32_t inPosition)
{
    if (mEditFile == nullptr)
        return kStatusNoEditOpen;
    const std::int64_t position =
        inPosition < 0 ? -1 : static_cast<std::int64_t>(inPosition) + mEditFile->GetOrgFileSoundStartMarker();
    if (position > 0x7FFFFFFF)
        return kStatusParamErr;
    return mEditFile->ReadOrigSync(outData, inCount, outDone, static_cast<std::int32_t>(position));
}

// Reads what was recorded in the open edit file, not the edited sound; the edit list learns of
// this data only in EndEdit.
OSStatus CPhEditableFile::ReadEditSync(CFileBuffer* ioBuffer)
{
    return mEditFile == nullptr ? kStatusNoEditOpen : mEditFile->ReadSync(ioBuffer);
}

// Positions follow the same rule as in ReadEditSync: counted from the first sample, negative
// passed as -1, and refused when the sum with the sound start no longer fits in 31 bits.
OSStatus CPhEditableFile::WriteEditSync(const void* inData, unsigned long inCount, unsigned long* outDone,
                                        std::int32_t inPosition)
{
    if (mEditFile == nullptr)
        return kStatusNoEditOpen;
    const std::int64_t position =
        inPosition < 0 ? -1 : static_cast<std::int64_t>(inPosition) + mEditFile->GetOrgFileSoundStartMarker();
    if (position > 0x7FFFFFFF)
        return kStatusParamErr;
    return mEditFile->WriteOrigSync(inData, inCount, outDone, static_cast<std::int32_t>(position));
}

OSStatus CPhEditableFile::WriteEditSync(CFileBuffer* ioBuffer)
{
    return mEditFile == nullptr ? kStatusNoEditOpen : mEditFile->WriteOrigSync(ioBuffer);
}

// ---- Edit files -----------------------------------------------------------------------------

OSStatus CPhEditableFile::MakeEmptyEditFile(CAudioFilePrms* inPrms, FSRef* outFileRef)
{
    CAudioFileFactory factory;
    const std::string url = factory.GetTempFileCFURL(0);
    if (url.empty())
        return kStatusDirNotFound;
    if (const OSStatus status = CFile::CreateFileUsingCFURL(outFileRef, url, kAudioFileTypeAIFF, kAudioFileCreator, false);
        status != kStatusNoErr)
        return status;
    CAudioFileHeader* header = NewAudioFileHeader(kAudioFileTypeAIFF);
    CFile* file = new (std::nothrow) CFile(outFileRef);
    // From here each step runs only while the status is still good, and there is no early return,
    // so the cleanup below is reached on every path.
    OSStatus status = header == nullptr || file == nullptr ? ToShortStatus(kErrNilPointer) : kStatusNoErr;
    if (status == kStatusNoErr)
        status = header->Initialize(inPrms, nullptr);
    if (status == kStatusNoErr)
        status = file->OpenDataFork(kReadWritePermission);
    if (status == kStatusNoErr) {
        // The fork is closed even when saving failed; the status of the save is kept and decides
        // below whether the file stays.
        status = header->SaveTo(file);
        file->CloseDataFork();
    }
    delete header;
    if (file != nullptr)
        file->Release(nullptr);
    // The file already exists on disk at this point, so a failure has to remove it. This comes
    // after the CFile has been released.
    if (status != kStatusNoErr)
        FileSystem::Delete(outFileRef->path);
    return status;
}

// Opens one edit at a time; samples then go in through WriteEditSync until EndEdit or AbortEdit.
// Both arguments are ignored. The edit file takes its sample format from this file's parameters,
// which lets EndEdit place its bytes in the list unconverted.
OSStatus CPhEditableFile::BeginEdit(std::uint8_t, std::int32_t)
{
    CAudioFilePrms* prms = nullptr;
    try {
        LException::ThrowIfNil(mAudioFilePrms);
        if (mEditFile != nullptr)
            LException::Throw(kStatusEditAlreadyOpen);
        prms = LException::ThrowIfNil(GetAudioFilePrms());
        // The header starts with 0 frames, since nothing is recorded yet; EndEdit sets the real
        // number.
        prms->SetNumOfFrames(0);
        prms->SetFileType(kAudioFileTypeAIFF);
        FSRef fileRef;
        LException::ThrowIfError(MakeEmptyEditFile(prms, &fileRef));
        mEditFile = new (std::nothrow) CPhDirectFile();
        // No object owns the temporary file yet, so it is deleted by its path here.
        if (mEditFile == nullptr) {
            FileSystem::Delete(fileRef.path);
            LException::Throw(kErrNilPointer);
        }
        std::int16_t permission = kReadWritePermission;
        LException::ThrowIfError(mEditFile->Prepare(&fileRef, true, &permission, false, nullptr));
        // Prepare receives the permission by pointer and may change it. An edit file that cannot
        // be written is useless, so anything less than read and write counts as a failure.
        if (permission != kReadWritePermission)
            LException::Throw(kErrAssertion);
        LException::ThrowIfError(mEditFile->Initialize(false, false, nullptr, false));
        prms->Release(nullptr);
        return kStatusNoErr;
    } catch (const LException& e) {
        if (prms != nullptr)
            prms->Release(nullptr);
        return Failed("ERROR: CPhEditableFile::BeginEdit() FAILED", e.GetErrorCode());
    }
}

// Succeeds when no edit is open, so Dispose can call it unconditionally; AbortEdit adds the check
// that reports a missing edit. Clearing the pointer is what allows the next BeginEdit.
OSStatus CPhEditableFile::ReleaseEditFile()
{
    if (mEditFile != nullptr) {
        // A temporary file that no section uses goes from the disk with it.
        mEditFile->Release(this);
        mEditFile = nullptr;
    }
    return kStatusNoErr;
}

OSStatus CPhEditableFile::AbortEdit()
{
    if (mEditFile == nullptr)
        return kStatusNoEditOpen;
    return ReleaseEditFile();
}

// Takes frames, not bytes. With inCut the range disappears and inNewLength is unused; otherwise it
// is replaced by inNewLength frames, and an empty range makes that an insertion.
OSStatus CPhEditableFile::PatchOverview(std::uint32_t inFrom, std::uint32_t inTo, std::uint32_t inNewLength, bool inCut)
{
    if (!HasGraphicOverview())
        return kStatusNoErr;
    if (inCut)
        return CutGraphicOverview(inFrom, inTo);
    return ReplaceGraphicOverview(inFrom, inTo, inNewLength);
}

// Replaces the frames [inFrom, inTo) by the first inFramesWritten frames of the edit file. For
// example, 300 frames written over 100 to 200 take the place of 100 frames, and the sound grows by
// 200.
OSStatus CPhEditableFile::EndEdit(std::uint32_t inFramesWritten, std::uint32_t inFrom, std::uint32_t inTo,
                                  std::uint8_t inScalePositions)
{
    CAudioFilePrms* prms = nullptr;
    CFile* file = nullptr;
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(mEditFile);
        LException::ThrowIfNil(mAudioFilePrms);
        // Beyond being meaningless, a reversed range would make the unsigned inTo - inFrom further
        // down wrap to a huge number.
        if (inTo < inFrom)
            LException::Throw(kErrAssertion);
        prms = LException::ThrowIfNil(GetAudioFilePrms());
        prms->SetNumOfFrames(inFramesWritten);
        prms->SetFileType(kAudioFileTypeAIFF);
        LException::ThrowIfError(mEditFile->SetAudioFilePrms(prms));
        prms->Release(nullptr);
        // Cleared so that the catch below does not release the parameters a second time; file is
        // treated the same way after its release.
        prms = nullptr;

        // The section keeps the edit file's data alive; the edit's own
        // object goes now (closing the file's fork, which is opened again
        // for reading before any section reads from it).
        file = LException::ThrowIfNil(mEditFile->GetOrgFile());
        // Without this reference, releasing the edit file could take the CFile with it before the
        // section exists. The byte count and the offset are also fetched before the release,
        // because mEditFile is null afterwards.
        file->AddRef(this);
        const std::uint64_t bytes = mEditFile->Frames2Bytes(inFramesWritten);
        const std::uint64_t offset = mEditFile->GetOrgFileSoundStartMarker();
        ReleaseEditFile();
        if (!file->IsFileOpen())
            LException::ThrowIfError(file->OpenDataFork(kReadPermission));
        // Lives on the stack only: the list stores its own copy, so the section may go when this
        // method returns.
        const CAudioSectionItem section(file, Frames2Bytes(inFrom), bytes, offset);
        file->Release(this);
        file = nullptr;
        // The samples differ from the disk's as soon as the list changed,
        // whatever fails after.
        mSamplesDirty = 1;
        // An edit that only inserts is a paste: at the very end of the file
        // no section holds the position, and the paste appends.
        if (inFrom == inTo)
            LException::ThrowIfError(list->Paste(Frames2Bytes(inFrom), &section));
        else
            LException::ThrowIfError(list->ReplaceWith(Frames2Bytes(inFrom), Frames2Bytes(inTo), &section));
        // Has to follow the change of the list, because the new frame count is read from the
        // list's length.
        LException::ThrowIfError(UpdateAudioFilePrms(inFramesWritten, inFrom, inTo, inScalePositions, 0));

        OSStatus result = kStatusNoErr;
        // When the length is unchanged, only the replaced frames look different. Otherwise
        // everything after inFrom has shifted, so the overview is rebuilt up to the new end. A
        // failure here is returned but not thrown, since the edit itself is done and receivers
        // must still hear of it.
        if (HasGraphicOverview())
            result = inFramesWritten == inTo - inFrom ? RebuildGraphicOverview(inFrom, inTo)
                                                      : RebuildGraphicOverview(inFrom, GetNumOfFrames());
        // The record is a local variable, so its address is good only for the duration of the
        // broadcast.
        EditDoneRecord record{inFramesWritten, inFrom, inTo};
        BroadcastMessageToReceivers(kMessageEditDone, &record);
        return result;
    } catch (const LException& e) {
        if (prms != nullptr)
            prms->Release(nullptr);
        if (file != nullptr)
            file->Release(this);
        return Failed("ERROR: CPhEditableFile::EndEdit() FAILED", e.GetErrorCode());
    }
}

// Brings the parameters in line with a list that has already been changed: inFrom and inTo are
// frames as they were before the edit, and inNewFrames is what now stands in their place, 0 for a
// cut.
OSStatus CPhEditableFile::UpdateAudioFilePrms(std::uint32_t inNewFrames, std::uint32_t inFrom, std::uint32_t inTo,
                                              std::uint8_t inScalePositions, std::uint8_t inPasteFlag)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(mAudioFilePrms);
        if (inTo < inFrom)
            LException::Throw(kErrAssertion);
        mAudioFilePrms->SetNumOfFrames(ClampFrames(Bytes2Frames(list->GetBytesLength())));
        // Both loop points are worked out from the old values before either is stored.
        const std::uint32_t start = CNumericalUtilities::GetNewPosition(mAudioFilePrms->GetLoopStart(), inNewFrames,
                                                                        inFrom, inTo, inScalePositions, inPasteFlag);
        const std::uint32_t end = CNumericalUtilities::GetNewPosition(mAudioFilePrms->GetLoopEnd(), inNewFrames,
                                                                      inFrom, inTo, inScalePositions, inPasteFlag);
        mAudioFilePrms->SetLoopStart(start);
        mAudioFilePrms->SetLoopEnd(end);
        // Both points on one frame leave nothing to repeat, so the loop is switched off.
        if (start == end)
            mAudioFilePrms->SetLoopType(static_cast<std::uint16_t>(kLoopNone));
        mPrmsDirty = 1;
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ERROR: CPhEditableFile::UpdateAudioFilePrms() FAILED", e.GetErrorCode());
    }
}

// ---- Edits of the edit list ---------------------------------------------------------------------

OSStatus CPhEditableFile::DoCut(const CAudioSelection* inSelection)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(inSelection);
        const std::uint32_t s = inSelection->GetStart();
        const std::uint32_t e = inSelection->GetEnd();
        // Raised before the list is touched, so a failure halfway still leaves the file marked as
        // changed.
        mSamplesDirty = 1;
        LException::ThrowIfError(list->Cut(Frames2Bytes(s), Frames2Bytes(e)));
        LException::ThrowIfError(UpdateAudioFilePrms(0, s, e, 1, 0));
        LException::ThrowIfError(PatchOverview(s, e, 0, true));
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ERROR: CPhEditableFile::DoCut() FAILED", e.GetErrorCode());
    }
}

// Keeps only the selection, by up to two cuts. With 1000 frames and a selection from 200 to 500,
// the first cut removes 0 to 200 and leaves 800; the selection now starts at 0, so the second
// removes 300 to 800 and leaves 300.
OSStatus CPhEditableFile::DoTrim(const CAudioSelection* inSelection)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(inSelection);
        const std::uint32_t start = inSelection->GetStart();
        const std::uint32_t length = inSelection->GetSelectionLength();
        // Tested before anything is marked dirty, so trimming to the whole file changes nothing.
        if (length == GetNumOfFrames())
            return kStatusNothingToTrim;
        mSamplesDirty = 1;
        if (start > 0) {
            LException::ThrowIfError(list->Cut(0, Frames2Bytes(start)));
            LException::ThrowIfError(UpdateAudioFilePrms(0, 0, start, 1, 0));
        }
        // Read again because the first cut has shortened the sound; the old count would reach
        // beyond the end of the list.
        const std::uint32_t frames = GetNumOfFrames();
        if (length < frames) {
            LException::ThrowIfError(list->Cut(Frames2Bytes(length), Frames2Bytes(frames)));
            LException::ThrowIfError(UpdateAudioFilePrms(0, length, frames, 1, 0));
        }
        if (HasGraphicOverview())
            LException::ThrowIfError(RebuildGraphicOverview(0, GetNumOfFrames()));
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ERROR: CPhEditableFile::DoTrim() FAILED", e.GetErrorCode());
    }
}

// Puts the whole of inSource in place of the selection by adding sections that refer to its data;
// no samples are copied or converted, so both files need the same frame layout. A source without
// frames yields no pieces and leaves just the cut.
OSStatus CPhEditableFile::DoReplace(const CAudioSelection* inSelection, CPhysicalFile* inSource,
                                    std::uint8_t inPasteFlag)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inSelection);
        const std::uint32_t s = inSelection->GetStart();
        const std::uint32_t e = inSelection->GetEnd();
        const std::uint32_t sourceFrames = inSource->GetNumOfFrames();
        const std::uint64_t sourceBytes = inSource->Frames2Bytes(sourceFrames);

        // The source's sound by reference: its own sections when it is
        // edited too, else its disk file's sample data.
        std::vector<CAudioSectionItem> pieces;
        auto* editable = dynamic_cast<CPhEditableFile*>(inSource);
        CMultiAudioFileManager* sourceList = editable != nullptr ? editable->GetEditList() : nullptr;
        if (sourceList != nullptr) {
            std::uint64_t left = sourceBytes;
            // Section indexes start at 1. Each section is copied before this file's list changes,
            // so the pieces stay as they were even when a file is pasted into itself. The last one
            // is shortened to the source's length: with 1000 bytes wanted and sections of 600 and
            // 700, the pieces are 600 and 400.
            for (std::uint32_t i = 1; i <= sourceList->GetSectionCount() && left > 0; ++i) {
                CAudioSectionItem* item = nullptr;
                LException::ThrowIfError(sourceList->GetAudioSectionItemAtIndex(i, &item));
                pieces.emplace_back(item);
                pieces.back().SetHowManyBytes(std::min(left, item->GetHowManyBytes()));
                left -= pieces.back().GetHowManyBytes();
            }
        } else if (sourceBytes > 0) {
            pieces.emplace_back(LException::ThrowIfNil(inSource->GetOrgFile()), 0, sourceBytes,
                                inSource->GetOrgFileSoundStartMarker());
        }

        mSamplesDirty = 1;
        if (e > s)
            LException::ThrowIfError(list->Cut(Frames2Bytes(s), Frames2Bytes(e)));
        std::uint64_t at = Frames2Bytes(s);
        // Each piece goes in right behind the one before, which keeps the source's order: pieces
        // of 600 and 400 bytes pasted at 400 land at 400 and 1000.
        for (CAudioSectionItem& piece : pieces) {
            piece.SetFrom(at);
            LException::ThrowIfError(list->Paste(at, &piece));
            at += piece.GetHowManyBytes();
        }
        LException::ThrowIfError(UpdateAudioFilePrms(sourceFrames, s, e, 1, inPasteFlag));
        LException::ThrowIfError(PatchOverview(s, e, sourceFrames, false));
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ERROR: CPhEditableFile::DoPaste() FAILED", e.GetErrorCode());
    }
}

// An empty selection at the position makes DoReplace skip its cut and only insert.
OSStatus CPhEditableFile::DoPaste(std::uint32_t inPosition, CPhysicalFile* inSource, std::uint8_t inPasteFlag)
{
    const CAudioSelection at(kChannelBoth, inPosition, inPosition);
    return DoReplace(&at, inSource, inPasteFlag);
}

// ---- Undo ------------------------------------------------------------------------------------------

OSStatus CPhEditableFile::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(mAudioFilePrms);
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        // The block's length is not known until the parameters are written, so a zero holds its
        // place and UpdateBlockLength fills it in from this remembered position.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0};
        LException::ThrowIfError(mAudioFilePrms->WriteToStream(stream));
        LException::ThrowIfError(UpdateBlockLength(stream, lengthAt));
        LException::ThrowIfError(list->PrepareUndo(inAction));
        if (HasGraphicOverview() && mOverview != nullptr)
            LException::ThrowIfError(mOverview->PrepareUndo(inAction));
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("Error in CPhEditableFile::PrepareUndoSelf()", e.GetErrorCode());
    }
}

// Restores the parameters in place from the action's stream, then lets the edit list and the
// overview take back their own parts.
OSStatus CPhEditableFile::DoUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        LException::ThrowIfNil(mAudioFilePrms);
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        LException::ThrowIfError(mAudioFilePrms->ReadFromStream(stream));
        LException::ThrowIfError(list->DoUndo(inAction));
        // An action recorded while the file had no overview has no block of it.
        if (HasGraphicOverview() && mOverview != nullptr) {
            if (const OSStatus status = mOverview->DoUndo(inAction);
                status != kStatusNoErr && status != kStatusUndoBlockNotFound)
                return status;
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("Error in CPhEditableFile::DoUndoSelf()", e.GetErrorCode());
    }
}

// Lets the list drop what it keeps for the action. The overview gets its turn even when the list
// failed, and its own result is not passed on; the caller sees the list's status.
OSStatus CPhEditableFile::DisposeUndoRedoActionSelf(CUndoRedoAction* inAction)
{
    try {
        CMultiAudioFileManager* list = LException::ThrowIfNil(mEditList.load());
        const OSStatus status = list->DisposeUndoRedoAction(inAction);
        if (HasGraphicOverview() && mOverview != nullptr)
            mOverview->DisposeUndoRedoAction(inAction);
        return status;
    } catch (const LException& e) {
        return Failed("Error in CPhEditableFile::DisposeUndoRedoActionSelf()", e.GetErrorCode());
    }
}
