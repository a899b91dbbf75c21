/*
 * Shows the open documents as a two-level table: a type row for each kind of document and, under
 * it, the rows of its documents. Manager messages and a periodic poll both lead to AddDocumentRow
 * and RemoveDocumentRow, and FollowOpenDocuments matches the table to the application's list of
 * open documents. A cell stores a bare document pointer, checked against that list before it is
 * used. The selection is kept in the rows too, and clicks, keys, drags and controller messages act
 * on it. Stored rows count as if all groups were open, while clicks and drawing bring exposed row
 * numbers that are converted first.
 */
#include "CXAudioGeneratorMgrGUI.h"

#include <algorithm>
#include <exception>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "CAppError.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioGeneratorManager.h"
#include "CDocumentDragTask.h"
#include "CTimePoller.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CXDragMimeData.h"
#include "CXTableArrayStorage.h"
#include "CXTableMultiGeometry.h"
#include "CXWaveformGUI.h"
#include "KeyModifiers.h"
#include "NavDLGModalOnlySetter.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"
#include "Ticks.h"

namespace {

constexpr std::uint16_t kMiniSystemFont = 109;
constexpr OSStatus kStatusDropNotTaken = -1857;
// Tells DoRemoveSelectedDocuments that no selected row is left; it turns this into kStatusNoErr,
// so the user sees no failure.
constexpr OSStatus kStatusNothingLeft = 2399;
constexpr OSType kSelectionFlavor = TypeCode("SSeD");
constexpr OSType kRegionFlavor = TypeCode("RgeD");
constexpr const char* kAlertTable = "AudioGeneratorManager";

// Compares addresses without touching the document, so a pointer to a deleted document may be
// passed in. Null answers false.
bool IsOpen(const CAudioGeneratorDoc* inDocument)
{
    const auto& open = CAudioGeneratorDoc::GetAudioGeneratorDocList();
    return inDocument != nullptr && std::find(open.begin(), open.end(), inDocument) != open.end();
}

// Reads the document itself, so a pointer taken from a row has to pass IsOpen first.
bool IsListed(const CAudioGeneratorDoc* inDocument)
{
    // The master-output recorder is the application's own: it has no row.
    return inDocument != nullptr && !inDocument->IsClosed() &&
           inDocument->GetType() != kDocTypeMasterOutRecorder;
}

} // namespace

CXAudioGeneratorMgrGUI::CXAudioGeneratorMgrGUI(QWidget* inParent) : CXHierarchyTable(inParent)
{
    setAcceptDrops(true);
    // The storage is made for cells of sizeof(Row), the same size GetRow insists on when it reads
    // a cell back. The columns are inserted before the loop sets their widths.
    SetTableGeometry(new CXTableMultiGeometry(this, 20, kRowHeight));
    SetTableStorage(new CXTableArrayStorage(this, sizeof(Row)));
    InsertCols(2, 0, nullptr, 0, false);
    // Columns count from 1 but the width array from 0, hence col - 1.
    for (std::uint32_t col = 1; col <= 2; ++col)
        SetColWidth(kColumnWidths[col - 1], col, col);
    SetBackColor(&kBackColor);
    SetScrollUnits(1, 1);
    // Tab reaches the list; the arrows move through its documents.
    setFocusPolicy(Qt::TabFocus);
    mHoldTimer.setSingleShot(true);
    // Converts ticks of 1/60 second to milliseconds: 30 ticks would give 30 * 1000 / 60 = 500 ms.
    mHoldTimer.setInterval(static_cast<int>(kDragHoldTicks * 1000 / 60));
    // Fires when the button has been held for the whole interval. A cancelled drag is the user's
    // choice and is not reported as an error.
    QObject::connect(&mHoldTimer, &QTimer::timeout, this, [this] {
        if (const OSStatus status = StartDrag(); status != kStatusNoErr && status != kStatusUserCanceled)
            CAppError::DoErrorDebug("CXAudioGeneratorMgrGUI: the drag of documents failed", status);
    });
}

CXAudioGeneratorMgrGUI::~CXAudioGeneratorMgrGUI()
{
    // A view destroyed while a manager is still attached would otherwise stay registered, and the
    // next poll would call a dead object.
    CTimePoller::RemoveReceiverToTimePoller(this);
}

CAudioGeneratorManager* CXAudioGeneratorMgrGUI::GetDocumentManager() const
{
    // Null when no manager is set and also when the manager is of another class, so callers test
    // the result before sending commands.
    return dynamic_cast<CAudioGeneratorManager*>(GetManager());
}

// ---- Rows ---------------------------------------------------------------------------------------------------------

