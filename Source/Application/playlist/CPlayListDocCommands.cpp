// CPlayListDoc: the commands on regions and CD tracks that the PlayList
// window's buttons, its keys and the PlayList menu send, and the edit of a
// region's file in its editor.

#include "CPlayListDoc.h"

#include <memory>

#include <Qt>

#include "CAudioFilePlayer.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSelection.h"
#include "CAudioFileEditorDoc.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXAlert.h"
#include "StatusCodes.h"

namespace {

// The alert calls below pass this name together with one of the texts that follow as the ID, so
// rewording a text also changes the ID that is passed.
constexpr const char* kTable = "PlayList";
constexpr const char* kSelectFirst = "ERROR: you must first select an Item";
constexpr const char* kRemoveRegionsQuestion = "Do you really want to remove the selected Audio Region(s)?";
constexpr const char* kRemoveAllRegionsQuestion = "Do you really want to remove all Audio Regions?";
constexpr const char* kRemoveCDTracksQuestion = "Do you really want to remove selected CDTrack(s)?";
constexpr const char* kRemoveAllCDTracksQuestion = "Do you really want to remove all CDTracks?";
constexpr const char* kNoMarkerHere = "Sorry, it is not possible to add a cdtrack marker on a cdtrack pause or start";
constexpr const char* kNoCutHere = "Sorry, it is no possible to cut regions on overlapping area";

// The keys as the windows report them; a caller without key codes sends
// the characters of the arrows and the backspace instead.
constexpr std::uint8_t kCharUp = 0x1E;
constexpr std::uint8_t kCharDown = 0x1F;
constexpr std::uint8_t kCharBackspace = 0x08;
// A bit mask, tested with &, so other modifiers held together with Shift do not matter.
constexpr std::uint32_t kShiftKey = 0x200;

// Walks the CD tracks by CD index, which counts from 1, and stops at the first selected one. An
// index without a record is skipped, and a PlayList without CD tracks gives false.
bool HasSelectedCDTrack(const CPlayList& inPlayList)
{
    for (std::uint32_t index = 1; index <= inPlayList.GetCDTracksCount(); ++index)
        if (const CPlayListCDTrackPrms* track = inPlayList.GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(index));
            track != nullptr && track->IsItemSelected() != 0)
            return true;
    return false;
}

} // namespace

void CPlayListDoc::ShowSelectFirst()
{
    // The cast gives null both without a window and for a window that is no QWidget; those cases
    // and a hidden window get the plain alert, as a sheet needs a visible window to hang on.
    if (QWidget* window = dynamic_cast<QWidget*>(GetDocWindow()); window != nullptr && window->isVisible())
        DoErrorSheetByID(kTable, kSelectFirst, window, this, nullptr, 0);
    else
        DoErrorByID(kTable, kSelectFirst, 0);
}

bool CPlayListDoc::Confirm(const char* inQuestion)
{
    MakeCurrent();
    // Anything but the OK button counts as a refusal, so the callers remove nothing unless the
    // user plainly agreed.
    return DoWarningConfirmByID(kTable, inQuestion, 0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr) ==
           kAlertStdAlertOKButton;
}

