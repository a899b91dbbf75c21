// The plug-in menus: vendor submenus numbered from 21000, plug-in commands
// from the kind's base plus the plug-in's index, "None" for an empty kind.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QMenu>

#include "CPlugInCmdsTable.h"
#include "CPlugInManager.h"
#include "PlugInMenus.h"
#include "StatusCodes.h"

namespace {

// A manager whose trees are given: per vendor, the indices of its plug-ins.
class GivenPlugIns : public CPlugInManager {
public:
    // Each argument pairs a vendor name with plug-in indices. The counts that Fill returns are
    // stored, since the two getters below answer from them and not from the folder trees.
    GivenPlugIns(std::vector<std::pair<std::string, std::vector<std::uint32_t>>> inEffects,
                 std::vector<std::pair<std::string, std::vector<std::uint32_t>>> inInstruments)
    {
        // Comes first because both Fill calls write through the root folder pointers.
        ResetPlugInFolders();
        mEffects = Fill(mEffxRootFolder.get(), inEffects);
        mSynths = Fill(mInstRootFolder.get(), inInstruments);
    }
    std::uint32_t GetNumOfEffects() const override { return mEffects; }
    std::uint32_t GetNumOfSynths() const override { return mSynths; }

private:
    // Adds one folder per vendor under the root and returns the number of plug-ins over all
    // vendors: {0, 1, 2} and {3, 4} give 5. A vendor with an empty list would still get its
    // folder.
    static std::uint32_t Fill(CPlugInFolder* ioRoot,
                              const std::vector<std::pair<std::string, std::vector<std::uint32_t>>>& inVendors)
    {
        std::uint32_t count = 0;
        for (const auto& [vendor, indices] : inVendors) {
            CPlugInFolder* folder = ioRoot->AddFolderItem(LStr255(vendor.c_str()));
            for (std::uint32_t index : indices) {
                CPlugInFolder::PlugInFolderItem item;
                // This index is what the menu adds to the kind's base: index 3 of a VST effect
                // becomes command 8003.
                item.plugInID = index;
                // The '&' is deliberate: in a Qt action text a single one marks a shortcut letter,
                // so the menu has to double it.
                LStr255 name(("Plug & " + std::to_string(index)).c_str());
                // The name is a Pascal string, its length byte first; the + 1 takes that byte
                // along. "Plug & 0" has 8 characters, so 9 bytes are copied.
                std::copy(name.GetStringPtr(), name.GetStringPtr() + name.Length() + 1, item.name);
                folder->AddPlugInItem(item);
                ++count;
            }
        }
        return count;
    }
    std::uint32_t mEffects = 0, mSynths = 0;
};

// Reads the commands of one menu level in order, without entering submenus. An action without the
// property also gives 0, as an invalid QVariant converts to 0.
std::vector<std::int32_t> Commands(const QMenu& inMenu)
{
    std::vector<std::int32_t> commands;
    for (QAction* action : inMenu.actions())
        commands.push_back(action->property("command").toInt());
    return commands;
}

} // namespace

