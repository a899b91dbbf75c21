// One application tick over a window of 32 level meters with their peak
// readouts: every meter gets a new level and the tick's fall step, then the
// window is repainted offscreen. The tick comes every 33 ms; the aim is to
// stay under a tenth of it. Reported with the floor measured in the same
// run: repainting 64 plain widgets of the same sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "CXAudioGeneratorGainCtrlGUI.h"
#include "CXVMeter.h"
#include "CXVMeterPeakValue.h"
#include "CXViewCreator.h"
#include "CXViewRegistry.h"
#include "Ticks.h"

namespace {

constexpr int kMeters = 32;
std::uint32_t sTicks = 0;
std::uint32_t Ticks()
{
    return sTicks;
}

struct MeterWindow {
    QWidget window;
    std::vector<CXVMeter*> meters;

    explicit MeterWindow(bool inPlain)
    {
        window.resize(kMeters * 20 + 10, 180);
        for (int i = 0; i < kMeters; ++i) {
            const QRect meterFrame(10 + i * 20, 10, 12, 120);
            const QRect readoutFrame(6 + i * 20, 140, 20, 16);
            if (inPlain) {
                (new QWidget(&window))->setGeometry(meterFrame);
                (new QWidget(&window))->setGeometry(readoutFrame);
                continue;
            }
            CXVMeterPrms record;
            record.mLitImage = "MeterLit.png";
            record.mUnlitImage = "MeterUnlit.png";
            record.mImageKind = 1;
            CXVMeter* meter = nullptr;
            CXViewCreator::Create<CXVMeter>(&record, meterFrame, &window, &meter);
            CXVMeterPeakValue* readout = nullptr;
            CXViewCreator::Create<CXVMeterPeakValue>(nullptr, readoutFrame, &window, &readout);
            meter->SetPeakTextCntrl(readout);
            meter->SetTable(CXAudioGeneratorGainCtrlGUI::kGainTable, 8);
            meters.push_back(meter);
        }
        window.show();
        QCoreApplication::processEvents();
    }

    void Tick(float inLevel)
    {
        sTicks += 2;
        for (CXVMeter* meter : meters) {
            meter->SetVMeterValue(inLevel, false);
            meter->DoTimePoll(nullptr);
        }
        window.repaint();
    }
};

double SecondsPerRepaint(MeterWindow& ioWindow, int inRounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < inRounds; ++i)
        ioWindow.Tick(0.0f);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / inRounds;
}

void BM_MeterWindowTick(benchmark::State& state)
{
    TickClock::SetSource(&Ticks);
    MeterWindow plain(true);
    const double floor = SecondsPerRepaint(plain, 50);
    MeterWindow meters(false);
    float level = 0.1f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        level = level >= 0.9f ? 0.1f : level + 0.05f; // rising and falling levels
        meters.Tick(level);
    }
    const double perTick = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perTick / floor;
    state.counters["x_tick_budget"] = perTick / 0.0033; // a tenth of the 33 ms tick
    TickClock::SetSource(nullptr);
}
BENCHMARK(BM_MeterWindowTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication application(argc, argv);
    CXViewRegistry::RegisterFrameworkClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
