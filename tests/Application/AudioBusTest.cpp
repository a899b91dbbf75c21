// The busses of the document manager heard on a Null device: mute, solo and
// mono reach the mixes the output managers pull; the bus effects windows; a
// reset of every bus; the bus strip following the manager both ways; the
// busses kept in a project record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include "../AudioEngine/EngineTestDoubles.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "AudioEngineStatus.h"
#include "BigEndian.h"
#include "BuiltInEffectsInSlots.h"
#include "CXAudioFileEditorWnd.h"
#include "CAudioOutputManager.h"
#include "CXAudioBusGUI.h"
#include "CXAudioRetMixerGUI.h"
#include "CXAudioSendsMixerWnd.h"
#include "CAudioSendsMgr.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAGVMetersGUI.h"
#include "CXMessageSlider.h"
#include "CXSerialMixerEffCompGUI.h"
#include "CTimePoller.h"
#include "CXButton.h"
#include "DocumentTestSupport.h"

namespace {

using namespace doctest;

// Frames in one cycle of the Null device. Output is interleaved stereo, so one cycle gives 2 * 256
// = 512 samples, the size the mono test checks.
constexpr std::uint32_t kCycle = 256;

// Renders its own left and right values on every frame: distinct channels
// show a mono fold-down, distinct values per bus show which busses sound.
class StereoGenerator : public CAudioGenerator {
public:
    // The generator turns itself on here, so a test only has to attach it to a bus to hear it.
    StereoGenerator(float inLeft, float inRight) : mValues{inLeft, inRight}
    {
        std::uint32_t on = 1;
        DoCommand(kAGCmdTurnOn, &on);
    }
    // Detaching takes the generator out of its mix before its memory goes. The manager therefore
    // has to be alive still, which is why the tests clear mGenerators before they reset mManager.
    ~StereoGenerator() override { SetAudioManager(nullptr, 0); }

    // With inAdd set the values are added to what the buffer holds, otherwise they replace it: a
    // buffer at 1 becomes 11 after a generator of 10 that adds, and 10 after one that does not.
    OSStatus FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                              std::uint32_t* outProduced, std::uint8_t inAdd, float) override
    {
        // mValues holds two entries, so channels past the second are left as they are.
        for (std::uint16_t c = 0; c < std::min<std::uint16_t>(inChannels, 2); ++c)
            for (std::uint32_t n = 0; n < inFrames; ++n)
                ioBuffers[c][n] = (inAdd != 0 ? ioBuffers[c][n] : 0.0f) + mValues[c];
        *outProduced = inFrames;
        return 0;
    }

private:
    float mValues[2];
};

// The manager made once the Null device's driver is open, as the program
// makes it, with two aux busses.
class AudioBusTest : public DocumentTest {
protected:
    // The device is described here but opened in the body, because the inherited manager has to go
    // first.
    AudioBusTest() : mAudio({StereoNullDevice(kCycle, 44100.0)})
    {
        // The order matters: the manager already held is dropped, the device is opened, and only
        // then is the manager the tests use built, so that it starts with an open driver.
        mManager.reset();
        EXPECT_EQ(mAudio.Open(), 0);
        mManager = std::make_unique<CAudioGeneratorManager>();
    }
    // Generators go first because each one detaches from its mix as it is destroyed. The manager
    // is an inherited member and would otherwise outlive mAudio, so it is reset here while the
    // device still exists.
    ~AudioBusTest() override
    {
        mGenerators.clear();
        mManager.reset();
    }

    // One generator per bus: bus b plays 10^b on both channels.
    void FeedEveryBus()
    {
        // Powers of ten make the sum readable: each digit of the heard value belongs to one bus.
        // With two aux busses the feeds are 1, 10 and 100, so 110 means that bus 0 is silent and
        // the other two sound.
        float value = 1.0f;
        for (std::int32_t bus = 0; bus <= static_cast<std::int32_t>(mManager->GetNumOfAuxBusses()); ++bus) {
            Feed(bus, value, value);
            value *= 10.0f;
        }
    }
    // The bus must exist, since the lookup of its mix throws for an unknown bus ID. A failed
    // ASSERT in this void helper leaves only the helper; the calling test goes on.
    void Feed(std::int32_t inBus, float inLeft, float inRight)
    {
        mGenerators.push_back(std::make_unique<StereoGenerator>(inLeft, inRight));
        ASSERT_EQ(mGenerators.back()->SetAudioManager(mManager->GetAudioManagerByBusID(inBus), 0), 0);
    }

