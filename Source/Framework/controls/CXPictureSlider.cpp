/*
 * Turns a value from 0 to 1 into the place of a knob picture on a base picture, and mouse movement
 * back into a value. AdjustBaseAndSliderRects derives the two rects, the travel and its inverse,
 * the factor, from the pictures, view size and flags; RefreshSlider then only shifts the knob, and
 * Draw paints both. While the mouse is held, HotSpotAction turns movement into a value for
 * MoveSlider. The flag setters do not lay out again, so AdjustBaseAndSliderRects has to follow
 * them.
 */
#include "CXPictureSlider.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "CAppError.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"

namespace {
constexpr OSType kCreator = TypeCode("PctS");
}

OSStatus CXPictureSliderPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXMessageSliderPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C001"), mBaseImage)
        .Text(TypeCode("C002"), mKnobImage)
        .Text(TypeCode("C003"), mPressedKnobImage)
        .Bool(TypeCode("C004"), mResizeKnob)
        .Bool(TypeCode("C005"), mHorizontal)
        .Long(TypeCode("C006"), mImageKind)
        .Status();
}

void CXPictureSliderPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXMessageSliderPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mBaseImage);
    ioParams.SetPStr(TypeCode("C002"), mKnobImage);
    ioParams.SetPStr(TypeCode("C003"), mPressedKnobImage);
    ioParams.SetBool(TypeCode("C004"), mResizeKnob);
    ioParams.SetBool(TypeCode("C005"), mHorizontal);
    ioParams.SetLong(TypeCode("C006"), mImageKind);
}

OSStatus CXPictureSlider::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXMessageSlider::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    // A failed load does not fail creation, since the status is not looked at. The layout made
    // inside this call still uses the old flags, which are read below; FinishCreate lays out again
    // with the final ones.
    SetGraphics(inParams.GetPStr(TypeCode("C001")).value_or(""), inParams.GetPStr(TypeCode("C002")).value_or(""),
                inParams.GetPStr(TypeCode("C003")).value_or(""), inParams.GetLong(TypeCode("C006")).value_or(0));
    mHorizontal = inParams.GetBool(TypeCode("C005")).value_or(mHorizontal);
    mResizeKnob = inParams.GetBool(TypeCode("C004")).value_or(mResizeKnob);
    return kStatusNoErr;
}

OSStatus CXPictureSlider::FinishCreate(QWidget*)
{
    AdjustBaseAndSliderRects();
    return kStatusNoErr;
}

OSStatus CXPictureSlider::SetGraphics(const std::string& inBase, const std::string& inKnob,
                                      const std::string& inPressedKnob, std::int32_t inKind)
{
    // Emptied first, so that an empty name, or one that comes after a failed load, leaves a null
    // picture instead of the earlier one.
    ReleaseGraphics();
    OSStatus status = kStatusNoErr;
    QImage* pictures[3] = {&mBase, &mKnob, &mPressedKnob};
    const std::string* names[3] = {&inBase, &inKnob, &inPressedKnob};
    for (int each = 0; each < 3 && status == kStatusNoErr; ++each)
        if (!names[each]->empty())
            status = LoadCGImageFromMainBundle(*names[each], *pictures[each], inKind);
    if (status != kStatusNoErr)
        DoErrorDebug("CXPictureSlider::SetGraphics FAILED", status);
    AdjustBaseAndSliderRects();
    update();
    return status;
}

void CXPictureSlider::SetGraphics(const QImage& inBase, const QImage& inKnob, const QImage& inPressedKnob)
{
    mBase = inBase;
    mKnob = inKnob;
    mPressedKnob = inPressedKnob;
    AdjustBaseAndSliderRects();
    update();
}

void CXPictureSlider::ReleaseGraphics()
{
    mBase = QImage();
    mKnob = QImage();
    mPressedKnob = QImage();
}

void CXPictureSlider::resizeEvent(QResizeEvent* inEvent)
{
    CXMessageSlider::resizeEvent(inEvent);
    AdjustBaseAndSliderRects();
}