TEST(PlugInMenusTest, CommandsSubmenusAndNone)
{
    GivenPlugIns lv2({{"LSP", {0, 1}}}, {});
    // Effect indices run on from one vendor to the next, while instruments start at 0 again
    // because they have a base of their own.
    GivenPlugIns vst({{"Vendor A", {0, 1, 2}}, {"Vendor B", {3, 4}}}, {{"Synths", {0}}});
    QMenu lv2Effects, lv2Instruments, vstEffects, vstInstruments;
    ASSERT_EQ(PlugInMenus::BuildPlugInMenus(&lv2, &lv2Effects, &lv2Instruments, &vst, &vstEffects, &vstInstruments), 0);

    // With no LV2 instrument the menu holds a single plain item, enabled and with command 0, in
    // place of a submenu.
    ASSERT_EQ(lv2Instruments.actions().size(), 1);
    EXPECT_EQ(lv2Instruments.actions()[0]->text(), "None");
    EXPECT_TRUE(lv2Instruments.actions()[0]->isEnabled());
    EXPECT_EQ(Commands(lv2Instruments), std::vector<std::int32_t>{0});

    struct Expect {
        QMenu* menu;
        std::vector<std::vector<std::int32_t>> submenus;
        std::vector<int> ids;
    };
    // In build order: the empty LV2 instrument menu takes no submenu number, so the VST effects
    // follow the LV2 ones directly at 21001.
    const Expect expects[] = {
        {&lv2Effects, {{6000, 6001}}, {21000}},
        {&vstEffects, {{8000, 8001, 8002}, {8003, 8004}}, {21001, 21002}},
        {&vstInstruments, {{9000}}, {21003}},
    };
    for (const Expect& e : expects) {
        ASSERT_EQ(static_cast<std::size_t>(e.menu->actions().size()), e.submenus.size());
        for (std::size_t i = 0; i < e.submenus.size(); ++i) {
            QAction* parent = e.menu->actions()[static_cast<int>(i)];
            // The item that opens a submenu carries the shared folder command; the number that
            // tells submenus apart is on the QMenu itself.
            EXPECT_EQ(parent->property("command").toInt(), PlugInMenus::kFolderCommand);
            ASSERT_NE(parent->menu(), nullptr);
            EXPECT_EQ(parent->menu()->property("menuID").toInt(), e.ids[i]);
            EXPECT_EQ(Commands(*parent->menu()), e.submenus[i]);
            for (QAction* item : parent->menu()->actions())
                EXPECT_FALSE(item->isEnabled()) << "enabled by the menu status";
        }
    }
    EXPECT_EQ(vstEffects.actions()[0]->menu()->actions()[0]->text(), "Plug && 0") << "'&' stands for itself";
    // Two LV2 effects, five VST effects and one VST instrument; "None" is not entered.
    EXPECT_EQ(gPlugInCmdsTable.GetCount(), 8u);
    std::int32_t value = 0;
    EXPECT_TRUE(gPlugInCmdsTable.FetchPlugInIDByCmd(8004, &value));
    // The table yields the full number 8004, not the bare index 4.
    EXPECT_EQ(value, 8004);

    // A later build starts the numbering and the table again.
    ASSERT_EQ(PlugInMenus::BuildPlugInMenus(&lv2, &lv2Effects, nullptr, &vst, &vstEffects, nullptr), 0);
    EXPECT_EQ(lv2Effects.actions()[0]->menu()->property("menuID").toInt(), 21000);
    // Both instrument menus are null this time, which leaves 2 + 5 entries; a table not emptied
    // first would hold 15.
    EXPECT_EQ(gPlugInCmdsTable.GetCount(), 7u);

    // A kind without a manager: the error alert's code.
    EXPECT_EQ(PlugInMenus::BuildMenus(nullptr, &vstEffects, nullptr, false, 8000, 9000), kStatusNilPointer);
}

#include "AppTestSupport.h"
#include "CAUPlugInManager.h"
#include "CAudioFileFactory.h"
#include "CVSTPlugInManager.h"
#include "StLV2SearchPath.h"

namespace {

// The commands of a menu's submenus, in order, and their menu IDs.
void Walk(QMenu& inMenu, std::vector<std::int32_t>& outCommands, std::vector<int>& outIDs)
{
    // Appends without clearing, so one ID list can gather several menus. A plain item such as
    // "None" adds its command but no ID.
    for (QAction* action : inMenu.actions()) {
        if (action->menu() != nullptr) {
            outIDs.push_back(action->menu()->property("menuID").toInt());
            for (QAction* item : action->menu()->actions())
                outCommands.push_back(item->property("command").toInt());
        } else {
            outCommands.push_back(action->property("command").toInt());
        }
    }
}

class RealPlugInMenusTest : public apptest::AppFixture {};

} // namespace

