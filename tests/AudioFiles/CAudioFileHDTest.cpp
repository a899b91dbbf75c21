// The streaming audio file: playback through the real I/O thread from a
// thread standing in for the audio thread, forwards and backwards; the end
// of the play range; the refusals of the audio path; synchronous reading and
// raw bytes; synchronous writing in blocks and recording through the two
// recording buffers; playback while the main thread edits the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioLoop.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFileBuffer.h"
#include "StatusCodes.h"
#include "StreamTestFiles.h"

using namespace streamtest;

namespace {

constexpr unsigned long kCycle = 512;

// One audio cycle as a player makes it: asks again while the block is on its
// way (nothing delivered with 0, 1, or 11253 when the call has just
// requested it).
OSStatus ReadCycle(CAudioFileHD& inFile, float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                   unsigned long inPosition, short inDirection, unsigned long* outDelivered)
{
    for (int attempt = 0; attempt < 20000; ++attempt) {
        const OSStatus status =
            inFile.ReadASync(outBuffers, inChannels, inFrames, outDelivered, inPosition, 0, inDirection);
        if ((status != 0 && status != 1 && status != kStatusBlockNotLoaded) || *outDelivered > 0)
            return status;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return kStatusASyncStillPending;
}

struct Played {
    std::vector<float> left;
    std::vector<float> right;
    OSStatus lastStatus = 0;
};

// Plays the whole file in cycles on a thread of its own.
Played PlayThrough(CAudioFileHD& inFile, std::uint64_t inFrames, bool inBackward)
{
    Played played;
    std::thread audio([&] {
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long position = inBackward ? static_cast<unsigned long>(inFrames) : 0;
        while (inBackward ? position > 0 : position < inFrames) {
            unsigned long delivered = 0;
            const OSStatus status =
                ReadCycle(inFile, buffers, 2, kCycle, position, inBackward ? -1 : 1, &delivered);
            played.lastStatus = status;
            if (delivered == 0)
                break;
            played.left.insert(played.left.end(), left.begin(), left.begin() + delivered);
            played.right.insert(played.right.end(), right.begin(), right.begin() + delivered);
            position = inBackward ? position - delivered : position + delivered;
        }
    });
    audio.join();
    return played;
}

// Where a player that plays the file over and over reads next: on by what
// was delivered, from the start again at the end of the play range or file.
// A status other than those of a block on its way or a locked file counts
// as unexpected.
unsigned long NextLoopingPosition(OSStatus inStatus, unsigned long inPosition, unsigned long inDelivered,
                                  std::atomic<int>& ioUnexpected)
{
    switch (inStatus) {
    case 0:
    case 1:
    case kStatusLocked:
    case kStatusBlockNotLoaded:
        return inPosition + inDelivered;
    case kStatusEndOfPlayRange:
    case kStatusEndOfFile:
        return 0;
    default:
        ioUnexpected.fetch_add(1);
        return inPosition + inDelivered;
    }
}

class StreamingFileTest : public ::testing::Test {
protected:
    // Spans several playback buffers (12288 frames each) and ends inside one.
    static constexpr std::uint64_t kFrames = 12288 * 3 + 1000;
    void SetUp() override { mSamples = MakeSamples(kFrames, 2); }
    // Plays forwards from ioPosition for up to inCycles audio cycles while
    // the file lasts, as the player reads: once the first frames have come,
    // every cycle must be whole and the file's own frames. ioPosition ends
    // where the play stopped; false when no frame came at all.
    bool PlayOnWithoutSilence(CAudioFileHD& inFile, unsigned long& ioPosition, int inCycles)
    {
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        bool started = false;
        for (int cycle = 0; cycle < inCycles && ioPosition + kCycle <= kFrames; ++cycle) {
            unsigned long delivered = 0;
            const OSStatus status = inFile.ReadASync(buffers, 2, kCycle, &delivered, ioPosition, 0, 1);
            EXPECT_TRUE(status == 0 || status == kStatusBlockNotLoaded) << status;
            EXPECT_EQ(inFile.WaitForIOASyncCompletition(300), 0);
            if (started && delivered != kCycle) {
                ADD_FAILURE() << "silence inside the play at frame " << ioPosition;
                return started;
            }
            started = started || delivered > 0;
            if (std::vector<float>(left.begin(), left.begin() + delivered) !=
                Channel(mSamples, 2, 0, ioPosition, delivered)) {
                ADD_FAILURE() << "other frames at frame " << ioPosition;
                return started;
            }
            ioPosition += delivered;
        }
        return started;
    }
    Samples mSamples;
};

} // namespace

TEST_F(StreamingFileTest, PlaybackDeliversExactlyTheFileForwardsAndBackwards)
{
    const fs::path path = WriteRaw("play.raw", mSamples);
    for (const bool backward : {false, true}) {
        RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
        ASSERT_EQ(raw.status, 0);
        const Played played = PlayThrough(*raw.file, kFrames, backward);
        ASSERT_EQ(played.left.size(), kFrames) << "backward " << backward;
        std::vector<float> left = Channel(mSamples, 2, 0, 0, kFrames);
        std::vector<float> right = Channel(mSamples, 2, 1, 0, kFrames);
        if (backward) {
            std::reverse(left.begin(), left.end());
            std::reverse(right.begin(), right.end());
        }
        EXPECT_EQ(played.left, left) << "backward " << backward;
        EXPECT_EQ(played.right, right) << "backward " << backward;
        EXPECT_EQ(played.lastStatus, kStatusEndOfPlayRange) << "backward " << backward;
    }
}

TEST_F(StreamingFileTest, DirectionChangeMidwayKeepsTheSamplesExact)
{
    const fs::path path = WriteRaw("turn.raw", mSamples);
    RawAudioFile raw(path, 2, CAudioFile::kPropPlayback);
    ASSERT_EQ(raw.status, 0);
    std::vector<float> left(kCycle);
    std::vector<float> right(kCycle);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long position = 0;
    for (int cycle = 0; cycle < 40; ++cycle) {
        unsigned long delivered = 0;
        ASSERT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, position, 1, &delivered), 0);
        position += delivered;
    }
    // Back over the same ground, across the block boundary behind.
    for (int cycle = 0; cycle < 30; ++cycle) {
        unsigned long delivered = 0;
        ASSERT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, position, -1, &delivered), 0);
        ASSERT_EQ(delivered, kCycle);
        std::vector<float> expected = Channel(mSamples, 2, 0, position - delivered, delivered);
        std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(std::vector<float>(left.begin(), left.begin() + delivered), expected) << "cycle " << cycle;
        position -= delivered;
    }
}

