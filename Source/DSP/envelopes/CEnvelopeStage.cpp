/*
 * Computes a gain per frame from two end gains and a normalised shape table, and builds that table
 * from fade parameters. SetEnvelopeFadePrms and the control point setters store the parameters,
 * then lead to SetTableByExponent or SetTableByBezier, which fill and install the table that
 * GetEnvelopeValue reads. mBezier caches basis weights for one degree, so moving points without
 * changing their number skips the costly part. The exponent and the points share storage in
 * mFadePrms, so the kind must be settled before either is read or written.
 */
#include "CEnvelopeStage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "CAppError.h"
#include "StatusCodes.h"

namespace {

double Clamp01(double inValue)
{
    // std::clamp would hand NaN back, as its comparisons are both false, so NaN is mapped to 0
    // first.
    return std::isnan(inValue) ? 0.0 : std::clamp(inValue, 0.0, 1.0);
}

} // namespace

CEnvelopeStage::CEnvelopeStage(double inStartGain, double inEndGain, std::int32_t inLength,
                               std::uint32_t inFrameOffset)
    : mStartGain(inStartGain), mEndGain(inEndGain), mLength(inLength), mFrameOffset(inFrameOffset)
{
}

// With a null source the member defaults remain: both gains 1.0, length 0 and no table.
CEnvelopeStage::CEnvelopeStage(const CEnvelopeStage* inStage)
{
    if (inStage != nullptr)
        *this = *inStage;
}

CEnvelopeStage::~CEnvelopeStage() = default;

CEnvelopeStage& CEnvelopeStage::operator=(const CEnvelopeStage& inStage)
{
    if (&inStage == this)
        return *this;
    mStartGain = inStage.mStartGain;
    mEndGain = inStage.mEndGain;
    mLength = inStage.mLength;
    mFrameOffset = inStage.mFrameOffset;
    mInverted = inStage.mInverted;
    mInversionValue = inStage.mInversionValue;
    // Dropping the evaluator makes a Bezier source rebuild it for its own degree below.
    mBezier.reset();
    // A source without a curve stays a straight line in the copy.
    if (!inStage.HasTable()) {
        mFadePrms = inStage.mFadePrms;
        SetTable(nullptr, 0);
        return *this;
    }
    // The table is rebuilt from the source's parameters rather than taken over. A failure is only
    // reported, because the operator has no status to return; the gains, length and offset are
    // copied by then.
    if (const OSStatus status = SetEnvelopeFadePrms(&inStage.mFadePrms); status != 0)
        DoErrorDebug("CEnvelopeStage::operator = failed", status);
    return *this;
}

OSStatus CEnvelopeStage::SetEnvStartGainValue(double inValue)
{
    mStartGain = inValue;
    return 0;
}

OSStatus CEnvelopeStage::SetEnvEndGainValue(double inValue)
{
    mEndGain = inValue;
    return 0;
}

// Length, offset and gains can change without touching the table, since it covers the normalised
// range 0 to 1 and is scaled on reading.
OSStatus CEnvelopeStage::SetEnvLength(std::int64_t inLength)
{
    mLength = inLength;
    return 0;
}

OSStatus CEnvelopeStage::SetEnvFrameOffset(std::uint64_t inOffset)
{
    mFrameOffset = inOffset;
    return 0;
}

double CEnvelopeStage::GetEnvelopeValue(std::uint64_t inFrame) const
{
    double value = 0.0;
    const auto length = static_cast<std::uint64_t>(mLength);
    // Tested first so that the unsigned subtraction in the later branches cannot wrap.
    if (inFrame < mFrameOffset) {
        value = mStartGain;
    } else if (mLength == 0 || (mLength > 0 && inFrame - mFrameOffset > length)) {
        value = mEndGain;
    } else {
        // With offset 50 and length 100, frame 75 gives r = 0.25; on a straight line from 0.0 to
        // 1.0 the gain is 0.25. A negative length becomes a huge unsigned divisor, so r stays
        // close to 0 and a straight line hardly leaves the start gain.
        const double r = static_cast<double>(inFrame - mFrameOffset) / static_cast<double>(length);
        const double shape = HasTable() ? Norm2TableValue(r) : r;
        value = mStartGain + shape * (mEndGain - mStartGain);
    }
    // Inversion covers the parts before and after the curve as well: with an inversion value of
    // 1.0, a gain of 0.3 is answered as 0.7.
    return mInverted != 0 ? mInversionValue - value : value;
}

