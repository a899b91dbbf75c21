// The document's side of the marker list drawer and the loop window: made
// through the installed makers, toggled by 4010 and 4011, the drawer and the
// undo history never shown together, the loop window clearing the selection,
// both hidden by a deactivation and shown again at the next activation
// unless the user had hidden them.

#include <string>

#include <QCoreApplication>

#include "CXMarkerManagerGUI.h"
#include "CXMarkerMgrWnd.h"
#include "CXAudioSampleLoopGUI.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXView.h"
#include "CXWaveLoopView.h"
#include "CXWaveLoopWnd.h"
#include "CXWindow.h"
#include "DocumentTestSupport.h"
#include "Qt/ViewTextFit.h"
#include "StatusCodes.h"

namespace {

using namespace doctest;

// A plain window standing for the real ones; hidden when its document is
// deactivated.
CXWindow* MakeStandIn(CAudioFileEditorDoc& inDocument, const char* inName)
{
    // Qt::Tool keeps this a top-level window even when it has a parent widget. setWindowFlags
    // replaces the whole set of flags and hides a widget that is already showing, so it runs here,
    // before the window is handed to the document.
    auto* window = new CXWindow(inName, "", inDocument.GetDocWindow());
    window->setWindowFlags(Qt::Tool);
    window->SetHideOnDeactivated(true);
    return window;
}

class EditorSideWindowsTest : public EditorFixtureTest {
protected:
    void SetUp() override
    {
        EditorFixtureTest::SetUp();
        // The makers are static, so they apply to the class and not just to mDocument. Neither
        // window has been asked for yet, which lets a test still swap the makers before its first
        // command.
        CAudioFileEditorDoc::SetMarkerManagerWindowMaker(
            [](CAudioFileEditorDoc& inDocument) { return MakeStandIn(inDocument, "MarkerList"); });
        CAudioFileEditorDoc::SetLoopWindowMaker(
            [](CAudioFileEditorDoc& inDocument) { return MakeStandIn(inDocument, "Loop"); });
    }
    void TearDown() override
    {
        CAudioFileEditorDoc::SetMarkerManagerWindowMaker({});
        CAudioFileEditorDoc::SetLoopWindowMaker({});
    }
};

TEST_F(EditorSideWindowsTest, TheDrawerAndTheUndoHistoryTakeTurns)
{
    // The history has to be showing first, otherwise finding it hidden after the drawer opens
    // would prove nothing.
    mDocument->ShowHideUndoRedoWnd(true);
    ASSERT_TRUE(mDocument->IsUndoRedoWindowVisible());
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    EXPECT_TRUE(mDocument->IsMarkerManagerWndVisible());
    EXPECT_FALSE(mDocument->IsUndoRedoWindowVisible()) << "the drawer takes the history's place";
    ASSERT_TRUE(mDocument->ObeyCommand(kCmdShowHideUndoHistory, nullptr));
    EXPECT_TRUE(mDocument->IsUndoRedoWindowVisible());
    EXPECT_FALSE(mDocument->IsMarkerManagerWndVisible()) << "and gives it back";
    // The drawer is hidden at this point, so the first command shows it and the second hides it
    // again.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    EXPECT_FALSE(mDocument->IsMarkerManagerWndVisible()) << "4010 toggles";
}

TEST_F(EditorSideWindowsTest, ShowingTheLoopWindowClearsTheSelection)
{
    Select(1000, 2000);
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kLoopWindow, nullptr));
    EXPECT_TRUE(mDocument->IsLoopWndVisible());
    EXPECT_FALSE(mSample->IsThereAudioSelection());
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kLoopWindow, nullptr));
    EXPECT_FALSE(mDocument->IsLoopWndVisible());
    // A null pointer here would mean that hiding had destroyed the window instead of only taking
    // it off the screen.
    EXPECT_NE(mDocument->GetLoopWindow(), nullptr) << "hiding keeps the window";
}

TEST_F(EditorSideWindowsTest, TheLoopWindowGoesWithTheLoop)
{
    // Returns the item's text and passes the enabled state out by reference, so one query serves
    // two checks. The check mark is ignored.
    const auto status = [&](bool& outEnabled) {
        bool mark = false;
        std::string text;
        outEnabled = false; // the status only ever switches it on
        mDocument->AskForCommandStatus(EditorCmd::kLoopWindow, outEnabled, mark, text);
        return text;
    };
    // Command 2053 toggles the loop, so sending it when the loop is already on would turn it off.
    // The state is tested first and asserted afterwards.
    if (!mSample->IsAudioLoopOn()) {
        ASSERT_TRUE(mDocument->ObeyCommand(2053, nullptr));
    }
    ASSERT_TRUE(mSample->IsAudioLoopOn());
    bool enabled = false;
    EXPECT_EQ(status(enabled), "Show Loop Window");
    EXPECT_TRUE(enabled);
    mDocument->ShowHideLoopWnd(true);
    // The text names what choosing the item would do, so it flips as soon as the window is
    // visible.
    EXPECT_EQ(status(enabled), "Hide Loop Window");
    // Turning the loop off hides the window and disables its command.
    ASSERT_TRUE(mDocument->ObeyCommand(2053, nullptr));
    EXPECT_FALSE(mSample->IsAudioLoopOn());
    EXPECT_FALSE(mDocument->IsLoopWndVisible());
    EXPECT_EQ(status(enabled), "Show Loop Window");
    EXPECT_FALSE(enabled);
}

