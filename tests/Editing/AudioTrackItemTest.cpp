// A track item: IDs from the shared seed, location, trims at the file's
// limits, the stop at its start and its project record (a Mac Roman name).

#include <gtest/gtest.h>

#include <vector>

#include "../AudioEngine/EngineTestDoubles.h"
#include "CAudioTrackItem.h"
#include "EditingTestSupport.h"
#include "StatusCodes.h"

namespace {

// Tests change an item through DoCommand and read the result back through its getters, or through
// the parameter where a command writes the applied value into it. Items from MakeItem belong to
// the fixture, so a test that stops at a failed ASSERT still leaves nothing behind.
class AudioTrackItemTest : public edtest::EditingTest {
protected:
    // An item on a mono file of 10000 frames.
    CAudioTrackItem* MakeItem()
    {
        // The path is the same on each call, so two items made in one test refer to the same file
        // path.
        const std::string path = Path("item.aif");
        edtest::WriteFile(path, edtest::Noise(10000), 1);
        auto* item = new CAudioTrackItem();
        const FSRef ref{path};
        // EXPECT is needed here because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(item->Initialize(&ref, 0, 4096), 0);
        mItems.push_back(item);
        return item;
    }
    // This also runs after a test has stopped early. Items declared as locals in a test are not in
    // the list.
    ~AudioTrackItemTest() override
    {
        for (CAudioTrackItem* item : mItems)
            item->Release(nullptr);
    }
    // Each pointer is released once by the destructor, so a test must not release an item it got
    // from MakeItem.
    std::vector<CAudioTrackItem*> mItems;
};

TEST_F(AudioTrackItemTest, IDsComeFromOneSeed)
{
    // Construction alone draws an ID; no file or Initialize call is needed.
    CAudioTrackItem first;
    CAudioTrackItem second;
    EXPECT_EQ(second.GetAudioTrackItemID(), first.GetAudioTrackItemID() + 1);
    // An ID 100 above the seed cannot have been handed out yet. Forcing it moves the seed past it,
    // so the third item gets high + 1.
    const std::int32_t high = CAudioTrackItem::GetItemIDSeed() + 100;
    first.DoForceAudioTrackItemID(high);
    CAudioTrackItem third;
    EXPECT_EQ(third.GetAudioTrackItemID(), high + 1);
    // Forcing a lower ID leaves the seed alone. The seed is the next ID to hand out: the third
    // item took high + 1, so it now stands at high + 2.
    second.DoForceAudioTrackItemID(5);
    EXPECT_EQ(CAudioTrackItem::GetItemIDSeed(), high + 2);
}

TEST_F(AudioTrackItemTest, LocationAndTrimsStayWithinTheFile)
{
    CAudioTrackItem* item = MakeItem();
    // The caller owns the returned string and must delete it.
    CXString* name = item->GetAudioTrackItemName();
    EXPECT_STREQ(name->c_str(), "item.aif");
    delete name;
    // The pair is start and length, so the item covers frames 1000 to 3000.
    std::uint32_t location[2] = {1000, 2000};
    ASSERT_EQ(item->DoCommand(kItemCmdSetLocation, location), 0);
    // The start can move back only to frame 0, so -5000 becomes -1000 and is written back into d.
    // The end stays at 3000, which makes the length 3000.
    std::int32_t d = -5000;
    ASSERT_EQ(item->DoCommand(kItemCmdTrimStart, &d), 0);
    EXPECT_EQ(d, -1000);
    EXPECT_EQ(item->GetAudioTrackItemStartFrame(), 0u);
    EXPECT_EQ(item->GetAudioTrackItemLength(), 3000u);

    std::uint32_t place[2] = {7800, 2000}; // ends 200 frames before the end of the file
    ASSERT_EQ(item->DoCommand(kItemCmdSetLocation, place), 0);
    d = 500;
    ASSERT_EQ(item->DoCommand(kItemCmdTrimEnd, &d), 0);
    EXPECT_EQ(d, 200);
    EXPECT_EQ(item->GetAudioTrackItemEndFrame(), 10000u);

    // From start 7800 only 2200 of the 10000 frames remain. A length that is too long is cut to
    // that and still answers 0.
    std::uint32_t length = 50000;
    ASSERT_EQ(item->DoCommand(kItemCmdSetLength, &length), 0);
    EXPECT_EQ(item->GetAudioTrackItemLength(), 2200u);
    // 9000 + 2000 passes the end of the file. Unlike a length, a location is refused as a whole,
    // so the old start stays.
    std::uint32_t outside[2] = {9000, 2000};
    EXPECT_EQ(item->DoCommand(kItemCmdSetLocation, outside), kStatusBadArgument);
    EXPECT_EQ(item->GetAudioTrackItemStartFrame(), 7800u);

    CAudioTrackItemFadePrms fade;
    EXPECT_EQ(item->DoCommand(kItemCmdSetFade, &fade), kStatusUnsupported);

    // A stop puts the position at the item's own start, not at frame 0.
    item->DoCommand(kTransportCmdStop, nullptr);
    EXPECT_EQ(item->GetSamplePosition(), 7800u);
}

TEST_F(AudioTrackItemTest, ProjectRecordKeepsAMacRomanNameAndNotTheID)
{
    CAudioTrackItem* item = MakeItem();
    // Six characters in nine UTF-8 bytes. Both special characters exist in Mac Roman as one byte
    // each, so the name survives the round trip.
    const CXString name(std::string("Caf\xC3\xA9 \xE2\x84\xA2"));
    ASSERT_EQ(item->DoCommand(kItemCmdSetName, const_cast<CXString*>(&name)), 0);
    std::uint32_t location[2] = {10, 20};
    item->DoCommand(kItemCmdSetLocation, location);
    item->SetItemSelected(1);
    MemoryStream stream;
    std::uint32_t length = 0;
    ASSERT_EQ(item->WriteProjectData(&stream, &length), 0);
    const std::vector<unsigned char> bytes = stream.Bytes();
    ASSERT_EQ(length, bytes.size());
    // The name sits 20 bytes before the end: length byte, then Mac Roman.
    const std::vector<unsigned char> stored(bytes.end() - 20, bytes.end() - 13);
    // Seven bytes are compared: the count 6 and the six characters.
    EXPECT_EQ(stored, (std::vector<unsigned char>{6, 'C', 'a', 'f', 0x8E, ' ', 0xAA}));

    CAudioTrackItem* other = MakeItem();
    stream.Rewind();
    std::uint32_t read = 0;
    ASSERT_EQ(other->ReadProjectData(&stream, &read), 0);
    EXPECT_EQ(read, length);
    CXString* back = other->GetAudioTrackItemName();
    EXPECT_EQ(back->GetUTF8(), name.GetUTF8());
    delete back;
    // The record must not bring the ID along, or two live items would share one.
    EXPECT_NE(other->GetAudioTrackItemID(), item->GetAudioTrackItemID());
    EXPECT_EQ(other->GetAudioTrackItemStartFrame(), 10u);
    EXPECT_EQ(other->GetAudioTrackItemLength(), 20u);
    EXPECT_TRUE(other->IsItemSelected());
}

} // namespace