    // The device output of one cycle, interleaved left/right.
    std::vector<float> Cycle()
    {
        // The cycle is run on request and its output collected, so a test decides exactly how much
        // audio passes between two checks.
        std::vector<float> out;
        EXPECT_EQ(mAudio.Device().RunCycles(1, nullptr, &out), 1u);
        return out;
    }
    // The one value every sample of a cycle holds (NaN when they differ).
    float Heard()
    {
        // An empty cycle gives -1, which differs from the 0 of a silent one. NaN compares unequal
        // to everything, so a cycle with differing samples fails whatever value the test expects;
        // signals with distinct channels are read through Cycle() instead.
        const std::vector<float> out = Cycle();
        if (out.empty())
            return -1.0f;
        for (float sample : out)
            if (sample != out.front())
                return std::nanf("");
        return out.front();
    }

    // The manager receives the bus number by address. It points at this function's own copy, which
    // lives only until the call returns.
    OSStatus Command(std::int32_t inCommand, std::uint32_t inBus)
    {
        return mManager->DoCommand(inCommand, &inBus);
    }

    NullAudioSetup mAudio;
    std::vector<std::unique_ptr<StereoGenerator>> mGenerators;
};

// The cases follow one rule: a bus sounds when it is not muted itself and either no bus is soloed
// or it is soloed too. Each case gives its commands, the sum heard and the flags left on the three
// busses.
TEST_F(AudioBusTest, MuteAndSoloDecideWhichBussesReachTheDevice)
{
    constexpr std::int32_t M = kAGMgrCmdBusToggleMute;
    constexpr std::int32_t S = kAGMgrCmdBusToggleSolo;
    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::uint32_t>> steps;
        float heard; // bus 0 plays 1, bus 1 10, bus 2 100
        // One {mute, solo} pair per bus, in bus order. A bus silenced because another is soloed
        // keeps mute at 0: after {S, 1} busses 0 and 2 are silent, yet their pairs stay {0, 0}.
        std::vector<CAudioGeneratorManagerBase::AudioBusStatus> flags;
    };
    const Case cases[] = {
        {"nothing set", {}, 111.0f, {{0, 0}, {0, 0}, {0, 0}}},
        {"main muted", {{M, 0}}, 110.0f, {{1, 0}, {0, 0}, {0, 0}}},
        {"mute toggled twice", {{M, 1}, {M, 1}}, 111.0f, {{0, 0}, {0, 0}, {0, 0}}},
        {"aux 1 soloed mutes the others", {{S, 1}}, 10.0f, {{0, 0}, {0, 1}, {0, 0}}},
        {"two soloed", {{S, 1}, {S, 2}}, 110.0f, {{0, 0}, {0, 1}, {0, 1}}},
        {"solo off again", {{S, 1}, {S, 1}}, 111.0f, {{0, 0}, {0, 0}, {0, 0}}},
        {"un-solo keeps a bus muted by itself", {{M, 2}, {S, 1}, {S, 1}}, 11.0f, {{0, 0}, {0, 0}, {1, 0}}},
        {"soloing a muted bus clears its mute", {{M, 1}, {S, 1}}, 10.0f, {{0, 0}, {0, 1}, {0, 0}}},
        {"muted after soloing stays silent", {{S, 1}, {M, 1}}, 0.0f, {{0, 0}, {1, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new manager so that no flag carries over. The generators leave
        // first, while the mixes they belong to still exist.
        mGenerators.clear();
        mManager.reset();
        mManager = std::make_unique<CAudioGeneratorManager>();
        ASSERT_EQ(mManager->InitializeAuxBusses(2), 0);
        FeedEveryBus();
        // The order of the steps is part of the case: mute then solo on bus 1 gives 10, because
        // soloing clears the mute, while solo then mute gives 0, because the mute stays and the
        // other busses are held back by the solo.
        for (const auto& [command, bus] : c.steps)
            ASSERT_EQ(Command(command, bus), 0);
        // An exact comparison works because 1, 10, 100 and their sums are whole numbers that a
        // float holds exactly.
        EXPECT_EQ(Heard(), c.heard);
        for (std::uint32_t bus = 0; bus < 3; ++bus) {
            CAudioGeneratorManagerBase::AudioBusStatus flags;
            ASSERT_EQ(mManager->GetAudioBusStatus(bus, &flags), 0);
            EXPECT_EQ(flags.mute, c.flags[bus].mute) << "bus " << bus;
            EXPECT_EQ(flags.solo, c.flags[bus].solo) << "bus " << bus;
        }
    }
}

TEST_F(AudioBusTest, MonoFoldsTheBusToHalfTheSumAndBack)
{
    // A ramp would do as well; distinct odd values show any other fold.
    Feed(0, 0.3f, -0.7f);
    // Half the sum is -0.2. Taking only the left channel would give 0.3 and a sum without halving
    // -0.4, so a wrong fold cannot pass.
    const float mono = (0.3f + -0.7f) / 2.0f;
    std::vector<float> out = Cycle();
    ASSERT_EQ(out.size(), 2u * kCycle);
    EXPECT_EQ(out[0], 0.3f);
    EXPECT_EQ(out[1], -0.7f);

    ASSERT_EQ(Command(kAGMgrCmdBusToggleMono, 0), 0);
    EXPECT_TRUE(mManager->IsAudioBusOnMono(0));
    out = Cycle();
    // Both channels of every frame have to carry the folded value, hence the walk over all 512
    // interleaved samples.
    for (std::size_t n = 0; n < out.size(); ++n)
        ASSERT_EQ(out[n], mono) << "sample " << n;

    // The command is a toggle, so sending it again has to give back the two separate channels and
    // not a widened mono signal.
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMono, 0), 0);
    EXPECT_FALSE(mManager->IsAudioBusOnMono(0));
    out = Cycle();
    EXPECT_EQ(out[0], 0.3f);
    EXPECT_EQ(out[1], -0.7f);
}

