/*
 * Streams the samples of one physical audio file between the disk and its callers through fixed
 * buffers, which exist only for the uses named in mPropertiesFlag. Playback alternates between two
 * blocks: ReadASync copies out of the current one while the following one is requested, and a
 * separate block at the loop start fills in when neither holds the position. Recording fills two
 * other buffers in turn, and EndSaveASync writes the remainder and sets the file's length. The
 * synchronous calls load or write one buffer of their own on demand. Audio thread calls enter a
 * guard and then test the lock, while the main thread locks first and then waits for them to
 * leave.
 */
#include "CAudioFileHD.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CFileAccessImpPrms.h"
#include "CFileBuffer.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "LException.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {

constexpr std::int16_t kErrorStringList = 12001;
constexpr std::int16_t kASyncPendingEntry = 11;
// Stored as a buffer's result before its request is handed over and replaced when the request
// ends. It is neither success nor end of file, so IsData answers false and readers leave the
// buffer alone in the meantime.
constexpr OSErr kRequestInFlight = 1;

// One row for each buffer that can exist: its slot in mBuffers, its size in bytes, and the
// property bit that must be set in mPropertiesFlag for it to be made.
struct BufferSpec {
    short id;
    unsigned long capacity;
    std::uint16_t property;
};

// In the order the buffers are made.
constexpr BufferSpec kBufferSpecs[] = {
    {CAudioFileHD::kPlayBuffer0, CAudioFileHD::kPlayBufferBytes, CAudioFile::kPropPlayback},
    {CAudioFileHD::kPlayBuffer1, CAudioFileHD::kPlayBufferBytes, CAudioFile::kPropPlayback},
    {CAudioFileHD::kLoopBuffer, CAudioFileHD::kPlayBufferBytes, CAudioFile::kPropPlayback},
    {CAudioFileHD::kSyncReadBuffer, CAudioFileHD::kPlayBufferBytes, CAudioFile::kPropSyncRead},
    {CAudioFileHD::kSyncWriteBuffer, CAudioFileHD::kPlayBufferBytes, CAudioFile::kPropSyncWrite},
    {CAudioFileHD::kRecBuffer0, CAudioFileHD::kRecBufferBytes, CAudioFile::kPropRecording},
    {CAudioFileHD::kRecBuffer1, CAudioFileHD::kRecBufferBytes, CAudioFile::kPropRecording},
};

// End of file counts as data because a block that met the end still carries the frames before it.
// Callers look at FramesHeld to learn whether there are any.
bool IsData(OSErr inResult)
{
    return inResult == kStatusNoErr || inResult == kStatusEndOfFile;
}

// Gives a mono file's samples to the second output as well. It copies from index 0, so inFrames
// has to be the total delivered by the whole call and not the size of its last piece.
void CopyFirstChannel(float** ioBuffers, unsigned long inFrames)
{
    std::copy(ioBuffers[0], ioBuffers[0] + inFrames, ioBuffers[1]);
}

} // namespace

CAudioFileHD::CAudioFileHD()
{
    mEditable = 1;
}

// Requests in flight still work on the buffers, so they are waited for before the buffers are
// deleted.
CAudioFileHD::~CAudioFileHD()
{
    if (const OSStatus status = WaitForAllRequests(kResetWaitTicks); status != kStatusNoErr)
        DoErrorByID(kErrorStringList, kASyncPendingEntry, status);
    DisposeFileAudioBuffers();
}

void CAudioFileHD::WaitForAudioThreadToLeave() const
{
    WaitForReadersToLeave();
}

// The count is raised before the wait. In the other order an audio thread call could enter after
// the wait had ended and still find the file unlocked.
void CAudioFileHD::Lock()
{
    CAudioFile::Lock();
    WaitForAudioThreadToLeave();
}

// ---- Set-up ------------------------------------------------------------------------------------

OSStatus CAudioFileHD::Initialize(CPhysicalFile* inPhysicalFile, std::uint16_t inProperties)
{
    // The order matters: InstallFileAudioBuffers chooses the buffers by mPropertiesFlag, so the
    // base class has to take the properties first, and the reset can only set up buffers that
    // exist.
    if (const OSStatus status = CAudioFile::Initialize(inPhysicalFile, inProperties); status != kStatusNoErr)
        return status;
    if (const OSStatus status = InstallFileAudioBuffers(); status != kStatusNoErr)
        return status;
    // The buffers were made zeroed: the reset only sets their state.
    return ResetAudioBuffers(0);
}

// Makes the buffers whose property bit is set and leaves the other slots null, which is why the
// rest of the code tests a buffer before using it. Earlier buffers are dropped first, so it can be
// called again. It is all or nothing: if one allocation throws, those already made are deleted
// too. With kPropSyncRead alone, for instance, only the synchronous read buffer is made.
OSStatus CAudioFileHD::InstallFileAudioBuffers()
{
    DisposeFileAudioBuffers();
    try {
        for (const BufferSpec& spec : kBufferSpecs) {
            if ((mPropertiesFlag & spec.property) != 0)
                mBuffers[spec.id] = new CFileBuffer(spec.capacity, spec.id);
        }
        return kStatusNoErr;
    } catch (const LException&) {
    } catch (const std::bad_alloc&) {
    }
    DisposeFileAudioBuffers();
    return ToShortStatus(kErrNilPointer);
}

void CAudioFileHD::DisposeFileAudioBuffers()
{
    for (CFileBuffer*& buffer : mBuffers) {
        delete buffer;
        buffer = nullptr;
    }
}

// Answers null both for an ID out of range and for a slot without a buffer, so the -1 that
// GetIDByBuffer gives for an unknown buffer can be passed on here and ends as a missing buffer.
CFileBuffer* CAudioFileHD::GetBufferByID(short inID) const
{
    return inID >= 0 && inID < kBufferCount ? mBuffers[inID] : nullptr;
}

short CAudioFileHD::GetIDByBuffer(const CFileBuffer* inBuffer) const
{
    for (short id = 0; id < kBufferCount; ++id) {
        // The null test keeps a null argument from matching the first empty slot.
        if (inBuffer != nullptr && mBuffers[id] == inBuffer)
            return id;
    }
    return -1;
}

OSStatus CAudioFileHD::InitBuffer(short inID, unsigned char inZeroFill)
{
    CFileBuffer* buffer = GetBufferByID(inID);
    if (buffer == nullptr)
        return kStatusIOBufferMissing;
    return buffer->Reset(inZeroFill);
}

// The lock covers only the change of the range. The loop block is read from the disk after the
// lock is dropped, so ReadASync is not refused with kStatusLocked for as long as the read takes;
// LoadLoopBufferSync keeps it off that one buffer by its own mark. A failed load of the loop block
// does not fail the change of the cycle.
OSStatus CAudioFileHD::SetCycle(unsigned long inStart, unsigned long inEnd)
{
    OSStatus status = kStatusNoErr;
    {
        StLockableLocker locker(*this);
        status = CAudioFile::SetCycle(inStart, inEnd);
    }
    if (status == kStatusNoErr)
        LoadLoopBufferSync();
    return status;
}

// ---- Waits ----------------------------------------------------------------------------------------

bool CAudioFileHD::IsASyncInProgress() const
{
    const auto inFlight = [](CFileBuffer* inBuffer) {
        return inBuffer != nullptr &&
               (inBuffer->GetioResult() == kRequestInFlight || inBuffer->GetFileAccessImpPrms()->IsInFlight());
    };
    if ((mPropertiesFlag & kPropPlayback) != 0 && (inFlight(mBuffers[kPlayBuffer0]) || inFlight(mBuffers[kPlayBuffer1])))
        return true;
    return (mPropertiesFlag & kPropRecording) != 0 &&
           (inFlight(mBuffers[kRecBuffer0]) || inFlight(mBuffers[kRecBuffer1]));
}

bool CAudioFileHD::AnyRequestInFlight() const
{
    for (CFileBuffer* buffer : mBuffers) {
        if (buffer != nullptr &&
            (buffer->GetioResult() == kRequestInFlight || buffer->GetFileAccessImpPrms()->IsInFlight()))
            return true;
    }
    return false;
}