double CEnvelopeStage::GetTableExponent() const
{
    // For a Bezier curve the exponent's storage holds the points, so a fixed value is answered
    // instead of reading it.
    return mFadePrms.kind == kKindBezier ? -1.0 : mFadePrms.exponent;
}

OSStatus CEnvelopeStage::SetEnvelopeFadePrms(const EnvelopeFadePrms* inPrms)
{
    if (inPrms == nullptr)
        return kStatusNilPointer;
    switch (inPrms->kind) {
    case kKindEnd:
    case kKindStart:
    case kKindExponent: {
        // Kinds 0 and 1 ignore the caller's exponent. The limits for kind 2 keep it off 0.0 and
        // 1.0, which would select the flat tables.
        const double exponent = inPrms->kind == kKindEnd     ? 1.0
                                : inPrms->kind == kKindStart ? 0.0
                                                             : std::clamp(inPrms->exponent, 0.01, 0.99);
        // The kind has to be stored before the table is built, because SetTableByExponent records
        // the exponent only when the kind is not Bezier.
        mFadePrms.kind = inPrms->kind;
        mFadePrms.exponent = exponent;
        return SetTableByExponent(exponent);
    }
    case kKindBezier: {
        const std::uint32_t count = inPrms->points.count;
        if (count > BezierEnvCntrlPoints::kMaxPoints) {
            DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusAssertion);
            return kStatusAssertion;
        }
        // The basis depends on the degree alone, so an unchanged number of points can reuse it.
        const bool keep = mFadePrms.kind == kKindBezier && mFadePrms.points.count == count && mBezier;
        if (!keep) {
            // The two fixed ends add two control points, and the degree is one less than their
            // total: 2 points give 4 control points and degree 3. A failure here returns before
            // the stored parameters change.
            if (const OSStatus status = InitializeBezier(count + 1); status != 0)
                return status;
        }
        mFadePrms.kind = kKindBezier;
        mFadePrms.points = inPrms->points;
        return SetTableByBezier(nullptr);
    }
    default:
        return kStatusBadArgument;
    }
}

OSStatus CEnvelopeStage::GetEnvelopeFadePrms(EnvelopeFadePrms* outPrms) const
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    outPrms->kind = mFadePrms.kind;
    if (mFadePrms.kind == kKindBezier)
        outPrms->points = mFadePrms.points;
    else
        outPrms->exponent = mFadePrms.exponent;
    return 0;
}

OSStatus CEnvelopeStage::SetTableByExponent(double inExponent)
{
    // The old table goes first, so a failed allocation below leaves a straight line rather than an
    // outdated curve.
    SetTable(nullptr, 0);
    if (inExponent == -1.0) {
        if (mFadePrms.kind != kKindBezier)
            mFadePrms.exponent = -1.0;
        return 0;
    }
    std::vector<double> table;
    try {
        table.resize(kTableLength);
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CTableValueUser::SetLogTable failed", kStatusNilPointer);
        return kStatusNilPointer;
    }
    double exponent = inExponent;
    if (inExponent >= 1.0) {
        std::fill(table.begin(), table.end(), 1.0);
        exponent = 1.0;
    } else if (inExponent <= 0.0 || std::isnan(inExponent)) {
        std::fill(table.begin(), table.end(), 0.0);
        exponent = 0.0;
    } else {
        // The two formulas give reciprocal powers on either side of 0.5, where the power is 1. An
        // exponent of 0.25 gives power 0.505 and a value of about 0.295 at x = 0.5; 0.75 gives
        // about 1.98 and 0.747. The exponent is thus roughly the height of the curve at its
        // middle.
        const double power = inExponent <= 0.5 ? 1.98 * inExponent + 0.01 : 1.0 / (1.98 * (1.0 - inExponent) + 0.01);
        for (std::uint32_t i = 0; i < kTableLength; ++i) {
            const double x = static_cast<double>(i) / static_cast<double>(kTableLength - 1);
            table[i] = 1.0 - std::pow(1.0 - x, power);
        }
    }
    // Matters for the all-zero table, which then still ends on the end gain; the other shapes
    // already finish at 1.0.
    table[kTableLength - 1] = 1.0;
    // Under the Bezier kind this write would land on the point count, which shares the storage.
    if (mFadePrms.kind != kKindBezier)
        mFadePrms.exponent = exponent;
    const OSStatus status = SetTable(table.data(), kTableLength);
    if (status != 0)
        DoErrorDebug("CTableValueUser::SetLogTable failed", status);
    return status;
}

