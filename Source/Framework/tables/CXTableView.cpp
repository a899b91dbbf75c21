/*
 * Lays out, paints and steers a grid of cells numbered from 1. It keeps the row and column counts
 * itself and leaves sizes, cell records and selection to three owned helpers, any of which may be
 * absent. A structural change updates the counts, then tells the helpers, then fits the image to
 * the new total, because hit testing compares points with the image size. Painting turns the dirty
 * rectangle into a cell range and draws that range. Mouse presses run through Track to ClickSelect
 * and ClickCell; arrow keys run through GetKeyRow and SelectKeyRow.
 */
#include "CXTableView.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include "CAppError.h"
#include "CXTableGeometry.h"
#include "CXTableSelector.h"
#include "CXTableStorage.h"
#include "CXWindow.h"
#include "StatusCodes.h"

CXTableView::CXTableView(QWidget* inParent) : CXScrollableView(inParent)
{
    SetRefreshAllWhenResized(false);
}

CXTableView::~CXTableView()
{
    // The table owns its helpers, so whoever passed one in must not delete it as well. Deleting a
    // null pointer does nothing, which covers a missing helper.
    delete mGeometry;
    delete mSelector;
    delete mStorage;
}

// The colour is only stored and shows at the next paint; a caller that wants it at once asks for
// an update.
OSStatus CXTableView::SetBackColor(const RGBColor* inColor)
{
    if (inColor == nullptr)
        return kStatusBadArgument;
    mBackColor = *inColor;
    return kStatusNoErr;
}

void CXTableView::GetTableSize(std::uint32_t& outRows, std::uint32_t& outCols) const
{
    outRows = mRows;
    outCols = mCols;
}

void CXTableView::InsertRows(std::uint32_t inHowMany, std::uint32_t inAfterRow, const void* inData,
                             std::uint32_t inSize, bool inRefresh)
{
    if (inHowMany == 0)
        return;
    // Clamped against the old count, before mRows grows: 3 rows after row 10 of a 5-row table go
    // after row 5 and become rows 6 to 8.
    const std::uint32_t after = std::min(inAfterRow, mRows);
    // The count grows first, so a helper that reads the table's size during its own InsertRows
    // sees the new total.
    mRows += inHowMany;
    if (mStorage != nullptr)
        mStorage->InsertRows(inHowMany, after, inData, inSize);
    if (mGeometry != nullptr)
        mGeometry->InsertRows(inHowMany, after);
    if (mSelector != nullptr)
        mSelector->InsertRows(inHowMany, after);
    AdjustImageSize(false);
    if (inRefresh)
        RefreshCellRange({after + 1, 1}, {mRows, mCols});
}

// Works on columns as InsertRows does on rows. Cell numbers depend on mCols, so a number kept from
// before can name another cell afterwards: 5 is (2, 1) with 4 columns but (1, 5) with 5.
void CXTableView::InsertCols(std::uint32_t inHowMany, std::uint32_t inAfterCol, const void* inData,
                             std::uint32_t inSize, bool inRefresh)
{
    if (inHowMany == 0)
        return;
    const std::uint32_t after = std::min(inAfterCol, mCols);
    mCols += inHowMany;
    if (mStorage != nullptr)
        mStorage->InsertCols(inHowMany, after, inData, inSize);
    if (mGeometry != nullptr)
        mGeometry->InsertCols(inHowMany, after);
    if (mSelector != nullptr)
        mSelector->InsertCols(inHowMany, after);
    AdjustImageSize(false);
    if (inRefresh)
        RefreshCellRange({1, after + 1}, {mRows, mCols});
}

void CXTableView::RemoveRows(std::uint32_t inHowMany, std::uint32_t inFromRow, bool inRefresh)
{
    if (inFromRow > mRows || inHowMany == 0)
        return;
    // Row 0 counts as row 1. On an empty table the count below is then 0 - 1 + 1, which wraps back
    // to 0 in unsigned arithmetic.
    const std::uint32_t from = std::max<std::uint32_t>(inFromRow, 1);
    // Cuts the range at the last row: 5 rows from row 8 of 10 give min(5, 10 - 8 + 1) = 3, rows 8
    // to 10.
    const std::uint32_t count = std::min(inHowMany, mRows - from + 1);
    // This only schedules a paint; Qt runs it later, when counts, sizes and records agree again.
    if (inRefresh)
        RefreshCellRange({from, 1}, {mRows, mCols});
    mRows -= count;
    if (mGeometry != nullptr)
        mGeometry->RemoveRows(count, from);
    if (mStorage != nullptr)
        mStorage->RemoveRows(count, from);
    if (mSelector != nullptr)
        mSelector->RemoveRows(count, from);
    AdjustImageSize(inRefresh);
}

