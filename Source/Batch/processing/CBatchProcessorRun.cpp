// The batch run of CBatchProcessor and its steps: each item's range goes
// into a work file in the temporary folder, the switched-on functions
// process it there, and the result is exported into the output file, which
// is written under a temporary name in the destination folder and renamed
// once complete.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "AtomicReplace.h"
#include "BatchRunProgress.h"
#include "CAppError.h"
#include "CAudioFile.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioFileProcessor.h"
#include "CAudioIOProcessor.h"
#include "CAudioInsertChain.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorItem.h"
#include "CEditParameters.h"
#include "CEfxInOutGain.h"
#include "CEfxPitchChanger.h"
#include "CNumericalUtilities.h"
#include "CXAlert.h"
#include "CXFileUtilities.h"
#include "LException.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

// One question serves the whole program, not one per processor. While it is null, a clash of names
// is settled without asking: the file gets a new name.
CBatchProcessor::ReplaceQuestion gReplaceQuestion = nullptr;
void* gReplaceContext = nullptr;

using Op = CAudioFileProcessor;

// Deletes a work file and its companion when the item is done.
struct WorkFile {
    // Holds one reference, given up in the destructor. ProcessItem sets it back to null whenever
    // it releases the file itself, so that the reference is not given up twice.
    CAudioFile* file = nullptr;
    // Stays empty until the path of the created file is known, so that an early return has nothing
    // to remove.
    std::string path;
    ~WorkFile()
    {
        // The file object goes first, so that it is finished with the file before the file is
        // removed from disk.
        if (file != nullptr)
            file->Release(nullptr);
        if (!path.empty()) {
            // With an error code these calls report a failed removal instead of throwing, which a
            // destructor must not do while an exception unwinds the run. A companion that does not
            // exist is no error.
            std::error_code ignored;
            const std::filesystem::path p(path);
            std::filesystem::remove(p, ignored);
            // On volumes without native support for them, macOS keeps extended attributes and
            // resource forks in a sibling with this prefix: "a.wav" has "._a.wav".
            std::filesystem::remove(p.parent_path() / ("._" + p.filename().string()), ignored);
        }
    }
};

// The run's progress over several files, ended also when the run throws.
struct StRunProgress {
    CProgressBarUser& run;
    // Null when the application has no display. End then does nothing, and DoProcess leaves out
    // its own texts and updates.
    BatchRunProgress* steps;
    StRunProgress(CProgressBarUser& ioRun, std::int32_t inTotal)
        : run(ioRun), steps(BatchRunProgress::Begin(ioRun, inTotal))
    {
    }
    ~StRunProgress() { BatchRunProgress::End(run, steps); }
    // A copy would call End a second time for the same run, so copying and assigning are ruled
    // out.
    StRunProgress(const StRunProgress&) = delete;
    StRunProgress& operator=(const StRunProgress&) = delete;
};

// Any format other than WAVE and SDII gets the AIFF extension, which agrees with the fallback in
// OutFile2AudioFilePrms.
CXString ExtensionOf(std::int32_t inFormat)
{
    switch (inFormat) {
    case BatchOutFilePrms::kFormatWAVE:
        return CXString(CAudioFileFactory::GetWAVEFileExtension());
    case BatchOutFilePrms::kFormatSDII:
        return CXString(CAudioFileFactory::GetSDIIFileExtension());
    default:
        return CXString(CAudioFileFactory::GetAIFFFileExtension());
    }
}

// Used when the source's format is kept. AIFC and types that are not written both give the AIFF
// format here, so the extension fits the type that OutFile2AudioFilePrms picks for the same
// source.
std::int32_t FormatOfType(OSType inType)
{
    return inType == kAudioFileTypeWAVE   ? BatchOutFilePrms::kFormatWAVE
           : inType == kAudioFileTypeSDII ? BatchOutFilePrms::kFormatSDII
                                          : BatchOutFilePrms::kFormatAIFF;
}

} // namespace

// Question and context are replaced together, as the context is handed back on every call of the
// question. The context has to stay valid for as long as a run may ask; a null question brings
// back the automatic new name.
void CBatchProcessor::SetReplaceQuestion(ReplaceQuestion inQuestion, void* inContext)
{
    gReplaceQuestion = inQuestion;
    gReplaceContext = inContext;
}

// ---- Output parameters and names -------------------------------------------------------------

