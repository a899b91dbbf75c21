#pragma once
// CAudioFileProcessor: the off-line processing engine that every audio file
// owns. An operation reads the selected frames of its source block by block
// (12288 samples across all channels per block), with the progress display,
// and writes the result into its destination: into the destination's open
// edit file (from frame 0 of the edit file; the caller then puts the edit
// file in place of the range), or, with the record's direct-write flag,
// straight into the destination's disk file. Each operation reports the
// frames it wrote; that count, not the selection length, is the length of
// the result. Used by CAudioFile's edits, by exports and conversions and by
// the saves of the physical file.
//
// Codes of DoProcess: 7 normalise, 8 fade in, 9 fade out, 10 silence, 11 DC
// removal, 12 invert, 13 reverse, 14 gain (CEPrmsApplyGain), 15 and 16 do
// nothing, 17 export (the selection or a region list), 21 join a left and a
// right file, 22 linear and 23 windowed-sinc resampling (CEPrmsResample), 25
// swap the channels, 28 and 29 single-channel cut and clear, 30
// single-channel replace, 32 copy a channel onto the other. The effect codes
// 18, 19, 20 and 24, and the in-place algorithms of 27 and of 33 with
// selector 2, go to the installed CAudioEditServices (2394 without). Codes below 7, 26, 31 and
// above 33 answer -1.
//
// Statuses: -9378 a silent selection to normalise, -9379 channel counts that
// do not match, -9380 a block read that failed or came short, -9381 an empty
// range, 2397 a missing or contradicting argument, -128 a cancel; failures
// come back as signed 16-bit values ('nilP' as 27728). A failed operation
// leaves the out frame count at 0; its caller aborts the edit.
// Main thread; reads and writes are synchronous.

#include <cstdint>

#include "CAudioFile.h"
#include "CProgressBarUser.h"
#include "MacTypes.h"

class CAFProcessorOpPrms;
class CRegionManager;

// Statuses of the processing operations.
constexpr OSStatus kStatusNothingToNormalize = -9378;
constexpr OSStatus kStatusChannelsMismatch = -9379;
constexpr OSStatus kStatusBlockReadFailed = -9380;
constexpr OSStatus kStatusEmptyRange = -9381;

class CAudioFileProcessor : public CProgressBarUser {
public:
    static constexpr std::int32_t kOpCodeNormalize = 7;
    static constexpr std::int32_t kOpCodeFadeIn = 8;
    static constexpr std::int32_t kOpCodeFadeOut = 9;
    static constexpr std::int32_t kOpCodeSilence = 10;
    static constexpr std::int32_t kOpCodeDCSuppression = 11;
    static constexpr std::int32_t kOpCodeInvert = 12;
    static constexpr std::int32_t kOpCodeReverse = 13;
    static constexpr std::int32_t kOpCodeApplyGain = 14;
    static constexpr std::int32_t kOpCodeTStretchWPSOLA = 15;
    static constexpr std::int32_t kOpCodeMultiTStretchWPSOLA = 16;
    static constexpr std::int32_t kOpCodeExport = 17;
    static constexpr std::int32_t kOpCodeProcessEffx = 18;
    static constexpr std::int32_t kOpCodeProcessEffxIntoFile = 19;
    static constexpr std::int32_t kOpCodeOfflineEffect = 20;
    static constexpr std::int32_t kOpCodeLRToStereo = 21;
    static constexpr std::int32_t kOpCodeLinearResample = 22;
    static constexpr std::int32_t kOpCodeResample = 23;
    static constexpr std::int32_t kOpCodeXPaste = 24;
    static constexpr std::int32_t kOpCodeSwapLRChannels = 25;
    static constexpr std::int32_t kOpCodeAlgorithmInPlace = 27;
    static constexpr std::int32_t kOpCodeSingleChannelCut = 28;
    static constexpr std::int32_t kOpCodeSingleChannelClear = 29;
    static constexpr std::int32_t kOpCodeSingleChannelReplace = 30;
    static constexpr std::int32_t kOpCodeSingleChannelInsert = 31;
    static constexpr std::int32_t kOpCodeCopyOnOtherChannel = 32;
    static constexpr std::int32_t kOpCodeDevelopment = 33;
    // The answer for a code the processor does not take.
    static constexpr OSStatus kStatusUnknownOpCode = -1;
    // Samples (across all channels) per processing block.
    static constexpr std::uint32_t kBlockSamples = 12288;

