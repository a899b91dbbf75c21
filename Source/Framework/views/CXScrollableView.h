#pragma once
// A view whose drawing surface (its image) may be larger than its frame: the
// image size and the origin of the frame in the image are 64-bit, so long
// images (waveforms of hours at one frame a pixel) keep exact positions;
// conversions between frame and image coordinates; scroll units; a flag that
// makes a resize redraw the whole view. The controls use none of the
// scrolling.
//
// The origin is kept as the scrolling position (the image point shown at the
// frame's top-left corner, never negative). After the image size changed
// the view broadcasts kMsgImageResized (no parameter); after the position
// changed kMsgImageScrolled with the new ScrollPosition. Either also tells a
// framework superview (a scroller) through SubImageChanged when the frame or
// the units change.

#include <cstdint>

#include "CXView.h"

// Broadcast by scrollable views.
constexpr std::int32_t kMsgImageResized = 2001;
constexpr std::int32_t kMsgImageScrolled = 2002; // const ScrollPosition*

struct ScrollPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

class CXScrollableView : public CXView {
public:
    using CXView::CXView;

    std::int64_t GetImageWidth() const { return mImageWidth; }
    std::int64_t GetImageHeight() const { return mImageHeight; }
    // Sets the image size (keeping the position within the new limits)
    // without telling anyone.
    void SetImageSize(std::int64_t inWidth, std::int64_t inHeight);
    // Sets the image size, redraws when asked and broadcasts kMsgImageResized
    // (also when the size stays).
    virtual void ResizeImageTo(std::int64_t inWidth, std::int64_t inHeight, bool inRedraw);
    std::int64_t GetOriginX() const { return mOriginX; }
    std::int64_t GetOriginY() const { return mOriginY; }
    // The scroll units stay at 1 whatever is asked; a framework superview is
    // told that the image changed.
    void SetScrollUnits(std::int32_t inX, std::int32_t inY);
    // The scrolling step of one line (a wheel notch, an arrow key).
    static constexpr std::int32_t kLineSize = 20;

    // Moves the frame's origin in the image (limited to the image unless
    // ScrollsPastImageEdges), with a redraw when asked; true when it moved.
    virtual bool ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw);
    bool ScrollTo(float inX, float inY, std::uint8_t inRedraw);
    // Moves the image by a distance: a positive delta moves the image right
    // or down, which lowers the scrolling position. False for (0, 0).
    virtual bool ScrollBy(std::int64_t inDX, std::int64_t inDY, bool inRedraw);
    // The largest position in each direction (0 when the image fits).
    std::int64_t GetScrollingMaxX() const;
    std::int64_t GetScrollingMaxY() const;

    std::int64_t FrameToImageX(double inX) const;
    std::int64_t FrameToImageY(double inY) const;
    double ImageToFrameX(std::int64_t inX) const { return static_cast<double>(inX - mOriginX); }
    double ImageToFrameY(std::int64_t inY) const { return static_cast<double>(inY - mOriginY); }
    double ImageToFrameX(double inX) const { return inX - static_cast<double>(mOriginX); }
    double ImageToFrameY(double inY) const { return inY - static_cast<double>(mOriginY); }
    // Whether the image rectangle shows in the frame.
    bool ImageRectIntersectsFrame(double inLeft, double inTop, double inRight, double inBottom) const;

    void SetRefreshAllWhenResized(bool inFlag) { mRefreshAllWhenResized = inFlag; }
    bool GetRefreshAllWhenResized() const { return mRefreshAllWhenResized; }

    // Tells a framework superview that this view's image or frame changed.
    void NotifySubImageChanged();

protected:
    // After the position changed by (dx, dy); the base redraws everything.
    virtual void AdaptToScroll(std::int64_t inDX, std::int64_t inDY);
    // True lets the origin go one frame width before the image and up to its
    // right edge, so that a point near either end can sit at a frame edge
    // (the part outside the image is empty).
    virtual bool ScrollsPastImageEdges() const { return false; }
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    std::int64_t mImageWidth = 0;
    std::int64_t mImageHeight = 0;
    std::int64_t mOriginX = 0;
    std::int64_t mOriginY = 0;
    bool mRefreshAllWhenResized = false;
};
