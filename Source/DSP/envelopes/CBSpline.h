#pragma once
// CBSpline: the Bezier evaluator behind the control-point fade curves. It
// keeps the Bernstein basis polynomials of one degree evaluated once at a
// set of parameter values, and forms curve points from degree + 1 control
// points with them, so that moving control points only re-forms the sums.

#include <cstdint>
#include <memory>

#include "MacTypes.h"

class CBSpline {
public:
    explicit CBSpline(std::int32_t inDegree);
    virtual ~CBSpline();

    std::int32_t GetDegree() const { return mDegree; }
    std::int32_t GetNumOfParameterValues() const { return mCount; }

    // Copies the parameter values and computes the basis at each; 'nilP'
    // when they cannot be kept, 2397 for a negative count or a missing array.
    OSStatus basicpoly_eval(const double* inValues, std::int32_t inCount);
    // The degree + 1 basis values at t (B_j = C(n, j) t^j (1 − t)^(n − j)).
    std::unique_ptr<double[]> bp01(double inT) const;
    // One curve point per parameter value from degree + 1 control points.
    void beziercurve_eval(const double* inX, const double* inY, double* outX, double* outY) const;
    void free_internal_buffers();

private:
    // The basis at t into degree + 1 values.
    void FillBasis(double inT, double* outBasis) const;

    std::int32_t mDegree = 0;
    std::int32_t mCount = 0;
    std::unique_ptr<double[]> mValues;
    // mCount rows of mDegree + 1 basis values.
    std::unique_ptr<double[]> mBasis;
};
