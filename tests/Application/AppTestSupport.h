#pragma once
// Test support of the application: a fresh home for each start (the
// preferences, support and temporary folders emptied), scripted alerts, the
// Null audio device and the loopback MIDI network, and an application whose
// document-manager commands are recorded.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMenuBar>
#include <QMenu>
#include <QMainWindow>
#include <QAction>
#include <QTest>
#include <QWidget>

#include "AlertPresenter.h"
#include "CAudioGeneratorDoc.h"
#include "CPortAudioBackend.h"
#include "CNullAudioBackend.h"
#include "CAudioHardware.h"
#include "CXCommandActions.h"
#include "CXMenuBarResource.h"
#include "CXWindow.h"
#include "CLevelDisplayerSetter.h"
#include "CLV2World.h"
#include "CResourceUtilities.h"
#include "FileDialogs.h"
#include "CTimeDisplayerSetter.h"
#include "CVelmoraApp.h"
#include "LString.h"
#include "QtFileDialogs.h"
#include "ScriptedAlertPresenter.h"
#include "ScriptedFileDialogs.h"
#include "StEnvironmentVariable.h"
#include "WaveHeader.h"

namespace apptest {

namespace fs = std::filesystem;

inline std::string Home() { return std::getenv("VELMORA_HOME"); }
inline fs::path PrefsFile() { return fs::path(Home()) / "config" / "Velmora" / "Velmora 3.0 Preferences"; }
inline fs::path SupportFolder() { return fs::path(Home()) / "data" / "Velmora" / "Support Files"; }
inline fs::path RecentFile() { return SupportFolder() / "Velmora RecentFiles"; }
inline fs::path TempFolder() { return fs::path(Home()) / "data" / "Velmora" / "Temporary Files"; }

inline std::string ReadAll(const fs::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& inPath, const std::string& inBytes)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary | std::ios::trunc) << inBytes;
}

inline std::string ListEntry(std::int16_t inList, std::int16_t inIndex)
{
    Str255 text = {};
    CResourceUtilities::GetStringByID(inList, inIndex, text);
    return LStr255(text).ToUTF8();
}

inline std::uint32_t BE32(const std::string& inBytes, std::size_t inOffset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(inBytes.at(inOffset + i));
    return value;
}

