// The editor document's Normalize (2003) on a 10-minute stereo 16-bit WAVE
// file, one named undo step through the document, beside `sox --norm` on
// the same file in the same run. Reported: both times and peer / ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>

#include "AlertPresenter.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileFactory.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSendsMgr.h"
#include "CXViewRegistry.h"
#include "ScriptedAlertPresenter.h"

namespace {

namespace fs = std::filesystem;

const std::string& Folder()
{
    // The lambda runs on the first call only and its result is kept, so the directory is created
    // once and later calls return the same path. The process id in the name keeps two runs at the
    // same time from sharing files.
    static const std::string folder = [] {
        std::string path = (fs::temp_directory_path() / ("velmora-docbench-" + std::to_string(::getpid()))).string();
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Ten minutes of a stereo 16-bit WAVE tone at -12 dBFS, made once by sox.
const std::string& TenMinutes()
{
    // The outcome is cached either way: if sox exits with a nonzero status the empty string stays
    // for the whole run, so callers must test for it before building a command from the path.
    static const std::string path = [] {
        const std::string file = Folder() + "/ten.wav";
        const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + file + "' synth 600 sine 440 vol -12dB";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

double Seconds(std::chrono::steady_clock::time_point inStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inStart).count();
}

void BM_EditorNormalizeBesideSoxNorm(benchmark::State& ioState)
{
    const std::string& path = TenMinutes();
    if (path.empty()) {
        ioState.SkipWithError("sox could not make the file");
        return;
    }
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    CAudioFileFactory::CreateAudioFileFactoryStaticInstance();
    InstallEditingServices();
    InstallEffectChains();
    CAudioFileClipboard::CreateAudioFileClipStaticInstance();
    double ours = 0.0;
    double peer = 0.0;
    const std::string normalised = Folder() + "/sox-norm.wav";
    const std::string command = "sox -V1 --norm '" + path + "' '" + normalised + "'";
    {
        // The inner scope ends the manager's life before the clipboard and factory instances are
        // disposed of below.
        CAudioGeneratorManager manager;
        for (auto _ : ioState) {
            // Each iteration opens the file again, outside the timed span, so Normalize starts
            // from the quiet tone and not from its own earlier result.
            const FSRef file{path};
            OpenAudioFileParams open;
            open.file = &file;
            manager.DoCommand(kAGMgrCmdOpenAudioFileEditor, &open);
            if (open.document == nullptr) {
                ioState.SkipWithError("the file did not open");
                break;
            }
            auto start = std::chrono::steady_clock::now();
            open.document->ObeyCommand(EditorCmd::kNormalize, nullptr);
            const double elapsed = Seconds(start);
            ours += elapsed;
            ioState.SetIterationTime(elapsed);
            // A time counts only if the command left something to undo and raised no alert; a
            // command that returned early would otherwise look very fast.
            if (!open.document->CanUndo() || alerts.GetCount() != 0)
                ioState.SkipWithError("the normalisation made no step");
            delete open.document;
            // This span covers the whole sox process, from starting the shell to writing the
            // output file, while the span above begins with the document already open.
            start = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) != 0)
                ioState.SkipWithError("sox --norm failed");
            peer += Seconds(start);
        }
    }
    const double n = static_cast<double>(ioState.iterations());
    ioState.counters["ours_ms"] = ours / n * 1e3;
    ioState.counters["sox_ms"] = peer / n * 1e3;
    // Peer over ours, so a larger number favours the document: 3.0 s for sox against 1.5 s gives
    // 2.0.
    ioState.counters["ratio"] = ours > 0.0 ? peer / ours : 0.0;
    CAudioFileClipboard::DisposeAudioFileClipStaticInstance();
    CAudioFileFactory::DisposeAudioFileFactoryStaticInstance();
}
BENCHMARK(BM_EditorNormalizeBesideSoxNorm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    // This home lies inside the temporary folder, so the cleanup at the end removes it too. The
    // final 0 given to setenv keeps a value the caller has already set.
    const std::string home = Folder() + "/home";
    fs::create_directories(home);
    ::setenv("VELMORA_HOME", home.c_str(), 0);
    // QApplication comes after the environment is set, because it picks its platform plug-in while
    // being constructed. It also takes its own options out of argv before the benchmark library
    // parses the rest.
    QApplication application(argc, argv);
    CXViewRegistry::RegisterFrameworkClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code remove_all reports failure instead of throwing, so a failed cleanup
    // leaves the exit status at 0.
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
