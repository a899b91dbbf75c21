// Command routing from keys and menus through the document window and its
// document to the application; menu status along the same road; document
// names, closing and the command lock.
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "CDocument.h"
#include "CXCommandActions.h"
#include "CXDocWindow.h"
#include "CXWindowedApplication.h"
#include "FrameworkTestSupport.h"
#include "StatusCodes.h"

namespace {

// Packs a four-letter code into a command number. The array length of 5 is four letters and the
// closing zero, so a literal of another length doesn't compile.
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

// A command of the tests' own, with no meaning to the application.
constexpr std::int32_t kToolWindowItemCommand = 5151;

// Records each command before deciding on it, so refused ones are seen as well. It takes 777
// itself and leaves the others to the base class.
class TestApplication : public CXWindowedApplication {
public:
    std::vector<std::int32_t> mCommands;
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        mCommands.push_back(inCommand);
        return inCommand == 777 || CXWindowedApplication::ObeyCommand(inCommand, ioParam);
    }
};

class TestDocument : public CDocument {
public:
    explicit TestDocument(const std::string& inName = "Untitled")
    {
        // The window has to be set first, because the name given next is shown in its title.
        SetDocWindow(new CXDocWindow("Transport", "Generator", this));
        NameDocWindow(inName);
    }
    bool IsModified() const override { return mModified; }
    OSStatus DoSave() override
    {
        ++mSaves;
        return 0;
    }
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override
    {
        // Recorded before the base class passes it on, so the list shows what reached the
        // document, whoever took it in the end.
        mCommands.push_back(inCommand);
        return CDocument::ObeyCommand(inCommand, ioParam);
    }
    OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        // The return value 0 reports the key as handled.
        mKeys.push_back(inChar);
        return 0;
    }
    // Answers from a flag where a real document might ask the user, so that closing doesn't wait
    // for a dialog.
    bool AskPermissionToClose(bool) override { return mMayClose; }

    bool mModified = false;
    bool mMayClose = true;
    int mSaves = 0;
    std::vector<std::int32_t> mCommands;
    std::vector<std::uint8_t> mKeys;
};

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDocument = new TestDocument;
        Front(mDocument);
    }
    // The document is deleted here, while the application and the menu actions still exist: the
    // fixture's members are destroyed after TearDown. Events it left behind are run before the
    // next test.
    void TearDown() override
    {
        delete mDocument;
        QCoreApplication::processEvents();
    }
    // Commands go to the document whose window is active, so the tests need this wait before they
    // send any. A failed ASSERT leaves only this function, not the calling test.
    static void Front(CDocument* inDocument)
    {
        QWidget* window = inDocument->GetDocWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Asks for the status anew, as opening the menu would, and reads the result from the action.
    // The command must be one that Find knows, since the action is used unchecked.
    bool Enabled(std::int32_t inCommand)
    {
        QAction* action = mActions.Find(inCommand);
        CXCommandActions::UpdateStatus(action);
        return action->isEnabled();
    }

    TestClock mClock;
    TestApplication mApplication;
    CXCommandActions mActions;
    TestDocument* mDocument = nullptr;
};

} // namespace

TEST_F(DocumentCommandsTest, CtrlSReachesDoSave)
{
    // The key is turned into the "save" command and goes through the document's ObeyCommand, which
    // leads to DoSave. The exact list also shows that it is offered once.
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(mDocument->mSaves, 1);
    EXPECT_EQ(mDocument->mCommands, std::vector<std::int32_t>{C("save")});
}

TEST_F(DocumentCommandsTest, CommandsGoFromTheDocumentToTheApplication)
{
    EXPECT_TRUE(CXCommandActions::Route(777)) << "taken by the application";
    EXPECT_EQ(mDocument->mCommands, std::vector<std::int32_t>{777});
    EXPECT_EQ(CXApplication::ProcessCommandByApp(777, nullptr), kStatusNoErr);
    EXPECT_EQ(CXApplication::ProcessCommandByApp(4711, nullptr), kStatusCommandNotTaken);
    // Cleared so that the list below holds the entries of one Route call alone.
    mApplication.mCommands.clear();
    // 4711 reaches the application twice: first because the document passes on what it doesn't
    // take, then because the routing offers it there itself.
    EXPECT_FALSE(CXCommandActions::Route(4711));
    EXPECT_EQ(mApplication.mCommands, (std::vector<std::int32_t>{4711, 4711}))
        << "offered by the document, then at the application";
}

TEST_F(DocumentCommandsTest, RevertIsEnabledOnlyWhenModified)
{
    EXPECT_FALSE(Enabled(C("rvrt")));
    EXPECT_TRUE(Enabled(C("save"))) << "Save stays on for an unmodified document";
    mDocument->mModified = true;
    EXPECT_TRUE(Enabled(C("rvrt")));
    EXPECT_EQ(mActions.Find(C("rvrt"))->text().toStdString(), "Revert to Saved");
}

