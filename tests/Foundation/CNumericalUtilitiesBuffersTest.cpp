// Sample conversions, buffer arrays and gain of CNumericalUtilities.

#include "CNumericalUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "StatusCodes.h"

using NU = CNumericalUtilities;

namespace {

// Planar buffers for the tests: one vector per channel and the float** view.
struct Planar {
    std::vector<std::vector<float>> channels;
    // Points into the vectors above. Copying the struct or resizing a channel would leave these
    // addresses referring to the old storage.
    std::vector<float*> pointers;

    Planar(std::size_t inChannels, std::size_t inFrames, float inFill = 0.0f)
        : channels(inChannels, std::vector<float>(inFrames, inFill))
    {
        for (auto& channel : channels)
            pointers.push_back(channel.data());
    }
    // Takes ready-made channels, which may differ in content; the pointers are collected after the
    // move, from the vectors' final place.
    explicit Planar(std::vector<std::vector<float>> inChannels) : channels(std::move(inChannels))
    {
        for (auto& channel : channels)
            pointers.push_back(channel.data());
    }
    float** Get() { return pointers.data(); }
};

// Compares memory and not values, since == calls two NaNs different and treats 0.0 and -0.0 as
// equal.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

// ---- Integer samples to floats ----------------------------------------------

TEST(CNumericalUtilitiesConvert, IntegersScaleByTheirFullRange)
{
    // The divisor is 128, so -128 gives exactly -1.0 while 127 stops at 127/128, just short of
    // 1.0. The wider types follow the same pattern with 32768 and 2147483648.
    const std::int8_t bytes[] = {-128, 127, 64, 0};
    const std::int16_t shorts[] = {-32768, 32767, 16384, 0};
    const std::int32_t longs[] = {std::numeric_limits<std::int32_t>::min(), 1 << 30, 0, -1};
    float out[4];

    NU::Int8ToFloat32(bytes, out, 4);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 127.0f / 128.0f);
    EXPECT_EQ(out[2], 0.5f);

    NU::Int16ToFloat32(shorts, out, 4);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 32767.0f / 32768.0f);
    EXPECT_EQ(out[2], 0.5f);

    NU::Int32ToFloat32(longs, out, 4);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 0.5f);
    // The divisor is a power of two, so even the smallest step is exact and can be compared with
    // ==.
    EXPECT_EQ(out[3], -1.0f / 2147483648.0f);
}

TEST(CNumericalUtilitiesConvert, TwentyFourBitSamplesAreMostSignificantFirstAndSigned)
{
    struct Case {
        std::uint8_t bytes[3];
        float expected;
    };
    // The first byte is the highest and carries the sign: 40 00 00 is 4194304, over 8388608 gives
    // 0.5, while FF FF FF must be extended to -1 and not read as 16777215.
    const Case cases[] = {
        {{0x80, 0x00, 0x00}, -1.0f},
        {{0x7F, 0xFF, 0xFF}, 8388607.0f / 8388608.0f},
        {{0x40, 0x00, 0x00}, 0.5f},
        {{0xFF, 0xFF, 0xFF}, -1.0f / 8388608.0f},
        {{0x00, 0x00, 0x01}, 1.0f / 8388608.0f},
    };
    for (const Case& c : cases) {
        // Starts at a value outside the expected range, so a conversion that writes nothing fails.
        float out = 99.0f;
        NU::Int24ToFloat32(c.bytes, &out, 1);
        EXPECT_EQ(out, c.expected) << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes[2]);
    }
}

