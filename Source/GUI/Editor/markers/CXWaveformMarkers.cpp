/*
 * Keeps a line pane, and with a ruler a head pane, for each marker of the bound sample, and turns
 * mouse gestures into model commands. InitMarkers and InitRegionPanes build the panes;
 * ListenFromManager then adds, removes, moves or hides them as messages arrive. A drag runs from
 * BeginDrag through StepDrag to MouseRelease. A step sends a command instead of moving the pane,
 * which is placed again when the matching message comes in. Sample, zoom and scroll origin are
 * asked for anew at each use, so none of them is cached here.
 */
#include "CXWaveformMarkers.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "CAudioFilePlayer.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CManagerGUI.h"
#include "CMarkerManager.h"
#include "CRegionManager.h"
#include "CXMarkerHeadPane.h"
#include "CXMarkerPane.h"
#include "CXScrollableView.h"
#include "DeveloperLog.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

namespace {
constexpr OSStatus kStatusNoModel = 2400;
// At 100 ms, a pointer held past an edge scrolls the view up to ten times a second.
constexpr int kTrackingTimeOutMs = 100;
} // namespace

// The view and the binding are kept as references and must outlive this object; the zoom function
// must be callable, as every placement calls it.
CXWaveformMarkers::CXWaveformMarkers(CXScrollableView& inView, CManagerGUI& inBinding,
                                     std::function<double()> inFramesPerPixel)
    : mView(inView), mBinding(inBinding), mFramesPerPixel(std::move(inFramesPerPixel))
{
}

// Defined here because the header only forward-declares the pane and timer types, and unique_ptr
// needs them complete to delete them.
CXWaveformMarkers::~CXWaveformMarkers() = default;

// Null when no manager is bound or when it is not a CAudioSample; callers check for this each
// time.
CAudioSample* CXWaveformMarkers::GetSample() const
{
    return dynamic_cast<CAudioSample*>(mBinding.GetManager());
}

// Every command leaves through here under the view ID of the binding. The drag methods ignore the
// status, so a refused command does not end a drag.
OSStatus CXWaveformMarkers::Send(std::int32_t inCommand, void* inParam) const
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kErrNilPointer;
    return sample->DoCommand(mBinding.GetViewID(), inCommand, inParam, 1, 1);
}

// Works out an item's place from the current zoom and scroll origin, without asking for a repaint;
// callers follow with Changed.
void CXWaveformMarkers::Place(CXMarkerItem* inItem) const
{
    if (inItem != nullptr)
        inItem->RefreshImagePosition(mFramesPerPixel(), mView.GetOriginX());
}

// Lines and heads live in two widgets, so both are marked for repaint. Qt merges repeated update
// calls, which makes it cheap to call this once per marker.
void CXWaveformMarkers::Changed() const
{
    mView.update();
    if (mRuler != nullptr)
        mRuler->update();
}

// Never answers null: a null marker still gets a pane, so a later Initialize can point it at a
// real one.
std::unique_ptr<CXMarkerPane> CXWaveformMarkers::CreateMarkerPane(CAudioMarker* inMarker) const
{
    auto line = std::make_unique<CXMarkerPane>();
    line->Initialize(inMarker, CXMarkerItem::kAlignCentre);
    Place(line.get());
    return line;
}

// Without a ruler there is no head, and none is made later for an existing line. SetTimeRuler
// therefore has to come before InitMarkers, InitRegionPanes and AddGenericMarkerPane.
std::unique_ptr<CXMarkerHeadPane> CXWaveformMarkers::CreateMarkerHeadPane(CAudioMarker* inMarker) const
{
    if (mRuler == nullptr)
        return nullptr;
    auto head = std::make_unique<CXMarkerHeadPane>();
    const OSStatus status = head->Initialize(inMarker, CXMarkerItem::kAlignCentre);
    // A failed image is only logged; the head is still placed and returned.
    if (status != kStatusNoErr)
        Log_Message(1, "The head image of a marker did not load (%d)", static_cast<int>(status));
    Place(head.get());
    return head;
}

