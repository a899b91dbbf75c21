// The editor window of the running program under the user's mouse and
// keys: markers dragged by their heads in the time ruler and by their lines
// in the waveform, the document's keys whichever control has the focus and
// after an edit, and the views of a window the user resized.
#include "AppTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "AppCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CRegionManager.h"
#include "CUndoRedoManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioSampleLoopGUI.h"
#include "CXAudioSampleOverviewGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXButton.h"
#include "CXCommandActions.h"
#include "CXEditNumCntrl.h"
#include "CXEditorMarkerLayer.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPlaybackPositionGUI.h"
#include "CXMarkerHeadPane.h"
#include "CXMarkerPane.h"
#include "CXTimeRulerView.h"
#include "CXWaveEditorView.h"
#include "CXWaveLoopView.h"
#include "CXWaveLoopWnd.h"
#include "CXWaveformMarkers.h"
#include "DocumentTestSupport.h"
#include "Qt/MenuArrowFit.h"
#include "Qt/ViewTextFit.h"
#include "XvfbServer.h"

using namespace apptest;

namespace {

// A press, moves with the button held and a release, as the mouse gives them.
void Drag(QWidget* inWidget, QPoint inFrom, QPoint inTo)
{
    QTest::mousePress(inWidget, Qt::LeftButton, {}, inFrom);
    for (const QPoint& point : {inFrom + (inTo - inFrom) / 2, inTo}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(inWidget->mapToGlobal(point)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(inWidget, &move);
    }
    QTest::mouseRelease(inWidget, Qt::LeftButton, {}, inTo);
}

class EditorWindowInputTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(mApp.StartUp());
        const fs::path folder = fs::path(Home()) / "sounds";
        fs::create_directories(folder);
        const std::string path = doctest::WriteConstantSound((folder / "input.wav").string(), 0.25f);
        ASSERT_EQ(mApp.OpenDocument(path), 0);
        for (CAudioGeneratorDoc* each : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(each); editor != nullptr && !editor->IsClosed())
                mDocument = editor;
        ASSERT_NE(mDocument, nullptr);
        mWindow = dynamic_cast<CXAudioFileEditorWnd*>(mDocument->GetDocWindow());
        ASSERT_NE(mWindow, nullptr);
        mWindow->show();
        mWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow, 10000));
        mEditor = mWindow->GetWaveEditorView();
        ASSERT_NE(mEditor, nullptr);
        ASSERT_NE(mEditor->GetMarkerLayer(), nullptr);
        ASSERT_NE(mEditor->GetMarkerLayer()->GetHeadLayer(), nullptr);
        mSample = mDocument->GetAudioSample();
    }
    void TearDown() override
    {
        if (mApp.GetState() != CVelmoraApp::kQuitting) {
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
            mApp.DoQuit(TypeCode("ask "));
        }
        AppFixture::TearDown();
    }

    // A key typed on the window, delivered to whatever has the focus.
    void Type(Qt::Key inKey, Qt::KeyboardModifiers inModifiers = {})
    {
        QTest::keyClick(mWindow->windowHandle(), inKey, inModifiers);
    }

    CXWaveformMarkers& Markers() const { return mEditor->GetMarkerLayer()->GetMarkers(); }
    std::uint32_t UndoSteps() const { return mDocument->GetUndoRedoManager()->GetActionCount(); }

    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = FileDialogs::Install(&mDialogs);
    RecordingApp mApp;
    CAudioFileEditorDoc* mDocument = nullptr;
    CXAudioFileEditorWnd* mWindow = nullptr;
    CXWaveEditorView* mEditor = nullptr;
    CAudioSample* mSample = nullptr;

public:
    ~EditorWindowInputTest() override { FileDialogs::Install(mPreviousDialogs); }
};

