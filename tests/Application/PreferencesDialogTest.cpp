// The preferences dialog over the preference manager: OK applies the
// general pane's switches and writes the file; Cancel writes nothing; the
// tab shown last is the one the next dialog opens on.
#include "AppSetupCommands.h"
#include "AppTestSupport.h"
#include "PrefsTestSupport.h"

#include <QCheckBox>
#include <QTabWidget>

#include "AppCommands.h"
#include "CAudioFileFactory.h"
#include "CAudioGenerator.h"
#include "CXCommandActions.h"
#include "CAudioGeneratorGUI.h"
#include "CGeneralVELMOPref.h"
#include "CVELMOPrefManager.h"
#include "CXControlWrapper.h"
#include "CXGeneralVELMOPrefGUI.h"
#include "CXVelmoraPrefDLG.h"
#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioIOManagerGUI.h"
#include "CAudioOutputManager.h"
#include "CCoreAudioDriver.h"
#include "CXAudioOutputMgrDLG.h"
#include "CXMenuController.h"
#include "CXVELMOAudioPrefGUI.h"
#include "CVELMOEditorPref.h"
#include "CXVELMOEditorPrefGUI.h"
#include "CVELMOPlugInsPref.h"
#include "CXVELMOPlugInsPrefGUI.h"
#include "Qt/ScriptedModalRunner.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "CAudioFileClipboard.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFilePlayer.h"
#include "CTransportUser.h"
#include "CXColorSwatchControl.h"
#include "CXEditNumCntrl.h"
#include "CXMessageSlider.h"
#include "CXWaveformGUI.h"
#include "CLevelDisplayerSetter.h"
#include "CXLevelRulerView.h"
#include "RGBColor.h"

using namespace apptest;

namespace {

// The 16-bit field at inOffset of the general group's record in the file.
std::uint16_t GeneralField(const std::string& inFile, std::size_t inOffset)
{
    const std::size_t chunk = inFile.find("gnlD");
    EXPECT_NE(chunk, std::string::npos);
    const std::size_t at = chunk + 8 + 4 + inOffset; // header, version, field
    return static_cast<std::uint16_t>((static_cast<unsigned char>(inFile.at(at)) << 8) |
                                      static_cast<unsigned char>(inFile.at(at + 1)));
}
constexpr std::size_t kLinkSlidersOffset = 214;

class PreferencesDialogTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);
        CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(true);
        ASSERT_EQ(mManager.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
    }
    void TearDown() override
    {
        CAudioGeneratorGUI::SetLinkLRSlidersCntrlsFlag(true);
        AppFixture::TearDown();
    }

    // Runs the dialog: inAction acts on it, then inCommand ends it.
    void Run(const std::function<void(CXVelmoraPrefDLG&)>& inAction, std::int32_t inCommand)
    {
        RunPreferences(mManager, inAction, inCommand);
    }

    static void Untick(CXVelmoraPrefDLG& ioDialog, std::int32_t inID)
    {
        auto* box = qobject_cast<QCheckBox*>(ioDialog.GetGeneralPane()->GetControl(inID)->GetControlRef());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isChecked());
        box->click();
    }

    CVELMOPrefManager mManager;
};

TEST_F(PreferencesDialogTest, UntickedLinkedSlidersAreAppliedAndWrittenAfterOK)
{
    ASSERT_EQ(GeneralField(ReadAll(PrefsFile()), kLinkSlidersOffset), 1);
    Run([](CXVelmoraPrefDLG& dialog) { Untick(dialog, CXGeneralVELMOPrefGUI::kLinkSliders); }, kCmdDialogOK);
    EXPECT_EQ(GeneralField(ReadAll(PrefsFile()), kLinkSlidersOffset), 0);
    EXPECT_FALSE(CAudioGeneratorGUI::GetLinkLRSlidersCntrlsFlag());
}