OSStatus CXWaveformMarkers::InitMarkers()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr) {
        Log_Message(1, "Error: Invalid manager reference in CXAudioSampleWaveformGUI::CreateGenericMarkers() (2396)");
        return kStatusNoModel;
    }
    // This order fixes the slot numbers used throughout: 0 playback, 1 loop start, 2 loop end, 3
    // edit.
    CAudioMarker* fixed[4] = {sample->GetPlaybackMarker(), sample->GetLoopStartMarker(), sample->GetLoopEndMarker(),
                              sample->GetEditMarker()};
    for (int slot = 0; slot < 4; ++slot) {
        mLines[slot] = CreateMarkerPane(fixed[slot]);
        mHeads[slot] = CreateMarkerHeadPane(fixed[slot]);
    }
    // Emptied first so that a second call rebuilds the list and does not double it.
    mGeneric.clear();
    // The model counts generic markers from 1: with three markers the indices are 1, 2 and 3.
    for (std::uint32_t index = 1; index <= sample->GetNumOfGenericMarkers(); ++index)
        AddGenericMarkerPane(sample->GetGenericMarkerAtIndex(static_cast<std::int32_t>(index)));
    Changed();
    return kStatusNoErr;
}

// Makes both panes even when no region is selected, so that UpdateRegionState has something to
// point at a region later.
OSStatus CXWaveformMarkers::InitRegionPanes()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr) {
        Log_Message(1, "Error: Invalid manager reference in CXAudioSampleWaveformGUI::InitRegionPanes() (2396)");
        return kStatusNoModel;
    }
    CAudioMarker* ends[2] = {sample->GetAudioRegionStartMarker(), sample->GetAudioRegionEndMarker()};
    for (int end = 0; end < 2; ++end) {
        mRegionLines[end] = CreateMarkerPane(ends[end]);
        // A line of no region shows nothing.
        mRegionLines[end]->SetVisible(ends[end] != nullptr && ends[end]->IsActive() != 0);
        mRegionHeads[end] = CreateMarkerHeadPane(ends[end]);
    }
    Changed();
    return kStatusNoErr;
}

// Reuses the panes made by InitRegionPanes and creates none; before that call there is nothing to
// update.
OSStatus CXWaveformMarkers::UpdateRegionState()
{
    CAudioSample* sample = GetSample();
    if (sample == nullptr)
        return kStatusNoModel;
    CAudioMarker* ends[2] = {sample->GetAudioRegionStartMarker(), sample->GetAudioRegionEndMarker()};
    for (int end = 0; end < 2; ++end) {
        if (mRegionLines[end] != nullptr) {
            mRegionLines[end]->Initialize(ends[end], CXMarkerItem::kAlignCentre);
            // CXMarkerPane::Initialize leaves the visibility alone for a null marker, so without
            // this the line of the former region would stay on screen.
            if (ends[end] == nullptr)
                mRegionLines[end]->SetVisible(false);
        }
        if (mRegionHeads[end] != nullptr)
            mRegionHeads[end]->Initialize(ends[end], CXMarkerItem::kAlignCentre);
        UpdateMarkerPosition(mRegionLines[end].get(), mRegionHeads[end].get());
    }
    Changed();
    return kStatusNoErr;
}

// Appends without looking for an existing pane, so adding the same marker twice gives two records.
// The newest is last, which is also the topmost when painted.
OSStatus CXWaveformMarkers::AddGenericMarkerPane(CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return kErrNilPointer;
    GenericRecord record;
    record.line = CreateMarkerPane(inMarker);
    record.head = CreateMarkerHeadPane(inMarker);
    mGeneric.push_back(std::move(record));
    Changed();
    return kStatusNoErr;
}

// Finds the record by the marker ID its line reports and erases line and head together. An unknown
// ID is logged but still answers no error.
OSStatus CXWaveformMarkers::RemoveGenericMarkerPane(std::int32_t inMarkerID)
{
    const auto found = std::find_if(mGeneric.begin(), mGeneric.end(), [inMarkerID](const GenericRecord& inRecord) {
        return inRecord.line != nullptr && inRecord.line->GetMarkerID() == inMarkerID;
    });
    if (found == mGeneric.end()) {
        Log_Message(1, "WARNING: markerPane not found in CXAudioSampleWaveformGUI::RemoveGenericMarkerPane() (2396)");
        return kStatusNoErr;
    }
    mGeneric.erase(found);
    Changed();
    return kStatusNoErr;
}

