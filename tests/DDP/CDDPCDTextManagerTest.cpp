/*
 * Exercises the bookkeeping behind CD-Text: which items belong to which track and block, and what
 * a check of the collected data reports. Track 0 stands for the disc, and the count of tracks
 * leaves it out. The cases build their data through one helper, then compare either the result of
 * the check or the status of a refused call. Each manager is local to its case, so nothing carries
 * over between them.
 */
#include <gtest/gtest.h>

#include "CCDTextItem.h"
#include "CDDPCDTextManager.h"
#include "StatusCodes.h"

namespace {

// A failed ASSERT ends only this helper, not the test that called it, so the lines after the call
// still run.
void Title(CDDPCDTextManager& ioManager, std::uint32_t inTrack, std::uint8_t inBlock = 0,
           std::uint8_t inType = CCDTextItem::kTitle)
{
    ASSERT_EQ(ioManager.AddCDTextItem(inTrack, CCDTextItem(inType, inBlock, "t")), kStatusNoErr);
}

} // namespace

TEST(CDDPCDTextManager, CheckFindsGapsMissingFieldsAndMissingISRCs)
{
    {
        // Blocks 0 and 2 in use: block 2 does not follow block 0.
        CDDPCDTextManager manager;
        Title(manager, 0);
        Title(manager, 0, 0, CCDTextItem::kPerformer);
        // Setting a language is enough to make block 2 count as used, though it holds no item.
        ASSERT_EQ(manager.SetCDTextLanguage(2, 8), kStatusNoErr);
        EXPECT_EQ(manager.CheckCDTextData(), CDDPCDTextManager::kCheckErrors);
    }
    {
        // Everything titled, no performer: a warning only.
        CDDPCDTextManager manager;
        Title(manager, 0);
        Title(manager, 1);
        Title(manager, 2);
        EXPECT_EQ(manager.CheckCDTextData(), CDDPCDTextManager::kCheckWarnings);
    }
    {
        // A title for track 1 but not for the disc or track 2.
        CDDPCDTextManager manager;
        Title(manager, 1);
        ASSERT_EQ(manager.AddCDTrack(2), kStatusNoErr);
        EXPECT_EQ(manager.CheckCDTextData(), CDDPCDTextManager::kCheckErrors);
    }
    {
        // Titles and performers everywhere, an ISRC on one of two tracks.
        CDDPCDTextManager manager;
        for (std::uint32_t track = 0; track <= 2; ++track) {
            Title(manager, track);
            Title(manager, track, 0, CCDTextItem::kPerformer);
        }
        // No ISRC anywhere is accepted; the next step shows that one on track 1 but none on track
        // 2 is an error.
        EXPECT_EQ(manager.CheckCDTextData(), CDDPCDTextManager::kCheckOK);
        Title(manager, 1, 0, CCDTextItem::kCode);
        EXPECT_EQ(manager.CheckCDTextData(), CDDPCDTextManager::kCheckErrors);
    }
}

TEST(CDDPCDTextManager, TracksAreAddedInTurnAndResetKeepsTheLanguages)
{
    CDDPCDTextManager manager;
    Title(manager, 1);
    // With track 1 the last one, a request for track 3 appends a single track and then fails,
    // because 3 is still out of reach.
    EXPECT_EQ(manager.AddCDTextItem(3, CCDTextItem(CCDTextItem::kTitle, 0, "x")), kStatusAssertion);
    EXPECT_EQ(manager.GetNumOfTracks(), 2u); // the one appended became track 2
    EXPECT_EQ(manager.AddCDTextItem(100, CCDTextItem(CCDTextItem::kTitle, 0, "x")), kStatusAssertion);
    EXPECT_EQ(manager.SetCDTextLanguage(8, 9), kStatusAssertion);
    EXPECT_EQ(manager.SetCDTextLanguage(1, 256), kStatusAssertion);
    ASSERT_EQ(manager.SetCDTextLanguage(1, 0x08), kStatusNoErr);
    Title(manager, 0, 1);
    EXPECT_TRUE(manager.ExistCDTextBlock(1));
    // The same type and block replaces the item.
    ASSERT_EQ(manager.AddCDTextItem(1, CCDTextItem(CCDTextItem::kTitle, 0, "second")), kStatusNoErr);
    EXPECT_EQ(manager.GetCDTextItem(1, 0, CCDTextItem::kTitle)->Latin1Text(), "second");
    manager.Reset();
    EXPECT_EQ(manager.GetNumOfTracks(), 0u);
    EXPECT_FALSE(manager.ExistCDTextBlock(1));
    // Block 0 was never given a language here, so 9 is its initial value, while block 1 keeps the
    // 8 set above.
    EXPECT_EQ(manager.GetCDTextLanguage(0), 9);
    EXPECT_EQ(manager.GetCDTextLanguage(1), 8);
}
