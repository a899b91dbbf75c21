/*
 * Draws the region table of a play list and turns clicks, arrow keys, row drags and drops into
 * commands for the play list or the application. The way back is ListenFromManager, which rebuilds
 * the rows, moves the playing mark or repaints, depending on the message. Row 1 is the header, so
 * the region at play order n sits in row n + 1. ClickCell records a press that mouseMoveEvent may
 * later turn into DragRow. While that drag runs, mOwnDrag and mDragSourceRow let ReceiveDrop
 * recognise a row of this very list, and mDropRow holds the line that DrawCell marks.
 */
#include "CXPlayListRegionListGUI.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "CAppError.h"
#include "CAudioGenerator.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioFileFactory.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CDocumentDragTask.h"
#include "CNumericalUtilities.h"
#include "CPLNewTrackPrms.h"
#include "CPLTrackDragTask.h"
#include "CPlayList.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CTransportUser.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CXDragMimeData.h"
#include "CXString.h"
#include "RoundedNumbers.h"
#include "FSRef.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// kWidths, kHeaders and the Column enum below describe the same columns and must stay in the same
// order. An array with too few entries would still compile, leaving a width of 0 or a null header
// that GetCellText cannot turn into a string.
constexpr double kWidths[CXPlayListRegionListGUI::kColumns] = {16, 16, 32, 68, 180, 68, 42, 68, 38, 68, 38, 300};
constexpr const char* kHeaders[CXPlayListRegionListGUI::kColumns] = {
    "", "", "ID", "Start", "Name", "Length", "Gain", "FadeIn", "Mode", "FadeOut", "Mode", "Comment"};
// Both flavors carry a CAudioSample; the flavor alone tells ReceiveDrop whether to take the
// sample's selected region or its audio selection.
constexpr OSType kRegionFlavor = TypeCode("RgeD");
constexpr OSType kSelectionFlavor = TypeCode("SSeD");
constexpr OSStatus kStatusDragNotAccepted = -1857;
// Application commands of the drops.
constexpr std::int32_t kCmdAddFileToPlayList = 1713;
constexpr std::int32_t kCmdImportFile = 12220;
constexpr std::int32_t kCmdImportDDPFolder = 17384; // std::string* folder
// Held this long (half a second), a press on a row becomes its drag.
constexpr qint64 kDragDelayMs = 500;
// Must equal the initial value of mDragSourceRow in the class, since both mean that no row is
// being dragged.
constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;

// A folder that holds a DDP image (its identifier file).
bool IsDDPFolder(const std::string& inPath)
{
    // The overloads that take an error code do not throw for a path that is missing or cannot be
    // read, so such a path simply counts as no DDP folder.
    std::error_code ignored;
    return std::filesystem::is_directory(inPath, ignored) &&
           std::filesystem::is_regular_file(std::filesystem::path(inPath) / "DDPID", ignored);
}

// Starts at 1 because table cells count columns from 1; index 0 of kWidths and kHeaders therefore
// belongs to kColHandle. The last value must equal kColumns.
enum Column : std::uint32_t {
    kColHandle = 1,
    kColPlaying,
    kColOrder,
    kColStart,
    kColName,
    kColLength,
    kColGain,
    kColFadeIn,
    kColFadeInMode,
    kColFadeOut,
    kColFadeOutMode,
    kColComment
};

} // namespace

CXPlayListRegionListGUI::CXPlayListRegionListGUI(QWidget* inParent)
    : CXPlayListTableGUI(inParent, kWidths, kColumns)
{
    // Without this Qt delivers no drag or drop events to the widget, and the handlers below would
    // not run.
    setAcceptDrops(true);
}

CXPlayListRegionListGUI::~CXPlayListRegionListGUI() = default;

std::uint32_t CXPlayListRegionListGUI::ItemCount(const CPlayList& inPlayList) const
{
    return inPlayList.GetRegionsCount();
}

// Item numbers are play orders counted from 1, which is what puts the rows in play order.
std::int32_t CXPlayListRegionListGUI::ItemID(const CPlayList& inPlayList, std::uint32_t inNumber) const
{
    return inPlayList.PlayOrderToRegionID(static_cast<std::int32_t>(inNumber));
}

