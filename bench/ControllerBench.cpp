// The broadcasts that run on the audio and MIDI threads and on every tick:
// the interrupt-time broadcast (enter/leave count, lock test, index walk), the
// ordinary broadcast with its removal-safe iterator, and the lock test alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "CController.h"
#include "CReceiver.h"

namespace {

class CountingReceiver : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void*) override
    {
        mSum += inMessage;
        return 0;
    }
    std::int64_t mSum = 0;
};

void BM_IRQBroadcast(benchmark::State& state)
{
    CController controller;
    std::vector<CountingReceiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (CountingReceiver& receiver : receivers)
        controller.AddIRQReceiver(&receiver);
    for (auto _ : state)
        controller.BroadcastIRQMessageToReceivers(1, nullptr);
    benchmark::DoNotOptimize(receivers.front().mSum);
    for (CountingReceiver& receiver : receivers)
        controller.RemoveIRQReceiver(&receiver);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IRQBroadcast)->Arg(1)->Arg(8)->Arg(64);

void BM_OrdinaryBroadcast(benchmark::State& state)
{
    CController controller;
    std::vector<CountingReceiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (CountingReceiver& receiver : receivers)
        controller.AddReceiver(&receiver);
    for (auto _ : state)
        controller.BroadcastMessage(1, nullptr);
    benchmark::DoNotOptimize(receivers.front().mSum);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrdinaryBroadcast)->Arg(1)->Arg(8)->Arg(64);

void BM_IsLocked(benchmark::State& state)
{
    CController controller;
    for (auto _ : state)
        benchmark::DoNotOptimize(controller.IsLocked());
}
BENCHMARK(BM_IsLocked);

} // namespace