std::uint32_t CXAudioGeneratorMgrGUI::GetRowCount() const
{
    // Counts the rows of collapsed groups too; mRows is the count to use for rows on display.
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    GetWideOpenTableSize(rows, cols);
    return rows;
}

bool CXAudioGeneratorMgrGUI::GetRow(std::uint32_t inRow, Row& outRow) const
{
    // The output is cleared first and again on a size mismatch, so after a false answer the caller
    // holds an empty Row, never a partly filled one. Rows count from 1, and 0 is refused.
    outRow = Row{};
    if (inRow == 0 || inRow > GetRowCount())
        return false;
    std::uint32_t size = sizeof(Row);
    GetCellData({inRow, 1}, &outRow, size);
    if (size != sizeof(Row)) {
        outRow = Row{};
        return false;
    }
    return true;
}

void CXAudioGeneratorMgrGUI::SetRow(std::uint32_t inRow, const Row& inData)
{
    // The whole Row lives in column 1; column 2 has no data of its own and is drawn from
    // GetRowText.
    SetCellData({inRow, 1}, &inData, sizeof(Row));
}

bool CXAudioGeneratorMgrGUI::IsTypeRow(std::uint32_t inRow) const
{
    // A row outside the table answers false, as a document row does. A false answer alone
    // therefore doesn't prove that a document is there; RowDocument and GetRow settle that.
    return inRow >= 1 && inRow <= GetRowCount() && GetNestingLevel(inRow) == 0;
}

// Returns the stored pointer unchecked. It may belong to a deleted document, so compare it or pass
// it to IsOpen, but don't call through it; GetDocumentAt is the checked form.
CAudioGeneratorDoc* CXAudioGeneratorMgrGUI::RowDocument(std::uint32_t inRow) const
{
    Row row;
    return IsTypeRow(inRow) || !GetRow(inRow, row) ? nullptr : row.document;
}

CAudioGeneratorDoc* CXAudioGeneratorMgrGUI::GetDocumentAt(std::uint32_t inRow) const
{
    // A document deleted since the last tick still has its row until then.
    CAudioGeneratorDoc* document = RowDocument(inRow);
    return IsOpen(document) ? document : nullptr;
}

std::uint32_t CXAudioGeneratorMgrGUI::GetItemsCount() const
{
    std::uint32_t count = 0;
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        if (!IsTypeRow(row))
            ++count;
    return count;
}

// Matches on the address alone, which lets RemoveDocumentRow find the row of a document that no
// longer exists. 0 means no row, as rows start at 1.
std::uint32_t CXAudioGeneratorMgrGUI::FindDocumentRow(const CAudioGeneratorDoc* inDocument) const
{
    if (inDocument == nullptr)
        return 0;
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        if (!IsTypeRow(row) && RowDocument(row) == inDocument)
            return row;
    return 0;
}

std::string CXAudioGeneratorMgrGUI::GetRowText(std::uint32_t inRow) const
{
    // Painted and compared on every tick, also while a modal question about
    // a document still being made is up: a document that cannot tell its
    // name shows none, and nothing is thrown out of a paint.
    try {
        if (IsTypeRow(inRow)) {
            // A type row stores no name: it borrows the type name of the document right below it.
            // This is one reason why a group without documents must not stay in the table.
            CAudioGeneratorDoc* first = GetDocumentAt(inRow + 1);
            return first != nullptr ? first->GetTypeDescriptor().GetUTF8() : std::string();
        }
        CAudioGeneratorDoc* document = GetDocumentAt(inRow);
        if (document == nullptr)
            return {};
        return (document->IsModified() ? "* " : "") + document->GetDescriptor().GetUTF8();
    } catch (const std::exception&) {
        return {};
    }
}

