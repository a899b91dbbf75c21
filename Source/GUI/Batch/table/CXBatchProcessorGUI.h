#pragma once
// CXBatchProcessorGUI: the batch list on screen, one row per item with its
// number, name, format, rate, bits, channels, length, start, end and path,
// and a mark on the item being processed. Clicks select through the model
// (plain, Shift for a range from the anchor, Ctrl to toggle); drops add
// items at the row boundary under the pointer: the selection or selected
// region of an editor window (in-process drags of this program only) and
// audio files (text/uri-list), which the file handler opens in editor
// documents and adds. The times follow the application's time format.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QTableWidget>

#include "CManagerGUI.h"
#include "CTimeDisplayer.h"

class CBatchProcessor;

class CXBatchProcessorGUI : public QTableWidget, public CManagerGUI, public CTimeDisplayer {
public:
    static constexpr int kColumns = 11;
    // Opens the files in editor documents and adds them from the position
    // on (-1: append). Answers 0 or the first failure.
    using FileHandler = std::function<OSStatus(const std::vector<std::string>& inPaths, std::int32_t inPosition)>;

    explicit CXBatchProcessorGUI(QWidget* inParent = nullptr);
    ~CXBatchProcessorGUI() override;

    void SetFileHandler(FileHandler inHandler) { mFileHandler = std::move(inHandler); }
    int GetDropPosition() const { return mDropPosition; }
    // Redraws every row from the model.
    void Refresh();

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    // The drop line of a point of the viewport.
    std::int32_t DropLineAt(const QPoint& inViewportPoint) const;
    // What a drop does (public for the tests' synthetic drops).
    bool IsAcceptable(const QMimeData* inData) const;
    OSStatus ReceiveDrop(const QMimeData* inData, std::int32_t inPosition);

protected:
    OSStatus SetManagerSelf() override;
    // The application's time format changed: the times are written anew.
    OSStatus SetDisplayModeSelf() override;
    void mousePressEvent(QMouseEvent* inEvent) override;
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;

private:
    CBatchProcessor* Model() const;
    void FillRow(int inRow);

    FileHandler mFileHandler;
    std::int32_t mDropPosition = -1;
    std::int32_t mAnchor = 1;
};
