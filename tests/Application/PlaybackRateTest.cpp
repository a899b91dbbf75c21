// An editor window and a PlayList window playing a 44.1 kHz file on a
// 48 kHz output: their Play buttons on a synchronous 48 kHz Null device (and
// the Preview button of an effect's sheet), the
// output compared with the file read at the output's clock (44100/48000 of a
// file frame per output frame) and interpolated between its frames, block
// after block. A file cut short on the disk while it plays stops at the cut
// and is named in an alert.
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>

#include "CAudioFileEditorDoc.h"
#include "CAudioSample.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CXPlayListDocWnd.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXButton.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxPreviewTransportGUI.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXStandardSlider.h"
#include "DocumentTestSupport.h"
#include "MasterMixOnNullDevice.h"

namespace {

using namespace doctest;

class PlaybackRateTest : public DocumentTest {
protected:
    static constexpr std::uint32_t kCycle = 512;

    // 90 cycles from the click on (within the file): every output frame is the file read at
    // inStep file frames per output frame (the file's first channel).
    void ExpectOnTheFilesClock(const std::vector<float>& inSource, CAudioFile* inFile, double inStep)
    {
        std::vector<float> played;
        for (int cycle = 0; cycle < 90; ++cycle) {
            inFile->WaitForIOASyncCompletition(60);
            std::vector<float> out;
            ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, &out), 1u);
            played.insert(played.end(), out.begin(), out.end());
        }
        const std::size_t frames = played.size() / 2;
        std::size_t worstAt = 0;
        double worst = 0.0;
        for (std::size_t k = 0; k < frames; ++k) {
            const double at = static_cast<double>(k) * inStep;
            const auto n = static_cast<std::size_t>(at);
            const double t = at - static_cast<double>(n);
            const double expected = inSource[2 * n] + t * (inSource[2 * n + 2] - inSource[2 * n]);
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

    // A new PlayList window whose one region is the file at inPath; the
    // document, its window and the region's audio file, or nulls.
    struct PlayListOfOneFile {
        CPlayListDoc* document = nullptr;
        CXPlayListDocWnd* window = nullptr;
        CAudioFile* file = nullptr;
    };
    PlayListOfOneFile OpenInNewPlayList(const std::string& inPath)
    {
        auto* document = new CPlayListDoc();
        if (document->Initialize(mManager->GetAudioManager(), nullptr, 0) != 0)
            return {};
        auto* sample = new CAudioSample();
        EXPECT_EQ(sample->Initialize(FSRef{inPath}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
        sample->Release(nullptr);
        EXPECT_EQ(document->GetPlayList()->DoCommand(kPLCmdAddRegion, &request), 0);
        EXPECT_EQ(document->OpenWindow(), 0);
        auto* window = dynamic_cast<CXPlayListDocWnd*>(document->GetDocWindow());
        if (window == nullptr || request.GetTrackRef() == nullptr)
            return {};
        return {document, window, request.GetTrackRef()->GetAudioFile()};
    }

    MasterMixOnNullDevice mAudio{*mManager, kCycle, 48000.0};
};

// One second of a 5 kHz cosine at 44.1 kHz, stereo, 24-bit: a high tone
// shows any slip of the read position at once.
bool WriteTone(const std::string& inPath)
{
    SoundData tone;
    tone.channels = 2;
    tone.rate = 44100;
    for (int n = 0; n < 44100; ++n)
        for (int c = 0; c < 2; ++c)
            tone.samples.push_back(static_cast<float>(0.5 * std::cos(2.0 * std::numbers::pi * 5000.0 * n / 44100.0)));
    return WriteSound(inPath, tone, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
}

// The tone played from the editor and from the PlayList. Blocks of 512 output frames need 470.4 file frames each: a block that
// stretched the frames it read over its own length, or held its last frame,
// would be off the file's clock by up to a frame.
TEST_F(PlaybackRateTest, A44kFileOnA48kOutputFollowsTheFilesClockAcrossBlocks)
{
    constexpr double kFileRate = 44100.0;
    constexpr double kOutputRate = 48000.0;
    const std::string path = Path("tone.wav");
    ASSERT_TRUE(WriteTone(path));
    const SoundData source = ReadSound(path);

    // The window's Play button and the file whose loads the cycles wait for.
    struct Player {
        CXButton* play = nullptr;
        CAudioFile* file = nullptr;
    };
    const struct {
        const char* window;
        std::function<Player()> open;
    } kWindows[] = {
        {"editor",
         [&] {
             CAudioFileEditorDoc* document = Open(path);
             if (document == nullptr)
                 return Player{};
             std::uint32_t off = 0;
             document->GetAudioSample()->DoCommand(kTransportCmdSetCycle, &off);
             return Player{document->GetEditorWindow()->GetTransportBar()->GetButton(kTransportCmdPlay),
                           document->GetAudioSample()->GetAudioFile()};
         }},
        {"PlayList",
         [&] {
             const PlayListOfOneFile playList = OpenInNewPlayList(path);
             if (playList.file == nullptr)
                 return Player{};
             return Player{playList.window->GetTransportBar()->GetButton(kTransportCmdPlay), playList.file};
         }},
    };
    for (const auto& each : kWindows) {
        SCOPED_TRACE(each.window);
        const Player player = each.open();
        ASSERT_NE(player.play, nullptr);
        ASSERT_NE(player.file, nullptr);
        QTest::mouseClick(player.play, Qt::LeftButton);
        ExpectOnTheFilesClock(source.samples, player.file, kFileRate / kOutputRate);
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            if (!document->IsClosed())
                delete document;
    }
}

// The Preview button of the Change Gain sheet at 0 dB plays the file as the
// editor's Play button does: on the file's clock across blocks (before, each
// block of the effect's output was stretched over the output block on its
// own, a warble on every high tone of a file at another rate).
TEST_F(PlaybackRateTest, TheEffectPreviewOfA44kFileOnA48kOutputFollowsTheFilesClockAcrossBlocks)
{
    constexpr double kFileRate = 44100.0;
    const std::string path = Path("tone.wav");
    ASSERT_TRUE(WriteTone(path));
    const SoundData source = ReadSound(path);
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CAudioSelection all(kChannelBoth, 0, 44100);
    document->SendSelection(&all, 0);
    ASSERT_TRUE(document->ObeyCommand(EditorCmd::kChangeGain, nullptr));
    CXOffLineEfxPlugDLG* sheet = OpenOffLineSheet(*document);
    ASSERT_NE(sheet, nullptr);
    auto* panel = dynamic_cast<CXEfxInOutGainGUI*>(sheet->GetAudioEffectGUI());
    ASSERT_NE(panel, nullptr);
    CXStandardSlider* gain = panel->GetSlider(CXEfxInOutGainGUI::kGainSlider);
    ASSERT_NE(gain, nullptr);
    gain->BroadcastValue(gain->ConvertTableValue(0.0));
    ASSERT_NE(sheet->GetTransport(), nullptr);
    CXButton* preview = sheet->GetTransport()->GetPlayButton();
    ASSERT_NE(preview, nullptr);
    QTest::mouseClick(preview, Qt::LeftButton);
    ExpectOnTheFilesClock(source.samples, document->GetAudioSample()->GetAudioFile(), kFileRate / 48000.0);
    sheet->ProcessCommand(kCmdDialogCancel);
    QCoreApplication::processEvents();
    delete document;
}

// Another program cuts the file short while it is open and Play is pressed
// in the editor (cycle off and on) or the PlayList: playback stops where the
// samples end and one alert names the file (before, the position stayed at
// the cut with the Play button lit, silent, for ever, and nobody was told);
// played again from the start it plays up to the cut once more.
TEST_F(PlaybackRateTest, PlayingAFileCutShortElsewhereStopsAtTheCutAndNamesTheFile)
{
    struct Player {
        CXButton* play = nullptr;
        CAudioFile* file = nullptr;
        CTransportUser* transport = nullptr;
        std::function<void()> tick;
    };
    const std::string path = Path("tone.wav");
    const struct {
        const char* name;
        std::function<Player()> open;
    } kCases[] = {
        {"editor, cycle off",
         [&] {
             CAudioFileEditorDoc* document = Open(path);
             if (document == nullptr)
                 return Player{};
             CAudioSample* sample = document->GetAudioSample();
             std::uint32_t off = 0;
             sample->DoCommand(kTransportCmdSetCycle, &off);
             return Player{document->GetEditorWindow()->GetTransportBar()->GetButton(kTransportCmdPlay),
                           sample->GetAudioFile(), sample, [sample] { sample->DoTimePoll(nullptr); }};
         }},
        {"editor, cycle on",
         [&] {
             CAudioFileEditorDoc* document = Open(path);
             if (document == nullptr)
                 return Player{};
             CAudioSample* sample = document->GetAudioSample();
             std::uint32_t on = 1;
             sample->DoCommand(kTransportCmdSetCycle, &on);
             return Player{document->GetEditorWindow()->GetTransportBar()->GetButton(kTransportCmdPlay),
                           sample->GetAudioFile(), sample, [sample] { sample->DoTimePoll(nullptr); }};
         }},
        {"PlayList",
         [&] {
             const PlayListOfOneFile opened = OpenInNewPlayList(path);
             if (opened.file == nullptr)
                 return Player{};
             CPlayList* playList = opened.document->GetPlayList();
             return Player{opened.window->GetTransportBar()->GetButton(kTransportCmdPlay), opened.file, playList,
                           [playList] { playList->DoTimePoll(nullptr); }};
         }},
    };
    for (const auto& each : kCases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(WriteTone(path));
        const Player player = each.open();
        ASSERT_NE(player.play, nullptr);
        ASSERT_NE(player.file, nullptr);
        fs::resize_file(path, fs::file_size(path) / 2);
        mAlerts.ClearRecords();
        QTest::mouseClick(player.play, Qt::LeftButton);
        ASSERT_EQ(player.transport->GetRequestedPlayingState(), kPlayStatePlaying);
        // The whole file would take 94 cycles; its first half about 47.
        int cycles = 0;
        for (; cycles < 200 && mAlerts.GetCount() == 0; ++cycles) {
            player.file->WaitForIOASyncCompletition(60);
            ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, nullptr), 1u);
            player.tick();
        }
        ASSERT_EQ(mAlerts.GetCount(), 1u) << "no alert after " << cycles << " cycles";
        EXPECT_LT(cycles, 90) << "it stopped at the cut, not at the file's end";
        const std::string message = mAlerts.GetLast().request.message;
        EXPECT_NE(message.find("tone.wav"), std::string::npos) << message;
        EXPECT_NE(message.find("cut the file short"), std::string::npos) << message;
        EXPECT_EQ(player.transport->GetPlayingState(), kPlayStateStopped);
        // Stopped and told once: no alert comes after it.
        for (int more = 0; more < 20; ++more) {
            ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, nullptr), 1u);
            player.tick();
        }
        EXPECT_EQ(mAlerts.GetCount(), 1u);
        // Played again from the start: the samples before the cut are heard
        // (before, the play stayed silent at the start), then it stops again.
        std::uint32_t start = 0;
        player.transport->DoCommand(kTransportCmdGoTo, &start);
        QTest::mouseClick(player.play, Qt::LeftButton);
        float loudest = 0.0f;
        for (cycles = 0; cycles < 200 && mAlerts.GetCount() == 1; ++cycles) {
            player.file->WaitForIOASyncCompletition(60);
            std::vector<float> out;
            ASSERT_EQ(mAudio.Device().RunCycles(1, nullptr, &out), 1u);
            for (float sample : out)
                loudest = std::max(loudest, std::fabs(sample));
            player.tick();
        }
        EXPECT_GT(loudest, 0.1f);
        EXPECT_EQ(mAlerts.GetCount(), 2u);
        EXPECT_EQ(player.transport->GetPlayingState(), kPlayStateStopped);
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            if (!document->IsClosed())
                delete document;
        QCoreApplication::processEvents();
    }
}

} // namespace
