#pragma once
// CXAudioSampleWaveformGUI: the waveform of one CAudioSample. It draws the
// file's peaks from the overview data at the zoom of its base, shows the
// selection that the model passes back, paints the marker lines, keeps its
// rulers in step and turns the mouse into selection commands (click, drag,
// Shift to extend, the channel by the pointer's height, double click between
// the nearest stops, triple click for the whole file, hold to drag the
// selection out). It never changes the model itself: every change goes
// through CManager::DoCommand and comes back as a message.
//
// Image X = frame / frames per pixel; local X = image X - scrolling position.
// Base of the editor's scrolling view and of the overview strip.

#include <cstdint>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QLineF>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "CXAudioSampleWaveformGUIPrms.h"
#include "COverviewBuffer.h"
#include "CWaveformBars.h"
#include "CXWaveformGUI.h"

class CAudioMarker;
class CAudioSample;
class CAudioSelection;
class CXLevelRulerView;
class CXTimeRulerView;
class QPainter;

// One marker line painted by the waveform view and hit-tested by it.
struct WaveformMarkerItem {
    CAudioMarker* marker = nullptr; // the model's; not owned
    std::int32_t markerID = 0;      // full 32 bits
    std::uint32_t type = 0;
    std::uint32_t frame = 0;
    bool visible = true;
};

class CXAudioSampleWaveformGUI : public CXWaveformGUI {
public:
    // Values per buffer of one fetch; wider updates are drawn in chunks.
    static constexpr std::uint32_t kOverviewValues = 4096;
    // The fraction of the height at top and bottom that selects one channel.
    static constexpr float kChannelBand = 0.12f;
    // Ticks (1/60 s) that a press on the selection is held before it drags.
    static constexpr std::uint32_t kHoldToDragTicks = 30;
    // Auto-scroll time-out while the pointer rests past an edge.
    static constexpr int kAutoScrollMs = 100;

    using Prms = CXAudioSampleWaveformGUIPrms;
    static constexpr const char* kClassName = "CXAudioSampleWaveformGUI";
    static constexpr OSType kKind = TypeCode("aswG");

    explicit CXAudioSampleWaveformGUI(QWidget* inParent = nullptr);
    ~CXAudioSampleWaveformGUI() override;
    // Called once, after the first paint of any such view that drew a
    // file's waveform (the time a user waits for an open; measured from
    // outside the program). Main thread.
    static void SetFirstWaveformObserver(void (*inObserver)());
    OSType GetKind() const override { return kKind; }

    // ---- Creation -------------------------------------------------------------------------------------
    // The control IDs of the rulers' placeholders (CXAudioSampleWaveformGUIPrms).
    OSStatus Initialize(const ParamBag& inParams) override;
    // Creates the rulers that the IDs name in place of their placeholders
    // (signatures 'asTR', 'asLR', 'asCR') beside this view and links them.
    OSStatus FinishCreate(QWidget* inPlaceholder) override;

    // ---- Binding ----------------------------------------------------------------------------
    // Makes the overview buffer and binds the view to the sample (one
    // reference held while bound); 2400 when already bound or for null.
    virtual OSStatus Initialize(CAudioSample* inSample);
    CAudioSample* GetSample() const;
    OSStatus SetTimeRuler(CXTimeRulerView* inRuler);
    OSStatus SetLevelRuler(CXLevelRulerView* inRuler);
    CXTimeRulerView* GetTimeRuler() const { return mTimeRuler; }
    CXLevelRulerView* GetLevelRuler() const { return mLevelRuler; }
    void SetDrawSampleLines(bool inOn);
    bool GetDrawSampleLines() const { return mDrawSampleLines; }

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override;
    double ImageToMSec(double inImageX) const override;

    // ---- Selection as drawn -------------------------------------------------------------------
    // False (0, 0, channel 2) without a selection wider than a pixel.
    bool GetImageSelection(double* outStart, double* outEnd, std::int32_t* outChannel) const;
    bool GetLocalSelection(double* outStart, double* outEnd, std::int32_t* outChannel) const;
    double GetEndWaveImagePoint() const;
    // The end of the file's frames while the view is bound and zoomed.
    std::optional<double> GetAudioEndImageX() const override;
    double GetEndWaveLocalPoint() const { return ImageToFrameX(GetEndWaveImagePoint()); }
    OSStatus UpdateAudioSelection(const CAudioSelection* inSelection);
    // The channel code a click at local y selects: 0 upper band, 1 lower
    // band, 2 between; 0 on a mono file.
    std::uint16_t GetChannelSelByYCoord(double inY) const;
    bool IsTracking() const { return mTracking; }
    // Whether a press at a local point continues the clicks counted so far
    // (the second or third click on the same spot).
    bool ContinuesClicks(const QPointF& inPoint) const;