void CXTableView::RemoveAllRows(bool inRefresh)
{
    if (mRows > 0)
        RemoveRows(mRows, 1, inRefresh);
}

// Clamps as RemoveRows does. Removing the last column leaves mRows as it is, so code that needs
// cells has to test both counts.
void CXTableView::RemoveCols(std::uint32_t inHowMany, std::uint32_t inFromCol, bool inRefresh)
{
    if (inFromCol > mCols || inHowMany == 0)
        return;
    const std::uint32_t from = std::max<std::uint32_t>(inFromCol, 1);
    const std::uint32_t count = std::min(inHowMany, mCols - from + 1);
    if (inRefresh)
        RefreshCellRange({1, from}, {mRows, mCols});
    mCols -= count;
    if (mGeometry != nullptr)
        mGeometry->RemoveCols(count, from);
    if (mStorage != nullptr)
        mStorage->RemoveCols(count, from);
    if (mSelector != nullptr)
        mSelector->RemoveCols(count, from);
    AdjustImageSize(inRefresh);
}

void CXTableView::RemoveAllCols(bool inRefresh)
{
    if (mCols > 0)
        RemoveCols(mCols, 1, inRefresh);
}

void CXTableView::AdjustImageSize(bool inRefresh)
{
    if (mGeometry == nullptr)
        return;
    double width = 0.0;
    double height = 0.0;
    mGeometry->GetTableDimensions(width, height);
    // Rounding up keeps a fractional last row or column inside the image: a height of 100.2
    // becomes 101.
    ResizeImageTo(static_cast<std::int64_t>(std::ceil(width)), static_cast<std::int64_t>(std::ceil(height)),
                  inRefresh);
}

// With 4 columns, cell (3, 2) becomes 2 + 4 * 2 = 10. A row or column past the end is computed all
// the same, so use IsValidCell first where that matters.
void CXTableView::CellToIndex(const STableCell& inCell, std::uint32_t& outIndex) const
{
    if (mCols == 0 || inCell.row == 0 || inCell.col == 0)
        outIndex = 0;
    else
        outIndex = inCell.col + mCols * (inCell.row - 1);
}

// Reverses CellToIndex: 10 in 4 columns gives row 9 / 4 + 1 = 3 and column 9 % 4 + 1 = 2.
// Subtracting 1 first keeps the last column in its own row, so 8 gives (2, 4) and not (3, 1).
void CXTableView::IndexToCell(std::uint32_t inIndex, STableCell& outCell) const
{
    if (inIndex == 0 || mCols == 0)
        outCell = {0, 0};
    else
        outCell = {(inIndex - 1) / mCols + 1, (inIndex - 1) % mCols + 1};
}

// With 2 rows and 3 columns, (1, 3) leads to (2, 1), and (2, 3) leads to (3, 1), which the last
// check turns into (0, 0) and false. Since (0, 0) is also the start, a loop must stop on false or
// it begins again.
bool CXTableView::GetNextCell(STableCell& ioCell) const
{
    if (ioCell.row == 0) {
        ioCell = {1, 1};
    } else {
        ++ioCell.col;
        if (ioCell.col > mCols) {
            ++ioCell.row;
            ioCell.col = 1;
        }
    }
    if (ioCell.row > mRows || mCols == 0) {
        ioCell = {0, 0};
        return false;
    }
    return true;
}

// Walks the other way: (0, 0) or a row past the end starts at the last cell, and (1, 1) ends the
// walk by way of row 0.
bool CXTableView::GetPreviousCell(STableCell& ioCell) const
{
    if (ioCell.row == 0 || ioCell.row > mRows) {
        ioCell = {mRows, mCols};
    } else if (ioCell.col <= 1) {
        ioCell = {ioCell.row - 1, mCols};
    } else {
        // A column past the end lands on the last one: from column 9 of 4, min(8, 4) = 4.
        ioCell.col = std::min(ioCell.col - 1, mCols);
    }
    if (ioCell.row == 0 || ioCell.col == 0) {
        ioCell = {0, 0};
        return false;
    }
    return true;
}

