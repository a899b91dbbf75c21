/*
 * Shows the batch list as a table and turns clicks and drops into changes to it. The model holds
 * the items and their selection: clicks go to it as commands, and its messages make Refresh read
 * every row again. Drags pass through IsAcceptable, DropLineAt and ReceiveDrop, which adds audio
 * samples by command and files through mFileHandler. Rows count from 0 and the model's items from
 * 1, so each crossing between them adds or takes away 1.
 */
#include "CXBatchProcessorGUI.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "BatchViewRules.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CDocumentDragTask.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "CXDragMimeData.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

constexpr OSType kRegionFlavor = TypeCode("RgeD");
constexpr OSType kSelectionFlavor = TypeCode("SSeD");
// The rate column holds a fractional rate whole ("22254.545").
constexpr int kWidths[CXBatchProcessorGUI::kColumns] = {15, 32, 180, 55, 80, 40, 65, 90, 90, 90, 400};
const char* const kHeaders[CXBatchProcessorGUI::kColumns] = {"",     "ID",     "Name", "Format", "Rate (Hz)", "Bits",
                                                             "Channels", "Length", "From", "To",  "File Path"};
// The result of a drop from which nothing could be added.
constexpr OSStatus kStatusDragNotAccepted = -1857;
// The application's command that converts a file to a standard audio file and
// opens it (FSRef*).
constexpr std::int32_t kAppCmdImportAudioFile = 12220;

// Paths are a file's own bytes (see CXDragMimeData::LocalFiles).
bool IsFile(const std::string& inPath)
{
    // With an error code the check does not throw: a missing or unreadable path simply counts as
    // no file.
    std::error_code error;
    return std::filesystem::is_regular_file(inPath, error);
}

// Judges a regular file by its name's extension alone, while IsImportablePath asks about the file
// itself. Callers test this one first, so a file that passes both is added without conversion.
bool IsAudioPath(const std::string& inPath)
{
    const CXString name(inPath);
    return IsFile(inPath) && CAudioFileFactory::IsAudioFileNameExtSupported(&name);
}

bool IsImportablePath(const std::string& inPath)
{
    const FSRef file{inPath};
    return IsFile(inPath) && CAudioFileFactory::IsAudioFileFormatSupportedByImport(&file);
}

} // namespace

CXBatchProcessorGUI::CXBatchProcessorGUI(QWidget* inParent) : QTableWidget(0, kColumns, inParent)
{
    QStringList headers;
    for (int c = 0; c < kColumns; ++c) {
        headers << kHeaders[c];
        setColumnWidth(c, kWidths[c]);
    }
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(BatchViewRules::kRowHeight);
    // DropLineAt counts the header as one row, so it must be as high as the rows.
    horizontalHeader()->setFixedHeight(BatchViewRules::kRowHeight);
    // Qt's own selection is off because the model keeps the selection and FillRow paints it.
    setSelectionMode(QAbstractItemView::NoSelection);
    // The arrow and delete keys belong to the document (through the window).
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setStyleSheet("QTableWidget { background: #a3a3a3; }");
    // A little smaller than the window's type, which a style sheet may give
    // in pixels (its point size is then -1).
    QFont small = font();
    // Only the size that is set can be scaled: 12 points become 10.2, while 13 pixels become 11.05
    // and round to 11.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.85);
    else if (small.pixelSize() > 0)
        small.setPixelSize(std::max(1, static_cast<int>(std::lround(small.pixelSize() * 0.85))));
    setFont(small);
}

// Detached here, while the table still exists, so that any Refresh this leads to works on a whole
// object.
CXBatchProcessorGUI::~CXBatchProcessorGUI() { SetManager(nullptr); }

// Null without a manager or with one of another class; callers other than FillRow check for it.
CBatchProcessor* CXBatchProcessorGUI::Model() const { return dynamic_cast<CBatchProcessor*>(GetManager()); }

OSStatus CXBatchProcessorGUI::SetManagerSelf()
{
    Refresh();
    return kStatusNoErr;
}

OSStatus CXBatchProcessorGUI::SetDisplayModeSelf()
{
    Refresh();
    return kStatusNoErr;
}

