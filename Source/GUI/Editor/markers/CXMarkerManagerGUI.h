#pragma once
// The marker list of an editor's drawer: one table of collapsible groups
// over a file's model. Rows 1 to 10 are fixed ("Main" with the playback and
// edit markers, "Selection" with its start and end, "Loop" with its two
// markers, "Generic Markers"), then one row per generic marker sorted by
// position, the "Audio Regions" header and three rows per region (the region
// and its start and end). Every marker and region row holds one reference
// on its object. The table changes only through the model's messages; its
// four buttons (1251 to 1254) send commands. Tab reaches the table: Up and
// Down go to the marker or region row above or below (passing over the
// group headers) and select it as a plain click on its name does; Return
// (or Enter) opens the row's time as a double click on it does.

#include <cstdint>
#include <string>

#include <QPixmap>
#include <QPointF>
#include <QTimer>

#include "CAudioGeneratorGUI.h"
#include "CTimeDisplayer.h"
#include "CXHierarchyTable.h"
#include "CXViewPrms.h"
#include "MacTypes.h"

class CAudioFilePlayer;
class CAudioMarker;
class CAudioRegion;
class QMimeData;

class CXMarkerManagerGUI : public CXHierarchyTable, public CAudioGeneratorGUI, public CTimeDisplayer {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXMarkerManagerGUI";
    static constexpr OSType kKind = TypeCode("mkmG");
    static constexpr std::uint16_t kRowHeight = 16;
    static constexpr std::uint16_t kColumnWidths[4] = {24, 164, 80, 16};
    // Fixed rows (wide-open indices).
    enum : std::uint32_t {
        kRowMain = 1,
        kRowPlayback = 2,
        kRowEdit = 3,
        kRowSelection = 4,
        kRowSelectionStart = 5,
        kRowSelectionEnd = 6,
        kRowLoop = 7,
        kRowLoopStart = 8,
        kRowLoopEnd = 9,
        kRowGenericMarkers = 10,
        kFirstGenericRow = 11,
    };
    // The drawer's button messages.
    enum : std::int32_t { kMsgAddMarker = 1251, kMsgRemoveMarkers = 1252, kMsgAddRegion = 1253, kMsgRemoveRegion = 1254 };

    static constexpr RGBColor kBorderColor{0xA300, 0xA300, 0xA300};
    static constexpr RGBColor kEvenRowColor{0xBB00, 0xBB00, 0xBB00};
    static constexpr RGBColor kOddRowColor{0xB200, 0xB200, 0xB200};
    static constexpr RGBColor kSelectedColor{0x7500, 0x7500, 0x7500};
    static constexpr RGBColor kHeaderColor{0x5900, 0x9A00, 0x9900};
    static constexpr RGBColor kLeftBorderColor{0x7500, 0x7500, 0x7500};

    explicit CXMarkerManagerGUI(QWidget* inParent = nullptr);
    ~CXMarkerManagerGUI() override;
    OSType GetKind() const override { return kKind; }

