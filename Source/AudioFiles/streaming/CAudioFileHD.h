#pragma once
// CAudioFileHD: the audio file that streams its samples from disk through a
// small set of file buffers. Made by the factory for opened, new, temporary
// and recording files, and by every physical file as the sample source of
// its overview. It serves four kinds of traffic, each through its own
// buffers, chosen by the properties flag given at Initialize:
//
//   ID 0, 1  playback (ReadASync on the audio thread): two buffers that take
//            turns, one read while the other is loaded asynchronously with
//            the next block                                     (property 2)
//   ID 6     the loop buffer: the frames at the start of the play range (2)
//   ID 2     synchronous reading (ReadSync, ReadEditSync, GetSampleDataSync)
//                                                                (property 1)
//   ID 3     synchronous writing (SaveSync)                      (property 4)
//   ID 4, 5  recording (SaveASync on the audio thread), written in turn
//                                                                (property 8)
//
// Threads: ReadASync and SaveASync run on the audio thread and never wait:
// no allocation, lock, exception, I/O or logging; a locked file answers
// 3290 and a block that is not there yet is requested and the call returns.
// Everything else runs on the main thread, which changes the buffers (and,
// through the edits, the sample data) only with the file locked and after a
// call already running on the audio thread has left: Lock waits for that.
// One audio thread at a time calls ReadASync or SaveASync on one file.

#include <atomic>
#include <cstdint>

#include "AudioFileReadStatus.h"
#include "CAudioFile.h"

class CFileBuffer;

class CAudioFileHD : public CAudioFile {
public:
    enum EBufferID : short {
        kPlayBuffer0 = 0,
        kPlayBuffer1 = 1,
        kSyncReadBuffer = 2,
        kSyncWriteBuffer = 3,
        kRecBuffer0 = 4,
        kRecBuffer1 = 5,
        kLoopBuffer = 6,
    };
    static constexpr short kBufferCount = 7;
    static constexpr unsigned long kPlayBufferBytes = 49152;
    static constexpr unsigned long kRecBufferBytes = 196608;
    // The wait for asynchronous I/O before a reset, a flush or destruction.
    static constexpr unsigned long kResetWaitTicks = 300;

    CAudioFileHD();
    // Waits for asynchronous I/O (up to 300 ticks), then deletes the buffers.
    ~CAudioFileHD() override;

    // The base's Initialize, then the buffers of the properties, reset.
    OSStatus Initialize(CPhysicalFile* inPhysicalFile, std::uint16_t inProperties) override;
    // Waits until a call running on the audio thread has left, so that the
    // caller may change the buffers and the sample data.
    void Lock() override;
    // The base's SetCycle (with the file locked), then the loop buffer is
    // loaded at the new loop start.
    OSStatus SetCycle(unsigned long inStart, unsigned long inEnd) override;

    OSStatus ResetSyncAudioBuffers(unsigned char inZeroFill) override;
    OSStatus ResetAudioBuffers(unsigned char inZeroFill) override;
    // Loads buffers 0 and 1 synchronously from the frame.
    OSStatus PreLoadSync(unsigned long inFrame) override;
    // Requests the block at the frame into the buffer; answers a status
    // (a missing buffer: 'nilP' as a 16-bit status).
    OSStatus PreLoadASync(unsigned long inFrame, short inBufferID) override;
    // Audio thread.
    OSStatus ReadASync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                       unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                       short inDirection) override;
    OSStatus ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                      unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                      short inDirection) override;
    OSStatus ReadEditSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                          unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                          short inDirection) override;
    // The stored bytes of inFrames frames from frame inPosition.
    OSStatus GetSampleDataSync(char* outBytes, unsigned long inFrames, unsigned long* outDelivered,
                               unsigned long inPosition) override;
    // One transfer of the physical file straight into the buffer, rather
    // than through the small synchronous buffer and a copy; the file's own
    // checks (lock, properties, position) run first as a read of no frames,
    // and whatever that transfer leaves (a short read, the end of the file)
    // goes through GetSampleDataSync.
    OSStatus ReadStoredFrames(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                              unsigned long inPosition) override;
    OSStatus ReadStoredFramesShared(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                    unsigned long inPosition) override;
    // Audio thread.
    OSStatus SaveASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames, unsigned long* outTaken,
                       unsigned char inEdit, unsigned char inDither) override;
    OSStatus SaveSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames, unsigned long* outTaken,
                      unsigned long inStart, unsigned char inEdit, unsigned char inDither) override;
    OSStatus EndSaveEditASync() override;
    OSStatus EndSaveOrigASync() override;
    unsigned long GetCurrentWritingPosition() override;
    void ResetCurrentWritingPosition() override;
    void SetCurrentWritingPosition(unsigned long inFrame) override;
    OSStatus SaveWrittenLength() override;
    // 0, or 11247 when asynchronous I/O is still in flight after the ticks.
    OSStatus WaitForIOASyncCompletition(unsigned long inTicks) override;

    virtual OSStatus ReadSync2(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                               unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                               short inDirection, unsigned char inEdit);
    // Flushes the last recorded buffer and stores the frame count.
    virtual OSStatus EndSaveASync(unsigned char inEdit);
    // True while a playback or recording buffer has a request in flight.
    virtual bool IsASyncInProgress() const;
    virtual OSStatus InstallFileAudioBuffers();
    virtual void DisposeFileAudioBuffers();
    virtual CFileBuffer* GetBufferByID(short inID) const;
    virtual short GetIDByBuffer(const CFileBuffer* inBuffer) const;
    virtual OSStatus InitBuffer(short inID, unsigned char inZeroFill);
    // A count below 1 means the buffer's capacity; loading cuts it at the
    // end of the file.
    virtual OSStatus PrepareDataBufferToLoad(short inID, unsigned long inFrame, long inCount);
    virtual OSStatus PrepareDataBufferToWrite(short inID, unsigned long inFrame, long inCount);
    virtual void SwapCurrentDataBufferToWrite();
    virtual OSStatus FlushCurrentBuffToWriteASync(unsigned char inEdit, unsigned long* outEndFrame);
    // The loop start for a frame at or after the loop end (loop on); 0 for a
    // frame at or after the end of the file (no loop).
    virtual unsigned long AdjustNextBufferFramePosition(unsigned long inFrame) const;
    virtual unsigned long AudioBufferMarker2Frames(const CFileBuffer* inBuffer) const;
    virtual OSStatus LoadNextBufferIf(CFileBuffer* inCurrent, CFileBuffer* inNext);
    virtual OSStatus LoadLoopBufferASync();
    virtual OSStatus LoadLoopBufferSync();
    virtual OSStatus LoadAudioBufferASync(unsigned long inFrame, long inCount);
    virtual OSStatus LoadAudioBufferASync(long* ioBufferID, unsigned long inFrame, long inCount);
    virtual OSStatus LoadAudioBufferASync(long inBufferID, unsigned long inFrame, long inCount);
    virtual OSStatus WriteAudioBufferASync(float** inBuffers, unsigned long inChannels, CFileBuffer* inBuffer,
                                           unsigned long inPosition, unsigned long inFrames, unsigned long* outTaken,
                                           unsigned char inEdit, unsigned char inDither);

    short GetCurrentReadBufferID() const { return static_cast<short>(mCurrentReadBuffer.load()); }
    short GetCurrentWriteBufferID() const { return static_cast<short>(mCurrentWriteBuffer.load()); }
    // Whether a read on the audio thread found the samples on the disk ending
    // before the file's length (another program cut the file short after it
    // was opened); the mark is cleared by the asking. Main thread.
    bool TakeEndedBeforeItsLength() { return mEndedBeforeItsLength.exchange(0, std::memory_order_acquire) != 0; }