// Polls about once a millisecond until the play and recording requests have ended. With inTicks 0
// it tests once and gives up without sleeping. Requests that end only after the deadline are still
// reported as kStatusASyncStillPending, so success means that they ended in time.
OSStatus CAudioFileHD::WaitForIOASyncCompletition(unsigned long inTicks)
{
    const std::uint32_t deadline = TickCount() + static_cast<std::uint32_t>(inTicks);
    bool pastDeadline = false;
    for (;;) {
        if (!IsASyncInProgress())
            return pastDeadline ? kStatusASyncStillPending : kStatusNoErr;
        // The signed difference keeps the comparison right when the tick counter wraps. With the
        // deadline at 0x10 and the counter at 0xFFFFFFFF, the difference is -17, which is not past
        // the deadline, although the counter is the larger number.
        if (static_cast<std::int32_t>(TickCount() - deadline) > 0 || inTicks == 0) {
            DoErrorDebug("ERROR: ASyncIO still pending calling WaitForIOASyncCompletition", kStatusGeneralFailure);
            return kStatusASyncStillPending;
        }
        // A short pause: requests of a block take well under a tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pastDeadline = static_cast<std::int32_t>(TickCount() - deadline) > 0;
    }
}

// Waits for every buffer, the loop and synchronous ones included, and leaves the reporting to its
// caller. Unlike WaitForIOASyncCompletition, it does not give up at once with inTicks 0 but polls
// until the tick counter has moved on.
OSStatus CAudioFileHD::WaitForAllRequests(unsigned long inTicks) const
{
    const std::uint32_t deadline = TickCount() + static_cast<std::uint32_t>(inTicks);
    while (AnyRequestInFlight()) {
        if (static_cast<std::int32_t>(TickCount() - deadline) > 0)
            return kStatusASyncStillPending;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return kStatusNoErr;
}

// ---- Resets ------------------------------------------------------------------------------------------

OSStatus CAudioFileHD::ResetSyncAudioBuffers(unsigned char inZeroFill)
{
    // The mark has to agree with the buffer: once the buffer is emptied it holds nothing of the
    // edit file. Buffers that were not made are passed over, since a file opened for playback only
    // has neither.
    mSyncBufferHoldsEdit = 0;
    for (const short id : {kSyncReadBuffer, kSyncWriteBuffer}) {
        if (mBuffers[id] != nullptr) {
            if (const OSStatus status = InitBuffer(id, inZeroFill); status != kStatusNoErr)
                return status;
        }
    }
    return kStatusNoErr;
}

// Puts every buffer and position back to the start of a play or a take. The lock keeps audio
// thread calls out while the buffers and indices change together, and pending requests are waited
// for because they would store their outcome into a buffer already reset. When each reset
// succeeds, the outcome of that wait is what the caller gets.
OSStatus CAudioFileHD::ResetAudioBuffers(unsigned char inZeroFill)
{
    StLockableLocker locker(*this);
    const OSStatus waited = WaitForAllRequests(kResetWaitTicks);
    if (waited != kStatusNoErr)
        DoErrorByID(kErrorStringList, kASyncPendingEntry, waited);
    mSyncBufferHoldsEdit = 0;
    // The buffers' own lock counters stay down; the file's lock guards them.
    for (short id = 0; id < kBufferCount; ++id) {
        if (mBuffers[id] != nullptr) {
            if (const OSStatus status = mBuffers[id]->Reset(inZeroFill); status != kStatusNoErr)
                return status;
        }
    }
    mCurrentReadBuffer.store(0);
    mCurrentWriteBuffer.store(kRecBuffer0);
    mNextBufferToLoad.store(0);
    ResetCurrentWritingPosition();
    return waited;
}

// ---- Positions -------------------------------------------------------------------------------------

std::uint64_t CAudioFileHD::FileFrames() const
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetNumOfFrames() : 0;
}

// With a loop the play range ends at the loop's end, but not beyond the file. A loop end of 50000
// in a file of 44100 frames gives 44100.
std::uint64_t CAudioFileHD::PlayRangeEnd() const
{
    const std::uint64_t frames = FileFrames();
    if (mCurrentAudioLoop != nullptr && mCurrentAudioLoop->GetLoopType() != kLoopNone)
        return std::min<std::uint64_t>(mCurrentAudioLoop->GetLoopEnd(), frames);
    return frames;
}

// Turns a position that has reached the end of the play range into the one where play goes on.
// With a loop from 1000 to 5000, frame 5000 becomes 1000 and 4999 stays. Frame 200 stays too, so a
// play started before the loop runs into it. Without a loop the end of the file leads back to
// frame 0, so the block requested after the last one is the first of the file.
unsigned long CAudioFileHD::AdjustNextBufferFramePosition(unsigned long inFrame) const
{
    if (mCurrentAudioLoop != nullptr && mCurrentAudioLoop->GetLoopType() != kLoopNone) {
        if (inFrame >= mCurrentAudioLoop->GetLoopEnd())
            return mCurrentAudioLoop->GetLoopStart();
        return inFrame;
    }
    return inFrame >= FileFrames() ? 0 : inFrame;
}

// The marker is the byte position the buffer was last prepared for. The answer 0 for a missing
// buffer is also a valid frame, so callers have to look at FramesHeld before they rely on it.
unsigned long CAudioFileHD::AudioBufferMarker2Frames(const CFileBuffer* inBuffer) const
{
    if (inBuffer == nullptr || mPhysicalFile == nullptr)
        return 0;
    return static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(inBuffer->GetioMarker()));
}

// Counts the bytes that really moved, not those asked for, so a read cut short shows as fewer
// frames. A negative count is taken as nothing.
unsigned long CAudioFileHD::FramesHeld(const CFileBuffer* inBuffer) const
{
    if (inBuffer == nullptr || mPhysicalFile == nullptr)
        return 0;
    const long bytes = inBuffer->GetioActCount();
    return bytes > 0 ? static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(static_cast<std::uint64_t>(bytes))) : 0;
}

// Tells whether the frame lies where a loaded block should have had samples but the disk gave
// none. Take a block at 10000 with room for 4096 frames that met the end of file after 1000, in a
// file said to have 50000: frames 11000 to 14095 are missing. Backward the range is 11001 to
// 14096, since there the frame wanted is the one before the position.
bool CAudioFileHD::MissesSamplesAt(const CFileBuffer* inBuffer, unsigned long inFrame, bool inBackward) const
{
    if (inBuffer == nullptr || mPhysicalFile == nullptr || inBuffer->IsVirgin() == 0)
        return false;
    // A block that met the end of the disk file, or one that found nothing
    // at all where the file's length says there are samples.
    const OSErr result = inBuffer->GetioResult();
    const unsigned long held = FramesHeld(inBuffer);
    if (result != kStatusEndOfFile && (result != kStatusNoErr || held != 0))
        return false;
    const std::uint64_t start = AudioBufferMarker2Frames(inBuffer);
    const std::uint64_t stop = start + held;
    // A block that stops at or after the file's own length ended where it should; that is the
    // ordinary end and not a loss.
    if (stop >= FileFrames())
        return false;
    const std::uint64_t reach = start + mPhysicalFile->Bytes2Frames(inBuffer->GetBufferLength());
    return inBackward ? inFrame > stop && inFrame <= reach : inFrame >= stop && inFrame < reach;
}

// Sets the buffer up for a load without starting it. A count below 1 asks for a full buffer, and
// the count is cut to what the file has left. In a file of 10000 frames, a load at 9000 into a
// buffer of 4096 asks for 1000 frames, and one at 10000 asks for none.
OSStatus CAudioFileHD::PrepareDataBufferToLoad(short inID, unsigned long inFrame, long inCount)
{
    CFileBuffer* buffer = GetBufferByID(inID);
    if (buffer == nullptr || mPhysicalFile == nullptr)
        return kStatusIOBufferMissing;
    std::uint64_t count = inCount < 1 ? mPhysicalFile->Bytes2Frames(buffer->GetBufferLength())
                                      : static_cast<std::uint64_t>(inCount);
    const std::uint64_t frames = FileFrames();
    count = inFrame >= frames ? 0 : std::min<std::uint64_t>(count, frames - inFrame);
    return buffer->Prepare(static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(inFrame)),
                           static_cast<long>(mPhysicalFile->Frames2Bytes(count)));
}

// Works as PrepareDataBufferToLoad does, but without cutting the count to the file's length, since
// a write may extend the file. The caller has to keep the count within the buffer.
OSStatus CAudioFileHD::PrepareDataBufferToWrite(short inID, unsigned long inFrame, long inCount)
{
    CFileBuffer* buffer = GetBufferByID(inID);
    if (buffer == nullptr || mPhysicalFile == nullptr)
        return kStatusIOBufferMissing;
    const std::uint64_t count = inCount < 1 ? mPhysicalFile->Bytes2Frames(buffer->GetBufferLength())
                                            : static_cast<std::uint64_t>(inCount);
    return buffer->Prepare(static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(inFrame)),
                           static_cast<long>(mPhysicalFile->Frames2Bytes(count)));
}