OSStatus CBatchProcessor::OutFile2AudioFilePrms(CBatchProcessorItem* inItem, CAudioFilePrms* outPrms,
                                                std::int32_t inChannelCode) const
{
    if (inItem == nullptr || outPrms == nullptr || inItem->GetAudioFile() == nullptr)
        return kStatusNilPointer;
    CAudioFile* source = inItem->GetAudioFile();
    const BatchOutFilePrms& out = mSettings.out;
    // Kept as source: a source of a type that is not written (a headerless
    // file) becomes AIFF, the format its output name gets.
    OSType keptType = source->GetAudioFileType();
    if (keptType != kAudioFileTypeAIFF && keptType != kAudioFileTypeAIFC && keptType != kAudioFileTypeWAVE &&
        keptType != kAudioFileTypeSDII)
        keptType = kAudioFileTypeAIFF;
    outPrms->SetFileType(out.fileFormat == BatchOutFilePrms::kKeep ? keptType
                         : out.fileFormat == BatchOutFilePrms::kFormatWAVE ? kAudioFileTypeWAVE
                         : out.fileFormat == BatchOutFilePrms::kFormatSDII ? kAudioFileTypeSDII
                                                                            : kAudioFileTypeAIFF);
    // With the channels kept, the item's own choice decides: a stereo source gives two channels
    // when both are used, but one when only its left or right is taken.
    if (out.channels == BatchOutFilePrms::kKeep)
        outPrms->SetNumOfChannels(inChannelCode == CBatchProcessorItem::kChannelBoth ? source->GetNumOfChannels() : 1);
    else
        outPrms->SetNumOfChannels(static_cast<std::uint16_t>(out.channels & 0xFFFF));
    // Keeping the depth also keeps the kind of 32-bit sample, integer or float. With a chosen
    // depth the float setting counts only at 32 bits and is cleared for the others, so that a
    // leftover setting cannot mark 16-bit samples as floats.
    if (out.bits == BatchOutFilePrms::kKeep) {
        outPrms->SetBitPerSample(source->GetNumOfBitsPerSample());
        outPrms->Set32BitsAreFloats(source->GetAre32BitsFloats());
    } else {
        outPrms->SetBitPerSample(static_cast<std::uint16_t>(out.bits & 0xFFFF));
        outPrms->Set32BitsAreFloats(out.bits == 32 ? out.float32 : 0);
    }
    // A kept rate is the source's own float, unrounded. DoProcessResample compares rates for
    // equality, so a rounded value here would start a needless conversion.
    outPrms->SetSamplingFreq(out.sampleRate == BatchOutFilePrms::kKeep ? source->GetSamplingFreq()
                                                                         : static_cast<float>(out.sampleRate));
    // The final length is not known yet, since resampling can still change it.
    outPrms->SetNumOfFrames(0);
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoCheckForDuplicateFiles(CXString* ioName, std::int32_t* ioAnswer)
{
    // May change both arguments: the name becomes the one to write, and the answer is kept by the
    // caller for the files that follow. Once it is something other than kBPReplaceAsk, later
    // clashes in the same run are settled without a question.
    if (ioName == nullptr || ioAnswer == nullptr)
        return kStatusNilPointer;
    const std::string folder = GetDesFolder();
    const FSRef folderRef{folder};
    const std::string path = CXFileUtilities::GetFullURLFromDirFSRefAndFileName(folderRef, *ioName);
    if (path.empty())
        return kStatusNilPointer;
    // A free name is used as it stands, and the answer stays open for a later clash.
    if (!CXFileUtilities::ExistsOnDisk(path))
        return kStatusNoErr;
    // A file that an item reads or that a document has open is never
    // replaced, whatever the answer: it gets a new name.
    const FSRef target{path};
    bool inUse = CAudioFileFactory::GetAudioFileFactory() != nullptr &&
                 CAudioFileFactory::GetAudioFileFactory()->IsAudioFileLoaded(&target);
    std::error_code error;
    // The items are compared by file identity, not by the spelling of the path, so a source
    // reached through a link is recognised too. When the comparison fails it counts as no match.
    for (const CBatchProcessorItem* item : mItems) {
        FSRef read;
        if (item->GetAudioFile() != nullptr && item->GetAudioFile()->GetSpecifier(&read) == kStatusNoErr &&
            std::filesystem::equivalent(read.path, path, error))
            inUse = true;
    }
    if (*ioAnswer == kBPReplaceAsk) {
        // This default also holds when no question is installed: without someone to ask, an
        // existing file is kept.
        std::int32_t answer = kBPReplaceNewName;
        if (gReplaceQuestion != nullptr) {
            // A status other than no error, such as a cancel, goes back through ProcessItem and
            // ends the run.
            if (const OSStatus status = gReplaceQuestion(gReplaceContext, ioName->GetUTF8(), &answer);
                status != kStatusNoErr)
                return status;
        }
        *ioAnswer = answer;
    }
    // Overwriting a file in use turns into a new name for this file alone. The answer stays at
    // overwrite, so the next clash with a file not in use does replace it.
    if (*ioAnswer == kBPReplaceNewName || (*ioAnswer == kBPReplaceOverwrite && inUse)) {
        CXString extension;
        CAudioFileFactory::HasExtension(ioName, &extension);
        const CXString fresh = CXFileUtilities::GetNotExistingFileName(&folderRef, ioName, &extension, 1, 2147483647);
        // An empty name is taken to mean that no free one was found, and the item fails rather
        // than writing over something.
        if (fresh.IsEmpty())
            return kStatusDuplicateFile;
        *ioName = fresh;
    }
    // Overwriting happens when the new file is renamed over the old one.
    return kStatusNoErr;
}

void CBatchProcessor::FadeFrames(std::uint32_t inFadeInMs, std::uint32_t inFadeOutMs, double inRate,
                                 std::uint64_t inFrames, std::uint64_t* outIn, std::uint64_t* outOut)
{
    // The rate is rounded to whole hertz and the result cut to whole frames: 10 ms at 44100 Hz are
    // 441 frames, and 1000 ms at 22254.545 Hz are 22255. The 64-bit product leaves room for any
    // 32-bit time at audio rates.
    const auto toFrames = [inRate](std::uint32_t inMs) {
        return static_cast<std::uint64_t>(std::uint64_t{inMs} * static_cast<std::uint64_t>(std::llround(inRate)) / 1000);
    };
    std::uint64_t fadeIn = toFrames(inFadeInMs);
    std::uint64_t fadeOut = toFrames(inFadeOutMs);
    // Fades that do not fit are shortened in proportion. For 3000 ms and 1000 ms at 44100 Hz,
    // 132300 and 44100 frames are wanted; a file of 88200 frames gets 66150 and 22050. Two zero
    // fades never get here, so the divisor is not zero.
    if (fadeIn + fadeOut > inFrames) {
        // Integer proportion, exact: the product needs more than 64 bits.
        fadeIn = static_cast<std::uint64_t>(static_cast<unsigned __int128>(inFrames) * fadeIn / (fadeIn + fadeOut));
        // Taken as the remainder, not scaled by itself, so that rounding leaves neither a gap nor
        // an overlap between the two fades.
        fadeOut = inFrames - fadeIn;
    }
    *outIn = fadeIn;
    *outOut = fadeOut;
}

// ---- Steps ----------------------------------------------------------------------------------------

OSStatus CBatchProcessor::DoProcessPrepareFirstFile(CAudioFile* inSource, CAudioFile* inDest,
                                                    const CAudioSelection* inSelection)
{
    if (inSource == nullptr || inDest == nullptr || inSelection == nullptr)
        return kStatusNilPointer;
    // Works on a copy, because the channel may be narrowed below and the caller's range is const.
    StReleaser<CAudioSelection> selection(new CAudioSelection(*inSelection));
    std::uint8_t mix = 1;
    // Only a source of two or more channels going into a mono file needs a decision; otherwise the
    // selection is exported as it is.
    if (inSource->GetNumOfChannels() >= 2 && inDest->GetNumOfChannels() < 2) {
        const std::int32_t mono = mSettings.out.monoSource;
        if (mono == BatchOutFilePrms::kMonoLeft || mono == BatchOutFilePrms::kMonoRight) {
            // The setting picks the channel only when the item uses both. An item already limited
            // to its right channel keeps it, even if the setting says left.
            if (selection.object->GetChannel() == kChannelBoth)
                selection.object->SetAudioSelection(selection.object->GetStart(), selection.object->GetEnd(),
                                                    mono == BatchOutFilePrms::kMonoLeft ? 0 : 1, 0);
            mix = 0;
        } else {
            // A mono mix needs both channels; with one already chosen there is nothing to mix.
            mix = selection.object->GetChannel() == kChannelBoth ? 1 : 0;
        }
    }
    StReleaser<CEPrmsExport> prms(new CEPrmsExport());
    prms.object->mSelection = selection.object;
    prms.object->mDestination = inDest;
    prms.object->mMixDown = mix;
    prms.object->mDirectWrite = 1;
    prms.object->mKeepDither = 1;
    return inSource->DoEdit(Op::kOpCodeExport, prms.object);
}

OSStatus CBatchProcessor::DoProcessResample(CAudioFile* ioFile, float inRate)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    // The exact comparison of floats works because ProcessItem puts the source's unrounded rate on
    // the work file and a kept rate is that same value. Such a file is passed on without any
    // filtering.
    if (ioFile->GetSamplingFreq() == inRate)
        return kStatusNoErr;
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEPrmsResample> prms(new CEPrmsResample());
    prms.object->mSelection = whole.object;
    prms.object->mNewSampleRate = inRate;
    // A higher quality asks for more attenuation or a narrower transition band, both of which need
    // a longer filter. The width is a fraction of 44100 Hz: 1500 gives about 0.034 and 500 about
    // 0.011. Settings 1 and 2 share one filter, and 4 and 5 differ only in attenuation.
    switch (mSettings.out.quality) {
    case 1:
    case 2:
        prms.object->mAttenuation = 50.0f;
        prms.object->mTransitionWidth = 1500.0f / 44100.0f;
        break;
    case 4:
        prms.object->mAttenuation = 70.0f;
        prms.object->mTransitionWidth = 500.0f / 44100.0f;
        break;
    case 5:
        prms.object->mAttenuation = 90.0f;
        prms.object->mTransitionWidth = 500.0f / 44100.0f;
        break;
    // Quality 3 lands here, as does a value outside 1 to 5.
    default:
        prms.object->mAttenuation = 60.0f;
        prms.object->mTransitionWidth = 1000.0f / 44100.0f;
        break;
    }
    return ioFile->DoEdit(Op::kOpCodeResample, prms.object);
}