OSStatus CEnvelopeStage::InitializeBezier(std::uint32_t inDegree)
{
    mBezier.reset();
    // 64 points need degree 65, the highest accepted.
    if (inDegree >= kMaxBezierDegree) {
        DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusAssertion);
        return kStatusAssertion;
    }
    std::unique_ptr<CBSpline> bezier(new (std::nothrow) CBSpline(static_cast<std::int32_t>(inDegree)));
    std::unique_ptr<double[]> values(new (std::nothrow) double[kCurvePoints]);
    if (!bezier || !values) {
        DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusNilPointer);
        return kStatusNilPointer;
    }
    // Dividing by 4096 for 4097 values includes both t = 0 and t = 1, so the curve samples contain
    // its two ends.
    for (std::int32_t j = 0; j < kCurvePoints; ++j)
        values[j] = static_cast<double>(j) / static_cast<double>(kCurvePoints - 1);
    if (const OSStatus status = bezier->basicpoly_eval(values.get(), kCurvePoints); status != 0) {
        DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", status);
        return status;
    }
    // Kept only once the basis is complete. After a failure mBezier stays null, and the next
    // SetTableByBezier tries again.
    mBezier = std::move(bezier);
    return 0;
}

OSStatus CEnvelopeStage::SetTableByBezier(const BezierEnvCntrlPoints* inPoints)
{
    std::vector<double> table;
    std::vector<double> polygonX;
    std::vector<double> polygonY;
    std::vector<double> curveX;
    std::vector<double> curveY;
    try {
        table.assign(kTableLength, 1.0);
        curveX.resize(kCurvePoints);
        curveY.resize(kCurvePoints);
    } catch (const std::bad_alloc&) {
        DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusNilPointer);
        return kStatusNilPointer;
    }
    // A provisional table of ones goes in before the checks, so an error return from here on
    // leaves the stage at its end gain throughout the curve.
    SetTable(table.data(), kTableLength);
    const std::uint32_t count = inPoints != nullptr ? inPoints->count : mFadePrms.points.count;
    if (count > BezierEnvCntrlPoints::kMaxPoints) {
        DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusAssertion);
        return kStatusAssertion;
    }
    // The degree test also catches an evaluator left from another number of points when the stored
    // points are used.
    if (!mBezier || (inPoints != nullptr && inPoints->count != mFadePrms.points.count) ||
        mBezier->GetDegree() != static_cast<std::int32_t>(count) + 1) {
        if (const OSStatus status = InitializeBezier(count + 1); status != 0)
            return status;
    }
    // Stored only after the evaluator is ready, so a refused count or failed setup leaves the
    // previous points in place.
    if (inPoints != nullptr)
        mFadePrms.points = *inPoints;
    // The control polygon: (0, 0), the points, (1, 1).
    polygonX.assign(count + 2, 0.0);
    polygonY.assign(count + 2, 0.0);
    for (std::uint32_t k = 0; k < count; ++k) {
        polygonX[k + 1] = mFadePrms.points.x[k];
        polygonY[k + 1] = mFadePrms.points.y[k];
    }
    polygonX[count + 1] = 1.0;
    polygonY[count + 1] = 1.0;
    mBezier->beziercurve_eval(polygonX.data(), polygonY.data(), curveX.data(), curveY.data());
    // Each entry takes the curve point at or just before its x; one forward pass.
    table[0] = 0.0;
    // The scan resumes where the last entry stopped, which is possible because x only grows;
    // starting over for each of the 4096 entries would repeat most of the work.
    std::int32_t position = 1;
    for (std::uint32_t i = 1; i < kTableLength; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(kTableLength);
        std::int32_t j = position;
        while (j < kCurvePoints && curveX[static_cast<std::size_t>(j)] < x)
            ++j;
        if (j >= kCurvePoints) {
            table[i] = 1.0;
            continue;
        }
        if (curveX[static_cast<std::size_t>(j)] == x) {
            table[i] = curveY[static_cast<std::size_t>(j)];
            position = j;
        } else {
            // No sample lies exactly on x, so the one before it is taken: if x falls between
            // curveX[9] and curveX[10], the entry is curveY[9] and the next scan starts at 9. For
            // finite points curveX[0] is 0 and x is above 0, so the scan always passes index 0 and
            // j - 1 is valid.
            table[i] = curveY[static_cast<std::size_t>(j - 1)];
            position = j - 1;
        }
    }
    return SetTable(table.data(), kTableLength);
}

