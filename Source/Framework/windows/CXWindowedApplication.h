#pragma once
// The application base with windows: it runs Qt's event loop (Run), carries
// the application timer on a precise 33 ms QTimer that posts the tick
// command 12000, answers the application's part of command routing and menu
// status (About, Preferences, Quit; Save and Revert off without a
// document), quits on SIGINT and SIGTERM as the Quit command does (in
// every state: an open dialog is answered as cancelled, a quit that comes
// before the event loop runs ends the program as soon as it does), and
// installs the Qt alert and progress windows, the window system's modifier
// keys and the application font (DejaVu Sans). The concrete application
// derives from it.

#include <cstdint>
#include <memory>
#include <string>

#include "CHeadlessApplication.h"

class QtTimerHost;
class QObject;
class QSocketNotifier;

class CXWindowedApplication : public CHeadlessApplication {
public:
    enum State : std::int32_t { kStarting = 0, kRunning = 1, kQuitting = 2 };

    CXWindowedApplication();
    ~CXWindowedApplication() override;

    // Sets up the timer and the Qt services; state 1 on success.
    OSStatus InitApplication();
    // The Qt alert windows, unless a presenter is installed already (tests):
    // for the questions and failures of the steps before InitApplication.
    static void InstallAlertPresenter();
    // QApplication::exec; answers its result.
    virtual int Run();
    State GetState() const { return mState; }

    // Commands that reached the application: its own ObeyCommand first,
    // then About and Preferences. True when taken.
    virtual bool HandleCommand(std::int32_t inCommand);
    // The application's menu status: its own AskForCommandStatus first,
    // then Preferences (on) and Quit (off while any document is locked).
    virtual bool UpdateCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText);
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;

    virtual OSStatus DoShowAboutBox();
    virtual OSStatus DoPreferences() { return 0; }
    // DoAttemptQuit; on 0 the state becomes kQuitting and the event loop
    // ends (Run answers at once when it was not running yet).
    virtual OSStatus DoQuit(OSType inSaveOption);
    // A quit signal came and its quit has not run yet.
    bool IsQuitRequested() const { return mQuitRequested; }
    // What SIGINT and SIGTERM do: the open dialogs are answered as cancelled
    // and the quit runs once the event loop is back (or starts).
    void RequestQuit();
    virtual OSStatus DoAttemptQuit(OSType inSaveOption);
    virtual OSStatus OpenDocument(const std::string& inPath);

    OSStatus InitAppVersion(std::uint32_t inMajor, std::uint32_t inMinor, std::uint32_t inPatch,
                            std::uint32_t inBuild, std::uint32_t inStage);
    // " 3.0 build 12", " 3.0.2 build 12".
    std::string GetAppVersionText() const;

    static CXWindowedApplication* GetWindowedApplication();

private:
    void InstallSignalHandlers();
    void PostRequestedQuit();
    void RunRequestedQuit();

    State mState = kStarting;
    std::uint32_t mVersion[5] = {1, 0, 0, 0, 0x20};
    std::unique_ptr<QtTimerHost> mTimerHost;
    QSocketNotifier* mSignalNotifier = nullptr;
    // The context of the posted quit: it goes with the application.
    std::unique_ptr<QObject> mQuitContext;
    bool mQuitRequested = false;
    bool mInMainLoop = false;
};
