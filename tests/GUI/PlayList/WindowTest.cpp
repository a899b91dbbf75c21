// The PlayList window: its interface file, how it assembles its views (and
// what a file without some of them gives), its buttons, the centring of its
// control groups, and closing it while the PlayList plays.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "AppResources.h"
#include "CCommandHandler.h"
#include "CXButton.h"
#include "CXPlayListCDTracksGUI.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListRegionListGUI.h"
#include "CXPLWaveformOverviewGUI.h"
#include "CXPLWaveformScrollingGUI.h"
#include "CXPlayListWaveEditorView.h"
#include "CXScrollerView.h"
#include "CXSplitView.h"
#include "CXView.h"
#include "CXViewCreator.h"
#include "PlayListGUITestSupport.h"
#include "StatusCodes.h"

namespace {

using namespace plgui;
namespace fs = std::filesystem;

// Takes the document's place as the window's command handler and keeps every command it is sent,
// in order of arrival, so that a test can compare the whole sequence.
class RecordingHandler : public CCommandHandler {
public:
    bool ObeyCommand(std::int32_t inCommand, void*) override
    {
        commands.push_back(inCommand);
        return false;
    }
    std::vector<std::int32_t> commands;
};

// The fixture creates no window by itself: a test calls Build, or constructs mWindow directly when
// it wants the loaded interface without Initialize.
class WindowTest : public PlayListWindowTest {
protected:
    // The window goes first, while its handler and the resources folder it was built from are
    // still in place. A non-empty mResources marks that UseFileWithout replaced the folder; the
    // setting is static, so without the restore it would carry over into later tests.
    ~WindowTest() override
    {
        mWindow.reset();
        if (!mResources.empty())
            AppResources::SetResourcesFolder(mPreviousResources);
    }

    // Hands back the status of Initialize unchecked, because some cases expect a failure. mWindow
    // is set either way, so the handler and the window stay available for checks afterwards.
    OSStatus Build()
    {
        mWindow = std::make_unique<CXPlayListDocWnd>(&mHandler);
        return mWindow->Initialize(mPlayList);
    }

    // A Resources folder whose PlayList window lacks the named placeholder
    // (a widget without children); everything else is the real one's.
    void UseFileWithout(const std::string& inWidgetName)
    {
        // Has to be read before the folder is switched below. A second call without restoring
        // first would take the substitute folder for the real one.
        mPreviousResources = AppResources::GetResourcesFolder();
        mResources = Path("resources");
        const fs::path real(mPreviousResources);
        fs::create_directories(fs::path(mResources) / "ui" / "PlayList");
        // Everything but "ui" is linked rather than copied. "ui" must be a real directory, since
        // one file beneath it differs; the next loop does the same one level down for "PlayList".
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "ui")
                fs::create_directory_symlink(entry.path(), fs::path(mResources) / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(real / "ui"))
            if (entry.path().filename() != "PlayList")
                fs::create_directory_symlink(entry.path(), fs::path(mResources) / "ui" / entry.path().filename());
        std::ifstream in(real / "ui" / "PlayList" / "CXPlayListDocWnd.ui");
        std::stringstream text;
        text << in.rdbuf();
        std::string ui = text.str();
        // The match is on exact text, so only a placeholder of class QWidget written with its
        // attributes in this order is found.
        const std::size_t start = ui.find("<widget class=\"QWidget\" name=\"" + inWidgetName + "\">");
        ASSERT_NE(start, std::string::npos) << inWidgetName;
        // The first closing tag after the start belongs to the placeholder only because it has no
        // child widgets; with children the cut would end too early and break the XML. The 9 is the
        // length of "</widget>".
        const std::size_t end = ui.find("</widget>", start);
        ui.erase(start, end + 9 - start);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the folder is switched and a window reads it.
        std::ofstream(fs::path(mResources) / "ui" / "PlayList" / "CXPlayListDocWnd.ui") << ui;
        AppResources::SetResourcesFolder(mResources);
    }

    // The array reference of 5 accepts just literals of four characters plus their terminator; the
    // overload below takes codes already converted, as the tables of needs hold them.
    QWidget* Find(const char (&inSignature)[5], std::int32_t inID) const
    {
        return mWindow->FindControlByID(TypeCode(inSignature), inID);
    }
    QWidget* Find(OSType inSignature, std::int32_t inID) const { return mWindow->FindControlByID(inSignature, inID); }

    RecordingHandler mHandler;
    std::unique_ptr<CXPlayListDocWnd> mWindow;
    std::string mResources;
    std::string mPreviousResources;
};

