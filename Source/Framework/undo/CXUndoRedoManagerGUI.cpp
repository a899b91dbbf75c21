/*
 * The rows mirror the manager's history: row 1 is the start state with index 0, and action n
 * stands on row n + 1. Selection, scrolling and removal all depend on this offset. SetManagerSelf
 * fills the table when a manager is bound, and ListenFromManager then appends, removes or repaints
 * rows as the history changes. Clicks, keys and drawer buttons do not move the history themselves
 * but send commands through SendCommand. Undo and redo remove no rows; only the marker of the
 * current state moves.
 */
#include "CXUndoRedoManagerGUI.h"

#include <cstring>
#include <string>

#include <QPainter>

#include "CAppError.h"
#include "CResourceUtilities.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXImage.h"
#include "CXString.h"
#include "CXTableArrayStorage.h"
#include "CXTableMonoGeometry.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {
constexpr const char* kCurrentStateIcon = "Icon10320.png";
constexpr std::int16_t kStartList = 6187;
constexpr std::int16_t kErrorList = 12017;
constexpr std::int16_t kUndoFailedEntry = 4;
constexpr std::int16_t kRedoFailedEntry = 5;
constexpr std::uint16_t kMiniSystemFont = 109;

// Turns a 16-bit colour level into Qt's range of 0 to 1: 65535 gives 1, and the even row grey
// 47872 gives about 0.73.
QColor Grey(std::uint16_t inLevel)
{
    const float level = inLevel / 65535.0f;
    return QColor::fromRgbF(level, level, level);
}
} // namespace

CXUndoRedoManagerGUI::CXUndoRedoManagerGUI(QWidget* inParent) : CXTableView(inParent)
{
    SetTableGeometry(new CXTableMonoGeometry(this, kCellWidth, kRowHeight));
    // The storage takes elements of exactly one UndoRowRecord, the size DrawCell checks before it
    // reads a row.
    SetTableStorage(new CXTableArrayStorage(this, sizeof(UndoRowRecord)));
    InsertCols(1, 0, nullptr, 0, false);
    SetBackColor(&kBorderColor);
    SetScrollUnits(1, 1);
    CXImage::LoadCachedPixmap(kCurrentStateIcon, 1, mCurrentStateIcon);
    // Tab reaches the history; the arrows move through its states.
    setFocusPolicy(Qt::TabFocus);
}

CXUndoRedoManagerGUI::~CXUndoRedoManagerGUI() = default;

// Null also when the bound manager is of another type; the callers handle that case.
CUndoRedoManager* CXUndoRedoManagerGUI::GetUndoManager() const
{
    return dynamic_cast<CUndoRedoManager*>(GetManager());
}

std::string CXUndoRedoManagerGUI::TimeText(const DateTimeRec& inTime)
{
    return std::to_string(inTime.hour) + ":" + std::to_string(inTime.minute) + ":" + (inTime.second <= 9 ? "0" : "") +
           std::to_string(inTime.second);
}

// SetManagerSelf only appends, so rows left from a manager already bound must go first, or a
// second start row would follow them. The removal also sets the selection back to the start state.
OSStatus CXUndoRedoManagerGUI::SetupSetManager(CManager*)
{
    if (GetManager() != nullptr && mRows > 0)
        RemoveAllRows(true);
    return kStatusNoErr;
}

// The start row must be appended before the actions, since it puts action 1 on row 2. A manager
// that is no undo manager gets this row alone.
OSStatus CXUndoRedoManagerGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kStatusNoErr;
    UndoRowRecord start;
    Str255 text = {0};
    // The first byte of a Str255 is its length, so a string that is found but empty also falls
    // back to "Start".
    if (CResourceUtilities::GetStringByID(kStartList, 1, text) == 0 && text[0] > 0)
        std::memcpy(start.undoText, text, sizeof text);
    else
        CXString("Start").GetPString(start.undoText);
    CUndoRedoManager* manager = GetUndoManager();
    start.dateTime = manager != nullptr ? manager->GetStartDateTime() : GetDateTimeRec();
    AppendRow(start);
    // A table bound to a history already under way (the drawer is made when
    // first shown) lists the actions made so far.
    if (manager != nullptr)
        for (std::uint32_t index = 1; index <= manager->GetActionCount(); ++index)
            if (CUndoRedoAction* action = manager->GetAction(index))
                AppendActionRow(*action, index);
    return kStatusNoErr;
}

void CXUndoRedoManagerGUI::AppendRow(const UndoRowRecord& inRecord)
{
    InsertRows(1, mRows, &inRecord, sizeof inRecord, false);
    // mRows is read again after the insert and now names the new last row, which is scrolled into
    // view.
    ScrollCellIntoFrame({mRows, 1});
    update();
}

