/*
 * Prepare gathers the range, channels, rate, loop and base note of a send, and ReadRange then uses
 * its start, length and readChannels to load the audio, so Prepare must have succeeded first. Read
 * is the shared block read and depends on none of these fields.
 */
#include "SelectionToSend.h"

#include <algorithm>

#include "CAudioFile.h"
#include "CAudioFilePrms.h"
#include "CAudioMidiPrms.h"
#include "CAudioSelection.h"
#include "StatusCodes.h"

OSStatus SelectionToSend::Prepare(CAudioFile* inFile, CAudioSelection* inRange)
{
    if (inFile == nullptr || inRange == nullptr)
        return kStatusNilPointer;
    const std::uint16_t fileChannels = inFile->GetNumOfChannels();
    if (fileChannels == 0)
        return kStatusBadArgument;
    // Two channels are read from any file with more than one, even if just one is sent; with
    // channels = {1} the caller therefore takes the second vector of ReadRange.
    readChannels = fileChannels > 1 ? 2 : 1;
    if (fileChannels > 1 && inRange->GetChannel() == 0)
        channels = {0};
    else if (fileChannels > 1 && inRange->GetChannel() == 1)
        channels = {1};
    else if (fileChannels > 1)
        channels = {0, 1};
    else
        channels = {0};
    start = inRange->GetStart();
    end = std::min(inRange->GetEnd(), inFile->GetNumOfFrames());
    // A range beyond the file becomes empty instead of wrapping: with 1000 frames and a selection
    // from 1200 to 1500, end is 1000 and length 0.
    length = end > start ? end - start : 0;
    const float hz = inFile->GetSamplingFreq();
    // The fraction is cut off, so 44100.5 gives 44100.
    rate = hz > 0.0f ? static_cast<std::uint32_t>(hz) : 0;
    inFile->GetAudioLoop(&loop);
    loopInside = loop.GetLoopType() != kLoopNone && start <= loop.GetLoopStart() && loop.GetLoopEnd() <= end;
    CAudioFilePrms* prms = inFile->GetAudioFilePrms();
    if (prms == nullptr)
        return kStatusNilPointer;
    CAudioMidiPrms midi;
    prms->GetAudioMidiPrms(&midi);
    prms->Release(nullptr);
    baseNote = static_cast<std::uint8_t>(midi.mBaseNote);
    return 0;
}

OSStatus SelectionToSend::Read(CAudioFile* inFile, std::uint16_t inChannels, float** outBuffers,
                               std::uint32_t inPosition, std::uint32_t inFrames)
{
    unsigned long read = 0;
    const OSStatus status = inFile->ReadSync(outBuffers, inChannels, inFrames, &read, inPosition, 0, 1);
    if (status != 0)
        return status;
    return read == inFrames ? 0 : kStatusGeneralFailure;
}

OSStatus SelectionToSend::ReadRange(CAudioFile* inFile, std::vector<std::vector<float>>* outData) const
{
    constexpr std::uint32_t kChunk = 4096;
    outData->assign(readChannels, std::vector<float>(length));
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t frames = std::min(kChunk, length - done);
        // For one channel back() is the same vector as the first, so both pointers are equal and
        // valid. A length of 10000 is read as 4096, 4096 and 1808 frames.
        float* buffers[2] = {(*outData)[0].data() + done, outData->back().data() + done};
        if (const OSStatus status = Read(inFile, readChannels, buffers, start + done, frames); status != 0)
            return status;
        done += frames;
    }
    return 0;
}
