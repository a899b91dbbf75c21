/*
 * Checks how a model and its views are bound, how a command's result decides which views are told,
 * and what happens when either side is destroyed. The model here answers a status that the test
 * picks, and the views write what they hear into one shared journal, so its contents show both who
 * was told and in what order. SetManager registers a view and gives it an ID, which DoCommand can
 * then use to recognise the caller.
 */
#include "CManager.h"
#include "CManagerGUI.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A model whose command work answers a chosen status and is counted.
class Model : public CManager {
public:
    OSStatus DoCommandSelf(std::int32_t, void*) override
    {
        // Counts calls, so a test can tell a refused command from one that ran and reported an
        // error.
        ++mRuns;
        return mAnswer;
    }
    OSStatus mAnswer = kStatusNoErr;
    int mRuns = 0;
};

// A view that journals the notifications it gets.
class View : public CManagerGUI {
public:
    View(std::string inName, std::vector<std::string>* ioJournal) : mName(std::move(inName)), mJournal(ioJournal) {}

    void ListenFromManager(std::int32_t inMessage, const void*) override
    {
        mJournal->push_back(mName + ":" + std::to_string(inMessage));
    }

    // A status other than kStatusNoErr makes the view refuse the model it is being bound to.
    OSStatus mSetupAnswer = kStatusNoErr;
    int mDetached = 0;

protected:
    OSStatus SetupSetManager(CManager*) override { return mSetupAnswer; }
    OSStatus DetachManagerSelf() override
    {
        ++mDetached;
        return kStatusNoErr;
    }

private:
    std::string mName;
    std::vector<std::string>* mJournal;
};

// Both views are bound in a fixed order, so v1 has ID 1 and v2 has ID 2 when a test starts.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mFirst.SetManager(&mModel), kStatusNoErr);
        ASSERT_EQ(mSecond.SetManager(&mModel), kStatusNoErr);
    }

    // Members are destroyed in reverse order, so the views go first, while the model they
    // unregister from and the journal they point to still exist.
    std::vector<std::string> mJournal;
    Model mModel;
    View mFirst{"v1", &mJournal};
    View mSecond{"v2", &mJournal};
};

} // namespace

TEST_F(ManagerTest, ViewIDsCountFromOneAndAreNeverReused)
{
    EXPECT_EQ(mFirst.GetViewID(), 1u);
    EXPECT_EQ(mSecond.GetViewID(), 2u);
    EXPECT_EQ(mFirst.SetManager(nullptr), kStatusNoErr);
    EXPECT_EQ(mFirst.GetManager(), nullptr);
    EXPECT_FALSE(mModel.IsValidID(1));
    EXPECT_EQ(mFirst.SetManager(&mModel), kStatusNoErr);
    // IDs 1 and 2 were given out before, so binding again yields 3; an old ID kept somewhere
    // cannot come to mean another view.
    EXPECT_EQ(mFirst.GetViewID(), 3u);
    // 0 passes as valid although no view has it; it stands for a command that comes from no view.
    EXPECT_TRUE(mModel.IsValidID(0));
    EXPECT_TRUE(mModel.IsValidID(3));
}

TEST_F(ManagerTest, UnregisterAnswersItsCodes)
{
    // An unknown ID gives a different code depending on whether the model has other views or none
    // at all.
    EXPECT_EQ(mModel.UnregisterGUI(7), kStatusViewIDNotRegistered);
    EXPECT_EQ(kStatusViewIDNotRegistered, -20000);
    Model empty;
    EXPECT_EQ(empty.UnregisterGUI(7), kStatusNoViewRegistered);
    EXPECT_EQ(kStatusNoViewRegistered, -19999);
    EXPECT_EQ(mModel.GetViewCount(), 2u);
}

