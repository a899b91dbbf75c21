#pragma once
// CXBatchProcessorDocWnd: the batch processor's window, loaded from the
// interface file "BatchProcessor", with the control panel over its controls
// and the file table in place of its placeholder. Closing it hides it: the
// window lives as long as the application. The content follows the window
// the user resizes: the panel keeps its place (scrolled sideways in a window
// narrower than it), the table takes the rest.

#include <cstdint>

#include "CXDocWindow.h"

class CBatchProcessor;
class CXBatchProcessorCntrlGUI;
class CXBatchProcessorGUI;

class CXBatchProcessorDocWnd : public CXDocWindow {
public:
    static constexpr const char* kInterfaceFile = "BatchProcessor";
    static constexpr const char* kWindowName = "CXBatchProcessorDocWnd";
    static constexpr const char* kTitle = "Batch Processor";
    // The command a close request sends to the handler (hide the window).
    static constexpr std::int32_t kCmdHideBatchWindow = 4005;

    explicit CXBatchProcessorDocWnd(CCommandHandler* inHandler, QWidget* inParent = nullptr);
    ~CXBatchProcessorDocWnd() override;

    // Builds the panel and the table over the processor; 0, or 'nilP' when
    // the panel's placeholder is missing. Without the table's placeholder
    // the window has no table and the result is 0.
    OSStatus Initialize(CBatchProcessor* inProcessor);
    bool HandleCommand(std::int32_t inCommand) override;
    void Close() override;

    CXBatchProcessorCntrlGUI* GetPanel() const { return mPanel; }
    CXBatchProcessorGUI* GetTable() const { return mTable; }

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    void PutPanelInScroller(QWidget* inPanel);

    CXBatchProcessorCntrlGUI* mPanel = nullptr;
    CXBatchProcessorGUI* mTable = nullptr;
};