TEST(CNumericalUtilitiesConvert, InterleavedSourcesSplitIntoChannels)
{
    // Stereo 8-bit: 10 F0 20 E0.
    const std::int8_t stereo8[] = {0x10, static_cast<std::int8_t>(0xF0), 0x20, static_cast<std::int8_t>(0xE0)};
    Planar two(2, 2);
    ASSERT_EQ(NU::Interleaved8ToFloat32(stereo8, two.Get(), 2, 2), 0);
    EXPECT_EQ(two.channels[0], (std::vector<float>{0.125f, 0.25f}));
    EXPECT_EQ(two.channels[1], (std::vector<float>{-0.125f, -0.25f}));

    // Three channels take the general loop: channel c of frame i is element 3i + c.
    const std::int16_t three16[] = {16384, -16384, 8192, 0, 32767, -32768};
    Planar three(3, 2);
    ASSERT_EQ(NU::Interleaved16ToFloat32(three16, three.Get(), 3, 2), 0);
    EXPECT_EQ(three.channels[0], (std::vector<float>{0.5f, 0.0f}));
    // Channel 1 takes elements 1 and 4, which are -16384 and 32767.
    EXPECT_EQ(three.channels[1], (std::vector<float>{-0.5f, 32767.0f / 32768.0f}));
    EXPECT_EQ(three.channels[2], (std::vector<float>{0.25f, -1.0f}));

    // Mono is the plain conversion.
    const std::int32_t mono32[] = {1 << 30, -(1 << 29)};
    Planar one(1, 2);
    ASSERT_EQ(NU::Interleaved32ToFloat32(mono32, one.Get(), 1, 2), 0);
    EXPECT_EQ(one.channels[0], (std::vector<float>{0.5f, -0.25f}));

    // Floats are moved without scaling, so values like 0.1f that have no exact binary form still
    // compare equal.
    const float interleaved[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    Planar floats(2, 3);
    ASSERT_EQ(NU::InterleavedFloat32ToFloat32(interleaved, floats.Get(), 2, 3), 0);
    EXPECT_EQ(floats.channels[0], (std::vector<float>{0.1f, 0.3f, 0.5f}));
    EXPECT_EQ(floats.channels[1], (std::vector<float>{0.2f, 0.4f, 0.6f}));
}

TEST(CNumericalUtilitiesConvert, InterleavedTwentyFourBitTakesTheRightSampleFromBytesThreeToFive)
{
    const std::uint8_t stereo24[] = {0x40, 0x00, 0x00, 0xC0, 0x00, 0x00,   // frame 0: 0.5, -0.5
                                     0x20, 0x00, 0x00, 0x7F, 0xFF, 0xFF};  // frame 1: 0.25, max
    Planar two(2, 2);
    ASSERT_EQ(NU::Interleaved24ToFloat32(stereo24, two.Get(), 2, 2), 0);
    EXPECT_EQ(two.channels[0], (std::vector<float>{0.5f, 0.25f}));
    // A stereo frame has six bytes, so the right sample of frame 1 starts at byte 1 * 6 + 3 = 9
    // and reads 7F FF FF.
    EXPECT_EQ(two.channels[1], (std::vector<float>{-0.5f, 8388607.0f / 8388608.0f}));

    Planar three(3, 2, 7.0f);
    // Unlike the 16-bit conversion, the 24-bit one takes no three channels. It answers 2394 before
    // writing, so the fill value 7.0 must survive.
    EXPECT_EQ(NU::Interleaved24ToFloat32(stereo24, three.Get(), 3, 1), 2394);
    for (const auto& channel : three.channels)
        EXPECT_EQ(channel, (std::vector<float>{7.0f, 7.0f})) << "untouched";
}

TEST(CNumericalUtilitiesConvert, InterleavedConversionsRefuseMissingBuffers)
{
    const std::int16_t source[] = {1, 2};
    float left[1];
    // The outer array exists but one channel in it is null, so the pointers inside have to be
    // checked as well.
    float* missingRight[] = {left, nullptr};
    EXPECT_EQ(NU::Interleaved16ToFloat32(source, missingRight, 2, 1), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(NU::Interleaved16ToFloat32(nullptr, missingRight, 2, 1), ToShortStatus(kStatusNilPointer));
    // With zero frames the result is 0 even for null pointers, so the count is looked at before
    // the buffers.
    EXPECT_EQ(NU::Interleaved16ToFloat32(nullptr, nullptr, 2, 0), 0) << "nothing to convert";
}

// ---- Floats to 16-bit integers, with clipping -------------------------------

TEST(CNumericalUtilitiesConvert, FloatsToSixteenBitsScaleBy32767AndClip)
{
    struct Case {
        float sample;
        std::int16_t expected;
    };
    // The product is cut towards zero, not rounded: 0.5 * 32767 = 16383.5 gives 16383, and the
    // negative gives -16383. Since -1.0 maps to -32767, -32768 appears only for samples that clip.
    // NaN has no integer value and becomes 0.
    const Case cases[] = {
        {1.0f, 32767},       {-1.0f, -32767},   {0.5f, 16383},  {-0.5f, -16383},
        {0.99999f, 32766},   {1.5f, 32767},     {-1.5f, -32768}, {1e30f, 32767},
        {-1e30f, -32768},    {NAN, 0},          {INFINITY, 32767}, {-INFINITY, -32768},
        {1.0f / 32767.0f * 0.999f, 0}, // below one step truncates to 0
    };
    for (const Case& c : cases) {
        std::int16_t out = 99;
        NU::Float32ToInt16(&c.sample, &out, 1);
        EXPECT_EQ(out, c.expected) << c.sample;
    }
}

TEST(CNumericalUtilitiesConvert, PlanarBuffersInterleaveChannelByChannel)
{
    for (std::uint32_t channels : {1u, 2u, 3u}) {
        // Runs with one, two and three channels, because mono, stereo and wider layouts may take
        // different loops.
        Planar planar(channels, 4);
        // Gives each sample its own value, so a swapped channel or frame shows up. Multiples of
        // 1/16 are exact: channel 2, frame 3 holds 11/16.
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < 4; ++i)
                planar.channels[c][i] = static_cast<float>(c * 4 + i) / 16.0f;

        std::vector<std::int16_t> shorts(channels * 4, 99);
        ASSERT_EQ(NU::Float32ToInterleaved16(planar.Get(), shorts.data(), channels, 4), 0);
        std::vector<float> floats(channels * 4, 99.0f);
        ASSERT_EQ(NU::Float32ToFloat32Interleaved(planar.Get(), floats.data(), channels, 4), 0);
        for (std::uint32_t c = 0; c < channels; ++c)
            for (std::uint32_t i = 0; i < 4; ++i) {
                // Sample i of channel c belongs at i * channels + c; with three channels, frame 2
                // of channel 1 is element 7.
                EXPECT_EQ(floats[i * channels + c], planar.channels[c][i]) << channels << " channels";
                EXPECT_EQ(shorts[i * channels + c], static_cast<std::int16_t>(planar.channels[c][i] * 32767.0f));
            }

        // And back: the float layouts round-trip bit for bit.
        Planar back(channels, 4);
        ASSERT_EQ(NU::InterleavedFloat32ToFloat32(floats.data(), back.Get(), channels, 4), 0);
        for (std::uint32_t c = 0; c < channels; ++c)
            EXPECT_TRUE(SameBits(back.channels[c], planar.channels[c]));
    }
}

// ---- Copying and mixing buffer arrays ---------------------------------------

TEST(CNumericalUtilitiesBufferArrays, CopyReplacesOrAdds)
{
    for (std::uint32_t channels : {1u, 2u, 3u}) {
        Planar source(channels, 3, 0.25f);
        Planar dest(channels, 3, 1.0f);
        // The last argument 1 adds to what is there: 1.0 + 0.25 = 1.25.
        NU::CopyBufferArray(source.Get(), dest.Get(), channels, 3, 1);
        for (const auto& channel : dest.channels)
            EXPECT_EQ(channel, (std::vector<float>(3, 1.25f))) << channels << " channels, add";
        // With 0 the samples are replaced, but only in the two frames asked for, so the third
        // keeps 1.25 from the step before.
        NU::CopyBufferArray(source.Get(), dest.Get(), channels, 2, 0);
        for (const auto& channel : dest.channels)
            EXPECT_EQ(channel, (std::vector<float>{0.25f, 0.25f, 1.25f})) << channels << " channels, copy 2 frames";
    }
}

struct MixCase {
    const char* what;
    std::vector<std::vector<float>> source;
    std::uint32_t destChannels;
    std::int32_t mode;
    bool normalize;
    OSErr status;
    std::vector<std::vector<float>> expected; // empty: destination untouched
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// MixCase; without it a failing case would be printed as raw bytes.
void PrintTo(const MixCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.what;
}

class MixBufferArray : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixBufferArray, MixesAsTheModeSays)
{
    const MixCase& c = GetParam();
    // Works on a copy, because the parameter is const while the call wants plain float pointers.
    Planar source(c.source);
    const std::size_t frames = c.source.front().size();
    // 9.0 is not among the expected results, so samples that were never written stand out, and a
    // refused mix can be shown to have left the buffers alone.
    Planar dest(c.destChannels, frames, 9.0f);

    EXPECT_EQ(NU::MixBufferArray(source.Get(), dest.Get(), static_cast<std::uint32_t>(frames),
                                 static_cast<std::uint32_t>(c.source.size()), c.destChannels, c.mode, c.normalize),
              c.status)
        << c.what;
    if (c.expected.empty()) {
        for (const auto& channel : dest.channels)
            EXPECT_EQ(channel, std::vector<float>(frames, 9.0f)) << c.what << ": destination untouched";
    } else {
        // Goes by the expected channels, so a case must list as many as it wants checked.
        for (std::size_t ch = 0; ch < c.expected.size(); ++ch)
            EXPECT_EQ(dest.channels[ch], c.expected[ch]) << c.what << ", channel " << ch;
    }
}

// These values have short binary fractions, so the sums are exact: left and right give 0.75 and
// 0.5, and adding kC gives 0.0 and 1.0.
const std::vector<float> kL = {0.5f, -0.25f};
const std::vector<float> kR = {0.25f, 0.75f};
const std::vector<float> kC = {-0.75f, 0.5f};

// Mode 0 or 1 picks a source channel for the whole destination; mode 2 copies, spreads mono or
// sums to mono. Normalising divides the sum by the number of sources: (0.5 + 0.25) / 2 = 0.375.
// Combinations without a rule answer 2397 and write nothing.
INSTANTIATE_TEST_SUITE_P(
    CNumericalUtilities, MixBufferArray,
    ::testing::Values(
        MixCase{"mode 0 takes channel 0 everywhere", {kL, kR}, 2, 0, true, 0, {kL, kL}},
        MixCase{"mode 1 takes channel 1 everywhere", {kL, kR}, 2, 1, true, 0, {kR, kR}},
        MixCase{"mode 1 into mono", {kL, kR}, 1, 1, true, 0, {kR}},
        MixCase{"mode 2, equal counts copy", {kL, kR}, 2, 2, true, 0, {kL, kR}},
        MixCase{"mode 2, mono spreads", {kL}, 3, 2, true, 0, {kL, kL, kL}},
        MixCase{"mode 2, stereo to mono normalised", {kL, kR}, 1, 2, true, 0, {{0.375f, 0.25f}}},
        MixCase{"mode 2, stereo to mono summed", {kL, kR}, 1, 2, false, 0, {{0.75f, 0.5f}}},
        MixCase{"mode 2, three to mono normalised", {kL, kR, kC}, 1, 2, true, 0, {{0.0f, 1.0f / 3.0f}}},
        MixCase{"mode 2, three to mono summed", {kL, kR, kC}, 1, 2, false, 0, {{0.0f, 1.0f}}},
        MixCase{"mode 1 needs two source channels", {kL}, 2, 1, true, 2397, {}},
        MixCase{"mode 2, three to two has no rule", {kL, kR, kC}, 2, 2, true, 2397, {}},
        MixCase{"mode above 2", {kL, kR}, 2, 3, true, 2397, {}},
        MixCase{"negative mode", {kL, kR}, 2, -1, true, 2397, {}}));

TEST(CNumericalUtilitiesBufferArrays, MixRefusesMissingBuffersAndAcceptsNoFrames)
{
    Planar dest(1, 2);
    EXPECT_EQ(NU::MixBufferArray(nullptr, dest.Get(), 2, 1, 1, 0, 1), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(NU::MixBufferArray(dest.Get(), nullptr, 2, 1, 1, 0, 1), ToShortStatus(kStatusNilPointer));
    // The array itself is valid but its channels are null, which must be noticed before a sample
    // is read.
    float* holes[] = {nullptr, nullptr};
    EXPECT_EQ(NU::MixBufferArray(holes, dest.Get(), 2, 2, 1, 2, 1), ToShortStatus(kStatusNilPointer));
    // Neither the null arrays nor the invalid mode 9 matter here, so the frame count has to be
    // tested ahead of them.
    EXPECT_EQ(NU::MixBufferArray(nullptr, nullptr, 0, 0, 0, 9, 1), 0) << "no frames: done before any check";
    EXPECT_EQ(NU::MixBufferArray(dest.Get(), dest.Get(), 2, 1, 0, 0, 1), 2397) << "no destination channels";
    EXPECT_EQ(NU::MixBufferArray(dest.Get(), dest.Get(), 2, 0, 1, 2, 1), 2397) << "no source channels";
}

TEST(CNumericalUtilitiesBufferArrays, MixInPlaceKeepsTheRightChannel)
{
    // Source and destination are the same array.
    Planar both(std::vector<std::vector<float>>{kL, kR});
    // Channel 0 is source and target at once and must come through unchanged while it is copied
    // over channel 1.
    ASSERT_EQ(NU::MixBufferArray(both.Get(), both.Get(), 2, 2, 2, 0, 1), 0);
    EXPECT_EQ(both.channels[0], kL);
    EXPECT_EQ(both.channels[1], kL);

    Planar again(std::vector<std::vector<float>>{kL, kR});
    // One destination channel with mode 1 overwrites channel 0 with channel 1, although both
    // belong to the same array.
    ASSERT_EQ(NU::MixBufferArray(again.Get(), again.Get(), 2, 2, 1, 1, 1), 0);
    EXPECT_EQ(again.channels[0], kR) << "channel 1 lands in channel 0 even in place";

    Planar sum(std::vector<std::vector<float>>{kL, kR});
    // Channel 0 is read as a source and receives the sum, so a frame's inputs must be fetched
    // before its result is stored; clearing the target first would lose the left channel.
    ASSERT_EQ(NU::MixBufferArray(sum.Get(), sum.Get(), 2, 2, 1, 2, 1), 0);
    EXPECT_EQ(sum.channels[0], (std::vector<float>{0.375f, 0.25f}));
}

// ---- Gain and reversal ------------------------------------------------------

TEST(CNumericalUtilitiesGain, MonoGain)
{
    struct Case {
        float gain;
        std::vector<float> expected;
    };
    // Covers the factors 1 and 0, amplification, and a negative gain, which also flips the sign:
    // 0.5 * -0.5 = -0.25.
    for (const Case& c : {Case{1.0f, {0.5f, -0.25f}}, Case{0.0f, {0.0f, 0.0f}}, Case{2.0f, {1.0f, -0.5f}},
                          Case{-0.5f, {-0.25f, 0.125f}}}) {
        std::vector<float> buffer = {0.5f, -0.25f};
        ASSERT_EQ(NU::ApplyGainToMonoBuffer(buffer.data(), 2, c.gain), 0);
        EXPECT_EQ(buffer, c.expected) << c.gain;
    }
    EXPECT_EQ(NU::ApplyGainToMonoBuffer(nullptr, 2, 0.5f), ToShortStatus(kStatusNilPointer));
}

TEST(CNumericalUtilitiesGain, StereoGain)
{
    struct Case {
        float left, right;
        std::vector<float> expectedLeft, expectedRight;
    };
    // Pairs unit, zero and other gains on the two sides, so a shortcut for one channel cannot
    // wrongly skip or silence the other. For -1 and 4, left 0.5 becomes -0.5 and right 0.25
    // becomes 1.0.
    const Case cases[] = {
        {1.0f, 0.5f, {0.5f, -0.25f}, {0.125f, 0.375f}},
        {2.0f, 1.0f, {1.0f, -0.5f}, {0.25f, 0.75f}},
        {0.0f, 2.0f, {0.0f, 0.0f}, {0.5f, 1.5f}},
        {2.0f, 0.0f, {1.0f, -0.5f}, {0.0f, 0.0f}},
        {0.0f, 0.0f, {0.0f, 0.0f}, {0.0f, 0.0f}},
        {-1.0f, 4.0f, {-0.5f, 0.25f}, {1.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        // Gain is applied in place, so each case starts from fresh copies of the shared constants.
        std::vector<float> left = kL, right = kR;
        ASSERT_EQ(NU::ApplyGainToStereoBuffer(left.data(), right.data(), 2, c.left, c.right), 0);
        EXPECT_EQ(left, c.expectedLeft) << c.left << "/" << c.right;
        EXPECT_EQ(right, c.expectedRight) << c.left << "/" << c.right;
    }
    float buffer[1] = {0.0f};
    // A missing channel on either side is refused, even though the other one could be processed.
    EXPECT_EQ(NU::ApplyGainToStereoBuffer(buffer, nullptr, 1, 0.5f, 0.5f), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(NU::ApplyGainToStereoBuffer(nullptr, buffer, 1, 0.5f, 0.5f), ToShortStatus(kStatusNilPointer));
}

TEST(CNumericalUtilitiesGain, UnitGainLeavesEveryBitAlone)
{
    // NaN and negative zero would not survive a multiplication by 1.0 unchanged
    // on every platform; unit gain must not touch them at all.
    std::vector<float> left = {NAN, -0.0f, 1e-45f};
    std::vector<float> right = {-NAN, 0.0f, -1e-45f};
    const std::vector<float> leftBefore = left, rightBefore = right;
    ASSERT_EQ(NU::ApplyGainToStereoBuffer(left.data(), right.data(), 3, 1.0f, 1.0f), 0);
    // Needs the bitwise comparison: with == the NaN would differ from itself, and a lost minus
    // sign on zero would go unnoticed.
    EXPECT_TRUE(SameBits(left, leftBefore));
    EXPECT_TRUE(SameBits(right, rightBefore));
}

TEST(CNumericalUtilitiesGain, ReverseArray)
{
    struct Case {
        std::vector<float> in, out;
    };
    // With an odd count the middle element stays where it is; a single element and an empty array
    // come back unchanged.
    for (const Case& c : {Case{{1, 2, 3}, {3, 2, 1}}, Case{{1, 2, 3, 4}, {4, 3, 2, 1}}, Case{{7}, {7}}, Case{{}, {}}}) {
        std::vector<float> buffer = c.in;
        // For the empty case data() may be null, so a count of zero must not lead to an access.
        NU::ReverseArray(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        EXPECT_EQ(buffer, c.out);
    }
    // Pins the value 1, the same setting that makes a mix down to mono an average and not a sum.
    EXPECT_EQ(NU::GetMixUseNormalization(), 1);
}