TEST_F(PreferencesDialogTest, CancelLeavesTheFileAndTheLiveSettingsAlone)
{
    const std::string before = ReadAll(PrefsFile());
    Run([](CXVelmoraPrefDLG& dialog) { Untick(dialog, CXGeneralVELMOPrefGUI::kLinkSliders); }, kCmdDialogCancel);
    EXPECT_EQ(ReadAll(PrefsFile()), before);
    EXPECT_TRUE(CAudioGeneratorGUI::GetLinkLRSlidersCntrlsFlag());
    // The next opening shows the live value again.
    Run([](CXVelmoraPrefDLG& dialog) {
        EXPECT_EQ(dialog.GetGeneralPane()->GetControl(CXGeneralVELMOPrefGUI::kLinkSliders)->GetValue(), 1);
    }, kCmdDialogCancel);
}

// A recordings folder that cannot be made (its parent is a file) is refused
// when OK applies it: the folder in force stays, and the file keeps that one,
// not the refused path that would be refused again at every start.
TEST_F(PreferencesDialogTest, ARefusedFolderIsNotWrittenToTheFile)
{
    FSRef inForce;
    ASSERT_EQ(CAudioFileFactory::GetRecFolderFSRef(&inForce), 0);
    const fs::path blocker = fs::path(Home()) / "not a folder";
    WriteAll(blocker, "x");
    const std::string refused = (blocker / "Takes").string();
    mAlerts.ClearRecords();
    Run([&](CXVelmoraPrefDLG&) {
        FSRef chosen{refused};
        ASSERT_EQ(mManager.GetGeneral()->DoCommand(4023, &chosen), 0);
    }, kCmdDialogOK);
    EXPECT_TRUE(SawAlert(ListEntry(12008, 2)));
    FSRef now;
    ASSERT_EQ(CAudioFileFactory::GetRecFolderFSRef(&now), 0);
    EXPECT_EQ(now.path, inForce.path);
    const std::string file = ReadAll(PrefsFile());
    EXPECT_EQ(file.find(refused), std::string::npos);
    EXPECT_NE(file.find(inForce.path), std::string::npos);
    fs::remove(blocker);
}

TEST_F(PreferencesDialogTest, TheLastTabReopens)
{
    Run([](CXVelmoraPrefDLG& dialog) { dialog.GetTabs()->setCurrentIndex(3); }, kCmdDialogCancel);
    EXPECT_EQ(CXVelmoraPrefDLG::GetDefaultPanelID(), 4);
    Run([](CXVelmoraPrefDLG& dialog) {
        EXPECT_EQ(dialog.GetTabs()->currentIndex(), 3);
        dialog.GetTabs()->setCurrentIndex(0);
    }, kCmdDialogOK);
    EXPECT_EQ(CXVelmoraPrefDLG::GetDefaultPanelID(), 1);
}

// Every text of every pane is shown whole: no label, box or button is
// narrower than its text or reaches past its page.
TEST_F(PreferencesDialogTest, EveryTextOfEveryPaneIsShownWhole)
{
    std::vector<std::string> cut;
    Run([&cut](CXVelmoraPrefDLG& dialog) {
        QTabWidget* tabs = dialog.GetTabs();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QWidget* page = tabs->widget(tab);
            const QRect room = page->rect();
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisibleTo(page))
                    continue;
                int wanted = 0;
                if (const auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap())
                    wanted = label->fontMetrics().horizontalAdvance(label->text());
                else if (const auto* button = qobject_cast<QAbstractButton*>(widget);
                         button != nullptr && !button->text().isEmpty())
                    wanted = button->sizeHint().width();
                else
                    continue;
                const QRect at(widget->mapTo(page, QPoint(0, 0)), widget->size());
                if (wanted > widget->width() || !room.contains(at))
                    cut.push_back(tabs->tabText(tab).toStdString() + ": " + widget->objectName().toStdString() + " " +
                                  widget->metaObject()->className() + " " + std::to_string(wanted) + "/" +
                                  std::to_string(widget->width()) + " at " + std::to_string(at.x()) + "," +
                                  std::to_string(at.y()) + " in " + std::to_string(room.width()) + "x" +
                                  std::to_string(room.height()));
            }
        }
    }, kCmdDialogCancel);
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