// Opening a file loads its first block; playing a selection further on
// jumps past both buffers. Once the first frames come, every cycle must be
// whole up to the end: no cycle of silence where the reader passes from one
// buffer to the other, although the I/O thread had all the time it needed.
TEST_F(StreamingFileTest, PlaybackStartedPastTheBufferedBlocksStaysSeamless)
{
    const fs::path path = WriteRaw("jump.raw", mSamples);
    RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
    ASSERT_EQ(raw.status, 0);
    ASSERT_EQ(raw.file->PreLoadASync(0, CAudioFileHD::kPlayBuffer0), 0);
    ASSERT_EQ(raw.file->WaitForIOASyncCompletition(300), 0);

    constexpr unsigned long kStart = 25000; // past 2 x 12288, with a buffer's worth left after it
    unsigned long position = kStart;
    PlayOnWithoutSilence(*raw.file, position, 200);
    EXPECT_GT(position, kStart + 12288) << "the play never crossed into the next block";
}

// A cycle played over and over, forwards and backwards, as the player reads
// it: up to the cycle's end (backwards its start), then on from the other
// end. Once the first frames come, every audio cycle is whole, across the
// seam too: the block the play goes on with is loaded before it is needed
// (backwards, before, a cycle of silence came at every seam).
TEST_F(StreamingFileTest, ACycleRepeatsWithoutSilenceAtTheSeam)
{
    const fs::path path = WriteRaw("cycle.raw", mSamples);
    struct Case {
        unsigned long start;
        unsigned long end;
        short direction;
    };
    // Ranges over several blocks whose ends lie inside blocks, and one
    // inside a block.
    for (const Case c : {Case{3000, 30000, 1}, Case{3000, 30000, -1}, Case{8000, 37000, -1}, Case{1000, 5000, -1}}) {
        RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
        ASSERT_EQ(raw.status, 0);
        ASSERT_EQ(raw.file->SetCycle(c.start, c.end), 0);
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        const bool backward = c.direction < 0;
        unsigned long position = backward ? c.end : c.start;
        bool started = false;
        int seams = 0;
        for (int cycle = 0; cycle < 400 && seams < 3; ++cycle) {
            unsigned long got = 0;
            // A cycle that reaches the end of the range is made of two reads.
            while (got < kCycle) {
                const unsigned long rest = backward ? position - c.start : c.end - position;
                float* into[2] = {left.data() + got, right.data() + got};
                unsigned long delivered = 0;
                const OSStatus status = raw.file->ReadASync(into, 2, std::min(kCycle - got, rest), &delivered,
                                                            position, 0, c.direction);
                ASSERT_TRUE(status == 0 || status == kStatusBlockNotLoaded || status == kStatusEndOfPlayRange)
                    << status;
                std::vector<float> expected =
                    Channel(mSamples, 2, 0, backward ? position - delivered : position, delivered);
                if (backward)
                    std::reverse(expected.begin(), expected.end());
                ASSERT_EQ(std::vector<float>(left.begin() + got, left.begin() + got + delivered), expected)
                    << "at frame " << position << " direction " << c.direction;
                got += delivered;
                position = backward ? position - delivered : position + delivered;
                if (position == (backward ? c.start : c.end)) {
                    position = backward ? c.end : c.start;
                    ++seams;
                }
                if (delivered == 0)
                    break;
            }
            ASSERT_EQ(raw.file->WaitForIOASyncCompletition(300), 0);
            if (started) {
                ASSERT_EQ(got, kCycle) << "silence inside the cycle at frame " << position << " of " << c.start
                                       << ".." << c.end << " direction " << c.direction;
            }
            started = started || got > 0;
        }
        EXPECT_EQ(seams, 3) << c.start << ".." << c.end << " direction " << c.direction;
    }
}

