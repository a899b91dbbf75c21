// A VST plug-in found by the VST manager's scan, made in a slot through the
// manager, stored by its unique ID and found again when the chain is read.

#include <filesystem>

#include "CVSTPlugInManager.h"
#include "CVSTPlugInSlotManager.h"
#include "ChainTestSupport.h"
#include "EngineTestDoubles.h"
#include "FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Takes a real plug-in through the whole path: a scan of a private folder named by VST_PATH, a
// slot that gets the plug-in from the manager, and a project record read into a second chain. The
// order in the constructor matters: the folder and VST_PATH must be ready and the old database
// deleted before the manager is initialized. The destructor drops the manager, then puts the
// environment and the disk back.
class VSTPlugInInSlot : public ChainTest {
protected:
    VSTPlugInInSlot()
    {
        if (const char* path = std::getenv("VST_PATH"))
            mSavedPath = path;
        mFolder = fs::temp_directory_path() / ("velmora-slotscan-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, mFolder / "gain.so");
        ::setenv("VST_PATH", mFolder.c_str(), 1);
        EXPECT_EQ(CAudioFileFactory::InitializeSuppFolderFSSpec(nullptr), 0);
        FSRef support;
        EXPECT_EQ(CAudioFileFactory::GetSuppFolderFSRef(&support), 0);
        // A database kept from an earlier run could describe other plug-ins than the one just
        // copied.
        FileSystem::Delete(FileSystem::Join(support.path, CVSTPlugInManager::kDatabaseFileName));
        EXPECT_EQ(CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance(), 0);
        EXPECT_EQ(CVSTPlugInManager::GetVSTPlugInManager()->Initialize(), 0);
        InstallVSTPlugInsInSlots();
    }
    ~VSTPlugInInSlot() override
    {
        // The chains are locals of the test body, so they are gone before the manager is disposed.
        CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance();
        if (mSavedPath.empty())
            ::unsetenv("VST_PATH");
        else
            ::setenv("VST_PATH", mSavedPath.c_str(), 1);
        fs::remove_all(mFolder);
    }

    fs::path mFolder;
    std::string mSavedPath;
};

TEST_F(VSTPlugInInSlot, AScannedPlugInIsMadeStoredAndFoundAgain)
{
    CSlotPlugInManager* manager = CSlotPlugInManager::GetVSTPlugInManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetNumOfSynths(), 1u); // the gain declares itself an instrument
    auto chain = MakeChain(1);
    ASSERT_EQ(Load(*chain, 1, 3, 1), 0);
    CAudioEffectControl* slot = chain->GetEffectControl(1);
    ASSERT_TRUE(slot->IsAudioEffectLoaded());
    EXPECT_EQ(slot->GetAudioEffectType(), 3);
    EXPECT_EQ(slot->GetAudioEffectID(), TestVSTManager::UniqueID());
    std::uint32_t index = 0;
    EXPECT_TRUE(slot->GetVSTInstIndex(&index));
    // The type 3 and index 1 handed to Load both come back from the slot.
    EXPECT_EQ(index, 1u);
    CAudioEffect::SetParameterMsg gain{0, 0.5f};
    ASSERT_EQ(slot->GetAudioEffect()->DoCommand(kEffCmdSetParameterValue, &gain), 0);

    MemoryStream stream;
    ASSERT_EQ(chain->WriteProjectData(&stream, nullptr), 0);
    // This chain is made with 0 slots, so the one counted after reading must come from the record.
    auto fresh = MakeChain(0);
    stream.Rewind();
    ASSERT_EQ(fresh->ReadProjectData(&stream, nullptr), 0);
    ASSERT_EQ(fresh->GetNumOfAudioEffectControls(), 1u);
    EXPECT_EQ(fresh->GetEffectControl(1)->GetAudioEffectType(), 3);
    // Comparing rendered output covers the gain of 0.5 as well as the plug-in's identity.
    EXPECT_EQ(Run(*fresh, 4), Run(*chain, 4));

    // Disposing hands the instance back to the manager.
    fresh->GetEffectControl(1)->DoCommand(kSlotCmdDisposeEffect, nullptr);
    EXPECT_FALSE(fresh->GetEffectControl(1)->IsAudioEffectLoaded());
}

} // namespace
