// The declicker's parallel path: Burg's estimate over vector lanes gives the
// coefficients of the single-block estimate bit for bit, and frames detected
// in sequence then repaired in groups, out of order and on other declickers
// come out exactly as frame-by-frame repairs do.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "CBurgBatch.h"
#include "CDeclicker.h"
#include "CNumericalUtilities.h"
#include "DSPTestSignals.h"

namespace {

// A 48 kHz signal of inFrames: a sine, optionally with noise, and a
// three-sample click every inClickEvery frames.
std::vector<float> Clicked(std::size_t inFrames, std::size_t inClickEvery, float inNoise, std::uint32_t inSeed = 7)
{
    // The tone is laid out for 48 kHz whatever rate the declicker runs at: one made for 22050 Hz
    // sees it as 76 * 22050 / 48000, about 34.9 Hz.
    std::vector<float> out = dsptest::Sine(inFrames, 76.0, 48000.0);
    // A fixed seed makes the noise, and so the whole signal, repeat from run to run.
    std::minstd_rand random(inSeed);
    std::uniform_real_distribution<float> noise(-inNoise, inNoise);
    for (std::size_t i = 0; i < inFrames; ++i) {
        if (inNoise > 0.0f)
            out[i] += noise(random);
        // The first click covers samples 0 to 2; an interval of 700 puts the next on 700 to 702.
        // An interval of 0 means no clicks, and testing it first keeps the modulo from dividing by
        // zero.
        if (inClickEvery > 0 && i % inClickEvery < 3)
            out[i] += 0.4f;
    }
    return out;
}

TEST(BurgBatchTest, EachLaneEqualsTheSingleBlockEstimateBitForBit)
{
    constexpr std::uint32_t kCount = 3072;
    constexpr std::uint32_t kOrder = 512;
    std::vector<std::vector<float>> blocks;
    // Each lane gets its own click spacing, noise level and seed, so a mix-up between lanes would
    // change the coefficients. Lane 0 has no noise and a click every 700 samples; lane 2 has noise
    // of 0.02 and a click every 894.
    for (std::uint32_t b = 0; b < CBurgBatch::kLanes; ++b)
        blocks.push_back(Clicked(kCount, 700 + 97 * b, 0.01f * static_cast<float>(b), b + 1));
    // One lane without energy: only that one fails.
    blocks[3].assign(kCount, 0.0f);
    CBurgBatch batch(kCount, kOrder);
    struct Case {
        std::uint32_t blocks, order;
    };
    // One batch object serves a full set of lanes at the highest order, then five lanes at order
    // 40, then a single lane at order 1, so leftovers from a larger run would show in the smaller
    // ones.
    for (const Case c : {Case{CBurgBatch::kLanes, kOrder}, Case{5, 40}, Case{1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks, order " << c.order);
        std::vector<const float*> inputs;
        // The fill of -9 makes a coefficient that was not written stand out in the comparison.
        std::vector<std::vector<float>> results(c.blocks, std::vector<float>(c.order, -9.0f));
        std::vector<float*> outputs;
        for (std::uint32_t b = 0; b < c.blocks; ++b) {
            inputs.push_back(blocks[b].data());
            outputs.push_back(results[b].data());
        }
        bool ok[CBurgBatch::kLanes] = {};
        batch.Estimate(inputs.data(), c.blocks, kCount, c.order, outputs.data(), ok);
        for (std::uint32_t b = 0; b < c.blocks; ++b) {
            std::vector<float> single(c.order);
            std::uint32_t order = 0;
            float residual = 0.0f;
            const OSStatus status = CNumericalUtilities::LPCEstimate(blocks[b].data(), kCount, c.order, c.order,
                                                                     &order, &residual, single.data(), 0.0f);
            // Success must agree lane by lane. A lane that fails in both estimates has no
            // coefficients to compare, so the loop moves on to the next.
            ASSERT_EQ(ok[b], status == 0) << "block " << b;
            if (status != 0)
                continue;
            // ASSERT_EQ on floats has no tolerance, so even a sum rounded in another order fails
            // here.
            for (std::uint32_t i = 0; i < c.order; ++i)
                ASSERT_EQ(results[b][i], single[i]) << "block " << b << " coefficient " << i;
        }
    }
}

TEST(BurgBatchTest, RefusesWhatTheSingleEstimateRefuses)
{
    std::vector<float> block = Clicked(256, 0, 0.0f);
    const float* input = block.data();
    std::vector<float> result(64);
    float* output = result.data();
    CBurgBatch batch(256, 32);
    struct Case {
        std::uint32_t count, order;
    };
    // Against a batch built for 256 samples and order 32: order zero, one order too many, one
    // sample too many, and a single sample for order 1.
    for (const Case c : {Case{256, 0}, Case{256, 33}, Case{257, 8}, Case{1, 1}}) {
        // Starts true, so the refusal has to be written by Estimate and cannot be a leftover
        // false.
        bool ok = true;
        batch.Estimate(&input, 1, c.count, c.order, &output, &ok);
        EXPECT_FALSE(ok) << c.count << " samples, order " << c.order;
    }
}

// The frames of inSignal as the off-line run cuts them: the raw frame and its
// windowed extended buffer.
struct Frames {
    // Entry f of raw and entry f of extended belong to the same frame. Detection reads the raw
    // one; repairs change the extended one in place.
    std::vector<std::vector<float>> raw;
    std::vector<std::vector<float>> extended;
};
Frames Cut(const CDeclicker& inDeclicker, const std::vector<float>& inSignal)
{
    Frames frames;
    const std::uint32_t n = inDeclicker.FrameSize();
    const std::uint32_t k = inDeclicker.Margin();
    // Stops at the last whole frame and drops a shorter tail. If a frame were four hops long, 30
    // hops of signal would give 27 frames; a signal shorter than one frame gives none.
    for (std::size_t at = 0; at + n <= inSignal.size(); at += inDeclicker.Hop()) {
        frames.raw.emplace_back(inSignal.begin() + static_cast<std::ptrdiff_t>(at),
                                inSignal.begin() + static_cast<std::ptrdiff_t>(at + n));
        // The windowed frame starts Margin() samples in, and what lies outside it stays zero.
        std::vector<float> ext(inDeclicker.ExtendedSize(), 0.0f);
        for (std::uint32_t i = 0; i < n; ++i)
            ext[k + i] = frames.raw.back()[i] * inDeclicker.Window()[i];
        frames.extended.push_back(std::move(ext));
    }
    return frames;
}

TEST(DeclickerTest, DetectedFramesRepairedInGroupsAndOutOfOrderEqualFrameByFrameRepairs)
{
    struct Case {
        double rate;
        std::size_t clickEvery;
        float noise;
    };
    for (const Case c : {Case{48000.0, 2400, 0.0f}, Case{44100.0, 1500, 0.02f}, Case{22050.0, 900, 0.005f}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, a click every " << c.clickEvery);
        CDeclicker reference(c.rate);
        const std::vector<float> signal = Clicked(30 * reference.Hop(), c.clickEvery, c.noise);
        // Cut runs once for the reference and once for the grouped path, because repairs overwrite
        // the extended buffers and each path needs untouched ones.
        Frames expected = Cut(reference, signal);
        std::uint32_t repaired = 0;
        for (std::size_t f = 0; f < expected.raw.size(); ++f)
            repaired += reference.RepairFrame(expected.raw[f].data(), expected.extended[f].data(),
                                              reference.ExtendedSize());
        // Without at least one repair the two paths would agree trivially and the test would prove
        // nothing.
        ASSERT_GT(repaired, 0u);

        CDeclicker detector(c.rate);
        CDeclicker other(c.rate);
        Frames actual = Cut(detector, signal);
        // Sized in full before detection because found keeps pointers to the elements; growing the
        // vector later could move them.
        std::vector<CDeclicker::Clicks> clicks(actual.raw.size());
        std::vector<float*> samples;
        std::vector<const CDeclicker::Clicks*> found;
        for (std::size_t f = 0; f < actual.raw.size(); ++f) {
            // A frame without clicks is not handed to Repair, but it is still compared below, so
            // the reference must have left it unchanged too.
            if (detector.Detect(actual.raw[f].data(), detector.ExtendedSize(), clicks[f]) == 0)
                continue;
            samples.push_back(actual.extended[f].data());
            found.push_back(&clicks[f]);
        }
        // The last frames first, in groups of three on one declicker; the
        // rest in one call on another.
        const std::size_t split = samples.size() / 2;
        // Walks down from the end. With 8 detected frames split is 4: the first group is 5 to 7,
        // and the second is cut short to frame 4 alone. The test against split + 3 also keeps at -
        // 3 from reaching into the other half.
        for (std::size_t at = samples.size(); at > split;) {
            const std::size_t from = at >= split + 3 ? at - 3 : split;
            // This declicker has detected nothing itself, so what a repair needs from detection
            // must travel in the Clicks.
            other.Repair(samples.data() + from, found.data() + from, static_cast<std::uint32_t>(at - from));
            at = from;
        }
        detector.Repair(samples.data(), found.data(), static_cast<std::uint32_t>(split));
        for (std::size_t f = 0; f < expected.extended.size(); ++f)
            for (std::size_t i = 0; i < expected.extended[f].size(); ++i)
                ASSERT_EQ(actual.extended[f][i], expected.extended[f][i]) << "frame " << f << " sample " << i;
    }
}

TEST(DeclickerTest, FramesThatAreNotFiniteAreLeftAlone)
{
    CDeclicker declicker(48000.0);
    // A signal exactly one frame long yields a single entry, at index 0.
    Frames frames = Cut(declicker, Clicked(declicker.FrameSize(), 0, 0.0f));
    for (const float bad : {NAN, INFINITY}) {
        std::vector<float> raw = frames.raw[0];
        // The bad value goes into the raw frame alone; the extended buffer stays finite, so the
        // zero count must follow from the raw samples.
        raw[100] = bad;
        std::vector<float> ext = frames.extended[0];
        EXPECT_EQ(declicker.RepairFrame(raw.data(), ext.data(), declicker.ExtendedSize()), 0u);
    }
}

} // namespace
