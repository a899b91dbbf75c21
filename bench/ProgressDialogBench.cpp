// The progress dialog's update as a long operation calls it after every
// block: almost every call falls within the redraw interval and must cost
// next to nothing; a due call redraws the count and bar.

#include <benchmark/benchmark.h>

#include <memory>

#include "CXProgressDLG.h"
#include "ScriptedProgressWindow.h"

namespace {

void BM_ProgressUpdateWithinInterval(benchmark::State& state)
{
    std::uint32_t now = 0;
    auto* dialog = new CXProgressDLG(std::make_unique<ScriptedProgressWindow>(), [&now] { return now; });
    dialog->ProgressInitializeByText(1 << 30, 20, "Processing", "Blocks to process:", 1, 1);
    dialog->ProgressStart(0);
    std::int32_t block = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->ProgressUpdate(++block));
    dialog->Release(nullptr);
}
BENCHMARK(BM_ProgressUpdateWithinInterval);

void BM_ProgressUpdateDue(benchmark::State& state)
{
    std::uint32_t now = 0;
    auto* dialog = new CXProgressDLG(std::make_unique<ScriptedProgressWindow>(), [&now] { return now; });
    dialog->ProgressInitializeByText(1 << 30, 20, "Processing", "Blocks to process:", 1, 1);
    dialog->ProgressStart(0);
    std::int32_t block = 0;
    for (auto _ : state) {
        now += 21;
        benchmark::DoNotOptimize(dialog->ProgressUpdate(++block));
    }
    dialog->Release(nullptr);
}
BENCHMARK(BM_ProgressUpdateDue);

} // namespace
