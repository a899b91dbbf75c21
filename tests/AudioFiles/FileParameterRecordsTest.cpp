// The selection, loop, MIDI and file parameter records: their setters' checks
// and refusals, the loop arithmetic, and their stored layouts byte for byte.

#include <gtest/gtest.h>

#include "CAudioFilePrms.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "RecordBytes.h"
#include "StatusCodes.h"

namespace {

// Exercises the selection, loop, MIDI and file parameter records on stack objects, comparing
// statuses, getters or whole records after each call. The layout tests write a record through
// WrittenBytes, compare it with a literal big-endian byte list, and feed that same list to
// ReadFromBytes, so writing and reading are both held to fixed bytes and not just to each other.
// Refused calls are followed by checks that the old values stand. A row of the table type here
// holds the arguments of one SetAudioSelection call, its status and the values expected
// afterwards.
struct SelectionCase {
    const char* name;
    std::uint32_t start;
    std::uint32_t end;
    std::uint16_t channel;
    std::uint8_t swap;
    OSStatus expected;
    std::uint32_t startAfter;
    std::uint32_t endAfter;
    std::uint16_t channelAfter;
};

} // namespace

TEST(CAudioSelectionTest, NewSelectionIsBothChannelsAndEmpty)
{
    CAudioSelection selection;
    EXPECT_EQ(selection.GetChannel(), 2);
    EXPECT_EQ(selection.GetStart(), 0u);
    EXPECT_EQ(selection.GetEnd(), 0u);
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_EQ(selection.GetNumOfReferences(), 1);
}

TEST(CAudioSelectionTest, ConstructorRepairsChannelAndOrder)
{
    // Both rules are broken at once: 5 is above the highest channel value, 2, and 300 lies after
    // 100. The constructor returns no status, so it falls back to channel 2 and raises the end to
    // the start, which gives the empty selection 300 to 300.
    CAudioSelection selection(5, 300, 100);
    EXPECT_EQ(selection.GetChannel(), 2);
    EXPECT_EQ(selection.GetStart(), 300u);
    EXPECT_EQ(selection.GetEnd(), 300u);
}

TEST(CAudioSelectionTest, SetAudioSelectionChecksOrderAndChannel)
{
    // With the swap flag 0 the bounds 100, 50 are refused; with 1 they are stored as 50, 100. The
    // last row swaps bounds that could be stored but has channel 7, and the whole call must fail.
    const SelectionCase cases[] = {
        {"valid", 10, 20, 0, 0, 0, 10, 20, 0},
        {"start after end refused", 100, 50, 2, 0, kSelectionStartAfterEnd, 1, 2, 1},
        {"start after end swapped", 100, 50, 2, 1, 0, 50, 100, 2},
        {"channel above 2 refused", 10, 20, 3, 0, kSelectionChannelRefused, 1, 2, 1},
        {"swapped but channel refused", 100, 50, 7, 1, kSelectionChannelRefused, 1, 2, 1},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor takes the channel first, so this is channel 1, frames 1 to 2. The
        // refused rows expect exactly these values, which shows that a refused call stores no part
        // of its arguments.
        CAudioSelection selection(1, 1, 2);
        EXPECT_EQ(selection.SetAudioSelection(c.start, c.end, c.channel, c.swap), c.expected);
        EXPECT_EQ(selection.GetStart(), c.startAfter);
        EXPECT_EQ(selection.GetEnd(), c.endAfter);
        EXPECT_EQ(selection.GetChannel(), c.channelAfter);
    }
}

TEST(CAudioSelectionTest, SingleBoundSettersRefuseCrossing)
{
    CAudioSelection selection(2, 100, 200);
    EXPECT_EQ(selection.SetStart(100), 0);
    EXPECT_EQ(selection.SetStart(201), kSelectionStartRefused);
    EXPECT_EQ(selection.SetEnd(99), kSelectionEndRefused);
    EXPECT_EQ(selection.SetChannel(2), 0);
    EXPECT_EQ(selection.SetChannel(3), kSelectionChannelRefused);
    EXPECT_EQ(selection, CAudioSelection(2, 100, 200));
    // A bound may meet the other one but not pass it: 200 to 200 is valid and empty, while 201 was
    // refused above.
    EXPECT_EQ(selection.SetStart(200), 0);
    EXPECT_EQ(selection.SetEnd(200), 0);
    EXPECT_TRUE(selection.IsEmpty());
    // Sets both bounds in one call. SetEnd(30) alone would be refused here, because the start
    // still stands at 200.
    EXPECT_EQ(selection.SetAudioFrame(10, 30), 0);
    EXPECT_EQ(selection.GetSelectionLength(), 20u);
}

TEST(CAudioSelectionTest, MoveByOffsetStopsAtZero)
{
    CAudioSelection selection(2, 50, 300);
    // The start would be -50 and stops at 0, while the end moves by the full 100 to 200. The
    // length therefore shrinks from 250 to 200 instead of being kept.
    selection.MoveByOffset(-100);
    EXPECT_EQ(selection.GetStart(), 0u);
    EXPECT_EQ(selection.GetEnd(), 200u);
    // Positions beyond 2^31 frames move like any other.
    CAudioSelection late(2, 3000000000u, 3000000100u);
    late.MoveByOffset(50);
    EXPECT_EQ(late.GetStart(), 3000000050u);
    EXPECT_EQ(late.GetEnd(), 3000000150u);
}