// Adds 1 for the header and caps the result at the last row. With 5 rows (4 regions), order 3
// gives row 4 and order 9 gives row 5. The result is 0, meaning no row, when there is only a
// header or the order is below 1.
std::uint32_t CXPlayListRegionListGUI::TrackPlayOrderToRowIndex(std::int32_t inPlayOrder) const
{
    if (mRows < 2 || inPlayOrder < 1)
        return 0;
    return std::min<std::uint32_t>(static_cast<std::uint32_t>(inPlayOrder) + 1, mRows);
}

OSStatus CXPlayListRegionListGUI::SetManagerSelf()
{
    if (GetPlayList() == nullptr) {
        DoErrorDebug("CXPlayListRegionListGUI::SetManager FAILED", kErrNilPointer);
        return kErrNilPointer;
    }
    // Rows left from an earlier binding go first, so that BindRows does not start on top of them.
    if (mRows > 0)
        RemoveAllRows(true);
    static constexpr const char* kImages[] = {"listaBg.png", "audioOn.png", "audioOff.png", "drag.png"};
    // Paired with kImages by index, so both arrays must keep the same order and the count passed
    // to BindRows must match their length.
    QImage* const targets[] = {&mHeaderImage, &mPlayingImage, &mStoppedImage, &mDragHandleImage};
    return BindRows("CXPlayListRegionListGUI::SetManager FAILED", kImages, targets, 4);
}

OSStatus CXPlayListRegionListGUI::UpdatePlayingRow()
{
    if (mRows == 0)
        return kStatusNoErr;
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    // The value of GetRegionPlayingID is used here as a play order, not as a region ID. A stopped
    // play list gives 0, which takes the playing mark off below.
    const std::int32_t order = playList->GetPlayingState() != 0 ? playList->GetRegionPlayingID() : 0;
    SetPlayingRow(order > 0 ? TrackPlayOrderToRowIndex(order) : 0);
    return kStatusNoErr;
}

std::string CXPlayListRegionListGUI::GetCellText(const STableCell& inCell) const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr || inCell.col < 1 || inCell.col > kColumns)
        return {};
    // Answered before any region lookup, since the header row stands for no region.
    if (inCell.row == 1)
        return kHeaders[inCell.col - 1];
    const std::int32_t id = RowIndexToTrackID(inCell.row, false);
    if (id < 1)
        return {};
    // May be null, so the cases that use it fall back to a length of 0 or to "Auto".
    const CPlayListRegionPrms* prms = playList->GetRegionPrmsByID(id);
    const double rate = playList->GetRegionSampleRate(id);
    const std::int16_t mode = GetDisplayMode();
    CXString text;
    switch (inCell.col) {
    case kColOrder:
        // The number comes from the row itself: row 4 shows order 3.
        return OrderText(static_cast<std::int32_t>(inCell.row - 1));
    case kColStart:
        return TimeText(playList->GetRegionOffsetByID(id), rate, mode);
    case kColName:
        playList->GetRegionName(id, &text);
        return text.GetUTF8();
    case kColLength:
        return TimeText(prms != nullptr ? prms->GetTrackLength() : 0, rate, mode);
    case kColGain:
        // The gain is stored as an amplitude factor and shown in decibels, so a factor of 1 reads
        // as 0 dB.
        return FormatRounded(static_cast<double>(CNumericalUtilities::AmpTodB(playList->GetRegionGain(id))), 2);
    case kColFadeIn:
        // The first argument picks the fade: 0 for the fade-in here, 1 for the fade-out below.
        return TimeText(playList->GetRegionFadeLength(0, id), rate, mode);
    case kColFadeInMode:
        return prms != nullptr && prms->GetFadeInLengthManualModeOn() ? "Man" : "Auto";
    case kColFadeOut:
        return TimeText(playList->GetRegionFadeLength(1, id), rate, mode);
    case kColFadeOutMode:
        return prms != nullptr && prms->GetFadeOutLengthManualModeOn() ? "Man" : "Auto";
    case kColComment:
        playList->GetRegionComment(id, &text);
        return text.GetUTF8();
    default:
        return {};
    }
}

void CXPlayListRegionListGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return;
    if (inCell.row == 1) {
        DrawCellBackground(ioPainter, inCell, inFrameRect, false, true);
        // In the header this column shows whether the play list as a whole is playing; in the
        // region rows the icon appears only in the playing row.
        if (inCell.col == kColPlaying)
            DrawTrackIcon(ioPainter, playList->GetPlayingState() != 0 ? mPlayingImage : mStoppedImage, inFrameRect);
        else
            DrawTrackText(ioPainter, GetCellText(inCell), inFrameRect, 8);
    } else {
        const std::int32_t id = RowIndexToTrackID(inCell.row, false);
        if (id < 1)
            return;
        // The selection is read from the play list at each paint and not cached here, so a repaint
        // is enough to show a changed selection.
        DrawCellBackground(ioPainter, inCell, inFrameRect, playList->IsRegionSelected(id), true);
        if (inCell.col == kColHandle)
            DrawTrackIcon(ioPainter, mDragHandleImage, inFrameRect);
        else if (inCell.col == kColPlaying) {
            if (inCell.row == GetPlayingRow())
                DrawTrackIcon(ioPainter, mPlayingImage, inFrameRect);
        } else {
            const bool time = inCell.col == kColStart || inCell.col == kColLength || inCell.col == kColFadeIn ||
                              inCell.col == kColFadeOut;
            DrawTrackText(ioPainter, GetCellText(inCell), inFrameRect, time ? 4 : 8);
        }
    }
    // The test for a positive value must come before the cast, because -1 (no drop line) would
    // wrap to a huge row number. Each cell paints its own stretch in its last two pixel rows: for
    // a cell from y 16 to 31 that is 30 and 31.
    if (mDropRow > 0 && inCell.row == static_cast<std::uint32_t>(mDropRow)) {
        // The drop line: along the gap below the row.
        ioPainter.fillRect(QRect(inFrameRect.left(), inFrameRect.bottom() - 1, inFrameRect.width(), 2), Qt::black);
    }
}

OSStatus CXPlayListRegionListGUI::ClickCell(const STableCell& inCell, const TableClick& inClick)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr || inCell.row <= 1)
        return kStatusNoErr;
    const std::int32_t id = RowIndexToTrackID(inCell.row, false);
    // A double click leaves before the press is recorded, so it cannot arm a delayed drag.
    if (inClick.clickCount == 2)
        return DoDoubleClick(inCell, inClick);
    if (inClick.clickCount != 1)
        return kStatusNoErr;
    // The handle starts the drag at once, without the delay and without changing the selection.
    if (inCell.col == kColHandle)
        return DragRow(inCell.row);
    // Held still for half a second, the press becomes the row's drag
    // (mouseMoveEvent); the click itself selects at once.
    mPressedRow = inCell.row;
    // Kept to tell a real movement from a move event at the same spot, which must not start a
    // drag.
    mPressPoint = inClick.point.toPoint();
    mPressTime = QDateTime::currentMSecsSinceEpoch();
    const OSStatus status = DoOneClick(inCell, inClick);
    std::int32_t order = static_cast<std::int32_t>(inCell.row - 1);
    // Sent after the selection, and with the play order (row - 1), whereas the selection command
    // takes the region ID.
    SendCommand(kPLCmdGoToRegion, &order);
    const CPlayListRegionPrms* prms = playList->GetRegionPrmsByID(id);
    if (prms != nullptr && (inCell.col == kColFadeInMode || inCell.col == kColFadeOutMode)) {
        const bool manual = inCell.col == kColFadeInMode ? prms->GetFadeInLengthManualModeOn()
                                                         : prms->GetFadeOutLengthManualModeOn();
        // The value is the mode to switch to: 0 makes a manual fade automatic, 1 makes an
        // automatic one manual.
        CPlayList::TrackValueParams params{id, manual ? 0.0 : 1.0, 0.0};
        SendCommand(inCell.col == kColFadeInMode ? kPLCmdSetFadeInManual : kPLCmdSetFadeOutManual, &params);
    }
    // Only the outcome of the selection is reported; the results of the commands sent after it are
    // not.
    return status;
}