TEST_F(DocumentCommandsTest, LockedDocumentDisablesQuitAndItsKeys)
{
    EXPECT_TRUE(Enabled(C("quit")));
    // Locked twice and unlocked once below, to show that a single unlock is enough.
    mDocument->LockCmds();
    mDocument->LockCmds();
    EXPECT_FALSE(Enabled(C("quit")));
    EXPECT_FALSE(Enabled(C("save")));
    // One locked document is enough to block quitting.
    EXPECT_TRUE(CDocument::DoExistDocumentWithCmdsLocked());
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(mDocument->mSaves, 0);
    mDocument->UnlockCmds();
    EXPECT_FALSE(mDocument->AreCmdsLocked()) << "a flag, not a counter";
    EXPECT_TRUE(Enabled(C("quit")));
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(mDocument->mSaves, 1);
}

TEST_F(DocumentCommandsTest, OpenSheetBlocksItsParentsKeys)
{
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_M);
    // A plain key arrives as its character, not as a command.
    EXPECT_EQ(mDocument->mKeys, std::vector<std::uint8_t>{'m'});
    QDialog sheet(mDocument->GetDocWindow());
    // An open sheet on the window has the effect of the command lock: plain keys, key commands and
    // menu items are all held back until it closes.
    ModalRunner::OpenSheet(sheet);
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_M);
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(mDocument->mKeys.size(), 1u);
    EXPECT_EQ(mDocument->mSaves, 0);
    EXPECT_FALSE(Enabled(C("save")));
    sheet.close();
    QTest::keyClick(mDocument->GetDocWindow(), Qt::Key_M);
    // One m from before the sheet and one from after it. The key pressed in between was dropped,
    // not kept for later.
    EXPECT_EQ(mDocument->mKeys.size(), 2u);
}

TEST_F(DocumentCommandsTest, NewDocumentsAreNumbered)
{
    // The fixture's document already holds the plain name, so numbering starts at 2 with the next
    // one.
    TestDocument second;
    TestDocument third;
    EXPECT_EQ(mDocument->GetDocWindow()->GetDescriptor(), "Untitled");
    EXPECT_EQ(second.GetDocWindow()->GetDescriptor(), "Untitled 2");
    EXPECT_EQ(third.GetDocWindow()->GetDescriptor(), "Untitled 3");
    EXPECT_EQ(third.GetDescriptor().GetUTF8(), "Untitled 3");
}

TEST_F(DocumentCommandsTest, NamesKeepTheExtensionAndDropTheMarker)
{
    mDocument->SetFileNameExt(".aif");
    mDocument->mModified = true;
    mDocument->NameDocWindow("Take1.aif");
    // The asterisk marks a modified document and belongs to the window's title. The document's own
    // name and the file name leave it out.
    EXPECT_EQ(mDocument->GetDocWindow()->GetDescriptor(), "*Take1.aif");
    EXPECT_EQ(mDocument->GetDescriptor().GetUTF8(), "Take1.aif");
    EXPECT_EQ(mDocument->GetDefaultFileName().GetUTF8(), "Take1.aif");
    mDocument->NameDocWindow("Take1");
    // Take1 gets the extension added, while Take1.aif above didn't get it a second time.
    EXPECT_EQ(mDocument->GetDefaultFileName().GetUTF8(), "Take1.aif");
    // A document without a window has no title to take a name from, and gives an empty text.
    CDocument bare;
    EXPECT_EQ(bare.GetDescriptor().GetUTF8(), "");
}

TEST_F(DocumentCommandsTest, CloseBoxSendsCloseOrHide)
{
    mDocument->GetDocWindow()->close();
    // The close box only sends a command to the document, here 4, and the window doesn't close by
    // itself.
    EXPECT_EQ(mDocument->mCommands, std::vector<std::int32_t>{4});
    EXPECT_TRUE(mDocument->GetDocWindow()->isVisible()) << "the document decides";
    // The flag is static and so shared by all document windows. It is set back right after the one
    // close that needs it, or later tests would run with it.
    CXDocWindow::SetDisposeOnClosingWndFlag(false);
    // With the flag off the same close box sends 1209, where it sent 4 before.
    mDocument->GetDocWindow()->close();
    CXDocWindow::SetDisposeOnClosingWndFlag(true);
    EXPECT_EQ(mDocument->mCommands, (std::vector<std::int32_t>{4, 1209}));
}

