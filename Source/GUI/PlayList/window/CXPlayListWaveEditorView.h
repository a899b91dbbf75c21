#pragma once
// The timeline part of the PlayList window: the places of the scrolling
// track view with its ruler, the overview strip with its ruler and the frame
// window over it, five zoom buttons and a zoom menu for the scrolling view,
// and three toggles that choose what a click on a region does (drag, cut,
// split a CD track), kept in step with the PlayList's click mode. Bound to
// the PlayList as a model view; the views belong to the window.

#include <cstdint>
#include <memory>

#include "CManagerGUI.h"
#include "CReceiver.h"
#include "CTimeDisplayer.h"

class CPlayList;
class CXAudioSampleFrameWindowView;
class CXBevelController;
class CXPLTimeRulerView;
class CXPLWaveformOverviewGUI;
class CXPLWaveformScrollingGUI;
class CXButton;
class CXScrollerView;
class CXToggleButton;
class QWidget;

class CXPlayListWaveEditorView : public CManagerGUI, public CTimeDisplayer {
public:
    static constexpr std::int32_t kMsgZoomMenu = 1250;
    static constexpr std::int32_t kClickModeButtons[3] = {1500, 1501, 1502};
    static constexpr std::int32_t kZoomButtonIDs[5] = {1103, 1104, 1110, 1111, 1106};

    CXPlayListWaveEditorView();
    ~CXPlayListWaveEditorView() override;

    // Builds the pane inside inParent; 'nilP' for a missing parent or a
    // required placeholder.
    virtual OSStatus FinishCreate(QWidget* inParent);
    // Shows the click mode on the three toggles; 2397 for a mode other than
    // 0, 1 and 2 (nothing changes).
    virtual OSStatus SetMouseRegionClickModeBtns(std::int32_t inMode);
    // The message of the scrolling view for an item of the zoom menu (0 for
    // separators and items past the list).
    static std::int32_t ZoomMenuItemToMessage(std::int32_t inItem);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;

    CPlayList* GetPlayList() const;
    CXButton* GetZoomButton(int inIndex) const { return mZoomButtons[inIndex]; }
    CXToggleButton* GetClickModeButton(int inIndex) const { return mClickModeButtons[inIndex]; }
    CXBevelController* GetZoomMenu() const { return mZoomMenu.get(); }
    // The view that receives the zoom messages (the scrolling track view).
    CReceiver* GetZoomReceiver() const { return mScrolling; }
    void SetZoomReceiver(CReceiver* inView) { mScrolling = inView; }
    CXPLWaveformScrollingGUI* GetScrollingView() const { return mScrollingView; }
    CXPLWaveformOverviewGUI* GetOverview() const { return mOverview; }
    CXAudioSampleFrameWindowView* GetFrameWindow() const { return mFrameWindow; }
    // The scrollers of the track view and of the overview.
    CXScrollerView* GetScroller() const { return mScroller; }
    CXScrollerView* GetOverviewScroller() const { return mOverviewScroller; }
    QWidget* GetParentView() const { return mParent; }

protected:
    OSStatus SetManagerSelf() override;

private:
    QWidget* mParent = nullptr;
    CReceiver* mScrolling = nullptr;
    CXPLWaveformScrollingGUI* mScrollingView = nullptr;
    CXPLTimeRulerView* mRuler = nullptr;
    CXPLWaveformOverviewGUI* mOverview = nullptr;
    CXScrollerView* mScroller = nullptr;
    CXScrollerView* mOverviewScroller = nullptr;
    CXAudioSampleFrameWindowView* mFrameWindow = nullptr;
    CXButton* mZoomButtons[5] = {};
    CXToggleButton* mClickModeButtons[3] = {};
    std::unique_ptr<CXBevelController> mZoomMenu;
};
