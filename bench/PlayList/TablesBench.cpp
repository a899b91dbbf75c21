// The PlayList window's two tables with 500 regions and 99 CD tracks: the
// main-thread time of one application tick (33 ms of playback: the position
// moved and every view told) with both tables following, as the 95th
// percentile over 30 s of ticks against a tenth of the tick; and a full
// paint of each table at 1920 × 600 into a QImage against a quarter of a
// 60 Hz frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <QImage>
#include <QPainter>

#include "CTimeDisplayerSetter.h"
#include "CXPlayListCDTracksGUI.h"
#include "CXPlayListRegionListGUI.h"
#include "PlayListBenchSupport.h"

namespace {

using namespace plbench;

constexpr int kWidth = 1920;
constexpr int kHeight = 600;
constexpr double kTick = 0.033;
constexpr std::uint32_t kTickFrames = 1455;
constexpr double kFrame60Hz = 1.0 / 60.0;

struct TablesScene {
    CPlayList* playList = nullptr;
    std::unique_ptr<CXPlayListRegionListGUI> regions;
    std::unique_ptr<CXPlayListCDTracksGUI> tracks;
    TablesScene()
    {
        if (CTimeDisplayerSetter::GetTimeDisplayerSetter() == nullptr)
            CTimeDisplayerSetter::AssignTimeDisplayerSetter(new CTimeDisplayerSetter());
        playList = new CPlayList();
        playList->Initialize(nullptr, 0, CPlayList::kDefaultBufferFrames, 0);
        const std::string path = MakeWave("five.wav", 5 * 44100, 100000);
        for (int i = 0; i < 500; ++i)
            Add(playList, path, i < 99);
        std::uint32_t on = 1;
        playList->DoCommand(kAGCmdTurnOn, &on);
        regions = std::make_unique<CXPlayListRegionListGUI>();
        regions->resize(kWidth, kHeight);
        regions->SetManager(playList);
        tracks = std::make_unique<CXPlayListCDTracksGUI>();
        tracks->resize(kWidth, kHeight);
        tracks->SetManager(playList);
    }
    ~TablesScene()
    {
        regions->SetManager(nullptr);
        tracks->SetManager(nullptr);
        regions.reset();
        tracks.reset();
        playList->Release(nullptr);
    }
    TablesScene(const TablesScene&) = delete;
    TablesScene& operator=(const TablesScene&) = delete;
};

// 30 s of play: each 33 ms the render produces a block (the audio thread's
// share, not timed) and the main thread's tick publishes the new position
// and the region heard to every view (timed); the 95th percentile of a tick.
struct TickTimes {
    double p95 = 0.0;
    double slowest = 0.0;
    std::int32_t regionPlaying = 0; // the region heard at the end
};
TickTimes PlayTicks(CPlayList* inPlayList)
{
    const int ticks = static_cast<int>(30.0 / kTick);
    std::vector<double> times;
    std::uint32_t start = 0;
    inPlayList->DoCommand(kTransportCmdGoTo, &start);
    inPlayList->DoCommand(kTransportCmdPlay, nullptr);
    std::vector<float> left(kTickFrames), right(kTickFrames);
    float* out[2] = {left.data(), right.data()};
    for (int tick = 0; tick < ticks; ++tick) {
        std::uint32_t produced = 0;
        inPlayList->FillAudioBuffers(out, 2, kTickFrames, &produced, 0, 44100.0f, 1);
        const auto begin = std::chrono::steady_clock::now();
        inPlayList->DoTimePoll(nullptr);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    TickTimes result;
    result.regionPlaying = inPlayList->GetRegionPlayingID();
    inPlayList->DoCommand(kTransportCmdStop, nullptr);
    std::sort(times.begin(), times.end());
    result.slowest = times.back();
    result.p95 = times[times.size() * 95 / 100];
    return result;
}

// A seek (the ruler clicked, a region chosen): every region ahead is made
// ready to play at once, the views are told; the mean per seek over 30 s
// of 33 ms steps.
double SeekMean(CPlayList* inPlayList)
{
    const int steps = static_cast<int>(30.0 / kTick);
    std::uint32_t position = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (int step = 0; step < steps; ++step) {
        position += kTickFrames;
        inPlayList->DoCommand(kTransportCmdGoTo, &position);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / steps;
}

// Measured with both tables bound and, as the floor, with none (the
// model's own share).
void BM_TablesFollowTick(benchmark::State& ioState)
{
    TablesScene scene;
    TickTimes ticks;
    for (auto _ : ioState)
        ticks = PlayTicks(scene.playList);
    const double withTables = ticks.p95;
    ioState.counters["region_heard_at_end"] = ticks.regionPlaying;
    ioState.counters["slowest_x_tenth_tick_aim"] = ticks.slowest / (kTick / 10.0);
    ioState.counters["seek_x_tick"] = SeekMean(scene.playList) / kTick;
    scene.regions->SetManager(nullptr);
    scene.tracks->SetManager(nullptr);
    const double floor = PlayTicks(scene.playList).p95;
    ioState.counters["p95_ms"] = withTables * 1000.0;
    ioState.counters["x_floor"] = withTables / floor;
    ioState.counters["x_tenth_tick_aim"] = withTables / (kTick / 10.0);
    ioState.counters["tables_x_tenth_tick_aim"] = std::max(0.0, withTables - floor) / (kTick / 10.0);
}
BENCHMARK(BM_TablesFollowTick)->Iterations(3)->Unit(benchmark::kMillisecond);

// Arg 0: the region list; 1: the CD-track table.
void BM_TablePaint(benchmark::State& ioState)
{
    TablesScene scene;
    CXTableView& table = ioState.range(0) == 0 ? static_cast<CXTableView&>(*scene.regions)
                                               : static_cast<CXTableView&>(*scene.tracks);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const auto paint = [&] {
        QPainter painter(&image);
        table.Draw(painter);
    };
    const double perPaint = SecondsPerWarmRound(ioState, paint);
    ioState.counters["x_quarter_60Hz_aim"] = perPaint / (kFrame60Hz / 4);
}
BENCHMARK(BM_TablePaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
