// The envelope stage: the value at a frame, the power curves against their
// formula, the Bezier curves against Bernstein polynomials computed here,
// the limits of the curve settings, inversion and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CEnvelopeStage.h"
#include "StatusCodes.h"

namespace {

// The table entry formula of a power curve of exponent e at x.
double PowerCurve(double inExponent, double inX)
{
    // Exponent 0.5 gives p = 1, a straight line. Exponents e and 1 - e give reciprocal powers: 0.2
    // gives 0.406 and 0.8 gives 1 / 0.406 = 2.46, which rises early. The 0.01 keeps the divisor
    // above zero up to e = 1.
    const double p = inExponent <= 0.5 ? 1.98 * inExponent + 0.01 : 1.0 / (1.98 * (1.0 - inExponent) + 0.01);
    return 1.0 - std::pow(1.0 - inX, p);
}

// The curve's value at r: the table of 4096 entries, linear between them.
double TableCurve(double inExponent, double inR)
{
    // 4096 entries have 4095 gaps, so r = 1 lands on the last entry. It returns early there
    // because no entry follows to interpolate towards.
    const double position = inR * 4095.0;
    if (position >= 4095.0)
        return 1.0;
    // For r = 0.5 the position is 2047.5, and the result is halfway between entries 2047 and 2048.
    const double i = std::floor(position);
    const double a = PowerCurve(inExponent, i / 4095.0);
    const double b = i + 1.0 >= 4095.0 ? 1.0 : PowerCurve(inExponent, (i + 1.0) / 4095.0);
    return a + (position - i) * (b - a);
}

EnvelopeFadePrms ByExponent(double inExponent)
{
    EnvelopeFadePrms prms;
    prms.kind = CEnvelopeStage::kKindExponent;
    prms.exponent = inExponent;
    return prms;
}

// A fade of DC through a stage, frame by frame in blocks of a size.
std::vector<double> FadeDC(const CEnvelopeStage& inStage, double inDC, std::uint64_t inFrames, std::uint64_t inBlock)
{
    std::vector<double> out;
    // Frames are asked for by absolute number, so block edges must not matter. The block size must
    // be above zero, or the start would never advance.
    for (std::uint64_t start = 0; start < inFrames; start += inBlock)
        for (std::uint64_t i = start; i < std::min(inFrames, start + inBlock); ++i)
            out.push_back(inDC * inStage.GetEnvelopeValue(i));
    return out;
}

std::uint64_t Binomial(std::uint32_t inN, std::uint32_t inK)
{
    std::uint64_t value = 1;
    // Multiplying before dividing keeps each division exact, since after step i the value is
    // itself a binomial coefficient. For 4 over 2 it goes 1, 3, then 3 * 4 / 2 = 6.
    for (std::uint32_t i = 1; i <= inK; ++i)
        value = value * (inN - inK + i) / i;
    return value;
}

} // namespace

TEST(EnvelopeStage, PowerCurveFadesOfDCMatchTheFormulaInEveryBlockSize)
{
    for (double exponent : {0.5, 0.2, 0.8}) {
        // With a length of 4410 most frames fall between the table's entries, so the interpolation
        // is tested along with the entries.
        CEnvelopeStage stage(0.0, 1.0, 4410, 0);
        const EnvelopeFadePrms prms = ByExponent(exponent);
        ASSERT_EQ(stage.SetEnvelopeFadePrms(&prms), 0);
        for (std::uint64_t block : {1u, 512u, 8192u}) {
            // 4500 frames run past the end of the stage at 4410, so the hold at the final level is
            // covered too.
            const std::vector<double> fade = FadeDC(stage, 0.5, 4500, block);
            for (std::uint64_t i = 0; i <= 4410; ++i) {
                const double r = static_cast<double>(i) / 4410.0;
                ASSERT_NEAR(fade[i], 0.5 * TableCurve(exponent, r), 1e-12) << exponent << " " << block << " " << i;
            }
            for (std::uint64_t i = 4411; i < 4500; ++i)
                ASSERT_EQ(fade[i], 0.5);
        }
        // Exponent 0.5 makes the power 1, so here the table can be checked against a plain line
        // without the formula helper.
        if (exponent == 0.5) {
            for (std::uint64_t i = 0; i <= 4410; ++i)
                ASSERT_NEAR(stage.GetEnvelopeValue(i), static_cast<double>(i) / 4410.0, 1e-12);
        }
    }
}

