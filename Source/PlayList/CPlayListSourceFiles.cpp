// CPlayList and the audio files its regions play: the file's document asks
// the PlayList before it closes the file or changes its sample rate, and
// tells it when the audio changed. Closing (after "Close") and resampling
// (after OK) take the file's regions out of the PlayList; other edits leave
// them, the regions then play the edited audio.

#include "CPlayList.h"

#include <vector>

#include "CAudioFile.h"
#include "CAudioFileHD.h"
#include "CAudioFilePlayer.h"
#include "CFile.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXAlert.h"
#include "StatusCodes.h"

namespace {

constexpr std::int32_t kOpLinearResample = 22;
constexpr std::int32_t kOpResample = 23;
// The answer for "Hide": not kStatusNoErr, so the file may not be closed, yet a reply of its own
// beside the plain cancel.
constexpr OSStatus kStatusHideInstead = 2417;

// Reads the command without a null test; both callers check it first.
bool IsResampling(const CAudioSample::EditCmdStruct* inCommand)
{
    return inCommand->opCode == kOpLinearResample || inCommand->opCode == kOpResample;
}

} // namespace

// Compares player pointers, so a second player opened on the same file does not count as this
// owner.
bool CPlayList::IsFileOwnerInUse(const CAudioFilePlayer* inPlayer) const
{
    for (const CPlayListRegionPrms* prms : mRegions)
        if (prms->GetAudioFileModifier() == inPlayer)
            return true;
    return false;
}

// Gives the path of the first changed source in region order, or an empty string. A region without
// audio or physical file is passed over, and a changed source that has no original file lets the
// search go on.
std::string CPlayList::FindSourceChangedElsewhere() const
{
    for (const CPlayListRegionPrms* prms : mRegions) {
        const CPlayListRegion* region = prms->GetPlayListRegionRef();
        const CAudioFile* audio = region != nullptr ? region->GetAudioFile() : nullptr;
        const CPhysicalFile* physical = audio != nullptr ? audio->GetPhysicalFile() : nullptr;
        if (physical == nullptr || !CPhysicalFileSaver::ReadsAnotherProgramsChange(*physical))
            continue;
        if (const CFile* file = physical->GetOrgFile(); file != nullptr)
            return file->GetFullPathName().GetUTF8();
    }
    return {};
}

// Returns the first path found, yet does not stop there.
std::string CPlayList::TakeSourceEndedBeforeItsLength()
{
    std::string first;
    for (const CPlayListRegionPrms* prms : mRegions) {
        const CPlayListRegion* region = prms->GetPlayListRegionRef();
        auto* streamed = region != nullptr ? dynamic_cast<CAudioFileHD*>(region->GetAudioFile()) : nullptr;
        // The order of the tests matters: TakeEndedBeforeItsLength is called on every streamed
        // source, even when a path is already held. With first.empty() tested ahead of it, the
        // later files would not be asked.
        if (streamed == nullptr || !streamed->TakeEndedBeforeItsLength() || !first.empty())
            continue;
        const CPhysicalFile* physical = streamed->GetPhysicalFile();
        if (const CFile* file = physical != nullptr ? physical->GetOrgFile() : nullptr; file != nullptr)
            first = file->GetFullPathName().GetUTF8();
    }
    return first;
}

// The "may" messages ask and change nothing, the "will" messages take regions out, and the
// messages after an edit or undo only report changed audio. The message decides what inParam
// points to; the casts from void* check nothing, so the sender must pass exactly the type expected
// here. A null parameter is answered with kStatusNoErr.
OSStatus CPlayList::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kPlayerMsgMayDispose:
    case kPlayerMsgWillDispose:
    case kPlayerMsgUndoApplied: {
        auto* player = static_cast<CAudioFilePlayer*>(inParam);
        if (player == nullptr)
            return kStatusNoErr;
        if (inMessage == kPlayerMsgMayDispose)
            return DoAskPermissionToDisposeFileOwner(player);
        return inMessage == kPlayerMsgWillDispose ? DoRemoveItemsByFileOwner(player) : DoEditByFileOwner(player);
    }
    case kSampleMsgEditDone:
        return inParam == nullptr ? kStatusNoErr : DoEditByFileOwner(static_cast<CAudioSample*>(inParam));
    case kSampleMsgMayEdit:
    case kSampleMsgWillEdit: {
        const auto* message = static_cast<const CAudioSample::EditMsgParams*>(inParam);
        if (message == nullptr)
            return kStatusNoErr;
        return inMessage == kSampleMsgMayEdit ? DoAskPermissionToEdit(message->command, message->sample)
                                              : DoItWillEdit(message->command, message->sample);
    }
    default:
        return CTransportUser::ListenToMessageFromController(inMessage, inParam);
    }
}

