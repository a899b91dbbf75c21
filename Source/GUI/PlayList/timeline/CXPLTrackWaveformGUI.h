#pragma once
// CXPLTrackWaveformGUI: one lane of the PlayList track view, standing for one
// PlayList region. It is a painted item, not a widget: the track view lays it
// out (its frame is in image coordinates, 64-bit across), asks it to draw the
// part of an update that falls on it in the track view's own paint pass, and
// passes it the mouse gestures that fall on it. The lane turns each gesture
// into a lane message with the region's ID (PlayListLaneMessages.h) and
// broadcasts it to its listener, the track view, which edits the PlayList.
//
// Drawing: the background (selected or not), the region's waveform out of
// its file's overview data (min/max columns, or a polyline through the
// samples at one frame a pixel), fetched in chunks of at most the overview
// buffer's length, and, when shown, the gain envelope with its five stage
// handles: 0 end of the fade-in, 1 fade-in curve point, 2 gain, 3 start of
// the fade-out, 4 fade-out curve point. Main thread only.

#include <cstdint>
#include <memory>

#include <QPoint>
#include <QRect>

#include "CController.h"
#include "CWaveformBars.h"
#include "MacTypes.h"
#include "RGBColor.h"

class COverviewBuffer;
class CPlayListRegion;
class QPainter;

class CXPLTrackWaveformGUI : public CController {
public:
    enum Stage { kFadeInEnd = 0, kFadeInPoint = 1, kGain = 2, kFadeOutStart = 3, kFadeOutPoint = 4, kStageCount = 5 };
    // Hit-test parts.
    static constexpr std::int16_t kPartNone = 0;
    static constexpr std::int16_t kPartBody = 1;
    static constexpr std::int16_t kPartLeftEdge = 2;
    static constexpr std::int16_t kPartRightEdge = 3;
    static constexpr int kEdgeZone = 10;
    static constexpr int kStageSize = 6;
    // Values per overview buffer: the most columns one fetch covers.
    static constexpr std::uint32_t kOverviewLength = 4096;

    static constexpr RGBColor kBackPlaneColor{0x3030, 0x3C3C, 0x3C3C};
    static constexpr RGBColor kSelectionBackColor{0x3C3C, 0x6464, 0x6464};
    static constexpr RGBColor kSelectionColor{0x6C6C, 0xBCBC, 0xBCBC};
    static constexpr RGBColor kEnvelopeColor{0xDD00, 0xDD00, 0xDD00};

    CXPLTrackWaveformGUI();
    ~CXPLTrackWaveformGUI() override;
    CXPLTrackWaveformGUI(const CXPLTrackWaveformGUI&) = delete;
    CXPLTrackWaveformGUI& operator=(const CXPLTrackWaveformGUI&) = delete;