// Needs mPlayList to be set, as it is dereferenced at once. True means that the command belongs
// here, even when nothing was done or the user refused. The removals that ask call this method
// again with their "Now" command, which does the work without a question; only remove-all-regions
// does its work in place.
bool CPlayListDoc::ObeyEditCommand(std::int32_t inCommand)
{
    CPlayList& playList = *mPlayList;
    const bool regions = playList.GetRegionsCount() > 0;
    const bool cdTracks = playList.GetCDTracksCount() > 0;
    switch (inCommand) {
    // A PlayList already in name order is left alone, so no reorder command is run that would
    // change nothing.
    case kCmdOrderRegionsByName:
        if (regions && !playList.AreRegionsInNameOrder())
            playList.DoCommand(kPLCmdReorderRegionsByName, nullptr);
        return true;
    case kCmdRemoveSelectedRegions:
        // Nothing without a selection: the key is pressed often.
        if (playList.IsThereASelectedRegion() && Confirm(kRemoveRegionsQuestion))
            ObeyEditCommand(kCmdRemoveSelectedRegionsNow);
        return true;
    // Tests the selection again because this command can also arrive by itself, without the
    // question before it.
    case kCmdRemoveSelectedRegionsNow:
        if (playList.IsThereASelectedRegion())
            playList.DoCommand(kPLCmdDeleteSelectedRegions, nullptr);
        else
            ShowEmptyPlayList();
        return true;
    case kCmdRemoveAllRegions:
        if (!regions) {
            ShowEmptyPlayList();
            return true;
        }
        if (!Confirm(kRemoveAllRegionsQuestion))
            return true;
        // One undo step that gives every region and CD track back.
        for (std::uint32_t order = 1; order <= playList.GetRegionsCount(); ++order) {
            // The select command takes an ID by address, not a play order, hence the lookup. The
            // loop relies on each select adding to the selection, since the single delete after it
            // must find every region selected.
            std::int32_t id = playList.PlayOrderToRegionID(static_cast<std::int32_t>(order));
            playList.DoCommand(kPLCmdSelectRegion, &id);
        }
        playList.DoCommand(kPLCmdDeleteSelectedRegions, nullptr);
        return true;
    case kCmdShowRegionEffects: {
        if (!playList.IsThereASelectedRegion()) {
            ShowSelectFirst();
            return true;
        }
        std::uint32_t show = 1;
        playList.DoCommand(kPLCmdShowSelectedEffects, &show);
        return true;
    }
    case kCmdEditRegionFile:
        if (playList.IsThereASelectedRegion())
            DoEditSelectedRegionWaveform();
        else
            ShowSelectFirst();
        return true;
    // With no regions the step does nothing and shows no alert, unlike the removals.
    case kCmdNextRegion:
    case kCmdPreviousRegion:
        if (regions)
            playList.DoCommand(inCommand == kCmdNextRegion ? kPLCmdNextRegion : kPLCmdPrevRegion, nullptr);
        return true;
    case kCmdRemoveSelectedCDTracks:
        if (!HasSelectedCDTrack(playList))
            ShowSelectFirst();
        else if (Confirm(kRemoveCDTracksQuestion))
            ObeyEditCommand(kCmdRemoveSelectedCDTracksNow);
        return true;
    case kCmdRemoveSelectedCDTracksNow:
        playList.DoCommand(kPLCmdDeleteSelectedCDTracks, nullptr);
        return true;
    // Empty means without CD tracks here: the alert also comes up when the PlayList still has
    // regions.
    case kCmdRemoveAllCDTracks:
        if (!cdTracks)
            ShowEmptyPlayList();
        else if (Confirm(kRemoveAllCDTracksQuestion))
            ObeyEditCommand(kCmdRemoveAllCDTracksNow);
        return true;
    case kCmdRemoveAllCDTracksNow:
        playList.DoCommand(kPLCmdDeleteAllCDTracks, nullptr);
        return true;
    case kCmdSplitCDTrackHere: {
        if (!cdTracks) {
            ShowEmptyPlayList();
            return true;
        }
        // The split and the cut both act at the PlayList's current sample position, which is read
        // once, so the place that is tested is the place that is changed.
        std::uint32_t position = playList.GetSamplePosition();
        // Filled by the pause test, which asks for it; the value is not used here.
        std::uint32_t edge = 0;
        if (playList.IsItOnCDTrackPause(position, &edge) || playList.IsItACDTrackStart(position))
            DoErrorByID(kTable, kNoMarkerHere, 0);
        else
            playList.DoCommand(kPLCmdSplitCDTrack, &position);
        return true;
    }
    case kCmdCutRegionsHere: {
        if (!regions) {
            ShowEmptyPlayList();
            return true;
        }
        std::uint32_t position = playList.GetSamplePosition();
        // A point where regions overlap is refused, because a cut there would fall into more than
        // one region.
        if (playList.IsARegionOverlapPoint(position))
            DoErrorByID(kTable, kNoCutHere, 0);
        else
            playList.DoCommand(kPLCmdCutRegionAt, &position);
        return true;
    }
    // Translated to the base class's own command number. The qualified call goes past this class's
    // override, and the base's answer is returned as it is.
    case kCmdInsertEffx:
        return CAudioGeneratorDoc::ObeyCommand(kCmdShowHideInsertEffx, nullptr);
    default:
        return false;
    }
}

// Answers for the menu and the buttons; false leaves the command to the caller. The set differs
// from ObeyEditCommand's: the all-pauses dialog is answered here but not obeyed there, and the
// insert-effects command is the reverse.
bool CPlayListDoc::AskForEditCommandStatus(std::int32_t inCommand, bool& outEnabled)
{
    const bool regions = GetRegionsCount() > 0;
    const bool cdTracks = GetCDTracksCount() > 0;
    // The status can be asked for before there is a PlayList, so the pointer is tested first.
    const bool selected = mPlayList != nullptr && mPlayList->IsThereASelectedRegion();
    switch (inCommand) {
    case kCmdOrderRegionsByName:
        // Offered while the regions are out of the order of their names.
        outEnabled = SetOutEnableTrue() && regions && !mPlayList->AreRegionsInNameOrder();
        return true;
    case kCmdRemoveAllRegions:
    case kCmdNextRegion:
    case kCmdPreviousRegion:
    case kCmdCutRegionsHere:
    case kCmdSetAllPausesDialog:
        outEnabled = SetOutEnableTrue() && regions;
        return true;
    case kCmdRemoveSelectedRegions:
    case kCmdShowRegionEffects:
    case kCmdEditRegionFile:
        outEnabled = SetOutEnableTrue() && selected;
        return true;
    // Removing the selected CD tracks is offered as soon as there are CD tracks, selected or not;
    // ObeyEditCommand looks at the selection and tells the user to select first.
    case kCmdRemoveSelectedCDTracks:
    case kCmdRemoveAllCDTracks:
    case kCmdSplitCDTrackHere:
        outEnabled = SetOutEnableTrue() && cdTracks;
        return true;
    // These follow a question already answered, so they do not depend on what the PlayList holds
    // or has selected.
    case kCmdRemoveSelectedRegionsNow:
    case kCmdRemoveSelectedCDTracksNow:
    case kCmdRemoveAllCDTracksNow:
        outEnabled = SetOutEnableTrue();
        return true;
    default:
        return false;
    }
}

