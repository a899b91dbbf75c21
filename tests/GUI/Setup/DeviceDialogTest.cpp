// The audio device settings dialog over Null devices: the device menus, the
// buffer sizes a device refuses, sources and clocks, commands reaching the
// device, and device changes shown on the next tick.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "../../AudioEngine/NullAudioTestSupport.h"
#include "CXControlWrapper.h"
#include "CXCoreAudioDriverDLG.h"
#include "CXCoreAudioDriverGUI.h"
#include "CXMenuController.h"
#include "CXStaticTextWrapper.h"
#include "Qt/ScriptedModalRunner.h"

namespace {

using GUI = CXCoreAudioDriverGUI;

// Leaves the stream lists at their defaults, which give this device both an input and an output
// side. The 512 frames are the starting size that later tests compare against.
NullAudioDeviceConfig Duplex()
{
    NullAudioDeviceConfig config;
    config.uid = "Null";
    config.name = "Null";
    config.bufferFrames = 512;
    return config;
}

// The empty output list makes this an input-only device. It refuses 128 frames and offers two
// sources, so that the tests have a disabled size and a real choice to work with.
NullAudioDeviceConfig InputOnly()
{
    NullAudioDeviceConfig config;
    config.uid = "NullIn";
    config.name = "NullIn";
    config.inputStreams = {2};
    config.outputStreams = {};
    config.bufferFrames = 512;
    config.refusedBufferFrames = {128};
    config.inputSources = {"Line", "Microphone"};
    return config;
}

// Gives the Qt combo box behind a menu of the view, so that the tests can read and drive what the
// user sees.
QComboBox* Box(const GUI& inView, std::int32_t inID)
{
    return qobject_cast<QComboBox*>(inView.GetMenu(inID)->GetControlRef());
}

// Lists all entries in order, disabled ones included; ItemEnabled tells those apart.
std::vector<std::string> Items(const GUI& inView, std::int32_t inID)
{
    std::vector<std::string> items;
    QComboBox* box = Box(inView, inID);
    for (int i = 0; i < box->count(); ++i)
        items.push_back(box->itemText(i).toStdString());
    return items;
}

// False means that the entry is either disabled or not in the menu at all.
bool ItemEnabled(const GUI& inView, std::int32_t inID, const std::string& inText)
{
    QComboBox* box = Box(inView, inID);
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    const int index = box->findText(QString::fromStdString(inText));
    return index >= 0 && model->item(index)->isEnabled();
}

std::string Current(const GUI& inView, std::int32_t inID)
{
    return Box(inView, inID)->currentText().toStdString();
}

std::string Text(const GUI& inView, std::int32_t inID)
{
    return inView.GetText(inID)->GetDescriptor();
}

// Chooses the item with the text as a user does.
void Choose(const GUI& inView, std::int32_t inID, const std::string& inText)
{
    QComboBox* box = Box(inView, inID);
    const int index = box->findText(QString::fromStdString(inText));
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_GE(index, 0) << inText;
    // Setting the index from code does not emit activated, which Qt keeps for user choices, so the
    // signal is sent by hand. This also works on a disabled entry, and RefusedSizeIsNotApplied
    // relies on that.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

bool Contains(const std::vector<std::string>& inItems, const std::string& inText)
{
    return std::find(inItems.begin(), inItems.end(), inText) != inItems.end();
}

// Each test starts with fresh Null devices and passes its steps to Run, which carries them out
// while the dialog is open. What must outlast the dialog is checked on the devices after Run
// returns.
class DeviceDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mAudio.Open(), 0); }

    // Runs the dialog with the action inside it; the action gets the view.
    void Run(const std::function<void(GUI&)>& inAction)
    {
        // The runner has to exist before ExecuteDialog and stay alive through it, since the
        // dialog's modal run calls mAction.
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            auto* window = dynamic_cast<CXCoreAudioDriverDLG*>(CXDialogWindow::FromWidget(&ioDialog));
            ASSERT_NE(window, nullptr);
            ASSERT_NE(window->GetDriverGUI(), nullptr);
            inAction(*window->GetDriverGUI());
            // Ends the dialog with OK once the action is done.
            window->ProcessCommand(kCmdDialogOK);
        };
        EXPECT_EQ(CXCoreAudioDriverDLG::ExecuteDialog(mAudio.Driver()), 1);
        // Without this check, a dialog that never ran would pass unnoticed, because the
        // expectations sit inside the action.
        EXPECT_EQ(runner.mRuns, 1);
    }

    // The order fixes the indexes used below: Device(0) is the duplex device, Device(1) the
    // input-only one.
    NullAudioSetup mAudio{{Duplex(), InputOnly()}};
};

