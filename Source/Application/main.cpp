// velmora: starts the program. A later start hands the files it names to
// the program that runs already and ends.
#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <unistd.h>

#include "CVelmoraApp.h"
#include "CAppError.h"
#include "CXAudioSampleWaveformGUI.h"
#include "CFontConfigWarmUp.h"
#include "CMemoryWarmUp.h"
#include "COverviewPrefetch.h"
#include "CTempFileNames.h"
#include "FileKind.h"
#include "ModalRunner.h"
#include "ProgramDialogs.h"
#include "SingleInstance.h"
#include "StartupTrace.h"

namespace {

// VELMORA_FIRST_WAVEFORM_FD names a descriptor that gets one byte when the
// first waveform has been painted (how long an open takes, seen from
// outside).
int sFirstWaveformDescriptor = -1;

void TellFirstWaveform()
{
    StartupTrace::Mark("first waveform painted");
    const char byte = 'w';
    [[maybe_unused]] const ssize_t written = ::write(sFirstWaveformDescriptor, &byte, 1);
}

void WatchFirstWaveform()
{
    const char* named = std::getenv("VELMORA_FIRST_WAVEFORM_FD");
    if (named == nullptr || *named == 0)
        return;
    char* end = nullptr;
    const long descriptor = std::strtol(named, &end, 10);
    if (*end != 0 || descriptor < 0 || descriptor > 1 << 20)
        return;
    sFirstWaveformDescriptor = static_cast<int>(descriptor);
    CXAudioSampleWaveformGUI::SetFirstWaveformObserver(&TellFirstWaveform);
}

// About the heap start-up grows into before the first painted waveform.
constexpr std::size_t kStartUpHeapBytes = 8 << 20;
// Start-up is over by then, files named at start opened.
constexpr int kWarmUpReleaseMilliseconds = 3000;

// Waits for the font reading as it goes.
struct FontReadingEnds {
    FontReadingEnds() = default;
    FontReadingEnds(const FontReadingEnds&) = delete;
    FontReadingEnds& operator=(const FontReadingEnds&) = delete;
    ~FontReadingEnds() { CFontConfigWarmUp::End(); }
};

} // namespace

int main(int argc, char** argv)
{
    // fontconfig's reading is the longest of the start's first steps: it
    // begins before all else. Its core then goes to reading the files
    // named.
    CFontConfigWarmUp::Start(&COverviewPrefetch::CoreFreed);
    CMemoryWarmUp::Start(kStartUpHeapBytes);
    // Whichever way main ends (Qt's application not made among them), the
    // font reading ends first.
    const FontReadingEnds fontReadingEnds;
    try {
        StartupTrace::Init();
        StartupTrace::Mark("main");
        // The audio files named are read on other cores while the program
        // starts Qt and its windows (only read: a program that runs already
        // and takes the files meanwhile loses nothing). They are taken from
        // the command line as it comes: none of Qt's own options names an
        // audio file.
        std::vector<std::string> audioPaths;
        for (int index = 1; index < argc; ++index)
            if (argv[index][0] != '-' && HasAudioFileHeader(argv[index]))
                audioPaths.push_back(argv[index]);
        COverviewPrefetch::Start(std::move(audioPaths));
        // Whichever way main ends, that reading ends first.
        const struct StopOverviewReading {
            ~StopOverviewReading() { COverviewPrefetch::Stop(); }
        } stopOverviewReading;
        QApplication qtApp(argc, argv);
        // Qt's font database frees fontconfig's configuration as the
        // application goes: the font reading must be over by then, or the
        // two build and free one configuration at once (a later start that
        // hands its files over ends that soon).
        const FontReadingEnds fontReadingEndsBeforeQt;
        StartupTrace::Mark("Qt application made");
        // Qt has taken its own options out of argv. The paths are kept as
        // their bytes: a name that is not UTF-8 would not survive a QString.
        std::vector<std::string> paths;
        for (int index = 1; index < argc; ++index)
            if (argv[index][0] != '-')
                paths.emplace_back(argv[index]);
        // Whichever way main ends, the reading ends first, before Qt's
        // application goes.
        const struct StopReading {
            ~StopReading() { COverviewPrefetch::Stop(); }
        } stopReading;
        if (SingleInstance::SendToRunning(paths))
            return 0;
        CFontConfigWarmUp::QtApplicationMade();
        // Without a display nobody could answer a question: each is
        // answered at once as cancelled.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            ModalRunner::Set(&ModalRunner::Cancelling());
        // Quit requests wait until the application takes them (from the
        // start of its start-up on).
        sigset_t quitSignals;
        sigemptyset(&quitSignals);
        sigaddset(&quitSignals, SIGINT);
        sigaddset(&quitSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
        WatchFirstWaveform();
        // A run that quits as it should leaves nothing for the next start to
        // sweep: its record and lock file go once the application is gone.
        struct EndRunAfterQuit {
            bool quit = false;
            ~EndRunAfterQuit()
            {
                if (quit)
                    CTempFileNames::EndRun();
            }
        } endRun;
        const ProgramDialogs dialogs;
        CVelmoraApp app;
        // Another start that got here first takes the files.
        if (!app.ListenForOtherStarts() && SingleInstance::SendToRunning(paths))
            return 0;
        StartupTrace::Mark("single instance listening");
        app.SetFilesNamedAtStart(!paths.empty());
        if (!app.StartUp())
            return 1;
        StartupTrace::Mark("application started");
        app.OpenStartDocuments(paths);
        COverviewPrefetch::Stop();
        StartupTrace::Mark("files opened");
        QTimer::singleShot(kWarmUpReleaseMilliseconds, [] { CMemoryWarmUp::Release(); });
        const int result = app.Run();
        endRun.quit = true;
        return result;
    } catch (const std::exception&) {
        DoErrorDebug("Exception caught in main", -1);
    } catch (...) {
        DoErrorDebug("Exception caught in main", -1);
    }
    return 1;
}