TEST(EnvelopeStage, ValueAroundTheStageAndTheFixedKinds)
{
    // The stage runs from 0.2 to 0.8 over frames 50 to 150. Frames before it answer the start
    // level and frames after it the end level; frame 100 has r = 0.5 and answers 0.2 + 0.5 * 0.6 =
    // 0.5.
    CEnvelopeStage line(0.2, 0.8, 100, 50);
    // -1 is the answer of a stage whose curve has no exponent.
    EXPECT_DOUBLE_EQ(line.GetTableExponent(), -1.0);
    EXPECT_FALSE(line.HasTable());
    EXPECT_DOUBLE_EQ(line.GetEnvelopeValue(10), 0.2);
    EXPECT_DOUBLE_EQ(line.GetEnvelopeValue(100), 0.5);
    EXPECT_DOUBLE_EQ(line.GetEnvelopeValue(150), 0.8); // r = 1
    EXPECT_DOUBLE_EQ(line.GetEnvelopeValue(151), 0.8);

    // A stage of length 0 is a step at its offset: frame 49 still has the old level and frame 50
    // the new one, with no fraction to divide by the length.
    CEnvelopeStage empty(0.2, 0.8, 0, 50);
    EXPECT_DOUBLE_EQ(empty.GetEnvelopeValue(49), 0.2);
    EXPECT_DOUBLE_EQ(empty.GetEnvelopeValue(50), 0.8);

    CEnvelopeStage end(0.0, 1.0, 4095, 0);
    EnvelopeFadePrms prms;
    prms.kind = CEnvelopeStage::kKindEnd;
    ASSERT_EQ(end.SetEnvelopeFadePrms(&prms), 0);
    // This kind is at the end level from its first frame. Its stored exponent is 1.0, outside the
    // 0.01 to 0.99 that a given exponent is held to.
    EXPECT_DOUBLE_EQ(end.GetEnvelopeValue(0), 1.0);
    EXPECT_DOUBLE_EQ(end.GetTableExponent(), 1.0);

    CEnvelopeStage start(0.0, 1.0, 4095, 0);
    prms.kind = CEnvelopeStage::kKindStart;
    ASSERT_EQ(start.SetEnvelopeFadePrms(&prms), 0);
    // This kind holds the start level up to the last frame. With length 4095 frame i reads entry i
    // exactly, so frame 4094 shows the last entry but one without any blend with the final 1.
    EXPECT_DOUBLE_EQ(start.GetEnvelopeValue(4094), 0.0);
    EXPECT_DOUBLE_EQ(start.GetEnvelopeValue(4095), 1.0);

    // Exponents are held to 0.01 to 0.99; other kinds are refused.
    CEnvelopeStage stage(0.0, 1.0, 100, 0);
    for (auto [given, stored] : {std::pair{0.001, 0.01}, std::pair{1.5, 0.99}}) {
        const EnvelopeFadePrms exponent = ByExponent(given);
        ASSERT_EQ(stage.SetEnvelopeFadePrms(&exponent), 0);
        EXPECT_DOUBLE_EQ(stage.GetTableExponent(), stored);
    }
    prms.kind = 4;
    EXPECT_EQ(stage.SetEnvelopeFadePrms(&prms), kStatusBadArgument);
    // A refused kind leaves the earlier curve settings in place.
    EXPECT_DOUBLE_EQ(stage.GetTableExponent(), 0.99);
    EXPECT_EQ(stage.SetEnvelopeFadePrms(nullptr), kStatusNilPointer);

    // Inversion answers the inversion value minus the value.
    CEnvelopeStage inverted(0.0, 1.0, 100, 0);
    inverted.DoInvertEnvelope(1, 1.0f);
    EXPECT_DOUBLE_EQ(inverted.GetEnvelopeValue(25), 0.75);
    // Frame 200 is past the end, so the inversion applies to the held level as well: 1 - 1 = 0.
    EXPECT_DOUBLE_EQ(inverted.GetEnvelopeValue(200), 0.0);
}

