// An editor window playing a file whose rate is not the output's: its Play
// button on a synchronous 48 kHz Null device, the output compared with the
// file read at the output's clock (44100/48000 of a file frame per output
// frame) and interpolated between its frames, block after block.
#include <QTest>

#include <cmath>
#include <numbers>

#include "CAudioFileEditorDoc.h"
#include "CAudioSample.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXButton.h"
#include "DocumentTestSupport.h"
#include "MasterMixOnNullDevice.h"

namespace {

using namespace doctest;

class EditorPlaybackRateTest : public DocumentTest {
protected:
    static constexpr std::uint32_t kCycle = 512;
    MasterMixOnNullDevice mAudio{*mManager, kCycle, 48000.0};
};

// A 5 kHz cosine (a high tone shows any slip of the read position at once).
// Blocks of 512 output frames need 470.4 file frames each: a block that
// stretched the frames it read over its own length, or held its last frame,
// would be off the file's clock by up to a frame.
TEST_F(EditorPlaybackRateTest, A44kFileOnA48kOutputFollowsTheFilesClockAcrossBlocks)
{
    constexpr double kFileRate = 44100.0;
    constexpr double kOutputRate = 48000.0;
    SoundData tone;
    tone.channels = 1;
    tone.rate = static_cast<int>(kFileRate);
    for (int n = 0; n < 44100; ++n)
        tone.samples.push_back(
            static_cast<float>(0.5 * std::cos(2.0 * std::numbers::pi * 5000.0 * n / kFileRate)));
    const std::string path = Path("tone.wav");
    ASSERT_TRUE(WriteSound(path, tone, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CAudioSample* sample = document->GetAudioSample();
    std::uint32_t off = 0;
    sample->DoCommand(kTransportCmdSetCycle, &off);
    CXButton* play = document->GetEditorWindow()->GetTransportBar()->GetButton(kTransportCmdPlay);
    ASSERT_NE(play, nullptr);
    QTest::mouseClick(play, Qt::LeftButton);
    ASSERT_EQ(sample->GetPlayingState(), kPlayStatePlaying);

    std::vector<float> played;
    for (int cycle = 0; cycle < 100; ++cycle) {
        sample->GetAudioFile()->WaitForIOASyncCompletition(60);
        std::vector<float> out;
        ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, &out), 1u);
        played.insert(played.end(), out.begin(), out.end());
    }
    const std::size_t frames = played.size() / 2;
    std::size_t worstAt = 0;
    double worst = 0.0;
    for (std::size_t k = 0; k < frames; ++k) {
        const double at = static_cast<double>(k) * kFileRate / kOutputRate;
        const auto n = static_cast<std::size_t>(at);
        const double t = at - static_cast<double>(n);
        const double expected = tone.samples[n] + t * (tone.samples[n + 1] - tone.samples[n]);
        for (int c = 0; c < 2; ++c) {
            const double error = std::fabs(played[2 * k + c] - expected);
            if (error > worst) {
                worst = error;
                worstAt = k;
            }
        }
    }
    EXPECT_LT(worst, 1e-4) << "output frame " << worstAt << " (frame " << worstAt % kCycle << " of its block)";
}

} // namespace