// Lookups of a missing bus answer in different ways: a status for commands, false for flag
// queries, null for windows and output managers, an empty text for the descriptor, and an
// exception for the mix. Callers have to handle the form that belongs to the method they use.
TEST_F(AudioBusTest, BusLookupsAndRefusedBusses)
{
    // With no aux busses only bus 0 exists.
    CAudioGeneratorManagerBase::AudioBusStatus flags;
    EXPECT_EQ(mManager->GetNumOfAuxBusses(), 0u);
    EXPECT_EQ(mManager->GetAudioBusStatus(0, &flags), 0);
    EXPECT_EQ(mManager->GetAudioBusStatus(0, nullptr), kStatusBadArgument);
    for (std::int32_t command : {kAGMgrCmdBusToggleMute, kAGMgrCmdBusToggleSolo, kAGMgrCmdBusToggleMono,
                                 kAGMgrCmdBusShowHideEffx})
        EXPECT_EQ(Command(command, 1), kStatusBadArgument) << command;
    EXPECT_EQ(mManager->GetAudioBusStatus(1, &flags), kStatusBadArgument);
    EXPECT_FALSE(mManager->IsAudioBusOnMute(1));
    EXPECT_FALSE(mManager->IsAudioBusOnMono(1));
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(1), nullptr);
    EXPECT_EQ(mManager->GetAudioOutputManagerByBusID(1), nullptr);
    EXPECT_EQ(mManager->GetAudioOutputManagerByBusID(0), mManager->GetAudioOutputManager());
    EXPECT_EQ(mManager->GetAudioBusDescriptor(0), "L&R Main Outputs");

    ASSERT_EQ(mManager->InitializeAuxBusses(2), 0);
    EXPECT_EQ(mManager->GetAudioBusDescriptor(2), "Aux - 2");
    EXPECT_EQ(mManager->GetAudioBusDescriptor(3), "");
    CAudioManager* aux2 = mManager->GetAudioManagerByBusID(2);
    ASSERT_NE(aux2, nullptr);
    EXPECT_NE(aux2, mManager->GetAudioManager());
    EXPECT_EQ(mManager->GetAudioBusByAudioManager(aux2), 2);
    EXPECT_EQ(mManager->GetAudioBusByAudioManager(mManager->GetAudioManager()), 0);
    // A mix that belongs to no bus is reported as bus 0, the same answer as for the main mix. A
    // result of 0 therefore does not prove that the mix is the main one.
    MixHolder other;
    EXPECT_EQ(mManager->GetAudioBusByAudioManager(other.mix), 0);
    EXPECT_THROW(mManager->GetAudioManagerByBusID(3), LException);
    EXPECT_EQ(mManager->GetAudioOutputManagerByBusID(2)->GetAudioManager(), aux2);

    // Made again with fewer busses: the old ones are gone.
    ASSERT_EQ(mManager->InitializeAuxBusses(0), 0);
    EXPECT_EQ(mManager->GetAudioBusStatus(2, &flags), kStatusBadArgument);
    // Nothing was fed in this test, so the device plays silence; 0 rather than -1 shows that the
    // cycle still delivers samples after the busses are made again.
    EXPECT_EQ(Heard(), 0.0f);
}

