// CPlayList's command table: every change a view, a sheet or the document
// makes arrives here as a command, and each edit becomes one named undo step
// of the PlayList (kept only when the edit answers 0). A drag is one step
// from its begin command to its end command; the region sheet is one step
// from 217 to 218 (the CD-track sheet from 219 to 220), with the PlayList's
// own recording off meanwhile so that the sheet's single edits record
// nothing; an opening that changed nothing leaves no step. A null parameter
// is answered with 0 and nothing done.

#include "CPlayList.h"

#include "CAudioMarker.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CPLNewTrackPrms.h"
#include "CUndoRedoAction.h"
#include "StatusCodes.h"

namespace {

// Names and numbers of the PlayList's undo steps.
struct UndoStep {
    // Kept as a pointer, so it must name text that outlives the step table; the string literals
    // below do.
    const char* name;
    std::uint32_t id;
};
constexpr UndoStep kUndoAddRegion{"Add Region", 1001};
constexpr UndoStep kUndoPlayOrder{"Change Region Play Order", 1002};
constexpr UndoStep kUndoSetAllPauses{"Set CD-Track Pause", 1003};
// Serves both the gain drag, through the drag table, and the one-shot reset to unity gain.
constexpr UndoStep kUndoRegionGain{"Set Region Gain", 1004};
constexpr UndoStep kUndoRegionSheet{"Edit Region Prms", 1005};
constexpr UndoStep kUndoCDTrackSheet{"Edit CD-Track Prms", 1006};
constexpr UndoStep kUndoISRC{"Set CD-Track ISRC Code", 1007};
constexpr UndoStep kUndoCDComment{"Set CD-Track Comment", 1008};
constexpr UndoStep kUndoCopyProt{"Set CD-Track CopyProtection", 1009};
constexpr UndoStep kUndoEmphasis{"Set CD-Track Pre-Emphasis", 1010};
constexpr UndoStep kUndoRegionLength{"Set Region Length", 1011};
constexpr UndoStep kUndoDragFadeIn{"Set Region FadeIn", 1012};
constexpr UndoStep kUndoDragFadeOut{"Set Region FadeOut", 1013};
constexpr UndoStep kUndoTrimStart{"Trim Region Start", 1014};
constexpr UndoStep kUndoTrimEnd{"Trim Region End", 1015};
constexpr UndoStep kUndoMoveRegion{"Move Region", 1018};
constexpr UndoStep kUndoCutRegion{"Cut Region", 1019};
constexpr UndoStep kUndoDeleteRegion{"Delete Region", 1020};
// This step and kUndoFadeOutCurve each cover three edits: dragging the curve, setting its control
// point outright and resetting the curve.
constexpr UndoStep kUndoFadeInCurve{"Set Region FadeIn Curve", 1021};
constexpr UndoStep kUndoFadeOutCurve{"Set Region FadeOut Curve", 1022};
// Shared by the three deletions: one track, all tracks and the selected tracks.
constexpr UndoStep kUndoDeleteCDTrack{"Delete CD Track", 1023};
constexpr UndoStep kUndoCutCDTrack{"Cut CD Track", 1024};
// Reads the same to the user as kUndoSetAllPauses but has its own number, 1025 against 1003, since
// this one belongs to dragging a single pause marker.
constexpr UndoStep kUndoCDTrackPause{"Set CD-Track Pause", 1025};
constexpr UndoStep kUndoCDTrackStart{"Set CD-Track Start", 1026};
constexpr UndoStep kUndoPauseAuto{"Switch Pause Mode Auto ON/OFF", 1027};
constexpr UndoStep kUndoCDTitle{"Set CD-Track Name", 1028};
constexpr UndoStep kUndoRegionComment{"Set Region Comment", 1029};
constexpr UndoStep kUndoRegionName{"Set Region Name", 1000};
constexpr UndoStep kUndoDuplicateRegion{"Duplicate Region", 1029};
// Same wording as kUndoDragFadeIn with a different number: 1016 is a fade set in one command, 1012
// a fade dragged from begin to end. The fade-out pair, 1017 and 1013, is split the same way.
constexpr UndoStep kUndoFadeIn{"Set Region FadeIn", 1016};
constexpr UndoStep kUndoFadeOut{"Set Region FadeOut", 1017};

// The drags: begin command, its step.
struct DragBegin {
    // Compared with the incoming message before the main switch of DoRegionCommand is reached, so
    // a command listed here needs no case there.
    std::int32_t command;
    UndoStep step;
};
// Adding a drag takes an entry here and its end command in kDragEnds. Region moves and CD-marker
// drags are not listed: moves have their own cases in DoRegionCommand, and the marker drags pick
// their step from the marker's type.
constexpr DragBegin kDragBegins[] = {
    {kPLCmdBeginTrimStart, kUndoTrimStart},     {kPLCmdBeginTrimEnd, kUndoTrimEnd},
    {kPLCmdBeginFadeIn, kUndoDragFadeIn},       {kPLCmdBeginFadeOut, kUndoDragFadeOut},
    {kPLCmdBeginGain, kUndoRegionGain},         {kPLCmdBeginFadeInCurve, kUndoFadeInCurve},
    {kPLCmdBeginFadeOutCurve, kUndoFadeOutCurve},
};
// The ends carry no step of their own, because a single mDragAction is open at a time and an end
// closes that one without checking which begin opened it.
constexpr std::int32_t kDragEnds[] = {kPLCmdEndTrimStart, kPLCmdEndTrimEnd,      kPLCmdEndFadeIn,
                                      kPLCmdEndFadeOut,   kPLCmdEndGain,         kPLCmdEndFadeInCurve,
                                      kPLCmdEndFadeOutCurve};

// A marker the CD-marker drags do not know.
constexpr OSStatus kStatusUnknownMarker = 2396;

// Turns a frame number carried as a double in TrackValueParams into the unsigned 32-bit form,
// dropping the fraction: 44100.9 gives 44100. Going through 64 bits keeps the conversion defined
// for values a direct cast to unsigned could not take; -1.0 wraps to 4294967295.
std::uint32_t Frames(double inValue)
{
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(inValue));
}

} // namespace

