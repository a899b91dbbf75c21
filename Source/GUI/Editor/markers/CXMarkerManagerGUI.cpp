/*
 * Shows a player's markers, selection, loop and regions as a collapsible four-column table: drop
 * flag, name, time and lock. Cells hold bare object pointers, and a row's number relative to
 * mRegionsHeaderRow decides whether a pointer is read as a marker or a region, so that number must
 * follow each inserted or removed marker row. SetManagerSelf builds the rows once a model is
 * attached. Clicks, arrow keys and typed values become commands sent to the model, whose messages
 * come back through ListenFromManager and change or redraw rows. Rows are counted wide open here,
 * while the table draws and takes clicks by exposed row.
 */
#include "CXMarkerManagerGUI.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CRegionDragTask.h"
#include "CTransportUser.h"
#include "CXDragMimeData.h"
#include "CXTextInputDLG.h"
#include "CXWindow.h"
#include "KeyModifiers.h"
#include "LException.h"
#include "StoredName.h"
#include "CResourceUtilities.h"
#include "CXImage.h"
#include "CXString.h"
#include "RoundedNumbers.h"
#include "CXTableArrayStorage.h"
#include "CXTableMultiGeometry.h"
#include "CollapsableTree.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {
constexpr const char* kLockImage = "lucchetto.png";
constexpr const char* kOpenLockImage = "lucchettoOpen2.png";
constexpr std::int16_t kFixedRowTexts = 6190;
constexpr std::int16_t kRegionTexts = 6192;
// Goes with problems found in this code itself, where no call has returned a status that could be
// passed on.
constexpr OSStatus kStatusReported = 2396;
constexpr OSStatus kResNotFound = -192;
// Thrown when the marker or region a message speaks of has no row, or when a removal of the
// selected ones finds none selected.
constexpr OSStatus kErrAssert = static_cast<OSStatus>(TypeCode("asrt"));
// A cell stores the pointer itself and not the object behind it, so the insert calls are given the
// address of a pointer variable.
constexpr std::uint32_t kDataSize = sizeof(void*);
constexpr std::uint16_t kMiniSystemFont = 109;

// Colour channels have 16 bits, so 65535 maps to 1.0 and 0 to 0.0.
QColor ColorOf(const RGBColor& inColor)
{
    return QColor::fromRgbF(inColor.red / 65535.0f, inColor.green / 65535.0f, inColor.blue / 65535.0f);
}

// Whether two numbers read the same in the number dialog, which writes six decimals.
bool SameDialogText(double inA, double inB)
{
    // The largest double prints 309 digits before the point; with a sign, the point and six
    // decimals that makes 317 characters, which fit here uncut.
    char a[384];
    char b[384];
    std::snprintf(a, sizeof a, "%f", inA);
    std::snprintf(b, sizeof b, "%f", inB);
    return std::strcmp(a, b) == 0;
}

// Text of a fixed row: the string list's entry when present, else the English default.
std::string ListText(std::int16_t inList, std::int16_t inEntry, const char* inDefault)
{
    Str255 text = {0};
    // The first byte of a Str255 is its length, so an entry that exists but is empty also falls
    // back to the default.
    if (CResourceUtilities::GetStringByID(inList, inEntry, text) == 0 && text[0] > 0)
        return CXString(static_cast<ConstStringPtr>(text)).GetUTF8();
    return inDefault;
}

// Names of markers and regions are length-byte strings of UTF-8 bytes.
std::string NameOf(ConstStringPtr inName)
{
    return NameText(inName);
}

constexpr OSType kRegionFlavor = TypeCode("RgeD");
constexpr OSType kSelectionFlavor = TypeCode("SSeD");
// Frame positions are 32-bit numbers; SumFits checks computed ends against this limit.
constexpr std::uint32_t kMaxFrame = 0xFFFFFFFFu;
} // namespace

// Sets up an empty table with its columns; rows come only when SetManagerSelf runs with a model.
// The order counts: geometry and storage are installed before columns are inserted, and columns
// exist before their widths are set.
CXMarkerManagerGUI::CXMarkerManagerGUI(QWidget* inParent) : CXHierarchyTable(inParent)
{
    setAcceptDrops(true);
    // One shot per press: the timer is started by a click on a region row, and if the button is
    // still down when it fires, the press becomes a drag.
    mHoldTimer.setSingleShot(true);
    mHoldTimer.setInterval(kRegionHoldMs);
    QObject::connect(&mHoldTimer, &QTimer::timeout, this, [this] {
        if (mPending.row != 0)
            if (const OSStatus status = StartRegionDrag(); status != kStatusNoErr)
                CAppError::DoErrorDebug(" [CXMarkerManagerGUI::DoOneClickOnRegionRow] failed", status);
    });
    SetTableGeometry(new CXTableMultiGeometry(this, kColumnWidths[0], kRowHeight));
    SetTableStorage(new CXTableArrayStorage(this, kDataSize));
    InsertCols(4, 0, nullptr, 0, false);
    // Columns count from 1 while kColumnWidths counts from 0.
    for (std::uint32_t col = 1; col <= 4; ++col)
        SetColWidth(kColumnWidths[col - 1], col, col);
    SetBackColor(&kBorderColor);
    SetScrollUnits(1, 1);
    // Tab reaches the list; the arrows move through its markers and regions.
    setFocusPolicy(Qt::TabFocus);
}

// The references are released while the rows still exist, because the pointers to release are read
// from the rows' cells.
CXMarkerManagerGUI::~CXMarkerManagerGUI()
{
    if (RowCount() > 0)
        DisposeAllMarkersRef();
    // The rows' references are gone: the bases must not drop them again.
    CXHierarchyTable::RemoveAllRows(false);
}

// Gives null both without a model and with a model that is not an audio file player, so callers
// test the result before using it.
CAudioFilePlayer* CXMarkerManagerGUI::GetPlayer() const
{
    return dynamic_cast<CAudioFilePlayer*>(GetManager());
}

// Counts the rows hidden in collapsed groups too. This is the wide-open numbering that the kRow
// constants and mRegionsHeaderRow use.
std::uint32_t CXMarkerManagerGUI::RowCount() const
{
    return GetCollapsableTree().CountAllNodes();
}

// Reads the pointer kept in column 1. Null means row 0, a row past the end, a header without an
// object, or a cell whose size is not that of a pointer. No reference is added: the pointer is
// good only as long as the row's own reference holds.
void* CXMarkerManagerGUI::RowData(std::uint32_t inRow) const
{
    if (inRow == 0 || inRow > RowCount())
        return nullptr;
    void* data = nullptr;
    std::uint32_t size = kDataSize;
    GetCellData({inRow, 1}, &data, size);
    if (size != kDataSize) {
        CAppError::DoErrorDebug("Error retrieving cell data in CXMarkerManagerGUI", kStatusReported);
        return nullptr;
    }
    return data;
}

// Answers only for rows above the regions header; from that header on the result is null without a
// message. Headers and the selection's rows hold no pointer and give null too, which callers use
// to tell them from marker rows. A row past the end is logged, so callers with a possibly outdated
// row check it first.
CAudioMarker* CXMarkerManagerGUI::GetAudioMarkerRef(std::uint32_t inRow) const
{
    if (inRow > RowCount()) {
        CAppError::DoErrorDebug("Invalid index in CXMarkerManagerGUI::GetAudioMarkerRef()", kStatusReported);
        return nullptr;
    }
    if (inRow >= mRegionsHeaderRow)
        return nullptr;
    return static_cast<CAudioMarker*>(RowData(inRow));
}

// The counterpart for rows below the regions header. A region's own row and its two point rows
// hold the same pointer, so the result names the region but not which of its three rows was asked
// for; callers use the nesting level for that.
CAudioRegion* CXMarkerManagerGUI::GetAudioRegionRef(std::uint32_t inRow) const
{
    if (inRow > RowCount()) {
        CAppError::DoErrorDebug("Invalid index in CXMarkerManagerGUI::GetAudioRegionRef()", kStatusReported);
        return nullptr;
    }
    if (inRow <= mRegionsHeaderRow)
        return nullptr;
    return static_cast<CAudioRegion*>(RowData(inRow));
}

// Takes a wide-open row and converts it, since RefreshCell wants the exposed one. A row inside a
// collapsed group has exposed index 0 and needs no redraw.
void CXMarkerManagerGUI::RedrawCell(std::uint32_t inRow, std::uint16_t inCol)
{
    if (const std::uint32_t exposed = GetExposedIndex(inRow); exposed != 0)
        RefreshCell({exposed, inCol});
}

// A row outside the table, possible while rows are being added or after removals, repaints the
// whole view instead.
void CXMarkerManagerGUI::RedrawFrom(std::uint32_t inRow)
{
    if (inRow >= 1 && inRow <= RowCount())
        RefreshRowsDownFrom(inRow);
    else
        update();
}

