// The plug-ins and presets a user reaches from the running program: a
// master slot's menu saves and loads the effect's presets and banks through
// the file dialogs, the master's slots (made before the plug-ins are known)
// offer the installed plug-ins in vendor folders, and Plug-ins > LV2 Effects
// applies a plug-in to the editor in front through the effect sheet.
#include "AppTestSupport.h"
#include "ActiveEditorTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

#include "CAudioEffect.h"
#include "CAudioEffectControl.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEffxPresetUser.h"
#include "CXAudioEffectControlGUI.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioRetMixerGUI.h"
#include "AppCommands.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXCommandActions.h"
#include "CXEffectsMenuTable.h"
#include "CXMenu.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXSerialMixerEffCompGUI.h"
#include "LString.h"
#include "PlugInMenus.h"
#include "StLV2SearchPath.h"
#include "Qt/MenuArrowFit.h"

using namespace apptest;

namespace {

constexpr std::int16_t kDelayItem = 15; // "Delay" in the slot's effect menu

class EffectSlotMenusTest : public AppDialogsFixture {
protected:
    static CXSerialMixerEffCompGUI* MasterStrip(std::uint32_t inSlot)
    {
        CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
        manager->ShowHideAudioBusEffxWnd(0, 1);
        CXAudioSendsMixerWnd* window = manager->GetAudioBusEffxWndByBusID(0);
        return window != nullptr ? window->GetRetMixerGUI()->GetSlotStrip(inSlot) : nullptr;
    }

    // The first master slot with the delay chosen from its effects menu;
    // null when the strip or the effect is missing.
    static CAudioEffectControl* MasterSlotWithDelay(CXSerialMixerEffCompGUI*& outStrip)
    {
        outStrip = MasterStrip(1);
        if (outStrip == nullptr)
            return nullptr;
        CXAudioEffectControlGUI* panel = outStrip->GetAEControlGUI();
        panel->GetEffectsMenu()->ItemAction(kDelayItem)->trigger();
        CAudioEffectControl* slot = panel->GetSlot();
        return slot != nullptr && slot->IsAudioEffectLoaded() ? slot : nullptr;
    }

    // The slot menu's item, triggered as a click does.
    static void Pick(CXSerialMixerEffCompGUI& ioStrip, std::int16_t inItem)
    {
        ioStrip.GetSlotMenu()->ItemAction(static_cast<std::uint16_t>(inItem))->trigger();
    }

    static std::string ProgramName(const CAudioEffectControl& inSlot, std::uint32_t inProgram)
    {
        Str255 name{};
        inSlot.GetProgramName(inProgram, name);
        return LStr255(name).ToUTF8();
    }

    static void Rename(CAudioEffectControl& ioSlot, std::uint32_t inProgram, const char* inName)
    {
        ASSERT_EQ(ioSlot.DoCommand(kSlotCmdSetProgram, &inProgram), 0);
        LStr255 name(inName);
        ASSERT_EQ(ioSlot.DoCommand(kSlotCmdSetProgramName, const_cast<unsigned char*>(name.GetStringPtr())), 0);
    }
};

} // namespace

