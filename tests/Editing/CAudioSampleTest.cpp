// The audio sample: streaming into the mix, and edits with markers, undo and
// the receivers' consent.

#include <fstream>
#include <functional>
#include <thread>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CAudioSamplePlayer.h"

#include "CAudioMarker.h"
#include "CAudioFileProcessor.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CPhysicalFileSaver.h"
#include "CUndoRedoManager.h"
#include "EditingTestSupport.h"
#include "StatusCodes.h"
#include "CUndoRedoManagerBase.h"

namespace {

using namespace edtest;

// Default block length for RunCycle, also used as the device block in the Null device playback
// test. Two blocks make 1024 frames, exactly the length of the range from 1000 to 2024 that the
// playback tests select.
constexpr std::uint32_t kCycle = 512;

// One 512-frame cycle at the output rate; waits for the file's loads so that
// every read is served.
std::vector<float> RunCycle(CAudioSample& ioSample, float inRate, std::uint32_t inFrames = kCycle)
{
    // The fill value lies outside the nominal -1 to 1 of float audio, so a frame that
    // FillAudioBuffers leaves unwritten fails a comparison and is not taken for silence.
    std::vector<float> left(inFrames, -7.0f);
    std::vector<float> right(inFrames, -7.0f);
    float* out[2] = {left.data(), right.data()};
    std::uint32_t produced = 0;
    ioSample.GetAudioFile()->WaitForIOASyncCompletition(60);
    // An EXPECT is used because an ASSERT cannot return from a function that yields a value. The
    // produced count is not checked here, so callers judge the call by the samples and the
    // position.
    EXPECT_EQ(ioSample.FillAudioBuffers(0, out, 2, inFrames, &produced, 0, inRate), 0);
    std::vector<float> interleaved;
    // Frame f ends up at 2f (left) and 2f + 1 (right). For stereo files this is the same layout as
    // ReadFile's result, so both can be compared by index.
    for (std::uint32_t i = 0; i < inFrames; ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    return interleaved;
}

// An output manager signed to the router, pulling the mix.
void SignOutput(CAudioOutputManager& ioOutput, NullAudioSetup& inAudio, CAudioManager* inMix)
{
    // The mix is handed over last, once the output is known to the router and has taken the
    // driver. A failed ASSERT leaves this helper alone, and the calling test goes on.
    ASSERT_EQ(ioOutput.SignToAudioDriverRouter(), 0);
    ASSERT_EQ(ioOutput.DoCommand(kIOMgrCmdDriverChanged, inAudio.Driver()), 0);
    ioOutput.SetAudioManager(inMix);
}

class SamplePlaybackTest : public EditingTest {};

// Rendering and the main thread share the stop: the render call that uses up the range only
// requests the stopped state, and DoTimePoll later makes it the actual state. The test checks both
// sides of that hand-over.
TEST_F(SamplePlaybackTest, ARangePlaysFrameForFrameThenStopsOrCycles)
{
    const std::string path = Path("range.aif");
    WriteFile(path, Noise(4096 * 2), 2);
    const std::vector<float> expected = ReadFile(path);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // The end is exclusive: the range holds frames 1000 to 2023, which is 1024 frames.
    CAudioSelection range(kChannelBoth, 1000, 2024);
    SelectionCmdParams select{&range, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    std::uint32_t start = 1000;
    sample->DoCommand(kTransportCmdGoTo, &start);
    // The preload names the frame where playback will begin, so it follows the locate and comes
    // before play.
    sample->GetAudioFile()->PreLoadSync(1000);
    sample->DoCommand(kTransportCmdPlay, nullptr);

    std::vector<float> played = RunCycle(*sample, 44100.0f);
    const std::vector<float> second = RunCycle(*sample, 44100.0f);
    played.insert(played.end(), second.begin(), second.end());
    ASSERT_EQ(played.size(), 2048u);
    // Index 2000 is frame 1000 times two channels. The 2048 values compared run up to the right
    // sample of frame 2023.
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], expected[2000 + i]) << "sample " << i;
    // The second block ended exactly on the range end. The request is already stopped and the
    // position is back at 1000, yet the playing state changes only at the poll below.
    EXPECT_EQ(sample->GetRequestedPlayingState(), kPlayStateStopped);
    EXPECT_EQ(sample->GetCurrentRelativePosition(), 1000u);
    EXPECT_EQ(sample->GetPlayingState(), kPlayStatePlaying);
    sample->DoTimePoll(nullptr);
    EXPECT_EQ(sample->GetPlayingState(), kPlayStateStopped);

    // Cycling repeats the range without a gap and without an outside frame.
    std::uint32_t cycleOn = 1;
    sample->DoCommand(kTransportCmdSetCycle, &cycleOn);
    sample->DoCommand(kTransportCmdGoTo, &start);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> looped;
    // Five blocks of 300 give 1500 frames, so the wrap falls inside the fourth block, 124 frames
    // in. A length that does not divide 1024 tests a wrap in the middle of a block.
    for (int c = 0; c < 5; ++c) {
        const std::vector<float> block = RunCycle(*sample, 44100.0f, 300);
        looped.insert(looped.end(), block.begin(), block.end());
    }
    // Output frame 1023 must be file frame 2023 and output frame 1024 must be file frame 1000
    // again. The last one, 1499, maps to 1475. Only the left channel is compared.
    for (std::size_t f = 0; f < looped.size() / 2; ++f)
        ASSERT_EQ(looped[2 * f], expected[2 * (1000 + f % 1024)]) << "frame " << f;
    EXPECT_EQ(sample->GetRequestedPlayingState(), kPlayStatePlaying);
    sample->Release(nullptr);
}

// Played backward, the range ends at its start: no frame before it comes out,
// whether the cycle stops there or wraps to the range's end.
TEST_F(SamplePlaybackTest, ARangePlayedBackwardNeverPlaysAFrameBeforeItsStart)
{
    const std::string path = Path("backward.aif");
    WriteFile(path, Noise(4096 * 2, 5), 2);
    const std::vector<float> expected = ReadFile(path);
    // Both cases open the file anew, so the position, selection and cycle setting of the first run
    // cannot leak into the second.
    for (std::uint32_t cycle : {0u, 1u}) {
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        CAudioSelection range(kChannelBoth, 1000, 2024);
        SelectionCmdParams select{&range, 0};
        ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
        sample->DoCommand(kTransportCmdSetCycle, &cycle);
        // Locating to the exclusive end makes 2023 the first frame to come out when playing
        // backward.
        std::uint32_t end = 2024;
        sample->DoCommand(kTransportCmdGoTo, &end);
        // The preload starts below the range because backward playback reads toward lower frames.
        sample->GetAudioFile()->PreLoadSync(0);
        sample->DoCommand(kTransportCmdPlayBackward, nullptr);
        std::vector<float> played;
        // Four blocks of 300 give 1200 frames, 176 more than the range holds, so the end at frame
        // 1000 is crossed inside the last block.
        for (int c = 0; c < 4; ++c) {
            const std::vector<float> block = RunCycle(*sample, 44100.0f, 300);
            played.insert(played.end(), block.begin(), block.end());
        }
        // 1024 frames from the range's last frame down to its first.
        for (std::size_t f = 0; f < 1024; ++f)
            ASSERT_EQ(played[2 * f], expected[2 * (2023 - f)]) << "cycle " << cycle << " frame " << f;
        // Then the range again from its end, or silence; never frame 999 and below.
        for (std::size_t f = 1024; f < played.size() / 2; ++f) {
            // With cycling off only silence passes. With cycling on, output frame 1024 may be file
            // frame 2023 again, 1025 may be 2022 and so on. Silence is accepted there too, so this
            // loop does not prove that the wrap is free of gaps.
            const float v = played[2 * f];
            const bool again = cycle != 0 && v == expected[2 * (2023 - (f - 1024))];
            ASSERT_TRUE(v == 0.0f || again) << "cycle " << cycle << " frame " << f;
        }
        // The position may rest on either bound, so 2024 is allowed although that frame itself is
        // not part of the range.
        const std::uint32_t position = sample->GetCurrentRelativePosition();
        EXPECT_GE(position, 1000u) << "cycle " << cycle;
        EXPECT_LE(position, 2024u) << "cycle " << cycle;
        sample->Release(nullptr);
    }
}

// The same range through the whole output path: the master mix, the output
// manager and the driver into a Null device's synchronous 512-frame cycles.
TEST_F(SamplePlaybackTest, ThroughTheNullDeviceTheRangeArrivesUnchanged)
{
    const std::string path = Path("device.aif");
    WriteFile(path, Noise(4096 * 2, 21), 2);
    const std::vector<float> expected = ReadFile(path);
    // The device runs at the same 44100 that the direct tests pass to RunCycle. A different rate
    // would resample the file and an exact comparison would no longer hold.
    NullAudioSetup audio({StereoNullDevice(kCycle, 44100.0)});
    ASSERT_EQ(audio.Open(), 0);
    MixHolder master(8192);
    CAudioOutputManager output;
    SignOutput(output, audio, master.mix);

    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // From here the sample is pulled by the mix during device cycles, so this test does not call
    // FillAudioBuffers itself.
    ASSERT_EQ(sample->SetAudioManager(master.mix, 0), 0);
    CAudioSelection range(kChannelBoth, 1000, 2024);
    SelectionCmdParams select{&range, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);
    std::uint32_t start = 1000;
    sample->DoCommand(kTransportCmdGoTo, &start);
    sample->GetAudioFile()->PreLoadSync(1000);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> kept;
    for (int c = 0; c < 3; ++c) {
        // RunCycle is not involved here, so the wait for pending loads has to be made by hand
        // before each device cycle.
        sample->GetAudioFile()->WaitForIOASyncCompletition(60);
        std::vector<float> cycle;
        ASSERT_EQ(audio.Device().RunCycles(1, nullptr, &cycle), 1u);
        kept.insert(kept.end(), cycle.begin(), cycle.end());
    }
    // Three cycles of 512 stereo frames are 3072 values. The first 2048 hold the range and the
    // last 1024 are the silent third cycle.
    ASSERT_EQ(kept.size(), 3u * kCycle * 2);
    for (std::size_t i = 0; i < 2048; ++i)
        ASSERT_EQ(kept[i], expected[2000 + i]) << "sample " << i;
    // After the range: the requested state is 0, the next tick stops, the
    // position is the range start, and the third cycle is silent.
    for (std::size_t i = 2048; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], 0.0f) << i;
    EXPECT_EQ(sample->GetRequestedPlayingState(), kPlayStateStopped);
    EXPECT_EQ(sample->GetCurrentRelativePosition(), 1000u);
    sample->DoTimePoll(nullptr);
    EXPECT_EQ(sample->GetPlayingState(), kPlayStateStopped);
    // The sample leaves the mix before it is released, so the mix does not go on pulling a source
    // that has been given up.
    sample->SetAudioManager(nullptr, 0);
    sample->Release(nullptr);
}

