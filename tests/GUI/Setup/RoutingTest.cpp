// The routing selectors and dialogs: menus from the device's channels, a
// choice routed to the device channel it names, selectors of one manager in
// step, and a device without channels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "../../AudioEngine/EngineTestDoubles.h"
#include "../../AudioEngine/NullAudioTestSupport.h"
#include "CAudioOutputManager.h"
#include "CAudioInputManager.h"
#include "CXAudioInputMgrDLG.h"
#include "CXAudioOutputManagerGUI.h"
#include "CXAudioOutputMgrDLG.h"
#include "CXMenuController.h"
#include "ControlID.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

constexpr double kRate = 44100.0;
constexpr std::uint32_t kFrames = 256;

// A 1 kHz sine on the left channel only.
float LeftTone(std::uint16_t inChannel, std::uint64_t inFrame)
{
    // The right channel is exactly zero, so whatever sound appears at the device must have come
    // from the left one.
    if (inChannel != 0)
        return 0.0f;
    return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(inFrame) / kRate));
}

// Relative power at a frequency (Goertzel).
double Power(const std::vector<float>& inSignal, double inFrequency)
{
    // The loop is a two-step recurrence tuned to one frequency, and the power follows from its
    // last two states. It grows with the length of the signal, so results are compared between
    // signals of the same length. A signal of zeros gives exactly 0, but an empty one would divide
    // 0 by 0.
    const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * inFrequency / kRate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (float x : inSignal) {
        const double s = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / static_cast<double>(inSignal.size());
}

std::vector<float> Channel(const std::vector<float>& inInterleaved, std::size_t inChannel, std::size_t inChannels)
{
    std::vector<float> channel;
    // Interleaved samples of one channel lie inChannels apart: channel 1 of 2 takes samples 1, 3,
    // 5 and so on. The step must be above 0 or the loop would not advance.
    for (std::size_t i = inChannel; i < inInterleaved.size(); i += inChannels)
        channel.push_back(inInterleaved[i]);
    return channel;
}

// Two bevel buttons as another window holds them.
struct ButtonPair {
    // The window is declared first because both buttons are created with it as their parent, which
    // also deletes them.
    QWidget window;
    QPushButton* left = new QPushButton(&window);
    QPushButton* right = new QPushButton(&window);
    // The two buttons carry consecutive IDs, and the selector finds them by the object names made
    // from these.
    ButtonPair(OSType inSignature, std::int32_t inFirst)
    {
        left->setObjectName(QString::fromStdString(ControlID{inSignature, inFirst}.ToObjectName()));
        right->setObjectName(QString::fromStdString(ControlID{inSignature, inFirst + 1}.ToObjectName()));
    }
};

void ChooseItem(CXBevelController& ioButton, std::uint16_t inItem)
{
    // Items count from 1 and actions from 0. Triggering the action takes the same path as a choice
    // made by the user.
    ioButton.GetMacMenuH()->actions().at(inItem - 1)->trigger();
}

std::vector<std::string> Items(const CXBevelController& inButton)
{
    std::vector<std::string> items;
    for (std::uint16_t i = 1; i <= inButton.CountMenuItems(); ++i)
        items.push_back(inButton.GetMenuItemText(i));
    return items;
}

// The fixture plays the tone into a mix, which the output manager passes on to a stereo device
// that keeps what it is given, so routing can be checked in the samples and not just in the menus.
class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mAudio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        ASSERT_EQ(mTone.SetAudioManager(mMaster.mix, 0), 0);
        ASSERT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        // The manager learns of the driver after the device has been opened and before it is given
        // the mix, so its channels are known when the selectors build their menus.
        ASSERT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        mOutput.SetAudioManager(mMaster.mix);
    }
    // The manager lets go of the mix while both still exist. It is also the last member, so it is
    // destroyed before the mix and the device.
    void TearDown() override { mOutput.SetAudioManager(nullptr); }

    NullAudioSetup mAudio{{StereoNullDevice(kFrames, kRate)}};
    MixHolder mMaster{8192};
    SignalGenerator mTone{LeftTone};
    CAudioOutputManager mOutput;
};