OSStatus CBatchProcessor::DoProcessSimpleFunction(CAudioFile* ioFile, std::int32_t inOpCode)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    // For operations that need no more than a selection. The length is read at the time of the
    // call, so a step after resampling covers the new length and not the source's.
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEditParameters> prms(new CEditParameters());
    prms.object->mSelection = whole.object;
    return ioFile->DoEdit(inOpCode, prms.object);
}

OSStatus CBatchProcessor::DoProcessDCOffset(CAudioFile* ioFile)
{
    return DoProcessSimpleFunction(ioFile, Op::kOpCodeDCSuppression);
}

OSStatus CBatchProcessor::DoProcessDeclick(CAudioFile* ioFile)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    // Operation 33 reads its selector from the record: 0 declicks (2 would
    // make the test signal).
    std::int32_t selector = 0;
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEPrmsForTesting> prms(new CEPrmsForTesting());
    prms.object->mSelection = whole.object;
    // The record points at the local variable, so the operation has to be done with it when DoEdit
    // returns.
    prms.object->mOpData = &selector;
    return ioFile->DoEdit(Op::kOpCodeDevelopment, prms.object);
}

OSStatus CBatchProcessor::DoProcessNormalizeTo(CAudioFile* ioFile)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    // The setting is in decibels but the operation takes a linear amplitude, where 0 dB is 1.0.
    // The record holds only its address, so the variable must live until DoEdit returns.
    float level = CNumericalUtilities::dBToAmp(mSettings.normalizeTo);
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEditParameters> prms(new CEditParameters());
    prms.object->mSelection = whole.object;
    prms.object->mOpData = &level;
    return ioFile->DoEdit(Op::kOpCodeNormalize, prms.object);
}

