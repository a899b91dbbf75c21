#pragma once
// The undo history of a document as a one-column table bound to its undo
// manager: a row per recorded action (its number, its undo text and the time
// it was recorded) after a first row "Start", a marker on the row of the
// current state. A click selects a row; a double click undoes or redoes to
// that state. The drawer's buttons reach it as messages 1251 (undo), 1252
// (redo), 1253 (go to the selected state) and 1254 (clear the history).
// Rows alternate two greys; the selected row is teal. Tab reaches the
// table: Up and Down select the state above or below as a click does,
// Return (or Enter) goes to the selected state as a double click does.

#include <cstdint>

#include <QPixmap>

#include "CManagerGUI.h"
#include "CXTableView.h"
#include "CXViewPrms.h"
#include "DateTimeRec.h"
#include "MacTypes.h"

class CUndoRedoAction;
class CUndoRedoManager;

// One row of the table's storage.
struct UndoRowRecord {
    std::uint32_t actionIndex = 0;
    Str255 undoText = {0};
    DateTimeRec dateTime;
};

class CXUndoRedoManagerGUI : public CXTableView, public CManagerGUI {
public:
    using Prms = CXViewPrms;
    static constexpr const char* kClassName = "CXUndoRedoManagerGUI";
    static constexpr OSType kKind = TypeCode("urMG");
    static constexpr std::uint16_t kCellWidth = 264;
    static constexpr std::uint16_t kRowHeight = 16;
    static constexpr RGBColor kBorderColor{41728, 41728, 41728};
    static constexpr RGBColor kSelectedColor{22784, 39424, 39168};
    static constexpr std::uint16_t kEvenRowGrey = 47872;
    static constexpr std::uint16_t kOddRowGrey = 45568;
    // The drawer's button messages.
    enum : std::int32_t { kMsgUndo = 1251, kMsgRedo = 1252, kMsgGoTo = 1253, kMsgClear = 1254 };

    explicit CXUndoRedoManagerGUI(QWidget* inParent = nullptr);
    ~CXUndoRedoManagerGUI() override;
    OSType GetKind() const override { return kKind; }

    std::uint32_t GetSelectedIndex() const { return mSelectedIndex; }
    CUndoRedoManager* GetUndoManager() const;

    OSStatus ClickCell(const STableCell& inCell, const TableClick& inClick) override;
    std::uint32_t GetKeyRow() const override;
    void SelectKeyRow(std::uint32_t inRow) override;
    bool TakesOpenKey() const override { return true; }
    void OpenKeyRow(std::uint32_t inRow) override;
    void DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter) override;
    void RemoveAllRows(bool inRefresh) override;

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    virtual OSStatus DrawCellBackground(QPainter* ioPainter, const STableCell& inCell, const QRect& inRect,
                                        bool inSelected);
    virtual void AddActionRow(CUndoRedoAction* inAction);
    virtual void RemoveActionRow(std::uint32_t inIndex);
    // The time as the rows show it: "9:5:07".
    static std::string TimeText(const DateTimeRec& inTime);

protected:
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;

private:
    void AppendRow(const UndoRowRecord& inRecord);
    // The row of the action at inIndex of the history.
    void AppendActionRow(CUndoRedoAction& inAction, std::uint32_t inIndex);
    // Runs a manager command; a failure shows the alert of the entry.
    OSStatus SendCommand(std::int32_t inCommand, void* inParam, std::int16_t inAlertEntry);

    std::uint32_t mSelectedIndex = 0;
    QPixmap mCurrentStateIcon;
};
