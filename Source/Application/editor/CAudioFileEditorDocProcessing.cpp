// The editor document's off-line processing: the effects by kind and ID with
// their sheet and preview, the cross-fade paste, silence insertion and rate
// conversion with their sheets. What happens to the sample lives in
// CEditorProcessing; this file makes the effects and the sheets.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppResources.h"
#include "AudioEngineStatus.h"
#include "CAEPreviewer.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileProcessor.h"
#include "CAudioLoop.h"
#include "CMarkerManager.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CBuiltInEffectTable.h"
#include "CEditParameters.h"
#include "CEditorProcessing.h"
#include "CEfxInOutGain.h"
#include "CEfxNormalizeTo.h"
#include "CEfxPitchChanger.h"
#include "CEfxRTFreqShifter.h"
#include "CEfxRTTimeStretcher.h"
#include "CEfxXFade.h"
#include "CEfxXFadeLoop.h"
#include "CAUPlugIn.h"
#include "CAUPlugInManager.h"
#include "CMixPreviewer.h"
#include "CVSTPlugIn.h"
#include "CVSTPlugInManager.h"
#include "CEfxXPaste.h"
#include "CUndoRedoManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioFileInfoDLG.h"
#include "CXBpmLoopDLG.h"
#include "CXBpmSheet.h"
#include "CX_XPasteDLG.h"
#include "CXInsertSilenceDLG.h"
#include "CXPeakRMSInfoDLG.h"
#include "CXResamplingDLG.h"
#include "CNumericalUtilities.h"
#include "CXAUPlugInEditorGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXEffectViewClasses.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxFadeOutGUI.h"
#include "CXEfxFadeOutInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxPitchChangerGUI.h"
#include "CXEfxRTFreqShifterGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxMixGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXEfxXFadeLoopGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXFadeLoopPreviewer.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXVSTPlugInEditorGUI.h"
#include "LException.h"
#include "LString.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

using Message = CEditorProcessing::ProcessEfxMsg;


// What the sheet shows for one effect: its panel, or the generic
// parameter view for the effects without one.
struct EffectPlan {
    CAudioEffect* effect = nullptr; // one reference
    std::string title;
    std::int32_t processorKind = CEPrmsProcessEffx::kEffxKindEffect;
    CXViewNibInfoID view{CXAUPlugInNoEditorGUI::kKind, CXAUPlugInNoEditorGUI::kViewID,
                         CXAUPlugInNoEditorGUI::kClassName, "Instrument"};
};

// The panel T of the editor's own operations.
template <class T> CXViewNibInfoID PanelOf(const char* inFile = "AudioEditor")
{
    return {T::kKind, T::kViewID, T::kClassName, inFile};
}

OSStatus MakeInOutGain(const CAudioSelection& inSelection, std::uint32_t inRate, float inHead, float inMiddle,
                       float inTail, CEfxInOutGain** outEffect)
{
    auto* gain = new CEfxInOutGain();
    const OSStatus status = gain->Initialize(inRate, &inSelection, inHead, inMiddle, inTail);
    if (status != kStatusNoErr) {
        gain->Release(nullptr);
        return status;
    }
    *outEffect = gain;
    return kStatusNoErr;
}

