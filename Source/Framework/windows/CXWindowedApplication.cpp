#include "CXWindowedApplication.h"

#include <clocale>
#include <csignal>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include "AlertPresenter.h"
#include "CAppTextTraits.h"
#include "CDocument.h"
#include "CTimePoller.h"
#include "CVLMATextTraits.h"
#include "CXMenuButtonStyle.h"
#include "CXViewRegistry.h"
#include "KeyModifiers.h"
#include "ModalRunner.h"
#include "QtAlertPresenter.h"
#include "QtModalInputFilter.h"
#include "QtTimerHost.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {

constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

int sSignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(sSignalPipe[1], &byte, 1);
}

std::uint32_t QtModifiers()
{
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    std::uint32_t bits = 0;
    if (held & Qt::ControlModifier)
        bits |= kModifierCtrl;
    if (held & Qt::ShiftModifier)
        bits |= kModifierShift;
    if (held & Qt::AltModifier)
        bits |= kModifierAlt;
    if (held & Qt::MetaModifier)
        bits |= kModifierMeta;
    return bits;
}

QtAlertPresenter sAlertPresenter;

// Qt loads every image-format plug-in the first time it reads a picture
// whose format is not named (the icon of a menu bar's overflow button is
// one): a few milliseconds of opening libraries on the main thread, in the
// middle of building the first window. They are loaded once a process on a
// thread of their own instead, long before that window is built; a reader
// that comes first waits for the loader as it would have loaded them itself.
// (Not on the shared pool: the painter's fills wait for that one.)
void LoadImageFormatPlugInsAside()
{
    static std::once_flag sStarted;
    std::call_once(sStarted, [] {
        // Deleted, after waiting for its work, with the application object.
        auto* pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(1);
        pool->start([] { QImageReader::supportedImageFormats(); });
    });
}

// Qt's raster painter cuts every fill of more than about a hundred rows
// into pieces for the shared thread pool and waits for them, up to one
// thread a core: for the fills of a window's controls (a scroll bar's
// gradients, a progress bar) waking the threads costs far more than the
// fill, most of all the first time, when they are made. One worker keeps
// the waits short; every piece is still painted the same. Since every paint
// waits for that worker, the program's own work (long reads, scans) never
// goes to the shared pool: it takes a pool or a thread of its own.
// The worker is made here, with nothing to wait for: the first fill (the
// splash's) finds it ready instead of waiting for a new thread to start.
void LimitPaintThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->start([] {});
}

} // namespace

CXWindowedApplication::CXWindowedApplication() : mQuitContext(std::make_unique<QObject>()) {}

CXWindowedApplication::~CXWindowedApplication()
{
    if (mSignalNotifier != nullptr) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        delete mSignalNotifier;
    }
    if (AlertPresenter::GetCurrent() == &sAlertPresenter)
        AlertPresenter::SetCurrent(nullptr);
    Uninitialize();
    if (CTimerHost::GetMainTimerHost() == mTimerHost.get())
        CTimerHost::SetMainTimerHost(nullptr);
    CAppTextTraits::DisposeCAppTextTraitsStaticInstance();
}

CXWindowedApplication* CXWindowedApplication::GetWindowedApplication()
{
    return dynamic_cast<CXWindowedApplication*>(GetApplication());
}

void CXWindowedApplication::InstallAlertPresenter()
{
    if (AlertPresenter::GetCurrent() == nullptr) // a presenter installed first (tests) stays
        AlertPresenter::SetCurrent(&sAlertPresenter);
}

OSStatus CXWindowedApplication::InitApplication()
{
    // Qt's application sets the C library to the user's locale. Its numbers
    // go back to the C locale's: plug-ins and the libraries the program loads
    // write and read numbers with printf and strtod and expect a point (a
    // plug-in's state written as "0,5" under one locale reads as 0 under
    // another). Texts and character classes keep the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    if (QCoreApplication::instance() != nullptr) {
        LimitPaintThreads();
        LoadImageFormatPlugInsAside();
    }
    CXMenuButtonStyle::InstallOnApplication();
    QApplication::setFont(ThemeFonts::ApplicationFont());
    KeyModifiers::SetSource(&QtModifiers);
    CAppTextTraits::AssignCAppTextTraitsStaticInstance(new CVLMATextTraits);
    CXViewRegistry::RegisterFrameworkClasses();
    InstallAlertPresenter();
    mTimerHost = std::make_unique<QtTimerHost>();
    CTimerHost::SetMainTimerHost(mTimerHost.get());
    // Before any question the start-up may ask.
    InstallSignalHandlers();
    const OSStatus status = CHeadlessApplication::InitApplication();
    if (status != kStatusNoErr)
        return status;
    mState = kRunning;
    return kStatusNoErr;
}

