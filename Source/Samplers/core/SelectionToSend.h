#pragma once
// SelectionToSend: what every sampler send takes from an audio file and its
// selection: the range (limited to the file), the channels to send (one, or
// channels 0 and 1 of a selection of both, each as its own sample), the
// file's loop and whether it lies inside the range, the base note and the
// rate; and the block reads of the range.

#include <cstdint>
#include <vector>

#include "CAudioLoop.h"
#include "MacTypes.h"

class CAudioFile;
class CAudioSelection;

struct SelectionToSend {
    std::vector<std::uint16_t> channels;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t length = 0;
    // The channels a read delivers (1 or 2).
    std::uint16_t readChannels = 1;
    std::uint32_t rate = 0;
    std::uint8_t baseNote = 60;
    CAudioLoop loop;
    // The loop is on and lies wholly inside the range.
    bool loopInside = false;

    // 'nilP' without file, selection or file parameters.
    OSStatus Prepare(CAudioFile* inFile, CAudioSelection* inRange);
    // Reads inFrames frames of the read channels from inPosition into the
    // buffers; a short read fails.
    static OSStatus Read(CAudioFile* inFile, std::uint16_t inChannels, float** outBuffers, std::uint32_t inPosition,
                         std::uint32_t inFrames);
    // The whole range of each read channel, read in blocks; outData gets
    // readChannels vectors of length frames.
    OSStatus ReadRange(CAudioFile* inFile, std::vector<std::vector<float>>* outData) const;
};