// Turns the three characters into commands and sends them through ObeyCommand, the same entry the
// menu uses. Such a key counts as handled whatever the command did; other keys, and every key
// while there is no PlayList, go to the base class.
OSStatus CPlayListDoc::HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                      std::uint32_t inKeyboard)
{
    if (mPlayList == nullptr)
        return CAudioGeneratorDoc::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    switch (inChar) {
    case kCharUp:
        ObeyCommand(kCmdPreviousRegion, nullptr);
        return kStatusNoErr;
    case kCharDown:
        ObeyCommand(kCmdNextRegion, nullptr);
        return kStatusNoErr;
    case kCharBackspace:
        // Both commands ask before they remove. With modifiers 0x200 the mask leaves 0x200, so all
        // regions are meant; with 0 only the selected ones.
        ObeyCommand((inModifiers & kShiftKey) != 0 ? kCmdRemoveAllRegions : kCmdRemoveSelectedRegions, nullptr);
        return kStatusNoErr;
    default:
        return CAudioGeneratorDoc::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    }
}

// Maps key codes to the characters HandleKeyPress knows and passes the modifiers on, so Shift
// still counts: code 51 with 0x200 becomes character 0x08 and asks to remove all regions. For
// these three keys inChar is ignored.
OSStatus CPlayListDoc::HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                     std::uint32_t inKeyboard)
{
    // The arrows and the backspace come as keys (the keyboard's key codes);
    // they act once, on the press.
    constexpr std::uint32_t kKeyUp = 126, kKeyDown = 125, kKeyBackspace = 51;
    switch (inKeyCode) {
    case kKeyUp:
        return HandleKeyPress(kCharUp, inKeyCode, inModifiers, inKeyboard);
    case kKeyDown:
        return HandleKeyPress(kCharDown, inKeyCode, inModifiers, inKeyboard);
    case kKeyBackspace:
        return HandleKeyPress(kCharBackspace, inKeyCode, inModifiers, inKeyboard);
    default:
        return CAudioGeneratorDoc::HandleKeyDown(inChar, inKeyCode, inModifiers, inKeyboard);
    }
}

OSStatus CPlayListDoc::DoEditSelectedRegionWaveform()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The IDs are gathered before the first editor opens, so the second loop depends neither on
    // the selection nor on parameter pointers while documents come to the front.
    std::vector<std::int32_t> ids;
    for (std::uint32_t counter = 1; counter <= mPlayList->GetSelectedRegionCount(); ++counter)
        if (const CPlayListRegionPrms* prms = mPlayList->GetSelectedRegionPrmsByCounter(counter);
            prms != nullptr && prms->GetPlayListRegionRef() != nullptr)
            ids.push_back(prms->GetPlayListRegionRef()->GetItemID());
    // Editors opened before a failure stay open. With nothing selected the loop does not run and
    // the answer is no error.
    for (std::int32_t id : ids)
        if (const OSStatus status = DoEditRegionWaveform(id); status != kStatusNoErr)
            return status;
    return kStatusNoErr;
}

OSStatus CPlayListDoc::DoEditRegionWaveform(std::int32_t inRegionID)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(inRegionID);
    // An ID that names no region, or parameters without their region, is a bad argument.
    if (prms == nullptr || prms->GetPlayListRegionRef() == nullptr)
        return kStatusBadArgument;
    const CPlayListRegion& region = *prms->GetPlayListRegionRef();
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    if (manager == nullptr)
        return kStatusNilPointer;
    const CAudioFilePlayer* owner = prms->GetAudioFileModifier();
    // The selection runs from the region's start in its file to start plus length: a start of
    // 44100 and a length of 88200 select 44100 to 132300.
    CAudioSelection selection(kChannelBoth, region.GetItemStart(),
                              region.GetItemStart() + region.GetItemLength());
    PutInFrontDocumentParams request;
    // A region without a file player asks for document 0, and the manager's answer to that is
    // returned.
    request.uniqueID = owner != nullptr ? owner->GetOwnerUniqueID() : 0;
    request.command = EditorCmd::kSetSelection;
    // Points to a local, so the request is good only until this method returns.
    request.param = &selection;
    return manager->DoPutInFrontDocByUniqueID(&request);
}
