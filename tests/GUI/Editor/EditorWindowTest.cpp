// The editor window built on a sample: the wave editor view and what it
// holds (overview fit, frame window, info line, zoom menu, ruler corner),
// the window buttons and the views the window owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "CCommandHandler.h"
#include "CXAudioBusSetterGUI.h"
#include "CWindowPlacement.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAudioGeneratorPlayCtrlGUI.h"
#include "CXAudioSampleFrameWindowView.h"
#include "CXAudioSampleOverviewGUI.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CXButton.h"
#include "CXPictureSlider.h"
#include "CXPlaybackPositionGUI.h"
#include "CXRulerCornerView.h"
#include "CXTextControl.h"
#include "CXTimeRulerView.h"
#include "CXWaveEditorView.h"
#include "CXWaveformMarkers.h"
#include "CXEditorMarkerLayer.h"
#include "EditorTestSupport.h"
#include "../../Framework/FrameworkTestSupport.h"
#include "KeyModifiers.h"
#include "StatusCodes.h"

namespace {

using namespace edtest;
using namespace edgui;

// The expected values show two roundings. 44100 frames over 400 pixels is 110.25 and goes up to
// 111, while an exact 40000 / 400 stays 100. Coarser scales are multiples of 128: 44100 / 300 is
// 147 and becomes 256, and 102400 / 400 is exactly 256 yet moves on to 384. A file shorter than
// the view (400 frames in 856 pixels) stops at 1, and a width of 0 yields 0 instead of a division.
TEST(OverviewTest, FramesPerPixelFitTheWholeFile)
{
    struct Case {
        std::uint64_t frames;
        double width;
        std::int32_t framesPerPixel;
    };
    for (const Case c : {Case{44100, 400, 111}, Case{44100, 300, 256}, Case{102400, 400, 384}, Case{40000, 400, 100},
                         Case{400, 856, 1}, Case{44100, 0, 0}, Case{(1ull << 24) + 200000, 1000, 17024}}) {
        EXPECT_EQ(CXAudioSampleOverviewGUI::FitFramesPerPixel(c.frames, c.width), c.framesPerPixel)
            << c.frames << " in " << c.width;
    }
}

// The table is indexed by the item's position in the menu. The positions 0, 3, 5, 7, 10 and 13
// give 0, and the others run from 1112 to 1119 without a gap, so an item inserted into the menu
// shifts every entry after it.
TEST(WaveEditorViewTest, ZoomMenuItemsAndTheirMessages)
{
    const std::int32_t expected[14] = {0, 1112, 1113, 0, 1114, 0, 1115, 0, 1116, 1117, 0, 1118, 1119, 0};
    for (std::uint16_t item = 0; item < 14; ++item)
        EXPECT_EQ(CXWaveEditorView::ZoomMenuItemToMessage(item), expected[item]) << item;
}

// Records the commands the window's buttons send.
class RecordingHandler : public CCommandHandler {
public:
    std::vector<std::int32_t> mCommands;
    // The command is recorded and answered with true whatever its number; the parameter is
    // dropped, so tests can check which commands came and in what order, but not what they
    // carried.
    bool ObeyCommand(std::int32_t inCommand, void*) override
    {
        mCommands.push_back(inCommand);
        return true;
    }
};

// Opens a generated stereo file as a sample and builds a shown editor window on it. A test calls
// Build first and then works through mSample, mWindow and mEditor. The fixture keeps its own
// reference to the sample, so the sample can still be questioned after the window has closed.
class EditorWindowTest : public EditingTest {
protected:
    // Returns void because the fatal asserts need it. A failing assert leaves only this method,
    // not the calling test, so mWindow or mEditor may still be null when the caller goes on. To
    // build twice in one test, first reset the window and release the sample, as the bar test does
    // in its loop.
    void Build(std::uint32_t inFrames = 441000, int inFormat = SF_FORMAT_AIFF | SF_FORMAT_PCM_16)
    {
        // The name depends only on the format: 16-bit PCM gets "window.aif", any other format
        // "window.aifc". Two builds with one format therefore write to the same path.
        const std::string path = Path(inFormat == (SF_FORMAT_AIFF | SF_FORMAT_PCM_16) ? "window.aif" : "window.aifc");
        // Two interleaved channels need two values a frame, so the default 441000 frames (10
        // seconds) take 882000 values. The cast comes before the multiplication, so the product is
        // formed in size_t.
        WriteFile(path, Noise(static_cast<std::size_t>(inFrames) * 2), 2, 44100, inFormat);
        mSample = Open(path);
        ASSERT_NE(mSample, nullptr);
        // The window is handed the address of mHandler, so the handler has to outlive it.
        mWindow = std::make_unique<CXAudioFileEditorWnd>(CXAudioFileEditorWnd::kWindowName,
                                                         CXAudioFileEditorWnd::kInterfaceFile, &mHandler);
        ASSERT_TRUE(mWindow->IsLoaded());
        ASSERT_EQ(mWindow->Initialize(mSample), 0);
        mWindow->show();
        // Borrowed from the window: once mWindow is reset this pointer dangles until the next
        // Build sets it again.
        mEditor = mWindow->GetWaveEditorView();
        ASSERT_NE(mEditor, nullptr);
    }
    ~EditorWindowTest() override
    {
        // The window goes first, while the sample its views are attached to is still held; only
        // then is the fixture's reference given up. Both steps tolerate a Build that failed early
        // or a test that has already closed the window.
        mWindow.reset();
        if (mSample != nullptr)
            mSample->Release(nullptr);
    }