TEST_F(RoutingTest, LeftToDeviceChannelOnePutsTheToneThereAndTheOtherSelectorFollows)
{
    // The control window's pair of buttons on the same manager.
    ButtonPair other(CXAudioOutputManagerGUI::kSignature, CXAudioOutputManagerGUI::kFirstButtonID);
    CXAudioOutputManagerGUI otherSelector;
    ASSERT_EQ(otherSelector.FinishCreate(&other.window), 0);
    otherSelector.SetManager(&mOutput);
    // Unchanged routing sends the left channel to the first device channel, which is item 3 and so
    // index 2.
    EXPECT_EQ(other.left->text().toStdString(), Items(*otherSelector.GetButton(0)).at(2));

    ScriptedModalRunner runner;
    // The action stands in for the user while the dialog is open. A failed ASSERT inside it
    // returns from the lambda alone, and the test goes on after ExecuteDialog.
    runner.mAction = [&](QDialog& ioDialog) {
        auto* dialog = dynamic_cast<CXAudioOutputMgrDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        CXBevelController* left = dialog->GetSelector()->GetButton(0);
        const auto items = Items(*left);
        ASSERT_EQ(items.size(), 4u); // None, separator, two device channels
        EXPECT_EQ(items[0], "None");
        // Item 4 is device channel 1, as the first two items are not channels.
        ChooseItem(*left, 4);
        // The second selector is checked while the dialog is still open, which proves that it
        // follows the manager at once and not when the dialog closes.
        EXPECT_EQ(otherSelector.GetButton(0)->GetCurrentMenuItem(), 4);
        EXPECT_EQ(other.left->text().toStdString(), items[3]);
        dialog->ProcessCommand(kCmdDialogCancel);
    };
    EXPECT_EQ(CXAudioOutputMgrDLG::ExecuteDialog(&mOutput), 0);
    // -2 is neither a channel nor the -1 for none, so a call that left the value alone could not
    // pass for an answer.
    std::int32_t destination = -2;
    mOutput.GetOutputRedirection(0, &destination);
    EXPECT_EQ(destination, 1) << "Cancel keeps the live change";

    std::vector<float> kept;
    ASSERT_EQ(mAudio.Device().RunCycles(40, nullptr, &kept), 40u);
    const auto channel0 = Channel(kept, 0, 2);
    const auto channel1 = Channel(kept, 1, 2);
    // The tone must stand out at 1 kHz by a factor of 100 over 3 kHz, where nothing is played. The
    // small added amount keeps a silent channel from passing. The right channel holds silence, so
    // it cannot disturb this even if it is routed to the same place.
    EXPECT_GT(Power(channel1, 1000.0), 100.0 * Power(channel1, 3000.0) + 1e-3);
    EXPECT_EQ(Power(channel0, 1000.0), 0.0);
    // ASSERT stops at the first sample that is not zero, instead of reporting thousands of them.
    for (float x : channel0)
        ASSERT_EQ(x, 0.0f);
}

TEST_F(RoutingTest, NoneSendsMinusOneAndResetRebuildsFromTheManager)
{
    ButtonPair pair(CXAudioOutputManagerGUI::kSignature, CXAudioOutputManagerGUI::kFirstButtonID);
    CXAudioOutputManagerGUI selector;
    ASSERT_EQ(selector.FinishCreate(&pair.window), 0);
    selector.SetManager(&mOutput);
    // Item 1 of the right button is "None".
    ChooseItem(*selector.GetButton(1), 1);
    // The starting value is a positive number, so the negative result has to come from the
    // manager.
    std::int32_t destination = 5;
    mOutput.GetOutputRedirection(1, &destination);
    EXPECT_LT(destination, 0);
    EXPECT_EQ(pair.right->text().toStdString(), "None");
    // The reset is sent to the manager and not to the selector. The button goes back to item 4,
    // device channel 1, because it rebuilds from the manager's state.
    mOutput.DoCommand(kIOMgrCmdResetRedirection, nullptr);
    EXPECT_EQ(selector.GetButton(1)->GetCurrentMenuItem(), 4);
}

// The items that carry a check mark, by number.
std::vector<std::uint16_t> MarkedRoutingItems(const CXBevelController& inButton)
{
    std::vector<std::uint16_t> marked;
    for (std::uint16_t i = 1; i <= inButton.CountMenuItems(); ++i) {
        if (inButton.GetMacMenuH()->actions().at(i - 1)->isChecked())
            marked.push_back(i);
    }
    return marked;
}