// M adds a marker where the playback stands. Then every marker of the
// editor is dragged as the user drags it, by its head in the ruler and by
// its line in the waveform: the new marker, the loop points and the
// selected region's ends. Each drag moves the marker by the frames under the
// pixels and leaves one undo step.
TEST_F(EditorWindowInputTest, EveryMarkerFollowsTheMouseByHeadAndByLine)
{
    Type(Qt::Key_M);
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), 1u) << "M adds a marker";
    std::uint32_t loopStart = 7000, loopEnd = 26000, on = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdActivateLoopMarkers, &on), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopEndMarker, &loopEnd), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart), 0);
    AudioRegionParams region;
    region.start = 12000;
    region.end = 19000;
    ASSERT_EQ(mSample->DoCommand(kCmdAddRegion, &region), 0);
    ASSERT_NE(region.region, nullptr);
    std::int16_t regionID = region.region->GetRegionID();
    ASSERT_EQ(mSample->DoCommand(kCmdSelectRegion, &regionID), 0);
    QWidget* heads = mEditor->GetMarkerLayer()->GetHeadLayer();
    QWidget* view = mEditor->GetScrollingView();
    ASSERT_NE(view, nullptr);
    const double framesPerPixel = static_cast<double>(mEditor->GetScrollingView()->GetAudioFramesPerPix());
    ASSERT_GT(framesPerPixel, 0.0);

    using Marker = CAudioMarker* (*)(CAudioSample&);
    using Head = CXMarkerHeadPane* (*)(const CXWaveformMarkers&);
    using Line = CXMarkerPane* (*)(const CXWaveformMarkers&);
    const Marker generic = [](CAudioSample& inSample) { return inSample.GetGenericMarkerAtIndex(1); };
    const Marker loopStartMarker = [](CAudioSample& inSample) { return inSample.GetLoopStartMarker(); };
    const Marker loopEndMarker = [](CAudioSample& inSample) { return inSample.GetLoopEndMarker(); };
    const Marker regionStart = [](CAudioSample& inSample) { return inSample.GetAudioRegionStartMarker(); };
    const Marker regionEnd = [](CAudioSample& inSample) { return inSample.GetAudioRegionEndMarker(); };
    struct Case {
        const char* name;
        Marker marker;
        Head head; // null: dragged by its line
        Line line;
        int by;
    };
    const Case cases[] = {
        {"the new marker by its head", generic, [](const CXWaveformMarkers& m) { return m.GetGenericHead(0); },
         nullptr, 60},
        {"the new marker by its line", generic, nullptr,
         [](const CXWaveformMarkers& m) { return m.GetGenericLine(0); }, -40},
        {"the loop start by its head", loopStartMarker,
         [](const CXWaveformMarkers& m) { return m.GetLoopStartHead(); }, nullptr, 30},
        {"the loop start by its line", loopStartMarker, nullptr,
         [](const CXWaveformMarkers& m) { return m.GetLoopStartLine(); }, -20},
        {"the loop end by its head", loopEndMarker, [](const CXWaveformMarkers& m) { return m.GetLoopEndHead(); },
         nullptr, -30},
        {"the loop end by its line", loopEndMarker, nullptr,
         [](const CXWaveformMarkers& m) { return m.GetLoopEndLine(); }, -50},
        {"the region start by its head", regionStart,
         [](const CXWaveformMarkers& m) { return m.GetRegionStartHead(); }, nullptr, -25},
        {"the region start by its line", regionStart, nullptr,
         [](const CXWaveformMarkers& m) { return m.GetRegionStartLine(); }, 15},
        {"the region end by its head", regionEnd, [](const CXWaveformMarkers& m) { return m.GetRegionEndHead(); },
         nullptr, 35},
        {"the region end by its line", regionEnd, nullptr,
         [](const CXWaveformMarkers& m) { return m.GetRegionEndLine(); }, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioMarker* marker = c.marker(*mSample);
        ASSERT_NE(marker, nullptr);
        const std::uint32_t before = marker->GetPosition();
        const std::uint32_t steps = UndoSteps();
        QWidget* target = nullptr;
        QPoint from;
        if (c.head != nullptr) {
            CXMarkerHeadPane* head = c.head(Markers());
            ASSERT_NE(head, nullptr);
            // The middle of the head's image, in the layer over the ruler.
            from = QPoint(static_cast<int>(head->GetXPosition()) + 4, 4);
            ASSERT_EQ(Markers().HeadAt(QPointF(from)), head);
            target = heads;
        } else {
            CXMarkerPane* line = c.line(Markers());
            ASSERT_NE(line, nullptr);
            from = QPoint(static_cast<int>(line->GetLineX()), view->height() / 2);
            ASSERT_EQ(Markers().LineAt(QPointF(from)), line);
            target = view;
        }
        Drag(target, from, from + QPoint(c.by, 0));
        const double moved = static_cast<double>(marker->GetPosition()) - static_cast<double>(before);
        EXPECT_NEAR(moved, c.by * framesPerPixel, framesPerPixel) << before << " to " << marker->GetPosition();
        EXPECT_EQ(UndoSteps(), steps + 1) << "one undo step for the drag";
        EXPECT_TRUE(mWindow->isVisible());
    }
}

// The loop window's halves follow a drag of their time rulers: dragging the
// ruler right brings earlier audio under the junction, so the loop point
// moves earlier by one frame per pixel, one undo step per drag.
TEST_F(EditorWindowInputTest, TheLoopWindowsRulersMoveTheirLoopPoints)
{
    std::uint32_t loopStart = 6000, loopEnd = 24000, on = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdActivateLoopMarkers, &on), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopEndMarker, &loopEnd), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart), 0);
    mDocument->ShowHideLoopWnd(true);
    auto* loopWindow = dynamic_cast<CXWaveLoopWnd*>(mDocument->GetLoopWindow());
    ASSERT_NE(loopWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loopWindow->isVisible(); }, 10000));
    int dragged = 0;
    // (The ruler class has no meta-object of its own: findChildren would
    // answer every widget.)
    for (QWidget* widget : loopWindow->findChildren<QWidget*>()) {
        auto* ruler = dynamic_cast<CXTimeRulerView*>(widget);
        auto* half = ruler != nullptr ? dynamic_cast<CXAudioSampleLoopGUI*>(ruler->GetWaveformView()) : nullptr;
        if (half == nullptr || !ruler->isVisible())
            continue;
        const bool end = half->GetLoopPointAlignment() == CXAudioSampleLoopGUI::kFollowLoopEnd;
        SCOPED_TRACE(end ? "the loop end's ruler" : "the loop start's ruler");
        CAudioMarker* marker = end ? mSample->GetLoopEndMarker() : mSample->GetLoopStartMarker();
        const std::uint32_t before = marker->GetPosition();
        const std::uint32_t steps = UndoSteps();
        const QPoint from(ruler->width() / 2, ruler->height() / 2);
        Drag(ruler, from, from + QPoint(end ? -30 : 20, 0));
        EXPECT_EQ(static_cast<std::int64_t>(marker->GetPosition()) - before, end ? 30 : -20);
        EXPECT_EQ(UndoSteps(), steps + 1) << "one undo step for the drag";
        ++dragged;
    }
    EXPECT_EQ(dragged, 2) << "one ruler per half";
}

