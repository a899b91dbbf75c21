// The zero-crossing searches over a streaming file: blocks of 12288 frames,
// each compared with its own first sample, give the same answers however
// far the search runs (the searches read many blocks at once once they have
// gone past the first few).

#include <gtest/gtest.h>

#include "CAudioFileHD.h"
#include "StreamTestFiles.h"

using namespace streamtest;

namespace {

constexpr std::uint32_t kBlock = 12288;
constexpr std::uint32_t kFrames = kBlock * 40 + 1000;
// The left channel is negative from here to the end.
constexpr std::uint32_t kLeftTurns = kBlock * 37 + 500;
// The right channel dips below zero for ten frames here.
constexpr std::uint32_t kRightDip = kBlock * 20 + 7;

TEST(ZeroCrossingSearch, FarCrossingsAndBlockEdgesInBothDirections)
{
    Samples samples(static_cast<std::size_t>(kFrames) * 2);
    for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
        samples[2 * frame] = frame < kLeftTurns ? 1000 : -1000;
        samples[2 * frame + 1] = frame >= kRightDip && frame < kRightDip + 10 ? -1000 : 1000;
    }
    // The stored samples are searched in both byte orders (the side of zero
    // is in the other byte of a sample).
    for (const bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        RawAudioFile raw(WriteRaw("zero-crossings.raw", samples, bigEndian), 2, CAudioFile::kPropSyncRead,
                         bigEndian);
        ASSERT_EQ(raw.status, 0);
        ASSERT_EQ(raw.file->GetNumOfFrames(), kFrames);

        struct Case {
            const char* what;
            bool forward;
            std::uint32_t from;
            std::int32_t distance;
            bool found;
            std::uint32_t frame;
        };
        const Case cases[] = {
            {"the right channel's dip, 20 blocks on", true, 0, -1, true, kRightDip},
            {"the left channel's turn, 17 blocks after the dip", true, kRightDip + 10, -1, true, kLeftTurns},
            {"a turn on a block's first frame is not a change: on to the end", true, kLeftTurns - 3 * kBlock, -1,
             true, kFrames},
            {"a distance that ends before the dip", true, 0, static_cast<std::int32_t>(kBlock * 10), false, 0},
            {"whole blocks to the end find nothing", true, kFrames - 2 * kBlock, -1, false, kFrames - 2 * kBlock},
            {"back from the end to the left channel's turn", false, kFrames, -1, true, kLeftTurns},
            {"back into the right channel's dip", false, 300000, -1, true, kRightDip + 10},
            {"back over constant samples to the start", false, kRightDip - 1, -1, true, 0},
            {"back one whole block to the start finds nothing", false, 1000, -1, false, 1000},
        };
        for (const Case& c : cases) {
            std::uint32_t frame = 12345;
            const bool found = c.forward ? raw.file->GetNextZeroCrossing(c.from, &frame, c.distance)
                                         : raw.file->GetPrevZeroCrossing(c.from, &frame, c.distance);
            EXPECT_EQ(found, c.found) << c.what;
            EXPECT_EQ(frame, c.frame) << c.what;
        }
    }
}

} // namespace
