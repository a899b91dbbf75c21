#pragma once
// The block machinery shared by the off-line processing operations: planar
// float blocks, synchronous block reads and writes through an audio file's
// physical file, the progress of one operation and the guard that turns a
// thrown failure into a debug report and a signed 16-bit status.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <new>
#include <vector>

#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFileProcessor.h"
#include "CFileBuffer.h"
#include "CPhysicalFile.h"
#include "CProgressBarUser.h"
#include "CXString.h"
#include "LException.h"
#include "StatusCodes.h"

namespace afproc {

inline OSStatus Failed(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

// Planar float blocks of a channel count, zero-filled.
struct FloatBlock {
    FloatBlock(std::uint32_t inChannels, std::uint32_t inFrames)
        : channels(std::max<std::uint32_t>(inChannels, 1)), frames(inFrames),
          storage(static_cast<std::size_t>(channels) * inFrames)
    {
        for (std::uint32_t c = 0; c < channels; ++c)
            pointers.push_back(storage.data() + static_cast<std::size_t>(c) * inFrames);
    }
    float** Get() { return pointers.data(); }
    float* operator[](std::uint32_t inChannel) { return pointers[inChannel]; }
    void Clear() { std::fill(storage.begin(), storage.end(), 0.0f); }
    std::uint32_t channels;
    std::uint32_t frames;
    std::vector<float> storage;
    std::vector<float*> pointers;
};

// Synchronous block reads of one audio file's samples (through its edit list
// when it has one), converted to planar floats.
class BlockReader {
public:
    // inFromEdit: read what an operation has written so far into the file's
    // open edit file instead of the file's samples.
    BlockReader(CAudioFile* inFile, std::uint32_t inMaxFrames, bool inFromEdit = false)
        : mFile(*LException::ThrowIfNil(LException::ThrowIfNil(inFile)->GetPhysicalFile())),
          mBuffer(static_cast<unsigned long>(mFile.Frames2Bytes(std::max<std::uint32_t>(inMaxFrames, 1))), 0),
          mFromEdit(inFromEdit)
    {
    }
    std::uint32_t Channels() const { return mFile.GetNumOfChannels(); }
    std::uint32_t Frames() const { return mFile.GetNumOfFrames(); }

    // Up to inFrames frames from inFrame forward; answers the frames that
    // came (fewer at the end of the file). A failed read throws.
    std::uint32_t Read(std::uint64_t inFrame, std::uint32_t inFrames, float** outBuffers)
    {
        if (inFrames == 0)
            return 0;
        const std::uint64_t bytes = mFile.Frames2Bytes(inFrames);
        LException::ThrowIfError(mBuffer.Prepare(static_cast<unsigned long>(mFile.Frames2Bytes(inFrame)),
                                                 static_cast<long>(bytes)));
        const OSStatus status = mFromEdit ? mFile.ReadEditSync(&mBuffer) : mFile.ReadSync(&mBuffer);
        const long got = mBuffer.GetioActCount();
        if (status != kStatusNoErr && !(status == kStatusEndOfFile && got >= 0))
            LException::Throw(status);
        unsigned long framesRead = 0;
        if (got > 0)
            mFile.GetData(outBuffers, Channels(), inFrames, 0, mBuffer.GetDataBuffer(), static_cast<unsigned long>(got),
                          0, &framesRead, 0);
        return static_cast<std::uint32_t>(framesRead);
    }
    // Exactly inFrames frames, else -9380.
    void ReadExact(std::uint64_t inFrame, std::uint32_t inFrames, float** outBuffers)
    {
        std::uint32_t got = 0;
        try {
            got = Read(inFrame, inFrames, outBuffers);
        } catch (const LException& e) {
            if (e.GetErrorCode() == kStatusUserCanceled)
                throw;
            LException::Throw(kStatusBlockReadFailed);
        }
        if (got != inFrames)
            LException::Throw(kStatusBlockReadFailed);
    }
    // Exactly the inFrames frames before inEnd, the last frame first.
    void ReadBackward(std::uint64_t inEnd, std::uint32_t inFrames, float** outBuffers)
    {
        if (inFrames > inEnd)
            LException::Throw(kStatusBlockReadFailed);
        ReadExact(inEnd - inFrames, inFrames, outBuffers);
        for (std::uint32_t c = 0; c < Channels(); ++c)
            std::reverse(outBuffers[c], outBuffers[c] + inFrames);
    }

private:
    CPhysicalFile& mFile;
    CFileBuffer mBuffer;
    bool mFromEdit;
};

// Synchronous block writes in a file's format: into its open edit file
// (into-edit 1) or its disk file's sample data (0).
class BlockWriter {
public:
    BlockWriter(CAudioFile* inFile, std::uint32_t inMaxFrames, std::uint8_t inIntoEdit, std::uint8_t inDither)
        : mFile(*LException::ThrowIfNil(LException::ThrowIfNil(inFile)->GetPhysicalFile())),
          mBuffer(static_cast<unsigned long>(mFile.Frames2Bytes(std::max<std::uint32_t>(inMaxFrames, 1))), 0),
          mIntoEdit(inIntoEdit), mDither(inDither)
    {
    }
    std::uint32_t Channels() const { return mFile.GetNumOfChannels(); }
    // The dither flag of the writes that follow.
    void SetDither(std::uint8_t inDither) { mDither = inDither; }

    // Writes inFrames frames at inFrame; a failure throws.
    void Write(std::uint64_t inFrame, std::uint32_t inFrames, float** inBuffers)
    {
        if (inFrames == 0)
            return;
        const std::uint64_t bytes = mFile.Frames2Bytes(inFrames);
        LException::ThrowIfError(mBuffer.Prepare(static_cast<unsigned long>(mFile.Frames2Bytes(inFrame)),
                                                 static_cast<long>(bytes)));
        mFile.PutData(inBuffers, Channels(), inFrames, 0, mBuffer.GetDataBuffer(), 0, mDither);
        const OSStatus status = mIntoEdit != 0 ? mFile.WriteEditSync(&mBuffer) : mFile.WriteOrigSync(&mBuffer);
        LException::ThrowIfError(status);
        if (static_cast<std::uint64_t>(mBuffer.GetioActCount()) != bytes)
            LException::Throw(kStatusIOErr);
    }

private:
    CPhysicalFile& mFile;
    CFileBuffer mBuffer;
    std::uint8_t mIntoEdit;
    std::uint8_t mDither;
};

// The progress of one operation, ended once: by End, or when a failure
// leaves its scope.
class ProgressRun {
public:
    ProgressRun(CProgressBarUser& inUser, std::uint32_t inTotal, const char* inTitle, const char* inLabel)
        : mUser(inUser)
    {
        mUser.ProgressInitialize(static_cast<std::int32_t>(std::min<std::uint32_t>(inTotal, 0x7FFFFFFF)), 20,
                                 CXString(inTitle), CXString(inLabel), 1, 1);
        mUser.ProgressStart(0);
    }
    ~ProgressRun() { End(); }
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;
    // inCount: the steps done of the total announced.
    void Update(std::uint32_t inCount)
    {
        if (const OSStatus status = mUser.ProgressUpdate(inCount); status != kStatusNoErr)
            LException::Throw(status);
    }
    // A fraction would be truncated to step 0: pass the steps done.
    template <std::floating_point T>
    void Update(T) = delete;
    void End()
    {
        if (!mEnded)
            mUser.ProgressEnd();
        mEnded = true;
    }

private:
    CProgressBarUser& mUser;
    bool mEnded = false;
};

template <class Body>
OSStatus Guarded(const char* inReport, Body inBody)
{
    try {
        return inBody();
    } catch (const LException& e) {
        return Failed(inReport, e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Failed(inReport, kStatusMemFull);
    }
}

} // namespace afproc
