/*
 * Splits curve evaluation into a costly step and a cheap one. basicpoly_eval fills one row of
 * degree + 1 weights per parameter value through FillBasis, and beziercurve_eval then only
 * multiplies those rows with control points. The first must have succeeded before the second
 * writes anything.
 */
#include "CBSpline.h"

#include <algorithm>
#include <new>

#include "StatusCodes.h"

CBSpline::CBSpline(std::int32_t inDegree) : mDegree(std::max<std::int32_t>(inDegree, 0)) {}

CBSpline::~CBSpline() = default;

void CBSpline::free_internal_buffers()
{
    mValues.reset();
    mBasis.reset();
    mCount = 0;
}

void CBSpline::FillBasis(double inT, double* outBasis) const
{
    // The buffer holds a single value at degree 0, so the write to outBasis[1] below would run
    // past its end.
    if (mDegree == 0) {
        outBasis[0] = 1.0;
        return;
    }
    const double u = 1.0 - inT;
    outBasis[0] = u;
    outBasis[1] = inT;
    for (std::int32_t k = 2; k <= mDegree; ++k) {
        outBasis[k] = inT * outBasis[k - 1];
        // Goes downward because each degree overwrites the previous one in place and entry j still
        // needs the old entry j - 1. At t = 0.25, degree 1 holds 0.75, 0.25 and degree 2 becomes
        // 0.5625, 0.375, 0.0625, again summing to 1.
        for (std::int32_t j = k - 1; j >= 1; --j)
            outBasis[j] = inT * outBasis[j - 1] + u * outBasis[j];
        outBasis[0] = u * outBasis[0];
    }
}

std::unique_ptr<double[]> CBSpline::bp01(double inT) const
{
    std::unique_ptr<double[]> basis(new (std::nothrow) double[static_cast<std::size_t>(mDegree) + 1]);
    if (basis)
        FillBasis(inT, basis.get());
    return basis;
}

OSStatus CBSpline::basicpoly_eval(const double* inValues, std::int32_t inCount)
{
    // Old results go even when the arguments are refused, so a failed call leaves a count of 0 and
    // no basis.
    free_internal_buffers();
    if (inValues == nullptr || inCount < 0)
        return kStatusBadArgument;
    const auto count = static_cast<std::size_t>(inCount);
    const auto width = static_cast<std::size_t>(mDegree) + 1;
    std::unique_ptr<double[]> values(new (std::nothrow) double[count]);
    std::unique_ptr<double[]> basis(new (std::nothrow) double[count * width]);
    if (!values || !basis)
        return kStatusNilPointer;
    std::copy_n(inValues, count, values.get());
    for (std::size_t i = 0; i < count; ++i)
        FillBasis(values[i], basis.get() + i * width);
    mValues = std::move(values);
    mBasis = std::move(basis);
    mCount = inCount;
    return 0;
}

void CBSpline::beziercurve_eval(const double* inX, const double* inY, double* outX, double* outY) const
{
    if (inX == nullptr || inY == nullptr || outX == nullptr || outY == nullptr || !mBasis)
        return;
    const auto width = static_cast<std::size_t>(mDegree) + 1;
    for (std::int32_t i = 0; i < mCount; ++i) {
        const double* basis = mBasis.get() + static_cast<std::size_t>(i) * width;
        double x = 0.0;
        double y = 0.0;
        for (std::size_t j = 0; j < width; ++j) {
            x += inX[j] * basis[j];
            y += inY[j] * basis[j];
        }
        outX[i] = x;
        outY[i] = y;
    }
}
