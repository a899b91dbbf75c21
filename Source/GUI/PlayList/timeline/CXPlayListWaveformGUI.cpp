/*
 * Shows the PlayList's regions as lanes in two rows and turns mouse gestures and drops into
 * PlayList commands. A press finds a marker, a stage handle or a lane; the lane broadcasts a
 * message, ListenToMessageFromController translates it into a command, and the PlayList's own
 * message returns through ListenFromManager, where lanes are added, dropped, ordered and placed.
 * The lanes must match the regions one for one before they are ordered. Commands can therefore
 * change mLanes while a mouse handler is still running, and mMouse holds a plain pointer to a lane
 * that has to be cleared with it.
 */
#include "CXPlayListWaveformGUI.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include "CAppError.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CPLNewTrackPrms.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CPLTrackDragTask.h"
#include "CRegionDragTask.h"
#include "CSelectionDragTask.h"
#include "CTransportUser.h"
#include "CXAlert.h"
#include "CXAudioSampleWaveformGUI.h"
#include "CXDragMimeData.h"
#include "CXFrameWindowView.h"
#include "CXWindow.h"
#include "CXPLTimeRulerView.h"
#include "CXPLTrackWaveformGUI.h"
#include "PlayListLaneMessages.h"
#include "StatusCodes.h"

using namespace pllane;

namespace {
// Cuts off the fraction and holds the result in the 32-bit range, so that an offset plus a frame
// beyond 4294967295 gives that limit and a negative value gives 0. Converting such values directly
// would be undefined.
std::uint32_t ToFrame(double inFrame)
{
    return static_cast<std::uint32_t>(std::clamp(std::trunc(inFrame), 0.0, 4294967295.0));
}
} // namespace

CXPlayListWaveformGUI::CXPlayListWaveformGUI(QWidget* inParent)
    : CXWaveformGUI(inParent)
{
    setAcceptDrops(true);
    // Tracking brings move events without a button, which mouseMoveEvent needs to choose the
    // cursor. The opaque attribute tells Qt not to erase first; DrawContent keeps to that by
    // filling the update rectangle before it draws anything else.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CXPlayListWaveformGUI::~CXPlayListWaveformGUI()
{
    // A drag may still be open when the view goes; its step marker is a counted reference that
    // EndMarkerDrag would otherwise give back.
    if (mMarkerDrag.stepMarker != nullptr)
        mMarkerDrag.stepMarker->Release(nullptr);
    if (GetTimeRuler() != nullptr)
        mRuler->Initialize(nullptr, nullptr);
    mRuler = nullptr;
    // The lanes hold references to regions and go first. mPlayList is cleared before the manager
    // is taken away, so a call that comes back here meanwhile finds no PlayList, and the view's
    // own reference is given up last.
    mLanes.clear();
    CPlayList* playList = mPlayList;
    mPlayList = nullptr;
    SetManager(nullptr);
    if (playList != nullptr)
        playList->Release(nullptr);
}

OSStatus CXPlayListWaveformGUI::Initialize(CPlayList* inPlayList)
{
    // The new reference is taken before the old one is released, so that passing the same PlayList
    // again cannot destroy it in between. Null unbinds the view and leaves it without lanes.
    if (inPlayList != nullptr)
        inPlayList->AddRef(nullptr);
    mLanes.clear();
    CPlayList* previous = mPlayList;
    mPlayList = nullptr;
    SetManager(nullptr);
    if (previous != nullptr)
        previous->Release(nullptr);
    mPlayList = inPlayList;
    if (mPlayList == nullptr)
        return 0;
    return SetManager(mPlayList);
}

// Needs both the PlayList and the manager. The lanes come before the ruler and the refresh,
// because the refresh places only lanes that exist.
OSStatus CXPlayListWaveformGUI::SetManagerSelf()
{
    if (mPlayList == nullptr || GetManager() == nullptr)
        return kStatusNilPointer;
    CXWaveformGUI::SetManagerSelf();
    // Lanes for the regions that exist already, in play order.
    SyncLanesWithPlayList();
    if (GetTimeRuler() != nullptr)
        mRuler->Initialize(this, mPlayList);
    RefreshWaveformLength(true);
    return 0;
}

OSStatus CXPlayListWaveformGUI::SetTimeRuler(CXPLTimeRulerView* inRuler)
{
    // A second ruler is refused while one is attached. The ruler may come before the PlayList: it
    // is then initialised with null here, and again by SetManagerSelf once there is one.
    if (GetTimeRuler() != nullptr)
        return kStatusBadArgument;
    mRuler = inRuler;
    mRulerGuard = inRuler;
    if (mRuler != nullptr)
        mRuler->Initialize(this, mPlayList);
    return 0;
}

OSStatus CXPlayListWaveformGUI::SetFrameWindowView(CXFrameWindowView* inFrameWindow)
{
    mFrameWindow = inFrameWindow;
    if (mFrameWindow != nullptr) {
        // The frame starts out covering the whole PlayList, or nothing without one; a scrolling
        // view narrows it afterwards.
        mFrameWindow->ChangeFrameWindow(0.0, mPlayList != nullptr ? mPlayList->GetTotalLength() : 0.0, false);
        mFrameWindow->SetBackgroundColor(ToQColor(GetBackPlaneColor()), true);
        mFrameWindow->SetFrameColor(ToQColor(GetXAxeColor()), true);
    }
    return 0;
}

void CXPlayListWaveformGUI::RedrawRuler()
{
    if (GetTimeRuler() != nullptr)
        mRuler->update();
}

CXPLTrackWaveformGUI* CXPlayListWaveformGUI::GetLane(std::size_t inIndex) const
{
    return inIndex < mLanes.size() ? mLanes[inIndex].get() : nullptr;
}

// Compares the IDs that the lanes have stored instead of asking their regions, so that a lane
// whose region is already gone can still be found.
CXPLTrackWaveformGUI* CXPlayListWaveformGUI::FindLane(std::int32_t inRegionID) const
{
    for (const auto& lane : mLanes)
        if (lane->GetPlayListRegionID(true) == inRegionID)
            return lane.get();
    return nullptr;
}

void CXPlayListWaveformGUI::SetShowEnvelopes(bool inShow)
{
    // The choice is kept in the member as well, because lanes made later take it over when they
    // are created.
    mShowEnvelopes = inShow;
    for (const auto& lane : mLanes)
        lane->ShowHideEnvCurve(inShow);
    update();
}

// ---- Layout -------------------------------------------------------------------------------------

CXPlayListWaveformGUI::Row CXPlayListWaveformGUI::GetTrackViewHeight(int inRow) const
{
    // Row 0 lies above the splitter and any other value gives the row below it; the bottoms are
    // inclusive. If s were 4, a height of 200 would give 0 to 97 and 102 to 200. The clamps keep a
    // very low view from producing negative edges.
    const int h = height();
    const int s = kSplitterHeight;
    Row row = inRow == 0 ? Row{0, h / 2 - s / 2 - 1} : Row{s + h / 2 - s / 2, h};
    row.top = std::max(row.top, 0);
    row.bottom = std::max(row.bottom, 0);
    return row;
}

OSStatus CXPlayListWaveformGUI::UpdateGUIListOrderByPlayListPlayOrder()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The counts must agree, because every position in the play order has to find its lane. That
    // is why callers run SyncLanesWithPlayList first.
    if (mLanes.size() != mPlayList->GetRegionsCount()) {
        DoErrorDebug("ERROR into CXPlayListWaveformGUI::UpdateGUIListOrderByPlayListPlayOrder()", kStatusAssertion);
        return kStatusAssertion;
    }
    // Sorts in place: for each position the lane of that region is looked up from there on and
    // swapped in, so lanes already placed are not touched. Lanes A B C for the order C A B become
    // C B A, then C A B. Play order counts from 1, hence p + 1. A failure returns with the lanes
    // partly sorted.
    for (std::size_t p = 0; p < mLanes.size(); ++p) {
        const std::int32_t id = mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(p + 1));
        auto found = std::find_if(mLanes.begin() + static_cast<std::ptrdiff_t>(p), mLanes.end(),
                                  [&](const auto& inLane) { return inLane->GetPlayListRegionID(false) == id; });
        if (found == mLanes.end()) {
            DoErrorDebug("ERROR into CXPlayListWaveformGUI::UpdateGUIListOrderByPlayListPlayOrder()", kStatusAssertion);
            return kStatusAssertion;
        }
        std::iter_swap(mLanes.begin() + static_cast<std::ptrdiff_t>(p), found);
    }
    return UpdateTrackWaveformGUIList();
}

