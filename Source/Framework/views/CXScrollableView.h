#pragma once
// A view whose drawing surface (its image) may be larger than its frame: the
// image size and the origin of the frame in the image are 64-bit, so long
// images (waveforms of hours at one frame a pixel) keep exact positions;
// conversions between frame and image coordinates; scroll units; a flag that
// makes a resize redraw the whole view. The controls use none of the
// scrolling.

#include <cstdint>

#include "CXView.h"

class CXScrollableView : public CXView {
public:
    using CXView::CXView;

    std::int64_t GetImageWidth() const { return mImageWidth; }
    std::int64_t GetImageHeight() const { return mImageHeight; }
    void SetImageSize(std::int64_t inWidth, std::int64_t inHeight);
    std::int64_t GetOriginX() const { return mOriginX; }
    std::int64_t GetOriginY() const { return mOriginY; }
    void SetScrollUnits(std::int32_t inX, std::int32_t inY);

    // Moves the frame's origin in the image (limited to the image), with a
    // redraw when asked.
    void ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw);
    void ScrollTo(float inX, float inY, std::uint8_t inRedraw);

    std::int64_t FrameToImageX(double inX) const;
    std::int64_t FrameToImageY(double inY) const;
    double ImageToFrameX(std::int64_t inX) const { return static_cast<double>(inX - mOriginX); }
    double ImageToFrameY(std::int64_t inY) const { return static_cast<double>(inY - mOriginY); }

    void SetRefreshAllWhenResized(bool inFlag) { mRefreshAllWhenResized = inFlag; }
    bool GetRefreshAllWhenResized() const { return mRefreshAllWhenResized; }

protected:
    void resizeEvent(QResizeEvent* inEvent) override;

private:
    std::int64_t mImageWidth = 0;
    std::int64_t mImageHeight = 0;
    std::int64_t mOriginX = 0;
    std::int64_t mOriginY = 0;
    std::int32_t mScrollUnitX = 1;
    std::int32_t mScrollUnitY = 1;
    bool mRefreshAllWhenResized = false;
};
