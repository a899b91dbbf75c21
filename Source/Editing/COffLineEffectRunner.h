#pragma once
// COffLineEffectRunner: the runners that apply an effect off line, called by
// the processing engine's dispatcher for its effect codes: 18 (an effect on
// the selection, in place), 19 (an effect into a new file), 20 with the
// record's effect kind (34 an effect, 35 a cross-fade loop, 36 an effect
// that reads further files, 37 time stretching).
//
// Every runner reads the source in blocks of the record's buffer length B,
// calls the effect with ProcessAudioBuffersSync and writes what it produced
// from frame 0 of the destination. An effect call never hands the effect
// more than its 8192-frame work buffers hold: a larger block is split. The
// effect runner compensates the effect's latency (the first latency's worth
// of input primes it, silence flushes its tail) and brings a result of
// another length than ratio × selection to that length with the engine's
// ApplyOutXFade. Main thread.

#include <cstdint>

#include "MacTypes.h"

class CAudioEffect;
class CAudioFile;
class CAudioFileProcessor;
class CAFProcessorOpPrms;
class CEditParameters;

class COffLineEffectRunner {
public:
    // Frames an effect call takes or gives at most.
    static constexpr std::uint32_t kMaxCallFrames = 8192;
    // The largest buffer length a record may ask for.
    static constexpr std::uint32_t kMaxBufferLength = 1u << 20;

    explicit COffLineEffectRunner(CAudioFileProcessor& inProcessor) : mProcessor(inProcessor) {}

    // The dispatcher's entry: runs code inCode on the block's first source
    // and destination.
    OSStatus Run(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames);

    // The effect of a CEPrmsProcessEffx over the selection (inDryPath: one
    // selected channel of a stereo file is processed alone and the other is
    // written back dry, delayed by the effect's latency).
    OSStatus DoProcessEffx(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                           std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inDryPath);
    // A time stretcher over the selection; the result's length is the ratio
    // set on the effect times the selection length.
    OSStatus DoTimeStretching(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                              std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    // K cross-faded repetitions of the loop region followed by the plain
    // region (a CEPrmsFaderEffx): (K + 1) × region frames.
    OSStatus DoXFadeLoop(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                         std::uint32_t* outFrames, std::uint8_t inIntoEdit);
    // An effect fed with the source and the record's extra files (a
    // CEPrmsMultiAudioFileEffx), each extra file aligned at the selection
    // start and read in the source's channels (one channel fills both, two
    // are mixed into one, as a paste converts them); what an extra file
    // cannot deliver is silence.
    OSStatus DoMultiAudioFileEffx(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                  std::uint32_t* outFrames, std::uint8_t inIntoEdit);

    // Inserts the record's first extra file (a CEPrmsMultiAudioFileEffx) at
    // the selection start, its first frames cross-faded from the audio after
    // the insertion point and its last into the audio before it, by a
    // cross-fade paste effect (CCrossFadePasteLengths): its frame count. The
    // extra file's channels are converted as for the multi-file effects.
    OSStatus DoXPaste(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms, std::uint32_t* outFrames,
                      std::uint8_t inIntoEdit);

    // The record's algorithm over the selection, block by block, as long as
    // the selection.
    OSStatus DoAlgorithmInPlace(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                std::uint32_t* outFrames, std::uint8_t inIntoEdit);

    // The effect of a CEPrmsProcessEffx over a two-channel working copy of
    // the selection: the selected channel fills both working channels, and a
    // one-channel destination takes their average.
    OSStatus DoProcessEffx2(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                            std::uint32_t* outFrames, std::uint8_t inIntoEdit);

private:
    CAudioFileProcessor& mProcessor;
};

// Installs the runner behind the editing services' effect codes.
OSStatus RunOffLineEffect(CAudioFileProcessor* inProcessor, std::int32_t inCode, CAFProcessorOpPrms* inBlock,
                          std::uint32_t* outFrames);