OSStatus CEnvelopeStage::SetEnvFadeControlPoint(std::int32_t inIndex, double inX, double inY)
{
    const double x = Clamp01(inX);
    const double y = Clamp01(inY);
    switch (mFadePrms.kind) {
    case kKindExponent:
        // The index and x play no part here. As y is held to 0 to 1, it cannot be the -1.0 that
        // removes the table, but 0 and 1 do select the flat tables.
        return SetTableByExponent(y);
    case kKindBezier:
        if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= mFadePrms.points.count) {
            DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusAssertion);
            return kStatusAssertion;
        }
        mFadePrms.points.x[inIndex] = x;
        mFadePrms.points.y[inIndex] = y;
        return SetTableByBezier(nullptr);
    default:
        return 0;
    }
}

OSStatus CEnvelopeStage::SetEnvFadeControlPoint(const EnvFadeControlPoint* inPoint)
{
    if (inPoint == nullptr)
        return kStatusBadArgument;
    return SetEnvFadeControlPoint(inPoint->index, inPoint->x, inPoint->y);
}

OSStatus CEnvelopeStage::SetEnvFadeControlPoint(const EnvFadeControlPointArray* inPoints)
{
    if (inPoints == nullptr)
        return kStatusNilPointer;
    if (inPoints->count == 0 || inPoints->count > BezierEnvCntrlPoints::kMaxPoints)
        return kStatusAssertion;
    // A single point goes through the one-point form, which also accepts the power curve; the kind
    // test below applies only to several points.
    if (inPoints->count == 1)
        return SetEnvFadeControlPoint(&inPoints->points[0]);
    if (mFadePrms.kind != kKindBezier)
        return mFadePrms.kind <= kKindExponent ? kStatusBadArgument : 0;
    // Points are written straight into the stored set, so when an index occurs twice the later
    // entry wins. Rebuilding after the loop saves re-forming all 4097 curve samples for each
    // point.
    for (std::uint32_t k = 0; k < inPoints->count; ++k) {
        const EnvFadeControlPoint& point = inPoints->points[k];
        if (point.index < 0 || static_cast<std::uint32_t>(point.index) >= mFadePrms.points.count) {
            DoErrorDebug("CEnvelopeStage::SetTableByQuadBezier failed", kStatusAssertion);
            return kStatusAssertion;
        }
        mFadePrms.points.x[point.index] = Clamp01(point.x);
        mFadePrms.points.y[point.index] = Clamp01(point.y);
    }
    return SetTableByBezier(nullptr);
}

OSStatus CEnvelopeStage::GetEnvFadeControlPoint(std::int32_t inIndex, double* outX, double* outY) const
{
    if (outX == nullptr || outY == nullptr)
        return kStatusNilPointer;
    switch (mFadePrms.kind) {
    case kKindEnd:
        *outX = 0.5;
        *outY = 1.0;
        return 0;
    case kKindStart:
        *outX = 0.5;
        *outY = 0.0;
        return 0;
    // The power curve is presented as one handle at mid-width whose height is the exponent, the
    // same y that SetEnvFadeControlPoint takes back.
    case kKindExponent:
        *outX = 0.5;
        *outY = mFadePrms.exponent;
        return 0;
    case kKindBezier:
        if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= mFadePrms.points.count)
            return kStatusAssertion;
        *outX = mFadePrms.points.x[inIndex];
        *outY = mFadePrms.points.y[inIndex];
        return 0;
    default:
        return 0;
    }
}

OSStatus CEnvelopeStage::GetEnvFadeControlPoint(EnvFadeControlPoint* ioPoint) const
{
    if (ioPoint == nullptr)
        return kStatusBadArgument;
    return GetEnvFadeControlPoint(ioPoint->index, &ioPoint->x, &ioPoint->y);
}

// Only records the setting; GetEnvelopeValue applies it on reading. The table and the values
// answered by the start and end gain getters stay uninverted.
void CEnvelopeStage::DoInvertEnvelope(std::uint8_t inInvert, float inValue)
{
    mInverted = inInvert;
    mInversionValue = static_cast<double>(inValue);
}
