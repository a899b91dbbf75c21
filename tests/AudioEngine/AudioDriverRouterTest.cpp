// The driver router and the driver base: defaults without a driver, nested
// suspension, driver kinds, latencies.
#include <gtest/gtest.h>

#include "AlertPresenter.h"
#include "CAudioDriver.h"
#include "CReceiver.h"
#include "NullAudioTestSupport.h"
#include "ScriptedAlertPresenter.h"

namespace {

// The router is one static instance shared by the whole program. Disposing of it before and after
// each test keeps an open driver or a suspend depth from reaching the next one.
class RouterTest : public ::testing::Test {
protected:
    void SetUp() override { CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance(); }
    void TearDown() override { CAudioDriverRouter::DisposeAudioDriverRouterStaticInstance(); }
    ScriptedAlertPresenter mAlerts;
    // Declared after the presenter it installs, so it is destroyed first and the presenter
    // outlives its installation.
    AlertPresenter::Installer mInstaller{mAlerts};
};

// Counts the stop messages of the drivers and accepts any other message without noting it.
class StopCounter : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void*) override
    {
        stops += inMessage == kAudioDriverMsgStopped ? 1 : 0;
        return 0;
    }
    int stops = 0;
};

// Writes the latency and rate straight into the base class's members, so the conversions can be
// tested without opening a device.
class LatencyDriver : public CAudioDriver {
public:
    LatencyDriver(std::int32_t inLatency, float inRate)
    {
        mOutputLatency.store(inLatency);
        mOutputSampleRate.store(inRate);
    }
};

} // namespace

TEST_F(RouterTest, WithoutRouterTheAccessorsAnswerTheDefaultsSilently)
{
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverOutSampleRate(), 44100.0f);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverInSampleRate(), 44100.0f);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverBufferOutputSize(), 512u);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverBufferInputSize(), 512u);
    // The values above have usable defaults, but suspending and resuming need a router, so they
    // report an error. The error comes back as a status and no alert is shown.
    EXPECT_EQ(CAudioDriverRouter::sSuspendAudioDriver(), kStatusNoAudioDriverRouter);
    EXPECT_EQ(CAudioDriverRouter::sResumeAudioDriver(), kStatusNoAudioDriverRouter);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    // A router without an open driver answers the same.
    ASSERT_EQ(CAudioDriverRouter::CreateAudioDriverRouterStaticInstance(), 0);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverBufferOutputSize(), 512u);
    // The status tells the two situations apart: the router now exists but has no driver to
    // suspend.
    EXPECT_EQ(CAudioDriverRouter::GetAudioDriverRouter()->SuspendAudioDriver(), kStatusNoAudioDriver);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(RouterTest, SuspensionNestsAndOnlyTheLastResumeStarts)
{
    NullAudioSetup audio;
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    StopCounter counter;
    router->AddReceiverToAudioDrivers(&counter);
    // At depth 0 a resume succeeds and changes nothing. If it took the depth to -1, the
    // suspensions below would no longer balance.
    EXPECT_EQ(router->ResumeAudioDriver(), 0); // nothing to resume
    EXPECT_EQ(router->GetSuspendDepth(), 0);
    EXPECT_EQ(router->SuspendAudioDriver(), 0);
    EXPECT_EQ(router->SuspendAudioDriver(), 0);
    // The second suspension sends the stop message too, although the driver has already been
    // stopped by the first.
    EXPECT_EQ(counter.stops, 2);
    EXPECT_EQ(audio.Driver()->GetCurrentState(), kCoreAudioDriverStateStopped);
    // Takes the depth from 2 to 1, so the driver has to stay stopped. The next resume reaches 0
    // and starts it.
    EXPECT_EQ(router->ResumeAudioDriver(), 0);
    EXPECT_EQ(audio.Driver()->GetCurrentState(), kCoreAudioDriverStateStopped);
    EXPECT_EQ(router->ResumeAudioDriver(), 0);
    EXPECT_EQ(audio.Driver()->GetCurrentState(), kAudioDriverStateRunning);
    EXPECT_EQ(router->GetSuspendDepth(), 0);
    EXPECT_TRUE(audio.Device().IsRunning());
    // The counter is a local destroyed before the audio setup, so it must be unhooked before the
    // setup closes down.
    router->RemoveReceiverFromAudioDrivers(&counter);
}