// Adds the document under the type row it belongs to, making that type row if needed. A second
// call for the same document changes nothing, so a manager message and the poll may both report
// it.
OSStatus CXAudioGeneratorMgrGUI::AddDocumentRow(CAudioGeneratorDoc* inDocument)
{
    if (inDocument == nullptr)
        return kErrNilPointer;
    if (FindDocumentRow(inDocument) != 0)
        return kStatusNoErr;
    // Inserting rows shifts the numbers below them, so the anchor is remembered as a document and
    // looked up again at the end.
    const CAudioGeneratorDoc* anchor = RowDocument(mAnchorRow);
    std::uint32_t typeRow = 0;
    for (std::uint32_t row = 1; row <= GetRowCount() && typeRow == 0; ++row) {
        if (!IsTypeRow(row))
            continue;
        // The first document stands for its whole group. If it is gone from the open list the
        // group can't be compared and the add fails; FollowOpenDocuments removes such rows before
        // it adds, so the document gets its row there.
        CAudioGeneratorDoc* first = GetDocumentAt(row + 1);
        if (first == nullptr)
            return kErrNilPointer;
        // The PlayList and the batch processor share a type code: a group
        // also has one type name.
        if (IsOpen(first) && first->GetType() == inDocument->GetType() &&
            first->GetTypeDescriptor().GetUTF8() == inDocument->GetTypeDescriptor().GetUTF8())
            typeRow = row;
    }
    if (typeRow == 0) {
        // A new type row goes after the last group.
        std::uint32_t lastType = 0;
        for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
            if (IsTypeRow(row))
                lastType = row;
        // The type row holds an empty Row. InsertSiblingRows gives back the new row's number,
        // which then serves as parent for the document row.
        const Row typeData;
        typeRow = InsertSiblingRows(1, lastType, &typeData, sizeof(Row), true, false);
    }
    const Row data{inDocument, 0};
    AddLastChildRow(typeRow, &data, sizeof(Row), false, false);
    // A new document is made visible even when the user had collapsed its group.
    ExpandRow(typeRow);
    KeepAnchorOn(anchor);
    update();
    return kStatusNoErr;
}

// Uses the document only as an address to search for, so it also works after the document was
// deleted. A document without a row counts as already removed.
OSStatus CXAudioGeneratorMgrGUI::RemoveDocumentRow(const CAudioGeneratorDoc* inDocument)
{
    if (inDocument == nullptr)
        return kErrNilPointer;
    const std::uint32_t row = FindDocumentRow(inDocument);
    if (row == 0)
        return kStatusNoErr;
    const CAudioGeneratorDoc* anchor = RowDocument(mAnchorRow);
    // The parent must be read while the child row still exists. It stands above the child, so its
    // number stays valid after the removal.
    const std::uint32_t typeRow = GetParentIndex(row);
    RemoveRows(1, row, false);
    // The last document takes its type row with it: with rows type, document, removing row 2
    // leaves row 1 without descendants, and the table becomes empty.
    if (typeRow != 0 && CountAllDescendents(typeRow) == 0)
        RemoveRows(1, typeRow, false);
    KeepAnchorOn(anchor);
    update();
    return kStatusNoErr;
}

// Puts the anchor back on its document after rows have moved: if the anchor was row 3 and row 2
// was removed, it becomes 2. When the document is null or its row is gone, the anchor falls back
// to row 1.
void CXAudioGeneratorMgrGUI::KeepAnchorOn(const CAudioGeneratorDoc* inDocument)
{
    const std::uint32_t row = FindDocumentRow(inDocument);
    mAnchorRow = row != 0 ? row : 1;
}

void CXAudioGeneratorMgrGUI::RemoveAllRows(bool inRefresh)
{
    CXHierarchyTable::RemoveAllRows(inRefresh);
    mAnchorRow = 1;
    // With an empty signature, the next FollowOpenDocuments sees any new rows as a change and
    // repaints.
    mSignature.clear();
}

// Joins the texts of all rows, one per line, so a rename or a changed modified mark shows up as a
// different string. A type T with one modified document a gives "T", then "* a".
std::string CXAudioGeneratorMgrGUI::RowsSignature() const
{
    std::string signature;
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        signature += GetRowText(row) + '\n';
    return signature;
}

// Brings the table in line with the open documents in three steps: drop stale rows, add missing
// ones, then repaint if a text changed. It runs on each poll, so an unchanged table must cost no
// repaint.
void CXAudioGeneratorMgrGUI::FollowOpenDocuments()
{
    if (GetManager() == nullptr)
        return;
    // Goes from the bottom up so that a removal doesn't shift rows still to be visited.
    for (std::uint32_t row = GetRowCount(); row >= 1; --row) {
        CAudioGeneratorDoc* document = RowDocument(row);
        if (IsTypeRow(row) || document == nullptr)
            continue;
        // IsOpen has to come first: IsListed calls into the document, which may be deleted.
        if (!IsOpen(document) || !IsListed(document))
            RemoveDocumentRow(document);
        // One removal can take two rows, the document and its type row. With 4 rows and row 4
        // removed along with row 3, the count is 2, row becomes 3, and the loop goes on at 2.
        row = std::min(row, GetRowCount() + 1);
    }
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (IsListed(document) && FindDocumentRow(document) == 0)
            AddDocumentRow(document);
    std::string signature = RowsSignature();
    if (signature != mSignature) {
        mSignature = std::move(signature);
        update();
    }
}

// ---- Selection ----------------------------------------------------------------------------------------------------

