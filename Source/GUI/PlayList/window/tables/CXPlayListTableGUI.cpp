/*
 * Keeps a table's rows in step with the PlayList and draws the cells. Item n sits in row n + 1
 * because row 1 is the header, and each conversion between rows and items depends on that offset.
 * A derived table names its items through ItemCount and ItemID. BindRows makes the header and
 * loads the pictures, then UpdateAllTrackIDToPlayList fits the row count, stores the IDs and has
 * the derived table mark the playing row. Cells store nothing but IDs, so a change of time mode or
 * playing row needs only a repaint.
 */
#include "CXPlayListTableGUI.h"

#include <cmath>
#include <cstdio>

#include <QPainter>

#include "CAppError.h"
#include "CPlayList.h"
#include "CXString.h"
#include "RoundedNumbers.h"
#include "CXTableArrayStorage.h"
#include "CXTableMultiGeometry.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {

constexpr std::uint16_t kMiniSystemFont = 109;

QColor Grey(std::uint16_t inLevel)
{
    // Full scale is 0xFFFF, so 0x7500 (29952) gives about 0.457.
    const double level = inLevel / 65535.0;
    return QColor::fromRgbF(level, level, level);
}

QColor Colour(const RGBColor& inColor)
{
    return QColor::fromRgbF(inColor.red / 65535.0, inColor.green / 65535.0, inColor.blue / 65535.0);
}

} // namespace

CXPlayListTableGUI::CXPlayListTableGUI(QWidget* inParent, const double* inWidths, std::uint32_t inColumns)
    : CXTableView(inParent)
{
    SetTableGeometry(new CXTableMultiGeometry(this, 20, 16));
    // A cell holds exactly one 32-bit ID. GetRowData and UpdateAllTrackIDToPlayList use the same
    // size, so the three have to change together.
    SetTableStorage(new CXTableArrayStorage(this, sizeof(std::int32_t)));
    InsertCols(inColumns, 0, nullptr, 0, false);
    // Columns count from 1 and the widths from 0, so inWidths needs at least inColumns entries.
    for (std::uint32_t col = 1; col <= inColumns; ++col)
        SetColWidth(inWidths[col - 1], col, col);
    SetBackColor(&kBorderColor);
    // Tab reaches the list; the arrows move through its items.
    setFocusPolicy(Qt::TabFocus);
    SetScrollUnits(1, 1);
}

CXPlayListTableGUI::~CXPlayListTableGUI() = default;

CPlayList* CXPlayListTableGUI::GetPlayList() const
{
    // Null without a manager and also when the manager is not a CPlayList, so callers check the
    // result.
    return dynamic_cast<CPlayList*>(GetManager());
}

std::uint32_t CXPlayListTableGUI::TrackIDToRowIndex(std::int32_t inID, bool inFromTable) const
{
    // With duplicate IDs the lowest row wins. Looking for 0 finds the first row that has no item,
    // so callers pass a real ID.
    for (std::uint32_t row = 2; row <= mRows; ++row)
        if (RowIndexToTrackID(row, inFromTable) == inID)
            return row;
    return 0;
}

std::int32_t CXPlayListTableGUI::GetRowData(std::uint32_t inRow) const
{
    std::int32_t id = 0;
    std::uint32_t size = sizeof id;
    GetCellData({inRow, 1}, &id, size);
    return size == sizeof id ? id : 0;
}

OSStatus CXPlayListTableGUI::SendCommand(std::int32_t inCommand, void* inParam)
{
    CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    const OSStatus status = playList->DoCommand(inCommand, inParam);
    return status == kStatusDoneTellViews ? kStatusNoErr : status;
}

void CXPlayListTableGUI::RemoveAllRows(bool inRefresh)
{
    // A row number kept past this point would mark an unrelated item once the table is filled
    // again.
    mPlayingRow = 0;
    CXTableView::RemoveAllRows(inRefresh);
}

OSStatus CXPlayListTableGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    return CTimePollReceiver::ListenToMessageFromController(inMessage, inParam);
}

OSStatus CXPlayListTableGUI::SetDisplayModeSelf()
{
    update();
    return kStatusNoErr;
}

std::string CXPlayListTableGUI::OrderText(std::int32_t inNumber)
{
    char text[24];
    // The width is a minimum that includes the sign: 7 gives "007", 1234 stays whole and -5 gives
    // "-05".
    std::snprintf(text, sizeof text, "%03ld", static_cast<long>(inNumber));
    return text;
}

std::string CXPlayListTableGUI::TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode)
{
    // Written as a negated comparison so that a NaN rate is turned away along with 0 and negative
    // rates.
    if (!(inRate > 0.0))
        return {};
    // To the nearest millisecond, as every time display rounds.
    const auto milliseconds = static_cast<long>(std::llround(static_cast<double>(inFrames) * 1000.0 / inRate));
    char text[48];
    // For 66150 frames at 44100 the milliseconds are 1500, so mode 3 gives "1500" and mode 1 falls
    // to the default and gives "66150".
    switch (inMode) {
    case 0:
        return CXString().AssignTime(milliseconds).GetUTF8();
    case 2:
        // Taken from the frames and not from the rounded milliseconds, as rounding twice could
        // shift the last digit.
        return FormatRounded(static_cast<double>(inFrames) / inRate, 2);
    case 3:
        std::snprintf(text, sizeof text, "%ld", milliseconds);
        return text;
    default:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(inFrames));
        return text;
    }
}

