#pragma once
// The region list of the PlayList window: a header row and one row per
// region in play order with its order number, start, name, length, gain,
// fades with their modes and comment, a drag handle and a playing mark.
// A click selects the region alone and moves playback to it (a click in a
// fade-mode column also switches that fade between automatic and manual
// length); a double click opens the region's parameters, or in the playing
// column moves playback to it. Every change goes to the PlayList as a
// command; the rows follow the PlayList's messages. Rows are dragged to
// reorder or (with Alt or Ctrl held) duplicate regions, and audio files,
// documents, editor regions and selections dropped on the list become
// regions at the drop line.

#include <cstdint>
#include <string>

#include <QPoint>

#include "CXPlayListTableGUI.h"

class CDragTask;
class QMimeData;
struct FSRef;

class CXPlayListRegionListGUI : public CXPlayListTableGUI {
public:
    static constexpr const char* kClassName = "CXPlayListRegionListGUI";
    static constexpr OSType kKind = TypeCode("pllG");
    static constexpr std::uint32_t kColumns = 12;
    // Application command that opens the region parameters sheet.
    static constexpr std::int32_t kCmdEditRegionPrms = 1715;

    explicit CXPlayListRegionListGUI(QWidget* inParent = nullptr);
    ~CXPlayListRegionListGUI() override;
    OSType GetKind() const override { return kKind; }

    std::uint32_t TrackPlayOrderToRowIndex(std::int32_t inPlayOrder) const;
    static std::int32_t RowIndexToTrackPlayOrder(std::uint32_t inRow) { return inRow <= 1 ? 0 : inRow - 1; }
    std::string GetCellText(const STableCell& inCell) const override;

    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override;
    virtual OSStatus DoOneClick(const STableCell& inCell, const TableClick& inClick);
    virtual OSStatus DoDoubleClick(const STableCell& inCell, const TableClick& inClick);
    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // The arrows stand on the first selected region; a region they reach is
    // selected and played from, as a click on its name does.
    std::uint32_t GetKeyRow() const override;
    void SelectKeyRow(std::uint32_t inRow) override;

    // ---- Drags of rows and drops on the list ----
    // Starts the drag of a row's region through the drag runner; Alt or Ctrl
    // held at the drop duplicates it. 0, or the failure.
    OSStatus DragRow(std::uint32_t inRow);
    // The line a drop at a frame point inserts below (0 above the first
    // region row, the last row below the rows).
    std::uint32_t GetDividingLineGivenPoint(const QPoint& inPoint) const;
    // Whether the list takes a drop of this data.
    bool ItemIsAcceptable(const QMimeData* inData) const;
    // Acts on a drop below inLine: 0, or the failure (-128 when refused).
    OSStatus ReceiveDrop(const QMimeData* inData, std::uint32_t inLine, Qt::KeyboardModifiers inModifiers);
    std::int32_t GetDropRow() const { return mDropRow; }
    std::uint32_t GetDragSourceRow() const { return mDragSourceRow; }

protected:
    std::uint32_t ItemCount(const CPlayList& inPlayList) const override;
    std::int32_t ItemID(const CPlayList& inPlayList, std::uint32_t inNumber) const override;
    OSStatus UpdatePlayingRow() override;
    OSStatus SetManagerSelf() override;
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;

private:
    void SetDropRow(std::int32_t inRow);
    // Adds a dropped audio file as a region at the play order.
    OSStatus AddDroppedFile(const FSRef& inFile, std::int32_t inPlayOrder);

    std::uint32_t mDragSourceRow = 0xFFFFFFFFu;
    std::int32_t mDropRow = -1;
    // The drag started from this list while it runs.
    CDragTask* mOwnDrag = nullptr;
    QImage mPlayingImage;
    QImage mStoppedImage;
    QImage mDragHandleImage;
    // A press on a row waiting to become a drag (held still half a second).
    std::uint32_t mPressedRow = 0;
    QPoint mPressPoint;
    qint64 mPressTime = 0;
};