// Reads the selection from the markers themselves, through the lines, so they must still report
// themselves selected when this runs.
OSStatus CXWaveformMarkers::RemoveSelectedMarkerPanes()
{
    std::erase_if(mGeneric, [](const GenericRecord& inRecord) {
        const CAudioMarker* marker = inRecord.line != nullptr ? inRecord.line->GetAudioMarkerRef() : nullptr;
        return marker != nullptr && marker->IsSelected() != 0;
    });
    Changed();
    return kStatusNoErr;
}

// Refreshes a line with its head and repaints only if one of them moved. A null line skips the
// head as well.
void CXWaveformMarkers::UpdateMarkerPosition(CXMarkerPane* inLine, CXMarkerHeadPane* inHead)
{
    if (inLine == nullptr)
        return;
    bool moved = inLine->RefreshImagePosition(mFramesPerPixel(), mView.GetOriginX());
    // The call stands left of the "or" on purpose: the other way round, a line that moved would
    // keep its head from being refreshed.
    if (inHead != nullptr)
        moved = inHead->RefreshImagePosition(mFramesPerPixel(), mView.GetOriginX()) || moved;
    if (moved)
        Changed();
}

void CXWaveformMarkers::UpdateGenericMarkerPosition(const CAudioMarker* inMarker)
{
    if (inMarker == nullptr)
        return;
    // Matched by ID, not by pointer; the search ends at the first match.
    for (GenericRecord& record : mGeneric)
        if (record.line != nullptr && record.line->GetMarkerID() == inMarker->GetMarkerID()) {
            UpdateMarkerPosition(record.line.get(), record.head.get());
            return;
        }
}

void CXWaveformMarkers::UpdateAllMarkersPosition()
{
    for (int slot : {0, 1, 2})
        UpdateMarkerPosition(mLines[slot].get(), mHeads[slot].get());
    for (int end : {0, 1})
        UpdateMarkerPosition(mRegionLines[end].get(), mRegionHeads[end].get());
    UpdateMarkerPosition(mLines[3].get(), mHeads[3].get());
    for (GenericRecord& record : mGeneric)
        UpdateMarkerPosition(record.line.get(), record.head.get());
    // Repaints once more even if no item reported a move.
    Changed();
}

// Only slots 1 and 2, the loop ends, are shown or hidden; their positions stay as they are.
void CXWaveformMarkers::UpdateLoopMarkersState(bool inOn)
{
    for (int slot : {1, 2}) {
        if (mLines[slot] == nullptr)
            continue;
        mLines[slot]->SetVisible(inOn);
        if (mHeads[slot] != nullptr)
            mHeads[slot]->SetVisible(inOn);
    }
    Changed();
}

// The message decides what inParam points to, so each case must cast to the type its sender used.
// A null parameter skips the work but still counts as handled.
bool CXWaveformMarkers::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kCmdUpdatePlaybackPosition:
        UpdateMarkerPosition(mLines[0].get(), mHeads[0].get());
        return true;
    case kCmdSetLoopStartMarker:
        UpdateMarkerPosition(mLines[1].get(), mHeads[1].get());
        return true;
    case kCmdSetLoopEndMarker:
        UpdateMarkerPosition(mLines[2].get(), mHeads[2].get());
        return true;
    case kCmdSetEditPosition:
        UpdateMarkerPosition(mLines[3].get(), mHeads[3].get());
        return true;
    // Both messages carry the same record, from which only the marker is used here.
    case kCmdAddPositionMarker:
    case kCmdAddGenericMarker:
        if (inParam != nullptr)
            AddGenericMarkerPane(static_cast<const MarkerPositionParams*>(inParam)->marker);
        return true;
    case kCmdAddAudioMarker:
        if (inParam != nullptr)
            AddGenericMarkerPane(static_cast<const MarkerReferenceParams*>(inParam)->marker);
        return true;
    case kCmdRemoveGenericMarker:
        if (inParam != nullptr)
            RemoveGenericMarkerPane(*static_cast<const std::int32_t*>(inParam));
        return true;
    case kCmdRemoveSelectedMarkers:
        RemoveSelectedMarkerPanes();
        return true;
    case kCmdSetGenericMarkerPosition:
        if (inParam != nullptr)
            UpdateGenericMarkerPosition(static_cast<const MarkerPositionParams*>(inParam)->marker);
        return true;
    case kCmdActivateLoopMarkers:
        // Only the low byte is the switch: 0x101 turns the loop markers on, 0x100 turns them off.
        if (inParam != nullptr)
            UpdateLoopMarkersState((*static_cast<const std::uint32_t*>(inParam) & 0xFF) != 0);
        return true;
    case kCmdSetRegionStart:
        UpdateMarkerPosition(mRegionLines[0].get(), mRegionHeads[0].get());
        return true;
    case kCmdSetRegionEnd:
        UpdateMarkerPosition(mRegionLines[1].get(), mRegionHeads[1].get());
        return true;
    case kAGMsgAfterUndo:
        // Undo may have moved any marker, and switched the loop on or off
        // again (an edit that left the loop empty, undone) without a message
        // of its own.
        if (const CAudioSample* sample = GetSample(); sample != nullptr && sample->GetLoopStartMarker() != nullptr)
            UpdateLoopMarkersState(sample->GetLoopStartMarker()->IsActive() != 0);
        UpdateAllMarkersPosition();
        // Answers false although the markers were refreshed, so a caller that passes on unhandled
        // messages can still act on the undo.
        return false;
    default:
        return false;
    }
}

