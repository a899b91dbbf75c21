#pragma once
// CAudioFileProcessor: the off-line processing engine that every audio file
// owns. An operation reads the selected frames of its first source block by
// block, with the progress display, and writes the result into its
// destination: into the destination's open edit file (from frame 0 of the
// edit file; the caller then puts the edit file in place of the range), or,
// with the record's direct-write flag, straight into the destination's disk
// file. Used by CAudioFile's edits, by exports and conversions and by the
// saves of the physical file.
//
// Operations built here: 12 (invert the selected channels, in place) and 17
// (export mode 1: the selection, converted to the destination's format,
// mixed to its channel count when asked). Codes below 7, 26, 31 and above 33
// answer -1; the other processing codes answer 2394 until they exist.
// Main thread; reads and writes are synchronous.

#include <cstdint>

#include "CAudioFile.h"
#include "CProgressBarUser.h"
#include "MacTypes.h"

class CAFProcessorOpPrms;

class CAudioFileProcessor : public CProgressBarUser {
public:
    static constexpr std::int32_t kOpCodeInvert = 12;
    static constexpr std::int32_t kOpCodeExport = 17;
    // The answer for a code the processor does not take.
    static constexpr OSStatus kStatusUnknownOpCode = -1;
    // Frames read and written per block.
    static constexpr std::uint32_t kBlockFrames = 16384;

    CAudioFileProcessor() = default;

    // *outFrames is set to 0 first and then to the frames written. A null
    // count: 'nilP'.
    OSStatus DoProcess(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames);
    // Peak, extremes, RMS and DC offset of the selected frames per channel.
    OSStatus GetAudioFilePeakStatistic(CAudioFile* inFile, CAudioSelection* inSelection,
                                       CAudioFile::PeakStatistics* outStatistics);

private:
    OSStatus DoExport(CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames);
    OSStatus DoInvert(CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames);
};
