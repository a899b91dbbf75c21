// The stored layouts of a track item's fade against bytes written by hand,
// the old images in both byte orders, and refused point counts.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioTrackItemFadePrms.h"
#include "StatusCodes.h"

namespace {

// Bytes of a value in the given order.
template <class T>
void Put(std::vector<unsigned char>& ioBytes, T inValue, bool inLittle = false)
{
    // Holds values of up to eight bytes. The shifts below count from the low end of bits, which is
    // where memcpy puts a shorter value on a little-endian host.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &inValue, sizeof inValue);
    for (std::size_t i = 0; i < sizeof inValue; ++i) {
        // For a four-byte 7 the big-endian shifts run 24, 16, 8, 0 and give 00 00 00 07; the
        // little-endian ones run 0, 8, 16, 24 and give 07 00 00 00.
        const std::size_t shift = inLittle ? 8 * i : 8 * (sizeof inValue - 1 - i);
        ioBytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
}

void Fill(MemoryStream& outStream, const std::vector<unsigned char>& inBytes)
{
    std::int64_t count = static_cast<std::int64_t>(inBytes.size());
    outStream.PutBytes(inBytes.data(), count);
    // Writing leaves the position at the end, so go back for the reader to start at the first
    // byte.
    outStream.Rewind();
}

// The coordinates are sums of powers of two, so they survive storage exactly and the tests can
// compare them with == and memcmp.
EnvelopeFadePrms TwoPointCurve()
{
    EnvelopeFadePrms curve;
    curve.kind = 3;
    // Zeroes the 62 slots the curve does not use. They are stored too, so they need known values
    // for the byte comparison.
    curve.points = BezierEnvCntrlPoints{};
    curve.points.count = 2;
    curve.points.x[0] = 0.25;
    curve.points.y[0] = 0.75;
    curve.points.x[1] = 0.5;
    curve.points.y[1] = 0.125;
    return curve;
}

// Big-endian throughout: ID, length and kind at four bytes each, then the exponent at eight, 4 + 4
// + 4 + 8 = 20.
TEST(TrackItemFadePrms, ExponentKindWritesTwentyBytes)
{
    CAudioTrackItemFadePrms fade;
    fade.SetFadeID(7);
    fade.SetFadeLength(44100);
    EnvelopeFadePrms curve;
    curve.kind = 2;
    curve.exponent = 0.25;
    ASSERT_EQ(fade.SetFadeCurve(&curve), 0);
    MemoryStream stream;
    ASSERT_EQ(fade.WriteInternalDataToStream(&stream), 0);
    std::vector<unsigned char> expected;
    Put(expected, std::int32_t{7});
    Put(expected, std::uint32_t{44100});
    Put(expected, std::int32_t{2});
    Put(expected, 0.25);
    ASSERT_EQ(expected.size(), CAudioTrackItemFadePrms::kStoredLengthExponent);
    EXPECT_EQ(stream.Bytes(), expected);

    // Reads the bytes written by hand, not the writer's own output, so a mistake made alike in
    // writer and reader cannot cancel out.
    MemoryStream back;
    Fill(back, expected);
    CAudioTrackItemFadePrms read;
    ASSERT_EQ(read.ReadInternalDataFromStream(&back), 0);
    EnvelopeFadePrms readCurve;
    read.GetFadeCurve(&readCurve);
    EXPECT_EQ(read.GetFadeID(), 7);
    EXPECT_EQ(read.GetFadeLength(), 44100u);
    EXPECT_EQ(readCurve.kind, 2);
    EXPECT_EQ(readCurve.exponent, 0.25);
}

// A 16-byte header of ID, length, kind and count, followed by x and y interleaved. The record has
// the same size whatever the count, so two points still store 64 pairs.
TEST(TrackItemFadePrms, BezierKindWritesAllSixtyFourPairs)
{
    CAudioTrackItemFadePrms fade;
    fade.SetFadeID(-1);
    fade.SetFadeLength(100);
    const EnvelopeFadePrms curve = TwoPointCurve();
    fade.SetFadeCurve(&curve);
    MemoryStream stream;
    ASSERT_EQ(fade.WriteInternalDataToStream(&stream), 0);
    std::vector<unsigned char> expected;
    Put(expected, std::int32_t{-1});
    Put(expected, std::uint32_t{100});
    Put(expected, std::int32_t{3});
    Put(expected, std::uint32_t{2});
    for (std::uint32_t i = 0; i < 64; ++i) {
        Put(expected, curve.points.x[i]);
        Put(expected, curve.points.y[i]);
    }
    ASSERT_EQ(expected.size(), CAudioTrackItemFadePrms::kStoredLengthBezier);
    EXPECT_EQ(stream.Bytes(), expected);

    MemoryStream back;
    Fill(back, expected);
    CAudioTrackItemFadePrms read;
    ASSERT_EQ(read.ReadInternalDataFromStream(&back), 0);
    EnvelopeFadePrms readCurve;
    read.GetFadeCurve(&readCurve);
    EXPECT_EQ(readCurve.points.count, 2u);
    EXPECT_EQ(readCurve.points.x[1], 0.5);
    EXPECT_EQ(readCurve.points.y[1], 0.125);
}

// The old image differs from the current one in keeping all x values before all y values. Its
// first two words are big-endian in both variants; the order flag governs the fields from the kind
// onward.
TEST(TrackItemFadePrms, OldImagesInBothByteOrdersGiveEqualPoints)
{
    const EnvelopeFadePrms curve = TwoPointCurve();
    EnvelopeFadePrms read[2];
    for (int little = 0; little < 2; ++little) {
        std::vector<unsigned char> bytes;
        Put(bytes, std::int32_t{3});
        // 512 is 00 00 02 00 in big-endian order and would read as 131072 if the flag were wrongly
        // applied to it.
        Put(bytes, std::uint32_t{512});
        Put(bytes, std::int32_t{3}, little != 0);
        Put(bytes, std::uint32_t{2}, little != 0);
        for (std::uint32_t i = 0; i < 64; ++i)
            Put(bytes, curve.points.x[i], little != 0);
        for (std::uint32_t i = 0; i < 64; ++i)
            Put(bytes, curve.points.y[i], little != 0);
        if (little == 0)
            Put(bytes, std::uint32_t{0xDEADBEEF}); // padding of the big-endian image
        Put(bytes, std::int32_t{0x55}); // what follows the record stays unread
        MemoryStream stream;
        Fill(stream, bytes);
        CAudioTrackItemFadePrms fade;
        ASSERT_EQ(fade.ReadInternalDataFromStreamOLD(&stream, static_cast<std::uint8_t>(little)), 0);
        EXPECT_EQ(fade.GetFadeLength(), 512u);
        // The reader must stop just ahead of the trailing four-byte word, which means it has
        // consumed the padding in the big-endian case and skipped nothing in the little-endian
        // one.
        EXPECT_EQ(stream.GetMarker(), static_cast<std::int64_t>(bytes.size() - 4));
        fade.GetFadeCurve(&read[little]);
    }
    for (const EnvelopeFadePrms& r : read) {
        EXPECT_EQ(r.kind, 3);
        EXPECT_EQ(r.points.count, 2u);
        EXPECT_EQ(r.points.x[0], 0.25);
        EXPECT_EQ(r.points.y[0], 0.75);
    }
    // Covers the unused slots as well, which the checks above do not look at.
    EXPECT_EQ(std::memcmp(&read[0].points, &read[1].points, sizeof(BezierEnvCntrlPoints)), 0);
}

TEST(TrackItemFadePrms, HostileCountsAndShortRecordsAreRefused)
{
    std::vector<unsigned char> bytes;
    Put(bytes, std::int32_t{1});
    Put(bytes, std::uint32_t{10});
    Put(bytes, std::int32_t{3});
    // The largest 32-bit count, far beyond the 64 slots, with no point data after it.
    Put(bytes, std::uint32_t{0xFFFFFFFF});
    MemoryStream hostile;
    Fill(hostile, bytes);
    CAudioTrackItemFadePrms fade;
    EXPECT_NE(fade.ReadInternalDataFromStream(&hostile), 0);
    EnvelopeFadePrms curve;
    fade.GetFadeCurve(&curve);
    // Even after a refused read the object must hold a count that fits its arrays, since code that
    // loops up to the count would otherwise run past them.
    EXPECT_LE(curve.points.count, 64u);

    // Keeps three four-byte words, so the stream ends where the point count would begin.
    std::vector<unsigned char> shortOld(bytes.begin(), bytes.begin() + 12);
    MemoryStream truncated;
    Fill(truncated, shortOld);
    EXPECT_NE(fade.ReadInternalDataFromStreamOLD(&truncated, 1), 0);
    EXPECT_EQ(fade.ReadInternalDataFromStream(nullptr), kStatusNilPointer);
    EXPECT_EQ(fade.SetFadeCurve(nullptr), kStatusNilPointer);
}

} // namespace