// ---- Loading for playback -----------------------------------------------------------------------------

OSStatus CAudioFileHD::LoadAudioBufferASync(long inBufferID, unsigned long inFrame, long inCount)
{
    const short id = static_cast<short>(inBufferID);
    if (const OSStatus status = PrepareDataBufferToLoad(id, inFrame, inCount); status != kStatusNoErr)
        return status;
    CFileBuffer* buffer = GetBufferByID(id);
    if (buffer == nullptr || mPhysicalFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    // In flight until the completion routine stores the outcome.
    buffer->SetioResult(kRequestInFlight);
    // A request that was refused has no outcome to come, so the result goes back to 0; otherwise
    // the buffer would look busy to every later wait. A request that was taken marks the block
    // fresh while it is still on its way, which is why readers have to test the result before the
    // fresh mark.
    const OSStatus status = mPhysicalFile->ReadASync(buffer);
    if (status == kStatusNoErr)
        buffer->SetVirgin(1);
    else
        buffer->SetioResult(0);
    return status;
}

// Moves the ID on to the other play buffer once the request is taken, so calls in a row fill the
// two in turn. After a refusal the ID stays, and the next call tries the same buffer again.
OSStatus CAudioFileHD::LoadAudioBufferASync(long* ioBufferID, unsigned long inFrame, long inCount)
{
    if (ioBufferID == nullptr)
        return ToShortStatus(kErrNilPointer);
    const OSStatus status = LoadAudioBufferASync(*ioBufferID, inFrame, inCount);
    if (status == kStatusNoErr)
        *ioBufferID = *ioBufferID == 0 ? 1 : 0;
    return status;
}

OSStatus CAudioFileHD::LoadAudioBufferASync(unsigned long inFrame, long inCount)
{
    long id = mNextBufferToLoad.load(std::memory_order_relaxed);
    const OSStatus status = LoadAudioBufferASync(&id, inFrame, inCount);
    mNextBufferToLoad.store(static_cast<std::int32_t>(id), std::memory_order_relaxed);
    return status;
}

// Takes no lock, so ReadASync can call it from inside its guard. PreLoadASync would lock there and
// then wait for the readers to leave, its own caller among them.
OSStatus CAudioFileHD::PreLoadASyncNoWait(unsigned long inFrame, short inBufferID)
{
    if ((mPropertiesFlag & kPropPlayback) == 0)
        return kStatusWrongProperties;
    const unsigned long position = AdjustNextBufferFramePosition(inFrame);
    CFileBuffer* buffer = GetBufferByID(inBufferID);
    if (buffer == nullptr)
        return ToShortStatus(kErrNilPointer);
    mNextBufferToLoad.store(inBufferID, std::memory_order_relaxed);
    // The old block stops counting as fresh before the new request is made, so a refused request
    // does not leave its samples to be played as if they were the ones asked for.
    buffer->SetVirgin(0);
    return LoadAudioBufferASync(position, -1);
}

OSStatus CAudioFileHD::PreLoadASync(unsigned long inFrame, short inBufferID)
{
    StLockableLocker locker(*this);
    return PreLoadASyncNoWait(inFrame, inBufferID);
}

OSStatus CAudioFileHD::LoadBufferSync(CFileBuffer* inBuffer, unsigned char inEdit)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    return inEdit != 0 ? mPhysicalFile->ReadEditSync(inBuffer) : mPhysicalFile->ReadSync(inBuffer);
}

// Fills both play buffers before a play starts, the second from the frame where the first one
// ended. With 4096 frames to a buffer and a start at 0, the second is loaded from 4096. The status
// is that of the last load, so end of file is an ordinary answer here: it only means that the file
// ends within the two blocks.
OSStatus CAudioFileHD::PreLoadSync(unsigned long inFrame)
{
    if ((mPropertiesFlag & kPropPlayback) == 0)
        return kStatusWrongProperties;
    CFileBuffer* first = mBuffers[kPlayBuffer0];
    CFileBuffer* second = mBuffers[kPlayBuffer1];
    if (first == nullptr || second == nullptr)
        return kStatusIOBufferMissing;
    StLockableLocker locker(*this);
    WaitForAllRequests(kResetWaitTicks);
    OSStatus status = PrepareDataBufferToLoad(kPlayBuffer0, inFrame, -1);
    if (status == kStatusNoErr)
        status = LoadBufferSync(first, 0);
    mNextBufferToLoad.store(1);
    if (!IsData(static_cast<OSErr>(status))) {
        mCurrentReadBuffer.store(-1);
        return status;
    }
    // The second position is built from the frames really held and not from the buffer's size, so
    // a short first block leaves no gap. An empty first block means that there is nothing to play
    // from here, and the second load is left out.
    const unsigned long firstHeld = FramesHeld(first);
    if (firstHeld == 0) {
        mCurrentReadBuffer.store(-1);
        return kStatusNoErr;
    }
    status = PrepareDataBufferToLoad(kPlayBuffer1, inFrame + firstHeld, -1);
    if (status == kStatusNoErr)
        status = LoadBufferSync(second, 0);
    first->SetVirgin(1);
    mCurrentReadBuffer.store(0);
    second->SetVirgin(second->GetioActCount() > 0 ? 1 : 0);
    return status;
}

// Requests the block that follows inCurrent in the direction of play. It can be called on every
// read, because it does nothing while a request is in flight, after an error other than end of
// file, or when inNext already holds the right block. End of file is cleared first, since a block
// that met the end may be loaded again.
OSStatus CAudioFileHD::LoadNextBufferIf(CFileBuffer* inCurrent, CFileBuffer* inNext)
{
    if (inCurrent == nullptr || inNext == nullptr || inNext->IsLocked())
        return kStatusNoErr;
    if (inNext->GetioResult() == kStatusEndOfFile)
        inNext->ResetioResult();
    if (inNext->GetioResult() != kStatusNoErr)
        return kStatusNoErr;
    unsigned long position = 0;
    const unsigned long currentStart = AudioBufferMarker2Frames(inCurrent);
    if (mReadDirection.load(std::memory_order_relaxed) > 0) {
        position = AdjustNextBufferFramePosition(currentStart + FramesHeld(inCurrent));
    } else {
        const auto capacity = static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(inNext->GetBufferLength()));
        // A block that holds the start of the play range is followed, as
        // forwards its end is, by the other end: the block that ends at the
        // range's end, where a cycle goes on.
        const bool loopOn = mCurrentAudioLoop != nullptr && mCurrentAudioLoop->GetLoopType() != kLoopNone;
        const std::uint64_t rangeEnd = PlayRangeEnd();
        // Backward, for a loop from 10000 to 30000 and 4096 frames to a buffer, a current block
        // starting at 9000 already holds the loop's start, so the next one starts at 25904 and
        // ends at 30000. Otherwise the next block lies just before the current one: 8192 leads to
        // 4096. A start of 3000 leads to 0, where the new block overlaps the current one; that
        // does no harm, as the position is looked up within the block.
        if (loopOn && currentStart <= mCurrentAudioLoop->GetLoopStart() && rangeEnd > mCurrentAudioLoop->GetLoopStart())
            position = rangeEnd > capacity ? static_cast<unsigned long>(rangeEnd - capacity) : 0;
        else
            position = currentStart <= capacity ? 0 : AdjustNextBufferFramePosition(currentStart - capacity);
    }
    // A fresh block is kept only when it is the one that follows. After a
    // jump (a play started past both blocks) both buffers can hold the same
    // block; keeping it would leave the reader a cycle of silence when it
    // passes into it.
    if (inNext->IsVirgin() != 0 && AudioBufferMarker2Frames(inNext) == position)
        return kStatusNoErr;
    // The call below loads whichever buffer this index names, so it has to be set first.
    mNextBufferToLoad.store(GetIDByBuffer(inNext), std::memory_order_relaxed);
    return LoadAudioBufferASync(position, -1);
}

// Without a loop, or with one that starts beyond the end of the file, the loop buffer serves the
// beginning of the file, which is where play goes on after the last frame.
std::uint64_t CAudioFileHD::LoopBufferStart() const
{
    const std::uint64_t start = mCurrentAudioLoop != nullptr ? mCurrentAudioLoop->GetLoopStart() : 0;
    return start < FileFrames() ? start : 0;
}