void CXAudioGeneratorMgrGUI::SetSelected(std::uint32_t inRow, int inHow)
{
    // Type rows and rows outside the table are passed over here, so the callers can run over whole
    // ranges without testing each row.
    Row row;
    if (!GetRow(inRow, row) || IsTypeRow(inRow))
        return;
    // 0 unselects, 1 selects and 2 toggles. An unchanged state returns below without writing the
    // row or repainting.
    const std::uint8_t selected = inHow == 2 ? (row.selected != 0 ? 0 : 1) : static_cast<std::uint8_t>(inHow);
    if (selected == row.selected)
        return;
    row.selected = selected;
    SetRow(inRow, row);
    update();
}

bool CXAudioGeneratorMgrGUI::IsCellSelected(std::uint32_t inRow) const
{
    Row row;
    return GetRow(inRow, row) && !IsTypeRow(inRow) && row.selected != 0;
}

bool CXAudioGeneratorMgrGUI::IsThereASelectedCell(std::uint32_t* outRow) const
{
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row) {
        if (IsCellSelected(row)) {
            if (outRow != nullptr)
                *outRow = row;
            return true;
        }
    }
    return false;
}

void CXAudioGeneratorMgrGUI::SelectCell(std::uint32_t inRow)
{
    SetSelected(inRow, 1);
}

void CXAudioGeneratorMgrGUI::UnselectCell(std::uint32_t inRow)
{
    SetSelected(inRow, 0);
}

void CXAudioGeneratorMgrGUI::ToggleSelection(std::uint32_t inRow)
{
    SetSelected(inRow, 2);
}

void CXAudioGeneratorMgrGUI::SelectAllCells()
{
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        SetSelected(row, 1);
}

void CXAudioGeneratorMgrGUI::UnselectAllCells()
{
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        SetSelected(row, 0);
}

// ---- Clicks -------------------------------------------------------------------------------------------------------

QRect CXAudioGeneratorMgrGUI::CalcCellFlagRect(const STableCell& inCell) const
{
    // The flag that opens and closes a group sits in column 1; other columns get an empty
    // rectangle, which no click can hit.
    if (inCell.col != 1)
        return QRect(0, 0, 0, 0);
    QRect cell;
    GetLocalCellRect(inCell, cell);
    return QRect(cell.left() + 2, cell.top() + 2, 16, 12);
}

OSStatus CXAudioGeneratorMgrGUI::ClickCell(const STableCell& inCell, const TableClick& inClick)
{
    // The click carries an exposed row number, while the selection and document methods take
    // wide-open ones; with a collapsed group above, the two differ.
    const std::uint32_t row = GetWideOpenIndex(inCell.row);
    if (row == 0 || IsTypeRow(row))
        return kStatusNoErr;
    // The press selects nothing yet. It notes the row and modifiers and starts the timer:
    // mouseReleaseEvent then makes it a click, or the timer makes it a drag.
    if (inClick.clickCount == 1) {
        // Released before the hold time: a click; held: a drag.
        mPressedRow = row;
        mPressedModifiers = inClick.modifiers;
        mHoldTimer.start();
        return kStatusNoErr;
    }
    if (inClick.clickCount == 2) {
        // Without stopping the timer, a slow second click could also start a drag.
        mHoldTimer.stop();
        mPressedRow = 0;
        return DoDoubleClick(row);
    }
    return kStatusNoErr;
}

void CXAudioGeneratorMgrGUI::mouseReleaseEvent(QMouseEvent* inEvent)
{
    // An inactive timer means that the hold already became a drag or a double click took over, so
    // this release is no click. The modifiers are those of the press, not of the release.
    if (mHoldTimer.isActive() && mPressedRow != 0) {
        mHoldTimer.stop();
        const std::uint32_t row = mPressedRow;
        mPressedRow = 0;
        DoOneClick(row, mPressedModifiers);
    }
    CXHierarchyTable::mouseReleaseEvent(inEvent);
}

OSStatus CXAudioGeneratorMgrGUI::DoOneClick(std::uint32_t inRow, std::uint32_t inModifiers)
{
    if (GetDocumentAt(inRow) == nullptr)
        return kStatusNoErr;
    // Shift selects from the anchor to the clicked row in either direction: anchor 5 and a click
    // on 2 select rows 2 to 5. The anchor stays, so another Shift click starts from the same row;
    // Ctrl leaves it alone too.
    if ((inModifiers & kModifierShift) != 0) {
        UnselectAllCells();
        const std::uint32_t from = std::min(mAnchorRow, inRow);
        const std::uint32_t to = std::max(mAnchorRow, inRow);
        for (std::uint32_t row = from; row <= to; ++row)
            SelectCell(row);
    } else if ((inModifiers & kModifierCtrl) != 0) {
        ToggleSelection(inRow);
    } else {
        UnselectAllCells();
        mAnchorRow = inRow;
        SelectCell(inRow);
    }
    return kStatusNoErr;
}

