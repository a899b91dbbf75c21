// Levels, positions, times and CD units of CNumericalUtilities.

#include "CNumericalUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "CXString.h"
#include "StatusCodes.h"

using NU = CNumericalUtilities;

// ---- Positions after an edit ------------------------------------------------

struct NewPositionCase {
    // Names the rule that the case covers; it is printed both by PrintTo and when the expectation
    // fails.
    const char* what;
    std::uint32_t position, newLength, start, end;
    // scale spreads a position inside the range over the new length. insertion matters when start
    // equals end and the position sits right on that point, where both staying and moving would
    // make sense.
    bool scale, insertion;
    std::uint32_t expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// NewPositionCase. Without it, the parameter would be listed as raw bytes.
void PrintTo(const NewPositionCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.what;
}

class NewPosition : public ::testing::TestWithParam<NewPositionCase> {};

TEST_P(NewPosition, MovesAsTheReplacedRangeDemands)
{
    const NewPositionCase& c = GetParam();
    EXPECT_EQ(NU::GetNewPosition(c.position, c.newLength, c.start, c.end, c.scale, c.insertion), c.expected)
        << c.what;
}

// The range start..end is replaced by newLength frames. Scaled, 150 becomes 100 + 50 * 50 / 100 =
// 125; behind the range, 250 becomes 250 + 50 - 100 = 200. The clamping case would reach
// 4294967000 + 1000 - 10 = 4294967990, above the 32-bit maximum. In the last case the product
// 3000000000 * 4000000000 = 1.2e19 exceeds even a signed 64-bit integer, so the type of the
// intermediate value matters.
INSTANTIATE_TEST_SUITE_P(
    CNumericalUtilities, NewPosition,
    ::testing::Values(
        NewPositionCase{"before the range stays", 50, 50, 100, 200, false, false, 50},
        NewPositionCase{"at the range start stays", 100, 50, 100, 200, true, false, 100},
        NewPositionCase{"inside, not scaled, stays", 150, 50, 100, 200, false, false, 150},
        NewPositionCase{"inside, scaled, spreads over the new length", 150, 50, 100, 200, true, false, 125},
        NewPositionCase{"at the range end, scaled, lands at start + new length", 200, 50, 100, 200, true, false, 150},
        NewPositionCase{"after the range moves by the change of length", 250, 50, 100, 200, false, false, 200},
        NewPositionCase{"after a growing replacement moves forward", 250, 300, 100, 200, false, false, 450},
        NewPositionCase{"inside a removed range goes to its start", 150, 0, 100, 200, false, false, 100},
        NewPositionCase{"after a removed range moves back", 250, 0, 100, 200, false, false, 150},
        NewPositionCase{"insertion point without the flag stays", 100, 30, 100, 100, false, false, 100},
        NewPositionCase{"insertion point with the flag moves after it", 100, 30, 100, 100, false, true, 130},
        NewPositionCase{"after an insertion point moves by the insertion", 120, 30, 100, 100, false, false, 150},
        NewPositionCase{"end before start leaves the position", 150, 50, 200, 100, true, true, 150},
        NewPositionCase{"past 32 bits clamps instead of wrapping", 4294967000u, 1000, 10, 20, false, false,
                        4294967295u},
        NewPositionCase{"scaled into a huge range does not overflow", 3000000000u, 4000000000u, 0, 4000000000u,
                        true, false, 3000000000u}));

// ---- CD units ---------------------------------------------------------------

struct CDTimeCase {
    // 64 bits wide, because the case of 100000 minutes needs 264600000000 frames.
    std::uint64_t frames;
    std::uint32_t rate;
    std::uint32_t minutes, seconds, cdFrames;
};

class FramesToCDTime : public ::testing::TestWithParam<CDTimeCase> {};

TEST_P(FramesToCDTime, SplitsIntoMinutesSecondsAndCDFrames)
{
    const CDTimeCase& c = GetParam();
    // 99 is not an expected result of any case, so an output that was never written is noticed,
    // even where zeros are expected.
    std::uint32_t minutes = 99, seconds = 99, cdFrames = 99;
    ASSERT_EQ(NU::FramesToCDTime(c.frames, c.rate, &minutes, &seconds, &cdFrames), 0);
    EXPECT_EQ(minutes, c.minutes);
    EXPECT_EQ(seconds, c.seconds);
    EXPECT_EQ(cdFrames, c.cdFrames);
}

// A second has 75 CD frames, which makes 44100 / 75 = 588 audio frames each. The first case is 61
// seconds plus 3 * 588 frames and so splits into 1:01:03. Incomplete CD frames are dropped, not
// rounded: 587 frames still give 0.
INSTANTIATE_TEST_SUITE_P(
    CNumericalUtilities, FramesToCDTime,
    ::testing::Values(CDTimeCase{44100ull * 61 + 588 * 3, 44100, 1, 1, 3},
                      CDTimeCase{44100ull * 3600, 44100, 60, 0, 0},  // minutes are not wrapped at 60
                      CDTimeCase{587, 44100, 0, 0, 0},               // one frame short of a sector
                      CDTimeCase{588 * 74, 44100, 0, 0, 74},
                      CDTimeCase{588 * 75, 44100, 0, 1, 0},
                      CDTimeCase{48000ull * 2 + 640 * 10, 48000, 0, 2, 10}, // 640 frames a CD frame at 48 kHz
                      CDTimeCase{44100ull * 60 * 100000, 44100, 100000, 0, 0}, // beyond 32-bit frames
                      CDTimeCase{12345, 0, 0, 0, 0}));               // a rate of 0 gives zeros

TEST(CNumericalUtilitiesCD, FramesToCDTimeRefusesMissingOutputs)
{
    // The calls share these two variables, and a is a valid output in each of them. That it is
    // still 7 at the end shows that the pointers are checked before a is written.
    std::uint32_t a = 7, b = 7;
    EXPECT_EQ(NU::FramesToCDTime(1000, 44100, nullptr, &a, &b), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(NU::FramesToCDTime(1000, 44100, &a, nullptr, &b), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(NU::FramesToCDTime(1000, 44100, &a, &b, nullptr), ToShortStatus(kStatusNilPointer));
    EXPECT_EQ(a, 7u);
}

TEST(CNumericalUtilitiesCD, SectorsAndCDTimeConvertToFrames)
{
    // The conversion to sectors keeps the fraction, 1000 / 588 = 1.70068..., while the way back
    // takes whole sectors and returns whole frames.
    EXPECT_DOUBLE_EQ(NU::FramesToCDSectors(1000), 1.7006802721088434);
    EXPECT_DOUBLE_EQ(NU::FramesToCDSectors(588 * 3), 3.0);
    EXPECT_EQ(NU::CDSectorsToFrames(3), 1764u);
    EXPECT_EQ(NU::CDSectorsToFrames(4294967295u), 4294967295u); // clamps instead of wrapping
    // (2 * 60 + 3) * 75 + 74 = 9299 CD frames, times 588 = 5467812.
    EXPECT_EQ(NU::CDTimeToFrames(2, 3, 74), 5467812u);
    EXPECT_EQ(NU::CDTimeToFrames(0, 0, 1), 588u);
    // 100000 minutes are far more frames than 32 bits hold, so the result stops at the maximum.
    // FramesToCDTime would not give the same time back from it.
    EXPECT_EQ(NU::CDTimeToFrames(100000, 0, 0), 4294967295u);
}

TEST(CNumericalUtilitiesCD, CDTimeRoundTripsThroughFrames)
{
    // The round trip is exact because a CD frame at 44100 Hz is a whole 588 frames. It also needs
    // seconds below 60 and CD frames below 75, since larger values would carry over. The longest
    // time here, 79:59:74, is 211679412 frames and stays clear of the 32-bit limit.
    for (std::uint32_t minutes : {0u, 1u, 59u, 79u})
        for (std::uint32_t seconds : {0u, 1u, 59u})
            for (std::uint32_t frames : {0u, 1u, 37u, 74u}) {
                std::uint32_t m = 0, s = 0, f = 0;
                ASSERT_EQ(NU::FramesToCDTime(NU::CDTimeToFrames(minutes, seconds, frames), 44100, &m, &s, &f), 0);
                EXPECT_EQ(m, minutes);
                EXPECT_EQ(s, seconds);
                EXPECT_EQ(f, frames);
            }
}

// ---- Time and tempo ---------------------------------------------------------

TEST(CNumericalUtilitiesTime, FramesAndMilliseconds)
{
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(22050, 44100), 500.0);
    // A rate of zero or below yields 0 instead of an infinite or negative time.
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(22050, 0), 0.0);
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(22050, -1), 0.0);
    // A third argument of 1 rounds to whole milliseconds: one frame lasts about 0.023 ms and
    // becomes 0. With 0 the fraction is kept.
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(1, 44100, 1), 0.0);
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(23, 44100, 1), 1.0); // 0.5215... rounds up
    EXPECT_NEAR(NU::FramesToMSec(23, 44100, 0), 0.5215419, 1e-6);
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(23, 0, 1), 0.0);
    EXPECT_DOUBLE_EQ(NU::MSecToFrames(500, 44100), 22050.0);
    EXPECT_DOUBLE_EQ(NU::MSecToFrames(0.01, 44100, 1), 0.0);  // 0.441
    EXPECT_DOUBLE_EQ(NU::MSecToFrames(0.02, 44100, 1), 1.0);  // 0.882
    // A frame count beyond 32 bits keeps its precision.
    EXPECT_DOUBLE_EQ(NU::FramesToMSec(44100.0 * 100000, 44100), 100000000.0);
}

