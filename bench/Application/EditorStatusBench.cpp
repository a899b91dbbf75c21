// One menu-status pass of the editor document over every editor command
// (the menus ask this at each menu opening and the window's actions on
// every state change), beside the floor of the same pass through the base
// document's status in the same run. Reported: both times per pass, their
// ratio and the pass as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AlertPresenter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSelection.h"
#include "CAudioSendsMgr.h"
#include "ScriptedAlertPresenter.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::int32_t> EditorCommands()
{
    // The range includes both ends and gives 2501 ids; the 11 ids and 8 four-character codes below
    // bring one pass to 2520 queries.
    std::vector<std::int32_t> commands;
    for (std::int32_t id = 1100; id <= 3600; ++id)
        commands.push_back(id);
    for (std::int32_t id : {4010, 4011, 4019, 20100, 20101, 20350, 20351, 21010, 22600, 6000, 8000})
        commands.push_back(id);
    for (OSType code : {TypeCode("save"), TypeCode("svas"), TypeCode("rvrt"), TypeCode("copy"), TypeCode("cut "),
                        TypeCode("clea"), TypeCode("past"), TypeCode("sall")})
        commands.push_back(static_cast<std::int32_t>(code));
    return commands;
}

void BM_EditorStatusPassBesideBaseFloor(benchmark::State& ioState)
{
    // The process id keeps the folder of this run apart from that of another run at the same time.
    const fs::path folder = fs::temp_directory_path() / ("velmora-statusbench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "status.wav").string();
    if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth 10 sine 440").c_str()) != 0) {
        ioState.SkipWithError("sox could not make the file");
        return;
    }
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    InstallEffectChains();
    CAudioFileClipboard::CreateAudioFileClipStaticInstance();
    const std::vector<std::int32_t> commands = EditorCommands();
    double ours = 0.0;
    double floor = 0.0;
    {
        // The manager lives in this inner scope so that it is gone before the clipboard and
        // factory instances are disposed of.
        CAudioGeneratorManager manager;
        const FSRef file{path};
        OpenAudioFileParams open;
        open.file = &file;
        manager.DoCommand(kAGMgrCmdOpenAudioFileEditor, &open);
        CAudioFileEditorDoc* document = open.document;
        if (document == nullptr) {
            ioState.SkipWithError("the file did not open");
        } else {
            // Both positions lie well inside the file, which holds 10 x 44100 = 441000 frames. The
            // selection is sent once, before any timing, so every pass asks about the same
            // document state.
            CAudioSelection selection(kChannelBoth, 1000, 200000);
            document->SendSelection(&selection, 0);
            std::size_t enabled = 0;
            for (auto _ : ioState) {
                bool on = false;
                bool mark = false;
                std::string text;
                auto start = std::chrono::steady_clock::now();
                for (std::int32_t command : commands) {
                    // Cleared for each command, so that a query which leaves the flag alone is not
                    // counted as enabled because of the command before it. The mark and the text
                    // are carried along in both loops alike.
                    on = false;
                    document->AskForCommandStatus(command, on, mark, text);
                    enabled += on ? 1 : 0;
                }
                // One reading ends the first pass and starts the second, so the two spans meet
                // without a gap.
                const auto middle = std::chrono::steady_clock::now();
                for (std::int32_t command : commands) {
                    on = false;
                    // The qualified name bypasses virtual dispatch: the base version runs on the
                    // same object with the same commands, which makes the two times comparable.
                    document->CAudioGeneratorDoc::AskForCommandStatus(command, on, mark, text);
                    enabled += on ? 1 : 0;
                }
                const auto end = std::chrono::steady_clock::now();
                const double pass = std::chrono::duration<double>(middle - start).count();
                ours += pass;
                floor += std::chrono::duration<double>(end - middle).count();
                // Only the editor's own pass becomes the benchmark time; the base pass reaches the
                // report through the counters.
                ioState.SetIterationTime(pass);
            }
            // Using the total here keeps the compiler from treating the status results as unused.
            benchmark::DoNotOptimize(enabled);
            delete document;
        }
    }
    const double n = static_cast<double>(ioState.iterations());
    ioState.counters["commands"] = static_cast<double>(commands.size());
    ioState.counters["ours_us"] = ours / n * 1e6;
    ioState.counters["base_us"] = floor / n * 1e6;
    // Ours over the floor, so 1.0 would mean no cost beyond the base status and larger numbers are
    // slower.
    ioState.counters["ratio"] = floor > 0.0 ? ours / floor : 0.0;
    // Seconds per pass divided by the length of a frame, 1/60 s or about 16.7 ms: a pass of 500
    // microseconds gives 0.03.
    ioState.counters["frame_share"] = ours / n / (1.0 / 60.0);
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_EditorStatusPassBesideBaseFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
