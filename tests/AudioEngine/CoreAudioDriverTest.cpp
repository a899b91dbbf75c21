// The Core Audio driver over Null devices: opening on the defaults, the
// output and input passes, the lock, the notifications shown on the tick,
// device choice, buffer-size commands and the set-up dialog's queries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AlertPresenter.h"
#include "CAppError.h"
#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "CCoreAudioDevice.h"
#include "CHeadlessApplication.h"
#include "CManualLoopClock.h"
#include "CReceiver.h"
#include "CRunLoop.h"
#include "NullAudioTestSupport.h"
#include "ScriptedAlertPresenter.h"

using namespace std::chrono_literals;

namespace {

// Writes channel c, frame f of each cycle as (c + 1) + f / 1000 into the
// device channels (adding, as a mix does).
class RampOutputManager : public CAudioOutputManager {
public:
    OSStatus FillOutAudioBuffers(float** ioBuffers, std::uint32_t inChannels, std::uint32_t inFrames,
                                 std::uint32_t* outProduced, float) override
    {
        // Channel 1, frame 5 adds 2.005. As the values are added, the output test finds the bare
        // ramp only if the buffers arrive zeroed.
        for (std::uint32_t c = 0; c < inChannels; ++c)
            for (std::uint32_t f = 0; f < inFrames; ++f)
                ioBuffers[c][f] += static_cast<float>(c + 1) + static_cast<float>(f) / 1000.0f;
        if (outProduced != nullptr)
            *outProduced = inFrames;
        ++cycles;
        return 0;
    }
    // Counts the calls, so a test can tell a skipped cycle from one that rendered silence.
    int cycles = 0;
};

// Keeps every message in order of arrival, so that tests can count broadcasts and find unwanted
// repeats.
class MessageLog : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        messages.push_back(inMessage);
        // The parameter is read as a float for the two rate messages alone, since its type depends
        // on the message. The value is copied because the pointer may not outlive the call.
        if (inParam != nullptr && (inMessage == kAudioDriverMsgOutSampleRate || inMessage == kAudioDriverMsgInSampleRate))
            rates.push_back(*static_cast<float*>(inParam));
        return 0;
    }
    int Count(std::int32_t inMessage) const
    {
        int count = 0;
        for (std::int32_t message : messages)
            count += message == inMessage ? 1 : 0;
        return count;
    }
    std::vector<std::int32_t> messages;
    std::vector<float> rates;
};

// Each list entry is one stream and its number of channels: {2, 2} is two stereo streams, {} a
// device without that direction. The UID serves as the name too, so tests that need devices of
// equal name set the name afterwards.
NullAudioDeviceConfig Device(const std::string& inUID, std::vector<std::uint32_t> inIn,
                             std::vector<std::uint32_t> inOut, std::uint32_t inFrames = 256, double inRate = 48000.0)
{
    NullAudioDeviceConfig config;
    config.uid = inUID;
    config.name = inUID;
    config.inputStreams = std::move(inIn);
    config.outputStreams = std::move(inOut);
    config.bufferFrames = inFrames;
    config.sampleRate = inRate;
    return config;
}

// Finds the text of a list entry by raising that very error under a presenter of its own and
// reading back what was shown. Tests therefore hold no copies of the texts, and the extra alert
// does not count among those of the test's own presenter.
std::string ListText(int inList, int inEntry)
{
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    DoErrorByID(static_cast<std::int16_t>(inList), static_cast<std::int16_t>(inEntry), 0);
    return alerts.GetLast().request.message;
}

// Compares whole messages and ignores other alerts, so a test can demand exactly one of its own
// kind whatever else was shown.
int CountAlerts(const ScriptedAlertPresenter& inAlerts, const std::string& inMessage)
{
    int count = 0;
    for (const auto& record : inAlerts.GetRecords())
        count += record.request.message == inMessage ? 1 : 0;
    return count;
}

class CoreAudioDriverTest : public ::testing::Test {
protected:
    ScriptedAlertPresenter mAlerts;
    // Declared after mAlerts, so it is built later and destroyed earlier: the installed presenter
    // exists for as long as it is installed.
    AlertPresenter::Installer mInstaller{mAlerts};
};

