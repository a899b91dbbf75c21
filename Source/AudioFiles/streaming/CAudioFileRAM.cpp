/*
 * Serves an audio file's samples from one memory buffer owned by the physical file, with no disk
 * streaming. LoadAudioSamplesIntoBuffer fills that buffer and has to succeed before reads can give
 * the file's samples. ReadSync then converts frames from it into the caller's float channels, and
 * ReadASync takes the same path. Resets and preloads succeed without doing anything, as there are
 * no stream buffers to prepare, while edit reads, raw byte reads and saving answer
 * kStatusUnsupported.
 */
#include "CAudioFileRAM.h"

#include <algorithm>

#include "CAudioLoop.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "StatusCodes.h"

OSStatus CAudioFileRAM::ResetSyncAudioBuffers(unsigned char)
{
    return kStatusNoErr;
}

OSStatus CAudioFileRAM::ResetAudioBuffers(unsigned char)
{
    return kStatusNoErr;
}

OSStatus CAudioFileRAM::PreLoadSync(unsigned long)
{
    return kStatusNoErr;
}

OSStatus CAudioFileRAM::PreLoadASync(unsigned long, short)
{
    return kStatusNoErr;
}

// The samples are already in memory, so the audio thread gets them at once, with the same statuses
// as ReadSync.
OSStatus CAudioFileRAM::ReadASync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                  short inDirection)
{
    return ReadSync(outBuffers, inChannels, inFrames, outDelivered, inPosition, inAdd, inDirection);
}

OSStatus CAudioFileRAM::ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                 unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                 short inDirection)
{
    if (outDelivered != nullptr)
        *outDelivered = 0;
    if (inChannels != 1 && inChannels != 2)
        return kStatusBadArgument;
    if (outBuffers == nullptr || outBuffers[0] == nullptr || (inChannels == 2 && outBuffers[1] == nullptr) ||
        mPhysicalFile == nullptr)
        return kStatusMissingObject;
    // A stereo request takes the file's own channel count: a mono file passes with 1 and is
    // doubled at the end, and a file with more than two channels is refused.
    const unsigned long readChannels = inChannels == 1 ? 1 : mPhysicalFile->GetNumOfChannels();
    if (readChannels == 0 || readChannels > inChannels)
        return kStatusBadArgument;
    const std::uint64_t frames = mPhysicalFile->GetNumOfFrames();
    std::uint64_t end = frames;
    // An active loop shortens the play range to its end, cut at the file's length. The loop start
    // plays no part here, so going back to it is left to the caller.
    if (mCurrentAudioLoop != nullptr && mCurrentAudioLoop->GetLoopType() != kLoopNone)
        end = std::min<std::uint64_t>(mCurrentAudioLoop->GetLoopEnd(), frames);
    // A position equal to the end passes, because a backward read may start there.
    if (end < inPosition)
        return kStatusEndOfPlayRange;
    const bool backward = inDirection < 0;
    bool endReached = false;
    unsigned long count = inFrames;
    unsigned long start = inPosition;
    if (backward) {
        // Only the frames before the position.
        count = std::min<unsigned long>(inFrames, inPosition);
        // Position 1000 with 256 frames reads 744 to 999; position 100 reads only 0 to 99. At
        // position 0 nothing is read and the status is still kStatusNoErr.
        start = inPosition - count;
    } else if (inPosition + static_cast<std::uint64_t>(inFrames) > end) {
        if (inPosition == end)
            return kStatusEmptyPlayRange;
        // With the end at 1000, a read of 256 frames at 900 delivers 100 and answers
        // kStatusEndOfPlayRange.
        count = static_cast<unsigned long>(end - inPosition);
        endReached = true;
    }
    const char* samples = static_cast<const char*>(mPhysicalFile->GetBuffer());
    unsigned long read = 0;
    if (samples != nullptr && count > 0)
        GetData(outBuffers, readChannels, count, 0, samples, mPhysicalFile->GetBufferLength(),
                static_cast<unsigned long>(mPhysicalFile->Frames2Bytes(start)), &read, inAdd);
    // The block was read in file order; reversing puts the frame just before the position first.
    if (backward) {
        for (unsigned long c = 0; c < readChannels; ++c)
            CNumericalUtilities::ReverseArray(outBuffers[c], static_cast<std::int32_t>(read));
    }
    // Runs after the reversal, which covered only the channels read, so both outputs get the same
    // order.
    if (readChannels == 1 && inChannels == 2)
        std::copy(outBuffers[0], outBuffers[0] + read, outBuffers[1]);
    if (outDelivered != nullptr)
        *outDelivered = read;
    // The count was already cut to the play range, so a shortfall means the memory lacks the
    // samples, as with a null buffer. This status takes precedence over the end of the range.
    if (read < count)
        return kStatusEndOfFile;
    return endReached ? kStatusEndOfPlayRange : kStatusNoErr;
}

OSStatus CAudioFileRAM::ReadEditSync(float**, unsigned short, unsigned long, unsigned long* outDelivered,
                                     unsigned long, unsigned char, short)
{
    // The count is zeroed on refusal too, so a caller never sees a stale value.
    if (outDelivered != nullptr)
        *outDelivered = 0;
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::GetSampleDataSync(char*, unsigned long, unsigned long* outDelivered, unsigned long)
{
    if (outDelivered != nullptr)
        *outDelivered = 0;
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::SaveASync(float**, unsigned short, unsigned long, unsigned long* outTaken, unsigned char,
                                  unsigned char)
{
    if (outTaken != nullptr)
        *outTaken = 0;
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::SaveSync(float**, unsigned short, unsigned long, unsigned long* outTaken, unsigned long,
                                 unsigned char, unsigned char)
{
    if (outTaken != nullptr)
        *outTaken = 0;
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::SaveSync(float**, unsigned short, unsigned long, unsigned long* outTaken, unsigned long)
{
    if (outTaken != nullptr)
        *outTaken = 0;
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::EndSaveEditASync()
{
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::EndSaveOrigASync()
{
    return kStatusUnsupported;
}

OSStatus CAudioFileRAM::LoadAudioSamplesIntoBuffer()
{
    // The buffer must already be allocated; this method only fills it.
    if (mPhysicalFile == nullptr || mPhysicalFile->GetBuffer() == nullptr)
        return kStatusMissingObject;
    // The header comes first because the frame count and the sound start marker are asked for
    // afterwards.
    if (const OSStatus status = mPhysicalFile->LoadAudioFileHeader(); status != kStatusNoErr)
        return status;
    std::uint64_t total = mPhysicalFile->Frames2Bytes(mPhysicalFile->GetNumOfFrames());
    if (total == 0)
        return kStatusNoErr;
    OSStatus answer = kStatusNoErr;
    if (total > mPhysicalFile->GetBufferLength()) {
        total = mPhysicalFile->GetBufferLength();
        // A file larger than the buffer is still loaded as far as it fits, and the caller learns
        // of the cut only if that read succeeds.
        answer = kStatusSamplesDidNotFit;
    }
    unsigned long done = 0;
    const OSStatus status =
        mPhysicalFile->ReadOrigSync(mPhysicalFile->GetBuffer(), static_cast<unsigned long>(total), &done,
                                    static_cast<std::int32_t>(mPhysicalFile->GetOrgFileSoundStartMarker()));
    // A short read counts as failure even when the read itself reported success.
    if (status != kStatusNoErr || done < total)
        return kStatusSampleLoadFailed;
    return answer;
}
