// The program's document windows as a user meets them: each carries the
// menu bar, so that the menus and their keys stay when the main window is
// hidden, and Alt opens its menus; the main window shows every menu; new
// windows cascade inside the screen below the main window; the marker
// drawer sits beside its editor with its own title and gives the room it
// took back when it closes.
#include "AppTestSupport.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "../Foundation/MemoryStream.h"
#include "Qt/ScriptedModalRunner.h"
#include "ActiveEditorTestSupport.h"
#include "AppCommands.h"
#include "AppSetupCommands.h"
#include "CAppProjectClient.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioGeneratorManager.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListDoc.h"
#include "CProjectManager.h"
#include "CUndoRedoManager.h"
#include "CWindowBounds.h"
#include "CWindowPlacement.h"
#include "CXCommandActions.h"
#include "CXControl.h"
#include "CXMessageSlider.h"
#include "CXToggleButton.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXDrawerWindow.h"
#include "CXMarkerManagerGUI.h"
#include "CXMarkerMgrWnd.h"
#include "CXPlayListCDTracksGUI.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListRegionListGUI.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXWindow.h"
#include "ScriptedFileDialogs.h"
#include "XvfbServer.h"

#ifdef VELMORA_TEST_XCB
#include <xcb/xcb.h>
#endif

using namespace apptest;

namespace {

// The windows on the screen, menus aside.
std::set<QWidget*> ShownWindows()
{
    std::set<QWidget*> shown;
    for (QWidget* each : QApplication::topLevelWidgets())
        if (each->isVisible() && each->windowType() != Qt::Popup)
            shown.insert(each);
    return shown;
}

// The drawer shown beside the window; null for none.
CXDrawerWindow* ShownDrawerOf(const QWidget* inWindow)
{
    for (QWidget* each : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CXDrawerWindow*>(each);
            found != nullptr && found->GetDrawerParent() == inWindow && found->isVisible())
            return found;
    return nullptr;
}

std::string Text(const QRect& inRect)
{
    return std::to_string(inRect.x()) + "," + std::to_string(inRect.y()) + " " + std::to_string(inRect.width()) + "x" +
           std::to_string(inRect.height());
}

std::vector<QString> Titles(const QMenuBar& inBar)
{
    std::vector<QString> titles;
    for (const QAction* action : inBar.actions())
        titles.push_back(action->text());
    return titles;
}

// The drawn controls a keyboard user reaches: those that take the focus by
// Tab (buttons Space presses, sliders the arrows move), shown and enabled.
std::vector<CXControl*> ReachableDrawnControls(QWidget* inWindow)
{
    std::vector<CXControl*> controls;
    for (QWidget* widget : inWindow->findChildren<QWidget*>())
        if (auto* each = dynamic_cast<CXControl*>(widget); each != nullptr && (each->focusPolicy() & Qt::TabFocus) != 0 &&
                                                          each->isVisibleTo(inWindow) && each->isEnabled())
            controls.push_back(each);
    return controls;
}

// The focus after each Tab (Shift-Tab backwards) typed on the window, until
// it comes back to where the round began; empty when it never comes back.
std::vector<QWidget*> TabRound(QWidget* inWindow, bool inBackwards)
{
    std::vector<QWidget*> round;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(inWindow->windowHandle(), Qt::Key_Tab, inBackwards ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        if (focus == start)
            return round;
        round.push_back(focus);
    }
    return {};
}

std::string NameOf(const QWidget* inWidget)
{
    if (inWidget == nullptr)
        return "(nothing)";
    if (const auto* view = dynamic_cast<const CXView*>(inWidget); view != nullptr && !view->GetDescriptor().empty())
        return view->GetDescriptor();
    if (!inWidget->toolTip().isEmpty())
        return inWidget->toolTip().toStdString();
    return inWidget->metaObject()->className() + std::string(" ") + inWidget->objectName().toStdString();
}

// A key typed on the window, as the user types it.
void Type(QWidget* inWindow, Qt::Key inKey)
{
    QTest::keyClick(inWindow->windowHandle(), inKey);
}

// The window shown and made active; false when it never becomes active.
bool ShowActive(QWidget* inWindow)
{
    inWindow->show();
    inWindow->activateWindow();
    return QTest::qWaitForWindowActive(inWindow, 10000);
}

// Tabs on the window until the widget has the focus, as a user goes; the
// widget must be in the window's Tab round once. (Without a window manager,
// a closed menu or a window just shown leaves no widget of the window the
// focus: the round starts from the first Tab.)
bool TabTo(QWidget* inWindow, QWidget* inWidget)
{
    if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != inWindow)
        Type(inWindow, Qt::Key_Tab);
    const QWidget* start = QApplication::focusWidget();
    const std::vector<QWidget*> round = TabRound(inWindow, false);
    EXPECT_EQ(std::count(round.begin(), round.end(), inWidget) + (start == inWidget ? 1 : 0), 1)
        << NameOf(inWidget) << " in the Tab round";
    for (int i = 0; i < 300 && QApplication::focusWidget() != inWidget; ++i)
        Type(inWindow, Qt::Key_Tab);
    return QApplication::focusWidget() == inWidget;
}

class DocumentWindowsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mFile = fs::path(Home()) / "windows.wav";
        WriteWave(mFile);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        mApp.DoQuit(TypeCode("ask "));
        mApp.Uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppFixture::TearDown();
    }

    RecordingApp mApp;
    fs::path mFile;
};

} // namespace

TEST_F(DocumentWindowsTest, EveryDocumentWindowCarriesTheMenusAndTheyStayWhenTheMainWindowHides)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    QMenuBar* main = mApp.GetAudioControlWnd()->menuBar();
    for (CXWindow* each : {window, static_cast<CXWindow*>(mApp.GetPlayListDoc()->GetDocWindow())}) {
        ASSERT_NE(each, nullptr);
        QMenuBar* bar = each->GetMenuBar();
        ASSERT_NE(bar, nullptr) << each->windowTitle().toStdString();
        EXPECT_EQ(Titles(*bar), Titles(*main)) << "the same menus";
        EXPECT_EQ(bar->actions().first()->menu(), main->actions().first()->menu()) << "shared, not copies";
        EXPECT_GT(each->GetRootControl()->geometry().top(), bar->geometry().bottom()) << "the bar above the content";
    }

    // Window > Hide Master Outputs, chosen in the editor's own bar.
    QAction* hide = ItemIn(*window->GetMenuBar(), AppCmd::kControlWindow);
    ASSERT_NE(hide, nullptr);
    ASSERT_TRUE(hide->isEnabled());
    EXPECT_EQ(hide->text().toStdString(), "Hide Master Outputs");
    hide->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(mApp.GetAudioControlWnd()->isVisible());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, 10000));

    // The editor's menus still answer for the editor, and its keys still work.
    QAction* selectAll = ItemIn(*window->GetMenuBar(), static_cast<std::int32_t>(TypeCode("sall")));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_TRUE(selectAll->isEnabled());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const std::unique_ptr<CAudioSelection> selection(editor->GetAudioSample()->GetAudioSelection());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->GetEnd() - selection->GetStart(), editor->GetAudioSample()->GetNumOfFrames())
        << "Ctrl+A selected the whole file with the main window hidden";
    QAction* show = ItemIn(*window->GetMenuBar(), AppCmd::kControlWindow);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text().toStdString(), "Show Master Outputs");
    show->trigger();
    EXPECT_TRUE(mApp.GetAudioControlWnd()->isVisible());
}

