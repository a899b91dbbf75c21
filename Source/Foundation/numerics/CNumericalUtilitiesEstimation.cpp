// CNumericalUtilities: the functions of the filter design (sinc, Bessel I0,
// greatest common divisor, prime tables) and the linear-prediction toolkit
// (Burg's estimate, Cholesky factorisation, least-squares autoregressive
// interpolation). Nothing here allocates: the work arrays are local.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CNumericalUtilities.h"
#include "SimdClones.h"

namespace {

// The status for refused arguments and for a calculation that cannot go on; success is 0.
constexpr OSStatus kEstimationFailed = -1;
// Both limits are absolute: this one is compared with the squared series term, the next with the
// drop in mean square power from one order to the next.
constexpr float kBesselTermLimit = 1.0e-6f;
constexpr float kResidualStepLimit = 1.0e-6f;
constexpr float kRandScale = 1.0f / 2147483648.0f; // 1 / 2^31

// Where RAND_MAX is 2^31 - 1, the scale brings the draw to 0..1 and the result to
// -inLevel..inLevel; a draw of 2^30 gives r = 0.5 and so 0. Each call advances the sequence that
// rand() shares with the rest of the program.
float NoiseSample(float inLevel)
{
    const float r = static_cast<float>(std::rand()) * kRandScale;
    return inLevel * (2.0f * r - 1.0f);
}

// outValues[i] -= inScale * inSamples[i], eight at a time (each element
// rounds as the scalar expression does; no fused multiply-add).
VELMORA_AVX2_CLONES void SubtractScaled(float* outValues, const float* inSamples,
                                                                      float inScale, std::int64_t inCount)
{
    // Alignment of a single float and may_alias let this type be laid over any position of a float
    // array. The two arrays must not overlap, since eight inputs are read before the eight results
    // are stored.
    typedef float Eight __attribute__((vector_size(8 * sizeof(float)), aligned(4), may_alias));
    const Eight scale = {inScale, inScale, inScale, inScale, inScale, inScale, inScale, inScale};
    std::int64_t i = 0;
    for (; i + 8 <= inCount; i += 8) {
        Eight* values = reinterpret_cast<Eight*>(outValues + i);
        *values -= scale * *reinterpret_cast<const Eight*>(inSamples + i);
    }
    // Takes what is left after the blocks: of 19 values, 16 go above and 3 here.
    for (; i < inCount; ++i)
        outValues[i] -= inScale * inSamples[i];
}

} // namespace

float CNumericalUtilities::Sinc(float inX)
{
    // The limit at 0, where the division would give NaN. The argument is in radians, with no
    // factor of pi applied.
    if (inX == 0.0f)
        return 1.0f;
    const double x = inX;
    return static_cast<float>(std::sin(x) / x);
}

// Sums ((x/2)^k / k!)^2. The terms for k = 0 and 1 are in the starting sum, so the loop begins at
// k = 2 and extends power and factorial by one factor each turn. For x = 2, h is 1: 2, then +
// 0.25, + 0.0278, + 0.0017 and so on, about 2.2796. The last term is added before it is tested.
float CNumericalUtilities::BesselI0(float inX)
{
    const float h = inX / 2.0f;
    float sum = 1.0f + Sqr(h);
    float power = h;
    float factorial = 1.0f;
    float term = 0.0f;
    float k = 2.0f;
    do {
        power *= h;
        factorial *= k;
        term = Sqr(power / factorial);
        sum += term;
        k += 1.0f;
    } while (term > kBesselTermLimit);
    return sum;
}

// Euclid's method. If inA is the smaller positive value, the first turn just swaps the two: (12,
// 18), (18, 12), (12, 6), (6, 0) gives 6. A zero inB returns inA unchanged, so two zeros give 0.
int CNumericalUtilities::GCD(int inA, int inB)
{
    while (inB != 0) {
        const int remainder = inA % inB;
        inA = inB;
        inB = remainder;
    }
    return inA;
}