// Every mode of each editor menu, chosen and confirmed, is stored and shown
// again by the same item when the dialog reopens.
TEST_F(PreferencesDialogTest, EditorModesSurviveOKAndReopening)
{
    using Pane = CXVELMOEditorPrefGUI;
    struct Menu {
        std::int32_t id;
        int items;
        std::int16_t (CVELMOEditorPref::*stored)() const;
    };
    for (const Menu& menu : {Menu{Pane::kTimeMenu, 4, &CVELMOEditorPref::GetTimeDisplayMode},
                             Menu{Pane::kLevelMenu, 3, &CVELMOEditorPref::GetLevelDisplayMode},
                             Menu{Pane::kPlaybackMarkerMenu, 3, &CVELMOEditorPref::GetPlaybackMarkerMode}}) {
        std::vector<std::int16_t> seen;
        for (int item = 1; item <= menu.items; ++item) {
            Run([&](CXVelmoraPrefDLG& dialog) {
                auto* box = qobject_cast<QComboBox*>(dialog.GetEditorPane()->GetControl(menu.id)->GetControlRef());
                ASSERT_NE(box, nullptr);
                box->setCurrentIndex(item - 1);
                emit box->activated(item - 1);
            }, kCmdDialogOK);
            const std::int16_t mode = (mManager.GetEditor()->*menu.stored)();
            EXPECT_EQ(mode, Pane::ModeOfItem(menu.id, item)) << menu.id << " item " << item;
            seen.push_back(mode);
            Run([&](CXVelmoraPrefDLG& dialog) {
                EXPECT_EQ(dialog.GetEditorPane()->GetControl(menu.id)->GetValue(), item) << menu.id;
            }, kCmdDialogCancel);
        }
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "each item its own mode";
        EXPECT_EQ(seen.back(), menu.items - 1);
    }
}

// The editor pane's switches, trim offsets and colours, as the program runs
// with them and as a program started again on the same file reads them.
class EditorPaneTest : public PreferencesDialogTest {
protected:
    using Pane = CXVELMOEditorPrefGUI;
    struct Switch {
        std::int32_t id;
        bool (*live)();
    };
    static inline const Switch kSwitches[] = {
        {Pane::kAutoZero, [] { return CAudioFilePlayer::IsAutoZeroPositionEnabled(); }},
        {Pane::kModKey, [] { return CXMessageSlider::GetModKeyFlag(); }},
        {Pane::kCycle, [] { return CAudioFileEditorDoc::GetCycleONFlag() != 0; }},
        {Pane::kSetCreator, [] { return CAudioFileFactory::GetSetFileCreatorOnOpen() != 0; }},
        {Pane::kClipboardMarkers, [] { return CAudioFileClipboard::GetClipboardUsesAlsoMarkerData() != 0; }},
        {Pane::kReturnToStart, [] { return CTransportUser::GetReturnToStartPositionOnStopFlag() != 0; }},
    };
    static constexpr RGBColor kRed{0xC8C8, 0x2828, 0x2828};

    void SetUp() override
    {
        PreferencesDialogTest::SetUp();
        mLiveBefore.CollectData();
    }
    void TearDown() override
    {
        mLiveBefore.BroadcastData(); // the settings the other tests run with
        PreferencesDialogTest::TearDown();
    }

    static RGBColor LiveWaveformColor()
    {
        RGBColor color;
        CXWaveformGUI::GetDefaultWaveformColor(&color);
        return color;
    }