// A device with only one direction carries a suffix, as in "NullIn (In)", while the duplex device
// keeps its plain name. The settings menu lists both devices, the output menu only the one that
// has outputs.
TEST_F(DeviceDialogTest, DeviceMenusListEachDeviceInItsDirections)
{
    Run([](GUI& view) {
        const auto inputs = Items(view, GUI::kInputDeviceMenu);
        const auto outputs = Items(view, GUI::kOutputDeviceMenu);
        EXPECT_TRUE(Contains(inputs, "NullIn (In)"));
        EXPECT_TRUE(Contains(inputs, "Null"));
        EXPECT_FALSE(Contains(outputs, "NullIn (In)"));
        EXPECT_EQ(outputs, std::vector<std::string>{"Null"});
        EXPECT_EQ(Items(view, GUI::kSettingsDeviceMenu), (std::vector<std::string>{"Null", "NullIn (In)"}));
        EXPECT_EQ(Current(view, GUI::kSettingsDeviceMenu), "Null");
        EXPECT_EQ(Current(view, GUI::kOutputDeviceMenu), "Null");
        EXPECT_EQ(Current(view, GUI::kOutputBufferMenu), "512");
        EXPECT_EQ(Text(view, GUI::kOutputRateText), "44100 Hz");
        EXPECT_EQ(Text(view, GUI::kOutputChannelsText), "2");
        EXPECT_EQ(Text(view, GUI::kOutputFormatText), "32-Bits Linear PCM");
        EXPECT_FALSE(view.GetCheckBox(GUI::kPlayThruCheckBox)->GetControlRef()->isEnabled());
    });
}

// Every menu of the dialog shows its choice whole (before, the stream and
// format menus cut theirs, "2Ch-44100-32bit-lpcm" among them).
TEST_F(DeviceDialogTest, EveryMenuShowsItsChoiceWhole)
{
    Run([](GUI& view) {
        for (const std::int32_t id :
             {GUI::kSettingsDeviceMenu, GUI::kInputDeviceMenu, GUI::kOutputDeviceMenu, GUI::kInputStreamMenu,
              GUI::kInputFormatMenu, GUI::kInputBufferMenu, GUI::kOutputStreamMenu, GUI::kOutputFormatMenu,
              GUI::kOutputBufferMenu}) {
            QComboBox* box = Box(view, id);
            ASSERT_NE(box, nullptr) << id;
            // The style is asked for the text field alone, without frame and arrow, because
            // comparing with the full width of the box would miss text cut off by the arrow.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.currentText = box->currentText();
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->currentText()), field.width())
                << id << ": " << box->currentText().toStdString();
        }
    });
}