// Runs one edit as one undo step: the step is set up first so that it can capture the state before
// the edit, then the edit runs, then its result decides whether the step is kept. The operation is
// called exactly once, whether or not a step could be opened, and its status is what the caller
// gets.
template <class Operation>
OSStatus CPlayList::RunUndoStep(const char* inName, std::uint32_t inActionID, Operation inOperation)
{
    CUndoRedoAction* action = nullptr;
    // Without an undo manager, or with recording off, the edit runs all the same.
    const OSStatus setup = SetupUndoRedoAction(&action, CXString(inName), inActionID);
    // Must stay between setup and release. The lambdas capture by reference and are run here at
    // once, so the parameters they point to need to live only as long as the command.
    const OSStatus status = inOperation();
    // Releasing with 0 keeps the step and any other value discards it. OSErr has 16 bits, so a
    // failure such as 65536 would be cut to 0 and kept; setting the lowest bit first makes it
    // 65537, which is cut to 1 and still discards.
    if (setup == kStatusNoErr && action != nullptr)
        ReleaseUndoRedoAction(static_cast<OSErr>(status == kStatusNoErr ? 0 : (status | 1)), &action);
    // The whole status: cut to 16 bits a failure could read as success.
    return status;
}

// Opens a step that stays open across several commands, held in mDragAction until an end command
// releases it. The edits that arrive in between open no step of their own, so the whole drag is
// undone at once.
void CPlayList::BeginDragStep(const char* inName, std::uint32_t inActionID)
{
    // Drags do not nest: a step still open is kept as it stands.
    if (mDragAction != nullptr)
        ReleaseUndoRedoAction(0, &mDragAction);
    // Cleared before the setup so that a stale pointer can never be taken for the new step.
    mDragAction = nullptr;
    // When no step can be opened the pointer stays null and the drag goes on unrecorded; the end
    // command then finds nothing to release.
    if (SetupUndoRedoAction(&mDragAction, CXString(inName), inActionID) != kStatusNoErr)
        mDragAction = nullptr;
}

