#pragma once
// The table of the open-documents drawer: one row per document type present
// (in the order the types first appeared), each followed by the rows of its
// documents in the order they arrived. Rows are counted from 1 as if every
// group were open. A click selects (Shift extends from the anchor row,
// Ctrl toggles), a double click brings the document to the front, holding a
// row drags its documents out; dropped audio files are opened. Tab reaches
// the table: Up and Down select the document above or below as a click
// does (passing over the type rows), Return (or Enter) brings the selected
// one to the front as a double click does. The buttons'
// messages open files, show file information, show, hide or close
// documents. The rows follow the document manager's messages and, on the
// tick, the list of open documents (documents opened or closed by other
// means, names and modified marks that change).
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <QTimer>

#include "CManagerGUI.h"
#include "CXHierarchyTable.h"
#include "CXViewPrms.h"
#include "MacTypes.h"
#include "RGBColor.h"

class CAudioGeneratorDoc;
class CAudioGeneratorDocArray;
class CAudioGeneratorManager;
class QMimeData;

class CXAudioGeneratorMgrGUI : public CXHierarchyTable, public CManagerGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXAudioGeneratorMgrGUI";
    static constexpr OSType kKind = TypeCode("agmG");
    static constexpr std::uint16_t kRowHeight = 16;
    static constexpr std::uint16_t kColumnWidths[2] = {24, 310};
    // Ticks a pressed row must be held before it is dragged.
    static constexpr std::uint32_t kDragHoldTicks = 30;

    // Button messages.
    enum : std::int32_t {
        kMsgOpenFiles = 2000,
        kMsgCloseDocuments = 2001,
        kMsgFileInfo = 2002,
        kMsgRemoveSelected = 2003,
        kMsgRemoveAll = 2004,
        kMsgShowSelected = 2005,
        kMsgHideSelected = 2006,
        kMsgHideAll = 2007,
    };
    // Document manager and application commands the table sends.
    enum : std::int32_t {
        kMgrCmdShowDocument = 530,
        kMgrCmdHideDocument = 532,
        kMgrCmdCloseDocument = 535,
        kMgrMsgDocumentClosing = 536,
        kMgrCmdCloseWindows = 537,
        kAppCmdOpenAudioFiles = 1198,
        kAppCmdHideAllDocuments = 1199,
        kCmdFileInfo = 4019,
        kAppCmdImportFile = 12220,
    };

    static constexpr RGBColor kBackColor{41728, 41728, 41728};
    static constexpr RGBColor kTypeRowColor{22784, 39424, 39168};
    static constexpr RGBColor kSelectedColor{29952, 29952, 29952};
    static constexpr RGBColor kEvenRowColor{47872, 47872, 47872};
    static constexpr RGBColor kOddRowColor{45568, 45568, 45568};
    static constexpr RGBColor kLineColor{41728, 41728, 41728};
    static constexpr RGBColor kTextColor{1792, 1792, 1792};

    explicit CXAudioGeneratorMgrGUI(QWidget* inParent = nullptr);
    ~CXAudioGeneratorMgrGUI() override;
    OSType GetKind() const override { return kKind; }

    CAudioGeneratorManager* GetDocumentManager() const;

    // ---- Rows ----------------------------------------------------------------
    // All rows, type rows included.
    std::uint32_t GetRowCount() const;
    // The document rows.
    std::uint32_t GetItemsCount() const;
    // The document of a row; null for a type row or a row beyond the table.
    CAudioGeneratorDoc* GetDocumentAt(std::uint32_t inRow) const;
    // The row of a document, 0 when it has none.
    std::uint32_t FindDocumentRow(const CAudioGeneratorDoc* inDocument) const;
    bool IsTypeRow(std::uint32_t inRow) const;
    // Texts of a row as drawn: the type of a type row, "* " and the name of
    // a modified document. Never throws: a document that cannot tell its
    // name (one still being made) shows none.
    std::string GetRowText(std::uint32_t inRow) const;
    OSStatus AddDocumentRow(CAudioGeneratorDoc* inDocument);
    OSStatus RemoveDocumentRow(const CAudioGeneratorDoc* inDocument);
    void RemoveAllRows(bool inRefresh) override;
    // Rows for the open documents not listed yet, none for the ones gone;
    // redraws when a row's text changed.
    void FollowOpenDocuments();

    // ---- Selection -----------------------------------------------------------
    using CXHierarchyTable::SelectCell;
    using CXHierarchyTable::UnselectCell;
    bool IsThereASelectedCell(std::uint32_t* outRow) const;
    bool IsCellSelected(std::uint32_t inRow) const;
    void SelectCell(std::uint32_t inRow);
    void UnselectCell(std::uint32_t inRow);
    void ToggleSelection(std::uint32_t inRow);
    void SelectAllCells() override;
    void UnselectAllCells() override;
    std::uint32_t GetAnchorRow() const { return mAnchorRow; }

    // ---- Clicks and commands -------------------------------------------------
    OSStatus DoOneClick(std::uint32_t inRow, std::uint32_t inModifiers);
    OSStatus DoDoubleClick(std::uint32_t inRow);
    // Every selected document in table order (inRow 0), or the document of
    // inRow.
    OSStatus PrepareSelectedDocArray(CAudioGeneratorDocArray* outDocuments, std::uint32_t inRow) const;
    // Closes the selected documents one after the other, asking each; a
    // cancelled question (-128) stops.
    OSStatus DoRemoveSelectedDocuments(std::uint8_t inFlag);
    // 2399 when no row is selected.
    OSStatus DoRemoveFirstSelectedDocument(std::uint8_t inFlag);
    // Closes every listed document, asking each, from a copy of the rows
    // taken first: a document that stays open is not asked again.
    OSStatus DoRemoveAllDocuments();
    OSStatus DoShowHideSelectedDocuments(bool inShow);

    // ---- Drops ---------------------------------------------------------------
    bool ItemIsAcceptable(const QMimeData* inData) const;
    // Opens the dropped audio files; answers -1857 (the drop is not kept).
    OSStatus ReceiveDrop(const QMimeData* inData);

    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override;
    // The arrows stand on the anchor row when it is selected, else on the
    // first selected document.
    std::uint32_t GetKeyRow() const override;
    void SelectKeyRow(std::uint32_t inRow) override;
    bool TakesOpenKey() const override { return true; }
    void OpenKeyRow(std::uint32_t inRow) override;
    QRect CalcCellFlagRect(const STableCell& inCell) const override;
    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    void DoTimePoll(EventRecord* inEvent) override;

protected:
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;
    OSStatus DetachManagerSelf() override;

    void mouseReleaseEvent(QMouseEvent* inEvent) override;
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;

private:
    struct Row {
        CAudioGeneratorDoc* document = nullptr;
        std::uint8_t selected = 0;
    };
    bool GetRow(std::uint32_t inRow, Row& outRow) const;
    // The row's document as stored, open or not.
    CAudioGeneratorDoc* RowDocument(std::uint32_t inRow) const;
    void SetRow(std::uint32_t inRow, const Row& inData);
    void SetSelected(std::uint32_t inRow, int inHow); // 0 off, 1 on, 2 toggle
    OSStatus CloseDocument(CAudioGeneratorDoc* inDocument, std::uint8_t inFlag);
    OSStatus StartDrag();
    std::string RowsSignature() const;
    // After rows were added or removed: the anchor back on the row of its
    // document, which may have moved; the first row when that document left.
    void KeepAnchorOn(const CAudioGeneratorDoc* inDocument);

    std::uint32_t mAnchorRow = 1;
    QTimer mHoldTimer;
    std::uint32_t mPressedRow = 0;
    std::uint32_t mPressedModifiers = 0;
    std::string mSignature;
};