// The Window menu's items that show and hide a window of the program name
// what choosing them will do: once the window is on the screen, the item no
// longer offers to show it, and "Hide" hides it (before, the Documents
// Manager item said "Show" with the drawer open).
TEST_F(DocumentWindowsTest, TheWindowMenusShowAndHideItemsFollowTheirWindows)
{
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    ASSERT_NE(manager, nullptr);
    struct Case {
        std::int32_t command;
        const char* show;
        const char* hide;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {AppSetupCommands::kCmdShowHideDocumentsDrawer, "Show Documents Manager", "Hide Documents Manager",
         [] {
             const CXAudioGeneratorMgrWnd* drawer = AppSetupCommands::GetDocumentsDrawer();
             return drawer != nullptr && drawer->isVisible();
         }},
        {AppCmd::kMasterEffxWindow, "Show Master Effx", "Hide Master Effx",
         [manager] { return manager->IsAudioBusEffxWndVisible(0); }},
        {AppCmd::kControlWindow, "Show Master Outputs", "Hide Master Outputs",
         [this] { return mApp.GetAudioControlWnd()->isVisible(); }},
    };
    QMenuBar& bar = *mApp.GetAudioControlWnd()->menuBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        // From hidden to shown and back, by the item alone.
        for (int step = 0; step < 3; ++step) {
            QAction* item = ItemIn(bar, c.command);
            ASSERT_NE(item, nullptr);
            ASSERT_TRUE(item->isEnabled());
            const std::string text = item->text().toStdString();
            if (c.shown()) {
                EXPECT_NE(text, c.show) << "step " << step;
                if (text != c.hide)
                    break; // a window shown but not in front: the item brings it there
            } else {
                EXPECT_EQ(text, c.show) << "step " << step;
            }
            item->trigger();
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(DocumentWindowsTest, NewEditorsCascadeWhollyInsideTheScreen)
{
    const fs::path second = fs::path(Home()) / "second.wav";
    WriteWave(second);
    CAudioFileEditorDoc* first = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(first, nullptr);
    CAudioFileEditorDoc* next = OpenInActiveEditor(mApp, second);
    ASSERT_NE(next, nullptr);
    const QRect area = CWindowPlacement::AvailableArea(first->GetDocWindow());
    const QRect a = CWindowPlacement::FrameOf(first->GetDocWindow());
    const QRect b = CWindowPlacement::FrameOf(next->GetDocWindow());
    EXPECT_TRUE(area.contains(a)) << "the first editor, title bar and bottom edge included";
    EXPECT_TRUE(area.contains(b)) << "the second editor";
    EXPECT_EQ(b.topLeft(), a.topLeft() + QPoint(CWindowPlacement::kCascadeStep, CWindowPlacement::kCascadeStep))
        << "a step below and right of the first, not on top of it";
}

TEST_F(DocumentWindowsTest, TheMarkerDrawerSitsBesideItsEditorWithItsOwnTitle)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    editor->ShowHideMarkerManagerWnd(true);
    QCoreApplication::processEvents();
    CXDrawerWindow* drawer = ShownDrawerOf(window);
    ASSERT_NE(drawer, nullptr);
    EXPECT_EQ(drawer->windowTitle().toStdString(), "Markers");
    EXPECT_FALSE(drawer->windowFlags().testFlag(Qt::FramelessWindowHint)) << "a title bar of its own";
    const QRect area = CWindowPlacement::AvailableArea(window);
    const QRect drawerFrame = CWindowPlacement::FrameOf(drawer);
    const QRect editorFrame = CWindowPlacement::FrameOf(window);
    EXPECT_FALSE(drawerFrame.intersects(editorFrame)) << "beside the editor, never over its buttons";
    EXPECT_TRUE(area.contains(drawerFrame));
    EXPECT_TRUE(area.contains(editorFrame));
}

// The drawer takes the focus when it opens; the user closes it with its key
// from there, or clicks the editor first and closes it from the editor.
TEST_F(DocumentWindowsTest, AnEditorNarrowedForItsMarkerDrawerGetsItsWidthBackWhenTheDrawerCloses)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    const QRect area = CWindowPlacement::AvailableArea(window);
    const QRect before = CWindowPlacement::FrameOf(window);
    ASSERT_EQ(before.right(), area.right()) << "a new editor reaches the screen's right edge: no room beside it";

    for (const bool fromEditor : {false, true}) {
        SCOPED_TRACE(fromEditor ? "closed from the editor" : "closed from the drawer");
        // Markers > Show Markers&Regions Tool, in the editor's own bar (a
        // click there makes the editor active).
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000));
        QAction* item = ItemIn(*window->GetMenuBar(), EditorCmd::kMarkerManagerWindow);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        CXDrawerWindow* drawer = ShownDrawerOf(window);
        ASSERT_NE(drawer, nullptr);
        EXPECT_LT(CWindowPlacement::FrameOf(window).width(), before.width()) << "the editor made room for the drawer";
        EXPECT_FALSE(CWindowPlacement::FrameOf(drawer).intersects(CWindowPlacement::FrameOf(window)));

        // The window the user's click makes active; Ctrl+Shift+M pressed there.
        QWidget* focused = fromEditor ? static_cast<QWidget*>(window) : drawer;
        focused->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([focused] { return QApplication::activeWindow() == focused; }, 10000));
        QTest::keyClick(focused, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(drawer->isVisible());
        EXPECT_EQ(Text(CWindowPlacement::FrameOf(window)), Text(before))
            << "the drawer closed: the editor has its width again";
    }
}

// A project saved while the marker drawer has narrowed its editor keeps the
// editor's own width: read back, the editor comes up as wide as the user had
// it, not narrowed for a drawer that is not there.
TEST_F(DocumentWindowsTest, AProjectSavedWithTheMarkerDrawerOpenKeepsTheEditorsOwnWidth)
{
    ScriptedFileDialogs dialogs;
    const StInstalledFileDialogs installed(dialogs);
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    const QRect before = CWindowPlacement::FrameOf(window);
    editor->ShowHideMarkerManagerWnd(true);
    QCoreApplication::processEvents();
    ASSERT_NE(ShownDrawerOf(window), nullptr);
    ASSERT_LT(CWindowPlacement::FrameOf(window).width(), before.width()) << "narrowed for the drawer";
    const std::string project = (fs::path(Home()) / "drawer.prj").string();
    CProjectManager* manager = CProjectManager::GetProjectManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->DoSaveAs(project, false), 0);

    ASSERT_EQ(mApp.OpenDocument(project), 0);
    QCoreApplication::processEvents();
    CAudioFileEditorDoc* reopened = nullptr;
    for (CAudioGeneratorDoc* each : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* found = dynamic_cast<CAudioFileEditorDoc*>(each); found != nullptr && !found->IsClosed())
            reopened = found;
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->GetDocWindow(), nullptr);
    EXPECT_EQ(ShownDrawerOf(reopened->GetDocWindow()), nullptr) << "the drawer is not part of the record";
    EXPECT_EQ(Text(CWindowPlacement::FrameOf(reopened->GetDocWindow())), Text(before));
}

// File > Revert Audio File to Saved closes the document and opens its file
// again: the new window comes up where the user had put and sized the old.
TEST_F(DocumentWindowsTest, RevertToSavedKeepsTheEditorWindowWhereTheUserPutIt)
{
    ScriptedFileDialogs dialogs;
    const StInstalledFileDialogs installed(dialogs);
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    const QRect area = CWindowPlacement::AvailableArea(window);
    const QRect cascaded = CWindowPlacement::FrameOf(window);
    // Away from the cascade place, smaller, and still whole on the screen.
    const QRect placed(area.topLeft() + QPoint(area.width() / 5, area.height() / 6),
                       QSize(cascaded.width() * 3 / 4, cascaded.height() * 3 / 4));
    ASSERT_TRUE(area.contains(placed));
    CWindowBounds::RestoreBounds(window, Rect{static_cast<std::int16_t>(placed.top()),
                                              static_cast<std::int16_t>(placed.left()),
                                              static_cast<std::int16_t>(placed.bottom() + 1),
                                              static_cast<std::int16_t>(placed.right() + 1)});
    QCoreApplication::processEvents();
    const QRect before = CWindowPlacement::FrameOf(window);
    ASSERT_NE(before.topLeft(), cascaded.topLeft());
    ASSERT_NE(before.size(), cascaded.size());

    ASSERT_TRUE(editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("sall")), nullptr));
    ASSERT_TRUE(editor->ObeyCommand(EditorCmd::kInvert, nullptr));
    ASSERT_TRUE(editor->IsModified());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 10000));
    QAction* revert = ItemIn(*window->GetMenuBar(), FrameworkCmd::kRevert);
    ASSERT_NE(revert, nullptr);
    ASSERT_TRUE(revert->isEnabled());
    dialogs.QueueDiscardChanges(true);
    revert->trigger();
    CAudioFileEditorDoc* reopened = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            reopened = nullptr;
            for (CAudioGeneratorDoc* each : CAudioGeneratorDoc::GetAudioGeneratorDocList())
                if (auto* found = dynamic_cast<CAudioFileEditorDoc*>(each); found != nullptr && !found->IsClosed())
                    reopened = found;
            // (The new document may take the old one's address.)
            return reopened != nullptr && !reopened->IsModified() &&
                   reopened->GetDocWindow() != nullptr && reopened->GetDocWindow()->isVisible();
        },
        10000));
    EXPECT_EQ(Text(CWindowPlacement::FrameOf(reopened->GetDocWindow())), Text(before));
}