// The engine's preview player makes its sample through the factory the
// editing library installs.
TEST_F(SamplePlaybackTest, ThePreviewPlayerPlaysThroughTheInstalledSample)
{
    const std::string path = Path("preview.aif");
    WriteFile(path, Noise(4000, 8), 1);
    MixHolder master(8192);
    CAudioSamplePlayer preview;
    // HasSample is checked right after Initialize and before a file is named, so the sample must
    // come from the initialization and not from the first start.
    ASSERT_EQ(preview.Initialize(master.mix), 0);
    ASSERT_TRUE(preview.HasSample());
    const FSRef ref{path};
    ASSERT_EQ(preview.DoStartPlay(&ref), 0);
    EXPECT_TRUE(preview.IsPlaying());
    // The failing start comes while the preview is playing. Afterwards the player has nothing left
    // to stop, which DoStopPlay reports with its own status.
    const FSRef missing{Path("missing.aif")};
    EXPECT_NE(preview.DoStartPlay(&missing), 0);
    EXPECT_EQ(preview.DoStopPlay(), kStatusPreviewWithoutSample);
}

// Checks that the fraction of a source frame is carried from block to block. A 512-frame block
// takes 512 * 48000 / 44100 = 557.28 source frames. Dropping the 0.28 each time would lose more
// than 1400 frames in a minute, far outside the tolerance of one.
TEST_F(SamplePlaybackTest, A48kFileOnA44kOutputAdvancesByTheRateRatio)
{
    const std::string path = Path("fast.aif");
    // The file is one second longer than the minute played, so the end of the file cannot stop the
    // position early. The samples are constant because only the position is examined.
    WriteFile(path, std::vector<float>(48000 * 61, 0.25f), 1, 48000);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    sample->GetAudioFile()->PreLoadSync(0);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    std::uint64_t output = 0;
    const std::uint64_t total = 44100ull * 60;
    while (output < total) {
        // 2646000 output frames are 5167 full blocks and a last one of 496. Shortening that block
        // makes the total exactly 60 seconds.
        const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(kCycle, total - output));
        RunCycle(*sample, 44100.0f, frames);
        output += frames;
    }
    const std::int64_t advanced = sample->GetCurrentRelativePosition();
    EXPECT_NEAR(static_cast<double>(advanced), 48000.0 * 60, 1.0);
    sample->Release(nullptr);
}