// The document's keys reach it whichever control has the focus: a fresh
// editor gives the focus to no button, no button takes it (a menu button
// by Tab only), and with the focus given to the zoom menu's button
// otherwise or held by the scroll bar the space bar still plays and stops
// (before, it opened the zoom menu), Return goes to the
// start, Shift-Right to the next marker, Backspace and Del clear the
// selection and M adds a marker.
TEST_F(EditorWindowInputTest, TheDocumentsKeysReachItWhicheverControlHasTheFocus)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr)
        << "a fresh editor gives the focus to no button: " << focus->metaObject()->className();
    QToolButton* zoom = nullptr;
    for (QToolButton* button : mWindow->findChildren<QToolButton*>())
        if (button->isVisible() && button->isEnabled() && button->menu() != nullptr)
            zoom = button;
    ASSERT_NE(zoom, nullptr) << "the zoom menu's button";
    QScrollBar* bar = nullptr;
    for (QScrollBar* each : mWindow->findChildren<QScrollBar*>())
        if (each->isVisible() && each->isEnabled())
            bar = each;
    ASSERT_NE(bar, nullptr) << "the waveform's scroll bar";
    for (QAbstractButton* button : mWindow->findChildren<QAbstractButton*>()) {
        const auto* menuButton = qobject_cast<QToolButton*>(button);
        const bool menu = menuButton != nullptr && menuButton->menu() != nullptr;
        EXPECT_EQ(button->focusPolicy(), menu ? Qt::TabFocus : Qt::NoFocus)
            << "buttons do not take the focus, menu buttons by Tab only";
    }
    int pressed = 0;
    QObject::connect(zoom, &QAbstractButton::pressed, mWindow, [&] { ++pressed; });
    // A menu the space bar opened would hold its own event loop: it is
    // counted and closed, so that the test fails instead of waiting.
    int menus = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ++menus;
            popup->close();
        }
    });
    closer.start(50);

    struct Holder {
        const char* name;
        QWidget* control; // null: the focus as the window opened
    };
    const Holder holders[] = {
        {"as the window opened", nullptr},
        {"the zoom menu's button", zoom},
        {"the scroll bar", bar},
    };
    // The document's keys, each after what makes its effect visible. Return
    // comes right after a stop, and Shift-Right is released where it went:
    // the transport is still stopped there. Each control's round has a new
    // marker beyond those of the rounds before.
    std::uint32_t marker = 9000;
    auto position = [&] { return mSample->GetCurrentRelativePosition(); };
    auto goTo = [&](std::uint32_t inFrame) {
        ASSERT_EQ(mSample->DoCommand(kTransportCmdGoTo, &inFrame), 0);
        ASSERT_EQ(position(), inFrame);
    };
    std::int16_t stopped = 0;
    std::uint32_t frames = 0;
    std::uint32_t markers = 0;
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<void()> after;
    };
    const Key keys[] = {
        {"the space bar plays", Qt::Key_Space, {}, [&] { stopped = mSample->GetPlayingState(); },
         [&] { EXPECT_NE(mSample->GetPlayingState(), stopped); }},
        {"the space bar stops", Qt::Key_Space, {}, [] {},
         [&] { EXPECT_EQ(mSample->GetPlayingState(), stopped); }},
        {"Return goes to the start right after a stop", Qt::Key_Return, {},
         [&] {
             goTo(6000);
             Type(Qt::Key_Space);
             Type(Qt::Key_Space);
             ASSERT_EQ(mSample->GetPlayingState(), stopped);
             ASSERT_EQ(position(), 6000u) << "the stop returns to where the play started";
         },
         [&] {
             EXPECT_EQ(position(), 0u);
             EXPECT_EQ(mSample->GetPlayingState(), stopped);
         }},
        {"Shift-Right goes to the next marker and stays there", Qt::Key_Right, Qt::ShiftModifier,
         [&] {
             MarkerPositionParams add;
             add.position = marker;
             ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &add), 0);
             goTo(marker - 500);
         },
         [&] {
             EXPECT_EQ(position(), marker);
             EXPECT_EQ(mSample->GetPlayingState(), stopped) << "the release resumed a play";
         }},
        {"Backspace clears the selection", Qt::Key_Backspace, {},
         [&] {
             frames = mSample->GetNumOfFrames();
             CAudioSelection some(kChannelBoth, 1000, 2000);
             SelectionCmdParams selection{&some, 0};
             ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
         },
         [&] { EXPECT_EQ(mSample->GetNumOfFrames(), frames - 1000); }},
        // Edit > Clear's key, the menus last looked at with no selection:
        // the item's state from then must not hold the key back.
        {"Del clears the selection", Qt::Key_Delete, {},
         [&] {
             frames = mSample->GetNumOfFrames();
             CAudioSelection none;
             SelectionCmdParams nothing{&none, 0};
             ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &nothing), 0);
             CXCommandActions::GetCurrent()->UpdateStatus();
             CAudioSelection some(kChannelBoth, 1000, 1500);
             SelectionCmdParams selection{&some, 0};
             ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
         },
         [&] { EXPECT_EQ(mSample->GetNumOfFrames(), frames - 500); }},
        {"M adds a marker", Qt::Key_M, {}, [&] { markers = mSample->GetNumOfGenericMarkers(); },
         [&] { EXPECT_EQ(mSample->GetNumOfGenericMarkers(), markers + 1); }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.name);
            if (holder.control != nullptr) {
                holder.control->setFocus(Qt::OtherFocusReason);
                ASSERT_EQ(QApplication::focusWidget(), holder.control);
            }
            key.before();
            if (HasFatalFailure())
                return;
            Type(key.key, key.modifiers);
            key.after();
            EXPECT_EQ(pressed, 0) << "the key pressed the button";
            EXPECT_EQ(menus, 0) << "the key opened a menu";
        }
        marker += 5000;
    }
}