// A short 16-bit stereo WAVE file.
inline void WriteWave(const fs::path& inPath)
{
    const std::uint32_t frames = 4410, dataBytes = frames * 4;
    std::string bytes = WaveHeader16(2, 44100, dataBytes);
    for (std::uint32_t i = 0; i < frames * 2; ++i) {
        const auto value = static_cast<std::uint32_t>((i * 37) & 0x3FFF);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    WriteAll(inPath, bytes);
}

// The program's folders as a first start finds them.
inline void FreshHome()
{
    for (const char* folder : {"config", "data", "music"}) {
        std::error_code ignored;
        fs::remove_all(fs::path(Home()) / folder, ignored);
    }
}

// Quits the program as a user does, every question about changes answered
// "Don't Save" (the quit closes the documents the PlayList opened for its
// files), then tears it down.
inline void QuitWithoutSaving(CVelmoraApp& ioApp, ScriptedFileDialogs& ioDialogs)
{
    for (int i = 0; i < 16; ++i)
        ioDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    if (ioApp.GetState() != CXWindowedApplication::kQuitting)
        ioApp.DoQuit(TypeCode("ask "));
    ioApp.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The test's own JACK server as the default one while it lives.
struct StJackServerChoice {
    explicit StJackServerChoice(const char* inName)
        : server("JACK_DEFAULT_SERVER", inName), reservation("JACK_NO_AUDIO_RESERVATION", "1")
    {
    }
    StEnvironmentVariable server;
    StEnvironmentVariable reservation;
};

// The program's devices as it finds them at start: the Null device first, so
// that it starts on it whatever the machine's sound cards are, then
// PortAudio's. False when PortAudio does not start.
inline bool InstallNullAndPortAudioDevices()
{
    CAudioHardware::RemoveAllBackends();
    auto null = std::make_shared<CNullAudioBackend>();
    null->AddDevice(NullAudioDeviceConfig{});
    CAudioHardware::AddBackend(null);
    auto portAudio = std::make_shared<CPortAudioBackend>();
    if (portAudio->Initialize() != 0)
        return false;
    CAudioHardware::AddBackend(portAudio);
    return true;
}

// The item of the command in the bar's menus (their submenus too), as the
// menu shows it when it opens.
inline QAction* ItemIn(QMenuBar& inBar, std::int32_t inCommand)
{
    std::vector<QMenu*> menus;
    for (QAction* top : inBar.actions())
        if (top->menu() != nullptr)
            menus.push_back(top->menu());
    for (std::size_t i = 0; i < menus.size(); ++i) {
        emit menus[i]->aboutToShow();
        for (QAction* action : menus[i]->actions()) {
            if (action->menu() != nullptr)
                menus.push_back(action->menu());
            else if (CXCommandActions::CommandOf(action) == inCommand)
                return action;
        }
    }
    return nullptr;
}

// The menu that holds the named list of items the program makes.
inline QMenu* MenuHoldingList(QMainWindow& inWindow, const char* inList)
{
    std::vector<QMenu*> pending;
    for (QAction* action : inWindow.menuBar()->actions())
        if (action->menu() != nullptr)
            pending.push_back(action->menu());
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        for (QAction* action : menu->actions()) {
            if (action->property(CXMenuBarResource::kListMarkerProperty).toString() == QLatin1String(inList))
                return menu;
            if (action->menu() != nullptr)
                pending.push_back(action->menu());
        }
    }
    return nullptr;
}

// The first editor window open (the window in front after a start with a
// file), or null.
inline QWidget* FirstEditorWindow()
{
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* window = dynamic_cast<QWidget*>(document->GetDocWindow()); window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

// The user's first input to a window: Shift pressed alone, which no command
// takes.
inline void PressShiftIn(QWidget& ioWindow) { QTest::keyClick(&ioWindow, Qt::Key_Shift); }

class RecordingApp : public CVelmoraApp {
public:
    struct Sent {
        std::int32_t code;
        std::int32_t extra;
    };
    bool mFailBurner = false;
    bool mFailMIDI = false;
    bool mFailDocManager = false;
    bool mRecordOnly = false;
    std::int16_t mRunningSystem = 5;
    std::vector<Sent> mSent;
    QWidget* mWindows[3] = {nullptr, nullptr, nullptr};

    using CVelmoraApp::ObeyCommand;
    // The window the application itself keeps for a permanent document.
    QWidget* OwnPermanentDocWindow(PermanentDoc inDoc) const { return CVelmoraApp::GetPermanentDocWindow(inDoc); }

protected:
    std::int16_t GetRunningSystem() const override { return mRunningSystem; }
    OSStatus CreateAudioCDROMBurner() override { return mFailBurner ? -8020 : CVelmoraApp::CreateAudioCDROMBurner(); }
    OSStatus StartMIDI() override { return mFailMIDI ? -10230 : CVelmoraApp::StartMIDI(); }
    OSStatus CreateDocumentManager() override
    {
        return mFailDocManager ? kStatusMemFull : CVelmoraApp::CreateDocumentManager();
    }
    OSStatus SendToDocumentManager(std::int32_t inCode, const DMRequest& inRequest) override
    {
        mSent.push_back({inCode, inRequest.extra});
        return mRecordOnly ? 0 : CVelmoraApp::SendToDocumentManager(inCode, inRequest);
    }
    QWidget* GetPermanentDocWindow(PermanentDoc inDoc) const override { return mWindows[inDoc]; }
};

// Scripted alerts for one test; Null audio and loopback MIDI.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kSetVariables) {
            const char* value = std::getenv(name);
            mPreviousVariables.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("VELMORA_AUDIO_BACKEND", "null", 1);
        ::setenv("VELMORA_MIDI", "loopback", 1);
        FreshHome();
        // No plug-in of this machine: the scans find the folders empty.
        const fs::path none = fs::path(Home()) / "no plug-ins";
        fs::create_directories(none);
        ::setenv("VST_PATH", none.c_str(), 1);
        ::setenv("LV2_PATH", none.c_str(), 1);
        // The LV2 catalogue is read once a process: one a test before read
        // from its own folders is dropped, and the next use reads this one.
        CLV2World::Unload();
        mPrevious = AlertPresenter::SetCurrent(&mAlerts);
        mTimeMode = CTimeDisplayerSetter::GetDefaultTimeDisplayMode();
        mLevelMode = CLevelDisplayerSetter::GetDefaultLevelDisplayMode();
    }
    // The tests after this one find the environment it found (the display
    // modes a Settings item chose are the process's defaults too).
    void TearDown() override
    {
        CTimeDisplayerSetter::SetDefaultTimeDisplayMode(mTimeMode);
        CLevelDisplayerSetter::SetDefaultLevelDisplayMode(mLevelMode);
        AlertPresenter::SetCurrent(mPrevious);
        for (const auto& [name, value] : mPreviousVariables) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    bool SawAlert(const std::string& inMessage) const
    {
        for (const auto& record : mAlerts.GetRecords())
            if (record.request.message == inMessage)
                return true;
        return false;
    }

    ScriptedAlertPresenter mAlerts;
    AlertPresenter* mPrevious = nullptr;
    std::int16_t mTimeMode = 0;
    std::int16_t mLevelMode = 0;

private:
    static constexpr const char* kSetVariables[] = {"VELMORA_AUDIO_BACKEND", "VELMORA_MIDI", "VST_PATH", "LV2_PATH"};
    std::vector<std::pair<std::string, std::optional<std::string>>> mPreviousVariables;
};

// The same with scripted file dialogs.
class AppDialogsFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
    }
    void TearDown() override
    {
        FileDialogs::Install(mPreviousDialogs);
        AppFixture::TearDown();
    }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
};

// Dialogs installed for the life of the object; the dialogs before given
// back at the end, also when there were none.
class StInstalledFileDialogs {
public:
    explicit StInstalledFileDialogs(FileDialogs& inDialogs) : mPrevious(FileDialogs::Install(&inDialogs)) {}
    ~StInstalledFileDialogs() { FileDialogs::Install(mPrevious); }
    StInstalledFileDialogs(const StInstalledFileDialogs&) = delete;
    StInstalledFileDialogs& operator=(const StInstalledFileDialogs&) = delete;

private:
    FileDialogs* mPrevious;
};

// The program's own file dialogs, as its main installs them, for the life of
// the object; the dialogs before given back at the end.
class StProgramFileDialogs {
public:
    StProgramFileDialogs() : mPrevious(FileDialogs::Install(&mDialogs)) {}
    ~StProgramFileDialogs() { FileDialogs::Install(mPrevious); }
    StProgramFileDialogs(const StProgramFileDialogs&) = delete;
    StProgramFileDialogs& operator=(const StProgramFileDialogs&) = delete;

private:
    QtFileDialogs mDialogs;
    FileDialogs* mPrevious;
};

} // namespace apptest
