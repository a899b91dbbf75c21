#pragma once
// The markers of a sample waveform view: the lines over the waveform and the
// heads in the time ruler for the playback position, the edit position, the
// loop start and end, the selected region's start and end and every generic
// marker, kept in place from the model's messages, and the marker drag.
//
// A drag (from a line or a head) goes to the model as commands: 179 opens
// it, each move sends the marker's own position command with the frame under
// the pointer, 180 closes it (one undo step when the marker moved), and a
// generic marker dropped outside the window is removed (2007). Past an edge
// of the view the view scrolls by the overshoot and the point is reflected
// inside, so that a pointer held still keeps scrolling at every tracking
// time-out. Points are in the waveform view's own coordinates throughout.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointF>

#include "MacTypes.h"

class CAudioMarker;
class CAudioSample;
class CManagerGUI;
class CXMarkerHeadPane;
class CXMarkerItem;
class CXMarkerPane;
class CXScrollableView;
class QPainter;
class QTimer;
class QWidget;

class CXWaveformMarkers {
public:
    // inView: the waveform view (origin, scrolling, size); inBinding: its
    // binding to the sample (model and view ID); inFramesPerPixel: its zoom.
    CXWaveformMarkers(CXScrollableView& inView, CManagerGUI& inBinding, std::function<double()> inFramesPerPixel);
    ~CXWaveformMarkers();
    CXWaveformMarkers(const CXWaveformMarkers&) = delete;
    CXWaveformMarkers& operator=(const CXWaveformMarkers&) = delete;

    // The ruler that shows the heads (null: no heads); redrawn when they move.
    void SetTimeRuler(QWidget* inRuler) { mRuler = inRuler; }

    // Lines and heads of the fixed markers and of every generic marker;
    // 2400 without a model.
    OSStatus InitMarkers();
    // Lines and heads of the selected region's start and end; 2400 without
    // a model.
    OSStatus InitRegionPanes();
    // Points the region lines and heads at the newly selected region.
    OSStatus UpdateRegionState();
    OSStatus AddGenericMarkerPane(CAudioMarker* inMarker);
    OSStatus RemoveGenericMarkerPane(std::int32_t inMarkerID);
    OSStatus RemoveSelectedMarkerPanes();
    void UpdateMarkerPosition(CXMarkerPane* inLine, CXMarkerHeadPane* inHead);
    void UpdateGenericMarkerPosition(const CAudioMarker* inMarker);
    // Every line and head again (after a scroll or a zoom).
    void UpdateAllMarkersPosition();
    void UpdateLoopMarkersState(bool inOn);
    // The model's messages about markers; true when the message was one.
    bool ListenFromManager(std::int32_t inMessage, const void* inParam);

    // ---- The drag -----------------------------------------------------------
    // Selects the marker as the modifiers say and opens the drag (179).
    // Answers the tracking flag.
    std::uint8_t StartMarkerDrag(CAudioMarker* inMarker, std::uint32_t inModifiers, const QPointF& inPoint);
    // Scrolls when the point is past an edge (rewriting it), then moves the
    // marker to the frame under it.
    OSStatus MoveMarkerToPoint(CAudioMarker* inMarker, QPointF& ioPoint);
    // Closes the drag (180); a generic marker outside the window is removed.
    OSStatus EndMarkerDrag(CAudioMarker* inMarker, const QPointF& inPoint);
    // The autoscroll: non-zero when the view scrolled.
    std::int32_t ScrollByMoveMarker(QPointF& ioPoint);
    std::uint8_t IsTracking() const { return mTracking; }
    // The mouse selection also holds the flag while it tracks.
    void SetTracking(std::uint8_t inTracking) { mTracking = inTracking; }

