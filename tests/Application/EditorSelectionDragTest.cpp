// The selection of an editor window dragged out by its waveform (pressed on
// the selection, held, moved) and dropped on the PlayList window's timeline
// or region list, or on the batch window's table: the receiver gets the
// drag the waveform made and takes the selection itself, once; a waveform
// refuses it. The drop is delivered as the window system delivers it inside
// one process: enter, move and drop events on the widget under the point
// that takes drops.
#include "ActiveEditorTestSupport.h"
#include "AppTestSupport.h"
#include "DocumentTestSupport.h"

#include <functional>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QTest>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXBatchProcessorDocWnd.h"
#include "CXBatchProcessorGUI.h"
#include "CXDragMimeData.h"
#include "CXPlayListDocWnd.h"
#include "CXPlayListRegionListGUI.h"
#include "CXPlayListWaveEditorView.h"
#include "CXPLWaveformScrollingGUI.h"
#include "CXWaveEditorView.h"
#include "DragRunner.h"
#include "Ticks.h"

using namespace apptest;

namespace {

constexpr std::uint32_t kSelStart = 11025;
constexpr std::uint32_t kSelEnd = 22050;

std::uint32_t sTicks = 1000;
std::uint32_t Ticks()
{
    return sTicks;
}

// Drops every drag on a widget at a point of it.
class DropAt : public DragRunner {
public:
    DropAt() { DragRunner::Set(this); }
    ~DropAt() override { DragRunner::Set(nullptr); }
    DropAt(const DropAt&) = delete;
    DropAt& operator=(const DropAt&) = delete;