void CXMarkerManagerGUI::Alert(const char* inText, OSStatus inCode) const
{
    Str255 text = {0};
    CXString(inText).GetPString(text);
    CAppError::DoError(text, inCode, 0);
}

// ---- Building ------------------------------------------------------------------------------------------------------

OSStatus CXMarkerManagerGUI::SetupSetManager(CManager*)
{
    // Empties the table here because SetManagerSelf inserts at fixed row numbers, which fit only a
    // table that starts empty.
    if (GetManager() != nullptr && RowCount() > 0)
        RemoveAllRows(true);
    return kStatusNoErr;
}

// Builds the table for the current model from top to bottom. The insert calls name rows made by
// the calls before them, so their order cannot be changed freely. On failure the rows made so far
// are removed, with their references, and the status is returned; without a model nothing is done
// and that counts as success.
OSStatus CXMarkerManagerGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kStatusNoErr;
    OSStatus status = kStatusNoErr;
    CAudioFilePlayer* player = GetPlayer();
    const void* none = nullptr;
    // Inserts a fixed marker's row holding a reference on it.
    auto take = [](CAudioMarker* inMarker) -> void* {
        // The explicit OSStatus matters: a handler for OSStatus catches only that exact type, and
        // other integer types are not converted to it.
        if (inMarker == nullptr)
            throw OSStatus{kErrNilPointer};
        // The row owns this reference; DisposeAllMarkersRef gives it back.
        inMarker->AddRef(nullptr);
        return inMarker;
    };
    try {
        if (player == nullptr)
            throw OSStatus{kErrNilPointer};
        // Headers are inserted with a null pointer. After line-up of the fixed part there are ten
        // rows: Main with playback and edit, Selection with its start and end, Loop with its start
        // and end, and Generic Markers.
        InsertSiblingRows(1, 0, &none, kDataSize, true, false);
        void* marker = take(player->GetPlaybackMarker());
        InsertChildRows(1, kRowMain, &marker, kDataSize, false, false);
        marker = take(player->GetEditMarker());
        InsertSiblingRows(1, kRowPlayback, &marker, kDataSize, false, false);
        InsertSiblingRows(1, kRowMain, &none, kDataSize, true, false);
        InsertChildRows(2, kRowSelection, &none, kDataSize, false, false);
        InsertSiblingRows(1, kRowSelection, &none, kDataSize, true, false);
        marker = take(player->GetLoopStartMarker());
        InsertChildRows(1, kRowLoop, &marker, kDataSize, false, false);
        marker = take(player->GetLoopEndMarker());
        InsertSiblingRows(1, kRowLoopStart, &marker, kDataSize, false, false);
        InsertSiblingRows(1, kRowLoop, &none, kDataSize, true, false);
        // The regions header does not exist yet, but its future row must be set before the loop:
        // AddGenericMarkerRow ends its search there and moves it down by one per marker. With
        // three markers it ends at kFirstGenericRow + 3, which is where the header is then
        // inserted.
        mRegionsHeaderRow = kFirstGenericRow;
        // The model counts markers, and below regions, from 1.
        for (std::uint32_t index = 1; index <= player->GetNumOfGenericMarkers(); ++index)
            AddGenericMarkerRow(player->GetGenericMarkerAtIndex(static_cast<std::int32_t>(index)));
        InsertSiblingRows(1, kRowGenericMarkers, &none, kDataSize, true, false);
        for (std::uint32_t index = 1; index <= player->GetNumOfRegions(); ++index)
            AddRegionRow(player->GetAudioRegionAtIndex(static_cast<std::int32_t>(index)));
        // The images stay loaded when the model changes, so a second pass skips them. If one
        // cannot be loaded, the whole setup fails and the table is emptied.
        if (mLockImage.isNull() && CXImage::LoadCachedPixmap(kLockImage, 1, mLockImage) != kStatusNoErr)
            throw OSStatus{kResNotFound};
        if (mOpenLockImage.isNull() && CXImage::LoadCachedPixmap(kOpenLockImage, 1, mOpenLockImage) != kStatusNoErr)
            throw OSStatus{kResNotFound};
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    if (status != kStatusNoErr) {
        // Goes through this class's own RemoveAllRows, which releases the references of the rows
        // already built and resets mRegionsHeaderRow.
        RemoveAllRows(true);
        CAppError::DoErrorDebug("CXMarkerManagerGUI::SetManager FAILED", status);
    }
    update();
    return status;
}

// Releases one reference per marker and per region but leaves the pointers in the cells. The rows
// must therefore be removed right afterwards, as both callers do; a second call on the same rows
// would release twice.
void CXMarkerManagerGUI::DisposeAllMarkersRef()
{
    const std::uint32_t rows = RowCount();
    auto drop = [this](std::uint32_t inRow, bool inRegion) {
        if (void* data = RowData(inRow); data != nullptr) {
            if (inRegion)
                static_cast<CAudioRegion*>(data)->Release(nullptr);
            else
                static_cast<CAudioMarker*>(data)->Release(nullptr);
        }
    };
    // The comparison with the row count serves a table whose setup broke off before these rows
    // were made.
    for (std::uint32_t row : {kRowPlayback, kRowEdit, kRowLoopStart, kRowLoopEnd})
        if (row <= rows)
            drop(row, false);
    for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow && row <= rows; ++row)
        drop(row, false);
    // A region has three rows but AddRegionRow took a single reference, so only its level 1 row
    // releases it; the point rows are at level 2.
    for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; ++row)
        if (GetNestingLevel(row) == 1)
            drop(row, true);
}

// Releases before removing, since the pointers can be read only while the rows exist. The header
// number is reset so that a new setup, or a lookup in the empty table, does not use the old count
// of markers.
void CXMarkerManagerGUI::RemoveAllRows(bool inRefresh)
{
    if (RowCount() > 0)
        DisposeAllMarkersRef();
    CXHierarchyTable::RemoveAllRows(inRefresh);
    mRegionsHeaderRow = kFirstGenericRow;
}

// ---- Generic marker rows --------------------------------------------------------------------------------------------

std::uint32_t CXMarkerManagerGUI::FindGenericPlace(std::uint32_t inPosition) const
{
    // Gives the row after which a marker at this position belongs, or the group's header if it
    // comes before the others. Rows are kept sorted by position, so the search stops at the first
    // later one. With markers at 100, 200 and 300, position 200 yields the row of the 200: equal
    // positions go behind those already there.
    std::uint32_t place = kRowGenericMarkers;
    for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow; ++row) {
        auto* marker = static_cast<CAudioMarker*>(RowData(row));
        if (marker == nullptr)
            throw OSStatus{kErrNilPointer};
        if (marker->GetPosition() > inPosition)
            break;
        place = row;
    }
    return place;
}

// As a child of the header the new row becomes the first of the group; as a sibling it comes
// directly after inAfter. The caller handles the reference and mRegionsHeaderRow, because a move
// needs neither changed.
void CXMarkerManagerGUI::InsertGenericRow(CAudioMarker* inMarker, std::uint32_t inAfter)
{
    const void* data = inMarker;
    if (inAfter == kRowGenericMarkers)
        InsertChildRows(1, kRowGenericMarkers, &data, kDataSize, false, false);
    else
        InsertSiblingRows(1, inAfter, &data, kDataSize, false, false);
}

void CXMarkerManagerGUI::AddGenericMarkerRow(CAudioMarker* inMarker)
{
    if (inMarker == nullptr) {
        CAppError::DoErrorDebug("Error: nil marker reference in CXMarkerManagerGUI::AddGenericMarkerRow()",
                                kStatusReported);
        return;
    }
    try {
        // The search can throw, so it comes before AddRef; a failure then leaves no reference
        // without a row.
        const std::uint32_t place = FindGenericPlace(inMarker->GetPosition());
        inMarker->AddRef(nullptr);
        InsertGenericRow(inMarker, place);
        // The new row pushes the regions header and everything below it down by one.
        ++mRegionsHeaderRow;
        RedrawFrom(place == kRowGenericMarkers ? kRowGenericMarkers : place + 1);
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::AddGenericMarkerRow() FAILED", inStatus);
    }
}

