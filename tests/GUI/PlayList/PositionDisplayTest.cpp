// The PlayList's position display: relative positions with their sign, the
// item under the playback position, typed positions in every time mode, the
// region and CD-track toggles, and the controls it needs.
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <QWidget>

#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegion.h"
#include "CPlayListRegionPrms.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPlayListPositionGUI.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace plgui;

// Sets up the position display over placeholder controls and checks both directions of its work.
// In one, the test moves the PlayList and reads what the fields show; in the other, it sends the
// message of a control and reads where the PlayList went. Two settings shape every value: the time
// mode of the global display setter gives the unit, and the PlayList's transport mode decides
// whether positions count from a region (0) or a CD track (1). Build() has to run before the
// display is used.
class PositionDisplayTest : public PlayListWindowTest {
protected:
    PositionDisplayTest() { mRoot = std::make_unique<QWidget>(); }
    ~PositionDisplayTest() override
    {
        // The display goes before the widget whose children it uses as controls. Both are gone
        // before the base destructor releases the global time display setter.
        mDisplay.reset();
        mRoot.reset();
    }

    // The display's controls, less the one named.
    OSStatus Build(const std::string& inLeaveOut = "")
    {
        // A control is left out by naming it as signature and id, such as "TxCT:1225" for the name
        // field.
        const std::pair<const char*, std::int32_t> controls[] = {{"cMec", 1221}, {"cMec", 1230}, {"cMec", 1231},
                                                                 {"TxCT", 1225}, {"TxCT", 1227}, {"tBtn", 1240},
                                                                 {"tBtn", 1241}};
        for (const auto& [signature, id] : controls)
            if (inLeaveOut != std::string(signature) + ":" + std::to_string(id))
                edgui::AddPlaceholder(mRoot.get(), signature, id);
        mDisplay = std::make_unique<CXPlayListPositionGUI>();
        // The manager is attached only when creation succeeded. A failed display stays in
        // mDisplay, and the status tells the test why.
        const OSStatus status = mDisplay->FinishCreate(mRoot.get());
        if (status == kStatusNoErr) {
            EXPECT_EQ(mDisplay->SetManager(mPlayList), 0);
        }
        return status;
    }

    // The frame counts from the start of the PlayList, not from a region. Tests read the fields
    // right after this call, so the display must have followed the move by then.
    void GoTo(std::uint32_t inFrame) { mPlayList->DoCommand(kTransportCmdGoTo, &inFrame); }
    // A failed ASSERT in here ends only this helper, and the calling test goes on.
    void Relative(std::int32_t inMode) { ASSERT_EQ(mPlayList->DoSetTransportTimeDisplayMode(inMode), 0); }

    std::unique_ptr<QWidget> mRoot;
    std::unique_ptr<CXPlayListPositionGUI> mDisplay;
};

TEST_F(PositionDisplayTest, APositionInThePauseBeforeARegionIsNegative)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
    // A second of silence before the second region.
    const std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    // The command wants the region's ID, while GetRegionStart() takes its play order, hence the
    // conversion above. The target is an absolute frame, one second (44100 frames) after the
    // present start.
    CPlayList::TrackValueParams move{second, static_cast<double>(mPlayList->GetRegionStart(2) + 44100), 1.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionTo, &move), 0);
    const std::uint32_t start = mPlayList->GetRegionStart(2);
    // Without a real gap between the two regions the position below would lie inside the first
    // one, and the test would prove nothing.
    ASSERT_GT(start, mPlayList->GetRegionEnd(1));
    SetTimeMode(3);
    Relative(0);
    // Half a second before the region is 22050 frames, or 500 ms in this time mode. The field
    // shows the distance without a sign, and the minus stands in a control of its own. The name is
    // already that of the region to come.
    GoTo(start - 22050);
    EXPECT_EQ(mDisplay->GetPositionField()->GetValue(), 500);
    EXPECT_EQ(mDisplay->GetSignField()->GetDescriptor(), "-");
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), "two");
    // The start field counts from the beginning of the PlayList even though the position is
    // relative, and the fraction of a millisecond is cut off.
    EXPECT_EQ(mDisplay->GetStartField()->GetValue(), static_cast<std::int32_t>(start * 1000.0 / 44100.0));
    GoTo(start + 44100);
    EXPECT_EQ(mDisplay->GetPositionField()->GetValue(), 1000);
    EXPECT_EQ(mDisplay->GetSignField()->GetDescriptor(), "");
}

