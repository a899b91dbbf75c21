#pragma once
// One marker shown over a waveform: a painted item (not a widget) that holds
// a counted reference on its marker, its colour and where it stands in its
// view. Its view paints it, hit-tests it and places it again when the view
// scrolls, zooms or the marker moves. The line over the waveform
// (CXMarkerPane) and the head in the time ruler (CXMarkerHeadPane) are the
// two kinds. Positions are 64-bit: a marker past 2^24 frames stays exact.
// Main thread only.

#include <cstdint>

#include <QColor>

#include "MacTypes.h"

class CAudioMarker;
class QPainter;

class CXMarkerItem {
public:
    // Where the line stands in an item wider than one pixel.
    static constexpr std::int32_t kAlignCentre = 0;
    static constexpr std::int32_t kAlignLeft = 1;
    static constexpr std::int32_t kAlignRight = 2;

    explicit CXMarkerItem(std::int32_t inWidth) : mWidth(inWidth) {}
    CXMarkerItem(const CXMarkerItem&) = delete;
    CXMarkerItem& operator=(const CXMarkerItem&) = delete;
    virtual ~CXMarkerItem();

    // Shows inMarker (null: none) with an alignment; the kinds add their
    // colour and visibility rules.
    virtual OSStatus Initialize(CAudioMarker* inMarker, std::int32_t inAlignment);
    OSStatus SetAudioMarkerRef(CAudioMarker* inMarker) { return Initialize(inMarker, mAlignment); }
    // 0 to 2; 2397 and no change for others.
    OSStatus SetAlignment(std::int32_t inAlignment);
    std::int32_t GetAlignment() const { return mAlignment; }
    void SetColor(const QColor& inColor) { mColor = inColor; }
    const QColor& GetColor() const { return mColor; }

    CAudioMarker* GetAudioMarkerRef() const { return mMarker; }
    // The marker's ID (all 32 bits), 0 without a marker.
    std::int32_t GetMarkerID() const;
    // The marker's frame, 0 without a marker.
    std::uint32_t GetMarkerPosition() const;

    // Places the item for a zoom (frames per pixel) and a scroll position
    // (the image X shown at the view's left edge): left edge = frame / f -
    // scroll - the line's offset; at f <= 0 the left edge is minus the offset.
    // True when the item moved.
    bool RefreshImagePosition(double inFramesPerPixel, std::int64_t inScrollX);
    // The item's left edge in its view.
    std::int64_t GetXPosition() const { return mX; }
    // The x of the item's line in its view.
    std::int64_t GetLineX() const { return mX + LineOffset(); }
    // Moves the left edge by inDX.
    void MoveBy(std::int64_t inDX) { mX += inDX; }
    std::int32_t GetWidth() const { return mWidth; }

    bool IsVisible() const { return mVisible; }
    void SetVisible(bool inVisible) { mVisible = inVisible; }
    // True when x falls on the item (a line takes a few pixels either side).
    virtual bool HitTest(double inX, double inY) const;

    virtual void Draw(QPainter& ioPainter, int inHeight) const = 0;

protected:
    // The line's offset inside the item: 0 for an item one pixel wide.
    std::int32_t LineOffset() const;
    // Gives back the marker held.
    void ReleaseMarker();

    CAudioMarker* mMarker = nullptr;
    QColor mColor{0, 0, 0};
    std::int32_t mAlignment = kAlignCentre;
    std::int64_t mX = 0;
    bool mVisible = true;

private:
    std::int32_t mWidth;
};
