// The editor's waveform: a full redraw of a 1920 × 400 stereo view of a
// ten-minute file at 1, 16, 128 and 1024 frames per pixel and at fit zoom,
// warm (the file and its overview cached), reported beside the floor of
// drawing the same lines with one QPainter::drawLines per lane on the same
// picture; and the zero-crossing snap of a selection end over a one-hour
// file that has no crossing, against the 100 ms a release may take and
// beside the floor of reading the same file's bytes in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "EditorBench.h"
#include "../BenchFolder.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CAudioSample.h"
#include "COverviewBuffer.h"
#include "CXAudioSampleScrollingGUI.h"
#include "FSRef.h"

namespace {

using namespace editorbench;

constexpr int kWidth = 1920;
constexpr int kHeight = 400;

// The lines the view draws for one lane, built from the same overview
// values: the floor of the redraw.
void LaneLines(const std::int16_t* inMax, const std::int16_t* inMin, int inColumns, bool inLineMode, int inTop,
               int inBottom, std::vector<QLineF>& outLines)
{
    const double centre = (inTop + inBottom) * 0.5;
    const double scale = (inBottom - inTop) * 0.5;
    const auto y = [&](std::int16_t inValue) {
        return std::clamp(std::trunc(centre - scale * inValue / 32767.0), double(inTop), double(inBottom));
    };
    outLines.clear();
    for (int x = 0; x < inColumns; ++x) {
        if (inLineMode)
            outLines.emplace_back(x - 1, y(inMax[std::max(0, x - 1)]), x, y(inMax[x]));
        else
            outLines.emplace_back(x, y(inMax[x]), x, y(inMin[x]));
    }
}

void BM_WaveformRedraw(benchmark::State& ioState)
{
    const std::string path = MakeFile("ten-minutes.aif", 2, 600, [](std::int64_t inFrame, int inChannel) {
        return static_cast<float>(0.5 * std::sin(0.013 * static_cast<double>(inFrame) + inChannel));
    });
    CAudioSample* sample = Open(path, 1);
    if (sample == nullptr) {
        ioState.SkipWithError("the file did not open");
        return;
    }
    {
        CXAudioSampleScrollingGUI view;
        view.resize(kWidth, kHeight);
        view.Initialize(sample);
        const auto framesPerPixel = static_cast<std::int32_t>(ioState.range(0));
        if (framesPerPixel == 0)
            view.DoHFullZoomOut();
        else
            view.SetAudioFramesPerPix(framesPerPixel, false);
        view.ScrollTo(view.GetScrollingMaxX() / 2, std::int64_t{0}, false);
        QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);

        // The floor: the same lines, one drawLines per lane, on the same picture.
        COverviewBuffer overview;
        overview.Initialize(2, kWidth + 2, 0, 0);
        overview.SetFramesPerPixel(view.GetAudioFramesPerPix());
        overview.SetFrom(static_cast<std::uint32_t>(view.ImageToSampleFrame(static_cast<double>(view.GetOriginX()))));
        sample->GetOverviews(&overview, kWidth);
        // The fetch of the overview values alone, for the report.
        const auto fetchStart = std::chrono::steady_clock::now();
        constexpr int kFetchRounds = 20;
        for (int i = 0; i < kFetchRounds; ++i)
            sample->GetOverviews(&overview, kWidth);
        const double fetch =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fetchStart).count() / kFetchRounds;
        const bool lineMode = view.GetAudioFramesPerPix() == 1;
        std::vector<QLineF> upper;
        std::vector<QLineF> lower;
        std::int16_t** arrays = overview.GetBufferArray();
        const auto columns = static_cast<int>(std::min<std::int64_t>(kWidth, view.GetImageWidth()));
        LaneLines(arrays[0], arrays[1], columns, lineMode, 0, kHeight / 2 - 1, upper);
        LaneLines(arrays[2], arrays[3], columns, lineMode, kHeight / 2, kHeight, lower);
        const auto floorStart = std::chrono::steady_clock::now();
        constexpr int kFloorRounds = 50;
        for (int i = 0; i < kFloorRounds; ++i) {
            QPainter painter(&picture);
            painter.fillRect(picture.rect(), Qt::black);
            painter.setPen(Qt::green);
            painter.drawLines(upper.data(), static_cast<int>(upper.size()));
            painter.drawLines(lower.data(), static_cast<int>(lower.size()));
        }
        const double floor =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count() / kFloorRounds;

        {
            QPainter warm(&picture);
            view.DrawRect(warm, QRect(0, 0, kWidth, kHeight));
        }
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : ioState) {
            QPainter painter(&picture);
            view.DrawRect(painter, QRect(0, 0, kWidth, kHeight));
        }
        const double perDraw = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                               static_cast<double>(std::max<benchmark::IterationCount>(1, ioState.iterations()));
        ioState.counters["fpp"] = view.GetAudioFramesPerPix();
        ioState.counters["floor_ms"] = floor * 1e3;
        ioState.counters["fetch_ms"] = fetch * 1e3;
        ioState.counters["x_drawLines"] = perDraw / floor;
        ioState.counters["x_4ms_aim"] = perDraw / 0.004;
    }
    sample->Release(nullptr);
}
BENCHMARK(BM_WaveformRedraw)->Arg(1)->Arg(16)->Arg(128)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ZeroCrossingSnapOverAnHour(benchmark::State& ioState)
{
    // A constant level: the search runs to the end of the file.
    const std::string path = MakeFile("hour-dc.aif", 1, 3600, [](std::int64_t, int) { return 0.25f; });
    CAudioSample* sample = Open(path, 0);
    if (sample == nullptr) {
        ioState.SkipWithError("the file did not open");
        return;
    }
    std::uint32_t found = 0;
    sample->GetNextZeroCrossing(0, &found, -1); // warm
    // The floor: reading the file's bytes in 1 MiB pieces (what cat does).
    std::vector<char> piece(1 << 20);
    constexpr int kFloorRounds = 3;
    const auto floorStart = std::chrono::steady_clock::now();
    for (int round = 0; round < kFloorRounds; ++round) {
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        off_t at = 0;
        for (ssize_t got = 0; (got = ::pread(descriptor, piece.data(), piece.size(), at)) > 0;)
            at += got;
        ::close(descriptor);
        benchmark::DoNotOptimize(at);
    }
    const double floor =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count() / kFloorRounds;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : ioState) {
        sample->GetNextZeroCrossing(0, &found, -1);
        benchmark::DoNotOptimize(found);
    }
    const double perSnap = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(1, ioState.iterations()));
    ioState.counters["read_floor_ms"] = floor * 1e3;
    ioState.counters["x_read_floor"] = perSnap / floor;
    ioState.counters["x_100ms_aim"] = perSnap / 0.1;
    sample->Release(nullptr);
}
BENCHMARK(BM_ZeroCrossingSnapOverAnHour)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The marker drawer loads its window from the interface files.
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