// The show/hide command has three outcomes: a hidden window is shown, a visible one behind another
// comes forward, and a visible one in front is hidden. The first show also makes the window.
TEST_F(AudioBusTest, EffectsWindowShowsBringsForwardAndHides)
{
    ASSERT_EQ(mManager->InitializeAuxBusses(1), 0);
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(1), nullptr);
    ASSERT_EQ(Command(kAGMgrCmdBusShowHideEffx, 1), 0);
    CXAudioSendsMixerWnd* window = mManager->GetAudioBusEffxWndByBusID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle().toStdString(), "Aux - 1 - Effx");
    EXPECT_EQ(window->GetRetMixerGUI()->GetNumOfSlotStrips(), CAudioGeneratorManager::kDefaultNumOfEffectSlots);
    // Activation arrives through the event loop, so the test waits for it; the next toggle depends
    // on which window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Behind another window: forward, then hidden, then shown again.
    QWidget front;
    front.resize(100, 100);
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    EXPECT_TRUE(mManager->IsAudioBusEffxWndVisible(1));
    EXPECT_FALSE(mManager->IsAudioBusEffxWndSelected(1));
    ASSERT_EQ(mManager->DoShowHideMixerWnd(1), 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(mManager->IsAudioBusEffxWndSelected(1));
    ASSERT_EQ(mManager->DoShowHideMixerWnd(1), 0);
    EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(1));
    ASSERT_EQ(mManager->DoShowHideMixerWnd(1), 0);
    EXPECT_TRUE(mManager->IsAudioBusEffxWndVisible(1));
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(1), window); // made once

    // 551 hides every window and keeps them.
    ASSERT_EQ(mManager->ShowHideAudioBusEffxWnd(0, 1), 0);
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdCloseAllBusEffxWnds, nullptr), 0);
    EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(0));
    EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(1));
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(1), window);
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(0)->windowTitle().toStdString(), "L&R Main Outputs - Effx");
}

// A window left for its first use is hidden and unmade until then; a
// project written meanwhile records it as a window made at start-up would
// be, and the first show makes it.
TEST_F(AudioBusTest, WindowOnFirstUseRecordsAsAMadeHiddenWindow)
{
    // The whole state of the manager as bytes, so that two managers can be compared byte for byte.
    const auto record = [this] {
        MemoryStream written;
        EXPECT_EQ(mManager->WriteProjectData(&written, nullptr), 0);
        return written.Bytes();
    };
    ASSERT_EQ(mManager->CreateAudioBusEffxWnd(0), 0);
    const std::vector<unsigned char> made = record();

    mGenerators.clear();
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    // An unknown bus gives kErrNilPointer here, not the kStatusBadArgument that the bus commands
    // return.
    EXPECT_EQ(mManager->CreateAudioBusEffxWndOnFirstUse(1), kErrNilPointer) << "no such bus";
    ASSERT_EQ(mManager->CreateAudioBusEffxWndOnFirstUse(0), 0);
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(0), nullptr);
    // HasAudioBusEffxWnd counts a window still waiting for its first use, while
    // GetAudioBusEffxWndByBusID returns null until the window is really made.
    EXPECT_TRUE(mManager->HasAudioBusEffxWnd(0));
    EXPECT_FALSE(mManager->HasAudioBusEffxWnd(1));
    EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(0));
    EXPECT_EQ(mManager->DoCloseAllBusEffxWnds(), 0);
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(0), nullptr) << "hiding needs no window";
    EXPECT_EQ(record(), made);
    // Writing the record made the window: the pointer was null just before and is set now, though
    // the window stays hidden.
    ASSERT_NE(mManager->GetAudioBusEffxWndByBusID(0), nullptr);
    EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(0));

    // The window of the last manager exists by now, so a new manager is needed to see the first
    // show make one.
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    ASSERT_EQ(mManager->CreateAudioBusEffxWndOnFirstUse(0), 0);
    ASSERT_EQ(mManager->DoShowHideMixerWnd(0), 0);
    ASSERT_NE(mManager->GetAudioBusEffxWndByBusID(0), nullptr);
    EXPECT_TRUE(mManager->IsAudioBusEffxWndVisible(0));
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(0)->windowTitle().toStdString(), "L&R Main Outputs - Effx");
}

