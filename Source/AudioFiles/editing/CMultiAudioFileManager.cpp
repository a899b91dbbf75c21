/*
 * Keeps the sample data of an edited file as an ordered list of sections and turns logical byte
 * positions into positions in the files behind them. Cut and Paste rebuild the list through
 * ReplaceWith, while Append adds at the end. Reads by file buffer find the first section and go on
 * through the following ones until the request is filled. A change runs between BeginChange and
 * EndChange, which turn new buffer reads away and wait for the running ones. For undo, copies of
 * the sections stay in mUndoCopies and the action's stream holds their handles.
 */
#include "CMultiAudioFileManager.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "CAppError.h"
#include "CAudioSectionItem.h"
#include "CFile.h"
#include "CFileAccessImpPrms.h"
#include "CFileBuffer.h"
#include "CMacOSFileAccessImp.h"
#include "CUndoRedoAction.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

// Handles of section copies kept for undo actions: unique in this run, so
// that a block is never read back into another list's copies.
std::uint32_t sNextUndoHandle = 1;

// How long a change waits for the other threads before it says so (it goes
// on waiting: the list must not change under a read).
constexpr std::uint32_t kReportWaitTicks = 60;

// The common end of the catch blocks: reports the code, then narrows it to a signed 16-bit status.
// 'nilP' is 0x6E696C50, whose low half 0x6C50 comes back as 27728.
OSStatus Failed(const char* inReport, const LException& inException)
{
    DoErrorDebug(inReport, inException.GetErrorCode());
    return ToShortStatus(inException.GetErrorCode());
}

// Marks the calling thread as walking the list for the lifetime of a scope.
class StReaderInside {
public:
    explicit StReaderInside(std::atomic<std::int32_t>& inCount) : mCount(inCount) { mCount.fetch_add(1); }
    ~StReaderInside() { mCount.fetch_sub(1); }
    StReaderInside(const StReaderInside&) = delete;
    StReaderInside& operator=(const StReaderInside&) = delete;

private:
    // Refers to the manager's own counter, so the manager must outlive the scope.
    std::atomic<std::int32_t>& mCount;
};

} // namespace

CMultiAudioFileManager::CMultiAudioFileManager() = default;

CMultiAudioFileManager::~CMultiAudioFileManager()
{
    // The list goes first, because clearing it waits for the reads in flight, and those still use
    // the file access object deleted below.
    if (ClearAudioSectionItemList() != kStatusNoErr)
        DoErrorDebug("Error in ~CMultiAudioFileManager()", kStatusGeneralFailure);
    // Copies whose undo action was not disposed of are still here; deleting them gives back their
    // file references.
    for (auto& [handle, copy] : mUndoCopies)
        delete copy;
    mUndoCopies.clear();
    mCompletion = nullptr;
    delete mFileAccess;
    mFileAccess = nullptr;
}

// ---- Changes --------------------------------------------------------------------------