void CXPictureSlider::AdjustBaseAndSliderRects()
{
    if (mBase.isNull() || mKnob.isNull())
        return;
    const float width = static_cast<float>(std::max(0, this->width()));
    const float height = static_cast<float>(std::max(0, this->height()));
    const double value = GetSliderNormValue();
    mBaseRect = QRectF(0.0, 0.0, width, height);
    QRectF knob = mBaseRect;
    if (!mHorizontal) {
        // Example with the resize flag: a view 200 high, a base picture 100 high and a knob
        // picture 20 high give a length of 20 * 200 / 100 = 40, a travel of 160 and a factor of
        // 1/160. At value 0.5 the knob's bottom is 200 - 80 = 120 and its top 80.
        const float length = mResizeKnob && mBase.height() != 0
                                 ? static_cast<float>(mKnob.height()) * (height / static_cast<float>(mBase.height()))
                                 : std::min(height, static_cast<float>(mKnob.height()));
        double bottom = mBaseRect.bottom();
        // A knob that fills the base (or a view without height) cannot move.
        if (length >= height) {
            // The zero factor also tells RefreshSlider that there is nothing to shift, and no
            // division by a zero travel takes place.
            mFactor = mTravel = 0.0f;
        } else {
            mTravel = height - length;
            mFactor = 1.0f / mTravel;
            bottom -= std::trunc(value * mTravel);
        }
        knob.setBottom(static_cast<std::int16_t>(bottom));
        knob.setTop(static_cast<std::int16_t>(knob.bottom() - std::trunc(length)));
    } else {
        const float length = mResizeKnob && mBase.width() != 0
                                 ? static_cast<float>(mKnob.width()) * (width / static_cast<float>(mBase.width()))
                                 : std::min(width, static_cast<float>(mKnob.width()));
        double left = mBaseRect.left();
        if (length >= width) {
            mFactor = mTravel = 0.0f;
        } else {
            mTravel = width - length;
            mFactor = 1.0f / mTravel;
            left += std::trunc(value * mTravel);
        }
        knob.setLeft(left);
        knob.setRight(left + std::trunc(length));
        // An unscaled knob lower than the base picture is centred across the track by the picture
        // heights: base 40 and knob 20 give top 10 and bottom 30. Otherwise the knob takes the
        // full height of the view.
        if (mKnob.height() < mBase.height() && !mResizeKnob) {
            const double top = std::trunc((mBase.height() - mKnob.height()) * 0.5);
            knob.setTop(top);
            knob.setBottom(top + mKnob.height());
        }
    }
    mKnobRect = knob;
}

OSStatus CXPictureSlider::RefreshSlider()
{
    if (mFactor == 0.0f) {
        update();
        return kStatusNoErr;
    }
    const double value = GetSliderNormValue();
    if (!mHorizontal) {
        // The offset is cut to whole points as in the layout, so both put the knob at the same
        // place for the same value.
        const double bottom = mBaseRect.bottom() - static_cast<std::int16_t>(std::trunc(value * mTravel));
        if (bottom != mKnobRect.bottom())
            mKnobRect.translate(0.0, bottom - mKnobRect.bottom());
    } else {
        const double left = mBaseRect.left() + value * mTravel;
        if (left != mKnobRect.left())
            mKnobRect.translate(left - mKnobRect.left(), 0.0);
    }
    update();
    return kStatusNoErr;
}

std::int16_t CXPictureSlider::HitTest(const QPointF& inPoint) const
{
    // The knob lies on the base, so it has to be tested first, or a press on it would count as a
    // press on the track.
    if (mKnobRect.contains(inPoint))
        return 2;
    if (mBaseRect.contains(inPoint))
        return 1;
    return 0;
}

void CXPictureSlider::Draw(QPainter& ioPainter)
{
    if (mBase.isNull() || mKnob.isNull())
        return;
    ioPainter.drawImage(mBaseRect, mBase);
    ioPainter.drawImage(mKnobRect, mPressed && !mPressedKnob.isNull() ? mPressedKnob : mKnob);
}