// Moved onto another region or CD track, by playing on or by a go-to that
// the display itself typed (either way it hears only that the position
// moved), the display names that item with its start and end, as it counts
// from it; also where the region heard stays the same (a pause in a gap
// belongs to the next item, the gap to the region before it).
TEST_F(PositionDisplayTest, TheItemShownFollowsThePlaybackPosition)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
    // A second of silence before the second region.
    const std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    CPlayList::TrackValueParams move{second, static_cast<double>(mPlayList->GetRegionStart(2) + 44100), 1.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionTo, &move), 0);
    // Mode 1 shows plain frames, so the fields can be compared with the PlayList's own numbers
    // without rounding.
    SetTimeMode(1);
    // The item is a play order or a CD index, both counted from 1. A negative offset lies in the
    // gap before the item.
    struct Step {
        std::int32_t item;
        std::int32_t fromItsStart;
    };
    // Steps back and forth between the gap, the first region and the second. Going from region 1
    // into the gap and then on into region 2 covers both sides of the gap's edge, and the last
    // steps jump to the end of the list and back to its start.
    const Step steps[] = {{2, -22050}, {1, 100}, {2, -22050}, {2, 100}, {3, 100}, {1, 100}};
    for (const std::int32_t transport : {0, 1}) {
        SCOPED_TRACE(transport == 0 ? "regions" : "CD tracks");
        Relative(transport);
        for (const Step& step : steps) {
            std::uint32_t start = mPlayList->GetRegionStart(step.item);
            std::uint32_t end = mPlayList->GetRegionEnd(step.item);
            std::string name =
                mPlayList->GetRegionPrmsByPlayOrder(step.item)->GetPlayListRegionRef()->GetItemName().GetUTF8();
            // For CD tracks the expected start, end and name are all replaced by the track's own,
            // as they need not match the region's.
            if (transport == 1) {
                const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(step.item);
                ASSERT_NE(track, nullptr);
                start = track->GetCDTrackStart();
                end = track->GetCDTrackTo();
                name = track->GetCDTrackTitle().GetUTF8();
            }
            SCOPED_TRACE(step.item);
            // Added in signed 64 bits, so that a negative offset is not mixed into unsigned
            // arithmetic.
            std::uint32_t frame = static_cast<std::uint32_t>(static_cast<std::int64_t>(start) + step.fromItsStart);
            ASSERT_EQ(mPlayList->DoCommand(0, kTransportCmdGoTo, &frame, 0, 0), 0);
            // The test itself passes the position change to the display, which is all the display
            // gets to hear of the move.
            mDisplay->ListenFromManager(kPLCmdPositionChanged, &frame);
            EXPECT_EQ(mDisplay->GetStartField()->GetValue(), static_cast<std::int32_t>(start));
            EXPECT_EQ(mDisplay->GetEndField()->GetValue(), static_cast<std::int32_t>(end));
            // An item without a name shows the same dashes as no item at all.
            EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), name.empty() ? " -- " : name);
            EXPECT_EQ(mDisplay->GetPositionField()->GetValue(), std::abs(step.fromItsStart));
        }
    }
}

TEST_F(PositionDisplayTest, NothingUnderThePositionShowsZerosAndNoName)
{
    // No region was added, so the PlayList is empty and there is no item to count from.
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(mDisplay->GetStartField()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetEndField()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), " -- ");
}