TEST_F(EditorSideWindowsTest, ADeactivationHidesWhatWasShownAndTheActivationBringsItBack)
{
    // Unlike the drawer and the undo history, these two windows may be visible together.
    mDocument->ShowHideLoopWnd(true);
    mDocument->ShowHideMarkerManagerWnd(true);
    mDocument->Deactivated();
    EXPECT_FALSE(mDocument->IsLoopWndVisible());
    EXPECT_FALSE(mDocument->IsMarkerManagerWndVisible());
    mDocument->Activated();
    EXPECT_TRUE(mDocument->IsLoopWndVisible());
    EXPECT_TRUE(mDocument->IsMarkerManagerWndVisible());

    // A window the user hid stays hidden.
    mDocument->ShowHideLoopWnd(false);
    mDocument->Deactivated();
    mDocument->Activated();
    // The loop window still exists here, so an activation that showed whatever windows it found
    // would fail this check.
    EXPECT_FALSE(mDocument->IsLoopWndVisible());
    EXPECT_TRUE(mDocument->IsMarkerManagerWndVisible());

    // Hiding the document hides both.
    mDocument->ShowHideLoopWnd(true);
    // The loop window was shown again just before, since its hidden state would otherwise satisfy
    // the next check without Hide doing anything.
    mDocument->Hide();
    EXPECT_FALSE(mDocument->IsLoopWndVisible());
    EXPECT_FALSE(mDocument->IsMarkerManagerWndVisible());
}

TEST_F(EditorSideWindowsTest, WithoutAMakerTheEditorsOwnLoopWindowAndDrawerComeBack)
{
    // Undoes what SetUp installed, before the first command has a window made.
    CAudioFileEditorDoc::SetMarkerManagerWindowMaker({});
    CAudioFileEditorDoc::SetLoopWindowMaker({});
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kLoopWindow, nullptr));
    auto* loop = dynamic_cast<CXWaveLoopWnd*>(mDocument->GetLoopWindow());
    ASSERT_NE(loop, nullptr);
    ASSERT_NE(loop->GetLoopView(), nullptr);
    // Ties the window to this document: its loop start half must draw the same sample object.
    EXPECT_EQ(loop->GetLoopView()->GetLoopStartView()->GetSample(), mDocument->GetAudioSample());
    EXPECT_TRUE(mDocument->IsLoopWndVisible());
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    auto* drawer = dynamic_cast<CXMarkerMgrWnd*>(mDocument->GetMarkerManagerWindow());
    ASSERT_NE(drawer, nullptr);
    ASSERT_NE(drawer->GetTable(), nullptr);
    EXPECT_EQ(drawer->GetTable()->GetPlayer(), mDocument->GetAudioSample());
    EXPECT_TRUE(mDocument->IsMarkerManagerWndVisible());
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

// The drawer's four buttons show their names whole (before, "+ Marker" and
// "+ Region" ran into the buttons' edges).
TEST_F(EditorSideWindowsTest, TheDrawersButtonsShowTheirNamesWhole)
{
    CAudioFileEditorDoc::SetMarkerManagerWindowMaker({});
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    auto* drawer = dynamic_cast<CXMarkerMgrWnd*>(mDocument->GetMarkerManagerWindow());
    ASSERT_NE(drawer, nullptr);
    // Lets pending show and layout events run, so that the buttons have their final sizes before
    // their texts are measured.
    QCoreApplication::processEvents();
    for (const std::int32_t id : {1251, 1252, 1253, 1254}) {
        auto* button = dynamic_cast<CXView*>(CXView::FindHIViewByID(drawer, {TypeCode("cBtn"), id}));
        ASSERT_NE(button, nullptr) << id;
        // An empty name would fit any button, so it is ruled out before the fit is checked. A
        // missing button ends the test, while a failed name or fit is reported with its id and the
        // loop goes on.
        EXPECT_FALSE(button->GetDescriptor().empty()) << id;
        EXPECT_TRUE(ShowsTextWhole(*button, button->GetDescriptor())) << id;
    }
}

} // namespace