// The program's own effect of inID for the selection.
OSStatus MakeBuiltInPlan(std::int32_t inID, CAudioSample& inSample, const CAudioSelection& inSelection,
                         EffectPlan& outPlan)
{
    const auto rate = static_cast<std::uint32_t>(inSample.GetSamplingFreq());
    const std::uint32_t length = inSelection.GetSelectionLength();
    if ((inID >= 6 && inID <= 20 && inID != 10)) {
        static const char* const kTitles[] = {"Digital Filter", "Graphic EQ", "Reverb", "Chorus", "",
                                              "Digital Filter", "Digital Filter", "Digital Filter",
                                              "Digital Filter", "Digital Filter", "Stereoizer", "Delay",
                                              "Delay", "Delay", "Reverb"};
        outPlan.title = kTitles[inID - 6];
        // Each of these effects has a panel of its own, as in its insert window.
        CXEffectViewClasses::BuiltInPanel(inID, &outPlan.view);
        return CBuiltInEffectTable::Create(inID, rate, &outPlan.effect);
    }
    CEfxInOutGain* gain = nullptr;
    switch (inID) {
    case 22: { // Change Gain: one gain in dB over the selection.
        LException::ThrowIfError(MakeInOutGain(inSelection, rate, 1.0f, 1.0f, 1.0f, &gain));
        outPlan.title = "Change Gain";
        outPlan.view = PanelOf<CXEfxInOutGainGUI>();
        break;
    }
    case 23:
        LException::ThrowIfError(MakeInOutGain(inSelection, rate, 0.0f, 1.0f, 0.0f, &gain));
        outPlan.title = "Fade In&Out";
        outPlan.view = PanelOf<CXEfxFadeInOutGUI>();
        break;
    case 26:
    case 27: {
        const bool in = inID == 26;
        LException::ThrowIfError(MakeInOutGain(inSelection, rate, in ? 0.0f : 1.0f, 1.0f, in ? 1.0f : 0.0f, &gain));
        CEfxInOutGain::SetEfxInOutFadeMsg fade{2, length};
        gain->DoCommand(in ? kEfxInOutCmdSetFadeIn : kEfxInOutCmdSetFadeOut, &fade);
        outPlan.title = in ? "Fade In" : "Fade Out";
        outPlan.view = in ? PanelOf<CXEfxFadeInGUI>() : PanelOf<CXEfxFadeOutGUI>();
        break;
    }
    case 30:
        LException::ThrowIfError(MakeInOutGain(inSelection, rate, 1.0f, 0.0f, 1.0f, &gain));
        outPlan.title = "Silence with Fades";
        outPlan.view = PanelOf<CXEfxFadeOutInGUI>();
        break;
    case 31: {
        auto* pitch = new CEfxPitchChanger();
        outPlan.effect = pitch;
        outPlan.title = "Pitch Change";
        outPlan.view = PanelOf<CXEfxPitchChangerGUI>();
        return pitch->Initialize();
    }
    case 32: {
        auto* stretch = new CEfxRTTimeStretcher();
        outPlan.effect = stretch;
        outPlan.title = "Time Stretching";
        outPlan.view = PanelOf<CXEfxRTTimeStretcherGUI>();
        outPlan.processorKind = CEPrmsProcessEffx::kEffxKindTimeStretch;
        return stretch->Initialize(length, rate, inSample.GetBPMTempo());
    }
    case 33: {
        auto* shift = new CEfxRTFreqShifter();
        outPlan.effect = shift;
        outPlan.title = "Frequency Shifting";
        outPlan.view = PanelOf<CXEfxRTFreqShifterGUI>();
        return shift->Initialize(rate);
    }
    case 29:
        return kStatusUnsupported;
    default:
        // Unknown IDs; the effects with a second source or a record of
        // their own are made by their preparations.
        return kErrNilPointer;
    }
    outPlan.effect = gain;
    return kStatusNoErr;
}

constexpr std::int16_t kEditQuestionStrings = 12017;

// Pitch change, time stretching and frequency shifting work on both channels
// of a stereo file: a one-channel selection is widened once the user agrees
// (-128 otherwise).
OSStatus ConfirmToEditOnBothChannels(CAudioFileEditorDoc& inDocument, CAudioSample& inSample,
                                     CAudioSelection& ioSelection)
{
    if (inSample.GetNumOfChannels() < 2 || ioSelection.GetChannel() == kChannelBoth)
        return kStatusNoErr;
    if (CAppError::DoWarningConfirmByID(kEditQuestionStrings, 2, kStatusGeneralFailure, kAlertDefaultPText,
                                        kAlertDefaultPText, nullptr) != kAlertStdAlertOKButton)
        return kStatusUserCanceled;
    ioSelection.SetChannel(kChannelBoth);
    const OSStatus selected = inDocument.SendSelection(&ioSelection, 0);
    return selected == kStatusNothingChanged ? kStatusNoErr : selected;
}