// The test VST instruments and two system LV2 bundles, each kind spread over
// two folders, scanned by the real managers.
TEST_F(RealPlugInMenusTest, MenusOfTheTestPlugInsInTwoFolders)
{
    namespace fs = std::filesystem;
    const bool haveLV2 = fs::exists("/usr/lib/lv2/eg-amp.lv2") && fs::exists("/usr/lib/lv2/eg-sampler.lv2");
    const fs::path root = fs::path(apptest::Home()) / "plug-ins";
    fs::create_directories(root / "vst A");
    fs::create_directories(root / "vst B");
    fs::create_directories(root / "lv2 A");
    fs::create_directories(root / "lv2 B");
    // Without options copy_file throws when the target exists, so the folders must not hold these
    // copies yet.
    fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, root / "vst A" / "gain.so");
    fs::copy_file(VELMORA_TEST_GAIN_MAIN_PLUGIN, root / "vst B" / "gain_main.so");
    if (haveLV2) {
        // The first three are LV2 specification bundles, whose vocabulary the amplifier's
        // description uses; each is linked only where installed.
        for (const char* bundle : {"core.lv2", "atom.lv2", "urid.lv2", "eg-amp.lv2"})
            if (fs::exists(fs::path("/usr/lib/lv2") / bundle))
                fs::create_directory_symlink(fs::path("/usr/lib/lv2") / bundle, root / "lv2 A" / bundle);
        fs::create_directory_symlink("/usr/lib/lv2/eg-sampler.lv2", root / "lv2 B" / "eg-sampler.lv2");
    }
    // Both variables take a colon-separated list, as PATH does.
    const std::string vstPath = (root / "vst A").string() + ":" + (root / "vst B").string();
    const std::string lv2Path = (root / "lv2 A").string() + ":" + (root / "lv2 B").string();
    ::setenv("VST_PATH", vstPath.c_str(), 1);
    // The LV2 world of an earlier test was loaded from another path.
    const StLV2SearchPath searchPath(lv2Path, StLV2SearchPath::System::kLeftOut);
    ASSERT_EQ(CAudioFileFactory::InitializeFolderFSSpecFromApp(), 0);

    ASSERT_EQ(CAUPlugInManager::CreateAUPlugInManagerStaticInstance(), 0);
    ASSERT_EQ(CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance(), 0);
    CAUPlugInManager* lv2 = CAUPlugInManager::GetAUPlugInManager();
    CVSTPlugInManager* vst = CVSTPlugInManager::GetVSTPlugInManager();
    lv2->Initialize();
    vst->Initialize();
    QMenu lv2Effects, lv2Instruments, vstEffects, vstInstruments;
    ASSERT_EQ(PlugInMenus::BuildPlugInMenus(lv2, &lv2Effects, &lv2Instruments, vst, &vstEffects, &vstInstruments), 0);

    std::vector<int> ids;
    std::vector<std::int32_t> lv2FX, lv2Inst, vstFX, vstInst;
    // The walks follow the build order of the four menus, which the check for consecutive IDs
    // below relies on.
    Walk(lv2Effects, lv2FX, ids);
    Walk(lv2Instruments, lv2Inst, ids);
    Walk(vstEffects, vstFX, ids);
    Walk(vstInstruments, vstInst, ids);

    // Both VST copies are instruments of one vendor; no VST effect.
    EXPECT_EQ(vstFX, std::vector<std::int32_t>{0}) << "\"None\"";
    EXPECT_EQ(vstEffects.actions()[0]->text(), "None");
    // Sorted so that the check does not depend on which of the two folders is scanned first.
    std::sort(vstInst.begin(), vstInst.end());
    EXPECT_EQ(vstInst, (std::vector<std::int32_t>{9000, 9001}));
    if (haveLV2) {
        EXPECT_EQ(lv2FX, std::vector<std::int32_t>{6000});
        EXPECT_EQ(lv2Inst, std::vector<std::int32_t>{7000});
    }
    // Counts from 21000 whichever kinds are present: without the LV2 bundles the first VST
    // instrument submenu takes that number.
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], 21000 + static_cast<int>(i)) << "submenu IDs are consecutive";
    // With LV2 there is at least one submenu each for the amplifier, the sampler and the VST
    // instruments; otherwise only the last is certain.
    EXPECT_GE(ids.size(), haveLV2 ? 3u : 1u);

    // The managers go in the reverse order of their creation; the lv2 and vst pointers must not be
    // used after this.
    CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance();
    CAUPlugInManager::DisposeAUPlugInManagerStaticInstance();
}
