#pragma once
// CMultiAudioFileManager: the edit list of an editable physical file. The
// file's sample data is the concatenation of an ordered list of sections
// (CAudioSectionItem), each a run of bytes in the disk file or in a
// temporary edit file. An edit replaces a logical byte range by a section of
// an edit file (or by nothing, for a cut), so nothing on disk is rewritten
// before the file is saved. Reads of any logical byte range walk the
// sections, synchronously or asynchronously; an asynchronous read that
// crosses sections is chained in the completion routine on the I/O thread.
// For undo the manager saves and restores the whole list.
//
// All positions and lengths are byte counts of the edited sample data
// (64-bit), counted from its first sample.
//
// Threads. The list is changed on the main thread only. A change raises the
// lock counter and then waits until every reader on another thread has left
// the list and every asynchronous read already started has completed; only
// then is the list touched. New reads find the counter raised and are
// refused (3290); a chained read whose next piece completes while the
// counter is raised stops and hands its buffer the bytes it has. So no read
// ever sees a list being changed, and the list is never freed while a read
// is in flight.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "CLockable.h"
#include "CUndoRedoClient.h"
#include "MacTypes.h"
#include "ParamBlockRec.h"

class CAudioSectionItem;
class CFile;
class CFileAccessImpPrms;
class CFileBuffer;
class CMacOSFileAccessImp;

// Codes of the edit list.
constexpr OSStatus kStatusSectionListNotEmpty = -27385;  // AssignOriginalFile on a list that has sections
constexpr OSStatus kStatusSectionNotFound = -27386;      // no section holds the position
constexpr OSStatus kStatusSectionIndexOutOfRange = 2407; // section index out of range

class CMultiAudioFileManager : public CLockable, public CUndoRedoClient {
public:
    CMultiAudioFileManager();
    // Clears the list (waiting for reads in flight) and deletes the section
    // copies still kept for undo actions.
    ~CMultiAudioFileManager() override;

    CMultiAudioFileManager(const CMultiAudioFileManager&) = delete;
    CMultiAudioFileManager& operator=(const CMultiAudioFileManager&) = delete;

    // A new file access object. 0.
    virtual OSStatus Initialize();
    // The one section of a new list: {file, 0, bytes, offset}. A list that
    // has sections: -27385, nothing changed.
    virtual OSStatus AssignOriginalFile(CFile* inFile, std::uint64_t inBytes, std::uint64_t inOffset);

    // Replaces the logical bytes [from, to) by a copy of the section (or
    // removes them without one). -39 when from or to lies beyond the length
    // or to is before from.
    virtual OSStatus ReplaceWith(std::uint64_t inFrom, std::uint64_t inTo, const CAudioSectionItem* inSection);
    virtual OSStatus Cut(std::uint64_t inFrom, std::uint64_t inTo);
    // At the length: appended; elsewhere inserted before the byte there.
    virtual OSStatus Paste(std::uint64_t inPosition, const CAudioSectionItem* inSection);
    // A copy of the section at the end (its from is set to the length).
    virtual OSStatus Append(const CAudioSectionItem* inSection);
    // Waits for readers and reads in flight, then deletes every section.
    // The length is kept.
    virtual OSStatus ClearAudioSectionItemList();

    // The list's own section holding the position, its 1-based index and
    // the bytes from the position to its end. -39 beyond the length, -27386
    // when no section holds it (the length itself).
    virtual OSStatus GetAudioSectionItemAt(std::uint64_t inPosition, CAudioSectionItem** outSection,
                                           std::uint32_t* outIndex, std::uint64_t* outBytesLeft);
    // 2407 when the 1-based index is out of range.
    virtual OSStatus GetAudioSectionItemAtIndex(std::uint32_t inIndex, CAudioSectionItem** outSection);
    virtual std::uint32_t GetSectionCount() const { return static_cast<std::uint32_t>(mSections.size()); }
    virtual std::uint64_t GetBytesLength() const { return mLength; }
    virtual std::uint64_t UpdateLength();

    // Reads the buffer's requested bytes from its logical position
    // (GetioMarker). The asynchronous read returns when its first piece is
    // queued; the buffer stays locked, with result 1, until the last piece
    // completes, and then holds the bytes really read and the result of the
    // first piece that failed (or 0). A locked list refuses both reads with
    // 3290 and a buffer holding 0 bytes and result 0. A read running into
    // the end of the data ends with the bytes there and -39.
    virtual OSStatus ReadASyncByFileBuffer(CFileBuffer* ioBuffer);
    virtual OSStatus ReadSyncByFileBuffer(CFileBuffer* ioBuffer);
    // The file access object's synchronous read of a prepared request.
    virtual OSStatus ReadSync(CFileAccessImpPrms* ioRequest);
    virtual bool IsASyncInProgress() const { return mReadsInFlight.load() > 0; }

    // The completion routine of the asynchronous pieces (I/O thread).
    static void PBReadIOCompletion(ParamBlockRec* inBlock);

protected:
    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override;
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;

private:
    // Raise the lock counter and wait until the other threads have left.
    void BeginChange();
    void EndChange();
    void WaitForReadersToLeave() const;
    // Opens a section file's data fork for reading when it is closed.
    static void EnsureReadable(CFile* inFile);
    void DeleteSections();
    void RenumberFrom(std::size_t inIndex);
    // The checks that open both buffer reads, with the section holding the
    // buffer's position: 3290 when the list is locked and -39 past the end
    // (the buffer then holds 0 bytes and its result), and no section when
    // nothing is requested. Called with the reader counted inside.
    OSStatus FindFirstReadSection(CFileBuffer* ioBuffer, CAudioSectionItem** outSection, std::uint32_t* outIndex,
                                  std::uint64_t* outBytesLeft);
    // Ends a chained read: count, result, buffer unlocked.
    static void FinishRead(CFileBuffer* ioBuffer, unsigned long inBytesDone, OSErr inResult);

    std::vector<CAudioSectionItem*> mSections;
    std::uint64_t mLength = 0;
    CMacOSFileAccessImp* mFileAccess = nullptr;
    IOCompletionUPP mCompletion = nullptr;
    // Asynchronous pieces started and not yet completed.
    std::atomic<std::int32_t> mReadsInFlight{0};
    // Threads walking the list right now (readers on other threads and
    // completion routines).
    mutable std::atomic<std::int32_t> mReadersInside{0};
    // Section copies kept for undo actions, by the handle stored in the
    // action's block.
    std::map<std::uint32_t, CAudioSectionItem*> mUndoCopies;
};