// Permission is kStatusNoErr, given without a dialog when no region plays the file. If three used
// files close within one outer cycle and the user picks "Hide" for the first, the other two get
// kStatusHideInstead unasked.
OSStatus CPlayList::DoAskPermissionToDisposeFileOwner(CAudioFilePlayer* inPlayer)
{
    if (inPlayer == nullptr)
        return kStatusNilPointer;
    // Every path from here on must reach ExitRepeatedDialogCycle, so the answer is collected in a
    // variable instead of being returned early.
    EnterRepeatedDialogCycle(kShowOncePerCycle);
    OSStatus answer = kStatusNoErr;
    if (IsFileOwnerInUse(inPlayer)) {
        // Asked once per cycle: the answer given (Close, Hide or Cancel)
        // holds for every later file of the same cycle.
        if (GetDialogHasBeenShown()) {
            answer = mCloseCycleAnswer;
        } else {
            answer = ShowRepeatedDialog();
            mCloseCycleAnswer = answer;
        }
    }
    ExitRepeatedDialogCycle();
    return answer;
}

OSStatus CPlayList::ShowRepeatedDialogSelf()
{
    const std::int16_t button = CXAlert::DoChoice(
        "One or more regions of this AudioFile are used by the PlayList, too. Closing the AudioFile, you will remove "
        "those regions also from the PlayList. You can hide the AudioFile instead of closing it, keeping the PlayList "
        "as it is now.",
        nullptr, 0, "Close", "Hide", nullptr);
    if (button == kAlertStdAlertOKButton)
        return kStatusNoErr;
    // "Hide" sits on the alert's Cancel button, so that button's code means hide here; any result
    // other than the two named buttons is the real cancel.
    return button == kAlertStdAlertCancelButton ? kStatusHideInstead : kStatusUserCanceled;
}

OSStatus CPlayList::DoRemoveItemsByFileOwner(CAudioFilePlayer* inPlayer)
{
    if (inPlayer == nullptr)
        return kStatusNilPointer;
    // The IDs are gathered first, because deleting regions changes mRegions and would upset a loop
    // running over it.
    std::vector<std::int32_t> ids;
    for (const CPlayListRegionPrms* prms : mRegions)
        if (prms->GetAudioFileModifier() == inPlayer)
            ids.push_back(prms->GetTrackID());
    OSStatus status = kStatusNoErr;
    // One failure does not keep the rest from being removed, and the first failing status is the
    // one returned. With IDs 3, 5 and 8 and a failure at 5, region 8 is still deleted and the
    // status of 5 comes back.
    for (std::int32_t id : ids)
        if (const OSStatus removed = DoCommand(kPLCmdDeleteRegion, &id); removed != kStatusNoErr && status == 0)
            status = removed;
    return status;
}

// Sends one command for the whole PlayList, however many regions play the file, and none when no
// region does.
OSStatus CPlayList::DoEditByFileOwner(CAudioFilePlayer* inPlayer)
{
    if (inPlayer == nullptr)
        return kStatusNilPointer;
    if (IsFileOwnerInUse(inPlayer))
        DoCommand(kPLMsgSourceEdited, nullptr);
    return kStatusNoErr;
}

OSStatus CPlayList::DoAskPermissionToEdit(const CAudioSample::EditCmdStruct* inCommand, CAudioFilePlayer* inPlayer)
{
    if (inCommand == nullptr || inPlayer == nullptr)
        return kStatusNilPointer;
    // Other edits, and files the PlayList does not play, are allowed without asking.
    if (!IsResampling(inCommand) || !IsFileOwnerInUse(inPlayer))
        return kStatusNoErr;
    const std::int16_t button = CXAlert::DoWarning(
        "WARNING: this audio file is also used by the PlayList. If you change its sample rate, all the tracks of the "
        "PlayList referring to it will be removed. This operation is not undoable. Do you wish to proceed?",
        nullptr, 0, kAlertDefaultText, kAlertDefaultText, nullptr);
    // Anything but OK refuses the edit. The regions are still in place after OK; DoItWillEdit
    // removes them.
    return button == kAlertStdAlertOKButton ? kStatusNoErr : kStatusUserCanceled;
}

// Does not ask again. For a file without regions the removal finds no IDs and returns
// kStatusNoErr.
OSStatus CPlayList::DoItWillEdit(const CAudioSample::EditCmdStruct* inCommand, CAudioFilePlayer* inPlayer)
{
    if (inCommand == nullptr || inPlayer == nullptr)
        return kStatusNilPointer;
    return IsResampling(inCommand) ? DoRemoveItemsByFileOwner(inPlayer) : kStatusNoErr;
}