    Qt::DropAction Run(QDrag& ioDrag) override
    {
        ++runs;
        QWidget* receiver = target->childAt(point);
        if (receiver == nullptr)
            receiver = target;
        while (receiver != nullptr && !receiver->acceptDrops())
            receiver = receiver->parentWidget();
        if (receiver == nullptr)
            return Qt::IgnoreAction;
        const QPoint local = receiver->mapFrom(target, point);
        QMimeData* data = ioDrag.mimeData();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(local, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(local, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &move);
        if (!move.isAccepted())
            return Qt::IgnoreAction;
        QDropEvent drop(QPointF(local), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        if (const auto* ours = dynamic_cast<const CXDragMimeData*>(data))
            promisedPath = ours->GetPromisedPath();
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    QWidget* target = nullptr;
    QPoint point;
    int runs = 0;
    std::string promisedPath;
};

class EditorSelectionDragTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        mFile = doctest::WriteConstantSound((fs::path(Home()) / "dragged.wav").string(), 0.25f);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
        mEditor = OpenInActiveEditor(mApp, mFile);
        ASSERT_NE(mEditor, nullptr);
        CAudioSelection range(kChannelBoth, kSelStart, kSelEnd);
        ASSERT_TRUE(mEditor->ObeyCommand(EditorCmd::kSetSelection, &range));
        mView = mEditor->GetEditorWindow()->GetWaveEditorView()->GetScrollingView();
        ASSERT_NE(mView, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        AppDialogsFixture::TearDown();
    }

    // The waveform's own gesture: pressed inside the selection, held past
    // the drag delay, moved. Each drag presses at another third of the
    // selection, so that two drags in a row are not taken for a double click.
    void DragSelection()
    {
        double start = 0.0, end = 0.0;
        std::int32_t channel = 0;
        ASSERT_TRUE(mView->GetLocalSelection(&start, &end, &channel));
        ASSERT_GT(end - start, 3.0 * QApplication::startDragDistance());
        const double third = (end - start) / 3.0;
        const QPoint press(static_cast<int>(start + third * (1 + mDrags++ % 2)), mView->height() / 2);
        TickClock::SetSource(&Ticks);
        QTest::mousePress(mView, Qt::LeftButton, {}, press);
        sTicks += CXAudioSampleWaveformGUI::kHoldToDragTicks + 1;
        QTest::mouseMove(mView, press + QPoint(12, 0));
        QTest::mouseRelease(mView, Qt::LeftButton, {}, press + QPoint(12, 0));
        TickClock::SetSource(nullptr);
        QCoreApplication::processEvents();
    }

    std::size_t OpenDocuments() const
    {
        std::size_t count = 0;
        for (const CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            count += document->IsClosed() ? 0 : 1;
        return count;
    }

    CXPlayListDocWnd& PlayListWindow()
    {
        EXPECT_EQ(mApp.GetPlayListDoc()->OpenWindow(), 0);
        auto* window = dynamic_cast<CXPlayListDocWnd*>(mApp.GetPlayListDoc()->GetDocWindow());
        EXPECT_NE(window, nullptr);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    RecordingApp mApp;
    std::string mFile;
    CAudioFileEditorDoc* mEditor = nullptr;
    CXAudioSampleScrollingGUI* mView = nullptr;
    int mDrags = 0;
};

// On the PlayList window, the timeline and the region list alike: one region
// of the selection's length, no file written for it and no editor opened on
// one.
TEST_F(EditorSelectionDragTest, OnThePlayListOneRegionOfTheSelectionsLengthIsAdded)
{
    struct Case {
        const char* where;
        std::function<QWidget*(CXPlayListDocWnd&)> target;
    };
    const Case cases[] = {
        {"timeline", [](CXPlayListDocWnd& w) -> QWidget* { return w.GetEditorPane()->GetScrollingView(); }},
        {"region list", [](CXPlayListDocWnd& w) -> QWidget* { return w.GetRegionList(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CXPlayListDocWnd& window = PlayListWindow();
        CPlayList* playList = mApp.GetPlayListDoc()->GetPlayList();
        DropAt runner;
        runner.target = c.target(window);
        ASSERT_NE(runner.target, nullptr);
        runner.point = runner.target->rect().center();
        const std::uint32_t regions = playList->GetRegionsCount();
        const std::size_t documents = OpenDocuments();
        DragSelection();
        ASSERT_EQ(runner.runs, 1) << "the waveform started one drag";
        ASSERT_EQ(playList->GetRegionsCount(), regions + 1);
        EXPECT_EQ(playList->GetRegionLength(static_cast<std::int32_t>(regions + 1)), kSelEnd - kSelStart);
        EXPECT_EQ(runner.promisedPath, "") << "the selection itself was taken, not a file written from it";
        EXPECT_EQ(OpenDocuments(), documents);
        EXPECT_EQ(mEditor->GetAudioSample()->GetAudioSelectionStart(), kSelStart) << "the selection stays";
        EXPECT_EQ(mEditor->GetAudioSample()->GetAudioSelectionEnd(), kSelEnd);
    }
}

// Back on the waveform it came from: the selection is only promised as a
// file, so the waveform refuses it; no file is written and no editor opened.
TEST_F(EditorSelectionDragTest, OnItsOwnWaveformItIsRefused)
{
    DropAt runner;
    runner.target = mView;
    runner.point = mView->rect().center();
    const std::size_t documents = OpenDocuments();
    DragSelection();
    ASSERT_EQ(runner.runs, 1);
    EXPECT_EQ(runner.promisedPath, "") << "no file was written from the selection";
    EXPECT_EQ(OpenDocuments(), documents);
    EXPECT_EQ(mEditor->GetAudioSample()->GetAudioSelectionStart(), kSelStart);
    EXPECT_EQ(mEditor->GetAudioSample()->GetAudioSelectionEnd(), kSelEnd);
}

// On the batch window's table: one item, the selection of the editor's file.
TEST_F(EditorSelectionDragTest, OnTheBatchTableOneItemOfTheSelectionIsAdded)
{
    CBatchProcessorDoc* batch = mApp.GetBatchProcessorDoc();
    ASSERT_NE(batch, nullptr);
    CXBatchProcessorDocWnd* window = batch->GetBatchWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    QCoreApplication::processEvents();
    DropAt runner;
    runner.target = window->GetTable();
    runner.point = runner.target->rect().center();
    const std::size_t documents = OpenDocuments();
    DragSelection();
    ASSERT_EQ(runner.runs, 1);
    ASSERT_EQ(batch->GetTracksCount(), 1u);
    EXPECT_EQ(batch->GetProcessor()->GetItemStart(1), kSelStart);
    EXPECT_EQ(batch->GetProcessor()->GetItemLength(1), kSelEnd - kSelStart);
    EXPECT_EQ(runner.promisedPath, "");
    EXPECT_EQ(OpenDocuments(), documents);
}

} // namespace