TEST_F(DocumentCommandsTest, CloseAsksPermissionAndDeletesLater)
{
    auto* closing = new TestDocument("Closing");
    RecordingReceiver receiver;
    closing->AddListener(&receiver);
    closing->mMayClose = false;
    // A refused close leaves the document in the list, next to the one from SetUp.
    EXPECT_EQ(closing->DoAttemptClose(false), kStatusUserCanceled);
    EXPECT_EQ(CDocument::GetDocumentList().size(), 2u);
    closing->mMayClose = true;
    EXPECT_TRUE(closing->ObeyCommand(C("clos"), nullptr));
    // A single message means that the refused attempt told the listeners nothing.
    ASSERT_EQ(receiver.mMessages.size(), 1u);
    EXPECT_EQ(receiver.mMessages[0].first, kMsgDocumentClosing);
    // The document leaves the list at once, though the object lives until the events below are
    // run. The receiver is a local and must still exist at that point.
    EXPECT_EQ(CDocument::GetDocumentList().size(), 1u);
    QCoreApplication::processEvents(); // deletes the closed document
}

TEST_F(DocumentCommandsTest, AnItemShowsItsOwnTextAgainWhenNoAnswerNamesOne)
{
    // A document that names two items after its own state, as the PlayList
    // names Close "Hide PlayList" and an editor its tool window's item.
    class NamingDocument : public TestDocument {
    public:
        NamingDocument() : TestDocument("Naming") {}
        bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                 std::string& outText) override
        {
            if (inCommand == C("clos")) {
                outEnabled = true;
                outText = "Hide Naming";
                return true;
            }
            if (inCommand == kToolWindowItemCommand) {
                outEnabled = true;
                outText = "Hide Tool";
                return true;
            }
            return TestDocument::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
        }
    };
    // The text given here is the item's own, to which it has to return when no answer names
    // another.
    QAction* tool = mActions.Add(kToolWindowItemCommand, "Show Tool", QKeySequence());
    QAction* close = mActions.Find(C("clos"));
    // Updates the action and joins its state and text into one string, such as "on Hide Naming",
    // so one comparison checks both.
    const auto state = [](QAction* inAction) {
        CXCommandActions::UpdateStatus(inAction);
        return (inAction->isEnabled() ? "on " : "off ") + inAction->text().toStdString();
    };

    auto* naming = new NamingDocument;
    Front(naming);
    EXPECT_EQ(state(close), "on Hide Naming");
    EXPECT_EQ(state(tool), "on Hide Tool");
    // Another document in front that does not take the tool's command, and
    // names Close its own way.
    Front(mDocument);
    // The text left by the other document must not stay behind: the item goes back to its own, and
    // is off because nobody takes the command.
    EXPECT_EQ(state(tool), "off Show Tool");
    EXPECT_EQ(state(close), "on Close");
    // No document window at all: the application answers for neither.
    Front(naming);
    EXPECT_EQ(state(close), "on Hide Naming");
    EXPECT_EQ(state(tool), "on Hide Tool");
    naming->GetDocWindow()->hide();
    mDocument->GetDocWindow()->hide();
    // Lets the change of the active window arrive before the status is asked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(state(close), "off Close");
    EXPECT_EQ(state(tool), "off Show Tool");
    delete naming;
}

TEST_F(DocumentCommandsTest, WindowWithoutHandlerLeavesTheMenuAndClosesItself)
{
    CXDocWindow window("Transport", "Generator", nullptr);
    // The mark and the text start with values that a reset would change, so the checks show they
    // are left alone.
    bool enabled = false;
    bool mark = true;
    std::string text = "kept";
    EXPECT_TRUE(window.UpdateCommandStatus(C("save"), enabled, mark, text));
    EXPECT_TRUE(mark);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(window.HandleKeyDown('a', 0, 0, 0), kStatusCommandNotTaken);
    window.show();
    // With no handler there is nobody to send a close command to, so the window closes by itself.
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(ApplicationTest, VersionText)
{
    CXWindowedApplication application;
    // A third number of 0 is left out, giving 3.0. With 2 it shows as 3.0.2. The text begins with
    // a space.
    application.InitAppVersion(3, 0, 0, 12, 0x20);
    EXPECT_EQ(application.GetAppVersionText(), " 3.0 build 12");
    application.InitAppVersion(3, 0, 2, 12, 0x20);
    EXPECT_EQ(application.GetAppVersionText(), " 3.0.2 build 12");
}

// Uses no fixture, because that would create an application. With none alive the call returns a
// status.
TEST(ApplicationTest, ProcessCommandByAppWithoutApplication)
{
    EXPECT_EQ(CXApplication::ProcessCommandByApp(1, nullptr), static_cast<OSStatus>(FourCC("nilP")));
}