    // The colour dialogs a swatch opens pick inColor; the preferences run
    // inAction and end with inCommand.
    void RunPicking(const RGBColor& inColor, const std::function<void(CXVelmoraPrefDLG&)>& inAction,
                    std::int32_t inCommand)
    {
        ScriptedModalRunner runner;
        int picks = 0;
        runner.mAction = [&](QDialog& ioDialog) {
            if (auto* picker = qobject_cast<QColorDialog*>(&ioDialog)) {
                ++picks;
                picker->setCurrentColor(QColor::fromRgba64(inColor.red, inColor.green, inColor.blue));
                picker->accept();
                return;
            }
            auto* dialog = dynamic_cast<CXVelmoraPrefDLG*>(CXDialogWindow::FromWidget(&ioDialog));
            ASSERT_NE(dialog, nullptr);
            inAction(*dialog);
            dialog->ProcessCommand(inCommand);
        };
        EXPECT_EQ(mManager.ExecuteDialog(), 0);
        mPicks = picks;
    }

    static QAbstractButton* Button(CXVelmoraPrefDLG& ioDialog, std::int32_t inID)
    {
        return qobject_cast<QAbstractButton*>(ioDialog.GetEditorPane()->GetControl(inID)->GetControlRef());
    }

    CVELMOEditorPref mLiveBefore; // collects the live settings
    int mPicks = 0;
};

TEST_F(EditorPaneTest, EveryControlIsAppliedAndReadBackAfterARestart)
{
    std::vector<bool> was;
    for (const Switch& each : kSwitches)
        was.push_back(each.live());
    RunPicking(kRed, [](CXVelmoraPrefDLG& dialog) {
        for (const Switch& each : kSwitches)
            Button(dialog, each.id)->click();
        for (auto [id, frames] : {std::pair{Pane::kTrimBefore, 250}, std::pair{Pane::kTrimAfter, 1000}}) {
            CXEditNumCntrl* field = dialog.GetEditorPane()->GetTrimField(id);
            ASSERT_NE(field, nullptr);
            field->SetValue(frames);
            field->BroadcastValueMessage();
        }
        CXColorSwatchControl* swatch = dialog.GetEditorPane()->GetSwatch(Pane::kWaveformSwatch);
        ASSERT_NE(swatch, nullptr);
        QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
        // Nothing reaches the program before OK.
        EXPECT_NE(LiveWaveformColor(), kRed);
    }, kCmdDialogOK);
    EXPECT_EQ(mPicks, 1);

    const auto expectApplied = [&](const char* inWhen) {
        for (std::size_t i = 0; i < std::size(kSwitches); ++i)
            EXPECT_EQ(kSwitches[i].live(), !was[i]) << kSwitches[i].id << " " << inWhen;
        EXPECT_EQ(CAudioFileEditorDoc::GetOffsetBeforeTrim(), 250u) << inWhen;
        EXPECT_EQ(CAudioFileEditorDoc::GetOffsetAfterTrim(), 1000u) << inWhen;
        EXPECT_EQ(LiveWaveformColor(), kRed) << inWhen;
    };
    expectApplied("after OK");

    // A program started again: the settings it starts with come from the file.
    mLiveBefore.BroadcastData();
    ASSERT_NE(LiveWaveformColor(), kRed);
    CVELMOPrefManager restarted;
    ASSERT_EQ(restarted.Initialize(CVELMOPrefManager::PreferencesFileName().c_str()), 0);
    expectApplied("after a restart");
    // Its dialog shows them.
    RunPreferences(restarted, [&](CXVelmoraPrefDLG& dialog) {
        for (std::size_t i = 0; i < std::size(kSwitches); ++i)
            EXPECT_EQ(Button(dialog, kSwitches[i].id)->isChecked(), !was[i]) << kSwitches[i].id;
        EXPECT_EQ(dialog.GetEditorPane()->GetTrimField(Pane::kTrimBefore)->GetValue(), 250);
        EXPECT_EQ(dialog.GetEditorPane()->GetTrimField(Pane::kTrimAfter)->GetValue(), 1000);
        RGBColor shown;
        dialog.GetEditorPane()->GetSwatch(Pane::kWaveformSwatch)->GetSwatchColor(shown);
        EXPECT_EQ(shown, kRed);
    }, kCmdDialogCancel);
}

