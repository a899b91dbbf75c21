// The two reverbs: line lengths, decay limits, the network's matrix, the
// processing contract and the decay of their tails.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CFDNReverb.h"
#include "CPAllPassReverb.h"

namespace {

// Kind 0 is the network reverb, any other value the comb one. The reverb comes back unprepared, so
// a caller must Initialize it before it can process.
std::unique_ptr<CReverb> MakeReverb(int inKind)
{
    if (inKind == 0)
        return std::make_unique<CFDNReverb>();
    return std::make_unique<CPAllPassReverb>();
}

} // namespace

TEST(ReverbTest, LinesUseThePrimeLengthsOfTheirRange)
{
    struct Case {
        float shortest, longest;
        std::uint32_t lines[3];
        std::uint32_t allPasses[3];
    };
    // The expected lines fit delays stepping down from the longest by a third of the range, each
    // raised to a prime: for 30 to 60 ms at 44.1 kHz, 60, 50 and 40 ms are 2646, 2205 and 1764
    // samples, giving 2647, 2207 and 1777. An all-pass has the next prime above a tenth of its
    // line, 264.7 giving 269. With the limits reversed, all three lines fall on the 60 ms length.
    const Case cases[] = {
        {30, 60, {2647, 2207, 1777}, {269, 223, 179}},
        {60, 30, {2647, 2647, 2647}, {269, 269, 269}},
        {100, 250, {8147, 8147, 6619}, {821, 821, 673}}, // 250 ms is past the table: 8147
    };
    for (int kind = 0; kind < 2; ++kind) {
        for (const Case& c : cases) {
            auto reverb = MakeReverb(kind);
            ASSERT_EQ(reverb->Initialize(44100.0f, c.shortest, c.longest), 0);
            for (std::uint32_t k = 0; k < 3; ++k) {
                EXPECT_EQ(reverb->GetLineDelay(k), c.lines[k]) << kind << " line " << k;
                EXPECT_EQ(reverb->GetAllPassDelay(k), c.allPasses[k]) << kind << " line " << k;
                EXPECT_EQ(reverb->GetLineMaxDelay(k), 8822.0);
            }
        }
    }
}

TEST(ReverbTest, DelayLinesRangeIsReducedToTheLine)
{
    CFDNReverb reverb;
    // Without Initialize the call must fail, and it must not leave the reverb locked on that path.
    EXPECT_EQ(reverb.SetDelayLinesRange(30, 60), ToShortStatus(kErrNilPointer));
    EXPECT_FALSE(reverb.IsLocked());
    ASSERT_EQ(reverb.Initialize(22050.0f, 30, 60), 0);
    ASSERT_EQ(reverb.SetDelayLinesRange(190, 400), 0);
    EXPECT_EQ(reverb.GetLineDelay(0), 4412.0); // 8147 reduced to the line's 4410 + 2
    EXPECT_FALSE(reverb.IsLocked());
}

TEST(ReverbTest, DecayOutOfRangeIsRefused)
{
    CFDNReverb fdn;
    CPAllPassReverb comb;
    ASSERT_EQ(fdn.Initialize(44100.0f, 30, 60), 0);
    ASSERT_EQ(comb.Initialize(44100.0f, 30, 60), 0);
    // NaN is in the list because ordered comparisons with it are false, so a check written as
    // "below 0 or above 1" would let it through.
    for (float bad : {1.5f, -0.1f, std::nanf("")}) {
        EXPECT_EQ(fdn.SetReverbDecayTime(bad), kStatusBadArgument);
        EXPECT_EQ(comb.SetReverbDecayTime(bad), kStatusBadArgument);
    }
    // The refused values left the starting decay of 0.5 in force, seen here as 0.5 * 2/3 = 0.333
    // in the matrix.
    EXPECT_FLOAT_EQ(fdn.GetMatrix(0, 0), 0.5f * 2.0f / 3.0f);
    EXPECT_EQ(comb.GetDecay(), 0.5f);
    ASSERT_EQ(fdn.SetReverbDecayTime(0.0f), 0);
    EXPECT_EQ(fdn.GetMatrix(1, 2), 0.0f);
    EXPECT_EQ(fdn.SetReverbHFDump(1.1f), kStatusBadArgument);
    EXPECT_EQ(fdn.SetReverbAllPassGain(-0.1f), kStatusBadArgument);
}

// At decay 1 the rows must have unit length and stand at right angles, so that the matrix passes
// energy on without gain or loss. The matrix can be set and read without Initialize.
TEST(ReverbTest, FullDecayMatrixIsOrthogonal)
{
    CFDNReverb reverb;
    ASSERT_EQ(reverb.SetReverbDecayTime(1.0f), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += static_cast<double>(reverb.GetMatrix(i, k)) * reverb.GetMatrix(j, k);
            EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
        }
}