TEST_F(PositionDisplayTest, ATypedPositionCountsAsTheShownOneDoes)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
    // A second of silence before the second region.
    const std::int32_t second = mPlayList->PlayOrderToRegionID(2);
    CPlayList::TrackValueParams move{second, static_cast<double>(mPlayList->GetRegionStart(2) + 44100), 1.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionTo, &move), 0);
    const std::uint32_t two = mPlayList->GetRegionStart(2);
    ASSERT_GT(two, mPlayList->GetRegionEnd(1));
    const CPlayListCDTrackPrms* track = mPlayList->GetCDTrackPrmsByCDIndex(2);
    ASSERT_NE(track, nullptr);
    const std::uint32_t trackTwo = track->GetCDTrackStart();
    // The total length serves as a position behind the last region, where no item is left to count
    // from.
    const std::uint32_t end = mPlayList->GetTotalLength();
    // Every typed value is a whole number of milliseconds from where it
    // counts, so that typing back what is then shown must leave the position.
    struct Case {
        // The position in from is set before typing and decides the item and the direction to
        // count in. The typed value is in the unit of timeMode, and frame is the absolute position
        // expected afterwards.
        const char* name;
        std::int32_t transport;
        std::int16_t timeMode;
        std::uint32_t from;
        std::int32_t typed;
        std::uint32_t frame;
    };
    // In time modes 0, 2 and 3 the typed number is in milliseconds: 1500 makes 1.5 × 44100 = 66150
    // frames after the start of the track. In the pause the value counts backwards, so 250 ms
    // leads to 11025 frames before the region. Behind the last region it counts from frame 0.
    const Case cases[] = {
        {"frames in the first region", 0, 1, 100, 44100, 44100},
        {"a time in the first region", 0, 0, 100, 1000, 44100},
        {"frames in the second region, from its start", 0, 1, two + 100, 44100, two + 44100},
        {"a time in the second region, from its start", 0, 0, two + 100, 1000, two + 44100},
        {"seconds in the second CD track, from its start", 1, 2, trackTwo + 100, 1500, trackTwo + 66150},
        {"milliseconds in the pause before a region, back from it", 0, 3, two - 22050, 250, two - 11025},
        {"past the last region, from the PlayList's start", 0, 1, end, 44100, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTimeMode(c.timeMode);
        Relative(c.transport);
        GoTo(c.from);
        std::int32_t typed = c.typed;
        // Sends what the field itself would send after an edit, a pointer to the new value.
        EXPECT_EQ(mDisplay->ListenToMessageFromController(CXPlayListPositionGUI::kMsgPositionField, &typed), 0);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), c.frame);
        std::int32_t shown = mDisplay->GetPositionField()->GetValue();
        EXPECT_EQ(shown, c.typed);
        // The second round starts from the new position, which may belong to another item than the
        // first. The last case lands in the first region; since that starts at frame 0, the same
        // number still means the same place.
        EXPECT_EQ(mDisplay->ListenToMessageFromController(CXPlayListPositionGUI::kMsgPositionField, &shown), 0);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), c.frame) << "typing what is shown stays put";
    }
    // Typed times become frames in 64 bits and are clamped, never wrapped.
    constexpr std::int64_t kMaxTyped = std::numeric_limits<std::int32_t>::max();
    // 2,147,483,647 ms at 44.1 frames each are about 94.7 billion frames, far beyond 32 bits, so
    // the largest frame is returned. The next line exceeds the limit less widely, with 4.8
    // billion, and a negative value becomes 0.
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(kMaxTyped, 0, 44100.0), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(100000000, 3, 48000.0), 4294967295u);
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(-5, 1, 44100.0), 0u);
    // Counting 500 back from frame 100 would give -400 and stops at 0. Counting 1000 on from
    // 4294967000 would pass the largest frame by 705 and stops there.
    EXPECT_EQ(CXPlayListPositionGUI::TypedOffsetToFrame(100, 500, true), 0u);
    EXPECT_EQ(CXPlayListPositionGUI::TypedOffsetToFrame(4294967000u, 1000, false), 4294967295u);
}

TEST_F(PositionDisplayTest, TheTogglesChooseRegionOrCDTrackCounting)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
    // The message alone makes the choice and carries no value. The PlayList's mode, both toggles
    // and the name have to change together, without any move of the position.
    EXPECT_EQ(mDisplay->ListenToMessageFromController(CXPlayListPositionGUI::kMsgCDTrackToggle, nullptr), 0);
    EXPECT_EQ(mPlayList->GetTransportTimeDisplayMode(), 1);
    EXPECT_EQ(mDisplay->GetRegionToggle()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetCDTrackToggle()->GetValue(), 1);
    const std::string title = mPlayList->GetCDTrackPrmsByCDIndex(1)->GetCDTrackTitle().GetUTF8();
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), title.empty() ? " -- " : title);
    EXPECT_EQ(mDisplay->ListenToMessageFromController(CXPlayListPositionGUI::kMsgRegionToggle, nullptr), 0);
    EXPECT_EQ(mPlayList->GetTransportTimeDisplayMode(), 0);
    EXPECT_EQ(mDisplay->GetRegionToggle()->GetValue(), 1);
    EXPECT_EQ(mDisplay->GetCDTrackToggle()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), "one");
}

TEST_F(PositionDisplayTest, TheFieldsFollowTheTimeDisplayMode)
{
    SetTimeMode(0);
    ASSERT_EQ(Build(), 0);
    // The field numbers its display modes differently from the global setter: 0 there becomes 2
    // here, 2 becomes 1, and 1 becomes 0. This first mode was set before the display existed,
    // while the later ones reach a display already built.
    EXPECT_EQ(mDisplay->GetPositionField()->GetDisplayMode(), 2) << "a time";
    SetTimeMode(2);
    for (CXMultiEditNumCntrl* field :
         {mDisplay->GetPositionField(), mDisplay->GetStartField(), mDisplay->GetEndField()})
        EXPECT_EQ(field->GetDisplayMode(), 1) << "seconds with decimals";
    SetTimeMode(1);
    EXPECT_EQ(mDisplay->GetPositionField()->GetDisplayMode(), 0);
}

TEST_F(PositionDisplayTest, TheNameFieldIsOptionalTheOthersAreNot)
{
    EXPECT_EQ(Build("TxCT:1225"), 0);
    // A display without a name field has to cope with this null pointer whenever it would show a
    // name.
    EXPECT_EQ(mDisplay->GetNameField(), nullptr);
    // The old display goes first because its controls die with the old root. The new root is
    // needed since the placeholders of the first Build() would otherwise still be found, among
    // them the one now left out.
    mDisplay.reset();
    mRoot = std::make_unique<QWidget>();
    EXPECT_EQ(Build("cMec:1230"), kErrNilPointer);
}

} // namespace