    // ---- Vertical zoom (keeps the level ruler in step) ---------------------------------------
    OSStatus DoVZoomIn(std::uint32_t inFactor) override;
    OSStatus DoVZoomOut(std::uint32_t inFactor) override;
    OSStatus DoSetVZoomTo(float inFactor) override;

    // ---- Scrolling ----------------------------------------------------------------------------
    bool ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw) override;
    using CXScrollableView::ScrollTo;
    void ResizeImageTo(std::int64_t inWidth, std::int64_t inHeight, bool inRedraw) override;
    // Auto-scroll while a drag passes an edge: a point at or beyond the
    // left or right edge (view coordinates) scrolls the view by the
    // overshoot times the auto-scroll factor; the point is moved by the
    // distance scrolled. True when the view scrolled.
    virtual bool ScrollByMoveMarker(QPointF& ioPoint);
    void SetAutoScrollFactor(std::int16_t inFactor) { mAutoScrollFactor = inFactor; }
    float GetFollowMargin() const { return mFollowMargin; }
    // The time ruler drags the waveform with the pointer.
    bool StartTimeRulerDrag() override { return IsScrollable(); }
    bool DragTimeRulerBy(double inDistance) override;
    bool IsScrollable() const { return GetImageWidth() > width(); }

    // ---- Marker lines (painted items) ------------------------------------------------------------
    const std::vector<WaveformMarkerItem>& GetMarkerItems() const;
    // The local x of an item's line.
    double MarkerItemLocalX(const WaveformMarkerItem& inItem) const;
    // The topmost visible item whose line lies within inSlop pixels of the
    // local x; -1 when none.
    int MarkerItemAt(double inLocalX, double inSlop = 2.0) const;
    // Colour of a marker line by marker type.
    static QColor MarkerLineColor(std::uint32_t inType);
    // Reads the markers again from the model and redraws.
    virtual void UpdateAllMarkersPosition(bool inRedraw);
    virtual void UpdatePlaybackPosition(std::uint32_t inFrame);
    // The image x at which the playback line was last placed.
    double GetPlaybackLineImageX() const { return mPlaybackImageX; }
    virtual void RemoveGenericMarkerPane(std::int32_t inMarkerID);

    // Dropped files (text/uri-list): an audio file of a supported format,
    // or one that can be converted to one.
    static bool ItemIsAcceptable(const std::string& inPath);
    // Opens the file (1203) or, after the user agrees, converts it (12220);
    // -1857 when the file is not taken.
    virtual OSStatus ReceiveDragItem(const std::string& inPath);
    // Opens a dropped audio file in an editor (a file that must be converted
    // first asks); the drop answer (-1857 when nothing was taken).
    static OSStatus OpenDroppedFile(const std::string& inPath);

    // ---- Drawing --------------------------------------------------------------------------------------
    void Draw(QPainter& ioPainter) override;
    // Draws the update rectangle (local coordinates).
    virtual void DrawRect(QPainter& ioPainter, const QRect& inUpdate);

    virtual OSStatus RefreshWaveformLength(bool inSelection, bool inMarkers, bool inRedraw);
    virtual OSStatus RefreshWaveformData();

protected:
    OSStatus SetupSetManager(CManager* inManager) override;
    OSStatus SetManagerSelf() override;
    OSStatus DetachManagerSelf() override;
    // The initial zoom from the file's length and the image width.
    virtual void SetInitialZoom(std::uint32_t inFrames);
    // Sends a command to the model from this view, telling every view.
    OSStatus SendCommand(std::int32_t inCommand, void* inParam, bool inTellCaller = true);
    OSStatus SendSelection(CAudioSelection& inSelection, bool inRemember);
    // Recomputes the selection's image positions from the model.
    void ReadSelectionFromModel();

    // Paints the marker lines over the update rectangle; the marker panes
    // of the editor window draw their heads in the time ruler.
    virtual void DrawMarkerItems(QPainter& ioPainter, const QRect& inUpdate);
    // Whether an item's line is painted: the visible ones.
    virtual bool ShowsMarkerItem(const WaveformMarkerItem& inItem) const { return inItem.visible; }
    // Whether the sample lines of the view's last column run on to the frame
    // after it (false where that frame is not what follows, as at a loop end).
    virtual bool JoinsFramePastRightEdge() const { return true; }

    // ---- Mouse ---------------------------------------------------------------------------------------
    void mousePressEvent(QMouseEvent* inEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* inEvent) override;
    void mouseMoveEvent(QMouseEvent* inEvent) override;
    void mouseReleaseEvent(QMouseEvent* inEvent) override;
    void paintEvent(QPaintEvent* inEvent) override;
    void AdaptToScroll(std::int64_t inDX, std::int64_t inDY) override;
    virtual OSStatus DoSingleClick(const QPointF& inPoint, std::uint32_t inModifiers);
    virtual OSStatus DoDoubleClick(const QPointF& inPoint, std::uint32_t inModifiers);
    virtual OSStatus DoTripleClick(const QPointF& inPoint, std::uint32_t inModifiers);
    void dragEnterEvent(QDragEnterEvent* inEvent) override;
    void dragMoveEvent(QDragMoveEvent* inEvent) override;
    void dropEvent(QDropEvent* inEvent) override;
    // Drags the selection out of the view (press held on the selection).
    virtual OSStatus DragSelectionOut();
    // The frame under a local x (x left of the view counts as 0).
    double FrameAtLocalX(double inX) const;