OSStatus CXPlayListWaveformGUI::UpdateTrackWaveformGUIList()
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // An empty PlayList can have zoom 0; at least 1 keeps the divisions below valid.
    const std::int64_t fpp = std::max(GetAudioFramesPerPix(), 1);
    const Row rows[2] = {GetTrackViewHeight(0), GetTrackViewHeight(1)};
    for (std::size_t i = 0; i < mLanes.size(); ++i) {
        CXPLTrackWaveformGUI& lane = *mLanes[i];
        const std::int32_t id = lane.GetPlayListRegionID(false);
        const std::int32_t order = mPlayList->RegionIDToPlayOrder(id);
        const std::int64_t start = mPlayList->GetRegionOffsetByID(id);
        // Play order 0 stands for a region that is not in the order; it gets length 0, and so a
        // lane one pixel wide.
        const std::int64_t length = order > 0 ? mPlayList->GetRegionLength(order) : 0;
        // A region narrower than a pixel still gets one.
        const std::int64_t width = std::max<std::int64_t>(length / fpp, 1);
        // Lanes alternate between the rows in play order, the first in the upper one, so that
        // neighbours which overlap in time stay visible side by side.
        const Row& row = rows[(i + 1) % 2 == 1 ? 0 : 1];
        // Start and width are both rounded down: at 128 frames a pixel, a region from frame 1000
        // with 300 frames begins at x 7 and is 2 pixels wide.
        lane.SetFrame(start / fpp, row.top, width, row.bottom - row.top);
        // The view's zoom reaches the lane as it is (the overview's need not
        // be one that a lane would round to).
        lane.StoreFramesPerPixel(static_cast<std::int32_t>(fpp));
        lane.SetVZoomFactor(GetVZoomFactor());
    }
    update();
    return 0;
}

OSStatus CXPlayListWaveformGUI::RefreshWaveformLength(bool inRedraw)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    const std::int64_t fpp = GetAudioFramesPerPix();
    // The image is sized only when a zoom is set; the lanes are placed in either case. Both views
    // derived from this one in the document's other sources replace this method with their own
    // sizing.
    if (fpp > 0) {
        const std::int64_t total = mPlayList->GetTotalLength();
        ResizeImageTo((total + fpp - 1) / fpp, height(), false);
    }
    UpdateTrackWaveformGUIList();
    RedrawRuler();
    if (inRedraw)
        update();
    return 0;
}

void CXPlayListWaveformGUI::resizeEvent(QResizeEvent* inEvent)
{
    CXWaveformGUI::resizeEvent(inEvent);
    // The rows are cut from the view's height, so the lanes have to be placed again after a
    // resize.
    if (mPlayList != nullptr)
        UpdateTrackWaveformGUIList();
}

void CXPlayListWaveformGUI::AdaptToScroll(std::int64_t inDX, std::int64_t inDY)
{
    CXWaveformGUI::AdaptToScroll(inDX, inDY);
    // The ruler is a separate widget and does not move with this view's image, so it is redrawn
    // for each scroll.
    RedrawRuler();
}

// ---- Zoom ---------------------------------------------------------------------------------------

double CXPlayListWaveformGUI::ImageToMSec(double inImageX) const
{
    // A PlayList without regions has no rate yet: its times count at the CD's.
    constexpr double kCDRate = 44100.0;
    // Without a PlayList, or with a rate of 0, the constant above stands in, which also avoids a
    // division by zero: frame 44100 then reads as 1000 milliseconds.
    const double rate = mPlayList != nullptr ? mPlayList->GetCurrentSampleRate() : 0.0;
    return ImageToSampleFrame(inImageX) * 1000.0 / (rate > 0.0 ? rate : kCDRate);
}

OSStatus CXPlayListWaveformGUI::DoVZoomIn(std::uint32_t inFactor)
{
    // The base class changes the factor first and the lanes then copy the result. They keep a
    // factor of their own for drawing, so leaving this out would draw them at the old height
    // scale.
    CXWaveformGUI::DoVZoomIn(inFactor);
    for (const auto& lane : mLanes)
        lane->SetVZoomFactor(GetVZoomFactor());
    return 0;
}

OSStatus CXPlayListWaveformGUI::DoVZoomOut(std::uint32_t inFactor)
{
    CXWaveformGUI::DoVZoomOut(inFactor);
    for (const auto& lane : mLanes)
        lane->SetVZoomFactor(GetVZoomFactor());
    return 0;
}

OSStatus CXPlayListWaveformGUI::DoSetVZoomTo(float inFactor)
{
    // If the base refuses the factor, the lanes keep theirs and so still agree with the view.
    if (const OSStatus status = CXWaveformGUI::DoSetVZoomTo(inFactor); status != 0)
        return status;
    for (const auto& lane : mLanes)
        lane->SetVZoomFactor(GetVZoomFactor());
    return 0;
}

// ---- Drawing ------------------------------------------------------------------------------------

void CXPlayListWaveformGUI::paintEvent(QPaintEvent* inEvent)
{
    QPainter painter(this);
    DrawContent(painter, inEvent->rect());
}

void CXPlayListWaveformGUI::DrawContent(QPainter& ioPainter, const QRect& inUpdate)
{
    // The update is widened to the full height, so that the row lines, lanes and marker lines in
    // it are drawn whole; only its horizontal extent limits the work.
    const QRect r(inUpdate.left(), 0, inUpdate.width(), height());
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, false);
    ioPainter.fillRect(r, ToQColor(GetBackPlaneColor()));
    const int m = height() / 2;
    std::vector<QLine> lines;
    // Two lines set the rows apart, one pixel above and one below the middle; a view too low to
    // hold both gets neither.
    if (m > 0 && m + 1 < height()) {
        lines.emplace_back(r.left(), m - 1, r.right(), m - 1);
        lines.emplace_back(r.left(), m + 1, r.right(), m + 1);
    }
    for (int row = 0; row < 2; ++row) {
        const Row geometry = GetTrackViewHeight(row);
        // The horizontal axis of each row runs through its middle across the whole update, also
        // where no lane lies.
        const int y = geometry.top + (geometry.bottom - geometry.top) / 2;
        lines.emplace_back(r.left(), y, r.right(), y);
    }
    ioPainter.setPen(ToQColor(GetXAxeColor()));
    ioPainter.drawLines(lines.data(), static_cast<int>(lines.size()));
    for (const auto& lane : mLanes)
        lane->DrawWaveform(ioPainter, r, GetOriginX(), GetWaveformColor(), GetXAxeColor());
    // Marker lines over the lanes.
    for (const MarkerInfo& marker : GetMarkers()) {
        if (!marker.shown)
            continue;
        const double x = std::floor(FrameToViewX(marker.frame));
        // One pixel of tolerance on either side keeps a line on the border of the update from
        // being missed.
        if (x < r.left() - 1 || x > r.right() + 1)
            continue;
        QColor colour = marker.type == kMarkerPlayback ? QColor(0xFF, 0xFF, 0xFF)
                        : marker.type == kMarkerCDIndex ? QColor(0x40, 0xC0, 0xFF)
                                                        : QColor(0xFF, 0xB0, 0x40);
        ioPainter.setPen(colour);
        ioPainter.drawLine(QLineF(x, 0, x, height()));
    }
    ioPainter.restore();
}

