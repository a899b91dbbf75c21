/*
 * Runs edits on one sample as single undo steps: inserting silence, resampling and applying an
 * off-line effect. The edits all pass through EditWithUndo, which prepares the step, sends the
 * edit command and keeps or discards the step by the result. An effect takes two calls:
 * PrepareEffect pauses playback, sets loop and cycle for previewing and fills a message, then
 * ConfirmEffect or CancelEffect uses that message to put both back. The message must therefore
 * survive from the first call to the second, and it holds counted references to its parameters and
 * selection.
 */
#include "CEditorProcessing.h"

#include <algorithm>
#include <vector>

#include "CAEPreviewer.h"
#include "CAppError.h"
#include "CAudioEffect.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePrms.h"
#include "CAudioFileProcessor.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CPhysicalFile.h"
#include "CUndoRedoManager.h"
#include "LException.h"
#include "ResamplingQuality.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

// Frames per channel in one write. InsertSilence allocates one buffer of this size for each
// channel, so its memory use doesn't grow with the length asked for.
constexpr std::uint32_t kSilenceBlock = 12288;
constexpr std::int16_t kNoLoopMode = 3;

} // namespace

// ---- The message ------------------------------------------------------------------------------------------------

CEditorProcessing::ProcessEfxMsg::ProcessEfxMsg(const ProcessEfxMsg& inOther)
{
    *this = inOther;
}

// Both new references are taken before the old ones are dropped. Two messages may share a record,
// and releasing first could destroy the object about to be stored.
CEditorProcessing::ProcessEfxMsg& CEditorProcessing::ProcessEfxMsg::operator=(const ProcessEfxMsg& inOther)
{
    if (this == &inOther)
        return *this;
    if (inOther.prms != nullptr)
        inOther.prms->AddRef(nullptr);
    if (inOther.selection != nullptr)
        inOther.selection->AddRef(nullptr);
    if (prms != nullptr)
        prms->Release(nullptr);
    if (selection != nullptr)
        selection->Release(nullptr);
    kind = inOther.kind;
    effectID = inOther.effectID;
    title = inOther.title;
    loopSwitchedOff = inOther.loopSwitchedOff;
    savedLoopMode = inOther.savedLoopMode;
    cycleWasOn = inOther.cycleWasOn;
    prms = inOther.prms;
    selection = inOther.selection;
    return *this;
}

CEditorProcessing::ProcessEfxMsg::~ProcessEfxMsg()
{
    if (prms != nullptr)
        prms->Release(nullptr);
    if (selection != nullptr)
        selection->Release(nullptr);
}

// ---- Shared ----------------------------------------------------------------------------------------------------------

CEditorProcessing::CEditorProcessing(CAudioSample* inSample, CUndoRedoManager* inUndo)
    : mSample(inSample), mUndo(inUndo)
{
}

// Passes the status through unchanged, so it can wrap a return value. A cancel by the user is
// returned like any other status but raises no alert.
OSStatus CEditorProcessing::Alerted(OSStatus inStatus)
{
    if (inStatus != kStatusNoErr && inStatus != kStatusUserCanceled && mAlert)
        mAlert(inStatus);
    return inStatus;
}

// The undo action is prepared before the sample changes, and a failure there ends the call with
// the sample untouched. Without an undo manager the edit still runs but leaves no step. inAfter
// runs only after a successful edit, and before this method returns.
OSStatus CEditorProcessing::EditWithUndo(const std::string& inUndoName, std::int32_t inOpCode,
                                         CEditParameters* inPrms, const std::function<void()>& inAfter)
{
    if (mSample == nullptr)
        return kStatusNilPointer;
    CUndoRedoAction* action = nullptr;
    if (mUndo != nullptr) {
        const OSStatus prepared = mUndo->PrepareUndo(&action, CXString(inUndoName));
        if (prepared != kStatusNoErr)
            return prepared;
    }
    CAudioSample::EditCmdStruct command{inOpCode, inPrms};
    OSStatus status = kStatusNoErr;
    try {
        status = mSample->DoCommand(kSampleCmdEdit, &command);
        if (status == kStatusNoErr && inAfter) {
            // Belongs to this step: the sample records no steps of its own.
            struct Quiet {
                CAudioSample* sample;
                // Tied to scope, so that recording is switched on again even if inAfter throws.
                explicit Quiet(CAudioSample* inSample) : sample(inSample) { sample->DisableUndoRedo(); }
                ~Quiet() { sample->EnableUndoRedo(); }
                Quiet(const Quiet&) = delete;
                Quiet& operator=(const Quiet&) = delete;
            } quiet(mSample);
            inAfter();
        }
    } catch (const LException& e) {
        status = e.GetErrorCode();
    } catch (const std::bad_alloc&) {
        status = kStatusMemFull;
    }
    // Exactly one of two things happens to a prepared action: a good edit hands it to the undo
    // manager, a failed one disposes of it, so no step appears for an edit that didn't succeed.
    if (action != nullptr) {
        if (status == kStatusNoErr) {
            UndoRedoAddActionRecord record;
            record.action = action;
            mUndo->DoCommand(kUndoRedoCmdAddAction, &record);
        } else {
            mUndo->DisposeUndoRedoAction(&action);
        }
    }
    return status;
}

