// The plug-in manager base: vendor folder trees and the plug-in command table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CPlugInCmdsTable.h"
#include "CPlugInFolder.h"
#include "CPlugInManager.h"
#include "StatusCodes.h"

namespace {

// Copies the name into a local LStr255 first and returns it as a std::string, so the expectations
// can compare it with a plain literal.
std::string NameOf(const CPlugInFolder* inFolder)
{
    LStr255 name;
    inFolder->GetPlugInFolderName(name);
    return name.GetBytes();
}

// Builds an item whose name is a Pascal string, a length byte followed by the characters. The copy
// takes Length() + 1 bytes to include that length byte: "Gain" copies five bytes, the 4 and its
// four letters.
CPlugInFolder::PlugInFolderItem Item(std::uint32_t inID, const char* inName)
{
    CPlugInFolder::PlugInFolderItem item;
    item.plugInID = inID;
    LStr255 name(inName);
    std::memcpy(item.name, name.GetStringPtr(), name.Length() + 1u);
    return item;
}

// A manager that lists fixed vendors, the way the real ones fill their trees.
class VendorManager : public CPlugInManager {
public:
    OSStatus BuildPlugInList() override
    {
        // The reset comes before the vendors are added, because the build step hands the effects
        // root to AddToVendorFolder and a repeated scan must not add to the tree of the last one.
        const OSStatus status = ResetPlugInFolders();
        if (status != 0)
            return status;
        return BuildEffxPlugInFolder();
    }
    OSStatus BuildEffxPlugInFolder() override
    {
        // Four entries but three different names. Entries 0 and 2 share the folder "Acme", while
        // "acme" differs by case and the empty name gets a folder of its own.
        const char* vendors[] = {"Acme", "acme", "Acme", ""};
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The loop index doubles as the plug-in ID, so an item found in the tree tells which
            // vendor entry it came from.
            const OSStatus status = AddToVendorFolder(mEffxRootFolder.get(), LStr255(vendors[i]), Item(i, "P"));
            if (status != 0)
                return status;
        }
        return 0;
    }
};

} // namespace

TEST(PlugInFolderTest, CountsAndOneBasedAccess)
{
    CPlugInFolder folder(LStr255("Vendor"));
    EXPECT_EQ(NameOf(&folder), "Vendor");
    folder.AddPlugInItem(Item(3, "Gain"));
    folder.AddPlugInItem(Item(7, "EQ"));
    CPlugInFolder* sub = folder.AddFolderItem(LStr255("Sub"));
    ASSERT_NE(sub, nullptr);
    // Plug-ins and subfolders are counted apart, and the item count is their sum: 2 + 1 = 3.
    EXPECT_EQ(folder.GetNumOfPlugInsInThisFolder(), 2u);
    EXPECT_EQ(folder.GetNumOfFoldersInThisFolder(), 1u);
    EXPECT_EQ(folder.GetNumOfItemsInFolder(), 3u);

    CPlugInFolder::PlugInFolderItem item;
    // Positions start at 1, so 2 is the second plug-in added, "EQ" with ID 7. Both 0 and 3 lie
    // outside the range 1 to 2 and are refused.
    ASSERT_TRUE(folder.GetPlugInItemAt(2, &item));
    EXPECT_EQ(item.plugInID, 7u);
    EXPECT_EQ(LStr255(item.name).GetBytes(), "EQ");
    EXPECT_FALSE(folder.GetPlugInItemAt(0, &item));
    EXPECT_FALSE(folder.GetPlugInItemAt(3, &item));
    CPlugInFolder* found = nullptr;
    // Folders have their own numbering, also from 1: "Sub" is folder 1 although two plug-ins were
    // added before it.
    ASSERT_TRUE(folder.GetFolderItemAt(1, &found));
    EXPECT_EQ(found, sub);
    EXPECT_FALSE(folder.GetFolderItemAt(2, &found));
}