// Entry 0 is 1, not a prime, and the primes follow in ascending order: five entries are 1, 2, 3,
// 5, 7. Filling with 1 first also settles a count of 1.
void CNumericalUtilities::FillPrimeNumberArray(std::uint32_t* outTable, std::uint32_t inCount)
{
    if (outTable == nullptr)
        return;
    for (std::uint32_t i = 0; i < inCount; ++i)
        outTable[i] = 1;
    if (inCount < 2)
        return;
    outTable[1] = 2;
    std::uint32_t found = 2;
    // Trial division by the primes found so far, from entry 1 on because everything divides by 1.
    // For 9 the divisor 2 leaves 1, then 3 * 3 <= 9 still holds and 3 divides it. The squares are
    // formed in 64 bits so that they cannot wrap.
    for (std::uint64_t candidate = 3; found < inCount; ++candidate) {
        bool prime = true;
        // A divisor above the square root has a partner below it.
        for (std::uint32_t i = 1; i < found && std::uint64_t{outTable[i]} * outTable[i] <= candidate; ++i) {
            if (candidate % outTable[i] == 0) {
                prime = false;
                break;
            }
        }
        if (prime)
            outTable[found++] = static_cast<std::uint32_t>(candidate);
    }
}

// Gives the first entry strictly above inValue, or the last entry if there is none: with 1, 2, 3,
// 5, 7 a value of 5 gives 7 and so does 9. The table must ascend for this to be the nearest one
// above.
std::uint32_t CNumericalUtilities::SearchForPrimeNumber(const std::uint32_t* inTable, std::uint32_t inCount,
                                                         std::uint32_t inValue)
{
    if (inTable == nullptr || inCount == 0)
        return 0;
    for (std::uint32_t i = 0; i < inCount; ++i)
        if (inTable[i] > inValue)
            return inTable[i];
    return inTable[inCount - 1];
}

// Burg's method: each order picks the reflection coefficient that minimises the summed forward and
// backward prediction errors, then updates the coefficients and both error arrays. Coefficient i
// weights the sample i + 1 places back. outOrder is written only on success, while outResidual and
// outCoefficients may already have changed when the call fails.
OSStatus CNumericalUtilities::LPCEstimate(const float* inSamples, std::uint32_t inCount, std::uint32_t inMinOrder,
                                          std::uint32_t inMaxOrder, std::uint32_t* outOrder, float* outResidual,
                                          float* outCoefficients, float inNoiseLevel)
{
    if (inSamples == nullptr || outOrder == nullptr || outResidual == nullptr || outCoefficients == nullptr ||
        inCount > kLPCMaxSamples || inMaxOrder > kLPCMaxOrder)
        return kEstimationFailed;

    float power = 0.0f;
    for (std::uint32_t j = 0; j < inCount; ++j)
        power += Sqr(inSamples[j]);
    power = inCount > 0 ? power / static_cast<float>(inCount) : 0.0f;
    *outResidual = power;

    float forward[kLPCMaxSamples - 1];
    float backward[kLPCMaxSamples - 1];
    float previous[kLPCMaxOrder];
    const std::uint32_t entries = inCount > 0 ? inCount - 1 : 0;
    for (std::uint32_t j = 0; j < entries; ++j) {
        forward[j] = inSamples[j];
        backward[j] = inSamples[j + 1];
        // Each array gets its own draw, so one sample carries different noise in the two. The
        // power above is measured without noise, and a level of 0 leaves the rand() sequence
        // untouched.
        if (inNoiseLevel != 0.0f) {
            forward[j] += NoiseSample(inNoiseLevel);
            backward[j] += NoiseSample(inNoiseLevel);
        }
    }
    // The residual already holds the mean square of the input, so it is available even though no
    // order was estimated.
    if (inMaxOrder == 0)
        return kEstimationFailed;

    float num = 0.0f;
    float den = 0.0f;
    for (std::uint32_t j = 0; j < entries; ++j) {
        num += forward[j] * backward[j];
        den += Sqr(forward[j]) + Sqr(backward[j]);
    }
    for (std::uint32_t k = 0;; ++k) {
        const std::uint32_t current = k < entries ? entries - k : 0;
        // Reached with silent input, with a perfect prediction, or when the errors run out: each
        // order uses up one entry, so three samples support two orders and a third ends here.
        if (den == 0.0f)
            return kEstimationFailed;

        // Since 2|fb| <= f^2 + b^2, the magnitude stays within 1 apart from rounding, and the
        // power below cannot grow. Samples 1, 0.5, 0.25 give 2 * 0.625 / 1.5625 = 0.8, and the
        // power falls from 0.4375 to 0.1575.
        const float reflection = 2.0f * num / den;
        outCoefficients[k] = reflection;
        const float before = power;
        power *= 1.0f - Sqr(reflection);
        // The Levinson step needs the old coefficients from both ends, hence the separate copy.
        // With previous 0.8 and reflection 0.5, the new pair is 0.4, 0.5.
        for (std::uint32_t i = 0; i < k; ++i)
            outCoefficients[i] = previous[i] - reflection * previous[k - 1 - i];
        *outResidual = power;

        if (k + 1 == inMaxOrder) {
            *outOrder = inMaxOrder;
            return 0;
        }
        // A further order that gains almost nothing ends the search, but not before inMinOrder is
        // reached.
        if (k + 1 >= inMinOrder && before - power < kResidualStepLimit) {
            *outOrder = k + 1;
            return 0;
        }

        for (std::uint32_t i = 0; i <= k; ++i)
            previous[i] = outCoefficients[i];
        // The error update of this order and the sums of the next in one
        // pass (entry j takes the old j + 1 before that one is updated).
        num = 0.0f;
        den = 0.0f;
        for (std::uint32_t j = 0; j + 1 < current; ++j) {
            // The forward error must go first, as it needs backward[j] before the next line
            // replaces it.
            forward[j] -= reflection * backward[j];
            backward[j] = backward[j + 1] - reflection * forward[j + 1];
            num += forward[j] * backward[j];
            den += Sqr(forward[j]) + Sqr(backward[j]);
        }
    }
}

