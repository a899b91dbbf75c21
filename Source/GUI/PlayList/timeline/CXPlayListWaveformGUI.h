#pragma once
// CXPlayListWaveformGUI: the PlayList's track view, the common base of the
// scrolling track view and the overview strip. Every region of the PlayList
// lies as one lane (CXPLTrackWaveformGUI) on one timeline, in two
// alternating rows split by a three-pixel splitter, so that neighbours in
// play order (cross-fades) never share a row. One paint pass draws the
// background, the splitter, every lane and the marker lines (playback,
// CD-track starts and pauses). The view hit-tests lanes, stage handles and
// marker lines itself; a lane's gestures come back as lane messages, which
// the view turns into PlayList commands (each edit one undo step). It is a
// drop target for audio files, PlayList regions and editor regions and
// selections. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

#include "CPlayList.h"
#include "CXWaveformGUI.h"

class CAudioMarker;
class CXFrameWindowView;
class CXPLTimeRulerView;
class CXPLTrackWaveformGUI;
class QMimeData;

class CXPlayListWaveformGUI : public CXWaveformGUI {
public:
    static constexpr int kSplitterHeight = 3;
    // Pixels either side of a marker line that take the mouse.
    static constexpr int kMarkerSlop = 2;
    // Drop answer for an item that was not taken.
    static constexpr OSStatus kStatusDropRefused = -1857;

    // One marker shown: a playback marker (type 1) or a CD track's start
    // (8) or pause start (9), with the CD track's ID.
    struct MarkerInfo {
        std::uint32_t type = 0;
        std::int32_t id = 0;
        std::uint32_t frame = 0;
        bool shown = true;
    };
    struct Row {
        int top = 0;
        int bottom = 0;
    };

    explicit CXPlayListWaveformGUI(QWidget* inParent = nullptr);
    ~CXPlayListWaveformGUI() override;

    // Binds to the PlayList (null unbinds) and makes lanes for its regions.
    OSStatus Initialize(CPlayList* inPlayList);
    using CXWaveformGUI::Initialize;
    CPlayList* GetPlayList() const { return mPlayList; }
    // Once; 2397 for a second ruler.
    OSStatus SetTimeRuler(CXPLTimeRulerView* inRuler);
    CXPLTimeRulerView* GetTimeRuler() const { return mRulerGuard != nullptr ? mRuler : nullptr; }
    virtual OSStatus SetFrameWindowView(CXFrameWindowView* inFrameWindow);
    CXFrameWindowView* GetFrameWindowView() const { return mFrameWindow; }

    // ---- Lanes and layout ---------------------------------------------------------------------
    std::size_t GetLaneCount() const { return mLanes.size(); }
    CXPLTrackWaveformGUI* GetLane(std::size_t inIndex) const;
    CXPLTrackWaveformGUI* FindLane(std::int32_t inRegionID) const;
    Row GetTrackViewHeight(int inRow) const;
    OSStatus UpdateGUIListOrderByPlayListPlayOrder();
    // Makes lanes for regions without one and drops lanes whose region is
    // gone (an undo, a cut or a copy changes the regions without add or
    // delete messages).
    void SyncLanesWithPlayList();
    OSStatus UpdateTrackWaveformGUIList();
    virtual OSStatus RefreshWaveformLength(bool inRedraw);
    bool GetShowEnvelopes() const { return mShowEnvelopes; }
    void SetShowEnvelopes(bool inShow);

    // ---- Zoom -----------------------------------------------------------------------------------
    double ImageToMSec(double inImageX) const override;
    OSStatus DoVZoomIn(std::uint32_t inFactor) override;
    OSStatus DoVZoomOut(std::uint32_t inFactor) override;
    OSStatus DoSetVZoomTo(float inFactor) override;

    // ---- Model ----------------------------------------------------------------------------------
    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;

    // ---- Region commands ------------------------------------------------------------------------
    OSStatus DoSelectPlayListRegion(std::int32_t inID, std::uint32_t inFrame);
    OSStatus DoMovePlayListRegionBy(std::int32_t inID, std::int32_t inDelta, std::uint32_t inModifiers);
    OSStatus DoCutPlayListRegionBy(std::int32_t inID, std::uint32_t inFrame);
    OSStatus DoSplitPlayListRegionBy(std::int32_t inID, std::uint32_t inFrame);
    OSStatus DoTrimPlayListRegionBy(std::int32_t inID, std::int32_t inDelta, std::uint32_t inEnd);