// The default-colours button gives every swatch its colour; Cancel keeps the
// program's colours, OK applies the defaults.
TEST_F(EditorPaneTest, DefaultColoursWaitForOK)
{
    constexpr std::int32_t kSwatches[] = {Pane::kWaveformSwatch, Pane::kBackSwatch, Pane::kSelectionSwatch,
                                          Pane::kSelectionBackSwatch, Pane::kXAxisSwatch};
    RunPicking(kRed, [](CXVelmoraPrefDLG& dialog) {
        CXColorSwatchControl* swatch = dialog.GetEditorPane()->GetSwatch(Pane::kWaveformSwatch);
        QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
    }, kCmdDialogOK);
    ASSERT_EQ(LiveWaveformColor(), kRed);
    for (std::int32_t command : {kCmdDialogCancel, kCmdDialogOK}) {
        RunPreferences(mManager, [&](CXVelmoraPrefDLG& dialog) {
            Button(dialog, Pane::kDefaultColors)->click();
            for (std::int32_t id : kSwatches) {
                RGBColor shown;
                dialog.GetEditorPane()->GetSwatch(id)->GetSwatchColor(shown);
                EXPECT_EQ(shown, Pane::DefaultColor(id)) << id;
            }
        }, command);
        EXPECT_EQ(LiveWaveformColor(), command == kCmdDialogOK ? Pane::DefaultColor(Pane::kWaveformSwatch) : kRed);
    }
    CVELMOEditorPref stored;
    stored.CollectData();
    for (auto [id, offset] : {std::pair{Pane::kBackSwatch, CVELMOEditorPref::kBackColor},
                              std::pair{Pane::kSelectionSwatch, CVELMOEditorPref::kSelectionColor},
                              std::pair{Pane::kXAxisSwatch, CVELMOEditorPref::kXAxisColor}})
        EXPECT_EQ(stored.GetColor(offset), Pane::DefaultColor(id)) << id;
}

TEST_F(PreferencesDialogTest, PlugInPaneBlockLengthsAndSwitches)
{
    using Pane = CXVELMOPlugInsPrefGUI;
    struct Case {
        std::uint32_t frames;
        std::int32_t item;
    };
    for (const Case& c : {Case{512, 1}, Case{1024, 2}, Case{2048, 3}, Case{4096, 4}, Case{3000, 3}})
        EXPECT_EQ(Pane::ItemOfBlockLength(c.frames), c.item) << c.frames;
    EXPECT_EQ(Pane::BlockLengthOfItem(4), 4096u);
    EXPECT_EQ(Pane::BlockLengthOfItem(9), 512u);

    CVELMOPlugInsPref* group = mManager.GetPlugIns();
    // The dialog opens on the values in force: the stored database switch
    // of -1 is read as off once the group has collected.
    Run([&](CXVelmoraPrefDLG& dialog) {
        EXPECT_EQ(dialog.GetPlugInsPane()->GetControl(Pane::kUseDatabase)->GetValue(),
                  static_cast<std::int16_t>(group->Get16(Pane::kDatabaseOffset)) > 0 ? 1 : 0);
        auto* menu = qobject_cast<QComboBox*>(dialog.GetPlugInsPane()->GetControl(Pane::kBlockMenu)->GetControlRef());
        menu->setCurrentIndex(3);
        emit menu->activated(3);
        EXPECT_EQ(group->Get32(Pane::kBlockOffset), 4096u);
    }, kCmdDialogCancel);
}

