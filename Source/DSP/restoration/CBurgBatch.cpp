#include "CBurgBatch.h"

#include <algorithm>
#include <cstring>

#include "CNumericalUtilities.h"
#include "SimdClones.h"

namespace {

typedef float Lanes __attribute__((vector_size(CBurgBatch::kLanes * sizeof(float))));
// The same vector at any float's address.
typedef float LanesAt __attribute__((vector_size(CBurgBatch::kLanes * sizeof(float)), aligned(4), may_alias));

#define LOAD(at) (*reinterpret_cast<const LanesAt*>(at))
#define STORE(at, value) (*reinterpret_cast<LanesAt*>(at) = (value))

// The recursion over the lanes. Kept free of calls so that the vectors stay
// in registers; built for AVX2 where the processor has it (no FMA: a fused
// multiply-add would round differently from the single-block estimate).
VELMORA_AVX2_CLONES void
Recurse(float* ioForward, float* ioBackward, float* outCoefficients, float* ioPrevious, std::uint32_t inEntries,
        std::uint32_t inOrder, std::uint8_t* outFailed)
{
    constexpr std::uint32_t L = CBurgBatch::kLanes;
    Lanes num{};
    Lanes den{};
    for (std::uint32_t j = 0; j < inEntries; ++j) {
        const Lanes f = LOAD(ioForward + j * L);
        const Lanes b = LOAD(ioBackward + j * L);
        num += f * b;
        den += f * f + b * b;
    }
    for (std::uint32_t k = 0;; ++k) {
        const std::uint32_t current = k < inEntries ? inEntries - k : 0;
        for (std::uint32_t l = 0; l < L; ++l)
            if (den[l] == 0.0f)
                outFailed[l] = 1;
        const Lanes reflection = 2.0f * num / den;
        STORE(outCoefficients + k * L, reflection);
        for (std::uint32_t i = 0; i < k; ++i)
            STORE(outCoefficients + i * L,
                  LOAD(ioPrevious + i * L) - reflection * LOAD(ioPrevious + (k - 1 - i) * L));
        if (k + 1 == inOrder)
            return;
        std::memcpy(ioPrevious, outCoefficients, (k + 1) * L * sizeof(float));
        // The error update of this order and the sums of the next in one pass:
        // entry j takes the old j + 1 before that one is updated.
        num = Lanes{};
        den = Lanes{};
        if (current < 2)
            continue;
        Lanes f = LOAD(ioForward);
        Lanes b = LOAD(ioBackward);
        for (std::uint32_t j = 0; j + 1 < current; ++j) {
            const Lanes nextF = LOAD(ioForward + (j + 1) * L);
            const Lanes nextB = LOAD(ioBackward + (j + 1) * L);
            const Lanes newF = f - reflection * b;
            const Lanes newB = nextB - reflection * nextF;
            STORE(ioForward + j * L, newF);
            STORE(ioBackward + j * L, newB);
            num += newF * newB;
            den += newF * newF + newB * newB;
            f = nextF;
            b = nextB;
        }
    }
}

} // namespace

CBurgBatch::CBurgBatch(std::uint32_t inMaxCount, std::uint32_t inMaxOrder)
    : mMaxCount(std::min(inMaxCount, CNumericalUtilities::kLPCMaxSamples)),
      mMaxOrder(std::min(inMaxOrder, CNumericalUtilities::kLPCMaxOrder))
{
    const std::size_t entries = mMaxCount > 0 ? mMaxCount - 1 : 0;
    mForward.assign(entries * kLanes, 0.0f);
    mBackward.assign(entries * kLanes, 0.0f);
    mCoefficients.assign(static_cast<std::size_t>(mMaxOrder) * kLanes, 0.0f);
    mPrevious.assign(static_cast<std::size_t>(mMaxOrder) * kLanes, 0.0f);
}

void CBurgBatch::Estimate(const float* const* inBlocks, std::uint32_t inBlockCount, std::uint32_t inCount,
                          std::uint32_t inOrder, float* const* outCoefficients, bool* outOk)
{
    const std::uint32_t blocks = std::min(inBlockCount, kLanes);
    for (std::uint32_t b = 0; b < inBlockCount; ++b)
        outOk[b] = false;
    if (blocks == 0 || inOrder == 0 || inOrder > mMaxOrder || inCount > mMaxCount || inCount < 2)
        return;
    const std::uint32_t entries = inCount - 1;
    // Lanes without a block repeat the first one; their results are dropped.
    for (std::uint32_t l = 0; l < kLanes; ++l) {
        const float* samples = inBlocks[l < blocks ? l : 0];
        float* forward = mForward.data() + l;
        float* backward = mBackward.data() + l;
        for (std::uint32_t j = 0; j < entries; ++j) {
            forward[j * kLanes] = samples[j];
            backward[j * kLanes] = samples[j + 1];
        }
    }
    std::uint8_t failed[kLanes] = {};
    Recurse(mForward.data(), mBackward.data(), mCoefficients.data(), mPrevious.data(), entries, inOrder, failed);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        outOk[b] = failed[b] == 0;
        for (std::uint32_t i = 0; i < inOrder; ++i)
            outCoefficients[b][i] = mCoefficients[i * kLanes + b];
    }
}