void CXWindowedApplication::InstallSignalHandlers()
{
    if (mSignalNotifier != nullptr ||
        (sSignalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sSignalPipe) != 0))
        return;
    mSignalNotifier = new QSocketNotifier(sSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(mSignalNotifier, &QSocketNotifier::activated, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(sSignalPipe[0], &byte, 1);
        RequestQuit();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A program that held the signals back until now takes them from here.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    sigaddset(&quitSignals, SIGINT);
    sigaddset(&quitSignals, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &quitSignals, nullptr);
}

void CXWindowedApplication::RequestQuit()
{
    if (mState == kQuitting)
        return;
    mQuitRequested = true;
    ModalRunner::SetCancelAll(true);
    if (mInMainLoop)
        PostRequestedQuit();
}

void CXWindowedApplication::PostRequestedQuit()
{
    QTimer::singleShot(0, mQuitContext.get(), [this] { RunRequestedQuit(); });
}

void CXWindowedApplication::RunRequestedQuit()
{
    if (!mQuitRequested || mState == kQuitting)
        return;
    if (QApplication::activeModalWidget() != nullptr) {
        // A dialog opened since: it goes first.
        ModalRunner::SetCancelAll(true);
        PostRequestedQuit();
        return;
    }
    if (QtModalInputFilter::IsAnyInstalled()) {
        // An operation works on a document (its events run this): the quit
        // waits for its end instead of closing the document under it.
        PostRequestedQuit();
        return;
    }
    // The quit asks its own questions (Cancel keeps the program running).
    mQuitRequested = false;
    ModalRunner::SetCancelAll(false);
    DoQuit(C("ask "));
}

int CXWindowedApplication::Run()
{
    if (mState == kQuitting)
        return 0;
    if (mState != kRunning)
        return 1;
    mInMainLoop = true;
    if (mQuitRequested)
        PostRequestedQuit();
    const int result = QApplication::exec();
    mInMainLoop = false;
    return result;
}

bool CXWindowedApplication::HandleCommand(std::int32_t inCommand)
{
    if (ObeyCommand(inCommand, nullptr))
        return true;
    if (inCommand == C("abou")) {
        DoShowAboutBox();
        return true;
    }
    if (inCommand == C("pref")) {
        DoPreferences();
        return true;
    }
    if (inCommand == C("quit")) {
        DoQuit(C("ask "));
        return true;
    }
    return false;
}

bool CXWindowedApplication::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                                std::string& outText)
{
    struct Row {
        std::int32_t command;
        const char* text;
    };
    static const Row kRows[] = {
        {C("save"), "Save"}, {C("svas"), "Save As..."}, {1110, "Save a Copy As..."}, {C("rvrt"), "Revert to Saved"}};
    for (const Row& row : kRows) {
        if (row.command == inCommand) {
            outText = CDocument::MenuText(row.text);
            outEnabled = false;
            return true;
        }
    }
    return CHeadlessApplication::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
}

bool CXWindowedApplication::UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                                std::string& outText)
{
    if (AskForCommandStatus(inCommand, outEnabled, outMark, outText))
        return true;
    if (inCommand == C("pref") || inCommand == C("abou")) {
        outEnabled = true;
        return true;
    }
    if (inCommand == C("quit")) {
        outEnabled = !AreCmdsLocked() && !CDocument::DoExistDocumentWithCmdsLocked();
        return true;
    }
    return false;
}

OSStatus CXWindowedApplication::DoShowAboutBox()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("About Velmora"),
                    QString::fromStdString("Velmora" + GetAppVersionText()));
    return ModalRunner::Get().RunAppModal(box) >= 0 ? kStatusNoErr : kStatusUserCanceled;
}

OSStatus CXWindowedApplication::DoAttemptQuit(OSType)
{
    return kStatusNoErr;
}

OSStatus CXWindowedApplication::DoQuit(OSType inSaveOption)
{
    const OSStatus status = DoAttemptQuit(inSaveOption);
    if (status != kStatusNoErr)
        return status;
    mState = kQuitting;
    // Every document has answered: the windows are not asked again (Qt's
    // quit would close each and give up at one that refuses), and every
    // event loop ends, a dialog's too.
    if (mInMainLoop)
        QCoreApplication::exit(0);
    return kStatusNoErr;
}

OSStatus CXWindowedApplication::OpenDocument(const std::string&)
{
    return kStatusUnsupported;
}

OSStatus CXWindowedApplication::InitAppVersion(std::uint32_t inMajor, std::uint32_t inMinor, std::uint32_t inPatch,
                                               std::uint32_t inBuild, std::uint32_t inStage)
{
    mVersion[0] = inMajor;
    mVersion[1] = inMinor;
    mVersion[2] = inPatch;
    mVersion[3] = inBuild;
    mVersion[4] = inStage;
    return kStatusNoErr;
}

std::string CXWindowedApplication::GetAppVersionText() const
{
    std::string text = " " + std::to_string(mVersion[0]) + "." + std::to_string(mVersion[1]);
    if (mVersion[2] != 0)
        text += "." + std::to_string(mVersion[2]);
    return text + " build " + std::to_string(mVersion[3]);
}