OSStatus CBatchProcessor::DoProcessChangePitch(CAudioFile* ioFile, float inRatio)
{
    // A ratio of 1 changes nothing, and zero, negative or NaN ratios are passed over as well: the
    // negated test is true for NaN, where a plain comparison with zero would let it through. The
    // file is then left as it is, without an error.
    if (inRatio == 1.0f || !(inRatio > 0.0f))
        return kStatusNoErr;
    if (ioFile == nullptr)
        return kStatusNilPointer;
    StReleaser<CEfxPitchChanger> effect(new CEfxPitchChanger());
    if (const OSStatus status = effect.object->Initialize(); status != kStatusNoErr)
        return status;
    CEfxPitchChanger::PitchRatioMsg ratio;
    // The ratio is set after Initialize and before the edit; if either call fails, the file has
    // not been touched.
    ratio.ratio = inRatio;
    if (const OSStatus status = effect.object->DoCommand(kEfxPitchCmdSetRatio, &ratio); status != kStatusNoErr)
        return status;
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEPrmsProcessEffx> prms(new CEPrmsProcessEffx());
    prms.object->mSelection = whole.object;
    prms.object->mOpCode = Op::kOpCodeOfflineEffect;
    prms.object->mEffect = effect.object;
    return ioFile->DoEdit(Op::kOpCodeOfflineEffect, prms.object);
}