// Closes the step opened by BeginDragStep, kept on success and discarded otherwise. An end without
// a begin is harmless, as the pointer is then null.
void CPlayList::EndDragStep(OSStatus inResult)
{
    // The lowest bit is set for the same reason as in RunUndoStep: a failure must not become 0
    // when it is cut to 16 bits.
    if (mDragAction != nullptr)
        ReleaseUndoRedoAction(static_cast<OSErr>(inResult == kStatusNoErr ? 0 : (inResult | 1)), &mDragAction);
    mDragAction = nullptr;
}

// Opens the drag step that fits the marker being dragged. It must be paired with
// DoEndSetCDTrackMarker for a marker of the same kind, or the step stays open until the next drag
// begins.
OSStatus CPlayList::DoStartSetCDTrackMarker(const CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return kStatusNilPointer;
    switch (inMarker->GetMarkerType()) {
    case kMarkerCDIndex:
        BeginDragStep(kUndoCDTrackStart.name, kUndoCDTrackStart.id);
        return kStatusNoErr;
    case kMarkerCDPause:
        BeginDragStep(kUndoCDTrackPause.name, kUndoCDTrackPause.id);
        return kStatusNoErr;
    // These markers may be dragged too, but no step is opened for them, so the answer is success
    // and mDragAction is left alone.
    case kMarkerPlayback:
    case kMarkerCDSubIndex:
        return kStatusNoErr;
    default:
        return kStatusUnknownMarker;
    }
}

// Ends a marker drag. Unlike EndDragStep it hands back the status of the release, so a step that
// could not be closed is reported to the caller.
OSStatus CPlayList::DoEndSetCDTrackMarker(const CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return kStatusNilPointer;
    switch (inMarker->GetMarkerType()) {
    case kMarkerCDIndex:
    case kMarkerCDPause: {
        OSStatus status = kStatusNoErr;
        // Without an open step the status stays 0, which is the case when no step could be set up
        // at the begin.
        if (mDragAction != nullptr)
            status = ReleaseUndoRedoAction(0, &mDragAction);
        mDragAction = nullptr;
        // Done for every finished start or pause drag, even one that recorded no step or whose
        // release failed.
        DoSetDirty(1);
        return status;
    }
    case kMarkerPlayback:
    case kMarkerCDSubIndex:
        return kStatusNoErr;
    default:
        return kStatusUnknownMarker;
    }
}