    CAudioFilePlayer* GetPlayer() const;
    // The wide-open index of the "Audio Regions" row: 11 plus the generic rows.
    std::uint32_t GetRegionsHeaderRow() const { return mRegionsHeaderRow; }
    // Null for rows out of range, for rows at or after the regions header
    // (markers) or up to it (regions) and for fixed rows without an object.
    CAudioMarker* GetAudioMarkerRef(std::uint32_t inRow) const;
    CAudioRegion* GetAudioRegionRef(std::uint32_t inRow) const;
    // The texts a row shows in its name and time columns.
    std::string GetRowName(std::uint32_t inRow) const;
    std::string GetRowTime(std::uint32_t inRow) const;
    // Frames as the time display mode shows them (0 h:m:s:ms, 1 frames,
    // 2 seconds, 3 milliseconds).
    static std::string TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode);

    virtual void AddGenericMarkerRow(CAudioMarker* inMarker);
    virtual void RemoveGenericMarkerRow(std::int16_t inMarkerID);
    virtual void RemoveSelectedMarkerRows();
    virtual void UpdateGenericMarkerRow(const CAudioMarker* inMarker);
    virtual void AddRegionRow(CAudioRegion* inRegion);
    virtual void RemoveRegionRow(std::int16_t inRegionID);
    virtual void RemoveSelectedRegionRow();
    virtual void MoveRegionToPosition(std::int16_t inRegionID, std::uint32_t inPlace);
    virtual void DisposeAllMarkersRef();
    void RemoveAllRows(bool inRefresh) override;

    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;

    // Only column 1 opens and closes groups.
    QRect CalcCellFlagRect(const STableCell& inCell) const override;
    // One click selects or locks, two open the cell's dialog. Rows are
    // exposed indices here and wide-open indices in the handlers below.
    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override;
    virtual OSStatus DoOneClickOnMarkerRow(std::uint32_t inRow, std::uint16_t inCol, std::uint32_t inModifiers);
    // A region row held for more than half a second starts a drag of the
    // region; a release before that is a click (see FinishRegionClick).
    virtual OSStatus DoOneClickOnRegionRow(std::uint32_t inRow, std::uint16_t inCol, std::uint32_t inModifiers);
    virtual OSStatus DoDoubleClick(std::uint32_t inRow, std::uint16_t inCol, const QPointF& inLocalPoint);
    // The arrows stand on the row last clicked or reached while it is
    // selected, else on the first selected row.
    std::uint32_t GetKeyRow() const override;
    void SelectKeyRow(std::uint32_t inRow) override;
    bool TakesOpenKey() const override { return true; }
    void OpenKeyRow(std::uint32_t inRow) override;

    // The dialogs open at a global point.
    virtual OSStatus HandleMarkerNameDLG(CAudioMarker* inMarker, const QPointF& inWhere);
    virtual OSStatus HandleMarkerPositionDLG(CAudioMarker* inMarker, const QPointF& inWhere);
    // The position editor: edits ioFrames in the time display mode, kept in
    // [0, file length]. Non-zero when confirmed.
    virtual std::uint8_t HandleMarkerPositionDLG(std::uint32_t& ioFrames, const QPointF& inWhere);
    virtual OSStatus HandleSelectionPositionDLG(std::uint32_t inRow, const QPointF& inWhere);
    virtual OSStatus HandleLoopLengthDLG(const QPointF& inWhere);
    virtual OSStatus HandleRegionNameDLG(CAudioRegion* inRegion, const QPointF& inWhere);
    // inWhich: 1 length, 2 start, 3 end.
    virtual OSStatus HandleRegionPositionDLG(CAudioRegion* inRegion, int inWhich, const QPointF& inWhere);

    // Regions and selections of editors may be dropped here; a drop changes nothing.
    virtual bool ItemIsAcceptable(const QMimeData* inData) const;
    // Time a region row must be held before it drags (ms).
    static constexpr int kRegionHoldMs = 500;
    bool IsRegionClickPending() const { return mPending.row != 0; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    void mouseReleaseEvent(QMouseEvent* inEvent) override;
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;
    OSStatus SetDisplayModeSelf() override;

private:
    // The 4-byte object pointer a row holds, or null.
    void* RowData(std::uint32_t inRow) const;
    std::uint32_t RowCount() const;
    void RedrawCell(std::uint32_t inRow, std::uint16_t inCol);
    void RedrawFrom(std::uint32_t inRow);
    // The row after which a marker at inPosition goes (kRowGenericMarkers
    // for the first place); inSkipID's row counts as not greater.
    std::uint32_t FindGenericPlace(std::uint32_t inPosition) const;
    void InsertGenericRow(CAudioMarker* inMarker, std::uint32_t inAfter);
    void RemoveRegionRowWhere(bool inSelected, std::int16_t inRegionID);
    void RemoveAllGenericRows();
    void RemoveAllRegionRows();
    OSStatus SendCommand(std::int32_t inCommand, void* inParam);
    void Alert(const char* inText, OSStatus inCode) const;
    bool IsRowSelected(std::uint32_t inRow) const;
    // A row of a marker or of a region or one of its points: one a click
    // selects.
    bool IsMarkerOrRegionRow(std::uint32_t inRow) const;
    // The selected start and end of the region let go of (its row stays
    // selected).
    void LetGoOfRegionPoints(const CAudioRegion& inRegion);
    // The lock a row shows: 0 none, 1 unlocked, 2 locked.
    int RowLock(std::uint32_t inRow) const;

    // Region rows: the click of steps after the hold, and the drag.
    OSStatus FinishRegionClick();
    OSStatus StartRegionDrag();
    // Asks for the end frame of start + length; false (with an alert) when
    // it does not fit a frame position.
    bool SumFits(std::uint64_t inStart, std::uint64_t inLength, std::uint32_t& outEnd) const;
    // Commands 179, inCommand with inParam, 180 around a marker.
    OSStatus MoveMarkerWith(CAudioMarker* inMarker, std::int32_t inCommand, void* inParam);

    struct PendingRegionClick {
        std::uint32_t row = 0;
        std::uint16_t col = 0;
        std::uint32_t modifiers = 0;
    } mPending;
    QTimer mHoldTimer;
    QPixmap mLockImage;
    QPixmap mOpenLockImage;
    std::uint32_t mRegionsHeaderRow = kFirstGenericRow;
    // The row (wide-open index) last clicked or reached with the arrows.
    std::uint32_t mKeyRow = 0;
};
