#pragma once
// CXWaveformGUI: the base of every view that shows audio on a horizontal time
// axis. It is the view of one audio generator (bound as a CManagerGUI) and a
// scrollable view whose image is the whole timeline at the current zoom.
//
// It holds the horizontal zoom (whole sample frames per pixel), a vertical
// zoom factor and the view's colours, converts between frames and image x in
// double precision (exact far beyond 2^24 frames), carries the zoom
// operations and declares the hooks through which marker lines, marker heads
// and the time ruler drag markers and the view. It draws nothing itself.
// Main thread only.

#include <cstdint>
#include <optional>

#include <QPointF>

#include "CAudioGeneratorGUI.h"
#include "CXScrollableView.h"
#include "MacTypes.h"
#include "RGBColor.h"

class CAudioMarker;

class CXWaveformGUI : public CXScrollableView, public CAudioGeneratorGUI {
public:
    explicit CXWaveformGUI(QWidget* inParent = nullptr);
    ~CXWaveformGUI() override;

    // ---- Horizontal zoom and conversions ------------------------------------------
    virtual std::int32_t GetAudioFramesPerPix() const { return mFramesPerPixel; }
    // Rounds and stores the zoom (RoundFramesPerPixel) and redraws; 2397 for
    // a value of 0 or less, 0 without a redraw for the value already stored.
    virtual OSStatus SetAudioFramesPerPix(std::int32_t inFramesPerPixel, bool inRedraw);
    // The zoom actually stored for a requested one: above 128 the smallest
    // multiple of 128 strictly above it; an odd value up to 127 other than 1
    // becomes the next even one.
    static std::int32_t RoundFramesPerPixel(std::int32_t inFramesPerPixel);
    // Image x of a frame (0 while no zoom is set) and the frame of an image x
    // (0 for x of 0 or less).
    virtual double SampleFrameToImage(double inFrame) const;
    virtual double ImageToSampleFrame(double inImageX) const;
    // The base answers the frame; views that know a sample rate answer ms.
    virtual double ImageToMSec(double inImageX) const { return ImageToSampleFrame(inImageX); }
    // The image x where the audio ends, for a view of one file; none for a
    // view whose timeline has no end of its own.
    virtual std::optional<double> GetAudioEndImageX() const { return std::nullopt; }
    // The frame under the horizontal centre of the view.
    std::uint32_t GetVisibleCentreFrame() const;

    // Zooms in by a factor about the frame under the view's centre, which
    // stays under the centre.
    virtual OSStatus DoHZoomIn(std::uint32_t inFactor);
    // Divides the zoom by the factor (at least 1 frame per pixel) and
    // centres the frame.
    virtual OSStatus DoHZoomIn(std::uint32_t inFactor, std::uint32_t inFrame);
    // Multiplies the zoom while the image is wider than the view, keeping
    // the frame at the left edge.
    virtual OSStatus DoHZoomOut(std::uint32_t inFactor);
    virtual OSStatus DoZoomToNearestMarkers(std::uint32_t /*inFrame*/) { return 0; }
    virtual OSStatus DoHFullZoomOut() { return 0; }
    virtual OSStatus DoHFullZoomIn(std::uint32_t inFrame);
    // Fits frames inFirst to inEnd to the view's width and centres them.
    virtual OSStatus DoZoomFromTo(std::uint32_t inFirst, std::uint32_t inEnd);

    // ---- Vertical zoom ------------------------------------------------------------------
    virtual OSStatus DoVZoomIn(std::uint32_t inFactor);
    virtual OSStatus DoVZoomOut(std::uint32_t inFactor);
    virtual OSStatus DoVFullZoomOut() { return DoSetVZoomTo(1.0f); }
    virtual float GetVZoomFactor() const { return mVZoomFactor; }
    // Stores a factor above 0 and redraws; 2397 otherwise.
    virtual OSStatus DoSetVZoomTo(float inFactor);
    virtual OSStatus DoHVFullZoomOut();

    // Scrolls the image so that the frame is at the left edge.
    virtual void ScrollToByAudioFrame(double inFrame, bool inRedraw);

