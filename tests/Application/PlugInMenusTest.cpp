// The plug-in menus: vendor submenus numbered from 21000, plug-in commands
// from the kind's base plus the plug-in's index, "None" for an empty kind.
#include <gtest/gtest.h>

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
    GivenPlugIns(std::vector<std::pair<std::string, std::vector<std::uint32_t>>> inEffects,
                 std::vector<std::pair<std::string, std::vector<std::uint32_t>>> inInstruments)
    {
        ResetPlugInFolders();
        mEffects = Fill(mEffxRootFolder.get(), inEffects);
        mSynths = Fill(mInstRootFolder.get(), inInstruments);
    }
    std::uint32_t GetNumOfEffects() const override { return mEffects; }
    std::uint32_t GetNumOfSynths() const override { return mSynths; }

private:
    static std::uint32_t Fill(CPlugInFolder* ioRoot,
                              const std::vector<std::pair<std::string, std::vector<std::uint32_t>>>& inVendors)
    {
        std::uint32_t count = 0;
        for (const auto& [vendor, indices] : inVendors) {
            CPlugInFolder* folder = ioRoot->AddFolderItem(LStr255(vendor.c_str()));
            for (std::uint32_t index : indices) {
                CPlugInFolder::PlugInFolderItem item;
                item.plugInID = index;
                LStr255 name(("Plug & " + std::to_string(index)).c_str());
                std::copy(name.GetStringPtr(), name.GetStringPtr() + name.Length() + 1, item.name);
                folder->AddPlugInItem(item);
                ++count;
            }
        }
        return count;
    }
    std::uint32_t mEffects = 0, mSynths = 0;
};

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
    GivenPlugIns vst({{"Vendor A", {0, 1, 2}}, {"Vendor B", {3, 4}}}, {{"Synths", {0}}});
    QMenu lv2Effects, lv2Instruments, vstEffects, vstInstruments;
    ASSERT_EQ(PlugInMenus::BuildPlugInMenus(&lv2, &lv2Effects, &lv2Instruments, &vst, &vstEffects, &vstInstruments), 0);

    ASSERT_EQ(lv2Instruments.actions().size(), 1);
    EXPECT_EQ(lv2Instruments.actions()[0]->text(), "None");
    EXPECT_TRUE(lv2Instruments.actions()[0]->isEnabled());
    EXPECT_EQ(Commands(lv2Instruments), std::vector<std::int32_t>{0});

    struct Expect {
        QMenu* menu;
        std::vector<std::vector<std::int32_t>> submenus;
        std::vector<int> ids;
    };
    const Expect expects[] = {
        {&lv2Effects, {{6000, 6001}}, {21000}},
        {&vstEffects, {{8000, 8001, 8002}, {8003, 8004}}, {21001, 21002}},
        {&vstInstruments, {{9000}}, {21003}},
    };
    for (const Expect& e : expects) {
        ASSERT_EQ(static_cast<std::size_t>(e.menu->actions().size()), e.submenus.size());
        for (std::size_t i = 0; i < e.submenus.size(); ++i) {
            QAction* parent = e.menu->actions()[static_cast<int>(i)];
            EXPECT_EQ(parent->property("command").toInt(), PlugInMenus::kFolderCommand);
            ASSERT_NE(parent->menu(), nullptr);
            EXPECT_EQ(parent->menu()->property("menuID").toInt(), e.ids[i]);
            EXPECT_EQ(Commands(*parent->menu()), e.submenus[i]);
            for (QAction* item : parent->menu()->actions())
                EXPECT_FALSE(item->isEnabled()) << "enabled by the menu status";
        }
    }
    EXPECT_EQ(vstEffects.actions()[0]->menu()->actions()[0]->text(), "Plug && 0") << "'&' stands for itself";
    EXPECT_EQ(gPlugInCmdsTable.GetCount(), 8u);
    std::int32_t value = 0;
    EXPECT_TRUE(gPlugInCmdsTable.FetchPlugInIDByCmd(8004, &value));
    EXPECT_EQ(value, 8004);

    // A later build starts the numbering and the table again.
    ASSERT_EQ(PlugInMenus::BuildPlugInMenus(&lv2, &lv2Effects, nullptr, &vst, &vstEffects, nullptr), 0);
    EXPECT_EQ(lv2Effects.actions()[0]->menu()->property("menuID").toInt(), 21000);
    EXPECT_EQ(gPlugInCmdsTable.GetCount(), 7u);

    // A kind without a manager: the error alert's code.
    EXPECT_EQ(PlugInMenus::BuildMenus(nullptr, &vstEffects, nullptr, false, 8000, 9000), kStatusNilPointer);
}
