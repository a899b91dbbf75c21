#pragma once
// CBurgBatch: Burg's estimate of the autoregressive coefficients at one fixed
// order for up to kLanes blocks of the same length at once. Each block runs
// in its own vector lane and goes through exactly the operations of
// CNumericalUtilities::LPCEstimate (minimum order equal to the maximum, no
// noise), in the same order, so its coefficients equal that function's bit
// for bit; the lanes only hide the latency of the long sums that a single
// estimate waits on.
//
// The work memory is made by the constructor for blocks up to inMaxCount
// samples and orders up to inMaxOrder.

#include <cstdint>
#include <vector>

class CBurgBatch {
public:
    static constexpr std::uint32_t kLanes = 8;

    CBurgBatch(std::uint32_t inMaxCount, std::uint32_t inMaxOrder);

    // inBlocks[0..inBlockCount) (at most kLanes) of inCount samples each;
    // outCoefficients[b] receives a[1..inOrder] of block b and outOk[b] says
    // whether its estimate succeeded (it fails where LPCEstimate answers -1:
    // an order of 0, sizes beyond the limits, a block without energy).
    void Estimate(const float* const* inBlocks, std::uint32_t inBlockCount, std::uint32_t inCount,
                  std::uint32_t inOrder, float* const* outCoefficients, bool* outOk);

private:
    std::uint32_t mMaxCount = 0;
    std::uint32_t mMaxOrder = 0;
    // Lane-interleaved: entry j of lane l at [j * kLanes + l].
    std::vector<float> mForward;
    std::vector<float> mBackward;
    std::vector<float> mCoefficients;
    std::vector<float> mPrevious;
};