// Puts a marker's row back in order after its position has changed. One pass finds both the row it
// has now and the row it should follow, then the row is moved only if the two differ.
void CXMarkerManagerGUI::UpdateGenericMarkerRow(const CAudioMarker* inMarker)
{
    try {
        if (inMarker == nullptr)
            throw OSStatus{kErrNilPointer};
        std::uint32_t ownRow = 0;
        std::uint32_t place = kRowGenericMarkers;
        bool placeKnown = false;
        // Stops as soon as both answers are known; the own row may lie before or after the new
        // place.
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow && !(ownRow != 0 && placeKnown); ++row) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            const bool own = marker->GetMarkerID() == inMarker->GetMarkerID();
            if (own)
                ownRow = row;
            if (!placeKnown) {
                // The own row counts as a possible place whatever its position, so a marker that
                // is still in order ends with place equal to ownRow. Markers at or before the new
                // position move the place on, and the first later one fixes it.
                if (own || marker->GetPosition() <= inMarker->GetPosition())
                    place = row;
                else
                    placeKnown = true;
            }
        }
        if (ownRow == 0)
            throw kErrAssert;
        if (place == ownRow) {
            // The order has not changed, so the time cell is the only one that needs drawing.
            RedrawCell(ownRow, 3);
            return;
        }
        // The pointer is read from the row because inMarker is const. The row's reference goes
        // along with it, so there is no AddRef or Release, and removing and inserting one row
        // leaves mRegionsHeaderRow as it was.
        auto* marker = static_cast<CAudioMarker*>(RowData(ownRow));
        CXHierarchyTable::RemoveRows(1, ownRow, false);
        // Rows below the removed one have moved up. With markers at 100, 200 and 300 in rows 11 to
        // 13, moving the first to 250 gives ownRow 11 and place 12; after the removal the 200 is
        // in row 11, so the new row must follow 11.
        if (place > ownRow)
            --place;
        InsertGenericRow(marker, place);
        RedrawFrom(kRowGenericMarkers);
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::UpdateGenericMarkerRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveGenericMarkerRow(std::int16_t inMarkerID)
{
    try {
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow; ++row) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            if (marker->GetMarkerID() != inMarkerID)
                continue;
            // The row goes first and the reference last, so that no cell points to the marker if
            // this was its final reference.
            CXHierarchyTable::RemoveRows(1, row, false);
            --mRegionsHeaderRow;
            marker->Release(nullptr);
            update();
            return;
        }
        throw kErrAssert;
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveGenericMarkerRow() FAILED", inStatus);
    }
}

// Reads the markers' own selection flags, so the message has to arrive while they are still set.
// If no marker is selected, the user is alerted.
void CXMarkerManagerGUI::RemoveSelectedMarkerRows()
{
    try {
        bool removed = false;
        // The row advances only past markers that stay: after a removal the next marker has taken
        // the same row number.
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow;) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            if (marker->IsSelected() == 0) {
                ++row;
                continue;
            }
            CXHierarchyTable::RemoveRows(1, row, false);
            --mRegionsHeaderRow;
            marker->Release(nullptr);
            removed = true;
        }
        if (!removed)
            throw kErrAssert;
        update();
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveSelectedMarkerRows() FAILED", inStatus);
    }
}

// Takes away the first marker row until the regions header has moved up to that place. The count
// falls on every pass, even for a cell with a null pointer, so the loop ends.
void CXMarkerManagerGUI::RemoveAllGenericRows()
{
    while (mRegionsHeaderRow > kFirstGenericRow) {
        auto* marker = static_cast<CAudioMarker*>(RowData(kFirstGenericRow));
        CXHierarchyTable::RemoveRows(1, kFirstGenericRow, false);
        --mRegionsHeaderRow;
        if (marker != nullptr)
            marker->Release(nullptr);
    }
    update();
}

// ---- Region rows ----------------------------------------------------------------------------------------------------

void CXMarkerManagerGUI::AddRegionRow(CAudioRegion* inRegion)
{
    if (inRegion == nullptr) {
        CAppError::DoErrorDebug("Error: nil region reference in CXMarkerManagerGUI::AddRegionRow()", kStatusReported);
        return;
    }
    // One reference covers the region's three rows.
    inRegion->AddRef(nullptr);
    const void* data = inRegion;
    // The region goes to the end of the list, followed by two child rows for its start and end.
    // All three hold the same pointer, and code that steps through regions by 3 relies on this
    // layout: the regions are at header + 1, + 4, + 7 and so on.
    const std::uint32_t row = AddLastChildRow(mRegionsHeaderRow, &data, kDataSize, true, false);
    InsertChildRows(2, row, &data, kDataSize, false, false);
    RedrawFrom(mRegionsHeaderRow);
}

// Removes the first region that matches, by selection or by ID, and alerts the user if there is
// none. With inSelected true the ID is ignored.
void CXMarkerManagerGUI::RemoveRegionRowWhere(bool inSelected, std::int16_t inRegionID)
{
    try {
        const std::uint32_t rows = RowCount();
        // Point rows carry the region's pointer too, but the region's own row comes before them,
        // so a match is found on that row first. Removing it takes its two point rows with it.
        for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; ++row) {
            auto* region = static_cast<CAudioRegion*>(RowData(row));
            if (region == nullptr)
                throw OSStatus{kErrNilPointer};
            if (inSelected ? !region->IsSelected() : region->GetRegionID() != inRegionID)
                continue;
            CXHierarchyTable::RemoveRows(1, row, false);
            region->Release(nullptr);
            update();
            return;
        }
        throw kErrAssert;
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveRegionRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveRegionRow(std::int16_t inRegionID)
{
    RemoveRegionRowWhere(false, inRegionID);
}

void CXMarkerManagerGUI::RemoveSelectedRegionRow()
{
    // The model removes the selected region as a removal by ID (2503) before
    // it reports 2504: by then its row is gone, which is no failure.
    const std::uint32_t rows = RowCount();
    // Steps from region to region over the two point rows between them.
    for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; row += 3)
        if (const CAudioRegion* region = GetAudioRegionRef(row); region != nullptr && region->IsSelected()) {
            RemoveRegionRowWhere(true, 0);
            return;
        }
}

// Each pass removes the first region together with its point rows, so the pointer is read and
// released once per region and not once per row.
void CXMarkerManagerGUI::RemoveAllRegionRows()
{
    while (RowCount() > mRegionsHeaderRow) {
        auto* region = static_cast<CAudioRegion*>(RowData(mRegionsHeaderRow + 1));
        CXHierarchyTable::RemoveRows(1, mRegionsHeaderRow + 1, false);
        if (region != nullptr)
            region->Release(nullptr);
    }
    update();
}

// Moves a region to a place counted from 1. Its rows are removed and made again, while the single
// reference passes from the old rows to the new ones without AddRef or Release.
void CXMarkerManagerGUI::MoveRegionToPosition(std::int16_t inRegionID, std::uint32_t inPlace)
{
    try {
        const std::uint32_t rows = RowCount();
        std::uint32_t count = 1;
        std::uint32_t row = mRegionsHeaderRow + 1;
        // Here count is the region's place and row its first row; the third region has count 3 and
        // row header + 7.
        for (; row <= rows; row += 3, ++count) {
            auto* region = static_cast<CAudioRegion*>(RowData(row));
            if (region == nullptr)
                throw OSStatus{kErrNilPointer};
            if (region->GetRegionID() == inRegionID)
                break;
        }
        if (row > rows) {
            CAppError::DoErrorDebug("Warning: invalid region ID in CXMarkerManagerGUI::MoveRegionToPosition()",
                                    kStatusReported);
            return;
        }
        if (count == inPlace)
            return;
        void* region = RowData(row);
        // Must be read before the removal, because the new row starts out expanded and has to be
        // collapsed again if the old one was.
        const bool expanded = IsExpanded(row);
        CXHierarchyTable::RemoveRows(1, row, false);
        std::uint32_t newRow = 0;
        // Place 0 is treated as the first place, which also keeps the unsigned inPlace - 1 below
        // from wrapping around.
        if (inPlace <= 1) {
            newRow = InsertChildRows(1, mRegionsHeaderRow, &region, kDataSize, true, false);
        } else {
            // After the region counted place - 1 (or the last one).
            std::uint32_t after = mRegionsHeaderRow + 1;
            // Works on the table without the moved region. Moving A to place 3 in A, B, C leaves B
            // at header + 1 and C at header + 4; one step reaches C and A goes after it. A place
            // past the end stops at the last region.
            for (std::uint32_t seen = 1; seen < inPlace - 1 && after + 3 <= RowCount(); ++seen)
                after += 3;
            newRow = InsertSiblingRows(1, after, &region, kDataSize, true, false);
        }
        // The point rows went away with the old region row and are made anew under the new one.
        InsertChildRows(2, newRow, &region, kDataSize, false, false);
        if (!expanded)
            CollapseRow(newRow);
        RedrawFrom(mRegionsHeaderRow);
    } catch (OSStatus inStatus) {
        CAppError::DoErrorDebug("CXMarkerManagerGUI::MoveRegionToPosition() FAILED", inStatus);
    }
}

// ---- Messages -------------------------------------------------------------------------------------------------------

void CXMarkerManagerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    // The message number alone decides how inParam is read, so a case must cast to the type that
    // goes with its number. Messages that need a parameter are ignored when it is null.
    switch (inMessage) {
    case 121:
    case 2012:
    case 2013:
    case 2014:
    case 2015:
        update();
        break;
    case 150:
        RedrawCell(kRowPlayback, 3);
        break;
    case 157:
        if (GetExposedIndex(kRowSelection + 1) != 0 && GetExposedIndex(kRowSelectionEnd) != 0)
            for (std::uint32_t row = kRowSelection; row <= kRowSelectionEnd; ++row)
                RedrawCell(row, 3);
        break;
    case 2001:
        // Moving either end of the loop changes its length as well, which is shown in the Loop
        // header.
        RedrawCell(kRowLoop, 3);
        RedrawCell(kRowLoopStart, 3);
        break;
    case 2002:
        RedrawCell(kRowLoop, 3);
        RedrawCell(kRowLoopEnd, 3);
        break;
    case 2003:
        RedrawCell(kRowEdit, 3);
        break;
    case 2004:
    case 2005:
        if (inParam != nullptr)
            AddGenericMarkerRow(static_cast<const MarkerPositionParams*>(inParam)->marker);
        break;
    case 2006:
        if (inParam != nullptr)
            AddGenericMarkerRow(static_cast<const MarkerReferenceParams*>(inParam)->marker);
        break;
    case 2007:
        if (inParam != nullptr)
            RemoveGenericMarkerRow(static_cast<std::int16_t>(*static_cast<const std::int32_t*>(inParam)));
        break;
    case 2008:
        RemoveSelectedMarkerRows();
        break;
    case 2009:
        RemoveAllGenericRows();
        break;
    case 2010:
        if (inParam != nullptr)
            UpdateGenericMarkerRow(static_cast<const MarkerPositionParams*>(inParam)->marker);
        break;
    case 2011:
        RedrawFrom(kRowGenericMarkers);
        break;
    case 2016:
        RedrawCell(kRowLoop, 4);
        break;
    case 2017:
        RedrawCell(kRowLoopStart, 4);
        RedrawCell(kRowLoopEnd, 4);
        break;
    case 2501:
    case 2502:
        if (inParam != nullptr)
            AddRegionRow(static_cast<const AudioRegionParams*>(inParam)->region);
        break;
    case 2503:
        if (inParam != nullptr)
            RemoveRegionRow(*static_cast<const std::int16_t*>(inParam));
        break;
    case 2504:
        RemoveSelectedRegionRow();
        break;
    case 2505:
        RemoveAllRegionRows();
        break;
    case 2518:
        if (inParam != nullptr) {
            const auto* params = static_cast<const AudioRegionValueParams*>(inParam);
            MoveRegionToPosition(params->regionID, params->value);
        }
        break;
    default:
        // These region messages change how rows look but not how many there are, so a redraw from
        // the regions header is enough. 2518 is left out of the range because it moves rows and
        // has its own case.
        if ((inMessage >= 2506 && inMessage <= 2517) || (inMessage >= 2519 && inMessage <= 2522))
            RedrawFrom(mRegionsHeaderRow);
        break;
    }
}

// Passes a command on under this view's ID and returns the model's status, or kErrNilPointer when
// no model is attached.
OSStatus CXMarkerManagerGUI::SendCommand(std::int32_t inCommand, void* inParam)
{
    CManager* model = GetManager();
    return model != nullptr ? model->DoCommand(GetViewID(), inCommand, inParam, 1, 1) : kErrNilPointer;
}

// Turns the controller's requests into commands for the model. No row is touched here; rows are
// added or removed when the model reports the change. The caller gets kStatusNoErr for these four
// requests whatever the command returned.
OSStatus CXMarkerManagerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kMsgAddMarker: {
        MarkerPositionParams params;
        params.channelCode = 0;
        SendCommand(kCmdAddPositionMarker, &params);
        return kStatusNoErr;
    }
    case kMsgRemoveMarkers:
        SendCommand(kCmdRemoveSelectedMarkers, nullptr);
        return kStatusNoErr;
    case kMsgAddRegion: {
        CAudioFilePlayer* player = GetPlayer();
        if (player == nullptr)
            return kStatusNoErr;
        AudioRegionParams params;
        // A selection gives the new region its range. Without one only the end is set, to the
        // file's length, and start keeps the default of the struct.
        if (player->IsThereAudioSelection()) {
            params.start = player->GetAudioSelectionStart();
            params.end = player->GetAudioSelectionEnd();
        } else {
            params.end = player->GetNumOfFrames();
        }
        SendCommand(kCmdAddRegion, &params);
        return kStatusNoErr;
    }
    case kMsgRemoveRegion:
        SendCommand(kCmdRemoveSelectedRegion, nullptr);
        return kStatusNoErr;
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

OSStatus CXMarkerManagerGUI::SetDisplayModeSelf()
{
    update();
    return kStatusNoErr;
}

// ---- Cells ----------------------------------------------------------------------------------------------------------

std::string CXMarkerManagerGUI::TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode)
{
    char text[64];
    // Written as a negation so that a rate that is not a number also shows plain frames, as zero
    // and negative rates do, and is not divided by.
    if (inMode == 1 || !(inRate > 0.0))
        return std::to_string(inFrames);
    const double seconds = static_cast<double>(inFrames) / inRate;
    // Seconds carry their sign, as the time ruler shows them.
    if (inMode == 2)
        return "+" + FormatRounded(seconds, 3);
    // To the nearest millisecond, so that a typed time reads back as typed.
    const auto ms = static_cast<std::uint64_t>(std::llround(seconds * 1000.0));
    if (inMode == 3)
        return std::to_string(ms);
    // The hours are not wrapped and may take more than two digits. For example, 3723004 ms gives
    // 01:02:03:004: one hour, two minutes, three seconds and four milliseconds.
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%03llu", static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

// Headers and the two selection points have fixed texts. The playback, edit and loop point rows
// hold a marker and so take its name, like generic markers.
std::string CXMarkerManagerGUI::GetRowName(std::uint32_t inRow) const
{
    switch (inRow) {
    case kRowMain:
        return ListText(kFixedRowTexts, 2, "Main");
    case kRowSelection:
        return ListText(kFixedRowTexts, 3, "Selection");
    case kRowSelectionStart:
        return ListText(kFixedRowTexts, 4, "Selection Start");
    case kRowSelectionEnd:
        return ListText(kFixedRowTexts, 5, "Selection End");
    case kRowLoop:
        return ListText(kFixedRowTexts, 6, "Loop");
    case kRowGenericMarkers:
        return ListText(kFixedRowTexts, 7, "Generic Markers");
    default:
        break;
    }
    // Tested outside the switch because this row number changes with the number of markers and
    // cannot be a case label.
    if (inRow == mRegionsHeaderRow)
        return ListText(kRegionTexts, 1, "Audio Regions");
    if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker != nullptr ? NameOf(marker->GetMarkerName()) : std::string();
    }
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr)
        return {};
    const std::string name = region->GetRegionName().GetUTF8();
    switch (GetNestingLevel(inRow)) {
    case 1:
        return name;
    default:
        // The start row comes right after its region's row.
        return name + " " +
               (GetNestingLevel(inRow - 1) == 1 ? ListText(kRegionTexts, 2, "Start") : ListText(kRegionTexts, 3, "End"));
    }
}

// Gives the text of the time column: a length for the Selection and Loop headers and for a
// region's own row, a position for the others. The three headers that only title a group stay
// empty.
std::string CXMarkerManagerGUI::GetRowTime(std::uint32_t inRow) const
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || inRow == kRowMain || inRow == kRowGenericMarkers || inRow == mRegionsHeaderRow)
        return {};
    const double rate = player->GetSamplingFreq();
    const std::int16_t mode = GetDisplayMode();
    std::uint64_t frames = 0;
    if (inRow == kRowSelection)
        frames = player->GetAudioSelectionLength();
    else if (inRow == kRowSelectionStart)
        frames = player->GetAudioSelectionStart();
    else if (inRow == kRowSelectionEnd)
        frames = player->GetAudioSelectionEnd();
    else if (inRow == kRowLoop) {
        const CAudioMarker* start = player->GetLoopStartMarker();
        const CAudioMarker* end = player->GetLoopEndMarker();
        if (start == nullptr || end == nullptr)
            return {};
        // Positions are unsigned, so an end before the start would wrap to a huge length; it is
        // shown as 0.
        frames = end->GetPosition() >= start->GetPosition() ? end->GetPosition() - start->GetPosition() : 0;
    } else if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        if (marker == nullptr)
            return {};
        frames = marker->GetPosition();
    } else {
        const CAudioRegion* region = GetAudioRegionRef(inRow);
        if (region == nullptr)
            return {};
        if (GetNestingLevel(inRow) == 1)
            frames = region->GetRegionLength();
        else
            frames = GetNestingLevel(inRow - 1) == 1 ? region->GetRegionStart() : region->GetRegionEnd();
    }
    return TimeText(frames, rate, mode);
}

// A region's point row shows as selected only if the region is selected as well, whatever the
// point's own flag says. Headers hold no object and so are not selected.
bool CXMarkerManagerGUI::IsRowSelected(std::uint32_t inRow) const
{
    if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker != nullptr && marker->IsSelected() != 0;
    }
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr || !region->IsSelected())
        return false;
    if (GetNestingLevel(inRow) == 1)
        return true;
    return GetNestingLevel(inRow - 1) == 1 ? region->IsStartSelected() : region->IsEndSelected();
}