// The main window stands at the top of the screen; the PlayList the
// start-up shows and every window the menus open come up whole on the
// screen, clear of the main window, and away from the windows before them.
TEST_F(DocumentWindowsTest, WindowsOpenedFromTheMenusCascadeOnTheScreenBelowTheMainWindow)
{
    for (const auto doc : {CVelmoraApp::kBatchProcessor, CVelmoraApp::kPlayList, CVelmoraApp::kMasterRecorder})
        mApp.mWindows[doc] = mApp.OwnPermanentDocWindow(doc);
    QMainWindow* main = mApp.GetAudioControlWnd();
    ASSERT_TRUE(main->isVisible());
    const QRect mainFrame = CWindowPlacement::FrameOf(main);
    const QRect area = CWindowPlacement::AvailableArea(main);
    std::vector<QPoint> places;
    const auto expectPlaced = [&](const QWidget* inWindow) {
        const QRect frame = CWindowPlacement::FrameOf(inWindow);
        EXPECT_TRUE(area.contains(frame)) << "whole on the screen: " << Text(frame) << " in " << Text(area);
        EXPECT_FALSE(frame.intersects(mainFrame)) << "not under the main window: " << Text(frame);
        EXPECT_EQ(std::count(places.begin(), places.end(), frame.topLeft()), 0) << "not on a window opened before";
        places.push_back(frame.topLeft());
    };
    QWidget* playList = mApp.mWindows[CVelmoraApp::kPlayList];
    ASSERT_NE(playList, nullptr);
    std::vector<std::int32_t> commands = {AppCmd::kBatchWindow, AppCmd::kMasterRecorderWindow, AppCmd::kMasterEffxWindow};
    if (playList->isVisible())
        expectPlaced(playList); // shown by the start-up, before the main window
    else
        commands.insert(commands.begin(), AppCmd::kPlayListWindow);
    for (const std::int32_t command : commands) {
        SCOPED_TRACE(command);
        const std::set<QWidget*> before = ShownWindows();
        QAction* item = ItemIn(*main->menuBar(), command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        std::vector<QWidget*> opened;
        for (QWidget* each : ShownWindows())
            if (before.count(each) == 0)
                opened.push_back(each);
        ASSERT_EQ(opened.size(), 1u) << "the menu item opened one window";
        expectPlaced(opened.front());
    }
}

// Ctrl+W puts away the window the user is in, whatever kind it is, and
// leaves the editor that was in front before it alone: the master effects
// mixer (a window of its own) sent Close to that editor, and the master
// output recorder took Close and did nothing.
TEST_F(DocumentWindowsTest, CtrlWClosesTheWindowInFrontAndNoOther)
{
    // The recorder's next file may ask for a name: the question is answered.
    ScriptedFileDialogs dialogs;
    const StInstalledFileDialogs installed(dialogs);
    for (const auto doc : {CVelmoraApp::kBatchProcessor, CVelmoraApp::kPlayList, CVelmoraApp::kMasterRecorder})
        mApp.mWindows[doc] = mApp.OwnPermanentDocWindow(doc);
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* editorWindow = editor->GetDocWindow();
    QMainWindow* main = mApp.GetAudioControlWnd();
    struct Case {
        const char* name;
        std::int32_t command; // the Window menu's item that shows it
        QWidget* window;      // null: the one the item shows
    };
    for (const Case& c :
         {Case{"master effects", AppCmd::kMasterEffxWindow, nullptr},
          Case{"master output recorder", AppCmd::kMasterRecorderWindow, mApp.mWindows[CVelmoraApp::kMasterRecorder]},
          Case{"PlayList", AppCmd::kPlayListWindow, mApp.mWindows[CVelmoraApp::kPlayList]},
          Case{"batch processor", AppCmd::kBatchWindow, mApp.mWindows[CVelmoraApp::kBatchProcessor]}}) {
        SCOPED_TRACE(c.name);
        editorWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editorWindow, 10000));
        const std::set<QWidget*> before = ShownWindows();
        QAction* item = ItemIn(*main->menuBar(), c.command);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        QCoreApplication::processEvents();
        QWidget* opened = c.window;
        for (QWidget* each : ShownWindows())
            if (opened == nullptr && before.count(each) == 0)
                opened = each;
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(opened->isVisible()) << "the menu item showed the window";
        opened->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(opened, 10000));
        QTest::keyClick(opened, Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened->isVisible()) << "Ctrl+W put the window away";
        const auto& documents = CAudioGeneratorDoc::GetAudioGeneratorDocList();
        ASSERT_NE(std::find(documents.begin(), documents.end(), editor), documents.end()) << "the editor stays open";
        EXPECT_TRUE(editorWindow->isVisible()) << "the editor stays on the screen";
    }
}

// A minimised window comes back on the screen when the user asks for it: an
// editor by its item in the Window menu or by opening its file again, the
// PlayList and the master outputs by their Window menu items (before, each
// was raised while still minimised, or hidden, and nothing showed).
TEST_F(DocumentWindowsTest, AMinimisedWindowComesBackWhenTheUserAsksForIt)
{
    for (const auto doc : {CVelmoraApp::kBatchProcessor, CVelmoraApp::kPlayList, CVelmoraApp::kMasterRecorder})
        mApp.mWindows[doc] = mApp.OwnPermanentDocWindow(doc);
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    QWidget* editorWindow = editor->GetDocWindow();
    QWidget* playList = mApp.mWindows[CVelmoraApp::kPlayList];
    ASSERT_NE(playList, nullptr);
    playList->show();
    QMainWindow* main = mApp.GetAudioControlWnd();
    const auto choose = [main](std::int32_t inCommand) {
        QAction* item = ItemIn(*main->menuBar(), inCommand);
        ASSERT_NE(item, nullptr);
        item->trigger();
    };
    struct Case {
        const char* name;
        QWidget* window;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"the editor's Window menu item", editorWindow,
         [&] {
             // The menu gives the document its item when it opens.
             ItemIn(*main->menuBar(), AppCmd::kFirstDocumentItem);
             choose(editor->GetCommandValue());
         }},
        {"opening the editor's file again", editorWindow,
         [&] { ASSERT_EQ(mApp.OpenDocument(mFile.string()), 0); }},
        {"Bring PlayList in Front", playList, [&] { choose(AppCmd::kPlayListWindow); }},
        {"Show Master Outputs", main,
         [&] {
             QAction* item = ItemIn(*main->menuBar(), AppCmd::kControlWindow);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->text().toStdString(), "Show Master Outputs");
             item->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.window->isMinimized());
        c.ask();
        QCoreApplication::processEvents();
        EXPECT_FALSE(c.window->isMinimized());
        EXPECT_TRUE(c.window->isVisible());
    }
    std::size_t editors = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        editors += dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr && !document->IsClosed() ? 1 : 0;
    EXPECT_EQ(editors, 1u) << "the file is open once";
}