// The application's timer on a loop whose clock moves only when it waits.
class CoreAudioDriverOnTheLoopTest : public CoreAudioDriverTest {
protected:
    void SetUp() override
    {
        // The timer host has to be in place before the application starts, so that the
        // application's timer runs on this loop.
        CTimerHost::SetMainTimerHost(&mLoop);
        ASSERT_EQ(mApplication.InitApplication(), kStatusNoErr);
    }
    void TearDown() override
    {
        // The reverse of the set-up: the application ends while its timer host is still set, and
        // the host is cleared last.
        mApplication.Uninitialize();
        CTimerHost::SetMainTimerHost(nullptr);
    }

    // Declared before the application and so destroyed after it, which keeps the loop alive for
    // any timer the application still holds.
    CRunLoop mLoop{std::make_shared<CManualLoopClock>()};
    CHeadlessApplication mApplication;
};

// Runs inWhileShown while the first modal alert waits for the user.
class WaitingAlertPresenter : public ScriptedAlertPresenter {
public:
    OSStatus RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton) override
    {
        // The exchange empties the member before the call, so a second alert, even one raised
        // while the callback runs the loop, does not start the callback again.
        if (auto whileShown = std::exchange(mWhileShown, nullptr))
            whileShown();
        return ScriptedAlertPresenter::RunModalAlert(inRequest, outButton);
    }
    std::function<void()> mWhileShown;
};

} // namespace

TEST_F(CoreAudioDriverTest, OpensOnTheDefaultDevicesAndTakesTheirParameters)
{
    NullAudioSetup audio({Device("A", {2}, {4}, 256, 48000.0)});
    ASSERT_EQ(audio.Open(), 0);
    CCoreAudioDriver* driver = audio.Driver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetCurrentState(), kAudioDriverStateRunning);
    EXPECT_EQ(driver->GetNumOfOutputAudioChannels(), 4);
    EXPECT_EQ(driver->GetNumOfInputAudioChannels(), 2);
    EXPECT_EQ(driver->GetCurrentAudioBufferOutSize(), 256u);
    EXPECT_EQ(driver->GetMaxAudioBufferOutSize(), 4096u);
    EXPECT_TRUE(driver->AreInputsActive());
    // The router's static getters must give the same rate and size as the driver that was opened.
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverOutSampleRate(), 48000.0f);
    EXPECT_EQ(CAudioDriverRouter::sGetAudioDriverBufferOutputSize(), 256u);
    // One device has both directions here, so input and output share a single id.
    EXPECT_EQ(driver->GetInputAudioDeviceID(), driver->GetOutputAudioDeviceID());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(CoreAudioDriverTest, OutputPassRendersTheManagersIntoTheDeviceAndTheMasterTap)
{
    NullAudioSetup audio({Device("A", {}, {2, 2}, 64)});
    ASSERT_EQ(audio.Open(), 0);
    RampOutputManager manager;
    ASSERT_EQ(CAudioDriverRouter::GetAudioDriverRouter()->AddAudioOutputManager(&manager), 0);
    auto* tap = new TapRecorder();
    tap->DoTurnOn(1);
    CAudioDriverRouter::GetAudioDriverRouter()->AssignAudioMasterOutRecorder(tap);
    // The test gives up its own reference once the driver has one. From here on the recorder is
    // reached through the driver, not through this pointer.
    tap->Release(nullptr); // the driver holds the last reference

    std::vector<float> kept;
    ASSERT_EQ(audio.Device().RunCycles(3, nullptr, &kept), 3u);
    // 3 cycles of 64 frames with 4 channels make 768 samples. This must hold before the loop below
    // indexes into the vector.
    ASSERT_EQ(kept.size(), 3u * 64 * 4);
    // Two output streams of two channels each: driver channels 0-1 go to the
    // first buffer, 2-3 to the second; kept frames list both buffers in order.
    for (std::uint32_t f = 0; f < 64; ++f)
        for (std::uint32_t c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(kept[f * 4 + c], static_cast<float>(c + 1) + f / 1000.0f) << f << " " << c;
    const auto& tapped = static_cast<TapRecorder*>(audio.Driver()->GetAudioMasterOutRecorder())->frames;
    // The loop above checks the first cycle; this comparison covers all three and shows that the
    // tap got the same interleaved samples as the device.
    EXPECT_EQ(tapped, kept);
    // The manager is destroyed before the audio set-up, being declared after it, so it has to
    // leave the router first.
    CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&manager);
}