// Every drawn button of the editor window shows its name whole, and a
// button with a menu its arrow apart from its name (before, "Scrub" ran into
// its button's edges and the Zoom menu's arrow touched its name).
TEST_F(EditorWindowInputTest, EveryButtonShowsItsNameWhole)
{
    int named = 0;
    int menus = 0;
    for (QWidget* each : mWindow->findChildren<QWidget*>()) {
        if (!each->isVisibleTo(mWindow))
            continue;
        if (auto* button = dynamic_cast<CXButton*>(each); button != nullptr && !button->GetDescriptor().empty()) {
            ++named;
            EXPECT_TRUE(ShowsTextWhole(*button, button->GetDescriptor()));
        } else if (auto* tool = qobject_cast<QToolButton*>(each); tool != nullptr && tool->menu() != nullptr) {
            ++menus;
            EXPECT_TRUE(ShowsArrowApartFromName(*tool)) << tool->text().toStdString();
        }
    }
    EXPECT_GT(named, 0);
    EXPECT_GT(menus, 0);
}

// The views follow the window the user resizes, in the editor window and in
// its loop window: the content fills the window below any menu bar, the
// waveform, the overview and the loop view widen and narrow with it, and the
// buttons stay inside it (before, the content kept the size the window
// opened with: a narrower window cut off the buttons and the views' right
// ends, a wider one left an empty band).
TEST_F(EditorWindowInputTest, TheViewsFollowTheWindowTheUserResized)
{
    std::uint32_t loopStart = 6000, loopEnd = 24000, on = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdActivateLoopMarkers, &on), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopEndMarker, &loopEnd), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart), 0);
    CXWaveLoopWnd* loop = nullptr;
    struct Case {
        const char* name;
        std::function<CXWindow*()> open;
        std::function<std::vector<QWidget*>()> views;
    };
    const Case cases[] = {
        {"the editor window", [&]() -> CXWindow* { return mWindow; },
         [&] { return std::vector<QWidget*>{mEditor->GetScrollingView(), mEditor->GetOverview()}; }},
        {"the loop window",
         [&]() -> CXWindow* {
             mDocument->ShowHideLoopWnd(true);
             loop = dynamic_cast<CXWaveLoopWnd*>(mDocument->GetLoopWindow());
             if (loop != nullptr)
                 (void)QTest::qWaitFor([&] { return loop->isVisible(); }, 10000);
             return loop;
         },
         [&] { return std::vector<QWidget*>{loop->GetLoopView()}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXWindow* window = c.open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        QWidget* root = window->GetRootControl();
        ASSERT_NE(root, nullptr);
        const std::vector<QWidget*> views = c.views();
        std::vector<int> widths;
        for (QWidget* view : views) {
            ASSERT_NE(view, nullptr);
            widths.push_back(view->width());
        }
        const QSize opened = window->size();
        for (const int wider : {240, 0}) {
            SCOPED_TRACE(wider);
            window->resize(opened + QSize(wider, 60));
            QCoreApplication::processEvents();
            ASSERT_EQ(window->size(), opened + QSize(wider, 60));
            EXPECT_EQ(root->size(), window->size() - QSize(0, window->GetMenuBarHeight()));
            for (std::size_t i = 0; i < views.size(); ++i)
                EXPECT_EQ(views[i]->width(), widths[i] + wider) << "view " << i;
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                if (!button->isVisibleTo(window))
                    continue;
                const QRect place(button->mapTo(window, QPoint()), button->size());
                EXPECT_TRUE(window->rect().contains(place)) << button->text().toStdString() << " lies outside the window";
            }
        }
    }
}

// A double click on the playback position field asks for a time, and so
// does Return in the field once Tab reached it (before, the keyboard could
// not reach the field): the milliseconds typed there move the playback
// position when Return or Enter confirms them, and stay unused after Escape
// (before, the time dialog took neither key: only its buttons closed it).
TEST_F(EditorWindowInputTest, TheTimeDialogOfThePositionFieldTakesReturnEnterAndEscape)
{
    ASSERT_NE(mWindow->GetPositionDisplay(), nullptr);
    CXMultiEditNumCntrl* field = mWindow->GetPositionDisplay()->GetPositionField();
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* name;
        const char* milliseconds;
        Qt::Key key;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {"Return", "500", Qt::Key_Return, 22050},
        {"Enter", "250", Qt::Key_Enter, 11025},
        {"Escape", "600", Qt::Key_Escape, 11025},
    };
    // The dialog opens on a double click, and on Return in the field the
    // keyboard reached with Tab.
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"double click", [&] { QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center()); }},
        {"Tab, then Return",
         [&] {
             mWindow->activateWindow(); // the window the closed dialog gives back
             ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow, 10000));
             for (int i = 0; i < 100 && QApplication::focusWidget() != field; ++i)
                 Type(Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), field);
             Type(Qt::Key_Return);
         }},
    };
    for (const Opener& opener : openers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(opener.name) + ", " + c.name);
            bool typed = false;
            bool closedByButton = false;
            QTimer typist;
            QObject::connect(&typist, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                if (dialog == nullptr || typed)
                    return;
                typed = true;
                auto* milliseconds = dialog->findChild<QLineEdit*>(QStringLiteral("txtI_1009"));
                ASSERT_NE(milliseconds, nullptr);
                milliseconds->setFocus();
                milliseconds->selectAll();
                QTest::keyClicks(milliseconds, QString::fromLatin1(c.milliseconds));
                QTest::keyClick(milliseconds, c.key);
                // A dialog the key left open is closed by its Cancel button, so
                // that the test fails instead of waiting.
                if (dialog->isVisible()) {
                    closedByButton = true;
                    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                        if (button->text() == QStringLiteral("Cancel"))
                            button->click();
                }
            });
            typist.start(20);
            opener.open();
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(QTest::qWaitFor([&] { return typed && QApplication::activeModalWidget() == nullptr; }, 10000));
            typist.stop();
            EXPECT_FALSE(closedByButton) << "the key left the time dialog open";
            EXPECT_EQ(mSample->GetCurrentRelativePosition(), c.frame);
        }
    }
}