// ---- The drag ---------------------------------------------------------------

std::uint8_t CXWaveformMarkers::StartMarkerDrag(CAudioMarker* inMarker, std::uint32_t inModifiers,
                                                const QPointF& inPoint)
{
    // With no marker or model nothing is sent and the tracking flag is answered unchanged.
    CAudioSample* sample = GetSample();
    if (inMarker == nullptr || sample == nullptr)
        return mTracking;
    mTracking = 1;
    const bool shift = (inModifiers & kModifierShift) != 0;
    // Only the low 16 bits tell the kind of marker; the other drag methods mask the type in the
    // same way.
    const std::uint32_t type = inMarker->GetMarkerType() & 0xFFFF;
    // A range test, so it relies on the playback to generic type constants being consecutive, with
    // the region types outside.
    if (type >= kMarkerPlayback && type <= kMarkerGeneric) {
        MarkerStatusParams status;
        status.kind = type;
        status.markerID = inMarker->GetMarkerID();
        status.flag = 1;
        if (shift) {
            // The command switches the selection, so it is sent only for an unselected marker; a
            // shift press on a selected one keeps it selected.
            if (inMarker->IsSelected() == 0)
                Send(kCmdSwitchMarkerSelection, &status);
        } else {
            Send(kCmdSelectMarker, &status);
            // A plain press leaves this marker as the selection, so selected ends of the region
            // are deselected, each by its own command.
            if (const CAudioRegion* region = sample->GetSelectedAudioRegion()) {
                AudioRegionParams record;
                record.regionID = sample->GetSelectedAudioRegionID();
                if (region->IsStartSelected())
                    Send(kCmdDeselectRegionStart, &record);
                if (region->IsEndSelected())
                    Send(kCmdDeselectRegionEnd, &record);
            }
        }
    } else if (type == kMarkerRegionStart || type == kMarkerRegionEnd) {
        const CAudioRegion* region = sample->GetSelectedAudioRegion();
        if (region == nullptr) {
            Log_Message(1, "WARNING: moving a region marker without selected region (2396)");
        } else {
            AudioRegionParams record;
            record.regionID = sample->GetSelectedAudioRegionID();
            const bool start = type == kMarkerRegionStart;
            // Read before any command goes out, since the commands below change it.
            const bool pointSelected = start ? region->IsStartSelected() : region->IsEndSelected();
            const std::int32_t select = start ? kCmdSelectRegionStart : kCmdSelectRegionEnd;
            const std::int32_t deselect = start ? kCmdDeselectRegionStart : kCmdDeselectRegionEnd;
            if (shift) {
                Send(select, &record);
            } else {
                // A plain press toggles the pressed end, then deselects the other end and all
                // markers. With the start selected, pressing it again leaves neither end selected.
                Send(pointSelected ? deselect : select, &record);
                Send(start ? kCmdDeselectRegionEnd : kCmdDeselectRegionStart, &record);
                Send(kCmdDeselectAllMarkers, nullptr);
            }
        }
    } else {
        Log_Message(1, "Warning: Marker type mismatch in CXAudioSampleWaveformGUI::StartMarkerDrag() (2396)");
    }
    mDragStart = inPoint;
    // Sent after the selection commands, and for an unknown type too, so that EndMarkerDrag has a
    // drag to close.
    Send(kPlayerCmdStartMarkerDrag, inMarker);
    return mTracking;
}