std::uint32_t CXPlayListRegionListGUI::GetKeyRow() const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return 0;
    // Scans from the top, so with several regions selected the uppermost one counts. A result of 0
    // means that nothing is selected.
    for (std::uint32_t row = GetFirstKeyRow(); row <= mRows; ++row)
        if (playList->IsRegionSelected(RowIndexToTrackID(row, false)))
            return row;
    return 0;
}

void CXPlayListRegionListGUI::SelectKeyRow(std::uint32_t inRow)
{
    // Calls DoOneClick and not ClickCell, so a key press neither arms a drag nor switches a fade
    // mode. If the selection fails, playback stays where it is.
    if (DoOneClick({inRow, kColName}, TableClick{}) != kStatusNoErr)
        return;
    std::int32_t order = static_cast<std::int32_t>(inRow - 1);
    SendCommand(kPLCmdGoToRegion, &order);
}

OSStatus CXPlayListRegionListGUI::DoOneClick(const STableCell& inCell, const TableClick&)
{
    if (GetPlayList() == nullptr)
        return kErrNilPointer;
    if (inCell.row <= 1)
        return kStatusNoErr;
    std::int32_t id = RowIndexToTrackID(inCell.row, false);
    // Must come before the selection command, or it would clear the region just selected.
    SendCommand(kPLCmdUnselectAllRegions, nullptr);
    return SendCommand(kPLCmdSelectRegion, &id);
}

OSStatus CXPlayListRegionListGUI::DoDoubleClick(const STableCell& inCell, const TableClick&)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr || inCell.row <= 1)
        return kStatusNoErr;
    if (inCell.col == kColPlaying) {
        std::int32_t order = static_cast<std::int32_t>(inCell.row - 1);
        const OSStatus status = playList->DoCommand(GetViewID(), kPLCmdGoToRegion, &order, 1, 1);
        // kStatusDoneTellViews is a form of success, so callers that compare with kStatusNoErr
        // must not see it.
        return status == kStatusDoneTellViews ? kStatusNoErr : status;
    }
    // The application command takes the region ID, unlike the go-to command above, which takes the
    // play order.
    std::int32_t id = RowIndexToTrackID(inCell.row, false);
    return CXApplication::ProcessCommandByApp(kCmdEditRegionPrms, &id);
}

void CXPlayListRegionListGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kAGMsgAfterUndo:
    case kPLCmdAddRegion:
    case kPLCmdDeleteRegion:
    case kPLCmdSetRegionPlayOrder:
    case 237:
    case kPLMsgRebuildViews:
    case 256:
    case kPLCmdDuplicateRegion:
    case kPLCmdDeleteSelectedRegions:
        // These messages can change which regions exist or their order, so the mapping from rows
        // to IDs is rebuilt; a mere repaint would show the old rows.
        UpdateAllTrackIDToPlayList();
        return;
    case kPLCmdPositionChanged:
    case kPLCmdRegionPlaying:
        // These touch only the playing mark, so the rows and their IDs stay as they are.
        UpdatePlayingRow();
        return;
    default:
        break;
    }
    // Here the rows keep their regions but the text, icons or selection may differ, so a repaint
    // is enough. The switch above comes first: 237, which needs a rebuild, is handled there and is
    // left out of these ranges.
    if ((inMessage >= 125 && inMessage <= 137) || (inMessage >= 185 && inMessage <= 188) ||
        (inMessage >= 170 && inMessage <= 177) || (inMessage >= 193 && inMessage <= 236) || inMessage == 238) {
        // Transport, CD-track flags, selection, region edits, go to region.
        UpdatePlayingRow();
        update();
        return;
    }
    CAudioGeneratorGUI::ListenFromManager(inMessage, inParam);
}

// ---- Drags of rows ----------------------------------------------------------------------------