TEST_F(EffectSlotMenusTest, TheSlotMenuSavesAndLoadsTheEffectsPresetsAndBanks)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXSerialMixerEffCompGUI* strip = nullptr;
    CAudioEffectControl* slot = MasterSlotWithDelay(strip);
    ASSERT_NE(slot, nullptr);
    ASSERT_GE(slot->GetNumOfPrograms(), 2u);

    struct Case {
        std::int16_t saveItem, loadItem;
        const char* file;
        const char* defaultName;
        OSType type;
    };
    const Case cases[] = {
        {CXSerialMixerEffCompGUI::kItemSavePreset, CXSerialMixerEffCompGUI::kItemLoadPreset, "mine.prg",
         "Untitled.prg", CEffxPresetUser::kPresetFileType},
        {CXSerialMixerEffCompGUI::kItemSaveBank, CXSerialMixerEffCompGUI::kItemLoadBank, "mine.bnk", "Untitled.bnk",
         CEffxPresetUser::kBankFileType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Rename(*slot, 1, "Saved");
        const fs::path file = fs::path(Home()) / c.file;
        mDialogs.ClearAsked();
        mDialogs.QueuePutFile({true, file.string(), false});
        Pick(*strip, c.saveItem);
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_EQ(mDialogs.GetAsked()[0].kind, ScriptedFileDialogs::Kind::kPutFile);
        EXPECT_EQ(mDialogs.GetAsked()[0].defaultName, c.defaultName);
        EXPECT_EQ(mDialogs.GetAsked()[0].fileType, c.type);
        ASSERT_TRUE(fs::exists(file));

        // Renamed after saving; loading brings the saved name back, and the
        // panel's program menu shows it.
        Rename(*slot, 1, "Changed");
        ASSERT_EQ(ProgramName(*slot, 1), "Changed");
        mDialogs.QueueChooseFile(file.string());
        Pick(*strip, c.loadItem);
        EXPECT_EQ(mDialogs.GetAsked().back().kind, ScriptedFileDialogs::Kind::kChooseFile);
        EXPECT_EQ(ProgramName(*slot, 1), "Saved");
        EXPECT_EQ(strip->GetAEControlGUI()->GetProgramMenu()->itemText(1).toStdString(), "Saved");

        // A cancelled dialog changes nothing.
        Rename(*slot, 1, "Kept");
        mDialogs.QueueChooseFile("");
        Pick(*strip, c.loadItem);
        EXPECT_EQ(ProgramName(*slot, 1), "Kept");
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// A preset or bank with a value that is no number (a NaN in place of the
// first value) is refused from the slot menu with one alert: the effect keeps
// its values and its program, so it cannot turn the audio into noise or
// silence.
TEST_F(EffectSlotMenusTest, APresetOrBankHoldingNoNumberIsRefusedAndTheSlotKeepsItsValues)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXSerialMixerEffCompGUI* strip = nullptr;
    CAudioEffectControl* slot = MasterSlotWithDelay(strip);
    ASSERT_NE(slot, nullptr);
    CAudioEffect* effect = slot->GetAudioEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_GE(effect->GetNumOfParameters(), 1u);

    struct Case {
        std::int16_t saveItem, loadItem;
        const char* file;
        std::size_t firstValue; // where the first program's values begin
    };
    const Case cases[] = {
        {CXSerialMixerEffCompGUI::kItemSavePreset, CXSerialMixerEffCompGUI::kItemLoadPreset, "nan.prg", 56},
        {CXSerialMixerEffCompGUI::kItemSaveBank, CXSerialMixerEffCompGUI::kItemLoadBank, "nan.bnk", 156 + 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = fs::path(Home()) / c.file;
        mDialogs.QueuePutFile({true, file.string(), false});
        Pick(*strip, c.saveItem);
        ASSERT_TRUE(fs::exists(file));
        std::string bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GE(bytes.size(), c.firstValue + 4);
        const char nan[4] = {'\x7f', '\xc0', 0, 0};
        bytes.replace(c.firstValue, 4, nan, 4);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

        const float before = effect->GetParameterValue(0);
        const std::uint32_t program = slot->GetCurrentProgram();
        const std::size_t alerts = mAlerts.GetCount();
        mDialogs.QueueChooseFile(file.string());
        Pick(*strip, c.loadItem);
        EXPECT_EQ(mAlerts.GetCount(), alerts + 1);
        EXPECT_EQ(effect->GetParameterValue(0), before);
        EXPECT_EQ(slot->GetCurrentProgram(), program);
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

TEST_F(EffectSlotMenusTest, MasterSlotsOfferThePlugInsInVendorFoldersAndTheMenuAppliesThemOffLine)
{
    StLV2SearchPath lv2("/usr/lib/lv2", StLV2SearchPath::System::kLeftOut);
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        CXSerialMixerEffCompGUI* strip = MasterStrip(1);
        ASSERT_NE(strip, nullptr);
        CXAudioEffectControlGUI* panel = strip->GetAEControlGUI();
        QMenu* menu = panel->GetEffectsMenu()->GetMacMenuH();
        emit menu->aboutToShow();
        QMenu* units = nullptr;
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr && action->text() == "LV2 Plug-Ins")
                units = action->menu();
        ASSERT_NE(units, nullptr);
        EXPECT_TRUE(units->isEnabled());
        ASSERT_FALSE(units->actions().isEmpty()) << "the first master slot offers the LV2 plug-ins";
        // Every item sits in a vendor folder; one of them loads into the slot.
        QAction* first = nullptr;
        for (QAction* folder : units->actions()) {
            ASSERT_NE(folder->menu(), nullptr) << folder->text().toStdString();
            if (first == nullptr && !folder->menu()->actions().isEmpty())
                first = folder->menu()->actions().front();
        }
        ASSERT_NE(first, nullptr);
        first->trigger();
        EXPECT_EQ(panel->GetSlot()->GetAudioEffectType(), CAudioEffectControl::kKindUnitEffect);
        EXPECT_EQ(panel->GetSlot()->GetAudioEffectID(), first->data().toInt() - CXAudioEffectControlGUI::kFirstUnitCommand);

        // Plug-ins > LV2 Effects > a vendor > a plug-in, with an editor in
        // front: enabled, and it opens the effect sheet on the editor.
        const fs::path file = fs::path(Home()) / "process me.wav";
        WriteWave(file);
        CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
        ASSERT_NE(document, nullptr);
        const CAudioSelection half(kChannelBoth, 0, document->GetAudioSample()->GetNumOfFrames() / 2);
        document->ObeyCommand(EditorCmd::kSetSelection, const_cast<CAudioSelection*>(&half));
        QMenu* effects = app.FindSubmenu(PlugInMenus::kLV2EffectsItem);
        ASSERT_NE(effects, nullptr);
        emit effects->aboutToShow();
        ASSERT_FALSE(effects->actions().isEmpty());
        QMenu* vendor = effects->actions().front()->menu();
        ASSERT_NE(vendor, nullptr);
        emit vendor->aboutToShow();
        ASSERT_FALSE(vendor->actions().isEmpty());
        QAction* item = vendor->actions().front();
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
        QCoreApplication::processEvents();
        CXOffLineEfxPlugDLG* sheet = nullptr;
        for (QWidget* widget : document->GetEditorWindow()->findChildren<QWidget*>())
            if (auto* each = dynamic_cast<CXOffLineEfxPlugDLG*>(widget);
                each != nullptr && each->GetHost() != nullptr && each->GetHost()->isVisible())
                sheet = each;
        ASSERT_NE(sheet, nullptr) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
        sheet->ProcessCommand(kCmdDialogCancel);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    }
}

// The master's effect window, opened from Window > Show Master Effx: every
// button with a menu ("Chain", each slot's "Slot" and effect menu) shows its
// arrow apart from its name (before, the arrow was drawn over the end of
// "Slot" and "Chain").
TEST_F(EffectSlotMenusTest, TheMenuButtonsShowTheirArrowApartFromTheirNames)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    QAction* show = app.GetCommandActions()->Find(AppCmd::kMasterEffxWindow);
    ASSERT_NE(show, nullptr);
    CXCommandActions::UpdateStatus(show);
    ASSERT_TRUE(show->isEnabled());
    show->trigger();
    QCoreApplication::processEvents();
    CXAudioSendsMixerWnd* window = CAudioGeneratorManager::GetAudioGeneratorManager()->GetAudioBusEffxWndByBusID(0);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    std::vector<QToolButton*> buttons;
    for (QToolButton* each : window->findChildren<QToolButton*>())
        if (each->menu() != nullptr && each->isVisibleTo(window))
            buttons.push_back(each);
    ASSERT_FALSE(buttons.empty());
    std::vector<std::string> names;
    for (QToolButton* button : buttons) {
        names.push_back(button->text().toStdString());
        SCOPED_TRACE(names.back());
        EXPECT_TRUE(ShowsArrowApartFromName(*button));
    }
    for (const char* name : {"Chain", "Slot"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}