TEST(PlugInFolderTest, FetchByNameIsExactAndSearchesDepthAfterBreadth)
{
    CPlugInFolder root(LStr255("Root"));
    // A folder without children yields null.
    EXPECT_EQ(root.FetchFolderByName(LStr255("Acme")), nullptr);
    CPlugInFolder* upper = root.AddFolderItem(LStr255("Acme"));
    CPlugInFolder* lower = root.AddFolderItem(LStr255("acme"));
    CPlugInFolder* nested = upper->AddFolderItem(LStr255("Deep"));
    // A second "Acme", one level deeper than the first, lets the lookups below tell a direct child
    // from a nested one.
    CPlugInFolder* nestedAcme = lower->AddFolderItem(LStr255("Acme"));
    EXPECT_EQ(root.FetchFolderByName(LStr255("Acme")), upper);   // the direct one, not the nested one
    EXPECT_EQ(root.FetchFolderByName(LStr255("acme")), lower);   // case matters
    EXPECT_EQ(root.FetchFolderByName(LStr255("Deep")), nested);  // found through the recursive pass
    EXPECT_EQ(root.FetchFolderByName(LStr255("Acm")), nullptr);  // a prefix is not a match
    // The search covers only what lies below the folder it is called on, so from "acme" the same
    // name leads to the nested folder instead of the one under the root.
    EXPECT_EQ(lower->FetchFolderByName(LStr255("Acme")), nestedAcme);
}

TEST(PlugInManagerTest, BaseFindsNothingAndSubclassGroupsByVendor)
{
    CPlugInManager base;
    LStr255 name;
    // The base class lists nothing by itself: Initialize reports that as unsupported, and both
    // root folders stay null instead of becoming empty trees.
    EXPECT_EQ(base.Initialize(), kStatusUnsupported);
    EXPECT_EQ(base.GetEffectName(1, name), kStatusUnsupported);
    EXPECT_EQ(base.GetNumOfEffects(), 0u);
    EXPECT_EQ(base.GetEffxPluginFolder(), nullptr);
    EXPECT_EQ(base.GetInstPluginFolder(), nullptr);

    VendorManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    CPlugInFolder* root = manager.GetEffxPluginFolder();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NameOf(root), "Root");
    ASSERT_EQ(root->GetNumOfFoldersInThisFolder(), 3u); // "Acme", "acme", ""
    CPlugInFolder* acme = root->FetchFolderByName(LStr255("Acme"));
    ASSERT_NE(acme, nullptr);
    CPlugInFolder::PlugInFolderItem item;
    ASSERT_EQ(acme->GetNumOfPlugInsInThisFolder(), 2u);
    // Position 2 in "Acme" is vendor entry 2, because entry 1 went to "acme". Items keep the order
    // in which they were added, so IDs 0 and 2 stand at positions 1 and 2.
    ASSERT_TRUE(acme->GetPlugInItemAt(2, &item));
    EXPECT_EQ(item.plugInID, 2u);
    // VendorManager fills only the effects tree. The instrument root still exists after the scan,
    // but empty, unlike the null root of the base manager.
    ASSERT_NE(manager.GetInstPluginFolder(), nullptr);
    EXPECT_EQ(manager.GetInstPluginFolder()->GetNumOfItemsInFolder(), 0u);

    // A second scan starts from fresh roots.
    ASSERT_EQ(manager.Initialize(), 0);
    // The root is asked for again, since the pointers fetched above belong to the tree of the
    // first scan.
    EXPECT_EQ(manager.GetEffxPluginFolder()->GetNumOfFoldersInThisFolder(), 3u);
}

TEST(PlugInCmdsTableTest, FirstRowWinsAndUnknownCommandsChangeNothing)
{
    CPlugInCmdsTable table;
    // Each row pairs a command with the plug-in ID it stands for. Command 8002 is entered twice on
    // purpose, with the IDs 11 and 22.
    table.AddItem({8001, 8001});
    table.AddItem({8002, 11});
    table.AddItem({8002, 22});
    std::int32_t value = 0;
    std::uint32_t row = 0;
    // The row number counts from 1, so the first 8002 row is row 2.
    ASSERT_TRUE(table.FetchPlugInIDByCmd(8002, &value, &row));
    EXPECT_EQ(value, 11);
    EXPECT_EQ(row, 2u);
    // The command exists, but without a place for the ID the lookup fails.
    EXPECT_FALSE(table.FetchPlugInIDByCmd(8002, nullptr));
    EXPECT_FALSE(table.FetchPlugInIDByCmd(9000, &value));

    EXPECT_FALSE(table.RemoveCmd(1234));
    EXPECT_EQ(table.GetCount(), 3u);
    // Only the first matching row goes. The row with 22 moves up from 3 to 2 and now answers for
    // 8002.
    ASSERT_TRUE(table.RemoveCmd(8002));
    ASSERT_TRUE(table.FetchPlugInIDByCmd(8002, &value, &row));
    EXPECT_EQ(value, 22);
    EXPECT_EQ(row, 2u);
    table.ClearTable();
    EXPECT_EQ(table.GetCount(), 0u);
    // The global table is separate from the local one: the 8001 row added above never reached it.
    EXPECT_FALSE(gPlugInCmdsTable.FetchPlugInIDByCmd(8001, &value));
}