TEST(CAudioSelectionTest, MadeFromRegionTakesItsBoundsOnBothChannels)
{
    CAudioRegion region(120, 480, nullptr);
    CAudioSelection selection(region);
    EXPECT_EQ(selection, CAudioSelection(2, 120, 480));
}

TEST(CAudioSelectionTest, StoredLayout)
{
    // The end has four different bytes, so a wrong byte order would show. The channel takes 2
    // bytes and each bound 4, 10 in all.
    CAudioSelection selection(1, 0x10, 0x01020304);
    std::uint32_t length = 0;
    const Bytes expected = {0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(WrittenBytes(selection, &length), expected);
    EXPECT_EQ(length, CAudioSelection::kStoredSize);

    // A new selection is channel 2, 0 to 0, and so differs from the stored one in every field that
    // the comparison below relies on.
    CAudioSelection read;
    EXPECT_EQ(ReadFromBytes(read, expected, &length), 0);
    EXPECT_EQ(read, selection);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(read.WriteToStream(nullptr), kStatusMissingObject);
}

TEST(CAudioSelectionTest, StoredRecordOutsideTheInvariantIsRepaired)
{
    CAudioSelection read;
    // Channel 9, start 0x64 = 100, end 0x0A = 10. Reading answers 0 and repairs the values as the
    // constructor does.
    const Bytes stored = {0x00, 0x09, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x0A};
    ASSERT_EQ(ReadFromBytes(read, stored), 0);
    EXPECT_EQ(read.GetChannel(), 2);
    EXPECT_EQ(read.GetStart(), 100u);
    EXPECT_EQ(read.GetEnd(), 100u);
}

TEST(CAudioSelectionTest, TruncatedRecordThrowsEndOfFile)
{
    CAudioSelection read;
    // The channel is complete, but only two of the four bytes of the start follow, so the read
    // fails in its second field.
    const Bytes stored = {0x00, 0x01, 0x00, 0x00};
    try {
        ReadFromBytes(read, stored);
        FAIL() << "no exception";
    } catch (const LException& error) {
        EXPECT_EQ(error.GetErrorCode(), kStatusEndOfFile);
    }
    EXPECT_EQ(read.GetChannel(), 1); // fields read before the failure stay
}

TEST(CAudioLoopTest, OffsetSwitchesOffALoopWithoutLength)
{
    CAudioLoop checked(100, 100, kLoopForward);
    // The second argument asks for the check of the length. With 1 the loop 100 to 100 loses its
    // type; with 0 it stays a forward loop.
    checked.OffsetDataBy(0, 1);
    EXPECT_EQ(checked.GetLoopType(), kLoopNone);
    CAudioLoop unchecked(100, 100, kLoopForward);
    unchecked.OffsetDataBy(0, 0);
    EXPECT_EQ(unchecked.GetLoopType(), kLoopForward);

    CAudioLoop loop(100, 300, kLoopAlternate);
    // The start stops at 0 and the end goes from 300 to 150. The next offset of -200 brings the
    // end to 0 too, and the empty loop is switched off.
    loop.OffsetDataBy(-150, 1);
    EXPECT_EQ(loop, CAudioLoop(0, 150, kLoopAlternate));
    loop.OffsetDataBy(-200, 1);
    EXPECT_EQ(loop, CAudioLoop(0, 0, kLoopNone));
}

TEST(CAudioLoopTest, MultiplyLimitsToHighestFrame)
{
    CAudioLoop loop(50, 100, kLoopReverse);
    // 50 and 100 double to 100 and 200, and the end is limited to 150. Halving then starts from
    // the limited values, so it gives 50 and 75.
    loop.MultiplyDataBy(2.0, 150);
    EXPECT_EQ(loop, CAudioLoop(100, 150, kLoopReverse));
    loop.MultiplyDataBy(0.5, 150);
    EXPECT_EQ(loop, CAudioLoop(50, 75, kLoopReverse));
    // A product beyond 32 bits is limited, not wrapped.
    CAudioLoop big(3000000000u, 4000000000u, kLoopForward);
    // Both products exceed the limit, so start and end meet there. The type stays forward although
    // the loop is now empty, unlike OffsetDataBy with its check on.
    big.MultiplyDataBy(4.0, 0xFFFFFFF0u);
    EXPECT_EQ(big, CAudioLoop(0xFFFFFFF0u, 0xFFFFFFF0u, kLoopForward));
    EXPECT_EQ(CAudioLoop(300, 100, kLoopForward).GetLoopLength(), 0u);
}

TEST(CAudioLoopTest, StoredLayout)
{
    CAudioLoop loop(0x64, 0x000100C8, -2);
    const Bytes expected = {0x00, 0x00, 0x00, 0x64, 0x00, 0x01, 0x00, 0xC8, 0xFF, 0xFE};
    std::uint32_t length = 0;
    EXPECT_EQ(WrittenBytes(loop, &length), expected);
    EXPECT_EQ(length, 10u);
    CAudioLoop read;
    EXPECT_EQ(ReadFromBytes(read, expected), 0);
    EXPECT_EQ(read, loop);
}

TEST(CAudioMidiPrmsTest, StoredLayoutOfDefaults)
{
    CAudioMidiPrms midi;
    const Bytes expected = {0x00, 0x3C, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F};
    EXPECT_EQ(WrittenBytes(midi), expected);
    CAudioMidiPrms read;
    // Makes the target differ from the defaults; otherwise it would equal midi even if nothing
    // were read.
    read.mBaseNote = 1;
    EXPECT_EQ(ReadFromBytes(read, expected), 0);
    EXPECT_EQ(read, midi);
}

TEST(CAudioFilePrmsTest, TempoIsCopiedByConstructionNotByAssignment)
{
    CAudioFilePrms source;
    source.SetBPM(90.0f);
    source.SetNumOfFrames(777);
    CAudioFilePrms assigned;
    // Assignment takes over the frame count but leaves the target its own tempo, here the default
    // 120.
    assigned = source;
    EXPECT_EQ(assigned.GetBPM(), 120.0f);
    EXPECT_EQ(assigned.GetNumOfFrames(), 777u);
    CAudioFilePrms copied(source);
    EXPECT_EQ(copied.GetBPM(), 90.0f);
    EXPECT_EQ(copied.GetNumOfReferences(), 1);
}

TEST(CAudioFilePrmsTest, SamplesAndBytesPerSample)
{
    CAudioFilePrms prms;
    // With two channels, 1001 / 2 gives 500 frames and the odd sample is dropped, so 500 * 2 =
    // 1000 comes back.
    prms.SetNumOfSamples(1001);
    EXPECT_EQ(prms.GetNumOfFrames(), 500u);
    EXPECT_EQ(prms.GetNumOfSamples(), 1000u);
    prms.SetNumOfChannels(0);
    // Without channels there is nothing to divide by, so the frame count keeps its 500.
    prms.SetNumOfSamples(10);
    EXPECT_EQ(prms.GetNumOfFrames(), 500u);
    prms.SetBitPerSample(24);
    EXPECT_EQ(prms.GetNumOfBytesPerSample(), 3);
    // Bits are rounded up to whole bytes: 12 bits need 2.
    prms.SetBitPerSample(12);
    EXPECT_EQ(prms.GetNumOfBytesPerSample(), 2);
}

TEST(CAudioFilePrmsTest, StoredLayoutLeavesOutTheTempo)
{
    CAudioFilePrms prms;
    prms.SetNumOfChannels(1);
    prms.SetNumOfFrames(0x00012345);
    prms.SetBitPerSample(24);
    prms.SetSamplingFreq(48000.0f);
    prms.SetFileType(TypeCode("AIFF"));
    prms.SetByteOrder(kByteOrderLittleEndian);
    prms.Set32BitsAreFloats(1);
    const CAudioLoop loop(100, 200, kLoopAlternate);
    prms.SetAudioLoop(&loop);
    prms.SetSampleOffset(0x36);
    prms.SetBPM(90.0f);

    const Bytes expected = {
        0x00, 0x01,                   // channels
        0x00, 0x01, 0x23, 0x45,       // frames
        0x00, 0x18,                   // bits
        0x47, 0x3B, 0x80, 0x00,       // 48000.0
        0x3F, 0x80, 0x00, 0x00,       // second float 1.0
        0x3F, 0x80, 0x00, 0x00,       // fine tune 1.0
        0x41, 0x49, 0x46, 0x46,       // 'AIFF'
        0x00, 0x00, 0x00, 0x02,       // little-endian
        0x01,                         // floats
        0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x01, // loop
        0x00, 0x3C, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x7F, // MIDI
        0x00, 0x00, 0x00, 0x36,       // sample offset
    };
    std::uint32_t length = 0;
    EXPECT_EQ(WrittenBytes(prms, &length), expected);
    // 2 + 4 + 2 for channels, frames and bits, 12 for three floats, 8 for type and byte order, 1
    // for the flag, 10 + 10 for loop and MIDI, 4 for the offset: 53.
    EXPECT_EQ(length, CAudioFilePrms::kStoredSize);

    CAudioFilePrms read;
    // 133 is neither the default 120 nor the 90 of the written record, so finding it again proves
    // that reading leaves the tempo alone.
    read.SetBPM(133.0f);
    EXPECT_EQ(ReadFromBytes(read, expected, &length), 0);
    EXPECT_EQ(length, 53u);
    // Writing the record that was read checks all stored fields at once, including those without a
    // getter call below.
    EXPECT_EQ(WrittenBytes(read), expected);
    EXPECT_EQ(read.GetBPM(), 133.0f);
    EXPECT_EQ(read.GetLoopStart(), 100u);
    EXPECT_EQ(read.GetLoopType(), 1);
    EXPECT_EQ(read.ReadFromStream(nullptr), kStatusBadArgument);
}
