/*
 * Runs the off-line operations on audio files: a selection is read in blocks of planar floats,
 * changed and written to a destination file or its edit. DoProcess picks the operation from a
 * code, takes files, selection and flags from the operation block and notes in the record whether
 * positions are to be rescaled. Plain sample changes share RunBlockLoop; normalising and DC
 * removal first measure the selection with MeasurePass and then run that loop. Operations whose
 * output length differs from their input, or that combine several streams, keep loops of their
 * own. Errors are thrown as LException inside Guarded, whose result is the method's status.
 */
#include "CAudioFileProcessor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "CAFProcessorOpPrms.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioEditServices.h"
#include "CAudioFilePrms.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CBurgBatch.h"
#include "CDeclicker.h"
#include "CEditParameters.h"
#include "CFileBuffer.h"
#include "CLinearResampler.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "CRegionManager.h"
#include "CSampleRateConverter.h"
#include "CWorkTeam.h"
#include "CXAlert.h"
#include "LException.h"
#include "StatusCodes.h"
#include "ProcessorBlocks.h"

using namespace afproc;

namespace {

// Region-list exports keep to CD sectors and warn of tracks shorter than 4 s.
bool gRedBookCompatible = true;
// The minimum track is 300 whole sectors: 300 * 588 = 176400 frames.
constexpr std::uint32_t kRedBookSectorFrames = 588;
constexpr std::uint32_t kRedBookMinimumTrackFrames = 176400;


// Whether the selection's channel code changes channel c.
bool Selected(const CAudioSelection& inSelection, std::uint32_t inChannel)
{
    // Apart from kChannelBoth the code is compared with the buffer index itself, so a code that
    // names a channel the file does not have selects nothing.
    return inSelection.GetChannel() == kChannelBoth || inSelection.GetChannel() == inChannel;
}

// Checks a pair of files before any buffer is made and answers their common channel count. The
// operations that use it write each block with the channels it was read with, so differing counts
// are refused, and so is zero, which would leave nothing to size the blocks by.
std::uint32_t SourceChannels(CAudioFile* inSource, CAudioFile* inDest)
{
    LException::ThrowIfNil(inSource);
    LException::ThrowIfNil(inDest);
    CPhysicalFile* src = LException::ThrowIfNil(inSource->GetPhysicalFile());
    CPhysicalFile* dst = LException::ThrowIfNil(inDest->GetPhysicalFile());
    if (src->GetNumOfChannels() != dst->GetNumOfChannels())
        LException::Throw(kStatusChannelsMismatch);
    if (src->GetNumOfChannels() == 0)
        LException::Throw(kStatusBadArgument);
    return src->GetNumOfChannels();
}

// Runs inChange over the samples of each channel the selection's code picks.
template <class Change>
void ForSelectedChannels(const CAudioSelection& inSelection, FloatBlock& ioBlock, Change inChange)
{
    for (std::uint32_t c = 0; c < ioBlock.channels; ++c)
        if (Selected(inSelection, c))
            inChange(ioBlock[c]);
}

// The common block loop: each full block and then the remainder is read
// exactly from the selection start, changed by inChange (block, frames,
// index of its first frame from the selection start) and written from 0.
// A second pass passes the first pass's progress and its block count.
// Answers the frames written.
template <class Change>
std::uint32_t RunBlockLoop(CAudioFileProcessor& inProcessor, CAudioFile* inSource, CAudioFile* inDest,
                           const CAudioSelection& inSelection, std::uint8_t inIntoEdit, const char* inTitle,
                           std::uint32_t inProgressBase, ProgressRun* inProgress, Change inChange)
{
    // Whole frames pass through this loop whatever the selection's channel code says. A channel
    // that inChange leaves alone is written back as it was read, which is how a one-channel
    // operation keeps the other channel.
    const std::uint32_t channels = SourceChannels(inSource, inDest);
    const std::uint32_t length = inSelection.GetSelectionLength();
    // An empty selection is an error here, not a run of no blocks, so callers need no check of
    // their own unless they divide by the length first.
    if (length == 0)
        LException::Throw(kStatusEmptyRange);
    const std::uint32_t block = CAudioFileProcessor::BlockFrames(channels);
    FloatBlock buffers(channels, block);
    BlockReader reader(inSource, block);
    BlockWriter writer(inDest, block, inIntoEdit, 0);
    std::unique_ptr<ProgressRun> own;
    // A caller with a measuring pass hands in its own progress, already part used. The others get
    // one that lives as long as this call.
    if (inProgress == nullptr) {
        own = std::make_unique<ProgressRun>(inProcessor, length / block, inTitle, "Blocks to process:");
        inProgress = own.get();
    }
    // The two positions run apart by the selection start: a selection from 5000 is read at 5000
    // and written at 0.
    std::uint64_t readAt = inSelection.GetStart();
    std::uint64_t writeAt = 0;
    std::uint32_t index = inProgressBase;
    for (std::uint32_t done = 0; done < length;) {
        // With a length of 2500 and blocks of 1000 this gives 1000, 1000 and 500 frames, and
        // inChange is told 0, 1000 and 2000 as the first frame. Changes that depend on the
        // position, such as the fades, need that number to go on smoothly from block to block.
        const std::uint32_t frames = std::min(block, length - done);
        reader.ReadExact(readAt, frames, buffers.Get());
        inChange(buffers, frames, done);
        writer.Write(writeAt, frames, buffers.Get());
        readAt += frames;
        writeAt += frames;
        done += frames;
        inProgress->Update(++index);
    }
    return static_cast<std::uint32_t>(writeAt);
}


// Works on a copy of the parameters: the new frame count counts for the file only once
// SetAudioFilePrms has taken the copy back.
void SetDestinationFrames(CAudioFile* inDest, std::uint32_t inFrames)
{
    CAudioFilePrms* prms = LException::ThrowIfNil(inDest->GetAudioFilePrms());
    prms->SetNumOfFrames(inFrames);
    // The status is held until the copy is released, since ThrowIfError may leave the function and
    // the reference would then stay.
    const OSStatus status = inDest->SetAudioFilePrms(prms);
    prms->Release(nullptr);
    LException::ThrowIfError(status);
}

// Whether a block written to inDest loses anything in the conversion to the
// destination's samples, so that dither has something to keep. Samples that
// lie on the steps of an integer destination (silence, material of that
// resolution or coarser, a file dithered by an earlier save) convert exactly;
// dither would only add noise to them, again at every save.
bool NeedsDither(CAudioFile* inDest, float* const* inBuffers, std::uint32_t inChannels, std::uint32_t inFrames)
{
    // Float destinations, and widths for which no step can be worked out here, answer true, which
    // leaves the caller's dither setting in force.
    const std::uint16_t bits = inDest->GetNumOfBitsPerSample();
    if (inDest->GetAre32BitsFloats() != 0 || bits < 2 || bits > 32)
        return true;
    // The scale is a power of two, so the multiplication adds no rounding of its own to the test.
    // At 16 bits it is 32768: a sample of 0.5 gives 16384, a whole step, while 0.00001 gives about
    // 0.33 and asks for dither.
    const float scale = std::ldexp(1.0f, bits - 1);
    for (std::uint32_t c = 0; c < inChannels; ++c) {
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            const float step = inBuffers[c][i] * scale;
            if (step != std::trunc(step))
                return true;
        }
    }
    return false;
}

} // namespace

// ---- Dispatch ---------------------------------------------------------------------------------------------

