// The batch list: naming, positions, selection, switches and setters, and
// items that follow their files' edits and closing.

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "AlertPresenter.h"
#include "BatchTestSupport.h"
#include "ScriptedAlertPresenter.h"
#include "CAudioFile.h"
#include "CAudioFilePlayer.h"
#include "CAudioSample.h"
#include "CEditParameters.h"
#include "StatusCodes.h"

using namespace bptest;

namespace {

class BatchModelTest : public BatchTest {
protected:
    // inFrames counts frames, while the noise generator takes single samples, so it is asked for
    // twice as many: 44100 frames need 88200 samples. The file must exist before its path is
    // handed to Add.
    std::string Stereo(const std::string& inName, std::size_t inFrames = 44100)
    {
        const std::string path = Path(inName);
        edtest::WriteFile(path, edtest::Noise(inFrames * 2), 2);
        return path;
    }
};

// The number in a name is counted separately for whole, left and right items. The first left item
// is plain "song - L" although "song" and "song - 001" are taken, and the third whole item gets
// 002 because the left and right items used up none of its numbers.
TEST_F(BatchModelTest, NamesAreUniqueWithChannelSuffixes)
{
    const std::string path = Stereo("song.aif");
    struct Case {
        std::int32_t channel;
        const char* name;
    };
    const Case cases[] = {
        {-1, "song"}, {-1, "song - 001"}, {0, "song - L"}, {0, "song - 001 - L"}, {1, "song - R"}, {-1, "song - 002"},
    };
    for (const Case& c : cases)
        ASSERT_NE(Add(path, -1, c.channel, 0, 1000), nullptr) << c.name;
    // Names are read after the whole list is built, so a later item that renamed an earlier one
    // would show up. Item positions start at 1, hence the n + 1.
    for (std::size_t n = 0; n < std::size(cases); ++n)
        EXPECT_EQ(Name(static_cast<std::int32_t>(n) + 1), cases[n].name);
}

TEST_F(BatchModelTest, PositionsAppendOrInsert)
{
    const std::string a = Stereo("a.aif"), b = Stereo("b.aif"), c = Stereo("c.aif"), d = Stereo("d.aif"),
                      e = Stereo("e.aif");
    ASSERT_NE(Add(a, 0), nullptr);   // append
    ASSERT_NE(Add(b, -1), nullptr);  // append
    ASSERT_NE(Add(c, 99), nullptr);  // beyond: append
    ASSERT_NE(Add(d, 1), nullptr);   // top
    ASSERT_NE(Add(e, 3), nullptr);   // third
    // The list grows as a; a b; a b c; then d goes in front of position 1, giving d a b c; then e
    // goes in before the third, giving d a e b c.
    const char* expected[] = {"d", "a", "e", "b", "c"};
    ASSERT_EQ(mBatch->GetTracksCount(), 5u);
    for (std::int32_t n = 1; n <= 5; ++n)
        EXPECT_EQ(Name(n), expected[n - 1]);
}

// The command answers 0 even though no item is made, so a caller has to look at request.item, not
// at the status, to learn whether there is one.
TEST_F(BatchModelTest, AddWithoutOwnerAnswersZeroAndMakesNothing)
{
    BatchNewItem request;
    EXPECT_EQ(mBatch->DoCommand(kBPCmdAddItem, &request), 0);
    EXPECT_EQ(request.item, nullptr);
    EXPECT_EQ(mBatch->GetTracksCount(), 0u);
}

TEST_F(BatchModelTest, CommandsOnEmptyListAndOutOfRangeArguments)
{
    // Positions start at 1, so even the first is out of range in an empty list. Selecting or
    // deselecting all of nothing counts as success.
    std::int32_t first = 1;
    EXPECT_EQ(mBatch->DoCommand(kBPCmdSelectItem, &first), kStatusBPNoSuchItem);
    EXPECT_EQ(mBatch->DoCommand(kBPCmdSelectAll, nullptr), 0);
    EXPECT_EQ(mBatch->DoCommand(kBPCmdDeselectAll, nullptr), 0);
    // There are 128 switches, 0 to 127. ID 128 is one past the end: the command still answers 0,
    // but the switch reads as off. 127 is the last one that can be turned on.
    std::uint32_t id = 128;
    EXPECT_EQ(mBatch->DoCommand(kBPCmdSwitchOn, &id), 0);
    EXPECT_EQ(mBatch->GetIsFuncOnByID(128), 0);
    id = 127;
    mBatch->DoCommand(kBPCmdSwitchOn, &id);
    EXPECT_EQ(mBatch->GetIsFuncOnByID(127), 1);
    // A pitch ratio must be above zero. Zero and negative ratios are dropped and the value stays
    // at 1.0.
    for (float ratio : {0.0f, -2.0f}) {
        float value = ratio;
        mBatch->DoCommand(kBPCmdSetPitch, &value);
        EXPECT_EQ(mBatch->GetPitchChangeValue(), 1.0f) << ratio;
    }
    std::string text;
    // The two queries answer different codes for the same missing item, and after them the text
    // holds "-" instead of staying empty.
    EXPECT_EQ(mBatch->GetItemName(1, &text), kStatusBPNoSuchItem);
    EXPECT_EQ(mBatch->GetItemPathName(1, &text), kStatusBadArgument);
    EXPECT_EQ(text, "-");
}

TEST_F(BatchModelTest, SelectionQueriesAndToggle)
{
    const std::string path = Stereo("s.aif");
    for (int n = 0; n < 4; ++n)
        ASSERT_NE(Add(path), nullptr);
    // Toggling starts from an unselected list, so items 2 and 4 become selected and 3 stays out.
    // The first and last selected items, 2 and 4, therefore span three items while the count is 2:
    // the pair gives the outer ends, not a solid range.
    for (std::int32_t n : {2, 4}) {
        std::int32_t at = n;
        mBatch->DoCommand(kBPCmdToggleItem, &at);
    }
    std::int32_t first = 0, last = 0;
    ASSERT_TRUE(mBatch->GetFirstAndLastSelectedItems(&first, &last));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(mBatch->GetNumOfSelectedItems(), 2u);
    std::int32_t two = 2;
    mBatch->DoCommand(kBPCmdToggleItem, &two);
    EXPECT_FALSE(mBatch->IsItemSelected(2));
    std::int32_t none = 0;
    mBatch->DoCommand(kBPCmdDeselectAll, nullptr);
    EXPECT_FALSE(mBatch->IsThereASelectedItem(&none));
    EXPECT_EQ(none, 0);
}

// The four items are named r, r - 001, r - 002 and r - 003. Taking out positions 1 and 3 moves the
// others up to positions 1 and 2, but they keep their names; nothing is renumbered.
TEST_F(BatchModelTest, RemoveSelectedWithoutCloseKeepsTheOthers)
{
    const std::string path = Stereo("r.aif");
    for (int n = 0; n < 4; ++n)
        ASSERT_NE(Add(path), nullptr);
    for (std::int32_t n : {1, 3}) {
        std::int32_t at = n;
        mBatch->DoCommand(kBPCmdSelectItem, &at);
    }
    // The parameter of the remove command says whether the files' documents are to be closed as
    // well; 0 leaves them open.
    std::int32_t close = 0;
    EXPECT_EQ(mBatch->DoCommand(kBPCmdRemoveSelected, &close), 0);
    ASSERT_EQ(mBatch->GetTracksCount(), 2u);
    EXPECT_EQ(Name(1), "r - 001");
    EXPECT_EQ(Name(2), "r - 003");
}

TEST_F(BatchModelTest, RemoveSelectedWithCloseClosesOnlyWhollySelectedFiles)
{
    // A document closing as the editor's does: permission, then the news.
    std::vector<CAudioFilePlayer*> closed;
    // Stands in for the editor's way of closing a document. A nonzero answer to the permission
    // question is returned as it is, and the broadcast is then skipped, so a refused document
    // stays open and is not counted in closed.
    CBatchProcessor::SetCloseOwnerDocument([&closed](CAudioFilePlayer* inOwner) {
        const OSStatus status = inOwner->AskPermissionToDispose(0);
        if (status == 0) {
            closed.push_back(inOwner);
            inOwner->BroadcastItWillDispose();
        }
        return status;
    });
    const std::string shared = Stereo("shared.aif"), alone = Stereo("alone.aif");
    ASSERT_NE(Add(shared), nullptr);
    ASSERT_NE(Add(shared), nullptr);
    ASSERT_NE(Add(alone), nullptr);
    // The list is shared, shared - 001, alone. Selecting 1 and 3 covers every item of alone.aif
    // but just one of the two that use shared.aif.
    for (std::int32_t n : {1, 3}) {
        std::int32_t at = n;
        mBatch->DoCommand(kBPCmdSelectItem, &at);
    }
    std::int32_t close = 1;
    mBatch->DoCommand(kBPCmdRemoveSelected, &close);
    // The hook belongs to the class, not to this batch, and its lambda refers to the local vector.
    // It has to be cleared before the test returns, or a later close would write into a vector
    // that no longer exists.
    CBatchProcessor::SetCloseOwnerDocument(nullptr);
    // The shared file's document refused (an unselected item uses it); the
    // other closed. Both selected items are gone.
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0], SampleOf(alone));
    ASSERT_EQ(mBatch->GetTracksCount(), 1u);
    EXPECT_EQ(Name(1), "shared - 001");
    // After the removal the flag reads 2, the value under which a later close asks the user.
    EXPECT_EQ(mBatch->GetAlwaysAllowDisposingFlag(), 2);
}