OSStatus CXPictureSlider::StartTracking(const QPointF& inPoint, std::uint32_t inModifiers)
{
    mPressed = true;
    mGrabOffset = 0.0f;
    const std::int16_t part = HitTest(inPoint);
    const double value = GetSliderNormValue();
    if (part == 2) {
        // Measured from the edge that follows the value, bottom or left, so the vertical offset is
        // zero or negative. HotSpotAction needs it to tell when the knob would reach an end.
        mGrabOffset = static_cast<float>(!mHorizontal ? inPoint.y() - mKnobRect.bottom() : inPoint.x() - mKnobRect.left());
    } else if (part == 1) {
        double moved = value;
        if (!mHorizontal) {
            mGrabOffset = static_cast<float>(mKnobRect.height() / 2.0);
            // Positive when the press lies above the knob's centre. The jump aims to centre the
            // knob on the press; if that would push it past an end of the base, the value goes
            // straight to that end. With a travel of 160, a press 16 points above the centre adds
            // 0.1.
            const double distance = mKnobRect.center().y() - inPoint.y();
            if (distance < 0 && mKnobRect.bottom() - distance > mBaseRect.bottom())
                moved = 0.0;
            else if (distance > 0 && mKnobRect.top() - distance < mBaseRect.top())
                moved = 1.0;
            else
                moved = value + distance * mFactor;
        } else {
            mGrabOffset = static_cast<float>(mKnobRect.width() / 2.0);
            // Example: base from 0 to 200, knob from 90 to 110 at value 0.5, travel 180. A press
            // at 150 gives distance 50 and value 0.5 + 50/180, about 0.78, which puts the knob at
            // 140 to 160.
            const double distance = inPoint.x() - mKnobRect.center().x();
            if (distance > 0 && mKnobRect.right() + distance >= mBaseRect.right())
                moved = 1.0;
            else if (distance < 0 && mKnobRect.left() + distance < mBaseRect.left())
                moved = 0.0;
            else
                moved = std::clamp(value + distance * mFactor, 0.0, 1.0);
        }
        MoveSlider(moved);
    }
    StartMoving(inModifiers);
    update();
    return kStatusNoErr;
}

// Between the ends the value changes by the movement since the previous point, so the knob does
// not snap to the pointer; the pointer's position only decides when an end is reached.
OSStatus CXPictureSlider::HotSpotAction(const QPointF& inPoint, const QPointF& inPrevious, bool, std::uint32_t)
{
    if (inPoint == inPrevious)
        return kStatusNoErr;
    const float value = static_cast<float>(GetSliderNormValue());
    float moved = value;
    if (!mHorizontal) {
        // Example: a knob 40 high on a base 200 high, grabbed 10 above its bottom edge, has offset
        // -10. A y over 190 then gives value 0 and a y under 30 gives 1.
        if (inPoint.y() > mBaseRect.bottom() + mGrabOffset)
            moved = 0.0f;
        else if (inPoint.y() < mBaseRect.top() + mKnobRect.height() + mGrabOffset)
            moved = 1.0f;
        else
            moved = value + static_cast<float>(inPrevious.y() - inPoint.y()) * mFactor;
    } else {
        // Example: a knob 20 wide on a base 200 wide, grabbed 5 from its left edge: x over 185
        // gives 1, x under 5 gives 0.
        if (inPoint.x() > mBaseRect.right() - (mKnobRect.width() - mGrabOffset))
            moved = 1.0f;
        else if (inPoint.x() < mBaseRect.left() + mGrabOffset)
            moved = 0.0f;
        else
            moved = value + static_cast<float>(inPoint.x() - inPrevious.x()) * mFactor;
    }
    MoveSlider(moved);
    update();
    return kStatusNoErr;
}

OSStatus CXPictureSlider::EndTracking(std::int16_t, std::int16_t, std::uint32_t inModifiers)
{
    StopMoving(inModifiers);
    mPressed = false;
    update();
    return kStatusNoErr;
}