// Each case opens its own sample and measures one block after a warm-up block, so the result
// depends on the settled speed and not on the start.
TEST_F(SamplePlaybackTest, SpeedDirectionAndListeningToOneChannel)
{
    const std::string path = Path("speed.aif");
    WriteFile(path, Noise(40000 * 2, 9), 2);
    const std::vector<float> expected = ReadFile(path);
    struct Case {
        const char* name;
        float tune;
        std::int32_t command;     // transport command after play
        std::uint16_t channel;    // selection channel code (a selection over the whole file)
        std::int64_t advance;     // frames the position moves in one 512-frame cycle
    };
    // The advance is speed times 512: fast forward gives 2 * 512 = 1024. For the scrub, 0.8 - 1 =
    // -0.2 and -0.2 * 512 = -102.4, which shows as -102 between whole positions.
    const Case cases[] = {
        {"still at tune 0", 0.0f, 0, kChannelBoth, 0},
        {"fast forward reads twice the frames", 1.0f, kTransportCmdStartFastForward, kChannelBoth, 1024},
        {"scrub at 0.8 plays backward at 0.2", 0.8f, kTransportCmdScrub, kChannelBoth, -102},
        {"left channel on both outputs", 1.0f, 0, kChannelLeft, 512},
    };
    for (const Case& c : cases) {
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        CAudioSelection all(c.channel, 0, 40000);
        SelectionCmdParams select{&all, 0};
        sample->DoCommand(kPlayerCmdSetSelection, &select);
        // The middle of the file leaves room both ways: two blocks move the position by at most
        // 2048 frames, so neither end of the selection is reached.
        std::uint32_t at = 20000;
        sample->DoCommand(kTransportCmdGoTo, &at);
        float tune = c.tune;
        sample->DoCommand(kPlayerCmdSetTune, &tune);
        sample->GetAudioFile()->PreLoadSync(20000);
        sample->DoCommand(kTransportCmdPlay, nullptr);
        // The extra transport command is sent after play, on a sample that is already playing.
        // Zero in the table means that none is sent.
        if (c.command != 0)
            sample->DoCommand(c.command, nullptr);
        // The first cycle asks for the blocks a backward read needs; the
        // second is measured.
        RunCycle(*sample, 44100.0f);
        // Positions are unsigned, so they are widened to a signed type before subtracting.
        // Otherwise the backward case would give a huge positive number.
        const auto before = static_cast<std::int64_t>(sample->GetCurrentRelativePosition());
        const std::vector<float> out = RunCycle(*sample, 44100.0f);
        EXPECT_EQ(static_cast<std::int64_t>(sample->GetCurrentRelativePosition()) - before, c.advance) << c.name;
        if (c.tune == 0.0f) {
            for (float v : out)
                ASSERT_EQ(v, 0.0f) << c.name;
        }
        if (c.channel == kChannelLeft) {
            for (std::size_t f = 0; f < 512; ++f) {
                // The warm-up block consumed frames 20000 to 20511, so the measured one begins at
                // 20512. Both outputs are compared with the even index, which is the left channel
                // in the file.
                ASSERT_EQ(out[2 * f], expected[2 * (20512 + f)]) << c.name << f;
                ASSERT_EQ(out[2 * f + 1], expected[2 * (20512 + f)]) << c.name << f;
            }
        }
        sample->Release(nullptr);
    }
}

