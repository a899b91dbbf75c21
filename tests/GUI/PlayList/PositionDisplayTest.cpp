// The PlayList's position display: relative positions with their sign, the
// item under the playback position, typed positions in every time mode, the
// region and CD-track toggles, and the controls it needs.
#include <limits>
#include <memory>
#include <string>

#include <QWidget>

#include "CXMultiEditNumCntrl.h"
#include "CXPlayListPositionGUI.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace plgui;

class PositionDisplayTest : public PlayListWindowTest {
protected:
    PositionDisplayTest() { mRoot = std::make_unique<QWidget>(); }
    ~PositionDisplayTest() override
    {
        mDisplay.reset();
        mRoot.reset();
    }

    // The display's controls, less the one named.
    OSStatus Build(const std::string& inLeaveOut = "")
    {
        const std::pair<const char*, std::int32_t> controls[] = {{"cMec", 1221}, {"cMec", 1230}, {"cMec", 1231},
                                                                 {"TxCT", 1225}, {"TxCT", 1227}, {"tBtn", 1240},
                                                                 {"tBtn", 1241}};
        for (const auto& [signature, id] : controls)
            if (inLeaveOut != std::string(signature) + ":" + std::to_string(id))
                edgui::AddPlaceholder(mRoot.get(), signature, id);
        mDisplay = std::make_unique<CXPlayListPositionGUI>();
        const OSStatus status = mDisplay->FinishCreate(mRoot.get());
        if (status == kStatusNoErr) {
            EXPECT_EQ(mDisplay->SetManager(mPlayList), 0);
        }
        return status;
    }

    void GoTo(std::uint32_t inFrame) { mPlayList->DoCommand(kTransportCmdGoTo, &inFrame); }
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
    CPlayList::TrackValueParams move{second, static_cast<double>(mPlayList->GetRegionStart(2) + 44100), 1.0};
    ASSERT_EQ(mPlayList->DoCommand(kPLCmdMoveRegionTo, &move), 0);
    const std::uint32_t start = mPlayList->GetRegionStart(2);
    ASSERT_GT(start, mPlayList->GetRegionEnd(1));
    SetTimeMode(3);
    Relative(0);
    GoTo(start - 22050);
    EXPECT_EQ(mDisplay->GetPositionField()->GetValue(), 500);
    EXPECT_EQ(mDisplay->GetSignField()->GetDescriptor(), "-");
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), "two");
    EXPECT_EQ(mDisplay->GetStartField()->GetValue(), static_cast<std::int32_t>(start * 1000.0 / 44100.0));
    GoTo(start + 44100);
    EXPECT_EQ(mDisplay->GetPositionField()->GetValue(), 1000);
    EXPECT_EQ(mDisplay->GetSignField()->GetDescriptor(), "");
}

TEST_F(PositionDisplayTest, NothingUnderThePositionShowsZerosAndNoName)
{
    ASSERT_EQ(Build(), 0);
    EXPECT_EQ(mDisplay->GetStartField()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetEndField()->GetValue(), 0);
    EXPECT_EQ(mDisplay->GetNameField()->GetDescriptor(), " -- ");
}

TEST_F(PositionDisplayTest, TypedPositionsMoveThePlayListInEveryMode)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
    struct Case {
        std::int16_t mode;
        std::int32_t typed;
        std::uint32_t frame;
    };
    const Case cases[] = {{1, 44100, 44100}, {0, 1000, 44100}, {3, 1500, 66150}, {2, 2000, 88200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetTimeMode(c.mode);
        std::int32_t typed = c.typed;
        EXPECT_EQ(mDisplay->ListenToMessageFromController(CXPlayListPositionGUI::kMsgPositionField, &typed), 0);
        EXPECT_EQ(mPlayList->GetCurrentRelativePosition(), c.frame);
    }
    // Typed times become frames in 64 bits and are clamped, never wrapped.
    constexpr std::int64_t kMaxTyped = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(kMaxTyped, 0, 44100.0), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(100000000, 3, 48000.0), 4294967295u);
    EXPECT_EQ(CXPlayListPositionGUI::TypedValueToFrame(-5, 1, 44100.0), 0u);
}

TEST_F(PositionDisplayTest, TheTogglesChooseRegionOrCDTrackCounting)
{
    AddThree();
    ASSERT_EQ(Build(), 0);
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
    EXPECT_EQ(mDisplay->GetNameField(), nullptr);
    mDisplay.reset();
    mRoot = std::make_unique<QWidget>();
    EXPECT_EQ(Build("cMec:1230"), kErrNilPointer);
}

} // namespace