TEST_F(RouterTest, OnlyTheCoreAudioKindOpens)
{
    NullAudioSetup audio;
    ASSERT_EQ(audio.Open(), 0);
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    // The two named kinds are known but cannot be opened, while -1 and 3 lie outside the known
    // kinds. All get the same status.
    for (std::int32_t kind : {-1, kSoundMgrAudioDriverID, kASIOAudioDriverID, 3})
        EXPECT_EQ(router->OpenAudioDriver(kind, 0), kStatusBadArgument) << kind;
    // The second argument is checked as well: with the right kind, 2 is refused and 1 opens. The
    // driver must be running after that in spite of the refused attempts.
    EXPECT_EQ(router->OpenAudioDriver(kCoreAudioDriverID, 2), kStatusBadArgument);
    EXPECT_EQ(router->OpenAudioDriver(kCoreAudioDriverID, 1), 0);
    EXPECT_EQ(audio.Driver()->GetCurrentState(), kAudioDriverStateRunning);
    EXPECT_TRUE(router->IsAudioDriverManagerSelectable(kCoreAudioDriverID));
    EXPECT_FALSE(router->IsAudioDriverManagerSelectable(kASIOAudioDriverID));
    EXPECT_EQ(router->CreateASIODriverManager(), kStatusASIODriverUnavailable);
    EXPECT_EQ(router->CreateSoundMgrDriverManager(), kStatusSoundMgrDriverUnavailable);

    // A refused kind must leave the default as it was.
    EXPECT_EQ(CAudioDriverRouter::SetDefaultAudioDriverID(3), kStatusBadArgument);
    EXPECT_EQ(CAudioDriverRouter::GetDefaultAudioDriverID(), kCoreAudioDriverID);
}

TEST_F(RouterTest, LatencyInMillisecondsTruncates)
{
    struct Case {
        std::int32_t latency;
        float rate;
        OSStatus status;
        std::uint32_t msec;
    };
    // 512 frames at 44100 Hz are 11.6 ms, which gives 11. A negative latency counts as none, and a
    // rate of 0, which cannot be divided by, is reported as an error with the result left at 0.
    const Case cases[] = {{512, 44100.0f, 0, 11}, {-1, 44100.0f, 0, 0}, {0, 48000.0f, 0, 0},
                          {512, 0.0f, kStatusNilPointer, 0}};
    for (const Case& c : cases) {
        LatencyDriver driver(c.latency, c.rate);
        std::uint32_t msec = 0;
        EXPECT_EQ(driver.GetOutputLatencyInMsec(&msec), c.status) << c.latency;
        EXPECT_EQ(msec, c.msec) << c.latency;
        // Starts at 9, a value none of the cases expects, so an output latency that was never
        // written would show.
        std::uint32_t input = 9;
        std::uint32_t output = 9;
        driver.GetAudioLatencies(&input, &output);
        // This value is in frames, not milliseconds. The -1 has to become 0; cast directly to
        // unsigned it would be 4294967295.
        EXPECT_EQ(output, c.latency < 1 ? 0u : static_cast<std::uint32_t>(c.latency));
    }
    LatencyDriver driver(512, 44100.0f);
    EXPECT_EQ(driver.GetOutputLatencyInMsec(nullptr), kStatusNilPointer);
    // A known command without its parameter and a command the base class does not support are told
    // apart by their status.
    EXPECT_EQ(driver.DoCommand(kAudioDriverCmdSetOutSampleRate, nullptr), kStatusBadArgument);
    EXPECT_EQ(driver.DoCommand(kAudioDriverCmdOpen, nullptr), kStatusUnsupported);
}