// Needs a model and an existing row; Refresh sees to both. Cells are made at the first fill,
// belong to the table from then on and are reused later.
void CXBatchProcessorGUI::FillRow(int inRow)
{
    CBatchProcessor* model = Model();
    const std::int32_t item = inRow + 1;
    std::string texts[kColumns];
    // The mark appears only while the processing state is 1, and only on the item being worked on.
    texts[0] = model->GetProcessingState() == 1 && model->GetItemUnderProcessingID() == item ? "\xE2\x96\xB6" : "";
    texts[1] = BatchViewRules::ItemNumberText(item);
    model->GetItemName(item, &texts[2]);
    model->GetItemFileFormat(item, &texts[3]);
    model->GetItemSampleRate(item, &texts[4]);
    model->GetItemBitsFormat(item, &texts[5]);
    model->GetItemChannelsFormat(item, &texts[6]);
    // The time texts depend on the item's rate and on the display mode, which is why a change of
    // mode refreshes the whole table.
    const float rate = model->GetItemSampleRate(item);
    const int mode = GetDisplayMode();
    texts[7] = BatchViewRules::TimeText(model->GetItemLength(item), rate, mode);
    texts[8] = BatchViewRules::TimeText(model->GetItemStart(item), rate, mode);
    texts[9] = BatchViewRules::TimeText(static_cast<std::uint32_t>(model->GetItemEnd(item)), rate, mode);
    model->GetItemPathName(item, &texts[10]);
    const bool selected = model->IsItemSelected(item);
    // Selection wins over the stripes; otherwise item 1 (row 0) gets the lighter grey and item 2
    // the darker.
    const QColor background = selected ? QColor(0x75, 0x75, 0x75) : (inRow % 2 == 0 ? QColor(0xBB, 0xBB, 0xBB)
                                                                                     : QColor(0xB2, 0xB2, 0xB2));
    for (int c = 0; c < kColumns; ++c) {
        QTableWidgetItem* cell = this->item(inRow, c);
        if (cell == nullptr) {
            cell = new QTableWidgetItem();
            setItem(inRow, c, cell);
        }
        cell->setText(QString::fromStdString(texts[c]));
        cell->setBackground(background);
        cell->setForeground(QColor(0x07, 0x07, 0x07));
    }
}

// Rebuilds the table from the model and keeps no list of its own. The row count comes first, since
// cells can only be set in rows that exist. Without a model the table becomes empty.
void CXBatchProcessorGUI::Refresh()
{
    CBatchProcessor* model = Model();
    const int rows = model != nullptr ? static_cast<int>(model->GetTracksCount()) : 0;
    setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        FillRow(r);
    viewport()->update();
}

void CXBatchProcessorGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case kBPMsgProcessingItem:
        // Refreshed before scrolling, so that the row and its cell exist. The parameter is an item
        // number: item 5 scrolls to row 4, and a number outside the table is ignored.
        Refresh();
        if (inParam != nullptr) {
            const int row = *static_cast<const std::int32_t*>(inParam) - 1;
            if (row >= 0 && row < rowCount())
                scrollToItem(item(row, 0));
        }
        break;
    case kBPCmdRemoveItem:
    case kBPCmdAddItem:
    case kBPCmdClearTable:
    case kBPCmdRemoveSelected:
    case kBPCmdSelectItem:
    case kBPCmdDeselectItem:
    case kBPCmdToggleItem:
    case kBPCmdSelectAll:
    case kBPCmdDeselectAll:
    case kBPMsgResynced:
    case kBPMsgStatusText:
    case kBPMsgProgress:
        Refresh();
        break;
    default:
        CManagerGUI::ListenFromManager(inMessage, inParam);
        break;
    }
}

