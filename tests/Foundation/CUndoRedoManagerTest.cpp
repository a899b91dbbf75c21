// The undo manager over two value-holding clients: every level of undo and
// redo restores each client's own block exactly, the history and its views
// follow new edits, failures roll back, and the data files go with their
// actions.

#include "CUndoRedoManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AlertTestSupport.h"
#include "CManagerGUI.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoClient.h"
#include "CXStream.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

namespace fs = std::filesystem;

using Values = std::vector<std::int32_t>;

// The value only has to be nonzero: the tests check that a client's own failure code comes back
// unchanged from the command that ran into it.
constexpr OSStatus kClientFailure = -36;

// A model object whose whole state is a list of numbers (of any length, so
// that the blocks differ in size).
class ValueClient : public CUndoRedoClient {
public:
    Values values;
    // Each failure is used up by the call that returns it, so the next call on the same client
    // works again.
    OSStatus failNextPrepare = 0;
    OSStatus failNextUndo = 0;
    std::vector<std::string> passed; // undo texts of the actions a walk passed

    // The text is a Pascal string: byte 0 holds the length and the characters start at byte 1, so
    // it is copied by length and not up to a terminator.
    OSStatus GetActionBeforeUndo(CUndoRedoAction* inAction) override
    {
        ConstStringPtr text = inAction->GetUndoString();
        passed.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
        return 0;
    }

protected:
    // The block is a length word, the count and then the numbers. The length is written as 0
    // first, because it is known only at the end; its position is kept in lengthAt so that
    // UpdateBlockLength can fill it in. For {1, 2} the stream gets 0, 2, 1, 2.
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override
    {
        if (const OSStatus failure = std::exchange(failNextPrepare, 0); failure != 0)
            return failure;
        try {
            CXStream* stream = inAction->GetDataStream();
            const std::int64_t lengthAt = stream->GetMarker();
            *stream << std::uint32_t{0} << static_cast<std::int32_t>(values.size());
            for (const std::int32_t value : values)
                *stream << value;
            return UpdateBlockLength(stream, lengthAt);
        } catch (const LException& inException) {
            return inException.GetErrorCode();
        }
    }

    // Reading starts at the count, so the stream must already stand behind the length word that
    // PrepareUndoSelf wrote. Stream errors are turned into a status here, as in PrepareUndoSelf.
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override
    {
        if (const OSStatus failure = std::exchange(failNextUndo, 0); failure != 0)
            return failure;
        try {
            CXStream* stream = inAction->GetDataStream();
            std::int32_t count = 0;
            *stream >> count;
            // The numbers go into a local list first, so a read that throws halfway leaves the
            // client's values as they were.
            Values restored(static_cast<std::size_t>(count));
            for (std::int32_t& value : restored)
                *stream >> value;
            values = restored;
            return 0;
        } catch (const LException& inException) {
            return inException.GetErrorCode();
        }
    }
};

// A view of the history: records what the manager tells it.
class HistoryView : public CManagerGUI {
public:
    // The defaulted comparison lets a test compare a whole vector of messages, order included.
    struct Message {
        std::int32_t message;
        std::uint32_t index; // of 5203 and 5206
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;

