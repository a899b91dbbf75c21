#pragma once
// The waveform part of the editor window: the scrolling waveform with its
// scroll bar, the overview strip with its frame window, the rulers, five zoom
// buttons, the zoom menu and the line that names the file's format. It makes
// the views in place of the placeholders inside its own placeholder, binds
// them to the sample and turns the buttons and the menu into the scrolling
// view's zoom operations. The markers' lines and heads are dragged through
// its marker layer.

#include <cstdint>
#include <memory>
#include <string>

#include "CReceiver.h"
#include "CXView.h"

class CAudioSample;
class CXAudioSampleFrameWindowView;
class CXAudioSampleOverviewGUI;
class CXAudioSampleScrollingGUI;
class CXBevelController;
class CXButton;
class CXControl;
class CXEditorMarkerLayer;
class CXLevelRulerView;
class CXRulerCornerView;
class CXScrollerView;
class CXTextControl;
class CXTimeRulerView;
class CXWindow;

class CXWaveEditorView : public CXView, public CReceiver {
public:
    static constexpr const char* kClassName = "CXWaveEditorView";
    static constexpr OSType kKind = TypeCode("wvED");
    // The zoom menu's command and the messages of its items.
    static constexpr std::int32_t kZoomMenuID = 1250;

    explicit CXWaveEditorView(QWidget* inParent = nullptr);
    ~CXWaveEditorView() override;
    OSType GetKind() const override { return kKind; }

    // Makes the views found inside inPlaceholder; 'nilP' for a missing one.
    OSStatus FinishCreate(QWidget* inPlaceholder) override;
    OSStatus Initialize(CAudioSample* inSample, CXWindow* inWindow);
    // "AIFF-44100-16" (with "f" for 32-bit floats); empty without a sample.
    OSStatus DoUpdateAudioFileInfo(CAudioSample* inSample);
    static std::string AudioFileInfoText(CAudioSample* inSample);
    // The message of a zoom menu item (0 for items without one).
    static std::int32_t ZoomMenuItemToMessage(std::uint16_t inItem);
    // The buttons that choose the scrolling view's mouse mode (selection,
    // drawing), for a window that offers them; they are kept in step with
    // the mode and, once bound, send the scrolling view 1500 and 1501.
    void SetMouseModeButtons(CXControl* inSelection, CXControl* inDrawing);
    // Shows mode message 1500 or 1501 on the buttons without their
    // broadcasting; 2397 for another message, 0 without the buttons.
    OSStatus DoUpdateMouseMode(std::int32_t inModeMessage);

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    CXAudioSampleScrollingGUI* GetScrollingView() const { return mScrolling; }
    CXAudioSampleOverviewGUI* GetOverview() const { return mOverview; }
    CXAudioSampleFrameWindowView* GetFrameWindow() const { return mFrameWindow; }
    CXTimeRulerView* GetTimeRuler() const { return mTimeRuler; }
    CXLevelRulerView* GetLevelRuler() const { return mLevelRuler; }
    CXRulerCornerView* GetRulerCorner() const { return mRulerCorner; }
    CXEditorMarkerLayer* GetMarkerLayer() const { return mMarkers.get(); }
    CXTextControl* GetInfoText() const { return mInfo; }
    CXButton* GetZoomButton(int inIndex) const { return mZoomButtons[inIndex]; }

private:
    CXWindow* mWindow = nullptr;
    CXAudioSampleFrameWindowView* mFrameWindow = nullptr;
    CXAudioSampleOverviewGUI* mOverview = nullptr;
    CXAudioSampleScrollingGUI* mScrolling = nullptr;
    CXScrollerView* mScroller = nullptr;
    CXTimeRulerView* mTimeRuler = nullptr;
    CXLevelRulerView* mLevelRuler = nullptr;
    CXRulerCornerView* mRulerCorner = nullptr;
    CXButton* mZoomButtons[5] = {};
    std::unique_ptr<CXBevelController> mZoomMenu;
    CXTextControl* mInfo = nullptr;
    CXControl* mMouseModeButtons[2] = {};
    std::unique_ptr<CXEditorMarkerLayer> mMarkers;
};