OSStatus CBatchProcessor::DoProcessFadeInOut(CAudioFile* ioFile)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    const std::uint64_t frames = ioFile->GetNumOfFrames();
    std::uint64_t fadeIn = 0;
    std::uint64_t fadeOut = 0;
    // The lengths come from the file as it is now, after resampling and pitch change, and together
    // they never exceed its frames.
    FadeFrames(mSettings.fadeIn, mSettings.fadeOut, ioFile->GetSamplingFreq(), frames, &fadeIn, &fadeOut);
    if (fadeIn == 0 && fadeOut == 0)
        return kStatusNoErr;
    const auto rate = static_cast<std::uint32_t>(std::lround(ioFile->GetSamplingFreq()));
    // The selection covers only the fade itself, so the edit leaves the rest of the file alone.
    // With no fade-in it is empty, and the block that would use it is skipped.
    StReleaser<CAudioSelection> selection(new CAudioSelection(kChannelBoth, 0, static_cast<std::uint32_t>(fadeIn)));
    StReleaser<CEfxInOutGain> effect(new CEfxInOutGain());
    if (const OSStatus status = effect.object->Initialize(rate, selection.object, 0.0f, 1.0f, 1.0f);
        status != kStatusNoErr)
        return status;
    StReleaser<CEPrmsProcessEffx> prms(new CEPrmsProcessEffx());
    prms.object->mSelection = selection.object;
    prms.object->mOpCode = Op::kOpCodeOfflineEffect;
    prms.object->mEffect = effect.object;
    if (fadeIn != 0) {
        CEfxInOutGain::SetEfxInOutFadeMsg length;
        length.length = static_cast<std::uint32_t>(fadeIn);
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve;
        curve.exponent = static_cast<float>(mSettings.fadeInExp);
        // Length and curve must both be accepted before the edit runs, so a refused command leaves
        // the samples unfaded instead of fading them with the wrong shape.
        OSStatus status = effect.object->DoCommand(kEfxInOutCmdSetFadeIn, &length);
        if (status == kStatusNoErr)
            status = effect.object->DoCommand(kEfxInOutCmdFadeInCurveByExp, &curve);
        if (status == kStatusNoErr)
            status = ioFile->DoEdit(Op::kOpCodeOfflineEffect, prms.object);
        if (status != kStatusNoErr)
            return status;
    }
    if (fadeOut != 0) {
        // The same effect object does both fades, so what it remembers from the start of the file
        // is cleared before it works on the end.
        effect.object->DoCommand(kAIOPCmdClearHistory, nullptr);
        // The last frames up to the end: 22050 of 88200 gives 66150 to 88200. FadeFrames keeps the
        // fade within the file, so the subtraction cannot wrap below zero.
        selection.object->SetAudioSelection(static_cast<std::uint32_t>(frames - fadeOut),
                                            static_cast<std::uint32_t>(frames), kChannelBoth, 0);
        CEfxInOutGain::ResetMsg reset;
        reset.selection = selection.object;
        // The gains now run the other way, from full level down to silence at the last frame.
        reset.head = 1.0f;
        reset.middle = 1.0f;
        reset.tail = 0.0f;
        CEfxInOutGain::SetEfxInOutFadeMsg length;
        length.length = static_cast<std::uint32_t>(fadeOut);
        CEfxInOutGain::SetEfxInOutFadeCurveByExpMsg curve;
        curve.exponent = static_cast<float>(mSettings.fadeOutExp);
        // The effect is moved to the new range first, then given its length and curve; the edit
        // runs only if all three succeed.
        OSStatus status = effect.object->DoCommand(kEfxInOutCmdReset, &reset);
        if (status == kStatusNoErr)
            status = effect.object->DoCommand(kEfxInOutCmdSetFadeOut, &length);
        if (status == kStatusNoErr)
            status = effect.object->DoCommand(kEfxInOutCmdFadeOutCurveByExp, &curve);
        if (status == kStatusNoErr)
            status = ioFile->DoEdit(Op::kOpCodeOfflineEffect, prms.object);
        if (status != kStatusNoErr)
            return status;
    }
    return kStatusNoErr;
}