    // ---- Colours --------------------------------------------------------------------------
    const RGBColor& GetWaveformColor() const { return mWaveformColor; }
    const RGBColor& GetBackPlaneColor() const { return mBackPlaneColor; }
    const RGBColor& GetXAxeColor() const { return mXAxeColor; }
    const RGBColor& GetSelectionColor() const { return mSelectionColor; }
    const RGBColor& GetSelectionBackColor() const { return mSelectionBackColor; }
    virtual void SetWaveformColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetBackPlaneColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetXAxeColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetSelectionColor(const RGBColor& inColor, bool inRedraw);
    virtual void SetSelectionBackColor(const RGBColor& inColor, bool inRedraw);
    // Takes the class-wide defaults again and redraws.
    virtual OSStatus RefreshWaveformColors();
    // The class-wide defaults (the factory settings of the editor preferences).
    static void SetDefaultWaveformColor(const RGBColor& inColor) { sDefaults[kWaveform] = inColor; }
    static void GetDefaultWaveformColor(RGBColor* outColor) { *outColor = sDefaults[kWaveform]; }
    static void SetDefaultSelectionColor(const RGBColor& inColor) { sDefaults[kSelection] = inColor; }
    static void GetDefaultSelectionColor(RGBColor* outColor) { *outColor = sDefaults[kSelection]; }
    static void SetDefaultBackPlaneColor(const RGBColor& inColor) { sDefaults[kBackPlane] = inColor; }
    static void GetDefaultBackPlaneColor(RGBColor* outColor) { *outColor = sDefaults[kBackPlane]; }
    static void SetDefaultSelectionBackColor(const RGBColor& inColor) { sDefaults[kSelectionBack] = inColor; }
    static void GetDefaultSelectionBackColor(RGBColor* outColor) { *outColor = sDefaults[kSelectionBack]; }
    static void SetDefaultXAxeColor(const RGBColor& inColor) { sDefaults[kXAxe] = inColor; }
    static void GetDefaultXAxeColor(RGBColor* outColor) { *outColor = sDefaults[kXAxe]; }

    // ---- Hooks of the marker lines, marker heads and the time ruler ----------------------
    // A drag of a marker: asked, started (inShift 1 while Shift is held),
    // moved for each horizontal movement (true ends it early) and ended, with
    // points in this view's coordinates.
    virtual bool AllowMarkerDrag() { return true; }
    virtual bool StartMarkerDrag(CAudioMarker* /*inMarker*/, std::int32_t /*inShift*/, const QPointF& /*inPoint*/)
    {
        return false;
    }
    virtual bool MoveMarkerToPortPoint(CAudioMarker* /*inMarker*/, const QPointF& /*inPoint*/) { return false; }
    virtual bool EndMarkerDrag(CAudioMarker* /*inMarker*/, const QPointF& /*inPoint*/) { return false; }
    // A drag of the time ruler: false refuses it; the distance is the
    // previous x minus the current one.
    virtual bool StartTimeRulerDrag() { return false; }
    virtual bool DragTimeRulerBy(double /*inDistance*/) { return false; }
    virtual void EndTimeRulerDrag() {}

    // Colours as Qt colours.
    static QColor ToQColor(const RGBColor& inColor);

protected:
    // Stores the zoom as it stands (the callers have rounded it).
    void StoreFramesPerPixel(std::int32_t inFramesPerPixel) { mFramesPerPixel = inFramesPerPixel; }
    // Scrolls so that the image x stands at the centre of the view.
    void ScrollImageXToCentre(double inImageX, bool inRedraw);

private:
    enum ColorIndex { kWaveform, kSelection, kBackPlane, kSelectionBack, kXAxe, kNoWave, kColorCount };
    static RGBColor sDefaults[kColorCount];
    void CopyDefaultColors();

    std::int32_t mFramesPerPixel = 0;
    float mVZoomFactor = 1.0f;
    RGBColor mWaveformColor;
    RGBColor mSelectionColor;
    RGBColor mBackPlaneColor;
    RGBColor mSelectionBackColor;
    RGBColor mXAxeColor;
    RGBColor mNoWaveColor;
};