TEST_F(BatchModelTest, ResetKeepsPitchExtensionAndList)
{
    ASSERT_NE(Add(Stereo("k.aif")), nullptr);
    float pitch = 2.0f, level = -3.0f;
    std::uint32_t id = 4;
    std::int32_t noExtension = 0;
    BatchFadeMsg fades{100, 200, 1.0, 2.0};
    BatchOutFilePrms out;
    out.fileFormat = 2;
    mBatch->DoCommand(kBPCmdSetPitch, &pitch);
    mBatch->DoCommand(kBPCmdSetNormalizeTo, &level);
    mBatch->DoCommand(kBPCmdSwitchOn, &id);
    mBatch->DoCommand(kBPCmdAddExtension, &noExtension);
    mBatch->DoCommand(kBPCmdSetFades, &fades);
    mBatch->DoCommand(kBPCmdSetOutFile, &out);
    // Shows that the output settings were really taken. Without this, the comparison after the
    // reset could pass with nothing ever having been set.
    EXPECT_EQ(mBatch->GetSettings().out.fileFormat, 2);
    mBatch->DoCommand(kBPCmdReset, nullptr);
    // The settings are equal to a fresh BatchSettings while the pitch, the extension choice, the
    // list and the destination folder keep their values, so a reset must not be relied on to clear
    // those.
    EXPECT_EQ(mBatch->GetSettings(), BatchSettings{});
    EXPECT_EQ(mBatch->GetPitchChangeValue(), 2.0f);
    EXPECT_EQ(mBatch->GetAddFileExtension(), 0);
    EXPECT_EQ(mBatch->GetTracksCount(), 1u);
    EXPECT_EQ(CBatchProcessor::GetDesFolder(), OutDir());
}