void CXBatchProcessorGUI::mousePressEvent(QMouseEvent* inEvent)
{
    CBatchProcessor* model = Model();
    // A click below the last row gives -1 and leaves the selection as it is.
    const int row = rowAt(inEvent->position().toPoint().y());
    if (model == nullptr || row < 0) {
        inEvent->accept();
        return;
    }
    std::int32_t clicked = row + 1;
    const Qt::KeyboardModifiers modifiers = inEvent->modifiers();
    if ((modifiers & Qt::ShiftModifier) != 0) {
        // A shift-click replaces the selection but keeps the anchor, so a range can be drawn again
        // from the same item: after a plain click on 3, shift-clicks on 6 and then 2 pass 3 and 6,
        // then 3 and 2, to ShiftRange.
        model->DoCommand(kBPCmdDeselectAll, nullptr);
        for (std::int32_t n : BatchViewRules::ShiftRange(mAnchor, clicked))
            model->DoCommand(kBPCmdSelectItem, &n);
    } else if ((modifiers & Qt::ControlModifier) != 0) {
        // Toggling leaves the anchor alone too; only a plain click moves it.
        model->DoCommand(kBPCmdToggleItem, &clicked);
    } else {
        mAnchor = clicked;
        model->DoCommand(kBPCmdDeselectAll, nullptr);
        model->DoCommand(kBPCmdSelectItem, &clicked);
    }
    inEvent->accept();
}

// Converts a viewport point to a drop position. The scroll bar's value is taken as a count of
// rows, which holds for scrolling by item, not by pixel. Scrolled by 3 rows with the pointer half
// a row down, y is 0.5 + 1 + 3 = 4.5 row heights. The row count passed on includes the header as
// well.
std::int32_t CXBatchProcessorGUI::DropLineAt(const QPoint& inViewportPoint) const
{
    // The image's y: the header row, then the rows scrolled.
    const int y = inViewportPoint.y() + BatchViewRules::kRowHeight + verticalScrollBar()->value() *
                                                                          BatchViewRules::kRowHeight;
    return BatchViewRules::DropLine(y, rowCount() + 1);
}

// Tests the kinds of data in the order ReceiveDrop takes them. A document array decides alone,
// without a look at file paths. Among files one usable path is enough; ReceiveDrop passes over the
// others.
bool CXBatchProcessorGUI::IsAcceptable(const QMimeData* inData) const
{
    if (inData == nullptr)
        return false;
    if (CXDragMimeData::InProcess<CAudioSample>(inData, kRegionFlavor) != nullptr ||
        CXDragMimeData::InProcess<CAudioSample>(inData, kSelectionFlavor) != nullptr)
        return true;
    if (const auto* documents = CXDragMimeData::InProcess<CAudioGeneratorDocArray>(inData, CDocumentDragTask::kAddressFlavor);
        documents != nullptr)
        return documents->IsThereAudioGeneratorDocByType(CAudioGeneratorDocArray::kAudioFileEditorDoc);
    for (const std::string& path : CXDragMimeData::LocalFiles(inData))
        if (IsAudioPath(path) || IsImportablePath(path))
            return true;
    return false;
}