    // Declaration order matters here. The bus list is installed by its constructor, before a
    // window can ask for it, and since members are destroyed in reverse it is put back last, after
    // mWindow and mHandler are gone.
    TestBusses mBusses;
    RecordingHandler mHandler;
    CAudioSample* mSample = nullptr;
    std::unique_ptr<CXAudioFileEditorWnd> mWindow;
    CXWaveEditorView* mEditor = nullptr;
};

TEST_F(EditorWindowTest, InitializeBuildsEveryViewOnTheSample)
{
    Build();
    EXPECT_EQ(mEditor->GetScrollingView()->GetSample(), mSample);
    EXPECT_EQ(mEditor->GetOverview()->GetSample(), mSample);
    EXPECT_EQ(mEditor->GetOverview()->GetFrameWindowView(), mEditor->GetFrameWindow());
    EXPECT_EQ(mEditor->GetFrameWindow()->GetScrollingGUI(), mEditor->GetScrollingView());
    // Computed from the overview's real width, as the window's size depends on the screen it is
    // placed on.
    EXPECT_EQ(mEditor->GetOverview()->GetAudioFramesPerPix(),
              CXAudioSampleOverviewGUI::FitFramesPerPixel(441000, mEditor->GetOverview()->width()));
    // The frame window lies over the overview, so both need one scale for an x in one to mean the
    // same frame in the other.
    EXPECT_EQ(mEditor->GetFrameWindow()->GetFramesPerPixel(), mEditor->GetOverview()->GetAudioFramesPerPix());
    EXPECT_EQ(mEditor->GetInfoText()->GetDescriptor(), "AIFF-44100-16");
    EXPECT_EQ(mWindow->GetTransportBar()->GetManager(), mSample);
    EXPECT_NE(mWindow->GetTransportBar()->GetButton(kTransportCmdPlay), nullptr);
    EXPECT_EQ(mWindow->GetPositionDisplay()->GetManager(), mSample);
    EXPECT_EQ(mWindow->GetBusSelector()->GetManager(), mSample);
    EXPECT_NE(mEditor->GetRulerCorner(), nullptr);
    EXPECT_NE(mEditor->GetMarkerLayer(), nullptr);
}

// A 6-second file seen whole: the zoom steps leave room right of the file,
// and the time ruler's scale stops where the file ends, with the end's time
// as its last label; every time on it lies over the waveform's frame.
TEST_F(EditorWindowTest, TheTimeRulerEndsWhereTheFileEnds)
{
    constexpr double kRate = 44100.0;
    Build(static_cast<std::uint32_t>(6 * kRate));
    CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
    CXTimeRulerView* ruler = mEditor->GetTimeRuler();
    ASSERT_NE(ruler, nullptr);
    // A precondition: if the waveform filled its view there would be no empty room on the right,
    // and a ruler that ran on past the file would go unnoticed.
    ASSERT_LT(scrolling->GetImageWidth(), scrolling->width()) << "the whole file with room right of it";
    // The ruler and the waveform are separate widgets with their own origins, so positions are
    // compared in the window's coordinates.
    const auto inWindow = [&](const QWidget* inView, double inX) {
        return inView->mapTo(mWindow.get(), QPointF(inX, 0.0)).x();
    };
    // Goes from sample frame to image position to view position, which takes in the view's scroll
    // offset; the ruler's own mapping is held against this path.
    const auto waveX = [&](double inFrame) {
        return inWindow(scrolling, scrolling->ImageToFrameX(scrolling->SampleFrameToImage(inFrame)));
    };
    for (const double seconds : {0.0, 1.0, 2.5, 5.0, 6.0})
        EXPECT_NEAR(inWindow(ruler, ruler->SampleFrameToXCoord(seconds * kRate)), waveX(seconds * kRate), 1.0)
            << seconds << " s";

    const std::vector<CXTimeRulerView::Tick> ticks = ruler->TicksBetween(0, ruler->width());
    ASSERT_FALSE(ticks.empty());
    const CXTimeRulerView::Tick& last = ticks.back();
    EXPECT_TRUE(last.labelled && last.end) << "the last label is the file's end";
    EXPECT_NEAR(inWindow(ruler, last.x), waveX(6 * kRate), 1.0) << "and sits where the file ends";
    // Display mode 3 gives milliseconds: 6 * 44100 frames at 44100 Hz are 6 seconds, hence "6000".
    EXPECT_EQ(ruler->LabelOf(last, 3), "6000") << "reading its time in milliseconds";
}

// With the file's end at the ruler's right edge its label is drawn left of
// its tick, where the long tick of the label that gave way to it stands:
// that tick is drawn short, so no tick line crosses a label's text.
TEST_F(EditorWindowTest, NoLongTickCrossesARulerLabel)
{
    Build(6 * 44100);
    CXTimeRulerView* ruler = mEditor->GetTimeRuler();
    ASSERT_NE(ruler, nullptr);
    const std::vector<CXTimeRulerView::Tick> ticks = ruler->TicksBetween(0, ruler->width());
    ASSERT_FALSE(ticks.empty());
    ASSERT_TRUE(ticks.back().end);
    // Leaves just 10 pixels right of the end's tick, too few for its label, which forces the label
    // to the left side. The ticks were taken before this resize and their x is used again below,
    // so the check relies on the resize leaving the scale alone.
    ruler->resize(ticks.back().x + 10, ruler->height());
    const QFontMetricsF metrics(ruler->font());
    const std::vector<CXTimeRulerView::Label> labels = ruler->LabelsBetween(0, ruler->width(), metrics);
    ASSERT_FALSE(labels.empty());
    EXPECT_LT(labels.back().box.right(), ticks.back().x) << "the end's label is left of its tick";
    int crossing = 0;
    // Counts the vertical lines that are longer than a short tick and lie strictly inside a
    // label's box. A line on the box's edge is allowed, and so is a short tick below the text.
    for (const QLine& line : ruler->TickLinesBetween(0, ruler->width(), labels))
        for (const CXTimeRulerView::Label& label : labels)
            if (line.x1() == line.x2() && label.box.left() < line.x1() && line.x1() < label.box.right() &&
                std::abs(line.y2() - line.y1()) > CXTimeRulerView::kShortTick)
                ++crossing;
    EXPECT_EQ(crossing, 0);
}

// A marker head stands over the ruler's labels: the label under it moves
// clear of it and still shows, wherever the play position stands (the
// file's start, a labelled tick, the file's end); one that would then run
// into the next label is left out. No label lies under a head or another.
TEST_F(EditorWindowTest, TheRulerLabelsGiveWayToTheMarkerHeads)
{
    constexpr std::uint32_t kFrames = 6 * 44100;
    Build(kFrames);
    CXTimeRulerView* ruler = mEditor->GetTimeRuler();
    ASSERT_NE(ruler, nullptr);
    const QFontMetricsF metrics(ruler->font());
    const std::vector<CXTimeRulerView::Tick> ticks = ruler->TicksBetween(0, ruler->width());
    ASSERT_GT(ticks.size(), 30u);
    // Holds copies of the ticks. The cases below point into this vector, so nothing may be added
    // to it once they are set up.
    std::vector<CXTimeRulerView::Tick> labelled;
    for (const CXTimeRulerView::Tick& tick : ticks)
        if (tick.labelled)
            labelled.push_back(tick);
    ASSERT_GE(labelled.size(), 3u);
    const CXTimeRulerView::Tick& middle = labelled[labelled.size() / 2];
    // The inverse of the ruler's frame-to-x mapping, rounded to a whole frame because the go-to
    // command takes an integer position.
    const auto frameAt = [&](double inX) {
        return static_cast<std::uint32_t>(std::lround(ruler->XCoordToSampleFrame(inX)));
    };
    struct Case {
        const char* where;
        std::uint32_t frame;
        const CXTimeRulerView::Tick* shown;  // the tick whose label still shows, if any
    };
    // The third case puts the play head 50 pixels right of a labelled tick, where the label may
    // either move or be left out. It names no label for that reason, and only the overlap checks
    // apply to it.
    const Case cases[] = {
        {"start", 0, &labelled.front()},
        {"a labelled tick", frameAt(middle.x), &middle},
        {"the middle of a label", frameAt(middle.x + 50), nullptr},
        {"end", kFrames, &labelled.back()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The command takes a pointer to a mutable value and the case is const, so it gets a copy.
        std::uint32_t frame = c.frame;
        ASSERT_EQ(mSample->DoCommand(kTransportCmdGoTo, &frame), 0);
        const auto spans = mEditor->GetMarkerLayer()->GetMarkers().HeadSpans();
        ASSERT_FALSE(spans.empty());
        const std::vector<CXTimeRulerView::Label> labels = ruler->LabelsBetween(0, ruler->width(), metrics);
        bool shown = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const CXTimeRulerView::Label& label = labels[i];
            // The label is recognised by its text in the ruler's current display mode, since its
            // box may have been moved away from the tick.
            shown = shown || (c.shown != nullptr && label.text == ruler->LabelOf(*c.shown, ruler->GetDisplayMode()));
            for (const auto& [x, width] : spans) {
                // The head's box is given the ruler's full height, so a label can pass only by
                // standing beside the head, not above or below it.
                EXPECT_FALSE(label.box.intersects(QRectF(static_cast<double>(x), 0.0, width, ruler->height())))
                    << label.text << " under the head at " << x;
            }
            // Comparing direct neighbours is enough as long as the labels come in order from left
            // to right.
            if (i > 0) {
                EXPECT_FALSE(label.box.intersects(labels[i - 1].box)) << label.text << " over " << labels[i - 1].text;
            }
        }
        if (c.shown != nullptr) {
            EXPECT_TRUE(shown) << "the label under the play head still shows";
        }
    }
}

// A thousand markers added, then all removed with one command: the lines
// and the heads' mouse area follow every one of them, though they are
// rebuilt once for the whole burst, and the ruler's labels keep clear of
// the crowd of heads.
TEST_F(EditorWindowTest, ABurstOfMarkerChangesLeavesTheLinesAndHeadsInStep)
{
    // Spaced 400 frames apart, the last marker stands at frame 400000, still inside the default
    // file of 441000 frames.
    constexpr std::uint32_t kMarkers = 1000;
    Build();
    CXAudioSampleScrollingGUI* view = mEditor->GetScrollingView();
    QWidget* heads = mEditor->GetMarkerLayer()->GetHeadLayer();
    ASSERT_NE(heads, nullptr);
    // The view's marker list can hold other types too, so only the generic ones are picked out, in
    // the order in which the view keeps them.
    const auto genericLines = [view] {
        std::vector<std::uint32_t> frames;
        for (const WaveformMarkerItem& item : view->GetMarkerItems())
            if (item.type == kMarkerGeneric)
                frames.push_back(item.frame);
        return frames;
    };
    std::vector<std::uint32_t> added;
    for (std::uint32_t i = 1; i <= kMarkers; ++i) {
        MarkerPositionParams params;
        params.position = i * 400;
        ASSERT_EQ(mSample->DoCommand(kCmdAddGenericMarker, &params), 0);
        added.push_back(params.position);
    }
    // Checked before the event loop has run: the lines must be right as soon as they are asked
    // for. The heads' mouse mask is looked at only after processEvents, which lets the pending
    // rebuild happen.
    EXPECT_EQ(genericLines(), added);
    QCoreApplication::processEvents();
    const auto spans = mEditor->GetMarkerLayer()->GetMarkers().HeadSpans();
    ASSERT_GT(spans.size(), 4u);
    // A span is a pair of left edge and width; for instance a head at 10 that is 11 wide has its
    // middle at 10 + 5 = 15.
    const auto middle = [](const std::pair<std::int64_t, std::int32_t>& inSpan) {
        return inSpan.first + inSpan.second / 2;
    };
    // Tests one point of the head, its middle at half the layer's height, against the widget mask
    // that decides where the layer receives the mouse.
    const auto masked = [heads, middle](const std::pair<std::int64_t, std::int32_t>& inSpan) {
        return heads->mask().contains(QPoint(static_cast<int>(middle(inSpan)), heads->height() / 2));
    };
    for (const auto& span : spans) {
        // Heads cut off by the layer's left or right edge are passed over, as their middle may lie
        // outside the mask.
        if (span.first >= 0 && span.first + span.second < heads->width()) {
            EXPECT_TRUE(masked(span)) << "the head at " << span.first << " takes the mouse";
        }
    }
    // The ruler's labels step over the crowd of heads, or give way.
    CXTimeRulerView* ruler = mEditor->GetTimeRuler();
    for (const CXTimeRulerView::Label& label :
         ruler->LabelsBetween(0, ruler->width(), QFontMetricsF(ruler->font()))) {
        for (const auto& [x, width] : spans) {
            EXPECT_FALSE(label.box.intersects(QRectF(static_cast<double>(x), 0.0, width, ruler->height())))
                << label.text << " under the head at " << x;
        }
    }

    ASSERT_EQ(mSample->DoCommand(kCmdRemoveAllGenericMarkers, nullptr), 0);
    EXPECT_EQ(mSample->GetNumOfGenericMarkers(), 0u);
    EXPECT_TRUE(genericLines().empty());
    QCoreApplication::processEvents();
    const auto left = mEditor->GetMarkerLayer()->GetMarkers().HeadSpans();
    // Fewer, not none: heads that don't belong to generic markers, such as the play position's,
    // may remain.
    EXPECT_LT(left.size(), spans.size());
    for (const auto& span : spans) {
        // A removed head's place can still be covered by a head that stayed, and there the mask is
        // rightly set. Only middles outside every remaining span, counted from the left edge up to
        // but not including the right, must have left the mask.
        if (span.first >= 0 && span.first + span.second < heads->width() &&
            std::none_of(left.begin(), left.end(), [&](const auto& inLeft) {
                return middle(span) >= inLeft.first && middle(span) < inLeft.first + inLeft.second;
            })) {
            EXPECT_FALSE(masked(span)) << "no head at " << span.first << " any more";
        }
    }
}

TEST_F(EditorWindowTest, ANewWindowFitsTheScreenAndShowsTheWholeFile)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main(nullptr, Qt::Window);
    main.setGeometry(screen.left(), screen.top(), 300, 40);
    main.show();
    CWindowPlacement::SetMainWindow(&main);
    Build();
    // The placement holds a pointer to a local widget, so it is cleared before the test can end. A
    // failed assert inside Build returns to this point, so the line is still reached.
    CWindowPlacement::SetMainWindow(nullptr);
    // The main window takes the top 40 pixels of the screen's usable area, so the editor has to
    // fit in what is left, its title bar and borders included.
    EXPECT_TRUE(screen.adjusted(0, 40, 0, 0).contains(mWindow->frameGeometry()))
        << "below the main window, inside the screen";
    CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
    EXPECT_EQ(scrolling->width(), mWindow->width() - 44) << "the waveform takes the window's width";
    EXPECT_EQ(scrolling->GetOriginX(), 0);
    EXPECT_LE(scrolling->GetImageWidth(), scrolling->width()) << "the whole file is in view";
    // The image must take more than half of the view: in a view 856 pixels wide it has to be at
    // least 429. A wider gap would mean that a closer zoom step could have been used.
    EXPECT_GT(scrolling->GetImageWidth() * 2, scrolling->width()) << "and fills it as far as the zoom steps allow";