// Returns 0 for no lock, 1 for an open one and 2 for a closed one. The playback marker and the
// selection have no lock. The Loop header stands for the locked loop length, and a region's own
// row for its fixed length.
int CXMarkerManagerGUI::RowLock(std::uint32_t inRow) const
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr)
        return 0;
    if (inRow == kRowLoop)
        return player->IsLoopLengthLocked() ? 2 : 1;
    if (inRow == kRowEdit || inRow == kRowLoopStart || inRow == kRowLoopEnd ||
        (inRow >= kFirstGenericRow && inRow < mRegionsHeaderRow)) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker == nullptr ? 0 : (marker->IsFixed() != 0 ? 2 : 1);
    }
    if (inRow <= mRegionsHeaderRow)
        return 0;
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr)
        return 0;
    bool fixed = region->IsLengthFixed();
    // For a point row the region's length lock is replaced by the lock of that point; the row
    // after the region's own is its start.
    if (GetNestingLevel(inRow) != 1)
        fixed = GetNestingLevel(inRow - 1) == 1 ? region->IsStartFixed() : region->IsEndFixed();
    return fixed ? 2 : 1;
}

void CXMarkerManagerGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    // The cell comes with its exposed row, while names, times and locks are looked up by the
    // wide-open one.
    const std::uint32_t row = GetWideOpenIndex(inCell.row);
    if (row == 0)
        return;
    const bool header = row == kRowMain || row == kRowSelection || row == kRowLoop || row == kRowGenericMarkers ||
                        row == mRegionsHeaderRow;
    // The header colour wins over the others. Even and odd follow the wide-open row, so a row
    // keeps its colour when a group above it is collapsed.
    const RGBColor& back = header                 ? kHeaderColor
                           : IsRowSelected(row)   ? kSelectedColor
                           : (row % 2 == 0)       ? kEvenRowColor
                                                  : kOddRowColor;
    ioPainter.fillRect(inFrameRect, ColorOf(back));
    ioPainter.setPen(ColorOf(kBorderColor));
    ioPainter.drawLine(inFrameRect.topLeft(), inFrameRect.topRight());
    if (inCell.col >= 3) {
        ioPainter.setPen(ColorOf(kLeftBorderColor));
        ioPainter.drawLine(inFrameRect.topLeft(), inFrameRect.bottomLeft());
    }
    const QFont font = ThemeFonts::FontForThemeID(kMiniSystemFont);
    ioPainter.setFont(font);
    ioPainter.setPen(QColor::fromRgbF(0x0700 / 65535.0f, 0x0700 / 65535.0f, 0x0700 / 65535.0f));
    const QRect textRect = inFrameRect.adjusted(3, 0, -2, 0);
    const QFontMetrics metrics(font);
    switch (inCell.col) {
    case 1:
        if (IsCollapsable(row))
            DrawDropFlag(ioPainter, inCell, row);
        break;
    case 2: {
        // Rows in a group are indented under its header, region points
        // under their region; a cell too narrow keeps its text flush.
        const int level = static_cast<int>(GetNestingLevel(row));
        // Eight pixels per level: a marker or region is moved in by 8 and a region point by 16. A
        // cell 16 pixels wide or less shows the point's name without indent.
        const int indent = header || inFrameRect.width() <= 8 * level ? 0 : 8 * level;
        const QRect nameRect = textRect.adjusted(indent, 0, 0, 0);
        ioPainter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(QString::fromStdString(GetRowName(row)), Qt::ElideMiddle,
                                              nameRect.width()));
        break;
    }
    case 3:
        ioPainter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                           metrics.elidedText(QString::fromStdString(GetRowTime(row)), Qt::ElideMiddle,
                                              textRect.width()));
        break;
    case 4: {
        const int lock = RowLock(row);
        const QPixmap& image = lock == 2 ? mLockImage : mOpenLockImage;
        if (lock != 0 && !image.isNull()) {
            // The image keeps its proportions and leaves two pixels of the cell free in width and
            // height.
            const QSize size = image.size().scaled(inFrameRect.size() - QSize(2, 2), Qt::KeepAspectRatio);
            const QRect target(QPoint(inFrameRect.center().x() - size.width() / 2 + 1,
                                      inFrameRect.center().y() - size.height() / 2 + 1),
                               size);
            ioPainter.drawPixmap(target, image);
        }
        break;
    }
    default:
        break;
    }
}

// ---- Clicks ---------------------------------------------------------------------------------------------------------

QRect CXMarkerManagerGUI::CalcCellFlagRect(const STableCell& inCell) const
{
    // Only the first column has a drop flag; other cells give an empty rectangle, which no click
    // can fall in.
    if (inCell.col != 1)
        return QRect(0, 0, 0, 0);
    QRect cell;
    GetLocalCellRect(inCell, cell);
    return QRect(cell.left() + 2, cell.top() + 2, 16, 12);
}

// Sorts clicks by row and count. A marker row acts at once, whereas a region row first waits to
// see whether a drag follows. Errors are logged here, and the table is told that the click was
// handled.
OSStatus CXMarkerManagerGUI::ClickCell(const STableCell& inCell, const TableClick& inClick)
{
    const std::uint32_t row = GetWideOpenIndex(inCell.row);
    if (row == 0)
        return kStatusNoErr;
    const auto col = static_cast<std::uint16_t>(inCell.col);
    OSStatus status = kStatusNoErr;
    if (inClick.clickCount == 1) {
        // Remembers the row so that the arrow keys go on from where the mouse last clicked.
        if (IsMarkerOrRegionRow(row))
            mKeyRow = row;
        if (row < mRegionsHeaderRow) {
            if (GetAudioMarkerRef(row) != nullptr) {
                status = DoOneClickOnMarkerRow(row, col, inClick.modifiers);
            } else if (row == kRowLoop && col == 4) {
                std::uint32_t mode = kLoopLockToggle;
                status = SendCommand(kCmdLockLoopMarkers, &mode);
            }
        } else {
            status = DoOneClickOnRegionRow(row, col, inClick.modifiers);
        }
    } else if (inClick.clickCount == 2) {
        // The press of a double click is not a second region click.
        mHoldTimer.stop();
        mPending = {};
        status = DoDoubleClick(row, col, inClick.point);
    }
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug("CXMarkerManagerGUI::ClickCell failed", status);
    return kStatusNoErr;
}

// Tells rows that can be selected from headers and from the selection's rows. Row 0 gives false,
// so the result of a failed GetWideOpenIndex can be passed in directly.
bool CXMarkerManagerGUI::IsMarkerOrRegionRow(std::uint32_t inRow) const
{
    if (inRow < mRegionsHeaderRow)
        return GetAudioMarkerRef(inRow) != nullptr;
    return inRow > mRegionsHeaderRow && GetAudioRegionRef(inRow) != nullptr;
}

// Gives the exposed row from which the arrow keys move, or 0 if no visible row is selected.
// mKeyRow is a wide-open number that may be outdated after rows have come or gone, so it counts
// only if it still names a selected marker or region; otherwise the first visible selected row is
// taken.
std::uint32_t CXMarkerManagerGUI::GetKeyRow() const
{
    // The count is checked before the lookup, which would log an error for a row past the end.
    if (mKeyRow != 0 && mKeyRow <= RowCount() && IsMarkerOrRegionRow(mKeyRow) && IsRowSelected(mKeyRow))
        if (const std::uint32_t row = GetExposedIndex(mKeyRow); row != 0)
            return row;
    for (std::uint32_t row = 1; row <= mRows; ++row)
        if (const std::uint32_t wide = GetWideOpenIndex(row); IsMarkerOrRegionRow(wide) && IsRowSelected(wide))
            return row;
    return 0;
}

// Moves the keyboard selection to the given exposed row or the nearest selectable one beyond it.
// From row 3, a request for row 4 that is a header goes on to row 5. If only headers remain in
// that direction, the selection stays as it is.
void CXMarkerManagerGUI::SelectKeyRow(std::uint32_t inRow)
{
    // A header is passed over, on in the direction the arrow goes.
    const std::uint32_t at = GetKeyRow();
    // With no current row, a request for the first key row searches downwards; any other, such as
    // the last row, searches upwards.
    const bool down = at != 0 ? inRow > at : inRow == GetFirstKeyRow();
    std::uint32_t wide = 0;
    for (std::uint32_t row = inRow; row >= 1 && row <= mRows && wide == 0; row = down ? row + 1 : row - 1)
        if (IsMarkerOrRegionRow(GetWideOpenIndex(row)))
            wide = GetWideOpenIndex(row);
    if (wide == 0)
        return;
    // A mouse press still waiting on a region row must not turn into a click or drag after the
    // keys have moved on.
    mHoldTimer.stop();
    mPending = {};
    mKeyRow = wide;
    OSStatus status = kStatusNoErr;
    if (wide < mRegionsHeaderRow) {
        // Column 2 with no modifiers acts as a plain click on the name; column 4 would switch the
        // lock as well.
        status = DoOneClickOnMarkerRow(wide, 2, 0);
    } else if (CAudioRegion* region = GetAudioRegionRef(wide);
               GetNestingLevel(wide) == 1 && GetPlayer() != nullptr && GetPlayer()->GetSelectedAudioRegion() == region) {
        // A click on a selected region's row would deselect it: the arrows
        // come back to it from its points, which let go of their selection.
        LetGoOfRegionPoints(*region);
    } else {
        // Fills in a click and finishes it directly, so that keys and mouse follow the same
        // selection rules but without the hold time.
        mPending = {wide, 2, 0};
        status = FinishRegionClick();
    }
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug("CXMarkerManagerGUI::SelectKeyRow failed", status);
}