// The two fields beside the position show the cycle (the selection's
// bounds) and take no value from the user: a drag or a double click leaves
// them showing the cycle and opens no dialog (before, a drag or a typed value
// changed the number shown while the cycle stayed as it was).
TEST_F(EditorWindowInputTest, TheCycleFieldsShowTheCycleWhateverTheMouseDoes)
{
    CXPlaybackPositionGUI* display = mWindow->GetPositionDisplay();
    ASSERT_NE(display, nullptr);
    CAudioSelection some(kChannelBoth, 4410, 13230);
    SelectionCmdParams selection{&some, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
    QCoreApplication::processEvents();
    struct Case {
        const char* name;
        CXMultiEditNumCntrl* field;
    };
    const Case cases[] = {{"start", display->GetFirstCycleField()}, {"end", display->GetSecondCycleField()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.field, nullptr);
        const std::int32_t shown = c.field->GetValue();
        const QPoint middle = c.field->rect().center();
        Drag(c.field, middle, middle + QPoint(0, -40));
        EXPECT_EQ(c.field->GetValue(), shown) << "a drag";
        int dialogs = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ++dialogs;
                dialog->close();
            }
        });
        closer.start(20);
        QTest::mouseDClick(c.field, Qt::LeftButton, {}, middle);
        QTest::qWait(100);
        closer.stop();
        EXPECT_EQ(dialogs, 0) << "a double click";
        EXPECT_EQ(c.field->GetValue(), shown);
    }
    EXPECT_EQ(mSample->GetAudioSelectionStart(), 4410u);
    EXPECT_EQ(mSample->GetAudioSelectionEnd(), 13230u);
}

