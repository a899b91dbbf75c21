// The audio device settings dialog over a JACK server that the test starts
// (dummy driver, 48000 Hz, period 256): the buffer menus enable only the
// server's period, the rate reads "48000 Hz", and a period changed on the
// server with jack_bufsize shows on the dialog's next tick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include <QComboBox>
#include <QMenu>
#include <QStandardItemModel>
#include <QTest>

#include "../../AudioEngine/JackTestServer.h"
#include "AlertPresenter.h"
#include "CAudioDriverRouter.h"
#include "CAudioHardware.h"
#include "CAudioHardwareDevice.h"
#include "CCoreAudioDriver.h"
#include "CPortAudioBackend.h"
#include "CXCoreAudioDriverDLG.h"
#include "CXCoreAudioDriverGUI.h"
#include "CXMenuController.h"
#include "CXStaticTextWrapper.h"
#include "ScriptedAlertPresenter.h"

namespace {

using GUI = CXCoreAudioDriverGUI;

// Lists the enabled entries in menu order. A combo box holds a standard item model by default, and
// only that model tells whether a single row is enabled.
std::vector<std::string> EnabledItems(const GUI& inView, std::int32_t inMenu)
{
    auto* box = qobject_cast<QComboBox*>(inView.GetMenu(inMenu)->GetControlRef());
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    std::vector<std::string> enabled;
    for (int i = 0; i < box->count(); ++i)
        if (model->item(i)->isEnabled())
            enabled.push_back(box->itemText(i).toStdString());
    return enabled;
}

// Reads the text the closed menu shows, whether or not that entry is enabled.
std::string Current(const GUI& inView, std::int32_t inMenu)
{
    return qobject_cast<QComboBox*>(inView.GetMenu(inMenu)->GetControlRef())->currentText().toStdString();
}

class DeviceDialogJackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shell lookup finds jack_bufsize anywhere on the PATH, while jackd must be at this
        // exact place. Either one missing skips the test instead of failing it.
        if (::access("/usr/bin/jackd", X_OK) != 0 || std::system("command -v jack_bufsize >/dev/null") != 0)
            GTEST_SKIP() << "jackd or jack_bufsize is not installed";
        // From here on TearDown has something to undo. The environment must name the server before
        // any JACK client opens, because the JACK library reads its default server from there.
        mServer = JackTestServer::kName;
        ::setenv("JACK_DEFAULT_SERVER", mServer.c_str(), 1);
        ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (!mJackd.Start(mServer))
            GTEST_SKIP() << "jackd could not start";
        // Devices of other backends are dropped, so the lookup below can only find one from
        // PortAudio.
        CAudioHardware::RemoveAllBackends();
        auto backend = std::make_shared<CPortAudioBackend>();
        ASSERT_EQ(backend->Initialize(), 0);
        CAudioHardware::AddBackend(backend);
        mUID = "JACK:" + mServer + ":system";
        CAudioHardware::GetDeviceForUID(mUID, mDevice);
        ASSERT_NE(mDevice, 0u) << "no JACK device " << mUID;
        // The same device serves as input and output, which is why the test expects both buffer
        // menus to agree.
        CCoreAudioDriver::SetDefaults(0, mUID, mUID);
        ASSERT_EQ(CAudioDriverRouter::CreateAudioDriverRouterStaticInstance(), 0);
        CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
        router->PreInitialize();
        ASSERT_EQ(router->Initialize(nullptr), 0);
        mStarted = true;
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skip or a failed assertion in SetUp. An empty
        // server name means that SetUp stopped before changing anything; a later stop still needs
        // the cleanup.
        if (!mStarted && mServer.empty())
            return;
        // The router and the backends go first, so that the clients are gone before their server
        // stops.
        CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance();
        CAudioHardware::RemoveAllBackends();
        CCoreAudioDriver::SetDefaults(1, "", "");
        mJackd.Stop(SIGTERM);
        ::unsetenv("JACK_DEFAULT_SERVER");
        mJackd.RemoveLeftovers();
    }

    std::string mServer;
    std::string mUID;
    AudioDeviceID mDevice = 0;
    bool mStarted = false;
    JackTestServer mJackd;
    ScriptedAlertPresenter mAlerts;
    // Must stay declared after mAlerts: members are built in order and destroyed in reverse, so
    // the presenter outlives its installer.
    AlertPresenter::Installer mInstaller{mAlerts};
};

TEST_F(DeviceDialogJackTest, OnlyTheServerPeriodIsOfferedAndItsChangeShowsOnTheNextTick)
{
    CCoreAudioDriver* driver = CCoreAudioDriver::GetCoreAudioDriver();
    ASSERT_NE(driver, nullptr);
    CXCoreAudioDriverDLG dialog;
    ASSERT_EQ(dialog.FinishCreate(), 0);
    GUI& view = *dialog.GetDriverGUI();
    ASSERT_EQ(view.SetManager(driver), 0);

    for (std::int32_t menu : {GUI::kOutputBufferMenu, GUI::kInputBufferMenu}) {
        EXPECT_EQ(EnabledItems(view, menu), std::vector<std::string>{"256"}) << menu;
        EXPECT_EQ(Current(view, menu), "256") << menu;
    }
    EXPECT_NE(view.GetText(GUI::kOutputRateText)->GetDescriptor().find("48000 Hz"), std::string::npos)
        << view.GetText(GUI::kOutputRateText)->GetDescriptor();
    // Another size cannot be set on the device.
    const auto device = CAudioHardware::FindDevice(mDevice);
    ASSERT_TRUE(device);
    // The server owns the period, so 1024 is refused, while asking for the 256 already in force
    // succeeds. The driver must then still report 256.
    EXPECT_NE(device->SetBufferFrameSize(false, 1024), 0);
    EXPECT_EQ(device->SetBufferFrameSize(false, 256), 0);
    std::uint32_t frames = 0;
    driver->GetAudioBufferFrameSize(mDevice, &frames, 0);
    EXPECT_EQ(frames, 256u);

    const std::string command = "jack_bufsize 512 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The change reaches the client asynchronously, so the test ticks the view by hand until the
    // menu follows, for at most 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            view.DoTimePoll(nullptr);
            return Current(view, GUI::kOutputBufferMenu) == "512";
        },
        30000));
    EXPECT_EQ(EnabledItems(view, GUI::kOutputBufferMenu), std::vector<std::string>{"512"});
    // Unbinds the view while the driver still exists; TearDown disposes the router later.
    view.SetManager(nullptr);
}

} // namespace
