/*
 * Holds the counted marker reference and works out where its item stands. RefreshImagePosition
 * stores the left edge, from which GetLineX and HitTest then work.
 */
#include "CXMarkerItem.h"

#include <cmath>

#include "CAudioMarker.h"
#include "StatusCodes.h"

namespace {
constexpr OSStatus kStatusBadAlignment = 2397;
// Pixels either side of a one-pixel line that still take the mouse.
constexpr double kLineSlop = 2.0;
} // namespace

CXMarkerItem::~CXMarkerItem()
{
    ReleaseMarker();
}

void CXMarkerItem::ReleaseMarker()
{
    if (mMarker != nullptr)
        mMarker->Release(nullptr);
    mMarker = nullptr;
}

OSStatus CXMarkerItem::Initialize(CAudioMarker* inMarker, std::int32_t inAlignment)
{
    ReleaseMarker();
    mAlignment = inAlignment;
    mMarker = inMarker;
    if (mMarker != nullptr)
        mMarker->AddRef(nullptr);
    return kStatusNoErr;
}

OSStatus CXMarkerItem::SetAlignment(std::int32_t inAlignment)
{
    if (inAlignment < kAlignCentre || inAlignment > kAlignRight)
        return kStatusBadAlignment;
    // The stored left edge stays until the next RefreshImagePosition.
    mAlignment = inAlignment;
    return kStatusNoErr;
}

std::int32_t CXMarkerItem::GetMarkerID() const
{
    return mMarker != nullptr ? mMarker->GetMarkerID() : 0;
}

std::uint32_t CXMarkerItem::GetMarkerPosition() const
{
    return mMarker != nullptr ? mMarker->GetPosition() : 0;
}

std::int32_t CXMarkerItem::LineOffset() const
{
    if (mWidth <= 1)
        return 0;
    // For a width of 9 the offset is 0 on the left, 8 on the right and 4 in the centre.
    switch (mAlignment) {
    case kAlignLeft:
        return 0;
    case kAlignRight:
        return mWidth - 1;
    default:
        return mWidth / 2;
    }
}

bool CXMarkerItem::RefreshImagePosition(double inFramesPerPixel, std::int64_t inScrollX)
{
    std::int64_t x = -LineOffset();
    // Frame 1000 at 10 frames per pixel, scrolled by 30, with a centred line in a width of 9,
    // gives 100 - 30 - 4 = 66, so the line stands at 70.
    if (inFramesPerPixel > 0.0)
        x = static_cast<std::int64_t>(std::trunc(static_cast<double>(GetMarkerPosition()) / inFramesPerPixel)) -
            inScrollX - LineOffset();
    if (x == mX)
        return false;
    mX = x;
    return true;
}

bool CXMarkerItem::HitTest(double inX, double) const
{
    if (!mVisible || mMarker == nullptr)
        return false;
    if (mWidth <= 1)
        return std::fabs(inX - static_cast<double>(GetLineX())) <= kLineSlop;
    // The right edge is exclusive: a head at 66 with a width of 9 takes x from 66 to just below
    // 75.
    return inX >= static_cast<double>(mX) && inX < static_cast<double>(mX + mWidth);
}
