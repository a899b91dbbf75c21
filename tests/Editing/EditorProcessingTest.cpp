// The editor's silence, resampling and off-line effect phases on a sample
// with an undo history: silence, resampling beside sox, the
// loop and play range kept across preview, confirmation, cancel and failure,
// and bad requests that change nothing.

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <string>
#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAEPreviewer.h"
#include "CAudioEffect.h"
#include "CAudioFileProcessor.h"
#include "CAudioLoop.h"
#include "CAudioMarker.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEditorProcessing.h"
#include "CUndoRedoManager.h"
#include "EditingTestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;

// Halves the signal; a failing one answers an error from its processing.
class HalfEffect : public CAudioEffect {
public:
    // Zero makes a working effect; any other code is what processing will answer, while
    // construction and preparation still succeed.
    explicit HalfEffect(OSStatus inFailure = 0) : mFailure(inFailure) {}
    // This answer is what makes the editor switch the sample's loop off while the sheet is open,
    // which the loop tests rely on.
    bool ItIsLoopCompatible() const override { return false; }
    using CAudioEffect::ProcessAudioBuffers;
    OSStatus ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput, std::uint16_t inChannels,
                                 std::uint32_t inFrames, std::uint32_t inCapacity, std::uint32_t* outProduced,
                                 std::uint8_t, float, std::uint8_t) override
    {
        *outProduced = 0;
        // The produced count is already zero here, so a failing call never reports frames it did
        // not write.
        if (mFailure != 0)
            return mFailure;
        // Bounded by the output's capacity as well as the input, and the count reported below is
        // the number really written.
        const std::uint32_t n = std::min(inFrames, inCapacity);
        for (std::uint16_t c = 0; c < inChannels; ++c)
            for (std::uint32_t i = 0; i < n; ++i)
                outOutput[c][i] = 0.5f * inInput[c][i];
        *outProduced = n;
        return 0;
    }

private:
    OSStatus mFailure;
};