// ---- Model messages -----------------------------------------------------------------------------

void CXPlayListWaveformGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case 113:
    case kPLCmdSetRegionPlayOrder:
    case 237:
    case kPLMsgRebuildViews:
        // For changes in which regions there are or in their order. The steps build on each other:
        // the lanes are matched to the regions, which gives the equal counts that ordering
        // demands, and then the image and the lanes are measured again.
        SyncLanesWithPlayList();
        UpdateGUIListOrderByPlayListPlayOrder();
        RefreshWaveformLength(true);
        RedrawRuler();
        break;
    case kPLCmdCutRegion:
    case kPLCmdCutRegionAt:
    case kPLCmdDuplicateRegion:
    case kPLCmdDeleteSelectedRegions:
        // A cut or a copy makes a region that no add message announces.
        SyncLanesWithPlayList();
        UpdateGUIListOrderByPlayListPlayOrder();
        RefreshWaveformLength(true);
        break;
    case kPLCmdMoveRegionBy:
    case kPLCmdMoveRegionTo:
    case kPLCmdTrimRegionStart:
    case kPLCmdTrimRegionEnd:
    case 255:
    case kPLCmdSetRegionLength:
        // Only places and lengths changed, so the lanes themselves and their order can stay.
        RefreshWaveformLength(true);
        break;
    case kPLCmdPositionChanged:
        if (inParam != nullptr)
            UpdatePlaybackPosition(*static_cast<const std::uint32_t*>(inParam));
        break;
    case kPLCmdAddRegion:
        if (inParam != nullptr)
            DoAddPlayListRegion(static_cast<const CPLNewTrack*>(inParam));
        break;
    case kPLCmdDeleteRegion:
        if (inParam != nullptr)
            DoRemovePlayListRegion(*static_cast<const std::int32_t*>(inParam));
        break;
    case kPLMsgCDTracksChanged:
        // A pause set by moving its region moves the region too (and what
        // follows it): the lanes take their places again.
        RefreshWaveformLength(true);
        break;
    case kPLCmdAddCDTrack:
    case kPLCmdDeleteCDTrack:
    case kPLCmdSplitCDTrack:
    case kPLCmdCutCDTrack:
    case kPLMsgCDTrackReplaced:
    case kPLCmdCycleOnRegion:
    case kPLCmdCycleOnCDTrack:
        update();
        RedrawRuler();
        break;
    default:
        // Selection, gain, fades and edits of the source change how lanes look but not where they
        // are, so a repaint is enough. Messages that match nothing are ignored.
        if ((inMessage >= kPLCmdSelectRegion && inMessage <= kPLCmdToggleRegion) || inMessage == kPLCmdSetRegionGain ||
            (inMessage >= kPLCmdSetFadeIn && inMessage <= kPLCmdResetRegionGain) || inMessage == kPLMsgSourceEdited)
            update();
        break;
    }
}

void CXPlayListWaveformGUI::SyncLanesWithPlayList()
{
    if (mPlayList == nullptr)
        return;
    // The IDs are collected in play order, which later serves as the place where a missing lane is
    // inserted.
    std::vector<std::int32_t> ids;
    for (std::uint32_t order = 1; order <= mPlayList->GetRegionsCount(); ++order)
        ids.push_back(mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(order)));
    // Lanes of regions that are gone, or whose region object was replaced.
    std::erase_if(mLanes, [&](const auto& inLane) {
        // The stored ID is used because the region may be gone. An ID that still exists is not
        // enough: if it now belongs to another region object, the lane would draw the old one, so
        // it is dropped and made again below.
        const std::int32_t id = inLane->GetPlayListRegionID(true);
        const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(id);
        return prms == nullptr || prms->GetPlayListRegionRef() != inLane->GetRegion();
    });
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (FindLane(ids[i]) != nullptr)
            continue;
        const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(ids[i]);
        if (prms == nullptr || prms->GetPlayListRegionRef() == nullptr)
            continue;
        // The lanes draw from the file's overview: a PlayList read from its
        // file opens its sources without one.
        CPlayListRegion* region = prms->GetPlayListRegionRef();
        // Done before the lane is made, so that it has an overview to draw from at its first
        // paint.
        if (!region->HasGraphicOverview())
            region->RebuildGraphicOverview(0, region->GetNumOfFrames());
        auto lane = std::make_unique<CXPLTrackWaveformGUI>();
        lane->Initialize(region);
        // Listening is what brings the lane's mouse messages to ListenToMessageFromController;
        // without it the lane would draw but not react.
        lane->AddListener(this);
        lane->ShowHideEnvCurve(mShowEnvelopes);
        // The index is held to the present number of lanes, since regions without an object were
        // skipped above and the list may be shorter than i.
        mLanes.insert(mLanes.begin() + static_cast<std::ptrdiff_t>(std::min(i, mLanes.size())), std::move(lane));
    }
    // The mouse state points straight at a lane. If that lane was removed above, the gesture is
    // dropped, or the next move or release would call into a deleted object.
    if (mMouse.lane != nullptr &&
        std::none_of(mLanes.begin(), mLanes.end(), [&](const auto& inLane) { return inLane.get() == mMouse.lane; }))
        mMouse = MouseState{};
}

OSStatus CXPlayListWaveformGUI::DoAddPlayListRegion(const CPLNewTrack* inRequest)
{
    if (mPlayList == nullptr || inRequest == nullptr || inRequest->GetTrackRef() == nullptr)
        return kStatusNilPointer;
    // A region that already has a lane is left alone, so a repeated announcement does not produce
    // a second one.
    if (FindLane(inRequest->GetTrackRef()->GetItemID()) != nullptr)
        return 0;
    auto lane = std::make_unique<CXPLTrackWaveformGUI>();
    lane->Initialize(inRequest->GetTrackRef());
    lane->AddListener(this);
    lane->SetAudioFramesPerPix(std::max(GetAudioFramesPerPix(), 1), true);
    lane->ShowHideEnvCurve(mShowEnvelopes);
    const std::int32_t order = mPlayList->RegionIDToPlayOrder(inRequest->GetTrackRef()->GetItemID());
    // Play order counts from 1, so order 3 means index 2. It is clamped to the list: with one lane
    // the new one goes to index 1, the end, and an order of 0 goes to the front. The lanes are
    // held by pointer, so inserting does not invalidate the one in mMouse.
    const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(order - 1, 0, static_cast<std::int64_t>(mLanes.size())));
    mLanes.insert(mLanes.begin() + static_cast<std::ptrdiff_t>(at), std::move(lane));
    // The lanes draw from the file's overview: one is made for a file
    // opened without it.
    if (const auto* request = dynamic_cast<const CPLNewTrackPrms*>(inRequest);
        request != nullptr && request->GetAudioFilePlayer() != nullptr && !request->GetAudioFilePlayer()->HasGraphicOverview())
        request->GetAudioFilePlayer()->RebuildGraphicOverview(0, request->GetAudioFilePlayer()->GetNumOfFrames());
    // The region is asked as well, after the request's player, and its overview is made only if it
    // still lacks one.
    if (CPlayListRegion* region = inRequest->GetTrackRef(); !region->HasGraphicOverview())
        region->RebuildGraphicOverview(0, region->GetNumOfFrames());
    return RefreshWaveformLength(true);
}