// The audio pane over a Null device: the routing dialog's choice waits in
// the record for OK; the device choice reaches the driver at once.
class AudioPaneTest : public PreferencesDialogTest {
protected:
    void SetUp() override
    {
        PreferencesDialogTest::SetUp();
        AppSetupCommands::Install(); // the routing dialogs of the audio pane
        ASSERT_EQ(mAudio.Open(), 0);
        CAudioOutputManager::SetDefaultAssignedOutputL(0);
        CAudioOutputManager::SetDefaultAssignedOutputR(1);
    }
    void TearDown() override
    {
        CAudioOutputManager::SetDefaultAssignedOutputL(0);
        CAudioOutputManager::SetDefaultAssignedOutputR(1);
        CCoreAudioDriver::SetUseDefaultIODevicesFlag(1);
        PreferencesDialogTest::TearDown();
    }

    // Presses the default-outputs button; its dialog puts left on device
    // channel 1 and is confirmed; then the preferences end with inCommand.
    void AssignLeftOutputToChannelOne(std::int32_t inCommand)
    {
        ScriptedModalRunner runner;
        runner.mAction = [&](QDialog& ioDialog) {
            CXDialogWindow* window = CXDialogWindow::FromWidget(&ioDialog);
            if (auto* routing = dynamic_cast<CXAudioOutputMgrDLG*>(window)) {
                routing->GetSelector()->GetButton(0)->GetMacMenuH()->actions().at(3)->trigger();
                routing->ProcessCommand(kCmdDialogOK);
                return;
            }
            auto* dialog = dynamic_cast<CXVelmoraPrefDLG*>(window);
            ASSERT_NE(dialog, nullptr);
            qobject_cast<QAbstractButton*>(
                dialog->GetAudioPane()->GetControl(CXVELMOAudioPrefGUI::kAssignOutputs)->GetControlRef())
                ->click();
            dialog->ProcessCommand(inCommand);
        };
        EXPECT_EQ(mManager.ExecuteDialog(), 0);
        EXPECT_EQ(runner.mRuns, 2);
    }

    NullAudioSetup mAudio{{DuplexNullDevice(256, 44100.0)}};
};

TEST_F(AudioPaneTest, AssignedOutputsWaitForOK)
{
    AssignLeftOutputToChannelOne(kCmdDialogCancel);
    EXPECT_EQ(CAudioOutputManager::GetDefaultAssignedOutputL(), 0);
    AssignLeftOutputToChannelOne(kCmdDialogOK);
    EXPECT_EQ(CAudioOutputManager::GetDefaultAssignedOutputL(), 1);
    EXPECT_EQ(CAudioOutputManager::GetDefaultAssignedOutputR(), 1);
}

TEST_F(AudioPaneTest, DeviceChoiceActsAtOnceAndStaysAfterCancel)
{
    CCoreAudioDriver::SetUseDefaultIODevicesFlag(1);
    Run([](CXVelmoraPrefDLG& dialog) {
        auto* choice = qobject_cast<QComboBox*>(
            dialog.GetAudioPane()->GetControl(CXVELMOAudioPrefGUI::kDeviceChoice)->GetControlRef());
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->currentIndex(), 0);
        choice->setCurrentIndex(1);
        emit choice->activated(1);
        EXPECT_EQ(CCoreAudioDriver::GetUseDefaultIODevicesFlag(), 0);
    }, kCmdDialogCancel);
    EXPECT_EQ(CCoreAudioDriver::GetUseDefaultIODevicesFlag(), 0);
}

TEST(PreferencesDialog, MissingGroupsAnswerZero)
{
    ScriptedModalRunner runner;
    EXPECT_EQ(CXVelmoraPrefDLG::ExecuteDialog(nullptr), 0);
    EXPECT_EQ(runner.mRuns, 0);
}

} // namespace