OSStatus CXPlayListRegionListGUI::DragRow(std::uint32_t inRow)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    const CPlayListRegionPrms* prms = playList->GetRegionPrmsByID(RowIndexToTrackID(inRow, false));
    // The drag carries the region object itself, so a row without one cannot be dragged.
    if (prms == nullptr || prms->GetPlayListRegionRef() == nullptr)
        return kStatusMissingObject;
    QRect rect;
    GetLocalCellRect({inRow, kColOrder}, rect);
    // Forgets the press, so that later mouse moves do not start a second drag for it.
    mPressedRow = 0;
    try {
        CPLTrackDragTask task(this, rect, prms->GetPlayListRegionRef());
        mDragSourceRow = inRow;
        // Set before DoDrag because a drop on this list arrives while that call is still running,
        // and ReceiveDrop needs both fields then.
        mOwnDrag = &task;
        const OSStatus status = task.DoDrag();
        mOwnDrag = nullptr;
        mDragSourceRow = kNoRow;
        // A drag the user cancels is a normal outcome and not a failure.
        return status == kStatusUserCanceled ? kStatusNoErr : status;
    } catch (const LException& inException) {
        // The task is a local of the try block and is already destroyed here, so the pointer must
        // not outlive it.
        mOwnDrag = nullptr;
        mDragSourceRow = kNoRow;
        return inException.GetErrorCode();
    }
}

void CXPlayListRegionListGUI::mouseMoveEvent(QMouseEvent* inEvent)
{
    // Needs the left button still down, more than 500 ms since the press and a changed position.
    // For a press at 1000 ms, a move at 1500 ms goes to the base class, while one at 1501 ms
    // starts the drag.
    if (mPressedRow > 1 && (inEvent->buttons() & Qt::LeftButton) &&
        QDateTime::currentMSecsSinceEpoch() - mPressTime > kDragDelayMs && inEvent->position().toPoint() != mPressPoint) {
        const std::uint32_t row = mPressedRow;
        mPressedRow = 0;
        DragRow(row);
        return;
    }
    CXPlayListTableGUI::mouseMoveEvent(inEvent);
}

void CXPlayListRegionListGUI::mouseReleaseEvent(QMouseEvent* inEvent)
{
    // A release before the drag starts ends the wait; the next press has to count its delay
    // afresh.
    mPressedRow = 0;
    CXPlayListTableGUI::mouseReleaseEvent(inEvent);
}

// ---- Drops on the list ------------------------------------------------------------------------

std::uint32_t CXPlayListRegionListGUI::GetDividingLineGivenPoint(const QPoint& inPoint) const
{
    const std::int64_t y = FrameToImageY(static_cast<double>(inPoint.y()));
    // Rows are 16 high, and the result is the row whose lower edge is the gap above the pointer.
    // For y = 40, 39 / 16 is cut to 2, so the drop goes between rows 2 and 3. As row 2 holds order
    // 1, the line number 2 is also the play order of the new region.
    std::int64_t row = static_cast<std::int64_t>(std::trunc(static_cast<double>(y - 1) / 16.0));
    if (row <= 0)
        row = 1;
    // Applied after the lower limit, so an empty table gives 0, while points below the rows give
    // the last row.
    if (row > static_cast<std::int64_t>(mRows))
        row = mRows;
    return static_cast<std::uint32_t>(row);
}

bool CXPlayListRegionListGUI::ItemIsAcceptable(const QMimeData* inData) const
{
    if (inData == nullptr)
        return false;
    // Objects travel only inside this process: another program's data under
    // the same type is never read.
    if (CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, kRegionFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, kSelectionFlavor) != nullptr)
        return true;
    // A set of documents is taken only if at least one is an audio file editor document, the kind
    // ReceiveDrop adds.
    if (const auto* documents = CXDragMimeData::InProcess<CAudioGeneratorDocArray>(inData, CDocumentDragTask::kAddressFlavor);
        documents != nullptr && documents->IsThereAudioGeneratorDocByType(CAudioGeneratorDocArray::kAudioFileEditorDoc))
        return true;
    // One usable path is enough to accept the whole set; ReceiveDrop looks at each path again and
    // passes over the others.
    for (const std::string& path : CXDragMimeData::LocalFiles(inData)) {
        const FSRef file{path};
        if (IsDDPFolder(path) || CAudioFileFactory::IsAudioFileFormatSupported(&file) ||
            CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file))
            return true;
    }
    return false;
}