// Returns an exposed row number, or 0 if no selected row is showing. The anchor wins when it is
// selected and exposed; otherwise the topmost selected row on display is taken.
std::uint32_t CXAudioGeneratorMgrGUI::GetKeyRow() const
{
    if (IsCellSelected(mAnchorRow))
        if (const std::uint32_t row = GetExposedIndex(mAnchorRow); row != 0)
            return row;
    for (std::uint32_t row = 1; row <= mRows; ++row)
        if (IsCellSelected(GetWideOpenIndex(row)))
            return row;
    return 0;
}

void CXAudioGeneratorMgrGUI::SelectKeyRow(std::uint32_t inRow)
{
    // A type row is passed over, on in the direction the arrow goes.
    const std::uint32_t at = GetKeyRow();
    // With no key row yet, the direction can't come from a comparison: starting on the first key
    // row means going down, any other start means going up.
    const bool down = at != 0 ? inRow > at : inRow == GetFirstKeyRow();
    // With type, document, type, document on display and the key row at 2, an arrow down asks for
    // 3, skips that type row and selects 4. Going up from 1 gives 0, which ends the loop, so the
    // selection stays as it was.
    for (std::uint32_t row = inRow; row >= 1 && row <= mRows; row = down ? row + 1 : row - 1) {
        if (const std::uint32_t wide = GetWideOpenIndex(row); GetDocumentAt(wide) != nullptr) {
            DoOneClick(wide, 0);
            return;
        }
    }
}

void CXAudioGeneratorMgrGUI::OpenKeyRow(std::uint32_t inRow)
{
    // Key rows are exposed numbers and need the same conversion as clicks.
    DoDoubleClick(GetWideOpenIndex(inRow));
}

OSStatus CXAudioGeneratorMgrGUI::DoDoubleClick(std::uint32_t inRow)
{
    CAudioGeneratorDoc* document = GetDocumentAt(inRow);
    if (document == nullptr)
        return kStatusNoErr;
    // A row that is already selected keeps the whole selection, so opening one of several selected
    // documents doesn't lose the others.
    if (!IsCellSelected(inRow)) {
        UnselectAllCells();
        mAnchorRow = inRow;
        SelectCell(inRow);
    }
    document->MakeCurrent();
    return kStatusNoErr;
}

// Fills the array with one document when inRow is given, or with the selected ones when it is 0.
// An unusable inRow is an error, but an empty selection gives an empty array and kStatusNoErr.
OSStatus CXAudioGeneratorMgrGUI::PrepareSelectedDocArray(CAudioGeneratorDocArray* outDocuments,
                                                         std::uint32_t inRow) const
{
    if (outDocuments == nullptr)
        return kStatusBadArgument;
    outDocuments->Clear();
    const auto append = [outDocuments](CAudioGeneratorDoc* inDocument) {
        FSRef file;
        // Documents other than file editors, and editors that can't name their file, go in with an
        // empty file reference; the reset also discards anything a failed call may have written.
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(inDocument);
            editor == nullptr || editor->GetFileSpecifier(&file) != kStatusNoErr)
            file = FSRef{};
        outDocuments->Append(inDocument->GetType(), file, inDocument);
    };
    if (inRow != 0) {
        CAudioGeneratorDoc* document = GetDocumentAt(inRow);
        if (document == nullptr)
            return kErrNilPointer;
        append(document);
        return kStatusNoErr;
    }
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        if (IsCellSelected(row))
            if (CAudioGeneratorDoc* document = GetDocumentAt(row); document != nullptr)
                append(document);
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorMgrGUI::StartDrag()
{
    const std::uint32_t row = mPressedRow;
    // The press is used up before the drag starts, so it can't be handled a second time.
    mPressedRow = 0;
    if (row == 0 || GetDocumentAt(row) == nullptr)
        return kStatusNoErr;
    CAudioGeneratorDocArray documents;
    // Holding a selected row drags the whole selection; holding an unselected one drags that row
    // alone and leaves the selection as it is.
    if (const OSStatus status = PrepareSelectedDocArray(&documents, IsCellSelected(row) ? 0 : row);
        status != kStatusNoErr)
        return status;
    // The file of the first editor document among them goes with the drag.
    CAudioFileEditorDoc* editor = nullptr;
    for (const CAudioGeneratorDocArray::Item& item : documents.GetItemsArray())
        if (editor == nullptr)
            editor = dynamic_cast<CAudioFileEditorDoc*>(item.document);
    QRect cell;
    GetLocalCellRect({GetExposedIndex(row), 2}, cell);
    // The outline starts 16 pixels in, where DrawCell starts the text of a document row.
    const QRect outline(cell.left() + 16, cell.top(), 140, cell.height());
    // The task gets a pointer to the local array, so the array is declared before it and outlives
    // it. The function asks the editor for its path when called, and answers an empty string if
    // there is none.
    CDocumentDragTask drag(this, outline, &documents, editor != nullptr, [editor]() -> std::string {
        FSRef file;
        return editor != nullptr && editor->GetFileSpecifier(&file) == kStatusNoErr ? file.path : std::string();
    });
    return drag.DoDrag();
}