// Factors a symmetric positive definite matrix into L times its transpose. Only the upper triangle
// and diagonal are read, and they stay intact; L goes below the diagonal, its own diagonal into
// outDiagonal. {{4, 2}, {2, 5}} gives diagonal 2, 2 and 1 below it. A refused pivot leaves the
// lower triangle partly overwritten.
OSStatus CNumericalUtilities::CholeskyDecompose(float** ioMatrix, std::uint32_t inSize, float* outDiagonal)
{
    for (std::uint32_t i = 0; i < inSize; ++i) {
        for (std::uint32_t j = i; j < inSize; ++j) {
            float sum = ioMatrix[i][j];
            for (std::uint32_t k = 0; k < i; ++k)
                sum -= ioMatrix[i][k] * ioMatrix[j][k];
            if (i == j) {
                // Also refuses a NaN pivot.
                if (!(sum > 0.0f))
                    return kEstimationFailed;
                outDiagonal[i] = std::sqrt(sum);
            } else {
                ioMatrix[j][i] = sum / outDiagonal[i];
            }
        }
    }
    return 0;
}

// Takes the output of CholeskyDecompose. The first pass solves with L, the second with its
// transpose, in place and from the last unknown back. For the matrix 4, 2, 2, 5 and right-hand
// side 8, 10 the first pass gives 4, 3 and the second 1.25, 1.5.
void CNumericalUtilities::CholeskySolve(float* const* inMatrix, std::uint32_t inSize, const float* inDiagonal,
                                        const float* inRightHandSide, float* outSolution)
{
    for (std::uint32_t i = 0; i < inSize; ++i) {
        float sum = inRightHandSide[i];
        for (std::uint32_t k = 0; k < i; ++k)
            sum -= inMatrix[i][k] * outSolution[k];
        outSolution[i] = sum / inDiagonal[i];
    }
    for (std::uint32_t i = inSize; i-- > 0;) {
        float sum = outSolution[i];
        for (std::uint32_t k = i + 1; k < inSize; ++k)
            sum -= inMatrix[k][i] * outSolution[k];
        outSolution[i] = sum / inDiagonal[i];
    }
}