STableCell CXTableView::GetFirstSelectedCell() const
{
    return mSelector != nullptr ? mSelector->GetFirstSelectedCell() : STableCell{};
}

void CXTableView::ScrollCellIntoFrame(const STableCell& inCell)
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    GetImageCellBounds(inCell, left, top, right, bottom);
    if (!IsValidCell(inCell))
        return;
    std::int64_t x = GetOriginX();
    std::int64_t y = GetOriginY();
    // Works on one axis and returns the new origin. With origin 100 and extent 200, a cell from
    // 290 to 320 ends past 300 and gives 320 - 200 = 120; one from 80 to 110 starts too early and
    // gives 80. Rounding outward keeps fractional edges in view.
    auto reveal = [](std::int64_t inOrigin, double inStart, double inEnd, int inExtent) {
        const auto start = static_cast<std::int64_t>(std::floor(inStart));
        const auto end = static_cast<std::int64_t>(std::ceil(inEnd));
        // The oversize test comes before the end test, since aligning the end of a cell larger
        // than the frame would push its start out of sight.
        if (start < inOrigin || end - start > inExtent)
            return start;
        if (end > inOrigin + inExtent)
            return end - inExtent;
        return inOrigin;
    };
    x = reveal(x, left, right, width());
    y = reveal(y, top, bottom, height());
    ScrollTo(x, y, true);
}

// Takes ownership; setting the same object again must not delete it. The counts are not passed on
// here, so attach the geometry before the storage, whose setter tells it the initial rows and
// columns.
void CXTableView::SetTableGeometry(CXTableGeometry* inGeometry)
{
    if (inGeometry != mGeometry)
        delete mGeometry;
    mGeometry = inGeometry;
}

void CXTableView::GetImageCellBounds(const STableCell& inCell, double& outLeft, double& outTop, double& outRight,
                                     double& outBottom) const
{
    outLeft = outTop = outRight = outBottom = 0.0;
    if (mGeometry != nullptr)
        mGeometry->GetImageCellBounds(inCell, outLeft, outTop, outRight, outBottom);
}

// The rectangle is filled in even for a cell out of view, so DrawCellRange can ignore the result,
// while RefreshCell uses it to skip the update.
bool CXTableView::GetLocalCellRect(const STableCell& inCell, QRect& outRect) const
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    GetImageCellBounds(inCell, left, top, right, bottom);
    const bool visible = ImageRectIntersectsFrame(left, top, right, bottom);
    // Far-away cells are placed outside the frame; their exact place does
    // not matter and must fit a widget coordinate.
    constexpr double kLimit = 16777215.0;
    // Clamping comes before the cast because converting a double beyond the range of int is
    // undefined: a left edge at 3000000000 becomes 16777215.
    const double x = std::clamp(std::trunc(ImageToFrameX(left)), -kLimit, kLimit);
    const double y = std::clamp(std::trunc(ImageToFrameY(top)), -kLimit, kLimit);
    outRect = QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::min(right - left, kLimit)),
                    static_cast<int>(std::min(bottom - top, kLimit)));
    return visible;
}

bool CXTableView::GetCellHitBy(double inImageX, double inImageY, STableCell& outCell) const
{
    if (mGeometry == nullptr) {
        outCell = {0, 0};
        return false;
    }
    const double imageHeight = static_cast<double>(GetImageHeight());
    const double imageWidth = static_cast<double>(GetImageWidth());
    // The geometry is asked only about points inside the image. With 5 rows and an image height of
    // 100, y = 100 gives row 6, y = -0.5 gives row 0 and y = 99.5 goes to GetRowHitBy. Row and
    // column are found separately, so a point beside the table still yields its row.
    outCell.row = inImageY < 0.0 ? 0 : (inImageY >= imageHeight ? mRows + 1 : mGeometry->GetRowHitBy(inImageY));
    outCell.col = inImageX < 0.0 ? 0 : (inImageX >= imageWidth ? mCols + 1 : mGeometry->GetColHitBy(inImageX));
    return IsValidCell(outCell);
}