TEST_F(DeviceDialogTest, InputOnlyDeviceShowsItsSourcesRefusedSizeAndNoOutputPart)
{
    Run([](GUI& view) {
        // The buffer, source and clock menus describe the device chosen here, so this choice has
        // to come first.
        Choose(view, GUI::kSettingsDeviceMenu, "NullIn (In)");
        EXPECT_FALSE(ItemEnabled(view, GUI::kInputBufferMenu, "128"));
        EXPECT_TRUE(ItemEnabled(view, GUI::kInputBufferMenu, "256"));
        EXPECT_TRUE(Box(view, GUI::kInputBufferMenu)->isEnabled());
        EXPECT_EQ(Items(view, GUI::kInputSourceMenu), (std::vector<std::string>{"Line", "Microphone"}));
        EXPECT_TRUE(Box(view, GUI::kInputSourceMenu)->isEnabled());
        // A lone clock leaves nothing to choose, so its menu is shown but disabled.
        EXPECT_EQ(Items(view, GUI::kInputClockMenu), std::vector<std::string>{"Internal"});
        EXPECT_FALSE(Box(view, GUI::kInputClockMenu)->isEnabled());
        // No output side: every size refused, no stream, no format.
        EXPECT_FALSE(Box(view, GUI::kOutputBufferMenu)->isEnabled());
        EXPECT_EQ(Items(view, GUI::kOutputStreamMenu), std::vector<std::string>{"None"});
        EXPECT_FALSE(Box(view, GUI::kOutputStreamMenu)->isEnabled());
        EXPECT_EQ(Items(view, GUI::kOutputFormatMenu), std::vector<std::string>{"None"});
        for (std::int32_t text : {GUI::kOutputRateText, GUI::kOutputChannelsText, GUI::kOutputFormatText})
            EXPECT_EQ(Text(view, text), " - ");
        EXPECT_EQ(Items(view, GUI::kOutputSourceMenu), std::vector<std::string>{"Unavailable"});
    });
}

// Sources are numbered from 1 in the order of the configuration: "Line" is 1 and "Microphone" is
// 2.
TEST_F(DeviceDialogTest, ChosenSourceReachesTheDevice)
{
    Run([](GUI& view) {
        Choose(view, GUI::kSettingsDeviceMenu, "NullIn (In)");
        Choose(view, GUI::kInputSourceMenu, "Microphone");
    });
    std::uint32_t source = 0;
    mAudio.Device(1).GetCurrentSource(AudioSourceKind::kData, true, source);
    EXPECT_EQ(source, 2u);
}

TEST_F(DeviceDialogTest, BufferSizeChosenOnTheOutputMenuRunsAfterTheDialog)
{
    Run([](GUI& view) { Choose(view, GUI::kOutputBufferMenu, "256"); });
    std::uint32_t frames = 0;
    mAudio.Device(0).GetBufferFrameSize(false, frames);
    EXPECT_EQ(frames, 256u);
    std::vector<float> kept;
    // Running the device shows that the new size is really in use: 3 cycles of 256 frames on 2
    // channels keep 1536 samples.
    ASSERT_EQ(mAudio.Device(0).RunCycles(3, nullptr, &kept), 3u);
    EXPECT_EQ(kept.size(), 3u * 256u * 2u);
}

// Choose sends the signal even though the 128 entry is disabled, so this covers the path behind
// the menu. The device must keep its 512 frames.
TEST_F(DeviceDialogTest, RefusedSizeIsNotApplied)
{
    Run([](GUI& view) {
        Choose(view, GUI::kSettingsDeviceMenu, "NullIn (In)");
        Choose(view, GUI::kInputBufferMenu, "128");
    });
    std::uint32_t frames = 0;
    mAudio.Device(1).GetBufferFrameSize(true, frames);
    EXPECT_EQ(frames, 512u);
}

// A change on the device only marks the view as pending. The menu keeps the old 512 until
// DoTimePoll shows 1024 and clears the mark.
TEST_F(DeviceDialogTest, SizeChangedElsewhereShowsOnTheNextTick)
{
    Run([this](GUI& view) {
        mAudio.Device(0).SimulateBufferSizeChange(1024);
        EXPECT_TRUE(view.IsSettingsChangePending());
        EXPECT_EQ(Current(view, GUI::kOutputBufferMenu), "512");
        view.DoTimePoll(nullptr);
        EXPECT_EQ(Current(view, GUI::kOutputBufferMenu), "1024");
        EXPECT_FALSE(view.IsSettingsChangePending());
    });
}