// In milliseconds the cycle fields round as the position field does: the
// playback standing at the start of the selection shows the same time as
// the cycle's start (before, the cycle fields cut the fraction off and showed
// a millisecond less).
TEST_F(EditorWindowInputTest, TheCycleFieldsRoundAsThePositionDoes)
{
    CXPlaybackPositionGUI* display = mWindow->GetPositionDisplay();
    ASSERT_NE(display, nullptr);
    const double rate = mSample->GetSamplingFreq();
    ASSERT_GT(rate, 2000.0);
    // 349.6 to 350 milliseconds: 350 once rounded, 349 when cut.
    const auto start = static_cast<std::uint32_t>(std::ceil(349.6 * rate / 1000.0));
    const auto end = static_cast<std::uint32_t>(std::ceil(549.6 * rate / 1000.0));
    ASSERT_LT(end, mSample->GetNumOfFrames());
    CAudioSelection some(kChannelBoth, start, end);
    SelectionCmdParams selection{&some, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
    std::uint32_t position = start;
    ASSERT_EQ(mSample->DoCommand(kTransportCmdGoTo, &position), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(display->GetDisplayMode(), 1) << "milliseconds";
    EXPECT_EQ(display->GetPositionField()->GetValue(), 350);
    EXPECT_EQ(display->GetFirstCycleField()->GetValue(), 350);
    EXPECT_EQ(display->GetSecondCycleField()->GetValue(), 550);
}

// A change of the markers, regions or loop marks the window's title as
// modified, as a cut does, whether a key or a menu item made it: M adds a
// marker, the Markers menu turns the loop on and adds a region of the
// selection (before, the title kept no mark while Save was on and closing
// asked whether to save the changes).
TEST_F(EditorWindowInputTest, MarkerRegionAndLoopChangesMarkTheTitleModified)
{
    CXCommandActions* actions = mApp.GetCommandActions();
    ASSERT_NE(actions, nullptr);
    auto choose = [&](std::int32_t inCommand) {
        QAction* item = actions->Find(inCommand);
        ASSERT_NE(item, nullptr);
        CXCommandActions::UpdateStatus(item);
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        item->trigger();
    };
    CAudioSelection some(kChannelBoth, 1000, 9000);
    SelectionCmdParams selection{&some, 0};
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // A marker dragged by its head or line, the loop's and the region's
    // alike: the drag is one undo step and the file's markers changed.
    const auto dragHead = [&](CXMarkerHeadPane* inHead, int inBy) {
        ASSERT_NE(inHead, nullptr);
        const QPoint from(static_cast<int>(inHead->GetXPosition()) + 4, 4);
        Drag(mEditor->GetMarkerLayer()->GetHeadLayer(), from, from + QPoint(inBy, 0));
    };
    const auto dragLine = [&](CXMarkerPane* inLine) {
        ASSERT_NE(inLine, nullptr);
        QWidget* view = mEditor->GetScrollingView();
        const QPoint from(static_cast<int>(inLine->GetLineX()), view->height() / 2);
        Drag(view, from, from + QPoint(-30, 0));
    };
    const Case cases[] = {
        {"M adds a marker", [&] { Type(Qt::Key_M); }},
        {"the marker dragged by its head", [&] { dragHead(Markers().GetGenericHead(0), 40); }},
        {"the marker dragged by its line", [&] { dragLine(Markers().GetGenericLine(0)); }},
        {"Turn Loop ON", [&] { choose(EditorCmd::kTurnLoopOnOff); }},
        {"the loop end dragged by its head", [&] { dragHead(Markers().GetLoopEndHead(), -40); }},
        {"a region of the selection",
         [&] {
             ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
             choose(EditorCmd::kAddRegionOfSelection);
         }},
        {"the region's start dragged by its head",
         [&] {
             ASSERT_EQ(mSample->GetNumOfRegions(), 1u);
             std::int16_t region = mSample->GetAudioRegionAtIndex(1)->GetRegionID();
             ASSERT_EQ(mSample->DoCommand(kCmdSelectRegion, &region), 0);
             QCoreApplication::processEvents();
             dragHead(Markers().GetRegionStartHead(), 10);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (mDocument->IsModified()) {
            choose(TypeCode("save"));
            // Back in the editor once the save's progress window is gone.
            ASSERT_TRUE(QTest::qWaitForWindowActive(mWindow, 10000));
        }
        ASSERT_FALSE(mDocument->IsModified());
        ASSERT_FALSE(mWindow->windowTitle().startsWith(QLatin1Char('*'))) << mWindow->windowTitle().toStdString();
        const std::uint32_t steps = UndoSteps();
        c.change();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(UndoSteps(), steps + 1) << "the change was made";
        EXPECT_TRUE(mDocument->IsModified());
        EXPECT_TRUE(mWindow->windowTitle().startsWith(QLatin1Char('*'))) << mWindow->windowTitle().toStdString();
    }
}

// Under a window manager the keys typed on the X server still reach the
// editor after an edit that put up the progress window for a moment: Ctrl-X
// cuts the selection, Ctrl-Z undoes it, Shift-Ctrl-Z redoes it (before, the
// progress window, hidden again before the window manager had mapped it, was
// activated when it was mapped and kept the keyboard: no key reached the
// editor, and no File item served it, until the user clicked the window).
TEST_F(EditorWindowInputTest, XcbKeysReachTheEditorAfterAnEditThatShowedTheProgress)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by EditorWindowInputUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const std::uint32_t frames = mSample->GetNumOfFrames();
    CAudioSelection some(kChannelBoth, 1000, 2000);
    SelectionCmdParams selection{&some, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
    struct Step {
        const char* keys;
        std::uint32_t frames;
    };
    const Step steps[] = {
        {"ctrl+x", frames - 1000}, {"ctrl+z", frames}, {"ctrl+shift+z", frames - 1000}, {"ctrl+z", frames}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_EQ(std::system((std::string("xdotool key ") + step.keys).c_str()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mSample->GetNumOfFrames() == step.frames; }, 10000))
            << mSample->GetNumOfFrames() << " frames";
        // The window manager's answers to the progress window's showing
        // and hiding come in before the next key.
        QTest::qWait(500);
    }
    EXPECT_EQ(QApplication::activeWindow(), mWindow);
}

// Under a window manager a sheet opens with the keyboard in it: the focus
// is in its first field that takes typing, its text selected, or on its
// default button when it has none (Space then confirms, as Return does);
// digits typed at once go into that field (before, Insert Silence's frame
// count, a number field, left the focus on OK and the digits went nowhere),
// and Escape closes it; the window manager lists the sheet under its
// command's name. Before, the focus went to the first control in Qt's
// order (the Cancel button) and every process sheet was titled "Process".
TEST_F(EditorWindowInputTest, XcbSheetsOpenWithTheFocusInTheirFirstField)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by EditorWindowInputUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    CAudioSelection some(kChannelBoth, 1000, 20000);
    SelectionCmdParams selection{&some, 0};
    ASSERT_EQ(mSample->DoCommand(kPlayerCmdSetSelection, &selection), 0);
    // Mix and Replace With X-Fade take the clipboard's audio.
    ASSERT_TRUE(mDocument->ObeyCommand(FrameworkCmd::kCopy, nullptr));
    auto sheetHost = [&]() -> QDialog* {
        auto* active = qobject_cast<QDialog*>(QApplication::activeWindow());
        return active != nullptr && active->isVisible() && active->parentWidget() == mWindow ? active : nullptr;
    };
    struct Case {
        const char* title;
        std::int32_t command;
        bool hasField; // a field the user types into
        bool shows75;  // the field shows 75 once it is typed
    };
    const Case cases[] = {{"Insert Silence", EditorCmd::kInsertSilenceAtPlay, true, true},
                          {"Change Gain", EditorCmd::kChangeGain, true, false},
                          {"Fade In", EditorCmd::kFadeIn, true, false},
                          {"Pitch Change", EditorCmd::kPitchChange, true, false},
                          {"Reverb", EditorCmd::kReverb, false, false},
                          {"Resample", EditorCmd::kResampleDialog, true, false},
                          {"Peak and RMS", EditorCmd::kPeakInfo, false, false},
                          {"File Information", EditorCmd::kFileInfo, false, false},
                          {"Change Gain", EditorCmd::kNormalizeTo, true, false},
                          {"Repeat", EditorCmd::kRepeat, true, false},
                          {"Time Stretching", EditorCmd::kTimeStretch, true, false},
                          {"Loop of Bars", EditorCmd::kTempoLoopSheet, true, false},
                          {"Replace With X-Fade", EditorCmd::kReplaceWithXFadeAtPlay, true, false},
                          {"Mix", EditorCmd::kMixAtPlayPosition, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(mDocument->ObeyCommand(c.command, nullptr));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheetHost() != nullptr; }, 10000)) << "the sheet is active";
        // Closing a sheet deletes its host.
        const QPointer<QDialog> host = sheetHost();
        EXPECT_EQ(host->windowTitle().toStdString(), c.title);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(host->isAncestorOf(focus));
        const auto* line = qobject_cast<QLineEdit*>(focus);
        auto* number = dynamic_cast<CXEditNumCntrl*>(focus);
        const auto* button = qobject_cast<QPushButton*>(focus);
        if (line != nullptr) {
            EXPECT_EQ(line->selectedText(), line->text()) << "typing replaces the field's text";
        }
        EXPECT_TRUE((line != nullptr && !line->isReadOnly()) || number != nullptr ||
                    (button != nullptr && button->isDefault() && !c.hasField))
            << focus->metaObject()->className() << " " << focus->objectName().toStdString();
        // Digits typed at once go into that field; a number field takes them
        // in its number dialog, which Return confirms.
        if (number != nullptr) {
            // The number dialog runs in the first digit's handler: the next
            // digit, then Return, are typed from within it, each once the
            // dialog shows what came before.
            bool confirmed = false;
            bool second = false;
            QTimer confirm;
            QObject::connect(&confirm, &QTimer::timeout, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                const auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>() : nullptr;
                if (field == nullptr || QApplication::activeWindow() != dialog)
                    return;
                if (!second && field->text() == QStringLiteral("7")) {
                    second = true;
                    EXPECT_EQ(std::system("xdotool type 5"), 0);
                } else if (!confirmed && field->text() == QStringLiteral("75")) {
                    confirmed = true;
                    EXPECT_EQ(std::system("xdotool key Return"), 0);
                }
            });
            confirm.start(20);
            const double before = number->GetDoubleValue();
            ASSERT_EQ(std::system("xdotool type 7"), 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return confirmed && QApplication::activeWindow() == host; }, 10000))
                << "the digits went into the number dialog, and Return confirmed them";
            confirm.stop();
            // A field of an effect takes the nearest value its slider has.
            if (c.shows75)
                EXPECT_EQ(number->GetValue(), 75);
            else
                EXPECT_NE(number->GetDoubleValue(), before);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == host; }, 10000));
        }
        ASSERT_EQ(std::system("xdotool key Escape"), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host == nullptr || !host->isVisible(); }, 10000))
            << "Escape closes the sheet";
        if (host != nullptr && host->isVisible())
            return;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mWindow; }, 10000));
    }
}