TEST_F(SamplePlaybackTest, RequestsAboveTheStreamingBuffersArePlayedInPieces)
{
    const std::string path = Path("pieces.aif");
    WriteFile(path, Noise(8000, 4), 1);
    const std::vector<float> expected = ReadFile(path);
    // The second argument makes the streaming buffers smaller than the request: 1000 frames need
    // three pieces of 256 and one of 232. A lost or repeated frame at a seam would shift the
    // comparison below.
    CAudioSample* sample = Open(path, 256);
    ASSERT_NE(sample, nullptr);
    sample->GetAudioFile()->PreLoadSync(0);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    const std::vector<float> out = RunCycle(*sample, 44100.0f, 1000);
    EXPECT_EQ(sample->GetCurrentRelativePosition(), 1000u);
    // The file is mono, so its frame f is at index f, while the rendered block is interleaved and
    // has it at 2f.
    for (std::size_t f = 0; f < 1000; ++f)
        ASSERT_EQ(out[2 * f], expected[f]) << f;
    sample->Release(nullptr);
}

TEST_F(SamplePlaybackTest, ALockedOrStoppedSampleRendersNothing)
{
    const std::string path = Path("locked.aif");
    WriteFile(path, Noise(2048), 1);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    float left[64];
    float right[64];
    float* out[2] = {left, right};
    // Starts at a nonzero value so that the check below proves the call wrote the zero itself.
    std::uint32_t produced = 99;
    // The sample has not been started yet. That is not an error: the call succeeds and reports no
    // frames, unlike the locked case, which returns a status.
    EXPECT_EQ(sample->FillAudioBuffers(0, out, 2, 64, &produced, 0, 44100.0f), 0);
    EXPECT_EQ(produced, 0u);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    sample->Lock();
    EXPECT_EQ(sample->FillAudioBuffers(0, out, 2, 64, &produced, 0, 44100.0f), kStatusLocked);
    EXPECT_EQ(produced, 0u);
    // The lock is lifted before the next call, so the result for a request of zero frames is not
    // hidden behind kStatusLocked.
    sample->Unlock();
    EXPECT_EQ(sample->FillAudioBuffers(0, out, 2, 0, &produced, 0, 44100.0f), -9380);
    sample->Release(nullptr);
}

// ---- Edits ----------------------------------------------------------------------------------------