// Deselects the region's start and end points while the region itself stays selected. Commands go
// out only for points that are selected.
void CXMarkerManagerGUI::LetGoOfRegionPoints(const CAudioRegion& inRegion)
{
    AudioRegionParams params;
    params.regionID = inRegion.GetRegionID();
    if (inRegion.IsStartSelected())
        SendCommand(kCmdDeselectRegionStart, &params);
    if (inRegion.IsEndSelected())
        SendCommand(kCmdDeselectRegionEnd, &params);
}

void CXMarkerManagerGUI::OpenKeyRow(std::uint32_t inRow)
{
    // The dialog opens over the row's time, where a double click opens it.
    QRect cell;
    GetLocalCellRect({inRow, 3}, cell);
    // The dialog runs while this method waits, and the table may be destroyed meanwhile. The
    // guarded pointer turns null then, and it is tested before any member is used again.
    QPointer<CXMarkerManagerGUI> self(this);
    DoDoubleClick(GetWideOpenIndex(inRow), 3, QPointF(cell.center()));
    // The closed dialog leaves the window manager to choose the window that
    // becomes active (the editor, as a rule): the keyboard comes back here.
    if (self != nullptr && window()->isVisible()) {
        window()->activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
}

// Selects the marker alone or, with Shift, switches its selection and leaves the others. A click
// in the lock column does this too and then switches the lock.
OSStatus CXMarkerManagerGUI::DoOneClickOnMarkerRow(std::uint32_t inRow, std::uint16_t inCol, std::uint32_t inModifiers)
{
    OSStatus status = kStatusNoErr;
    try {
        CAudioMarker* marker = GetAudioMarkerRef(inRow);
        CAudioFilePlayer* player = GetPlayer();
        if (marker == nullptr || player == nullptr)
            throw OSStatus{kErrNilPointer};
        MarkerStatusParams params;
        params.kind = marker->GetMarkerType();
        params.markerID = marker->GetMarkerID();
        params.flag = 1;
        if ((inModifiers & kModifierShift) == 0) {
            SendCommand(kCmdSelectMarker, &params);
            // A plain click replaces the selection, so selected points of the current region are
            // let go while the region remains selected.
            if (const CAudioRegion* region = player->GetSelectedAudioRegion(); region != nullptr)
                LetGoOfRegionPoints(*region);
        } else {
            // The flag is the wanted state, not a request to toggle, so it is worked out from the
            // marker's present one.
            params.flag = marker->IsSelected() != 0 ? 0 : 1;
            SendCommand(kCmdSwitchMarkerSelection, &params);
        }
        if (inCol == 4) {
            params.flag = marker->IsFixed() != 0 ? 0 : 1;
            params.marker = nullptr;
            SendCommand(kCmdSwitchMarkerFixed, &params);
        }
    } catch (OSStatus inStatus) {
        status = inStatus;
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::DoOneClickOnMarkerRow] failed", status);
    }
    return status;
}

OSStatus CXMarkerManagerGUI::DoOneClickOnRegionRow(std::uint32_t inRow, std::uint16_t inCol, std::uint32_t inModifiers)
{
    if (inRow <= mRegionsHeaderRow || GetAudioRegionRef(inRow) == nullptr)
        return kStatusNoErr;
    // Whether this is a click or a drag is known at the release or when
    // the hold time is over, whichever comes first.
    mPending = {inRow, inCol, inModifiers};
    mHoldTimer.start();
    return kStatusNoErr;
}

void CXMarkerManagerGUI::mouseReleaseEvent(QMouseEvent* inEvent)
{
    // If the hold time has already started a drag, mPending is empty and the release goes to the
    // base class like any other.
    if (mPending.row != 0 && inEvent->button() == Qt::LeftButton) {
        mHoldTimer.stop();
        if (const OSStatus status = FinishRegionClick(); status != kStatusNoErr)
            CAppError::DoErrorDebug(" [CXMarkerManagerGUI::DoOneClickOnRegionRow] failed", status);
        return;
    }
    CXHierarchyTable::mouseReleaseEvent(inEvent);
}

// Carries out a click on a region row once it is known not to be a drag. The lock column only
// switches a lock, a region's own row toggles the region, and a point row selects the region if
// needed and then the point.
OSStatus CXMarkerManagerGUI::FinishRegionClick()
{
    // Copied and cleared first, so that no early return below leaves the press pending.
    const PendingRegionClick click = mPending;
    mPending = {};
    CAudioRegion* region = GetAudioRegionRef(click.row);
    CAudioFilePlayer* player = GetPlayer();
    if (region == nullptr || player == nullptr)
        return kErrNilPointer;
    AudioRegionParams params;
    params.regionID = region->GetRegionID();
    const std::uint32_t level = GetNestingLevel(click.row);
    // Both points are at level 2; the start is the one whose previous row is the region itself.
    const bool startRow = level == 2 && GetNestingLevel(click.row - 1) == 1;
    const bool shift = (click.modifiers & kModifierShift) != 0;
    if (click.col == 4) {
        if (level == 1)
            return SendCommand(region->IsLengthFixed() ? kCmdReleaseRegionLength : kCmdFixRegionLength, &params);
        if (startRow)
            return SendCommand(region->IsStartFixed() ? kCmdReleaseRegionStart : kCmdFixRegionStart, &params);
        return SendCommand(region->IsEndFixed() ? kCmdReleaseRegionEnd : kCmdFixRegionEnd, &params);
    }
    if (level == 1) {
        const bool selected = player->GetSelectedAudioRegion() == region;
        return SendCommand(selected ? kCmdDeselectRegion : kCmdSelectRegion, &params);
    }
    // The region comes first, because a point shows as selected only within a selected region.
    if (player->GetSelectedAudioRegion() != region)
        SendCommand(kCmdSelectRegion, &params);
    if (startRow) {
        if (!region->IsStartSelected())
            SendCommand(kCmdSelectRegionStart, &params);
        // Without Shift the other point is dropped, and further down the ordinary markers too;
        // with Shift both points and the markers can stay selected together.
        if (!shift)
            SendCommand(kCmdDeselectRegionEnd, &params);
    } else {
        if (!region->IsEndSelected())
            SendCommand(kCmdSelectRegionEnd, &params);
        if (!shift)
            SendCommand(kCmdDeselectRegionStart, &params);
    }
    if (!shift)
        SendCommand(kCmdDeselectAllMarkers, nullptr);
    return kStatusNoErr;
}

// Runs when the hold time ends with the button still down. It needs a model that is a
// CAudioSample, since the drag task works on one.
OSStatus CXMarkerManagerGUI::StartRegionDrag()
{
    const PendingRegionClick click = mPending;
    mPending = {};
    CAudioRegion* region = GetAudioRegionRef(click.row);
    auto* sample = dynamic_cast<CAudioSample*>(GetPlayer());
    if (region == nullptr || sample == nullptr)
        return kErrNilPointer;
    AudioRegionParams params;
    params.regionID = region->GetRegionID();
    // The region is selected before the drag starts, even if the press was on one of its points.
    // The task is given the sample and no region.
    sample->DoCommand(kCmdSelectRegion, &params);
    QRect cell;
    const std::uint32_t exposed = GetExposedIndex(click.row);
    // The row may have been hidden by a collapse or have no cell on view by now; then there is
    // nothing to drag and no error.
    if (exposed == 0 || !GetLocalCellRect({exposed, click.col}, cell))
        return kStatusNoErr;
    OSStatus status = kStatusNoErr;
    try {
        CRegionDragTask task(this, cell, sample, sample->GetAudioFileType(), {});
        status = task.DoDrag();
    } catch (const LException& inError) {
        status = inError.GetErrorCode();
    }
    // Giving up a drag is an ordinary ending and is not reported as a failure.
    return status == kStatusUserCanceled ? kStatusNoErr : status;
}

// ---- Double clicks and dialogs ---------------------------------------------------------------------------------------