// A play backward into the second block, then a play forward from inside
// the cycle's first block: neither play buffer holds the place, and while
// they load, the block kept for the cycle's start serves the play; no
// audio cycle of silence comes after the first frames (before, the second
// cycle was silent).
TEST_F(StreamingFileTest, AForwardPlayAfterABackwardOneStaysSeamless)
{
    const fs::path path = WriteRaw("turnplay.raw", mSamples);
    RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
    ASSERT_EQ(raw.status, 0);
    ASSERT_EQ(raw.file->SetCycle(3000, 37000), 0);
    std::vector<float> left(kCycle);
    std::vector<float> right(kCycle);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long position = 37000;
    while (position > 20000) {
        unsigned long delivered = 0;
        ASSERT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, position, -1, &delivered), 0);
        ASSERT_EQ(raw.file->WaitForIOASyncCompletition(300), 0);
        position -= delivered;
    }
    position = 8000;
    EXPECT_TRUE(PlayOnWithoutSilence(*raw.file, position, 20));
}

TEST_F(StreamingFileTest, EndOfThePlayRange)
{
    const fs::path path = WriteRaw("range.raw", mSamples);
    const fs::path empty = WriteRaw("empty.raw", {});
    std::vector<float> left(kCycle);
    std::vector<float> right(kCycle);
    float* buffers[2] = {left.data(), right.data()};

    RawAudioFile raw(path, 2, CAudioFile::kPropPlayback);
    ASSERT_EQ(raw.status, 0);
    unsigned long delivered = 99;
    EXPECT_EQ(raw.file->ReadASync(buffers, 2, kCycle, &delivered, kFrames, 0, 1), kStatusEndOfPlayRange);
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(raw.file->ReadASync(buffers, 2, kCycle, &delivered, kFrames + 1, 0, 1), kStatusEndOfFile);

    RawAudioFile none(empty, 2, CAudioFile::kPropPlayback);
    ASSERT_EQ(none.status, 0);
    EXPECT_EQ(none.file->ReadASync(buffers, 2, kCycle, &delivered, 0, 0, 1), kStatusEmptyPlayRange);

    // A loop from 1000 to 5000: a read at 4800 stops at the loop end.
    ASSERT_EQ(raw.file->SetCycle(1000, 5000), 0);
    EXPECT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, 4800, 1, &delivered), kStatusEndOfPlayRange);
    EXPECT_EQ(delivered, 200u);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 200), Channel(mSamples, 2, 0, 4800, 200));
}