TEST_F(BatchModelTest, ItemsFollowEditsOfTheirFile)
{
    const std::string path = Stereo("edit.aif", 3 * 44100);
    CBatchProcessorItem* whole = Add(path);
    // The item covers frames 88300 to 132290 of a file of 132300 frames, so both its ends lie in
    // the last second.
    CBatchProcessorItem* tail = Add(path, -1, 2, 2 * 44100 + 100, 3 * 44100 - 10);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(whole->IsUsingAllTheFile());
    EXPECT_FALSE(tail->IsUsingAllTheFile());
    // One second deleted in the editor.
    CAudioSample* sample = SampleOf(path);
    // The parameters hold the address of the selection, and the command holds the address of the
    // parameters, so both objects must live until DoCommand has returned.
    CAudioSelection second(kChannelBoth, 0, 44100);
    CEditParameters clear;
    clear.mSelection = &second;
    CAudioSample::EditCmdStruct command{kOpCodeClear, &clear};
    ASSERT_EQ(sample->DoCommand(kSampleCmdEdit, &command), 0);
    ASSERT_EQ(sample->GetNumOfFrames(), 2u * 44100);
    EXPECT_EQ(mBatch->GetItemStart(1), 0u);
    EXPECT_EQ(mBatch->GetItemLength(1), 2u * 44100);
    // The range is not shifted along with the deleted second, which would put its start at 44200.
    // The file now ends at 88200, both old ends (88300 and 132290) lie beyond that and are pulled
    // back to it, and an empty item stays in the list. The item that uses the whole file simply
    // takes the new length.
    EXPECT_EQ(mBatch->GetItemStart(2), 2u * 44100);
    EXPECT_EQ(mBatch->GetItemLength(2), 0u);
}

