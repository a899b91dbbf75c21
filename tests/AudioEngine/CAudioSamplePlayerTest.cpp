/*
 * Checks the preview player against a fake sample that opens no files and records what it is asked
 * to do. The player gets its sample from the factory during Initialize, which places it in the aux
 * list of the master mix. DoStartPlay then opens a path and starts it. A failed start discards the
 * sample, so Initialize must run again before the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CAudioSampleBase.h"
#include "CAudioSamplePlayer.h"
#include "CReferenceable.h"
#include "CTransportUser.h"
#include "EngineTestDoubles.h"

namespace {

// A file player that "opens" any path not containing "bad".
class FakeSample : public CTransportUser, public CReferenceable, public CAudioSampleBase {
public:
    FakeSample() { ++sLiving; }
    // Leaves the mix first, so that no list there keeps a pointer to a destroyed sample.
    ~FakeSample() override
    {
        SetAudioManager(nullptr, 0);
        --sLiving;
    }
    CTransportUser* GetTransportUser() override { return this; }
    // Records its arguments and fails with -43 for a "bad" path. The lock state is captured here
    // because the player has unlocked the sample again by the time the test can look.
    OSStatus Initialize(const FSRef& inFile, std::uint8_t, std::int16_t inMode, std::uint32_t inSlots,
                        std::uint32_t inBufferFrames, std::uint8_t, const CAudioFilePrms*) override
    {
        lockedWhileOpening = IsLocked();
        opened.push_back(inFile.path);
        mode = inMode;
        slots = inSlots;
        bufferFrames = inBufferFrames;
        return inFile.path.find("bad") == std::string::npos ? 0 : -43;
    }
    // Routes the release from the sample interface to the reference count, which decides the
    // sample's lifetime.
    bool Release(void* inCaller) override { return CReferenceable::Release(inCaller); }
    OSStatus DoGoTo(std::uint32_t inPosition) override
    {
        position = inPosition;
        return 0;
    }

    static inline int sLiving = 0;
    // Only observes the newest sample and owns nothing, so it must not be used once the player has
    // let that sample go.
    static inline FakeSample* sLast = nullptr;
    std::vector<std::string> opened;
    bool lockedWhileOpening = false;
    std::int16_t mode = 0;
    std::uint32_t slots = 99;
    std::uint32_t bufferFrames = 0;
    // Starts at 1 so that a 0 proves DoGoTo was called.
    std::uint32_t position = 1;
};

// Installs the fake factory for each test and restores the previous one. The master is a member,
// so it outlives the players that tests create locally.
class PreviewTest : public ::testing::Test {
protected:
    PreviewTest()
    {
        mPrevious = CAudioSampleBase::SetFactory([]() -> CAudioSampleBase* {
            FakeSample::sLast = new FakeSample;
            return FakeSample::sLast;
        });
    }
    ~PreviewTest() override { CAudioSampleBase::SetFactory(mPrevious); }

    MixHolder master{256};
    CAudioSampleBase::Factory mPrevious = nullptr;
};

TEST_F(PreviewTest, PlaysTheSelectedFileFromTheMastersAuxList)
{
    {
        CAudioSamplePlayer player;
        ASSERT_EQ(player.Initialize(master.mix), 0);
        FakeSample* sample = FakeSample::sLast;
        EXPECT_TRUE(master->GetAuxList().ContainsItem(sample));
        FSRef first{"/music/one.aif"};
        FSRef second{"/music/two.aif"};
        ASSERT_EQ(player.DoStartPlay(&first), 0);
        ASSERT_EQ(player.DoStartPlay(&second), 0);
        EXPECT_EQ(sample->opened, (std::vector<std::string>{first.path, second.path}));
        EXPECT_TRUE(sample->lockedWhileOpening);
        EXPECT_FALSE(sample->IsLocked());
        EXPECT_EQ(sample->mode, CAudioSamplePlayer::kPreviewOpenMode);
        EXPECT_EQ(sample->slots, 0u);
        EXPECT_EQ(sample->bufferFrames, CAudioSamplePlayer::kPreviewBufferFrames);
        EXPECT_EQ(sample->position, 0u); // stopped and sent to its start before the second file
        EXPECT_TRUE(player.IsPlaying());
        EXPECT_TRUE(sample->IsAudioGeneratorOn());
        EXPECT_EQ(sample->GetPlayingState(), kPlayStatePlaying);

        ASSERT_EQ(player.DoStopPlay(), 0);
        EXPECT_FALSE(player.IsPlaying());
        EXPECT_FALSE(sample->IsAudioGeneratorOn());
        EXPECT_EQ(sample->GetPlayingState(), kPlayStateStopped);
    }
    // The player's scope has ended, which must destroy the sample and empty the aux list.
    EXPECT_EQ(FakeSample::sLiving, 0);
    EXPECT_TRUE(master->GetAuxList().IsEmpty());
}

TEST_F(PreviewTest, AFailedOpenLeavesThePlayerWithoutASample)
{
    CAudioSamplePlayer player;
    // Without Initialize there is no sample and stopping fails; after it, stopping an idle player
    // returns 0.
    EXPECT_EQ(player.DoStopPlay(), kStatusPreviewWithoutSample);
    FSRef file{"/music/one.aif"};
    EXPECT_EQ(player.DoStartPlay(&file), ToShortStatus(kErrNilPointer));
    ASSERT_EQ(player.Initialize(master.mix), 0);
    EXPECT_EQ(player.DoStopPlay(), 0);
    // A null file also costs the player its sample, hence the second Initialize below.
    EXPECT_EQ(player.DoStartPlay(nullptr), ToShortStatus(kErrNilPointer));
    EXPECT_FALSE(player.HasSample());
    ASSERT_EQ(player.Initialize(master.mix), 0);
    FSRef bad{"/music/bad.aif"};
    EXPECT_EQ(player.DoStartPlay(&bad), -43);
    EXPECT_FALSE(player.HasSample());
    // This path would open, but the failed start before it discarded the sample.
    EXPECT_EQ(player.DoStartPlay(&file), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(FakeSample::sLiving, 0);
}

// Uses no fixture, so no fake factory is installed and Initialize has nothing to make a sample
// with.
TEST(PreviewWithoutEditing, InitializeFailsWhileNoSampleCanBeMade)
{
    MixHolder master(64);
    CAudioSamplePlayer player;
    EXPECT_EQ(player.Initialize(master.mix), ToShortStatus(kErrNilPointer));
    EXPECT_FALSE(player.HasSample());
}

} // namespace