TEST(CNumericalUtilitiesTime, RoundsHalvesAwayFromZero)
{
    struct Case {
        double value;
        std::int32_t expected;
    };
    // 2.5 to 3 excludes rounding to the nearest even number, and -2.5 to -3 excludes a plain
    // floor(x + 0.5), which gives -2. Values beyond 32 bits stop at the limits, and NaN becomes 0,
    // because converting either straight to an integer is undefined in C++. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int.
    for (const Case& c : {Case{0.5, 1}, Case{-0.5, -1}, Case{1.49, 1}, Case{2.5, 3}, Case{-2.5, -3},
                          Case{1e12, 2147483647}, Case{-1e12, -2147483647 - 1}, Case{NAN, 0}})
        EXPECT_EQ(NU::Round(c.value), c.expected) << c.value;
}

TEST(CNumericalUtilitiesTime, TempoAndBeats)
{
    // 88200 frames at 44100 Hz last 2 seconds, and 4 beats in 2 seconds make 120 a minute. The two
    // functions are the same formula, rate * 60 * beats divided by the other quantity, and a
    // divisor of 0 gives 0.
    EXPECT_DOUBLE_EQ(NU::FramesToBpm(44100, 4, 88200), 120.0);
    EXPECT_DOUBLE_EQ(NU::BpmToFrames(44100, 4, 120), 88200.0);
    EXPECT_DOUBLE_EQ(NU::FramesToBpm(44100, 4, 0), 0.0);
    EXPECT_DOUBLE_EQ(NU::BpmToFrames(44100, 4, 0), 0.0);
    // rate × 60 × beats overflows 32 bits but not the double arithmetic.
    EXPECT_DOUBLE_EQ(NU::BpmToFrames(192000, 1000, 60), 192000000.0);
    // Bits round up to whole bytes. For 4294967295, adding 7 in 32 bits before dividing by 8 would
    // wrap to a tiny number; the right result is 2^29.
    EXPECT_EQ(NU::Bits2Bytes(0), 0u);
    EXPECT_EQ(NU::Bits2Bytes(1), 1u);
    EXPECT_EQ(NU::Bits2Bytes(24), 3u);
    EXPECT_EQ(NU::Bits2Bytes(4294967295u), 536870912u);
}

