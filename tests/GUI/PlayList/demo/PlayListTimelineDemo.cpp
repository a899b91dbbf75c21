// The PlayList's timeline as the PlayList window stacks it: the overview
// strip with its frame window, the time ruler and the scrolling track view,
// over a PlayList of generated regions (a stereo tone, a sweep, a ramp and
// noise) with two CD tracks, a pause, a cycle range and the envelopes shown.

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <sndfile.h>
#include <unistd.h>

#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CHeadlessApplication.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CXAudioSampleFrameWindowView.h"
#include "CXPLTimeRulerView.h"
#include "CXPLWaveformOverviewGUI.h"
#include "CXPLWaveformScrollingGUI.h"

namespace {
// Fills a 16-bit AIFF file at 44100 Hz by asking inValue for each frame and channel. The callback
// is a plain function pointer, so the lambdas passed in cannot capture anything. Values are
// fractions of full scale and should stay within -1 to 1.
void Write(const std::string& inPath, int inFrames, int inChannels, double (*inValue)(int, int))
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = inChannels;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(inPath.c_str(), SFM_WRITE, &info);
    std::vector<float> frames(static_cast<std::size_t>(inFrames * inChannels));
    // Samples are interleaved: in a stereo file, channel 1 of frame 2 lands at index 2 * 2 + 1 =
    // 5.
    for (int f = 0; f < inFrames; ++f)
        for (int c = 0; c < inChannels; ++c)
            frames[static_cast<std::size_t>(f * inChannels + c)] = static_cast<float>(inValue(f, c));
    // The writef call counts frames, not single samples, so the channel count must not be
    // multiplied in here.
    sf_writef_float(file, frames.data(), inFrames);
    sf_close(file);
}

// Loads one file and appends it through the same command route as the later edits. A file that
// fails to initialize adds no region, and the sample is released on both paths.
void Add(CPlayList* inPlayList, const std::string& inPath, bool inCDTrack)
{
    auto* sample = new CAudioSample();
    if (sample->Initialize(FSRef{inPath}, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr) == 0) {
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, inCDTrack ? 1 : 0, 0);
        inPlayList->DoCommand(kPLCmdAddRegion, &request);
    }
    sample->Release(nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    // Qt needs the application object before the first widget is constructed.
    QApplication qtApplication(argc, argv);
    CHeadlessApplication application;
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    CAudioFileClipboard::CreateAudioFileClipStaticInstance();
    // The process ID in the name keeps two demos running at once from overwriting or removing each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("velmora-pl-demo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string tone = (dir / "tone.aif").string();
    const std::string sweep = (dir / "sweep.aif").string();
    const std::string ramp = (dir / "ramp.aif").string();
    const std::string noise = (dir / "noise.aif").string();
    // The channels peak at 0.5 and 0.3, so left and right can be told apart in the drawing.
    Write(tone, 3 * 44100, 2, [](int f, int c) { return (c == 0 ? 0.5 : 0.3) * std::sin(2 * M_PI * 220.0 * f / 44100.0); });
    // The phase grows with the square of f, so the pitch rises from 50 Hz to 50 + 88200 / 50 =
    // 1814 Hz, while the last factor fades the level in from silence.
    Write(sweep, 2 * 44100, 1, [](int f, int) { return 0.8 * std::sin(2 * M_PI * (50.0 + f / 100.0) * f / 44100.0) * f / 88200.0; });
    Write(ramp, 44100, 1, [](int f, int) { return -0.9 + 1.8 * f / 44100.0; });
    // The formula has no random source, so the picture is the same on each run.
    Write(noise, 2 * 44100, 2, [](int f, int c) { return 0.4 * std::sin(f * 12.9898 + c * 78.233) * std::cos(f * 0.001); });

    auto* playList = new CPlayList();
    playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    Add(playList, tone, true);
    Add(playList, sweep, false);
    Add(playList, ramp, true);
    Add(playList, noise, false);
    // 264600 frames is the summed length of tone, sweep and ramp (3 + 2 + 1 seconds).
    std::uint32_t split = 6 * 44100;
    playList->DoCommand(kPLCmdSplitCDTrack, &split);
    // Index 2 is looked up only once two CD tracks exist, since the split may not have produced
    // one.
    if (playList->GetCDTracksCount() >= 2)
        playList->DoSetCDTrackPause(playList->CDIndexToCDTrackID(2), 44100, false);
    playList->SetCycleMode(3, 2 * 44100, 4 * 44100);

    QWidget window;
    window.setWindowTitle("PlayList");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* overviewRuler = new CXPLTimeRulerView(&window);
    overviewRuler->setFixedHeight(36);
    auto* overview = new CXPLWaveformOverviewGUI(&window);
    overview->setFixedHeight(60);
    auto* frame = new CXAudioSampleFrameWindowView(&window);
    frame->setFixedHeight(12);
    auto* ruler = new CXPLTimeRulerView(&window);
    ruler->setFixedHeight(36);
    auto* view = new CXPLWaveformScrollingGUI(&window);
    layout->addWidget(overviewRuler);
    layout->addWidget(overview);
    layout->addWidget(frame);
    layout->addWidget(ruler);
    // Only this view stretches. The other four take 144 pixels and the gaps 8, which leaves 408 of
    // the initial 560.
    layout->addWidget(view, 1);
    window.resize(1280, 560);
    window.show();
    overview->SetTimeRuler(overviewRuler);
    overview->Initialize(playList);
    view->SetTimeRuler(ruler);
    view->Initialize(playList);
    view->SetShowEnvelopes(true);
    // Both views share one frame window strip.
    overview->SetFrameWindowView(frame);
    view->SetFrameWindowView(frame);
    // At 100 frames per pixel the eight seconds of source audio need 3528 pixels, more than the
    // window's 1280, so there is something to scroll.
    view->SetAudioFramesPerPix(100, true);
    view->ScrollTo(std::int64_t{200}, std::int64_t{0}, true);
    std::uint32_t position = 4 * 44100;
    playList->DoCommand(kTransportCmdGoTo, &position);
    std::int32_t second = playList->PlayOrderToRegionID(2);
    playList->DoCommand(kPLCmdSelectRegion, &second);
    const int status = qtApplication.exec();
    // The views go before the PlayList they were initialized with. Deleting a child also takes it
    // out of its Qt parent, so the window does not delete it again.
    delete view;
    delete ruler;
    delete overview;
    delete overviewRuler;
    playList->Release(nullptr);
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    std::filesystem::remove_all(dir);
    return status;
}