TEST_F(CoreAudioDriverTest, LockedDriverSkipsTheCycleAndLeavesTheDeviceBuffers)
{
    NullAudioSetup audio({Device("A", {}, {2}, 32)});
    ASSERT_EQ(audio.Open(), 0);
    RampOutputManager manager;
    audio.Driver()->AddAudioOutputManager(&manager);
    audio.Driver()->Lock();
    std::vector<float> kept;
    audio.Device().RunCycles(1, nullptr, &kept);
    audio.Driver()->Unlock();
    EXPECT_EQ(manager.cycles, 0);
    // 32 frames of 2 channels make 64 samples, all zero: the device cycle still ran, but the
    // manager was not called and nothing was written.
    EXPECT_EQ(kept, std::vector<float>(64, 0.0f));

    AudioBufferList list;
    // Called directly, the pass shows its status. Unlocked it answers 0 even without time stamps
    // and input, so the kStatusLocked below can come from nothing but the lock.
    EXPECT_EQ(audio.Driver()->FillIOAudioBuffers(audio.Driver()->GetOutputAudioDeviceID(), nullptr, nullptr, nullptr,
                                                 &list, nullptr),
              0);
    audio.Driver()->Lock();
    EXPECT_EQ(audio.Driver()->FillIOAudioBuffers(audio.Driver()->GetOutputAudioDeviceID(), nullptr, nullptr, nullptr,
                                                 &list, nullptr),
              kStatusLocked);
    audio.Driver()->Unlock();
    audio.Driver()->RemoveAudioOutputManager(&manager);
}

TEST_F(CoreAudioDriverTest, InputPassDeliversTheFedInputThroughTheInputManager)
{
    NullAudioSetup audio({Device("A", {2}, {2}, 16)});
    ASSERT_EQ(audio.Open(), 0);
    CAudioInputManager input;
    ASSERT_EQ(input.SignToAudioDriverRouter(), 0);
    // Hands the input manager the driver it is to read from; this comes before the cycles so that
    // their input can reach it.
    input.DoCommand(kIOMgrCmdDriverChanged, audio.Driver());
    std::vector<float> fed;
    // 32 frames are two cycles of 16. The left channel counts up and the right one down, so
    // swapped channels or a wrong cycle would show in the values.
    for (int f = 0; f < 32; ++f) {
        fed.push_back(static_cast<float>(f));
        fed.push_back(static_cast<float>(-f));
    }
    audio.Device().RunCycles(2, &fed, nullptr);
    std::vector<float> left(16), right(16);
    float* buffers[2] = {left.data(), right.data()};
    std::uint32_t produced = 0;
    // One read of 16 frames after two cycles must give the second cycle, frames 16 to 31, and not
    // the older first one.
    ASSERT_EQ(input.FillOutAudioBuffers(buffers, 2, 16, &produced), 0);
    ASSERT_EQ(produced, 16u);
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(left[f], static_cast<float>(16 + f));
        EXPECT_EQ(right[f], static_cast<float>(-(16 + f)));
    }
}

TEST_F(CoreAudioDriverTest, InputDeviceAtAnotherRateOpensWithInputsOff)
{
    NullAudioSetup audio({Device("In", {2}, {}, 256, 44100.0), Device("Out", {}, {2}, 256, 48000.0)});
    // Differing rates (44100 in, 48000 out) do not make the open fail: it succeeds with both
    // devices chosen, turns the inputs off and shows one alert.
    ASSERT_EQ(audio.Open(), 0);
    EXPECT_NE(audio.Driver()->GetInputAudioDeviceID(), audio.Driver()->GetOutputAudioDeviceID());
    EXPECT_FALSE(audio.Driver()->AreInputsActive());
    EXPECT_EQ(CountAlerts(mAlerts, ListText(12002, 20)), 1);
}