// Handles one edge per call and answers 0, with the point untouched, when the view did not scroll.
// MoveMarkerToPoint ignores the answer and uses the point as it was left.
std::int32_t CXWaveformMarkers::ScrollByMoveMarker(QPointF& ioPoint)
{
    const double x = ioPoint.x();
    const double left = 0.0;
    const double right = static_cast<double>(mView.width());
    const double k = kAutoscrollFactor;
    if (x >= right) {
        // Rounded to whole pixels: an overshoot under half a pixel, or a point exactly on the
        // edge, scrolls nothing.
        const auto distance = static_cast<std::int64_t>(std::llround((x - right) * k));
        if (distance == 0 || !mView.ScrollBy(-distance, 0, true))
            return 0;
        // Mirrors the point at the right edge: in a view 800 wide, x 830 scrolls by -30 and
        // becomes 830 - 60 = 770.
        ioPoint.setX(x - 2.0 * k * (x - right));
        return 1;
    }
    if (x <= left) {
        const auto distance = static_cast<std::int64_t>(std::llround((left - x) * k));
        if (distance == 0 || !mView.ScrollBy(distance, 0, true))
            return 0;
        // The same mirror at the left edge: x -20 scrolls by 20 and becomes 20.
        ioPoint.setX(left + (left - x) * k);
        return 1;
    }
    return 0;
}

std::uint32_t CXWaveformMarkers::FrameAt(const QPointF& inPoint) const
{
    // The scroll origin turns a view coordinate into one along the whole waveform image.
    const double imageX = inPoint.x() + static_cast<double>(mView.GetOriginX());
    if (imageX <= 0.0)
        return 0;
    // Cut down to a whole frame: image x 770 at 2.5 frames per pixel is 1925, and x 771 is 1927.5,
    // giving 1927.
    const double frame = std::trunc(imageX * mFramesPerPixel());
    // Clamped before the cast, because converting a double beyond the 32-bit range is undefined.
    // The end of the sample is not checked here.
    return static_cast<std::uint32_t>(std::clamp(frame, 0.0, 4294967295.0));
}

OSStatus CXWaveformMarkers::MoveMarkerToPoint(CAudioMarker* inMarker, QPointF& ioPoint)
{
    if (inMarker == nullptr)
        return kErrNilPointer;
    // This range runs on to the region end, so the region types must follow the generic type in
    // number.
    const std::uint32_t type = inMarker->GetMarkerType() & 0xFFFF;
    if (type < kMarkerPlayback || type > kMarkerRegionEnd) {
        Log_Message(1, "Warning: Marker type mismatch in CXAudioSampleWaveformGUI::MoveMarkerToPortPoint() (2396)");
        return kStatusNoErr;
    }
    // Must come before FrameAt, which reads the point this may rewrite and the origin after the
    // scroll.
    ScrollByMoveMarker(ioPoint);
    if (GetSample() == nullptr)
        return kErrNilPointer;
    std::uint32_t frame = FrameAt(ioPoint);
    switch (type) {
    case kMarkerPlayback:
        Send(kTransportCmdGoTo, &frame);
        break;
    case kMarkerEdit:
        Send(kCmdSetEditPosition, &frame);
        break;
    case kMarkerLoopStart:
        Send(kCmdSetLoopStartMarker, &frame);
        break;
    case kMarkerLoopEnd:
        Send(kCmdSetLoopEndMarker, &frame);
        break;
    // Generic markers share one command, so the record has to name the marker by ID; the fixed
    // ones each have their own command and need only the frame.
    case kMarkerGeneric: {
        MarkerPositionParams record;
        record.markerID = inMarker->GetMarkerID();
        record.channelCode = 2;
        record.position = frame;
        Send(kCmdSetGenericMarkerPosition, &record);
        break;
    }
    case kMarkerRegionStart: {
        AudioRegionParams record;
        record.start = frame;
        Send(kCmdSetRegionStart, &record);
        break;
    }
    // Region end: the range test above and the other cases leave no other named type for this
    // branch.
    default: {
        AudioRegionParams record;
        record.end = frame;
        Send(kCmdSetRegionEnd, &record);
        break;
    }
    }
    return kStatusNoErr;
}

