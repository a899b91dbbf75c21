/*
 * Exercises the path from a file question to the client that acts on the answer. A test queues a
 * choice in ScriptedFileDialogs, CXNavFileUtilities asks the question, and static callbacks of
 * CXFileNavigationClient pass the outcome to the client handed in with them. RecordingClient notes
 * the calls in order and returns a status the test sets, so both the sequence and the answer can
 * be compared. The dialogs and the modal-only flag are shared state, which the fixture and a
 * scoped setter put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "CXFileNavigationClient.h"
#include "CXNavFileUtilities.h"
#include "FileSystem.h"
#include "NavDLGModalOnlySetter.h"
#include "ScriptedFileDialogs.h"
#include "StatusCodes.h"

namespace {

// A client that records its outcomes and answers the statuses a test sets.
class RecordingClient : public CXFileNavigationClient {
public:
    OSStatus DoSave() override { return Note("save", mSaveStatus); }
    OSStatus DoClose() override { return Note("close", 0); }
    OSStatus DoRevert() override { return Note("revert", 0); }
    // The size check refuses a bare ".aif", which has no name before the extension. The match is
    // case-sensitive, so "take.AIF" is refused too.
    bool SupportFileIdentifiedByDotExtension(const CXString& inName) override
    {
        return inName.GetUTF8().size() > 4 && inName.GetUTF8().ends_with(".aif");
    }
    // Locks add and unlocks subtract, so a balanced run of questions leaves the counter at 0.
    void LockCmds() override { ++mLocks; }
    void UnlockCmds() override { --mLocks; }

    OSStatus Note(const char* inWhat, OSStatus inStatus)
    {
        mCalls.emplace_back(inWhat);
        return inStatus;
    }

    std::vector<std::string> mCalls;
    OSStatus mSaveStatus = 0;
    int mLocks = 0;
};

// A free function with the signature AskPutFile expects. It forwards the chosen path to the
// client's DoSaveAs and returns its status, and the last argument is ignored.
OSStatus SaveAs(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    return inClient->DoSaveAs(inURL, inReplacing);
}

class FileDialogTest : public ::testing::Test {
protected:
    // Install returns the dialogs it replaces. They must be put back in TearDown, because mDialogs
    // dies with the fixture and would otherwise stay installed as a dangling pointer.
    void SetUp() override { mPrevious = FileDialogs::Install(&mDialogs); }
    void TearDown() override { FileDialogs::Install(mPrevious); }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPrevious = nullptr;
    RecordingClient mClient;
    CXNavFileUtilities mNav;
    // Only the address of this variable matters: it serves as a non-null parent window that asks
    // for a sheet.
    int mWindow = 0;
};

} // namespace

TEST(CXFileNavigationClient, BaseAcceptsNoFileAndAnswersZero)
{
    CXFileNavigationClient client;
    std::int32_t unused = 0;
    // Here 0 means the file is refused, but for the save, close and revert callbacks below 0 means
    // success.
    EXPECT_EQ(CXFileNavigationClient::NavNavSupportFileByDotExtCallback(CXString("a.aif"), &client, &unused), 0);
    EXPECT_EQ(CXFileNavigationClient::NavNavSupportFileByOSTypeCallback(TypeCode("AIFF"), &client, &unused), 0);
    EXPECT_EQ(CXFileNavigationClient::NavDoSaveCallback(&client, &unused), 0);
    EXPECT_EQ(CXFileNavigationClient::NavDoCloseCallback(&client, &unused), 0);
    EXPECT_EQ(CXFileNavigationClient::NavDoRevertCallback(&client, &unused), 0);
    EXPECT_EQ(client.DoOpen("/x"), 0);
    EXPECT_EQ(client.GetFileType(), TypeCode("****"));
    EXPECT_EQ(client.GetWindow(), nullptr);
}

TEST(CXFileNavigationClient, CallbacksWithoutClient)
{
    std::int32_t unused = 0;
    EXPECT_EQ(CXFileNavigationClient::NavDoSaveCallback(nullptr, &unused), -1);
    EXPECT_EQ(CXFileNavigationClient::NavDoCloseCallback(nullptr, &unused), -1);
    EXPECT_EQ(CXFileNavigationClient::NavDoRevertCallback(nullptr, &unused), -1);
    // Without a client the filters accept, answering 255, whereas the action callbacks above
    // report failure with -1. A chooser opened without a client therefore shows every file.
    EXPECT_EQ(CXFileNavigationClient::NavNavSupportFileByDotExtCallback(CXString("x"), nullptr, &unused), 255);
    EXPECT_EQ(CXFileNavigationClient::NavNavSupportFileByOSTypeCallback(0, nullptr, &unused), 255);
}

TEST(NavDLGModalOnlySetter, NestedSettersRestoreTheOuterValue)
{
    // The flag is static and outlives a single test, so the test starts from a known value.
    CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(0);
    {
        NavDLGModalOnlySetter outer;
        EXPECT_EQ(CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly(), 1);
        {
            NavDLGModalOnlySetter inner;
        }
        // The inner setter found 1 and put 1 back. Had it simply cleared the flag, this would read
        // 0 while the outer setter is still in scope.
        EXPECT_EQ(CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly(), 1);
    }
    EXPECT_EQ(CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly(), 0);
    // Setting returns the previous value: storing 7 answers 0, then storing 0 answers 7. The
    // second call also leaves the flag cleared for later tests.
    EXPECT_EQ(CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(7), 0);
    EXPECT_EQ(CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(0), 7);
}

TEST_F(FileDialogTest, ModalSaveChangesRunsTheCallbacksForEachChoice)
{
    // Each row gives the choice, whether to close after saving, the status DoSave returns, the
    // expected answer and the expected calls. In the last row the save fails with -34, so close is
    // skipped and -34 becomes the answer. Modal "don't save" answers 0 without calling close.
    const struct {
        SaveChangesChoice choice;
        bool closeAfterSave;
        OSStatus saveStatus;
        OSStatus answer;
        std::vector<std::string> calls;
    } cases[] = {
        {SaveChangesChoice::kCancel, true, 0, -128, {}},
        {SaveChangesChoice::kDontSave, true, 0, 0, {}},
        {SaveChangesChoice::kSave, true, 0, 0, {"save", "close"}},
        {SaveChangesChoice::kSave, false, 0, 0, {"save"}},
        {SaveChangesChoice::kSave, true, -34, -34, {"save"}},
    };
    for (const auto& entry : cases) {
        mClient.mCalls.clear();
        mClient.mSaveStatus = entry.saveStatus;
        mDialogs.QueueSaveChanges(entry.choice);
        EXPECT_EQ(mNav.AskSaveChanges(0, CXString("Mix"), entry.closeAfterSave, CXFileNavigationClient::NavDoSaveCallback,
                                      CXFileNavigationClient::NavDoCloseCallback, nullptr, &mClient),
                  entry.answer);
        EXPECT_EQ(mClient.mCalls, entry.calls);
    }
    // The lock count is checked after all five questions, so the cancelled one and the one whose
    // save failed must release the commands as well.
    EXPECT_EQ(mClient.mLocks, 0);
    ASSERT_FALSE(mDialogs.GetAsked().empty());
    EXPECT_EQ(mDialogs.GetAsked().back().documentName, "Mix");
    EXPECT_FALSE(mDialogs.GetAsked().back().asSheet);
}

TEST_F(FileDialogTest, SheetAnswersAtOnceAndReportsThroughCallbacks)
{
    // The save fails with -34, yet the sheet call answers 0, so its caller can't learn of the
    // failure from the return value. The missing "close" shows that a failed save still stops the
    // close.
    mClient.mSaveStatus = -34;
    mDialogs.QueueSaveChanges(SaveChangesChoice::kSave);
    EXPECT_EQ(mNav.AskSaveChanges(0, CXString("Mix"), true, CXFileNavigationClient::NavDoSaveCallback,
                                  CXFileNavigationClient::NavDoCloseCallback, &mWindow, &mClient),
              0);
    EXPECT_EQ(mClient.mCalls, (std::vector<std::string>{"save"}));
    EXPECT_TRUE(mDialogs.GetAsked().back().asSheet);

    mClient.mCalls.clear();
    mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    EXPECT_EQ(mNav.AskSaveChanges(0, CXString("Mix"), true, CXFileNavigationClient::NavDoSaveCallback,
                                  CXFileNavigationClient::NavDoCloseCallback, &mWindow, &mClient),
              0);
    // Unlike the modal question, a sheet calls the close callback itself on "don't save", since
    // its 0 was no decision the caller could act on.
    EXPECT_EQ(mClient.mCalls, (std::vector<std::string>{"close"}));

    // Quitting, or the modal-only flag, makes the same question modal.
    mDialogs.QueueSaveChanges(SaveChangesChoice::kCancel);
    EXPECT_EQ(mNav.AskSaveChanges(1, CXString("Mix"), true, nullptr, nullptr, &mWindow, &mClient), -128);
    // The setter stays in scope to the end of the test, so the question below is modal although
    // its first argument is 0 and a window is passed.
    NavDLGModalOnlySetter modalOnly;
    mDialogs.QueueSaveChanges(SaveChangesChoice::kCancel);
    EXPECT_EQ(mNav.AskSaveChanges(0, CXString("Mix"), true, nullptr, nullptr, &mWindow, &mClient), -128);
    EXPECT_EQ(mDialogs.GetAsked().back().parent, nullptr);
}

TEST_F(FileDialogTest, DiscardChangesRevertsOnlyWhenDiscarded)
{
    mDialogs.QueueDiscardChanges(false);
    // The answer is 0 whether or not the user discards, so only the recorded "revert" tells the
    // two cases apart.
    EXPECT_EQ(mNav.AskDiscardChanges(CXString("Mix"), CXFileNavigationClient::NavDoRevertCallback, nullptr, &mClient), 0);
    EXPECT_TRUE(mClient.mCalls.empty());
    mDialogs.QueueDiscardChanges(true);
    EXPECT_EQ(mNav.AskDiscardChanges(CXString("Mix"), CXFileNavigationClient::NavDoRevertCallback, nullptr, &mClient), 0);
    EXPECT_EQ(mClient.mCalls, (std::vector<std::string>{"revert"}));
}

TEST_F(FileDialogTest, ChooseFileShowsOnlyWhatTheFiltersAccept)
{
    // VELMORA_HOME must be set when the test runs, because a std::string can't be built from the
    // null pointer getenv returns for an unset variable.
    const std::string folder = std::string(std::getenv("VELMORA_HOME")) + "/choose";
    FileSystem::CreateFolders(folder);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the dialog looks at it.
    std::ofstream(folder + "/take.aif") << "x";
    std::ofstream(folder + "/notes.txt") << "x";
    FSRef chosen;

    mDialogs.QueueChooseFile(folder + "/take.aif");
    // RecordingClient overrides only the filter by extension and leaves the type filter refusing,
    // so acceptance by one of the two filters is enough.
    EXPECT_EQ(mNav.ModalAskChooseOneFile(chosen, CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                         CXFileNavigationClient::NavNavSupportFileByDotExtCallback, &mClient),
              0);
    EXPECT_EQ(chosen.path, folder + "/take.aif");

    mDialogs.QueueChooseFile(folder + "/notes.txt");
    // A file the filters refuse gives the same -128 as a cancel. The refusedByFilter record is
    // what shows why.
    EXPECT_EQ(mNav.ModalAskChooseOneFile(chosen, CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                         CXFileNavigationClient::NavNavSupportFileByDotExtCallback, &mClient),
              -128);
    EXPECT_TRUE(mDialogs.GetAsked().back().refusedByFilter);

    // A client that overrides nothing accepts no file; without a client everything shows.
    CXFileNavigationClient plain;
    mDialogs.QueueChooseFile(folder + "/take.aif");
    EXPECT_EQ(mNav.ModalAskChooseOneFile(chosen, CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                         CXFileNavigationClient::NavNavSupportFileByDotExtCallback, &plain),
              -128);
    mDialogs.QueueChooseFile(folder + "/notes.txt");
    EXPECT_EQ(mNav.ModalAskChooseOneFile(chosen, CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                         CXFileNavigationClient::NavNavSupportFileByDotExtCallback, nullptr),
              0);
    EXPECT_EQ(mClient.mLocks, 0);
}

TEST_F(FileDialogTest, PutFileHandsTheChoiceToTheSaveAsCallback)
{
    class SaveAsClient : public CXFileNavigationClient {
    public:
        OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override
        {
            mURL = inURL;
            mReplacing = inReplacing;
            // A nonzero status that is neither success nor a cancel, so the 5 returned by
            // AskPutFile can only have come from here.
            return 5;
        }
        std::string mURL;
        bool mReplacing = false;
    } client;
    mDialogs.QueuePutFile(PutFileAnswer{true, "/music/Mix.aif", true});
    EXPECT_EQ(mNav.AskPutFile(CXString("Mix.aif"), TypeCode("AIFF"), SaveAs, nullptr, &client), 5);
    EXPECT_EQ(client.mURL, "/music/Mix.aif");
    EXPECT_TRUE(client.mReplacing);
    EXPECT_EQ(mDialogs.GetAsked().back().defaultName, "Mix.aif");
    EXPECT_EQ(mNav.AskPutFile(CXString("Mix.aif"), TypeCode("AIFF"), SaveAs, nullptr, &client), -128)
        << "unqueued: cancelled";
}
