// The sends mixer column as the user has it open: a master chain of 16
// metered slots, every tick (1/30 s) a block of changing levels through the
// chain, then the tick's meter publication and the repaint. Reported: the
// main thread's time per tick as a fraction of the tick (aim: under 1/15),
// the paints per tick beside the meters whose level moved, and, for 32
// inserts and removes of slots at the top of the chain, the slowest
// operation and the ratio to the same chain operations with no window open.
// The same column ticked at its real pace beside a real-time audio thread
// that runs the chain in cycles of 512 frames at 44.1 kHz, as the Null
// device's clock thread does: the cycles that end after their deadline.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QScrollArea>

#include "BuiltInEffectsInSlots.h"
#include "CAudioEffectControl.h"
#include "CAudioSendsMgr.h"
#include "CXAGVMetersGUI.h"
#include "CXAudioRetMixerGUI.h"
#include "CXSerialMixerEffCompGUI.h"
#include "CXVMeter.h"

namespace {

constexpr std::uint32_t kSlots = 16;
constexpr std::uint32_t kBlock = 1470; // one tick of audio at 44.1 kHz
constexpr double kTickMs = 1000.0 / 30.0;
using Clock = std::chrono::steady_clock;

class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* inObject, QEvent* inEvent) override
    {
        if (inEvent->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(inObject, inEvent);
    }
    std::int64_t paints = 0;
};

std::unique_ptr<CAudioSendsMgr> MakeChain(std::uint32_t inSlots)
{
    InstallEffectChains();
    InstallBuiltInEffectsInSlots();
    auto chain = std::make_unique<CAudioSendsMgr>();
    chain->Initialize(kBlock, inSlots, nullptr, 1);
    std::uint32_t on = 1;
    chain->DoCommand(kAGCmdTurnOn, &on);
    for (std::uint32_t n = 1; n <= inSlots; ++n) {
        CAudioEffectControl::NewEffectMsg gain{CAudioEffectControl::kKindBuiltIn, 7};
        chain->GetEffectControl(n)->DoCommand(kSlotCmdNewEffect, &gain);
    }
    return chain;
}