private:
    struct Gesture {
        bool active = false;
        bool pending = false;
        bool hadSelection = false;
        bool shift = false;
        std::uint32_t anchor = 0;
        std::uint32_t startTicks = 0;
        QPointF last;
        CAudioSelection* copy = nullptr;
    };
    // One pass of the tracking loop with the pointer at a local point.
    void TrackPass(QPointF inPoint, bool inTimedOut);
    // Counts a press (a double click event counts at least 2) and runs the
    // single, double or triple click.
    void CountClick(QMouseEvent* inEvent, int inAtLeast);
    void FinishGesture(bool inReleased);
    void EndGesture();
    void RebuildMarkerItems() const;
    // After a vertical zoom: the level ruler takes the new factor.
    OSStatus KeepLevelRulerInStep(OSStatus inZoomStatus);
    void DrawWaveformPart(QPainter& ioPainter, const QRect& inPart, std::uint32_t inValueIndex, bool inSelected,
                          std::uint16_t inChannelCode);
    void DrawChannel(QPainter& ioPainter, int inChannel, std::uint32_t inValueIndex, int inLeft, int inRight,
                     int inTop, int inBottom, bool inSelected);
    void DrawBackPlane(QPainter& ioPainter, const QRect& inRect, bool inSelected, std::uint16_t inChannelCode);
    void DrawNoWaveform(QPainter& ioPainter, const QRect& inRect);
    // Draws columns inLeft..inRight of the waveform from one fetch.
    bool DrawChunk(QPainter& ioPainter, int inLeft, int inRight, int inTop, int inBottom);

    // Whether a model message may have changed the samples: only those
    // that move the playback line, the selection or the markers, begin or
    // end a gesture or zoom vertically leave them as they were.
    static bool LeavesTheSamples(std::int32_t inMessage);

    COverviewBuffer* mOverview = nullptr;
    // What the overview buffer holds since the last fetch; a redraw of the
    // same columns at the same zoom uses it again until a model message
    // that may change the samples.
    struct FetchedValues {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t frames = 0;
        std::int32_t framesPerPixel = 0;
        bool operator==(const FetchedValues&) const = default;
    };
    FetchedValues mFetched;
    bool mFetchedValid = false;
    CXTimeRulerView* mTimeRuler = nullptr;
    CXLevelRulerView* mLevelRuler = nullptr;
    std::int32_t mTimeRulerID = 0;
    std::int32_t mLevelRulerID = 0;
    std::int32_t mCornerID = 0;
    std::int64_t mSelectionStartX = 0;
    std::int64_t mSelectionEndX = 0;
    std::int64_t mSelectionLastX = 0; // the column of the last selected frame
    std::uint16_t mSelectionChannel = 2;
    bool mHasSelection = false;
    bool mTracking = false;
    bool mDrawSampleLines = true;
    float mFollowMargin = 0.01f;
    std::int16_t mAutoScrollFactor = 1;
    // Rebuilt when next read after a marker change: a burst of changes (a
    // thousand markers removed, or their removal undone) costs one rebuild.
    mutable std::vector<WaveformMarkerItem> mMarkerItems;
    mutable bool mMarkerItemsStale = false;
    double mPlaybackImageX = 0.0;
    std::vector<QLineF> mLines; // reused by every draw
    CWaveformBars mBars;        // the columns at more than one frame a pixel
    Gesture mGesture;
    QTimer mAutoScrollTimer;
    int mClickCount = 0;
    bool mButtonDown = false;
    QElapsedTimer mLastClick;
    QPointF mLastClickPoint;
};