    // Binds the lane to its region (a reference is held) and makes its
    // overview buffer; 'nilP' for no region.
    OSStatus Initialize(CPlayListRegion* inRegion);
    CPlayListRegion* GetRegion() const { return mRegion; }
    // The region's ID, read again unless inUseKept (the region may be gone).
    std::int32_t GetPlayListRegionID(bool inUseKept);
    // The zoom that fits a length of frames into a width: the quotient,
    // rounded up, and above 128 the next multiple of 128 strictly above;
    // 0 for no width.
    static std::int32_t FitFramesPerPixel(std::uint64_t inFrames, double inWidth);
    // Rounds like the view base, except that multiples of 128 stay; 2397
    // for 0 or less.
    OSStatus SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool inRedraw);
    std::int32_t GetAudioFramesPerPix() const { return mFramesPerPixel; }
    // Takes the track view's zoom as it stands (the overview's need not be
    // a value that the rounding would give).
    void StoreFramesPerPixel(std::int32_t inFramesPerPixel) { mFramesPerPixel = inFramesPerPixel; }
    void SetVZoomFactor(float inFactor) { mVZoomFactor = inFactor; }
    float GetVZoomFactor() const { return mVZoomFactor; }

    // The frame in image coordinates: x and width 64-bit; y from inTop to
    // inTop + inHeight inclusive.
    void SetFrame(std::int64_t inImageX, int inTop, std::int64_t inWidth, int inHeight);
    std::int64_t GetImageX() const { return mImageX; }
    std::int64_t GetWidth() const { return mWidth; }
    int GetTop() const { return mTop; }
    int GetHeight() const { return mHeight; }
    void PlaceAt(std::int64_t inImageX) { mImageX = inImageX; }

    bool IsEnvCurveVisible() const { return mEnvelopeShown; }
    OSStatus ShowHideEnvCurve(bool inShow);

    // Draws the lane's part of the update rectangle (view coordinates; the
    // view's image origin is inOriginX): background, waveform, envelope
    // and stage handles.
    void DrawWaveform(QPainter& ioPainter, const QRect& inUpdate, std::int64_t inOriginX, const RGBColor& inWaveform,
                      const RGBColor& inXAxe);

    // ---- Mouse ------------------------------------------------------------------------------
    // Part under an image point: 0 outside, 2 and 3 in the edge zones of a
    // lane wider than 20 pixels, 1 elsewhere.
    std::int16_t HitTest(double inImageX, double inY) const;
    // The centre of a stage handle in image coordinates (half 0 upper,
    // 1 lower); false while it is not shown.
    bool GetStagePoint(int inStage, int inHalf, QPoint* outPoint) const;
    // The stage handle under an image point, or -1.
    int StageAt(double inImageX, double inY) const;
    // A stage handle's messages: kStageValue + stage with the movement
    // (QPoint*, x right and y up positive), kStageFirst/Last/Double + stage.
    OSStatus DoStageMessage(std::int32_t inMessage, const QPoint* inMovement);

    // The cursor resource over a part.
    static std::int32_t CursorFor(std::int32_t inClickMode, std::int16_t inPart, std::uint32_t inModifiers);
    // A press: chooses the tool by click mode and Control and runs it; the
    // drag tool's movements then arrive through DragBy and EndDrag.
    OSStatus DoSingleClick(double inImageX, std::int16_t inPart, std::uint32_t inModifiers, std::int32_t inClickMode);
    OSStatus DoDoubleClick(double inImageX);
    // A movement of the drag tool in whole pixels (right and down positive).
    void DragBy(int inDX, int inDY);
    void EndDrag();
    bool IsDragging() const { return mDrag.active; }

private:
    struct Band {
        int top = 0;
        int bottom = 0;
    };
    Band UpperBand() const;
    Band LowerBand() const;
    std::uint32_t FrameUnder(double inImageX) const;
    // Draws the columns [inLeft, inRight) (view x) whose first file frame is inFrom.
    void DrawColumns(QPainter& ioPainter, int inLeft, int inRight, std::int64_t inFrom, const RGBColor& inColor,
                     const RGBColor& inXAxe);
    void DrawEnvelope(QPainter& ioPainter, int inLeft, int inRight, std::int64_t inFrom);
    void DrawStages(QPainter& ioPainter, std::int64_t inOriginX);
    // The region's gain at a frame of its file, fades included.
    float EnvelopeAt(std::int64_t inFileFrame) const;

    struct DragState {
        bool active = false;
        bool started = false;
        std::int32_t start = 0;
        std::int32_t move = 0;
        std::int32_t end = 0;
        std::uint32_t frame = 0;
        std::uint32_t modifiers = 0;
    };

    // A fade-length or gain handle held by the mouse: the value at the press
    // and the mouse's movement since. The value follows from these, not from
    // the region's value of the moment, so that a drag past a limit (a fade
    // of nothing) and back ends where the mouse is.
    struct StageDrag {
        int stage = -1;
        double value = 0.0;
        double movedX = 0.0;
        double movedY = 0.0;
    };

    CPlayListRegion* mRegion = nullptr;
    std::unique_ptr<COverviewBuffer> mOverview;
    CWaveformBars mBars; // the columns at more than one frame a pixel
    std::int32_t mRegionID = 0;
    std::int32_t mFramesPerPixel = 0;
    float mVZoomFactor = 1.0f;
    bool mEnvelopeShown = false;
    std::int64_t mImageX = 0;
    std::int64_t mWidth = 200;
    int mTop = 0;
    int mHeight = 0;
    DragState mDrag;
    StageDrag mStageDrag;
};