class SampleEditTest : public EditingTest {
protected:
    // Folds the samples in order, so moved or swapped samples change the result as well as altered
    // ones. It serves to compare two states within one run without keeping both sample arrays.
    static std::size_t Hash(const std::vector<float>& inFrames)
    {
        std::size_t h = 0;
        for (float f : inFrames)
            h = h * 1000003u ^ std::hash<float>{}(f);
        return h;
    }
    // Indexes count from 1. A missing marker gives the largest 32-bit value, which no test uses as
    // a position, so the comparison fails without a null pointer being read.
    std::uint32_t GenericMarkerAt(CAudioSample& inSample, std::uint32_t inIndex)
    {
        CAudioMarker* marker = inSample.GetGenericMarkerAtIndex(static_cast<std::int32_t>(inIndex));
        return marker != nullptr ? marker->GetPosition() : 0xFFFFFFFFu;
    }
    // Sends the edit through DoCommand, so it takes the command path with its questions to
    // receivers. The command record lives on the stack, and the caller keeps ownership of the
    // parameters.
    OSStatus Edit(CAudioSample& inSample, std::int32_t inCode, CEditParameters* inPrms)
    {
        CAudioSample::EditCmdStruct command{inCode, inPrms};
        return inSample.DoCommand(kSampleCmdEdit, &command);
    }
    // Returns the channels one after the other, not interleaved: left frame f is at f and right
    // frame f at the frame count plus f. The length is read anew on each call, so it follows an
    // edit.
    std::vector<float> Frames(CAudioSample& inSample)
    {
        const std::uint32_t frames = inSample.GetNumOfFrames();
        std::vector<float> left(frames);
        std::vector<float> right(frames);
        float* out[2] = {left.data(), right.data()};
        unsigned long got = 0;
        // The synchronous buffers are reset first, so that frames read before an edit do not
        // answer a read made after it.
        inSample.GetAudioFile()->ResetSyncAudioBuffers(1);
        EXPECT_EQ(inSample.GetAudioFile()->ReadSync(out, 2, frames, &got, 0, 0, 1), 0);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }
};

TEST_F(SampleEditTest, PasteMovesMarkersAndOneUndoStepRestoresSamplesAndMarkers)
{
    const std::string path = Path("paste.aif");
    WriteFile(path, Noise(10000 * 2), 2);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    MarkerPositionParams marker;
    // The marker lies behind the paste position 5000, so inserting 1000 frames must move it to
    // 9000.
    marker.position = 8000;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    const std::size_t before = Hash(Frames(*sample));

    // Copy 1000 frames to the clipboard (edit code 3 reaches the clipboard).
    CAudioSelection copyRange(kChannelBoth, 0, 1000);
    CEditParameters copy;
    copy.mSelection = &copyRange;
    // The dirty flag is cleared after the marker was added, so the check below speaks about the
    // copy alone.
    sample->DoSetDirty(0);
    ASSERT_EQ(Edit(*sample, kOpCodeCopy, &copy), 0);
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    ASSERT_EQ(clipboard->GetClipboardLength(), 1000u);
    EXPECT_FALSE(sample->IsDirty()) << "a copy leaves the file as saved";

    const std::uint32_t stepsBefore = undo.GetActionCount();
    CUndoRedoAction* action = nullptr;
    // The order matters: the action is prepared before the edit, so the old state can be recorded,
    // and is added to the manager after the edit has succeeded. Samples and markers then count as
    // one step.
    ASSERT_EQ(undo.PrepareUndo(&action, CXString("Paste"), 1, 0, nullptr), 0);
    // Start and end are equal, so this is an insertion point and nothing is replaced: 10000 + 1000
    // = 11000 frames.
    CAudioSelection at(kChannelBoth, 5000, 5000);
    CEPrmsPaste paste;
    paste.mSelection = &at;
    paste.mSourcePhFile = clipboard->GetPhysicalFile();
    paste.mPastePosition = 5000;
    ASSERT_EQ(Edit(*sample, kOpCodePaste, &paste), 0);
    UndoRedoAddActionRecord record;
    record.action = action;
    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdAddAction, &record), 0);
    EXPECT_EQ(sample->GetNumOfFrames(), 11000u);
    EXPECT_EQ(GenericMarkerAt(*sample, 1), 9000u);
    EXPECT_EQ(undo.GetActionCount(), stepsBefore + 1);

    ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(sample->GetNumOfFrames(), 10000u);
    EXPECT_EQ(Hash(Frames(*sample)), before);
    EXPECT_EQ(sample->GetNumOfGenericMarkers(), 1u);
    EXPECT_EQ(GenericMarkerAt(*sample, 1), 8000u);
    // The manager was given the sample as a client and outlives its release, so the clients are
    // removed first.
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