OSStatus CXMarkerManagerGUI::DoDoubleClick(std::uint32_t inRow, std::uint16_t inCol, const QPointF& inLocalPoint)
{
    CXWindow* window = CXWindow::GetCXWindowFromWindowRef(this->window());
    // The dialog takes the focus, which would otherwise hide a window set to hide when inactive.
    // The former setting is kept and put back after the try block, so a thrown status does not
    // skip that.
    const bool hideBefore = window != nullptr && window->SetHideOnDeactivated(false);
    OSStatus status = kStatusNoErr;
    try {
        CAudioFilePlayer* player = GetPlayer();
        if (player == nullptr)
            throw OSStatus{kErrNilPointer};
        QPointF where = inLocalPoint;
        LocalToGlobalCoord(&where);
        if (inRow < mRegionsHeaderRow) {
            if (CAudioMarker* marker = GetAudioMarkerRef(inRow); marker != nullptr) {
                if (inCol == 2 && inRow >= kFirstGenericRow)
                    status = HandleMarkerNameDLG(marker, where);
                else if (inCol == 3)
                    status = HandleMarkerPositionDLG(marker, where);
            } else if (inCol == 3 && inRow >= kRowSelection && inRow <= kRowSelectionEnd) {
                status = HandleSelectionPositionDLG(inRow, where);
            } else if (inCol == 3 && inRow == kRowLoop) {
                status = HandleLoopLengthDLG(where);
            }
        } else if (CAudioRegion* region = GetAudioRegionRef(inRow); region != nullptr) {
            // The first click of the pair toggles the region, so one that was selected may just
            // have been deselected. It is selected again before its dialog opens.
            if (player->GetSelectedAudioRegion() != region) {
                AudioRegionParams params;
                params.regionID = region->GetRegionID();
                SendCommand(kCmdSelectRegion, &params);
            }
            const std::uint32_t level = GetNestingLevel(inRow);
            if (inCol == 2 && level == 1)
                status = HandleRegionNameDLG(region, where);
            else if (inCol == 3)
                status = HandleRegionPositionDLG(region, level == 1 ? 1 : (GetNestingLevel(inRow - 1) == 1 ? 2 : 3),
                                                 where);
        }
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    if (window != nullptr)
        window->SetHideOnDeactivated(hideBefore);
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::DoDoubleClick] failed", status);
    return status;
}

// Lets the user edit a frame number in the unit of the current display mode. The result is 0 if
// the dialog was not confirmed, the rate is unusable or the mode is unknown; ioFrames is to be
// used only for a non-zero result. Typed values are limited to the range from 0 to the file's
// length.
std::uint8_t CXMarkerManagerGUI::HandleMarkerPositionDLG(std::uint32_t& ioFrames, const QPointF& inWhere)
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr) {
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleMarkerPositionDLG] failed", kErrNilPointer);
        return 0;
    }
    const double rate = player->GetSamplingFreq();
    const std::int64_t frames = player->GetNumOfFrames();
    if (!(rate > 0.0)) {
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleMarkerPositionDLG] failed", kStatusBadArgument);
        return 0;
    }
    constexpr std::int64_t kMaxInt = 0x7FFFFFFF;
    std::uint8_t confirmed = 0;
    // Every conversion is in 64 bits or double precision and is kept
    // inside the file, so that long files keep exact frame positions.
    auto framesOfMs = [&](std::int64_t inMs) {
        // The limit is rounded and may lie just past the end, so the frame is limited again
        // afterwards. A file of 30 frames at 44100 Hz lasts 0.68 ms, rounded to 1; 1 ms gives
        // frame 44, which is brought back to 30.
        const std::int64_t maxMs = std::llround(static_cast<double>(frames) * 1000.0 / rate);
        inMs = std::clamp<std::int64_t>(inMs, 0, maxMs);
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(rate * static_cast<double>(inMs) / 1000.0)),
                                        0, frames);
    };
    // The field starts at the time the list shows: the nearest millisecond.
    // A time or number given back as it was shown leaves the frame where it
    // was: milliseconds and six decimals of a second are coarser than a frame,
    // and turning them back would move the marker on an untouched OK.
    const std::int64_t ms = std::llround(static_cast<double>(ioFrames) * 1000.0 / rate);
    switch (GetDisplayMode()) {
    case 0: {
        // The dialog takes a 32-bit signed number, so a longer time opens at the largest one.
        const auto opened = static_cast<std::int32_t>(std::min(ms, kMaxInt));
        std::int32_t value = opened;
        confirmed = CXTimeTextInputDLG::ExecuteDialog(value, inWhere);
        if (value != opened)
            ioFrames = static_cast<std::uint32_t>(framesOfMs(value));
        break;
    }
    case 1: {
        // The dialog holds 31 bits; a frame beyond them opens at the largest
        // number and stays where it is unless another number is typed.
        const auto opened = static_cast<std::int32_t>(std::min<std::int64_t>(ioFrames, kMaxInt));
        std::int32_t value = opened;
        confirmed = CXIntegerNumericalTextInputDLG::ExecuteDialog(value, inWhere);
        if (value != opened)
            ioFrames = static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, frames));
        break;
    }
    case 2: {
        const double opened = static_cast<double>(ioFrames) / rate;
        double seconds = opened;
        confirmed = CXFloatingNumericalTextInputDLG::ExecuteDialog(seconds, inWhere);
        // The dialog hands back what its six decimals say, so comparing the doubles themselves
        // would find a change in an untouched value.
        if (SameDialogText(seconds, opened))
            break;
        const double duration = static_cast<double>(frames) / rate;
        // A number past either end (too large for a double included) goes
        // to that end; what is not a number moves nothing.
        if (std::isnan(seconds))
            break;
        seconds = std::clamp(seconds, 0.0, duration);
        // Read as the decimal typed, to the microsecond the dialog shows:
        // 0.35 s at 44100 Hz is frame 15435, which the binary double of 0.35
        // times the rate falls just short of.
        const double frame = std::floor(std::round(seconds * 1.0e6) * rate / 1.0e6);
        ioFrames = static_cast<std::uint32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(frame), 0, frames));
        break;
    }
    case 3: {
        const auto opened = static_cast<std::int32_t>(std::min(ms, kMaxInt));
        std::int32_t value = opened;
        confirmed = CXIntegerNumericalTextInputDLG::ExecuteDialog(value, inWhere);
        if (value != opened)
            ioFrames = static_cast<std::uint32_t>(framesOfMs(value));
        break;
    }
    default:
        return 0;
    }
    return confirmed;
}

// Sets a marker's position between the commands that start and end a marker drag, so a typed
// position takes the same path as one dragged by hand. The end command is sent even if the move
// failed, so the drag does not stay open.
OSStatus CXMarkerManagerGUI::MoveMarkerWith(CAudioMarker* inMarker, std::int32_t inCommand, void* inParam)
{
    CManager* model = GetManager();
    if (model == nullptr || inMarker == nullptr)
        return kErrNilPointer;
    model->DoCommand(GetViewID(), kPlayerCmdStartMarkerDrag, inMarker, 1, 0);
    const OSStatus status = SendCommand(inCommand, inParam);
    model->DoCommand(GetViewID(), kPlayerCmdEndMarkerDragSnap, inMarker, 1, 0);
    // A position the model had to limit is accepted as a result and not as an error.
    return status == kStatusPositionLimited ? kStatusNoErr : status;
}

// Asks for a position and sends it with the command for the marker's kind. A dialog that is not
// confirmed changes nothing and counts as success.
OSStatus CXMarkerManagerGUI::HandleMarkerPositionDLG(CAudioMarker* inMarker, const QPointF& inWhere)
{
    OSStatus status = kStatusNoErr;
    try {
        if (inMarker == nullptr || GetPlayer() == nullptr)
            throw OSStatus{kErrNilPointer};
        std::uint32_t position = inMarker->GetPosition();
        if (HandleMarkerPositionDLG(position, inWhere) == 0)
            return kStatusNoErr;
        switch (inMarker->GetMarkerType()) {
        case kMarkerKindPlayback:
            // Playback is moved by a transport command and needs no marker drag around it.
            status = SendCommand(kTransportCmdGoTo, &position);
            break;
        case kMarkerKindEdit:
            status = MoveMarkerWith(inMarker, kCmdSetEditPosition, &position);
            break;
        case kMarkerKindLoopStart:
            status = MoveMarkerWith(inMarker, kCmdSetLoopStartMarker, &position);
            break;
        case kMarkerKindLoopEnd:
            status = MoveMarkerWith(inMarker, kCmdSetLoopEndMarker, &position);
            break;
        case kMarkerKindGeneric: {
            // The fixed markers are known by their command and need only a position; a generic
            // marker also has to be named by its ID.
            MarkerPositionParams params;
            params.markerID = inMarker->GetMarkerID();
            params.channelCode = kChannelBoth;
            params.position = position;
            status = MoveMarkerWith(inMarker, kCmdSetGenericMarkerPosition, &params);
            break;
        }
        default:
            throw OSStatus{kStatusBadArgument};
        }
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleMarkerPositionDLG] failed", status);
    return status;
}