double CXTableView::GetRowHeight(std::uint32_t inRow) const
{
    return mGeometry != nullptr ? mGeometry->GetRowHeight(inRow) : 0.0;
}

void CXTableView::SetRowHeight(double inHeight, std::uint32_t inFromRow, std::uint32_t inToRow)
{
    if (mGeometry == nullptr)
        return;
    mGeometry->SetRowHeight(inHeight, inFromRow, inToRow);
    AdjustImageSize(true);
}

double CXTableView::GetColWidth(std::uint32_t inCol) const
{
    return mGeometry != nullptr ? mGeometry->GetColWidth(inCol) : 0.0;
}

void CXTableView::SetColWidth(double inWidth, std::uint32_t inFromCol, std::uint32_t inToCol)
{
    if (mGeometry == nullptr)
        return;
    mGeometry->SetColWidth(inWidth, inFromCol, inToCol);
    AdjustImageSize(true);
}

void CXTableView::FetchIntersectingCells(const QRect& inFrameRect, STableCell& outTopLeft,
                                         STableCell& outBottomRight) const
{
    GetCellHitBy(static_cast<double>(FrameToImageX(inFrameRect.left())),
                 static_cast<double>(FrameToImageY(inFrameRect.top())), outTopLeft);
    // A point above or left of the table gives 0, raised here to a real cell. For an area wholly
    // below the table the top row stays mRows + 1 while the bottom is cut to mRows, so
    // DrawCellRange draws nothing.
    outTopLeft.row = std::max<std::uint32_t>(outTopLeft.row, 1);
    outTopLeft.col = std::max<std::uint32_t>(outTopLeft.col, 1);
    // QRect's right and bottom are the last pixel inside.
    GetCellHitBy(static_cast<double>(FrameToImageX(inFrameRect.right() + 1)) - 1.0,
                 static_cast<double>(FrameToImageY(inFrameRect.bottom() + 1)) - 1.0, outBottomRight);
    outBottomRight.row = std::min(outBottomRight.row, mRows);
    outBottomRight.col = std::min(outBottomRight.col, mCols);
}

// Takes ownership and adopts the storage's size as the table's own. Null drops the storage but
// keeps the current counts.
void CXTableView::SetTableStorage(CXTableStorage* inStorage)
{
    if (inStorage != mStorage)
        delete mStorage;
    mStorage = inStorage;
    if (mStorage == nullptr)
        return;
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mStorage->GetStorageSize(rows, cols);
    mRows = rows;
    mCols = cols;
    if (mGeometry != nullptr) {
        mGeometry->InsertRows(rows, 0);
        mGeometry->InsertCols(cols, 0);
    }
    if (rows != 0 || cols != 0)
        AdjustImageSize(false);
}

void CXTableView::SetCellData(const STableCell& inCell, const void* inData, std::uint32_t inSize)
{
    if (mStorage != nullptr)
        mStorage->SetCellData(inCell, inData, inSize);
}

// Without storage the buffer is left as it was, so callers look at ioSize before reading it.
void CXTableView::GetCellData(const STableCell& inCell, void* outBuffer, std::uint32_t& ioSize) const
{
    if (mStorage != nullptr)
        mStorage->GetCellData(inCell, outBuffer, ioSize);
    else
        ioSize = 0;
}

bool CXTableView::FindCellData(STableCell& outCell, const void* inData, std::uint32_t inSize) const
{
    return mStorage != nullptr && mStorage->FindCellData(outCell, inData, inSize);
}

void CXTableView::RefreshCell(const STableCell& inCell)
{
    QRect rect;
    if (GetLocalCellRect(inCell, rect))
        update(rect);
}

// Qt merges repeated update() calls into one paint event, so several refreshes in a row cost
// little.
void CXTableView::RefreshCellRange(const STableCell&, const STableCell&)
{
    update();
}

// Takes ownership. The focus policy is overwritten on each call, so a subclass that wants another
// one sets it afterwards.
void CXTableView::SetTableSelector(CXTableSelector* inSelector)
{
    if (inSelector != mSelector)
        delete mSelector;
    mSelector = inSelector;
    // The arrows move through the rows the selector selects.
    setFocusPolicy(mSelector != nullptr ? Qt::TabFocus : Qt::NoFocus);
}

