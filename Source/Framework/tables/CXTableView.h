#pragma once
// The base of every list and table the program draws itself: a scrollable
// view whose image is a grid of rows and columns. The sizes come from a
// geometry object, the cell records from an optional storage object and the
// selection from an optional selector (all owned, set by the subclass's
// constructor). The table fills its background with one colour and asks its
// subclass to draw each cell (DrawCell) and to act on each click
// (ClickCell); only the cells that meet the area being painted are drawn.
// One wheel notch scrolls one line (kLineSize points); a trackpad's pixel
// distance scrolls as it is. Cell rectangles handed to subclasses are in
// frame coordinates. Tab reaches a table the arrows move through (one with a
// selector, or one whose subclass selects its rows itself and takes the
// focus by Tab), which then shows a focus frame; Up and Down select the row
// above or below the one selected (the first or the last when none is) and
// scroll it into the frame; every other key goes on to the window. Main
// thread only.

#include <cstdint>
#include <memory>

#include <QPointF>
#include <QRect>

#include "CXScrollableView.h"
#include "RGBColor.h"
#include "STableCell.h"

class CXTableGeometry;
class CXTableSelector;
class CXTableStorage;
class QPainter;

// A click in a table: the point in frame coordinates, 1 for a single click
// and 2 for a double click, the modifier bits (KeyModifiers).
struct TableClick {
    QPointF point;
    int clickCount = 1;
    std::uint32_t modifiers = 0;
};

constexpr RGBColor kCXTableView_BackColor{0, 0, 0};

class CXTableView : public CXScrollableView {
public:
    static constexpr OSType kKind = TypeCode("tabv");

    explicit CXTableView(QWidget* inParent = nullptr);
    ~CXTableView() override;
    OSType GetKind() const override { return kKind; }

    // 2397 for a null colour (nothing changes).
    virtual OSStatus SetBackColor(const RGBColor* inColor);
    const RGBColor& GetBackColor() const { return mBackColor; }

