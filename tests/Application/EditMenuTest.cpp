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
#include "CAudioRegion.h"
#include "CAudioSelection.h"
#include "CAudioSample.h"
#include "CXCommandActions.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXUndoRedoMgrWnd.h"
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
        if (item->text() == "&Edit")
            edit = item->menu();
    ASSERT_NE(edit, nullptr);
    std::vector<std::int32_t> commands;
    for (QAction* item : edit->actions())
        commands.push_back(CXCommandActions::CommandOf(item));
    const std::vector<std::int32_t> expected = {11, 28, 0, TypeCode("cut "), TypeCode("copy"), TypeCode("past"),
                                                TypeCode("clea"), 0, TypeCode("sall"), 2000, 2020, 2200, 0, 2011,
                                                2019, 2012, 0, 1300, 1301};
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


// The Markers menu's window items: their texts come from the document's
// status and show "&" as itself; the loop window shown from its item stays
// up while it takes the focus.
TEST_F(AppFixture, TheMarkersWindowItemsShowTheirWindows)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    const fs::path file = fs::path(Home()) / "loop me.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);

    std::string text;
    ASSERT_TRUE(Enabled(actions, EditorCmd::kMarkerManagerWindow, &text));
    EXPECT_EQ(text, "Show Markers&&Regions Tool");

    EXPECT_FALSE(Enabled(actions, EditorCmd::kLoopWindow)) << "the loop is off";
    ASSERT_TRUE(Enabled(actions, EditorCmd::kTurnLoopOnOff));
    actions.Find(EditorCmd::kTurnLoopOnOff)->trigger();
    ASSERT_TRUE(Enabled(actions, EditorCmd::kLoopWindow, &text));
    EXPECT_EQ(text, "Show Loop Window");
    actions.Find(EditorCmd::kLoopWindow)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->IsLoopWndVisible());
    // The focus going to the loop window leaves it up.
    (void)QTest::qWaitFor([document] { return !document->GetDocWindow()->isActiveWindow(); }, 2000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(document->IsLoopWndVisible());
    document->GetDocWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->GetDocWindow(), 10000));
    EXPECT_TRUE(document->IsLoopWndVisible());
    ASSERT_TRUE(Enabled(actions, EditorCmd::kLoopWindow, &text));
    EXPECT_EQ(text, "Hide Loop Window");
    actions.Find(EditorCmd::kLoopWindow)->trigger();
    EXPECT_FALSE(document->IsLoopWndVisible());
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// A region selected by its ID stays selected when a selection is set after
// it, so the items of the selected region are on.
TEST_F(AppFixture, ARegionSelectedByIDKeepsItsItemsOn)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    const fs::path file = fs::path(Home()) / "regions.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    CAudioSample* sample = document->GetAudioSample();
    const std::uint32_t frames = sample->GetNumOfFrames();
    CAudioSelection range(kChannelBoth, frames / 4, frames / 2);
    ASSERT_TRUE(document->ObeyCommand(EditorCmd::kSetSelection, &range));
    ASSERT_TRUE(Enabled(actions, EditorCmd::kAddRegionOfSelection));
    actions.Find(EditorCmd::kAddRegionOfSelection)->trigger();
    ASSERT_EQ(sample->GetNumOfRegions(), 1u);
    std::int32_t id = sample->GetAudioRegionAtIndex(1)->GetRegionID();
    ASSERT_TRUE(document->ObeyCommand(2189, &id));
    EXPECT_TRUE(sample->IsAudioRegionSelected());
    CAudioSelection other(kChannelBoth, 0, frames / 8);
    ASSERT_TRUE(document->ObeyCommand(EditorCmd::kSetSelection, &other));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sample->IsAudioRegionSelected());
    EXPECT_TRUE(Enabled(actions, 2186)) << "Deselect Region";
    EXPECT_TRUE(Enabled(actions, 1653)) << "the selected region to the PlayList";
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// After File > Save the Edit menu never offers an undo that fails: either it
// offers nothing to undo, or the undo it offers brings the cut audio back
// without an error. (The save rewrites the file; the menu is looked at once
// the user is back in the editor's window.)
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
    // The user comes back to the editor: the menu serves it again.
    document->GetDocWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(document->GetDocWindow(), 10000));
    ASSERT_TRUE(Enabled(actions, TypeCode("sall"))) << "the Edit menu serves the editor";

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

// The undo history drawer is made when it is first shown, after the edits:
// the menu item is there from the start and the drawer lists every edit made
// before it existed, the newest selected.
TEST_F(AppFixture, TheUndoHistoryShownAfterTheEditsListsEachOfThem)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CXCommandActions& actions = *app.GetCommandActions();
    const fs::path file = fs::path(Home()) / "history.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Enabled(actions, kCmdShowHideUndoHistory)) << "before any edit";
    // Each edit is done before the next item is offered.
    for (const std::int32_t command :
         {TypeCode("sall"), TypeCode("cut "), TypeCode("past"), TypeCode("sall"), TypeCode("cut ")}) {
        for (int wait = 0; wait < 500 && !Enabled(actions, command); ++wait)
            QTest::qWait(10);
        ASSERT_TRUE(Enabled(actions, command)) << command;
        actions.Find(command)->trigger();
    }
    ASSERT_EQ(document->GetUndoRedoWindow(), nullptr) << "not made before it is shown";
    std::string text;
    ASSERT_TRUE(Enabled(actions, kCmdShowHideUndoHistory, &text));
    actions.Find(kCmdShowHideUndoHistory)->trigger();
    ASSERT_TRUE(document->IsUndoRedoWindowVisible());
    const CXUndoRedoManagerGUI* table = document->GetUndoRedoWindow()->GetTable();
    ASSERT_NE(table, nullptr);
    std::uint32_t rows = 0, columns = 0;
    table->GetTableSize(rows, columns);
    EXPECT_EQ(rows, 4u) << "Start, cut, paste, cut";
    ASSERT_TRUE(Enabled(actions, kCmdShowHideUndoHistory, &text));
    actions.Find(kCmdShowHideUndoHistory)->trigger();
    EXPECT_FALSE(document->IsUndoRedoWindowVisible()) << "the item hides it again";
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}