bool CXTableView::CellIsSelected(const STableCell& inCell) const
{
    return mSelector != nullptr && mSelector->CellIsSelected(inCell);
}

void CXTableView::SelectCell(const STableCell& inCell)
{
    if (mSelector != nullptr)
        mSelector->SelectCell(inCell);
}

void CXTableView::SelectAllCells()
{
    if (mSelector != nullptr)
        mSelector->SelectAllCells();
}

void CXTableView::UnselectCell(const STableCell& inCell)
{
    if (mSelector != nullptr)
        mSelector->UnselectCell(inCell);
}

void CXTableView::UnselectAllCells()
{
    if (mSelector != nullptr)
        mSelector->UnselectAllCells();
}

bool CXTableView::ClickSelect(const STableCell&, const TableClick&)
{
    return true;
}

OSStatus CXTableView::ClickCell(const STableCell&, const TableClick&)
{
    return kStatusNoErr;
}

// The hit part is only returned; it does not decide what happens. A click outside the cells clears
// the selection. A ClickCell failure is reported and stops here, as the caller gets the part and
// not the status.
std::int16_t CXTableView::Track(const TableClick& inClick)
{
    const std::int16_t part = HitTest(inClick.point);
    STableCell cell;
    if (!GetCellHitBy(static_cast<double>(FrameToImageX(inClick.point.x())),
                      static_cast<double>(FrameToImageY(inClick.point.y())), cell)) {
        UnselectAllCells();
    } else if (ClickSelect(cell, inClick)) {
        if (const OSStatus status = ClickCell(cell, inClick); status != kStatusNoErr)
            DoErrorDebug("CXTableView::Track failed", status);
    }
    return part;
}

void CXTableView::Draw(QPainter& ioPainter)
{
    // Outside paintEvent mPaintArea is null, so a direct call draws the whole view.
    const QRect area = mPaintArea.isValid() ? mPaintArea : rect();
    // Filled before the checks below, so an empty table still gets its background.
    DrawBackground(area, ioPainter);
    if (mRows == 0 || mCols == 0 || mGeometry == nullptr)
        return;
    STableCell topLeft;
    STableCell bottomRight;
    FetchIntersectingCells(area, topLeft, bottomRight);
    DrawCellRange(topLeft, bottomRight, ioPainter);
}

void CXTableView::DrawBackground(const QRect& inArea, QPainter& ioPainter)
{
    ioPainter.save();
    // Channels run from 0 to 65535 and QColor expects 0 to 1, so 32768 becomes about 0.5.
    ioPainter.fillRect(inArea, QColor::fromRgbF(mBackColor.red / 65535.0f, mBackColor.green / 65535.0f,
                                                mBackColor.blue / 65535.0f));
    ioPainter.restore();
}

void CXTableView::DrawCellRange(const STableCell& inTopLeft, const STableCell& inBottomRight, QPainter& ioPainter)
{
    // The tests for 0 make a range starting in row or column 0 draw nothing, and they end a loop
    // whose counter wraps.
    for (std::uint32_t row = inTopLeft.row; row != 0 && row <= inBottomRight.row; ++row) {
        for (std::uint32_t col = inTopLeft.col; col != 0 && col <= inBottomRight.col; ++col) {
            QRect rect;
            GetLocalCellRect({row, col}, rect);
            DrawCell({row, col}, rect, ioPainter);
        }
    }
}

void CXTableView::DrawCell(const STableCell&, const QRect&, QPainter&) {}

void CXTableView::paintEvent(QPaintEvent* inEvent)
{
    // Passed to Draw through a member, and cleared afterwards so that a later direct call does not
    // use an old area.
    mPaintArea = inEvent->rect();
    QPainter painter(this);
    Draw(painter);
    mPaintArea = QRect();
    if (!hasFocus())
        return;
    // The focus frame, in the desktop's selection colour, over the cells.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.0));
    painter.setBrush(Qt::NoBrush);
    // The 2-point pen is centred on its line, so an inset of 1 keeps the full stroke inside the
    // view.
    painter.drawRect(QRectF(rect()).adjusted(1.0, 1.0, -1.0, -1.0));
}