// Takes the first kind of data that matches and adds it at inPosition, where -1 means no
// particular place. With several files, the status returned is that of the last one handed to the
// file handler.
OSStatus CXBatchProcessorGUI::ReceiveDrop(const QMimeData* inData, std::int32_t inPosition)
{
    CBatchProcessor* model = Model();
    if (model == nullptr)
        return kStatusMissingObject;
    OSStatus status = kStatusDragNotAccepted;
    const auto addFrom = [&](CAudioSample* inSample, CAudioSelection* inSelection) {
        BatchNewItem request;
        request.position = inPosition;
        request.owner = inSample;
        request.selection = inSelection;
        status = model->DoCommand(kBPCmdAddItem, &request);
        // Success without a new item still means that nothing was added.
        if (request.item == nullptr && status == kStatusNoErr)
            status = kStatusDragNotAccepted;
    };
    if (CAudioSample* sample = CXDragMimeData::InProcess<CAudioSample>(inData, kRegionFlavor); sample != nullptr) {
        if (const CAudioRegion* region = sample->GetSelectedAudioRegion(); region != nullptr) {
            // The selection is made from the region just for this request, and the releaser holds
            // it until addFrom has returned.
            StReleaser<CAudioSelection> selection(new CAudioSelection(*region));
            addFrom(sample, selection.object);
        }
    } else if (CAudioSample* part = CXDragMimeData::InProcess<CAudioSample>(inData, kSelectionFlavor);
               part != nullptr) {
        // A sample without a selection is still added, with a null selection.
        StReleaser<CAudioSelection> selection(part->IsThereAudioSelection() ? part->GetAudioSelection() : nullptr);
        addFrom(part, selection.object);
    } else if (const auto* documents =
                   CXDragMimeData::InProcess<CAudioGeneratorDocArray>(inData, CDocumentDragTask::kAddressFlavor);
               documents != nullptr) {
        // Open editor documents: each one's file, through its document, from
        // the drop position on.
        std::int32_t position = inPosition;
        for (const FSRef& file : documents->GetFilesOfType(CAudioGeneratorDocArray::kAudioFileEditorDoc)) {
            if (!mFileHandler)
                break;
            status = mFileHandler({file.path}, position);
            // The place moves on only after a success, so files keep their order without gaps:
            // three files dropped at 4 go to 4, 5 and 6, and if the second fails the third goes to
            // 5. A position of -1 stays -1 for all.
            if (status == kStatusNoErr && position != -1)
                ++position;
        }
    } else if (inData != nullptr && inData->hasUrls()) {
        // Files go one after another from the drop position; a file that must
        // be converted first is converted and opened on the user's word, and
        // is not added to the list.
        std::int32_t position = inPosition;
        for (const std::string& path : CXDragMimeData::LocalFiles(inData)) {
            if (IsAudioPath(path)) {
                // Skips only this file, since the importable ones after it do not need the
                // handler.
                if (!mFileHandler)
                    continue;
                status = mFileHandler({path}, position);
                if (status == kStatusNoErr && position != -1)
                    ++position;
                if (window() != nullptr)
                    window()->raise();
            } else if (IsImportablePath(path)) {
                const std::int16_t answer = DoWarningConfirmByID(
                    "AudioFileFactory",
                    "This audio file needs to be converted to a standard audio file to work with it. Do you wish to "
                    "proceed?",
                    0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr);
                // Any other answer skips the file. Either way the status stays unchanged, as the
                // list gains nothing.
                if (answer == 1) {
                    FSRef file{path};
                    CXApplication::ProcessCommandByApp(kAppCmdImportAudioFile, &file);
                }
            }
        }
    }
    Refresh();
    return status;
}

void CXBatchProcessorGUI::dragEnterEvent(QDragEnterEvent* inEvent)
{
    // Starts each drag without a position, so the first line found by dragMoveEvent differs from
    // it and is reported.
    mDropPosition = -1;
    if (IsAcceptable(inEvent->mimeData()))
        inEvent->acceptProposedAction();
    else
        inEvent->ignore();
}

void CXBatchProcessorGUI::dragMoveEvent(QDragMoveEvent* inEvent)
{
    if (!IsAcceptable(inEvent->mimeData())) {
        inEvent->ignore();
        return;
    }
    const std::int32_t line = DropLineAt(inEvent->position().toPoint());
    // Move events come in a stream; the model is told and the view repainted only when the line
    // changes.
    if (line != mDropPosition) {
        mDropPosition = line;
        if (CBatchProcessor* model = Model(); model != nullptr)
            model->DoCommand(kTrackCmdSetInsertionID, &mDropPosition);
        viewport()->update();
    }
    inEvent->acceptProposedAction();
}

void CXBatchProcessorGUI::dragLeaveEvent(QDragLeaveEvent* inEvent)
{
    mDropPosition = -1;
    viewport()->update();
    inEvent->accept();
}

void CXBatchProcessorGUI::dropEvent(QDropEvent* inEvent)
{
    if (!IsAcceptable(inEvent->mimeData())) {
        inEvent->ignore();
        return;
    }
    // Worked out again from the drop point, so the drop does not depend on the last move event.
    const std::int32_t position = DropLineAt(inEvent->position().toPoint());
    ReceiveDrop(inEvent->mimeData(), position);
    mDropPosition = -1;
    inEvent->acceptProposedAction();
}
