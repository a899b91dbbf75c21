/*
 * Shows the CD tracks of a PlayList as table rows under a header in row 1 and turns clicks into
 * PlayList commands. The cells keep no values of their own: GetCellText and DrawCell turn the row
 * into a track ID and read the PlayList at each call. ListenFromManager follows the changes,
 * rebuilding the row IDs, moving the playing row or repainting according to the message. Rows
 * count the header, so the track at CD index n stands in row n + 1.
 */
#include "CXPlayListCDTracksGUI.h"

#include <algorithm>
#include <cstdio>

#include <QPainter>

#include "CAppError.h"
#include "CAudioGenerator.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CXWindow.h"
#include "StatusCodes.h"

namespace {

// Widths and headers run in the order of the Column values, which start at 1, so a column's entry
// is at its value less one: kColTitle is 5 and finds 180 and "Title" at index 4. A new column
// needs an entry in both arrays and in the enum.
constexpr double kWidths[CXPlayListCDTracksGUI::kColumns] = {16, 32, 68, 68, 180, 68, 38, 24, 24, 100, 240};
constexpr const char* kHeaders[CXPlayListCDTracksGUI::kColumns] = {
    "", "ID", "Pause", "Start", "Title", "Length", "Mode", "CP", "PE", "ISRC", "Comment"};

enum Column : std::uint32_t {
    kColBlank = 1,
    kColIndex,
    kColPause,
    kColStart,
    kColTitle,
    kColLength,
    kColMode,
    kColCopy,
    kColEmphasis,
    kColISRC,
    kColComment
};

} // namespace

CXPlayListCDTracksGUI::CXPlayListCDTracksGUI(QWidget* inParent) : CXPlayListTableGUI(inParent, kWidths, kColumns) {}

CXPlayListCDTracksGUI::~CXPlayListCDTracksGUI() = default;

std::uint32_t CXPlayListCDTracksGUI::ItemCount(const CPlayList& inPlayList) const
{
    return inPlayList.GetCDTracksCount();
}

std::int32_t CXPlayListCDTracksGUI::ItemID(const CPlayList& inPlayList, std::uint32_t inNumber) const
{
    return inPlayList.CDIndexToCDTrackID(static_cast<std::int32_t>(inNumber));
}

std::uint32_t CXPlayListCDTracksGUI::CDIndexToRowIndex(std::int32_t inIndex) const
{
    // Row 1 is the header, so index 3 gives row 4. A negative index gives 0, meaning no row. With
    // 4 rows, index 4 would need row 5; that is reported and the last row, 4, is returned.
    if (inIndex < 0)
        return 0;
    const std::uint32_t row = static_cast<std::uint32_t>(inIndex) + 1;
    if (row > mRows) {
        DoErrorDebug("Invalid inTrackPlayOrder CXPlayListCDTracksGUI::CDIndexToRowIndex()", kStatusBadArgument);
        return mRows;
    }
    return row;
}

OSStatus CXPlayListCDTracksGUI::SetupSetManager(CManager*)
{
    if (GetManager() != nullptr && mRows > 0)
        RemoveAllRows(true);
    return kStatusNoErr;
}

OSStatus CXPlayListCDTracksGUI::SetManagerSelf()
{
    if (GetPlayList() == nullptr) {
        update();
        return kStatusNoErr;
    }
    static constexpr const char* kImages[] = {"listaBg.png"};
    QImage* const targets[] = {&mHeaderImage};
    return BindRows("CXPlayListCDTracksGUI::SetManager FAILED", kImages, targets, 1);
}

OSStatus CXPlayListCDTracksGUI::UpdatePlayingRow()
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    // Fewer than two rows means that there is at most the header, so no row can be marked as
    // playing.
    if (mRows < 2 || playList->GetCDTracksCount() == 0) {
        SetPlayingRow(0);
        return kStatusNoErr;
    }
    const std::int32_t index = playList->GetCDTrackIndexAt(playList->GetCurrentRelativePosition());
    // Index 2 in a table of 5 rows marks row 3. An index of 0 or less clears the mark, and so does
    // one beyond mRows, which can happen while the PlayList has more tracks than the table has
    // rows.
    SetPlayingRow(index > 0 && static_cast<std::uint32_t>(index) + 1 <= mRows ? static_cast<std::uint32_t>(index) + 1
                                                                               : 0);
    return kStatusNoErr;
}