    // A smaller area: the window shrinks below its laid-out size and every
    // window button stays inside it.
    mWindow->PlaceInArea(QRect(10, 100, 700, 450));
    EXPECT_EQ(mWindow->frameGeometry(), QRect(10, 100, 700, 450));
    EXPECT_EQ(scrolling->width(), mWindow->width() - 44);
    for (std::int32_t id : {6000, 6001, 6002}) {
        const QWidget* button = mWindow->FindControlByID({CXButton::kKind, id});
        ASSERT_NE(button, nullptr) << id;
        // The button may sit inside nested views, so its corner is mapped to the window before it
        // is compared with the window's own rectangle.
        const QRect inWindow(button->mapTo(mWindow.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(mWindow->rect().contains(inWindow)) << id;
        EXPECT_TRUE(button->isVisible()) << id;
        const QWidget* info = mWindow->FindControlByID({TypeCode("info"), 1});
        ASSERT_NE(info, nullptr);
        // Each geometry is relative to the widget's parent, so this comparison counts on the two
        // sharing one.
        EXPECT_FALSE(info->geometry().intersects(button->geometry())) << "the info line gives way to " << id;
    }
}

TEST_F(EditorWindowTest, WindowButtonsAreDocumentCommands)
{
    Build(44100);
    // The messages are handed straight to the window, without clicking. Each one must reach the
    // handler as exactly one command, in order: 6000 as 4010, 6001 as 1301 and 6002 as 40171.
    for (std::int32_t message : {6000, 6001, 6002}) {
        std::int32_t value = 0;
        mWindow->ListenToMessageFromController(message, &value);
    }
    EXPECT_EQ(mHandler.mCommands, (std::vector<std::int32_t>{4010, 1301, 40171}));
}

// The tune slider of the transport row lies across the window: dragged
// right it speeds the play up (with Scrub on, scrubs forward), left it slows
// it down (scrubs backward), and let go it springs back to normal speed.
TEST_F(EditorWindowTest, TuneSliderFollowsAHorizontalDrag)
{
    Build(44100);
    CXPictureSlider* slider = mWindow->GetTransportBar()->GetTuneSlider();
    ASSERT_NE(slider, nullptr);
    ASSERT_GT(slider->width(), slider->height());
    // sendEvent delivers at once, so the tune can be read right after each call. The buttons
    // argument is what is still held down, which is why the release passes none.
    const auto mouse = [slider](QEvent::Type inType, QPointF inAt, Qt::MouseButtons inButtons) {
        QMouseEvent event(inType, inAt, slider->mapToGlobal(inAt), Qt::LeftButton, inButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    // Taken once, before the drag, and kept as the fixed reference although the knob moves away
    // from it. Pressing at the knob's centre keeps the offset between mouse and knob at zero.
    const QPointF grab = slider->GetKnobRect().center();
    const QPointF quarter(slider->width() / 4.0, 0.0);
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    mouse(QEvent::MouseMove, grab + quarter, Qt::LeftButton);
    EXPECT_GT(mSample->GetTune(), 1.25f) << "dragged right: faster";
    // Half of the mouse's way is enough: on a slider 200 pixels wide the mouse goes 50 and the
    // knob must have moved more than 25, which leaves room for the knob stopping at the end of its
    // track.
    EXPECT_GT(slider->GetKnobRect().center().x(), grab.x() + quarter.x() / 2) << "the knob follows the mouse";
    mouse(QEvent::MouseMove, grab - quarter, Qt::LeftButton);
    EXPECT_LT(mSample->GetTune(), 0.75f) << "dragged left of the centre: slower";
    EXPECT_LT(slider->GetKnobRect().center().x(), grab.x() - quarter.x() / 2);
    mouse(QEvent::MouseButtonRelease, grab - quarter, Qt::NoButton);
    EXPECT_FLOAT_EQ(mSample->GetTune(), 1.0f) << "let go: back to normal speed";
}

TEST_F(EditorWindowTest, ClosingGivesBackTheSample)
{
    Build(44100);
    // Counted with the window open, so it includes the fixture's own reference. That one remains
    // after the reset, so the count must fall but need not reach zero, and the sample is still
    // valid for the checks below.
    const std::int32_t held = mSample->GetNumOfReferences();
    mWindow.reset();
    EXPECT_LT(mSample->GetNumOfReferences(), held);
    EXPECT_EQ(mSample->GetViewCount(), 0u) << "every view left the sample";
}

TEST_F(EditorWindowTest, InfoLineNamesFloatSamples)
{
    Build(44100, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    const std::string text = mEditor->GetInfoText()->GetDescriptor();
    // Only the end of the text is compared, so the test does not depend on how the float variant
    // of the file type is named.
    EXPECT_TRUE(text.ends_with("-44100-32f")) << text;
}

TEST_F(EditorWindowTest, FrameWindowDragsZoomAndMoveTheScrollingView)
{
    Build();
    CXAudioSampleFrameWindowView* frame = mEditor->GetFrameWindow();
    CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
    const double f = frame->GetFramesPerPixel();
    ASSERT_GT(f, 0.0);

    // A range drawn from 100 to 200 px; back onto the anchor is one pixel.
    ASSERT_EQ(frame->StartTracking(QPointF(100, 5), 0), 0);
    EXPECT_TRUE(frame->IsDragging());
    // The first point is where the mouse is now, the second where it was before. With f = 512,
    // say, the range runs from frame 51200 to 102400.
    frame->HotSpotAction(QPointF(200, 5), QPointF(100, 5), true, 0);
    EXPECT_DOUBLE_EQ(frame->GetFrameStart(), 100 * f);
    EXPECT_DOUBLE_EQ(frame->GetFrameEnd(), 200 * f);
    frame->HotSpotAction(QPointF(100, 5), QPointF(200, 5), true, 0);
    // With the mouse back on the anchor the range keeps the width of one overview pixel, so it
    // can't become empty and leave the zoom without a length.
    EXPECT_DOUBLE_EQ(frame->GetFrameEnd() - frame->GetFrameStart(), f);
    frame->HotSpotAction(QPointF(200, 5), QPointF(100, 5), true, 0);
    frame->EndTracking(1, 1, 0);
    EXPECT_FALSE(frame->IsDragging());
    // The scrolling view zoomed to the range: it shows it whole.
    EXPECT_LE(frame->GetFrameStart(), 100 * f);
    // From here on the bounds come from the scrolling view, which works in whole pixels, so the
    // end may fall short by one of them.
    EXPECT_GE(frame->GetFrameEnd(), 200 * f - scrolling->GetAudioFramesPerPix());
    // Rounding the zoom up to a whole number of frames per pixel widens the range. Two extra
    // frames for each pixel of the view are allowed: 1712 frames for a width of 856.
    EXPECT_LE(frame->GetFrameEnd() - frame->GetFrameStart(), 100 * f + 2.0 * scrolling->width() * 1.0);

    // Alt drags the range: 5 px right moves the view by 5 overview pixels.
    ASSERT_EQ(frame->StartTracking(QPointF(150, 5), kModifierAlt), 0);
    // The Alt drag is accepted too, but it is a move of the existing range and does not count as
    // drawing one.
    EXPECT_FALSE(frame->IsDragging());
    const double before = frame->GetFrameStart();
    frame->HotSpotAction(QPointF(155, 5), QPointF(150, 5), true, kModifierAlt);
    // With f = 512, 5 overview pixels are 2560 frames; the scrolling view may land up to one of
    // its own pixels away.
    EXPECT_NEAR(frame->GetFrameStart(), before + 5 * f, scrolling->GetAudioFramesPerPix());
    frame->EndTracking(1, 1, kModifierAlt);
}

TEST_F(EditorWindowTest, FrameWindowWheelZoomsTheScrollingViewAndPassesTheEventOn)
{
    Build();
    CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
    scrolling->SetAudioFramesPerPix(64, true);
    // The wheel is acted on although the result is not 0, so a caller can't take this value to
    // mean that nothing happened. A step of 120 halves the scale from 64 to 32, and the step back
    // doubles it again.
    EXPECT_EQ(mEditor->GetFrameWindow()->HandleMouseWheelMoved(1, 120), -9874);
    EXPECT_EQ(scrolling->GetAudioFramesPerPix(), 32);
    mEditor->GetFrameWindow()->HandleMouseWheelMoved(1, -120);
    EXPECT_EQ(scrolling->GetAudioFramesPerPix(), 64);
}

TEST_F(EditorWindowTest, MouseModeButtonsFollowTheScrollingViewsMode)
{
    Build();
    CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
    EXPECT_EQ(scrolling->GetMouseMode(), CXAudioSampleScrollingGUI::kMouseModeSelection);
    EXPECT_EQ(mEditor->DoUpdateMouseMode(1501), 0) << "the window offers no buttons: nothing to show";

    // The buttons are children of the editor view, which deletes them, so the test must not.
    auto* selectButton = new CXButton(mEditor);
    auto* drawButton = new CXButton(mEditor);
    for (CXButton* button : {selectButton, drawButton}) {
        button->resize(30, 20);
        button->show();
    }
    selectButton->SetValueMessage(1500);
    drawButton->SetValueMessage(1501);
    mEditor->SetMouseModeButtons(selectButton, drawButton);
    EXPECT_EQ(selectButton->GetValue(), 1);
    EXPECT_EQ(drawButton->GetValue(), 0);
    // Starts listening only after the buttons took their first values, so its record begins empty.
    RecordingReceiver counter;
    drawButton->AddListener(&counter);
    selectButton->AddListener(&counter);

    std::uint32_t position = 300000;
    mSample->DoCommand(kTransportCmdGoTo, &position);
    // A coarse scale first, so that the jump to 1 frame per pixel can be seen.
    scrolling->SetAudioFramesPerPix(512, true);
    QTest::mouseClick(drawButton, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_EQ(scrolling->GetMouseMode(), CXAudioSampleScrollingGUI::kMouseModeDrawing);
    EXPECT_EQ(scrolling->GetAudioFramesPerPix(), 1) << "drawing starts at 1 frame per pixel";
    const double centre = scrolling->ImageToSampleFrame(static_cast<double>(scrolling->GetOriginX()) +
                                                        scrolling->width() * 0.5);
    EXPECT_NEAR(centre, 300000.0, 1.0) << "about the playback position";
    EXPECT_EQ(selectButton->GetValue(), 0);
    EXPECT_EQ(drawButton->GetValue(), 1);
    EXPECT_EQ(counter.mMessages, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1501, 1}}))
        << "only the click, no echo";

    // Any zoom out returns to selection, and the buttons show it.
    scrolling->DoHZoomOut(2);
    EXPECT_EQ(scrolling->GetMouseMode(), CXAudioSampleScrollingGUI::kMouseModeSelection);
    EXPECT_EQ(selectButton->GetValue(), 1);
    EXPECT_EQ(drawButton->GetValue(), 0);
    // Back to drawing, to try the second way out of it: a zoom to a range instead of a step out.
    scrolling->DoSetMouseMode(CXAudioSampleScrollingGUI::kMouseModeDrawing);
    ASSERT_EQ(drawButton->GetValue(), 1);
    ASSERT_EQ(scrolling->DoZoomFromTo(0, 44100), 0);
    EXPECT_EQ(scrolling->GetMouseMode(), CXAudioSampleScrollingGUI::kMouseModeSelection) << "a zoom to a range too";
    EXPECT_EQ(selectButton->GetValue(), 1);

    EXPECT_EQ(scrolling->DoSetMouseMode(2), kStatusBadArgument);
    EXPECT_EQ(scrolling->GetMouseMode(), CXAudioSampleScrollingGUI::kMouseModeSelection);
    EXPECT_EQ(mEditor->DoUpdateMouseMode(1502), kStatusBadArgument);
    EXPECT_EQ(selectButton->GetValue(), 1) << "an unknown mode leaves the buttons";
    // A button left silent after its value was set from code would no longer report the user's
    // clicks.
    EXPECT_TRUE(selectButton->IsBroadcasting());
    EXPECT_TRUE(drawButton->IsBroadcasting());
    EXPECT_EQ(counter.mMessages.size(), 1u);
}

// The bar over the overview marks what the scrolling view shows and never
// runs past the file's end, however far the view is zoomed out or scrolled.
TEST_F(EditorWindowTest, FrameWindowBarEndsWhereTheFileEnds)
{
    enum class View { kFullOut, kZoomedIn, kZoomedInAtEnd, kOutPastTheFile };
    struct Case {
        std::uint32_t frames;
        View view;
        bool showsTheEnd;
    };
    // The sizes differ in how they meet the scales: at 4 frames per pixel 30000 frames still take
    // 7500 pixels, while at 8192 the 441000 frames shrink to about 54 and the 1000 frames to less
    // than one.
    const Case cases[] = {
        {441000, View::kFullOut, true},        {441000, View::kZoomedIn, false},
        {441000, View::kZoomedInAtEnd, true},  {441000, View::kOutPastTheFile, true},
        {30000, View::kFullOut, true},         {30000, View::kZoomedInAtEnd, true},
        {1000, View::kOutPastTheFile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " view " + std::to_string(static_cast<int>(c.view)));
        Build(c.frames);
        CXAudioSampleFrameWindowView* frame = mEditor->GetFrameWindow();
        CXAudioSampleScrollingGUI* scrolling = mEditor->GetScrollingView();
        switch (c.view) {
        case View::kFullOut:
            ASSERT_EQ(scrolling->DoHFullZoomOut(), 0);
            break;
        case View::kZoomedIn:
            scrolling->SetAudioFramesPerPix(4, true);
            scrolling->ScrollToByAudioFrame(0.0, true);
            break;
        case View::kZoomedInAtEnd:
            scrolling->SetAudioFramesPerPix(4, true);
            scrolling->ScrollToByAudioFrame(static_cast<double>(c.frames), true);
            break;
        case View::kOutPastTheFile:
            scrolling->SetAudioFramesPerPix(8192, true);
            break;
        }
        const double f = frame->GetFramesPerPixel();
        ASSERT_GT(f, 0.0);
        // The file's end in overview pixels, left as a fraction because the bar's ends are
        // fractions too.
        const double fileEnd = c.frames / f;
        const auto [left, right] = frame->GetBarEnds();
        EXPECT_GE(left, 0.0);
        EXPECT_LT(left, right);
        if (c.showsTheEnd) {
            EXPECT_DOUBLE_EQ(right, fileEnd);
        } else {
            // At 4 frames per pixel a view 856 pixels wide shows 3424 of the 441000 frames, so the
            // bar ends far left of the middle.
            EXPECT_LT(right, fileEnd / 2.0);
        }

        // Drawn: no bar colour right of the file's end.
        QImage image(frame->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        frame->Draw(painter);
        painter.end();
        const QRgb back = CXFrameWindowView::kDefaultBackgroundColor.rgb();
        // Stays -1 when no bar is drawn. The upper limit would accept that, so it is the lower one
        // that catches a missing bar. The image's first and last columns are left out of the scan.
        int last = -1;
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, image.height() / 2) != back)
                last = x;
        // A bar that ends within a pixel may colour that pixel: with an end at 861.3 the last
        // coloured column may be 862, and must be at least 859.
        EXPECT_LE(last, static_cast<int>(std::ceil(fileEnd)));
        if (c.showsTheEnd) {
            EXPECT_GE(last, static_cast<int>(fileEnd) - 2);
        }
        // Clears the way for the next Build in the order the destructor uses. The pointer is set
        // to null so that the destructor does not release the last sample a second time.
        mWindow.reset();
        mSample->Release(nullptr);
        mSample = nullptr;
    }
}

TEST(FrameWindowTest, WithoutZoomNothingDividesByZero)
{
    // Built alone, with no scrolling view or overview, so its scale is still 0 when it is given a
    // range and told to draw.
    CXAudioSampleFrameWindowView frame;
    frame.resize(200, 12);
    frame.ChangeFrameWindow(0, 1000, false);
    QImage image(200, 12, QImage::Format_RGB32);
    QPainter painter(&image);
    frame.Draw(painter);
    painter.end();
    EXPECT_EQ(image.pixel(100, 6), CXFrameWindowView::kDefaultBackgroundColor.rgb()) << "no bar at zoom 0";
    EXPECT_EQ(frame.StartTracking(QPointF(10, 5), 0), kErrNilPointer) << "no scrolling view";
}

TEST_F(EditorWindowTest, RulerCornerFillsBelowItsImage)
{
    Build(44100);
    CXRulerCornerView* corner = mEditor->GetRulerCorner();
    corner->resize(44, 16);
    ASSERT_EQ(corner->SetGraphics("Marker01.png", 1), 0); // 11 pixels high
    // Filled with white first, so that a pixel the view left untouched can be told from a painted
    // one.
    QImage image(44, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    corner->Draw(painter);
    painter.end();
    const RGBColor back = corner->GetBackgroundColor();
    // Row 14 lies below the 11 rows of the image, so what is seen there is the fill. The colour's
    // 16-bit components are brought to 8 bits by QColor before they are compared with the pixel.
    EXPECT_EQ(image.pixel(20, 14), QColor::fromRgba64(back.red, back.green, back.blue).rgb());
    // The fill is framed at the sides: grey in the first column and black at x = 42, one short of
    // the last.
    EXPECT_EQ(image.pixel(0, 14), QColor::fromRgba64(0x8D00, 0x8D00, 0x8D00).rgb());
    EXPECT_EQ(image.pixel(42, 14), QColor(Qt::black).rgb());

    CXRulerCornerView loose;
    loose.resize(44, 16);
    image.fill(Qt::white);
    painter.begin(&image);
    loose.Draw(painter);
    painter.end();
    EXPECT_EQ(image.pixel(20, 14), QColor(Qt::white).rgb()) << "a corner without a waveform draws nothing";
}

} // namespace