OSStatus CXPlayListWaveformGUI::DoRemovePlayListRegion(std::int32_t inID)
{
    const auto before = mLanes.size();
    // Matched by the stored ID, as the region may no longer exist when the message arrives.
    std::erase_if(mLanes, [&](const auto& inLane) { return inLane->GetPlayListRegionID(true) == inID; });
    // An ID without a lane is logged but counts as success, and nothing is laid out again.
    if (mLanes.size() == before) {
        DoErrorDebug("WARNING: CXPLTrackWaveformGUI not found in CXPlayListWaveformGUI::DoRemovePlayListRegion()", 0);
        return 0;
    }
    // A lane or handle gesture ends here even if another lane was removed; a marker drag goes on,
    // since it points at no lane.
    if (mMouse.kind == MouseState::kLane || mMouse.kind == MouseState::kStage)
        mMouse = MouseState{};
    return RefreshWaveformLength(true);
}

// ---- Lane messages ------------------------------------------------------------------------------

OSStatus CXPlayListWaveformGUI::Command(std::int32_t inCommand, void* inParam)
{
    // Without a PlayList a command is dropped and reported as done, so the message handlers need
    // no check of their own.
    return mPlayList != nullptr ? mPlayList->DoCommand(inCommand, inParam) : 0;
}

OSStatus CXPlayListWaveformGUI::ValueCommand(std::int32_t inCommand, std::int32_t inID, double inValue, double inValue2)
{
    // The record lives on the stack and is valid only during the call; what the two values mean
    // depends on the command.
    CPlayList::TrackValueParams params{inID, inValue, inValue2};
    return Command(inCommand, &params);
}

OSStatus CXPlayListWaveformGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // Only the lane messages, from kMoveBody to kCDHeadDoubleClicked and without 2040, are handled
    // here. Everything else goes to the base class, before the parameter is looked at.
    if (inMessage < kMoveBody || inMessage > kCDHeadDoubleClicked || inMessage == 2040)
        return CXWaveformGUI::ListenToMessageFromController(inMessage, inParam);
    if (inParam == nullptr)
        return 0;
    // The same pointer is seen as several record types, and each case may read only the one that
    // its message carries. The ID is taken through RegionRecord for all of them, so every record
    // has to hold its ID in the same place. The copy in id gives the commands an address to work
    // with.
    const auto* click = static_cast<const ClickRecord*>(inParam);
    const auto* move = static_cast<const MoveRecord*>(inParam);
    const auto* region = static_cast<const RegionRecord*>(inParam);
    const auto* length = static_cast<const LengthRecord*>(inParam);
    std::int32_t id = region->id;
    switch (inMessage) {
    case kMoveBody:
        // The mouse's step is not passed on as it comes: RegionDragDelta turns it into the
        // distance from the region's present place to where the mouse wants it.
        return DoMovePlayListRegionBy(move->id, RegionDragDelta(RegionDrag::kMove, move->id, move->dx),
                                      move->modifiers);
    case kCut:
        return DoCutPlayListRegionBy(click->id, click->frame);
    case kSplitCDTrack:
        return DoSplitPlayListRegionBy(click->id, click->frame);
    // The three selection messages are treated alike: the pressed region becomes the only one
    // selected.
    case kSelect:
    case kSelectShift:
    case kSelectCommand:
        return DoSelectPlayListRegion(click->id, click->frame);
    case kDoubleClick:
        Command(kPLCmdCycleOnRegion, &id);
        return 0;
    case kGainDragged: {
        const auto* gain = static_cast<const GainRecord*>(inParam);
        ValueCommand(kPLCmdSetRegionGain, gain->id, gain->gain, 0.0);
        return 0;
    }
    case kFadeInEndDragged:
        return ValueCommand(kPLCmdSetFadeInLength, length->id, length->length, 0.0);
    case kFadeOutStartDragged:
        return ValueCommand(kPLCmdSetFadeOutLength, length->id, length->length, 0.0);
    case kFadeInPointDragged: {
        const auto* point = static_cast<const PointRecord*>(inParam);
        return ValueCommand(kPLCmdMoveFadeInPointBy, point->id, point->dx, point->dy);
    }
    case kFadeOutPointDragged: {
        const auto* point = static_cast<const PointRecord*>(inParam);
        // The horizontal movement changes sign, because the fade-out is the mirror image of the
        // fade-in; the vertical one is the same for both.
        return ValueCommand(kPLCmdMoveFadeOutPointBy, point->id, -point->dx, point->dy);
    }
    case kGainPressed:
        Command(kPLCmdBeginGain, &id);
        return 0;
    case kFadeInEndPressed:
        // Pressing the handle first switches the fade length to manual and then begins the edit,
        // so the lengths sent while dragging apply to a fade already in manual mode. The fade-out
        // handle does the same.
        ValueCommand(kPLCmdSetFadeInManual, id, 1.0, 0.0);
        Command(kPLCmdBeginFadeIn, &id);
        return 0;
    case kFadeOutStartPressed:
        ValueCommand(kPLCmdSetFadeOutManual, id, 1.0, 0.0);
        Command(kPLCmdBeginFadeOut, &id);
        return 0;
    case kMoveStarts:
        // The region's place is recorded before any command can change it, since later steps are
        // measured from it. The marker is then told not to pull the view along, and the edit is
        // opened last. Both trims begin in the same way.
        BeginRegionDrag(RegionDrag::kMove, click->id);
        SetForceFreeMarkerForEdit();
        ValueCommand(kPLCmdBeginMoveRegion, click->id, click->frame, 0.0);
        return 0;
    case kFadeInPointPressed:
        Command(kPLCmdBeginFadeInCurve, &id);
        return 0;
    case kFadeOutPointPressed:
        Command(kPLCmdBeginFadeOutCurve, &id);
        return 0;
    case kGainReleased:
        Command(kPLCmdEndGain, &id);
        return 0;
    case kFadeInEndReleased:
        Command(kPLCmdEndFadeIn, &id);
        return 0;
    case kFadeOutStartReleased:
        Command(kPLCmdEndFadeOut, &id);
        return 0;
    case kMoveEnds:
        // Forgetting the drag first means that a late step would be passed on as it is, not
        // measured against a finished drag.
        mRegionDrag = RegionDrag{};
        ValueCommand(kPLCmdEndMoveRegion, click->id, click->frame, 0.0);
        return 0;
    case kFadeInPointReleased:
        Command(kPLCmdEndFadeInCurve, &id);
        return 0;
    case kFadeOutPointReleased:
        Command(kPLCmdEndFadeOutCurve, &id);
        return 0;
    case kFadeInEndDoubleClicked:
    case kFadeOutStartDoubleClicked: {
        const CPlayListRegionPrms* prms = mPlayList != nullptr ? mPlayList->GetRegionPrmsByID(id) : nullptr;
        if (prms == nullptr)
            return 0;
        const bool in = inMessage == kFadeInEndDoubleClicked;
        // A double click toggles: a fade in manual mode gets 0.0 and leaves it, any other gets
        // 1.0.
        const bool manual = in ? prms->GetFadeInLengthManualModeOn() : prms->GetFadeOutLengthManualModeOn();
        return ValueCommand(in ? kPLCmdSetFadeInManual : kPLCmdSetFadeOutManual, id, manual ? 0.0 : 1.0, 0.0);
    }
    case kFadeInPointDoubleClicked:
        Command(kPLCmdResetFadeInCurve, &id);
        return 0;
    case kFadeOutPointDoubleClicked:
        Command(kPLCmdResetFadeOutCurve, &id);
        return 0;
    case kGainDoubleClicked:
        Command(kPLCmdResetRegionGain, &id);
        return 0;
    case kTrimStartDragged:
        // Trimming takes the same way as moving, with the drag's kind telling which value is
        // followed; the last argument is 0 for the start and 1 for the end.
        return DoTrimPlayListRegionBy(move->id, RegionDragDelta(RegionDrag::kTrimStart, move->id, move->dx), 0);
    case kTrimEndDragged:
        return DoTrimPlayListRegionBy(move->id, RegionDragDelta(RegionDrag::kTrimEnd, move->id, move->dx), 1);
    case kTrimStartStarts:
        BeginRegionDrag(RegionDrag::kTrimStart, id);
        SetForceFreeMarkerForEdit();
        Command(kPLCmdBeginTrimStart, &id);
        return 0;
    case kTrimEndStarts:
        BeginRegionDrag(RegionDrag::kTrimEnd, id);
        SetForceFreeMarkerForEdit();
        Command(kPLCmdBeginTrimEnd, &id);
        return 0;
    case kTrimEndEnds:
        mRegionDrag = RegionDrag{};
        Command(kPLCmdEndTrimEnd, &id);
        return 0;
    case kTrimStartEnds:
        mRegionDrag = RegionDrag{};
        Command(kPLCmdEndTrimStart, &id);
        return 0;
    case kCDHeadDoubleClicked: {
        if (mPlayList == nullptr)
            return 0;
        // The ID here is that of a CD track, not of a region. The mode is asked for directly
        // first, and only if that reports no conflict is the command sent; otherwise the user sees
        // the message and nothing more happens.
        if (mPlayList->DoSetCDTrackPauseAutoMode(id, true, true) != 0) {
            DoErrorSheetByID("PlayList",
                             "Sorry, it is not possible to set Pause Mode to AUTO, there is a conflict with another "
                             "CDTrack on the same region",
                             window(), nullptr, nullptr, 0);
            return 0;
        }
        ValueCommand(kPLCmdSetCDTrackPauseAuto, id, 1.0, 0.0);
        return 0;
    }
    default:
        return 0;
    }
}

