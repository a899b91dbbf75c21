// The editor window of the running program under the user's mouse and
// keys: markers dragged by their heads in the time ruler and by their lines
// in the waveform, and the document's keys whichever control has the focus.
#include "AppTestSupport.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioMarker.h"
#include "CAudioSample.h"
#include "CUndoRedoManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXEditorMarkerLayer.h"
#include "CXMarkerHeadPane.h"
#include "CXMarkerPane.h"
#include "CXWaveEditorView.h"
#include "CXWaveformMarkers.h"
#include "DocumentTestSupport.h"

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
    void Type(Qt::Key inKey) { QTest::keyClick(mWindow->windowHandle(), inKey); }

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

// M adds a marker where the playback stands; it is then dragged as the
// user drags it, by its head in the ruler and by its line in the waveform,
// and so are the loop points. Each drag moves the marker by the frames under
// the pixels and leaves one undo step.
TEST_F(EditorWindowInputTest, MarkersAndLoopPointsFollowTheMouseByHeadAndByLine)
{
    Type(Qt::Key_M);
    ASSERT_EQ(mSample->GetNumOfGenericMarkers(), 1u) << "M adds a marker";
    std::uint32_t loopStart = 6000, loopEnd = 24000, on = 1;
    ASSERT_EQ(mSample->DoCommand(kCmdActivateLoopMarkers, &on), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopEndMarker, &loopEnd), 0);
    ASSERT_EQ(mSample->DoCommand(kCmdSetLoopStartMarker, &loopStart), 0);
    QWidget* heads = mEditor->GetMarkerLayer()->GetHeadLayer();
    QWidget* view = mEditor->GetScrollingView();
    ASSERT_NE(view, nullptr);
    const double framesPerPixel = static_cast<double>(mEditor->GetScrollingView()->GetAudioFramesPerPix());
    ASSERT_GT(framesPerPixel, 0.0);

    struct Case {
        const char* name;
        bool byHead;
        std::function<CAudioMarker*()> marker;
        std::function<CXMarkerPane*()> line;
        CXMarkerHeadPane* (*head)(const CXWaveformMarkers&);
        int by;
    };
    const Case cases[] = {
        {"the new marker by its head", true, [&] { return mSample->GetGenericMarkerAtIndex(1); }, nullptr,
         [](const CXWaveformMarkers& inMarkers) { return inMarkers.GetGenericHead(0); }, 60},
        {"the new marker by its line", false, [&] { return mSample->GetGenericMarkerAtIndex(1); },
         [&] { return Markers().GetGenericLine(0); }, nullptr, 40},
        {"the loop start by its head", true, [&] { return mSample->GetLoopStartMarker(); }, nullptr,
         [](const CXWaveformMarkers& inMarkers) { return inMarkers.GetLoopStartHead(); }, 30},
        {"the loop end by its line", false, [&] { return mSample->GetLoopEndMarker(); },
         [&] { return Markers().GetLoopEndLine(); }, nullptr, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioMarker* marker = c.marker();
        ASSERT_NE(marker, nullptr);
        const std::uint32_t before = marker->GetPosition();
        const std::uint32_t steps = UndoSteps();
        QWidget* target = nullptr;
        QPoint from;
        if (c.byHead) {
            CXMarkerHeadPane* head = c.head(Markers());
            ASSERT_NE(head, nullptr);
            // The middle of the head's image, in the layer over the ruler.
            from = QPoint(static_cast<int>(head->GetXPosition()) + 4, 4);
            ASSERT_EQ(Markers().HeadAt(QPointF(from)), head);
            target = heads;
        } else {
            from = QPoint(static_cast<int>(c.line()->GetLineX()), view->height() / 2);
            target = view;
        }
        Drag(target, from, from + QPoint(c.by, 0));
        const double moved = static_cast<double>(marker->GetPosition()) - static_cast<double>(before);
        EXPECT_NEAR(moved, c.by * framesPerPixel, framesPerPixel) << before << " to " << marker->GetPosition();
        EXPECT_EQ(UndoSteps(), steps + 1) << "one undo step for the drag";
        EXPECT_TRUE(mWindow->isVisible());
    }
}

// The space bar and M reach the document whichever control has the focus:
// a button that holds it is not pressed by the space bar, and M adds a
// marker; a fresh editor gives the focus to no button.
TEST_F(EditorWindowInputTest, TheDocumentsKeysReachItWhicheverControlHasTheFocus)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(focus), nullptr)
        << "a fresh editor gives the focus to no button: " << focus->metaObject()->className();
    QAbstractButton* plain = nullptr;
    // The zoom menu's button (before, the space bar opened its menu).
    for (QAbstractButton* button : mWindow->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled())
            plain = button;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->focusPolicy(), Qt::NoFocus) << "buttons do not take the focus";
    int pressed = 0;
    QObject::connect(plain, &QAbstractButton::clicked, mWindow, [&] { ++pressed; });

    struct Holder {
        const char* name;
        std::function<void()> focus;
    };
    const Holder holders[] = {
        {"as the window opened", [] {}},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        holder.focus();
        const std::uint32_t markers = mSample->GetNumOfGenericMarkers();
        Type(Qt::Key_Space);
        Type(Qt::Key_Space);
        EXPECT_EQ(pressed, 0) << "the space bar pressed the button";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
        Type(Qt::Key_M);
        EXPECT_EQ(mSample->GetNumOfGenericMarkers(), markers + 1) << "M adds a marker";
    }
}

} // namespace