// The master strip of a bus effects window is the gain of the bus's chain
// as a whole: it is heard, with or without an effect in a slot, its meters
// follow the chain's output, and the chain's bypass takes it out again.
TEST_F(AudioBusTest, TheMasterStripGainOfABusWindowIsHeardAndMetered)
{
    InstallBuiltInEffectsInSlots();
    // The program's ticks, and a manager made with them as the program makes it.
    ASSERT_EQ(CTimePoller::CreateTimePollerStaticInstance(), 0);
    // A local guard, so that the poller is disposed of even when a failed ASSERT leaves the test
    // early.
    struct DisposePoller {
        ~DisposePoller() { CTimePoller::DisposeTimePollerStaticInstance(); }
    } disposePoller;
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    Feed(0, 0.5f, 0.5f);
    ASSERT_EQ(Command(kAGMgrCmdBusShowHideEffx, 0), 0);
    CXAudioSendsMixerWnd* window = mManager->GetAudioBusEffxWndByBusID(0);
    ASSERT_NE(window, nullptr);
    CXSerialMixerEffCompGUI* strip = window->GetRetMixerGUI()->GetMasterStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->GetGainOnButton()->isChecked());
    CXMessageSlider* slider = strip->GetVMetersGUI()->GetLeftSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    CAudioSendsMgr* chain = window->GetRetMixerGUI()->GetChain();
    ASSERT_NE(chain, nullptr);
    // Levels are published on a tick and not while audio is rendered, so each check of the meters
    // needs a cycle first and then one SpendTime.
    CTimePoller::GetTimePoller()->SpendTime(EventRecord{});
    EXPECT_NEAR(chain->GetPublishedVMeterLevels().peakLeft, 0.5f, 1e-3f) << "metered at 0 dB, every slot empty";

    // The user moves the strip's gain (linked: both sides) to -6 dB.
    ASSERT_EQ(slider->MoveSlider(slider->TableValue2Norm(-6.0)), 0);
    // -6 dB is a factor of 10^(-0.3), about 0.501, so the 0.5 that is fed comes out near 0.2506.
    const float quieter = 0.5f * std::pow(10.0f, -6.0f / 20.0f);
    EXPECT_NEAR(Heard(), quieter, 1e-4f) << "with every slot empty";

    CTimePoller::GetTimePoller()->SpendTime(EventRecord{});
    const VMeterLevelsMsg levels = chain->GetPublishedVMeterLevels();
    EXPECT_NEAR(levels.peakLeft, quieter, 1e-3f);
    EXPECT_NEAR(levels.peakRight, quieter, 1e-3f);

    // An effect in slot 1 (a flat EQ) keeps the strip's gain.
    CXAudioEffectControlGUI* panel = window->GetRetMixerGUI()->GetSlotStrip(1)->GetAEControlGUI();
    ASSERT_EQ(panel->DoUserSelectedEffectCntrl(4, 0), 0);
    // Eight cycles, 2048 frames or about 46 ms at 44100 Hz, pass before the level is read. The
    // last sample of the next cycle is taken, because Heard() would give NaN if the samples still
    // differed slightly.
    for (int cycle = 0; cycle < 8; ++cycle)
        Cycle();
    const std::vector<float> out = Cycle();
    ASSERT_FALSE(out.empty());
    EXPECT_NEAR(out.back(), quieter, 1e-3f);

    // The chain's bypass gives the dry signal back.
    strip->GetBypassButton()->click();
    EXPECT_FLOAT_EQ(Heard(), 0.5f);
    // The second click switches the bypass off again, so the record written below describes a
    // chain whose gain is in effect.
    strip->GetBypassButton()->click();

    // A project keeps the gain: the next manager that reads it plays at the
    // same level, and the strip of its window shows the gain.
    MemoryStream written;
    ASSERT_EQ(mManager->WriteProjectData(&written, nullptr), 0);
    mGenerators.clear();
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    MemoryStream read(written.Bytes());
    ASSERT_EQ(mManager->ReadProjectData(&read, nullptr), 0);
    Feed(0, 0.5f, 0.5f);
    for (int cycle = 0; cycle < 8; ++cycle)
        Cycle();
    const std::vector<float> again = Cycle();
    ASSERT_FALSE(again.empty());
    EXPECT_NEAR(again.back(), quieter, 1e-3f);
    window = mManager->GetAudioBusEffxWndByBusID(0);
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->GetRetMixerGUI()->GetMasterStrip()->GetVMetersGUI()->GetLeftSlider()->GetSliderTableValue(),
                -6.0, 0.01);
}

