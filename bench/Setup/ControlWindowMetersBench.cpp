// The audio control window's meters over 300 ticks: each tick the master mix
// receives new levels, publishes them on its tick (the gain view's meters
// and readouts follow) and the window is repainted offscreen. The tick comes
// every 33 ms; the aim is under a fifteenth of it per tick (x_tick_budget
// below 1).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CAudioGeneratorManagerBase.h"
#include "CAudioManager.h"
#include "CXAudioControlWnd.h"
#include "Ticks.h"

namespace {

constexpr int kTicks = 300;
constexpr double kBudgetSeconds = 1.0 / 30.0 / 15.0;
std::uint32_t sTicks = 0;
std::uint32_t Ticks()
{
    return sTicks;
}

// The master mix as bus 0 and nothing else.
class OneBusManager : public CAudioGeneratorManagerBase {
public:
    explicit OneBusManager(CAudioManager* inMix) : mMix(inMix) {}
    std::int32_t GetAudioBusByAudioManager(CAudioManager*) override { return 0; }
    CAudioManager* GetAudioManagerByBusID(std::int32_t) override { return mMix; }
    OSStatus DoCommand(std::int32_t, void*) override { return 0; }

private:
    CAudioManager* mMix;
};

void BM_ControlWindowMeters(benchmark::State& state)
{
    TickClock::SetSource(&Ticks);
    auto* mix = new CAudioManager;
    mix->Initialize(8192, 0, nullptr);
    std::uint32_t on = 1;
    mix->DoCommand(kAGCmdTurnOn, &on);
    OneBusManager documents(mix);
    {
        CXAudioControlWnd window;
        if (window.Initialize(&documents, nullptr) != 0) {
            state.SkipWithError("the window did not build");
        } else {
            window.show();
            std::vector<float> left(512), right(512);
            float* buffers[2] = {left.data(), right.data()};
            double perTick = 0.0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                for (int tick = 0; tick < kTicks; ++tick) {
                    const float level = 0.5f + 0.45f * static_cast<float>(std::sin(tick * 0.1));
                    std::fill(left.begin(), left.end(), level);
                    std::fill(right.begin(), right.end(), level * 0.5f);
                    mix->SetLastVMeterLevels(buffers, 2, 512);
                    ++sTicks;
                    mix->DoTimePoll(nullptr);
                    window.repaint();
                }
                perTick = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kTicks;
            }
            state.counters["tick_us"] = perTick * 1e6;
            state.counters["x_tick_budget"] = perTick / kBudgetSeconds;
        }
    }
    mix->Release(nullptr);
    TickClock::SetSource(nullptr);
}
BENCHMARK(BM_ControlWindowMeters)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