// The row takes its number from the manager's current index, so the message must come when the new
// action is already the current one.
void CXUndoRedoManagerGUI::AddActionRow(CUndoRedoAction* inAction)
{
    CUndoRedoManager* manager = GetUndoManager();
    if (inAction == nullptr || manager == nullptr)
        return;
    AppendActionRow(*inAction, manager->GetCurrentActionIndex());
}

// The index is stored in the row as well, because DrawCell compares it with the manager's current
// index to place the marker.
void CXUndoRedoManagerGUI::AppendActionRow(CUndoRedoAction& inAction, std::uint32_t inIndex)
{
    UndoRowRecord record;
    record.actionIndex = inIndex;
    inAction.GetUndoString(record.undoText);
    inAction.GetDateTime(&record.dateTime);
    AppendRow(record);
}

void CXUndoRedoManagerGUI::RemoveActionRow(std::uint32_t inIndex)
{
    // If the selected action goes, the selection falls back to the start state. Action 3 is
    // removed from row 4.
    if (mSelectedIndex == inIndex)
        mSelectedIndex = 0;
    RemoveRows(1, inIndex + 1, true);
}

void CXUndoRedoManagerGUI::RemoveAllRows(bool inRefresh)
{
    mSelectedIndex = 0;
    CXTableView::RemoveAllRows(inRefresh);
}

void CXUndoRedoManagerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kUndoRedoCmdUndo:
    case kUndoRedoCmdRedo:
    case kUndoRedoCmdGoTo:
        // The current index plus 1 is its row; index 0, with everything undone, shows the start
        // row. The stored rows do not change, so a repaint is enough to move the marker.
        if (CUndoRedoManager* manager = GetUndoManager())
            ScrollCellIntoFrame({manager->GetCurrentActionIndex() + 1, 1});
        update();
        break;
    case kUndoRedoCmdClearHistory:
        // The start row survives a clear: of 5 rows, 4 are removed from row 2 on.
        if (mRows > 1)
            RemoveRows(mRows - 1, 2, true);
        break;
    case kUndoRedoCmdAddAction:
        if (inParam != nullptr)
            AddActionRow(static_cast<const UndoRedoAddActionRecord*>(inParam)->action);
        break;
    case kUndoRedoCmdRemoveAction:
        if (inParam != nullptr)
            RemoveActionRow(*static_cast<const std::uint32_t*>(inParam));
        break;
    default:
        CManagerGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

// Without a manager the alert is shown with kStatusMissingObject. kStatusDoneTellViews counts as
// success and is returned as kStatusNoErr, so callers see an error only when an alert was shown.
OSStatus CXUndoRedoManagerGUI::SendCommand(std::int32_t inCommand, void* inParam, std::int16_t inAlertEntry)
{
    CManager* manager = GetManager();
    const OSStatus status = manager != nullptr ? manager->DoCommand(inCommand, inParam) : kStatusMissingObject;
    if (status != kStatusNoErr && status != kStatusDoneTellViews) {
        DoErrorByID(kErrorList, inAlertEntry, status);
        return status;
    }
    return kStatusNoErr;
}