TEST(EnvelopeStage, FivePointBezierCurveFollowsTheBernsteinPolynomials)
{
    EnvelopeFadePrms prms;
    prms.kind = CEnvelopeStage::kKindBezier;
    prms.points = BezierEnvCntrlPoints();
    // The count covers the inner points only. The end points (0, 0) and (1, 1) are implied, so
    // three points make a curve of degree 4.
    prms.points.count = 3;
    const double x[5] = {0.0, 0.1, 0.5, 0.6, 1.0};
    const double y[5] = {0.0, 0.7, 0.2, 0.95, 1.0};
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Inner point k is entry k + 1 of the local arrays, which also hold the two end points for
        // the reference curve.
        prms.points.x[k] = x[k + 1];
        prms.points.y[k] = y[k + 1];
    }
    CEnvelopeStage stage(0.0, 1.0, 4095, 0);
    ASSERT_EQ(stage.SetEnvelopeFadePrms(&prms), 0);
    EXPECT_DOUBLE_EQ(stage.GetTableExponent(), -1.0);

    // The curve of degree 4 at t = j / 4096.
    std::vector<double> curveX(4097), curveY(4097);
    for (std::size_t j = 0; j <= 4096; ++j) {
        const double t = static_cast<double>(j) / 4096.0;
        for (std::uint32_t k = 0; k < 5; ++k) {
            // std::pow(0, 0) is 1, so the first basis is 1 at t = 0 and the last is 1 at t = 1,
            // and the curve meets both end points.
            const double basis = static_cast<double>(Binomial(4, k)) * std::pow(t, k) * std::pow(1.0 - t, 4 - k);
            curveX[j] += basis * x[k];
            curveY[j] += basis * y[k];
        }
    }
    // Entry i holds the y of the last curve point whose x is at most i / 4096.
    for (std::uint32_t i = 1; i < 4095; ++i) {
        const double target = static_cast<double>(i) / 4096.0;
        std::size_t j = 0;
        // The scan takes the last point before x passes the target. The final x is 1 and each
        // target is below 1, so it stops with j + 1 still inside the vector, which the comparison
        // after it needs.
        while (j + 1 < curveX.size() && curveX[j + 1] <= target)
            ++j;
        // A curve point that falls on the target within rounding may go
        // either way.
        if (std::fabs(curveX[j] - target) < 1e-12 || std::fabs(curveX[j + 1] - target) < 1e-12)
            continue;
        // The stage at frame i reads entry i exactly (length 4095).
        ASSERT_NEAR(stage.GetEnvelopeValue(i), curveY[j], 1e-9) << i;
    }
    double px = 0.0;
    double py = 0.0;
    ASSERT_EQ(stage.GetEnvFadeControlPoint(1, &px, &py), 0);
    EXPECT_DOUBLE_EQ(px, 0.5);
    EXPECT_DOUBLE_EQ(py, 0.2);
    // Indexes start at 0 and count inner points, so 3 is the first one out of range.
    EXPECT_EQ(stage.GetEnvFadeControlPoint(3, &px, &py), kStatusAssertion);

    // Moving one point keeps the evaluator and rebuilds the table.
    ASSERT_EQ(stage.SetEnvFadeControlPoint(1, 0.5, 1.7), 0);
    ASSERT_EQ(stage.GetEnvFadeControlPoint(1, &px, &py), 0);
    // The given y of 1.7 was held to 1.0.
    EXPECT_DOUBLE_EQ(py, 1.0);
    EXPECT_EQ(stage.SetEnvFadeControlPoint(3, 0.5, 0.5), kStatusAssertion);
    CEnvelopeStage::EnvFadeControlPointArray points;
    // An array with no points filled in is refused, and the same array is accepted once it has
    // two.
    EXPECT_EQ(stage.SetEnvFadeControlPoint(&points), kStatusAssertion);
    points.count = 2;
    points.points[0] = {0, 0.2, 0.2};
    // Each entry gives the point's index, then x and y. This one moves point 2 and skips point 1,
    // so the entries need not be consecutive.
    points.points[1] = {2, 0.8, 0.8};
    EXPECT_EQ(stage.SetEnvFadeControlPoint(&points), 0);
    ASSERT_EQ(stage.GetEnvFadeControlPoint(2, &px, &py), 0);
    EXPECT_DOUBLE_EQ(px, 0.8);
}