TEST_F(CoreAudioDriverTest, RemovedDeviceIsShownOnTheNextTickAndTheChoiceStays)
{
    NullAudioSetup audio({Device("A", {}, {2}), Device("B", {}, {2})});
    ASSERT_EQ(audio.Open(), 0);
    // Noted before the removal, because the driver must go on naming this device after the list
    // has shrunk from two to one.
    const AudioDeviceID chosen = audio.Driver()->GetOutputAudioDeviceID();
    ASSERT_EQ(audio.Driver()->GetNumOfDevices(), 2u);
    audio.Backend().RemoveDevice("A");
    // The alert is expected from this tick; the test polls by hand in place of a running timer.
    audio.Driver()->DoTimePoll(nullptr);
    EXPECT_EQ(audio.Driver()->GetNumOfDevices(), 1u);
    EXPECT_EQ(audio.Driver()->GetOutputAudioDeviceID(), chosen);
    EXPECT_EQ(CountAlerts(mAlerts, ListText(12019, 2)), 1);
    // Nothing changed since: no further alert.
    audio.Driver()->DoTimePoll(nullptr);
    EXPECT_EQ(CountAlerts(mAlerts, ListText(12019, 2)), 1);
}

// The alert that the device went away holds the application's ticks while it
// waits for the user; the device coming back meanwhile (a JACK server started
// again) still plays at once.
TEST_F(CoreAudioDriverOnTheLoopTest, ADeviceBackWhileItsAlertWaitsPlaysAgainBeforeTheUserAnswers)
{
    NullAudioSetup audio({Device("A", {}, {2}), Device("B", {}, {2})});
    ASSERT_EQ(audio.Open(), 0);
    const AudioDeviceID chosen = audio.Driver()->GetOutputAudioDeviceID();
    // This presenter takes the place of the fixture's, so the alert of the removal is found in
    // alerts and not in mAlerts.
    WaitingAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    std::shared_ptr<CNullAudioDevice> back;
    std::uint32_t cyclesWhileShown = 0;
    // Runs inside the modal alert, and so inside the outer RunFor below. The inner RunFor must
    // still serve the timers, or the returned device would not be started before the answer.
    alerts.mWhileShown = [&] {
        back = audio.Backend().AddDevice(Device("A", {}, {2}));
        // Synchronous mode comes first, so that the cycle is run by the call below and can be
        // counted.
        back->SetSynchronousMode(true);
        mLoop.RunFor(1s); // the alert's own event loop
        cyclesWhileShown = back->RunCycles(1);
    };
    audio.Backend().RemoveDevice("A");
    // Time passes on the manual clock alone. These 100 ms give the driver the ticks to notice the
    // removal and raise the alert.
    mLoop.RunFor(100ms);
    ASSERT_NE(back, nullptr) << "no alert was shown";
    EXPECT_EQ(alerts.GetRecords().front().request.message, ListText(12019, 2));
    // One completed cycle shows that the driver had started the returned device while the alert
    // was still open.
    EXPECT_EQ(cyclesWhileShown, 1u);
    EXPECT_EQ(audio.Driver()->GetOutputAudioDeviceID(), chosen);
}

TEST_F(CoreAudioDriverTest, RateNotificationsBroadcastOncePerSideAndAlertOnce)
{
    NullAudioSetup audio({Device("A", {2}, {2}, 256, 48000.0)});
    ASSERT_EQ(audio.Open(), 0);
    MessageLog log;
    audio.Driver()->AddReceiver(&log);
    audio.Device().SimulateRateChange(96000.0);
    // The second, equal change arrives before the poll, so both must merge into one message per
    // side and a single alert.
    audio.Device().SimulateRateChange(96000.0);
    audio.Driver()->DoTimePoll(nullptr);
    EXPECT_EQ(log.Count(kAudioDriverMsgOutSampleRate), 1);
    EXPECT_EQ(log.Count(kAudioDriverMsgInSampleRate), 1);
    // Two entries, one for the output and one for the input, both carrying the new rate.
    EXPECT_EQ(log.rates, (std::vector<float>{96000.0f, 96000.0f}));
    EXPECT_EQ(CountAlerts(mAlerts, ListText(12002, 17)), 1);
    // The log is a local object, so it has to leave the driver's receivers before the test ends.
    audio.Driver()->RemoveReceiver(&log);
}

