// The optional libraries (libjack, libasound, libburn) are loaded when the
// program first calls them. Where one cannot be loaded, the program goes on
// without what it serves, with no crash and no wait: no JACK or ALSA device
// is offered and MIDI of that kind does not open; the burn commands say
// which library is missing and ask for no drive.
#include "AppTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "../AudioEngine/JackTestServer.h"
#include "AlsaLibrary.h"
#include "AppCommands.h"
#include "CAudioHardware.h"
#include "CDBurnerDevice.h"
#include "CMidiBackend.h"
#include "CNullAudioBackend.h"
#include "CPortAudioBackend.h"
#include "CVelmoraApp.h"
#include "CXAudioControlWnd.h"
#include "CXCommandActions.h"
#include "CXMenuBarResource.h"
#include "JackLibrary.h"
#include "LibburnLibrary.h"

using namespace apptest;

namespace {

// The items of Settings > Audio Driver, as the menu shows them when it opens.
std::vector<std::string> DriverMenuTexts(CVelmoraApp& inApp)
{
    std::vector<std::string> items;
    QMenu* menu = MenuHoldingList(*inApp.GetAudioControlWnd(), "AudioDrivers");
    if (menu == nullptr)
        return items;
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        const std::int32_t command = CXCommandActions::CommandOf(action);
        if (command >= AppCmd::kFirstDriver && command <= AppCmd::kLastDriver)
            items.push_back(action->text().toStdString());
    }
    return items;
}

bool HasItem(const std::vector<std::string>& inItems, const std::string& inItem)
{
    return std::find(inItems.begin(), inItems.end(), inItem) != inItems.end();
}

class MissingLibrariesTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        mFile = (fs::path(Home()) / "one.wav").string();
        WriteWave(mFile);
    }
    void TearDown() override
    {
        JackLibrary::LoadForTesting(nullptr);
        AlsaLibrary::LoadForTesting(nullptr);
        LibburnLibrary::LoadForTesting(nullptr);
        CDBurnerDeviceList::InstallScanner(nullptr);
        CAudioHardware::RemoveAllBackends();
        mJackd.reset();
        AppDialogsFixture::TearDown();
    }

    // A JACK server of the test's own, so that there is a JACK device to
    // offer while libjack is there; false when there can be none.
    bool StartJackServer()
    {
        if (::access("/usr/bin/jackd", X_OK) != 0)
            return false;
        mJackChoice.emplace(JackTestServer::kName);
        mJackd.emplace();
        return mJackd->Start(JackTestServer::kName);
    }

    // The program's devices as it finds them at start: the Null device
    // first, so that it starts on it whatever the machine's sound cards,
    // and PortAudio's.
    static void InstallDevices() { ASSERT_TRUE(InstallNullAndPortAudioDevices()); }

    void Trigger(CVelmoraApp& ioApp, std::int32_t inCommand)
    {
        QAction* action = ioApp.GetCommandActions()->Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        CXCommandActions::UpdateStatus(action);
        ASSERT_TRUE(action->isEnabled()) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    }

    std::string mFile;
    std::optional<JackTestServer> mJackd;
    std::optional<StJackServerChoice> mJackChoice;
};

TEST_F(MissingLibrariesTest, TheProgramGoesOnWithoutTheFeatureOfAMissingLibrary)
{
    const bool jackServer = StartJackServer();
    if (jackServer) {
        // While libjack is there, the server's driver is offered.
        InstallDevices();
        CVelmoraApp app;
        ASSERT_TRUE(app.StartUp());
        EXPECT_TRUE(HasItem(DriverMenuTexts(app), "PortAudio/JACK"));
        QuitWithoutSaving(app, mDialogs);
    }
    // The devices and MIDI of one kind: no driver of that kind is offered,
    // and MIDI of that kind does not open (it says so).
    const auto noDevices = [](const char* inDriver, CMidiBackend::Kind inMidi) {
        return [inDriver, inMidi](CVelmoraApp& ioApp) {
            EXPECT_FALSE(HasItem(DriverMenuTexts(ioApp), inDriver));
            EXPECT_TRUE(HasItem(DriverMenuTexts(ioApp), "Null"));
            OSStatus status = 0;
            EXPECT_EQ(CMidiBackend::OpenBackend(inMidi, "Velmora missing", status), nullptr);
            EXPECT_NE(status, 0) << "the MIDI backend says it could not open";
        };
    };
    struct Case {
        const char* name;
        void (*load)(const char*);
        const char* missingName;
        std::function<void(CVelmoraApp&)> check;
    };
    const std::vector<Case> cases = {
        {"libjack", &JackLibrary::LoadForTesting, "libjack-not-installed.so.0",
         noDevices("PortAudio/JACK", CMidiBackend::Kind::kJack)},
        {"libasound", &AlsaLibrary::LoadForTesting, "libasound-not-installed.so.2",
         noDevices("PortAudio/ALSA", CMidiBackend::Kind::kAlsa)},
        {"libburn", &LibburnLibrary::LoadForTesting, "libburn-not-installed.so.4",
         [this](CVelmoraApp& ioApp) {
             // The program's own drive scanner (libburn's) is the one installed.
             mDialogs.QueueChooseFiles({mFile});
             Trigger(ioApp, CVelmoraApp::kCmdAddFilesToPlayListToo);
             const std::size_t asked = mDialogs.GetAsked().size();
             for (const std::int32_t command : {AppCmd::kBurnPlayList, AppCmd::kBurnAudioFile}) {
                 SCOPED_TRACE(command);
                 mAlerts.ClearRecords();
                 Trigger(ioApp, command);
                 ASSERT_EQ(mAlerts.GetCount(), 1u);
                 EXPECT_NE(mAlerts.GetLast().request.message.find("libburn"), std::string::npos)
                     << mAlerts.GetLast().request.message;
             }
             EXPECT_EQ(mDialogs.GetAsked().size(), asked) << "no file asked to burn";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load(c.missingName);
        InstallDevices();
        CVelmoraApp app;
        ASSERT_TRUE(app.StartUp());
        QCoreApplication::processEvents();
        c.check(app);
        QuitWithoutSaving(app, mDialogs);
        c.load(nullptr);
    }
}

} // namespace