OSStatus CBatchProcessor::DoProcessEffx(CAudioFile* ioFile)
{
    if (ioFile == nullptr)
        return kStatusNilPointer;
    auto* chain = dynamic_cast<CAudioIOProcessor*>(GetAudioSendsManager());
    // Covers both a processor without a sends manager and one whose manager is not a
    // CAudioIOProcessor. The chain is only borrowed here, so it has no releaser.
    if (chain == nullptr)
        return kStatusNilPointer;
    std::uint32_t rate = static_cast<std::uint32_t>(std::lround(ioFile->GetSamplingFreq()));
    // The chain is used again for each item, so both commands are sent for each file: the rate may
    // differ from the last one, and without clearing, the tail of an echo or reverb could sound at
    // the start of the next file. The rate is the work file's, already resampled.
    chain->DoCommand(kAIOPCmdSetSampleRate, &rate);
    chain->DoCommand(kAIOPCmdClearHistory, nullptr);
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, ioFile->GetNumOfFrames()));
    StReleaser<CEPrmsProcessEffx> prms(new CEPrmsProcessEffx());
    prms.object->mSelection = whole.object;
    prms.object->mOpCode = Op::kOpCodeProcessEffx;
    prms.object->mProcessor = chain;
    return ioFile->DoEdit(Op::kOpCodeProcessEffx, prms.object);
}

OSStatus CBatchProcessor::DoSaveResult(CAudioFile* inProcessed, CAudioFile* outFile)
{
    if (inProcessed == nullptr || outFile == nullptr)
        return kStatusNilPointer;
    StReleaser<CAudioSelection> whole(new CAudioSelection(kChannelBoth, 0, inProcessed->GetNumOfFrames()));
    StReleaser<CEPrmsExport> prms(new CEPrmsExport());
    prms.object->mSelection = whole.object;
    prms.object->mDestination = outFile;
    prms.object->mMixDown = 1;
    prms.object->mDirectWrite = 1;
    // Dither is added only here, where the 32-bit float work file is turned into the output's
    // depth, and not in the steps before.
    prms.object->mApplyDither = GetIsFuncOnByID(kBatchFuncDither) != 0 ? 1 : 0;
    prms.object->mKeepDither = 1;
    return inProcessed->DoEdit(Op::kOpCodeExport, prms.object);
}

OSStatus CBatchProcessor::WriteOutput(CAudioFile* inWork, const CAudioFilePrms& inPrms, const std::string& inPath)
{
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kStatusNilPointer;
    AtomicReplace replace(inPath);
    FileInfo info;
    info.fileType = inPrms.GetAudioFileType();
    info.fileCreator = kAudioFileCreator;
    // Begin comes first, as the temporary path it prepares is used for creating the file and for
    // opening it again.
    OSStatus status = replace.Begin(&info);
    FSRef made;
    if (status == kStatusNoErr)
        status = factory->GetNewAudioFileFSRef(replace.GetTempPath(), &inPrms, &made, nullptr);
    if (status == kStatusNoErr) {
        CAudioFile* out = nullptr;
        const FSRef temp{replace.GetTempPath()};
        status = factory->GetAudioFileFromFile(&out, &temp, 0, CAudioFile::kPropSyncWrite, 0, 1, 0, nullptr);
        // A success without a file object is made an error, so that DoSaveResult and the commit
        // are not reached as if all were well.
        if (status == kStatusNoErr && out == nullptr)
            status = kStatusNilPointer;
        if (status == kStatusNoErr)
            status = DoSaveResult(inWork, out);
        // Released before the commit, also after a failed export, so that the file is no longer
        // held open here when it is renamed.
        if (out != nullptr)
            out->Release(nullptr);
    }
    // Only a complete export reaches the destination name. Until then an older file of that name
    // is still in place.
    if (status == kStatusNoErr)
        status = replace.Commit();
    // Reached when the commit itself fails too, so no error path leaves the temporary file to be
    // taken for a result.
    if (status != kStatusNoErr)
        replace.Abandon();
    return status;
}

// ---- The run --------------------------------------------------------------------------------------