// Under a window manager digits typed into the playback position field,
// reached with Tab, go on in its time dialog in the order typed: the first
// opens the dialog and stands in its hours field, the cursor after it, and
// the next one follows it there. Escape leaves the position as it was.
// Before, the dialog opened on the position with the first digit lost.
TEST_F(EditorWindowInputTest, XcbDigitsTypedIntoTheTimeFieldGoOnInItsDialog)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by EditorWindowInputUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    ASSERT_NE(mWindow->GetPositionDisplay(), nullptr);
    CXMultiEditNumCntrl* field = mWindow->GetPositionDisplay()->GetPositionField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mWindow; }, 10000));
    for (int i = 0; i < 100 && QApplication::focusWidget() != field; ++i)
        Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    const std::uint32_t before = mSample->GetCurrentRelativePosition();
    QString shown; // the hours field, as last seen
    bool second = false;
    bool closed = false;
    QElapsedTimer waited;
    waited.start();
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* hours = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("txtI_1003")) : nullptr;
        if (hours == nullptr || closed || QApplication::activeWindow() != dialog)
            return;
        shown = hours->text();
        if (!second && shown == QStringLiteral("0") && !hours->hasSelectedText() &&
            QApplication::focusWidget() == hours) {
            second = true;
            EXPECT_EQ(std::system("xdotool type 1"), 0);
        } else if (second && shown == QStringLiteral("01")) {
            closed = true;
            EXPECT_EQ(std::system("xdotool key Escape"), 0);
        } else if (waited.elapsed() > 8000) {
            // A dialog that never shows the digits is closed by its Cancel
            // button, so that the test fails instead of waiting.
            closed = true;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
        }
    });
    typist.start(20);
    ASSERT_EQ(std::system("xdotool type 0"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed && QApplication::activeModalWidget() == nullptr; }, 15000));
    typist.stop();
    EXPECT_EQ(shown.toStdString(), "01") << "the digits typed, in order, in the hours field";
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), before);
}