TEST_F(CoreAudioDriverTest, BufferFrameSizeCommandReadsTheSizeBackAndBroadcastsIt)
{
    NullAudioSetup audio({Device("A", {}, {2}, 256)});
    ASSERT_EQ(audio.Open(), 0);
    MessageLog log;
    audio.Driver()->AddReceiver(&log);
    struct Case {
        std::uint32_t asked;
        std::uint32_t expected;
        int broadcasts;
    };
    // The rows build on one another, starting from 256 frames. 128 is taken and broadcast; 128
    // again changes nothing and stays silent; 100000 is not taken, so the size read back is still
    // 128 without a broadcast; 1024 brings the second broadcast.
    const Case cases[] = {{128, 128, 1}, {128, 128, 1}, {100000, 128, 1}, {1024, 1024, 2}};
    for (const Case& c : cases) {
        std::uint32_t frames = c.asked;
        CCoreAudioDriver::CoreAudioDriverCmd record{audio.Driver()->GetOutputAudioDeviceID(), 0, 0, &frames};
        // The command answers 0 even for the size the device does not take, so a caller learns the
        // outcome from the size and not from the status.
        EXPECT_EQ(audio.Driver()->DoCommand(kCoreAudioDriverCmdSetBufferFrameSize, &record), 0);
        EXPECT_EQ(audio.Driver()->GetCurrentAudioBufferOutSize(), c.expected) << c.asked;
        EXPECT_EQ(log.Count(kAudioDriverMsgBufferSizeChanged), c.broadcasts) << c.asked;
    }
    std::uint32_t frames = 64;
    // An unknown device id, unlike an unsuitable size, is refused with an error.
    CCoreAudioDriver::CoreAudioDriverCmd missing{9999, 0, 0, &frames};
    EXPECT_EQ(audio.Driver()->DoCommand(kCoreAudioDriverCmdSetBufferFrameSize, &missing), kStatusBadArgument);
    audio.Driver()->RemoveReceiver(&log);
}

TEST_F(CoreAudioDriverTest, ChoosingAnInputFollowsWithTheOutputOfExactlyTheSameName)
{
    // Differs from the microphone's name in case alone and comes before the exact match in the
    // list, so a comparison that ignored case would pick it wrongly.
    NullAudioDeviceConfig lower = Device("card-lower", {}, {2});
    lower.name = "usb card";
    NullAudioDeviceConfig upper = Device("card-upper", {}, {2});
    upper.name = "USB Card";
    NullAudioDeviceConfig microphone = Device("card-in", {2}, {});
    microphone.name = "USB Card";
    NullAudioSetup audio({Device("Main", {2}, {2}), lower, upper, microphone});
    ASSERT_EQ(audio.Open(), 0);
    AudioDeviceID microphoneID = 0;
    // Positions count from 1 in the order given: Main 1, lower 2, upper 3, microphone 4.
    ASSERT_EQ(audio.Driver()->GetAudioDeviceIDAt(4, &microphoneID), 0);
    AudioDeviceID upperID = 0;
    ASSERT_EQ(audio.Driver()->GetAudioDeviceIDAt(3, &upperID), 0);
    MessageLog log;
    audio.Driver()->AddReceiver(&log);
    ASSERT_EQ(audio.Driver()->DoCommand(kCoreAudioDriverCmdSetInputDevice, &microphoneID), 0);
    EXPECT_EQ(audio.Driver()->GetInputAudioDeviceID(), microphoneID);
    EXPECT_EQ(audio.Driver()->GetOutputAudioDeviceID(), upperID);
    EXPECT_EQ(audio.Driver()->GetCurrentState(), kAudioDriverStateRunning);
    // Both sides change device, yet the choice and the updated parameters are each announced once.
    EXPECT_EQ(log.Count(kAudioDriverMsgDeviceChosen), 1);
    EXPECT_EQ(log.Count(kAudioDriverMsgPrmsUpdated), 1);
    EXPECT_EQ(audio.Driver()->DoCommand(kCoreAudioDriverCmdSetInputDevice, nullptr), kStatusBadArgument);
    audio.Driver()->RemoveReceiver(&log);
}