TEST_F(AudioBusTest, ProjectRecordRestoresEveryBusAndItsWindow)
{
    // Each bus gets a different state: bus 1 is muted, bus 2 soloed and in mono, and bus 0 has a
    // shown window. A state restored to the wrong bus would show up.
    ASSERT_EQ(mManager->InitializeAuxBusses(2), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMute, 1), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleSolo, 2), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMono, 2), 0);
    ASSERT_EQ(mManager->ShowHideAudioBusEffxWnd(0, 1), 0);
    CXAudioSendsMixerWnd* master = mManager->GetAudioBusEffxWndByBusID(0);
    ASSERT_NE(master, nullptr);
    master->move(40, 60);
    MemoryStream written;
    std::uint32_t length = 0;
    ASSERT_EQ(mManager->WriteProjectData(&written, &length), 0);
    const std::vector<unsigned char> bytes = written.Bytes();
    ASSERT_EQ(length, bytes.size());
    // The checks below read the four-character ID at bytes 0 to 3 and the big-endian bus count at
    // bytes 8 to 11, so at least 12 bytes are needed.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "Cagm");
    EXPECT_EQ(BigEndian::Get32(bytes.data() + 8), 3u) << "the master bus and two aux busses";

    // A fresh manager with the same busses takes the flags, the mono mix and the shown window.
    mGenerators.clear();
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    ASSERT_EQ(mManager->InitializeAuxBusses(2), 0);
    RecordingView view;
    // The view is attached before the read so that it can count messages: one for the whole
    // restore, not one per bus.
    ASSERT_EQ(view.SetManager(mManager.get()), 0);
    MemoryStream read(bytes);
    std::uint32_t readLength = 0;
    ASSERT_EQ(mManager->ReadProjectData(&read, &readLength), 0);
    EXPECT_EQ(readLength, length);
    EXPECT_TRUE(mManager->IsAudioBusOnMute(1));
    EXPECT_TRUE(mManager->IsAudioBusOnSolo(2));
    EXPECT_TRUE(mManager->IsAudioBusOnMono(2));
    EXPECT_FALSE(mManager->IsAudioBusOnMute(0));
    ASSERT_NE(mManager->GetAudioBusEffxWndByBusID(0), nullptr);
    EXPECT_TRUE(mManager->IsAudioBusEffxWndVisible(0));
    EXPECT_EQ(mManager->GetAudioBusEffxWndByBusID(1), nullptr) << "a bus without a window stays without one";
    EXPECT_EQ(view.Count(kAGMgrMsgAllBusStatesChanged), 1);

    // Another number of busses is refused before anything is read.
    mManager.reset();
    mManager = std::make_unique<CAudioGeneratorManager>();
    // One aux bus makes two busses against the three in the record. Bus 1 is muted in the record,
    // so its flag staying clear shows that nothing was applied.
    ASSERT_EQ(mManager->InitializeAuxBusses(1), 0);
    MemoryStream other(bytes);
    EXPECT_EQ(mManager->ReadProjectData(&other, nullptr), kStatusProjectDataUnusable);
    EXPECT_FALSE(mManager->IsAudioBusOnMute(1));
    std::vector<unsigned char> foreign = bytes;
    // The manager still has the wrong number of busses here, yet the status is the foreign one:
    // the ID is checked before the count.
    foreign[0] = 'X';
    MemoryStream wrong(foreign);
    EXPECT_EQ(mManager->ReadProjectData(&wrong, nullptr), kStatusProjectDataForeign);
}

