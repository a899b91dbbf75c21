/*
 * Opens one audio file, renders it for the audio thread, and runs edits and sampler transfers on
 * it. An edit command enters at DoCommandSelf, which checks the disk file, asks the receivers and
 * announces the edit before DoEdit runs; a trim branches off from there to DoTrim. Both edit
 * methods copy the selection and the frame count before the file changes, because moving the
 * markers and regions afterwards needs the old values. Initialize, the destructor and the edits
 * hold the lock while they replace or change the file.
 */
#include "CAudioSample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioFileProcessor.h"
#include "CAudioFileNetworkMngr.h"
#include "CAudioInsertChain.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFile.h"
#include "CLinearResampler.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CSampleRateConverter.h"
#include "CStateVariableFilter.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr std::int16_t kEditErrorStrings = 12017;
constexpr std::int16_t kEditErrorEntry = 3;
constexpr std::int16_t kFilterTooLongEntry = 8;

// Answers null instead of throwing when memory runs out, so code that calls the installed factory
// has to check the result.
CAudioSampleBase* MakeSample()
{
    return new (std::nothrow) CAudioSample();
}

// A conversion refused because its filter would be too long: the alert
// names the file's rate and the one asked for, and what to choose instead.
void ShowFilterTooLong(float inFromRate, const CEditParameters* inPrms, OSStatus inStatus)
{
    const auto* resample = dynamic_cast<const CEPrmsResample*>(inPrms);
    const std::string from = std::to_string(std::lround(inFromRate));
    // Only resample parameters carry a target rate; with parameters of another type, or none, the
    // second mark becomes a question mark.
    const std::string to = resample != nullptr ? std::to_string(std::lround(resample->mNewSampleRate)) : "?";
    std::string text = CAppError::GetListTextWithFallback(kEditErrorStrings, kFilterTooLongEntry);
    // Each search resumes behind the text just inserted, so a mark that occurs twice is replaced
    // twice and inserted digits are not scanned again. With rates 96000 and 8000, "from ^0 to ^1"
    // becomes "from 96000 to 8000".
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"^0", from}, {"^1", to}})
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    CAppError::DoErrorText(text, inStatus);
}

} // namespace

// Detaches from the audio manager before the file is disposed of, with both steps inside one lock.
CAudioSample::~CAudioSample()
{
    Lock();
    SetAudioManager(nullptr, 0);
    Dispose();
    Unlock();
}

void CAudioSample::InstallFactory()
{
    CAudioSampleBase::SetFactory(&MakeSample);
}

// Can be called again on a sample in use: the old file is disposed of first, under the same lock.
// A failure at any step throws into the one handler, which disposes of what was set up so far,
// releases the lock and returns the error code, so a failed call leaves no half-opened file
// behind.
OSStatus CAudioSample::Initialize(const FSRef& inFile, std::uint8_t inFlag, std::int16_t inMode, std::uint32_t inSlots,
                                  std::uint32_t inBufferFrames, std::uint8_t inFlag2, const CAudioFilePrms* inPrms)
{
    Lock();
    Dispose();
    OSStatus status = kStatusNoErr;
    try {
        CAudioFile* file = nullptr;
        status = CAudioFile::CreateAudioFile(&file, &inFile, inFlag, static_cast<std::uint16_t>(inMode), inFlag2,
                                             const_cast<CAudioFilePrms*>(inPrms));
        if (status != kStatusNoErr)
            LException::Throw(status);
        SetAudioFile(LException::ThrowIfNil(file));
        mRamBased = 0;
        LException::ThrowIfError(CAudioFilePlayer::Initialize(inSlots, inBufferFrames, 0));
        if (CAppSpecificChunk* chunk = mAudioFile->LoadAppChunk(); chunk != nullptr) {
            // Markers and regions just taken from the file match what is stored there, so their
            // dirty flags are cleared; otherwise opening a file would already count as changing
            // it. A flag stays as it is when its data could not be taken over.
            if (chunk->ReleaseMarkersData(this) == kStatusNoErr)
                ClearMarkerManagerDirtyFlag();
            if (chunk->ReleaseRegionsData(this) == kStatusNoErr)
                ClearRegionManagerDirtyFlag();
            // The loaded chunk belongs to this method and is deleted once its markers and regions
            // are handed over.
            delete chunk;
        }
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        Dispose();
        DoErrorDebug("Error in CAudioSample::Initialize()", e.GetErrorCode());
        Unlock();
        return e.GetErrorCode();
    }
}

// ---- Rendering ------------------------------------------------------------------------------------------