TEST_F(BatchModelTest, ClosingTheDocumentAsksThenRemovesOrHides)
{
    const std::string path = Stereo("close.aif");
    ASSERT_NE(Add(path), nullptr);
    ASSERT_NE(Add(Stereo("other.aif")), nullptr);
    CAudioSample* sample = SampleOf(path);
    struct Case {
        std::int16_t flag;
        OSStatus answer;
    };
    // Flag 3 refuses; flag 0 always allows.
    for (const Case& c : {Case{3, -1}, Case{0, 0}}) {
        mBatch->SetAlwaysAllowDisposingFlag(c.flag);
        EXPECT_EQ(mBatch->ListenToMessageFromController(kPlayerMsgMayDispose, sample), c.answer) << c.flag;
    }
    // Flag 2 asks: "Hide" keeps the item (2417), "Close" allows; both are
    // choices, so Escape and the close box answer neither and cancel.
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer install(alerts);
    mBatch->SetAlwaysAllowDisposingFlag(2);
    // Case is used again here, but its flag member now carries the button to be pressed: 2 for
    // "Hide", 1 for "Close". The disposing flag stays at 2 for all three.
    for (const Case& c : {Case{2, kStatusBPHideInstead}, Case{kAlertNoButton, kStatusUserCanceled}, Case{1, 0}}) {
        alerts.QueueAnswer(c.flag);
        EXPECT_EQ(mBatch->ListenToMessageFromController(kPlayerMsgMayDispose, sample), c.answer) << c.flag;
        EXPECT_TRUE(alerts.GetLast().request.escapeAnswersNone);
        // Asking removes nothing, even when the answer allows the close. The item goes only with
        // the later message that the document will be disposed of.
        EXPECT_EQ(mBatch->GetTracksCount(), 2u);
    }
    EXPECT_EQ(mBatch->ListenToMessageFromController(kPlayerMsgWillDispose, sample), 0);
    ASSERT_EQ(mBatch->GetTracksCount(), 1u);
    EXPECT_EQ(Name(1), "other");
}

TEST_F(BatchModelTest, OutputTextsAndItemTexts)
{
    const std::string path = Path("mono24.wav");
    edtest::WriteFile(path, edtest::Noise(4800), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    ASSERT_NE(Add(path), nullptr);
    std::string text;
    EXPECT_EQ(mBatch->GetItemFileFormat(1, &text), 0);
    EXPECT_EQ(text, "WAVE");
    mBatch->GetItemBitsFormat(1, &text);
    EXPECT_EQ(text, "24");
    mBatch->GetItemSampleRate(1, &text);
    EXPECT_EQ(text, "48000");
    // An old AIFF's fractional rate is shown as it is.
    const std::string old = Path("old.aif");
    // Makes one second of mono sound at a fractional rate with the sox tool, which has to be
    // installed for this test to pass.
    const std::string command = "sox -n -r 22254.545454 -c 1 -b 16 '" + old + "' synth 1 sine 440 vol -12dB";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_NE(Add(old), nullptr);
    mBatch->GetItemSampleRate(2, &text);
    // Fractional rates are shown with three decimals, while a whole rate such as 48000 above has
    // no decimal point.
    EXPECT_EQ(text, "22254.545");
    // A headerless file has no type code to show: no control characters in
    // the cell.
    const std::string raw = Path("pcm.raw");
    std::ofstream(raw, std::ios::binary) << std::string(8000, '\x10');
    ASSERT_NE(Add(raw), nullptr);
    EXPECT_EQ(mBatch->GetItemFileFormat(3, &text), 0);
    // Accepts printable ASCII only, 0x20 to 0x7E. Bytes from 0x80 up fail whether char is signed
    // or not: as negative values they miss the lower bound, as positive ones the upper.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        << testing::PrintToString(text);
    mBatch->GetItemChannelsFormat(1, &text);
    EXPECT_EQ(text, "Mono");
    // One channel plus a mono source reads "Mono-L", and 32 bits plus the float flag reads "32f",
    // so each of these texts is put together from two fields.
    BatchOutFilePrms out;
    out.channels = 1;
    out.monoSource = BatchOutFilePrms::kMonoLeft;
    out.bits = 32;
    out.float32 = 1;
    out.fileFormat = 3;
    out.sampleRate = 44100;
    mBatch->DoCommand(kBPCmdSetOutFile, &out);
    EXPECT_EQ(mBatch->GetOutFileChannelsFormat(), "Mono-L");
    EXPECT_EQ(mBatch->GetOutFileBitsFormat(), "32f");
    EXPECT_EQ(mBatch->GetOutFileFileFormat(), "SDII");
    EXPECT_EQ(mBatch->GetOutFileSampleRate(), "44100");
}

} // namespace