// Handles the region commands, the drags and both sheets. outTaken tells the caller whether the
// message was known here; the status alone cannot, since 0 is also the answer to an unknown
// message.
OSStatus CPlayList::DoRegionCommand(std::int32_t inMessage, void* inParam, bool* outTaken)
{
    // The one untyped parameter is viewed under several types. Which view is valid depends on the
    // command, so values and text may be read only in the cases whose senders pass that structure.
    auto* values = static_cast<TrackValueParams*>(inParam);
    auto* text = static_cast<TextParams*>(inParam);
    // A lambda and not a value, so that the parameter is read only where it is called, after the
    // case has checked it for null.
    const auto id = [&]() { return *static_cast<std::int32_t*>(inParam); };
    *outTaken = true;
    // Drags are looked up before the switch. A gain drag, for example, runs from kPLCmdBeginGain,
    // which finds step 1004 here, through any number of kPLCmdSetRegionGain commands, to
    // kPLCmdEndGain, which closes the step in the loop below.
    for (const DragBegin& begin : kDragBegins)
        if (begin.command == inMessage) {
            // The fade drags need a parameter; the others take none.
            if ((inMessage == kPLCmdBeginFadeIn || inMessage == kPLCmdBeginFadeOut) && inParam == nullptr)
                return kStatusNoErr;
            BeginDragStep(begin.step.name, begin.step.id);
            return kStatusNoErr;
        }
    for (const std::int32_t end : kDragEnds)
        if (end == inMessage) {
            // The end command brings no result of the edits made during the drag, so the step is
            // always closed as a success and kept.
            EndDragStep(kStatusNoErr);
            return kStatusNoErr;
        }
    switch (inMessage) {
    case kPLCmdAddRegion:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoAddRegion.name, kUndoAddRegion.id,
                           [&] { return DoAddPlayListRegion(static_cast<CPLNewTrackPrms*>(inParam)); });
    case kPLCmdDeleteRegion:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoDeleteRegion.name, kUndoDeleteRegion.id,
                           [&] { return DoRemovePlayListRegion(id(), true); });
    case kPLCmdDeleteSelectedRegions:
        return RunUndoStep(kUndoDeleteRegion.name, kUndoDeleteRegion.id,
                           [&] { return DoRemoveAllSelectedPlayListRegions(); });
    // Selection commands open no undo step here: they change what is selected, not the regions
    // themselves.
    case kPLCmdSelectRegion:
    case kPLCmdUnselectRegion:
        return inParam == nullptr ? kStatusNoErr : DoSelectRegion(id(), inMessage == kPLCmdSelectRegion);
    case kPLCmdUnselectAllRegions:
        return DoUnselectAllTracks();
    case kPLCmdToggleRegion:
        if (inParam != nullptr)
            DoSelectRegion(id(), !IsRegionSelected(id()));
        return kStatusNoErr;
    case kPLCmdSelectRegionPlaying: {
        if (mRegions.empty())
            return kStatusNoErr;
        std::int32_t playing = PlayOrderToRegionID(mRegionPlaying);
        if (playing < 0)
            return kStatusBadArgument;
        // Sent as a command of its own, so it takes the same path as a selection made by a view.
        // The address of a local is good enough because it is used only during the call.
        return DoCommand(kPLCmdSelectRegion, &playing);
    }
    // Handled here and not through kDragBegins; the step it opens collects the kPLCmdMoveRegionBy
    // commands that follow.
    case kPLCmdBeginMoveRegion:
        BeginDragStep(kUndoMoveRegion.name, kUndoMoveRegion.id);
        return kStatusNoErr;
    case kPLCmdEndMoveRegion:
        // The move itself was made by the drag's steps: the end changes nothing.
        EndDragStep(kStatusNoErr);
        return kStatusNoErr;
    // Opens no step, since it is one movement within a drag. The value is a signed distance cut to
    // a whole number, and value2 is read as a flag: anything but 0.0 is true.
    case kPLCmdMoveRegionBy:
        return inParam == nullptr ? kStatusNoErr
                                  : DoMoveTrackBy(values->id, static_cast<std::int32_t>(values->value),
                                                  values->value2 != 0.0);
    // The move to a given place is complete in one command and therefore has its own step, unlike
    // the relative move above.
    case kPLCmdMoveRegionTo:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoMoveRegion.name, kUndoMoveRegion.id, [&] {
            return DoMoveTrackTo(values->id, Frames(values->value), values->value2 != 0.0);
        });
    case kPLCmdCutRegion:
        if (inParam == nullptr)
            return kStatusNoErr;
        // Calls DoCutTrackAt with the parameter structure; kPLCmdCutRegionAt below calls it with a
        // bare frame number, so the argument's type selects the overload.
        return RunUndoStep(kUndoCutRegion.name, kUndoCutRegion.id, [&] { return DoCutTrackAt(values); });
    case kPLCmdCutRegionAt: {
        if (inParam == nullptr)
            return kStatusNoErr;
        const std::uint32_t frame = *static_cast<std::uint32_t*>(inParam);
        // Tested before RunUndoStep, because the result of the cut is not what decides here: this
        // path answers 0, which inside a step would mean that the step is kept.
        if (IsARegionOverlapPoint(frame)) {
            // The alert is shown; nothing is cut and nothing recorded.
            DoCutTrackAt(frame);
            return kStatusNoErr;
        }
        return RunUndoStep(kUndoCutRegion.name, kUndoCutRegion.id, [&] { return DoCutTrackAt(frame); });
    }
    case kPLCmdDuplicateRegion:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoDuplicateRegion.name, kUndoDuplicateRegion.id, [&] {
            return DoDuplicatePlayListRegion(values->id, static_cast<std::int32_t>(values->value));
        });
    case kPLCmdSetFadeIn:
    case kPLCmdSetFadeOut: {
        const auto* fade = static_cast<const FadeParams*>(inParam);
        if (fade == nullptr)
            return kStatusNoErr;
        const UndoStep& step = inMessage == kPLCmdSetFadeIn ? kUndoFadeIn : kUndoFadeOut;
        return RunUndoStep(step.name, step.id, [&] { return DoSetRegionFade(fade->id, fade->fade); });
    }
    case kPLCmdShowRegionEffects:
        return inParam == nullptr ? kStatusNoErr : DoShowHideTrackEffxWnd(values->id, values->value != 0.0);
    // Only the low byte of the 32-bit parameter counts as the flag: 1 shows the windows, while
    // 0x100 reads as 0 and hides them.
    case kPLCmdShowSelectedEffects:
        return inParam == nullptr ? kStatusNoErr
                                  : DoShowHideSelectedTrackEffxWnd((*static_cast<std::uint32_t*>(inParam) & 0xFF) != 0);
    case kPLCmdSetRegionPlayOrder:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoPlayOrder.name, kUndoPlayOrder.id, [&] {
            return DoSetRegionPlayOrder(values->id, static_cast<std::int32_t>(values->value));
        });
    case kPLCmdReorderRegionsByName:
        // One step for the whole new order; none when it is the order already.
        if (AreRegionsInNameOrder())
            return kStatusNoErr;
        return RunUndoStep(kUndoPlayOrder.name, kUndoPlayOrder.id, [this] { return DoReorderRegionsByName(); });
    case kPLCmdSetRegionName:
        // The order of the two tests matters: text may be read only once the parameter itself is
        // known not to be null. The same holds for the other commands that carry a text.
        if (inParam == nullptr || text->text == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoRegionName.name, kUndoRegionName.id,
                           [&] { return DoSetRegionName(text->id, *text->text); });
    case kPLCmdSetRegionComment:
        if (inParam == nullptr || text->text == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoRegionComment.name, kUndoRegionComment.id,
                           [&] { return DoSetRegionComment(text->id, *text->text); });
    // Opens no step, so that it can be repeated within a gain drag or run inside the step of the
    // reset below without recording twice.
    case kPLCmdSetRegionGain:
        return inParam == nullptr ? kStatusNoErr : DoSetRegionGain(values->id, static_cast<float>(values->value));
    case kPLCmdSetRegionLength:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoRegionLength.name, kUndoRegionLength.id, [&] { return DoSetRegionLength(values); });
    case kPLCmdResetRegionGain:
        if (inParam == nullptr)
            return kStatusNoErr;
        // The gain 1.0 is sent through DoCommand, like a change from a view. The lambda answers 0
        // whatever the inner command answers, so this step is kept.
        RunUndoStep(kUndoRegionGain.name, kUndoRegionGain.id, [&] {
            TrackValueParams unity{id(), 1.0, 0.0};
            DoCommand(kPLCmdSetRegionGain, &unity);
            return kStatusNoErr;
        });
        return kStatusNoErr;
    // In this and the following fade commands the first argument chooses the end of the region: 0
    // is the fade-in, 1 the fade-out.
    case kPLCmdSetFadeInLength:
    case kPLCmdSetFadeOutLength:
        return inParam == nullptr ? kStatusNoErr
                                  : DoSetRegionFadeLength(inMessage == kPLCmdSetFadeInLength ? 0 : 1, values->id,
                                                          values->value);
    case kPLCmdSetFadeInPoint:
    case kPLCmdSetFadeOutPoint: {
        if (inParam == nullptr)
            return kStatusNoErr;
        const bool in = inMessage == kPLCmdSetFadeInPoint;
        const UndoStep& step = in ? kUndoFadeInCurve : kUndoFadeOutCurve;
        return RunUndoStep(step.name, step.id, [&] {
            return DoSetRegionFadeControlPoint(in ? 0 : 1, values->id, static_cast<float>(values->value),
                                               static_cast<float>(values->value2));
        });
    }
    // A relative movement of the curve's control point, for use within a curve drag; the step
    // comes from kPLCmdBeginFadeInCurve or kPLCmdBeginFadeOutCurve.
    case kPLCmdMoveFadeInPointBy:
    case kPLCmdMoveFadeOutPointBy:
        return inParam == nullptr ? kStatusNoErr
                                  : DoMoveTrackFadeControlPointBy(inMessage == kPLCmdMoveFadeInPointBy ? 0 : 1, values);
    case kPLCmdResetFadeInCurve:
    case kPLCmdResetFadeOutCurve: {
        if (inParam == nullptr)
            return kStatusNoErr;
        const bool in = inMessage == kPLCmdResetFadeInCurve;
        const UndoStep& step = in ? kUndoFadeInCurve : kUndoFadeOutCurve;
        return RunUndoStep(step.name, step.id, [&] { return DoResetTrackFadeCurve(in ? 0 : 1, id()); });
    }
    case kPLCmdSetFadeInManual:
    case kPLCmdSetFadeOutManual:
        return inParam == nullptr ? kStatusNoErr
                                  : DoSetRegionFadeLenManualMode(inMessage == kPLCmdSetFadeInManual ? 0 : 1,
                                                                 values->id, values->value != 0.0);
    // Opens no step either: the trim drags' begin commands do that. Here 0 means the region's
    // start and 1 its end.
    case kPLCmdTrimRegionStart:
    case kPLCmdTrimRegionEnd:
        return inParam == nullptr ? kStatusNoErr : DoTrimTrack(inMessage == kPLCmdTrimRegionStart ? 0 : 1, values);
    case kPLCmdBeginRegionSheet:
    case kPLCmdBeginCDTrackSheet: {
        // Everything until the sheet closes is one step.
        const UndoStep& step = inMessage == kPLCmdBeginRegionSheet ? kUndoRegionSheet : kUndoCDTrackSheet;
        // A sheet still open is closed with its step kept, as BeginDragStep does for a drag.
        if (mSheetAction != nullptr)
            ReleaseUndoRedoAction(0, &mSheetAction);
        mSheetAction = nullptr;
        if (SetupUndoRedoAction(&mSheetAction, CXString(step.name), step.id) != kStatusNoErr)
            mSheetAction = nullptr;
        // Remembers the edit count for the comparison at the end. With 12 here and 12 at the close
        // the step is released with 1 and discarded; with 13 it is released with 0 and kept.
        mEditsAtSheetBegin = mEdits;
        // Must come after the setup above: with recording already off, the sheet's own step could
        // not be opened.
        DisableUndoRedo();
        return kStatusNoErr;
    }
    case kPLCmdEndRegionSheet:
    case kPLCmdEndCDTrackSheet:
        // Undoes the DisableUndoRedo of the begin command, and does so even when the sheet has no
        // step, so that later edits are recorded again.
        EnableUndoRedo();
        // Kept only when an edit of the sheet marked the PlayList dirty;
        // otherwise discarded, as a failed edit's step is.
        if (mSheetAction != nullptr)
            ReleaseUndoRedoAction(mEdits != mEditsAtSheetBegin ? 0 : 1, &mSheetAction);
        mSheetAction = nullptr;
        return kStatusNoErr;
    case kPLCmdSetMouseClickMode:
        return inParam == nullptr ? kStatusNoErr : SetMouseRegionClickMode(id());
    // Not a region command: the caller goes on to the CD-track commands.
    default:
        *outTaken = false;
        return kStatusNoErr;
    }
}

