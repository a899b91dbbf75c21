#pragma once
// The undo history drawer of a document window (window "CXUndoRedoMgrWnd"
// of "AudioEditor"): header images 'hImg' 1000 to 1003, the history table on
// 'urMG' 1260 in a scroller with the vertical bar 'sClV' 1261, and the undo,
// redo, go-to and clear buttons 'cBtn' 1251 to 1254.

#include <cstdint>

#include "CXDrawerWindow.h"

class CUndoRedoManager;
class CXScrollerView;
class CXUndoRedoManagerGUI;

class CXUndoRedoMgrWnd : public CXDrawerWindow {
public:
    static constexpr const char* kFileName = "AudioEditor";
    static constexpr const char* kWindowName = "CXUndoRedoMgrWnd";
    static constexpr ControlID kTableID{TypeCode("urMG"), 1260};
    static constexpr ControlID kVerticalBarID{TypeCode("sClV"), 1261};
    static constexpr std::int32_t kFirstHeader = 1000;
    static constexpr std::int32_t kLastHeader = 1003;
    static constexpr std::int32_t kFirstButton = 1251;
    static constexpr std::int32_t kLastButton = 1254;

    CXUndoRedoMgrWnd(QWidget* inParentWindow, std::uint32_t inPreferredEdge);

    // Builds the views and binds the table to the manager; 'nilP' for null.
    OSStatus Initialize(CUndoRedoManager* inManager);
    CXUndoRedoManagerGUI* GetTable() const { return mTable; }
    CXScrollerView* GetScroller() const { return mScroller; }

private:
    CXUndoRedoManagerGUI* mTable = nullptr;
    CXScrollerView* mScroller = nullptr;
};