// Replaces the samples at the given indices by the values that minimise the squared prediction
// error over the block. ioWork must offer inMissingCount rows of at least that many floats, and
// its contents are overwritten. The indices need not be sorted.
OSStatus CNumericalUtilities::LSARInterpolate(float* ioSamples, std::uint32_t inCount, const std::uint32_t* inMissing,
                                              std::uint32_t inMissingCount, std::uint32_t inOrder,
                                              const float* inCoefficients, float** ioWork, std::uint8_t inRangeCheck)
{
    if (inMissingCount == 0)
        return 0;
    if (ioSamples == nullptr || inMissing == nullptr || ioWork == nullptr ||
        (inOrder > 0 && inCoefficients == nullptr) || inCount > kLSARMaxSamples ||
        inMissingCount > kLSARMaxMissing)
        return kEstimationFailed;
    for (std::uint32_t i = 0; i < inMissingCount; ++i)
        if (inMissing[i] >= inCount)
            return kEstimationFailed;

    // a[k] for k = 1..p.
    const auto a = [inCoefficients](std::int64_t inK) { return inCoefficients[inK - 1]; };
    const std::int64_t order = inOrder;
    const std::int64_t count = inCount;

    // The normal equations of the missing samples: entry (u, v) is the
    // correlation of the error filter (1, -a1, ..., -ap) at lag |u - v|,
    // cut where the block ends. Away from the end the cut does not reach,
    // and the entry depends on the lag alone: each such lag is summed once.
    const auto correlation = [&a](std::int64_t inDistance, std::int64_t inReach) {
        // The leading 1 of the filter supplies the first product; in the others the two minus
        // signs cancel. With order 1 and a1 = 0.5, lag 0 gives 1.25 and lag 1 gives -0.5, but lag
        // 0 at the last sample of the block gives 1.
        float entry = inDistance == 0 ? 1.0f : -a(inDistance);
        for (std::int64_t k = 1; k <= inReach - inDistance; ++k)
            entry += a(inDistance + k) * a(k);
        return entry;
    };
    float byLag[kLPCMaxOrder + 1];
    bool summed[kLPCMaxOrder + 1] = {};
    for (std::uint32_t row = 0; row < inMissingCount; ++row) {
        for (std::uint32_t column = row; column < inMissingCount; ++column) {
            const std::int64_t u = inMissing[row];
            const std::int64_t v = inMissing[column];
            // The same index twice leaves no unique solution.
            if (row != column && u == v)
                return kEstimationFailed;
            const std::int64_t distance = u > v ? u - v : v - u;
            float entry = 0.0f;
            if (distance <= order) {
                const std::int64_t lower = u < v ? u : v;
                const std::int64_t reach = std::min(order, count - lower - 1);
                // The order itself is not limited on entry, so one beyond the size of byLag takes
                // the direct sum.
                if (reach == order && order <= kLPCMaxOrder) {
                    if (!summed[distance]) {
                        byLag[distance] = correlation(distance, reach);
                        summed[distance] = true;
                    }
                    entry = byLag[distance];
                } else {
                    entry = correlation(distance, reach);
                }
            }
            ioWork[row][column] = entry;
            ioWork[column][row] = entry;
        }
    }

    float diagonal[kLSARMaxMissing];
    if (const OSStatus status = CholeskyDecompose(ioWork, inMissingCount, diagonal); status != 0)
        return status;

    // With zeros here, the error below comes from the known samples alone. Nothing in ioSamples
    // changes before the factorisation succeeds; a later refusal by the range check leaves these
    // zeros in place.
    for (std::uint32_t i = 0; i < inMissingCount; ++i)
        ioSamples[inMissing[i]] = 0.0f;

    // The prediction error from the first missing sample on (the equations
    // read no earlier one), one coefficient over the block at a time; each
    // sample still takes its terms in order.
    float error[kLSARMaxSamples];
    const std::int64_t from = *std::min_element(inMissing, inMissing + inMissingCount);
    std::copy(ioSamples + from, ioSamples + count, error + from);
    for (std::int64_t k = 1; k <= order && k < count; ++k) {
        // Starting no earlier than k keeps the index of the earlier sample at 0 or above, so terms
        // before the block are left out.
        const std::int64_t first = std::max(k, from);
        SubtractScaled(error + first, ioSamples + (first - k), a(k), count - first);
    }

    float rightHandSide[kLSARMaxMissing];
    for (std::uint32_t i = 0; i < inMissingCount; ++i) {
        const std::int64_t u = inMissing[i];
        // Correlates the error with the filter, negated. With order 1, a1 = 0.5 and samples 3 and
        // 4 of five missing after a 1, the errors are -0.5 and 0, the right-hand side 0.5 and 0,
        // and the solution 0.5 and 0.25.
        float value = -error[u];
        const std::int64_t ahead = std::min(count - u - 1, order);
        for (std::int64_t k = 1; k <= ahead; ++k)
            value += a(k) * error[u + k];
        rightHandSide[i] = value;
    }

    float solution[kLSARMaxMissing];
    CholeskySolve(ioWork, inMissingCount, diagonal, rightHandSide, solution);

    // All values are tested before any is stored, so the block never receives part of a solution.
    // Exactly -1 and 1 pass.
    if (inRangeCheck != 0) {
        for (std::uint32_t i = 0; i < inMissingCount; ++i)
            if (solution[i] < -1.0f || solution[i] > 1.0f)
                return kEstimationFailed;
    }
    for (std::uint32_t i = 0; i < inMissingCount; ++i)
        ioSamples[inMissing[i]] = solution[i];
    return 0;
}