// Every window that carries the menu bar shows each menu's title, however
// narrow its contents (a short file, a small recorder) or the user makes it,
// and stays whole on the screen.
TEST_F(DocumentWindowsTest, EveryWindowWithTheMenuBarShowsEveryMenu)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* kind;
        QWidget* window;
        QMenuBar* bar;
    };
    QMainWindow* main = mApp.GetAudioControlWnd();
    auto barOf = [](QWidget* inWindow) {
        auto* window = dynamic_cast<CXWindow*>(inWindow);
        return window != nullptr ? window->GetMenuBar() : nullptr;
    };
    QWidget* playList = mApp.OwnPermanentDocWindow(CVelmoraApp::kPlayList);
    QWidget* recorder = mApp.OwnPermanentDocWindow(CVelmoraApp::kMasterRecorder);
    QWidget* batch = mApp.OwnPermanentDocWindow(CVelmoraApp::kBatchProcessor);
    const Case cases[] = {
        {"the main window", main, main->menuBar()},
        {"an editor of a short file", editor->GetDocWindow(), barOf(editor->GetDocWindow())},
        {"the PlayList", playList, barOf(playList)},
        {"the master output recorder", recorder, barOf(recorder)},
        {"the batch processor", batch, barOf(batch)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(c.window, nullptr);
        ASSERT_NE(c.bar, nullptr);
        ASSERT_FALSE(c.bar->actions().isEmpty());
        c.window->show();
        QCoreApplication::processEvents();
        // As it opens, and after the user made it as narrow as it goes.
        for (const bool narrowed : {false, true}) {
            SCOPED_TRACE(narrowed ? "narrowed" : "as opened");
            if (narrowed) {
                c.window->resize(1, c.window->height());
                QCoreApplication::processEvents();
            }
            for (QAction* menu : c.bar->actions()) {
                const QRect place = c.bar->actionGeometry(menu);
                EXPECT_FALSE(place.isEmpty()) << menu->text().toStdString();
                EXPECT_TRUE(c.bar->rect().contains(place)) << menu->text().toStdString() << " lies outside the bar";
            }
            const auto* more = c.bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
            EXPECT_TRUE(more == nullptr || !more->isVisible()) << "no button holds the menus the bar has no room for";
            EXPECT_TRUE(CWindowPlacement::AvailableArea(c.window).contains(CWindowPlacement::FrameOf(c.window)))
                << Text(CWindowPlacement::FrameOf(c.window));
        }
    }
}

// The Settings menu's playback-marker items give the follow mode their
// names say (1 keeps the marker in the middle, 2 turns the page), as the
// preferences window names them too; the item chosen is the one checked.
TEST_F(DocumentWindowsTest, ThePlaybackMarkerItemsSetTheFollowModeTheirNamesSay)
{
    const std::uint32_t before = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
    QMenuBar* bar = mApp.GetAudioControlWnd()->menuBar();
    const auto item = [bar](const QString& inText) -> QAction* {
        for (QMenu* menu : bar->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->text() == inText)
                    return action;
        }
        return nullptr;
    };
    struct Case {
        const char* text;
        std::uint32_t mode;
    };
    for (const Case& c : {Case{"Playback Marker Centred", 1}, Case{"Playback Marker Scrolls the Page", 2},
                          Case{"Playback Marker Stays", 0}}) {
        SCOPED_TRACE(c.text);
        QAction* action = item(QString::fromUtf8(c.text));
        ASSERT_NE(action, nullptr);
        action->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode(), c.mode);
        EXPECT_TRUE(item(QString::fromUtf8(c.text))->isChecked());
    }
    CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(before);
}

TEST_F(DocumentWindowsTest, AltAndAMenusLetterOpensThatMenuInAnEditor)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    QMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    struct Case {
        Qt::Key key;
        const char* menu;
    };
    for (const Case& c : {Case{Qt::Key_F, "File"}, Case{Qt::Key_E, "Edit"}, Case{Qt::Key_P, "Process"},
                          Case{Qt::Key_M, "Markers"}, Case{Qt::Key_S, "Settings"}, Case{Qt::Key_U, "Plug-ins"},
                          Case{Qt::Key_I, "MIDI"}, Case{Qt::Key_L, "PlayList"}, Case{Qt::Key_C, "CD"},
                          Case{Qt::Key_W, "Window"}, Case{Qt::Key_H, "Help"}}) {
        SCOPED_TRACE(c.menu);
        QTest::keyClick(window, c.key, Qt::AltModifier);
        QCoreApplication::processEvents();
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr) << "no menu opened";
        EXPECT_EQ(open->menuAction()->text().remove(QLatin1Char('&')).toStdString(), c.menu);
        open->close();
        QCoreApplication::processEvents();
    }
}

namespace {

bool FrameKnown(const QWidget* inWindow)
{
    return inWindow->isVisible() && inWindow->frameGeometry() != inWindow->geometry();
}

} // namespace

// Under a window manager the frame of a window shown for the first time goes
// where the program asked, not a title bar higher: the PlayList at the
// start and a new editor open below the main window without covering its
// bottom row, and a window put back at a stored place comes up there.
TEST_F(DocumentWindowsTest, XcbFramesOfNewWindowsLandWhereTheyWereAsked)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by DocumentWindowsUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    QMainWindow* main = mApp.GetAudioControlWnd();
    QWidget* playList = mApp.OwnPermanentDocWindow(CVelmoraApp::kPlayList);
    ASSERT_NE(playList, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(main) && FrameKnown(playList); }, 30000));
    // The window manager answers moves later: a frame that ends up right
    // is waited for.
    auto below = [main](const QWidget* inWindow) {
        return inWindow->frameGeometry().top() > main->frameGeometry().bottom();
    };
    (void)QTest::qWaitFor([&] { return below(playList); }, 5000);
    const QRect mainFrame = main->frameGeometry();
    EXPECT_GT(playList->frameGeometry().top(), mainFrame.bottom())
        << "the PlayList at " << Text(playList->frameGeometry()) << ", the main window at " << Text(mainFrame);

    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    QWidget* editorWindow = editor->GetDocWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(editorWindow); }, 30000));
    (void)QTest::qWaitFor([&] { return below(editorWindow); }, 5000);
    EXPECT_GT(editorWindow->frameGeometry().top(), mainFrame.bottom())
        << "the editor at " << Text(editorWindow->frameGeometry());

    // The master output recorder's window put back where a project stored
    // its frame, then shown for the first time.
    QWidget* recorder = mApp.OwnPermanentDocWindow(CVelmoraApp::kMasterRecorder);
    ASSERT_NE(recorder, nullptr);
    ASSERT_FALSE(recorder->isVisible());
    const QPoint stored(200, 330);
    const QSize size = recorder->size() + QSize(2, 40);
    CWindowBounds::RestoreBounds(recorder, Rect{static_cast<std::int16_t>(stored.y()),
                                                static_cast<std::int16_t>(stored.x()),
                                                static_cast<std::int16_t>(stored.y() + size.height()),
                                                static_cast<std::int16_t>(stored.x() + size.width())});
    recorder->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(recorder); }, 30000));
    (void)QTest::qWaitFor([&] { return recorder->frameGeometry().topLeft() == stored; }, 5000);
    EXPECT_EQ(recorder->frameGeometry().topLeft(), stored) << Text(recorder->frameGeometry());

    // The program's project record read back: a new recorder whose window
    // comes up where the shown one stood, frame for frame.
    const QRect shown = recorder->frameGeometry();
    CAppProjectClient client;
    MemoryStream record;
    ASSERT_EQ(client.WriteProjectData(&record, nullptr), 0);
    record.Rewind();
    ASSERT_EQ(client.ReadProjectData(&record, nullptr), 0);
    QWidget* restored = mApp.OwnPermanentDocWindow(CVelmoraApp::kMasterRecorder);
    ASSERT_NE(restored, nullptr);
    ASSERT_NE(restored, recorder) << "the record replaces the recorder";
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(restored); }, 30000));
    (void)QTest::qWaitFor([&] { return restored->frameGeometry() == shown; }, 5000);
    EXPECT_EQ(Text(restored->frameGeometry()), Text(shown));
}

// An editor shown before the window manager has framed any window of the
// program (a file named at start) is placed and sized by a guessed frame:
// once framed, its frame fills the area for new windows exactly (it stood a
// few pixels short of the screen's right edge, the window behind it showing
// there, and a few pixels lower than asked).
TEST_F(DocumentWindowsTest, XcbAnEditorPlacedBeforeAnyFrameIsKnownFillsItsArea)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by DocumentWindowsUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    QWidget* window = editor->GetDocWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(window); }, 30000));
    const QRect area = CWindowPlacement::NewWindowArea(window);
    (void)QTest::qWaitFor([&] { return window->frameGeometry() == area; }, 5000);
    EXPECT_EQ(Text(window->frameGeometry()), Text(area));
}