OSStatus CAudioSample::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                        std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                        float inSampleRate)
{
    // Set to zero before the checks, so that each early return reports no frames produced.
    if (outProduced != nullptr)
        *outProduced = 0;
    std::uint16_t channels = 0;
    OSStatus refused = kStatusNoErr;
    // MayRender supplies the usable channel count and, when it declines, the status to return. If
    // only the transport is stopped, that status is normally still kStatusNoErr, so a stopped
    // sample is no error to the caller.
    if (!MayRender(ioBuffers, inChannels, inFrames, &channels, &refused) ||
        GetRequestedPlayingState() == kPlayStateStopped)
        return refused;
    // Written as a negated comparison so that a NaN rate is turned away together with zero and
    // negative ones.
    if (mAudioFile == nullptr || !(inSampleRate > 0.0f))
        return kStatusNoErr;
    // The request counts as produced in full, even when the play range ends inside it, because the
    // remainder is filled with silence.
    const OSStatus status = RenderFile(ioBuffers, channels, inFrames, inAdd, inSampleRate, true);
    if (outProduced != nullptr)
        *outProduced = inFrames;
    return status;
}

// ---- Commands and edits --------------------------------------------------------------------------------------

OSStatus CAudioSample::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kSampleCmdEdit: {
        auto* command = static_cast<EditCmdStruct*>(inParam);
        if (command == nullptr)
            return kStatusNoErr;
        // Before anybody is asked or told: an edit refused later would leave
        // the PlayList without the tracks it gave up for it.
        if (RefuseEditOfChangedFile())
            return kStatusEditReadsAnotherProgramsChange;
        // A receiver can still veto the edit here, and its status is returned unchanged. The
        // announcement follows only after consent, so receivers do not prepare for an edit that
        // one of them refuses.
        if (const OSStatus refused = AskPermissionToEdit(command); refused != kStatusNoErr)
            return refused;
        BroadcastItWillEdit(command);
        return DoEdit(command->opCode, command->prms);
    }
    case kSampleCmdMidiSDSTx:
    case kSampleCmdMidiSDSRx:
    case kSampleCmdScsiTx:
    case kSampleCmdMidiRolandTx:
        return DoTransfer(inMessage, inParam);
    default:
        return CAudioFilePlayer::DoCommandSelf(inMessage, inParam);
    }
}

// Runs one of the four transfer commands that DoCommandSelf passes on. The sending commands need a
// range, which this method owns and releases after the transfer whatever the outcome; receiving by
// SDS needs none, so range stays null there. Without a manager the status keeps its initial
// kStatusUnsupported.
OSStatus CAudioSample::DoTransfer(std::int32_t inCommand, void* inPrms)
{
    if (mAudioFile == nullptr || inPrms == nullptr)
        return ToShortStatus(kErrNilPointer);
    CAudioSelection* range = nullptr;
    if (inCommand != kSampleCmdMidiSDSRx) {
        range = GetAudioSelectionToEdit();
        if (range == nullptr)
            return ToShortStatus(kErrNilPointer);
    }
    // Without the sampler subsystem there is no transfer manager.
    std::unique_ptr<CAudioFileNetworkMngr> manager(CAudioFileNetworkMngr::Create());
    OSStatus status = kStatusUnsupported;
    if (manager != nullptr) {
        switch (inCommand) {
        case kSampleCmdMidiSDSTx:
            status = manager->DoMidiSDSTx(mAudioFile, range, static_cast<CMidiSDSRxTxPrms*>(inPrms));
            break;
        case kSampleCmdMidiSDSRx:
            status = ToShortStatus(manager->DoMidiSDSRx(mAudioFile, static_cast<CMidiSDSRxTxPrms*>(inPrms)));
            break;
        case kSampleCmdScsiTx:
            status = manager->DoScsiTx(mAudioFile, range, static_cast<CSCSIRxTxPrms*>(inPrms));
            break;
        default:
            status = manager->DoMidiRolSamplerTx(mAudioFile, range, static_cast<CMidiRolandRxTxPrms*>(inPrms));
            break;
        }
    }
    if (range != nullptr)
        range->Release(nullptr);
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioSample sampler transfer failed", status);
    return status;
}

// Stops with the return-to-start flag off, which is what sets a pause apart from a stop that goes
// back.
OSStatus CAudioSample::DoPause()
{
    return CAudioFilePlayer::DoStop(0);
}

bool CAudioSample::IsEditable() const
{
    return mAudioFile != nullptr && mAudioFile->IsEditable();
}