// Under a window manager keys typed fast (a quick typist, a number pad, a
// barcode reader: 12 ms apart) after the digit that opened a number or time
// dialog all go on in the dialog, in the order typed, those that came before
// the window manager gave the dialog the keyboard as well: 1234 and Return
// typed into Insert Silence's frame count set it to 1234 and close the
// number dialog; 1, 2, 3, Tab and 4 typed into the playback position field
// show 12 in the time dialog's hours field (a third digit does not start
// the field over) and 4 in its minutes. Before, the keys typed before the
// dialog had the keyboard were lost (14 instead of 1234).
TEST_F(EditorWindowInputTest, XcbKeysTypedFastAllGoOnInTheDialogTheFirstOpened)
{
    if (std::getenv("VELMORA_X11_WM") == nullptr)
        GTEST_SKIP() << "runs in the child process started by EditorWindowInputUnderAWindowManager";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    // The keys (by their X names) are typed 12 ms apart. The dialog runs in
    // the first key's handler: a timer looks at it from within, and closes
    // it by its Cancel button once inDone answers true, or after eight
    // seconds so that the test fails instead of waiting.
    auto typeFast = [](const char* inKeys, const std::function<bool(QWidget*)>& inDone) {
        QElapsedTimer waited;
        waited.start();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr || dialog->windowModality() != Qt::ApplicationModal ||
                (!inDone(dialog) && waited.elapsed() < 8000))
                return;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
        });
        watch.start(20);
        const int status = std::system((std::string("xdotool key --delay 12 ") + inKeys).c_str());
        (void)QTest::qWaitFor(
            [&] {
                const QWidget* modal = QApplication::activeModalWidget();
                return waited.elapsed() > 500 && (modal == nullptr || modal->windowModality() != Qt::ApplicationModal);
            },
            15000);
        return status;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mWindow; }, 10000));

    // A number field of a sheet: Return confirms the number dialog.
    ASSERT_TRUE(mDocument->ObeyCommand(EditorCmd::kInsertSilenceAtPlay, nullptr));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QWidget* active = QApplication::activeWindow();
            return active != nullptr && active != mWindow && active->parentWidget() == mWindow;
        },
        10000));
    const QPointer<QWidget> sheet = QApplication::activeWindow();
    auto* frames = dynamic_cast<CXEditNumCntrl*>(QApplication::focusWidget());
    ASSERT_NE(frames, nullptr) << "the frame count has the keyboard";
    ASSERT_EQ(typeFast("1 2 3 4 Return", [](QWidget*) { return false; }), 0);
    EXPECT_EQ(frames->GetValue(), 1234);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == sheet; }, 10000));
    ASSERT_EQ(std::system("xdotool key Escape"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == mWindow; }, 10000));

    // The time field: the dialog is cancelled once the last key reached it.
    CXMultiEditNumCntrl* field = mWindow->GetPositionDisplay()->GetPositionField();
    ASSERT_NE(field, nullptr);
    for (int i = 0; i < 100 && QApplication::focusWidget() != field; ++i)
        Type(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    const std::uint32_t before = mSample->GetCurrentRelativePosition();
    QString hours;
    QString minutes;
    ASSERT_EQ(typeFast("1 2 3 Tab 4",
                       [&](QWidget* inDialog) {
                           const auto* first = inDialog->findChild<QLineEdit*>(QStringLiteral("txtI_1003"));
                           const auto* second = inDialog->findChild<QLineEdit*>(QStringLiteral("txtI_1005"));
                           if (first == nullptr || second == nullptr)
                               return false;
                           hours = first->text();
                           minutes = second->text();
                           return minutes == QStringLiteral("4");
                       }),
              0);
    EXPECT_EQ(hours.toStdString(), "12");
    EXPECT_EQ(minutes.toStdString(), "4");
    EXPECT_EQ(mSample->GetCurrentRelativePosition(), before);
}

// On a screen scaled to 200 %, the pointer over the time ruler of a
// zoomed-in file takes the ruler's drag cursor as large as the themed
// cursors around it: X11 shows a cursor's picture pixel for pixel, and the
// 16-pixel picture was a third of the size of the arrow beside it. Its hot
// spot stays in its middle.
TEST_F(EditorWindowInputTest, ScaledXcbTheRulersCursorGrowsWithTheScreen)
{
    if (std::getenv("VELMORA_X11_CHILD") == nullptr)
        GTEST_SKIP() << "runs in the child process started by EditorWindowInputOnAScaledScreen";
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
    const qreal ratio = mWindow->devicePixelRatioF();
    ASSERT_DOUBLE_EQ(ratio, 2.0) << "the screen is scaled";
    CXTimeRulerView* ruler = nullptr;
    // (The ruler class has no meta-object of its own: findChildren would
    // answer every widget.)
    for (QWidget* widget : mEditor->findChildren<QWidget*>())
        if (auto* each = dynamic_cast<CXTimeRulerView*>(widget); each != nullptr && each->isVisible())
            ruler = each;
    ASSERT_NE(ruler, nullptr);
    for (int i = 0; i < 4; ++i)
        Type(Qt::Key_Equal, Qt::ControlModifier);
    const QPoint middle = ruler->mapToGlobal(ruler->rect().center()) * ratio;
    ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(middle.x()) + " " + std::to_string(middle.y())).c_str()),
              0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ruler->cursor().shape() == Qt::BitmapCursor; }, 10000))
        << "the ruler drags the zoomed-in file";
    const QCursor cursor = ruler->cursor();
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
}

TEST(EditorWindowInputOnAScaledScreen, RunsUnderAPrivateXServerAtTwiceTheScale)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is missing";
    const std::optional<int> status = XvfbServer::RunChildTests("EditorWindowInputTest.ScaledXcb*", true, 2);
    if (!status)
        GTEST_SKIP() << "no private X server with a window manager";
    EXPECT_EQ(*status, 0);
}

TEST(EditorWindowInputUnderAWindowManager, RunsUnderAPrivateXServerWithOpenbox)
{
    if (std::getenv("VELMORA_X11_CHILD") != nullptr)
        GTEST_SKIP();
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "xdotool is missing";
    const std::optional<int> status = XvfbServer::RunChildTests(
        "EditorWindowInputTest.Xcb*", true);
    if (!status)
        GTEST_SKIP() << "no private X server with a window manager";
    EXPECT_EQ(*status, 0);
}

} // namespace