#ifdef VELMORA_TEST_XCB
namespace {

// What the X server holds about a window, asked over a connection of the
// test's own: the state the window manager gives it, where its inside is
// and the frame drawn around it.
class ServerView {
public:
    ServerView() : mConnection(xcb_connect(nullptr, nullptr))
    {
        mState = Atom("_NET_WM_STATE");
        mExtents = Atom("_NET_FRAME_EXTENTS");
        mVertical = Atom("_NET_WM_STATE_MAXIMIZED_VERT");
        mHorizontal = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    ~ServerView() { xcb_disconnect(mConnection); }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;

    bool Ok() const
    {
        return xcb_connection_has_error(mConnection) == 0 && mState != XCB_ATOM_NONE && mExtents != XCB_ATOM_NONE;
    }

    // The window manager's _NET_WM_STATE holds both maximised states.
    bool Maximized(xcb_window_t inWindow) const
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, inWindow, mState, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply == nullptr)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
        bool vertical = false;
        bool horizontal = false;
        for (int i = 0; i < count; ++i) {
            vertical = vertical || atoms[i] == mVertical;
            horizontal = horizontal || atoms[i] == mHorizontal;
        }
        std::free(reply);
        return vertical && horizontal;
    }

    // The window's inside on the screen, as the server has it.
    QRect Inside(xcb_window_t inWindow) const
    {
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, inWindow), nullptr);
        if (size == nullptr)
            return {};
        const xcb_window_t root = size->root;
        const QSize inside(size->width, size->height);
        std::free(size);
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            mConnection, xcb_translate_coordinates(mConnection, inWindow, root, 0, 0), nullptr);
        if (place == nullptr)
            return {};
        const QRect inner(QPoint(place->dst_x, place->dst_y), inside);
        std::free(place);
        return inner;
    }

    // The window's frame: its inside with the border the window manager
    // says it drew around it.
    QRect Frame(xcb_window_t inWindow) const
    {
        const QRect inside = Inside(inWindow);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            mConnection, xcb_get_property(mConnection, 0, inWindow, mExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (reply == nullptr)
            return {};
        QMargins border;
        if (xcb_get_property_value_length(reply) == 4 * static_cast<int>(sizeof(std::uint32_t))) {
            const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            border = QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                              static_cast<int>(sides[3]));
        }
        std::free(reply);
        return inside.marginsAdded(border);
    }

    // What a title bar's double click asks: the window maximised.
    void AskToMaximize(xcb_window_t inWindow) const
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = inWindow;
        message.type = mState;
        message.data.data32[0] = 1; // add
        message.data.data32[1] = mVertical;
        message.data.data32[2] = mHorizontal;
        message.data.data32[3] = 2; // asked by the user
        xcb_send_event(mConnection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(mConnection);
    }

private:
    xcb_atom_t Atom(const char* inName) const
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, static_cast<std::uint16_t>(std::strlen(inName)), inName),
            nullptr);
        if (reply == nullptr)
            return XCB_ATOM_NONE;
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* mConnection;
    xcb_atom_t mState = XCB_ATOM_NONE;
    xcb_atom_t mExtents = XCB_ATOM_NONE;
    xcb_atom_t mVertical = XCB_ATOM_NONE;
    xcb_atom_t mHorizontal = XCB_ATOM_NONE;
};

} // namespace

// Under openbox, a maximised editor gives up room for its marker drawer or
// its undo history drawer, and is maximised again when the drawer closes.
// The window manager frames a window it no longer maximises with a border a
// maximised one lacks: the editor's frame grew by it, and the drawer took
// that width for one the user had given the editor and left it narrowed;
// the frame stuck out of the screen by that border, and the editor's
// content could keep the size of a frame the window manager passed it
// through on its way out of the maximised state.
// Each step waits for what the window manager says: the state it gives the
// window, and the place and size it gives its frame (and Qt has had its
// answer: the window's inside agrees with the server's).
TEST_F(DocumentWindowsTest, XcbAMaximisedEditorIsMaximisedAgainWhenItsDrawerCloses)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by DocumentWindowsUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const ServerView server;
    ASSERT_TRUE(server.Ok());
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* window = editor->GetDocWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(window); }, 30000));
    const auto id = static_cast<xcb_window_t>(window->winId());
    const QRect area = CWindowPlacement::AvailableArea(window);
    // Qt has had the server's answer, and the editor's content fills the
    // window it has.
    auto caughtUp = [&] {
        const QWidget* content = window->GetRootControl();
        return server.Inside(id) == window->geometry() && content != nullptr &&
               content->geometry().bottomRight() == window->rect().bottomRight();
    };
    auto state = [&] {
        return std::string(server.Maximized(id) ? "maximised" : "not maximised") + ", frame " +
               Text(server.Frame(id)) + ", inside " + Text(server.Inside(id)) + " (Qt " + Text(window->geometry()) +
               ", content " + Text(window->GetRootControl()->geometry()) + "), area " + Text(area);
    };
    auto maximized = [&] {
        return server.Maximized(id) && window->isMaximized() && caughtUp() && server.Frame(id) == area;
    };

    struct Case {
        const char* drawer;
        std::int32_t command;
    };
    for (const Case& c : {Case{"markers", EditorCmd::kMarkerManagerWindow},
                          Case{"undo history", kCmdShowHideUndoHistory}}) {
        SCOPED_TRACE(c.drawer);
        server.AskToMaximize(id);
        ASSERT_TRUE(QTest::qWaitFor(maximized, 20000)) << state();

        QAction* item = ItemIn(*window->GetMenuBar(), c.command);
        ASSERT_NE(item, nullptr);
        item->trigger();
        CXDrawerWindow* drawer = ShownDrawerOf(window);
        ASSERT_NE(drawer, nullptr);
        const auto drawerID = static_cast<xcb_window_t>(drawer->winId());
        auto beside = [&] {
            const QRect frame = server.Frame(id);
            return !server.Maximized(id) && !window->isMaximized() && caughtUp() && area.contains(frame) &&
                   !frame.intersects(server.Frame(drawerID));
        };
        ASSERT_TRUE(QTest::qWaitFor(beside, 20000))
            << "the editor made room for the drawer at " << Text(server.Frame(drawerID)) << ": " << state();
        const Rect stored = CWindowBounds::GetGlobalBounds(window);
        EXPECT_EQ(stored.right - stored.left, area.width()) << "a project stores the editor's own width";

        item = ItemIn(*window->GetMenuBar(), c.command);
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_FALSE(drawer->isVisible());
        EXPECT_TRUE(QTest::qWaitFor(maximized, 20000)) << "the drawer closed: " << state();
    }
}
#endif

TEST(DocumentWindowsUnderAWindowManager, RunsUnderAPrivateXServerWithOpenbox)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    const std::optional<int> status = XvfbServer::RunChildTests("DocumentWindowsTest.Xcb*", true);
    if (!status)
        GTEST_SKIP() << "no private X server with a window manager";
    EXPECT_EQ(*status, 0);
}

// A project opened at start puts its windows back before the window manager
// has framed any window of the program: the frame is guessed, and the
// window's inside is placed and sized by the guess. Once the window is
// framed, its frame has the stored place and size (the next save stores what
// was read, instead of a window a few pixels smaller at every start, or one
// a title bar higher). Both a window made on the screen already (the main
// window, made with its menus) and one made as it is shown.
TEST(WindowBoundsUnderAWindowManager, AFrameStoredBeforeAnyWindowIsFramedIsTheFrameItGets)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by WindowBoundsUnderAWindowManager.RunsUnderOpenbox";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    for (const QWidget* other : QApplication::topLevelWidgets())
        ASSERT_FALSE(other->isVisible()) << "no window of the program is framed yet";
    const auto toRect = [](const QRect& inFrame) {
        return Rect{static_cast<std::int16_t>(inFrame.top()), static_cast<std::int16_t>(inFrame.left()),
                    static_cast<std::int16_t>(inFrame.top() + inFrame.height()),
                    static_cast<std::int16_t>(inFrame.left() + inFrame.width())};
    };
    const auto fromRect = [](const Rect& inBounds) {
        return QRect(QPoint(inBounds.left, inBounds.top), QPoint(inBounds.right - 1, inBounds.bottom - 1));
    };
    // A window put back hidden (the recorder, a bus's effects window) is
    // never framed: it stores the frame it was put back with, whatever frame
    // the windows shown since have (it stored one a few pixels smaller at
    // every save and open).
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("Hidden"));
    const QRect hiddenStored(300, 180, 520, 340);
    CWindowBounds::RestoreBounds(&hidden, toRect(hiddenStored));
    for (const bool madeBefore : {true, false}) {
        SCOPED_TRACE(madeBefore ? "made on the screen before" : "made as it is shown");
        QWidget window;
        window.setWindowTitle(QStringLiteral("Stored"));
        if (madeBefore)
            (void)window.winId();
        const QRect stored(140, 120, 410, 300);
        CWindowBounds::RestoreBounds(&window, Rect{static_cast<std::int16_t>(stored.top()),
                                                   static_cast<std::int16_t>(stored.left()),
                                                   static_cast<std::int16_t>(stored.top() + stored.height()),
                                                   static_cast<std::int16_t>(stored.left() + stored.width())});
        const QRect guessed = window.geometry();
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return FrameKnown(&window); }, 30000));
        (void)QTest::qWaitFor([&] { return window.frameGeometry() == stored; }, 5000);
        EXPECT_EQ(Text(window.frameGeometry()), Text(stored));
        EXPECT_EQ(Text(fromRect(CWindowBounds::GetGlobalBounds(&hidden))), Text(hiddenStored))
            << "a window kept hidden, while another one is framed";

        // The window manager's late answer to the request made before the
        // frame was known takes the window back to the guessed place and
        // size (a main window then lost its title bar above the screen and
        // the menus its width left no room for): it is put right again.
        window.setGeometry(guessed);
        (void)QTest::qWaitFor([&] { return window.frameGeometry() == stored; }, 5000);
        EXPECT_EQ(Text(window.frameGeometry()), Text(stored)) << "after a late answer";

        // Read back from what it stores now: the same frame again.
        const Rect again = CWindowBounds::GetGlobalBounds(&window);
        EXPECT_EQ(Text(QRect(QPoint(again.left, again.top), QPoint(again.right - 1, again.bottom - 1))),
                  Text(stored));
    }
    // Moved by the program since: it stores where it is now.
    hidden.move(hidden.pos() + QPoint(40, 30));
    EXPECT_EQ(fromRect(CWindowBounds::GetGlobalBounds(&hidden)).topLeft(),
              hiddenStored.topLeft() + QPoint(40, 30));
}