// Tested against the whole top-level window, so a drop on the ruler or another view inside it
// keeps the marker. A point exactly on the border counts as inside.
bool CXWaveformMarkers::IsOutsideWindow(const QPointF& inPoint) const
{
    const QWidget* window = mView.window();
    const QPointF inWindow = mView.mapTo(window, inPoint);
    return !QRectF(window->rect()).contains(inWindow);
}

OSStatus CXWaveformMarkers::EndMarkerDrag(CAudioMarker* inMarker, const QPointF& inPoint)
{
    // The flag is cleared on this path too, or the view would go on as if tracking.
    if (inMarker == nullptr || GetSample() == nullptr) {
        mTracking = 0;
        return kErrNilPointer;
    }
    // Held while the model may drop the marker (2007).
    inMarker->AddRef(nullptr);
    // The drag is closed before any removal, so the removal reaches the model as a command of its
    // own.
    Send(kPlayerCmdEndMarkerDragSnap, inMarker);
    mTracking = 0;
    if ((inMarker->GetMarkerType() & 0xFFFF) == kMarkerGeneric && IsOutsideWindow(inPoint)) {
        std::int32_t id = inMarker->GetMarkerID();
        Send(kCmdRemoveGenericMarker, &id);
    }
    // Last use of the marker: its type and ID are read above, after commands that may have made
    // the model let go of it.
    inMarker->Release(nullptr);
    return kStatusNoErr;
}

// ---- The gesture --------------------------------------------------------------

bool CXWaveformMarkers::MousePress(const QPointF& inPoint, std::uint32_t inModifiers)
{
    // Only lines are tested; a press on a head enters through BeginDrag with the head's marker.
    CXMarkerPane* line = LineAt(inPoint);
    return line != nullptr && BeginDrag(line->GetAudioMarkerRef(), inPoint, inModifiers);
}

bool CXWaveformMarkers::BeginDrag(CAudioMarker* inMarker, const QPointF& inPoint, std::uint32_t inModifiers)
{
    // A second press during a drag is refused, which keeps one reference and one marker per
    // gesture.
    if (inMarker == nullptr || GetSample() == nullptr || mDragged != nullptr)
        return false;
    mDragged = inMarker;
    // Held for the whole gesture, as the model may drop the marker between two mouse events;
    // MouseRelease gives it back.
    mDragged->AddRef(nullptr);
    mPointer = inPoint;
    // Starting from the press point means that a click without horizontal movement sends no
    // position, so the marker does not jump to the pointer.
    mLastMoveX = inPoint.x();
    StartMarkerDrag(inMarker, inModifiers, inPoint);
    if (mTimer == nullptr) {
        mTimer = std::make_unique<QTimer>();
        mTimer->setInterval(kTrackingTimeOutMs);
        // Capturing this is sound because the timer is a member and is destroyed along with the
        // object.
        QObject::connect(mTimer.get(), &QTimer::timeout, [this] { TrackingTimeOut(); });
    }
    mTimer->start();
    return true;
}

void CXWaveformMarkers::StepDrag(const QPointF& inPoint)
{
    // Compares x only, so vertical movement sends nothing, and neither does a time-out with the
    // pointer at rest inside the view.
    if (mDragged == nullptr || inPoint.x() == mLastMoveX)
        return;
    QPointF point = inPoint;
    MoveMarkerToPoint(mDragged, point);
    // Stores the x as rewritten by the autoscroll. A pointer held at 830 leaves 770 here, so the
    // next time-out sees a difference and scrolls again; once the view cannot scroll, 830 is
    // stored and the steps stop.
    mLastMoveX = point.x();
}

void CXWaveformMarkers::MouseMove(const QPointF& inPoint)
{
    // Stored even without a drag, for the timer, which has no position of its own; StepDrag does
    // nothing unless a marker is held.
    mPointer = inPoint;
    StepDrag(inPoint);
}

void CXWaveformMarkers::TrackingTimeOut()
{
    StepDrag(mPointer);
}