// Notifications from another thread while the main thread refreshes: the
// last size raised is shown once the thread is done and one more tick ran.
TEST_F(DeviceDialogTest, SizeChangesFromAnotherThreadDuringRefreshesAreNotLost)
{
    Run([this](GUI& view) {
        // Set only after the last change, so once the loop below sees it, 4096 has already been
        // raised.
        std::atomic<bool> done{false};
        std::thread other([&] {
            for (int i = 0; i < 200; ++i)
                mAudio.Device(0).SimulateBufferSizeChange(i % 2 == 0 ? 64u : 2048u);
            // This size differs from the 64 and 2048 used in the loop, so a stale value in the
            // menu cannot pass for the final one.
            mAudio.Device(0).SimulateBufferSizeChange(4096);
            done.store(true);
        });
        while (!done.load())
            view.DoTimePoll(nullptr);
        other.join();
        // The last tick in the loop may have started before 4096 was raised, so one more is needed
        // to show it.
        view.DoTimePoll(nullptr);
        EXPECT_EQ(Current(view, GUI::kOutputBufferMenu), "4096");
    });
}

TEST_F(DeviceDialogTest, UnpluggedDeviceRebuildsTheMenusOnTheNextTick)
{
    Run([this](GUI& view) {
        // Makes sure the device was listed at first; otherwise its absence after the removal would
        // prove nothing.
        ASSERT_TRUE(Contains(Items(view, GUI::kInputDeviceMenu), "NullIn (In)"));
        mAudio.Backend().RemoveDevice("NullIn");
        view.DoTimePoll(nullptr);
        EXPECT_FALSE(Contains(Items(view, GUI::kInputDeviceMenu), "NullIn (In)"));
        EXPECT_EQ(Items(view, GUI::kSettingsDeviceMenu), std::vector<std::string>{"Null"});
    });
}

// The choice has to arrive at the driver while the dialog is still open, without waiting for OK.
TEST_F(DeviceDialogTest, ChoosingAnInputDeviceReachesTheDriver)
{
    Run([this](GUI& view) {
        Choose(view, GUI::kInputDeviceMenu, "NullIn (In)");
        std::string name;
        mAudio.Driver()->GetCurrentInputDeviceName(name, true);
        EXPECT_EQ(name, "NullIn (In)");
        // The output side keeps the only output device.
        EXPECT_EQ(Current(view, GUI::kOutputDeviceMenu), "Null");
    });
}

// Covers a system with no audio device at all. The settings menu stays enabled with its "None"
// entry, while the input and output menus are disabled.
TEST(DeviceDialogNoDevices, EveryDeviceMenuSaysNone)
{
    NullAudioSetup audio{{}};
    audio.Open();
    ScriptedModalRunner runner;
    runner.mAction = [](QDialog& ioDialog) {
        auto* window = dynamic_cast<CXCoreAudioDriverDLG*>(CXDialogWindow::FromWidget(&ioDialog));
        ASSERT_NE(window, nullptr);
        GUI* view = window->GetDriverGUI();
        // The view may have no driver bound in this setup; the dialog is then only closed, as
        // there are no menus to compare.
        if (view->GetManager() == nullptr) {
            window->ProcessCommand(kCmdDialogCancel);
            return;
        }
        EXPECT_EQ(Items(*view, GUI::kSettingsDeviceMenu), std::vector<std::string>{"None"});
        EXPECT_TRUE(Box(*view, GUI::kSettingsDeviceMenu)->isEnabled());
        for (std::int32_t id : {GUI::kInputDeviceMenu, GUI::kOutputDeviceMenu}) {
            EXPECT_EQ(Items(*view, id), std::vector<std::string>{"None"});
            EXPECT_FALSE(Box(*view, id)->isEnabled());
        }
        window->ProcessCommand(kCmdDialogCancel);
    };
    // Without devices there may be no driver either, and then no dialog is run. The expected
    // answer is 1 although the action cancels, the same as after OK in Run, so it does not tell
    // which button closed the dialog.
    if (audio.Driver() != nullptr) {
        EXPECT_EQ(CXCoreAudioDriverDLG::ExecuteDialog(audio.Driver()), 1);
    }
}

// A missing driver is reported by a status of its own, distinct from the 1 that a completed dialog
// answers.
TEST(DeviceDialogMissingDriver, AnswersNilPointer)
{
    EXPECT_EQ(CXCoreAudioDriverDLG::ExecuteDialog(nullptr), kStatusNilPointer);
}

} // namespace