OSStatus CXPlayListWaveformGUI::DoSelectPlayListRegion(std::int32_t inID, std::uint32_t inFrame)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // The frame arrives counted from the region's start and becomes a PlayList frame by adding the
    // region's offset: 250 in a region at 1000 goes to 1250. The sum is made in floating point, so
    // it is clamped and cannot wrap.
    std::uint32_t frame = ToFrame(static_cast<double>(mPlayList->GetRegionOffsetByID(inID)) + inFrame);
    Command(kPLCmdUnselectAllRegions, nullptr);
    Command(kPLCmdSelectRegion, &inID);
    Command(kTransportCmdGoTo, &frame);
    return 0;
}

OSStatus CXPlayListWaveformGUI::DoMovePlayListRegionBy(std::int32_t inID, std::int32_t inDelta, std::uint32_t inModifiers)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // A step that comes to nothing sends no command, as happens while the region is held at a
    // limit. The second value is 0 with the command key down and 1 without it.
    if (inDelta == 0)
        return 0;
    return ValueCommand(kPLCmdMoveRegionBy, inID, inDelta, (inModifiers & kCmdKey) != 0 ? 0.0 : 1.0);
}

std::int64_t CXPlayListWaveformGUI::RegionDragValue(RegionDrag::Kind inKind, std::int32_t inID) const
{
    // Gives the number that a drag to the right increases. For a trim at the start that is the
    // negative length: cutting 100 frames off 1000 leaves 900, and -1000 has risen to -900, by the
    // same 100 as the mouse. The caller must have checked mPlayList.
    if (inKind == RegionDrag::kMove)
        return mPlayList->GetRegionOffsetByID(inID);
    const CPlayListRegionPrms* prms = mPlayList->GetRegionPrmsByID(inID);
    const std::int64_t length = prms != nullptr ? prms->GetTrackLength() : 0;
    return inKind == RegionDrag::kTrimStart ? -length : length;
}

void CXPlayListWaveformGUI::BeginRegionDrag(RegionDrag::Kind inKind, std::int32_t inID)
{
    // Any earlier drag is forgotten first. For an unknown region the record stays empty, and
    // RegionDragDelta then returns the plain steps.
    mRegionDrag = RegionDrag{};
    if (mPlayList != nullptr && mPlayList->GetRegionPrmsByID(inID) != nullptr)
        mRegionDrag = RegionDrag{inKind, inID, RegionDragValue(inKind, inID), 0};
}

std::int32_t CXPlayListWaveformGUI::RegionDragDelta(RegionDrag::Kind inKind, std::int32_t inID, std::int32_t inDX)
{
    // Without a matching record, or if the region has gone, the step is returned unchanged.
    if (mRegionDrag.kind != inKind || inID != mRegionDrag.id || mPlayList == nullptr ||
        mPlayList->GetRegionPrmsByID(inID) == nullptr)
        return inDX;
    // The total is kept unclamped so that the region waits for the mouse. From offset 100 a step
    // of -150 aims at -50, held at 0, and returns -100. A step of +30 still aims below 0 and
    // returns 0; +60 more brings the total to -60, the target to 40, and returns 40.
    mRegionDrag.moved += inDX;
    std::int64_t target = mRegionDrag.start + mRegionDrag.moved;
    if (inKind == RegionDrag::kMove)
        target = std::clamp<std::int64_t>(target, 0, UINT32_MAX);
    // Measured against the region's present value, so whatever part of an earlier step the
    // PlayList did not carry out is asked for again.
    const std::int64_t delta = target - RegionDragValue(inKind, inID);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(delta, INT32_MIN, INT32_MAX));
}

OSStatus CXPlayListWaveformGUI::DoCutPlayListRegionBy(std::int32_t inID, std::uint32_t inFrame)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // Added in 64 bits so that the sum cannot wrap; a frame beyond the 32-bit range is not tested
    // for overlap. The cut command itself takes the frame counted from the region's start, not
    // this sum.
    const std::uint64_t frame = static_cast<std::uint64_t>(mPlayList->GetRegionOffsetByID(inID)) + inFrame;
    if (frame <= 0xFFFFFFFFu && mPlayList->IsARegionOverlapPoint(static_cast<std::uint32_t>(frame))) {
        DoErrorSheetByID("PlayList", "Sorry, it is no possible to cut regions on overlapping area", window(), nullptr,
                         nullptr, 0);
        return 0;
    }
    return ValueCommand(kPLCmdCutRegion, inID, inFrame, 0.0);
}