std::string CXPlayListCDTracksGUI::GetCellText(const STableCell& inCell) const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr || inCell.col < 1 || inCell.col > kColumns)
        return {};
    if (inCell.row == 1)
        return kHeaders[inCell.col - 1];
    const std::int32_t id = RowIndexToTrackID(inCell.row, false);
    // An ID below 1 is treated as no track, and the cell is then empty.
    const CPlayListCDTrackPrms* track = id >= 1 ? playList->GetCDTrackPrmsByID(id) : nullptr;
    if (track == nullptr)
        return {};
    // The rate as it is, as the region list times the same frames.
    const double rate = playList->GetCurrentSampleRate();
    const std::int16_t mode = GetDisplayMode();
    switch (inCell.col) {
    case kColIndex:
        // The column headed "ID" shows the track's place on the CD, not the ID used in commands.
        return OrderText(playList->CDTrackIDToCDIndex(id));
    case kColPause:
        return TimeText(playList->GetCDTrackPause(id), rate, mode);
    case kColStart:
        return TimeText(track->GetCDTrackStart(), rate, mode);
    case kColTitle:
        return track->GetCDTrackTitle().GetUTF8();
    case kColLength:
        return TimeText(track->GetCDTrackLength(), rate, mode);
    case kColMode:
        return track->GetPauseAutoModeOn() != 0 ? "Auto" : "Man";
    case kColCopy:
        return track->IsCDTrackCopyProtected() != 0 ? "X" : "";
    case kColEmphasis:
        return track->HasCDTrackEmphasis() != 0 ? "X" : "";
    case kColISRC:
        return track->GetCDTrackISRCCode();
    case kColComment:
        return track->GetCDTrackComment().GetUTF8();
    default:
        return {};
    }
}

void CXPlayListCDTracksGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return;
    bool selected = false;
    if (inCell.row > 1) {
        const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByID(RowIndexToTrackID(inCell.row, false));
        // A row whose track is gone is left undrawn, background included. The header has no track
        // and skips this test.
        if (track == nullptr)
            return;
        selected = track->IsItemSelected() != 0;
    }
    DrawCellBackground(ioPainter, inCell, inFrameRect, selected, false);
    // Applies to the times below the header only; the headings of those three columns are drawn
    // like the other texts.
    const bool time = inCell.row > 1 && (inCell.col == kColPause || inCell.col == kColStart || inCell.col == kColLength);
    DrawTrackText(ioPainter, GetCellText(inCell), inFrameRect, time ? 4 : 8);
}

OSStatus CXPlayListCDTracksGUI::ClickCell(const STableCell& inCell, const TableClick& inClick)
{
    // A third or later click in a quick series does nothing.
    if (inClick.clickCount == 1)
        DoOneClick(inCell, inClick);
    else if (inClick.clickCount == 2)
        DoDoubleClick(inCell, inClick);
    return kStatusNoErr;
}

std::uint32_t CXPlayListCDTracksGUI::GetKeyRow() const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return 0;
    // With several tracks selected the topmost from the first key row on is taken; 0 means that
    // none is selected.
    for (std::uint32_t row = GetFirstKeyRow(); row <= mRows; ++row) {
        const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByID(RowIndexToTrackID(row, false));
        if (track != nullptr && track->IsItemSelected() != 0)
            return row;
    }
    return 0;
}

void CXPlayListCDTracksGUI::SelectKeyRow(std::uint32_t inRow)
{
    // The title column stands in for the click because one on the Mode column would also switch
    // the track's pause mode.
    DoOneClick({inRow, kColTitle}, TableClick{});
}