OSStatus CAudioFileProcessor::DoProcess(std::int32_t inCode, CAFProcessorOpPrms* inBlock, std::uint32_t* outFrames)
{
    // Each operation checks the files and the selection it is given; this method checks the code,
    // the record and the record's type. *outFrames is zeroed first, so a refused call reports no
    // frames.
    if (outFrames == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outFrames = 0;
    // One unsigned comparison tests both ends of the range: a code just below kOpCodeNormalize
    // gives -1, which becomes 4294967295 and fails like a code that is too high.
    if (static_cast<std::uint32_t>(inCode - kOpCodeNormalize) > static_cast<std::uint32_t>(kOpCodeDevelopment - 7))
        return kStatusUnknownOpCode;
    // These two codes lie inside the range but have no operation here.
    if (inCode == 26 || inCode == kOpCodeSingleChannelInsert)
        return kStatusUnknownOpCode;
    // Without a block or a record the answer depends on the code, in three groups. This must come
    // before the switch below, which reads the record straight away.
    CEditParameters* prms = inBlock != nullptr ? inBlock->GetEditParameters() : nullptr;
    if (inBlock == nullptr || prms == nullptr) {
        switch (inCode) {
        case kOpCodeAlgorithmInPlace:
        case kOpCodeSingleChannelReplace:
        case kOpCodeCopyOnOtherChannel:
        case kOpCodeDevelopment:
            return kStatusBadArgument;
        case kOpCodeSingleChannelCut:
        case kOpCodeSingleChannelClear:
            return kStatusUnknownOpCode;
        default:
            return ToShortStatus(kErrNilPointer);
        }
    }
    // Either pointer may be null when the block's list is empty. The operations refuse null files
    // themselves, so only code in this method that uses a file needs a test.
    CAudioFile* source = inBlock->GetSource(0);
    CAudioFile* dest = inBlock->GetDestination(0);
    CAudioSelection* selection = prms->mSelection;
    // The record asks for direct writing, the operations for writing into the edit, hence the
    // reversal. The left/right join takes its answer from a flag of its own record instead.
    const std::uint8_t intoEdit = prms->mDirectWrite != 0 ? 0 : 1;
    // Reaches the record only at the end of the switch. A case that returns early leaves
    // mScalePositions as it was, unless it sets the field itself as the cuts and the development
    // code do.
    std::int32_t rescale = 0;
    OSStatus status = kStatusNoErr;
    switch (inCode) {
    case kOpCodeNormalize: {
        // mOpData is read as a float, the level the peak is to reach. Without it the peak goes to
        // full scale, 1.0.
        const float level = prms->mOpData != nullptr ? *static_cast<const float*>(prms->mOpData) : 1.0f;
        status = DoNormalize(source, dest, selection, outFrames, intoEdit, level);
        break;
    }
    case kOpCodeFadeIn:
    case kOpCodeFadeOut:
        status = DoFade(source, dest, selection, outFrames, inCode == kOpCodeFadeIn ? 0 : 1, intoEdit);
        break;
    case kOpCodeSilence:
        // A gain of exactly 0 makes DoApplyGain store zeros instead of multiplying.
        status = DoApplyGain(source, dest, selection, outFrames, 0.0f, intoEdit);
        break;
    case kOpCodeDCSuppression:
        status = DoDCSuppression(source, dest, selection, outFrames, intoEdit);
        break;
    case kOpCodeInvert:
        status = DoInvert(source, dest, selection, outFrames, intoEdit);
        break;
    case kOpCodeReverse:
        status = DoReverse(source, dest, selection, outFrames, intoEdit);
        break;
    case kOpCodeApplyGain: {
        // The gain travels in its own typed record; any other record is refused.
        const auto* gain = dynamic_cast<const CEPrmsApplyGain*>(prms);
        // A gain that is not a number or is infinite would spread to every selected sample, so it
        // is refused before anything is written.
        if (gain == nullptr || !std::isfinite(gain->mGain))
            return kStatusBadArgument;
        status = DoApplyGain(source, dest, selection, outFrames, static_cast<float>(gain->mGain), intoEdit);
        break;
    }
    case kOpCodeTStretchWPSOLA:
    case kOpCodeMultiTStretchWPSOLA:
        rescale = 1;
        break;
    case kOpCodeExport: {
        auto* exportPrms = dynamic_cast<CEPrmsExport*>(prms);
        if (exportPrms == nullptr)
            return kStatusBadArgument;
        // A destination named in the export record takes precedence over the one in the operation
        // block.
        if (exportPrms->mDestination != nullptr)
            dest = exportPrms->mDestination;
        // The region list brings its own ranges, so in that mode the record's selection is not
        // used.
        if (exportPrms->mExportMode == CEPrmsExport::kExportRegionList)
            status = DoExportRegionList(source, exportPrms->mRegionManager, dest, outFrames, intoEdit,
                                        exportPrms->mMixDown, prms->mApplyDither);
        else
            status = DoExport(source, selection, dest, outFrames, intoEdit, exportPrms->mMixDown, prms->mApplyDither);
        break;
    }
    case kOpCodeProcessEffx:
    case kOpCodeProcessEffxIntoFile:
    case kOpCodeOfflineEffect:
    case kOpCodeXPaste: {
        // Of these codes only the off-line effect must come with a record of its own type, whose
        // kind decides about rescaling: effects and time stretches ask for it, the kinds between
        // them do not.
        if (inCode == kOpCodeOfflineEffect) {
            const auto* effx = dynamic_cast<const CEPrmsProcessEffx*>(prms);
            if (effx == nullptr || effx->mEffxKind < CEPrmsProcessEffx::kEffxKindEffect ||
                effx->mEffxKind > CEPrmsProcessEffx::kEffxKindTimeStretch)
                return kStatusBadArgument;
            rescale = (effx->mEffxKind == CEPrmsProcessEffx::kEffxKindEffect ||
                       effx->mEffxKind == CEPrmsProcessEffx::kEffxKindTimeStretch)
                          ? 1
                          : 0;
        } else if (inCode == kOpCodeXPaste) {
            rescale = 1;
        }
        // The services are asked for at each call, so a change through CAudioEditServices::Set
        // takes effect with the next operation.
        CAudioEditServices* services = CAudioEditServices::Get();
        status = services != nullptr ? services->RunEffect(this, inCode, inBlock, outFrames) : kStatusUnsupported;
        break;
    }
    case kOpCodeLRToStereo: {
        const auto* join = dynamic_cast<const CEPrmsLRToStereo*>(prms);
        if (join == nullptr)
            return kStatusBadArgument;
        // With a single file in the block the second entry is null, and DoLRToStereo refuses it.
        CAudioFile* sources[2] = {inBlock->GetSource(0), inBlock->GetSource(1)};
        status = DoLRToStereo(sources, dest, outFrames, join->mWriteIntoFile != 0 ? 0 : 1);
        break;
    }
    case kOpCodeLinearResample:
    case kOpCodeResample: {
        const auto* resample = dynamic_cast<const CEPrmsResample*>(prms);
        if (resample == nullptr)
            return kStatusBadArgument;
        // In place a conversion changes the rate of the whole file: it takes
        // every frame and every channel.
        if (source != nullptr && source == dest && selection != nullptr &&
            (selection->GetChannel() != kChannelBoth || selection->GetStart() != 0 ||
             selection->GetEnd() != source->GetNumOfFrames()))
            return kStatusBadArgument;
        // Both methods set the destination's rate themselves once the samples are written.
        // Rescaling is asked for because frame positions move with the rate: frame 1000 at 22050
        // Hz is frame 2000 at 44100 Hz.
        status = inCode == kOpCodeLinearResample
                     ? DoLinearResample(source, dest, selection, outFrames, resample->mNewSampleRate, intoEdit)
                     : DoResample(source, dest, selection, outFrames, resample->mNewSampleRate,
                                  resample->mAttenuation, resample->mTransitionWidth, intoEdit);
        rescale = 1;
        break;
    }
    case kOpCodeSwapLRChannels:
        status = DoSwapLRChannels(source, dest, selection, outFrames, intoEdit);
        break;
    case kOpCodeAlgorithmInPlace: {
        CAudioEditServices* services = CAudioEditServices::Get();
        status = services != nullptr ? services->RunEffect(this, inCode, inBlock, outFrames) : kStatusUnsupported;
        break;
    }
    case kOpCodeSingleChannelCut:
    case kOpCodeSingleChannelClear:
        // Cut and clear are the same work here. DoCut shifts audio within the file and does not
        // stretch it, so positions must not be rescaled.
        prms->mScalePositions = 0;
        status = DoCut(source, selection, outFrames);
        // DoCut writes what is to stand from the selection start to the file's end, so the
        // selection is widened to the range that this output replaces. In a file of 1000 frames,
        // cutting 200 to 300 from one channel yields 800 frames and a selection of 200 to 1000.
        if (selection != nullptr && source != nullptr)
            selection->SetEnd(source->GetNumOfFrames());
        return status;
    case kOpCodeSingleChannelReplace:
        // The second source file of the block is the replacement material.
        status = DoOneChannelReplace(source, selection, inBlock->GetSource(1), outFrames);
        break;
    case kOpCodeCopyOnOtherChannel: {
        const auto* copy = dynamic_cast<const CEPrmsCopyOnOtherCh*>(prms);
        if (copy == nullptr)
            return kStatusBadArgument;
        status = DoCopyOnOtherChannel(source, dest, selection, copy->mSourceChannel, outFrames, intoEdit);
        break;
    }
    case kOpCodeDevelopment:
        // mOpData is read as a 32-bit selector, so it has to be there before the comparison below.
        // Any value but 2 runs the declicker.
        if (prms->mOpData == nullptr)
            return kStatusBadArgument;
        prms->mScalePositions = 0;
        // Selector 2 replaces the selection with the test signal of the
        // record's algorithm.
        if (*static_cast<const std::int32_t*>(prms->mOpData) != 2)
            return DoDevelopment(source, dest, prms, outFrames, intoEdit);
        if (CAudioEditServices* services = CAudioEditServices::Get(); services != nullptr)
            return services->RunEffect(this, inCode, inBlock, outFrames);
        return kStatusUnsupported;
    default:
        return kStatusUnknownOpCode;
    }
    // Stored after the operation, also when it failed, and over whatever RunEffect may have left
    // in the field.
    prms->mScalePositions = rescale;
    return status;
}

// ---- Gain, fades, normalisation, DC, inversion ---------------------------------------------------------------

OSStatus CAudioFileProcessor::DoFade(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                     std::uint32_t* outFrames, std::int16_t inFadeType, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoFade failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        // A length of zero is only kept from the division here; RunBlockLoop then refuses the
        // empty selection.
        const std::uint32_t length = selection.GetSelectionLength();
        const float step = static_cast<float>(length > 0 ? 1.0 / static_cast<double>(length) : 0.0);
        const bool known = inFadeType == 0 || inFadeType == 1;
        *outFrames = RunBlockLoop(
            *this, inSource, inDest, selection, inIntoEdit, "Applying the Fading...", 0, nullptr,
            [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t inFirst) {
                // An unknown fade type is no error: the blocks are written back as read.
                if (!known)
                    return;
                ForSelectedChannels(selection, ioBlock, [&](float* ioSamples) {
                    for (std::uint32_t i = 0; i < inFrames; ++i) {
                        // The ramp follows the position in the whole selection, not in the block.
                        // For a length of 4 the fade-in factors are 0, 0.25, 0.5 and 0.75, the
                        // fade-out factors 1, 0.75, 0.5 and 0.25. Neither ramp holds both of its
                        // end values, because the divisor is the length and not the length less
                        // one.
                        const std::uint32_t n = inFirst + i;
                        ioSamples[i] *= inFadeType == 0 ? step * static_cast<float>(n)
                                                        : step * static_cast<float>(length - n);
                    }
                });
            });
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoApplyGain(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                          std::uint32_t* outFrames, float inGain, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoApplyGain failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        // The product is formed in double and rounded once, on its way back to float.
        const double gain = inGain;
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Applying the Gain...", 0, nullptr,
                                  [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      ForSelectedChannels(selection, ioBlock, [&](float* ioSamples) {
                                          // Zero gain stores 0.0 outright: a product would keep a
                                          // sample that is not a number and would turn negative
                                          // samples into minus zero. Results above full scale are
                                          // not limited here.
                                          for (std::uint32_t i = 0; i < inFrames; ++i)
                                              ioSamples[i] = inGain == 0.0f ? 0.0f
                                                                            : static_cast<float>(gain * ioSamples[i]);
                                      });
                                  });
        return kStatusNoErr;
    });
}

namespace {

// The measuring pass of a two-pass operation: every block of the selection
// read exactly and handed to inMeasure (block, frames).
template <class Measure>
void MeasurePass(CAudioFile* inSource, const CAudioSelection& inSelection, std::uint32_t inChannels,
                 ProgressRun& ioProgress, Measure inMeasure)
{
    // Uses the same block size as RunBlockLoop, so both passes take the same number of steps.
    // Nothing is written, and inMeasure gets all channels; choosing among them is left to the
    // caller.
    const std::uint32_t length = inSelection.GetSelectionLength();
    const std::uint32_t block = CAudioFileProcessor::BlockFrames(inChannels);
    FloatBlock buffers(inChannels, block);
    BlockReader reader(inSource, block);
    std::uint32_t index = 0;
    for (std::uint32_t done = 0; done < length;) {
        const std::uint32_t frames = std::min(block, length - done);
        reader.ReadExact(static_cast<std::uint64_t>(inSelection.GetStart()) + done, frames, buffers.Get());
        inMeasure(buffers, frames);
        done += frames;
        ioProgress.Update(++index);
    }
}

} // namespace