// Sets the document's selection; the same selection again changes nothing,
// which is no failure.
void Select(CAudioFileEditorDoc& inDocument, CAudioSelection& inSelection)
{
    const OSStatus selected = inDocument.SendSelection(&inSelection, 0);
    if (selected != kStatusNoErr && selected != kStatusNothingChanged)
        LException::Throw(selected);
}

QWidget* SheetParent(const CAudioFileEditorDoc& inDocument)
{
    return inDocument.GetEditorWindow();
}


// The cross-fade loop and repeat: the effect over the play range, the same
// disk file opened a second time for the audio one loop length earlier, the
// selection set to the play range, and the loop's previewer. IDs 24 and 25.
struct XFadeLoopPreparation {
    CEfxXFadeLoop* effect = nullptr;      // one reference each
    CXFadeLoopPreviewer* previewer = nullptr;
    CEPrmsFaderEffx* prms = nullptr;
};

OSStatus PrepareXFadeLoop(CAudioFileEditorDoc& inDocument, CAudioSample& inSample, XFadeLoopPreparation& outPrepared)
{
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    inSample.CTransportUser::GetCycle(&start, &end);
    if (end < start)
        return kStatusBadArgument;
    const std::uint32_t length = end - start;
    outPrepared.effect = new CEfxXFadeLoop();
    LException::ThrowIfError(
        outPrepared.effect->Initialize(static_cast<std::uint32_t>(inSample.GetSamplingFreq()), start, end));
    StReleaser<CAudioFile> loopFile;
    // The file's own path, byte for byte (its name as text differs from it
    // when it is not UTF-8).
    FSRef file;
    LException::ThrowIfError(LException::ThrowIfNil(inSample.GetAudioFile())->GetSpecifier(&file));
    LException::ThrowIfError(CAudioFile::CreateAudioFile(&loopFile.object, &file, 0, 7, 0, nullptr));
    LException::ThrowIfNil(loopFile.object);
    loopFile.object->SetCycle(start >= length ? start - length : 0, start);
    CAudioSelection range(kChannelBoth, start, end);
    Select(inDocument, range);
    outPrepared.previewer = new CXFadeLoopPreviewer();
    LException::ThrowIfError(outPrepared.previewer->Initialize(&inSample, loopFile.object, outPrepared.effect));
    LException::ThrowIfError(outPrepared.previewer->DoCommand(kPreviewerCmdActivate, nullptr));
    outPrepared.prms = new CEPrmsFaderEffx();
    return kStatusNoErr;
}

// What a preparation makes beside the effect: the processing record and the
// previewer, one reference each (null: the plain ones).
struct Prepared {
    StReleaser<CEPrmsProcessEffx> prms;
    StReleaser<CAEPreviewer> previewer;
};