TEST_F(AudioBusTest, ResetClearsEveryBusAndTellsTheViews)
{
    ASSERT_EQ(mManager->InitializeAuxBusses(2), 0);
    FeedEveryBus();
    RecordingView view;
    ASSERT_EQ(view.SetManager(mManager.get()), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMute, 0), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleSolo, 2), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMono, 1), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusShowHideEffx, 1), 0);
    // Aux 1 is routed elsewhere while bus 2 is soloed, so the 100 heard next comes from bus 2
    // alone. The routing shows only after the reset, when all three busses have to add up to 111.
    ASSERT_EQ(mManager->GetAudioOutputManagerByBusID(1)->DoRedirectOutputTo(0, -1), 0);
    EXPECT_EQ(Heard(), 100.0f);

    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdResetAllBusEffx, nullptr), 0);
    for (std::uint32_t bus = 0; bus < 3; ++bus) {
        EXPECT_FALSE(mManager->IsAudioBusOnMute(bus)) << bus;
        EXPECT_FALSE(mManager->IsAudioBusOnSolo(bus)) << bus;
        EXPECT_FALSE(mManager->IsAudioBusOnMono(bus)) << bus;
        EXPECT_FALSE(mManager->IsAudioBusEffxWndVisible(bus)) << bus;
    }
    EXPECT_EQ(Heard(), 111.0f); // aux 1's routing is back too
    EXPECT_EQ(view.Count(kAGMgrMsgAllBusStatesChanged), 1);
    // The single mute message comes from the command above; the reset clears the mute without
    // sending another.
    EXPECT_EQ(view.Count(kAGMgrCmdBusToggleMute), 1);
    view.SetManager(nullptr);
}

// ---- The bus strip ---------------------------------------------------------------

// A placeholder holding the strip's controls named in inIDs.
std::unique_ptr<QWidget> StripPlaceholder(std::initializer_list<std::int32_t> inIDs)
{
    auto root = std::make_unique<QWidget>();
    root->resize(300, 30);
    int x = 0;
    // Places are 40 wide and start 44 apart, so five of them end at 216, inside the 300 of the
    // root. The root is their parent and deletes them.
    for (std::int32_t id : inIDs) {
        auto* place = new QWidget(root.get());
        place->setGeometry(x, 0, 40, 20);
        // The strip finds its places by this property and has no button for an ID left out. The
        // tests use 1200 for on/off, 1201 for mono, 1202 for effects, 1203 for mute and 1204 for
        // solo.
        place->setProperty("controlID", QString("aubG:%1").arg(id));
        x += 44;
    }
    return root;
}

