#pragma once
// CXPLTimeRulerView: the time ruler of the PlayList. Over the ticks of the
// editor's time ruler it shades the CD tracks' pauses in a band near the top
// and shows the PlayList's cycle range as a grey bar below it, and it draws
// the heads of the playback and CD-track markers. A click or a drag sets the
// cycle range and places the playback marker, Shift extends the range, a
// double click takes the CD track under the mouse as the range; with the
// Control key (Meta) held it drags the view like the editor's ruler. A head
// drags its marker through the track view. Main thread only.

#include <cstdint>

#include "CXPlayListWaveformGUI.h"
#include "CXTimeRulerView.h"

class CPlayList;

class CXPLTimeRulerView : public CXTimeRulerView {
public:
    static constexpr const char* kClassName = "CXPLTimeRulerView";
    static constexpr OSType kKind = TypeCode("plTR");
    static constexpr std::int32_t kCursorID = 1519;
    static constexpr int kPauseTop = 2;
    static constexpr int kPauseHeight = 13;
    static constexpr int kCycleTop = 18;
    static constexpr int kCycleHeight = 16;
    static constexpr int kPlaybackHeadWidth = 9;
    static constexpr int kCDHeadWidth = 5;

    explicit CXPLTimeRulerView(QWidget* inParent = nullptr);
    ~CXPLTimeRulerView() override;
    OSType GetKind() const override { return kKind; }

    // Ties the ruler to its waveform view and the PlayList (a reference is
    // held; null releases it).
    OSStatus Initialize(CXWaveformGUI* inView, CPlayList* inPlayList);
    using CXTimeRulerView::Initialize;
    CPlayList* GetPlayList() const { return mPlayList; }

    // The cycle range of a click at a frame (Shift extends); the anchor is
    // the end that stays while dragging.
    OSStatus DoSingleClick(std::uint32_t inFrame, bool inShift);
    OSStatus DragTo(double inX);
    OSStatus EndClick();
    OSStatus DoDoubleClick(std::uint32_t inFrame);
    OSStatus DoTripleClick() { return 0; }
    // The marker head under a ruler x (-1 none) in the track view's list.
    int HeadAt(double inX) const;

    OSStatus AdjustMouse() override;
    void paintEvent(QPaintEvent* inEvent) override;
    // The background, the pause band and the cycle bar over a rectangle.
    void DrawBackPlane(QPainter& ioPainter, const QRect& inRect) override;

protected:
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* inEvent) override;

private:
    CXPlayListWaveformGUI* TrackView() const;
    std::uint32_t FrameAt(double inX) const;
    // The ruler x of a head's left edge.
    double HeadLeft(const CXPlayListWaveformGUI::MarkerInfo& inMarker) const;

    enum class Mode { kNone, kCycle, kBase, kHead };
    CPlayList* mPlayList = nullptr;
    Mode mMode = Mode::kNone;
    std::uint32_t mAnchor = 0;
    std::uint32_t mFirst = 0;
    std::uint32_t mSecond = 0;
    std::uint32_t mLastFrame = 0;
    double mLastX = 0.0;
    bool mMoved = false;
};