OSStatus CXPlayListWaveformGUI::DoSplitPlayListRegionBy(std::int32_t inID, std::uint32_t inFrame)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    // Unlike the cut, the split works on the PlayList's time line: the region only serves to turn
    // the click into a PlayList frame, and that frame is all the command gets.
    std::uint32_t frame = ToFrame(static_cast<double>(mPlayList->GetRegionOffsetByID(inID)) + inFrame);
    std::uint32_t edge = 0;
    if (mPlayList->IsItOnCDTrackPause(frame, &edge) || mPlayList->IsItACDTrackStart(frame)) {
        DoErrorSheetByID("PlayList", "Sorry, it is not possible to add a cdtrack marker on a cdtrack pause or start",
                         window(), nullptr, nullptr, 0);
        return 0;
    }
    return Command(kPLCmdSplitCDTrack, &frame);
}

OSStatus CXPlayListWaveformGUI::DoTrimPlayListRegionBy(std::int32_t inID, std::int32_t inDelta, std::uint32_t inEnd)
{
    if (mPlayList == nullptr)
        return kStatusNilPointer;
    if (inDelta == 0)
        return 0;
    // inEnd is 0 for the region's start and 1 for its end; anything else is refused, but only
    // after a step of 0 has already been accepted as done.
    if (inEnd > 1)
        return kStatusBadArgument;
    return ValueCommand(inEnd == 0 ? kPLCmdTrimRegionStart : kPLCmdTrimRegionEnd, inID, inDelta, 0.0);
}

// ---- Markers ------------------------------------------------------------------------------------

std::vector<CXPlayListWaveformGUI::MarkerInfo> CXPlayListWaveformGUI::GetMarkers() const
{
    std::vector<MarkerInfo> markers;
    if (mPlayList == nullptr)
        return markers;
    // The playback marker comes first, then a pause and a start marker for each CD track.
    // MarkerAtX returns an index into this list and mousePressEvent builds the list again to use
    // it, so hidden markers stay in it and the order must be the same each time.
    markers.push_back(MarkerInfo{kMarkerPlayback, 0, mPlayList->GetSamplePosition(), true});
    for (std::uint32_t i = 1; i <= mPlayList->GetCDTracksCount(); ++i) {
        const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(static_cast<std::int32_t>(i));
        if (track == nullptr)
            continue;
        // The first track's start cannot move: its markers are not shown.
        const bool shown = i > 1;
        markers.push_back(MarkerInfo{kMarkerCDPause, track->GetCDTrackItemID(), track->GetCDTrackFrom(), shown});
        markers.push_back(MarkerInfo{kMarkerCDIndex, track->GetCDTrackItemID(), track->GetCDTrackStart(), shown});
    }
    return markers;
}

double CXPlayListWaveformGUI::FrameToViewX(double inFrame) const
{
    return ImageToFrameX(SampleFrameToImage(inFrame));
}

std::uint32_t CXPlayListWaveformGUI::FrameAtViewX(double inX) const
{
    // A position left of the image's beginning counts as frame 0.
    const auto image = static_cast<double>(FrameToImageX(inX));
    return image <= 0.0 ? 0 : ToFrame(ImageToSampleFrame(image));
}