// The mix (ID 28) and the cross-replace (ID 34) of the clipboard into the
// file: the range by mode (0 the selection, 1 from the play position, 2 from
// the edit position, for the clipboard's length, cut at the file's end), on
// both channels once the user agrees, the clipboard read beside it from its
// first frame for at most the range's length.
OSStatus PrepareMixOrXReplace(CAudioFileEditorDoc& inDocument, CAudioSample& inSample, std::int32_t inID,
                              std::int32_t inMode, EffectPlan& outPlan, Prepared& outPrepared)
{
    CAudioFileClipboard* clipboard = LException::ThrowIfNil(CAudioFileClipboard::GetAudioFileClipboard());
    CAudioFile* source = LException::ThrowIfNil(clipboard->GetClipboardAudioFile());
    const std::uint64_t clipLength = clipboard->GetClipboardLength();
    if (clipLength == 0)
        LException::Throw(kErrNilPointer);
    StReleaser<CAudioSelection> selection{LException::ThrowIfNil(inSample.GetAudioSelectionToEdit())};
    const std::uint64_t frames = inSample.GetNumOfFrames();
    std::uint64_t start = selection.object->GetStart();
    std::uint64_t end = selection.object->GetEnd();
    switch (inMode) {
    case 0:
        break;
    case 1:
        start = inSample.GetCurrentRelativePosition();
        end = start + clipLength;
        break;
    case 2:
        start = inSample.GetEditPosition();
        end = start + clipLength;
        break;
    default:
        DoErrorDebug(inID == 28 ? " ERROR: unknown inFuncCodeinto PreparePrmsProcessEfxMix"
                                : " ERROR: unknown inFuncCodeinto PreparePrmsProcessEfxXReplace",
                     kStatusGeneralFailure);
        break;
    }
    end = std::min(end, frames);
    start = std::min(start, end);
    CAudioSelection range(selection.object->GetChannel(), static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(end));
    if (inSample.GetNumOfChannels() < 2)
        range.SetChannel(kChannelBoth);
    LException::ThrowIfError(ConfirmToEditOnBothChannels(inDocument, inSample, range));
    range.SetChannel(kChannelBoth);
    Select(inDocument, range);
    std::uint32_t at = range.GetStart();
    inSample.DoCommand(kTransportCmdGoTo, &at);

    const auto sourceLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(range.GetSelectionLength(), clipLength));
    source->SetCycle(0, sourceLength);
    source->PreLoadASync(0, 0);
    const auto rate = static_cast<std::uint32_t>(inSample.GetSamplingFreq());
    CEfxMix* effect = nullptr;
    if (inID == 28) {
        effect = new CEfxMix();
        outPlan.effect = effect;
        CAudioSelection second(range.GetChannel(), range.GetStart(), range.GetStart() + sourceLength);
        LException::ThrowIfError(effect->Initialize(rate, &range, &second));
        outPlan.title = "Mix";
        outPlan.view = PanelOf<CXEfxMixGUI>();
    } else {
        auto* replace = new CEfxXReplace();
        effect = replace;
        outPlan.effect = effect;
        LException::ThrowIfError(replace->Initialize(rate, &range, nullptr));
        outPlan.title = "Replace With X-Fade";
        // Its cross-fades start at 0, as its sheet shows them.
        outPlan.view = PanelOf<CXEfxXFadeGUI>();
    }
    outPlan.processorKind = CEPrmsProcessEffx::kEffxKindMultiFile;
    auto* previewer = new CMixPreviewer();
    outPrepared.previewer.object = previewer;
    LException::ThrowIfError(previewer->Initialize(&inSample, source, effect));
    LException::ThrowIfError(previewer->DoCommand(kPreviewerCmdActivate, nullptr));
    auto* prms = new CEPrmsMultiAudioFileEffx();
    outPrepared.prms.object = prms;
    prms->AddAudioFile(source);
    return kStatusNoErr;
}

// Normalise to a level (ID 35) from the level statistics the document
// measured; the panel shows them and sets the level and the peak marker.
void MakeNormalizeTo(CAudioSample& inSample, const CEfxNormalizeTo::NormalizeToPrms* inPeak, EffectPlan& outPlan)
{
    LException::ThrowIfNil(inPeak);
    auto* normalize = new CEfxNormalizeTo();
    outPlan.effect = normalize;
    const auto rate = static_cast<std::uint32_t>(inSample.GetSamplingFreq());
    normalize->DoCommand(kAIOPCmdSetSampleRate, const_cast<std::uint32_t*>(&rate));
    LException::ThrowIfError(normalize->Initialize(inSample.GetNumOfChannels(), inPeak));
    outPlan.title = "Change Gain";
    outPlan.view = PanelOf<CXEfxNormalizeToGUI>();
}

// One channel copied onto the other (ID 36): the effect reads the source
// channel from its own selection, the edit runs on both channels.
void MakeCopyChannel(CAudioSample& inSample, const CAudioSelection& inSelection, const std::int32_t* inSource,
                     EffectPlan& outPlan, Prepared& outPrepared)
{
    LException::ThrowIfNil(inSource);
    if (*inSource != 0 && *inSource != 1)
        LException::Throw(kStatusBadArgument);
    auto* copy = new CEfxXCopyChannel();
    outPlan.effect = copy;
    CAudioSelection from(static_cast<std::uint16_t>(*inSource), inSelection.GetStart(), inSelection.GetEnd());
    LException::ThrowIfError(copy->Initialize(static_cast<std::uint32_t>(inSample.GetSamplingFreq()), &from, nullptr));
    outPlan.title = "Copy Channel";
    outPlan.view = PanelOf<CXEfxXFadeGUI>(); // cross-fades of 0, as the sheet shows them
    auto* prms = new CEPrmsCopyOnOtherCh();
    prms->mSourceChannel = *inSource;
    outPrepared.prms.object = prms;
}