void BM_MixerTick16MeteredSlots(benchmark::State& ioState)
{
    auto chain = MakeChain(kSlots);
    QScrollArea window;
    auto* column = new CXAudioRetMixerGUI();
    column->SetManager(chain.get());
    window.setWidget(column);
    window.resize(column->width() + 20, column->height() + 4); // every strip in view
    window.show();
    QApplication::processEvents();
    PaintCounter counter;
    std::vector<CXVMeter*> meters;
    for (std::uint32_t n = 1; n <= kSlots; ++n)
        for (CXVMeter* meter : {column->GetSlotStrip(n)->GetVMetersGUI()->GetLeftMeter(),
                                column->GetSlotStrip(n)->GetVMetersGUI()->GetRightMeter()})
            if (meter != nullptr) {
                meter->installEventFilter(&counter);
                meters.push_back(meter);
            }
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    std::uint32_t tick = 0;
    double mainMs = 0.0;
    double worstMs = 0.0;
    std::int64_t moved = 0;
    for (auto _ : ioState) {
        // The audio thread's block, levels changing from tick to tick.
        const float level = 0.05f + 0.9f * static_cast<float>(0.5 + 0.5 * std::sin(tick * 0.37));
        for (std::uint32_t f = 0; f < kBlock; ++f)
            left[f] = right[f] = level * static_cast<float>(std::sin(f * 0.05));
        float* in[2] = {left.data(), right.data()};
        float* out[2] = {outLeft.data(), outRight.data()};
        std::uint32_t produced = 0;
        chain->ProcessAudioBuffersSync(tick * kBlock, in, out, 2, kBlock, kBlock, &produced, 0, 44100.0f);
        // The main thread's tick: meters published, then painted.
        std::vector<float> before;
        for (CXVMeter* meter : meters)
            before.push_back(meter->GetPosition());
        const auto start = Clock::now();
        for (std::uint32_t n = 1; n <= kSlots; ++n)
            chain->GetEffectControl(n)->DoTimePoll(nullptr);
        for (CXVMeter* meter : meters)
            meter->DoTimePoll(nullptr); // the meters' own fall, as the poller runs it
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ioState.SetIterationTime(ms / 1000.0);
        for (std::size_t i = 0; i < meters.size(); ++i)
            moved += meters[i]->GetPosition() != before[i] ? 1 : 0;
        mainMs += ms;
        worstMs = std::max(worstMs, ms);
        ++tick;
    }
    ioState.counters["tick_fraction"] = mainMs / tick / kTickMs;
    ioState.counters["worst_tick_fraction"] = worstMs / kTickMs;
    ioState.counters["paints_per_tick"] = static_cast<double>(counter.paints) / tick;
    ioState.counters["meters_moved_per_tick"] = static_cast<double>(moved) / tick;
    ioState.counters["meters"] = static_cast<double>(meters.size());
    window.takeWidget();
    delete column;
}
BENCHMARK(BM_MixerTick16MeteredSlots)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// 32 inserts at slot 1, then 32 removes; inArg 1: the column open.
void BM_MixerInsertRemove32(benchmark::State& ioState)
{
    const bool withColumn = ioState.range(0) != 0;
    double worstMs = 0.0;
    double totalMs = 0.0;
    int operations = 0;
    for (auto _ : ioState) {
        auto chain = MakeChain(4);
        std::unique_ptr<QScrollArea> window;
        CXAudioRetMixerGUI* column = nullptr;
        if (withColumn) {
            window = std::make_unique<QScrollArea>();
            column = new CXAudioRetMixerGUI();
            column->SetManager(chain.get());
            window->setWidget(column);
            window->show();
            QApplication::processEvents();
        }
        for (std::int32_t command : {kChainCmdAddSlot, kChainCmdRemoveSlot}) {
            for (int i = 0; i < 32; ++i) {
                std::uint32_t position = 1;
                const auto start = Clock::now();
                chain->DoCommand(command, &position);
                QApplication::processEvents();
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                worstMs = std::max(worstMs, ms);
                totalMs += ms;
                ++operations;
            }
        }
        ioState.SetIterationTime(totalMs / 1000.0);
        if (window) {
            window->takeWidget();
            delete column;
        }
    }
    ioState.counters["worst_op_ms"] = worstMs;
    ioState.counters["mean_op_ms"] = totalMs / operations;
}
BENCHMARK(BM_MixerInsertRemove32)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The column's ticks at 30 per second for 5 s on the main thread while an
// audio thread runs the chain cycle after cycle on its own clock.
void BM_MixerTicksBesideRealTimeCycles(benchmark::State& ioState)
{
    constexpr std::uint32_t kCycle = 512;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCycle / 44100.0));
    auto chain = MakeChain(kSlots);
    QScrollArea window;
    auto* column = new CXAudioRetMixerGUI();
    column->SetManager(chain.get());
    window.setWidget(column);
    window.resize(column->width() + 20, column->height() + 4);
    window.show();
    QApplication::processEvents();
    std::int64_t cycles = 0, late = 0;
    double worstLateMs = 0.0, busiestCycleFraction = 0.0;
    for (auto _ : ioState) {
        std::atomic<bool> running{true};
        std::thread audio([&] {
            std::vector<float> left(kCycle), right(kCycle), outLeft(kCycle), outRight(kCycle);
            auto deadline = Clock::now() + period;
            std::uint32_t position = 0;
            while (running.load()) {
                const auto started = Clock::now();
                const float level = 0.05f + 0.9f * static_cast<float>(0.5 + 0.5 * std::sin(position * 1e-4));
                for (std::uint32_t f = 0; f < kCycle; ++f)
                    left[f] = right[f] = level * static_cast<float>(std::sin(f * 0.05));
                float* in[2] = {left.data(), right.data()};
                float* out[2] = {outLeft.data(), outRight.data()};
                std::uint32_t produced = 0;
                chain->ProcessAudioBuffersSync(position, in, out, 2, kCycle, kCycle, &produced, 0, 44100.0f);
                position += kCycle;
                const auto ended = Clock::now();
                ++cycles;
                busiestCycleFraction = std::max(busiestCycleFraction,
                                                std::chrono::duration<double>(ended - started) / period);
                if (ended > deadline) {
                    ++late;
                    worstLateMs = std::max(worstLateMs,
                                           std::chrono::duration<double, std::milli>(ended - deadline).count());
                    deadline = ended; // a late cycle starts the next period
                }
                std::this_thread::sleep_until(deadline);
                deadline += period;
            }
        });
        const auto start = Clock::now();
        auto nextTick = start;
        for (int tick = 0; tick < 150; ++tick) {
            for (std::uint32_t n = 1; n <= kSlots; ++n)
                chain->GetEffectControl(n)->DoTimePoll(nullptr);
            QApplication::processEvents();
            nextTick += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kTickMs));
            std::this_thread::sleep_until(nextTick);
        }
        running.store(false);
        audio.join();
        ioState.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    ioState.counters["cycles"] = static_cast<double>(cycles);
    ioState.counters["late_cycles"] = static_cast<double>(late);
    ioState.counters["worst_late_ms"] = worstLateMs;
    ioState.counters["busiest_cycle_fraction"] = busiestCycleFraction;
    window.takeWidget();
    delete column;
}
BENCHMARK(BM_MixerTicksBesideRealTimeCycles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