TEST(EnvelopeStage, BezierCountLimitsAndTheStraightLineOfNoPoints)
{
    EnvelopeFadePrms prms;
    prms.kind = CEnvelopeStage::kKindBezier;
    prms.points = BezierEnvCntrlPoints();
    CEnvelopeStage stage(0.0, 1.0, 4095, 0);
    ASSERT_EQ(stage.SetEnvelopeFadePrms(&prms), 0);
    // Without inner points the curve is the diagonal. Entries take the nearest curve point below
    // and are spaced by 4096 while frames are spaced by 4095, so the match is only to within a few
    // steps of 1/4096, well under 2e-3.
    for (std::uint64_t i = 1; i < 4095; i += 97)
        EXPECT_NEAR(stage.GetEnvelopeValue(i), static_cast<double>(i) / 4095.0, 2e-3) << i;

    prms.points.count = 64;
    // The points lie evenly on the diagonal from 1/65 to 64/65, leaving out the implied ends. 64
    // is the largest count accepted.
    for (std::uint32_t k = 0; k < 64; ++k)
        prms.points.x[k] = prms.points.y[k] = static_cast<double>(k + 1) / 65.0;
    EXPECT_EQ(stage.SetEnvelopeFadePrms(&prms), 0);
    prms.points.count = 65;
    EXPECT_EQ(stage.SetEnvelopeFadePrms(&prms), kStatusAssertion);

    // On a power curve a point sets the exponent; several points are refused.
    CEnvelopeStage power(0.0, 1.0, 100, 0);
    const EnvelopeFadePrms exponent = ByExponent(0.3);
    ASSERT_EQ(power.SetEnvelopeFadePrms(&exponent), 0);
    // On a power curve the y of the point, 0.7, becomes the exponent and replaces 0.3.
    ASSERT_EQ(power.SetEnvFadeControlPoint(0, 0.5, 0.7), 0);
    EXPECT_DOUBLE_EQ(power.GetTableExponent(), 0.7);
    CEnvelopeStage::EnvFadeControlPointArray points;
    points.count = 2;
    EXPECT_EQ(power.SetEnvFadeControlPoint(&points), kStatusBadArgument);
}

TEST(EnvelopeStage, CopiesKeepTheCurveAndAStraightLineStaysStraight)
{
    CEnvelopeStage straight(0.0, 1.0, 100, 7);
    straight.DoInvertEnvelope(1, 2.0f);
    CEnvelopeStage copy(&straight);
    EXPECT_FALSE(copy.HasTable());
    // Frame 57 is halfway through the stage at offset 7, so both answer 2 - 0.5 = 1.5. The copy
    // must therefore have taken the offset and the inversion as well as the levels.
    EXPECT_DOUBLE_EQ(copy.GetEnvelopeValue(57), straight.GetEnvelopeValue(57));
    EXPECT_EQ(copy.GetEnvFrameOffset(), 7u);

    CEnvelopeStage curved(0.0, 1.0, 100, 0);
    const EnvelopeFadePrms prms = ByExponent(0.2);
    ASSERT_EQ(curved.SetEnvelopeFadePrms(&prms), 0);
    CEnvelopeStage curvedCopy(&curved);
    EXPECT_TRUE(curvedCopy.HasTable());
    EXPECT_DOUBLE_EQ(curvedCopy.GetEnvelopeValue(30), curved.GetEnvelopeValue(30));
    EXPECT_DOUBLE_EQ(curvedCopy.GetTableExponent(), 0.2);
    // Passing -1, the exponent a stage without a table reports, drops the table and returns the
    // copy to a straight line.
    curvedCopy.SetTableByExponent(-1.0);
    EXPECT_FALSE(curvedCopy.HasTable());
}