// Another program cuts the file short while it is open: playback delivers
// the samples up to the cut and then says the file ended before its length
// (before, every later call delivered nothing and answered 0, and the player
// waited for ever); the main thread learns it once. Started past the cut, in
// either direction, the first calls say so as well; a play from the start
// afterwards is not held at the empty block of the cut.
TEST_F(StreamingFileTest, PlaybackOfAFileCutShortElsewhereEndsAtTheCut)
{
    constexpr unsigned long kCut = 12288 + 5000;
    struct Case {
        const char* name;
        unsigned long start;
        short direction;
        unsigned long expected; // frames delivered before the end is told
    };
    const Case cases[] = {
        {"from the start", 0, 1, kCut},
        {"started past the cut", kCut + 15000, 1, 0},
        {"backward from past the cut", kFrames, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = WriteRaw("cut.raw", mSamples);
        RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
        ASSERT_EQ(raw.status, 0);
        fs::resize_file(path, kCut * 2 * 2);
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long position = c.start;
        unsigned long total = 0;
        OSStatus status = 0;
        for (int cycle = 0; cycle < 400; ++cycle) {
            unsigned long delivered = 0;
            status = ReadCycle(*raw.file, buffers, 2, kCycle, position, c.direction, &delivered);
            // The last samples before the cut may come with the news.
            ASSERT_EQ(std::vector<float>(left.begin(), left.begin() + delivered),
                      Channel(mSamples, 2, 0, position, delivered))
                << "at frame " << position;
            total += delivered;
            position += delivered;
            if (status != 0)
                break;
            ASSERT_GT(delivered, 0u);
        }
        EXPECT_EQ(status, kStatusPlaybackFileCutShort);
        EXPECT_EQ(total, c.expected);
        EXPECT_TRUE(raw.file->TakeEndedBeforeItsLength());
        EXPECT_FALSE(raw.file->TakeEndedBeforeItsLength()) << "told once";
        // Played again from the start, the samples before the cut come.
        unsigned long delivered = 0;
        EXPECT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, 0, 1, &delivered), 0);
        ASSERT_EQ(delivered, kCycle);
        EXPECT_EQ(left, Channel(mSamples, 2, 0, 0, kCycle));
        ASSERT_EQ(raw.file->WaitForIOASyncCompletition(300), 0);
    }
    // An untouched file played to its end is not taken for one cut short.
    const fs::path whole = WriteRaw("whole.raw", mSamples);
    RawAudioFile raw(whole, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
    ASSERT_EQ(raw.status, 0);
    const Played played = PlayThrough(*raw.file, kFrames, false);
    EXPECT_EQ(played.left.size(), kFrames);
    EXPECT_FALSE(raw.file->TakeEndedBeforeItsLength());
}