OSStatus CBatchProcessor::ProcessItem(std::int32_t inPosition, std::int32_t* ioReplaceAnswer)
{
    // Positions count from 1; DoProcess takes 0 to mean that the item is not in the list.
    CBatchProcessorItem* item = GetItemByID(inPosition);
    if (item == nullptr || item->GetAudioFile() == nullptr)
        return kStatusNilPointer;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kStatusNilPointer;
    CAudioFile* source = item->GetAudioFile();
    CAudioFilePrms outPrms;
    if (const OSStatus status = OutFile2AudioFilePrms(item, &outPrms, item->GetChannelCode()); status != kStatusNoErr)
        return status;

    // The work file: output channels, 32-bit float, at the source's rate.
    CAudioFilePrms workPrms(outPrms);
    // Copied from the output parameters for the channel count; type, depth and rate are then
    // replaced. Float samples let the steps go above full scale without clipping, so a later
    // normalize can still bring the level down.
    workPrms.SetFileType(kAudioFileTypeWAVE);
    workPrms.SetBitPerSample(32);
    workPrms.Set32BitsAreFloats(1);
    workPrms.SetSamplingFreq(source->GetSamplingFreq());
    // Declared before the first step that can fail, so that each return below releases the file
    // and, once its path is known, deletes it.
    WorkFile work;
    OSStatus status = factory->GetNewEmptyTempAudioFile(&work.file, &workPrms, 0);
    if (status != kStatusNoErr)
        return status;
    if (work.file == nullptr)
        return kStatusNilPointer;
    // Its own path, byte for byte: the temporary folder's name as text
    // differs from it when the home folder's name is not UTF-8.
    FSRef made;
    if (status = work.file->GetSpecifier(&made); status != kStatusNoErr)
        return status;
    work.path = made.path;

    const std::int32_t code = item->GetChannelCode();
    // Left and right become channel 0 and 1; any other code means both.
    const std::uint16_t channel = code == CBatchProcessorItem::kChannelLeft    ? 0
                                  : code == CBatchProcessorItem::kChannelRight ? 1
                                                                               : kChannelBoth;
    const CAudioSelection range(channel, item->GetAudioTrackItemStartFrame(), item->GetAudioTrackItemEndFrame());
    status = DoProcessPrepareFirstFile(source, work.file, &range);
    if (status == kStatusNoErr) {
        // Opened again, so that its edits start from what was written.
        work.file->Release(nullptr);
        // Cleared at once: if opening the file again fails, the destructor would otherwise release
        // the old object a second time.
        work.file = nullptr;
        const FSRef ref{work.path};
        status = factory->GetAudioFileFromFile(&work.file, &ref, 0, CAudioFileFactory::kPropertiesAll, 0, 1, 0,
                                               nullptr);
        if (status == kStatusNoErr && work.file == nullptr)
            status = kStatusNilPointer;
        // A WAVE header keeps whole hertz: the work file holds the source's
        // samples at the source's exact rate (22254.545 Hz stays that), so
        // that a kept rate is not resampled and a new one gets exact lengths.
        if (status == kStatusNoErr)
            status = work.file->SetSamplingFreq(source->GetSamplingFreq());
    }
    // The order matters. Resampling goes first, so that the other functions work at the output
    // rate. Fades follow the pitch change, and normalize follows the fades and the effects,
    // because each of these can move the peak it measures. The first failure skips all that
    // remain.
    if (status == kStatusNoErr)
        status = DoProcessResample(work.file, outPrms.GetSamplingFreq());
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncDCOffset) != 0)
        status = DoProcessDCOffset(work.file);
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncPitch) != 0)
        status = DoProcessChangePitch(work.file, mPitchRatio);
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncFades) != 0)
        status = DoProcessFadeInOut(work.file);
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncEffectChain) != 0)
        status = DoProcessEffx(work.file);
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncNormalize) != 0)
        status = DoProcessNormalizeTo(work.file);
    if (status == kStatusNoErr && GetIsFuncOnByID(kBatchFuncDeclick) != 0)
        status = DoProcessDeclick(work.file);
    // A failed item stops before the name check, so no one is asked about replacing a file that
    // will not be written.
    if (status != kStatusNoErr)
        return status;

    // The name is handed over as an object of its own, which the pointer deletes.
    std::unique_ptr<CXString> itemName(item->GetAudioTrackItemName());
    CXString name = itemName ? *itemName : CXString("Untitled");
    // The extension is added before the check for duplicates, which has to see the name as it will
    // be on disk.
    if (mAddFileExtension != 0) {
        const std::int32_t format = mSettings.out.fileFormat == BatchOutFilePrms::kKeep
                                        ? FormatOfType(source->GetAudioFileType())
                                        : mSettings.out.fileFormat;
        const CXString extension = ExtensionOf(format);
        CAudioFileFactory::AddExtension(&name, &extension);
    }
    status = DoCheckForDuplicateFiles(&name, ioReplaceAnswer);
    if (status != kStatusNoErr)
        return status;
    // Built only now, since the check may have changed the name. The work file is deleted after
    // the output has been written, when this method returns.
    const std::string path = CXFileUtilities::GetFullURLFromDirFSRefAndFileName(FSRef{GetDesFolder()}, name);
    return WriteOutput(work.file, outPrms, path);
}