// File > Preferences... in the started program.
class PreferencesFromTheMenuTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        CAudioGenerator::SetVMPeakDetectionCodeID(mPeakCode);
        CAudioFileEditorDoc::SetOffsetBeforeTrim(mTrimBefore);
        CAudioFileEditorDoc::SetOffsetAfterTrim(mTrimAfter);
        AppDialogsFixture::TearDown();
    }

    // Opens the dialog from its menu item; inAction acts on it, then the
    // dialog ends with inCommand.
    void Open(const std::function<void(CXVelmoraPrefDLG&)>& inAction, std::int32_t inCommand)
    {
        ScriptedModalRunner runner;
        int opened = 0;
        runner.mAction = [&](QDialog& ioDialog) {
            auto* dialog = dynamic_cast<CXVelmoraPrefDLG*>(CXDialogWindow::FromWidget(&ioDialog));
            if (dialog == nullptr) {
                // A dialog the preferences opened in turn.
                ASSERT_TRUE(mInner) << "an unexpected dialog";
                mInner(ioDialog);
                return;
            }
            ++opened;
            inAction(*dialog);
            dialog->ProcessCommand(inCommand);
        };
        QAction* item = mApp.GetCommandActions()->Find(FrameworkCmd::kPreferences);
        ASSERT_NE(item, nullptr);
        CXCommandActions::UpdateStatus(item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, 1);
    }

    static QCheckBox* GeneralBox(CXVelmoraPrefDLG& inDialog, std::int32_t inID)
    {
        return qobject_cast<QCheckBox*>(inDialog.GetGeneralPane()->GetControl(inID)->GetControlRef());
    }

    CVelmoraApp mApp;
    std::function<void(QDialog&)> mInner; // acts on a dialog the preferences open
    const std::int16_t mPeakCode = CAudioGenerator::GetVMPeakDetectionCodeID();
    const std::uint32_t mTrimBefore = CAudioFileEditorDoc::GetOffsetBeforeTrim();
    const std::uint32_t mTrimAfter = CAudioFileEditorDoc::GetOffsetAfterTrim();
};

// The general pane's peak detection box shows the method in force each time
// the dialog opens.
TEST_F(PreferencesFromTheMenuTest, PeakDetectionBoxShowsTheMethodInForce)
{
    ASSERT_EQ(CAudioGenerator::GetVMPeakDetectionCodeID(), 1);
    // Each step: what the box shows on opening, then the click (or none) and
    // the button that ends the dialog, then the method the meters use.
    struct Step {
        bool shown;
        bool click;
        std::int32_t end;
        std::int16_t code;
    };
    for (const Step& step : {Step{true, true, kCmdDialogOK, 0}, Step{false, false, kCmdDialogOK, 0},
                             Step{false, true, kCmdDialogCancel, 0}, Step{false, true, kCmdDialogOK, 1},
                             Step{true, false, kCmdDialogCancel, 1}}) {
        Open([&](CXVelmoraPrefDLG& ioDialog) {
            QCheckBox* box = GeneralBox(ioDialog, CXGeneralVELMOPrefGUI::kPeakDetection);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->isChecked(), step.shown);
            if (step.click)
                box->click();
        }, step.end);
        EXPECT_EQ(CAudioGenerator::GetVMPeakDetectionCodeID(), step.code);
    }
}

// The panes are laid out at one size: the window cannot be pulled larger
// than they are (leaving empty space beside them) nor smaller (cutting them).
TEST_F(PreferencesFromTheMenuTest, WindowKeepsTheSizeOfItsPanes)
{
    Open([](CXVelmoraPrefDLG& ioDialog) {
        QDialog* host = ioDialog.GetHost();
        ASSERT_NE(host, nullptr);
        const QSize made = host->size();
        const QRect tabs = ioDialog.GetTabs()->geometry();
        EXPECT_LE(tabs.right(), made.width());
        EXPECT_LE(tabs.bottom(), made.height());
        for (const QSize asked : {made + QSize(400, 300), made - QSize(200, 150)}) {
            host->resize(asked);
            QCoreApplication::processEvents();
            EXPECT_EQ(host->size(), made) << asked.width() << "x" << asked.height();
        }
        EXPECT_EQ(host->minimumSize(), host->maximumSize());
    }, kCmdDialogCancel);
}

