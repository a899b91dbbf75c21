// Parsing the six interface files the application opens at start-up into
// their templates, reported with the peer measured in the same run: the
// same texts read by a bare QXmlStreamReader loop that only visits every
// token (x_token_loop, aim at most 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <QFile>
#include <QXmlStreamReader>

#include "CXInterfaceTemplate.h"

namespace {

// Loads the start-up interface texts into memory, then times parsing them against a plain token
// loop over the same bytes, so file reading stays out of both figures. A file that can't be opened
// is left out of the list, and the benchmark detects this by the count of six. The library's own
// loop gives the reported time, while the counters come from SecondsPerRun, which measures both
// sides in the same way.
std::vector<QByteArray> StartupTexts()
{
    static const char* const kFiles[] = {
        "ApplicationDLGs/Splash DLG.ui",         "ApplicationDLGs/Progress DLG1.ui",
        "Setup/AudioControl.ui",                 "Master/CXDocumentMgrWnd.ui",
        "AudioInputOutput/CAudioMasterOutRecDoc.ui", "PlayList/CXPlayListDocWnd.ui",
    };
    std::vector<QByteArray> texts;
    for (const char* name : kFiles) {
        QFile file(QStringLiteral(VELMORA_RESOURCES "/ui/") + QString::fromUtf8(name));
        if (file.open(QIODevice::ReadOnly))
            texts.push_back(file.readAll());
    }
    return texts;
}

// Returns the token count so that the work has a result the caller can keep alive. The reader also
// reports its end after a syntax error, so malformed text stops the loop instead of hanging it.
int TokenLoop(const std::vector<QByteArray>& inTexts)
{
    int tokens = 0;
    for (const QByteArray& text : inTexts) {
        QXmlStreamReader reader(text);
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    }
    return tokens;
}

bool ParseAll(const std::vector<QByteArray>& inTexts)
{
    bool all = true;
    // Parse stands on the left of the && so that it runs for every text; with the operands
    // swapped, the first failure would skip the remaining files and shorten the measured work.
    for (const QByteArray& text : inTexts)
        all = CXInterfaceTemplate::Parse(text) != nullptr && all;
    return all;
}

// Averages 200 runs per round and keeps the fastest of three rounds, which drops rounds slowed by
// other activity on the machine. The starting value of 1e9 seconds only has to exceed any real
// result.
template <typename Work>
double SecondsPerRun(const Work& inWork)
{
    constexpr int kRuns = 200;
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRuns; ++i)
            benchmark::DoNotOptimize(inWork());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns);
    }
    return best;
}

void BM_ParseStartupInterfaceFiles(benchmark::State& state)
{
    const std::vector<QByteArray> texts = StartupTexts();
    // Parsing once up front keeps a failed parse, which could end early, from being timed as a
    // fast one.
    if (texts.size() != 6 || !ParseAll(texts)) {
        state.SkipWithError("the start-up interface files are missing or not in the plain form");
        return;
    }
    const double tokenLoop = SecondsPerRun([&] { return TokenLoop(texts); });
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseAll(texts));
    const double parse = SecondsPerRun([&] { return ParseAll(texts); });
    state.counters["token_loop_us"] = tokenLoop * 1e6;
    state.counters["parse_us"] = parse * 1e6;
    // Both values are seconds per run over all six texts, so 300 us of parsing against a 400 us
    // token loop gives 0.75.
    state.counters["x_token_loop"] = parse / tokenLoop;
}
BENCHMARK(BM_ParseStartupInterfaceFiles)->Unit(benchmark::kMicrosecond);

} // namespace
