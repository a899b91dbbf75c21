// The VST plug-in manager: the scan of the plug-in folders, its database of
// pending and described plug-ins, the lists and their vendor trees.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "CAudioFileFactory.h"
#include "CVSTPlugIn.h"
#include "CVSTPlugInManager.h"
#include "FileSystem.h"
#include "ScriptedAlertPresenter.h"
#include "StatusCodes.h"
#include "TestGainDescription.h"
#include "VSTPlugInManagerFixture.h"

namespace fs = std::filesystem;

namespace {

// A folder of test plug-ins on VST_PATH: two copies of the gain instrument
// (one found by "main" only) and one that aborts when opened.
class VSTPlugInManagerTest : public VSTPlugInManagerFixture {
protected:
    void SetUp() override
    {
        VSTPlugInManagerFixture::SetUp();
        mFolder = fs::temp_directory_path() / ("velmora-vstscan-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "nested");
        fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, mFolder / "gain.so");
        fs::copy_file(VELMORA_TEST_GAIN_MAIN_PLUGIN, mFolder / "nested" / "gain_main.so");
        fs::copy_file(VELMORA_TEST_ABORT_PLUGIN, mFolder / "abort.so");
        std::ofstream(mFolder / "readme.txt") << "not a plug-in";
        mMarker = mFolder / "opened.marker";
        ::setenv("VST_PATH", mFolder.c_str(), 1);
        ::setenv("VELMORA_TEST_OPEN_MARKER", mMarker.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VELMORA_TEST_OPEN_MARKER");
        fs::remove_all(mFolder);
        VSTPlugInManagerFixture::TearDown();
    }

    fs::path mFolder;
    fs::path mMarker;
};

VSTPlugInDescription GainDescription(const fs::path& inFile)
{
    FileSystem::CatalogInfo info;
    FileSystem::GetCatalogInfo(inFile.string(), info);
    return TestGainDescription(info.createDate, info.contentModDate);
}

} // namespace

TEST_F(VSTPlugInManagerTest, NewPlugInsAreValidatedOnceAndACrashingOneStaysPendingUntilTouched)
{
    CVSTPlugInManager first;
    ASSERT_EQ(first.Initialize(), 0);
    ASSERT_EQ(mAlerts.GetCount(), 1u) << "the question about new plug-ins is asked once";
    EXPECT_EQ(first.GetValidatedCount(), 3u);
    EXPECT_EQ(first.GetFailedCount(), 1u);
    EXPECT_TRUE(fs::exists(mMarker)) << "the aborting plug-in was opened in a child";
    ASSERT_EQ(first.GetNumOfSynths(), 2u);
    EXPECT_EQ(first.GetNumOfEffects(), 0u) << "the gain declares itself an instrument";

    // The database on disk, read back: the described rows equal descriptions
    // made by hand, the aborting plug-in is pending.
    CVSTPlugInManager reader;
    ASSERT_EQ(reader.VST_DBInitializeFile(), 0);
    ASSERT_EQ(reader.VST_DBLoadFile(), 0);
    const auto& rows = reader.GetDatabase().GetRows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        if (row.path == (mFolder / "abort.so").string()) {
            EXPECT_EQ(row.description.described, 0u);
        } else {
            EXPECT_EQ(row.description, GainDescription(row.path)) << row.path;
        }
    }