// A plug-in of the VST (kind 1) or LV2 (kind 2) effect menus by its 1-based
// index, loaded for the file's rate and on the timer while its sheet lives.
void MakePlugIn(std::int32_t inKind, std::int32_t inIndex, CAudioSample& inSample, EffectPlan& outPlan)
{
    const float rate = inSample.GetSamplingFreq();
    if (inIndex < 1)
        LException::Throw(kErrNilPointer);
    const auto index = static_cast<std::uint32_t>(inIndex);
    if (inKind == 1) {
        CVSTPlugInManager* manager = LException::ThrowIfNil(CVSTPlugInManager::GetVSTPlugInManager());
        outPlan.effect = manager->CreateVSTPlugInInstance(CVSTPlugInManager::kEffectKind, index, rate);
        outPlan.title = "Process VST PlugIn";
    } else {
        CAUPlugInManager* manager = LException::ThrowIfNil(CAUPlugInManager::GetAUPlugInManager());
        outPlan.effect = manager->CreateAUPlugInInstance(0, index, rate);
        outPlan.title = "Process AU PlugIn";
    }
    LException::ThrowIfNil(outPlan.effect);
    // A plug-in with its own editor shows it where editors can be shown.
    if (outPlan.effect->HasCustomEditor() && CXPlugInEditorGUI::EditorsAvailable())
        outPlan.view = inKind == 1 ? PanelOf<CXVSTPlugInEditorGUI>("Instrument")
                                   : PanelOf<CXAUPlugInEditorGUI>("Instrument");
}

} // namespace

// ---- Off-line effects ---------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoProcessEfx(std::int32_t inKind, std::int32_t inID, void* inParam)
{
    if (mSample == nullptr)
        return kStatusMissingObject;
    EffectPlan plan;
    StReleaser<CAudioEffect> effect;
    try {
        StReleaser<CAudioSelection> selection{LException::ThrowIfNil(mSample->GetAudioSelectionToEdit())};
        if (mSample->GetNumOfChannels() < 2)
            selection.object->SetChannel(kChannelBoth);
        Prepared prepared;
        if (inKind == 1 || inKind == 2) {
            MakePlugIn(inKind, inID, *mSample, plan);
            effect.object = plan.effect;
        } else if (inKind != 0) {
            DoErrorDebug("Unknown inEfxType into CAudioFileEditorDoc::DoProcessOffLineEfxPlug", kStatusGeneralFailure);
            LException::Throw(kErrNilPointer);
        } else if (inID == 24 || inID == 25) {
            // The cross-fade loop takes the loop as its range when there is one.
            if (inID == 24 && mSample->IsAudioLoopOn() && mSample->IsThereAudioSelection()) {
                CAudioLoop loop;
                mSample->GetAudioLoop(&loop);
                CAudioSelection onLoop(kChannelBoth, loop.GetLoopStart(), loop.GetLoopEnd());
                SelectionCmdParams select{&onLoop, 1};
                mSample->DoCommand(kPlayerCmdSetSelection, &select);
            }
            XFadeLoopPreparation loopPrepared;
            const OSStatus status = PrepareXFadeLoop(*this, *mSample, loopPrepared);
            effect.object = loopPrepared.effect;
            prepared.previewer.object = loopPrepared.previewer;
            prepared.prms.object = loopPrepared.prms;
            LException::ThrowIfError(status);
            plan.title = inID == 24 ? "X-Fade Loop" : "Repeat";
            plan.processorKind = CEPrmsProcessEffx::kEffxKindXFadeLoop;
            plan.view = inID == 24 ? PanelOf<CXEfxXFadeLoopGUI>() : PanelOf<CXEfxXRepeatGUI>();
        } else if (inID == 28 || inID == 34) {
            // Without a mode the mix works on the selection; the
            // cross-replace needs one.
            if (inID == 34 && inParam == nullptr)
                LException::Throw(kErrNilPointer);
            const std::int32_t mode = inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0;
            const OSStatus status = PrepareMixOrXReplace(*this, *mSample, inID, mode, plan, prepared);
            effect.object = plan.effect;
            LException::ThrowIfError(status);
        } else if (inID == 35) {
            MakeNormalizeTo(*mSample, static_cast<const CEfxNormalizeTo::NormalizeToPrms*>(inParam), plan);
            effect.object = plan.effect;
        } else if (inID == 36) {
            MakeCopyChannel(*mSample, *selection.object, static_cast<const std::int32_t*>(inParam), plan, prepared);
            effect.object = plan.effect;
        } else {
            if (inID >= 31 && inID <= 33)
                if (const OSStatus agreed = ConfirmToEditOnBothChannels(*this, *mSample, *selection.object);
                    agreed != kStatusNoErr)
                    return agreed;
            const OSStatus made = MakeBuiltInPlan(inID, *mSample, *selection.object, plan);
            effect.object = plan.effect;
            LException::ThrowIfError(made);
        }
        LException::ThrowIfNil(effect.object);
        if (inKind == 0 && effect.object->UseDefaultBankFile())
            effect.object->DoLoadDefaultBank();

        CEditorProcessing processing(mSample, GetUndoRedoManager());
        Message message;
        StReleaser<CAEPreviewer> previewer;
        LException::ThrowIfError(processing.PrepareEffect(effect.object, inKind, inID, plan.title,
                                                          plan.processorKind, prepared.prms.object,
                                                          prepared.previewer.object, &message, &previewer.object));
        return CXOffLineEfxPlugDLG::ExecuteDialog(SheetParent(*this), this, plan.view, effect.object,
                                                  previewer.object, effect.object->GetIfFeatureNeeded(1),
                                                  effect.object->GetIfFeatureNeeded(2), message);
    } catch (const LException& e) {
        DoErrorByCode(e.GetErrorCode(), 0);
        return e.GetErrorCode();
    }
}