OSStatus CXPlayListCDTracksGUI::DoOneClick(const STableCell& inCell, const TableClick& inClick)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    if (inCell.row <= 1)
        return kStatusNoErr;
    std::int32_t id = RowIndexToTrackID(inCell.row, false);
    // Shift replaces the selection with the rows between the anchor and the click, in either
    // direction: anchor 5 and a click on row 3 select 3 to 5. The anchor stays where it is, so a
    // further Shift click measures from the same row. Shift is tested first and wins over Ctrl.
    if ((inClick.modifiers & kShiftKey) != 0) {
        SendCommand(kPLCmdUnselectAllCDTracks, nullptr);
        const std::uint32_t first = std::min(mAnchorRow, inCell.row);
        const std::uint32_t last = std::max(mAnchorRow, inCell.row);
        // Starts at row 2 at the earliest, which keeps the header out when the anchor is still 0
        // or 1.
        for (std::uint32_t row = std::max<std::uint32_t>(first, 2); row <= last; ++row) {
            std::int32_t rowID = RowIndexToTrackID(row, false);
            SendCommand(kPLCmdSelectCDTrack, &rowID);
        }
    } else if ((inClick.modifiers & (kCommandKey | kControlKey)) != 0) {
        // Ctrl on this platform, where Command is the Super key.
        SendCommand(kPLCmdToggleCDTrack, &id);
    } else {
        // Only a plain click moves the anchor; toggling with Ctrl leaves it.
        mAnchorRow = inCell.row;
        SendCommand(kPLCmdUnselectAllCDTracks, nullptr);
        SendCommand(kPLCmdSelectCDTrack, &id);
    }
    // A click on the Mode column goes on to switch the pause mode, after the selection has changed
    // and whichever modifier was held.
    if (inCell.col != kColMode)
        return kStatusNoErr;
    const CPlayListCDTrackPrms* track = playList->GetCDTrackPrmsByID(id);
    if (track == nullptr)
        return kStatusNoErr;
    // The new value is the opposite of the present mode: 0.0 for manual, 1.0 for automatic.
    const double value = track->GetPauseAutoModeOn() != 0 ? 0.0 : 1.0;
    // Switching to automatic is tried on the PlayList first; if it refuses, the user is told and
    // no command is sent. Switching to manual skips this test.
    if (value == 1.0 && playList->DoSetCDTrackPauseAutoMode(id, true, true) != kStatusNoErr) {
        DoErrorSheetByID("PlayList",
                         "Sorry, it is not possible to set Pause Mode to AUTO, there is a conflict with another "
                         "CDTrack on the same region",
                         window(), nullptr, nullptr, 0);
        return kStatusNoErr;
    }
    CPlayList::TrackValueParams params{id, value, 0.0};
    return SendCommand(kPLCmdSetCDTrackPauseAuto, &params);
}

OSStatus CXPlayListCDTracksGUI::DoDoubleClick(const STableCell& inCell, const TableClick&)
{
    if (GetPlayList() == nullptr || inCell.row <= 1)
        return kStatusNoErr;
    std::int32_t id = RowIndexToTrackID(inCell.row, false);
    // Opening the editor is left to the application, which gets the track's ID, not its row.
    return CXApplication::ProcessCommandByApp(kCmdEditCDTrackPrms, &id);
}

void CXPlayListCDTracksGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The messages listed here are settled before the ranges below are tested, so a listed number
    // that also lies in a range gets only the treatment given here.
    switch (inMessage) {
    case kAGMsgAfterUndo:
    case kPLCmdAddRegion:
    case kPLCmdDeleteRegion:
    case kPLCmdDeleteSelectedRegions:
    case kPLCmdSetRegionPlayOrder:
    case kPLCmdDuplicateRegion:
    case 237:
    case kPLMsgRebuildViews:
    case 256:
    case kPLMsgCDTrackReplaced:
    case kPLCmdAddCDTrack:
    case kPLCmdCutCDTrack:
    case kPLCmdSplitCDTrack:
    case kPLCmdDeleteCDTrack:
    case kPLCmdDeleteAllCDTracks:
    case kPLCmdDeleteSelectedCDTracks:
    case kPLCmdSetAllPauses:
        // After these messages the rows may no longer match the tracks, so the IDs behind the rows
        // are taken afresh from the PlayList.
        UpdateAllTrackIDToPlayList();
        return;
    case kPLCmdPositionChanged:
        // A new position moves the playing mark and leaves the row IDs as they are.
        UpdatePlayingRow();
        return;
    default:
        break;
    }
    if ((inMessage >= 170 && inMessage <= 184) || inMessage == kPLMsgCDTracksChanged ||
        (inMessage >= 191 && inMessage <= 236) || (inMessage >= 125 && inMessage <= 141)) {
        // For these messages the rows keep their IDs, and repainting is enough because the cells
        // read the PlayList as they are drawn. The playing row is worked out again as well, since
        // a track's place in time may have changed.
        UpdatePlayingRow();
        update();
        return;
    }
    CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
}