TEST(WindowBoundsUnderAWindowManager, RunsUnderOpenbox)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    const std::optional<int> status =
        XvfbServer::RunChildTests("WindowBoundsUnderAWindowManager.AFrameStoredBeforeAnyWindowIsFramedIsTheFrameItGets", true);
    if (!status)
        GTEST_SKIP() << "no private X server with a window manager";
    EXPECT_EQ(*status, 0);
}

// Tab and Shift-Tab take the keyboard through every drawn control of the
// main window, of an editor and of the PlayList (buttons, sliders, clip
// lights, peak readouts and the fields a double click edits; by name, help
// tag or the text shown) in the order one reads the window, a column of
// meters before the buttons beside it, and the control with the focus shows
// it with a frame (before, no drawn control took the focus: Tab went nowhere
// visible).
TEST_F(DocumentWindowsTest, TabReachesEveryDrawnControlInReadingOrderAndShowsTheFocus)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* kind;
        QWidget* window;
        std::vector<std::string> order; // the drawn controls, by name or help tag
    };
    const std::vector<std::string> meters = {"Left clip light: click to reset", "Right clip light: click to reset",
                                             "Left gain", "Right gain"};
    const std::vector<std::string> transport = {"|<", "<", "Stop", "Play", ">|", "<<", ">>", "Cycle"};
    auto join = [](std::initializer_list<std::vector<std::string>> inParts) {
        std::vector<std::string> all;
        for (const std::vector<std::string>& part : inParts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Case cases[] = {
        {"the main window", mApp.GetAudioControlWnd(),
         join({meters,
               {"Left peak: click to reset", "0.0", "Right peak: click to reset", "0.0", "Master Outputs...", "On", "Mono",
                "Mute", "Solo", "Master Effx", "Recorder", "Documents", "PlayList"}})},
        {"an editor", editor->GetDocWindow(),
         join({{"Scrub"},
               transport,
               {"Tune", "Playback Position", "00:00:00:000", "On", "Mono", "Effx", "Mute", "Solo", "+", "-", "V+", "V-",
                "Sel", "WAVE-44100-16", "Markers", "Undo", "Effx"}})},
        {"the PlayList", mApp.OwnPermanentDocWindow(CVelmoraApp::kPlayList),
         join({transport,
               {"Region", "CD Track", "Click&drag or double click to edit", "00:00:00:000", " -- ", "00:00:00:000",
                "00:00:00:000"},
               meters,
               {"0.0", "0.0", "+", "-", "V+", "V-", "Sel", "Drag", "Cut", "Split", "Effx", "Clear", "Burn", "Add", "Remove",
                "Reg. Effx", "Region", "Edit File", "DDP", "Disc Info", "Del Track", "Clear CD", "CD Track", "Undo"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(c.window, nullptr);
        c.window->show();
        c.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(c.window, 10000));
        const std::vector<QWidget*> forwards = TabRound(c.window, false);
        ASSERT_FALSE(forwards.empty()) << "Tab comes back to where it started";
        const std::vector<CXControl*> drawn = ReachableDrawnControls(c.window);
        for (CXControl* control : drawn)
            EXPECT_EQ(std::count(forwards.begin(), forwards.end(), control), 1) << NameOf(control) << " reached once";
        // The drawn controls in the round, from the first one of the order
        // on (the round starts wherever the focus was).
        std::vector<std::string> names;
        for (QWidget* each : forwards)
            if (dynamic_cast<CXControl*>(each) != nullptr)
                names.push_back(NameOf(each));
        const auto first = std::find(names.begin(), names.end(), c.order.front());
        ASSERT_NE(first, names.end()) << c.order.front();
        std::rotate(names.begin(), first, names.end());
        EXPECT_EQ(names, c.order);
        // Shift-Tab goes the same way back.
        const std::vector<QWidget*> backwards = TabRound(c.window, true);
        EXPECT_TRUE(std::equal(forwards.begin(), forwards.end(), backwards.rbegin(), backwards.rend()))
            << "Shift-Tab goes back through the controls Tab went through";
        // The frame: in the desktop's selection colour at the control's
        // edge while it has the focus, gone when the focus moves on.
        const QColor highlight = c.window->palette().color(QPalette::Highlight);
        for (CXControl* control : drawn) {
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus()) << NameOf(control);
            const QImage focused = control->grab().toImage();
            const QPoint edge(1, focused.height() / 2);
            EXPECT_EQ(focused.pixelColor(edge).rgb(), highlight.rgb()) << NameOf(control) << " shows the focus";
            c.window->setFocus(Qt::TabFocusReason);
            EXPECT_NE(control->grab().toImage(), focused) << NameOf(control) << " keeps its frame";
        }
    }
}

// A drawn control with the focus takes the keys it acts on and no other:
// Space presses the editor's Cycle button instead of playing, while M still
// adds a marker; the arrows, Page Up and Home move the main window's gain
// slider; Space resets the clip light; Tab passes on. A click leaves the
// focus where it was (the document keeps its keys).
TEST_F(DocumentWindowsTest, TheFocusedDrawnControlTakesItsKeysAndTheDocumentKeepsTheOthers)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    QWidget* window = editor->GetDocWindow();
    CAudioSample* sample = editor->GetAudioSample();
    ASSERT_NE(sample, nullptr);
    auto type = [](QWidget* inWindow, Qt::Key inKey, Qt::KeyboardModifiers inModifiers = {}) {
        QTest::keyClick(inWindow->windowHandle(), inKey, inModifiers);
    };
    // Tabs from the window until the control has the focus, as a user goes.
    auto tabTo = [&](QWidget* inWindow, QWidget* inControl) {
        for (int i = 0; i < 300 && QApplication::focusWidget() != inControl; ++i)
            type(inWindow, Qt::Key_Tab);
        return QApplication::focusWidget() == inControl;
    };

    CXToggleButton* cycle = nullptr;
    for (QWidget* each : window->findChildren<QWidget*>())
        if (auto* toggle = dynamic_cast<CXToggleButton*>(each); toggle != nullptr && toggle->GetDescriptor() == "Cycle")
            cycle = toggle;
    ASSERT_NE(cycle, nullptr);
    // A click does not take the focus from the document.
    QWidget* before = QApplication::focusWidget();
    QTest::mouseClick(cycle, Qt::LeftButton, {}, cycle->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), before);
    const bool cycleOn = sample->IsCycleON();
    ASSERT_TRUE(tabTo(window, cycle));
    const std::int16_t stopped = sample->GetPlayingState();
    type(window, Qt::Key_Space);
    EXPECT_NE(sample->IsCycleON(), cycleOn) << "Space pressed the Cycle button";
    EXPECT_EQ(sample->GetPlayingState(), stopped) << "Space on the button does not play";
    type(window, Qt::Key_Space);
    EXPECT_EQ(sample->IsCycleON(), cycleOn);
    const std::uint32_t markers = sample->GetNumOfGenericMarkers();
    type(window, Qt::Key_M);
    EXPECT_EQ(sample->GetNumOfGenericMarkers(), markers + 1) << "M reaches the document";
    EXPECT_EQ(QApplication::focusWidget(), cycle);

    QWidget* main = mApp.GetAudioControlWnd();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, 10000));
    auto* gain = dynamic_cast<CXMessageSlider*>(CXView::FindHIViewByID(main, {TypeCode("PctS"), 10152}));
    ASSERT_NE(gain, nullptr) << "the left gain slider";
    ASSERT_TRUE(tabTo(main, gain));
    struct Key {
        Qt::Key key;
        const char* effect;
        std::function<bool(double, double)> moved;
    };
    const Key keys[] = {
        {Qt::Key_Home, "Home goes to the bottom", [](double, double inAfter) { return inAfter == 0.0; }},
        {Qt::Key_Up, "Up raises", [](double inBefore, double inAfter) { return inAfter > inBefore; }},
        {Qt::Key_Right, "Right raises", [](double inBefore, double inAfter) { return inAfter > inBefore; }},
        {Qt::Key_PageUp, "Page Up raises further",
         [](double inBefore, double inAfter) { return inAfter > inBefore + 0.05; }},
        {Qt::Key_Down, "Down lowers", [](double inBefore, double inAfter) { return inAfter < inBefore; }},
        {Qt::Key_End, "End goes to the top", [](double, double inAfter) { return inAfter == 1.0; }},
        {Qt::Key_PageDown, "Page Down lowers", [](double inBefore, double inAfter) { return inAfter < inBefore; }},
    };
    for (const Key& key : keys) {
        SCOPED_TRACE(key.effect);
        const double value = gain->GetSliderNormValue();
        type(main, key.key);
        EXPECT_TRUE(key.moved(value, gain->GetSliderNormValue())) << value << " -> " << gain->GetSliderNormValue();
        EXPECT_EQ(QApplication::focusWidget(), gain);
    }
    type(main, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), gain) << "Tab leaves the slider";
}