void CXPlayListRegionListGUI::SetDropRow(std::int32_t inRow)
{
    // Move events arrive in quick succession, so the table is repainted only when the line really
    // changes.
    if (inRow == mDropRow)
        return;
    mDropRow = inRow;
    update();
}

void CXPlayListRegionListGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    SetDropRow(-1);
    if (ItemIsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXPlayListRegionListGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    if (!ItemIsAcceptable(inEvent->mimeData())) {
        inEvent->ignore();
        return;
    }
    // The line is worked out here only for display; dropEvent computes it again from the drop
    // position.
    SetDropRow(static_cast<std::int32_t>(GetDividingLineGivenPoint(inEvent->position().toPoint())));
    inEvent->acceptProposedAction();
}

void CXPlayListRegionListGUI::dragLeaveEvent(QDragLeaveEvent* inEvent)
{
    SetDropRow(-1);
    inEvent->accept();
}

void CXPlayListRegionListGUI::dropEvent(QDropEvent* inEvent)
{
    const std::uint32_t line = GetDividingLineGivenPoint(inEvent->position().toPoint());
    const OSStatus status = ReceiveDrop(inEvent->mimeData(), line, inEvent->modifiers());
    if (status == kStatusNoErr) {
        // Reported as a copy even when a row was moved, so the source of the drag has no reason to
        // delete its data. The reordering has already been done by the command.
        inEvent->setDropAction(Qt::CopyAction);
        inEvent->accept();
    } else {
        inEvent->ignore();
    }
}

OSStatus CXPlayListRegionListGUI::ReceiveDrop(const QMimeData* inData, std::uint32_t inLine,
                                              Qt::KeyboardModifiers inModifiers)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kStatusMissingObject;
    // Stays in force unless a branch below acts. A region dragged from another list, for instance,
    // passes ItemIsAcceptable but matches no branch.
    OSStatus result = kStatusDragNotAccepted;
    const auto target = static_cast<std::int32_t>(inLine);
    if (!ItemIsAcceptable(inData)) {
        SetDropRow(-1);
        return kStatusDragNotAccepted;
    }
    try {
        // A row of this list: moved, or duplicated with Alt or Ctrl held
        // (window managers often keep Alt-drags for themselves).
        if (auto* region = CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor)) {
            // The same data object means that the drag began in this list, and only then does
            // mDragSourceRow say anything about the region.
            if (mOwnDrag != nullptr && mOwnDrag->GetDragReference() != nullptr &&
                mOwnDrag->GetDragReference()->mimeData() == inData) {
                // A row moved from above the line leaves a hole there; a
                // copy leaves none and lands right below the line.
                const bool duplicate = (inModifiers & (Qt::AltModifier | Qt::ControlModifier)) != 0;
                const std::int32_t order =
                    !duplicate && mDragSourceRow != kNoRow && mDragSourceRow <= inLine ? target - 1 : target;
                CPlayList::TrackValueParams params{region->GetItemID(), static_cast<double>(order), 0.0};
                result = SendCommand(duplicate ? kPLCmdDuplicateRegion : kPLCmdSetRegionPlayOrder, &params);
            }
        }
        if (auto* sample = CXDragMimeData::InProcess<CAudioSample>(inData, kRegionFlavor)) {
            // The range is read from the sample at the drop; with no region selected in it,
            // nothing is added.
            if (const CAudioRegion* region = sample->GetSelectedAudioRegion()) {
                CPLNewTrackPrms request(sample, target, 0, region->GetRegionStart(), region->GetRegionEnd(), -1, 1, 0);
                result = SendCommand(kPLCmdAddRegion, &request);
            }
        }
        if (auto* sample = CXDragMimeData::InProcess<CAudioSample>(inData, kSelectionFlavor)) {
            // With a selection the third argument is 0 and the selected range is passed; without
            // one it is 1 and the range covers all frames of the sample.
            const bool part = sample->IsThereAudioSelection();
            CPLNewTrackPrms request(sample, target, part ? 0 : 1, part ? sample->GetAudioSelectionStart() : 0,
                                    part ? sample->GetAudioSelectionEnd() : sample->GetNumOfFrames(), -1, 1, 0);
            result = SendCommand(kPLCmdAddRegion, &request);
        }
        // Moves on only after a file was added, so several files follow each other without gaps.
        // From order 4, if the second of three files fails, the first gets 4 and the third gets 5.
        std::int32_t order = target;
        // Open editor documents: each file once, added through its document.
        if (const auto* documents =
                CXDragMimeData::InProcess<CAudioGeneratorDocArray>(inData, CDocumentDragTask::kAddressFlavor)) {
            for (const FSRef& file : documents->GetFilesOfType(CAudioGeneratorDocArray::kAudioFileEditorDoc)) {
                result = AddDroppedFile(file, order);
                if (result == kStatusNoErr)
                    ++order;
            }
        }
        // A drag of this program carries the thing itself; the file it
        // promises is for other programs (asking for it would write it, and
        // add it a second time here).
        const bool ownObject =
            CXDragMimeData::InProcess<CPlayListRegion>(inData, CPLTrackDragTask::kAddressFlavor) != nullptr ||
            CXDragMimeData::InProcess<CAudioSample>(inData, kRegionFlavor) != nullptr ||
            CXDragMimeData::InProcess<CAudioSample>(inData, kSelectionFlavor) != nullptr ||
            CXDragMimeData::InProcess<CAudioGeneratorDocArray>(inData, CDocumentDragTask::kAddressFlavor) != nullptr;
        for (const std::string& path : ownObject ? std::vector<std::string>() : CXDragMimeData::LocalFiles(inData)) {
            const FSRef file{path};
            if (IsDDPFolder(path)) {
                // The image replaces the PlayList (the application asks first).
                std::string folder = path;
                result = CXApplication::ProcessCommandByApp(kCmdImportDDPFolder, &folder);
            } else if (CAudioFileFactory::IsAudioFileFormatSupported(&file)) {
                result = AddDroppedFile(file, order);
                if (result == kStatusNoErr)
                    ++order;
            } else if (CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file)) {
                const std::int16_t answer = DoWarningConfirmByID(
                    "AudioFileFactory",
                    "This audio file needs to be converted to a standard audio file to work with it. Do you wish to "
                    "proceed?",
                    0, nullptr, "OK", "Cancel", nullptr);
                if (answer == 1) {
                    // The import command receives only the file and no play order, so the order
                    // for the next file does not move on.
                    FSRef import = file;
                    CXApplication::ProcessCommandByApp(kCmdImportFile, &import);
                }
            }
        }
    } catch (const LException& inException) {
        // Caught here so that a failing command still reaches the code below, which takes the drop
        // line off the table.
        result = inException.GetErrorCode();
    }
    SetDropRow(-1);
    update();
    return result;
}

