// Settings > Audio Driver in the running program, over a JACK server that the
// test starts (dummy backend): the list names the drivers of the devices
// present, PortAudio's JACK driver and the Null driver among them; choosing
// one through its menu item reopens the audio driver on that driver's
// devices, checks that item alone, and keeps the choice for the next start.
#include "AppTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "../AudioEngine/JackTestServer.h"
#include "AppCommands.h"
#include "CAudioDriverRouter.h"
#include "CAudioHardware.h"
#include "CCoreAudioDriver.h"
#include "CNullAudioBackend.h"
#include "CPortAudioBackend.h"
#include "CVelmoraApp.h"
#include "CXAudioControlWnd.h"
#include "CXCommandActions.h"
#include "CXMenuBarResource.h"

using namespace apptest;

namespace {

constexpr const char* kJackDriver = "PortAudio/JACK";
constexpr const char* kNullDriver = "Null";

class DriverMenuJackTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (::access("/usr/bin/jackd", X_OK) != 0)
            GTEST_SKIP() << "jackd is not installed";
        mJackChoice.emplace(JackTestServer::kName);
        if (!mJackd.Start(JackTestServer::kName))
            GTEST_SKIP() << "jackd could not start";
        ASSERT_TRUE(InstallNullAndPortAudioDevices());
        ASSERT_TRUE(mApp.StartUp());
        mStarted = true;
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (mStarted)
            mApp.Uninitialize();
        // The next tests install their own devices.
        CAudioHardware::RemoveAllBackends();
        mJackd.Stop(SIGTERM);
        AppFixture::TearDown();
    }

    // The list's items by their text, as the menu shows them when it opens.
    std::map<std::string, QAction*> DriverItems()
    {
        std::map<std::string, QAction*> items;
        QMenu* menu = MenuHoldingList(*mApp.GetAudioControlWnd(), "AudioDrivers");
        if (menu == nullptr)
            return items;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            const std::int32_t command = CXCommandActions::CommandOf(action);
            if (command >= AppCmd::kFirstDriver && command <= AppCmd::kLastDriver) {
                CXCommandActions::UpdateStatus(action);
                items[action->text().toStdString()] = action;
            }
        }
        return items;
    }

    JackTestServer mJackd;
    std::optional<StJackServerChoice> mJackChoice;
    CVelmoraApp mApp;
    bool mStarted = false;
};

TEST_F(DriverMenuJackTest, ChoosingADriverFromTheMenuReopensTheDriverOnItsDevices)
{
    CCoreAudioDriver* driver = CCoreAudioDriver::GetCoreAudioDriver();
    ASSERT_NE(driver, nullptr);
    ASSERT_EQ(driver->GetCurrentDriverName(), kNullDriver) << "the program starts on the first backend's device";
    const std::string jackDevice = std::string("JACK:") + JackTestServer::kName + ":system";
    const struct {
        const char* driver;
        std::string device; // the output device opened
    } kChoices[] = {{kJackDriver, jackDevice}, {kNullDriver, "Null"}, {kJackDriver, jackDevice}};
    for (const auto& choice : kChoices) {
        SCOPED_TRACE(choice.driver);
        std::map<std::string, QAction*> items = DriverItems();
        ASSERT_EQ(items.count(kJackDriver), 1u) << "the JACK server's driver is listed";
        ASSERT_EQ(items.count(kNullDriver), 1u);
        QAction* item = items[choice.driver];
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();

        EXPECT_EQ(driver->GetCurrentDriverName(), choice.driver);
        std::string output;
        driver->GetCurrentOutputDeviceUID(output);
        EXPECT_EQ(output, choice.device);
        // The next start opens the same devices.
        std::uint8_t useDefault = 1;
        std::string storedInput;
        std::string storedOutput;
        CCoreAudioDriver::GetDefaults(&useDefault, &storedInput, &storedOutput);
        EXPECT_EQ(useDefault, 0);
        EXPECT_EQ(storedOutput, choice.device);
        for (const auto& [text, action] : DriverItems())
            EXPECT_EQ(action->isChecked(), text == choice.driver) << text;
    }
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetRecords().front().request.message;
}

} // namespace