    // The next scan asks nothing and opens nothing.
    fs::remove(mMarker);
    mAlerts.ClearRecords();
    CVSTPlugInManager second;
    ASSERT_EQ(second.Initialize(), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(second.GetValidatedCount(), 0u);
    EXPECT_EQ(second.GetFailedCount(), 1u);
    EXPECT_FALSE(fs::exists(mMarker)) << "a pending plug-in is never loaded again";
    EXPECT_EQ(second.GetNumOfSynths(), 2u);

    // A new modification date makes it new again.
    fs::last_write_time(mFolder / "abort.so", fs::last_write_time(mFolder / "abort.so") + std::chrono::seconds(5));
    CVSTPlugInManager third;
    ASSERT_EQ(third.Initialize(), 0);
    EXPECT_EQ(third.GetValidatedCount(), 1u);
    EXPECT_TRUE(fs::exists(mMarker));
    ASSERT_EQ(third.VST_DBLoadFile(), 0);
    EXPECT_EQ(third.GetDatabase().GetRows().size(), 3u) << "the row of the old dates was replaced";
}

// The first scan describes several plug-ins at once: the aborting one among
// many good ones is still the only one failed, on disk and in the lists.
TEST_F(VSTPlugInManagerTest, AChildThatCrashesAmongManyAtOnceFailsOnlyItsPlugIn)
{
    constexpr int kCopies = 12;
    for (int i = 0; i < kCopies; ++i)
        fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, mFolder / ("copy" + std::to_string(i) + ".so"));
    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    EXPECT_EQ(manager.GetValidatedCount(), 3u + kCopies);
    EXPECT_EQ(manager.GetFailedCount(), 1u);
    EXPECT_EQ(manager.GetNumOfSynths(), 2u + kCopies);

    CVSTPlugInManager reader;
    ASSERT_EQ(reader.VST_DBInitializeFile(), 0);
    ASSERT_EQ(reader.VST_DBLoadFile(), 0);
    const auto& rows = reader.GetDatabase().GetRows();
    ASSERT_EQ(rows.size(), 3u + kCopies);
    for (const auto& row : rows) {
        if (row.path == (mFolder / "abort.so").string())
            EXPECT_EQ(row.description.described, 0u);
        else
            EXPECT_EQ(row.description, GainDescription(row.path)) << row.path;
    }
}

// The scan tells where it is: each new plug-in by its name when it starts
// and when it ends, the count of those ended rising to the number of new
// ones; a scan that finds nothing new tells nothing.
TEST_F(VSTPlugInManagerTest, TheScanTellsEachNewPlugInAndHowManyAreDone)
{
    struct Told {
        std::string name;
        std::size_t done;
        std::size_t total;
    };
    std::vector<Told> told;
    CVSTPlugInManager::SetScanProgress(
        [&](const std::string& inName, std::size_t inDone, std::size_t inTotal) { told.push_back({inName, inDone, inTotal}); });
    CVSTPlugInManager::SetValidationsAtOnce(1);
    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    ASSERT_FALSE(told.empty());
    std::set<std::string> names;
    std::size_t done = 0;
    for (const Told& each : told) {
        EXPECT_EQ(each.total, 3u);
        EXPECT_GE(each.done, done) << "the count never goes back";
        done = each.done;
        names.insert(each.name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"abort", "gain", "gain_main"}));
    EXPECT_EQ(told.back().done, 3u);

    told.clear();
    CVSTPlugInManager again;
    ASSERT_EQ(again.Initialize(), 0);
    EXPECT_TRUE(told.empty());
    CVSTPlugInManager::SetScanProgress({});
    CVSTPlugInManager::SetValidationsAtOnce(0);
}