// ---- Closing, showing and hiding ----------------------------------------------------------------------------------

OSStatus CXAudioGeneratorMgrGUI::CloseDocument(CAudioGeneratorDoc* inDocument, std::uint8_t inFlag)
{
    CAudioGeneratorManager* manager = GetDocumentManager();
    if (manager == nullptr || inDocument == nullptr)
        return kErrNilPointer;
    CloseDocumentParams params;
    params.flag1 = 1;
    params.flag2 = inFlag;
    params.document = inDocument;
    // The manager does the closing, and the document may refuse. The row is therefore removed on
    // the evidence of IsClosed, not of the returned status.
    const OSStatus status = manager->DoCommand(kMgrCmdCloseDocument, &params);
    // A closed document's row goes at once (it is deleted later).
    if (inDocument->IsClosed())
        RemoveDocumentRow(inDocument);
    return status;
}

// Takes one document per call, because closing it can shift or remove other rows; the next call
// searches again from the top.
OSStatus CXAudioGeneratorMgrGUI::DoRemoveFirstSelectedDocument(std::uint8_t inFlag)
{
    if (GetManager() == nullptr)
        return kErrNilPointer;
    std::uint32_t row = 0;
    if (!IsThereASelectedCell(&row))
        return kStatusNothingLeft;
    CAudioGeneratorDoc* document = GetDocumentAt(row);
    if (document == nullptr)
        return kErrNilPointer;
    // A document that stays open is not picked again.
    UnselectCell(row);
    return CloseDocument(document, inFlag);
}

OSStatus CXAudioGeneratorMgrGUI::DoRemoveSelectedDocuments(std::uint8_t inFlag)
{
    // Each save question is answered before the next document is taken: a
    // sheet would leave it waiting and end the walk there.
    NavDLGModalOnlySetter modalOnly;
    OSStatus status = kStatusNoErr;
    // Each pass unselects a row before closing its document, so the loop comes to an end even if
    // documents stay open. A cancel or another error stops it, and the rows not reached keep their
    // selection.
    do
        status = DoRemoveFirstSelectedDocument(inFlag);
    while (status == kStatusNoErr);
    return status == kStatusNothingLeft ? kStatusNoErr : status;
}

OSStatus CXAudioGeneratorMgrGUI::DoRemoveAllDocuments()
{
    if (GetManager() == nullptr)
        return kErrNilPointer;
    NavDLGModalOnlySetter modalOnly;
    // The documents are collected first, since row numbers change as soon as one closes.
    std::vector<CAudioGeneratorDoc*> documents;
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row)
        if (CAudioGeneratorDoc* document = GetDocumentAt(row); document != nullptr)
            documents.push_back(document);
    for (CAudioGeneratorDoc* document : documents) {
        // Closing one document may close others: only those still open are asked.
        if (!IsOpen(document) || document->IsClosed())
            continue;
        // Only a cancel ends the walk; a document that fails to close for another reason doesn't
        // keep the rest from being asked.
        if (const OSStatus status = CloseDocument(document, 0); status == kStatusUserCanceled)
            return status;
    }
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorMgrGUI::DoShowHideSelectedDocuments(bool inShow)
{
    if (GetManager() == nullptr)
        return kErrNilPointer;
    OSStatus status = kStatusNoErr;
    for (std::uint32_t row = 1; row <= GetRowCount(); ++row) {
        CAudioGeneratorDoc* document = IsCellSelected(row) ? GetDocumentAt(row) : nullptr;
        if (document == nullptr)
            continue;
        // Type rows can't be selected, so a group is shown or hidden through its selected
        // documents.
        if (inShow)
            document->Show();
        else
            document->Hide();
    }
    return status;
}

// ---- Drops --------------------------------------------------------------------------------------------------------