// Loads the block at the loop's start on the main thread without locking the file, so playback
// goes on from the other two buffers meanwhile. When the buffer already holds frames from that
// start, the disk is not read again. A missing or locked loop buffer is no error.
OSStatus CAudioFileHD::LoadLoopBufferSync()
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if ((mPropertiesFlag & kPropSyncRead) == 0)
        return kStatusWrongProperties;
    CFileBuffer* loop = mBuffers[kLoopBuffer];
    if (loop == nullptr || loop->IsLocked())
        return kStatusNoErr;
    // The mark is set before the wait: readers that entered earlier are waited for, and later ones
    // see the mark and leave the buffer alone. Sequential consistency is needed because each side
    // stores first and then looks at what the other stored; with a weaker order both could miss
    // each other and the buffer would be overwritten while it is being copied from.
    mLoopBufferLoading.store(1, std::memory_order_seq_cst);
    WaitForAudioThreadToLeave();
    loop->GetFileAccessImpPrms()->WaitUntilIdle();
    if (loop->GetioResult() == kStatusEndOfFile)
        loop->ResetioResult();
    const std::uint64_t start = LoopBufferStart();
    OSStatus status = kStatusNoErr;
    if (AudioBufferMarker2Frames(loop) != start || FramesHeld(loop) == 0) {
        status = PrepareDataBufferToLoad(kLoopBuffer, static_cast<unsigned long>(start), -1);
        if (status == kStatusNoErr)
            status = LoadBufferSync(loop, 0);
    }
    mLoopBufferLoading.store(0, std::memory_order_release);
    return status;
}

OSStatus CAudioFileHD::LoadLoopBufferASync()
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if ((mPropertiesFlag & kPropPlayback) == 0)
        return kStatusWrongProperties;
    CFileBuffer* loop = mBuffers[kLoopBuffer];
    if (loop == nullptr || loop->IsLocked())
        return kStatusNoErr;
    // The loading mark is not needed for this request. While it is in flight the buffer's result
    // is not data, and ReadASync passes over the loop block for that reason.
    if (loop->GetioResult() == kStatusEndOfFile)
        loop->ResetioResult();
    const std::uint64_t start = LoopBufferStart();
    return LoadAudioBufferASync(kLoopBuffer, static_cast<unsigned long>(start), -1);
}

// ---- Playback ------------------------------------------------------------------------------------------

unsigned long CAudioFileHD::TakeFrames(float** outBuffers, unsigned long inChannels, const CFileBuffer* inBuffer,
                                       unsigned long inFirst, unsigned long inCount, unsigned long inOffset,
                                       unsigned char inAdd, bool inBackward)
{
    // Converts frames out of a loaded block into the output buffers from inOffset on. GetData is
    // told how many bytes the block really received, so that a short block can be told from a full
    // one. The answer is what was converted, which may be less than inCount.
    if (inCount == 0)
        return 0;
    unsigned long read = 0;
    const long bytes = inBuffer->GetioActCount();
    GetData(outBuffers, inChannels, inCount, inOffset, inBuffer->GetDataBuffer(),
            bytes > 0 ? static_cast<unsigned long>(bytes) : 0,
            static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(inFirst)), &read, inAdd);
    // Only the piece just written is turned round, so that pieces from two blocks join up. Frames
    // 5 to 8 become 8, 7, 6, 5 at offset 0, and 1 to 4 from the earlier block then become 4, 3, 2,
    // 1 at offset 4.
    if (inBackward) {
        for (unsigned long c = 0; c < inChannels; ++c)
            CNumericalUtilities::ReverseArray(outBuffers[c] + inOffset, static_cast<std::int32_t>(read));
    }
    return read;
}

// Copies what one block has for the position and moves the caller's counts on; false means that
// the block does not hold the position and nothing was changed. For a block of frames 4096 to
// 8191, position 8000 and 512 frames wanted, it delivers 192 and leaves 320 for the other buffer.
bool CAudioFileHD::ReadFromHolding(float** outBuffers, unsigned long inChannels, CFileBuffer* inBuffer,
                                   unsigned long inFrame, unsigned long& ioRemaining, unsigned long& ioDelivered,
                                   std::uint64_t inEnd, bool& ioEndReached, unsigned char inAdd, bool inBackward)
{
    const unsigned long start = AudioBufferMarker2Frames(inBuffer);
    const unsigned long held = FramesHeld(inBuffer);
    if (held == 0)
        return false;
    unsigned long count = 0;
    unsigned long first = 0;
    if (!inBackward) {
        if (inFrame < start || inFrame >= start + held)
            return false;
        count = std::min(ioRemaining, start + held - inFrame);
        // The request passes the end of the play range, so only the frames before the end are
        // given. At position 9900 with the end at 10000 and 512 wanted, that is at most 100.
        if (inFrame + static_cast<std::uint64_t>(ioRemaining) > inEnd) {
            count = std::min<unsigned long>(count, inEnd > inFrame ? static_cast<unsigned long>(inEnd - inFrame) : 0);
            ioEndReached = true;
        }
        first = inFrame - start;
    } else {
        // Only the frames before the position.
        if (inFrame <= start || inFrame > start + held)
            return false;
        count = std::min(ioRemaining, inFrame - start);
        first = inFrame - start - count;
    }
    const unsigned long read =
        TakeFrames(outBuffers, inChannels, inBuffer, first, count, ioDelivered, inAdd, inBackward);
    ioDelivered += read;
    ioRemaining -= std::min(read, ioRemaining);
    return true;
}

// With 4096 frames to a buffer, a backward read at 10000 needs the block from 5904. At 3000 the
// block starts at 0 and so also holds frames after the position.
unsigned long CAudioFileHD::BlockStartFor(unsigned long inFrame, bool inBackward, const CFileBuffer* inBuffer) const
{
    if (!inBackward)
        return inFrame;
    // Backward the block that ends at the frame.
    const auto capacity = static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(inBuffer->GetBufferLength()));
    return inFrame > capacity ? inFrame - capacity : 0;
}