    // Structure. The after-position is clamped to the count; a start beyond
    // the count removes nothing and a range past the end is cut.
    virtual void InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                            std::uint32_t inSize, bool inRefresh);
    virtual void InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol, const void* inData,
                            std::uint32_t inSize, bool inRefresh);
    virtual void RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow, bool inRefresh);
    virtual void RemoveAllRows(bool inRefresh);
    virtual void RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol, bool inRefresh);
    virtual void RemoveAllCols(bool inRefresh);
    // The image takes the geometry's total size.
    virtual void AdjustImageSize(bool inRefresh);

    void GetTableSize(std::uint32_t& outRows, std::uint32_t& outCols) const;
    bool IsValidRow(std::uint32_t inRow) const { return inRow >= 1 && inRow <= mRows; }
    bool IsValidCol(std::uint32_t inCol) const { return inCol >= 1 && inCol <= mCols; }
    bool IsValidCell(const STableCell& inCell) const { return IsValidRow(inCell.row) && IsValidCol(inCell.col); }

    // Cells numbered from 1 row by row; 0 for none.
    virtual void CellToIndex(const STableCell& inCell, std::uint32_t& outIndex) const;
    virtual void IndexToCell(std::uint32_t inIndex, STableCell& outCell) const;
    // Walks every cell row by row from (0, 0); false (and (0, 0)) past the end.
    virtual bool GetNextCell(STableCell& ioCell) const;
    virtual bool GetPreviousCell(STableCell& ioCell) const;
    virtual STableCell GetFirstSelectedCell() const;
    // Scrolls the least that shows the whole cell (its top when it is taller
    // than the frame).
    virtual void ScrollCellIntoFrame(const STableCell& inCell);

    // Geometry.
    void SetTableGeometry(CXTableGeometry* inGeometry);
    CXTableGeometry* GetTableGeometry() const { return mGeometry; }
    void GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop, double& outRight,
                            double& outBottom) const;
    // The cell's rectangle in frame coordinates; true when it shows.
    bool GetLocalCellRect(const STableCell& inCell, QRect& outRect) const;
    // The cell at an image point; true only when both row and column are in
    // the table (row count + 1 below the last row, 0 above the first).
    bool GetCellHitBy(double inImageX, double inImageY, STableCell& outCell) const;
    double GetRowHeight(std::uint32_t inRow) const;
    void SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow);
    double GetColWidth(std::uint32_t inCol) const;
    void SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol);
    // The first and last cell a frame rectangle meets.
    void FetchIntersectingCells(const QRect& inFrameRect, STableCell& outTopLeft, STableCell& outBottomRight) const;

    // Storage.
    void SetTableStorage(CXTableStorage* inStorage);
    CXTableStorage* GetTableStorage() const { return mStorage; }
    void SetCellData(const STableCell& inCell, const void* inData, std::uint32_t inSize);
    void GetCellData(const STableCell& inCell, void* outBuffer, std::uint32_t& ioSize) const;
    bool FindCellData(STableCell& outCell, const void* inData, std::uint32_t inSize) const;
    void RefreshCell(const STableCell& inCell);
    // Redraws the whole view.
    void RefreshCellRange(const STableCell& inTopLeft, const STableCell& inBottomRight);

    // Selection hooks: forwarded to the selector, nothing without one.
    void SetTableSelector(CXTableSelector* inSelector);
    virtual bool CellIsSelected(const STableCell& inCell) const;
    virtual void SelectCell(const STableCell& inCell);
    virtual void SelectAllCells();
    virtual void UnselectCell(const STableCell& inCell);
    virtual void UnselectAllCells();

    // Mouse: whether a click goes on to ClickCell (true here), and the
    // subclass's action on it (non-zero is a failure, reported).
    virtual bool ClickSelect(const STableCell& inCell, const TableClick& inClick);
    virtual OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick);
    // A click at a frame point: part code 1 inside the view, else 0.
    virtual std::int16_t Track(const TableClick& inClick);

    // Keyboard: the keys the table acts on with the focus (Up and Down
    // without modifiers), the first row the arrows reach (a header row above
    // it is passed over), the row they stand on (the first selected; 0 for
    // none) and the selection of a row they reach, as a click on the row
    // selects it (here: the row's first cell through the selector).
    bool UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const override;
    virtual std::uint32_t GetFirstKeyRow() const { return 1; }
    virtual std::uint32_t GetKeyRow() const;
    virtual void SelectKeyRow(std::uint32_t inRow);
    // A table whose double click acts on a row takes Return or Enter
    // (without modifiers) as that double click on the row the arrows stand
    // on: OpenKeyRow, once a press (not its repeats). None by default.
    virtual bool TakesOpenKey() const { return false; }
    virtual void OpenKeyRow(std::uint32_t) {}

    // Drawing.
    void Draw(QPainter& ioPainter) override;
    virtual void DrawBackground(const QRect& inArea, QPainter& ioPainter);
    virtual void DrawCellRange(const STableCell& inTopLeft, const STableCell& inBottomRight, QPainter& ioPainter);
    virtual void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter);

protected:
    void paintEvent(QPaintEvent* inEvent) override;
    void keyPressEvent(QKeyEvent* inEvent) override;
    void focusInEvent(QFocusEvent* inEvent) override;
    void focusOutEvent(QFocusEvent* inEvent) override;
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* inEvent) override;
    void wheelEvent(QWheelEvent* inEvent) override;

    std::uint32_t mRows = 0;
    std::uint32_t mCols = 0;

private:
    CXTableGeometry* mGeometry = nullptr;  // owned
    CXTableSelector* mSelector = nullptr;  // owned
    CXTableStorage* mStorage = nullptr;    // owned
    RGBColor mBackColor = kCXTableView_BackColor;
    QRect mPaintArea;
};