TEST(ReverbTest, ProcessingContract)
{
    for (int kind = 0; kind < 2; ++kind) {
        auto reverb = MakeReverb(kind);
        std::vector<float> left(10000, 0.0f), right(10000, 7.0f);
        left[0] = 1.0f;
        float* buffers[2] = {left.data(), right.data()};
        EXPECT_EQ(reverb->Process(buffers, buffers, 2, 10000, 0, nullptr), kStatusMissingObject);
        ASSERT_EQ(reverb->Initialize(44100.0f, 30, 60), 0);
        EXPECT_EQ(reverb->Process(buffers, buffers, 2, 0, 0, nullptr), kStatusMissingObject);
        reverb->Lock();
        EXPECT_EQ(reverb->Process(buffers, buffers, 2, 10000, 0, nullptr), kStatusLocked);
        reverb->Unlock();
        // None of the three refused calls may touch the buffer, so the impulse is still there for
        // the real one.
        EXPECT_EQ(left[0], 1.0f);
        // At most 8192 frames per call; channel 1 is never written.
        std::vector<float> tail = left;
        ASSERT_EQ(reverb->Process(buffers, buffers, 2, 10000, 0, nullptr), 0);
        EXPECT_EQ(left[9000], tail[9000]);
        EXPECT_EQ(right, std::vector<float>(10000, 7.0f));
    }
}

TEST(ReverbTest, AddFlagAddsTheWetSignal)
{
    for (int kind = 0; kind < 2; ++kind) {
        // Two reverbs with the same settings and no history give the same wet signal, so the
        // outputs should differ just by the 0.5 already in the second buffer.
        auto a = MakeReverb(kind), b = MakeReverb(kind);
        ASSERT_EQ(a->Initialize(44100.0f, 5, 10), 0);
        ASSERT_EQ(b->Initialize(44100.0f, 5, 10), 0);
        std::vector<float> in(4096, 0.0f), plain(4096, 0.0f), added(4096, 0.5f);
        in[0] = 1.0f;
        float* i[1] = {in.data()};
        float* p[1] = {plain.data()};
        float* s[1] = {added.data()};
        ASSERT_EQ(a->Process(i, p, 1, 4096, 0, nullptr), 0);
        ASSERT_EQ(b->Process(i, s, 1, 4096, 1, nullptr), 0);
        for (std::size_t n = 0; n < 4096; ++n)
            ASSERT_FLOAT_EQ(added[n], plain[n] + 0.5f) << kind << " " << n;
    }
}

TEST(ReverbTest, TailDecaysBelowMinus96dBWithoutSubnormals)
{
    for (int kind = 0; kind < 2; ++kind) {
        for (float decay : {0.3f, 0.9f}) {
            auto reverb = MakeReverb(kind);
            ASSERT_EQ(reverb->Initialize(44100.0f, 30, 60), 0);
            ASSERT_EQ(reverb->SetReverbDecayTime(decay), 0);
            std::vector<float> block(4410, 0.0f);
            float* b[1] = {block.data()};
            float peak = 0.0f;
            float lastSecondPeak = 0.0f;
            bool subnormal = false;
            for (int second = 0; second < 20; ++second) {
                // Cleared for each second, so after the loop it holds the peak of the twentieth
                // second alone.
                lastSecondPeak = 0.0f;
                for (int part = 0; part < 10; ++part) {
                    // Processing is in place, so the block still holds the last output. Without
                    // clearing it, the tail would go back in as new input.
                    std::fill(block.begin(), block.end(), 0.0f);
                    if (second == 0 && part == 0)
                        block[0] = 1.0f;
                    ASSERT_EQ(reverb->Process(b, b, 1, 4410, 0, nullptr), 0);
                    for (float y : block) {
                        subnormal |= std::fpclassify(y) == FP_SUBNORMAL;
                        peak = std::max(peak, std::fabs(y));
                        lastSecondPeak = std::max(lastSecondPeak, std::fabs(y));
                    }
                }
            }
            // Shows that the reverb sounded at all; plain silence would pass the two checks below.
            EXPECT_GT(peak, 0.01f);
            // -96 dB is an amplitude of about 1.6e-5. The floor of 1e-30 keeps log10 away from
            // zero when the tail has died out completely, giving -600 dB.
            EXPECT_LT(20.0 * std::log10(std::max(lastSecondPeak, 1e-30f)), -96.0) << kind << " decay " << decay;
            EXPECT_FALSE(subnormal) << kind;
        }
    }
}