TEST_F(CoreAudioDriverTest, QueriesBeforeTheDeviceListExistAnswerTheMissingListStatus)
{
    CCoreAudioDriver driver;
    // Filled beforehand to show that a query refused for want of a device list leaves the caller's
    // list as it was.
    AudioNameList list{"kept"};
    std::string name;
    std::uint32_t index = 7;
    EXPECT_EQ(driver.GetDeviceList(list, false), kStatusDeviceListMissing);
    EXPECT_EQ(driver.GetOutputChannelsList(list), kStatusDeviceListMissing);
    EXPECT_EQ(driver.GetStreamsList(1, list, 0), kStatusDeviceListMissing);
    EXPECT_EQ(driver.GetCurrentOutputDeviceName(name, false), kStatusDeviceListMissing);
    EXPECT_EQ(driver.GetCurrentOutputDeviceIndex(&index), kStatusDeviceListMissing);
    EXPECT_EQ(list, AudioNameList{"kept"});
    // Without a device list the size check does not refuse: it answers true.
    EXPECT_TRUE(driver.CanAudioBufferFrameSize(1, 512, 0));
    EXPECT_EQ(driver.DoCommand(kAudioDriverCmdStart, nullptr), 0); // answered by the base
    // The 0 from the start command does not mean that the driver runs; it is still closed.
    EXPECT_EQ(driver.GetCurrentState(), kAudioDriverStateClosed);
}

TEST_F(CoreAudioDriverTest, DeviceIndexCountsOnlyDevicesOfThatDirection)
{
    NullAudioSetup audio({Device("A", {2}, {}), Device("B", {2}, {2}), Device("C", {}, {2})});
    // Set before the open, which takes the default devices.
    audio.Backend().SetDefaultDeviceUIDs("A", "C");
    ASSERT_EQ(audio.Open(), 0);
    std::uint32_t index = 0;
    EXPECT_EQ(audio.Driver()->GetCurrentOutputDeviceIndex(&index), 0);
    // Outputs are B and C, so C is 2, although it is third among all devices. On the input side A
    // is 1. Both indices start at 1.
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(audio.Driver()->GetCurrentInputDeviceIndex(&index), 0);
    EXPECT_EQ(index, 1u);
    AudioNameList names;
    audio.Driver()->GetDeviceList(names, true);
    // The full list marks devices that have a single direction; B has both and stays bare. The
    // output list below is asked for without the marks, so C appears plain.
    EXPECT_EQ(names, (AudioNameList{"A (In)", "B", "C (Out)"}));
    audio.Driver()->GetOutputDeviceList(names, false);
    EXPECT_EQ(names, (AudioNameList{"B", "C"}));
    std::string uid;
    audio.Driver()->GetCurrentOutputDeviceUID(uid);
    EXPECT_EQ(uid, "C");
}

