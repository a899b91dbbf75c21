// The PlayList track view: a full paint of a 1920 × 400 view into a QImage,
// warm, for one 74-minute region at fit zoom, 500 regions of 8 s at fit
// zoom and one frame a pixel at the end of the PlayList, reported beside the
// floor of filling the picture and drawing one line per column with one
// drawLines, and against a quarter of a 60 Hz frame; and one step of a
// region drag (command 193 with the views told) with 500 regions, against a
// 60 Hz frame.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "../../tests/GUI/PlayList/SparseWave.h"
#include "../BenchFolder.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CXPLWaveformScrollingGUI.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 400;
constexpr double kFrame60Hz = 1.0 / 60.0;

std::string Folder()
{
    static const std::string folder = [] {
        const std::string made = MakeBenchFolder("timeline-bench");
        CAudioFileFactory::InitializeTempFolderFSSpec(nullptr);
        CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
        InstallEditingServices();
        return made;
    }();
    return folder;
}

// A mono 16-bit WAV of inFrames, sparse where it is silent.
std::string MakeWave(const std::string& inName, std::uint32_t inFrames, std::uint32_t inTail)
{
    const std::string path = Folder() + "/" + inName;
    if (std::filesystem::exists(path))
        return path;
    std::FILE* file = sparsewave::Create(path, inFrames);
    if (file == nullptr)
        return path;
    // A burst of inTail frames of tone every 100,000 frames (at least one),
    // holes of zeros between them: every column of a zoomed-out view holds
    // a tone without a file of hundreds of megabytes.
    for (std::uint64_t at = 0; at < inFrames; at += 100000) {
        sparsewave::Seek(file, at);
        for (std::uint32_t f = 0; f < inTail && at + f < inFrames; ++f)
            sparsewave::Put16(file, static_cast<std::uint16_t>(static_cast<std::int16_t>((f % 200) * 300 - 30000)));
    }
    sparsewave::Close(file, path, inFrames);
    return path;
}

void Add(CPlayList* inPlayList, const std::string& inPath)
{
    auto* sample = new CAudioSample();
    if (sample->Initialize(FSRef{inPath}, 1, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr) == 0) {
        CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 0, 0);
        inPlayList->DoCommand(kPLCmdAddRegion, &request);
    }
    sample->Release(nullptr);
}

struct Scene {
    CPlayList* playList = nullptr;
    std::unique_ptr<CXPLWaveformScrollingGUI> view;
    ~Scene()
    {
        view.reset();
        if (playList != nullptr)
            playList->Release(nullptr);
    }
};

// 0: one 74-minute region; 1: 500 regions of 8 s.
std::unique_ptr<Scene> MakeScene(int inKind)
{
    auto scene = std::make_unique<Scene>();
    scene->playList = new CPlayList();
    scene->playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
    if (inKind == 0) {
        Add(scene->playList, MakeWave("long.wav", 74u * 60u * 44100u, 2000));
    } else {
        const std::string path = MakeWave("eight.wav", 8 * 44100, 100000);
        for (int i = 0; i < 500; ++i)
            Add(scene->playList, path);
    }
    scene->view = std::make_unique<CXPLWaveformScrollingGUI>();
    scene->view->resize(kWidth, kHeight);
    scene->view->Initialize(scene->playList);
    scene->view->SetShowEnvelopes(false);
    return scene;
}

double FloorSeconds(QImage& ioImage)
{
    std::vector<QLine> lines;
    for (int x = 0; x < kWidth; ++x)
        lines.emplace_back(x, 100, x, 300);
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        QPainter painter(&ioImage);
        painter.fillRect(ioImage.rect(), QColor(0x31, 0x31, 0x31));
        painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

// Arg 0: the long region at fit; 1: 500 regions at fit; 2: 500 regions at
// one frame a pixel at the end.
void BM_TimelinePaint(benchmark::State& ioState)
{
    const int kind = static_cast<int>(ioState.range(0));
    auto scene = MakeScene(kind == 0 ? 0 : 1);
    CXPLWaveformScrollingGUI& view = *scene->view;
    if (kind == 2) {
        view.SetAudioFramesPerPix(1, true);
        view.ScrollTo(view.GetImageWidth() - kWidth, std::int64_t{0}, true);
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const auto paint = [&] {
        QPainter painter(&image);
        view.DrawContent(painter, QRect(0, 0, kWidth, kHeight));
    };
    paint(); // warm: file and overview cached
    const auto start = std::chrono::steady_clock::now();
    std::int64_t rounds = 0;
    for (auto _ : ioState) {
        paint();
        ++rounds;
    }
    const double perPaint =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(rounds);
    const double floor = FloorSeconds(image);
    ioState.counters["fpp"] = view.GetAudioFramesPerPix();
    ioState.counters["lanes"] = static_cast<double>(view.GetLaneCount());
    ioState.counters["x_floor"] = perPaint / floor;
    ioState.counters["x_quarter_60Hz_aim"] = perPaint / (kFrame60Hz / 4);
}
BENCHMARK(BM_TimelinePaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One drag step of region 250 of 500 (the following regions move with it),
// the views told and laid out.
void BM_TimelineMoveStep(benchmark::State& ioState)
{
    auto scene = MakeScene(1);
    CPlayList* playList = scene->playList;
    const std::int32_t id = playList->PlayOrderToRegionID(250);
    CPlayList::TrackValueParams begin{id, 0.0, 0.0};
    playList->DoCommand(kPLCmdBeginMoveRegion, &begin);
    double sign = 1.0;
    std::int64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : ioState) {
        CPlayList::TrackValueParams move{id, 256.0 * sign, 1.0};
        playList->DoCommand(kPLCmdMoveRegionBy, &move);
        sign = -sign;
        ++steps;
    }
    const double perStep =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(steps);
    playList->DoCommand(kPLCmdEndMoveRegion, &begin);
    ioState.counters["x_60Hz_aim"] = perStep / kFrame60Hz;
}
BENCHMARK(BM_TimelineMoveStep)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    return 0;
}