// The Zoom menu button of an editor and of the PlayList and the PlayList's
// two lists are in the Tab round (before, a keyboard user never reached
// them) and show the focus. Space on the Zoom button opens its menu instead
// of playing. Up and Down in a list select the region or CD track above or
// below, the first one when none is, and stop at either end; the list keeps
// the focus.
TEST_F(DocumentWindowsTest, TabReachesTheZoomMenusAndThePlayListsListsWhichTakeTheirKeys)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CPlayList* playList = mApp.GetPlayListDoc()->GetPlayList();
    for (int i = 0; i < 3; ++i) {
        auto* sample = new CAudioSample();
        ASSERT_EQ(sample->Initialize(FSRef{mFile.string()}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        CPLNewTrackPrms request(sample, -1, 0, 0, 4000, 0, 1, 0);
        sample->Release(nullptr);
        ASSERT_EQ(playList->DoCommand(kPLCmdAddRegion, &request), 0);
    }
    ASSERT_EQ(playList->GetRegionsCount(), 3u);
    ASSERT_EQ(playList->GetCDTracksCount(), 3u);
    auto showsFocus = [](QWidget* inWindow, QWidget* inWidget) {
        const QImage focused = inWidget->grab().toImage();
        inWindow->setFocus(Qt::TabFocusReason);
        const QImage unfocused = inWidget->grab().toImage();
        inWidget->setFocus(Qt::TabFocusReason);
        return focused != unfocused;
    };

    auto* playListWindow = dynamic_cast<CXPlayListDocWnd*>(mApp.GetPlayListDoc()->GetDocWindow());
    ASSERT_NE(playListWindow, nullptr);
    const std::int16_t stopped = editor->GetAudioSample()->GetPlayingState();
    for (QWidget* window : {static_cast<QWidget*>(editor->GetDocWindow()), static_cast<QWidget*>(playListWindow)}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        ASSERT_TRUE(ShowActive(window));
        QToolButton* zoom = nullptr;
        for (QToolButton* each : window->findChildren<QToolButton*>())
            if (each->text() == QStringLiteral("Zoom") && each->isVisible())
                zoom = each;
        ASSERT_NE(zoom, nullptr);
        ASSERT_TRUE(TabTo(window, zoom));
        EXPECT_TRUE(showsFocus(window, zoom)) << "the Zoom button shows the focus";
        QStringList items;
        QTimer::singleShot(0, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    items << action->text();
                menu->close();
            }
        });
        Type(window, Qt::Key_Space);
        EXPECT_TRUE(items.contains(QStringLiteral("Full Zoom Out"))) << "Space opened the Zoom menu";
        EXPECT_EQ(editor->GetAudioSample()->GetPlayingState(), stopped) << "Space did not play";
        ASSERT_TRUE(ShowActive(window));
        EXPECT_EQ(window->focusWidget(), zoom) << "the button keeps the focus once its menu closed";
    }

    auto regionSelected = [&](std::uint32_t inOrder) {
        return playList->IsRegionSelected(playList->PlayOrderToRegionID(static_cast<std::int32_t>(inOrder)));
    };
    auto trackSelected = [&](std::uint32_t inIndex) {
        const CPlayListCDTrackPrms* track =
            playList->GetCDTrackPrmsByID(playList->CDIndexToCDTrackID(static_cast<std::int32_t>(inIndex)));
        return track != nullptr && track->IsItemSelected() != 0;
    };
    struct List {
        const char* name;
        QWidget* table;
        std::function<bool(std::uint32_t)> selected; // the item, from 1
    };
    const List lists[] = {{"the region list", playListWindow->GetRegionList(), regionSelected},
                          {"the CD tracks", playListWindow->GetCDTracksTable(), trackSelected}};
    const QColor highlight = playListWindow->palette().color(QPalette::Highlight);
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        ASSERT_NE(list.table, nullptr);
        ASSERT_TRUE(TabTo(playListWindow, list.table));
        const QImage focused = list.table->grab().toImage();
        EXPECT_EQ(focused.pixelColor(1, focused.height() / 2).rgb(), highlight.rgb()) << "the focus frame";
        struct Step {
            Qt::Key key;
            std::uint32_t selected; // the one item selected after it
        };
        const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
                              {Qt::Key_Up, 2},   {Qt::Key_Up, 1},   {Qt::Key_Up, 1}};
        for (const Step& step : steps) {
            Type(playListWindow, step.key);
            for (std::uint32_t item = 1; item <= 3; ++item)
                EXPECT_EQ(list.selected(item), item == step.selected) << "item " << item;
            EXPECT_EQ(QApplication::focusWidget(), list.table);
        }
    }
}

