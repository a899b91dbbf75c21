// The first scan of a suite of plug-ins that load a shared core from beside
// themselves: once two plug-ins have loaded the core, the others are
// described by children of a parent that has loaded it once, with the same
// descriptions; without that parent (refused, dead, or turned off) the scan
// goes on with plain children. One plug-in at a time, so that which child
// describes which plug-in is known.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "CVSTPlugInManager.h"
#include "FileSystem.h"
#include "TestGainDescription.h"
#include "VSTPlugInManagerFixture.h"
#include "VSTPlugInValidator.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCoreName = "velmora-test-core.so.1";
constexpr const char* kProductOfTheCore = "Gain of the suite";

// A folder on VST_PATH with the suite's core and its plug-ins member1.so to
// member5.so; each plug-in notes the process that started it in
// "parents.log" and each load of the core adds a byte to "loads".
class VSTPreloadingScanTest : public VSTPlugInManagerFixture {
protected:
    static constexpr int kMembers = 5;

    void SetUp() override
    {
        VSTPlugInManagerFixture::SetUp();
        mFolder = fs::temp_directory_path() / ("velmora-vstsuite-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        fs::copy_file(VELMORA_TEST_SUITE_CORE, mFolder / kCoreName);
        for (int i = 1; i <= kMembers; ++i)
            fs::copy_file(VELMORA_TEST_SUITE_PLUGIN, mFolder / ("member" + std::to_string(i) + ".so"));
        ::setenv("VST_PATH", mFolder.c_str(), 1);
        ::setenv("VELMORA_TEST_PARENT_LOG", (mFolder / "parents.log").c_str(), 1);
        ::setenv("VELMORA_TEST_CORE_LOADS", (mFolder / "loads").c_str(), 1);
        CVSTPlugInManager::SetValidationsAtOnce(1);
    }
    void TearDown() override
    {
        for (const char* variable : {"VELMORA_TEST_PARENT_LOG", "VELMORA_TEST_CORE_LOADS", "VELMORA_TEST_CORE_ABORT_AT",
                                     "VELMORA_TEST_CORE_THREAD", "VELMORA_TEST_OPEN_MARKER"})
            ::unsetenv(variable);
        CVSTPlugInManager::SetValidationsAtOnce(0);
        CVSTPlugInManager::SetPreloadSharedLibraries(true);
        CVSTPlugInManager::SetScanProgress({});
        fs::remove_all(mFolder);
        VSTPlugInManagerFixture::TearDown();
    }

    // In the order the plug-ins were opened: 'P' for a child of this
    // process, 'Z' for a child of another (the preloading parent).
    std::string Parents() const
    {
        std::ifstream log(mFolder / "parents.log");
        std::string pattern;
        std::string name;
        pid_t parent = 0;
        pid_t own = 0;
        while (log >> name >> parent >> own)
            pattern += parent == ::getpid() ? 'P' : 'Z';
        return pattern;
    }
    // The last process that started a plug-in, and the last plug-in's own.
    std::pair<pid_t, pid_t> LastProcesses() const
    {
        std::ifstream log(mFolder / "parents.log");
        std::string name;
        pid_t parent = 0;
        pid_t own = 0;
        std::pair<pid_t, pid_t> last;
        while (log >> name >> parent >> own)
            last = {parent, own};
        return last;
    }
    pid_t LastParent() const { return LastProcesses().first; }
    std::uintmax_t CoreLoads() const
    {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(mFolder / "loads", error);
        return error ? 0 : size;
    }
    // The rows of the database on disk.
    std::vector<CVSTPlugInManager::Entry> Rows() const
    {
        CVSTPlugInManager reader;
        EXPECT_EQ(reader.VST_DBInitializeFile(), 0);
        EXPECT_EQ(reader.VST_DBLoadFile(), 0);
        return reader.GetDatabase().GetRows();
    }
    static VSTPlugInDescription MemberDescription(const std::string& inPath)
    {
        FileSystem::CatalogInfo info;
        FileSystem::GetCatalogInfo(inPath, info);
        VSTPlugInDescription expected = TestGainDescription(info.createDate, info.contentModDate);
        expected.product = kProductOfTheCore;
        return expected;
    }

    fs::path mFolder;
};

} // namespace

