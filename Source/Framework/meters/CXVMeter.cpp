/*
 * Turns levels into a bar position that jumps up and sinks back by itself. SetVMeterValue raises
 * the position or, on request, drops it to 0; the gradual fall happens in DoTimePoll, which the
 * time poller calls once Initialize has registered the meter. Both pass the resulting position to
 * the attached readout, and Draw splits the lit and unlit images at it.
 */
#include "CXVMeter.h"

#include <vector>

#include <QPainter>

#include "CNumericalUtilities.h"
#include "CTimePoller.h"
#include "CXVMeterPeakValue.h"
#include "ParamBag.h"
#include "PlaceholderProperties.h"
#include "StatusCodes.h"
#include "Ticks.h"

namespace {
constexpr OSType kCreator = TypeCode("Vmtr");
}

OSStatus CXVMeterPrms::GetProperties(const QObject* inPlaceholder)
{
    return PlaceholderProperties(inPlaceholder, kCreator, CXViewPrms::GetProperties(inPlaceholder))
        .Text(TypeCode("C001"), mLitImage)
        .Text(TypeCode("C002"), mUnlitImage)
        .Bool(TypeCode("C003"), mVertical)
        .Long(TypeCode("C004"), mImageKind)
        .Status();
}

void CXVMeterPrms::PrepareInitialize(ParamBag& ioParams) const
{
    CXViewPrms::PrepareInitialize(ioParams);
    ioParams.SetPStr(TypeCode("C001"), mLitImage);
    ioParams.SetPStr(TypeCode("C002"), mUnlitImage);
    ioParams.SetBool(TypeCode("C003"), mVertical);
    ioParams.SetLong(TypeCode("C004"), mImageKind);
}

CXVMeter::CXVMeter(QWidget* inParent) : CXControl(inParent) {}

CXVMeter::~CXVMeter()
{
    CTimePoller::RemoveReceiverToTimePoller(this);
}

OSStatus CXVMeter::Initialize(const ParamBag& inParams)
{
    const OSStatus status = CXControl::Initialize(inParams);
    if (status != kStatusNoErr)
        return status;
    const auto lit = inParams.GetPStr(TypeCode("C001"));
    const auto unlit = inParams.GetPStr(TypeCode("C002"));
    const auto kind = inParams.GetLong(TypeCode("C004"));
    // The images are loaded only when all three values came with the parameters; otherwise they
    // stay null and Draw paints nothing.
    if (lit && unlit && kind)
        SetGraphics(*lit, *unlit, *kind);
    if (const auto vertical = inParams.GetBool(TypeCode("C003")))
        mVertical = *vertical;
    CTimePoller::AddReceiverToTimePoller(this);
    return kStatusNoErr;
}

OSStatus CXVMeter::SetGraphics(const std::string& inLitName, const std::string& inUnlitName, std::int32_t inKind)
{
    const OSStatus status = LoadImagePair(inLitName, inUnlitName, inKind, mLit, mUnlit);
    update();
    return status;
}

void CXVMeter::SetVMeterValue(float inLevel, bool inImmediate)
{
    if (inImmediate && mPosition != 0.0f) {
        mPosition = 0.0f;
        update();
    } else {
        const float position =
            static_cast<float>(TableValue2Norm(static_cast<double>(CNumericalUtilities::AmpTodB(inLevel))));
        // A lower level is ignored here and left to the fall. Setting both times to the same tick
        // makes the next fall start again at the plain factor.
        if (position > mPosition) {
            mPosition = position;
            mRiseTime = mLastStepTime = TickCount();
            update();
        }
    }
    if (mReadout != nullptr)
        mReadout->SetVMeterValue(mPosition);
}

void CXVMeter::DoTimePoll(EventRecord*)
{
    if (mPosition == 0.0f)
        return;
    const std::uint32_t now = TickCount();
    // Unsigned subtraction keeps the elapsed count right when the tick counter wraps around.
    if (now - mLastStepTime < kTickStep)
        return;
    // The ticks from the last step back to the last rise: 0 on the first
    // step, then more negative at each step. Computed signed, so the factor
    // shrinks instead of wrapping to a huge unsigned count.
    const auto sinceRise = static_cast<std::int32_t>(mRiseTime - mLastStepTime);
    // From position 1.0 with steps 4 ticks apart: 1.0 * 0.975 = 0.975, then 0.975 * (0.975 - 4 /
    // 500) = 0.943, then 0.943 * 0.959 = 0.904.
    mPosition *= mFallFactor + static_cast<float>(sinceRise) / 500.0f;
    // The snap to an exact 0 ends the fall, and the test at the top then skips further polls.
    if (mPosition < kZeroPosition)
        mPosition = 0.0f;
    mLastStepTime = now;
    update();
    if (mReadout != nullptr)
        mReadout->SetVMeterValue(mPosition);
}

OSStatus CXVMeter::SetPeakTextCntrlRelTime(std::int32_t inTicks)
{
    if (mReadout == nullptr)
        return kStatusMissingObject;
    mReadout->SetReleaseTime(inTicks);
    return kStatusNoErr;
}

void CXVMeter::TurnOFFVMeterPeak()
{
    if (mReadout != nullptr)
        mReadout->TurnOFFVMeterPeak();
}

OSStatus CXVMeter::SetTableSelf()
{
    if (mReadout != nullptr && HasTable()) {
        const std::uint32_t count = GetTableLength();
        std::vector<double> values(count);
        // Samples the meter's own scale at even steps, so 8 values are read at 0, 1/7, 2/7 and so
        // on up to 1. The single-value case avoids a division by zero.
        for (std::uint32_t i = 0; i < count; ++i)
            values[i] = Norm2TableValue(count > 1 ? static_cast<double>(i) / (count - 1) : 0.0);
        mReadout->SetTable(values.data(), count);
    }
    return kStatusNoErr;
}

void CXVMeter::Draw(QPainter& ioPainter)
{
    const QRectF bounds = rect();
    if (mLit.isNull() || mUnlit.isNull())
        return;
    // Vertical bars are lit from the bottom: at position 0.25 in a height of 100 the unlit image
    // covers the top 75. Horizontal ones are lit from the left, so a width of 200 shows 50 lit.
    if (mVertical) {
        ioPainter.drawImage(bounds, mLit);
        const double unlitHeight = (1.0 - mPosition) * bounds.height();
        ioPainter.save();
        ioPainter.setClipRect(QRectF(0, 0, bounds.width(), unlitHeight));
        ioPainter.drawImage(bounds, mUnlit);
        ioPainter.restore();
    } else {
        ioPainter.drawImage(bounds, mUnlit);
        ioPainter.save();
        ioPainter.setClipRect(QRectF(0, 0, mPosition * bounds.width(), bounds.height()));
        ioPainter.drawImage(bounds, mLit);
        ioPainter.restore();
    }
}