// The editor's marker list, its undo history and the Documents table are in
// the Tab round of their drawers (before, a keyboard user never reached
// them) and show the focus. Up and Down select the row above or below as a
// click does, passing over the headers, and stop at either end; Return does
// what a double click does: it opens the row's time, goes to the selected
// state, brings the selected document to the front. Once Tab left a table,
// the arrows no longer move its selection.
TEST_F(DocumentWindowsTest, TabReachesTheMarkerUndoAndDocumentsTablesWhichTakeTheirKeys)
{
    CAudioFileEditorDoc* editor = OpenInActiveEditor(mApp, mFile);
    ASSERT_NE(editor, nullptr);
    CXWindow* editorWindow = editor->GetDocWindow();
    auto framed = [](QWidget* inTable) {
        const QImage image = inTable->grab().toImage();
        return image.pixelColor(1, image.height() / 2).rgb() == inTable->palette().color(QPalette::Highlight).rgb();
    };
    struct Step {
        Qt::Key key;
        std::uint32_t row; // the row the arrows stand on after it
    };

    // Three markers, a region and four undo steps, made as the drawer's
    // buttons make them.
    editor->ShowHideMarkerManagerWnd(true);
    QCoreApplication::processEvents();
    auto* markerDrawer = dynamic_cast<CXMarkerMgrWnd*>(ShownDrawerOf(editorWindow));
    ASSERT_NE(markerDrawer, nullptr);
    CXMarkerManagerGUI* markers = markerDrawer->GetTable();
    ASSERT_NE(markers, nullptr);
    for (const std::int32_t message : {CXMarkerManagerGUI::kMsgAddMarker, CXMarkerManagerGUI::kMsgAddMarker,
                                       CXMarkerManagerGUI::kMsgAddMarker, CXMarkerManagerGUI::kMsgAddRegion})
        ASSERT_EQ(markers->ListenToMessageFromController(message, nullptr), 0);
    const std::uint32_t regionRow = markers->GetRegionsHeaderRow() + 1;
    ASSERT_EQ(regionRow, 15u);
    CAudioRegion* region = markers->GetAudioRegionRef(regionRow);
    ASSERT_NE(region, nullptr);
    {
        SCOPED_TRACE("the marker list");
        ASSERT_TRUE(ShowActive(markerDrawer));
        ASSERT_TRUE(TabTo(markerDrawer, markers));
        EXPECT_TRUE(framed(markers)) << "the focus frame";
        // What a plain click on the row's name selects: a marker alone, the
        // region, or the region with one of its points and no marker.
        auto expectSelected = [&](std::uint32_t inRow) {
            for (std::uint32_t row = 1; row < markers->GetRegionsHeaderRow() && inRow != regionRow; ++row) {
                if (const CAudioMarker* marker = markers->GetAudioMarkerRef(row)) {
                    EXPECT_EQ(marker->IsSelected() != 0, row == inRow) << "marker row " << row;
                }
            }
            if (inRow > markers->GetRegionsHeaderRow()) {
                EXPECT_TRUE(region->IsSelected());
                EXPECT_EQ(region->IsStartSelected(), inRow == regionRow + 1);
                EXPECT_EQ(region->IsEndSelected(), inRow == regionRow + 2);
            }
        };
        const Step steps[] = {{Qt::Key_Down, 2},  {Qt::Key_Down, 3},  {Qt::Key_Down, 8},  {Qt::Key_Down, 9},
                              {Qt::Key_Down, 11}, {Qt::Key_Down, 12}, {Qt::Key_Down, 13}, {Qt::Key_Down, 15},
                              {Qt::Key_Down, 16}, {Qt::Key_Down, 17}, {Qt::Key_Down, 17}, {Qt::Key_Up, 16},
                              {Qt::Key_Up, 15},   {Qt::Key_Up, 13},   {Qt::Key_Up, 12}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.row);
            Type(markerDrawer, step.key);
            EXPECT_EQ(markers->GetKeyRow(), step.row);
            expectSelected(step.row);
            EXPECT_EQ(QApplication::focusWidget(), markers);
        }
        ScriptedModalRunner runner;
        std::string opened;
        runner.mAction = [&](QDialog& inDialog) {
            opened = inDialog.windowTitle().toStdString();
            inDialog.reject();
        };
        Type(markerDrawer, Qt::Key_Return);
        EXPECT_EQ(runner.mRuns, 1) << "Return opened the marker's time";
        EXPECT_EQ(opened, "Time");
        EXPECT_EQ(QApplication::focusWidget(), markers) << "the list has the keyboard again";
        Type(markerDrawer, Qt::Key_Up);
        EXPECT_EQ(markers->GetKeyRow(), 11u);
    }

    {
        SCOPED_TRACE("the undo history");
        editor->ShowHideUndoRedoWnd(true);
        QCoreApplication::processEvents();
        CXUndoRedoMgrWnd* undoDrawer = editor->GetUndoRedoWindow();
        ASSERT_NE(undoDrawer, nullptr);
        CXUndoRedoManagerGUI* history = undoDrawer->GetTable();
        ASSERT_NE(history, nullptr);
        CUndoRedoManager* undo = history->GetUndoManager();
        ASSERT_NE(undo, nullptr);
        ASSERT_EQ(undo->GetCurrentActionIndex(), 4u);
        ASSERT_TRUE(ShowActive(undoDrawer));
        ASSERT_TRUE(TabTo(undoDrawer, history));
        EXPECT_TRUE(framed(history)) << "the focus frame";
        // Row 1 is the start, row 1 + n the state after step n.
        const Step steps[] = {{Qt::Key_Up, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.row);
            Type(undoDrawer, step.key);
            EXPECT_EQ(history->GetKeyRow(), step.row);
            EXPECT_EQ(history->GetSelectedIndex(), step.row - 1);
            EXPECT_EQ(undo->GetCurrentActionIndex(), 4u) << "a click only selects";
        }
        Type(undoDrawer, Qt::Key_Return);
        EXPECT_EQ(undo->GetCurrentActionIndex(), 1u) << "Return went back to the state selected";
        Type(undoDrawer, Qt::Key_Down);
        Type(undoDrawer, Qt::Key_Down);
        Type(undoDrawer, Qt::Key_Enter);
        EXPECT_EQ(undo->GetCurrentActionIndex(), 3u) << "Enter went forward to it";
        EXPECT_EQ(QApplication::focusWidget(), history);
        Type(undoDrawer, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), history);
        Type(undoDrawer, Qt::Key_Up);
        Type(undoDrawer, Qt::Key_Return);
        EXPECT_EQ(history->GetSelectedIndex(), 3u) << "without the focus the history keeps its row";
        EXPECT_EQ(undo->GetCurrentActionIndex(), 3u);
    }

    {
        SCOPED_TRACE("the Documents table");
        QAction* item = ItemIn(*mApp.GetAudioControlWnd()->menuBar(), AppSetupCommands::kCmdShowHideDocumentsDrawer);
        ASSERT_NE(item, nullptr);
        item->trigger();
        QCoreApplication::processEvents();
        CXAudioGeneratorMgrWnd* documentsDrawer = AppSetupCommands::GetDocumentsDrawer();
        ASSERT_NE(documentsDrawer, nullptr);
        CXAudioGeneratorMgrGUI* documents = documentsDrawer->GetTable();
        ASSERT_NE(documents, nullptr);
        std::vector<std::uint32_t> documentRows;
        for (std::uint32_t row = 1; row <= documents->GetRowCount(); ++row)
            if (documents->GetDocumentAt(row) != nullptr)
                documentRows.push_back(row);
        ASSERT_GE(documentRows.size(), 2u);
        ASSERT_TRUE(documents->IsTypeRow(1));
        const std::uint32_t editorRow = documents->FindDocumentRow(editor);
        ASSERT_NE(editorRow, 0u);
        ASSERT_TRUE(documents->IsTypeRow(documentRows[1] - 1)) << "the second document is of another type";
        ASSERT_TRUE(ShowActive(documentsDrawer));
        ASSERT_TRUE(TabTo(documentsDrawer, documents));
        EXPECT_TRUE(framed(documents)) << "the focus frame";
        const std::uint32_t last = documentRows.back();
        const Step steps[] = {{Qt::Key_Down, documentRows[0]}, {Qt::Key_Down, documentRows[1]},
                              {Qt::Key_Up, documentRows[0]},   {Qt::Key_Up, documentRows[0]}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.row);
            Type(documentsDrawer, step.key);
            EXPECT_EQ(documents->GetKeyRow(), step.row);
            for (std::uint32_t row = 1; row <= documents->GetRowCount(); ++row)
                EXPECT_EQ(documents->IsCellSelected(row), row == step.row) << "row " << row;
        }
        for (std::size_t i = 0; i < documentRows.size(); ++i)
            Type(documentsDrawer, Qt::Key_Down);
        EXPECT_EQ(documents->GetKeyRow(), last) << "the last document, and no further";
        for (std::size_t i = 0; i < documentRows.size(); ++i)
            Type(documentsDrawer, Qt::Key_Up);
        EXPECT_EQ(documents->GetKeyRow(), documentRows[0]);
        for (std::size_t i = 0; i < documentRows.size() && documents->GetKeyRow() != editorRow; ++i)
            Type(documentsDrawer, Qt::Key_Down);
        ASSERT_EQ(documents->GetKeyRow(), editorRow);
        EXPECT_TRUE(QApplication::activeWindow() == documentsDrawer) << "a move brings nothing forward";
        Type(documentsDrawer, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitForWindowActive(editorWindow, 10000)) << "Return brought the editor forward";
    }
}
