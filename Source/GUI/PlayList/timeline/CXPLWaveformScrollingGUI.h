#pragma once
// CXPLWaveformScrollingGUI: the scrolling form of the PlayList track view.
// It sizes its image to the PlayList's length at its zoom, turns the zoom
// buttons and menu into PlayList commands 259 to 268 (which every PlayList
// view answers), zooms in and out keeping the visible centre frame, follows
// the playback marker in the application-wide follow mode (0 none, 1 held
// at the middle, 2 paging) unless a marker or a region is being dragged,
// zooms with the mouse wheel (120 units a step, Ctrl for the vertical zoom)
// and keeps the frame window over the overview in step with what it shows.

#include <cstdint>

#include "CXPlayListWaveformGUI.h"

class CXPLWaveformScrollingGUI : public CXPlayListWaveformGUI {
public:
    static constexpr const char* kClassName = "CXPLWaveformScrollingGUI";
    static constexpr OSType kKind = TypeCode("plsG");
    static constexpr int kWheelStep = 120;
    static constexpr float kPageMargin = 0.01f;
    // PlayList zoom commands, passed by the PlayList to all its views.
    static constexpr std::int32_t kCmdZoomIn = 259;
    static constexpr std::int32_t kCmdZoomOut = 260;
    static constexpr std::int32_t kCmdFullZoomIn = 261;
    static constexpr std::int32_t kCmdFullZoomOut = 262;
    static constexpr std::int32_t kCmdZoomToRange = 263;   // CAudioSelection*
    static constexpr std::int32_t kCmdVZoomIn = 264;
    static constexpr std::int32_t kCmdVZoomOut = 265;
    static constexpr std::int32_t kCmdVFullZoomOut = 266;
    static constexpr std::int32_t kCmdHVFullZoomOut = 267;
    static constexpr std::int32_t kCmdScrollToFrame = 268; // std::uint32_t*

    explicit CXPLWaveformScrollingGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    OSStatus SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool inRedraw) override;
    OSStatus RefreshWaveformLength(bool inRedraw) override;
    using CXWaveformGUI::DoHZoomIn;
    OSStatus DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame) override;
    OSStatus DoHZoomOut(std::uint32_t inFactor) override;
    OSStatus DoHFullZoomOut() override;
    OSStatus DoZoomToSelectedRegions();

    // 0 follows; 1 does not until set back; 2 skips the next update only.
    std::uint32_t SetForceFreeMarker(std::uint32_t inValue);
    std::uint32_t GetForceFreeMarker() const { return mForceFree; }
    // The follow mode of the whole program (0 none, 1 middle, 2 page).
    static std::uint32_t GetFollowMode();

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // The zoom buttons' and menu's value messages (1103 to 1115) become
    // PlayList commands; lane messages go to the track view.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    void UpdatePlaybackPosition(std::uint32_t inFrame) override;
    bool ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw) override;
    using CXScrollableView::ScrollTo;
    bool ScrollBy(std::int64_t inDX, std::int64_t inDY, bool inRedraw) override;
    OSStatus SetFrameWindowView(CXFrameWindowView* inFrameWindow) override;
    void UpdateFrameWindowView(bool inRedraw);

protected:
    void SetForceFreeMarkerForEdit() override { SetForceFreeMarker(2); }
    void wheelEvent(QWheelEvent* inEvent) override;
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    // The scroll x after a zoom about a frame: the frame at the centre,
    // or the playback position centred while following.
    std::int64_t ZoomTargetX(std::uint32_t inFrame) const;
    bool Follows() const;
    void SendZoomCommand(std::int32_t inCommand);

    std::uint32_t mForceFree = 0;
    bool mScrolling = false;
    int mWheelAccumulated = 0;
    double mPlaybackImageX = 0.0;
};
