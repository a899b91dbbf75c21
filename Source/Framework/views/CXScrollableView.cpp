#include "CXScrollableView.h"

#include <algorithm>
#include <cmath>

void CXScrollableView::SetImageSize(std::int64_t inWidth, std::int64_t inHeight)
{
    mImageWidth = std::max<std::int64_t>(0, inWidth);
    mImageHeight = std::max<std::int64_t>(0, inHeight);
    ScrollTo(mOriginX, mOriginY, false);
}

void CXScrollableView::SetScrollUnits(std::int32_t inX, std::int32_t inY)
{
    mScrollUnitX = std::max(1, inX);
    mScrollUnitY = std::max(1, inY);
}

void CXScrollableView::ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw)
{
    const std::int64_t maxX = std::max<std::int64_t>(0, mImageWidth - width());
    const std::int64_t maxY = std::max<std::int64_t>(0, mImageHeight - height());
    const std::int64_t x = std::clamp<std::int64_t>(inX, 0, maxX);
    const std::int64_t y = std::clamp<std::int64_t>(inY, 0, maxY);
    if (x == mOriginX && y == mOriginY)
        return;
    mOriginX = x;
    mOriginY = y;
    if (inRedraw)
        update();
}

void CXScrollableView::ScrollTo(float inX, float inY, std::uint8_t inRedraw)
{
    ScrollTo(static_cast<std::int64_t>(std::llround(inX)), static_cast<std::int64_t>(std::llround(inY)),
             inRedraw != 0);
}

std::int64_t CXScrollableView::FrameToImageX(double inX) const
{
    return mOriginX + static_cast<std::int64_t>(std::floor(inX));
}

std::int64_t CXScrollableView::FrameToImageY(double inY) const
{
    return mOriginY + static_cast<std::int64_t>(std::floor(inY));
}

void CXScrollableView::resizeEvent(QResizeEvent* inEvent)
{
    CXView::resizeEvent(inEvent);
    if (mRefreshAllWhenResized)
        update();
}