int CXPlayListWaveformGUI::MarkerAtX(double inX) const
{
    const std::vector<MarkerInfo> markers = GetMarkers();
    int best = -1;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        // Line and mouse are both brought to whole pixels before they are compared, as the line is
        // drawn on a whole pixel too. Hidden markers and those farther off than the slop are
        // passed over.
        const double line = std::floor(FrameToViewX(markers[i].frame));
        if (!markers[i].shown || std::fabs(line - std::floor(inX)) > kMarkerSlop)
            continue;
        // A pause line takes the mouse on its left, a start line on its
        // right (they meet while a track has no pause); a CD marker goes
        // before the playback marker on the same line.
        const double side = markers[i].type == kMarkerCDPause ? -0.5 : markers[i].type == kMarkerCDIndex ? 0.5 : 0.0;
        // With a pause and a start line both at 100, a mouse at 99 is 0.25 from the pause and 1.25
        // from the start; at 100 it is 0.75 and 0.25. A CD line within the slop scores at most
        // slop + 0.75 and the playback marker more than slop + 1, so the CD line wins wherever
        // both are in reach.
        const double distance = std::fabs(std::floor(inX) + 0.25 - (line + side)) +
                                (markers[i].type == kMarkerPlayback ? kMarkerSlop + 1.0 : 0.0);
        // On equal distances the marker that comes earlier in the list is kept.
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Only records the grab; no command goes out until MoveMarkerTo sees a real movement. A step
// marker left from an earlier drag is released first, since the record that holds it is
// overwritten.
bool CXPlayListWaveformGUI::StartMarkerDrag(const MarkerInfo& inMarker, std::uint32_t inModifiers, double inX)
{
    if (mPlayList == nullptr)
        return false;
    if (mMarkerDrag.stepMarker != nullptr)
        mMarkerDrag.stepMarker->Release(nullptr);
    mMarkerDrag = MarkerDrag{};
    mMarkerDrag.active = true;
    mMarkerDrag.marker = inMarker;
    mMarkerDrag.modifiers = inModifiers;
    mMarkerDrag.lastX = inX;
    // The marker keeps its distance to the mouse: a press beside the line
    // does not make it jump.
    mMarkerDrag.grabOffset = std::floor(FrameToViewX(inMarker.frame)) - std::floor(inX);
    return true;
}

bool CXPlayListWaveformGUI::MoveMarkerTo(double inX)
{
    if (!mMarkerDrag.active || mPlayList == nullptr)
        return false;
    // Until the drag has begun, movement within the pixel of the press does not count, so a slight
    // tremble stays a click.
    if (!mMarkerDrag.moved && std::floor(inX) == std::floor(mMarkerDrag.lastX))
        return false;
    const MarkerInfo& marker = mMarkerDrag.marker;
    const bool cd = marker.type == kMarkerCDIndex || marker.type == kMarkerCDPause;
    if (!mMarkerDrag.moved) {
        // The first real move: the CD track is selected, its AUTO pause goes
        // off and the step opens, so that all of it is one undo step and a
        // bare click changes nothing.
        mMarkerDrag.moved = true;
        if (cd) {
            std::int32_t id = marker.id;
            // This reference is held for the whole drag, because the same object is passed again
            // when EndMarkerDrag closes the step.
            mMarkerDrag.stepMarker = new CAudioMarker(marker.type, marker.frame, marker.id, 0, nullptr, 1, 0, 0);
            Command(kPLCmdBeginCDMarkerDrag, mMarkerDrag.stepMarker);
            if ((mMarkerDrag.modifiers & (kShiftKey | kCmdKey)) == 0)
                Command(kPLCmdUnselectAllCDTracks, nullptr);
            Command(kPLCmdSelectCDTrack, &id);
            // Inside the drag's step (the command would make a step of its own).
            if (const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByID(id);
                track != nullptr && track->GetPauseAutoModeOn() != 0)
                mPlayList->DoSetCDTrackPauseAutoMode(id, false, false);
        }
    }
    // The distance from the press is added back: a line at 100 grabbed at 103 has offset -3, so a
    // mouse at 110 puts it at 107. ScrollByMoveMarker may then scroll and change x, and only after
    // that is x turned into a frame, because the frame depends on the scroll position.
    double x = inX + mMarkerDrag.grabOffset;
    ScrollByMoveMarker(&x);
    mMarkerDrag.lastX = x - mMarkerDrag.grabOffset;
    std::uint32_t frame = FrameAtViewX(x);
    switch (marker.type) {
    case kMarkerPlayback:
        mPlayList->DoCommand(kTransportCmdGoTo, &frame);
        break;
    case kMarkerCDIndex:
        ValueCommand(kPLCmdSetCDTrackStart, marker.id, frame, 0.0);
        break;
    // A pause is set as a length counted back from the track's start: with the start at 5000, a
    // marker at 4000 gives 1000. At or beyond the start it is 0, where a plain unsigned
    // subtraction would wrap to a huge length. A track that is gone counts as start 0.
    case kMarkerCDPause: {
        const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByID(marker.id);
        const std::uint32_t start = track != nullptr ? track->GetCDTrackStart() : 0;
        ValueCommand(kPLCmdSetCDTrackPause, marker.id, frame < start ? start - frame : 0, 0.0);
        break;
    }
    default:
        break;
    }
    update();
    RedrawRuler();
    return false;
}

bool CXPlayListWaveformGUI::EndMarkerDrag()
{
    if (!mMarkerDrag.active)
        return false;
    // A step exists only if a CD marker really moved, so a bare click and a playback marker drag
    // close nothing. The command gets the marker before the reference is given up.
    if (mMarkerDrag.stepMarker != nullptr) {
        Command(kPLCmdEndCDMarkerDrag, mMarkerDrag.stepMarker);
        mMarkerDrag.stepMarker->Release(nullptr);
    }
    mMarkerDrag = MarkerDrag{};
    update();
    RedrawRuler();
    return false;
}

// Scrolls when a dragged marker reaches or passes an edge. In a view 1000 wide, x 1010 scrolls by
// -10 and x becomes 990; on the left, -10 scrolls by 10 and x becomes 10. The origin is compared
// before and after: at the end of the image it does not move, and then x is left alone and the
// result is false.
bool CXPlayListWaveformGUI::ScrollByMoveMarker(double* ioX)
{
    const double right = width();
    const double x = *ioX;
    const std::int64_t before = GetOriginX();
    if (x >= right) {
        ScrollBy(-static_cast<std::int64_t>(x - right), 0, true);
        if (GetOriginX() == before)
            return false;
        *ioX = right - (x - right);
        return true;
    }
    if (x <= 0.0) {
        ScrollBy(static_cast<std::int64_t>(-x), 0, true);
        if (GetOriginX() == before)
            return false;
        *ioX = -x;
        return true;
    }
    return false;
}

bool CXPlayListWaveformGUI::DragTimeRulerBy(double inDistance)
{
    if (inDistance == 0.0)
        return false;
    // The fraction is cut off, so a distance of less than a pixel scrolls by 0.
    return ScrollBy(-static_cast<std::int64_t>(inDistance), 0, true);
}

void CXPlayListWaveformGUI::UpdatePlaybackPosition(std::uint32_t)
{
    // The frame passed in is not needed, as GetMarkers reads the position from the PlayList when
    // painting. A derived view that scrolls calls this after its own work.
    update();
    RedrawRuler();
}

// ---- Mouse --------------------------------------------------------------------------------------

int CXPlayListWaveformGUI::ClickCount(const QPointF& inPoint, bool inDouble)
{
    // A steady clock is used because adjusting the system time must not make or break a double
    // click.
    const auto now = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const auto interval = static_cast<std::uint64_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const bool near = std::fabs(inPoint.x() - mLastPressPoint.x()) <= 4 && std::fabs(inPoint.y() - mLastPressPoint.y()) <= 4;
    // A press continues the series if it comes within the system's double-click interval and
    // within 4 pixels both ways of the last one; otherwise it counts as 1. The series goes on past
    // 2, so a quick third press is neither a single nor a double click.
    mPressCount = mPressCount > 0 && now - mLastPressTime <= interval && near ? mPressCount + 1 : 1;
    if (inDouble)
        mPressCount = std::max(mPressCount, 2);
    mLastPressTime = now;
    mLastPressPoint = inPoint;
    return mPressCount;
}

void CXPlayListWaveformGUI::mousePressEvent(QMouseEvent* inEvent)
{
    inEvent->accept();
    if (inEvent->button() != Qt::LeftButton || mPlayList == nullptr)
        return;
    const QPointF p = inEvent->position();
    // A double-click event is at least the second click, whatever came before.
    const int clicks = ClickCount(p, inEvent->type() == QEvent::MouseButtonDblClick);
    const std::uint32_t modifiers = CXWindow::ModifierBits(inEvent->modifiers());
    // Each press starts from an empty state, so what follows cannot carry over a lane or handle
    // from an earlier gesture.
    mMouse = MouseState{};
    mMouse.last = p.toPoint();
    const double imageX = static_cast<double>(GetOriginX()) + p.x();
    // A view that allows no edits stops here with the state still empty, so later moves and the
    // release do nothing either.
    if (!AllowsEdits())
        return;
    // Marker lines first, then stage handles, then the lanes.
    if (const int index = MarkerAtX(p.x()); index >= 0 && clicks == 1) {
        // Markers take only the first click; a double click on a marker line goes to the handle or
        // lane under it.
        mMouse.kind = MouseState::kMarker;
        StartMarkerDrag(GetMarkers()[static_cast<std::size_t>(index)], (modifiers & kShiftKey) != 0 ? 1 : 0, p.x());
        return;
    }
    for (const auto& lane : mLanes) {
        const int stage = lane->StageAt(imageX, p.y());
        if (stage < 0)
            continue;
        // The state is filled before the lane is called. The message can run a command that
        // changes the lanes, and SyncLanesWithPlayList must then find the pointer here in order to
        // clear it.
        mMouse.kind = MouseState::kStage;
        mMouse.lane = lane.get();
        mMouse.stage = stage;
        lane->DoStageMessage((clicks == 2 ? kStageDouble : kStageFirst) + stage, nullptr);
        // A double click is complete in itself: with the state cleared, neither a drag nor a
        // release message follows it.
        if (clicks == 2)
            mMouse = MouseState{};
        return;
    }
    for (const auto& lane : mLanes) {
        const std::int16_t part = lane->HitTest(imageX, p.y());
            if (part == CXPLTrackWaveformGUI::kPartNone)
            continue;
        if (clicks == 1) {
            // Set before the call for the same reason as with the handles: a click tool may cut or
            // select at once, and the lanes can change underneath.
            mMouse.kind = MouseState::kLane;
            mMouse.lane = lane.get();
            lane->DoSingleClick(imageX, part, modifiers, CPlayList::GetMouseRegionClickMode());
        } else if (clicks == 2) {
            lane->DoDoubleClick(imageX);
        }
        // The first lane that is hit takes the press. Leaving at once also matters because the
        // call may have altered mLanes, and going on with this loop would then be invalid.
        return;
    }
}

void CXPlayListWaveformGUI::mouseDoubleClickEvent(QMouseEvent* inEvent)
{
    // Click counts are kept by the presses themselves.
    mousePressEvent(inEvent);
}

void CXPlayListWaveformGUI::mouseMoveEvent(QMouseEvent* inEvent)
{
    inEvent->accept();
    const QPoint p = inEvent->position().toPoint();
    // Without the left button only the cursor is chosen: -1 stands for a marker line, a positive
    // number for a lane's cursor resource, and 0 for the default. Markers are asked first, in the
    // same precedence as for a press.
    if (!(inEvent->buttons() & Qt::LeftButton)) {
        const double imageX = static_cast<double>(GetOriginX()) + p.x();
        std::int32_t cursor = 0;
        if (MarkerAtX(p.x()) >= 0)
            cursor = -1;
        for (const auto& lane : mLanes)
            if (cursor == 0)
                if (const std::int16_t part = lane->HitTest(imageX, p.y()); part != CXPLTrackWaveformGUI::kPartNone)
                    cursor = CXPLTrackWaveformGUI::CursorFor(CPlayList::GetMouseRegionClickMode(), part,
                                                             CXWindow::ModifierBits(inEvent->modifiers()));
        if (cursor > 0)
            setCursor(ResourceCursor(cursor, Qt::ArrowCursor));
        else if (cursor < 0)
            setCursor(Qt::SizeHorCursor);
        else
            unsetCursor();
        return;
    }
    const QPoint delta = p - mMouse.last;
    switch (mMouse.kind) {
    case MouseState::kMarker:
        // The marker gets the mouse's position, not the step, because it works out its place from
        // the grab offset.
        MoveMarkerTo(p.x());
        break;
    case MouseState::kStage:
        if (delta != QPoint(0, 0)) {
            // Handles count y upward.
            const QPoint movement(delta.x(), -delta.y());
            mMouse.lane->DoStageMessage(kStageValue + mMouse.stage, &movement);
        }
        break;
    case MouseState::kLane:
        // Lanes count down as positive, like the screen, so here the movement is passed on
        // unturned.
        mMouse.lane->DragBy(delta.x(), delta.y());
        break;
    default:
        break;
    }
    // Updated after the gesture has used the step, so that the next event measures only the new
    // movement.
    mMouse.last = p;
}

void CXPlayListWaveformGUI::mouseReleaseEvent(QMouseEvent* inEvent)
{
    inEvent->accept();
    // The state is copied and cleared before the gesture is ended, so that a command coming back
    // during the call finds no gesture in progress.
    const MouseState state = mMouse;
    mMouse = MouseState{};
    switch (state.kind) {
    case MouseState::kMarker:
        EndMarkerDrag();
        break;
    case MouseState::kStage:
        state.lane->DoStageMessage(kStageLast + state.stage, nullptr);
        break;
    case MouseState::kLane:
        state.lane->EndDrag();
        break;
    default:
        break;
    }
}

// ---- Drops --------------------------------------------------------------------------------------

namespace {
std::string LocalFile(const QMimeData* inData)
{
    // Of several dropped files only the first is used.
    const std::vector<std::string> files = CXDragMimeData::LocalFiles(inData);
    return files.empty() ? std::string() : files.front();
}
} // namespace

bool CXPlayListWaveformGUI::ItemIsAcceptable(const QMimeData* inData)
{
    if (inData == nullptr)
        return false;
    // Pointer flavours are read only from our own drag data, never from a
    // drag of another program that names the same types.
    if (CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, CRegionDragTask::kAddressFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, CSelectionDragTask::kAddressFlavor) != nullptr)
        return true;
    return CXAudioSampleWaveformGUI::ItemIsAcceptable(LocalFile(inData));
}