OSStatus CBatchProcessor::DoProcess(std::uint8_t inAll)
{
    const std::string folder = GetDesFolder();
    std::error_code error;
    // The error code keeps a folder that cannot be examined from throwing; it is treated like one
    // that does not exist.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        CXAlert::DoError("ERROR: It is impossible to assign this folder for processed files. Please check if it "
                         "exists on disk.",
                         nullptr, kStatusBPNoDestination);
        return kStatusBPNoDestination;
    }
    // A folder that became read-only after it was chosen: said once, naming
    // the folder, before any item is worked on.
    if (!CXFileUtilities::VerifyDirRdWrPrivileges(FSRef{folder})) {
        const std::string message = "ERROR: The processed files cannot be written into the folder \"" + folder +
                                    "\". Please check that you are allowed to write into it.";
        CXAlert::DoError(message.c_str(), nullptr, kStatusPermissionErr);
        return kStatusPermissionErr;
    }
    std::vector<CBatchProcessorItem*> items;
    // A request for the selected items takes all of them when none is selected.
    const bool selectedOnly = inAll == 0 && IsThereASelectedItem(nullptr);
    for (CBatchProcessorItem* item : mItems)
        if (!selectedOnly || item->IsItemSelected()) {
            // The messages sent during the run could lead to an item being removed from the list.
            // The extra reference keeps it valid until the release after the loop.
            item->AddRef(nullptr);
            items.push_back(item);
        }
    // Shared by all items of this run and open again for the next run.
    std::int32_t answer = kBPReplaceAsk;
    OSStatus status = kStatusNoErr;
    // A run of several files shows a progress display of its own from the
    // start and looks for a stop before each file, however short its steps
    // are: a stop there keeps the files written and leaves no file half
    // done. (A step long enough to show its own progress can be stopped too;
    // its file is then left out whole.)
    const bool runProgress = items.size() > 1;
    const auto total = static_cast<std::int32_t>(items.size());
    // Left empty for a single item, whose steps then use the application's display directly.
    std::optional<StRunProgress> progress;
    if (runProgress)
        progress.emplace(*this, total);
    std::int32_t written = 0;
    for (std::size_t n = 0; n < items.size() && status == kStatusNoErr; ++n) {
        // Looked up afresh for each file, as the list may have changed since it was copied. An
        // item no longer in it is skipped and not counted as written.
        std::int32_t position = PositionOf(items[n]);
        if (position == 0)
            continue;
        std::string name;
        GetItemName(position, &name);
        if (progress && progress->steps != nullptr) {
            ProgressSetText(CXString("Batch Processor"), CXString("Processing \"" + name + "\" (" +
                                                                  std::to_string(n + 1) + " of " +
                                                                  std::to_string(total) + ")"));
            if (n == 0)
                ProgressStart(1);
            // Set before the file's steps begin, because their updates report this count instead
            // of their own.
            progress->steps->SetDone(static_cast<std::int32_t>(n));
            // A stop seen here leaves the loop before the file is started; the files already
            // written stay.
            if (status = ProgressUpdateNow(static_cast<std::int32_t>(n)); status != kStatusNoErr)
                break;
        }
        mProcessingState = 1;
        mItemUnderProcessing = position;
        Tell(kBPMsgProcessingItem, &position);
        std::string text = "Processing " + name;
        Tell(kBPMsgStatusText, &text);
        // Counts the files before this one: the third of four starts at 2 / 4 = 0.5.
        float done = static_cast<float>(n) / static_cast<float>(items.size());
        Tell(kBPMsgProgress, &done);
        status = ProcessItem(position, &answer);
        if (status == kStatusNoErr)
            ++written;
        // The user's own stop needs no alert. Any other failure is shown with the file's name, and
        // the loop condition then ends the run.
        if (status != kStatusNoErr && status != kStatusUserCanceled) {
            const std::string message = "The batch processing of \"" + name + "\" failed.";
            CXAlert::DoError(message.c_str(), nullptr, status);
        }
    }
    // Ended here and not at the end of the method, so that the display is back in its place before
    // the final messages go out.
    progress.reset();
    // Balances the references taken above, for all copied items, also those a stop or failure left
    // unprocessed.
    for (CBatchProcessorItem* item : items)
        item->Release(nullptr);
    mProcessingState = 0;
    mItemUnderProcessing = -1;
    float done = 1.0f;
    // The full bar is sent only after success; a stopped run leaves it where it was.
    if (status == kStatusNoErr)
        Tell(kBPMsgProgress, &done);
    std::string text = status == kStatusNoErr ? "Done" : status == kStatusUserCanceled ? "Stopped" : "Failed";
    // After a stop or failure the count of finished files is added, as in "Stopped: 2 of 5 files
    // processed".
    if (status != kStatusNoErr)
        text += ": " + std::to_string(written) + " of " + std::to_string(total) + " files processed";
    Tell(kBPMsgStatusText, &text);
    // Sent last, when the state is already back to idle, so that a listener reading it finds no
    // item in work.
    Tell(kBPMsgResynced, nullptr);
    return status;
}