// Serves the audio thread: it copies from blocks already in memory, starts only asynchronous
// requests, and neither locks nor polls. A shortfall is not necessarily an error, so the caller
// has to use outDelivered; the output beyond that count is left as it was. Reaching the end of the
// range is reported by kStatusEndOfPlayRange together with the last frames.
OSStatus CAudioFileHD::ReadASync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                 unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                 short inDirection)
{
    unsigned long delivered = 0;
    if (outDelivered != nullptr)
        *outDelivered = 0;
    // Enter first, then test the lock count and the loading mark: the main
    // thread stores them first and then waits for the calls inside.
    StRealTimeReader inside(GetGuard());
    if (IsLocked())
        return kStatusLocked;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    // An edit or save through another audio file of the physical file locks
    // the physical file itself.
    StRealTimeReader insidePhysical(mPhysicalFile->GetGuard());
    if (mPhysicalFile->IsLocked())
        return kStatusLocked;
    if (inChannels != 1 && inChannels != 2)
        return kStatusBadArgument;
    CFileBuffer* buffer0 = mBuffers[kPlayBuffer0];
    CFileBuffer* buffer1 = mBuffers[kPlayBuffer1];
    if (buffer0 == nullptr || buffer1 == nullptr)
        return kStatusIOBufferMissing;
    if ((mPropertiesFlag & kPropPlayback) == 0)
        return kStatusWrongProperties;
    if (mPhysicalFile == nullptr || outBuffers == nullptr || outBuffers[0] == nullptr ||
        (inChannels == 2 && outBuffers[1] == nullptr))
        return kStatusMissingObject;
    const std::uint64_t fileFrames = FileFrames();
    // A position equal to the length is let through, because a backward read starts there. Forward
    // it is answered by the test of the play range below.
    if (inPosition > fileFrames)
        return kStatusEndOfFile;
    // For two outputs the file's own channel count is read, so a mono file fills the first one and
    // is copied to the second at the end. A file with more channels than that is refused.
    const unsigned long readChannels = inChannels == 1 ? 1 : mPhysicalFile->GetNumOfChannels();
    if (readChannels == 0 || readChannels > inChannels)
        return kStatusBadArgument;

    const bool backward = inDirection < 0;
    const std::uint64_t end = PlayRangeEnd();
    // At the end of the range there is nothing to copy. The two codes tell a range that has been
    // played through from one that had no length at all.
    if (!backward && inPosition >= end) {
        const bool loopOn = mCurrentAudioLoop != nullptr && mCurrentAudioLoop->GetLoopType() != kLoopNone;
        const std::uint64_t length = loopOn ? mCurrentAudioLoop->GetLoopLength() : fileFrames;
        return inPosition == end && length == 0 ? kStatusEmptyPlayRange : kStatusEndOfPlayRange;
    }

    CFileBuffer* current = mCurrentReadBuffer.load(std::memory_order_relaxed) == 0 ? buffer0 : buffer1;
    CFileBuffer* other = current == buffer0 ? buffer1 : buffer0;
    bool directionChanged = false;
    // The waiting block was requested for the other direction, so it is given up and the one on
    // the other side is requested. The new direction has to be stored first, since
    // LoadNextBufferIf reads it to choose the block.
    if ((mReadDirection.load(std::memory_order_relaxed) < 0) != backward) {
        mReadDirection.store(backward ? -1 : 1, std::memory_order_relaxed);
        other->SetVirgin(0);
        LoadNextBufferIf(current, other);
        directionChanged = true;
    }

    unsigned long remaining = inFrames;
    OSStatus status = kStatusNoErr;
    bool endReached = false;
    bool fallback = false;
    unsigned long next = inPosition;
    const OSErr currentResult = current->GetioResult();
    // The cases go from unusable to usable: a request in flight or failed, a block already used up
    // or not yet loaded, an empty block, and last a block with frames. The result is tested first
    // because a block is marked fresh while its request is still running.
    if (!IsData(currentResult)) {
        status = currentResult;
        fallback = true;
    } else if (current->IsVirgin() == 0) {
        status = kStatusBlockNotLoaded;
        PreLoadASyncNoWait(BlockStartFor(inPosition, backward, current), GetIDByBuffer(current));
        fallback = true;
    } else if (FramesHeld(current) == 0 &&
               AudioBufferMarker2Frames(current) != BlockStartFor(inPosition, backward, current)) {
        // An empty block of another place (where a file cut short on the
        // disk ended, before a play from elsewhere): it can never serve this
        // position, so the block at the position is requested.
        status = kStatusBlockNotLoaded;
        PreLoadASyncNoWait(BlockStartFor(inPosition, backward, current), GetIDByBuffer(current));
        fallback = true;
    } else if (FramesHeld(current) == 0) {
        // An empty block for this very place. If it met the end of the file the loop block is
        // still tried; if the read simply brought nothing, no more is looked for in this call.
        fallback = currentResult != kStatusNoErr;
        remaining = fallback ? remaining : 0;
    } else {
        const unsigned long start = AudioBufferMarker2Frames(current);
        const unsigned long held = FramesHeld(current);
        const bool inCurrent = backward ? (inPosition > start && inPosition <= start + held)
                                        : (inPosition >= start && inPosition < start + held);
        if (inCurrent) {
            // The following block is requested while the current one still has frames, which
            // leaves the disk the rest of this block's playing time. After a change of direction
            // the request has just been made above.
            if (!directionChanged)
                LoadNextBufferIf(current, other);
            ReadFromHolding(outBuffers, readChannels, current, inPosition, remaining, delivered, end, endReached,
                            inAdd, backward);
            next = backward ? inPosition - delivered : inPosition + delivered;
        }
        // The request runs past the current block. With blocks of 4096 frames, position 4000 and
        // 512 wanted, 96 came from the first buffer and 416 come from the second, and the first is
        // then requested again from 8192. Backward at frame 0 there is nothing before, so no
        // change of buffer is made.
        if (remaining > 0 && !endReached && !(backward && next == 0)) {
            // Continue in the other buffer.
            current->SetVirgin(0);
            mCurrentReadBuffer.store(GetIDByBuffer(other), std::memory_order_relaxed);
            const OSErr otherResult = other->GetioResult();
            if (!IsData(otherResult)) {
                status = otherResult;
                fallback = true;
            } else {
                // Forward, a place at the end of the range is moved to the loop's start, or to the
                // start of the file, so one call can run across the turn of a cycle.
                const unsigned long position = backward ? next : AdjustNextBufferFramePosition(next);
                if (other->IsVirgin() != 0 &&
                    ReadFromHolding(outBuffers, readChannels, other, position, remaining, delivered, end,
                                    endReached, inAdd, backward)) {
                    LoadNextBufferIf(other, current);
                } else {
                    PreLoadASyncNoWait(BlockStartFor(position, backward, current), GetIDByBuffer(current));
                    // Neither buffer holds the place (a play started
                    // elsewhere): the loop block may, while they load.
                    fallback = true;
                }
                status = kStatusNoErr;
            }
        }
    }

    // The loop block is searched like any other, so it helps only if the position falls within it.
    // The status becomes success even when it gave nothing, and the caller sees the shortfall in
    // outDelivered. The loading mark is tested before the buffer is touched, to match the order in
    // LoadLoopBufferSync.
    if (fallback && remaining > 0 && !endReached) {
        CFileBuffer* loop = mBuffers[kLoopBuffer];
        if (loop != nullptr && mLoopBufferLoading.load(std::memory_order_seq_cst) == 0) {
            const OSErr loopResult = loop->GetioResult();
            if (!IsData(loopResult)) {
                status = loopResult;
            } else {
                const unsigned long position = backward ? next : AdjustNextBufferFramePosition(next);
                ReadFromHolding(outBuffers, readChannels, loop, position, remaining, delivered, end, endReached,
                                inAdd, backward);
                status = kStatusNoErr;
            }
        }
    }

    // Going backward, the range ends at the first frame of the file: a read at 100 that wants 512
    // frames gives 100 and reports the end.
    if (backward && remaining > 0 && inPosition - delivered == 0)
        endReached = true;
    // The samples on the disk end before the file's length: the file was cut
    // short after it was opened. Nothing will ever come from there: the
    // read says so, and the main thread is told which file on its tick.
    bool cutShort = false;
    if (delivered < inFrames && !endReached && status == kStatusNoErr) {
        const unsigned long reached = backward ? inPosition - delivered : inPosition + delivered;
        cutShort = MissesSamplesAt(buffer0, reached, backward) || MissesSamplesAt(buffer1, reached, backward);
        if (cutShort)
            mEndedBeforeItsLength.store(1, std::memory_order_release);
    }
    if (readChannels == 1 && inChannels == 2)
        CopyFirstChannel(outBuffers, delivered);
    if (outDelivered != nullptr)
        *outDelivered = delivered;
    if (cutShort)
        return kStatusPlaybackFileCutShort;
    if (status != kStatusNoErr)
        return status;
    return endReached ? kStatusEndOfPlayRange : kStatusNoErr;
}

// ---- Synchronous reading -----------------------------------------------------------------------------------

OSStatus CAudioFileHD::ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                short inDirection)
{
    return ReadSync2(outBuffers, inChannels, inFrames, outDelivered, inPosition, inAdd, inDirection, 0);
}

OSStatus CAudioFileHD::ReadEditSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                    unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                    short inDirection)
{
    return ReadSync2(outBuffers, inChannels, inFrames, outDelivered, inPosition, inAdd, inDirection, 1);
}