// Adds in 64 bits, so two 32-bit values cannot wrap: 4000000000 + 500000000 gives 4500000000,
// above the limit of 4294967295. The user is then alerted, the result is false and outEnd stays
// unchanged.
bool CXMarkerManagerGUI::SumFits(std::uint64_t inStart, std::uint64_t inLength, std::uint32_t& outEnd) const
{
    const std::uint64_t end = inStart + inLength;
    if (end > kMaxFrame) {
        Alert("The end would lie beyond the last possible frame.", kStatusBadArgument);
        return false;
    }
    outEnd = static_cast<std::uint32_t>(end);
    return true;
}

// Edits the selection's length, start or end, depending on the row, and sends the changed
// selection to the model. The length keeps the start and moves the end.
OSStatus CXMarkerManagerGUI::HandleSelectionPositionDLG(std::uint32_t inRow, const QPointF& inWhere)
{
    OSStatus status = kStatusNoErr;
    CAudioSelection* selection = nullptr;
    try {
        CAudioFilePlayer* player = GetPlayer();
        if (player == nullptr)
            throw OSStatus{kErrNilPointer};
        selection = player->GetAudioSelection();
        if (selection == nullptr)
            throw OSStatus{kErrNilPointer};
        std::uint32_t value = inRow == kRowSelection        ? selection->GetSelectionLength()
                              : inRow == kRowSelectionStart ? selection->GetStart()
                                                            : selection->GetEnd();
        if (HandleMarkerPositionDLG(value, inWhere) != 0) {
            bool apply = true;
            if (inRow == kRowSelectionStart) {
                // A start typed past the end takes the end along, and the end is set first so that
                // the start does not pass it. In a selection from 100 to 200, a start of 300 gives
                // an empty one at 300. An end typed before the start works the other way round.
                if (value > selection->GetEnd())
                    selection->SetEnd(value);
                selection->SetStart(value);
            } else if (inRow == kRowSelectionEnd) {
                if (value < selection->GetStart())
                    selection->SetStart(value);
                selection->SetEnd(value);
            } else {
                std::uint32_t end = 0;
                apply = SumFits(selection->GetStart(), value, end);
                if (apply)
                    selection->SetEnd(end);
            }
            if (apply) {
                SelectionCmdParams params{selection, 1};
                status = SendCommand(kPlayerCmdSetSelection, &params);
                // A limited range or one equal to the present selection is a normal outcome of the
                // dialog.
                if (status == kStatusPositionLimited || status == kStatusNothingToChange)
                    status = kStatusNoErr;
            }
        }
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    // The reference from GetAudioSelection is given back here, after the try block, so that a
    // thrown status passes this point too.
    if (selection != nullptr)
        selection->Release(nullptr);
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleSelectionPositionDLG] failed", status);
    return status;
}

OSStatus CXMarkerManagerGUI::HandleLoopLengthDLG(const QPointF& inWhere)
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr) {
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleLoopLengthDLG] failed", kErrNilPointer);
        return kErrNilPointer;
    }
    const CAudioMarker* start = player->GetLoopStartMarker();
    const CAudioMarker* end = player->GetLoopEndMarker();
    // The length is changed by moving the loop's end, so with a locked length or a fixed end the
    // dialog does not open at all.
    if (start == nullptr || end == nullptr || player->IsLoopLengthLocked() || end->IsFixed() != 0)
        return kStatusNoErr;
    std::uint32_t length = player->GetLoopLength();
    if (HandleMarkerPositionDLG(length, inWhere) == 0)
        return kStatusNoErr;
    // The start stays in place: a start at 1000 and a length of 500 put the end at 1500.
    std::uint32_t position = 0;
    if (!SumFits(start->GetPosition(), length, position))
        return kStatusNoErr;
    SendCommand(kCmdSetLoopEndMarker, &position);
    return kStatusNoErr;
}

// Asks for a new name and sends it under the marker's ID. Once the dialog has been shown, a failed
// command is logged and the caller still gets kStatusNoErr.
OSStatus CXMarkerManagerGUI::HandleMarkerNameDLG(CAudioMarker* inMarker, const QPointF& inWhere)
{
    if (inMarker == nullptr || GetManager() == nullptr) {
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleMarkerNameDLG] failed", kErrNilPointer);
        return kErrNilPointer;
    }
    CXString text(NameOf(inMarker->GetMarkerName()).c_str());
    if (CXTextInputDLG::ExecuteDialog(text, inWhere) == 0)
        return kStatusNoErr;
    // A long name is cut to 255 bytes between two characters.
    const LStr255 name = LStr255::FromUTF8Bytes(text.GetUTF8());
    MarkerNameParams params;
    params.markerID = inMarker->GetMarkerID();
    // The parameter only points into name, so that local has to stay alive until the command has
    // returned.
    params.name = name.GetStringPtr();
    const OSStatus status = SendCommand(kCmdSetGenericMarkerName, &params);
    // Confirming the name as it was changes nothing and is not logged as an error.
    if (status != kStatusNoErr && status != kStatusNothingToChange)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleMarkerNameDLG] failed", status);
    return kStatusNoErr;
}

OSStatus CXMarkerManagerGUI::HandleRegionNameDLG(CAudioRegion* inRegion, const QPointF& inWhere)
{
    if (inRegion == nullptr || GetManager() == nullptr) {
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleRegionNameDLG] failed", kErrNilPointer);
        return kErrNilPointer;
    }
    CXString text = inRegion->GetRegionName();
    if (CXTextInputDLG::ExecuteDialog(text, inWhere) == 0)
        return kStatusNoErr;
    const LStr255 name = LStr255::FromUTF8Bytes(text.GetUTF8());
    AudioRegionParams params;
    params.regionID = inRegion->GetRegionID();
    // As with markers, the pointer leads into the local name, which must outlive the command.
    params.name = name.GetStringPtr();
    const OSStatus status = SendCommand(kCmdSetRegionName, &params);
    if (status != kStatusNoErr && status != kStatusNothingToChange)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleRegionNameDLG] failed", status);
    return kStatusNoErr;
}

// Edits one number of a region: inWhich is 1 for the length, 2 for the start and 3 for the end;
// other values are refused. A new length is applied by moving the end.
OSStatus CXMarkerManagerGUI::HandleRegionPositionDLG(CAudioRegion* inRegion, int inWhich, const QPointF& inWhere)
{
    OSStatus status = kStatusNoErr;
    try {
        if (inRegion == nullptr || GetManager() == nullptr)
            throw OSStatus{kErrNilPointer};
        if (inWhich < 1 || inWhich > 3)
            throw OSStatus{kStatusBadArgument};
        std::uint32_t value = inWhich == 1   ? inRegion->GetRegionLength()
                              : inWhich == 2 ? inRegion->GetRegionStart()
                                             : inRegion->GetRegionEnd();
        if (HandleMarkerPositionDLG(value, inWhere) == 0)
            return kStatusNoErr;
        AudioRegionParams params;
        params.regionID = inRegion->GetRegionID();
        // Both ends are filled in from the region, and then only the edited one is replaced.
        params.start = inRegion->GetRegionStart();
        params.end = inRegion->GetRegionEnd();
        if (inWhich == 2) {
            params.start = value;
            status = MoveMarkerWith(inRegion->GetRegionStartMarker(), kCmdSetRegionStart, &params);
        } else {
            if (inWhich == 3)
                params.end = value;
            else if (!SumFits(params.start, value, params.end))
                return kStatusNoErr;
            status = MoveMarkerWith(inRegion->GetRegionEndMarker(), kCmdSetRegionEnd, &params);
        }
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    if (status != kStatusNoErr)
        CAppError::DoErrorDebug(" [CXMarkerManagerGUI::HandleRegionPositionDLG] failed", status);
    return status;
}

// ---- Drops ----------------------------------------------------------------------------------------------------------

bool CXMarkerManagerGUI::ItemIsAcceptable(const QMimeData* inData) const
{
    // The cast succeeds only for this program's own drag data class, so files or text dragged in
    // from elsewhere give null and are refused.
    const auto* data = dynamic_cast<const CXDragMimeData*>(inData);
    return data != nullptr && (data->HasFlavor(kRegionFlavor) || data->HasFlavor(kSelectionFlavor));
}

namespace {
// Takes a drop event that the table accepts, so that it goes nowhere else.
template <typename Event>
void AcceptWhen(bool inAcceptable, Event* ioEvent)
{
    if (inAcceptable)
        ioEvent->acceptProposedAction();
    else
        ioEvent->ignore();
}
} // namespace

void CXMarkerManagerGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    // The same test is used on entering, moving and dropping, so the cursor shown during the drag
    // agrees with what happens at the drop.
    AcceptWhen(ItemIsAcceptable(inEvent->mimeData()), inEvent);
}

void CXMarkerManagerGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    AcceptWhen(ItemIsAcceptable(inEvent->mimeData()), inEvent);
}

void CXMarkerManagerGUI::dropEvent(QDropEvent* inEvent)
{
    // An accepted drop changes nothing.
    AcceptWhen(ItemIsAcceptable(inEvent->mimeData()), inEvent);
}