TEST_F(CoreAudioDriverTest, StreamQueriesAndFormatCommands)
{
    NullAudioDeviceConfig config = Device("A", {1}, {2, 4}, 256, 48000.0);
    AudioStreamBasicDescription sixteen;
    sixteen.mSampleRate = 44100.0;
    sixteen.mFormatID = kAudioFormatLinearPCM;
    sixteen.mChannelsPerFrame = 2;
    sixteen.mBitsPerChannel = 16;
    // Gives the device a second format beside the one it runs in, so the format list has two
    // entries to choose from.
    config.extraFormats.push_back(sixteen);
    NullAudioSetup audio({config});
    ASSERT_EQ(audio.Open(), 0);
    CCoreAudioDriver* driver = audio.Driver();
    const AudioDeviceID id = driver->GetOutputAudioDeviceID();

    AudioNameList list;
    driver->GetOutputStreamsList(id, list);
    // A two-channel stream is called Stereo, while the four-channel one states its count.
    EXPECT_EQ(list, (AudioNameList{"Output Channel 1 Stereo", "Output Channel 2 (4 Channels)"}));
    driver->GetOutputChannelsList(list);
    // Channels are named by stream: Left and Right in a stereo stream, numbers in a larger one.
    // The mono input below needs no suffix at all.
    EXPECT_EQ(list, (AudioNameList{"Channel 1 Left", "Channel 1 Right", "Channel 2 - 1", "Channel 2 - 2",
                                   "Channel 2 - 3", "Channel 2 - 4"}));
    driver->GetInputChannelsList(list);
    EXPECT_EQ(list, AudioNameList{"Channel 1"});
    driver->GetStreamFormatsList(id, 1, 0, false, list);
    EXPECT_EQ(list, (AudioNameList{"2Ch-48000-32bit-lpcm", "2Ch-44100-16bit-lpcm"}));
    // Starts at 9 so that the 1 checked below must have been written by the call. Format numbers
    // start at 1, and the running format is the first.
    std::uint32_t index = 9;
    EXPECT_EQ(driver->GetCurrentFormatID(id, 1, 0, false, &index), 0);
    EXPECT_EQ(index, 1u);

    struct StreamCase {
        std::int16_t stream;
        OSStatus status;
    };
    // Stream numbers start at 1 and the device has two outputs, so 0 and 3 lie just outside the
    // range on either side.
    for (const StreamCase& c : {StreamCase{0, kStatusBadArgument}, StreamCase{1, 0}, StreamCase{2, 0},
                                StreamCase{3, kStatusBadArgument}}) {
        AudioStreamBasicDescription actual, physical;
        EXPECT_EQ(driver->GetStreamFormats(id, c.stream, 0, &actual, &physical), c.status) << c.stream;
    }
    // The list still holds the two formats from above; a stream that does not exist must clear it.
    driver->GetStreamFormatsList(id, 3, 0, false, list);
    EXPECT_TRUE(list.empty());

    std::uint32_t formatIndex = 5;
    // The record points at formatIndex, so changing that variable is enough to reuse it: 5 lies
    // beyond the two formats and is refused, 1 is accepted.
    CCoreAudioDriver::CoreAudioDriverCmd beyond{id, 1, 0, &formatIndex};
    EXPECT_EQ(driver->DoCommand(kCoreAudioDriverCmdSetPhysicalFormat, &beyond), kStatusBadArgument);
    formatIndex = 1;
    EXPECT_EQ(driver->DoCommand(kCoreAudioDriverCmdSetPhysicalFormat, &beyond), 0);

    driver->GetOutputSourcesList(id, list);
    // The configuration names no sources or clocks, yet each list comes back with one entry to
    // show.
    EXPECT_EQ(list, AudioNameList{"Unavailable"});
    driver->GetOutputClocksList(id, list);
    EXPECT_EQ(list, AudioNameList{"Internal"});
    EXPECT_FALSE(driver->GetHasPlayThru(id));
    driver->GetStreamsList(9999, list, 0);
    EXPECT_TRUE(list.empty());
    std::uint32_t frames = 1;
    EXPECT_EQ(driver->GetAudioBufferFrameSize(9999, &frames, 0), kStatusBadArgument);
    // The failing query overwrites the 1 with 0, so no stale size is left behind.
    EXPECT_EQ(frames, 0u);
}

namespace {

// A driver whose parameter update fails: the open must then undo all it made.
class FailingOpenDriver : public CCoreAudioDriver {
protected:
    // The status given here is the one the open command returns, which lets the test tell this
    // failure from any other.
    OSStatus UpdateDriverPrms() override { return kStatusGeneralFailure; }
};

// A plain function cannot hold state, so the counter travels as the client pointer, which must
// point to an int.
OSStatus CountingListener(AudioHardwarePropertyID, void* inClient)
{
    ++*static_cast<int*>(inClient);
    return 0;
}

} // namespace

TEST_F(CoreAudioDriverTest, FailedOpenDisposesTheDevicesItMade)
{
    NullAudioSetup audio({Device("A", {}, {2})});
    // The set-up supplies the device but is not opened itself, so this driver is the one that
    // makes and drops the device objects.
    FailingOpenDriver driver;
    EXPECT_EQ(driver.DoCommand(kAudioDriverCmdOpen, nullptr), kStatusGeneralFailure);
    EXPECT_EQ(driver.GetCurrentState(), kAudioDriverStateClosed);
    // The device still exists in the backend; it is the driver's own list that must be empty again
    // after the failure.
    EXPECT_EQ(driver.GetNumOfDevices(), 0u);
    EXPECT_EQ(CountAlerts(mAlerts, ListText(12002, 1)), 1);
    // The device keeps no listener of the driver: telling it reaches nobody.
    audio.Device().SimulateRateChange(22050.0);
    int told = 0;
    CAudioHardware::AddPropertyListener(&CountingListener, &told);
    audio.Backend().RemoveDevice("A");
    CAudioHardware::Poll();
    EXPECT_EQ(told, 1); // only this test's listener
    // The listener holds the address of the local counter, so the same pair must be unregistered
    // before the counter goes out of scope.
    CAudioHardware::RemovePropertyListener(&CountingListener, &told);
}