OSStatus CAudioFileEditorDoc::DoProcessEfx(void* inMessage)
{
    if (mSample == nullptr || inMessage == nullptr)
        return kErrNilPointer;
    auto* message = static_cast<Message*>(inMessage);
    if (message->prms == nullptr)
        return kErrNilPointer;
    // The real-time shifters run in blocks of the device's period.
    if (message->kind == 0 && (message->effectID == 32 || message->effectID == 33))
        message->prms->mBufferLength = CAudioDriverRouter::sGetAudioDriverBufferOutputSize();
    // The cross-fade loop's record takes the length and count the panel set.
    if (auto* fader = dynamic_cast<CEPrmsFaderEffx*>(message->prms); fader != nullptr)
        if (auto* loop = dynamic_cast<CEfxXFadeLoop*>(message->prms->mEffect); loop != nullptr) {
            fader->mXFadeLength = loop->GetXFadeLength();
            fader->mNumOfCycles = loop->GetNumOfCycles();
        }
    // The normalise-to's peak marker joins the effect's step (the sample
    // records nothing of its own meanwhile).
    std::function<void()> after;
    if (message->kind == 0 && message->effectID == 35)
        if (auto* normalize = dynamic_cast<CEfxNormalizeTo*>(message->prms->mEffect); normalize != nullptr)
            after = [this, normalize] {
                CEfxNormalizeTo::NormalizeToPrms peak;
                if (normalize->GetNormalizeToPrms(&peak) == kStatusNoErr && peak.optionFlag != 0)
                    AddPeakMarker(peak.peakPosition);
            };
    CEditorProcessing processing(mSample, GetUndoRedoManager());
    processing.SetAlertHook([](OSStatus inCode) { DoErrorByCode(inCode, 0); });
    return processing.ConfirmEffect(message, after);
}