private:
    // Returns once the calls of other threads (ReadASync, SaveASync) that
    // entered before have left.
    void WaitForAudioThreadToLeave() const;
    // Any buffer, the loop buffer included, with a request in flight.
    bool AnyRequestInFlight() const;
    OSStatus WaitForAllRequests(unsigned long inTicks) const;
    OSStatus PreLoadASyncNoWait(unsigned long inFrame, short inBufferID);
    // Where a block for a read at the frame starts: at the frame forwards,
    // ending at it backwards.
    unsigned long BlockStartFor(unsigned long inFrame, bool inBackward, const CFileBuffer* inBuffer) const;
    unsigned long FramesHeld(const CFileBuffer* inBuffer) const;
    // True when the buffer's block met the end of the disk file before the
    // file's length and the frame lies where its missing samples would be:
    // no later load can bring them.
    bool MissesSamplesAt(const CFileBuffer* inBuffer, unsigned long inFrame, bool inBackward) const;
    // The recording buffer whose write failed first in the file, or null.
    const CFileBuffer* FirstFailedWrite() const;
    std::uint64_t FileFrames() const;
    // The frame the loop buffer holds from: the loop start, or 0 without a
    // loop or when the start lies past the file.
    std::uint64_t LoopBufferStart() const;
    // The end of the play range: the loop end while the loop is on (at most
    // the file's end), else the file's frame count.
    std::uint64_t PlayRangeEnd() const;
    // Reads count frames of a buffer from frame inFirst into the outputs at
    // inOffset; reversed backward. Answers the frames read.
    unsigned long TakeFrames(float** outBuffers, unsigned long inChannels, const CFileBuffer* inBuffer,
                             unsigned long inFirst, unsigned long inCount, unsigned long inOffset, unsigned char inAdd,
                             bool inBackward);
    // Reads from a buffer that holds the frame p (the other playback
    // buffer or the loop buffer); true when it did.
    bool ReadFromHolding(float** outBuffers, unsigned long inChannels, CFileBuffer* inBuffer, unsigned long inFrame,
                         unsigned long& ioRemaining, unsigned long& ioDelivered, std::uint64_t inEnd,
                         bool& ioEndReached, unsigned char inAdd, bool inBackward);
    OSStatus WriteBuffer(CFileBuffer* inBuffer, unsigned char inEdit, bool inAsync);
    OSStatus LoadBufferSync(CFileBuffer* inBuffer, unsigned char inEdit);

    CFileBuffer* mBuffers[kBufferCount] = {};
    std::atomic<std::int32_t> mNextBufferToLoad{0};
    std::atomic<std::int32_t> mCurrentReadBuffer{0};
    std::atomic<std::int32_t> mCurrentWriteBuffer{kRecBuffer0};
    std::atomic<std::uint32_t> mFramesInWriteBuffer{0};
    std::atomic<std::uint64_t> mWritePosition{0};
    std::atomic<std::uint8_t> mLoopBufferLoading{0};
    std::atomic<std::uint8_t> mEndedBeforeItsLength{0};
    // Which data buffer 2 holds: 1 the edit file's, 0 the sample data's.
    std::uint8_t mSyncBufferHoldsEdit = 0;
    // The frame count SaveWrittenLength last wrote into the header.
    std::uint64_t mWrittenLengthSaved = 0;
};