void CXWaveformMarkers::MouseRelease(const QPointF& inPoint)
{
    // Stopped before anything else so that no time-out steps a drag that is ending.
    if (mTimer != nullptr)
        mTimer->stop();
    // No marker was held, but the flag may have been set through SetTracking, so it is cleared all
    // the same.
    if (mDragged == nullptr) {
        mTracking = 0;
        return;
    }
    // One last step, so the marker ends under the release point even if no move event came for it.
    StepDrag(inPoint);
    CAudioMarker* marker = mDragged;
    // Cleared before the closing commands, so IsDragging already answers false to whatever they
    // set off.
    mDragged = nullptr;
    EndMarkerDrag(marker, inPoint);
    // Balances the AddRef in BeginDrag; the local pointer must not be used after it.
    marker->Release(nullptr);
}

// ---- Painting and hit testing ----------------------------------------------------

void CXWaveformMarkers::DrawLines(QPainter& ioPainter, int inHeight) const
{
    // Fixed lines first, then region, then generic, so later ones cover earlier ones. LineAt
    // searches in the reverse order; change both together.
    for (const auto& line : mLines)
        if (line != nullptr)
            line->Draw(ioPainter, inHeight);
    for (const auto& line : mRegionLines)
        if (line != nullptr)
            line->Draw(ioPainter, inHeight);
    for (const GenericRecord& record : mGeneric)
        if (record.line != nullptr)
            record.line->Draw(ioPainter, inHeight);
}

void CXWaveformMarkers::DrawHeads(QPainter& ioPainter, int inHeight) const
{
    // Same layering as DrawLines, and the reverse of the search in HeadAt.
    for (const auto& head : mHeads)
        if (head != nullptr)
            head->Draw(ioPainter, inHeight);
    for (const auto& head : mRegionHeads)
        if (head != nullptr)
            head->Draw(ioPainter, inHeight);
    for (const GenericRecord& record : mGeneric)
        if (record.head != nullptr)
            record.head->Draw(ioPainter, inHeight);
}

CXMarkerPane* CXWaveformMarkers::LineAt(const QPointF& inPoint) const
{
    // The last made lies on top: generic markers first, then the fixed ones
    // from the edit line back.
    for (auto record = mGeneric.rbegin(); record != mGeneric.rend(); ++record)
        if (record->line != nullptr && record->line->HitTest(inPoint.x(), inPoint.y()))
            return record->line.get();
    for (int end : {1, 0})
        if (mRegionLines[end] != nullptr && mRegionLines[end]->HitTest(inPoint.x(), inPoint.y()))
            return mRegionLines[end].get();
    for (int slot : {3, 2, 1, 0})
        if (mLines[slot] != nullptr && mLines[slot]->HitTest(inPoint.x(), inPoint.y()))
            return mLines[slot].get();
    return nullptr;
}

CXMarkerHeadPane* CXWaveformMarkers::HeadAt(const QPointF& inPoint) const
{
    // Searched from the top layer down, so where heads overlap the one seen in front is hit.
    for (auto record = mGeneric.rbegin(); record != mGeneric.rend(); ++record)
        if (record->head != nullptr && record->head->HitTest(inPoint.x(), inPoint.y()))
            return record->head.get();
    for (int end : {1, 0})
        if (mRegionHeads[end] != nullptr && mRegionHeads[end]->HitTest(inPoint.x(), inPoint.y()))
            return mRegionHeads[end].get();
    for (int slot : {3, 2, 1, 0})
        if (mHeads[slot] != nullptr && mHeads[slot]->HitTest(inPoint.x(), inPoint.y()))
            return mHeads[slot].get();
    return nullptr;
}

std::vector<std::pair<std::int64_t, std::int32_t>> CXWaveformMarkers::HeadSpans() const
{
    std::vector<std::pair<std::int64_t, std::int32_t>> spans;
    const auto add = [&spans](const CXMarkerHeadPane* inHead) {
        // Hidden heads and heads without a marker are left out, so an index into the result does
        // not match a slot number.
        if (inHead != nullptr && inHead->IsVisible() && inHead->GetAudioMarkerRef() != nullptr)
            spans.emplace_back(inHead->GetXPosition(), inHead->GetWidth());
    };
    for (const auto& head : mHeads)
        add(head.get());
    for (const auto& head : mRegionHeads)
        add(head.get());
    for (const GenericRecord& record : mGeneric)
        add(record.head.get());
    return spans;
}
