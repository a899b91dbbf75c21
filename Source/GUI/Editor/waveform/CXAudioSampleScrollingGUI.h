#pragma once
// CXAudioSampleScrollingGUI: the main waveform of the editor window, the
// zoomable, horizontally scrolling picture of the open file. It adds to the
// sample waveform view the rounding of the zoom with the image resized to
// the file, the zoom commands that reach it through the model (184 to 193),
// the zoom-to family, the following of the playback marker while the file
// plays (0 none, 1 centred, 2 page, an application-wide setting), the frame
// window over the overview strip and the mouse wheel (120 units a step,
// Ctrl for the vertical zoom).

#include <cstdint>

#include "CXAudioSampleWaveformGUI.h"

class CXAudioSampleScrollingGUI : public CXAudioSampleWaveformGUI {
public:
    // Message of the frame window kept in step with what is visible
    // (parameter: VisibleFrames*).
    static constexpr std::int32_t kMsgVisibleFramesChanged = 2003;
    struct VisibleFrames {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    // Wheel units of one zoom step.
    static constexpr int kWheelStep = 120;
    // Mouse modes: selection, waveform drawing; each change is told to the
    // receivers (the wave editor view) by its message.
    static constexpr std::int32_t kMouseModeSelection = 0;
    static constexpr std::int32_t kMouseModeDrawing = 1;
    static constexpr std::int32_t kMsgMouseModeSelection = 1500;
    static constexpr std::int32_t kMsgMouseModeDrawing = 1501;

    static constexpr const char* kClassName = "CXAudioSampleScrollingGUI";
    static constexpr OSType kKind = TypeCode("assG");

    explicit CXAudioSampleScrollingGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    static OSStatus SetDefaultPlaybackMarkerMode(std::uint32_t inMode);
    static std::uint32_t GetDefaultPlaybackMarkerMode() { return sDefaultPlaybackMarkerMode; }
    OSStatus SetPlaybackMarkerMode(std::uint32_t inMode);
    std::uint32_t GetPlaybackMarkerMode() const { return mPlaybackMarkerMode; }
    // Answers the previous value; 2 suspends the follow for one update.
    std::uint32_t SetForceFreeMarker(std::uint32_t inFlag);
    std::uint32_t GetForceFreeMarker() const { return mForceFree; }
    // 0 or 1 (drawing first zooms to the playback position at 1 frame per
    // pixel); 2397 for another mode; nothing without a sample.
    OSStatus DoSetMouseMode(std::int32_t inMode);
    std::int32_t GetMouseMode() const { return mMouseMode; }
    OSStatus SetZoomPosMode(std::uint32_t inMode);
    std::uint32_t GetZoomPosMode() const { return mZoomPosMode; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    // The zoom buttons and menu of the wave editor view: each becomes the
    // model command that every view of the sample hears, or a zoom-to.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // Rounds the zoom, resizes the image to the file and redraws.
    OSStatus SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool inRedraw) override;
    using CXWaveformGUI::DoHZoomIn;
    OSStatus DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame) override;
    OSStatus DoHZoomOut(std::uint32_t inFactor) override;
    OSStatus DoZoomToNearestMarkers(std::uint32_t inFrame) override;
    OSStatus DoHFullZoomOut() override;
    OSStatus DoZoomFromTo(std::uint32_t inFirst, std::uint32_t inEnd) override;
    OSStatus DoZoomToSelection();
    OSStatus DoZoomToLoop();
    OSStatus DoZoomToPlayback();
    OSStatus DoZoomToEdit();

    OSStatus RefreshWaveformLength(bool inSelection, bool inMarkers, bool inRedraw) override;
    void UpdatePlaybackPosition(std::uint32_t inFrame) override;
    bool ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw) override;
    using CXScrollableView::ScrollTo;
    // Broadcasts the visible frames to the frame window.
    void UpdateFrameWindowView();

protected:
    // Binds, then sizes the image to the file at the initial zoom.
    OSStatus SetManagerSelf() override;
    void wheelEvent(QWheelEvent* inEvent) override;
    void resizeEvent(QResizeEvent* inEvent) override;
    // The horizontal position after a zoom: the playback marker centred
    // while following, else the frame at the centre of the view.
    std::int64_t ZoomTargetX(std::uint32_t inFrame) const;
    bool IsFollowing() const;

private:
    static inline std::uint32_t sDefaultPlaybackMarkerMode = 2;
    std::uint32_t mPlaybackMarkerMode = sDefaultPlaybackMarkerMode;
    std::uint32_t mForceFree = 0;
    std::uint32_t mZoomPosMode = 0;
    std::int32_t mMouseMode = kMouseModeSelection;
    bool mScrolling = false;
    int mWheelAccumulated = 0;
};
