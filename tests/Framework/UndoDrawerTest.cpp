// The undo history drawer: its window and views, the rows it keeps in step
// with the undo manager, its clicks and buttons, and what it draws.
#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "CUndoRedoAction.h"
#include "CDocument.h"
#include "CUndoRedoManager.h"
#include "CXButton.h"
#include "CXDocToolWindow.h"
#include "CXDocWindow.h"
#include "CXScrollerView.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXWindow.h"
#include "StatusCodes.h"

namespace {

// The undo manager, recording the commands its views send.
class RecordingUndoManager : public CUndoRedoManager {
public:
    // The index means something only for kUndoRedoCmdGoTo; other commands are recorded with 0.
    struct Sent {
        std::int32_t command;
        std::uint32_t index;
    };
    std::vector<Sent> mSent;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override
    {
        // The parameter's type depends on the command: adding an action passes a record, going to
        // a state passes an index. It is therefore read as a number for kUndoRedoCmdGoTo alone,
        // and only when it is not null.
        const bool indexed = inMessage == kUndoRedoCmdGoTo && inParam != nullptr;
        // Recorded before the base class runs, because going to a state makes the manager undo
        // step by step. The command that a view sent thus stands ahead of those that follow from
        // it.
        mSent.push_back({inMessage, indexed ? *static_cast<const std::uint32_t*>(inParam) : 0});
        return CUndoRedoManager::DoCommandSelf(inMessage, inParam);
    }
};

// Adds an action in two steps, as the manager expects: PrepareUndo hands out the action and
// kUndoRedoCmdAddAction puts it in the history. The ASSERT macros need a void function, and a
// failure here leaves this helper but not the test that called it.
void RecordAction(CUndoRedoManager& ioManager, const char* inText)
{
    CUndoRedoAction* action = nullptr;
    ASSERT_EQ(ioManager.PrepareUndo(&action, CXString(inText)), kStatusNoErr);
    ASSERT_NE(action, nullptr);
    UndoRedoAddActionRecord record{0, action};
    ASSERT_EQ(ioManager.DoCommand(kUndoRedoCmdAddAction, &record), kStatusNoErr);
}

// Returns the history state a row stands for. Rows and columns count from 1 and states from 0, so
// row 4 holds state 3. If the size comes back different from a row record's, the result is
// UINT32_MAX, which matches no real state.
std::uint32_t RowIndex(const CXUndoRedoManagerGUI& inTable, std::uint32_t inRow)
{
    UndoRowRecord record;
    std::uint32_t size = sizeof record;
    inTable.GetCellData({inRow, 1}, &record, size);
    return size == sizeof record ? record.actionIndex : UINT32_MAX;
}

class UndoDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mParent.resize(500, 400);
        // Leaves 400 pixels to the left of the parent, where the drawer opens.
        mParent.move(400, 100);
        mParent.show();
        mDrawer = std::make_unique<CXUndoRedoMgrWnd>(&mParent, kWindowEdgeLeft);
        ASSERT_TRUE(mDrawer->IsLoaded());
        // A leading offset of 0 and a trailing one of 16 make the drawer 16 pixels shorter than
        // its parent, which the first test checks.
        mDrawer->SetDrawerOffsets(0, 16);
        ASSERT_EQ(mDrawer->Initialize(&mManager), kStatusNoErr);
        mTable = mDrawer->GetTable();
        ASSERT_NE(mTable, nullptr);
    }

    QWidget mParent;
    RecordingUndoManager mManager;
    // Declared after the parent and the manager, so the drawer goes first. Deleting it takes it
    // out of the parent's children, and the parent does not delete it a second time.
    std::unique_ptr<CXUndoRedoMgrWnd> mDrawer;
    CXUndoRedoManagerGUI* mTable = nullptr;
};

} // namespace

TEST_F(UndoDrawerTest, BuildsItsViewsAndSitsAgainstTheParentsLeftEdge)
{
    EXPECT_EQ(mDrawer->windowTitle().toStdString(), "Undo History");
    ASSERT_NE(mDrawer->GetScroller(), nullptr);
    EXPECT_EQ(mTable->parentWidget(), mDrawer->GetScroller());
    EXPECT_NE(mDrawer->GetScroller()->GetVerticalBar(), nullptr);
    // A button's ID is also the message it sends, so the two have to be changed together.
    for (std::int32_t id = CXUndoRedoMgrWnd::kFirstButton; id <= CXUndoRedoMgrWnd::kLastButton; ++id) {
        auto* button = dynamic_cast<CXButton*>(mDrawer->FindControlByID({CXButton::kKind, id}));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->GetValueMessage(), id);
    }
    mDrawer->Show();
    EXPECT_EQ(mDrawer->GetDrawerState(), static_cast<std::uint32_t>(kWindowDrawerOpen));
    // QRect::right() is the last column inside the rectangle, so adding 1 gives the first one
    // beyond it, which must be the parent's left edge.
    EXPECT_EQ(mDrawer->frameGeometry().right() + 1, mParent.frameGeometry().left());
    EXPECT_EQ(mDrawer->frameGeometry().height(), mParent.frameGeometry().height() - 16);
    mParent.move(450, 120);
    EXPECT_EQ(mDrawer->frameGeometry().right() + 1, mParent.frameGeometry().left()) << "follows its parent";
    mDrawer->ToggleDrawer();
    EXPECT_EQ(mDrawer->GetDrawerState(), static_cast<std::uint32_t>(kWindowDrawerClosed));
    EXPECT_EQ(CXUndoRedoMgrWnd(nullptr, 0).GetDrawerParent(), nullptr);
}