// With no selection this builds one over both channels from 0 to the frame count, which is empty
// when there is no file. The result can be null when memory runs out, so callers check it.
CAudioSelection* CAudioSample::GetAudioSelectionToEdit() const
{
    if (IsThereAudioSelection())
        return GetAudioSelection();
    return new (std::nothrow) CAudioSelection(kChannelBoth, 0, mAudioFile != nullptr ? mAudioFile->GetNumOfFrames() : 0);
}

OSStatus CAudioSample::AskPermissionToEdit(EditCmdStruct* inCommand)
{
    EditMsgParams message{inCommand, this};
    return BroadcastMessageToReceiversWErr(kSampleMsgMayEdit, &message);
}

// Purely an announcement: replies are not collected and the result is kStatusNoErr in every case,
// unlike AskPermissionToEdit, whose broadcast returns a receiver's error.
OSStatus CAudioSample::BroadcastItWillEdit(EditCmdStruct* inCommand)
{
    EditMsgParams message{inCommand, this};
    BroadcastMessageToReceivers(kSampleMsgWillEdit, &message);
    return kStatusNoErr;
}

// Has a visible effect besides its answer: when it returns true, the message has already been
// posted, so callers just return the status. No file, or one without a physical file, counts as
// unchanged.
bool CAudioSample::RefuseEditOfChangedFile()
{
    const CPhysicalFile* physical = mAudioFile != nullptr ? mAudioFile->GetPhysicalFile() : nullptr;
    if (physical == nullptr || !CPhysicalFileSaver::ReadsAnotherProgramsChange(*physical))
        return false;
    std::string path;
    if (CFile* file = physical->GetOrgFile(); file != nullptr)
        path = file->GetFullPathName().GetUTF8();
    CAudioFileFactory::PostFileErrorMessage(kStatusEditReadsAnotherProgramsChange, path);
    return true;
}

bool CAudioSample::FailedEditChangedFile(std::uint32_t inFramesBefore)
{
    return mAudioFile != nullptr && (mAudioFile->IsDirty() || mAudioFile->GetNumOfFrames() != inFramesBefore);
}

