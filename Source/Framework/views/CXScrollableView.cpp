/*
 * Keeps a 64-bit position inside an image that may be larger than the widget, and converts between
 * frame and image coordinates. Image resizes, widget resizes and relative moves end in the 64-bit
 * ScrollTo, which limits and stores the origin and broadcasts kMsgImageScrolled. A widget resize
 * is then reported to the superview, while an image resize is announced by kMsgImageResized.
 */
#include "CXScrollableView.h"

#include <algorithm>
#include <cmath>

void CXScrollableView::SetImageSize(std::int64_t inWidth, std::int64_t inHeight)
{
    mImageWidth = std::max<std::int64_t>(0, inWidth);
    mImageHeight = std::max<std::int64_t>(0, inHeight);
    // Scrolling to the present origin just applies the new limits: a 300 wide frame at 650 goes to
    // 500 when the image shrinks from 1000 to 800. Such a move is broadcast as well.
    ScrollTo(mOriginX, mOriginY, false);
}

void CXScrollableView::ResizeImageTo(std::int64_t inWidth, std::int64_t inHeight, bool inRedraw)
{
    SetImageSize(inWidth, inHeight);
    if (inRedraw)
        update();
    BroadcastMessage(kMsgImageResized, nullptr);
}

void CXScrollableView::SetScrollUnits(std::int32_t, std::int32_t)
{
    NotifySubImageChanged();
}

std::int64_t CXScrollableView::GetScrollingMaxX() const
{
    return std::max<std::int64_t>(0, mImageWidth - width());
}

std::int64_t CXScrollableView::GetScrollingMaxY() const
{
    return std::max<std::int64_t>(0, mImageHeight - height());
}

bool CXScrollableView::ScrollTo(std::int64_t inX, std::int64_t inY, bool inRedraw)
{
    const bool past = ScrollsPastImageEdges();
    // With a 300 wide frame and a 1000 wide image, x may run from 0 to 700, or from -300 to 1000
    // past the edges.
    const std::int64_t x = past ? std::clamp<std::int64_t>(inX, -std::int64_t{width()}, mImageWidth)
                                : std::clamp<std::int64_t>(inX, 0, GetScrollingMaxX());
    const std::int64_t y = std::clamp<std::int64_t>(inY, 0, GetScrollingMaxY());
    if (x == mOriginX && y == mOriginY)
        return false;
    // The image moves against the origin: going from 100 to 140 gives -40.
    const std::int64_t dx = mOriginX - x;
    const std::int64_t dy = mOriginY - y;
    mOriginX = x;
    mOriginY = y;
    if (inRedraw)
        AdaptToScroll(dx, dy);
    ScrollPosition position{x, y};
    BroadcastMessage(kMsgImageScrolled, &position);
    return true;
}

bool CXScrollableView::ScrollTo(float inX, float inY, std::uint8_t inRedraw)
{
    return ScrollTo(static_cast<std::int64_t>(std::llround(inX)), static_cast<std::int64_t>(std::llround(inY)),
                    inRedraw != 0);
}

bool CXScrollableView::ScrollBy(std::int64_t inDX, std::int64_t inDY, bool inRedraw)
{
    if (inDX == 0 && inDY == 0)
        return false;
    return ScrollTo(mOriginX - inDX, mOriginY - inDY, inRedraw);
}

std::int64_t CXScrollableView::FrameToImageX(double inX) const
{
    // Floor keeps points left of the frame apart from its first column: with origin 100, -0.5
    // gives 99, where a plain cast would give 100.
    return mOriginX + static_cast<std::int64_t>(std::floor(inX));
}

std::int64_t CXScrollableView::FrameToImageY(double inY) const
{
    return mOriginY + static_cast<std::int64_t>(std::floor(inY));
}

bool CXScrollableView::ImageRectIntersectsFrame(double inLeft, double inTop, double inRight, double inBottom) const
{
    const double left = ImageToFrameX(inLeft);
    const double top = ImageToFrameY(inTop);
    const double right = ImageToFrameX(inRight);
    const double bottom = ImageToFrameY(inBottom);
    // Touching is not enough: at origin 100 in a 300 wide frame, an image rectangle starting at
    // 400 lands on 300 and does not show. Empty rectangles never do.
    return right > 0.0 && bottom > 0.0 && left < width() && top < height() && right > left && bottom > top;
}

void CXScrollableView::NotifySubImageChanged()
{
    if (CXView* super = GetSuperCXView())
        super->SubImageChanged(this);
}

void CXScrollableView::AdaptToScroll(std::int64_t, std::int64_t)
{
    update();
}

void CXScrollableView::resizeEvent(QResizeEvent* inEvent)
{
    CXView::resizeEvent(inEvent);
    // A larger frame may leave the position beyond the new maximum.
    ScrollTo(mOriginX, mOriginY, false);
    if (mRefreshAllWhenResized)
        update();
    NotifySubImageChanged();
}
