#pragma once
// The waveform of one loop point in the loop editor: one frame per pixel,
// scrolled so that its loop point sits at one edge (the loop start at the
// left edge, the loop end just beyond the right edge), with no loop marker
// lines of its own. The loop editor's nudge buttons and drags of its time
// ruler move the loop point through the model, one "Change Loop Point(s)"
// step per press or drag.

#include <cstdint>

#include "CXAudioSampleWaveformGUI.h"

class CXAudioSampleLoopGUI : public CXAudioSampleWaveformGUI {
public:
    static constexpr const char* kClassName = "CXAudioSampleLoopGUI";
    static constexpr OSType kKind = TypeCode("aslG");
    // Which loop point the view follows.
    enum : std::uint16_t { kFollowLoopStart = 0, kFollowLoopEnd = 1, kFollowNone = 2 };
    // The nudge buttons' messages: first (press), repeat, release.
    enum : std::int32_t {
        kMsgEarlier1 = 1100,
        kMsgLater1 = 1101,
        kMsgStartEarlier1 = 1102,
        kMsgStartLater1 = 1103,
        kMsgEndEarlier1 = 1104,
        kMsgEndLater1 = 1105,
        kMsgEarlier10 = 1106,
        kMsgLater10 = 1107,
        kMsgStartEarlier10 = 1108,
        kMsgStartLater10 = 1109,
        kMsgEndEarlier10 = 1110,
        kMsgEndLater10 = 1111,
        kMsgPrevZero = 1112,
        kMsgNextZero = 1113,
        kMsgStartPrevZero = 1114,
        kMsgStartNextZero = 1115,
        kMsgEndPrevZero = 1116,
        kMsgEndNextZero = 1117,
        kMsgVZoomIn = 1200,
        kMsgVZoomOut = 1201,
    };
    static constexpr OSStatus kStatusNoModel = -10245;

    explicit CXAudioSampleLoopGUI(QWidget* inParent = nullptr);
    OSType GetKind() const override { return kKind; }

    void SetLoopPointAlignment(std::uint16_t inAlignment, bool inRedraw);
    std::uint16_t GetLoopPointAlignment() const { return mAlignment; }
    // Scrolls to the followed loop point again (after a resize).
    void RefreshLoopScroll(bool inRedraw);
    virtual void UpdateLoopStartPosition();
    virtual void UpdateLoopEndPosition();
    // Maximum frames searched for a zero crossing; -1 to the file's end.
    void SetZeroCrossingSearchLength(std::int32_t inFrames) { mSearchLength = inFrames; }

    virtual OSStatus SelectLoopMarker();
    virtual OSStatus StartMoveLoopBy();
    // Moves the followed loop point by inFrames, kept inside the file.
    virtual OSStatus MoveLoopBy(std::int64_t inFrames);
    virtual OSStatus EndMoveLoopBy();
    virtual OSStatus DoScrollToNextLeftZero();
    virtual OSStatus DoScrollToNextRightZero();

    bool StartTimeRulerDrag() override;
    bool DragTimeRulerBy(double inDistance) override;
    void EndTimeRulerDrag() override;

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

protected:
    OSStatus SetManagerSelf() override;
    // Always one frame per pixel.
    void SetInitialZoom(std::uint32_t inFrames) override;
    bool ShowsMarkerItem(const WaveformMarkerItem& inItem) const override;
    void resizeEvent(QResizeEvent* inEvent) override;
    // A loop point near either end of the file still sits at its edge.
    bool ScrollsPastImageEdges() const override { return true; }
    // Playback goes on from the loop end's last frame to the loop start,
    // not to the frame after the loop.
    bool JoinsFramePastRightEdge() const override { return mAlignment != kFollowLoopEnd; }

private:
    // The followed loop marker's position; false without a model.
    bool LoopPoint(std::uint32_t& outFrame) const;
    OSStatus MarkerCommand(std::int32_t inCommand);
    void ScrollToLoopX(std::int64_t inX);

    std::uint16_t mAlignment = kFollowNone;
    std::int64_t mLastScrollX = 0;
    std::int32_t mSearchLength = -1;
};