namespace {

bool IsOpenKey(int inKey, Qt::KeyboardModifiers inModifiers)
{
    // Qt marks keypad keys with KeypadModifier; without masking it, the keypad's Enter would count
    // as modified.
    return (inKey == Qt::Key_Return || inKey == Qt::Key_Enter) && (inModifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool CXTableView::UsesKey(int inKey, Qt::KeyboardModifiers inModifiers) const
{
    return ((inKey == Qt::Key_Up || inKey == Qt::Key_Down) && (inModifiers & ~Qt::KeypadModifier) == Qt::NoModifier) ||
           (TakesOpenKey() && IsOpenKey(inKey, inModifiers));
}

std::uint32_t CXTableView::GetKeyRow() const
{
    return GetFirstSelectedCell().row;
}

void CXTableView::SelectKeyRow(std::uint32_t inRow)
{
    UnselectAllCells();
    SelectCell({inRow, 1});
}

void CXTableView::keyPressEvent(QKeyEvent* inEvent)
{
    const std::uint32_t first = GetFirstKeyRow();
    if (!UsesKey(inEvent->key(), inEvent->modifiers()) || mRows < first || mCols == 0) {
        CXScrollableView::keyPressEvent(inEvent); // on to the window
        return;
    }
    inEvent->accept();
    if (IsOpenKey(inEvent->key(), inEvent->modifiers())) {
        // Repeats of a held key are accepted but open nothing, so they do not reach the window
        // either.
        if (const std::uint32_t row = GetKeyRow(); row != 0 && !inEvent->isAutoRepeat())
            OpenKeyRow(row);
        return;
    }
    const bool down = inEvent->key() == Qt::Key_Down;
    const std::uint32_t at = GetKeyRow();
    std::uint32_t row = 0;
    // No selection (row 0) counts as outside. With first = 2 and 5 rows, Down then selects row 2
    // and Up row 5; from row 5 Down stays at min(6, 5) = 5, and from row 2 Up stays at max(1, 2) =
    // 2.
    if (at < first || at > mRows)
        row = down ? first : mRows;
    else
        row = down ? std::min(at + 1, mRows) : std::max(at - 1, first);
    if (row == at)
        return;
    SelectKeyRow(row);
    ScrollCellIntoFrame({row, 1});
    update();
}

// The focus frame runs round the view's edge, so the whole view is repainted when the focus comes
// or goes.
void CXTableView::focusInEvent(QFocusEvent* inEvent)
{
    CXScrollableView::focusInEvent(inEvent);
    update();
}

void CXTableView::focusOutEvent(QFocusEvent* inEvent)
{
    CXScrollableView::focusOutEvent(inEvent);
    update();
}

void CXTableView::mousePressEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton) {
        CXScrollableView::mousePressEvent(inEvent);
        return;
    }
    Track({inEvent->position(), 1, CXWindow::ModifierBits(inEvent->modifiers())});
}

// Qt sends the first press to mousePressEvent and the second here, so a double click reaches Track
// twice, with count 1 and then 2. ClickCell must expect the single click first.
void CXTableView::mouseDoubleClickEvent(QMouseEvent* inEvent)
{
    if (inEvent->button() != Qt::LeftButton) {
        CXScrollableView::mouseDoubleClickEvent(inEvent);
        return;
    }
    Track({inEvent->position(), 2, CXWindow::ModifierBits(inEvent->modifiers())});
}

void CXTableView::wheelEvent(QWheelEvent* inEvent)
{
    // A trackpad gives its distance in pixels; a wheel gives eighths of a
    // degree, 120 a notch, and a notch scrolls one line.
    const QPoint pixels = inEvent->pixelDelta();
    const QPoint angle = inEvent->angleDelta();
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    if (!pixels.isNull()) {
        dx = pixels.x();
        dy = pixels.y();
    } else {
        // Multiplying before dividing keeps part of a notch: an angle of 60 gives half of
        // kLineSize, where 60 / 120 alone would give 0.
        dx = static_cast<std::int64_t>(angle.x()) * kLineSize / 120;
        dy = static_cast<std::int64_t>(angle.y()) * kLineSize / 120;
    }
    ScrollBy(dx, dy, true);
    // The enclosing views see the event too.
    inEvent->ignore();
}