OSStatus CXPlayListTableGUI::BindRows(const char* inWhere, const char* const* inImages, QImage* const* outImages,
                                      std::uint32_t inCount)
{
    // The header comes first because UpdateAllTrackIDToPlayList refuses a table without rows. Each
    // call adds a row, so the table has to be empty before.
    InsertRows(1, 0, nullptr, 0, false);
    OSStatus status = kStatusNoErr;
    for (std::uint32_t n = 0; n < inCount && status == kStatusNoErr; ++n)
        status = CXView::LoadCGImageFromMainBundle(inImages[n], *outImages[n], 1);
    if (status != kStatusNoErr) {
        // With the header gone too, a later UpdateAllTrackIDToPlayList answers kStatusAssertion
        // instead of filling a table that lacks pictures.
        RemoveAllRows(true);
        DoErrorDebug(inWhere, status);
        update();
        return status;
    }
    return UpdateAllTrackIDToPlayList();
}

std::int32_t CXPlayListTableGUI::RowIndexToTrackID(std::uint32_t inRow, bool inFromTable) const
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr || inRow <= 1 || inRow > mRows)
        return 0;
    if (inFromTable)
        return GetRowData(inRow);
    // Row 4 asks for item 3. A row left over after the PlayList has shrunk answers 0 until the
    // rows are updated.
    return inRow - 1 <= ItemCount(*playList) ? ItemID(*playList, inRow - 1) : 0;
}

OSStatus CXPlayListTableGUI::UpdateAllTrackIDToPlayList()
{
    const CPlayList* playList = GetPlayList();
    if (playList == nullptr)
        return kErrNilPointer;
    if (mRows == 0)
        return kStatusAssertion;
    const std::uint32_t count = ItemCount(*playList);
    const std::uint32_t rows = mRows - 1;
    // With 6 rows and 3 items there are 5 item rows, so 2 are removed from row 5 on, leaving the
    // header and rows 2 to 4.
    if (rows > count)
        RemoveRows(rows - count, count + 2, false);
    else if (rows < count)
        InsertRows(count - rows, mRows, nullptr, 0, false);
    // The IDs are rewritten even when the count is unchanged, since the order may differ. This
    // precedes UpdatePlayingRow so that a lookup in the table data finds the new IDs.
    for (std::uint32_t n = 1; n <= count; ++n) {
        const std::int32_t id = ItemID(*playList, n);
        SetCellData({n + 1, 1}, &id, sizeof id);
    }
    UpdatePlayingRow();
    update();
    return kStatusNoErr;
}

void CXPlayListTableGUI::SetPlayingRow(std::uint32_t inRow)
{
    if (inRow == mPlayingRow)
        return;
    mPlayingRow = inRow;
    update();
}

void CXPlayListTableGUI::DrawCellBackground(QPainter& ioPainter, const STableCell& inCell, const QRect& inRect,
                                            bool inSelected, bool inAntialias)
{
    ioPainter.save();
    ioPainter.setRenderHint(QPainter::Antialiasing, inAntialias);
    if (inCell.row == 1) {
        if (mHeaderImage.isNull()) {
            ioPainter.fillRect(inRect, Colour(kHeaderColor));
        } else {
            ioPainter.drawImage(inRect, mHeaderImage);
            ioPainter.setPen(Grey(kSelectedGrey));
            ioPainter.drawLine(inRect.topLeft(), inRect.bottomLeft());
        }
    } else {
        // Selection takes precedence over the stripes; the first item, in row 2, gets the even
        // grey.
        ioPainter.fillRect(inRect, Grey(inSelected ? kSelectedGrey : inCell.row % 2 == 0 ? kEvenRowGrey : kOddRowGrey));
        ioPainter.setPen(Grey(kBorderColor.red));
        ioPainter.drawLine(inRect.topLeft(), inRect.topRight());
        if (inCell.row == mPlayingRow) {
            // The playing row: a band along the top and bottom, apart from
            // the selection's fill.
            const QColor playing = Colour(kPlayingColor);
            ioPainter.fillRect(QRect(inRect.left(), inRect.top(), inRect.width(), 2), playing);
            // QRect::bottom() is the last row of pixels inside the rectangle, so a 2-pixel band
            // starts one above it: for top 0 and height 16 it covers 14 and 15.
            ioPainter.fillRect(QRect(inRect.left(), inRect.bottom() - 1, inRect.width(), 2), playing);
        }
    }
    ioPainter.restore();
}

void CXPlayListTableGUI::DrawTrackText(QPainter& ioPainter, const std::string& inText, const QRect& inRect,
                                       int inInset)
{
    if (inText.empty())
        return;
    ioPainter.save();
    ioPainter.setFont(ThemeFonts::FontForThemeID(kMiniSystemFont));
    ioPainter.setPen(Grey(kTextGrey));
    // Only the left edge moves in; the right edge stays at the cell's border.
    const QRect box = inRect.adjusted(inInset, 0, 0, 0);
    ioPainter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(inText));
    ioPainter.restore();
}

void CXPlayListTableGUI::DrawTrackIcon(QPainter& ioPainter, const QImage& inImage, const QRect& inRect)
{
    if (!inImage.isNull())
        ioPainter.drawImage(inRect, inImage);
}