OSStatus CAudioFileProcessor::DoNormalize(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                          std::uint32_t* outFrames, std::uint8_t inIntoEdit, float inLevel)
{
    return Guarded("CAudioFileProcessor::DoNormalize failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        const std::uint32_t length = selection.GetSelectionLength();
        if (length == 0)
            LException::Throw(kStatusEmptyRange);
        // The full blocks of one pass. The progress is made for twice that number, and the second
        // pass goes on counting from here.
        const std::uint32_t blocks = length / BlockFrames(channels);
        ProgressRun progress(*this, blocks * 2, "Normalizing...", "Blocks to process:");
        // Pass 1: the extremes of the selected channels.
        float maximum = -1.0f;
        // The extremes start at the wrong ends, -1 for the maximum and 1 for the minimum, so that
        // ordinary samples replace them in the first block.
        float minimum = 1.0f;
        MeasurePass(inSource, selection, channels, progress, [&](FloatBlock& inBlock, std::uint32_t inFrames) {
            ForSelectedChannels(selection, inBlock, [&](float* inSamples) {
                float hi = 0.0f;
                float lo = 0.0f;
                CNumericalUtilities::CalcMaxMin(inSamples, inFrames, &hi, &lo);
                maximum = std::max(maximum, hi);
                minimum = std::min(minimum, lo);
            });
        });
        const float peak = std::max(std::fabs(maximum), std::fabs(minimum));
        // Silence has no peak to bring to the level, and the division below would give an infinite
        // gain. The error is shown before it is thrown, and at this point nothing has been
        // written.
        if (peak == 0.0f) {
            DoErrorByID(12003, 2, kStatusNothingToNormalize);
            LException::Throw(kStatusNothingToNormalize);
        }
        // One gain serves all selected channels, which keeps their balance. With a maximum of
        // 0.25, a minimum of -0.5 and a level of 1.0 the peak is 0.5 and the gain 2, so the
        // extremes become 0.5 and -1.0.
        const float gain = inLevel / peak;
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Normalizing...", blocks, &progress,
                                  [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      ForSelectedChannels(selection, ioBlock, [&](float* ioSamples) {
                                          for (std::uint32_t i = 0; i < inFrames; ++i)
                                              ioSamples[i] *= gain;
                                      });
                                  });
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoDCSuppression(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                              std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoDCSuppression failed", [&] {
        LException::ThrowIfNil(outFrames);
        // Has to come before the default selection, which asks the source for its frame count.
        LException::ThrowIfNil(inSource);
        // Without a selection the whole file.
        const CAudioSelection selection = inSelection != nullptr
                                              ? *inSelection
                                              : CAudioSelection(kChannelBoth, 0, inSource->GetNumOfFrames());
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        const std::uint32_t length = selection.GetSelectionLength();
        if (length == 0)
            LException::Throw(kStatusEmptyRange);
        const std::uint32_t blocks = length / BlockFrames(channels);
        ProgressRun progress(*this, blocks * 2, "Removing DC...", "Blocks to process:");
        // The sums are kept in double, since adding many small floats to a large float sum would
        // lose their low bits. Every channel is summed; the selection's code only counts in the
        // second pass.
        std::vector<double> means(channels, 0.0);
        MeasurePass(inSource, selection, channels, progress, [&](FloatBlock& inBlock, std::uint32_t inFrames) {
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t i = 0; i < inFrames; ++i)
                    means[c] += inBlock[c][i];
        });
        // The length was tested above, so the division is defined. For samples of 0.1 and 0.3 the
        // mean is 0.2 and the result -0.1 and 0.1.
        for (double& mean : means)
            mean /= static_cast<double>(length);
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Removing DC...", blocks, &progress,
                                  [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      for (std::uint32_t c = 0; c < ioBlock.channels; ++c) {
                                          // A channel whose mean is exactly zero is left as read,
                                          // like one that is not selected.
                                          if (!Selected(selection, c) || means[c] == 0.0)
                                              continue;
                                          float* samples = ioBlock[c];
                                          for (std::uint32_t i = 0; i < inFrames; ++i)
                                              samples[i] = static_cast<float>(samples[i] - means[c]);
                                      }
                                  });
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoInvert(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                       std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoInvert failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Inverting...", 0, nullptr,
                                  [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      // Flipping the sign leaves the size of each sample alone, so
                                      // no measuring pass is needed.
                                      ForSelectedChannels(selection, ioBlock, [&](float* ioSamples) {
                                          for (std::uint32_t i = 0; i < inFrames; ++i)
                                              ioSamples[i] = -ioSamples[i];
                                      });
                                  });
        return kStatusNoErr;
    });
}

// ---- Bringing a result to its target length ------------------------------------------------------------------

OSStatus CAudioFileProcessor::ApplyOutXFade(CAudioFile* inSource, CAudioFile* inDest, std::uint32_t inWritten,
                                            std::uint32_t inSelectionEnd, std::uint32_t inXFade,
                                            std::uint32_t inTarget, std::uint32_t* outWritten,
                                            std::uint8_t inIntoEdit)
{
    // Brings a result of inWritten frames to exactly inTarget frames, blending its end into the
    // last inXFade frames of source before the selection end. With a target of 1000, a cross-fade
    // of 300 and a selection end of 5000, a result of 900 fades over 700 to 900 against source
    // 4700 to 4900 and then takes source 4900 to 5000. A result of 1100 fades over 700 to 1000
    // against source 4700 to 5000.
    return Guarded("CAudioFileProcessor::ApplyOutXFade failed", [&] {
        LException::ThrowIfNil(outWritten);
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        // The source positions below are the selection end less up to inXFade frames; this keeps
        // the unsigned subtraction from wrapping.
        if (inSelectionEnd < inXFade)
            LException::Throw(kStatusBadArgument);
        // The cross-fade's length and where it starts in the result and in
        // the source: a short result fades in before its end and is then
        // completed from the source; a long one is cut at the target.
        std::uint32_t fade = 0;
        std::uint64_t destAt = 0;
        std::uint64_t sourceAt = 0;
        if (inTarget > inWritten) {
            const std::uint32_t missing = inTarget - inWritten;
            // The missing frames must fit into the cross-fade range, or the source could not fill
            // the gap, and that range must fit into the target, or destAt would wrap.
            if (inXFade < missing || inTarget < inXFade)
                LException::Throw(kStatusBadArgument);
            fade = inXFade - missing;
            destAt = inTarget - inXFade;
            sourceAt = inSelectionEnd - inXFade;
        } else {
            // A target shorter than the cross-fade shortens the fade: a target of 100 with a
            // cross-fade of 300 fades over all 100 frames, from position 0. The loop after the
            // fade then finds nothing left to copy.
            fade = std::min(inXFade, inTarget);
            destAt = inTarget - fade;
            sourceAt = inSelectionEnd - fade;
        }
        const std::uint32_t block = BlockFrames(channels);
        FloatBlock source(channels, block);
        FloatBlock result(channels, block);
        BlockReader sourceReader(inSource, block);
        BlockReader resultReader(inDest, block, inIntoEdit != 0);
        BlockWriter writer(inDest, block, inIntoEdit, 0);
        for (std::uint32_t i = 0; i < fade;) {
            const std::uint32_t frames = std::min(block, fade - i);
            sourceReader.ReadExact(sourceAt, frames, source.Get());
            // The stretch of the result is read in full before the same positions are written
            // again, so the blend works on samples it has not yet changed.
            resultReader.ReadExact(destAt, frames, result.Get());
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t k = 0; k < frames; ++k) {
                    // The two weights add up to one at each frame. For a fade of 4 the source
                    // enters with 0, 0.25, 0.5 and 0.75 and the result leaves with 1, 0.75, 0.5
                    // and 0.25. Using i + k carries the ramp across block borders.
                    const float in = static_cast<float>(i + k) / static_cast<float>(fade);
                    const float out = static_cast<float>(fade - (i + k)) / static_cast<float>(fade);
                    result[c][k] = in * source[c][k] + out * result[c][k];
                }
            writer.Write(destAt, frames, result.Get());
            sourceAt += frames;
            destAt += frames;
            i += frames;
        }
        // A short result goes on with the source up to the selection end.
        while (sourceAt < inSelectionEnd) {
            // Only a short result still has source left at this point: its fade stopped as many
            // frames before the selection end as the result was missing.
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, inSelectionEnd - sourceAt));
            sourceReader.ReadExact(sourceAt, frames, source.Get());
            writer.Write(destAt, frames, source.Get());
            sourceAt += frames;
            destAt += frames;
        }
        *outWritten = inTarget;
        return kStatusNoErr;
    });
}

// ---- Reverse, swap, copy onto the other channel ----------------------------------------------------------------

OSStatus CAudioFileProcessor::DoReverse(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                        std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoReverse failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        const std::uint32_t length = selection.GetSelectionLength();
        if (length == 0)
            LException::Throw(kStatusEmptyRange);
        // One channel of a multi-channel file: the other keeps its samples.
        const bool single = channels > 1 && selection.GetChannel() != kChannelBoth;
        const std::uint32_t block = BlockFrames(channels);
        FloatBlock reversed(channels, block);
        FloatBlock forward(channels, block);
        // Two readers on one file, because one moves down from the selection end while the other
        // moves up from its start.
        BlockReader backReader(inSource, block);
        BlockReader forwardReader(inSource, block);
        BlockWriter writer(inDest, block, inIntoEdit, 0);
        ProgressRun progress(*this, length / block, "Reversing...", "Blocks to process:");
        std::uint64_t readEnd = selection.GetEnd();
        std::uint64_t writeAt = 0;
        std::uint32_t index = 0;
        for (std::uint32_t done = 0; done < length;) {
            const std::uint32_t frames = std::min(block, length - done);
            // Blocks are taken from the end: for a selection of 0 to 2500 and blocks of 1000 the
            // reads end at 2500, 1500 and 500, and the frames go to 0, 1000 and 2000. The short
            // block comes last and holds the selection's first frames.
            backReader.ReadBackward(readEnd, frames, reversed.Get());
            if (single) {
                // The forward read starts as far into the selection as the write position is, so
                // the channel that is not reversed keeps its timing.
                forwardReader.ReadExact(static_cast<std::uint64_t>(selection.GetStart()) + done, frames,
                                        forward.Get());
                for (std::uint32_t c = 0; c < channels; ++c)
                    if (c != selection.GetChannel())
                        std::copy(forward[c], forward[c] + frames, reversed[c]);
            }
            writer.Write(writeAt, frames, reversed.Get());
            readEnd -= frames;
            writeAt += frames;
            done += frames;
            progress.Update(++index);
        }
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoSwapLRChannels(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                               std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoSwapLRChannels failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        // A mono file has no second buffer to swap with. SourceChannels has already made sure that
        // both files have the same count.
        if (SourceChannels(inSource, inDest) < 2)
            LException::Throw(kErrAssertion);
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Swaping L&R Channels...", 0,
                                  nullptr, [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      // With a one-channel selection the blocks are written back
                                      // unswapped, and the frame count is reported as usual.
                                      // Channels beyond the second stay as they are.
                                      if (selection.GetChannel() == kChannelBoth)
                                          std::swap_ranges(ioBlock[0], ioBlock[0] + inFrames, ioBlock[1]);
                                  });
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoCopyOnOtherChannel(CAudioFile* inSource, CAudioFile* inDest,
                                                   CAudioSelection* inSelection, std::int32_t inSourceChannel,
                                                   std::uint32_t* outFrames, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFile::DoCopyOnOtherChannel() failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        // The change below touches buffers 0 and 1, so both must exist.
        if (SourceChannels(inSource, inDest) < 2)
            LException::Throw(kErrAssertion);
        *outFrames = RunBlockLoop(*this, inSource, inDest, selection, inIntoEdit, "Copying channel...", 0,
                                  nullptr, [&](FloatBlock& ioBlock, std::uint32_t inFrames, std::uint32_t) {
                                      // The selection gives only the range; its channel code plays
                                      // no part. A source channel other than 0 or 1 leaves the
                                      // block as read.
                                      if (inSourceChannel == 0)
                                          std::copy(ioBlock[0], ioBlock[0] + inFrames, ioBlock[1]);
                                      else if (inSourceChannel == 1)
                                          std::copy(ioBlock[1], ioBlock[1] + inFrames, ioBlock[0]);
                                  });
        return kStatusNoErr;
    });
}