// Common part of the synchronous reads. The block stays in the buffer between calls, so a run of
// small reads goes to the disk about once a block. With inEdit the position is not compared with
// the audio file's length, nor is the load cut to it; there the end shows as a load that brings no
// frames.
OSStatus CAudioFileHD::ReadSync2(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                 unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                 short inDirection, unsigned char inEdit)
{
    unsigned long delivered = 0;
    if (outDelivered != nullptr)
        *outDelivered = 0;
    if (IsLocked())
        return kStatusLocked;
    if (inChannels != 1 && inChannels != 2)
        return kStatusBadArgument;
    if ((mPropertiesFlag & kPropSyncRead) == 0)
        return kStatusWrongProperties;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if (inEdit != 0) {
        if (!mPhysicalFile->IsAbleToUseEditFile())
            return kStatusEditFileUnusable;
    } else if (inPosition > FileFrames()) {
        return kStatusEndOfFile;
    }
    const unsigned long readChannels = inChannels == 1 ? 1 : mPhysicalFile->GetNumOfChannels();
    if (readChannels == 0 || readChannels > inChannels)
        return kStatusBadArgument;
    if (outBuffers == nullptr || outBuffers[0] == nullptr || (inChannels == 2 && outBuffers[1] == nullptr))
        return kStatusMissingObject;
    CFileBuffer* buffer = mBuffers[kSyncReadBuffer];
    if (buffer == nullptr)
        return kStatusIOBufferMissing;

    const bool backward = inDirection < 0;
    // Backward: the frames just before the position, never after it.
    unsigned long count = backward ? std::min(inFrames, inPosition) : inFrames;
    unsigned long position = backward ? inPosition - count : inPosition;
    OSStatus status = kStatusNoErr;
    // One buffer serves both the audio file and the edit file, and its marker does not say which
    // of the two its bytes came from. Changing over therefore has to drop the block.
    if (mSyncBufferHoldsEdit != inEdit) {
        buffer->Reset(0);
        mSyncBufferHoldsEdit = inEdit;
    }
    while (count > 0) {
        const unsigned long start = AudioBufferMarker2Frames(buffer);
        const unsigned long held = FramesHeld(buffer);
        // A miss loads the block at the position and goes round again to copy from it. In a file
        // of 10000 frames, a read of 300 at 9900 copies 100, then loads at 10000, gets nothing and
        // ends with kStatusEndOfFile and 100 delivered.
        if (held == 0 || position < start || position >= start + held) {
            if (inEdit != 0)
                status = buffer->Prepare(static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(position)), -1);
            else
                status = PrepareDataBufferToLoad(kSyncReadBuffer, position, -1);
            if (status != kStatusNoErr)
                break;
            status = LoadBufferSync(buffer, inEdit);
            if (FramesHeld(buffer) == 0) {
                if (IsData(static_cast<OSErr>(status)))
                    status = kStatusEndOfFile;
                break;
            }
            // The read failed after some frames had arrived: those are still handed over, and the
            // error is returned with them.
            if (!IsData(static_cast<OSErr>(status))) {
                const unsigned long take = std::min(count, FramesHeld(buffer));
                const unsigned long read = TakeFrames(outBuffers, readChannels, buffer, 0, take, delivered, inAdd, false);
                delivered += read;
                break;
            }
            continue;
        }
        const unsigned long take = std::min(count, start + held - position);
        const unsigned long read =
            TakeFrames(outBuffers, readChannels, buffer, position - start, take, delivered, inAdd, false);
        // Without progress the loop would not end, so a conversion that gives nothing stops it.
        if (read == 0)
            break;
        delivered += read;
        position += read;
        count -= read;
        // End of file when the count fitted is no failure.
        status = kStatusNoErr;
    }
    if (backward) {
        for (unsigned long c = 0; c < readChannels; ++c)
            CNumericalUtilities::ReverseArray(outBuffers[c], static_cast<std::int32_t>(delivered));
    }
    if (readChannels == 1 && inChannels == 2)
        CopyFirstChannel(outBuffers, delivered);
    if (outDelivered != nullptr)
        *outDelivered = delivered;
    return status;
}

// Reads frames in their stored form straight into the caller's buffer, leaving the synchronous
// read buffer and its mark as they are. The whole request has to fit the caller's buffer, and
// outGot must not be null. In a file of 10000 frames, 300 frames at 9900 give 100 with
// kStatusEndOfFile.
OSStatus CAudioFileHD::ReadStoredFramesShared(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                              unsigned long inPosition)
{
    *outGot = 0;
    CPhysicalFile* physical = mPhysicalFile;
    const std::uint64_t frameBytes = physical != nullptr ? physical->Frames2Bytes(1) : 0;
    // A frame size of 0 also covers a missing physical file, and it is refused here because the
    // size is a divisor further down.
    if (frameBytes == 0 || frameBytes * inFrames > ioBuffer.GetBufferLength())
        return kStatusWrongProperties;
    if (IsLocked())
        return kStatusLocked;
    if ((mPropertiesFlag & kPropSyncRead) == 0)
        return kStatusWrongProperties;
    if (inPosition > FileFrames())
        return kStatusEndOfFile;
    const std::uint64_t fileFrames = physical->GetNumOfFrames();
    const std::uint64_t count =
        inPosition < fileFrames ? std::min<std::uint64_t>(inFrames, fileFrames - inPosition) : 0;
    std::uint64_t got = 0;
    OSStatus status = kStatusNoErr;
    if (count > 0 && ioBuffer.Prepare(static_cast<unsigned long>(frameBytes * inPosition),
                                      static_cast<long>(frameBytes * count)) == 0) {
        status = physical->ReadSync(&ioBuffer);
        const long moved = ioBuffer.GetioActCount();
        // Only whole frames count: at 4 bytes a frame, 1026 bytes moved are 256 frames.
        got = moved > 0 ? std::min<std::uint64_t>(count, static_cast<std::uint64_t>(moved) / frameBytes) : 0;
    }
    *outGot = static_cast<unsigned long>(got);
    if (status != kStatusNoErr)
        return status;
    return got < inFrames ? kStatusEndOfFile : kStatusNoErr;
}

// Tries one direct read into the caller's buffer and gets what is still lacking through
// GetSampleDataSync, whose status then decides. A request larger than the buffer is left to the
// base class.
OSStatus CAudioFileHD::ReadStoredFrames(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                        unsigned long inPosition)
{
    *outGot = 0;
    CPhysicalFile* physical = mPhysicalFile;
    const std::uint64_t frameBytes = physical != nullptr ? physical->Frames2Bytes(1) : 0;
    if (frameBytes == 0 || frameBytes * inFrames > ioBuffer.GetBufferLength())
        return CAudioFile::ReadStoredFrames(ioBuffer, inFrames, outGot, inPosition);
    unsigned long none = 0;
    // Asking for zero frames runs the checks of GetSampleDataSync without reading, so this path
    // refuses the same calls with the same codes. It also drops a block of the edit file from the
    // synchronous buffer.
    if (const OSStatus checked = GetSampleDataSync(ioBuffer.GetDataBuffer(), 0, &none, inPosition);
        checked != kStatusNoErr)
        return checked;
    unsigned long got = 0;
    const OSStatus read = ReadStoredFramesShared(ioBuffer, inFrames, &got, inPosition);
    // End of file is not final here, since the rest is asked for below. Other failures return at
    // once with the frames that came.
    if (read != kStatusNoErr && read != kStatusEndOfFile) {
        *outGot = got;
        return read;
    }
    unsigned long rest = 0;
    OSStatus status = kStatusNoErr;
    if (got < inFrames)
        status = GetSampleDataSync(ioBuffer.GetDataBuffer() + got * frameBytes, inFrames - got, &rest,
                                   inPosition + got);
    *outGot = got + rest;
    return status;
}

// Works like ReadSync2 on the audio file, but hands the bytes over as stored, without conversion.
// outBytes needs room for inFrames whole frames. Each miss loads a block at the position and the
// loop goes round to copy from it, so a request may span several blocks.
OSStatus CAudioFileHD::GetSampleDataSync(char* outBytes, unsigned long inFrames, unsigned long* outDelivered,
                                         unsigned long inPosition)
{
    if (outDelivered != nullptr)
        *outDelivered = 0;
    if (IsLocked())
        return kStatusLocked;
    if ((mPropertiesFlag & kPropSyncRead) == 0)
        return kStatusWrongProperties;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if (inPosition > FileFrames())
        return kStatusEndOfFile;
    if (outBytes == nullptr)
        return ToShortStatus(kErrNilPointer);
    CFileBuffer* buffer = mBuffers[kSyncReadBuffer];
    if (buffer == nullptr)
        return kStatusIOBufferMissing;
    if (mSyncBufferHoldsEdit != 0) {
        buffer->Reset(0);
        mSyncBufferHoldsEdit = 0;
    }
    unsigned long delivered = 0;
    unsigned long position = inPosition;
    OSStatus status = kStatusNoErr;
    while (delivered < inFrames) {
        const unsigned long start = AudioBufferMarker2Frames(buffer);
        const unsigned long held = FramesHeld(buffer);
        if (held == 0 || position < start || position >= start + held) {
            status = PrepareDataBufferToLoad(kSyncReadBuffer, position, -1);
            if (status != kStatusNoErr)
                break;
            status = LoadBufferSync(buffer, 0);
            const unsigned long got = FramesHeld(buffer);
            if (got == 0) {
                if (IsData(static_cast<OSErr>(status)))
                    status = kStatusEndOfFile;
                break;
            }
            if (!IsData(static_cast<OSErr>(status))) {
                const unsigned long take = std::min(inFrames - delivered, got);
                std::copy_n(buffer->GetDataBuffer(), mPhysicalFile->Frames2Bytes(take),
                            outBytes + mPhysicalFile->Frames2Bytes(delivered));
                delivered += take;
                break;
            }
            continue;
        }
        const unsigned long take = std::min(inFrames - delivered, start + held - position);
        std::copy_n(buffer->GetDataBuffer() + mPhysicalFile->Frames2Bytes(position - start),
                    mPhysicalFile->Frames2Bytes(take), outBytes + mPhysicalFile->Frames2Bytes(delivered));
        delivered += take;
        position += take;
        status = kStatusNoErr;
    }
    if (outDelivered != nullptr)
        *outDelivered = delivered;
    return status;
}

