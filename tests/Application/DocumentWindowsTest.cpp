// The program's document windows as a user meets them: each carries the
// menu bar, so that the menus and their keys stay when the main window is
// hidden; new editors cascade inside the screen; the marker drawer sits
// beside its editor with its own title.
#include "AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "ActiveEditorTestSupport.h"
#include "AppCommands.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CPlayListDoc.h"
#include "CWindowPlacement.h"
#include "CXCommandActions.h"
#include "CXDrawerWindow.h"

using namespace apptest;

namespace {

// The item of the command in the bar's menus, as the menu shows it when it opens.
QAction* ItemIn(QMenuBar& inBar, std::int32_t inCommand)
{
    std::vector<QMenu*> menus;
    for (QAction* top : inBar.actions())
        if (top->menu() != nullptr)
            menus.push_back(top->menu());
    for (std::size_t i = 0; i < menus.size(); ++i) {
        emit menus[i]->aboutToShow();
        for (QAction* action : menus[i]->actions()) {
            if (action->menu() != nullptr)
                menus.push_back(action->menu());
            else if (CXCommandActions::CommandOf(action) == inCommand)
                return action;
        }
    }
    return nullptr;
}

std::vector<QString> Titles(const QMenuBar& inBar)
{
    std::vector<QString> titles;
    for (const QAction* action : inBar.actions())
        titles.push_back(action->text());
    return titles;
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
    CXDrawerWindow* drawer = nullptr;
    for (QWidget* each : QApplication::topLevelWidgets())
        if (auto* found = dynamic_cast<CXDrawerWindow*>(each);
            found != nullptr && found->GetDrawerParent() == window && found->isVisible())
            drawer = found;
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
