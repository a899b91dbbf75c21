#pragma once
// The marker list drawer of an editor window (window "CXMarkerMgrWnd" of
// "AudioEditor"): header images 'hImg' 1000 to 1003, the marker table on
// 'mkmG' 1260 in a scroller, and the add/remove marker and add/remove region
// buttons 'cBtn' 1251 to 1254.

#include <cstdint>

#include "CXDrawerWindow.h"
#include "RGBColor.h"

class CAudioFilePlayer;
class CXMarkerManagerGUI;
class CXScrollerView;

class CXMarkerMgrWnd : public CXDrawerWindow {
public:
    static constexpr const char* kFileName = "AudioEditor";
    static constexpr const char* kWindowName = "CXMarkerMgrWnd";
    static constexpr ControlID kTableID{TypeCode("mkmG"), 1260};
    static constexpr RGBColor kBackgroundColor{0xA300, 0xA300, 0xA300};

    CXMarkerMgrWnd(QWidget* inParentWindow, std::uint32_t inPreferredEdge);
    ~CXMarkerMgrWnd() override;

    // Builds the views and binds the table to the model; 'nilP' for null.
    OSStatus Initialize(CAudioFilePlayer* inPlayer);
    CXMarkerManagerGUI* GetTable() const { return mTable; }

private:
    CXMarkerManagerGUI* mTable = nullptr;
    CXScrollerView* mScroller = nullptr;
};