TEST_F(StreamingFileTest, AudioPathRefusesWithoutWaiting)
{
    const fs::path path = WriteRaw("refuse.raw", mSamples);
    std::vector<float> left(kCycle);
    std::vector<float> right(kCycle);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long done = 99;

    RawAudioFile raw(path, 2, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite |
                                  CAudioFile::kPropRecording);
    ASSERT_EQ(raw.status, 0);
    EXPECT_EQ(raw.file->ReadASync(buffers, 3, kCycle, &done, 0, 0, 1), kStatusBadArgument);
    raw.file->Lock();
    EXPECT_EQ(raw.file->ReadASync(buffers, 2, kCycle, &done, 0, 0, 1), kStatusLocked);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(raw.file->SaveASync(buffers, 2, kCycle, &done, 0, 0), kStatusLocked);
    EXPECT_EQ(raw.file->SaveSync(buffers, 2, kCycle, &done, 0, 0, 0), kStatusLocked);
    EXPECT_EQ(raw.file->ReadSync(buffers, 2, kCycle, &done, 0, 0, 1), kStatusLocked);
    raw.file->Unlock();

    // The first read after a reset delivers nothing and requests the block
    // at the position into buffer 0.
    const OSStatus first = raw.file->ReadASync(buffers, 2, kCycle, &done, 20000, 0, 1);
    EXPECT_TRUE(first == 0 || first == kStatusBlockNotLoaded) << first;
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(raw.file->WaitForIOASyncCompletition(300), 0);
    EXPECT_EQ(raw.file->AudioBufferMarker2Frames(raw.file->GetBufferByID(CAudioFileHD::kPlayBuffer0)), 20000u);
    EXPECT_EQ(raw.file->WaitForIOASyncCompletition(0), 0);

    RawAudioFile syncOnly(path, 2, CAudioFile::kPropSyncRead);
    ASSERT_EQ(syncOnly.status, 0);
    EXPECT_EQ(syncOnly.file->ReadASync(buffers, 2, kCycle, &done, 0, 0, 1), kStatusIOBufferMissing);
    EXPECT_EQ(syncOnly.file->SaveASync(buffers, 2, kCycle, &done, 0, 0), kStatusWrongProperties);
    EXPECT_EQ(syncOnly.file->SaveSync(buffers, 2, kCycle, &done, 0, 0, 0), kStatusWrongProperties);
    EXPECT_EQ(syncOnly.file->PreLoadASync(0, CAudioFileHD::kPlayBuffer0), kStatusWrongProperties);
}

TEST_F(StreamingFileTest, MonoFileFillsBothOutputs)
{
    const Samples mono = MakeSamples(3000, 1);
    RawAudioFile raw(WriteRaw("mono.raw", mono), 1, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead);
    ASSERT_EQ(raw.status, 0);
    std::vector<float> left(kCycle, 5.0f);
    std::vector<float> right(kCycle, 5.0f);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long delivered = 0;
    ASSERT_EQ(ReadCycle(*raw.file, buffers, 2, kCycle, 100, 1, &delivered), 0);
    ASSERT_EQ(delivered, kCycle);
    EXPECT_EQ(left, Channel(mono, 1, 0, 100, kCycle));
    EXPECT_EQ(right, left);
    std::fill(right.begin(), right.end(), 5.0f);
    ASSERT_EQ(raw.file->ReadSync(buffers, 2, kCycle, &delivered, 100, 0, 1), 0);
    EXPECT_EQ(right, left);
}

TEST_F(StreamingFileTest, SynchronousReadsAndRawBytes)
{
    const fs::path path = WriteRaw("sync.raw", mSamples);
    RawAudioFile raw(path, 2, CAudioFile::kPropSyncRead);
    ASSERT_EQ(raw.status, 0);
    struct Case {
        unsigned long position;
        unsigned long frames;
        short direction;
        OSStatus status;
        unsigned long first;    // first frame delivered in file order
        unsigned long delivered;
    };
    const Case cases[] = {
        {0, 30000, 1, 0, 0, 30000},                          // across several buffer loads
        {kFrames - 100, 512, 1, kStatusEndOfFile, kFrames - 100, 100},
        {20000, 700, -1, 0, 19300, 700},
        {300, 512, -1, 0, 0, 300},                           // only the frames before the position
        {kFrames + 5, 10, 1, kStatusEndOfFile, 0, 0},
    };
    std::vector<float> left(30000);
    std::vector<float> right(30000);
    float* buffers[2] = {left.data(), right.data()};
    for (const Case& c : cases) {
        unsigned long delivered = 0;
        EXPECT_EQ(raw.file->ReadSync(buffers, 2, c.frames, &delivered, c.position, 0, c.direction), c.status)
            << c.position;
        ASSERT_EQ(delivered, c.delivered) << c.position;
        std::vector<float> expected = Channel(mSamples, 2, 1, c.first, c.delivered);
        if (c.direction < 0)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<float>(right.begin(), right.begin() + delivered), expected) << c.position;
    }

    std::vector<char> bytes(4 * 20000);
    unsigned long delivered = 0;
    ASSERT_EQ(raw.file->GetSampleDataSync(bytes.data(), 20000, &delivered, 5000), 0);
    EXPECT_EQ(delivered, 20000u);
    const std::vector<char> file = Encode(mSamples);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.begin() + 4 * 5000));
    EXPECT_EQ(raw.file->GetSampleDataSync(bytes.data(), 10, &delivered, kFrames + 1), kStatusEndOfFile);
}