OSStatus CXPlayListRegionListGUI::AddDroppedFile(const FSRef& inFile, std::int32_t inPlayOrder)
{
    // The application opens the file as a document and adds it; without one
    // that takes the command the file is opened here as a plain sample.
    if (CXApplication::GetApplication() != nullptr) {
        CPLNewTrack request(&inFile, inPlayOrder, 1, 0, 0, -1, 1, 0);
        const OSStatus status = CXApplication::ProcessCommandByApp(kCmdAddFileToPlayList, &request);
        // The application takes the command also when the file could not
        // be added: only a region made counts.
        if (status == kStatusNoErr && request.GetTrackRef() == nullptr)
            return kStatusAssertion;
        // Any other failure is final. Only a command that nobody took leads on to opening the file
        // here.
        if (status != kStatusCommandNotTaken)
            return status;
    }
    auto* sample = new CAudioSample();
    OSStatus result = sample->Initialize(inFile, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr);
    if (result == kStatusNoErr) {
        std::uint32_t on = 1;
        sample->DoCommand(kAGCmdTurnOn, &on);
        CPLNewTrackPrms prms(sample, inPlayOrder, 1, 0, 0, -1, 1, 0);
        // The sample is initialized and turned on before it is offered to the play list; if
        // Initialize fails, no command is sent.
        result = SendCommand(kPLCmdAddRegion, &prms);
    }
    // Runs on success and failure alike and gives up this function's hold on the sample, which
    // must not be used after it.
    sample->Release(nullptr);
    return result;
}