TEST(CNumericalUtilitiesTime, FrequencyAndPitch)
{
    EXPECT_DOUBLE_EQ(NU::Hz2nsec(1000), 1000000.0);
    EXPECT_DOUBLE_EQ(NU::Hz2nsec(0), 4294967295.0);
    EXPECT_DOUBLE_EQ(NU::nsec2Hz(1000000), 1000.0);
    EXPECT_DOUBLE_EQ(NU::nsec2Hz(0), 4294967295.0);
    // Twelve semitones double the frequency, so the result is 12 * log2(ratio), and -12 halves it.
    EXPECT_DOUBLE_EQ(NU::RatioToSemitones(2.0), 12.0);
    EXPECT_DOUBLE_EQ(NU::SemitonesToRatio(-12.0), 0.5);
    EXPECT_NEAR(NU::SemitonesToRatio(NU::RatioToSemitones(1.5)), 1.5, 1e-12);
}

// ---- Levels, extremes and peaks ---------------------------------------------

TEST(CNumericalUtilitiesLevels, DecibelsAndAmplitudes)
{
    EXPECT_FLOAT_EQ(NU::AmpTodB(1.0f), 0.0f);
    EXPECT_NEAR(NU::AmpTodB(0.5f), -6.0206f, 1e-4);
    // Zero has no logarithm, so the level stops at -400 dB, which dBToAmp turns into 10^(-400 /
    // 20) = 1e-20 and not back into 0.
    EXPECT_FLOAT_EQ(NU::AmpTodB(0.0f), -400.0f);
    // The sign is not removed: a negative sample counts as silence, so the absolute value has to
    // be taken first.
    EXPECT_FLOAT_EQ(NU::AmpTodB(-0.5f), -400.0f);
    EXPECT_FLOAT_EQ(NU::dBToAmp(-400.0f), 1e-20f);
    EXPECT_NEAR(NU::dBToAmp(-6.0206f), 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(NU::dBToAmp(20.0f), 10.0f);
}

TEST(CNumericalUtilitiesLevels, ClipsAndRanges)
{
    EXPECT_FLOAT_EQ(NU::ClipSignal(1.5f, -1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(NU::ClipSignal(-1.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_FLOAT_EQ(NU::ClipSignal(-3.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_FLOAT_EQ(NU::ClipSignal(0.25f, -1.0f, 1.0f), 0.25f);
    // The upper bound itself counts as inside, in line with ClipSignal, which leaves a value on a
    // bound unchanged.
    EXPECT_TRUE(NU::IsValueInsideRange(1.0f, -1.0f, 1.0f));
    EXPECT_FALSE(NU::IsValueInsideRange(1.0001f, -1.0f, 1.0f));
    EXPECT_EQ(NU::Abs(std::int32_t{-5}), 5);
    // 2147483648 has no 32-bit signed form, so the result is still negative. Code that uses it as
    // a size or an index has to allow for that.
    EXPECT_EQ(NU::Abs(std::int32_t{-2147483647 - 1}), -2147483647 - 1); // no trap on the most negative value
    EXPECT_DOUBLE_EQ(NU::Abs(-2.5), 2.5);
}

TEST(CNumericalUtilitiesLevels, ExtremesOfArrays)
{
    const std::int16_t shorts[] = {3, -7, 12, 0, -32768, 32767};
    EXPECT_EQ(NU::GetMaxSVett(shorts, 6), 32767);
    EXPECT_EQ(NU::GetMinSVett(shorts, 6), -32768);
    EXPECT_EQ(NU::GetMaxSVett(shorts, 3), 12);
    // A count of zero or below gives 0, which can't be told apart from a real extreme of 0.
    EXPECT_EQ(NU::GetMaxSVett(shorts, 0), 0);
    EXPECT_EQ(NU::GetMinSVett(shorts, -1), 0);
    // One negative value on its own must come back as it is; a maximum that started from 0 would
    // hide it.
    EXPECT_FLOAT_EQ(NU::CalcMax(shorts + 1, 1), -7.0f);
    EXPECT_FLOAT_EQ(NU::CalcMin(shorts, 3), -7.0f);
    EXPECT_FLOAT_EQ(NU::CalcMax(shorts, 0), 0.0f);

    const float floats[] = {-0.25f, 0.5f, -0.75f, 0.1f};
    // The 9 lies outside the data, so both outputs have to be written, also for the empty array,
    // where they become 0.
    float maximum = 9, minimum = 9;
    NU::CalcMaxMin(floats, 4, &maximum, &minimum);
    EXPECT_FLOAT_EQ(maximum, 0.5f);
    EXPECT_FLOAT_EQ(minimum, -0.75f);
    NU::CalcMaxMin(floats, 0, &maximum, &minimum);
    EXPECT_FLOAT_EQ(maximum, 0.0f);
    EXPECT_FLOAT_EQ(minimum, 0.0f);
    // All negative: the maximum starts at the first value, not at 0.
    const float negatives[] = {-0.5f, -0.25f, -0.9f};
    NU::CalcMaxMin(negatives, 3, &maximum, &minimum);
    EXPECT_FLOAT_EQ(maximum, -0.25f);
    EXPECT_FLOAT_EQ(minimum, -0.9f);
    // The largest magnitude comes from -0.75, although the largest signed value is 0.5.
    EXPECT_FLOAT_EQ(NU::GetMaxAbsFVett(floats, 4), 0.75f);
    EXPECT_FLOAT_EQ(NU::GetMaxAbsFVett(floats, 0), 0.0f);
}

TEST(CNumericalUtilitiesLevels, LongestRunOfPeaks)
{
    const std::vector<float> flat = {1.0f, 1.0f, 0.5f, 1.0f};
    // The last argument decides whether a sample exactly on a limit is a peak. With 0 it has to go
    // beyond, so the values of 1.0 don't count; with 1 the first two form a run of 2, which the
    // 0.5 ends.
    EXPECT_EQ(NU::GetNumOfContiguePeaks(flat.data(), 4, 1.0f, -1.0f, 0), 0);
    EXPECT_EQ(NU::GetNumOfContiguePeaks(flat.data(), 4, 1.0f, -1.0f, 1), 2);
    // Runs mix both signs; the longest one wins, not the last one.
    const std::vector<float> mixed = {1.2f, -1.3f, 1.1f, 0.0f, 1.5f, 1.5f};
    // 1.2, -1.3 and 1.1 lie beyond one limit or the other and make a run of 3, which the later
    // pair of 1.5 does not replace.
    EXPECT_EQ(NU::GetNumOfContiguePeaks(mixed.data(), 6, 1.0f, -1.0f, 0), 3);
    EXPECT_EQ(NU::GetNumOfContiguePeaks(mixed.data(), 0, 1.0f, -1.0f, 0), 0);
}

TEST(CNumericalUtilitiesLevels, ZeroCrossings)
{
    struct Case {
        std::vector<float> samples;
        bool found;
        std::uint32_t index;
    };
    // Builds a constant run with one differing sample. A place at or past the end changes nothing,
    // which gives the case of 1000 samples without a crossing.
    const auto run = [](std::size_t inLength, float inValue, std::size_t inAt, float inChange) {
        std::vector<float> samples(inLength, inValue);
        if (inAt < inLength)
            samples[inAt] = inChange;
        return samples;
    };
    // The first sample decides the side, and the index is that of the first sample on the other
    // side. If there is none, the index equals the number of samples. Minus zero needs care: it
    // compares equal to 0, so a test of the sign bit alone would wrongly report a crossing at 63.
    const Case cases[] = {
        {{0.5f, 0.2f, -0.1f}, true, 2},
        {{-0.5f, -0.2f, 0.0f}, true, 2},
        {{0.1f, 0.2f}, false, 2},
        {{0.0f, -0.0001f}, true, 1}, // a first sample of exactly 0 counts as "at or above"
        {{}, false, 0},
        // Longer runs: the change inside a later group of samples, in a
        // group's last place, in the tail after the whole groups; -0 counts
        // as "at or above".
        {run(100, 0.25f, 37, -0.5f), true, 37},
        {run(100, -0.25f, 47, 0.0f), true, 47},
        {run(100, 0.25f, 63, -0.0f), false, 100},
        {run(100, -0.25f, 98, -0.0f), true, 98},
        {run(1000, 0.25f, 1000, 0.0f), false, 1000},
        {run(1000, 0.25f, 999, -1.0f), true, 999},
    };
    for (const Case& c : cases) {
        // Preset to a value that no case expects, so the index must also be written when nothing
        // is found, even for an empty block.
        std::uint32_t index = 99;
        EXPECT_EQ(NU::GetZeroCrossing(c.samples.data(), static_cast<std::uint32_t>(c.samples.size()), &index),
                  c.found)
            << c.samples.size();
        EXPECT_EQ(index, c.index) << c.samples.size();
    }
}

// ---- Unique IDs and swaps ---------------------------------------------------

TEST(CNumericalUtilitiesIDs, UniqueIDsCountUp)
{
    // The first ID is not compared with a fixed number, because the counter is shared by the whole
    // process and earlier calls may have moved it. The next two must follow without a gap, which
    // holds as long as no other thread draws an ID in between.
    const std::uint32_t first = NU::GetUniqueID();
    EXPECT_EQ(NU::GetUniqueID(), first + 1);
    EXPECT_EQ(NU::GetUniqueID(), first + 2);
}

TEST(CNumericalUtilitiesSwaps, ReverseBytesWhateverTheHost)
{
    std::uint16_t word = 0x1234;
    NU::SwapWord(&word);
    EXPECT_EQ(word, 0x3412);
    std::uint32_t longWord = 0x12345678;
    NU::SwapLongWord(&longWord);
    EXPECT_EQ(longWord, 0x78563412u);
    // Reversing the bytes a second time restores the value, so this call undoes the swap above.
    NU::SwapFromMSBToLSB(&longWord);
    EXPECT_EQ(longWord, 0x12345678u);
}

TEST(CNumericalUtilitiesSwaps, ColoursConvertBetweenBigEndianAndHost)
{
    // The bytes of red 0x0102, green 0x0304, blue 0x0506 as they are stored.
    const unsigned char stored[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    RGBColor big;
    // The copy below fills the structure byte by byte. With padding, the colour components would
    // no longer line up with the stored pairs.
    static_assert(sizeof(RGBColor) == 6);
    std::memcpy(&big, stored, sizeof stored);

    RGBColor host;
    // With a separate destination the result is that pointer. The host values must be 0x0102,
    // 0x0304 and 0x0506 on either byte order, since the input was set as bytes and not as numbers.
    EXPECT_EQ(NU::SwapRGBColorBigToHost(&big, &host), &host);
    EXPECT_EQ(host, (RGBColor{0x0102, 0x0304, 0x0506}));

    RGBColor inPlace = big;
    // A null destination means conversion in place, and the source pointer comes back.
    EXPECT_EQ(NU::SwapRGBColorBigToHost(&inPlace, nullptr), &inPlace);
    EXPECT_EQ(inPlace, host);
    EXPECT_EQ(NU::SwapRGBColorHostToBig(&inPlace, nullptr), &inPlace);
    // Compared as bytes, since the components of a big-endian colour read as different numbers
    // depending on the host.
    EXPECT_EQ(std::memcmp(&inPlace, stored, sizeof stored), 0);
    // Without a source the result is null, even though a destination was given.
    EXPECT_EQ(NU::SwapRGBColorBigToHost(nullptr, &host), nullptr);
}

TEST(CNumericalUtilitiesSwaps, FileSpecsSwapTheVolumeAndKeepTheName)
{
    FSSpec source{0x0102, "/music", "Take.aif"};
    FSSpec dest{0, "", "Other"};
    // The volume number is swapped and the parent copied, but the destination keeps its own name.
    // A caller that needs the complete spec has to set the name itself.
    EXPECT_EQ(NU::SwapFSSpecBigToHost(&source, &dest), &dest);
    EXPECT_EQ(dest.vRefNum, 0x0201);
    EXPECT_EQ(dest.parent, "/music");
    EXPECT_EQ(dest.name, "Other") << "the name is not copied";
    EXPECT_EQ(source.vRefNum, 0x0102) << "the source is left alone";

    // In place there is no second name to keep, so only the volume number changes.
    EXPECT_EQ(NU::SwapFSSpecHostToBig(&source, nullptr), &source);
    EXPECT_EQ(source.vRefNum, 0x0201);
    EXPECT_EQ(source.name, "Take.aif");
    EXPECT_EQ(NU::SwapFSSpecHostToBig(nullptr, &dest), nullptr);
}

// ---- Times as the program shows them ----------------------------------------

TEST(CNumericalUtilitiesTime, FrameCountsShowAsHoursMinutesSecondsMilliseconds)
{
    struct Case {
        double frames;
        double rate;
        const char* shown;
    };
    // 3661.5 seconds are one hour, one minute, one second and 500 ms, so each field of the text is
    // checked with a carry from the one below it.
    const Case cases[] = {
        {0, 44100, "00:00:00:000"},
        {22050, 44100, "00:00:00:500"},
        {44100.0 * 3661.5, 44100, "01:01:01:500"},
        {48000.0 * 59.999, 48000, "00:00:59:999"},
        {44100.0 * 3600 * 30, 44100, "30:00:00:000"}, // hours are not wrapped at 24
        {1000, 0, "00:00:00:000"},                    // no rate: no time
    };
    for (const Case& c : cases) {
        CXString text;
        // Rounding has to come before the cast, which cuts off the fraction: a quotient that came
        // out just under 59999 would otherwise show as 59:998.
        text.AssignTime(static_cast<long>(NU::FramesToMSec(c.frames, c.rate, 1)));
        EXPECT_EQ(text.GetUTF8(), c.shown) << c.frames << " frames at " << c.rate;
    }
}