OSStatus CEditorProcessing::SetSelection(std::uint16_t inChannel, std::uint32_t inStart, std::uint32_t inEnd)
{
    if (mSample == nullptr)
        return kStatusNilPointer;
    CAudioSelection selection(inChannel, inStart, inEnd);
    SelectionCmdParams params{&selection, 0};
    return mSample->DoCommand(kPlayerCmdSetSelection, &params);
}

void CEditorProcessing::PauseIfPlaying()
{
    if (mSample != nullptr && mSample->GetPlayingState() == kPlayStatePlaying)
        mSample->DoCommand(kTransportCmdPause, nullptr);
}

// ---- Silence and rate --------------------------------------------------------------------------------------

OSStatus CEditorProcessing::InsertSilence(std::uint32_t inFrame, std::uint32_t inLength)
{
    if (mSample == nullptr)
        return kStatusNilPointer;
    if (inLength == 0)
        return kErrAssertion;
    if (!mSample->IsEditable())
        return kStatusSampleNotEditable;
    // A frame equal to the file's length is accepted and appends the silence at the end.
    if (inFrame > mSample->GetNumOfFrames())
        return Alerted(kStatusBadArgument);
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    StReleaser<CAudioFilePrms> prms(mSample->GetAudioFilePrms());
    if (factory == nullptr || prms.object == nullptr)
        return Alerted(kStatusNilPointer);
    try {
        // The sample's own parameters serve as the template for the temporary file, so the pasted
        // material has the same format. The count starts at 0 and is set to the real number once
        // the blocks are written.
        prms.object->SetNumOfFrames(0);
        StReleaser<CPhysicalFile> physical;
        LException::ThrowIfError(factory->GetTempPhysicalFile(&physical.object, prms.object, 0, 0, 0, 0));
        LException::ThrowIfNil(physical.object);
        StReleaser<CAudioFile> file;
        LException::ThrowIfError(
            factory->GetAudioFileFromPhFile(&file.object, physical.object, CAudioFileFactory::kPropertiesShared));
        LException::ThrowIfNil(file.object);
        const std::uint16_t channels = std::max<std::uint16_t>(1, mSample->GetNumOfChannels());
        std::vector<std::vector<float>> zeros(channels, std::vector<float>(kSilenceBlock, 0.0f));
        std::vector<float*> buffers(channels);
        for (std::uint16_t c = 0; c < channels; ++c)
            buffers[c] = zeros[c].data();
        std::uint32_t written = 0;
        while (written < inLength) {
            // For 30000 frames the blocks are 12288, 12288 and 5424, provided each is taken whole.
            // The loop advances by what was taken, so a partly accepted block is continued from
            // the right frame.
            const std::uint32_t n = std::min(kSilenceBlock, inLength - written);
            unsigned long taken = 0;
            LException::ThrowIfError(file.object->SaveOrigSync(buffers.data(), channels, n, &taken, written, 0));
            // A write that succeeds but takes nothing would keep this loop running forever.
            if (taken == 0)
                LException::Throw(kStatusIOErr);
            written += static_cast<std::uint32_t>(taken);
        }
        prms.object->SetNumOfFrames(written);
        LException::ThrowIfError(file.object->SetAudioFilePrms(prms.object));

        StReleaser<CAudioSelection> current(mSample->GetAudioSelectionToEdit());
        const std::uint16_t channel = current.object != nullptr ? current.object->GetChannel() : kChannelBoth;
        // Start and end are the same frame, so the paste replaces nothing. The channel is that of
        // the current selection, or both if there is none.
        CAudioSelection at(channel, inFrame, inFrame);
        CEPrmsPaste paste;
        paste.mSelection = &at;
        paste.mSourcePhFile = physical.object;
        paste.mPastePosition = inFrame;
        // The function captures locals by reference, which holds because EditWithUndo calls it
        // before returning. It selects the new silence: 500 frames inserted at 1000 select 1000 to
        // 1500.
        return Alerted(EditWithUndo("Insert Silence", kOpCodePaste, &paste,
                                    [&] { SetSelection(channel, inFrame, inFrame + written); }));
    } catch (const LException& e) {
        DoErrorDebug("CEditorProcessing::InsertSilence() FAILED", e.GetErrorCode());
        return Alerted(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return Alerted(kStatusMemFull);
    }
}

OSStatus CEditorProcessing::Resample(std::uint32_t inRate, std::int32_t inQuality)
{
    if (mSample == nullptr)
        return kStatusNilPointer;
    if (inRate == 0)
        return kErrAssertion;
    if (!mSample->IsEditable())
        return kStatusSampleNotEditable;
    // Asking for the rate the file already has succeeds without an edit, so no empty undo step
    // appears.
    if (static_cast<float>(inRate) == mSample->GetSamplingFreq())
        return kStatusNoErr;
    CAudioSelection whole(kChannelBoth, 0, mSample->GetNumOfFrames());
    CEPrmsResample prms;
    prms.mSelection = &whole;
    prms.mNewSampleRate = static_cast<float>(inRate);
    const ResamplingQuality quality = ResamplingQualityFor(inQuality);
    // The quality picks the operation as well as its settings, and the linear flag below must
    // agree with the operation code.
    const std::int32_t opCode =
        quality.linear ? CAudioFileProcessor::kOpCodeLinearResample : CAudioFileProcessor::kOpCodeResample;
    prms.mLinearConversion = quality.linear ? 1 : 0;
    prms.mAttenuation = quality.attenuation;
    prms.mTransitionWidth = quality.transition;
    return Alerted(EditWithUndo("Resample", opCode, &prms));
}

// ---- Off-line effects ---------------------------------------------------------------------------------------------

OSStatus CEditorProcessing::PrepareEffect(CAudioEffect* inEffect, std::int32_t inKind, std::int32_t inID,
                                          const std::string& inTitle, std::int32_t inProcessorKind,
                                          CEPrmsProcessEffx* inPrms, CAEPreviewer* inPreviewer,
                                          ProcessEfxMsg* outMsg, CAEPreviewer** outPreviewer)
{
    if (mSample == nullptr)
        return kStatusMissingObject;
    if (inEffect == nullptr || outMsg == nullptr)
        return kStatusNilPointer;
    if (outPreviewer != nullptr)
        *outPreviewer = nullptr;
    // An inverted play range could be neither previewed nor processed.
    std::uint32_t cycleStart = 0;
    std::uint32_t cycleEnd = 0;
    // The checks up to the selection come before playback, loop or cycle is touched, so these
    // early returns have nothing to restore.
    mSample->CTransportUser::GetCycle(&cycleStart, &cycleEnd);
    if (cycleEnd < cycleStart)
        return kStatusBadArgument;
    StReleaser<CAudioSelection> selection(mSample->GetAudioSelectionToEdit());
    if (selection.object == nullptr)
        return kStatusNilPointer;
    // Read before the loop is switched off below; afterwards the mode to return to would be lost.
    const std::int16_t loopMode = mSample->GetAudioLoopMode();
    PauseIfPlaying();
    if (mSample->GetNumOfChannels() < 2)
        selection.object->SetChannel(kChannelBoth);

    ProcessEfxMsg msg;
    msg.kind = inKind;
    msg.effectID = inID;
    msg.title = inTitle;
    msg.savedLoopMode = loopMode;
    if (mSample->IsAudioLoopOn() && !inEffect->ItIsLoopCompatible()) {
        std::int16_t none = kNoLoopMode;
        SetLoopModeForSheet(none);
        msg.loopSwitchedOff = 1;
    }
    // Remembers the earlier state and then makes sure the cycle is on. If it was off, the message
    // holds 0, and RestoreLoopAndCycle switches it off again.
    msg.cycleWasOn = mSample->IsCycleON() ? 1 : 0;
    if (msg.cycleWasOn == 0) {
        std::uint32_t on = 1;
        mSample->DoCommand(kTransportCmdSetCycle, &on);
    }

    StReleaser<CAEPreviewer> previewer;
    // A previewer passed in is used as it is, neither initialized nor activated here. A new one
    // goes through both steps, and if either fails, loop and cycle are put back before the error
    // is returned.
    if (inPreviewer != nullptr) {
        inPreviewer->AddRef(nullptr);
        previewer.object = inPreviewer;
    } else {
        previewer.object = new CAEPreviewer();
        OSStatus status = previewer.object->Initialize(mSample, inEffect, static_cast<std::int16_t>(selection.object->GetChannel()));
        if (status == kStatusNoErr)
            status = previewer.object->DoCommand(kPreviewerCmdActivate, nullptr);
        if (status != kStatusNoErr) {
            RestoreLoopAndCycle(msg);
            return status;
        }
    }
    // The message releases its record when destroyed, so a caller's record needs a reference of
    // its own here, while a new one comes with the reference the message takes over.
    if (inPrms != nullptr)
        inPrms->AddRef(nullptr);
    msg.prms = inPrms != nullptr ? inPrms : new CEPrmsProcessEffx();
    // The message holds the record's selection.
    msg.selection = selection.object;
    msg.selection->AddRef(nullptr);
    msg.prms->mSelection = msg.selection;
    msg.prms->mOpCode = CAudioFileProcessor::kOpCodeOfflineEffect;
    // The processor's kind goes into the record; inKind is only kept in the message.
    msg.prms->mEffxKind = inProcessorKind;
    msg.prms->mEffect = inEffect;
    *outMsg = msg;
    if (outPreviewer != nullptr) {
        // This reference belongs to the caller, separate from the one that ends with this method.
        previewer.object->AddRef(nullptr);
        *outPreviewer = previewer.object;
    }
    return kStatusNoErr;
}

// Sends the cycle state every time but the loop mode only if PrepareEffect switched it off, so a
// loop left alone gets no command. Repeating the call with the same message sends the same values,
// which ConfirmEffect relies on.
void CEditorProcessing::RestoreLoopAndCycle(const ProcessEfxMsg& inMsg)
{
    if (mSample == nullptr)
        return;
    if (inMsg.loopSwitchedOff != 0)
        SetLoopModeForSheet(inMsg.savedLoopMode);
    std::uint32_t on = inMsg.cycleWasOn;
    mSample->DoCommand(kTransportCmdSetCycle, &on);
}

// Needs a message filled by PrepareEffect, since operation code and parameters come from its
// record. The title is used up here: it names the undo step, with "Process" standing in for an
// empty one.
OSStatus CEditorProcessing::ConfirmEffect(ProcessEfxMsg* ioMsg, const std::function<void()>& inAfter)
{
    if (mSample == nullptr || ioMsg == nullptr || ioMsg->prms == nullptr)
        return kStatusNilPointer;
    PauseIfPlaying();
    const std::string title = ioMsg->title.empty() ? std::string("Process") : ioMsg->title;
    ioMsg->title.clear();
    // The loop is back before the step is recorded, so that undoing the
    // effect gives the file back with its loop.
    if (ioMsg->loopSwitchedOff != 0)
        SetLoopModeForSheet(ioMsg->savedLoopMode);
    const OSStatus status = EditWithUndo(title, ioMsg->prms->mOpCode, ioMsg->prms, inAfter);
    // Loop and play range come back whatever the edit answered.
    RestoreLoopAndCycle(*ioMsg);
    return Alerted(status);
}

// Makes no edit and no undo step. The message keeps its parameters and selection until it is
// destroyed or assigned over.
OSStatus CEditorProcessing::CancelEffect(ProcessEfxMsg* ioMsg)
{
    if (mSample == nullptr || ioMsg == nullptr)
        return kStatusNilPointer;
    RestoreLoopAndCycle(*ioMsg);
    return kStatusNoErr;
}

// Uses mSample unchecked; its callers here test it for null first. The dirty flags must be read
// before the command and put back after it, or opening and cancelling a sheet could mark the file
// as changed.
void CEditorProcessing::SetLoopModeForSheet(std::int16_t inMode)
{
    // The loop is off only while the sheet is open and comes back when it
    // ends: neither switch is a change of the file to be saved or undone.
    const std::uint8_t dirty = mSample->GetDirtyFlags();
    mSample->DisableUndoRedo();
    mSample->DoCommand(kPlayerCmdSetLoopMode, &inMode);
    mSample->EnableUndoRedo();
    mSample->RestoreDirtyFlags(dirty);
}