    // ---- The gesture, from the view's (or ruler's) mouse events -------------
    // A press on a line (or a head, with the point in the view's
    // coordinates) starts a drag; false when nothing was hit.
    bool MousePress(const QPointF& inPoint, std::uint32_t inModifiers);
    bool BeginDrag(CAudioMarker* inMarker, const QPointF& inPoint, std::uint32_t inModifiers);
    void MouseMove(const QPointF& inPoint);
    void MouseRelease(const QPointF& inPoint);
    // One step of a pointer held still (the 0.1 s timer runs it).
    void TrackingTimeOut();
    bool IsDragging() const { return mDragged != nullptr; }

    // ---- Painting and hit testing ------------------------------------------
    void DrawLines(QPainter& ioPainter, int inHeight) const;
    void DrawHeads(QPainter& ioPainter, int inHeight) const;
    CXMarkerPane* LineAt(const QPointF& inPoint) const;
    CXMarkerHeadPane* HeadAt(const QPointF& inPoint) const;
    // Where the visible heads stand (x, width), for the ruler's mouse.
    std::vector<std::pair<std::int64_t, std::int32_t>> HeadSpans() const;

    CXMarkerPane* GetPlaybackLine() const { return mLines[0].get(); }
    CXMarkerPane* GetLoopStartLine() const { return mLines[1].get(); }
    CXMarkerPane* GetLoopEndLine() const { return mLines[2].get(); }
    CXMarkerPane* GetEditLine() const { return mLines[3].get(); }
    CXMarkerHeadPane* GetLoopStartHead() const { return mHeads[1].get(); }
    CXMarkerHeadPane* GetLoopEndHead() const { return mHeads[2].get(); }
    CXMarkerPane* GetRegionStartLine() const { return mRegionLines[0].get(); }
    CXMarkerPane* GetRegionEndLine() const { return mRegionLines[1].get(); }
    CXMarkerHeadPane* GetRegionStartHead() const { return mRegionHeads[0].get(); }
    CXMarkerHeadPane* GetRegionEndHead() const { return mRegionHeads[1].get(); }
    std::size_t GetGenericCount() const { return mGeneric.size(); }
    CXMarkerPane* GetGenericLine(std::size_t inIndex) const { return mGeneric[inIndex].line.get(); }
    CXMarkerHeadPane* GetGenericHead(std::size_t inIndex) const { return mGeneric[inIndex].head.get(); }

    static constexpr std::int16_t kAutoscrollFactor = 1;

private:
    struct GenericRecord {
        std::unique_ptr<CXMarkerPane> line;
        std::unique_ptr<CXMarkerHeadPane> head;
    };

    CAudioSample* GetSample() const;
    OSStatus Send(std::int32_t inCommand, void* inParam) const;
    std::unique_ptr<CXMarkerPane> CreateMarkerPane(CAudioMarker* inMarker) const;
    std::unique_ptr<CXMarkerHeadPane> CreateMarkerHeadPane(CAudioMarker* inMarker) const;
    void Place(CXMarkerItem* inItem) const;
    void Changed() const;
    // The frame under a point of the view (0 left of the first frame).
    std::uint32_t FrameAt(const QPointF& inPoint) const;
    bool IsOutsideWindow(const QPointF& inPoint) const;
    void StepDrag(const QPointF& inPoint);

    CXScrollableView& mView;
    CManagerGUI& mBinding;
    std::function<double()> mFramesPerPixel;
    QWidget* mRuler = nullptr;
    // Playback, loop start, loop end, edit.
    std::unique_ptr<CXMarkerPane> mLines[4];
    std::unique_ptr<CXMarkerHeadPane> mHeads[4];
    // Region start, region end.
    std::unique_ptr<CXMarkerPane> mRegionLines[2];
    std::unique_ptr<CXMarkerHeadPane> mRegionHeads[2];
    std::vector<GenericRecord> mGeneric;
    QPointF mDragStart;
    std::uint8_t mTracking = 0;

    // The gesture under way.
    CAudioMarker* mDragged = nullptr;
    QPointF mPointer;     // where the mouse is
    double mLastMoveX = 0; // x of the point as the last move left it
    std::unique_ptr<QTimer> mTimer;
};