// A cut drops the markers inside its range and moves those after it; the
// step recorded around it brings every one of them back, and its redo drops
// them again.
TEST_F(SampleEditTest, ACutOfARangeHoldingMarkersUndoesAndRedoesAllOfThem)
{
    for (std::uint32_t inside : {0u, 1u, 3u, 40u}) {
        SCOPED_TRACE(inside);
        const std::string path = Path("cutmarkers-" + std::to_string(inside) + ".aif");
        WriteFile(path, Noise(10000 * 2), 2);
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        // One marker lies before the cut and must stay, the other behind it and must move.
        std::vector<std::uint32_t> positions{1000, 8000};
        // The markers inside are 70 frames apart from 2100. With 40 of them the last is at 2100 +
        // 39 * 70 = 4830, still within the cut from 2000 to 5000.
        for (std::uint32_t i = 0; i < inside; ++i)
            positions.push_back(2100 + i * 70);
        for (std::uint32_t at : positions) {
            MarkerPositionParams marker;
            marker.position = at;
            ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
        }
        const auto positionsNow = [&] {
            std::vector<std::uint32_t> out;
            for (std::uint32_t i = 1; i <= sample->GetNumOfGenericMarkers(); ++i)
                out.push_back(GenericMarkerAt(*sample, i));
            return out;
        };
        // The expected list is read back from the sample, not taken from the input, so the test
        // demands that undo restores the sample's own index order without assuming what that order
        // is.
        const std::vector<std::uint32_t> before = positionsNow();
        CUndoRedoManager undo;
        ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
        CUndoRedoAction* action = nullptr;
        ASSERT_EQ(undo.PrepareUndo(&action, CXString("Cut"), 1, 0, nullptr), 0);
        CAudioSelection range(kChannelBoth, 2000, 5000);
        CEditParameters cut;
        cut.mSelection = &range;
        ASSERT_EQ(Edit(*sample, kOpCodeCut, &cut), 0);
        UndoRedoAddActionRecord record;
        record.action = action;
        ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdAddAction, &record), 0);
        // The cut removes 3000 frames, so the marker at 8000 arrives at 5000 and the one at 1000
        // stays.
        const std::vector<std::uint32_t> afterCut{1000, 5000};
        EXPECT_EQ(positionsNow(), afterCut);
        EXPECT_EQ(undo.GetActionCount(), 1u);

        ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
        EXPECT_EQ(sample->GetNumOfFrames(), 10000u);
        EXPECT_EQ(positionsNow(), before);
        ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdRedo, nullptr), 0);
        EXPECT_EQ(sample->GetNumOfFrames(), 7000u);
        EXPECT_EQ(positionsNow(), afterCut);
        undo.RemoveAllUndoRedoClients();
        sample->Release(nullptr);
    }
}