void CAudioFileEditorDoc::AddPeakMarker(std::uint32_t inFrame)
{
    if (mSample == nullptr)
        return;
    // "Peak - 0", "Peak - 1", ...
    std::string name = AppResources::GetIndString(6133, 13);
    if (name.empty())
        name = "Peak";
    name += " - " + std::to_string(mPeakMarkerCounter++);
    unsigned char pascal[256] = {0};
    pascal[0] = static_cast<unsigned char>(std::min<std::size_t>(name.size(), 255));
    std::copy_n(name.data(), pascal[0], pascal + 1);
    MarkerPositionParams marker;
    marker.position = inFrame;
    marker.name = pascal;
    mSample->DoCommand(kCmdAddGenericMarker, &marker);
}

OSStatus CAudioFileEditorDoc::DoCancelProcessEfx(void* inMessage)
{
    if (mSample == nullptr || inMessage == nullptr)
        return kErrNilPointer;
    CEditorProcessing processing(mSample, GetUndoRedoManager());
    return processing.CancelEffect(static_cast<Message*>(inMessage));
}

// ---- Cross-fade paste ---------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoXPaste(std::uint32_t inFrame)
{
    if (mSample == nullptr)
        return kStatusMissingObject;
    if (!mSample->IsEditable())
        return kStatusSampleNotEditable;
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    if (clipboard == nullptr || clipboard->IsClipboardEmpty())
        return kStatusNoErr;
    const std::uint32_t frames = mSample->GetNumOfFrames();
    if (inFrame > frames)
        return kStatusBadArgument;
    if (!CheckClipboardRate())
        return kStatusNoErr;
    try {
        CAudioFile* pasted = LException::ThrowIfNil(clipboard->GetClipboardAudioFile());
        const std::uint32_t length = clipboard->GetClipboardLength();
        if (length == 0)
            LException::Throw(kErrNilPointer);
        pasted->SetCycle(0, length);
        pasted->PreLoadASync(0, 0);
        // The pasted range is the effect's; the file's selection collapses
        // to the insertion frame.
        CAudioSelection range(kChannelBoth, inFrame, inFrame + length);
        StReleaser<CAudioSelection> at{new CAudioSelection(kChannelBoth, inFrame, inFrame)};
        Select(*this, *at.object);
        StReleaser<CEfxXPaste> effect{new CEfxXPaste()};
        LException::ThrowIfError(effect.object->Initialize(static_cast<std::uint32_t>(mSample->GetSamplingFreq()),
                                                           &range, frames - inFrame, inFrame));
        StReleaser<CEPrmsMultiAudioFileEffx> prms{new CEPrmsMultiAudioFileEffx()};
        prms.object->AddAudioFile(pasted);
        prms.object->mOpCode = CAudioFileProcessor::kOpCodeXPaste;
        prms.object->mEffxKind = CEPrmsProcessEffx::kEffxKindEffect;
        prms.object->mEffect = effect.object;
        prms.object->mSelection = at.object;
        Message message;
        message.kind = 1;
        message.effectID = 29;
        message.title = "Insert with XFade";
        message.savedLoopMode = 0;
        message.cycleWasOn = mSample->IsCycleON() ? 1 : 0;
        prms.object->AddRef(nullptr);
        message.prms = prms.object;
        at.object->AddRef(nullptr);
        message.selection = at.object;
        const OSStatus shown = CX_XPasteDLG::ExecuteDialog(SheetParent(*this), this, &message);
        LException::ThrowIfError(shown);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("CAudioFileEditorDoc::DoXPaste() FAILED", e.GetErrorCode());
        DoErrorByCode(e.GetErrorCode(), 0);
        return e.GetErrorCode();
    }
}

// ---- Tempo -------------------------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoDetectBPM(std::uint32_t inFirst, std::uint32_t inEnd)
{
    if (inEnd <= inFirst)
        return kStatusBadArgument;
    if (mSample == nullptr)
        return kStatusNoErr;
    // The tempo of the range from the beats the user counts in it.
    const auto rate = static_cast<std::uint32_t>(std::max(mSample->GetSamplingFreq(), 0.0f));
    CXBpmSheet::ExecuteDialog(SheetParent(*this), this, rate, inEnd - inFirst);
    return kStatusNoErr;
}