// Checks the disk file again although the command already did, because this method is public and
// can be called directly. From DisableUndoRedo on there is no early return; a new exit would have
// to unlock and enable undo again.
OSStatus CAudioSample::DoEdit(std::int32_t inOpCode, CEditParameters* inPrms)
{
    if (RefuseEditOfChangedFile())
        return kStatusEditReadsAnotherProgramsChange;
    if (inOpCode == kOpCodeTrim)
        return DoTrim(inPrms);
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    DisableUndoRedo();
    const bool hadSelection = IsThereAudioSelection();
    CAudioSelection* edited = inPrms != nullptr ? inPrms->mSelection : nullptr;
    // Copied by value because the edit may rewrite the caller's selection in place: after the edit
    // the same object is read for the new range, and this copy is the only record of the old one.
    const CAudioSelection before = edited != nullptr ? *edited : CAudioSelection();
    const std::uint32_t framesBefore = GetNumOfFrames();

    Lock();
    // Done before the edit and inside the lock; the cast skips it for files that are not a
    // CAudioFileHD.
    if (CAudioFileHD* streamed = dynamic_cast<CAudioFileHD*>(mAudioFile); streamed != nullptr)
        streamed->ResetSyncAudioBuffers(1);
    const OSStatus status = mAudioFile->DoEdit(inOpCode, inPrms);
    if (status != kStatusNoErr) {
        // The filter error gets its own alert naming both rates. Other codes go to DoErrorByCode
        // first, and the general edit message appears only when that finds nothing to show.
        if (status == CSampleRateConverter::kStatusFilterTooLong)
            ShowFilterTooLong(mAudioFile->GetSamplingFreq(), inPrms, status);
        else if (!DoErrorByCode(status, 0))
            DoErrorByID(kEditErrorStrings, kEditErrorEntry, status, 0);
    } else {
        AudioLoop2LoopMarkers();
        if (edited != nullptr) {
            CAudioSelection after(*edited);
            // The old range and the new length together describe the change. If 2000 selected
            // frames become 4000, the adjusters get 4000 with the old start and end, and the final
            // 1 asks them to scale positions inside the range.
            if (inPrms->mScalePositions != 0) {
                AdjustGenericMarkers(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
                AdjustEditMarker(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
                AdjustRegions(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 1);
            } else if (inOpCode == CAudioFileProcessor::kOpCodeOfflineEffect &&
                       after.GetSelectionLength() != before.GetSelectionLength()) {
                // A cross-fade loop keeps the positions inside the loop and
                // moves what follows it by the frames it added.
                AdjustGenericMarkers(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
                // With 0 as the last argument nothing inside the range is scaled: a range growing
                // from 2000 to 2500 frames moves what follows it by 500.
                AdjustEditMarker(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
                AdjustRegions(after.GetSelectionLength(), before.GetStart(), before.GetEnd(), 0);
            }
            // An edit that covered the whole file for lack of a selection does not leave one
            // behind.
            if (hadSelection) {
                SelectionCmdParams params{&after, 0};
                DoCommand(kPlayerCmdSetSelection, &params);
            }
        }
        // New markers come after the adjustments, which would otherwise shift them too. The loop
        // works on copies because the command takes a writable pointer.
        if (inPrms != nullptr)
            for (MarkerPositionParams marker : inPrms->mNewMarkers)
                DoCommand(kCmdAddGenericMarker, &marker);
        BroadcastMessageToReceivers(kSampleMsgEditDone, this);
    }
    // Runs after a failed edit as well, since that may have changed the length. An unchanged
    // length needs only a redraw; a new one also has to reach the player and the GUI.
    std::uint32_t frames = GetNumOfFrames();
    if (frames == framesBefore)
        DoCommand(kPlayerMsgRedraw, nullptr);
    else
        DoCommand(kPlayerCmdUpdateNumOfFrames, &frames);
    if (frames != framesBefore)
        BroadcastMessageToGUI(kPlayerCmdUpdateNumOfFrames, &frames, 0, 0);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    // A copy only reads the file: the document stays as saved. A failed
    // edit marks it only when it changed the file before failing: most
    // fail before touching anything (a full temporary folder, a refusal).
    if (status == kStatusNoErr ? inOpCode != kOpCodeCopy : FailedEditChangedFile(framesBefore))
        DoSetDirty(1);
    Unlock();
    EnableUndoRedo();
    return status;
}

OSStatus CAudioSample::DoTrim(CEditParameters* inPrms)
{
    if (mAudioFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    DisableUndoRedo();
    const std::uint32_t framesBefore = GetNumOfFrames();
    const bool hadSelection = IsThereAudioSelection();
    CAudioSelection* range = inPrms != nullptr ? inPrms->mSelection : nullptr;
    // The range is copied before the edit can alter it, and widened to both channels.
    const CAudioSelection trim = range != nullptr ? CAudioSelection(kChannelBoth, range->GetStart(), range->GetEnd())
                                                  : CAudioSelection();
    Lock();
    const OSStatus status = mAudioFile->DoEdit(kOpCodeTrim, inPrms);
    std::uint32_t frames = GetNumOfFrames();
    if (status == kStatusNoErr) {
        AudioLoop2LoopMarkers();
        if (range != nullptr) {
            // Take 10000 frames trimmed to 2000 through 6000. Markers from 6001 to 10000 go first,
            // while positions still count in the old file; then the head of 2000 frames collapses
            // to length 0, which brings the kept part to the front. A trim that reaches the old
            // end has no tail to remove.
            if (trim.GetEnd() < framesBefore)
                RemoveMarkersInRange(trim.GetEnd() + 1, framesBefore);
            AdjustGenericMarkers(0, 0, trim.GetStart(), 1);
            // Closes whatever lies behind the kept part, now counted from the new start. The
            // maximum keeps the range's end from falling before its start; with 4000 frames kept
            // and 4000 in the file, the range is empty.
            AdjustGenericMarkers(0, trim.GetSelectionLength(), std::max(frames, trim.GetSelectionLength()), 1);
            AdjustRegions(0, 0, trim.GetStart(), 1);
            AdjustRegions(0, trim.GetSelectionLength(), std::max(frames, trim.GetSelectionLength()), 1);
            // A previous selection becomes the whole trimmed file; without one, the range 0 to 0
            // clears it.
            CAudioSelection after(kChannelBoth, 0, hadSelection ? frames : 0);
            SelectionCmdParams params{&after, 0};
            DoCommand(kPlayerCmdSetSelection, &params);
        }
    }
    DoCommand(kPlayerCmdUpdateNumOfFrames, &frames);
    BroadcastMessageToGUI(kPlayerCmdUpdateNumOfFrames, &frames, 0, 0);
    // The play position counted in the old file and could lie beyond the shorter one, so the
    // transport goes to frame 0 after the new length is known.
    std::uint32_t zero = 0;
    DoCommand(kTransportCmdGoTo, &zero);
    DoCommand(kTransportCmdUpdateCycleMode, nullptr);
    if (status == kStatusNoErr || FailedEditChangedFile(framesBefore))
        DoSetDirty(1);
    Unlock();
    EnableUndoRedo();
    return status;
}
