// The Edit menu of the main window: its commands reach the document in
// front, also while the main window (whose menu bar was clicked) is the
// active one.
#include "AppTestSupport.h"
#include "ActiveEditorTestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSample.h"
#include "CXCommandActions.h"
#include "CXWindow.h"

using namespace apptest;

namespace {

bool Enabled(CXCommandActions& ioActions, std::int32_t inCommand, std::string* outText = nullptr)
{
    QAction* action = ioActions.Find(inCommand);
    if (action == nullptr)
        return false;
    CXCommandActions::UpdateStatus(action);
    if (outText != nullptr)
        *outText = action->text().toStdString();
    return action->isEnabled();
}

} // namespace

TEST_F(AppFixture, TheEditMenuServesTheDocumentInFrontFromTheMainWindow)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    QMenu* edit = nullptr;
    for (QAction* item : app.GetAudioControlWnd()->menuBar()->actions())
        if (item->text() == "Edit")
            edit = item->menu();
    ASSERT_NE(edit, nullptr);
    std::vector<std::int32_t> commands;
    for (QAction* item : edit->actions())
        commands.push_back(CXCommandActions::CommandOf(item));
    const std::vector<std::int32_t> expected = {11, 28, 0, TypeCode("cut "), TypeCode("copy"), TypeCode("past"),
                                                TypeCode("clea"), 0, TypeCode("sall"), 0, 2001, 2002, 2003, 2004,
                                                2006, 2033};
    EXPECT_EQ(commands, expected);
    EXPECT_EQ(actions.Find(2033)->text(), "Swap L&&R Channels");

    const fs::path file = fs::path(Home()) / "edit me.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    CXWindow* window = document->GetDocWindow();
    // A click in the main window's menu bar makes it the active window.
    QMainWindow* main = app.GetAudioControlWnd();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, 10000));

    EXPECT_FALSE(Enabled(actions, TypeCode("copy"))) << "nothing selected";
    ASSERT_TRUE(Enabled(actions, TypeCode("sall")));
    actions.Find(TypeCode("sall"))->trigger();
    EXPECT_TRUE(Enabled(actions, TypeCode("copy"))) << "the editor's whole file is selected";
    const std::uint32_t frames = document->GetAudioSample()->GetNumOfFrames();
    ASSERT_EQ(frames, 4410u);
    ASSERT_TRUE(Enabled(actions, TypeCode("clea")));
    actions.Find(TypeCode("clea"))->trigger();
    EXPECT_EQ(document->GetAudioSample()->GetNumOfFrames(), 0u);
    // The window's file line follows the length.
    auto fileLine = [&] {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text().contains(" Hz, "))
                return label->text().toStdString();
        return std::string();
    };
    EXPECT_EQ(fileLine(), "44100 Hz, 16-bit, Stereo, 0:00.000");
    std::string undo;
    ASSERT_TRUE(Enabled(actions, 11, &undo));
    EXPECT_NE(undo.find("Cut"), std::string::npos) << undo;
    actions.Find(11)->trigger();
    EXPECT_EQ(document->GetAudioSample()->GetNumOfFrames(), frames);
    EXPECT_EQ(fileLine(), "44100 Hz, 16-bit, Stereo, 0:00.100");

    // With the editor gone, the edits are off again (no document takes
    // them).
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->activateWindow();
    EXPECT_FALSE(Enabled(actions, TypeCode("sall")));
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}


// After File > Save the Edit menu never offers an undo that fails: either it
// offers nothing to undo, or the undo it offers brings the cut audio back
// without an error.
TEST_F(AppFixture, AfterSaveTheEditMenuOffersNoUndoThatFails)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    const fs::path file = fs::path(Home()) / "save me.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    const std::uint32_t frames = document->GetAudioSample()->GetNumOfFrames();
    ASSERT_TRUE(Enabled(actions, TypeCode("sall")));
    actions.Find(TypeCode("sall"))->trigger();
    ASSERT_TRUE(Enabled(actions, TypeCode("cut ")));
    actions.Find(TypeCode("cut "))->trigger();
    ASSERT_EQ(document->GetAudioSample()->GetNumOfFrames(), 0u);
    ASSERT_TRUE(Enabled(actions, TypeCode("save")));
    actions.Find(TypeCode("save"))->trigger();
    ASSERT_FALSE(document->IsModified()) << "the save went through";
    const std::size_t alerts = mAlerts.GetRecords().size();

    std::string undo;
    if (Enabled(actions, 11, &undo)) {
        actions.Find(11)->trigger();
        EXPECT_EQ(mAlerts.GetRecords().size(), alerts) << "\"" << undo << "\" was offered and failed: "
                                                        << mAlerts.GetRecords().back().request.message;
        EXPECT_EQ(document->GetAudioSample()->GetNumOfFrames(), frames);
    }
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}