    void ListenFromManager(std::int32_t inMessage, const void* inParam) override
    {
        // Only these two messages have their parameter read as an index; for others the pointer is
        // not touched and 0 is recorded. A test that expects an add or undo message must therefore
        // list index 0.
        const bool indexed = inMessage == kUndoRedoCmdGoTo || inMessage == kUndoRedoCmdRemoveAction;
        messages.push_back({inMessage, indexed ? *static_cast<const std::uint32_t*>(inParam) : 0});
    }
};

// Counts whatever lies in the temporary folder, not just undo data, so a result means something
// only against an earlier count. A folder that cannot be found counts as 0.
std::size_t DataFileCount()
{
    std::string folder;
    if (UserFolders::FindFolder(UserFolders::kTemporaryFolderType, true, folder) != 0)
        return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string MenuText(const CUndoRedoManager& inManager, bool inRedo)
{
    Str255 text{};
    if (inRedo)
        inManager.GetRedoString(text);
    else
        inManager.GetUndoString(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Built on the scripted alerts, so that a question the manager asks is answered from the queue and
// no user is needed.
class UndoHistoryTest : public ScriptedAlertsTest {
protected:
    void SetUp() override
    {
        mManager.AddUndoRedoClient(&mA);
        mManager.AddUndoRedoClient(&mB);
        mView.SetManager(&mManager);
        // Level 0 is the state before any edit. A test that gives the clients other starting
        // values must replace this entry too.
        mStates.push_back({mA.values, mB.values});
        mFilesAtStart = DataFileCount();
    }

    // One edit as a document records it: prepare, change, add.
    void Edit(const char* inText, Values inA, Values inB)
    {
        // Setup is asked of mA alone, yet mB's values are recorded as well, since the manager has
        // both clients write their blocks. It must come before the assignments: the blocks have to
        // hold the state before the edit.
        CUndoRedoAction* action = nullptr;
        ASSERT_EQ(0, mA.SetupUndoRedoAction(&action, CXString(inText), 1));
        ASSERT_NE(nullptr, action);
        mA.values = std::move(inA);
        mB.values = std::move(inB);
        ASSERT_EQ(0, mA.ReleaseUndoRedoAction(0, &action));
        // States are only appended, also when the edit throws undone actions away. After that the
        // positions no longer match the history levels, and ExpectState cannot be used for the
        // newer edits.
        mStates.push_back({mA.values, mB.values});
    }
    // Five edits; the blocks grow and shrink.
    void FiveEdits()
    {
        // mB starts with an empty block, and "Three" empties mA after it held two numbers, so a
        // block read with another block's size would show up.
        Edit("One", {1}, {});
        Edit("Two", {1, 2}, {20, 21, 22});
        Edit("Three", {}, {30});
        Edit("Four", {4, 4, 4, 4}, {30});
        Edit("Five", {5}, {50, 51});
    }
    // Checks both clients and the manager's index together; inLevel is the number of edits in
    // effect.
    void ExpectState(std::size_t inLevel, const std::string& inWhere)
    {
        EXPECT_EQ(mStates[inLevel].first, mA.values) << inWhere;
        EXPECT_EQ(mStates[inLevel].second, mB.values) << inWhere;
        EXPECT_EQ(inLevel, mManager.GetCurrentActionIndex()) << inWhere;
    }
    OSStatus Command(std::int32_t inCommand, std::uint32_t inIndex = 0)
    {
        // The index is passed along for each command, also for undo and redo, which work without
        // it.
        return mManager.DoCommand(inCommand, &inIndex);
    }

    // Declared before the clients and the view, so it is destroyed after them: they go while their
    // manager still exists.
    CUndoRedoManager mManager;
    ValueClient mA;
    ValueClient mB;
    HistoryView mView;
    std::vector<std::pair<Values, Values>> mStates; // state after each edit, [0] before any
    std::size_t mFilesAtStart = 0;
};

TEST_F(UndoHistoryTest, EveryLevelOfUndoAndRedoRestoresEachClientExactly)
{
    // A start state that is not empty proves that the undo to level 0 really reads the first
    // action's block.
    mA.values = {7, 7};
    mStates[0] = {mA.values, mB.values};
    FiveEdits();

    for (std::uint32_t level = 5; level > 0; --level) {
        ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
        ExpectState(level - 1, "undo to " + std::to_string(level - 1));
    }
    EXPECT_EQ(kStatusUndoRedoUnavailable, Command(kUndoRedoCmdUndo));
    for (std::uint32_t level = 1; level <= 5; ++level) {
        ASSERT_EQ(0, Command(kUndoRedoCmdRedo));
        ExpectState(level, "redo to " + std::to_string(level));
    }
    EXPECT_EQ(kStatusUndoRedoUnavailable, Command(kUndoRedoCmdRedo));

    // Jumps through the history in both directions; a target beyond the
    // history goes to its end.
    for (const std::uint32_t target : {2u, 5u, 0u, 3u, 1u, 4u, 4u, 9u, 0u, 5u}) {
        ASSERT_EQ(0, Command(kUndoRedoCmdGoTo, target));
        // The second 4 is a jump to where the history already stands, and 9 is expected to end at
        // level 5, the newest.
        ExpectState(std::min(target, 5u), "go to " + std::to_string(target));
    }
    // Moving through the history removes no action.
    EXPECT_EQ(5u, mManager.GetActionCount());
}

TEST_F(UndoHistoryTest, EmptyHistoryHasNothingToUndoOrRedo)
{
    EXPECT_FALSE(mManager.CanUndo());
    EXPECT_FALSE(mManager.CanRedo());
    EXPECT_EQ(kStatusUndoRedoUnavailable, Command(kUndoRedoCmdUndo));
    EXPECT_EQ(kStatusUndoRedoUnavailable, Command(kUndoRedoCmdRedo));
    EXPECT_EQ("Can't Undo", MenuText(mManager, false));
    EXPECT_EQ("Can't Redo", MenuText(mManager, true));
    // With no action in the history even index 1, the first valid one, is refused.
    EXPECT_EQ(kStatusGeneralFailure, mManager.DoRemoveUndoRedoAction(1));
    EXPECT_TRUE(mView.messages.empty()) << "failed commands tell no view";
}

TEST_F(UndoHistoryTest, CommandsWithoutTheirDataChangeNothing)
{
    Edit("One", {1}, {1});
    for (const std::int32_t command : {kUndoRedoCmdGoTo, kUndoRedoCmdAddAction, kUndoRedoCmdRemoveAction})
        EXPECT_EQ(kStatusBadArgument, mManager.DoCommand(command, nullptr)) << command;
    // A command the manager does not know is answered with 0, not with an error, even without
    // data.
    EXPECT_EQ(0, mManager.DoCommand(4711, nullptr));
    ExpectState(1, "after the refused commands");
}

TEST_F(UndoHistoryTest, NewEditThrowsTheUndoneActionsAwayAndTellsTheViews)
{
    Edit("One", {1}, {1});
    Edit("Two", {2}, {2});
    Edit("Three", {3}, {3});
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    // Drops the messages of the three edits and two undos, so that only those of the next edit are
    // compared.
    mView.messages.clear();

    Edit("Four", {4}, {4});
    // The undone actions go from the newest down, so index 2 still names "Two" after 3 is gone.
    // The new action is announced last, when the views have dropped the old ones.
    const std::vector<HistoryView::Message> expected{
        {kUndoRedoCmdRemoveAction, 3}, {kUndoRedoCmdRemoveAction, 2}, {kUndoRedoCmdAddAction, 0}};
    EXPECT_EQ(expected, mView.messages);
    EXPECT_EQ(2u, mManager.GetActionCount());
    EXPECT_EQ(2u, mManager.GetCurrentActionIndex());
    EXPECT_FALSE(mManager.HasPendingRedoAction());
    EXPECT_EQ(mFilesAtStart + 2, DataFileCount()) << "the thrown-away actions' files are deleted";

    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    // Undoing "Four" leads back to the state after "One", since that was in effect when "Four" was
    // recorded. The values are compared directly because mStates[2] still belongs to "Two".
    EXPECT_EQ((Values{1}), mA.values);
}

TEST_F(UndoHistoryTest, UndoOfTheNewestKeepsOneSnapshotForTheLastRedo)
{
    Edit("One", {1}, {1});
    Edit("Two", {2}, {2});
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    ASSERT_TRUE(mManager.HasPendingRedoAction());
    // Each action's block holds the state before its edit, so the state after the newest edit is
    // in no action. The first undo therefore leaves one more file behind: two actions and the
    // snapshot.
    const std::size_t filesWithSnapshot = DataFileCount();
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    EXPECT_EQ(filesWithSnapshot, DataFileCount()) << "the second undo keeps no snapshot of its own";

    // The first redo can take {1} from the block of "Two"; the second needs {2}, which only the
    // snapshot holds.
    ASSERT_EQ(0, Command(kUndoRedoCmdRedo));
    ASSERT_EQ(0, Command(kUndoRedoCmdRedo));
    ExpectState(2, "redone from the snapshot");

    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    Edit("Three", {3}, {3});
    EXPECT_FALSE(mManager.HasPendingRedoAction());
    // "Two" and the snapshot are both gone; the files of "One" and "Three" remain.
    EXPECT_EQ(mFilesAtStart + 2, DataFileCount());
}

TEST_F(UndoHistoryTest, GoingToTheCurrentPointStillTellsTheViews)
{
    Edit("One", {1}, {1});
    mView.messages.clear();
    // The state does not change, but a view that shows a selection is still told where the history
    // stands.
    EXPECT_EQ(0, Command(kUndoRedoCmdGoTo, 1));
    EXPECT_EQ((std::vector<HistoryView::Message>{{kUndoRedoCmdGoTo, 1}}), mView.messages);
}

TEST_F(UndoHistoryTest, MultiLevelUndoPassesEachActionDownToTheTarget)
{
    FiveEdits();
    ASSERT_EQ(0, Command(kUndoRedoCmdGoTo, 2));
    // Going from 5 to 2 undoes three actions, newest first, and each client hears of each of them.
    EXPECT_EQ((std::vector<std::string>{"Five", "Four", "Three"}), mA.passed);
    EXPECT_EQ(mA.passed, mB.passed);
    ExpectState(2, "after the walk");
    EXPECT_TRUE(mManager.HasPendingRedoAction());

    mA.passed.clear();
    ASSERT_EQ(0, Command(kUndoRedoCmdGoTo, 5));
    // The way up runs oldest first and does not pass "Five", although level 5 is reached.
    EXPECT_EQ((std::vector<std::string>{"Three", "Four"}), mA.passed);
    ExpectState(5, "back at the newest");
}

TEST_F(UndoHistoryTest, MenuTextsNameTheActionToUndoAndToRedo)
{
    Edit("Cut", {1}, {});
    Edit("Paste", {2}, {});
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    EXPECT_EQ("Undo Cut", MenuText(mManager, false));
    EXPECT_EQ("Redo Paste", MenuText(mManager, true));

    // A Str255 holds at most 255 characters. "Undo " takes 5 of them, so 250 of the 300 are left
    // for the name.
    Edit(std::string(300, 'x').c_str(), {3}, {});
    EXPECT_EQ("Undo " + std::string(250, 'x'), MenuText(mManager, false));
}

TEST_F(UndoHistoryTest, ClientFailingDuringUndoIsRolledBackFromTheSnapshot)
{
    Edit("One", {1}, {10});
    Edit("Two", {2}, {20});
    // The failure lasts for one call only, so mB can take its block back when the manager rolls
    // the undo back.
    mB.failNextUndo = kClientFailure;
    EXPECT_EQ(kClientFailure, Command(kUndoRedoCmdUndo));
    ExpectState(2, "after the failed undo");
    // The failed undo must not leave its snapshot behind, or the newest state would look as if it
    // could be redone.
    EXPECT_FALSE(mManager.HasPendingRedoAction());

    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    ExpectState(1, "after a later undo");
}

TEST_F(UndoHistoryTest, ClientFailingDuringRedoLeavesTheStateAndIndexBeforeTheRedo)
{
    Edit("One", {1}, {10});
    Edit("Two", {2}, {20});
    Edit("Three", {3}, {30});
    ASSERT_EQ(0, Command(kUndoRedoCmdGoTo, 1));

    mB.failNextUndo = kClientFailure;
    EXPECT_EQ(kClientFailure, Command(kUndoRedoCmdRedo));
    ExpectState(1, "after the failed redo");

    mB.failNextUndo = kClientFailure;
    // Unlike the single redo above, this one returns the failure and still moves the history: from
    // 1 towards 3 it ends at 2, with both clients and the index in agreement.
    EXPECT_EQ(kClientFailure, Command(kUndoRedoCmdGoTo, 3));
    ExpectState(2, "a failed multi-level redo stops one short, consistent");

    ASSERT_EQ(0, Command(kUndoRedoCmdRedo));
    ExpectState(3, "the redo then goes through");
}

TEST_F(UndoHistoryTest, FailedPreparationAsksWhetherToGoOnWithoutUndo)
{
    // OK means going on without undo, so setup succeeds but gives no action; Cancel hands the
    // client's failure to the caller, who then must not make the change.
    struct Case {
        std::int16_t answer;
        OSStatus expected;
    } const cases[] = {{kAlertStdAlertOKButton, 0}, {kAlertStdAlertCancelButton, kClientFailure}};
    for (const Case& test : cases) {
        mAlerts.ClearRecords();
        mAlerts.QueueAnswer(test.answer);
        mB.failNextPrepare = kClientFailure;
        // A pointer that is not null and is never followed, to prove that setup itself sets it to
        // null in both cases.
        CUndoRedoAction* action = reinterpret_cast<CUndoRedoAction*>(this);
        EXPECT_EQ(test.expected, mA.SetupUndoRedoAction(&action, CXString("Cut"), 1));
        EXPECT_EQ(nullptr, action);
        ASSERT_EQ(1u, mAlerts.GetCount());
        EXPECT_EQ(kAlertCautionAlert, mAlerts.GetLast().request.kind);
        EXPECT_EQ(CUndoRedoManager::kPrepareFailedQuestion, mAlerts.GetLast().request.message);
        EXPECT_FALSE(mAlerts.GetLast().request.buttons[2].IsShown());
        EXPECT_EQ(mFilesAtStart, DataFileCount()) << "the half-made action's file is deleted";
    }
}

TEST_F(UndoHistoryTest, UndoWithoutASnapshotLeavesNothingToRedo)
{
    Edit("One", {1}, {10});
    Edit("Two", {2}, {20});
    Edit("Three", {3}, {30});
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    mView.messages.clear();

    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    // The second undo needs a snapshot to be able to roll back, even though the one from the first
    // undo is still there. With the OK queued above it goes on without one.
    mB.failNextPrepare = kClientFailure; // the snapshot of the second undo fails
    ASSERT_EQ(0, Command(kUndoRedoCmdUndo));
    ExpectState(1, "the undo itself went through");
    EXPECT_FALSE(mManager.CanRedo());
    EXPECT_FALSE(mManager.HasPendingRedoAction());
    // From three actions at level 2 the undo leads to level 1, and "Three" and "Two" are dropped
    // with the older snapshot. One action and its one file remain.
    EXPECT_EQ(1u, mManager.GetActionCount());
    EXPECT_EQ("Can't Redo", MenuText(mManager, true));
    EXPECT_EQ(mFilesAtStart + 1, DataFileCount());
    // The views hear of the removals before the undo itself, again from the highest index down.
    const std::vector<HistoryView::Message> expected{
        {kUndoRedoCmdRemoveAction, 3}, {kUndoRedoCmdRemoveAction, 2}, {kUndoRedoCmdUndo, 0}};
    EXPECT_EQ(expected, mView.messages);
}

TEST_F(UndoHistoryTest, ClientRegistrationErrors)
{
    ValueClient stranger;
    EXPECT_EQ(kStatusClientNotRegistered, mManager.RemoveUndoRedoClient(&stranger));
    // A manager without clients gives a different error from one that has clients but not this
    // one.
    CUndoRedoManager empty;
    EXPECT_EQ(kStatusNoClientRegistered, empty.RemoveUndoRedoClient(&stranger));
    EXPECT_EQ(kStatusBadArgument, mManager.AddUndoRedoClient(nullptr));

    // A client moves between managers and leaves the first one.
    ASSERT_EQ(0, empty.AddUndoRedoClient(&mB));
    // The local manager is destroyed before the fixture's mB, which is allowed because a manager
    // lets go of its clients when it is destroyed.
    EXPECT_EQ(&empty, mB.GetUndoRedoManager());
    EXPECT_EQ(kStatusClientNotRegistered, mManager.RemoveUndoRedoClient(&mB));
}

TEST(UndoManagerLifetimeTest, DestroyingTheManagerDeletesEveryDataFileAndLetsTheClientsGo)
{
    const std::size_t filesBefore = DataFileCount();
    // Declared outside the inner block so that it outlives the manager and can be asked about it
    // afterwards.
    ValueClient client;
    {
        CUndoRedoManager manager;
        manager.AddUndoRedoClient(&client);
        for (int edit = 0; edit < 3; ++edit) {
            CUndoRedoAction* action = nullptr;
            ASSERT_EQ(0, client.SetupUndoRedoAction(&action, CXString("Edit"), 1));
            client.values.push_back(edit);
            ASSERT_EQ(0, client.ReleaseUndoRedoAction(0, &action));
        }
        // Undo takes no data, so null is accepted here. Three actions and the snapshot make the
        // four files counted next.
        ASSERT_EQ(0, manager.DoCommand(kUndoRedoCmdUndo, nullptr)); // with a snapshot pending
        EXPECT_EQ(filesBefore + 4, DataFileCount());
    }
    EXPECT_EQ(filesBefore, DataFileCount());
    EXPECT_EQ(nullptr, client.GetUndoRedoManager());
}

} // namespace