    CAudioFileProcessor() = default;

    // *outFrames is set to 0 first and then to the frames written. A null
    // count: 'nilP'. Sets the record's rescale flag as the operation asks.
    OSStatus DoProcess(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames);
    // Peak (value and frame), RMS and clipping of the selected channels.
    // An empty selection: 2397, the record untouched.
    // Brings a result of inWritten frames in inDest to exactly inTarget
    // frames, ending it with a cross-fade of at most inXFade frames into the
    // unprocessed source audio that ends at inSelectionEnd; a result that was
    // too short is completed from the source. 2397 when the cross-fade cannot
    // cover the difference or runs before the file's start.
    OSStatus ApplyOutXFade(CAudioFile* inSource, CAudioFile* inDest, std::uint32_t inWritten,
                           std::uint32_t inSelectionEnd, std::uint32_t inXFade, std::uint32_t inTarget,
                           std::uint32_t* outWritten, std::uint8_t inIntoEdit);
    OSStatus GetAudioFilePeakStatistic(CAudioFile* inFile, CAudioSelection* inSelection,
                                       CAudioFile::PeakStatistics* outStatistics);

    // Block frames of a channel count.
    static std::uint32_t BlockFrames(std::uint32_t inChannels)
    {
        return kBlockSamples / (inChannels == 0 ? 1 : inChannels);
    }

    // The operations (public for the services that run effects).
    OSStatus DoFade(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection, std::uint32_t* outFrames,
                    std::int16_t inFadeType, std::uint8_t inIntoEdit);
    OSStatus DoApplyGain(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                         std::uint32_t* outFrames, float inGain, std::uint8_t inIntoEdit);
    OSStatus DoNormalize(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                         std::uint32_t* outFrames, std::uint8_t inIntoEdit, float inLevel);
    OSStatus DoDCSuppression(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                             std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    OSStatus DoInvert(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                      std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    OSStatus DoReverse(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                       std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    // Removes clicks from the selection (the whole source without one);
    // writes into the destination's edit; the length does not change.
    OSStatus DoDevelopment(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                           std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    OSStatus DoSwapLRChannels(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                              std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    OSStatus DoCopyOnOtherChannel(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                  std::int32_t inSourceChannel, std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    OSStatus DoExport(CAudioFile* inSource, CAudioSelection* inSelection, CAudioFile* inDest,
                      std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inMix, std::uint8_t inDither);
    OSStatus DoExportRegionList(CAudioFile* inSource, CRegionManager* inRegions, CAudioFile* inDest,
                                std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inMix,
                                std::uint8_t inDither);
    OSStatus DoLRToStereo(CAudioFile* const* inSources, CAudioFile* inDest, std::uint32_t* outFrames,
                          std::uint8_t inIntoEdit);
    OSStatus DoCut(CAudioFile* inFile, CAudioSelection* inSelection, std::uint32_t* outFrames);
    OSStatus DoOneChannelReplace(CAudioFile* inFile, CAudioSelection* inSelection, CAudioFile* inReplacement,
                                 std::uint32_t* outFrames);
    OSStatus DoLinearResample(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                              std::uint32_t* outFrames, float inNewRate, std::uint8_t inIntoEdit);
    OSStatus DoResample(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                        std::uint32_t* outFrames, float inNewRate, float inAttenuation, float inTransition,
                        std::uint8_t inIntoEdit);

private:
    // Export mode 1 and mode 2's worker: writes from inDestStart.
    OSStatus ExportRange(CAudioFile* inSource, CAudioSelection* inSelection, CAudioFile* inDest,
                         std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inMix,
                         std::uint32_t inDestStart, bool inProgress, std::uint8_t inDither);
};