// Opening a routing pop-up shows the current routing checked, also after a
// choice made there or through another selector of the same manager.
TEST_F(RoutingTest, ThePopUpMenusCheckTheCurrentChoice)
{
    ButtonPair pair(CXAudioOutputManagerGUI::kSignature, CXAudioOutputManagerGUI::kFirstButtonID);
    CXAudioOutputManagerGUI selector;
    ASSERT_EQ(selector.FinishCreate(&pair.window), 0);
    selector.SetManager(&mOutput);
    // The second pair uses the same IDs as the first. They do not clash, because each selector
    // searches its own window.
    ButtonPair other(CXAudioOutputManagerGUI::kSignature, CXAudioOutputManagerGUI::kFirstButtonID);
    CXAudioOutputManagerGUI otherSelector;
    ASSERT_EQ(otherSelector.FinishCreate(&other.window), 0);
    otherSelector.SetManager(&mOutput);

    // At the start the left channel goes to device channel 0, item 3, and the right one to device
    // channel 1, item 4.
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(0)), std::vector<std::uint16_t>{3});
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(1)), std::vector<std::uint16_t>{4});

    ChooseItem(*selector.GetButton(0), 4);
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(0)), std::vector<std::uint16_t>{4});
    EXPECT_EQ(MarkedRoutingItems(*otherSelector.GetButton(0)), std::vector<std::uint16_t>{4});

    // This time the choice is made in the other selector, so following is proved in both
    // directions, and with "None" as well as a channel.
    ChooseItem(*otherSelector.GetButton(1), 1);
    EXPECT_EQ(MarkedRoutingItems(*otherSelector.GetButton(1)), std::vector<std::uint16_t>{1});
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(1)), std::vector<std::uint16_t>{1});

    mOutput.DoCommand(kIOMgrCmdResetRedirection, nullptr);
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(0)), std::vector<std::uint16_t>{3});
    EXPECT_EQ(MarkedRoutingItems(*selector.GetButton(1)), std::vector<std::uint16_t>{4});
}

TEST(RoutingItems, ItemsMapToDeviceChannelsBothWays)
{
    struct Case {
        std::uint16_t item;
        std::int32_t channel;
    };
    // A channel's item is its number plus 3, so item 10 is channel 7. Item 2 is the separator and
    // counts as none, like item 1. The way back gives item 1 for -1, so the separator is never
    // chosen.
    for (const Case& c : {Case{1, -1}, Case{2, -1}, Case{3, 0}, Case{4, 1}, Case{10, 7}})
        EXPECT_EQ(CAudioIOManagerGUI::DeviceChannelOfItem(c.item), c.channel) << c.item;
    EXPECT_EQ(CAudioIOManagerGUI::ItemOfDeviceChannel(-1), 1);
    EXPECT_EQ(CAudioIOManagerGUI::ItemOfDeviceChannel(0), 3);
    EXPECT_EQ(CAudioIOManagerGUI::ItemOfDeviceChannel(7), 10);
}

// A device without inputs: each input button holds "None" alone.
TEST(RoutingInputs, DeviceWithoutInputsOffersNoneOnly)
{
    NullAudioSetup audio{{StereoNullDevice(kFrames, kRate)}};
    ASSERT_EQ(audio.Open(), 0);
    CAudioInputManager input;
    ASSERT_EQ(input.Initialize(0, kFrames), 0);
    ScriptedModalRunner runner;
    runner.mAction = [&](QDialog& ioDialog) {
        auto* dialog = dynamic_cast<CXAudioInputMgrDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(dialog, nullptr);
        for (std::uint32_t channel : {0u, 1u}) {
            CXBevelController* button = dialog->GetSelector()->GetButton(channel);
            // With no channels to offer, the separator is left out as well, and the button itself
            // reads "None".
            EXPECT_EQ(Items(*button), std::vector<std::string>{"None"});
            EXPECT_EQ(button->GetDescriptor(), "None");
        }
        dialog->ProcessCommand(kCmdDialogOK);
    };
    // OK answers 1, where the cancelled output dialog above answered 0.
    EXPECT_EQ(CXAudioInputMgrDLG::ExecuteDialog(&input), 1);
}

TEST(RoutingDialogs, MissingManagerAnswersZero)
{
    ScriptedModalRunner runner;
    EXPECT_EQ(CXAudioOutputMgrDLG::ExecuteDialog(nullptr), 0);
    // The runner counts the dialogs it runs, so 0 shows that the missing manager was noticed
    // before a dialog was put up. The answer alone could not tell this from a cancelled one.
    EXPECT_EQ(runner.mRuns, 0);
}

} // namespace