// The CD-track counterpart of DoRegionCommand, with the same contract for outTaken and the same
// rule that the parameter's type follows from the command.
OSStatus CPlayList::DoCDTrackCommand(std::int32_t inMessage, void* inParam, bool* outTaken)
{
    auto* values = static_cast<TrackValueParams*>(inParam);
    auto* text = static_cast<TextParams*>(inParam);
    const auto id = [&]() { return *static_cast<std::int32_t*>(inParam); };
    // Goes through a whole number to its low byte, so 1.0 gives 1 and 0.0 gives 0, but 0.5 gives 0
    // as well and so does 256.0.
    const auto flag = [&]() { return static_cast<std::uint8_t>(static_cast<std::int64_t>(values->value)); };
    *outTaken = true;
    switch (inMessage) {
    // No step is opened here and the result of the addition is not passed on: the answer is 0 in
    // any case.
    case kPLCmdAddCDTrack:
        if (inParam != nullptr)
            DoAddPlayListCDTrack(static_cast<CPlayListCDTrackPrms*>(inParam));
        return kStatusNoErr;
    case kPLCmdCutCDTrack: {
        if (inParam == nullptr)
            return kStatusNoErr;
        const auto* message = static_cast<const CutCDTrackMsg*>(inParam);
        return RunUndoStep(kUndoCutCDTrack.name, kUndoCutCDTrack.id,
                           [&] { return DoCutPlayListCDTrack(message->position, message->record, true); });
    }
    case kPLCmdSplitCDTrack:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoCutCDTrack.name, kUndoCutCDTrack.id,
                           [&] { return DoSplitPlayListCDTrack(*static_cast<std::uint32_t*>(inParam)); });
    case kPLCmdDeleteCDTrack:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoDeleteCDTrack.name, kUndoDeleteCDTrack.id,
                           [&] { return DoRemovePlayListCDTrack(id(), true, true); });
    case kPLCmdDeleteAllCDTracks:
        return RunUndoStep(kUndoDeleteCDTrack.name, kUndoDeleteCDTrack.id, [&] { return DoRemoveAllCDTracks(); });
    case kPLCmdDeleteSelectedCDTracks:
        // The deletion's own result is not used, so the step is always kept.
        return RunUndoStep(kUndoDeleteCDTrack.name, kUndoDeleteCDTrack.id, [&] {
            DoRemoveAllSelectedCDTracks();
            return kStatusNoErr;
        });
    case kPLCmdBeginCDMarkerDrag:
        return inParam == nullptr ? kStatusNoErr : DoStartSetCDTrackMarker(static_cast<const CAudioMarker*>(inParam));
    case kPLCmdEndCDMarkerDrag:
        return inParam == nullptr ? kStatusNoErr : DoEndSetCDTrackMarker(static_cast<const CAudioMarker*>(inParam));
    // Both set the pause and differ only in the last argument. Neither opens a step here; the
    // marker drag around them does, through DoStartSetCDTrackMarker.
    case kPLCmdSetCDTrackPause:
    case kPLCmdSetCDTrackPauseMove:
        if (inParam != nullptr)
            DoSetCDTrackPause(values->id, Frames(values->value), inMessage == kPLCmdSetCDTrackPauseMove);
        return kStatusNoErr;
    case kPLCmdSetCDTrackStart:
        if (inParam != nullptr)
            DoSetCDTrackStart(values->id, Frames(values->value));
        return kStatusNoErr;
    case kPLCmdSetCDTrackTitle:
        if (inParam == nullptr || text->text == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoCDTitle.name, kUndoCDTitle.id, [&] { return DoSetCDTrackTitle(text->id, *text->text); });
    case kPLCmdSetCDTrackComment:
        if (inParam == nullptr || text->text == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoCDComment.name, kUndoCDComment.id,
                           [&] { return DoSetCDTrackComment(text->id, *text->text); });
    case kPLCmdSetCDTrackCopyProt:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoCopyProt.name, kUndoCopyProt.id,
                           [&] { return DoSetCDTrackCopyProt(values->id, flag()); });
    case kPLCmdSetCDTrackEmphasis:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoEmphasis.name, kUndoEmphasis.id,
                           [&] { return DoSetCDTrackEmphasis(values->id, flag()); });
    case kPLCmdSetCDTrackISRC: {
        const auto* isrc = static_cast<const ISRCParams*>(inParam);
        if (isrc == nullptr || isrc->isrc == nullptr)
            return kStatusNoErr;
        // Checking is on unless the sender asks otherwise: a null pointer means check, and with a
        // pointer only the low byte decides, so 0 turns the check off.
        const bool check = isrc->check == nullptr || (*isrc->check & 0xFF) != 0;
        return RunUndoStep(kUndoISRC.name, kUndoISRC.id,
                           [&] { return DoSetCDTrackISRCCode(isrc->id, *isrc->isrc, check); });
    }
    case kPLCmdSetCDTrackPauseAuto:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoPauseAuto.name, kUndoPauseAuto.id,
                           [&] { return DoSetCDTrackPauseAutoMode(values->id, flag() != 0, false); });
    case kPLCmdSetCDTrackCDText: {
        const auto* cdText = static_cast<const CDTextParams*>(inParam);
        return cdText == nullptr ? kStatusNoErr : DoSetCDTrackCDTextRecord(cdText->id, cdText->record);
    }
    case kPLCmdSelectCDTrack:
    case kPLCmdUnselectCDTrack:
        if (inParam != nullptr)
            DoSelectCDTrack(id(), inMessage == kPLCmdSelectCDTrack);
        return kStatusNoErr;
    case kPLCmdUnselectAllCDTracks:
        return DoUnselectAllCDTracks();
    case kPLCmdToggleCDTrack:
        // The track is looked up first because its present state decides the new one; an ID with
        // no track is passed over and answered with 0.
        if (inParam != nullptr)
            if (const CPlayListCDTrackPrms* track = GetCDTrackPrmsByID(id()); track != nullptr)
                DoSelectCDTrack(id(), track->IsItemSelected() == 0);
        return kStatusNoErr;
    case kPLCmdSetAllPauses:
        if (inParam == nullptr)
            return kStatusNoErr;
        return RunUndoStep(kUndoSetAllPauses.name, kUndoSetAllPauses.id, [&] {
            return DoSetAllCDTrackPausesTo(static_cast<PlayListSetAllPauseMsg*>(inParam));
        });
    default:
        *outTaken = false;
        return kStatusNoErr;
    }
}