// ---- Cut and single-channel replace -------------------------------------------------------------------------

OSStatus CAudioFileProcessor::DoCut(CAudioFile* inFile, CAudioSelection* inSelection, std::uint32_t* outFrames)
{
    // Writes the audio that is to stand from the selection start onward, not the audio cut out.
    // When all channels are cut, that is simply what follows the selection. When one channel of
    // several is cut, its later samples move forward over the gap and its end is filled with
    // silence, so that all channels keep the file's length.
    return Guarded("CAudioFile::DoCut() failed", [&] {
        LException::ThrowIfNil(inSelection);
        LException::ThrowIfNil(inFile);
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        const std::uint32_t fileFrames = inFile->GetNumOfFrames();
        const std::uint32_t channels = inFile->GetNumOfChannels();
        const std::uint32_t start = inSelection->GetStart();
        const std::uint32_t end = std::min(inSelection->GetEnd(), fileFrames);
        // A start exactly at the file's end is let through and ends below with no frames and no
        // error.
        if (start > fileFrames)
            LException::Throw(kErrAssertion);
        const bool single = channels > 1 && inSelection->GetChannel() != kChannelBoth;
        // For one channel the rewriting begins at the selection start, because the other channels
        // still have audio there. For all channels it begins after the selection. In a file of
        // 1000 frames with 200 to 300 selected, the first case writes 800 frames and the second
        // 700.
        const std::uint32_t rangeStart = single ? start : end;
        if (end <= start || rangeStart >= fileFrames)
            return kStatusNoErr;
        const std::uint32_t total = fileFrames - rangeStart;
        constexpr std::uint32_t kCutBlock = kBlockSamples;
        FloatBlock first(channels, kCutBlock);
        FloatBlock second(channels, kCutBlock);
        // The untouched channels and the moved channel come from different places in the same
        // file, one reader for each.
        BlockReader readerA(inFile, kCutBlock);
        BlockReader readerB(inFile, kCutBlock);
        // The output goes into the edit in every case, since this method takes no flag for direct
        // writing. The file itself is still being read by both readers.
        BlockWriter writer(inFile, kCutBlock, 1, 0);
        ProgressRun progress(*this, total / kCutBlock, "Cutting the Audio Selection...", "Blocks to process:");
        std::uint64_t pA = rangeStart;
        std::uint64_t pB = end;
        std::uint64_t writeAt = 0;
        std::uint32_t index = 0;
        for (std::uint32_t done = 0; done < total;) {
            const std::uint32_t frames = std::min(kCutBlock, total - done);
            const std::uint32_t gotA = readerA.Read(pA, frames, first.Get());
            // A read that yields nothing ends the loop early; *outFrames then tells what was
            // written up to there.
            if (gotA == 0)
                break;
            if (single) {
                const std::uint32_t target = inSelection->GetChannel();
                // Reader B runs ahead of reader A by the length of the cut and so reaches the
                // file's end first. From there on it adds nothing.
                const std::uint32_t gotB = pB < fileFrames ? readerB.Read(pB, frames, second.Get()) : 0;
                std::copy(second[target], second[target] + std::min(gotA, gotB), first[target]);
                // The channel is topped up to the length of the others, since a block is written
                // with one count for all channels.
                if (gotB < gotA)
                    std::fill(first[target] + gotB, first[target] + gotA, 0.0f);
                pB += gotB;
            }
            writer.Write(writeAt, gotA, first.Get());
            pA += gotA;
            writeAt += gotA;
            done += gotA;
            progress.Update(++index);
        }
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoOneChannelReplace(CAudioFile* inFile, CAudioSelection* inSelection,
                                                  CAudioFile* inReplacement, std::uint32_t* outFrames)
{
    // Puts the replacement into one channel in place of the selection and writes everything from
    // the selection start to the new end. The target channel becomes the replacement followed by
    // its own audio from after the selection; the other channels keep their audio. Whichever side
    // ends first is filled with silence.
    return Guarded("CAudioFile::DoCut() failed", [&] {
        LException::ThrowIfNil(inSelection);
        LException::ThrowIfNil(inFile);
        LException::ThrowIfNil(inReplacement);
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        const std::uint32_t fileFrames = inFile->GetNumOfFrames();
        const std::uint32_t channels = inFile->GetNumOfChannels();
        const std::uint32_t start = inSelection->GetStart();
        const std::uint32_t end = std::min(inSelection->GetEnd(), fileFrames);
        if (start > fileFrames)
            LException::Throw(kErrAssertion);
        // Replacing in every channel at once, or in a mono file, is not done here.
        if (channels < 2 || inSelection->GetChannel() == kChannelBoth)
            LException::Throw(kStatusUnsupported);
        const std::uint32_t target = inSelection->GetChannel();
        const std::uint32_t replacementFrames = inReplacement->GetNumOfFrames();
        const std::uint32_t replacementChannels = std::max<std::uint32_t>(inReplacement->GetNumOfChannels(), 1);
        const std::uint32_t selected = end - start;
        // A longer replacement lengthens the file, a shorter one does not shorten it, as the other
        // channels still reach the old end. With 1000 frames and 200 to 300 selected, 250
        // replacement frames give an end of 1150 and 950 frames to write; 40 give an end of 1000,
        // 800 frames to write and 60 frames of silence at the end of the target channel.
        const std::uint64_t rangeEnd = replacementFrames < selected
                                           ? fileFrames
                                           : static_cast<std::uint64_t>(fileFrames) + replacementFrames - selected;
        if (rangeEnd <= start)
            return kStatusNoErr;
        const std::uint64_t total = rangeEnd - start;
        constexpr std::uint32_t kBlock = kBlockSamples;
        FloatBlock fileBlock(channels, kBlock);
        FloatBlock after(channels, kBlock);
        FloatBlock replacement(replacementChannels, kBlock);
        // Three streams run side by side: the file from the selection start for the other
        // channels, the file from the selection end for the target channel, and the replacement
        // from its beginning.
        BlockReader readerA(inFile, kBlock);
        BlockReader readerD(inFile, kBlock);
        BlockReader readerQ(inReplacement, kBlock);
        BlockWriter writer(inFile, kBlock, 1, 0);
        ProgressRun progress(*this, static_cast<std::uint32_t>(total / kBlock), "Cutting the Audio Selection...",
                             "Blocks to process:");
        std::uint64_t pA = start;
        std::uint64_t pD = end;
        std::uint64_t pQ = 0;
        std::uint64_t writeAt = 0;
        std::uint32_t index = 0;
        while (writeAt < total) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, total - writeAt));
            fileBlock.Clear();
            const std::uint32_t nA = pA < fileFrames ? readerA.Read(pA, frames, fileBlock.Get()) : 0;
            std::uint32_t nQ = 0;
            if (pQ < replacementFrames) {
                nQ = readerQ.Read(pQ, frames, replacement.Get());
                // A two-channel replacement is averaged into buffer 0, the only one used further
                // down. With any other count its first channel is taken.
                if (replacementChannels == 2)
                    for (std::uint32_t i = 0; i < nQ; ++i)
                        replacement[0][i] = (replacement[0][i] + replacement[1][i]) * 0.5f;
            }
            std::uint32_t nD = 0;
            // The audio after the selection is read only when the replacement leaves room in the
            // block. If 250 of 1000 frames came from the replacement, up to 750 follow from there,
            // directly behind them in the output.
            if (nQ < frames && pD < fileFrames)
                nD = readerD.Read(pD, frames - nQ, after.Get());
            for (std::uint32_t c = 0; c < channels; ++c)
                if (c != target)
                    std::fill(fileBlock[c] + nA, fileBlock[c] + frames, 0.0f);
            // The target channel's buffer still holds the old audio read with the others; the
            // three steps below overwrite it over the whole block.
            float* out = fileBlock[target];
            std::copy(replacement[0], replacement[0] + nQ, out);
            std::copy(after[target], after[target] + nD, out + nQ);
            std::fill(out + nQ + nD, out + frames, 0.0f);
            // The longer side decides how much is written, the shorter one being filled with
            // silence already. Zero means that none of the streams delivered anything, which ends
            // the loop.
            const std::uint32_t count = std::max(nA, nQ + nD);
            if (count == 0)
                break;
            writer.Write(writeAt, count, fileBlock.Get());
            pA += nA;
            pQ += nQ;
            pD += nD;
            writeAt += count;
            progress.Update(++index);
        }
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

// ---- Export and join ---------------------------------------------------------------------------------------------

OSStatus CAudioFileProcessor::ExportRange(CAudioFile* inSource, CAudioSelection* inSelection, CAudioFile* inDest,
                                          std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inMix,
                                          std::uint32_t inDestStart, bool inProgress, std::uint8_t inDither)
{
    *outFrames = 0;
    // Copies one range of the source to inDestStart in the destination and throws on failure, so
    // it has to be called inside Guarded. *outFrames is brought up to date after each block and
    // holds the frames written when an exception leaves the loop.
    const std::uint32_t srcChannels = inSource->GetNumOfChannels();
    const std::uint32_t dstChannels = inDest->GetNumOfChannels();
    if (srcChannels == 0 || dstChannels == 0)
        LException::Throw(kStatusBadArgument);
    const std::uint32_t start = inSelection->GetStart();
    const std::uint32_t end = std::min(inSelection->GetEnd(), inSource->GetNumOfFrames());
    // An empty range, or one that lies behind the source's end, exports nothing and is no error.
    const std::uint32_t total = end > start ? end - start : 0;
    // The buffers are made for the wider of the two files, since the same arrays serve the
    // source's channels when reading and the destination's when writing.
    const std::uint32_t working = std::max(srcChannels, dstChannels);
    const std::uint32_t block = BlockFrames(working);
    // A one-channel export of the left or right channel takes that channel as
    // it is (the source's second channel for the right one), never a mix.
    const bool oneChannel = dstChannels == 1 && inSelection->GetChannel() != kChannelBoth;
    std::uint32_t firstBuffer = 0;
    if (inSelection->GetChannel() == kChannelRight && dstChannels == 1) {
        // A mono source has no right channel to take, and buffer 1 would hold none of its audio.
        if (srcChannels < 2)
            LException::Throw(kStatusBadArgument);
        firstBuffer = 1;
    }
    FloatBlock read(working, block);
    FloatBlock mixed(working, block);
    BlockReader reader(inSource, block);
    BlockWriter writer(inDest, block, inIntoEdit, inDither);
    std::unique_ptr<ProgressRun> progress;
    if (inProgress)
        progress = std::make_unique<ProgressRun>(*this, total / block, "Saving...", "Blocks to process:");
    std::uint32_t done = 0;
    std::uint32_t index = 0;
    while (done < total) {
        const std::uint32_t frames = std::min(block, total - done);
        reader.ReadExact(static_cast<std::uint64_t>(start) + done, frames, read.Get());
        // Moving the array of channel pointers by one makes source channel 1 the first channel the
        // writer sees, without copying samples.
        float** out = read.Get() + firstBuffer;
        // Mixing happens only when it was asked for and the channel counts differ. A stereo source
        // with both channels selected is mixed for a mono file; with only the right one selected,
        // that channel goes out as it is.
        if (inMix != 0 && srcChannels != dstChannels && !oneChannel) {
            LException::ThrowIfError(CNumericalUtilities::MixBufferArray(
                read.Get(), mixed.Get(), frames, srcChannels, dstChannels, CNumericalUtilities::kMixConvertChannels,
                CNumericalUtilities::GetMixUseNormalization()));
            out = mixed.Get();
        }
        // Decided anew for each block, and on the samples as they will be written, thus after any
        // mixing. It must come before Write, which uses the setting. Silent blocks of a dithered
        // export therefore stay silent.
        writer.SetDither(inDither != 0 && NeedsDither(inDest, out, dstChannels, frames) ? inDither : 0);
        writer.Write(static_cast<std::uint64_t>(inDestStart) + done, frames, out);
        done += frames;
        *outFrames = done;
        if (progress)
            progress->Update(++index);
    }
    return kStatusNoErr;
}

OSStatus CAudioFileProcessor::DoExport(CAudioFile* inSource, CAudioSelection* inSelection, CAudioFile* inDest,
                                       std::uint32_t* outFrames, std::uint8_t inIntoEdit, std::uint8_t inMix,
                                       std::uint8_t inDither)
{
    return Guarded("CAudioFileProcessor::DoExport failed", [&] {
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inSelection);
        LException::ThrowIfNil(inDest);
        LException::ThrowIfNil(outFrames);
        OSStatus status = kStatusNoErr;
        // The exception is caught here and not left to Guarded, because the header below is to be
        // written after a failure too.
        try {
            status = ExportRange(inSource, inSelection, inDest, outFrames, inIntoEdit, inMix, 0, true, inDither);
        } catch (const LException& e) {
            status = ToShortStatus(e.GetErrorCode());
        }
        // After a failure the header states 0 frames while *outFrames keeps the count reached.
        // Output that goes into the edit leaves the header alone.
        if (inIntoEdit == 0) {
            // The new file's header tells its length, also after a failure.
            SetDestinationFrames(inDest, status == kStatusNoErr ? *outFrames : 0);
            if (CPhysicalFile* dst = inDest->GetPhysicalFile(); dst != nullptr)
                LException::ThrowIfError(dst->SaveAudioFileHeader());
        }
        return status;
    });
}

OSStatus CAudioFileProcessor::DoExportRegionList(CAudioFile* inSource, CRegionManager* inRegions, CAudioFile* inDest,
                                                 std::uint32_t* outFrames, std::uint8_t inIntoEdit,
                                                 std::uint8_t inMix, std::uint8_t inDither)
{
    if (outFrames == nullptr)
        return kStatusBadArgument;
    *outFrames = 0;
    return Guarded("CAudioFileProcessor::DoExportRegionList failed", [&] {
        LException::ThrowIfNil(inRegions);
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inDest);
        // An empty list is a success with no frames; the destination and its chunk are not
        // touched.
        if (inRegions->GetNumOfRegions() == 0)
            return kStatusNoErr;
        CAppSpecificChunk chunk(1);
        ProgressRun progress(*this, inRegions->GetNumOfRegions(), "Saving...", "Tracks to Export:");
        std::uint32_t position = 0;
        const std::uint32_t sourceFrames = inSource->GetNumOfFrames();
        // Regions follow one another in the destination in play order, which counts from 1. The
        // progress also counts regions, which is why ExportRange is told to show none of its own.
        for (std::uint32_t order = 1; order <= inRegions->GetNumOfRegions(); ++order) {
            CAudioRegion* region = inRegions->GetAudioRegionByPlayOrder(order);
            if (region != nullptr) {
                // A region may reach beyond the source; both ends are held to its length before
                // they are rounded.
                std::uint32_t start = std::min(region->GetRegionStart(), sourceFrames);
                std::uint32_t end = std::min(region->GetRegionEnd(), sourceFrames);
                bool skip = false;
                if (gRedBookCompatible) {
                    // Whole CD sectors, and a warning below the shortest track.
                    start -= start % kRedBookSectorFrames;
                    // Both ends are rounded down, so their order stays the same. A region from
                    // 1000 to 200000 becomes 588 to 199920, which is 199332 frames and long enough
                    // for no warning.
                    end -= end % kRedBookSectorFrames;
                    if (end - start < kRedBookMinimumTrackFrames) {
                        const std::int16_t answer = DoWarningConfirmByID(
                            "AudioProcessor",
                            "WARNING: region too short to be exported according to RedBook specification. Do you "
                            "wish to export it as it is, to skip this region and to continue or to Abort the "
                            "process?",
                            0, nullptr, "Proceed", "Abort", "Skip");
                        // Answer 2 stops the whole export and 3 leaves out this region; any other
                        // answer exports it as it is.
                        if (answer == 2)
                            LException::Throw(kStatusUserCanceled);
                        skip = answer == 3;
                    }
                }
                if (skip) {
                    // A region left out still counts as a step of the progress, but position does
                    // not move, so the next region joins on without a gap.
                    progress.Update(order);
                    continue;
                }
                CAudioSelection range(kChannelBoth, start, end);
                std::uint32_t written = 0;
                ExportRange(inSource, &range, inDest, &written, inIntoEdit, inMix, position, false, inDither);
                unsigned char name[256] = {0};
                region->GetRegionName(name);
                AudioRegionParams record;
                record.regionID = region->GetRegionID();
                // The record gives the region's place in the new file, not in the source: 1000
                // frames exported at position 500 are noted as 500 to 1500. The frames actually
                // written are used, since the range may have been clipped and rounded.
                record.start = position;
                record.end = position + written;
                record.name = name;
                record.region = region;
                LException::ThrowIfError(chunk.AddRegionData(record));
                position += written;
            }
            progress.Update(order);
        }
        // Set once, after the last region, since position only then is the full length. The chunk
        // with the regions is saved in both cases.
        if (inIntoEdit == 0)
            SetDestinationFrames(inDest, position);
        LException::ThrowIfError(inDest->SaveAppChunk(&chunk));
        *outFrames = position;
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoLRToStereo(CAudioFile* const* inSources, CAudioFile* inDest, std::uint32_t* outFrames,
                                           std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFileProcessor::DoLRToStereo failed", [&] {
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        LException::ThrowIfNil(inSources);
        LException::ThrowIfNil(inDest);
        CAudioFile* left = LException::ThrowIfNil(inSources[0]);
        CAudioFile* right = LException::ThrowIfNil(inSources[1]);
        const std::uint32_t leftChannels = left->GetNumOfChannels();
        const std::uint32_t rightChannels = right->GetNumOfChannels();
        // A left file of more than two channels does not fit the two output buffers.
        if (leftChannels == 0 || leftChannels > 2 || rightChannels == 0 || inDest->GetNumOfChannels() != 2)
            return kStatusBadArgument;
        const std::uint32_t leftFrames = left->GetNumOfFrames();
        const std::uint32_t rightFrames = right->GetNumOfFrames();
        // The longer file sets the length. A left file of 1000 frames and a right one of 600 give
        // 1000 frames, the last 400 with silence on the right.
        const std::uint32_t total = std::max(leftFrames, rightFrames);
        const std::uint32_t block = BlockFrames(2);
        FloatBlock out(2, block);
        FloatBlock rightBlock(rightChannels, block);
        BlockReader leftReader(left, block);
        BlockReader rightReader(right, block);
        BlockWriter writer(inDest, block, inIntoEdit, 0);
        ProgressRun progress(*this, total / block, "Importing...", "Blocks to process:");
        // A right-hand file with several channels gives its second one, so a stereo file used
        // there delivers its own right channel.
        const std::uint32_t rightSource = rightChannels >= 2 ? 1 : 0;
        std::uint64_t pL = 0;
        std::uint64_t pR = 0;
        std::uint64_t writeAt = 0;
        std::uint32_t index = 0;
        while (writeAt < total) {
            const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, total - writeAt));
            out.Clear();
            // The left file is read straight into the output buffers. If it is stereo, its second
            // channel lands in out[1] and is overwritten by the right file below, so the right
            // file has to be copied afterwards.
            const std::uint32_t nL = pL < leftFrames ? leftReader.Read(pL, frames, out.Get()) : 0;
            const std::uint32_t nR = pR < rightFrames ? rightReader.Read(pR, frames, rightBlock.Get()) : 0;
            // Written by the longer of the two reads, with silence in the other channel. If
            // neither delivers anything the loop ends, and the length set below is what was really
            // written.
            const std::uint32_t m = std::max(nL, nR);
            if (m == 0)
                break;
            std::fill(out[0] + nL, out[0] + m, 0.0f);
            std::copy(rightBlock[rightSource], rightBlock[rightSource] + nR, out[1]);
            std::fill(out[1] + nR, out[1] + m, 0.0f);
            writer.Write(writeAt, m, out.Get());
            pL += nL;
            pR += nR;
            writeAt += m;
            progress.Update(++index);
        }
        if (inIntoEdit == 0) {
            // Written straight into the file: its header tells the new length.
            SetDestinationFrames(inDest, static_cast<std::uint32_t>(writeAt));
            if (CPhysicalFile* dst = inDest->GetPhysicalFile(); dst != nullptr)
                LException::ThrowIfError(dst->SaveAudioFileHeader());
        }
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

// ---- Sample-rate conversion ------------------------------------------------------------------------------------

OSStatus CAudioFileProcessor::DoLinearResample(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                               std::uint32_t* outFrames, float inNewRate, std::uint8_t inIntoEdit)
{
    return Guarded("CAudioFile::DoLinearResample() failed", [&] {
        LException::ThrowIfNil(outFrames);
        const CAudioSelection& selection = *LException::ThrowIfNil(inSelection);
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        const float sourceRate = inSource->GetSamplingFreq();
        // The interpolator keeps the history of two channels.
        if (!(sourceRate > 0.0f) || !(inNewRate > 0.0f) || channels > 2)
            return kStatusBadArgument;
        // Comes after the rate check, so that an empty file cannot take on a rate that is not
        // positive.
        const std::uint32_t length = selection.GetSelectionLength();
        // An empty file has nothing to convert, only its rate to take.
        if (length == 0) {
            LException::ThrowIfError(inDest->SetSamplingFreq(inNewRate));
            *outFrames = 0;
            return kStatusNoErr;
        }
        const double ratio = static_cast<double>(inNewRate) / sourceRate;
        const std::uint32_t base = BlockFrames(channels);
        // The larger side gets the full block and the other follows from the ratio. With a base of
        // 1000, halving the rate reads 1000 and makes 500, and doubling it reads 500 and makes
        // 1000.
        std::uint32_t inBlock = base;
        std::uint32_t outBlock = base;
        if (ratio <= 1.0)
            outBlock = static_cast<std::uint32_t>(ratio * inBlock);
        else
            inBlock = static_cast<std::uint32_t>(outBlock / ratio);
        // An extreme ratio can cut one side down to no frames at all, and the loop would then make
        // no progress.
        if (inBlock == 0 || outBlock == 0)
            return kStatusBadArgument;
        CLinearResampler resampler;
        resampler.Initialize();
        FloatBlock input(channels, inBlock);
        // One frame more than the block, because the running count sometimes rounds up a frame
        // later. At a ratio of 0.5 with 3 frames in and 1 out, the total after two blocks is 3, so
        // the second block has to give 2.
        FloatBlock output(channels, outBlock + 1);
        BlockReader reader(inSource, inBlock);
        BlockWriter writer(inDest, outBlock + 1, inIntoEdit, 0);
        ProgressRun progress(*this, length / inBlock, "Resampling...", "Blocks to process:");
        // Every output frame sits at its exact place in the source: one step
        // for the whole conversion, not the ratio of each block's counts,
        // whose rounding would move the time base back and forth at every
        // block.
        const double step = static_cast<double>(sourceRate) / static_cast<double>(inNewRate);
        std::uint64_t readAt = selection.GetStart();
        std::uint64_t writeAt = 0;
        std::uint64_t consumed = 0;
        std::uint32_t index = 0;
        std::uint32_t frames = 0;
        for (std::uint32_t done = 0; done < length;) {
            frames = std::min(inBlock, length - done);
            reader.ReadExact(readAt, frames, input.Get());
            done += frames;
            consumed += frames;
            // The output follows the exact running count, so the blocks add
            // up to the converted length.
            const auto target = static_cast<std::uint64_t>(static_cast<double>(consumed) * ratio);
            // What the total so far asks for, less what is already written. Frames a block did not
            // deliver are thus asked for again in the next one.
            const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(target - writeAt, outBlock + 1));
            std::uint32_t made = 0;
            // At a low ratio a short last block may not complete an output frame; the resampler is
            // then not called.
            if (wanted > 0)
                made = resampler.ProcessAtStep(input.Get(), static_cast<std::uint16_t>(channels), frames,
                                               output.Get(), wanted, step);
            writer.Write(writeAt, made, output.Get());
            readAt += frames;
            writeAt += made;
            progress.Update(++index);
        }
        // The last frames can fall after the last source frame: they hold it.
        const auto total = static_cast<std::uint64_t>(static_cast<double>(length) * ratio);
        // The last source frame is copied to the front and given to the resampler as a block of
        // one frame, at the same step, to make up the frames still missing.
        if (writeAt < total && frames > 0) {
            for (std::uint32_t c = 0; c < channels; ++c)
                input[c][0] = input[c][frames - 1];
            const auto missing = static_cast<std::uint32_t>(std::min<std::uint64_t>(total - writeAt, outBlock + 1));
            const std::uint32_t made =
                resampler.ProcessAtStep(input.Get(), static_cast<std::uint16_t>(channels), 1, output.Get(), missing,
                                        step);
            writer.Write(writeAt, made, output.Get());
            writeAt += made;
        }
        progress.End();
        // The rate is changed only after the last block: until then the file keeps the rate its
        // existing samples were written for.
        LException::ThrowIfError(inDest->SetSamplingFreq(inNewRate));
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

OSStatus CAudioFileProcessor::DoResample(CAudioFile* inSource, CAudioFile* inDest, CAudioSelection* inSelection,
                                         std::uint32_t* outFrames, float inNewRate, float inAttenuation,
                                         float inTransition, std::uint8_t inIntoEdit)
{
    // Converts with a filter by the whole-number ratio up / down and brings the channels to the
    // destination's count first. Unlike DoLinearResample it accepts differing channel counts and a
    // missing selection. The converter holds frames back, so the loop goes on after the last input
    // until the converter reports its end.
    return Guarded("CAudioFile::DoResample() failed", [&] {
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(inDest);
        LException::ThrowIfNil(outFrames);
        *outFrames = 0;
        const float sourceRate = inSource->GetSamplingFreq();
        // Rates from 1 Hz up to the largest a whole factor can hold.
        if (!(inNewRate >= 1.0f) || !(sourceRate >= 1.0f) || !(inNewRate < 4294967296.0f) ||
            !(sourceRate < 4294967296.0f))
            LException::Throw(kErrAssertion);
        const CAudioSelection selection = inSelection != nullptr
                                              ? *inSelection
                                              : CAudioSelection(kChannelBoth, 0, inSource->GetNumOfFrames());
        const std::uint32_t length = selection.GetSelectionLength();
        const std::uint32_t srcChannels = inSource->GetNumOfChannels();
        const std::uint32_t dstChannels = inDest->GetNumOfChannels();
        if (srcChannels == 0 || dstChannels == 0)
            LException::Throw(kStatusBadArgument);
        if (length == 0) {
            LException::ThrowIfError(inDest->SetSamplingFreq(inNewRate));
            return kStatusNoErr;
        }
        // The factor from the rates as they are: cut to whole hertz, a file
        // at 22254.545 Hz came out 0.0025 % long and its pitch low.
        const float transition = inNewRate * inTransition;
        // The transition width is given as a fraction of the new rate and turned into hertz above:
        // 0.05 at 48000 Hz is 2400 Hz.
        std::uint32_t up = 0;
        std::uint32_t down = 0;
        constexpr std::uint32_t kOutFrames = 4096;
        // Rates without a common factor at a fine quality ask for a filter
        // too long to design: the caller is told so, not just "no converter".
        if (!CSampleRateConverter::FindRatio(sourceRate, inNewRate, inAttenuation, transition, &up, &down) ||
            !CSampleRateConverter::CanDesignFilter(up, inAttenuation, transition, sourceRate))
            LException::Throw(CSampleRateConverter::kStatusFilterTooLong);
        // Enough input for about kOutFrames frames of output, at least one frame. With up 160 and
        // down 147 this is 147 * 4096 / 160 + 1 = 3764. The product is formed in 64 bits because a
        // large factor would overflow 32.
        const std::uint32_t inBlock =
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(down) * kOutFrames) / up + 1);
        const std::uint32_t working = std::max(srcChannels, dstChannels);
        auto converter = CSampleRateConverter::MakeSampleRateConverter(
            static_cast<std::uint16_t>(dstChannels), up, down, inAttenuation, transition, sourceRate, nullptr);
        LException::ThrowIfNil(converter.get());
        // Room for what a block of input gives, with the converter's slack.
        const std::uint32_t outCapacity =
            static_cast<std::uint32_t>((static_cast<std::uint64_t>(inBlock) * up) / down) + kOutFrames;
        // The capacity for the example above is 3764 * 160 / 147 = 4096 plus 4096, 8192 frames.
        // The arrays have the wider channel count, as input is filled with the source's channels
        // and later holds the destination's.
        FloatBlock input(working, inBlock);
        FloatBlock mixed(working, inBlock);
        FloatBlock output(working, outCapacity);
        BlockReader reader(inSource, inBlock);
        BlockWriter writer(inDest, outCapacity, inIntoEdit, 0);
        ProgressRun progress(*this, length / inBlock, "Resampling...", "Blocks to process:");
        // A one-channel selection takes that channel alone; otherwise the channels are converted
        // to the destination's count. For a mono source the right-hand code falls back to the
        // conversion, there being no channel 1 to take.
        std::int32_t mode = CNumericalUtilities::kMixConvertChannels;
        if (selection.GetChannel() == kChannelLeft)
            mode = CNumericalUtilities::kMixTakeChannel0;
        else if (selection.GetChannel() == kChannelRight && srcChannels > 1)
            mode = CNumericalUtilities::kMixTakeChannel1;
        std::uint64_t readAt = selection.GetStart();
        const std::uint64_t rangeEnd = selection.GetEnd();
        std::uint64_t writeAt = 0;
        bool eof = false;
        // The loop is left through the converter's end status. The counter only sets an upper
        // bound in case that status does not come.
        for (int guard = 0; guard < 1 << 30; ++guard) {
            std::uint32_t got = 0;
            if (!eof) {
                const auto want = static_cast<std::uint32_t>(std::min<std::uint64_t>(inBlock, rangeEnd - readAt));
                if (want > 0) {
                    reader.ReadExact(readAt, want, input.Get());
                    got = want;
                    // Mixing is skipped only when all channels are taken and the counts agree. The
                    // mix is copied back because the converter reads from input in either case.
                    if (mode != CNumericalUtilities::kMixConvertChannels || srcChannels != dstChannels) {
                        LException::ThrowIfError(CNumericalUtilities::MixBufferArray(
                            input.Get(), mixed.Get(), got, srcChannels, dstChannels, mode,
                            CNumericalUtilities::GetMixUseNormalization()));
                        for (std::uint32_t c = 0; c < dstChannels; ++c)
                            std::copy(mixed[c], mixed[c] + got, input[c]);
                    }
                } else {
                    // Told once, when the range is used up. Later rounds pass 0 frames and only
                    // collect what the converter still holds.
                    converter->SetEOF();
                    eof = true;
                }
            }
            std::uint32_t produced = 0;
            const OSStatus status = converter->Process(input.Get(), static_cast<std::uint16_t>(dstChannels), got,
                                                       output.Get(), outCapacity, &produced, 0, nullptr);
            writer.Write(writeAt, produced, output.Get());
            writeAt += produced;
            // Frames the converter did not take are read again in the next round. If 3764 were
            // read and 100 are unprocessed, the position moves on by 3664. After a round without
            // input the count is not asked for, so the position stays.
            readAt += got - (got > 0 ? converter->GetUnprocessedFrames() : 0);
            if (!eof)
                progress.Update(static_cast<std::uint32_t>((readAt - selection.GetStart()) / inBlock));
            // Tested after the write, so frames delivered together with the end status are kept.
            if (status == kStatusEndOfFile)
                break;
            // -10890 is accepted like success, and the loop carries on.
            if (status != kStatusNoErr && status != -10890)
                LException::Throw(status);
        }
        progress.End();
        LException::ThrowIfError(inDest->SetSamplingFreq(inNewRate));
        *outFrames = static_cast<std::uint32_t>(writeAt);
        return kStatusNoErr;
    });
}

// ---- Peak statistics ---------------------------------------------------------------------------------------------

OSStatus CAudioFileProcessor::GetAudioFilePeakStatistic(CAudioFile* inFile, CAudioSelection* inSelection,
                                                        CAudioFile::PeakStatistics* outStatistics)
{
    if (inFile == nullptr || inSelection == nullptr || outStatistics == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Refusing an empty selection also keeps the divisions by the number of measured samples
    // defined.
    if (inSelection->GetSelectionLength() == 0)
        return kStatusBadArgument;
    return Guarded(" CAudioFileProcessor::GetAudioFilePeakAndRMS failed", [&] {
        const std::uint32_t channels = inFile->GetNumOfChannels();
        if (channels == 0)
            LException::Throw(kStatusBadArgument);
        const std::uint16_t code = inSelection->GetChannel();
        // For the right channel of a mono file the loop below would read a buffer that does not
        // exist.
        if (code == kChannelRight && channels < 2)
            LException::Throw(kStatusBadArgument);
        const std::uint32_t block = BlockFrames(channels);
        const std::uint32_t length = inSelection->GetSelectionLength();
        // An integer file's positive full scale is one step below 1.0: a
        // sample there is clipped as much as one at -1.0.
        float positiveClip = 1.0f;
        if (inFile->GetAre32BitsFloats() == 0 && inFile->GetNumOfBitsPerSample() > 1) {
            // At 16 bits this is 32767 / 32768, about 0.99997. At 32 bits the quotient rounds to
            // 1.0 as a float.
            const double scale = std::ldexp(1.0, inFile->GetNumOfBitsPerSample() - 1);
            positiveClip = static_cast<float>((scale - 1.0) / scale);
        }
        FloatBlock buffers(channels, block);
        BlockReader reader(inFile, block);
        ProgressRun progress(*this, length / block, "Finding peak value...", "Blocks to process:");
        float largest = -1.0f;
        float smallest = 1.0f;
        std::uint32_t largestAt = 0;
        std::uint32_t smallestAt = 0;
        double sumSquares = 0.0;
        std::uint32_t clips = 0;
        bool inRun = false;
        std::uint32_t offset = 0;
        // A half-open range of buffers: both channels of a stereo file give 0 to 2, the right one
        // alone 1 to 2.
        const std::uint32_t first = code == kChannelBoth ? 0 : code;
        const std::uint32_t last = code == kChannelBoth ? channels : code + 1;
        std::uint32_t index = 0;
        while (offset < length) {
            const std::uint32_t frames = std::min(block, length - offset);
            reader.ReadExact(static_cast<std::uint64_t>(inSelection->GetStart()) + offset, frames, buffers.Get());
            for (std::uint32_t i = 0; i < frames; ++i) {
                for (std::uint32_t c = first; c < last; ++c) {
                    const float x = buffers[c][i];
                    sumSquares += static_cast<double>(x * x);
                    // The strict comparison keeps the first place where a value occurs. Positions
                    // are relative to the selection until the end.
                    if (x > largest) {
                        largest = x;
                        largestAt = offset + i;
                    }
                    if (x < smallest) {
                        smallest = x;
                        smallestAt = offset + i;
                    }
                    // Only a clipped sample that directly follows another one is counted: three in
                    // a row count as 2, a single one as 0. The run goes on across block borders
                    // and, with both channels measured, through the channels of a frame, so a
                    // frame clipped on left and right counts 1.
                    if (x >= positiveClip || x <= -1.0f) {
                        if (inRun)
                            ++clips;
                        inRun = true;
                    } else {
                        inRun = false;
                    }
                }
            }
            offset += frames;
            progress.Update(++index);
        }
        // The larger magnitude wins, and on a tie the positive side. The value is reported with
        // its sign, so a peak of -0.9 against 0.7 is given as -0.9.
        const bool smallestWins = std::fabs(smallest) > std::fabs(largest);
        // Samples, not frames: the length times the channels measured. Both the RMS value and the
        // clip ratio are taken over this number.
        const double measured = static_cast<double>(length) * (last - first);
        outStatistics->peakValue = smallestWins ? smallest : largest;
        outStatistics->peakPosition = inSelection->GetStart() + (smallestWins ? smallestAt : largestAt);
        outStatistics->rms = std::sqrt(sumSquares / measured);
        outStatistics->clipCount = clips;
        outStatistics->clipRatio = clips / measured;
        return kStatusNoErr;
    });
}

// ---- Declicking ------------------------------------------------------------------------------------------------

namespace {

// Frames detected one after another on the reading thread, repaired in
// groups on a bounded team of threads (each with a declicker of its own)
// while the reading thread detects the next frames, then overlap-added and
// written in order. A frame's repair depends only on its own samples and the
// generator state its detection left, so the result does not depend on how
// the frames were shared out.
class DeclickFrames {
public:
    // Frames in one set: enough groups to keep every thread busy, few enough
    // to stay in the caches. One set fills while the other is repaired.
    static constexpr std::uint32_t kFramesPerSet = 128;

    // All sample buffers get their full size here and are not resized later, so the pointers the
    // team works with stay valid while the other set is being filled. There is one repairer for
    // each thread of the team, found by its thread number.
    DeclickFrames(double inRate, std::uint32_t inChannels)
        : mChannels(inChannels), mDetector(inRate), mTeam(std::min(CWorkTeam::Cores(), kMaxThreads))
    {
        mExtended = mDetector.ExtendedSize();
        for (Set& set : mSets) {
            set.samples.assign(static_cast<std::size_t>(kFramesPerSet) * inChannels * mExtended, 0.0f);
            set.clicks.resize(static_cast<std::size_t>(kFramesPerSet) * inChannels);
            set.out.resize(kFramesPerSet);
        }
        mRepairers.reserve(mTeam.Size());
        for (unsigned t = 0; t < mTeam.Size(); ++t)
            mRepairers.push_back(std::make_unique<CDeclicker>(inRate));
    }

    // The detector is used by the reading thread alone, frame after frame, which is what keeps its
    // state in order.
    CDeclicker& Detector() { return mDetector; }
    bool Full() const { return mSets[mFilling].held == kFramesPerSet; }

    // The extended buffer of channel inChannel of the next frame.
    float* Samples(std::uint32_t inChannel)
    {
        Set& set = mSets[mFilling];
        // Buffers lie one after another by frame, then by channel. With two channels, channel 1 of
        // frame 3 is buffer 3 * 2 + 1 = 7. Clicks uses the same numbering, and Gather relies on
        // it.
        return set.samples.data() + (static_cast<std::size_t>(set.held) * mChannels + inChannel) * mExtended;
    }
    CDeclicker::Clicks& Clicks(std::uint32_t inChannel)
    {
        Set& set = mSets[mFilling];
        return set.clicks[static_cast<std::size_t>(set.held) * mChannels + inChannel];
    }
    // The frame is complete; inOut frames of the result are written after it.
    void Hold(std::uint32_t inOut)
    {
        Set& set = mSets[mFilling];
        // Moves on to the next slot, so the samples and clicks of a frame have to be filled in
        // before this call. The caller has to check Full afterwards, since a set has no slot
        // beyond kFramesPerSet.
        set.out[set.held++] = inOut;
    }

    // The set filled goes to the team; the one the team had is handed frame
    // by frame, in order, to inEmit (its channels' extended buffers and its
    // count of frames to write).
    template <typename Emit> void Pass(Emit&& inEmit)
    {
        Set& previous = mSets[1 - mFilling];
        // The order matters. The running round must end before its set is emitted and before
        // Gather replaces the job lists it reads. Start comes next, and only then do the sets
        // change places, so the reading thread fills the one just emptied. On the first call the
        // other set holds no frames and emits nothing.
        mTeam.Wait();
        EmitSet(previous, inEmit);
        Gather(mSets[mFilling]);
        mTeam.Start(Groups(), [this](std::uint32_t inGroup, unsigned inThread) { RepairGroup(inGroup, inThread); });
        mFilling = 1 - mFilling;
    }
    // Every frame held, repaired and handed to inEmit.
    template <typename Emit> void Finish(Emit&& inEmit)
    {
        // Emits the older set first and the set in filling last, which keeps the frames in order.
        // Run is used in place of Start because the last set is emitted straight afterwards. It
        // also works when the last set is only partly full.
        mTeam.Wait();
        EmitSet(mSets[1 - mFilling], inEmit);
        Set& last = mSets[mFilling];
        Gather(last);
        mTeam.Run(Groups(), [this](std::uint32_t inGroup, unsigned inThread) { RepairGroup(inGroup, inThread); });
        EmitSet(last, inEmit);
    }

private:
    static constexpr unsigned kMaxThreads = 8;

    // The vectors go together: out has one entry for each frame, clicks one for each channel of
    // each frame, and samples one extended buffer for each entry of clicks. held counts the frames
    // in use.
    struct Set {
        std::vector<float> samples;
        std::vector<CDeclicker::Clicks> clicks;
        std::vector<std::uint32_t> out;
        std::uint32_t held = 0;
    };

    // The frames of the set with something to repair.
    void Gather(Set& inSet)
    {
        // The lists belong to one round, so they may be rebuilt only while the team is idle.
        // Frames without clicks are left out and reach the output as they were stored.
        mJobSamples.clear();
        mJobClicks.clear();
        for (std::size_t i = 0; i < static_cast<std::size_t>(inSet.held) * mChannels; ++i) {
            if (inSet.clicks[i].missing.empty())
                continue;
            mJobSamples.push_back(inSet.samples.data() + i * mExtended);
            mJobClicks.push_back(&inSet.clicks[i]);
        }
    }
    std::uint32_t Groups() const
    {
        // Rounded up so that a last, partly filled group is counted. With 4 lanes, 10 jobs would
        // give 13 / 4 = 3 groups.
        return static_cast<std::uint32_t>((mJobSamples.size() + CBurgBatch::kLanes - 1) / CBurgBatch::kLanes);
    }
    void RepairGroup(std::uint32_t inGroup, unsigned inThread)
    {
        const auto jobs = static_cast<std::uint32_t>(mJobSamples.size());
        // Groups share no jobs. In the same example group 2 starts at job 8 and takes the 2 that
        // are left. Each thread uses its own repairer, so no locking is needed here.
        const std::uint32_t first = inGroup * CBurgBatch::kLanes;
        mRepairers[inThread]->Repair(mJobSamples.data() + first, mJobClicks.data() + first,
                                     std::min(CBurgBatch::kLanes, jobs - first));
    }
    template <typename Emit> void EmitSet(Set& ioSet, Emit& inEmit)
    {
        mFrame.resize(mChannels);
        for (std::uint32_t f = 0; f < ioSet.held; ++f) {
            for (std::uint32_t c = 0; c < mChannels; ++c) {
                const std::size_t i = static_cast<std::size_t>(f) * mChannels + c;
                mFrame[c] = ioSet.samples.data() + i * mExtended;
                // The entry is emptied for its next use: a channel that is not selected is not
                // passed to Detect, and an old list would make Gather take its buffer for repair.
                ioSet.clicks[i].missing.clear();
            }
            inEmit(mFrame.data(), ioSet.out[f]);
        }
        // Marks the set free, so that Pass can hand it to the reading thread.
        ioSet.held = 0;
    }

    std::uint32_t mChannels = 0;
    std::uint32_t mExtended = 0;
    CDeclicker mDetector;
    Set mSets[2];
    // The set the reading thread fills, 0 or 1; the other one is with the team or waits to be
    // emitted.
    std::uint32_t mFilling = 0;
    std::vector<float*> mJobSamples;
    std::vector<const CDeclicker::Clicks*> mJobClicks;
    std::vector<float*> mFrame;
    std::vector<std::unique_ptr<CDeclicker>> mRepairers;
    // Last: destroyed first, so a round still running ends before the sets go.
    CWorkTeam mTeam;
};

} // namespace

// Removes clicks by frames that overlap by half: each is windowed, searched, repaired by the team
// and added to its neighbour. The last parameter is not used, and the output goes into the edit in
// every case.
OSStatus CAudioFileProcessor::DoDevelopment(CAudioFile* inSource, CAudioFile* inDest, CEditParameters* inPrms,
                                            std::uint32_t* outFrames, std::uint8_t)
{
    if (inSource == nullptr || outFrames == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outFrames = 0;
    return Guarded("CAudioFile::DoDeclick() failed", [&]() -> OSStatus {
        const std::uint32_t channels = SourceChannels(inSource, inDest);
        CAudioSelection whole(kChannelBoth, 0, inSource->GetNumOfFrames());
        // A missing record or selection means the whole file, and an empty selection is a success
        // with no frames, unlike in RunBlockLoop.
        const CAudioSelection& selection =
            inPrms != nullptr && inPrms->mSelection != nullptr ? *inPrms->mSelection : whole;
        const std::uint32_t length = selection.GetSelectionLength();
        if (length == 0)
            return kStatusNoErr;
        const std::uint64_t start = selection.GetStart();

        DeclickFrames frames(inSource->GetSamplingFreq(), channels);
        CDeclicker& declicker = frames.Detector();
        // Frame n, hop h of half a frame, and margin k: inside its extended buffer a frame starts
        // at k.
        const std::uint32_t n = declicker.FrameSize();
        const std::uint32_t h = declicker.Hop();
        const std::uint32_t k = declicker.Margin();
        const std::uint32_t extended = declicker.ExtendedSize();
        const float* window = declicker.Window();
        FloatBlock x(channels, n);
        FloatBlock z(channels, n);
        std::vector<float*> readInto(channels);
        std::vector<float*> writeFrom(channels);
        for (std::uint32_t c = 0; c < channels; ++c)
            writeFrom[c] = z[c];
        BlockReader reader(inSource, h);
        BlockWriter writer(inDest, h, 1, 0);
        const std::uint32_t total = length / n;
        ProgressRun progress(*this, total, "Declicking...", "Blocks to process:");

        // Overlap-add of a repaired frame, and the frames finished so far.
        std::uint64_t writeAt = 0;
        // Runs on this thread and in frame order, as z carries the overlap from one frame to the
        // next. For audio without clicks to come back at its own level, the overlapping halves of
        // the window must add up to one.
        const auto emit = [&](float* const* inFrame, std::uint32_t inOut) {
            for (std::uint32_t c = 0; c < channels; ++c) {
                const float* ext = inFrame[c];
                // z holds the second half of the frame before. Adding the first half of this one
                // finishes h frames, and the second half replaces what stood behind them.
                for (std::uint32_t i = 0; i < h; ++i)
                    z[c][i] += ext[k + i];
                std::copy(ext + k + h, ext + k + n, z[c] + h);
            }
            // A count of 0 belongs to the first frame, whose first half lies before the selection.
            // It only prepares the overlap for the next frame.
            if (inOut != 0) {
                writer.Write(writeAt, inOut, writeFrom.data());
                writeAt += inOut;
            }
            for (std::uint32_t c = 0; c < channels; ++c)
                std::copy(z[c] + h, z[c] + n, z[c]);
        };

        // Pre-roll: the half frame before the selection; before the file's
        // start it stays silent.
        const std::uint32_t gap = start <= h ? h - static_cast<std::uint32_t>(start) : 0;
        // With a hop of 512 and a selection from 100 the gap is 412: the 100 frames from the
        // file's start go behind 412 frames of silence. With a selection from 0 the gap is the
        // whole hop and nothing is read.
        if (gap < h) {
            for (std::uint32_t c = 0; c < channels; ++c)
                readInto[c] = x[c] + gap;
            reader.Read(start - h + gap, h - gap, readInto.data());
        }

        std::uint32_t consumed = 0;
        std::uint32_t tail = 0;
        std::uint64_t readAt = start;
        bool ended = false;
        bool firstFrame = true;
        // Runs one round more than the input needs, to bring out the second half of the last
        // frame. With a hop of 4 and 10 frames selected, the rounds want 4, 4, 2 and 0 frames and
        // write 0, 4, 4 and 2.
        while (!ended) {
            std::uint32_t wanted = h;
            if (consumed + h >= length) {
                wanted = length - consumed;
                // The size of the last piece is kept, since the final round, which wants nothing,
                // writes exactly that many frames. A length that is a multiple of the hop gives a
                // tail of a full hop.
                if (wanted != 0)
                    tail = wanted;
                else
                    ended = true;
            }
            // The new hop into the second half of x; past the selection the
            // following audio serves as context, past the file silence.
            std::uint32_t got = 0;
            std::uint32_t more = 0;
            // Cleared before each read, so that a short read leaves silence and not samples of the
            // previous round.
            for (std::uint32_t c = 0; c < channels; ++c)
                std::fill(x[c] + h, x[c] + n, 0.0f);
            if (wanted > 0) {
                for (std::uint32_t c = 0; c < channels; ++c)
                    readInto[c] = x[c] + h;
                got = reader.Read(readAt, wanted, readInto.data());
                // The rest of the hop is filled from behind the selection, so that the last frames
                // are not judged against a sudden stop. Only got counts as consumed.
                if (got < h) {
                    for (std::uint32_t c = 0; c < channels; ++c)
                        readInto[c] = x[c] + h + got;
                    more = reader.Read(readAt + got, h - got, readInto.data());
                }
            }
            std::uint32_t limit = extended;
            // Keeps detection out of the context after the selection. In the round that reads the
            // tail, the selection ends in the second half of the frame, at k + h + tail. In the
            // final round that part has moved to the first half, so it ends at k + tail.
            if (tail != 0)
                limit = k + tail + (ended ? 0 : h);
            for (std::uint32_t c = 0; c < channels; ++c) {
                float* ext = frames.Samples(c);
                // Slots are used again, so the margins on both sides must be cleared of an earlier
                // frame's samples.
                std::fill(ext, ext + extended, 0.0f);
                for (std::uint32_t i = 0; i < n; ++i)
                    ext[k + i] = x[c][i] * window[i];
                // Detection looks at the samples before the window, while the repair works on the
                // windowed copy. A channel that is not selected still goes through the
                // overlap-add, so it stays in step with the others.
                if (Selected(selection, c))
                    declicker.Detect(x[c], limit, frames.Clicks(c));
            }
            // The count belongs to the hop that this frame completes, which is the one read in the
            // round before.
            frames.Hold(firstFrame ? 0 : (ended ? tail : h));
            firstFrame = false;
            consumed += got;
            readAt += got + more;
            *outFrames = std::max(*outFrames, consumed);
            // A read that delivers nothing inside the selection ends the run.
            const bool failed = wanted > 0 && got == 0;
            // After a failed read the frames held so far are still repaired and written before the
            // error is thrown below. Finish ends the run, so the loop does not go on after it.
            if (ended || failed)
                frames.Finish(emit);
            else if (frames.Full())
                frames.Pass(emit);
            progress.Update(std::min(consumed / n, total));
            // The second half of the frame becomes the first half of the next one, which gives the
            // overlap of half a frame.
            for (std::uint32_t c = 0; c < channels; ++c)
                std::copy(x[c] + h, x[c] + n, x[c]);
            if (failed)
                LException::Throw(kStatusBlockReadFailed);
        }
        return kStatusNoErr;
    });
}