class BusStripTest : public AudioBusTest {
protected:
    // The controls are made first, then bound to the manager and the bus. The root is shown last,
    // so that mouse clicks have a visible target.
    void MakeStrip(CXAudioBusGUI& outStrip, QWidget& ioRoot, std::uint32_t inBus)
    {
        ASSERT_EQ(outStrip.FinishCreate(&ioRoot), 0);
        ASSERT_EQ(outStrip.SetManager(mManager.get()), 0);
        ASSERT_EQ(outStrip.SetBusID(inBus), 0);
        ioRoot.show();
    }
    static void Click(CXButton* inButton)
    {
        ASSERT_NE(inButton, nullptr);
        // A real mouse click goes through the button's own event handling. The point (5, 5) lies
        // well inside a place of 40 by 20.
        QTest::mouseClick(inButton, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
};

TEST_F(BusStripTest, ButtonsDriveTheManagerAndEveryStripFollows)
{
    ASSERT_EQ(mManager->InitializeAuxBusses(1), 0);
    FeedEveryBus();
    auto rootA = StripPlaceholder({1200, 1201, 1202, 1203, 1204});
    auto rootB = StripPlaceholder({1200, 1201, 1203, 1204});
    auto rootAux = StripPlaceholder({1203, 1204});
    // The strips are declared after their root widgets and so are destroyed before them.
    CXAudioBusGUI stripA, stripB, stripAux;
    MakeStrip(stripA, *rootA, 0);
    MakeStrip(stripB, *rootB, 0);
    MakeStrip(stripAux, *rootAux, 1);
    EXPECT_EQ(stripB.GetEffxButton(), nullptr);
    EXPECT_EQ(stripAux.GetMonoButton(), nullptr);

    Click(stripA.GetMuteButton());
    EXPECT_TRUE(mManager->IsAudioBusOnMute(0));
    EXPECT_EQ(stripA.GetMuteButton()->GetValue(), 1);
    EXPECT_EQ(stripB.GetMuteButton()->GetValue(), 1);
    EXPECT_EQ(stripAux.GetMuteButton()->GetValue(), 0);
    EXPECT_EQ(Heard(), 10.0f);

    // Solo on the muted main bus clears its mute on both strips.
    Click(stripB.GetSoloButton());
    EXPECT_FALSE(mManager->IsAudioBusOnMute(0));
    EXPECT_TRUE(mManager->IsAudioBusOnSolo(0));
    for (CXAudioBusGUI* strip : {&stripA, &stripB}) {
        EXPECT_EQ(strip->GetMuteButton()->GetValue(), 0);
        EXPECT_EQ(strip->GetSoloButton()->GetValue(), 1);
    }
    EXPECT_EQ(Heard(), 1.0f);

    // Bus 0 plays 1 on both channels, and (1 + 1) / 2 is still 1, so mono does not alter the level
    // checked at the end.
    Click(stripA.GetMonoButton());
    EXPECT_TRUE(mManager->IsAudioBusOnMono(0));
    EXPECT_EQ(stripB.GetMonoButton()->GetValue(), 1);

    Click(stripA.GetEffxButton());
    EXPECT_TRUE(mManager->IsAudioBusEffxWndVisible(0));

    // The on/off button tells the other strips; the busses stay as they are.
    EXPECT_EQ(stripB.GetOnOffButton()->GetValue(), 1);
    // The on/off button is not returned as a CXButton, hence the cast; if it fails, Click stops on
    // the null pointer.
    Click(dynamic_cast<CXButton*>(stripA.GetOnOffButton()));
    EXPECT_EQ(stripA.GetOnOffButton()->GetValue(), 0);
    EXPECT_EQ(stripB.GetOnOffButton()->GetValue(), 0);
    EXPECT_EQ(Heard(), 1.0f);
}

// Commands go straight to the manager without any click, so the buttons can change only through
// the manager's messages.
TEST_F(BusStripTest, ModelChangesReachTheStrip)
{
    auto root = StripPlaceholder({1201, 1203, 1204});
    CXAudioBusGUI strip;
    MakeStrip(strip, *root, 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMute, 0), 0);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMono, 0), 0);
    EXPECT_EQ(strip.GetMuteButton()->GetValue(), 1);
    EXPECT_EQ(strip.GetMonoButton()->GetValue(), 1);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleSolo, 0), 0);
    EXPECT_EQ(strip.GetMuteButton()->GetValue(), 0);
    EXPECT_EQ(strip.GetSoloButton()->GetValue(), 1);
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdResetAllBusEffx, nullptr), 0);
    for (CXButton* button : {strip.GetMuteButton(), strip.GetSoloButton(), strip.GetMonoButton()})
        EXPECT_EQ(button->GetValue(), 0);
}

TEST_F(BusStripTest, WithoutAModelTheButtonsDoNothing)
{
    auto root = StripPlaceholder({1203});
    CXAudioBusGUI strip;
    // The strip gets its controls but no manager. The fixture's manager exists all the same, which
    // lets the test check that the click did not reach it.
    ASSERT_EQ(strip.FinishCreate(root.get()), 0);
    root->show();
    Click(strip.GetMuteButton());
    EXPECT_FALSE(mManager->IsAudioBusOnMute(0));
    EXPECT_EQ(strip.UpdateGUIs(), kErrNilPointer);
    EXPECT_EQ(strip.FinishCreate(nullptr), kErrNilPointer);
}

TEST_F(BusStripTest, TheEditorWindowsStripIsBoundToTheMainBus)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const std::string path = MakeFixture();
    ASSERT_FALSE(path.empty());
    CAudioFileEditorDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    CXAudioFileEditorWnd* window = document->GetEditorWindow();
    ASSERT_NE(window, nullptr);
    CXAudioBusGUI* strip = window->GetBusStrip();
    ASSERT_NE(strip, nullptr);
    // The test never binds the strip itself: the window has to have connected it to the manager
    // and to bus 0 when the document was opened.
    EXPECT_EQ(strip->GetManager(), mManager.get());
    EXPECT_EQ(strip->GetBusID(), 0u);
    for (CXButton* button : {strip->GetMonoButton(), strip->GetEffxButton(), strip->GetMuteButton(),
                             strip->GetSoloButton()})
        ASSERT_NE(button, nullptr);
    ASSERT_NE(strip->GetOnOffButton(), nullptr);
    ASSERT_EQ(Command(kAGMgrCmdBusToggleMute, 0), 0);
    EXPECT_EQ(strip->GetMuteButton()->GetValue(), 1);
}

} // namespace