TEST_F(StreamingFileTest, SaveSyncWritesWholeBlocksAndTheRest)
{
    const Samples zeros(30000 * 2, 0);
    const fs::path path = WriteRaw("write.raw", zeros);
    RawAudioFile raw(path, 2, CAudioFile::kPropSyncRead | CAudioFile::kPropSyncWrite);
    ASSERT_EQ(raw.status, 0);
    const Samples source = MakeSamples(30000, 2, 7);
    std::vector<float> left = Channel(source, 2, 0, 0, 30000);
    std::vector<float> right = Channel(source, 2, 1, 0, 30000);
    float* buffers[2] = {left.data(), right.data()};
    unsigned long taken = 0;
    ASSERT_EQ(raw.file->SaveSync(buffers, 2, 30000, &taken, 0, 0, 0), 0);
    EXPECT_EQ(taken, 30000u);

    std::vector<float> readLeft(30000);
    std::vector<float> readRight(30000);
    float* read[2] = {readLeft.data(), readRight.data()};
    unsigned long delivered = 0;
    raw.file->ResetSyncAudioBuffers(0);
    ASSERT_EQ(raw.file->ReadSync(read, 2, 30000, &delivered, 0, 0, 1), 0);
    EXPECT_EQ(readLeft, left);
    EXPECT_EQ(readRight, right);
}