// ---- Writing ------------------------------------------------------------------------------------------------

OSStatus CAudioFileHD::WriteBuffer(CFileBuffer* inBuffer, unsigned char inEdit, bool inAsync)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if (!inAsync)
        return inEdit != 0 ? mPhysicalFile->WriteEditSync(inBuffer) : mPhysicalFile->WriteOrigSync(inBuffer);
    // The mark is set before the request, because the outcome may be stored before the call
    // returns. Unlike a load, a refused write leaves its error in the buffer: SaveASync then takes
    // no more frames, and FirstFailedWrite finds where the take broke off.
    inBuffer->SetioResult(kRequestInFlight);
    const OSStatus status =
        inEdit != 0 ? mPhysicalFile->WriteEditASync(inBuffer) : mPhysicalFile->WriteOrigASync(inBuffer);
    if (status != kStatusNoErr)
        inBuffer->SetioResult(static_cast<OSErr>(status));
    return status;
}

// The frame count belongs to the current write buffer, so it starts again from 0 with the change.
void CAudioFileHD::SwapCurrentDataBufferToWrite()
{
    mCurrentWriteBuffer.store(mCurrentWriteBuffer.load(std::memory_order_relaxed) == kRecBuffer0 ? kRecBuffer1
                                                                                                 : kRecBuffer0,
                              std::memory_order_relaxed);
    mFramesInWriteBuffer.store(0, std::memory_order_relaxed);
}

// Takes recorded frames from the audio thread into the current write buffer, which goes to the
// disk only once it is full; a remainder waits for later calls or for EndSaveASync. The caller has
// to look at outTaken, because fewer frames are taken, with success, when the second buffer is
// still being written.
OSStatus CAudioFileHD::SaveASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                 unsigned long* outTaken, unsigned char inEdit, unsigned char inDither)
{
    if (outTaken != nullptr)
        *outTaken = 0;
    if (inFrames == 0)
        return kStatusNoErr;
    // Enter first, then test the lock count and the loading mark: the main
    // thread stores them first and then waits for the calls inside.
    StRealTimeReader inside(GetGuard());
    if (IsLocked())
        return kStatusLocked;
    if ((mPropertiesFlag & kPropRecording) == 0)
        return kStatusWrongProperties;
    if (mPhysicalFile == nullptr || inBuffers == nullptr)
        return kStatusMissingObject;
    StRealTimeReader insidePhysical(mPhysicalFile->GetGuard());
    if (mPhysicalFile->IsLocked())
        return kStatusLocked;
    if (inChannels != mPhysicalFile->GetNumOfChannels())
        return kStatusChannelCountDiffers;
    const short writeID = static_cast<short>(mCurrentWriteBuffer.load(std::memory_order_relaxed));
    CFileBuffer* write = GetBufferByID(writeID);
    CFileBuffer* spare = GetBufferByID(writeID == kRecBuffer0 ? kRecBuffer1 : kRecBuffer0);
    if (write == nullptr || spare == nullptr)
        return kStatusIOBufferMissing;
    // A write still in flight counts here as well: the current buffer cannot take frames until the
    // disk has finished with it, so the call ends with that result and takes nothing.
    if (const OSErr result = write->GetioResult(); result != kStatusNoErr)
        return result;
    // Once a write has failed nothing more goes to the disk: a later block
    // would land past a gap of frames that never got there.
    if (const OSErr result = spare->GetioResult(); result != kStatusNoErr && result != kRequestInFlight)
        return result;

    unsigned long taken = 0;
    // Places frames into the current write buffer and writes it once full.
    const auto fill = [&](CFileBuffer* inBuffer) -> OSStatus {
        const auto capacity = static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(inBuffer->GetBufferLength()));
        const unsigned long inside = mFramesInWriteBuffer.load(std::memory_order_relaxed);
        const unsigned long room = capacity > inside ? capacity - inside : 0;
        const unsigned long count = std::min(inFrames - taken, room);
        if (count > 0) {
            PutData(inBuffers, inChannels, count, taken, inBuffer->GetDataBuffer(),
                    static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(inside)), inDither);
            mFramesInWriteBuffer.store(static_cast<std::uint32_t>(inside + count), std::memory_order_relaxed);
            taken += count;
        }
        // Only a full buffer is written, at a position that is the sum of the full buffers before
        // it. With 4096 frames to a buffer, 4000 inside and 512 offered, 96 complete it, the
        // position moves on by 4096 and the buffers change places.
        if (inside + count < capacity)
            return kStatusNoErr;
        const unsigned long position = mWritePosition.load(std::memory_order_relaxed);
        if (const OSStatus status = PrepareDataBufferToWrite(GetIDByBuffer(inBuffer), position, -1);
            status != kStatusNoErr)
            return status;
        const OSStatus status = WriteBuffer(inBuffer, inEdit, true);
        // Released after the buffer shows its request: SaveWrittenLength
        // counts the frames of a request still in flight out.
        mWritePosition.store(std::uint64_t{position} + capacity, std::memory_order_release);
        SwapCurrentDataBufferToWrite();
        return status;
    };
    OSStatus status = fill(write);
    // Continues with the other buffer, in the example with the 416 frames left over, provided its
    // last write has ended. At most two buffers are therefore filled in one call.
    if (status == kStatusNoErr && taken < inFrames && spare->GetioResult() == kStatusNoErr)
        status = fill(spare);
    if (outTaken != nullptr)
        *outTaken = taken;
    return status;
}

OSStatus CAudioFileHD::WriteAudioBufferASync(float** inBuffers, unsigned long inChannels, CFileBuffer* inBuffer,
                                             unsigned long inPosition, unsigned long inFrames,
                                             unsigned long* outTaken, unsigned char inEdit, unsigned char inDither)
{
    // Here the caller chooses both the buffer and the position, and mWritePosition is not moved. A
    // buffer still busy or failed gives success with nothing taken, so outTaken has to be looked
    // at.
    if (outTaken != nullptr)
        *outTaken = 0;
    if (inFrames == 0 || inBuffer == nullptr || inBuffer->GetioResult() != kStatusNoErr)
        return kStatusNoErr;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    const auto capacity = static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(inBuffer->GetBufferLength()));
    const unsigned long inside = mFramesInWriteBuffer.load(std::memory_order_relaxed);
    const unsigned long count = std::min(inFrames, capacity > inside ? capacity - inside : 0);
    if (const OSStatus status = PrepareDataBufferToWrite(GetIDByBuffer(inBuffer), inPosition, static_cast<long>(count));
        status != kStatusNoErr)
        return status;
    PutData(inBuffers, inChannels, count, 0, inBuffer->GetDataBuffer(),
            static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(inside)), inDither);
    mFramesInWriteBuffer.store(static_cast<std::uint32_t>(inside + count), std::memory_order_relaxed);
    if (outTaken != nullptr)
        *outTaken = count;
    if (inside + count == capacity) {
        const OSStatus status = WriteBuffer(inBuffer, inEdit, true);
        SwapCurrentDataBufferToWrite();
        return status;
    }
    return kStatusNoErr;
}

// Writes the partly filled buffer at the end of a take and waits for it. Full buffers still on
// their way are waited for first. With the position at 8192 and 1000 frames inside, the end frame
// is 9192; with nothing inside it is the position itself. If the wait runs out, the waiting frames
// are not written and the end stays at the position.
OSStatus CAudioFileHD::FlushCurrentBuffToWriteASync(unsigned char inEdit, unsigned long* outEndFrame)
{
    const unsigned long position = mWritePosition.load(std::memory_order_relaxed);
    unsigned long end = position;
    OSStatus status = kStatusNoErr;
    const unsigned long inside = mFramesInWriteBuffer.load(std::memory_order_relaxed);
    if (inside > 0) {
        status = WaitForIOASyncCompletition(kResetWaitTicks);
        if (status != kStatusNoErr) {
            DoErrorByID(kErrorStringList, kASyncPendingEntry, status);
        } else {
            const short id = static_cast<short>(mCurrentWriteBuffer.load(std::memory_order_relaxed));
            CFileBuffer* buffer = GetBufferByID(id);
            status = PrepareDataBufferToWrite(id, position, static_cast<long>(inside));
            if (status == kStatusNoErr && buffer != nullptr) {
                WriteBuffer(buffer, inEdit, false);
                status = buffer->GetioResult();
                // The end is built from the frames that reached the disk, so a short write gives a
                // shorter take.
                end = position + static_cast<unsigned long>(FramesHeld(buffer));
            }
            SwapCurrentDataBufferToWrite();
        }
    }
    ResetCurrentWritingPosition();
    if (outEndFrame != nullptr)
        *outEndFrame = end;
    return status;
}