TEST_F(VSTPlugInManagerTest, ListsNamesAndVendorTrees)
{
    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    LStr255 name;
    EXPECT_EQ(manager.GetSynthName(0, name), 0);
    EXPECT_EQ(name.ToUTF8(), "None");
    EXPECT_EQ(manager.GetSynthName(1, name), 0);
    EXPECT_EQ(name.ToUTF8(), "Test Gain");
    EXPECT_EQ(manager.GetSynthName(3, name), CVSTPlugInManager::kStatusIndexRange);
    EXPECT_EQ(manager.GetEffectName(1, name), CVSTPlugInManager::kStatusIndexRange);

    OSType id = 0;
    ASSERT_EQ(manager.GetPlugInUniqueIDByIndex(CVSTPlugInManager::kInstrumentKind, 2, &id), 0);
    EXPECT_EQ(id, TypeCode("VgaN"));
    std::uint32_t index = 9;
    EXPECT_EQ(manager.GetPlugInIndexByUniqueID(CVSTPlugInManager::kInstrumentKind, TypeCode("VgaN"), &index), 1);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(manager.GetPlugInIndexByUniqueID(CVSTPlugInManager::kEffectKind, TypeCode("VgaN"), &index), 0);
    EXPECT_EQ(index, 0u);

    // Equal names keep the order in which they were found (sorted paths).
    FSRef file;
    ASSERT_EQ(manager.GetVSTPlugInFSRef(CVSTPlugInManager::kInstrumentKind, 1, &file), 0);
    EXPECT_EQ(file.path, (mFolder / "gain.so").string());

    CPlugInFolder* root = manager.GetInstPluginFolder();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetNumOfFoldersInThisFolder(), 1u);
    CPlugInFolder* vendor = root->FetchFolderByName(LStr255("Velmora Tests"));
    ASSERT_NE(vendor, nullptr);
    ASSERT_EQ(vendor->GetNumOfPlugInsInThisFolder(), 2u);
    CPlugInFolder::PlugInFolderItem item;
    ASSERT_TRUE(vendor->GetPlugInItemAt(2, &item));
    EXPECT_EQ(item.plugInID, 1u);
    EXPECT_EQ(LStr255(item.name).ToUTF8(), "gain_main");
    EXPECT_EQ(manager.GetEffxPluginFolder()->GetNumOfItemsInFolder(), 0u);

    CVSTPlugIn* plugIn = manager.CreateVSTPlugInInstance(CVSTPlugInManager::kInstrumentKind, 1, 48000.0f);
    ASSERT_NE(plugIn, nullptr);
    EXPECT_EQ(plugIn->GetEffUniqueID(), TypeCode("VgaN"));
    manager.DisposeVSTPlugInInstance(&plugIn);
    EXPECT_EQ(plugIn, nullptr);
    EXPECT_EQ(manager.CreateVSTPlugInInstance(CVSTPlugInManager::kInstrumentKind, 3, 48000.0f), nullptr);

    // A listed plug-in that has gone since the scan: nothing, and the user is told.
    fs::remove(mFolder / "nested" / "gain_main.so");
    mAlerts.ClearRecords();
    EXPECT_EQ(manager.CreateVSTPlugInInstance(CVSTPlugInManager::kInstrumentKind, 2, 48000.0f), nullptr);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
}

TEST_F(VSTPlugInManagerTest, SkipListsNothingNewAndKeepsTheFile)
{
    mAlerts.QueueAnswer(2);
    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    EXPECT_EQ(mAlerts.GetCount(), 1u);
    EXPECT_EQ(manager.GetValidatedCount(), 0u);
    EXPECT_EQ(manager.GetNumOfSynths(), 0u);
    EXPECT_FALSE(fs::exists(mMarker));
    ASSERT_EQ(manager.VST_DBLoadFile(), 0);
    EXPECT_TRUE(manager.GetDatabase().GetRows().empty());

    // "Don't Use VST" switches the host off for later scans.
    mAlerts.QueueAnswer(3);
    CVSTPlugInManager off;
    ASSERT_EQ(off.Initialize(), 0);
    EXPECT_FALSE(CVSTPlugInManager::GetUseVSTFlag());
    CVSTPlugInManager none;
    mAlerts.ClearRecords();
    ASSERT_EQ(none.Initialize(), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(none.GetNumOfSynths(), 0u);
}

TEST_F(VSTPlugInManagerTest, WithoutTheDatabaseEveryScanDescribesAgain)
{
    CVSTPlugInManager::SetUseVST_DBFlag(false);
    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    EXPECT_EQ(manager.GetValidatedCount(), 3u);
    ASSERT_EQ(manager.Initialize(), 0);
    EXPECT_EQ(manager.GetValidatedCount(), 3u);
    EXPECT_EQ(manager.GetNumOfSynths(), 2u);
}