bool CXAudioGeneratorMgrGUI::ItemIsAcceptable(const QMimeData* inData) const
{
    if (inData == nullptr)
        return false;
    if (inData->hasFormat(CXDragMimeData::MimeTypeFor(kSelectionFlavor)) ||
        inData->hasFormat(CXDragMimeData::MimeTypeFor(kRegionFlavor)))
        return true;
    for (const std::string& path : CXDragMimeData::LocalFiles(inData)) {
        const FSRef file{path};
        if (CAudioFileFactory::IsAudioFileFormatSupported(&file) ||
            CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file))
            return true;
    }
    return false;
}

OSStatus CXAudioGeneratorMgrGUI::ReceiveDrop(const QMimeData* inData)
{
    CAudioGeneratorManager* manager = GetDocumentManager();
    if (manager == nullptr)
        return kStatusDropNotTaken;
    for (const std::string& path : CXDragMimeData::LocalFiles(inData)) {
        const FSRef file{path};
        if (CAudioFileFactory::IsAudioFileFormatSupported(&file)) {
            // The command reports back through params: document is looked at even after a failed
            // status, and AddDocumentRow ignores one that the manager's message has already
            // listed.
            OpenAudioFileParams params;
            params.file = &file;
            if (manager->DoCommand(kAGMgrCmdOpenAudioFileEditor, &params) == kStatusNoErr)
                manager->TellUserOpened(path);
            if (params.document != nullptr)
                AddDocumentRow(params.document);
        } else if (CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file)) {
            // Answer 1 is the first button, OK. Any other answer skips this file and the loop goes
            // on with the next.
            const std::int16_t answer =
                DoWarningConfirmByID("AudioFileFactory",
                                     "This audio file needs to be converted to a standard audio file to work with "
                                     "it. Do you wish to proceed?",
                                     0, nullptr, "OK", "Cancel", nullptr);
            if (answer == 1) {
                // The command takes a pointer it could write through, so it gets a copy and the
                // const reference stays untouched.
                FSRef import = file;
                CXApplication::ProcessCommandByApp(kAppCmdImportFile, &import);
            }
        }
    }
    FollowOpenDocuments();
    return kStatusDropNotTaken;
}

void CXAudioGeneratorMgrGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    if (ItemIsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXAudioGeneratorMgrGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    if (ItemIsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXAudioGeneratorMgrGUI::dropEvent(QDropEvent* inEvent)
{
    ReceiveDrop(inEvent->mimeData());
    // Reports a copy whatever was proposed, so the source of the drag has no reason to remove its
    // files as after a move.
    inEvent->setDropAction(Qt::CopyAction);
    inEvent->accept();
}

// ---- Drawing ------------------------------------------------------------------------------------------------------

void CXAudioGeneratorMgrGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    const std::uint32_t row = GetWideOpenIndex(inCell.row);
    if (row == 0)
        return;
    const bool typeRow = IsTypeRow(row);
    ioPainter.save();
    // The order matters: a type row keeps its own colour, and selection wins over the stripes.
    // Stripes follow the exposed row, so they still alternate when a group is collapsed.
    const RGBColor& back = typeRow                ? kTypeRowColor
                           : IsCellSelected(row)  ? kSelectedColor
                           : inCell.row % 2 == 0  ? kEvenRowColor
                                                  : kOddRowColor;
    ioPainter.fillRect(inFrameRect, CXWaveformGUI::ToQColor(back));
    // The line separates a document row from the one above; the first row on display has none
    // above it.
    if (!typeRow && inCell.row > 1) {
        ioPainter.setPen(CXWaveformGUI::ToQColor(kLineColor));
        ioPainter.drawLine(inFrameRect.topLeft(), inFrameRect.topRight());
    }
    if (inCell.col == 1 && typeRow) {
        DrawDropFlag(ioPainter, inCell, row);
    } else if (inCell.col == 2) {
        const QFont font = ThemeFonts::FontForThemeID(kMiniSystemFont);
        ioPainter.setFont(font);
        ioPainter.setPen(CXWaveformGUI::ToQColor(kTextColor));
        // Document names are indented by 16 pixels under their type name. The shortening uses the
        // width that remains, and cuts in the middle so that the start and the end of a name stay
        // readable.
        const QRect textRect = typeRow ? inFrameRect : inFrameRect.adjusted(16, 0, 0, 0);
        ioPainter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetrics(font).elidedText(QString::fromStdString(GetRowText(row)), Qt::ElideMiddle,
                                                         textRect.width()));
    }
    ioPainter.restore();
}

// ---- Messages -----------------------------------------------------------------------------------------------------

OSStatus CXAudioGeneratorMgrGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    // May be null. Cases that need the manager then do nothing and return kStatusNoErr.
    CAudioGeneratorManager* manager = GetDocumentManager();
    switch (inMessage) {
    case kMsgOpenFiles: {
        std::int32_t zero = 0;
        return CXApplication::ProcessCommandByApp(kAppCmdOpenAudioFiles, &zero);
    }
    case kMsgCloseDocuments:
        return manager != nullptr ? manager->DoCommand(kMgrCmdCloseWindows, nullptr) : kStatusNoErr;
    case kMsgFileInfo:
        if (CAudioGeneratorDoc* current = CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(); current != nullptr)
            current->ObeyCommand(kCmdFileInfo, nullptr);
        return kStatusNoErr;
    case kMsgRemoveSelected:
        if (manager == nullptr)
            return kStatusNoErr;
        // Checked before the question, so the user isn't asked to confirm the removal of nothing.
        // The same holds for the empty table below.
        if (!IsThereASelectedCell(nullptr))
            return DoErrorByID(kAlertTable, "There are not selected items to remove. Please select first the items "
                                            "you wish to remove from the list.",
                               0);
        // Each document is closed as its Close command does: one with unsaved
        // changes asks whether to save them first.
        if (DoWarningConfirmByID(kAlertTable, "Do you really want to remove the selected item(s)?", 0, nullptr, "OK",
                                 "Cancel", nullptr) == 1)
            return DoRemoveSelectedDocuments(0);
        return kStatusNoErr;
    case kMsgRemoveAll:
        if (manager == nullptr)
            return kStatusNoErr;
        if (GetItemsCount() == 0)
            return DoErrorByID(kAlertTable, "Sorry, the table is empty.", 0);
        if (DoWarningConfirmByID(kAlertTable, "Do you really want to remove all the items?", 0, nullptr, "OK",
                                 "Cancel", nullptr) == 1)
            return DoRemoveAllDocuments();
        return kStatusNoErr;
    case kMsgShowSelected:
        return DoShowHideSelectedDocuments(true);
    case kMsgHideSelected:
        return DoShowHideSelectedDocuments(false);
    // Goes to the application and not through the rows, so it doesn't depend on the selection.
    case kMsgHideAll:
        return CXApplication::ProcessCommandByApp(kAppCmdHideAllDocuments, nullptr);
    default:
        return CManagerGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

// The type behind inParam depends on the message: opening parameters, a pointer to a document
// pointer, or closing parameters. A new case must cast to what its sender passes.
void CXAudioGeneratorMgrGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kAGMgrCmdOpenAudioFileEditor:
        if (inParam != nullptr)
            AddDocumentRow(static_cast<const OpenAudioFileParams*>(inParam)->document);
        break;
    case kAGMgrCmdOpenLiveInput:
    case kAGMgrCmdOpenInputRecorder:
        if (inParam != nullptr)
            AddDocumentRow(*static_cast<CAudioGeneratorDoc* const*>(inParam));
        break;
    case kMgrMsgDocumentClosing:
    case kMgrCmdCloseDocument:
        // A document that refused to close keeps its row.
        if (inParam != nullptr) {
            const CAudioGeneratorDoc* document = static_cast<const CloseDocumentParams*>(inParam)->document;
            // IsOpen stands first because the document may already be deleted, and IsClosed would
            // then read freed memory.
            if (!IsOpen(document) || document->IsClosed())
                RemoveDocumentRow(document);
        }
        break;
    default:
        // Every other change (opened by another command, renamed, marked)
        // is caught by following the list of open documents.
        FollowOpenDocuments();
        break;
    }
}

void CXAudioGeneratorMgrGUI::DoTimePoll(EventRecord*)
{
    FollowOpenDocuments();
}

OSStatus CXAudioGeneratorMgrGUI::SetupSetManager(CManager*)
{
    // Clears the rows belonging to the manager set so far; SetManagerSelf fills the table again
    // for the new one.
    if (GetManager() != nullptr && GetRowCount() > 0)
        RemoveAllRows(true);
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorMgrGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kStatusNoErr;
    CTimePoller::AddReceiverToTimePoller(this);
    // Fills the table at once, so the user doesn't look at an empty list until the first poll.
    FollowOpenDocuments();
    update();
    return kStatusNoErr;
}

OSStatus CXAudioGeneratorMgrGUI::DetachManagerSelf()
{
    // Polling ends before the rows go: a later tick with a manager still set would put them back.
    CTimePoller::RemoveReceiverToTimePoller(this);
    RemoveAllRows(false);
    return kStatusNoErr;
}