TEST_F(StreamingFileTest, RecordingFillsTheTwoBuffersInTurnAndStoresTheLength)
{
    const fs::path path = WriteRaw("record.raw", {});
    RawAudioFile raw(path, 2, CAudioFile::kPropSyncRead | CAudioFile::kPropRecording);
    ASSERT_EQ(raw.status, 0);
    const unsigned long capacity = CAudioFileHD::kRecBufferBytes / 4;
    const unsigned long total = capacity * 2 + 1234;
    const Samples source = MakeSamples(total, 2, 3);
    std::vector<float> left = Channel(source, 2, 0, 0, total);
    std::vector<float> right = Channel(source, 2, 1, 0, total);

    // Fill buffer 4 up to 60 frames below its capacity, then give 100: 60 go
    // into buffer 4, which is written, and 40 from input frame 60 into 5.
    unsigned long position = 0;
    const auto record = [&](unsigned long inFrames) -> unsigned long {
        float* buffers[2] = {left.data() + position, right.data() + position};
        unsigned long taken = 0;
        for (int attempt = 0; attempt < 20000; ++attempt) {
            const OSStatus status = raw.file->SaveASync(buffers, 2, inFrames, &taken, 0, 0);
            if (status == 0)
                break;
            EXPECT_EQ(status, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        position += taken;
        return taken;
    };
    EXPECT_EQ(record(capacity - 60), capacity - 60);
    EXPECT_EQ(raw.file->GetCurrentWriteBufferID(), CAudioFileHD::kRecBuffer0);
    EXPECT_EQ(record(100), 100u);
    EXPECT_EQ(raw.file->GetCurrentWriteBufferID(), CAudioFileHD::kRecBuffer1);
    EXPECT_EQ(raw.file->GetCurrentWritingPosition(), capacity + 40);
    while (position < total)
        record(std::min<unsigned long>(kCycle, total - position));

    ASSERT_EQ(raw.file->EndSaveOrigASync(), 0);
    EXPECT_EQ(raw.physical->GetNumOfFrames(), total);
    EXPECT_EQ(raw.file->GetCurrentWritingPosition(), 0u);
    std::vector<float> readLeft(total);
    std::vector<float> readRight(total);
    float* read[2] = {readLeft.data(), readRight.data()};
    unsigned long delivered = 0;
    raw.file->ResetSyncAudioBuffers(0);
    ASSERT_EQ(raw.file->ReadSync(read, 2, total, &delivered, 0, 0, 1), 0);
    EXPECT_EQ(readLeft, left);
    EXPECT_EQ(readRight, right);
}

// ---- Playback while the main thread edits ---------------------------------------------------------------

TEST_F(StreamingFileTest, PlaybackWhileTheMainThreadEditsStaysOnTheAudioPath)
{
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    const fs::path path = WriteRaw("edited.raw", mSamples);
    FSRef ref;
    ref.path = path.string();
    const CAudioFilePrms prms = RawPrms(2);
    CAudioFile* opened = nullptr;
    ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(
                  &opened, &ref, 0, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead, 1, 1, 1, &prms),
              0);
    auto* file = dynamic_cast<CAudioFileHD*>(opened);
    ASSERT_NE(file, nullptr);

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<long> cycles{0};
    std::thread audio([&] {
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long position = 0;
        short direction = 1;
        while (!stop.load()) {
            unsigned long delivered = 0;
            const OSStatus status = file->ReadASync(buffers, 2, kCycle, &delivered, position, 0, direction);
            switch (status) {
            case 0:
            case 1:
            case kStatusLocked:
            case kStatusBlockNotLoaded:
                break;
            case kStatusEndOfPlayRange:
            case kStatusEndOfFile:
                position = 0;
                direction = 1;
                delivered = 0;
                break;
            default:
                unexpected.fetch_add(1);
            }
            position = direction > 0 ? position + delivered : position - std::min(position, delivered);
            if (++cycles % 50 == 0)
                direction = static_cast<short>(-direction);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    Samples model = mSamples;
    for (int edit = 0; edit < 12; ++edit) {
        const std::uint32_t frames = static_cast<std::uint32_t>(model.size() / 2);
        const std::uint32_t from = (edit * 1777) % (frames - 600);
        CAudioSelection selection(2, from, from + 500);
        CEditParameters edits;
        edits.mSelection = &selection;
        ASSERT_EQ(file->DoEdit(kOpCodeClear, &edits), 0) << edit;
        model.erase(model.begin() + from * 2, model.begin() + (from + 500) * 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(cycles.load(), 0);

    // Played from the start, the file now sounds as the edited model.
    file->ResetAudioBuffers(1);
    const std::uint64_t frames = model.size() / 2;
    ASSERT_EQ(file->GetNumOfFrames(), frames);
    const Played played = PlayThrough(*file, frames, false);
    EXPECT_EQ(played.left, Channel(model, 2, 0, 0, frames));
    EXPECT_EQ(played.right, Channel(model, 2, 1, 0, frames));
    file->Release(nullptr);
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}

// An output device playing a file and an input device recording into it run
// on two threads of their own while the main thread keeps changing the cycle
// (which locks the file and reloads its loop buffer): neither audio thread
// ever sees an unexpected status, and every recorded frame lands in the file.
TEST_F(StreamingFileTest, PlaybackAndRecordingOnTwoThreadsWhileTheMainThreadChangesTheCycle)
{
    const fs::path path = WriteRaw("duplex.raw", mSamples);
    RawAudioFile raw(path, 2,
                     CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead | CAudioFile::kPropRecording);
    ASSERT_EQ(raw.status, 0);
    CAudioFileHD* file = raw.file;
    const unsigned long recordFrames = CAudioFileHD::kRecBufferBytes / 4 * 3 + 777;
    const Samples recorded = MakeSamples(recordFrames, 2, 7);
    std::vector<float> recLeft = Channel(recorded, 2, 0, 0, recordFrames);
    std::vector<float> recRight = Channel(recorded, 2, 1, 0, recordFrames);

    std::atomic<bool> stop{false};
    std::atomic<bool> recordingDone{false};
    std::atomic<int> unexpected{0};
    std::atomic<long> played{0};
    std::thread output([&] {
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long position = 0;
        while (!stop.load()) {
            unsigned long delivered = 0;
            const OSStatus status = file->ReadASync(buffers, 2, kCycle, &delivered, position, 0, 1);
            position = NextLoopingPosition(status, position, delivered, unexpected);
            played.fetch_add(static_cast<long>(delivered));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::thread input([&] {
        unsigned long position = 0;
        while (position < recordFrames) {
            float* buffers[2] = {recLeft.data() + position, recRight.data() + position};
            unsigned long taken = 0;
            const OSStatus status = file->SaveASync(
                buffers, 2, std::min<unsigned long>(kCycle, recordFrames - position), &taken, 0, 0);
            if (status != 0 && status != 1 && status != kStatusLocked)
                unexpected.fetch_add(1);
            position += taken;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        recordingDone.store(true);
    });

    const auto frames = static_cast<unsigned long>(kFrames);
    for (int change = 0; !recordingDone.load() || change < 40; ++change) {
        const unsigned long start = (static_cast<unsigned long>(change) * 3163) % (frames / 2);
        EXPECT_EQ(file->SetCycle(start, start + frames / 3), 0) << change;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    output.join();
    input.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(played.load(), 0);

    ASSERT_EQ(file->EndSaveOrigASync(), 0);
    std::vector<float> readLeft(recordFrames);
    std::vector<float> readRight(recordFrames);
    float* read[2] = {readLeft.data(), readRight.data()};
    unsigned long delivered = 0;
    file->ResetSyncAudioBuffers(0);
    ASSERT_EQ(file->ReadSync(read, 2, recordFrames, &delivered, 0, 0, 1), 0);
    ASSERT_EQ(delivered, recordFrames);
    EXPECT_EQ(readLeft, recLeft);
    EXPECT_EQ(readRight, recRight);
}

// Two players of one disk file (a PlayList region and the editor, say) each
// stream through an audio file of their own on the one registered physical
// file, on two threads, while the main thread edits through one of them.
// Afterwards both sound as the edited file.
TEST_F(StreamingFileTest, TwoAudioFilesOfOnePhysicalFilePlayOnTwoThreadsWhileTheMainThreadEdits)
{
    ASSERT_EQ(CAudioFileFactory::CreateAudioFileFactoryStaticInstance(), 0);
    const fs::path path = WriteRaw("shared.raw", mSamples);
    FSRef ref;
    ref.path = path.string();
    const CAudioFilePrms prms = RawPrms(2);
    CAudioFileHD* files[2] = {};
    for (CAudioFileHD*& file : files) {
        CAudioFile* opened = nullptr;
        ASSERT_EQ(CAudioFileFactory::GetAudioFileFactory()->GetAudioFileFromFile(
                      &opened, &ref, 0, CAudioFile::kPropPlayback | CAudioFile::kPropSyncRead, 1, 1, 1, &prms),
                  0);
        file = dynamic_cast<CAudioFileHD*>(opened);
        ASSERT_NE(file, nullptr);
    }
    ASSERT_EQ(files[0]->GetPhysicalFile(), files[1]->GetPhysicalFile());

    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::atomic<long> cycles{0};
    const auto play = [&](CAudioFileHD* inFile) {
        std::vector<float> left(kCycle);
        std::vector<float> right(kCycle);
        float* buffers[2] = {left.data(), right.data()};
        unsigned long position = 0;
        while (!stop.load()) {
            unsigned long delivered = 0;
            const OSStatus status = inFile->ReadASync(buffers, 2, kCycle, &delivered, position, 0, 1);
            position = NextLoopingPosition(status, position, delivered, unexpected);
            cycles.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    std::thread first(play, files[0]);
    std::thread second(play, files[1]);

    Samples model = mSamples;
    for (int edit = 0; edit < 12; ++edit) {
        const std::uint32_t frames = static_cast<std::uint32_t>(model.size() / 2);
        const std::uint32_t from = (edit * 1777) % (frames - 600);
        CAudioSelection selection(2, from, from + 500);
        CEditParameters edits;
        edits.mSelection = &selection;
        ASSERT_EQ(files[0]->DoEdit(kOpCodeClear, &edits), 0) << edit;
        model.erase(model.begin() + from * 2, model.begin() + (from + 500) * 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    stop.store(true);
    first.join();
    second.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(cycles.load(), 0);

    const std::uint64_t frames = model.size() / 2;
    for (CAudioFileHD* file : files) {
        file->ResetAudioBuffers(1);
        ASSERT_EQ(file->GetNumOfFrames(), frames);
        const Played played = PlayThrough(*file, frames, false);
        EXPECT_EQ(played.left, Channel(model, 2, 0, 0, frames));
        EXPECT_EQ(played.right, Channel(model, 2, 1, 0, frames));
    }
    for (CAudioFileHD* file : files)
        file->Release(nullptr);
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