OSStatus CAudioFileEditorDoc::DoBpmLoopSheet()
{
    if (mSample == nullptr)
        return kErrNilPointer;
    const auto rate = static_cast<std::uint32_t>(std::max(mSample->GetSamplingFreq(), 0.0f));
    return CXBpmLoopDLG::ExecuteDialog(SheetParent(*this), this, rate, mSample->GetBPMTempo());
}

OSStatus CAudioFileEditorDoc::DoPeakInfo()
{
    if (mSample == nullptr)
        return kErrNilPointer;
    StReleaser<CAudioSelection> range{mSample->GetAudioSelectionToEdit()};
    if (range.object == nullptr)
        return kErrNilPointer;
    CAudioFile::PeakStatistics statistics;
    const OSStatus status = mSample->GetAudioFilePeakStatistic(range.object, &statistics);
    if (status != kStatusNoErr) {
        if (!DoErrorByCode(status, 0))
            DoErrorByID(kEditQuestionStrings, 3, status);
        return status;
    }
    const double ms = CNumericalUtilities::FramesToMSec(statistics.peakPosition, mSample->GetSamplingFreq());
    CXPeakRMSInfoDLG::Values values;
    values.peakPosition = statistics.peakPosition;
    // To the nearest millisecond, as the rulers and the position fields show it.
    values.peakTime = ms > 0.0 && ms < 4294967295.5 ? static_cast<std::uint32_t>(std::llround(ms)) : 0;
    values.peakValue = statistics.peakValue;
    values.rms = statistics.rms;
    values.clipped = statistics.clipCount;
    values.clipRatio = statistics.clipRatio;
    return CXPeakRMSInfoDLG::ExecuteDialog(SheetParent(*this), this, values);
}

OSStatus CAudioFileEditorDoc::DoFileInfo()
{
    if (mSample == nullptr || GetEditorWindow() == nullptr)
        return kStatusNoErr;
    return CXAudioFileInfoDLG::ExecuteDialog(SheetParent(*this), this, mSample);
}

// ---- Silence and rate ------------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::DoInsertSilence(std::uint32_t inFrame)
{
    if (mSample == nullptr)
        return kErrNilPointer;
    if (!mSample->IsEditable())
        return kStatusSampleNotEditable;
    // The rate as it is: cut to whole hertz, a time typed at 22254.545 Hz
    // would come short by about a frame for every two seconds.
    const double rate = std::max(static_cast<double>(mSample->GetSamplingFreq()), 0.0);
    return CXInsertSilenceDLG::ExecuteDialog(SheetParent(*this), this, rate, inFrame);
}

OSStatus CAudioFileEditorDoc::DoInsertSilence(std::uint32_t inFrame, std::uint32_t inLength)
{
    // A file longer than its 32-bit frame count holds is refused, not wrapped.
    if (mSample != nullptr && static_cast<std::uint64_t>(mSample->GetNumOfFrames()) + inLength > UINT32_MAX) {
        DoError(LStr255("The silence would make the file longer than it can be."), kStatusBadArgument);
        return kStatusBadArgument;
    }
    CEditorProcessing processing(mSample, GetUndoRedoManager());
    processing.SetAlertHook([](OSStatus inCode) { DoErrorByCode(inCode, 0); });
    return processing.InsertSilence(inFrame, inLength);
}

OSStatus CAudioFileEditorDoc::DoResample()
{
    if (mSample == nullptr)
        return kErrNilPointer;
    if (!mSample->IsEditable())
        return kStatusSampleNotEditable;
    return CXResamplingDLG::ExecuteDialog(SheetParent(*this), this, "CXResamplingDLG");
}

OSStatus CAudioFileEditorDoc::DoResample(std::uint32_t inRate, std::int32_t inQuality)
{
    if (mSample != nullptr && inRate != 0 && static_cast<float>(inRate) == mSample->GetSamplingFreq())
        return kStatusNoErr;
    CEditorProcessing processing(mSample, GetUndoRedoManager());
    processing.SetAlertHook([](OSStatus inCode) { DoErrorByCode(inCode, 0); });
    const OSStatus status = processing.Resample(inRate, inQuality);
    if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr && inRate != 0)
        window->DoUpdateAudioFileInfo();
    return status;
}