OSStatus CXUndoRedoManagerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    CUndoRedoManager* manager = GetUndoManager();
    switch (inMessage) {
    case kMsgUndo:
        // With no undo manager to ask, the command is sent anyway, so that a failure shows its
        // alert. When there is one but nothing to undo, the button quietly does nothing.
        if (manager == nullptr)
            return SendCommand(kUndoRedoCmdUndo, nullptr, kUndoFailedEntry);
        return manager->CanUndo() ? SendCommand(kUndoRedoCmdUndo, nullptr, kUndoFailedEntry) : kStatusNoErr;
    case kMsgRedo:
        if (manager == nullptr)
            return SendCommand(kUndoRedoCmdRedo, nullptr, kRedoFailedEntry);
        return manager->CanRedo() ? SendCommand(kUndoRedoCmdRedo, nullptr, kRedoFailedEntry) : kStatusNoErr;
    case kMsgGoTo: {
        // The command gets a copy, because the manager's messages may change mSelectedIndex while
        // it runs. Index 0 goes back to the start state.
        std::uint32_t index = mSelectedIndex;
        return SendCommand(kUndoRedoCmdGoTo, &index, kUndoFailedEntry);
    }
    case kMsgClear:
        if (manager == nullptr)
            return SendCommand(kUndoRedoCmdClearHistory, nullptr, kUndoFailedEntry);
        return manager->CanUndo() || manager->CanRedo()
                   ? SendCommand(kUndoRedoCmdClearHistory, nullptr, kUndoFailedEntry)
                   : kStatusNoErr;
    default:
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

// Keyboard selection and opening come through here too. A double click leaves mSelectedIndex alone
// and sends nothing when its row is already the current state.
OSStatus CXUndoRedoManagerGUI::ClickCell(const STableCell& inCell, const TableClick& inClick)
{
    const std::uint32_t index = inCell.row - 1;
    if (inClick.clickCount >= 2) {
        CUndoRedoManager* manager = GetUndoManager();
        if (manager != nullptr && index == manager->GetCurrentActionIndex())
            return kStatusNoErr;
        std::uint32_t target = index;
        return SendCommand(kUndoRedoCmdGoTo, &target, kUndoFailedEntry);
    }
    if (index != mSelectedIndex) {
        mSelectedIndex = index;
        update();
    }
    return kStatusNoErr;
}

OSStatus CXUndoRedoManagerGUI::DrawCellBackground(QPainter* ioPainter, const STableCell& inCell, const QRect& inRect,
                                                  bool inSelected)
{
    if (ioPainter == nullptr)
        return kErrNilPointer;
    ioPainter->save();
    ioPainter->setRenderHint(QPainter::Antialiasing, false);
    // Selection wins over the stripes; row 1 is odd and takes the odd grey.
    const QColor fill = inSelected ? QColor::fromRgbF(kSelectedColor.red / 65535.0f, kSelectedColor.green / 65535.0f,
                                                      kSelectedColor.blue / 65535.0f)
                                   : Grey(inCell.row % 2 == 0 ? kEvenRowGrey : kOddRowGrey);
    ioPainter->fillRect(inRect, fill);
    // The dividing line lies on the top edge of a row, so the first row has none.
    if (inCell.row > 1) {
        ioPainter->setPen(Grey(kBorderColor.red));
        ioPainter->drawLine(inRect.left(), inRect.top(), inRect.right(), inRect.top());
    }
    ioPainter->restore();
    return kStatusNoErr;
}

void CXUndoRedoManagerGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    DrawCellBackground(&ioPainter, inCell, inFrameRect, inCell.row == mSelectedIndex + 1);
    UndoRowRecord record;
    std::uint32_t size = sizeof record;
    // With a null buffer this call only asks for the size. A row of another size is reported and
    // keeps just its background, as copying it into the record would not fit.
    GetCellData(inCell, nullptr, size);
    if (size != sizeof record) {
        DoErrorDebug("CXUndoRedoManagerGUI::DrawCell: a row of the wrong size", kStatusParamErr);
        return;
    }
    GetCellData(inCell, &record, size);
    CUndoRedoManager* manager = GetUndoManager();
    if (manager != nullptr && record.actionIndex == manager->GetCurrentActionIndex()) {
        // A load that failed in the constructor is tried again here; without the icon the text is
        // still drawn.
        if (mCurrentStateIcon.isNull())
            CXImage::LoadCachedPixmap(kCurrentStateIcon, 1, mCurrentStateIcon);
        if (!mCurrentStateIcon.isNull()) {
            // The 8 by 8 box is centred in the 16-point row, with 4 above and below. An icon of 10
            // by 10 is shifted by (8 - 10) / 2 = -1 and so stays centred.
            const QRect box(inFrameRect.left() + 6, inFrameRect.top() + 4, 8, 8);
            const QPixmap& icon = mCurrentStateIcon;
            ioPainter.drawPixmap(box.topLeft() + QPoint((box.width() - icon.width()) / 2,
                                                        (box.height() - icon.height()) / 2),
                                 icon);
        }
    }
    ioPainter.save();
    ioPainter.setFont(ThemeFonts::FontForThemeID(kMiniSystemFont));
    const float ink = 1792.0f / 65535.0f;
    ioPainter.setPen(QColor::fromRgbF(ink, ink, ink));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    auto draw = [&](int inLeft, int inWidth, const std::string& inText) {
        const QRect box(inFrameRect.left() + inLeft, inFrameRect.top(), inWidth, inFrameRect.height());
        const QString text =
            ioPainter.fontMetrics().elidedText(QString::fromStdString(inText), Qt::ElideRight, inWidth);
        ioPainter.drawText(box, flags, text);
    };
    // The three columns meet and fill the cell: 20 + 25 = 45, 45 + 167 = 212 and 212 + 52 = 264,
    // which is kCellWidth. Changing one width means moving the columns after it.
    draw(20, 25, std::to_string(record.actionIndex));
    draw(45, 167, CXString(record.undoText).GetUTF8());
    draw(212, 52, TimeText(record.dateTime));
    ioPainter.restore();
}

// A clear can leave the selected index beyond the last row; 0 then says that no row is selected.
std::uint32_t CXUndoRedoManagerGUI::GetKeyRow() const
{
    return mSelectedIndex + 1 <= mRows ? mSelectedIndex + 1 : 0;
}

// The default TableClick has to carry a click count below 2, or moving by key would change the
// history.
void CXUndoRedoManagerGUI::SelectKeyRow(std::uint32_t inRow)
{
    ClickCell({inRow, 1}, TableClick{});
}

// The count of 2 takes the double-click branch of ClickCell.
void CXUndoRedoManagerGUI::OpenKeyRow(std::uint32_t inRow)
{
    ClickCell({inRow, 1}, TableClick{{}, 2, 0});
}