// Only the constructor runs here, without Initialize, so the lookups test what the interface file
// itself supplies.
TEST_F(WindowTest, TheInterfaceFileHoldsEveryControlTheWindowNeeds)
{
    mWindow = std::make_unique<CXPlayListDocWnd>(&mHandler);
    ASSERT_TRUE(mWindow->IsLoaded());
    struct Need {
        OSType signature;
        std::vector<std::int32_t> ids;
    };
    // Signature and ID together name a control: 1110 occurs under both "plWD" and "cBtn", and 1000
    // under both "plWD" and "pllG", so an ID alone would be ambiguous.
    const Need needs[] = {
        {TypeCode("splW"), {1100, 1111}},
        {TypeCode("plWD"), {1000, 1001, 1002, 1101, 1102, 1110}},
        {TypeCode("pllG"), {1000}},
        {TypeCode("plCD"), {1001}},
        {TypeCode("cBtn"), {2213, 2214, 2215, 2216, 2217, 2218, 2219, 2220, 2221, 2223, 2224, 2225, 2226, 6000, 6001,
                  1103, 1104, 1110, 1111, 1106, 10101, 10104, 10107}},
        {TypeCode("tBtn"), {1240, 1241, 1500, 1501, 1502, 10105, 10111}},
        {TypeCode("cMec"), {1221, 1230, 1231}},
        {TypeCode("TxCT"), {1225, 1227}},
        {TypeCode("plsG"), {1100}},
        {TypeCode("plTR"), {1105, 1420}},
        {TypeCode("ploG"), {1410}},
        {TypeCode("fwWV"), {1440}},
        {TypeCode("plWE"), {1250}},
        {TypeCode("aubS"), {7100}},
        {TypeCode("PctS"), {10152, 10153}},
    };
    for (const Need& need : needs)
        for (const std::int32_t id : need.ids)
            EXPECT_NE(Find(need.signature, id), nullptr) << need.signature << " " << id;
    EXPECT_EQ(Find("cBtn", 2222), nullptr);
}

TEST_F(WindowTest, InitializeAssemblesTheViewsOnThePlayList)
{
    ASSERT_EQ(Build(), 0) << CXViewCreator::GetLastFailure();
    EXPECT_EQ(mAlerts.GetCount(), 0u);
    ASSERT_NE(mWindow->GetOuterSplitView(), nullptr);
    ASSERT_NE(mWindow->GetInnerSplitView(), nullptr);
    EXPECT_EQ(mWindow->GetOuterSplitView()->GetSubViewA(), Find("plWD", 1110));
    EXPECT_EQ(mWindow->GetOuterSplitView()->GetSubViewB(), mWindow->GetInnerSplitView());
    EXPECT_EQ(mWindow->GetInnerSplitView()->GetSubViewA(), Find("plWD", 1101));
    EXPECT_EQ(mWindow->GetInnerSplitView()->GetSubViewB(), Find("plWD", 1102));
    EXPECT_EQ(mWindow->GetEditorPane()->GetParentView(), mWindow->GetOuterSplitView());
    ASSERT_NE(mWindow->GetRegionList(), nullptr);
    ASSERT_NE(mWindow->GetCDTracksTable(), nullptr);
    EXPECT_EQ(mWindow->GetRegionList()->GetManager(), mPlayList);
    // The regions are added after Initialize, so the row counts below also show that both tables
    // follow later changes to the PlayList.
    AddThree();
    std::uint32_t rows = 0, cols = 0;
    mWindow->GetRegionList()->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 4u);
    mWindow->GetCDTracksTable()->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 4u);
    for (const CXPlayListDocWnd::ButtonCommand& button : CXPlayListDocWnd::kButtons)
        EXPECT_NE(mWindow->GetButton(button.message), nullptr) << button.message;
}