    // ---- Markers --------------------------------------------------------------------------------
    // The playback marker first, then each CD track's pause and start.
    std::vector<MarkerInfo> GetMarkers() const;
    // The marker whose line lies under a view x (-1 none), CD markers first.
    int MarkerAtX(double inX) const;
    // View x of a frame.
    double FrameToViewX(double inFrame) const;
    // A drag of a marker (from its line or its head in the ruler): nothing
    // changes before the first real move; the CD markers' drag is one undo step.
    using CXWaveformGUI::EndMarkerDrag;
    using CXWaveformGUI::StartMarkerDrag;
    bool StartMarkerDrag(const MarkerInfo& inMarker, std::uint32_t inModifiers, double inX);
    bool MoveMarkerTo(double inX);
    bool EndMarkerDrag();
    bool IsDraggingMarker() const { return mMarkerDrag.active; }
    // Scrolls when x has left the view sideways; x is moved as far inside
    // as it was outside. True when the view scrolled.
    bool ScrollByMoveMarker(double* ioX);
    bool StartTimeRulerDrag() override { return true; }
    bool DragTimeRulerBy(double inDistance) override;
    virtual void UpdatePlaybackPosition(std::uint32_t inFrame);

    // ---- Drops ----------------------------------------------------------------------------------
    static bool ItemIsAcceptable(const QMimeData* inData);
    OSStatus ReceiveDragItem(const QMimeData* inData, double inX);

    // Paints into any painter (the view's own paint pass, or an image).
    void DrawContent(QPainter& ioPainter, const QRect& inUpdate);

protected:
    OSStatus SetManagerSelf() override;
    void paintEvent(QPaintEvent* inEvent) override;
    void resizeEvent(QResizeEvent* inEvent) override;
    void AdaptToScroll(std::int64_t inDX, std::int64_t inDY) override;
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* inEvent) override;
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;
    // Hooks of the scrolling form.
    virtual void SetForceFreeMarkerForEdit() {}
    virtual bool AllowsEdits() const { return true; }
    void RedrawRuler();
    std::vector<std::unique_ptr<CXPLTrackWaveformGUI>>& Lanes() { return mLanes; }

    CPlayList* mPlayList = nullptr;
    CXPLTimeRulerView* mRuler = nullptr;
    // Null once the ruler is gone (it may be destroyed first).
    QPointer<QWidget> mRulerGuard;
    CXFrameWindowView* mFrameWindow = nullptr;
    bool mShowEnvelopes = true;

private:
    OSStatus DoAddPlayListRegion(const CPLNewTrack* inRequest);
    OSStatus DoRemovePlayListRegion(std::int32_t inID);
    OSStatus Command(std::int32_t inCommand, void* inParam);
    OSStatus ValueCommand(std::int32_t inCommand, std::int32_t inID, double inValue, double inValue2);
    std::uint32_t FrameAtViewX(double inX) const;
    int ClickCount(const QPointF& inPoint, bool inDouble);

    struct MarkerDrag {
        bool active = false;
        bool moved = false;
        MarkerInfo marker;
        std::uint32_t modifiers = 0;
        double lastX = 0.0;
        double grabOffset = 0.0;
        CAudioMarker* stepMarker = nullptr;
    };
    struct MouseState {
        enum Kind { kNone, kLane, kStage, kMarker } kind = kNone;
        CXPLTrackWaveformGUI* lane = nullptr;
        int stage = -1;
        QPoint last;
    };

    // A region's body or edge dragged by the mouse: what the drag changes
    // (the region's offset; minus its length for the start edge, its length
    // for the end edge) as it was at the press, and how far the mouse has
    // moved since, in frames. The region is kept that far from where it was,
    // so that a change the PlayList limits (at the timeline's start, against
    // a neighbour, at the ends of the audio) does not leave the region
    // behind the mouse when the mouse comes back.
    struct RegionDrag {
        enum Kind { kNone, kMove, kTrimStart, kTrimEnd } kind = kNone;
        std::int32_t id = 0;
        std::int64_t start = 0;
        std::int64_t moved = 0;
    };
    std::int64_t RegionDragValue(RegionDrag::Kind inKind, std::int32_t inID) const;
    void BeginRegionDrag(RegionDrag::Kind inKind, std::int32_t inID);
    // The change that puts the dragged region the mouse's distance from
    // where it was at the press; inDX unchanged for another drag.
    std::int32_t RegionDragDelta(RegionDrag::Kind inKind, std::int32_t inID, std::int32_t inDX);

    std::vector<std::unique_ptr<CXPLTrackWaveformGUI>> mLanes;
    RegionDrag mRegionDrag;
    MarkerDrag mMarkerDrag;
    MouseState mMouse;
    std::uint64_t mLastPressTime = 0;
    QPointF mLastPressPoint;
    int mPressCount = 0;
};