void CMultiAudioFileManager::WaitForReadersToLeave() const
{
    // Two counts are watched: mReadersInside for threads that are walking the list now, and
    // mReadsInFlight for started pieces whose completion has not run yet. Either one alone would
    // miss the other kind of reader.
    const std::uint32_t start = TickCount();
    bool reported = false;
    while (mReadersInside.load() > 0 || mReadsInFlight.load() > 0) {
        if (!reported && TickCount() - start > kReportWaitTicks) {
            DoErrorDebug("ERROR: ASyncIO still pending when changing CMultiAudioFileManager", kStatusGeneralFailure);
            reported = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// The lock comes before the wait: new buffer reads are then refused in FindFirstReadSection and
// completions stop starting further pieces, so the counts can fall to zero. A thread that is
// itself marked as a reader must not call this, since its own mark would keep the wait from
// ending. Each call needs its EndChange, on the failure paths too.
void CMultiAudioFileManager::BeginChange()
{
    Lock();
    WaitForReadersToLeave();
}

void CMultiAudioFileManager::EndChange()
{
    Unlock();
}

void CMultiAudioFileManager::EnsureReadable(CFile* inFile)
{
    // The physical file of an edit file closes its fork when it goes; the
    // sections still read from the file.
    if (inFile != nullptr && !inFile->IsFileOpen())
        inFile->OpenDataFork(1);
}

// Must run before the first read: without the file access object the reads answer
// kStatusMissingObject. The object is replaced inside a change, so that no running read loses it.
OSStatus CMultiAudioFileManager::Initialize()
{
    BeginChange();
    delete mFileAccess;
    mFileAccess = new (std::nothrow) CMacOSFileAccessImp();
    mCompletion = &CMultiAudioFileManager::PBReadIOCompletion;
    EndChange();
    return mFileAccess != nullptr ? kStatusNoErr : ToShortStatus(kErrNilPointer);
}

OSStatus CMultiAudioFileManager::AssignOriginalFile(CFile* inFile, std::uint64_t inBytes, std::uint64_t inOffset)
{
    // The original file can only be the first section; a list that already has sections is refused
    // and left as it is.
    if (!mSections.empty()) {
        DoErrorDebug("Error in CMultiAudioFileManager::AssignOriginalFile()", kStatusSectionListNotEmpty);
        return kStatusSectionListNotEmpty;
    }
    try {
        LException::ThrowIfNil(inFile);
        BeginChange();
        EnsureReadable(inFile);
        CAudioSectionItem* section = new (std::nothrow) CAudioSectionItem(inFile, 0, inBytes, inOffset);
        if (section != nullptr)
            mSections.push_back(section);
        UpdateLength();
        EndChange();
        // Thrown only after EndChange, so that the catch block is not entered with the list still
        // locked.
        LException::ThrowIfNil(section);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("Error in CMultiAudioFileManager::AssignOriginalFile()", e);
    }
}

// Sets the logical starts from the 0-based index on, each section beginning where the one before
// it ends. The sections before the index must already be right. With lengths 40, 10 and 40 the
// starts become 0, 40 and 50.
void CMultiAudioFileManager::RenumberFrom(std::size_t inIndex)
{
    std::uint64_t from = inIndex == 0 ? 0 : mSections[inIndex - 1]->GetEnd();
    for (std::size_t i = inIndex; i < mSections.size(); ++i) {
        mSections[i]->SetFrom(from);
        from += mSections[i]->GetHowManyBytes();
    }
}

// Replaces the bytes from inFrom up to, but not including, inTo by a copy of inSection; null just
// removes them. The sections touched by the range give way to up to three pieces: what is left
// before it, the new section and what is left after it. Example: one section of 100 bytes at file
// offset 0, range 40 to 60, new section of 10 bytes. The result is 40 bytes at offset 0, the 10
// new bytes, then 40 bytes at offset 60, with logical starts 0, 40 and 50.
OSStatus CMultiAudioFileManager::ReplaceWith(std::uint64_t inFrom, std::uint64_t inTo,
                                             const CAudioSectionItem* inSection)
{
    if (inFrom > mLength || inTo > mLength || inTo < inFrom)
        return kStatusEndOfFile;
    // Nothing to remove and nothing to put in.
    if (inFrom == inTo && (inSection == nullptr || inSection->GetHowManyBytes() == 0))
        return kStatusNoErr;

    CAudioSectionItem* newPiece = nullptr;
    CAudioSectionItem* head = nullptr;
    CAudioSectionItem* tail = nullptr;
    BeginChange();
    try {
        if (inSection != nullptr) {
            // Works on a copy, so the caller keeps its section and may delete it afterwards.
            newPiece = LException::ThrowIfNil(new (std::nothrow) CAudioSectionItem(inSection));
            EnsureReadable(newPiece->GetFile());
        }
        if (mSections.empty()) {
            if (newPiece != nullptr && newPiece->GetHowManyBytes() > 0) {
                // The copy brings along the start of its source; as the first section it must
                // begin at 0.
                newPiece->SetFrom(0);
                mSections.push_back(newPiece);
            } else {
                delete newPiece;
            }
            newPiece = nullptr;
        } else {
            CAudioSectionItem* found = nullptr;
            std::uint32_t firstIndex = 0;
            LException::ThrowIfError(GetAudioSectionItemAt(inFrom, &found, &firstIndex, nullptr));
            head = LException::ThrowIfNil(new (std::nothrow) CAudioSectionItem(found));
            // The head keeps the bytes of its section before inFrom. When inFrom is the section's
            // first byte this gives 0, and the head is dropped below.
            head->SetHowManyBytes(inFrom - head->GetFrom());

            // Stays at the section count when the range reaches the end of the data: all sections
            // from the first one on are removed and there is no tail. The lookup could not be
            // asked for that position, as no section holds it.
            std::uint32_t lastIndex = static_cast<std::uint32_t>(mSections.size());
            if (inTo < mLength) {
                LException::ThrowIfError(GetAudioSectionItemAt(inTo, &found, &lastIndex, nullptr));
                tail = LException::ThrowIfNil(new (std::nothrow) CAudioSectionItem(found));
                // The tail skips the bytes of its section before inTo. In a section that starts at
                // 100 with file offset 5000, an inTo of 130 gives a cut of 30 and a new offset of
                // 5030. If inTo is the first byte of a section the cut is 0 and the whole section
                // is put back as the tail.
                const std::uint64_t cut = inTo - tail->GetFrom();
                tail->SetOffset(tail->GetOffset() + cut);
                tail->SetHowManyBytes(tail->GetHowManyBytes() - cut);
            }

            // From here on nothing fails but the vector's own growth, which
            // is reserved first.
            mSections.reserve(mSections.size() + 3);
            // The indexes count from 1: firstIndex - 1 is the first section to go, and lastIndex,
            // taken as it is, stands just after the last one.
            const auto first = mSections.begin() + (firstIndex - 1);
            const auto last = mSections.begin() + lastIndex;
            for (auto it = first; it != last; ++it)
                delete *it;
            mSections.erase(first, last);

            std::size_t at = firstIndex - 1;
            for (CAudioSectionItem* piece : {head, newPiece, tail}) {
                if (piece == nullptr)
                    continue;
                // The place moves on only for a piece that goes in, so the pieces stay side by
                // side. Empty ones are deleted, because a section without bytes would share its
                // start with the next.
                if (piece->GetHowManyBytes() > 0)
                    mSections.insert(mSections.begin() + static_cast<std::ptrdiff_t>(at++), piece);
                else
                    delete piece;
            }
            // The pieces now belong to the list or are gone; the catch blocks must not delete them
            // again.
            head = newPiece = tail = nullptr;
            RenumberFrom(firstIndex - 1);
        }
        UpdateLength();
        EndChange();
        return kStatusNoErr;
    } catch (const LException& e) {
        // What can throw comes before the old sections are deleted, so the list still stands as it
        // was and only the copies made so far have to go.
        delete head;
        delete tail;
        delete newPiece;
        UpdateLength();
        EndChange();
        return Failed("ERROR: CMultiAudioFileManager::ReplaceWith() failed", e);
    } catch (const std::bad_alloc&) {
        delete head;
        delete tail;
        delete newPiece;
        UpdateLength();
        EndChange();
        DoErrorDebug("ERROR: CMultiAudioFileManager::ReplaceWith() failed", kStatusMemFull);
        return kStatusMemFull;
    }
}

OSStatus CMultiAudioFileManager::Cut(std::uint64_t inFrom, std::uint64_t inTo)
{
    return ReplaceWith(inFrom, inTo, nullptr);
}

OSStatus CMultiAudioFileManager::Paste(std::uint64_t inPosition, const CAudioSectionItem* inSection)
{
    // No section holds the position at the end of the data, so the lookup in ReplaceWith would
    // fail there. This also covers the first paste into an empty list, at position 0.
    if (inPosition == mLength)
        return Append(inSection);
    return ReplaceWith(inPosition, inPosition, inSection);
}

OSStatus CMultiAudioFileManager::Append(const CAudioSectionItem* inSection)
{
    try {
        LException::ThrowIfNil(inSection);
        if (inSection->GetHowManyBytes() == 0)
            return kStatusNoErr;
        CAudioSectionItem* copy = LException::ThrowIfNil(new (std::nothrow) CAudioSectionItem(inSection));
        // The new section begins where the data ends now, so no other section has to be
        // renumbered.
        copy->SetFrom(mLength);
        BeginChange();
        EnsureReadable(copy->GetFile());
        try {
            mSections.push_back(copy);
        } catch (const std::bad_alloc&) {
            delete copy;
            // The change is ended before the throw, since the outer catch block only reports.
            EndChange();
            LException::Throw(kStatusMemFull);
        }
        UpdateLength();
        EndChange();
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("ERROR: CMultiAudioFileManager::Append() failed", e);
    }
}

void CMultiAudioFileManager::DeleteSections()
{
    for (CAudioSectionItem* section : mSections)
        delete section;
    mSections.clear();
}

// Waits for running reads, then deletes the sections, which gives back their file references. The
// undo copies are not touched.
OSStatus CMultiAudioFileManager::ClearAudioSectionItemList()
{
    BeginChange();
    DeleteSections();
    EndChange();
    return kStatusNoErr;
}

// ---- Lookup -------------------------------------------------------------------------------

OSStatus CMultiAudioFileManager::GetAudioSectionItemAt(std::uint64_t inPosition, CAudioSectionItem** outSection,
                                                       std::uint32_t* outIndex, std::uint64_t* outBytesLeft)
{
    // The length itself passes this test but lies in no section, so it ends below as
    // kStatusSectionNotFound.
    if (inPosition > mLength)
        return kStatusEndOfFile;
    // The sections are in order of their start: the holder is the last one
    // that starts at or before the position.
    const auto after = std::upper_bound(mSections.begin(), mSections.end(), inPosition,
                                        [](std::uint64_t inPos, const CAudioSectionItem* inItem) {
                                            return inPos < inItem->GetFrom();
                                        });
    // Takes the sections to be in order and without gaps, as RenumberFrom leaves them. With starts
    // 0, 100 and 150, position 100 gives the third section as the first one that starts later, so
    // the second is the holder.
    if (after == mSections.begin() || inPosition >= (*(after - 1))->GetEnd()) {
        DoErrorDebug("ERROR in CMultiAudioFileManager::GetAudioSectionItemAt(); ITEM NOT FOUND",
                     kStatusSectionNotFound);
        return kStatusSectionNotFound;
    }
    CAudioSectionItem* section = *(after - 1);
    if (outSection != nullptr)
        *outSection = section;
    // The distance to the section after the holder is the holder's index counted from 1, the form
    // GetAudioSectionItemAtIndex takes. The section handed out still belongs to the list and is
    // gone after a change that removes it.
    if (outIndex != nullptr)
        *outIndex = static_cast<std::uint32_t>(after - mSections.begin());
    if (outBytesLeft != nullptr)
        *outBytesLeft = section->GetEnd() - inPosition;
    return kStatusNoErr;
}

OSStatus CMultiAudioFileManager::GetAudioSectionItemAtIndex(std::uint32_t inIndex, CAudioSectionItem** outSection)
{
    if (inIndex < 1 || inIndex > mSections.size())
        return kStatusSectionIndexOutOfRange;
    if (outSection != nullptr)
        *outSection = mSections[inIndex - 1];
    return kStatusNoErr;
}

// Adds up the section lengths anew. A change calls this before EndChange, because the range tests,
// Append and the end-of-data test of the reads all rely on mLength.
std::uint64_t CMultiAudioFileManager::UpdateLength()
{
    std::uint64_t length = 0;
    for (const CAudioSectionItem* section : mSections)
        length += section->GetHowManyBytes();
    mLength = length;
    return mLength;
}

// ---- Reads ----------------------------------------------------------------------------------

OSStatus CMultiAudioFileManager::ReadSync(CFileAccessImpPrms* ioRequest)
{
    if (mFileAccess == nullptr)
        return kStatusMissingObject;
    // The request goes on as it is: its position is not mapped through the sections, and the
    // reader counts are not touched.
    return mFileAccess->ReadSync(ioRequest);
}

// Gives the buffer back to its owner. The result is set last because it replaces kInProgress:
// whoever waits for that finds the count set and the buffer unlocked.
void CMultiAudioFileManager::FinishRead(CFileBuffer* ioBuffer, unsigned long inBytesDone, OSErr inResult)
{
    ioBuffer->SetioActCount(static_cast<long>(inBytesDone));
    ioBuffer->Unlock();
    ioBuffer->SetioResult(inResult);
}

OSStatus CMultiAudioFileManager::FindFirstReadSection(CFileBuffer* ioBuffer, CAudioSectionItem** outSection,
                                                     std::uint32_t* outIndex, std::uint64_t* outBytesLeft)
{
    // Tested after the caller has marked itself as a reader. A change locks first and then looks
    // at the count, so it waits for a reader that got past this test. A refused buffer shows 0
    // bytes and result 0; the returned kStatusLocked tells the refusal from a finished read.
    if (IsLocked()) {
        ioBuffer->SetioActCount(0);
        ioBuffer->SetioResult(0);
        return kStatusLocked;
    }
    if (mFileAccess == nullptr)
        return kStatusMissingObject;
    if (ioBuffer->GetioReqCount() == 0) {
        // Nothing to read (a load at the end of the data): the request is
        // done now, or its owner would wait for it forever.
        *outSection = nullptr;
        ioBuffer->SetioActCount(0);
        ioBuffer->SetioResult(0);
        return kStatusNoErr;
    }
    const std::uint64_t position = ioBuffer->GetioMarker();
    if (position >= mLength || GetAudioSectionItemAt(position, outSection, outIndex, outBytesLeft) != kStatusNoErr) {
        *outSection = nullptr;
        ioBuffer->SetioActCount(0);
        ioBuffer->SetioResult(static_cast<OSErr>(kStatusEndOfFile));
        return kStatusEndOfFile;
    }
    return kStatusNoErr;
}

// Starts a read at the buffer's marker and returns without waiting. Only the piece in the first
// section is started here; PBReadIOCompletion starts the later ones and finishes the buffer. A
// request of 100 bytes with 30 left in its section, followed by sections of 50 and 40 bytes, is
// read in pieces of 30, 50 and 20.
OSStatus CMultiAudioFileManager::ReadASyncByFileBuffer(CFileBuffer* ioBuffer)
{
    if (ioBuffer == nullptr)
        return kStatusMissingObject;
    StReaderInside inside(mReadersInside);
    const unsigned long requested = ioBuffer->GetioReqCount();
    const std::uint64_t position = ioBuffer->GetioMarker();
    CAudioSectionItem* section = nullptr;
    std::uint32_t index = 0;
    std::uint64_t bytesLeft = 0;
    // Status 0 with no section means a request for 0 bytes, which is already marked as done.
    if (const OSStatus status = FindFirstReadSection(ioBuffer, &section, &index, &bytesLeft);
        status != kStatusNoErr || section == nullptr)
        return status;
    // The buffer stays locked over all pieces until FinishRead unlocks it, so each start below
    // must lead there.
    ioBuffer->Lock();
    const unsigned long count = static_cast<unsigned long>(std::min<std::uint64_t>(requested, bytesLeft));
    CFileAccessImpPrms* request = ioBuffer->GetFileAccessImpPrms();
    // The file position is the distance into the section plus the section's offset: marker 130 in
    // a section that starts at 100 with offset 5000 reads from 5030. The section index, the full
    // byte count, the manager and the buffer travel with the request, as the completion has
    // nothing else to go on.
    request->FillFirstMultiFileAccessPrms(ioBuffer->GetDataBuffer(), count,
                                          static_cast<unsigned long>(position - section->GetFrom() +
                                                                     section->GetOffset()),
                                          section->GetFile()->GetDataForkRefNum(), mCompletion, index, requested,
                                          this, ioBuffer);
    ioBuffer->SetioActCount(0);
    ioBuffer->SetioResult(ParamBlockRec::kInProgress);
    // Counted before the start, because the completion takes the count down again and may run
    // before ReadASync returns.
    mReadsInFlight.fetch_add(1);
    const OSErr status = mFileAccess->ReadASync(request);
    if (status != 0) {
        // Not started: the buffer is given back at once with the refusal.
        mReadsInFlight.fetch_sub(1);
        FinishRead(ioBuffer, 0, status);
    }
    return status;
}

// Runs when a piece is done: adds its bytes to the total, then either finishes the buffer or
// starts the piece in the next section with the same request.
void CMultiAudioFileManager::PBReadIOCompletion(ParamBlockRec* inBlock)
{
    CFileAccessImpPrms* request = CFileAccessImpPrms::FromParamBlock(inBlock);
    if (request == nullptr)
        return;
    CMultiAudioFileManager* manager = request->GetMultiFileManager();
    CFileBuffer* buffer = request->GetFileBuffer();
    if (manager == nullptr || buffer == nullptr)
        return;

    // Marked as a reader before the piece leaves the in-flight count, so that one of the two
    // counts stays above zero while this code walks the list.
    StReaderInside inside(manager->mReadersInside);
    manager->mReadsInFlight.fetch_sub(1);

    const OSErr pieceResult = inBlock->ioResult.load(std::memory_order_acquire);
    const std::int64_t pieceCount = inBlock->ioActCount.load(std::memory_order_acquire);
    // A negative count adds nothing. The total is kept in the request, where the next completion
    // finds it.
    const unsigned long done = request->GetBytesDone() + static_cast<unsigned long>(std::max<std::int64_t>(pieceCount, 0));
    request->SetBytesDone(done);

    // A change of the list is waiting: hand over what has been read.
    if (manager->IsLocked()) {
        // The result is 0 although the count may be below the request, so the buffer's owner has
        // to look at the count.
        FinishRead(buffer, done, 0);
        return;
    }
    // The first piece that fails ends the read.
    if (pieceResult != 0) {
        FinishRead(buffer, done, pieceResult);
        return;
    }
    const unsigned long total = request->GetTotalBytes();
    if (done >= total) {
        FinishRead(buffer, done, 0);
        return;
    }
    // Section indexes count from 1, so the section is at nextIndex - 1 in the vector. The index
    // still fits because the list cannot change while a read is in flight.
    const unsigned long nextIndex = request->GetSectionIndex() + 1;
    if (nextIndex > manager->mSections.size()) {
        // The read ran into the end of the sample data.
        FinishRead(buffer, done, static_cast<OSErr>(kStatusEndOfFile));
        return;
    }
    const CAudioSectionItem* section = manager->mSections[nextIndex - 1];
    const unsigned long count =
        static_cast<unsigned long>(std::min<std::uint64_t>(total - done, section->GetHowManyBytes()));
    request->SetSectionIndex(nextIndex);
    // A later piece begins at the first byte of its section, so the section's offset alone is the
    // file position, and its data goes right after the bytes already read.
    request->FillNextMultiFileAccessPrms(buffer->GetDataBuffer() + done, count,
                                         static_cast<unsigned long>(section->GetOffset()),
                                         section->GetFile()->GetDataForkRefNum());
    manager->mReadsInFlight.fetch_add(1);
    const OSErr status = manager->mFileAccess->ReadASync(request);
    if (status != 0) {
        manager->mReadsInFlight.fetch_sub(1);
        // The next piece was refused: the bytes of the earlier pieces still count, and the refusal
        // becomes the result.
        FinishRead(buffer, done, status);
    }
}

// Reads the same way as the asynchronous call, but on the calling thread and in one loop over the
// sections. The lock is not tested again between pieces: the reader mark makes a change wait until
// the whole read is over.
OSStatus CMultiAudioFileManager::ReadSyncByFileBuffer(CFileBuffer* ioBuffer)
{
    if (ioBuffer == nullptr)
        return kStatusMissingObject;
    StReaderInside inside(mReadersInside);
    const unsigned long requested = ioBuffer->GetioReqCount();
    std::uint64_t position = ioBuffer->GetioMarker();
    CAudioSectionItem* section = nullptr;
    std::uint32_t index = 0;
    std::uint64_t bytesLeft = 0;
    if (const OSStatus status = FindFirstReadSection(ioBuffer, &section, &index, &bytesLeft);
        status != kStatusNoErr || section == nullptr)
        return status;
    CFileAccessImpPrms* request = ioBuffer->GetFileAccessImpPrms();
    unsigned long done = 0;
    OSErr result = 0;
    std::uint64_t filePosition = position - section->GetFrom() + section->GetOffset();
    for (;;) {
        // The second term is what is left of the section after filePosition. With offset 5000,
        // length 80 and position 5030 that is 50 bytes; for the later sections it is the full
        // length.
        const unsigned long count = static_cast<unsigned long>(
            std::min<std::uint64_t>(requested - done, section->GetHowManyBytes() - (filePosition - section->GetOffset())));
        request->FillSingleFileAccessPrms(ioBuffer->GetDataBuffer() + done, count,
                                          static_cast<unsigned long>(filePosition),
                                          section->GetFile()->GetDataForkRefNum());
        result = mFileAccess->ReadSync(request);
        const long moved = request->GetPBioActCount();
        done += moved > 0 ? static_cast<unsigned long>(moved) : 0;
        if (result != 0 || done >= requested)
            break;
        // The request runs past the last section: the buffer keeps the bytes read so far together
        // with the end-of-file result, which is not reported as an error below.
        if (++index > mSections.size()) {
            result = static_cast<OSErr>(kStatusEndOfFile);
            break;
        }
        section = mSections[index - 1];
        filePosition = section->GetOffset();
    }
    ioBuffer->SetioActCount(static_cast<long>(done));
    ioBuffer->SetioResult(result);
    if (result != 0 && result != kStatusEndOfFile)
        DoErrorDebug("ERROR into CMultiAudioFileManager::ReadSyncByFileBuffer()", result);
    return result;
}

// ---- Undo ------------------------------------------------------------------------------------

OSStatus CMultiAudioFileManager::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        // Remembers where the block's length goes. The 0 written next holds its place until
        // UpdateBlockLength gets this position, after the data has been written.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0};
        *stream << static_cast<std::uint32_t>(mSections.size());
        for (const CAudioSectionItem* section : mSections) {
            CAudioSectionItem* copy = LException::ThrowIfNil(new (std::nothrow) CAudioSectionItem(section));
            const std::uint32_t handle = sNextUndoHandle++;
            // The copy holds its own file reference, so the file stays while the action can still
            // be undone, even if the live list drops it. Only the handle goes into the stream; the
            // copy stays in this manager, so the action must be undone by the same one.
            mUndoCopies.emplace(handle, copy);
            *stream << handle;
        }
        return UpdateBlockLength(stream, lengthAt);
    } catch (const LException& e) {
        return Failed("Error in CMultiAudioFileManager::PrepareUndoSelf()", e);
    }
}

// Puts back the list saved by PrepareUndoSelf. New sections are made from the kept copies, which
// stay in mUndoCopies until DisposeUndoRedoActionSelf deletes them.
OSStatus CMultiAudioFileManager::DoUndoSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        // The marker stands at the block's data, after its length.
        std::uint32_t count = 0;
        *stream >> count;
        // A saved empty list (everything had been cut) is restored as such.
        // Every copy must be there before the list is touched.
        std::vector<const CAudioSectionItem*> saved;
        saved.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t handle = 0;
            *stream >> handle;
            const auto found = mUndoCopies.find(handle);
            if (found == mUndoCopies.end()) {
                DoErrorDebug("index_Bad Error in CMultiAudioFileManager::DoUndoSelf()", kStatusGeneralFailure);
                LException::Throw(kStatusGeneralFailure);
            }
            saved.push_back(found->second);
        }
        std::vector<CAudioSectionItem*> restored;
        restored.reserve(count);
        for (const CAudioSectionItem* copy : saved) {
            CAudioSectionItem* item = new (std::nothrow) CAudioSectionItem(copy);
            if (item == nullptr) {
                // The list has not been touched yet, so deleting the sections made so far leaves
                // everything as it was.
                for (CAudioSectionItem* made : restored)
                    delete made;
                LException::Throw(kStatusMemFull);
            }
            restored.push_back(item);
        }
        BeginChange();
        // DeleteSections leaves an empty vector, so after the swap restored is empty and owns
        // nothing.
        DeleteSections();
        mSections.swap(restored);
        for (CAudioSectionItem* section : mSections)
            EnsureReadable(section->GetFile());
        UpdateLength();
        EndChange();
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("Error in CMultiAudioFileManager::DoUndoSelf()", e);
    }
}

// Reads the same count and handles as DoUndoSelf, and deletes the copies together with their file
// references. After this the action can no longer be undone, because its handles are not found any
// more.
OSStatus CMultiAudioFileManager::DisposeUndoRedoActionSelf(CUndoRedoAction* inAction)
{
    try {
        CXStream* stream = LException::ThrowIfNil(LException::ThrowIfNil(inAction)->GetDataStream());
        // The marker stands at the block's data, after its length.
        std::uint32_t count = 0;
        *stream >> count;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t handle = 0;
            *stream >> handle;
            const auto found = mUndoCopies.find(handle);
            // A handle that is not in the map is passed over, so that the remaining copies are
            // still deleted.
            if (found != mUndoCopies.end()) {
                delete found->second;
                mUndoCopies.erase(found);
            }
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("Error in CMultiAudioFileManager::DisposeUndoRedoActionSelf()", e);
    }
}