TEST_F(UndoDrawerTest, ThreeActionsOneUndoAndADoubleClick)
{
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // An empty history has one row already, for state 0 before any action. Three actions therefore
    // make four rows.
    ASSERT_EQ(rows, 1u) << "Start";
    RecordAction(mManager, "Cut");
    RecordAction(mManager, "Paste");
    RecordAction(mManager, "Gain");
    mTable->GetTableSize(rows, cols);
    ASSERT_EQ(rows, 4u);
    EXPECT_EQ(RowIndex(*mTable, 4), 3u);
    mDrawer->Show();

    // Undo through the drawer's button message.
    mTable->ListenToMessageFromController(CXUndoRedoManagerGUI::kMsgUndo, nullptr);
    EXPECT_EQ(mManager.GetCurrentActionIndex(), 2u);
    // The marker stands on row 3: the row whose index is the current one.
    EXPECT_EQ(RowIndex(*mTable, 3), mManager.GetCurrentActionIndex());
    const QImage image = mTable->grab().toImage();
    // Rows are 16 pixels high, so row 3 is sampled at y = 2 * 16 + 8 = 40, its middle. At x = 9 a
    // lightness below 80 means the dark marker is there.
    auto marked = [&](int inRow) { return image.pixelColor(9, (inRow - 1) * 16 + 8).lightness() < 80; };
    EXPECT_TRUE(marked(3));
    EXPECT_FALSE(marked(4));
    EXPECT_FALSE(marked(2));

    // A click selects; a double click on row 1 goes to state 0.
    mManager.mSent.clear();
    // y = 8 is in row 1, state 0; y = 24 is in row 2, state 1.
    QTest::mouseClick(mTable, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    EXPECT_EQ(mTable->GetSelectedIndex(), 0u);
    QTest::mouseClick(mTable, Qt::LeftButton, Qt::NoModifier, QPoint(100, 16 + 8));
    EXPECT_EQ(mTable->GetSelectedIndex(), 1u);
    QTest::mouseDClick(mTable, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    ASSERT_FALSE(mManager.mSent.empty()); // the manager then undoes step by step
    // Only the first entry is what the table sent. Going from state 2 to state 0 adds the
    // manager's own commands after it, so the length of the list is not checked.
    EXPECT_EQ(mManager.mSent[0].command, kUndoRedoCmdGoTo);
    EXPECT_EQ(mManager.mSent[0].index, 0u);
    EXPECT_EQ(mManager.GetCurrentActionIndex(), 0u);
    // A double click on the current state's row sends nothing.
    mManager.mSent.clear();
    QTest::mouseDClick(mTable, Qt::LeftButton, Qt::NoModifier, QPoint(100, 8));
    EXPECT_TRUE(mManager.mSent.empty());

    // Clearing leaves "Start"; the selection keeps its value.
    mTable->ListenToMessageFromController(CXUndoRedoManagerGUI::kMsgClear, nullptr);
    mTable->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 1u);
    // The 1 dates from the click on row 2. With one row left no row stands for state 1, so the
    // selected index can point past the table and must be checked before it is used.
    EXPECT_EQ(mTable->GetSelectedIndex(), 1u);
    // Nothing to undo or clear: nothing is sent.
    mManager.mSent.clear();
    // The same two messages had an effect earlier. Now the history is empty, and the table checks
    // this itself before it sends anything.
    mTable->ListenToMessageFromController(CXUndoRedoManagerGUI::kMsgUndo, nullptr);
    mTable->ListenToMessageFromController(CXUndoRedoManagerGUI::kMsgClear, nullptr);
    EXPECT_TRUE(mManager.mSent.empty());
}

TEST_F(UndoDrawerTest, RowsAlternateGreysAndTheSelectionIsTeal)
{
    for (const char* text : {"One", "Two", "Three", "Four"})
        RecordAction(mManager, text);
    mDrawer->Show();
    const QImage image = mTable->grab().toImage();
    // Sample the right end of each row, clear of its text and marker.
    auto at = [&](int inRow) { return image.pixelColor(262, (inRow - 1) * 16 + 8); };
    // The drawing colours have 16 bits and the picture 8. The integer division cuts off where
    // drawing may round: 22784 / 257 is 88.65, giving 88 here but 89 when rounded, so a difference
    // of 1 is allowed.
    auto near = [](int inValue, int inWanted) { return std::abs(inValue - inWanted) <= 1; };
    const int even = 47872 / 257;
    const int odd = 45568 / 257;
    // Four actions and "Start" make five rows. Row 1 is left out because it is selected and has
    // another colour.
    for (int row = 2; row <= 5; ++row) {
        const QColor colour = at(row);
        const int wanted = row % 2 == 0 ? even : odd;
        EXPECT_TRUE(near(colour.red(), wanted) && near(colour.green(), wanted) && near(colour.blue(), wanted))
            << "row " << row << ": " << colour.name().toStdString();
    }
    // No click has been made: a new table starts with its first row selected.
    const QColor selected = at(1);
    EXPECT_TRUE(near(selected.red(), 22784 / 257) && near(selected.green(), 39424 / 257) &&
                near(selected.blue(), 39168 / 257))
        << "row 1 is selected: " << selected.name().toStdString();
    // The separator line on top of every row after the first.
    const QColor line = image.pixelColor(262, 16);
    EXPECT_TRUE(near(line.red(), 41728 / 257));
    // The times read as the rows show them.
    DateTimeRec time;
    time.hour = 9;
    time.minute = 5;
    time.second = 7;
    // Only the seconds are padded to two digits; hour and minute are shown as they are.
    EXPECT_EQ(CXUndoRedoManagerGUI::TimeText(time), "9:5:07");
}

TEST_F(UndoDrawerTest, RebindingStartsOverAndNullManagersFail)
{
    RecordAction(mManager, "One");
    CUndoRedoManager other;
    ASSERT_EQ(mTable->SetManager(&other), kStatusNoErr);
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    mTable->GetTableSize(rows, cols);
    // The rows now come from the new manager, whose history is empty. The row for "One" has gone
    // with the old one.
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(RowIndex(*mTable, 1), 0u);
    // The table belongs to the fixture and outlives the local manager, so it is unbound before
    // that manager is destroyed.
    mTable->SetManager(nullptr);
    EXPECT_EQ(CXUndoRedoMgrWnd(&mParent, 2).Initialize(nullptr), kErrNilPointer);
}

TEST(UndoDrawerDocumentTest, TheDocumentMakesItsDrawerOnceAndShowsAndHidesIt)
{
    class Document : public CDocument {
    public:
        Document() { SetDocWindow(new CXDocWindow("Transport", "Generator", this)); }
    } document;
    // The drawer shows a manager's history, so the order is fixed: InitUndoRedoManager first, then
    // the window.
    EXPECT_EQ(document.CreateUndoRedoWindow(), kStatusMissingObject) << "no undo manager yet";
    ASSERT_EQ(document.InitUndoRedoManager(), kStatusNoErr);
    document.GetDocWindow()->show();
    // The first call both makes the drawer and opens it. Later calls switch the same drawer
    // between shown and hidden.
    document.ShowHideUndoRedoWnd();
    ASSERT_NE(document.GetUndoRedoWindow(), nullptr);
    EXPECT_TRUE(document.IsUndoRedoWindowVisible());
    CXUndoRedoMgrWnd* drawer = document.GetUndoRedoWindow();
    EXPECT_EQ(drawer->GetDrawerParent(), document.GetDocWindow());
    float leading = -1.0f;
    float trailing = -1.0f;
    drawer->GetDrawerOffsets(&leading, &trailing);
    EXPECT_EQ(trailing, 16.0f);
    RecordAction(*document.GetUndoRedoManager(), "Cut");
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    drawer->GetTable()->GetTableSize(rows, cols);
    // "Start" and "Cut": the document has already bound the table to its undo manager, with no
    // Initialize call here.
    EXPECT_EQ(rows, 2u);
    document.ShowHideUndoRedoWnd();
    EXPECT_FALSE(document.IsUndoRedoWindowVisible());
    // Asking again is not an error: it succeeds and keeps the hidden drawer, so pointers to it
    // stay valid.
    EXPECT_EQ(document.CreateUndoRedoWindow(), kStatusNoErr);
    EXPECT_EQ(document.GetUndoRedoWindow(), drawer) << "made once";
}

TEST(ToolWindowTest, AToolWindowNeitherActivatesNorDeactivatesItsDocument)
{
    class Handler : public CCommandHandler {
    public:
        // Counts both notifications, so 0 after the tool window's two calls means that neither was
        // passed on.
        int mActivations = 0;
        OSStatus Activated() override
        {
            ++mActivations;
            return 0;
        }
        OSStatus Deactivated() override
        {
            ++mActivations;
            return 0;
        }
    } handler;
    // Both windows get the same handler, so the difference in the count comes from the kind of
    // window alone.
    CXDocToolWindow tool("Transport", "Generator", &handler);
    CXDocWindow document("Transport", "Generator", &handler);
    EXPECT_TRUE(tool.ShouldHideOnDeactivated());
    tool.Activated();
    tool.Deactivated();
    EXPECT_EQ(handler.mActivations, 0);
    document.Activated();
    EXPECT_EQ(handler.mActivations, 1) << "a document window does tell it";
}