TEST_F(SampleEditTest, TrimKeepsTheRangeAndMovesOrRemovesMarkers)
{
    const std::string path = Path("trim.aif");
    WriteFile(path, Noise(10000), 1);
    const std::vector<float> source = ReadFile(path);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    for (std::uint32_t at : {500u, 2000u, 5000u}) {
        MarkerPositionParams marker;
        marker.position = at;
        ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    }
    // The position is put behind the 2000 frames that remain after the trim, so keeping it would
    // leave it outside the file.
    std::uint32_t somewhere = 4000;
    sample->DoCommand(kTransportCmdGoTo, &somewhere);
    CAudioSelection range(kChannelBoth, 1000, 3000);
    CEditParameters trim;
    trim.mSelection = &range;
    ASSERT_EQ(Edit(*sample, kOpCodeTrim, &trim), 0);
    EXPECT_EQ(sample->GetNumOfFrames(), 2000u);
    ASSERT_EQ(sample->GetNumOfGenericMarkers(), 1u);
    // Of the three markers, 500 lies before the range and 5000 behind it, so both go. The one at
    // 2000 becomes 2000 - 1000 = 1000.
    EXPECT_EQ(GenericMarkerAt(*sample, 1), 1000u);
    EXPECT_EQ(sample->GetAudioSelectionStart(), 0u);
    EXPECT_EQ(sample->GetAudioSelectionEnd(), 0u);
    EXPECT_EQ(sample->GetCurrentRelativePosition(), 0u);
    // Frames puts the left block first, so the first 2000 values are the mono file's kept samples.
    const std::vector<float> kept = Frames(*sample);
    for (std::uint32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(kept[i], source[1000 + i]) << i;
    sample->Release(nullptr);
}

TEST_F(SampleEditTest, AReceiverRefusingTheEditLeavesFileAndModelUntouched)
{
    const std::string path = Path("refuse.aif");
    WriteFile(path, Noise(3000), 1);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // This receiver answers the question whether the edit may happen with an error. The same
    // number must come back from the command unchanged.
    AnsweringReceiver refusing(kSampleMsgMayEdit, -4242);
    sample->AddReceiver(&refusing);
    MarkerPositionParams marker;
    // The marker is behind the range, so an edit that went through would move it to 2400 and leave
    // 2900 frames.
    marker.position = 2500;
    sample->DoCommand(kCmdAddGenericMarker, &marker);
    const std::size_t before = Hash(Frames(*sample));
    CAudioSelection range(kChannelBoth, 100, 200);
    CEditParameters cut;
    cut.mSelection = &range;
    EXPECT_EQ(Edit(*sample, kOpCodeClear, &cut), -4242);
    EXPECT_EQ(sample->GetNumOfFrames(), 3000u);
    EXPECT_EQ(Hash(Frames(*sample)), before);
    EXPECT_EQ(GenericMarkerAt(*sample, 1), 2500u);
    // The refusal must come before the announcement, so receivers that prepare for an edit on that
    // message are not disturbed.
    EXPECT_EQ(refusing.Count(kSampleMsgWillEdit), 0);
    EXPECT_EQ(refusing.Count(kSampleMsgEditDone), 0);
    // The receiver is a local object, so it is taken off the sample's list before the sample is
    // released.
    sample->RemoveReceiver(&refusing);
    sample->Release(nullptr);
}

// A file another program rewrote in place is refused before anybody is
// asked or told of the edit: a PlayList told that an edit comes gives up
// the tracks it cannot keep, and a refusal after that lost them for nothing.
TEST_F(SampleEditTest, AnEditOfAFileRewrittenElsewhereIsRefusedBeforeAnybodyIsAsked)
{
    const std::string path = Path("elsewhere.aif");
    WriteFile(path, Noise(3000), 1);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // This receiver would consent, so a refusal can come only from the sample itself.
    AnsweringReceiver listening(kSampleMsgMayEdit, 0);
    sample->AddReceiver(&listening);
    {
        // Opening for both reading and writing keeps the existing content, and overwriting the
        // last 64 bytes leaves the length as it was. The inner scope closes the stream, so the
        // bytes are written out before the edit is tried.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-64, std::ios::end);
        file.write(std::string(64, '\x55').data(), 64);
    }
    CAudioSelection range(kChannelBoth, 100, 200);
    CEditParameters cut;
    cut.mSelection = &range;
    EXPECT_EQ(Edit(*sample, kOpCodeClear, &cut), kStatusEditReadsAnotherProgramsChange);
    EXPECT_EQ(listening.Count(kSampleMsgMayEdit), 0);
    EXPECT_EQ(listening.Count(kSampleMsgWillEdit), 0);
    EXPECT_EQ(sample->GetNumOfFrames(), 3000u);
    sample->RemoveReceiver(&listening);
    sample->Release(nullptr);
}

TEST_F(SampleEditTest, CutAndSingleChannelCutGoThroughTheClipboard)
{
    const std::string path = Path("cut.aif");
    WriteFile(path, Noise(4000 * 2), 2);
    const std::vector<float> source = ReadFile(path);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    CAudioSelection range(kChannelRight, 1000, 1500);
    CEditParameters cut;
    cut.mSelection = &range;
    // The switch is a static of CAudioFile and not a property of this sample. It is set before the
    // edit that relies on it.
    CAudioFile::SetEnableSingleChannelCutPaste(1);
    ASSERT_EQ(Edit(*sample, kOpCodeCut, &cut), 0);
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    EXPECT_EQ(clipboard->GetClipboardLength(), 500u);
    EXPECT_EQ(clipboard->GetNumOfChannels(), 1u);
    // One-channel cut: the length stays, the right channel moves left and ends in silence.
    EXPECT_EQ(sample->GetNumOfFrames(), 4000u);
    const std::vector<float> after = Frames(*sample); // left block, then right block
    for (std::uint32_t f = 0; f < 4000; ++f) {
        ASSERT_EQ(after[f], source[2 * f]) << f;
        // Behind the cut, each right sample comes from 500 frames later: frame 1000 takes source
        // frame 1500 and frame 3499 takes the last one, 3999. The final 500 frames have no source
        // left and are silent.
        const float right = f < 1000 ? source[2 * f + 1] : (f < 3500 ? source[2 * (f + 500) + 1] : 0.0f);
        ASSERT_EQ(after[4000 + f], right) << f;
    }
    sample->Release(nullptr);
}

TEST_F(SampleEditTest, TheClipboardKeepsItsContentWhenACopyFailsAndTakesMarkersInTheRange)
{
    const std::string path = Path("clip.aif");
    WriteFile(path, Noise(10000 * 2, 5), 2);
    const std::vector<float> source = ReadFile(path);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // The positions probe the end of the range from 1000 to 3000: one marker inside, one exactly
    // on the end and one just behind it.
    for (std::uint32_t at : {2000u, 3000u, 3001u}) {
        MarkerPositionParams marker;
        marker.position = at;
        ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    }
    CAudioSelection right(kChannelRight, 1000, 3000);
    CEditParameters copy;
    copy.mSelection = &right;
    // The sample is also named as the source of the markers, so the copy brings them along with
    // the frames.
    copy.mMarkerManager = sample;
    ASSERT_EQ(Edit(*sample, kOpCodeCopy, &copy), 0);
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    ASSERT_EQ(clipboard->GetClipboardLength(), 2000u);
    EXPECT_EQ(clipboard->GetNumOfChannels(), 1u);
    // A marker on the end is taken, although frame 3000 itself is not copied. Positions become
    // relative to the range start: 2000 gives 1000 and 3000 gives 2000, while 3001 is left out.
    ASSERT_EQ(clipboard->GetNumOfGenericMarkers(), 2u);
    EXPECT_EQ(clipboard->GetGenericMarkerAtIndex(1)->GetPosition(), 1000u);
    EXPECT_EQ(clipboard->GetGenericMarkerAtIndex(2)->GetPosition(), 2000u);
    std::vector<float> held(2000);
    float* out[1] = {held.data()};
    unsigned long got = 0;
    ASSERT_EQ(clipboard->GetClipboardAudioFile()->ReadSync(out, 1, 2000, &got, 0, 0, 1), 0);
    for (std::size_t f = 0; f < 2000; ++f)
        ASSERT_EQ(held[f], source[2 * (1000 + f) + 1]) << f;

    // A copy that fails (the right channel of a mono file) keeps the content.
    const std::string monoPath = Path("clipmono.aif");
    WriteFile(monoPath, Noise(500, 6), 1);
    CAudioSample* mono = Open(monoPath);
    ASSERT_NE(mono, nullptr);
    CAudioSelection monoRight(kChannelRight, 0, 100);
    EXPECT_EQ(clipboard->FillClipboardWith(mono->GetAudioFile(), &monoRight, nullptr), 11232);
    EXPECT_EQ(clipboard->GetClipboardLength(), 2000u);
    EXPECT_EQ(clipboard->GetNumOfGenericMarkers(), 2u);
    // An empty selection leaves it too.
    CAudioSelection empty(kChannelBoth, 10, 10);
    // Unlike the failed copy, an empty selection counts as success, so the return value alone does
    // not tell whether the clipboard was filled.
    EXPECT_EQ(clipboard->FillClipboardWith(mono->GetAudioFile(), &empty, nullptr), 0);
    EXPECT_EQ(clipboard->GetClipboardLength(), 2000u);
    mono->Release(nullptr);

    // A full cut (edit code 1) copies, then removes the range.
    CAudioSelection both(kChannelBoth, 0, 4000);
    CEditParameters cut;
    cut.mSelection = &both;
    ASSERT_EQ(Edit(*sample, kOpCodeCut, &cut), 0);
    EXPECT_EQ(clipboard->GetClipboardLength(), 4000u);
    EXPECT_EQ(clipboard->GetNumOfChannels(), 2u);
    EXPECT_EQ(sample->GetNumOfFrames(), 6000u);
    sample->Release(nullptr);
}

// The Null device's clock renders the sample in real time while the main
// thread edits it: every edit runs under the generator lock and the mix goes
// on rendering.
TEST_F(SampleEditTest, EditsWhileTheNullClockPlaysTheSample)
{
    const std::string path = Path("live.aif");
    WriteFile(path, Noise(20000 * 2, 13), 2);
    // A block of 64 frames at 192000 lasts a third of a millisecond, so many render calls fall
    // between and during the edits.
    NullAudioSetup audio({StereoNullDevice(64, 192000.0)}, false);
    ASSERT_EQ(audio.Open(), 0);
    MixHolder master(1024);
    CAudioOutputManager output;
    SignOutput(output, audio, master.mix);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    // Cycling keeps the sample playing, so the edits do not end up running against a sample that
    // has reached its end.
    std::uint32_t cycle = 1;
    sample->DoCommand(kTransportCmdSetCycle, &cycle);
    ASSERT_EQ(sample->SetAudioManager(master.mix, 0), 0);
    sample->DoCommand(kTransportCmdPlay, nullptr);
    // Counts from the device's current cycle number, so each call waits for new cycles. It returns
    // only if the device clock keeps running.
    const auto waitForCycles = [&](std::uint64_t inCount) {
        const std::uint64_t from = audio.Device().GetCyclesRun();
        while (audio.Device().GetCyclesRun() < from + inCount)
            std::this_thread::yield();
    };
    // Lets rendering get under way before the first edit.
    waitForCycles(4);
    // Each round pairs an edit that keeps the length with one that removes 100 frames. The file
    // stays above 19000 frames until the last clear, so the range from 1000 to 9000 is valid in
    // each round.
    for (int round = 0; round < 10; ++round) {
        CAudioSelection range(kChannelBoth, 1000, 9000);
        CEditParameters invert;
        invert.mSelection = &range;
        ASSERT_EQ(Edit(*sample, CAudioFileProcessor::kOpCodeInvert, &invert), 0) << round;
        CAudioSelection cut(kChannelBoth, 100, 200);
        CEditParameters clear;
        clear.mSelection = &cut;
        ASSERT_EQ(Edit(*sample, kOpCodeClear, &clear), 0) << round;
        waitForCycles(2);
    }
    EXPECT_EQ(sample->GetNumOfFrames(), 20000u - 10 * 100);
    // The device clock is still running here, so the sample is taken out of the mix and the output
    // off the router before the sample is released.
    ASSERT_EQ(sample->SetAudioManager(nullptr, 0), 0);
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&output);
    sample->Release(nullptr);
}

TEST_F(SampleEditTest, TheSamplerTransfersAnswerUnsupported)
{
    const std::string path = Path("sampler.aif");
    WriteFile(path, Noise(100), 1);
    CAudioSample* sample = Open(path);
    ASSERT_NE(sample, nullptr);
    int record = 0;
    // The loop relies on the transfer codes being consecutive, from the first to the last one
    // named. The record is an arbitrary integer, so the answer must not depend on its content.
    for (std::int32_t code = kSampleCmdMidiSDSTx; code <= kSampleCmdMidiRolandTx; ++code)
        EXPECT_EQ(sample->DoCommand(code, &record), kStatusUnsupported) << code;
    sample->Release(nullptr);
}

} // namespace