// Both buffers can have failed. The one with the lower file position counts, since the take is
// whole only up to there. A request in flight is not a failure.
const CFileBuffer* CAudioFileHD::FirstFailedWrite() const
{
    const CFileBuffer* failed = nullptr;
    for (const short id : {kRecBuffer0, kRecBuffer1}) {
        const CFileBuffer* buffer = GetBufferByID(id);
        if (buffer == nullptr)
            continue;
        const OSErr result = buffer->GetioResult();
        if (result == kStatusNoErr || result == kRequestInFlight)
            continue;
        if (failed == nullptr || buffer->GetioMarker() < failed->GetioMarker())
            failed = buffer;
    }
    return failed;
}

// Closes a take and gives the file its length, also after a failure, so that what reached the disk
// stays reachable. It neither locks nor waits for a SaveASync call that is still inside, so the
// caller has to have ended those. An error of the writing is returned before one of setting the
// length.
OSStatus CAudioFileHD::EndSaveASync(unsigned char inEdit)
{
    unsigned long end = 0;
    OSStatus status = kStatusNoErr;
    WaitForIOASyncCompletition(kResetWaitTicks);
    if (const CFileBuffer* failed = FirstFailedWrite(); failed != nullptr) {
        // The take ends where the disk stopped taking it; what was handed
        // over after that never reached the file and is not counted.
        status = failed->GetioResult();
        // A failed block at 8192 of which 500 frames were written ends the take at 8692. The
        // results are then cleared, because SaveASync would refuse every frame of the next take as
        // long as one remains.
        end = AudioBufferMarker2Frames(failed) + FramesHeld(failed);
        for (const short id : {kRecBuffer0, kRecBuffer1})
            if (CFileBuffer* buffer = GetBufferByID(id); buffer != nullptr)
                buffer->ResetioResult();
        mCurrentWriteBuffer.store(kRecBuffer0, std::memory_order_relaxed);
        ResetCurrentWritingPosition();
    } else {
        status = FlushCurrentBuffToWriteASync(inEdit, &end);
    }
    CAudioFilePrms* prms = GetAudioFilePrms();
    if (prms == nullptr)
        return status != kStatusNoErr ? status : ToShortStatus(kErrNilPointer);
    prms->SetNumOfFrames(static_cast<std::uint32_t>(end));
    const OSStatus set = SetAudioFilePrms(prms);
    prms->Release(nullptr);
    return status != kStatusNoErr ? status : set;
}

OSStatus CAudioFileHD::EndSaveEditASync()
{
    return EndSaveASync(1);
}

OSStatus CAudioFileHD::EndSaveOrigASync()
{
    return EndSaveASync(0);
}

// The position counts only full buffers, so the frames still waiting are added: 8192 and 1000
// inside give 9192.
unsigned long CAudioFileHD::GetCurrentWritingPosition()
{
    return static_cast<unsigned long>(mWritePosition.load(std::memory_order_relaxed)) +
           mFramesInWriteBuffer.load(std::memory_order_relaxed);
}

void CAudioFileHD::ResetCurrentWritingPosition()
{
    mWritePosition.store(0, std::memory_order_relaxed);
    mFramesInWriteBuffer.store(0, std::memory_order_relaxed);
}

// A call with frames waiting is ignored and reports nothing, so the position has to be set before
// the first frames of a take are handed over.
void CAudioFileHD::SetCurrentWritingPosition(unsigned long inFrame)
{
    // Frames waiting in the write buffer belong at the current position.
    if (mFramesInWriteBuffer.load(std::memory_order_relaxed) != 0)
        return;
    mWritePosition.store(inFrame, std::memory_order_relaxed);
}

// Stores the length of a take while it is still being written. With 4096 frames to a buffer and
// the position at 12288, a last buffer still in flight makes the saved length 8192.
OSStatus CAudioFileHD::SaveWrittenLength()
{
    if ((mPropertiesFlag & kPropRecording) == 0 || mPhysicalFile == nullptr)
        return kStatusNoErr;
    // Every buffer handed to the disk holds a full buffer of frames and ends
    // at the writing position; those whose request is still in flight, or
    // failed, are not on the disk (nothing is written after a failure).
    std::uint64_t onDisk = mWritePosition.load(std::memory_order_acquire);
    for (const short id : {kRecBuffer0, kRecBuffer1}) {
        CFileBuffer* buffer = GetBufferByID(id);
        if (buffer == nullptr)
            continue;
        if (buffer->GetioResult() != kStatusNoErr || buffer->GetFileAccessImpPrms()->IsInFlight()) {
            const std::uint64_t capacity = mPhysicalFile->Bytes2Frames(buffer->GetBufferLength());
            onDisk = onDisk > capacity ? onDisk - capacity : 0;
        }
    }
    // 0: no take is being written (its end writes the whole header).
    onDisk = std::min<std::uint64_t>(onDisk, 0xFFFFFFFFu);
    // An unchanged length is not written again. The saved value moves on only after success, so a
    // failed attempt is repeated by the next call.
    if (onDisk == 0 || onDisk == mWrittenLengthSaved)
        return kStatusNoErr;
    const OSStatus status = mPhysicalFile->SaveSoundLength(static_cast<std::uint32_t>(onDisk));
    if (status == kStatusNoErr)
        mWrittenLengthSaved = onDisk;
    return status;
}

// Writes the frames block by block and returns when they are on their way through the physical
// file's synchronous write. With a block of 4096, a request of 10000 frames goes out as 4096, 4096
// and 1808. outTaken counts the frames written, also when an error ends the loop early.
OSStatus CAudioFileHD::SaveSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                unsigned long* outTaken, unsigned long inStart, unsigned char inEdit,
                                unsigned char inDither)
{
    if (outTaken != nullptr)
        *outTaken = 0;
    if (IsLocked())
        return kStatusLocked;
    if ((mPropertiesFlag & kPropSyncWrite) == 0) {
        DoErrorDebug("ERROR: Wrong mPropertiesFlag into CAudioFileHD::SaveSync!", kStatusWrongProperties);
        return kStatusWrongProperties;
    }
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    if (inEdit != 0 && !mPhysicalFile->IsAbleToUseEditFile())
        return kStatusEditFileUnusable;
    if (inBuffers == nullptr || inBuffers[0] == nullptr || (inChannels == 2 && inBuffers[1] == nullptr))
        return kStatusMissingObject;
    if (inChannels != 1 && inChannels != 2)
        return kStatusBadArgument;
    CFileBuffer* buffer = mBuffers[kSyncWriteBuffer];
    const unsigned long block =
        buffer != nullptr ? static_cast<unsigned long>(mPhysicalFile->Bytes2Frames(buffer->GetBufferLength())) : 0;
    if (block == 0)
        return kStatusIOBufferMissing;
    unsigned long taken = 0;
    unsigned long position = inStart;
    OSStatus status = kStatusNoErr;
    while (taken < inFrames) {
        const unsigned long count = std::min(block, inFrames - taken);
        status = PrepareDataBufferToWrite(kSyncWriteBuffer, position, static_cast<long>(count));
        if (status != kStatusNoErr)
            break;
        PutData(inBuffers, inChannels, count, taken, buffer->GetDataBuffer(), 0, inDither);
        status = WriteBuffer(buffer, inEdit, false);
        const unsigned long written = FramesHeld(buffer);
        taken += written;
        position += written;
        if (status != kStatusNoErr)
            break;
        // A write that reports success but moved fewer frames than asked for is taken as a full
        // disk. Without this the loop would keep offering the rest.
        if (written < count) {
            status = kStatusDiskFull;
            break;
        }
    }
    // The buffer's count is cleared so that FramesHeld does not go on answering for a write that
    // is over.
    buffer->SetioActCount(0);
    if (outTaken != nullptr)
        *outTaken = taken;
    return status;
}