// The editor pane's trim fields take a typed number: a double click opens
// the field's text box, as it does for the other numeric fields of the
// dialog, and the number reaches the editor after OK.
TEST_F(PreferencesFromTheMenuTest, TrimFieldsTakeATypedNumber)
{
    using Pane = CXVELMOEditorPrefGUI;
    struct Case {
        std::int32_t id;
        const char* typed;
        std::uint32_t (*live)();
        std::uint32_t expected;
    };
    const Case cases[] = {{Pane::kTrimBefore, "250", &CAudioFileEditorDoc::GetOffsetBeforeTrim, 250},
                          {Pane::kTrimAfter, "1000", &CAudioFileEditorDoc::GetOffsetAfterTrim, 1000}};
    for (const Case& c : cases) {
        int boxes = 0;
        mInner = [&](QDialog& ioBox) {
            auto* line = ioBox.findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr);
            ++boxes;
            line->clear();
            QTest::keyClicks(line, QString::fromLatin1(c.typed));
            QTest::keyClick(line, Qt::Key_Return);
        };
        Open([&](CXVelmoraPrefDLG& ioDialog) {
            ioDialog.GetTabs()->setCurrentIndex(1);
            CXEditNumCntrl* field = ioDialog.GetEditorPane()->GetTrimField(c.id);
            ASSERT_NE(field, nullptr);
            QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
            EXPECT_EQ(field->GetValue(), static_cast<std::int32_t>(c.expected)) << c.id;
        }, kCmdDialogOK);
        EXPECT_EQ(boxes, 1) << c.id;
        EXPECT_EQ(c.live(), c.expected) << c.id;
    }
}

// Each level scale is offered under its own name: the preferences' level
// menu item and the Settings menu item that name a scale put the rulers in
// that scale.
TEST_F(PreferencesFromTheMenuTest, LevelItemsNameTheScaleTheRulersShow)
{
    struct Scale {
        const char* name;
        const char* top; // the label at the top of a mono lane at full scale
    };
    // Consecutive rows differ, so each choice changes the scale.
    const Scale scales[] = {{"Linear", "1.0"}, {"Decibels", "0dB"}, {"Percent", "100"}};
    const auto shownTop = [] {
        const CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter();
        CXLevelRulerView::Labels labels;
        if (setter == nullptr || !CXLevelRulerView::MakeLabels(setter->GetDisplayMode(), 1, 1.0f, labels))
            return std::string("(none)");
        return labels.text[CXLevelRulerView::kTop];
    };
    const std::int16_t before = CLevelDisplayerSetter::GetDefaultLevelDisplayMode();
    for (const Scale& scale : scales) {
        Open([&](CXVelmoraPrefDLG& ioDialog) {
            auto* box = qobject_cast<QComboBox*>(
                ioDialog.GetEditorPane()->GetControl(CXVELMOEditorPrefGUI::kLevelMenu)->GetControlRef());
            ASSERT_NE(box, nullptr);
            const int index = box->findText(QString::fromLatin1(scale.name));
            ASSERT_GE(index, 0) << scale.name;
            box->setCurrentIndex(index);
            emit box->activated(index);
        }, kCmdDialogOK);
        EXPECT_EQ(shownTop(), scale.top) << "preferences item " << scale.name;
    }
    for (const Scale& scale : scales) {
        QAction* item = nullptr;
        for (std::int32_t command = AppCmd::kFirstLevelDisplayMode; command <= AppCmd::kLastLevelDisplayMode;
             ++command)
            if (QAction* action = mApp.GetCommandActions()->Find(command);
                action != nullptr && action->text().remove(QLatin1Char('&')) == QLatin1String(scale.name))
                item = action;
        ASSERT_NE(item, nullptr) << scale.name;
        CXCommandActions::UpdateStatus(item);
        item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTop(), scale.top) << "Settings menu item " << scale.name;
    }
    CLevelDisplayerSetter::SetDefaultLevelDisplayMode(before);
    if (CLevelDisplayerSetter* setter = CLevelDisplayerSetter::GetLevelDisplayerSetter())
        setter->SetDisplayMode(before);
}