TEST_F(ManagerTest, CommandTellsEveryViewOnlyOnSuccessOrTellViews)
{
    struct Case {
        OSStatus answer;
        bool viewsTold;
    };
    // kStatusDoneTellViews is not kStatusNoErr but still notifies, and DoCommand hands the status
    // back unchanged in each case.
    for (const Case& c : {Case{kStatusNoErr, true}, Case{kStatusDoneTellViews, true},
                          Case{kStatusGeneralFailure, false}, Case{-43, false}}) {
        SCOPED_TRACE(c.answer);
        mJournal.clear();
        mModel.mAnswer = c.answer;
        EXPECT_EQ(mModel.DoCommand(10, nullptr), c.answer);
        const std::vector<std::string> expected =
            c.viewsTold ? std::vector<std::string>{"v1:10", "v2:10"} : std::vector<std::string>{};
        EXPECT_EQ(mJournal, expected);
    }
}

TEST_F(ManagerTest, CommandFromAViewCanLeaveThatViewOut)
{
    struct Case {
        std::uint32_t viewID;
        std::uint8_t tellViews;
        std::uint8_t tellCaller;
        std::vector<std::string> told;
    };
    // The caller's flag counts only when views are told at all: {2, 0, 1} tells nobody. With ID 0
    // there is no caller to leave out, so both views hear it.
    const std::vector<Case> cases = {
        {2, 1, 0, {"v1:20"}},
        {2, 1, 1, {"v1:20", "v2:20"}},
        {2, 0, 1, {}},
        {0, 1, 0, {"v1:20", "v2:20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.viewID << " tell " << int(c.tellViews) << "/"
                                          << int(c.tellCaller));
        mJournal.clear();
        EXPECT_EQ(mModel.DoCommand(c.viewID, 20, nullptr, c.tellViews, c.tellCaller), kStatusNoErr);
        EXPECT_EQ(mJournal, c.told);
    }
}

TEST_F(ManagerTest, CommandFromAnUnknownViewRunsNothing)
{
    EXPECT_EQ(mModel.DoCommand(5, 30, nullptr, 1, 1), kStatusUnknownViewID);
    EXPECT_EQ(kStatusUnknownViewID, -19997);
    // The ID is checked before the work is done, so a refused command leaves the model unchanged.
    EXPECT_EQ(mModel.mRuns, 0);
    EXPECT_TRUE(mJournal.empty());

    mModel.mAnswer = kStatusDoneTellViews;
    EXPECT_EQ(mModel.DoCommand(0, 30, nullptr, 1, 0), kStatusDoneTellViews);
    EXPECT_EQ(mModel.mRuns, 1);
}

TEST_F(ManagerTest, RefusedBindingKeepsTheOldModel)
{
    Model other;
    mFirst.mSetupAnswer = 12;
    EXPECT_EQ(mFirst.SetManager(&other), 12);
    // The new model is accepted or refused before the old one is let go, so a refusal leaves the
    // view registered under its old ID.
    EXPECT_EQ(mFirst.GetManager(), &mModel);
    EXPECT_TRUE(mModel.IsValidID(1));

    mFirst.mSetupAnswer = kStatusNoErr;
    EXPECT_EQ(mFirst.SetManager(&other), kStatusNoErr);
    EXPECT_FALSE(mModel.IsValidID(1));
    EXPECT_EQ(mFirst.GetViewID(), 1u); // the other model's first view
    mFirst.SetManager(nullptr);
}

TEST(CManagerLifetime, DestroyedModelDetachesItsViewsWithoutTellingThem)
{
    std::vector<std::string> journal;
    View view("v", &journal);
    {
        Model model;
        view.SetManager(&model);
    }
    EXPECT_EQ(view.GetManager(), nullptr);
    // The model's destructor unbinds its views, so the view is left with a null manager and not
    // with a pointer to a dead object.
    EXPECT_EQ(view.mDetached, 1);
    EXPECT_TRUE(journal.empty());
}

TEST(CManagerLifetime, DestroyedViewUnregisters)
{
    std::vector<std::string> journal;
    Model model;
    {
        View view("v", &journal);
        view.SetManager(&model);
        EXPECT_EQ(model.GetViewCount(), 1u);
    }
    // The view's destructor takes it off the model's list; otherwise the next command would call
    // into a destroyed object.
    EXPECT_EQ(model.GetViewCount(), 0u);
    model.DoCommand(1, nullptr); // tells nobody, touches no dead view
    EXPECT_TRUE(journal.empty());
}