TEST_F(VSTPreloadingScanTest, ThePreloadingParentServesOnlyWhileItCanAndEveryPlugInIsDescribedTheSame)
{
    struct Case {
        const char* what;
        bool preload;
        const char* coreAbortsAtLoad;  // the parent's load is the third
        bool coreStartsAThread;
        bool killTheParentAfterItsFirstChild;
        const char* parents;
        std::uintmax_t coreLoads;
    };
    const Case cases[] = {
        {"served after two loads", true, nullptr, false, false, "PPZZZ", 3},
        {"turned off", false, nullptr, false, false, "PPPPP", 5},
        {"refused: a thread after the load", true, nullptr, true, false, "PPPPP", 6},
        {"died while loading", true, "3", false, false, "PPPPP", 6},
        {"died while serving", true, nullptr, false, true, "PPZPP", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(mFolder / "parents.log");
        fs::remove(mFolder / "loads");
        CVSTPlugInManager::SetPreloadSharedLibraries(c.preload);
        if (c.coreAbortsAtLoad != nullptr)
            ::setenv("VELMORA_TEST_CORE_ABORT_AT", c.coreAbortsAtLoad, 1);
        else
            ::unsetenv("VELMORA_TEST_CORE_ABORT_AT");
        if (c.coreStartsAThread)
            ::setenv("VELMORA_TEST_CORE_THREAD", "1", 1);
        else
            ::unsetenv("VELMORA_TEST_CORE_THREAD");
        bool killed = false;
        CVSTPlugInManager::SetScanProgress([&](const std::string&, std::size_t, std::size_t) {
            const pid_t parent = LastParent();
            if (c.killTheParentAfterItsFirstChild && !killed && parent != 0 && parent != ::getpid()) {
                ::kill(parent, SIGKILL);
                killed = true;
            }
        });

        {
            CVSTPlugInManager manager;
            ASSERT_EQ(manager.Initialize(), 0);
            EXPECT_EQ(manager.GetValidatedCount(), static_cast<std::uint32_t>(kMembers));
            EXPECT_EQ(manager.GetFailedCount(), 0u);
            EXPECT_EQ(manager.GetNumOfSynths(), static_cast<std::uint32_t>(kMembers));
        }
        EXPECT_EQ(Parents(), c.parents);
        EXPECT_EQ(CoreLoads(), c.coreLoads);
        const auto rows = Rows();
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(kMembers));
        for (const auto& row : rows)
            EXPECT_EQ(row.description, MemberDescription(row.path)) << row.path;
        CVSTPlugInManager::SetScanProgress({});
        // The next case scans anew.
        CVSTPlugInManager cleaner;
        ASSERT_EQ(cleaner.VST_DBInitializeFile(), 0);
        ASSERT_EQ(cleaner.VST_DBClearDBFile(), 0);
    }
}

// A plug-in that aborts in a child of the preloading parent fails alone: it
// stays pending on disk, the parent goes on serving the plug-ins after it.
TEST_F(VSTPreloadingScanTest, APlugInThatCrashesInAChildOfThePreloadingParentIsTheOnlyOneFailed)
{
    const fs::path aborting = mFolder / "member3a.so";
    fs::copy_file(VELMORA_TEST_SUITE_ABORT_PLUGIN, aborting);
    const fs::path marker = mFolder / "opened.marker";
    ::setenv("VELMORA_TEST_OPEN_MARKER", marker.c_str(), 1);

    CVSTPlugInManager manager;
    ASSERT_EQ(manager.Initialize(), 0);
    EXPECT_TRUE(fs::exists(marker)) << "the aborting plug-in was opened";
    EXPECT_EQ(manager.GetValidatedCount(), static_cast<std::uint32_t>(kMembers + 1));
    EXPECT_EQ(manager.GetFailedCount(), 1u);
    EXPECT_EQ(manager.GetNumOfSynths(), static_cast<std::uint32_t>(kMembers));
    // member1, member2, member3, member3a (aborts), member4, member5.
    EXPECT_EQ(Parents(), "PPZZZZ");
    EXPECT_EQ(CoreLoads(), 3u);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMembers + 1));
    for (const auto& row : rows) {
        if (row.path == aborting.string())
            EXPECT_EQ(row.description.described, 0u) << "pending";
        else
            EXPECT_EQ(row.description, MemberDescription(row.path)) << row.path;
    }
}

// A plug-in that hangs in a child of the preloading parent overruns its
// time-out and fails alone; its child is killed (it ends, though this
// process is not its parent) and the plug-ins after it are still described.
TEST_F(VSTPreloadingScanTest, APlugInThatHangsInAChildOfThePreloadingParentIsKilledAndFailsAlone)
{
    ::setenv("VELMORA_TEST_HANG_NAME", "member3.so", 1);
    std::vector<std::string> paths;
    for (int i = 1; i <= kMembers; ++i)
        paths.push_back((mFolder / ("member" + std::to_string(i) + ".so")).string());
    std::vector<OSStatus> statuses(paths.size(), 1);
    pid_t hung = 0;
    VSTPlugInValidator::DescribeAll(
        paths, 1500, 1, true, [](const std::vector<std::size_t>&) {},
        [&](std::size_t inIndex, OSStatus inStatus, const VSTPlugInDescription& inDescription) {
            statuses[inIndex] = inStatus;
            if (inStatus == 0) {
                EXPECT_EQ(inDescription.product, kProductOfTheCore);
            }
            if (inIndex == 2)
                hung = LastProcesses().second;
        });
    ::unsetenv("VELMORA_TEST_HANG_NAME");
    EXPECT_EQ(statuses, (std::vector<OSStatus>{0, 0, VSTPlugInValidator::kStatusValidationFailed, 0, 0}));
    EXPECT_EQ(Parents(), "PPZZZ");
    ASSERT_GT(hung, 0);
    // Killed: it ends (once it is reaped, its pid is gone).
    bool ended = false;
    for (int wait = 0; wait < 1000 && !ended; ++wait) {
        std::ifstream stat("/proc/" + std::to_string(hung) + "/stat");
        std::string pid, command, state;
        ended = !(stat >> pid >> command >> state) || state == "Z" || state == "X";
        if (!ended)
            ::usleep(10000);
    }
    EXPECT_TRUE(ended) << "the hung child " << hung << " still runs";
    if (!ended)
        ::kill(hung, SIGKILL);
}