OSStatus CXPlayListWaveformGUI::ReceiveDragItem(const QMimeData* inData, double inX)
{
    if (inData == nullptr)
        return kStatusNilPointer;
    // Stays at refused unless one of the branches below takes the data, which dropEvent then
    // reports back to the source.
    OSStatus result = kStatusDropRefused;
    // A drag of this program carries the thing itself; the file it promises
    // is for other programs (asking for it would write it, and open it here).
    const bool ownObject =
        CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, CRegionDragTask::kAddressFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, CSelectionDragTask::kAddressFlavor) != nullptr;
    if (const std::string path = ownObject ? std::string() : LocalFile(inData); !path.empty())
        result = CXAudioSampleWaveformGUI::OpenDroppedFile(path);
    if (auto* region = CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor);
        region != nullptr && mPlayList != nullptr) {
        const std::uint32_t frame = FrameAtViewX(inX);
        CPlayListRegionPrms* first = nullptr;
        CPlayListRegionPrms* second = nullptr;
        if (const OSStatus status = mPlayList->GetRegionsPlayingAt(frame, &first, &second); status != 0)
            return status;
        // The copy goes directly behind the region playing at the drop point: if that one is
        // second, the copy becomes third. Where nothing plays it goes to the front, at order 1.
        const std::int32_t order = first != nullptr ? mPlayList->RegionIDToPlayOrder(first->GetTrackID()) + 1 : 1;
        result = ValueCommand(kPLCmdDuplicateRegion, region->GetItemID(), order, 0.0);
    }
    if (CXDragMimeData::InProcess<CAudioSample>(inData, CRegionDragTask::kAddressFlavor) != nullptr ||
        inData->hasFormat(CXDragMimeData::MimeTypeFor(CRegionDragTask::kAddressFlavor))) {
        CAudioSample* sample = CXDragMimeData::InProcess<CAudioSample>(inData, CRegionDragTask::kAddressFlavor);
        // The format is named but no object of this process is behind it, so there is nothing that
        // can be read; the drop ends with an error.
        if (sample == nullptr) {
            DoErrorDebug("CXPlayListWaveformGUI::ReceiveDragItem() - AudioFile reference error", kStatusGeneralFailure);
            return kStatusGeneralFailure;
        }
        // A file without a selected region adds nothing and leaves the result as it was.
        if (const CAudioRegion* selected = sample->GetSelectedAudioRegion(); selected != nullptr && mPlayList != nullptr) {
            CPLNewTrackPrms request(sample, -1, 0, selected->GetRegionStart(), selected->GetRegionEnd(), -1, 1, 0);
            result = Command(kPLCmdAddRegion, &request);
        }
    }
    if (CXDragMimeData::InProcess<CAudioSample>(inData, CSelectionDragTask::kAddressFlavor) != nullptr ||
        inData->hasFormat(CXDragMimeData::MimeTypeFor(CSelectionDragTask::kAddressFlavor))) {
        CAudioSample* sample = CXDragMimeData::InProcess<CAudioSample>(inData, CSelectionDragTask::kAddressFlavor);
        if (sample == nullptr) {
            DoErrorDebug("CXPlayListWaveformGUI::ReceiveDragItem() - AudioFile reference error", kStatusGeneralFailure);
            return kStatusGeneralFailure;
        }
        if (mPlayList != nullptr) {
            // The selection, or the whole file without one.
            const bool selection = sample->IsThereAudioSelection();
            // The third argument tells the two cases apart, 0 for a selection and 1 for the whole
            // file, and the range that follows matches it. The request lives on the stack and is
            // valid only while the command runs.
            CPLNewTrackPrms request(sample, -1, selection ? 0 : 1, selection ? sample->GetAudioSelectionStart() : 0,
                                    selection ? sample->GetAudioSelectionEnd() : sample->GetNumOfFrames(), -1, 1, 0);
            result = Command(kPLCmdAddRegion, &request);
        }
    }
    return result;
}

void CXPlayListWaveformGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    if (ItemIsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXPlayListWaveformGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    // The answer depends on the data alone, not on the position, so it is the same all over the
    // view.
    if (ItemIsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXPlayListWaveformGUI::dropEvent(QDropEvent* inEvent)
{
    if (!ItemIsAcceptable(inEvent->mimeData())) {
        inEvent->ignore();
        return;
    }
    // The source is told that its data was taken only if receiving it succeeded; a refusal or an
    // error leaves the drop ignored.
    if (ReceiveDragItem(inEvent->mimeData(), inEvent->position().x()) == 0)
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}