class EditorProcessingTest : public EditingTest {
protected:
    // Opens the sheet of a halving effect ("Change Gain") on the editor.
    static OSStatus PrepareHalf(CEditorProcessing& ioEditor, CEditorProcessing::ProcessEfxMsg& outMsg,
                                CAEPreviewer** outPreviewer, OSStatus inFailure = 0)
    {
        // The helper gives up its reference right after preparing, whatever the status. The editor
        // has to hold the effect itself for a later confirmation to run it.
        auto* effect = new HalfEffect(inFailure);
        const OSStatus status = ioEditor.PrepareEffect(effect, 0, 22, "Change Gain", CEPrmsProcessEffx::kEffxKindEffect,
                                                       nullptr, nullptr, &outMsg, outPreviewer);
        effect->Release(nullptr);
        return status;
    }
    // Interleaved frames of the sample's file.
    static std::vector<float> Frames(CAudioSample& inSample)
    {
        const std::uint32_t frames = inSample.GetNumOfFrames();
        std::vector<float> left(frames), right(frames);
        float* out[2] = {left.data(), right.data()};
        unsigned long got = 0;
        // Reading starts again from frame 0, so the reader's buffers are reset first. The read
        // goes through the open file, which shows edits that were never saved.
        inSample.GetAudioFile()->ResetSyncAudioBuffers(1);
        EXPECT_EQ(inSample.GetAudioFile()->ReadSync(out, 2, frames, &got, 0, 0, 1), 0);
        // Widened before the doubling, so the size is not computed in 32 bits. The helper assumes
        // two channels throughout.
        std::vector<float> interleaved(2 * std::size_t{frames});
        for (std::uint32_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        return interleaved;
    }
    static std::vector<std::uint32_t> Markers(CAudioSample& inSample)
    {
        std::vector<std::uint32_t> at;
        // Marker indices run from 1 up to and including the count.
        for (std::uint32_t i = 1; i <= inSample.GetNumOfGenericMarkers(); ++i)
            at.push_back(inSample.GetGenericMarkerAtIndex(static_cast<std::int32_t>(i))->GetPosition());
        return at;
    }
    // A stereo 16-bit WAVE of noise with a marker.
    CAudioSample* OpenNoise(const std::string& inName, std::uint32_t inFrames)
    {
        // Two samples per frame, with a fixed seed so that every run gets the same noise. Storing
        // at 16 bits rounds it, which is why the tests take their reference from the opened sample
        // and not from the generator.
        WriteFile(Path(inName), Noise(2 * std::size_t{inFrames}, 21), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        return Open(Path(inName));
    }
};

TEST_F(EditorProcessingTest, SilenceAndResamplingAreStepsThatUndoRestores)
{
    constexpr std::uint32_t kFrames = 20000;
    CAudioSample* sample = OpenNoise("take.wav", kFrames);
    ASSERT_NE(sample, nullptr);
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    MarkerPositionParams marker;
    // Lies before the insertion point at 10000, so the inserted silence must not move it.
    marker.position = 5500;
    ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
    const std::vector<float> original = Frames(*sample);
    // Counted after the marker was added, so that only the editor's own steps show up in the
    // difference.
    const std::uint32_t stepsBefore = undo.GetActionCount();
    CEditorProcessing editor(sample, &undo);
    std::vector<OSStatus> alerts;
    editor.SetAlertHook([&](OSStatus inCode) { alerts.push_back(inCode); });

    ASSERT_EQ(editor.InsertSilence(10000, 12289), 0) << "one block and a remainder of one frame";
    const std::vector<float> silenced = Frames(*sample);
    ASSERT_EQ(sample->GetNumOfFrames(), kFrames + 12289);
    // Walks interleaved samples, two to a frame. Behind the silence the original continues 12289
    // frames later: the first such frame is 22289, index 44578, and 44578 - 24578 = 20000 is the
    // left sample of original frame 10000.
    for (std::uint32_t i = 0; i < 2 * (kFrames + 12289); ++i) {
        const std::uint32_t frame = i / 2;
        if (frame < 10000)
            ASSERT_EQ(silenced[i], original[i]) << frame;
        else if (frame < 10000 + 12289)
            ASSERT_EQ(silenced[i], 0.0f) << frame;
        else
            ASSERT_EQ(silenced[i], original[i - 2 * 12289]) << frame;
    }
    EXPECT_EQ(Markers(*sample), (std::vector<std::uint32_t>{5500}));
    // The inserted stretch is left selected, with the end exclusive.
    EXPECT_EQ(sample->GetAudioSelectionStart(), 10000u);
    EXPECT_EQ(sample->GetAudioSelectionEnd(), 10000u + 12289);

    // 32289 frames at this point; at 48000 they become about 35144.49, so two resamplers may round
    // to lengths one frame apart. Hence the tolerance of 1.
    const std::uint32_t beforeResample = sample->GetNumOfFrames();
    ASSERT_EQ(editor.Resample(48000, 1), 0);
    EXPECT_EQ(sample->GetSamplingFreq(), 48000.0f);
    // sox on a file of the same length.
    const std::string soxIn = Path("sox-in.wav"), soxOut = Path("sox-out.wav");
    // Only the length is compared, so silence is enough as input.
    WriteFile(soxIn, std::vector<float>(2 * std::size_t{beforeResample}, 0.0f), 2, 44100,
              SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // When sox cannot be run the comparison is left out and the rest of the test still counts.
    if (std::system(("sox -q " + soxIn + " -r 48000 " + soxOut + " 2>/dev/null").c_str()) == 0) {
        const std::size_t soxFrames = ReadFile(soxOut).size() / 2;
        EXPECT_NEAR(static_cast<double>(sample->GetNumOfFrames()), static_cast<double>(soxFrames), 1.0);
    }
    // Each of the two operations must record exactly one step.
    EXPECT_EQ(undo.GetActionCount(), stepsBefore + 2);
    EXPECT_TRUE(alerts.empty());

    // Undo goes backwards, first the resampling and then the silence; the marker's own step is
    // left alone.
    for (int step = 0; step < 2; ++step)
        ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
    EXPECT_EQ(sample->GetSamplingFreq(), 44100.0f);
    ASSERT_EQ(sample->GetNumOfFrames(), kFrames);
    // Exact equality: undo has to bring the earlier samples back, since converting the rate back
    // again would not reproduce them.
    EXPECT_EQ(Frames(*sample), original);
    EXPECT_EQ(Markers(*sample), (std::vector<std::uint32_t>{5500}));
    // The history lets go of the sample before the sample is released, because the manager itself
    // lives until the end of the scope.
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

TEST_F(EditorProcessingTest, BadRequestsChangeNothingAndRecordNoStep)
{
    CAudioSample* sample = OpenNoise("bad.wav", 3000);
    ASSERT_NE(sample, nullptr);
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    const std::vector<float> original = Frames(*sample);
    CEditorProcessing editor(sample, &undo);
    int alerts = 0;
    editor.SetAlertHook([&](OSStatus) { ++alerts; });
    struct Case {
        const char* what;
        std::function<OSStatus()> run;
        OSStatus expected;
    };
    // Resampling to the rate the file already has is the one case that succeeds, and it still must
    // not leave a step. Position 3001 is one beyond the end of the 3000 frames.
    const Case cases[] = {
        {"resampling to 0", [&] { return editor.Resample(0, 1); }, kErrAssertion},
        {"resampling to the file's rate", [&] { return editor.Resample(44100, 3); }, kStatusNoErr},
        {"silence of length 0", [&] { return editor.InsertSilence(100, 0); }, kErrAssertion},
        {"silence past the end", [&] { return editor.InsertSilence(3001, 10); }, kStatusBadArgument},
    };
    // Step count and length are checked after each case, so a change is reported under the request
    // that caused it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_EQ(undo.GetActionCount(), 0u);
        EXPECT_EQ(sample->GetNumOfFrames(), 3000u);
    }
    EXPECT_EQ(Frames(*sample), original);
    // The requests refused with kErrAssertion and the one that does nothing return their status
    // without an alert.
    EXPECT_EQ(alerts, 1) << "only the refused position is the user's to hear of";
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

TEST_F(EditorProcessingTest, LoopAndPlayRangeComeBackAfterOKCancelAndFailure)
{
    constexpr std::uint32_t kFrames = 6000;
    CAudioSample* sample = OpenNoise("loop.wav", kFrames);
    ASSERT_NE(sample, nullptr);
    CUndoRedoManager undo;
    ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
    const std::vector<float> original = Frames(*sample);
    // The loop encloses the selection 2000 to 3000, so the processed stretch lies entirely within
    // it.
    CAudioLoop loop(1000, 4000, kLoopForward);
    ASSERT_EQ(sample->DoSetAudioLoop(&loop), 0);
    // Loop on and cycle off is the state to be restored. An open sheet has both the other way
    // round, so a missing restore cannot go unnoticed.
    sample->DoSetCycleOFF();
    CAudioSelection selection(kChannelBoth, 2000, 3000);
    SelectionCmdParams select{&selection, 0};
    ASSERT_EQ(sample->DoCommand(kPlayerCmdSetSelection, &select), 0);

    // The preview channel: the master mix of a stand-in document manager.
    FakeDocumentManager manager;
    MixHolder master(8192);
    manager.mBuses = {master.mix};
    CEditorProcessing editor(sample, &undo);
    std::vector<OSStatus> alerts;
    editor.SetAlertHook([&](OSStatus inCode) { alerts.push_back(inCode); });
    enum Ending { kOK, kCancel, kFailure };
    // The successful ending comes last because it changes the audio for good, while each round
    // compares with the same original.
    for (Ending ending : {kCancel, kFailure, kOK}) {
        SCOPED_TRACE(ending);
        CEditorProcessing::ProcessEfxMsg msg;
        CAEPreviewer* previewer = nullptr;
        // The failure code does not show yet: preparing succeeds, and the effect answers -9999
        // only when it has to process.
        ASSERT_EQ(PrepareHalf(editor, msg, &previewer, ending == kFailure ? -9999 : 0), 0);
        ASSERT_NE(previewer, nullptr);
        EXPECT_FALSE(sample->IsAudioLoopOn()) << "the effect cannot work on a loop";
        EXPECT_TRUE(sample->IsCycleON());
        // Taken with the sheet open, so the check below counts only what the ending itself
        // records.
        const std::uint32_t steps = undo.GetActionCount();
        if (ending == kCancel) {
            EXPECT_EQ(editor.CancelEffect(&msg), 0);
        } else {
            // A confirmation passes the effect's own error on unchanged.
            EXPECT_EQ(editor.ConfirmEffect(&msg), ending == kOK ? 0 : -9999);
        }
        // The caller owns a reference to the previewer it was given and releases it in each round.
        previewer->Release(nullptr);
        EXPECT_TRUE(sample->IsAudioLoopOn());
        EXPECT_EQ(sample->GetAudioLoopMode(), kLoopForward);
        EXPECT_FALSE(sample->IsCycleON());
        // Only a successful confirmation is a step; a cancel or a failure leaves the history as it
        // was.
        EXPECT_EQ(undo.GetActionCount(), steps + (ending == kOK ? 1u : 0u));
        const std::vector<float> now = Frames(*sample);
        for (std::uint32_t i = 0; i < 2 * kFrames; ++i) {
            // i / 2 is the frame, so samples 4000 to 5999 are the selected frames 2000 to 2999.
            // After a cancel or a failure no frame counts as inside.
            const bool inside = ending == kOK && i / 2 >= 2000 && i / 2 < 3000;
            // Half of an odd 16-bit value falls between two steps, for instance 101 to 50.5, so
            // the stored sample may be off by part of a step. One whole step is allowed.
            if (inside)
                ASSERT_NEAR(now[i], 0.5f * original[i], 1.0f / 32768) << i / 2; // 16-bit file
            else
                ASSERT_EQ(now[i], original[i]) << i / 2;
        }
    }
    // One alert over all three rounds, the one of the failure; cancelling raises none.
    EXPECT_EQ(alerts, (std::vector<OSStatus>{-9999}));
    Str255 text{};
    undo.GetUndoString(text);
    // A Pascal string: the first byte is the length and the characters follow it.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(text + 1), text[0]).find("Change Gain"), std::string::npos);

    // An inverted play range is refused before anything changes.
    sample->CTransportUser::SetCycleMode(3, 500, 100);
    CEditorProcessing::ProcessEfxMsg msg;
    // Refused while preparing, so there is no sheet to end. The loop and cycle states must already
    // be as they were.
    EXPECT_EQ(PrepareHalf(editor, msg, nullptr), kStatusBadArgument);
    EXPECT_TRUE(sample->IsAudioLoopOn());
    EXPECT_FALSE(sample->IsCycleON());
    undo.RemoveAllUndoRedoClients();
    sample->Release(nullptr);
}

// A sheet whose effect cannot work on a loop switches the loop off while it
// is open and back on when it ends; that is no change of the file: a saved
// file stays saved after a cancel and after an undo of the effect, while a
// change made before or during the sheet still asks to be saved.
TEST_F(EditorProcessingTest, LoopSwitchedOffForASheetIsNoChangeOfTheFile)
{
    constexpr std::uint32_t kFrames = 4000;
    const std::string path = Path("saved-loop.wav");
    {
        // Written with libsndfile directly, because the loop has to be stored in the file as
        // instrument data, which the shared writer does not do. A loop set after opening would be
        // a change of the file in itself.
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        SF_INSTRUMENT instrument{};
        instrument.basenote = 60;
        instrument.key_hi = 127;
        instrument.velocity_hi = 127;
        instrument.loop_count = 1;
        instrument.loops[0].mode = SF_LOOP_FORWARD;
        instrument.loops[0].start = 1000;
        instrument.loops[0].end = 3000;
        // Set before the frames are written, so that it can go into the header ahead of the audio.
        ASSERT_EQ(sf_command(file, SFC_SET_INSTRUMENT, &instrument, sizeof(instrument)), SF_TRUE);
        const std::vector<float> noise = Noise(2 * std::size_t{kFrames}, 5);
        sf_writef_float(file, noise.data(), kFrames);
        sf_close(file);
    }
    FakeDocumentManager manager;
    MixHolder master(8192);
    manager.mBuses = {master.mix};
    struct Case {
        const char* name;
        bool markerBefore;
        bool markerWhileOpen;
        bool confirmAndUndo;
        bool dirtyAfter;
    };
    // The last flag is the expected state at the end. It is true just where a marker was added,
    // whether before the sheet or during it; the sheet alone never makes the file dirty.
    const Case cases[] = {
        {"cancelled on a saved file", false, false, false, false},
        {"cancelled on a changed file", true, false, false, true},
        {"cancelled after a change while open", false, true, false, true},
        {"processed, then undone", false, false, true, false},
    };
    // Each case opens the same file anew and nothing is saved, so each starts with the stored loop
    // on and no changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioSample* sample = Open(path);
        ASSERT_NE(sample, nullptr);
        ASSERT_TRUE(sample->IsAudioLoopOn());
        ASSERT_FALSE(sample->IsDirty());
        CUndoRedoManager undo;
        ASSERT_EQ(undo.AddUndoRedoClient(sample), 0);
        MarkerPositionParams marker;
        marker.position = 500;
        if (c.markerBefore) {
            ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
        }
        CEditorProcessing editor(sample, &undo);
        CEditorProcessing::ProcessEfxMsg msg;
        CAEPreviewer* previewer = nullptr;
        ASSERT_EQ(PrepareHalf(editor, msg, &previewer), 0);
        EXPECT_FALSE(sample->IsAudioLoopOn());
        // Opening the sheet has switched the loop off by now, and that must neither set the dirty
        // state nor clear one that a marker had set.
        EXPECT_EQ(sample->IsDirty(), c.markerBefore);
        if (c.markerWhileOpen) {
            ASSERT_EQ(sample->DoCommand(kCmdAddGenericMarker, &marker), 0);
        }
        if (c.confirmAndUndo) {
            // Processing does change the file, so it is dirty until the undo brings it back to its
            // saved state.
            EXPECT_EQ(editor.ConfirmEffect(&msg), 0);
            EXPECT_TRUE(sample->IsDirty());
            ASSERT_EQ(undo.DoUndoRedoCommand(kUndoRedoCmdUndo, nullptr), 0);
        } else {
            EXPECT_EQ(editor.CancelEffect(&msg), 0);
        }
        if (previewer != nullptr)
            previewer->Release(nullptr);
        EXPECT_TRUE(sample->IsAudioLoopOn());
        // Checked after the loop is back on, so switching it on again is covered as well as
        // switching it off.
        EXPECT_EQ(sample->IsDirty(), c.dirtyAfter);
        undo.RemoveAllUndoRedoClients();
        sample->Release(nullptr);
    }
}

} // namespace