TEST_F(WindowTest, AFileWithoutSomePlaceholders)
{
    struct Case {
        const char* removed;
        OSStatus status;
        std::size_t alerts;
    };
    // A missing split view or region list is tolerated without an alert, whereas a missing button
    // 1104 makes Initialize fail with kErrNilPointer and raises one alert.
    const Case cases[] = {
        {"splW_1100", 0, 0},
        {"pllG_1000", 0, 0},
        {"cBtn_1104", kErrNilPointer, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // The order matters: the old window goes before its folder does, and the real folder is
        // set again before UseFileWithout reads it as the previous one. Removing the substitute
        // tree deletes the links, not what they point to.
        mWindow.reset();
        if (!mResources.empty()) {
            AppResources::SetResourcesFolder(mPreviousResources);
            fs::remove_all(mResources);
            mResources.clear();
        }
        mAlerts.ClearRecords();
        UseFileWithout(c.removed);
        EXPECT_EQ(Build(), c.status);
        EXPECT_EQ(mAlerts.GetCount(), c.alerts);
        if (std::string(c.removed) == "splW_1100") {
            EXPECT_EQ(mWindow->GetOuterSplitView(), nullptr);
            EXPECT_EQ(mWindow->GetEditorPane()->GetParentView(), mWindow->GetRootControl())
                << "the pane is built in the window's root";
            EXPECT_EQ(mWindow->GetInnerSplitView()->GetSubViewA(), Find("plWD", 1101));
        }
        if (std::string(c.removed) == "pllG_1000") {
            EXPECT_EQ(mWindow->GetRegionList(), nullptr);
            EXPECT_NE(mWindow->GetCDTracksTable(), nullptr);
        }
    }
}

TEST_F(WindowTest, ButtonsSendTheirCommandsToTheDocument)
{
    ASSERT_EQ(Build(), 0);
    // Each pair is the button's message and the command expected from it: pressing 2213 must send
    // 40170 to the handler.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {2213, 40170}, {2214, 1711}, {2216, 1705}, {2219, 1715}, {2223, 1760}, {2226, 17613}, {6000, 4010}, {6001, 1301}};
    for (const auto& [message, command] : cases) {
        mHandler.commands.clear();
        mWindow->GetButton(message)->BroadcastValueMessage();
        // Comparing the whole vector also catches a command sent twice or an extra one beside it.
        EXPECT_EQ(mHandler.commands, std::vector<std::int32_t>{command}) << message;
    }
    mHandler.commands.clear();
    EXPECT_EQ(mWindow->ListenToMessageFromController(2222, nullptr), 0);
    EXPECT_TRUE(mHandler.commands.empty()) << "2222 is no button of the window";
}

TEST_F(WindowTest, WideningCentresTheControlGroupsAndHeightMovesNothing)
{
    ASSERT_EQ(Build(), 0);
    mWindow->show();
    mWindow->resize(1100, 700);
    // Pending resize and layout events must be handled before positions are read, or the old ones
    // would be measured.
    QApplication::processEvents();
    auto lefts = [this] {
        std::vector<int> x;
        for (std::int32_t id = 1000; id <= 1002; ++id)
            x.push_back(Find("plWD", id)->x());
        return x;
    };
    const std::vector<int> before = lefts();
    mWindow->resize(1100, 760);
    QApplication::processEvents();
    EXPECT_EQ(lefts(), before);
    mWindow->resize(1200, 760);
    QApplication::processEvents();
    const std::vector<int> after = lefts();
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_EQ(after[n], before[n] + 50) << n;
    EXPECT_EQ(mWindow->GetRootControl()->width(), 1200) << "the content follows the window";
}

TEST_F(WindowTest, ClosingWhileThePlayListPlaysHidesTheWindowAndPlaybackGoesOn)
{
    ASSERT_EQ(Build(), 0);
    AddThree();
    mWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mWindow.get(), 20000));
    Play(1.0);
    ASSERT_NE(mPlayList->GetPlayingState(), 0);
    const std::uint32_t position = mPlayList->GetCurrentRelativePosition();
    // Closing only hides the window and sends the close command; mWindow still owns the object,
    // which is why it can be shown again at the end.
    mWindow->close();
    EXPECT_FALSE(mWindow->isVisible());
    EXPECT_EQ(mHandler.commands, std::vector<std::int32_t>{CXPlayListDocWnd::kCmdCloseWindow});
    Play(1.0);
    EXPECT_NE(mPlayList->GetPlayingState(), 0);
    // The position was taken before closing, so a larger one proves that playback advanced and did
    // not merely keep its playing state.
    EXPECT_GT(mPlayList->GetCurrentRelativePosition(), position);
    mWindow->show();
    EXPECT_TRUE(mWindow->isVisible());
}

} // namespace

namespace {

TEST_F(WindowTest, TheTrackViewScrollsWithTheBarOfItsScroller)
{
    ASSERT_EQ(Build(), 0) << CXViewCreator::GetLastFailure();
    mWindow->resize(1200, 800);
    mWindow->show();
    AddThree();
    CXPlayListWaveEditorView* pane = mWindow->GetEditorPane();
    CXPLWaveformScrollingGUI* view = pane->GetScrollingView();
    ASSERT_NE(pane->GetScroller(), nullptr);
    ASSERT_NE(pane->GetOverviewScroller(), nullptr);
    EXPECT_EQ(pane->GetScroller()->GetInstalledView(), view);
    EXPECT_EQ(pane->GetOverviewScroller()->GetInstalledView(), pane->GetOverview());
    QScrollBar* bar = pane->GetScroller()->GetHorizontalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, Find("sClV", 1203));
    EXPECT_EQ(pane->GetScroller()->GetVerticalBar(), nullptr);
    EXPECT_EQ(pane->GetOverviewScroller()->GetHorizontalBar(), nullptr) << "the overview shows the whole PlayList";

    // Zoomed in, the image is wider than the view: the bar scrolls it, and
    // the view scrolled by code moves the bar.
    for (int n = 0; n < 4; ++n)
        pane->GetZoomButton(0)->BroadcastValueMessage();
    // Without a scrolling range the checks below would mean little, as bar and view would both
    // rest at 0.
    ASSERT_GT(view->GetScrollingMaxX(), 0);
    // The bar counts in steps of the scroll factor, not in pixels, so its values are multiplied by
    // the factor before they are compared with the view's.
    EXPECT_EQ(bar->maximum() * pane->GetScroller()->GetScrollFactorX(), view->GetScrollingMaxX());
    // A page step goes through the bar as a user's click would, testing the path from bar to view;
    // ScrollTo below tests the way back.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(view->GetOriginX(), 0);
    EXPECT_EQ(bar->value() * pane->GetScroller()->GetScrollFactorX(), view->GetOriginX());
    view->ScrollTo(view->GetScrollingMaxX(), std::int64_t{0}, true);
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