// Offers each command to the region table, then to the CD-track table, then to the transport
// commands below, and last to the base class. The first one that knows the message settles its
// status.
OSStatus CPlayList::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    bool taken = false;
    // The status counts only when taken is set. A failed region command is therefore returned as
    // it is and not offered to the CD-track table.
    OSStatus status = DoRegionCommand(inMessage, inParam, &taken);
    if (taken)
        return status;
    status = DoCDTrackCommand(inMessage, inParam, &taken);
    if (taken)
        return status;
    const auto id = [&]() { return *static_cast<std::int32_t*>(inParam); };
    switch (inMessage) {
    case kPLCmdPositionChanged: {
        // An exception among the commands here: a missing position is an error, not a request to
        // do nothing.
        if (inParam == nullptr)
            return kStatusBadArgument;
        // The playback marker follows; the views are told in any case.
        std::uint32_t position = *static_cast<std::uint32_t*>(inParam);
        // Gets the address of the local copy, so the sender's own value cannot be changed through
        // it.
        DoUpdatePlaybackPosition(&position);
        return kStatusNoErr;
    }
    // Taken and answered with 0 on purpose of the table: without this case the message would fall
    // through to the base class.
    case kPLCmdRegionPlaying:
        return kStatusNoErr;
    // The commands from here on move the playback position or set its cycle and display; none of
    // them opens an undo step in this function.
    case kPLCmdGoToRegion:
        return inParam == nullptr ? kStatusNoErr : DoGoToRegion(id());
    case kPLCmdNextRegion:
        return DoGoToNextRegion();
    case kPLCmdPrevRegion:
        return DoGoToPrevRegion();
    case kPLCmdGoToCDTrack:
        return inParam == nullptr ? kStatusNoErr : DoGoToCDTrack(id());
    case kPLCmdNextCDTrack:
        return DoGoToNextCDTrack();
    case kPLCmdPrevCDTrack:
        return DoGoToPrevCDTrack();
    case kPLCmdCycleOnRegion:
        return inParam == nullptr ? kStatusNoErr : DoSetPlaybackCycleOnRegion(id(), false);
    case kPLCmdCycleOnCDTrack:
        return inParam == nullptr ? kStatusNoErr : DoSetPlaybackCycleOnCDTrack(id(), false);
    case kPLCmdSetTimeDisplayMode:
        return inParam == nullptr ? kStatusNoErr : DoSetTransportTimeDisplayMode(id());
    default:
        // An unknown message is not an error at this level; the base class decides what to answer.
        return CTransportUser::DoCommandSelf(inMessage, inParam);
    }
}
