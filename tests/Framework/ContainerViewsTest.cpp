// The container views: split view layout, drag and control data; the
// nine-image panel; image views; drags; and the interface files of the
// dialogs and drawers with what the code looks up in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QDrag>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "AppResources.h"
#include "CDragTask.h"
#include "CReceiver.h"
#include "CXBackSquareView.h"
#include "CXDragMimeData.h"
#include "CXHeaderImage.h"
#include "CXImage.h"
#include "CXInterfaceFile.h"
#include "CXScrollableView.h"
#include "CXSplitView.h"
#include "CXTestDLG.h"
#include "CXTextInputDLG.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "DragRunner.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Builds the view through the creator in a 200 x 100 frame. A failed Create is reported by
// EXPECT_EQ but doesn't end the test, so the caller has to check the returned pointer. The parent
// must outlive that pointer: a QWidget deletes its children, and the view would otherwise be
// deleted twice. Callers therefore declare the window first, since locals are destroyed in reverse
// order.
std::unique_ptr<CXSplitView> MakeSplit(bool inVertical, double inRatio, QWidget* inParent)
{
    CXSplitViewPrms prms;
    prms.mVertical = inVertical;
    prms.mRatio = inRatio;
    CXSplitView* view = nullptr;
    EXPECT_EQ(CXViewCreator::Create<CXSplitView>(&prms, QRect(0, 0, 200, 100), inParent, &view), kStatusNoErr);
    return std::unique_ptr<CXSplitView>(view);
}

} // namespace

TEST(SplitViewTest, LayoutDragAndControlData)
{
    QWidget window;
    window.resize(300, 200);
    auto split = MakeSplit(true, 0.5, &window);
    ASSERT_NE(split, nullptr);
    ASSERT_FLOAT_EQ(CXSplitView::GetVSplitterWidth(), 7.0f);
    auto* a = new QWidget;
    auto* b = new QWidget;
    EXPECT_EQ(split->SetSubViewA(a), kStatusNoErr);
    EXPECT_EQ(split->SetSubViewB(b), kStatusNoErr);
    // A null pane is refused and the one already set stays, since the geometry below still finds
    // pane A laid out.
    EXPECT_EQ(split->SetSubViewA(nullptr), kErrNilPointer);
    // The splitter takes 7 of the 200 pixels and the ratio divides the other 193. Half is 96.5, so
    // pane A gets 96, the splitter covers x 96 to 102, and pane B starts at 103 with the remaining
    // 97.
    EXPECT_EQ(a->geometry(), QRect(0, 0, 96, 100));
    EXPECT_EQ(b->geometry(), QRect(103, 0, 97, 100));
    // With the splitter on x 96 to 102, 98 hits it and 120 falls into pane B.
    EXPECT_EQ(split->HitTest(QPointF(98, 50)), CXSplitView::kPartSplitter);
    EXPECT_EQ(split->HitTest(QPointF(120, 50)), CXSplitView::kPartPaneB);
    window.show();

    // Dragged against the left edge the splitter stops there: pane A is 0 wide.
    QTest::mousePress(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(99, 50));
    // The press at x 99 took hold 3 pixels inside the splitter, which began at 96. The drag keeps
    // that offset: 60 - 3 = 57.
    QTest::mouseMove(split.get(), QPoint(60, 50));
    EXPECT_EQ(a->width(), 57);
    // Here -40 - 3 would give -43, which is limited to 0. Pane B then begins right after the
    // splitter, at 7.
    QTest::mouseMove(split.get(), QPoint(-40, 50));
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(b->x(), 7);
    QTest::mouseRelease(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(-40, 50));
    EXPECT_EQ(split->GetLastTrackPart(), CXSplitView::kPartNone) << "let go outside the view";
    // And at the right edge pane B is 0 wide.
    QTest::mousePress(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 50));
    // The splitter now covers x 0 to 6, so the press at 3 grabs it with the same offset of 3. The
    // move asks for 497 and is limited to 200 - 7 = 193, the whole width without the splitter.
    QTest::mouseMove(split.get(), QPoint(500, 50));
    QTest::mouseRelease(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 50));
    EXPECT_EQ(b->width(), 0);
    EXPECT_EQ(a->width(), 193);
    // A click on a pane moves nothing.
    QTest::mouseClick(split.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 50));
    EXPECT_EQ(split->GetLastTrackPart(), CXSplitView::kPartNone);
    EXPECT_EQ(a->width(), 193);

    const float half = 0.5f;
    const std::uint16_t shortValue = 1;
    // The ratio is a four-byte float. A two-byte value is refused by its size before it could be
    // read as one.
    EXPECT_EQ(split->SetData(kSplitViewRatio, &shortValue, sizeof shortValue), kStatusDataSizeMismatch);
    // Null data of the right size is not an error. The next line sets a real ratio before the
    // layout is looked at again.
    EXPECT_EQ(split->SetData(kSplitViewRatio, nullptr, 4), kStatusNoErr);
    EXPECT_EQ(split->SetData(kSplitViewRatio, &half, sizeof half), kStatusNoErr);
    // Setting the ratio lays out the panes at once: half of 193 is 96 again, down from the 193 the
    // drag left.
    EXPECT_EQ(a->width(), 96);
    float ratio = 0.0f;
    std::size_t size = 0;
    EXPECT_EQ(split->GetData(kSplitViewRatio, &ratio, sizeof ratio, &size), kStatusNoErr);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    EXPECT_EQ(size, sizeof(float));
    // The orientation is a one-byte flag, and 0 stacks the panes. Now the height is divided: 100 -
    // 7 = 93, so A gets 46, and B starts at 46 + 7 = 53 with the remaining 47.
    const std::uint8_t horizontal = 0;
    EXPECT_EQ(split->SetData(kSplitViewVertical, &horizontal, 1), kStatusNoErr);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 200, 46));
    EXPECT_EQ(b->geometry(), QRect(0, 53, 200, 47));

    // Two split views share the images; the images outlive the first.
    auto second = MakeSplit(false, 0.25, &window);
    // The first view has to go while the second exists, or the next line would not show that the
    // images are shared.
    split.reset();
    EXPECT_FLOAT_EQ(CXSplitView::GetHSplitterHeight(), 7.0f);
    second.reset();
    EXPECT_FLOAT_EQ(CXSplitView::GetHSplitterHeight(), -1.0f) << "the last one lets them go";
}

// Each row puts its ratio on a placeholder widget as a dynamic property and has the creator build
// the view from it. A number out of range is limited to 0 or 1, while a value that is no usable
// number fails the creation.
TEST(SplitViewTest, AbsurdPlaceholderPropertiesGiveDefaultsOrAStatus)
{
    struct Case {
        const char* name;
        // An invalid QVariant stands for a property that is not set at all.
        QVariant ratio;
        OSStatus status;
        float expected;
    };
    const Case cases[] = {
        {"NaN", QVariant(std::nan("")), kStatusBadArgument, 0.0f},
        {"text", QVariant(QStringLiteral("half")), kStatusBadArgument, 0.0f},
        {"too large", QVariant(7.5), kStatusNoErr, 1.0f},
        {"negative", QVariant(-2.0), kStatusNoErr, 0.0f},
        {"absent", QVariant(), kStatusNoErr, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* placeholder = new QWidget(&parent);
        placeholder->setObjectName("splW_1");
        placeholder->setGeometry(0, 0, 100, 50);
        if (c.ratio.isValid())
            placeholder->setProperty("splW_B002", c.ratio);
        // Starts at a value other than success, so a row that expects success fails if Create
        // leaves the status unwritten.
        OSStatus status = -1;
        CXSplitView* view = CXViewCreator::Create<CXSplitView>(placeholder, nullptr, true, &status);
        EXPECT_EQ(status, c.status);
        if (c.status == kStatusNoErr) {
            ASSERT_NE(view, nullptr);
            EXPECT_FLOAT_EQ(view->GetSplitRatio(), c.expected);
            // No property but the ratio is set on the placeholder, so the view is vertical without
            // being told.
            EXPECT_TRUE(view->IsVertical());
        } else {
            EXPECT_EQ(view, nullptr);
        }
    }
}

TEST(BackSquareViewTest, NinePiecesPlacedAndMissingOnesDrawNothing)
{
    CXBackSquareView view;
    std::array<std::string, 9> names;
    names.fill("Icon10320.png"); // 8 x 8
    ASSERT_EQ(view.SetGraphics(names, 1), kStatusNoErr);
    // The pieces are numbered row by row from the top left: 0, 2, 6 and 8 are the corners, 4 is
    // the centre.
    const std::array<QRect, 9> rects = view.PieceRects(100, 60);
    // The right corners start at 100 - 8 - 1 = 91 and the bottom ones at 60 - 8 - 1 = 51. The
    // pieces between them start at 8 and take what two corners leave: 100 - 16 = 84 across and 60
    // - 16 = 44 down.
    EXPECT_EQ(rects[2], QRect(91, 0, 8, 8));
    EXPECT_EQ(rects[8], QRect(91, 51, 8, 8));
    EXPECT_EQ(rects[1], QRect(8, 0, 84, 8));
    EXPECT_EQ(rects[4], QRect(8, 8, 84, 44));
    // As wide as the two corners: no top edge, no centre.
    const std::array<QRect, 9> narrow = view.PieceRects(16, 60);
    // The width left between the corners is 16 - 8 - 8 = 0, which makes both rectangles empty. The
    // corners keep their size.
    EXPECT_TRUE(narrow[1].isEmpty());
    EXPECT_TRUE(narrow[4].isEmpty());
    EXPECT_FALSE(narrow[0].isEmpty());

    // A missing file in place 4: places 1 to 3 take theirs, the rest keep theirs.
    names[0] = "HRidges.png";
    // Index 3 is the fourth place. The names are taken in order, so the failure here comes before
    // the empty name at index 5 is reached.
    names[3] = "Missing.png";
    names[5] = "";
    EXPECT_EQ(view.SetGraphics(names, 1), kStatusParamErr);
    EXPECT_TRUE(view.HasImage(5)) << "after the failure: kept";
    names[3] = "Icon10320.png";
    EXPECT_EQ(view.SetGraphics(names, 1), kStatusNoErr);
    // This time the call gets as far as index 5, where an empty name releases the image and still
    // counts as success.
    EXPECT_FALSE(view.HasImage(5));
    view.resize(100, 60);
    // An untouched view of the same size gives the reference picture. Comparing with it leaves out
    // whatever the background looks like.
    CXBackSquareView empty;
    empty.resize(100, 60);
    EXPECT_EQ(view.grab().toImage(), empty.grab().toImage()) << "one image missing: nothing drawn";
    names[5] = "Icon10320.png";
    ASSERT_EQ(view.SetGraphics(names, 1), kStatusNoErr);
    EXPECT_NE(view.grab().toImage(), empty.grab().toImage());
}

TEST(ImageViewTest, ImagesLoadReleaseAndDrawTheirBorder)
{
    CXHeaderImage header;
    header.resize(40, 16);
    EXPECT_EQ(header.SetGraphics("HeaderStrip.png", 1), kStatusNoErr);
    EXPECT_TRUE(header.HasImage());
    // An empty name is a request to release the image, not an error. A name that can't be loaded
    // gives kStatusParamErr instead.
    EXPECT_EQ(header.SetGraphics("", 1), kStatusNoErr);
    EXPECT_FALSE(header.HasImage());
    EXPECT_EQ(header.SetGraphics("NotThere.png", 1), kStatusParamErr);
    EXPECT_EQ(header.SetGraphics("../secret.png", 1), kStatusParamErr);
    // Colour components run from 0 to 65535, so full red arrives as 255 in the 8-bit picture. The
    // border is drawn although the last successful call released the image.
    header.SetLeftBorderColor({65535, 0, 0});
    const QImage drawn = header.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(0, 8), QColor(255, 0, 0));
}

TEST(DragTaskTest, FlavoursInProcessDataAndPromisedFiles)
{
    struct Dragged {
        int id = 42;
    } dragged;
    CXDragMimeData data;
    // A flavour's four letters become the end of its MIME format name, which is how the checks
    // below find it.
    data.AddFlavor(TypeCode("RgeD"), QByteArray("region"));
    // The pointer itself is handed over, not a copy of the struct: the same address comes back
    // below. The dragged object therefore has to live as long as the drag data is in use.
    data.SetInProcess(TypeCode("VmAD"), &dragged);
    EXPECT_TRUE(data.hasFormat("application/x-velmora-RgeD"));
    EXPECT_EQ(CXDragMimeData::InProcess<Dragged>(&data, TypeCode("VmAD")), &dragged);
    // The type given to SetInProcess is remembered, so asking for the same code as an int gives
    // null, not a wrong cast.
    EXPECT_EQ(CXDragMimeData::InProcess<int>(&data, TypeCode("VmAD")), nullptr) << "another type";
    QMimeData foreign;
    // The format name matches the in-process flavour, but this is a plain QMimeData with bytes
    // only. The name alone must not be enough to get a pointer.
    foreign.setData("application/x-velmora-VmAD", QByteArray("1234"));
    EXPECT_EQ(CXDragMimeData::InProcess<Dragged>(&foreign, TypeCode("VmAD")), nullptr)
        << "another program's drag never casts";

    // The environment variable must be set before the test runs, because a path can't be built
    // from a null pointer.
    const std::filesystem::path file = std::filesystem::path(std::getenv("VELMORA_HOME")) / "promised.wav";
    int writes = 0;
    data.SetPromisedFile([&] {
        ++writes;
        std::ofstream(file) << "RIFF";
        return file.string();
    });
    // The file list is announced before the file exists. The first call of urls() runs the
    // function that writes it.
    EXPECT_TRUE(data.formats().contains("text/uri-list"));
    EXPECT_EQ(writes, 0) << "nothing written until asked";
    const QList<QUrl> urls = data.urls();
    ASSERT_EQ(urls.size(), 1);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), file.string());
    // A second request is answered from the first result, so the count stays at 1. A drop target
    // may ask more than once.
    data.urls();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(DragTaskTest, DoDragRunsThroughTheRunner)
{
    class FlavouredTask : public CDragTask {
    public:
        using CDragTask::CDragTask;
        // DoDrag calls this hook before the runner gets the drag, which is why the formats seen in
        // Run already contain the flavour.
        void AddFlavors(CXDragMimeData& ioData) override { ioData.AddFlavor(TypeCode("PtFv"), "track"); }
    };
    class Runner : public DragRunner {
    public:
        Qt::DropAction mAnswer = Qt::CopyAction;
        QStringList mFormats;
        // Registers itself in place of a real drag, which would wait for the mouse. The destructor
        // takes the registration back on each way out of the test, so no pointer to a dead local
        // remains.
        Runner() { DragRunner::Set(this); }
        ~Runner() override { DragRunner::Set(nullptr); }
        // A copy's destructor would clear the registration while the original is still in use.
        Runner(const Runner&) = delete;
        Runner& operator=(const Runner&) = delete;
        Qt::DropAction Run(QDrag& ioDrag) override
        {
            // The formats are copied here because the mime data belongs to the QDrag and can't be
            // relied on after the run.
            mFormats = ioDrag.mimeData()->formats();
            return mAnswer;
        }
    } runner;
    QWidget source;
    FlavouredTask task(&source, QRect(0, 0, 50, 20));
    EXPECT_EQ(task.DoDrag(), kStatusNoErr);
    EXPECT_TRUE(runner.mFormats.contains("application/x-velmora-PtFv"));
    EXPECT_FALSE(task.GetDragReference()->pixmap().isNull()) << "the outline of the rectangle";
    // Qt reports a drop that nobody accepted as IgnoreAction, and DoDrag turns that into a
    // cancelled status.
    runner.mAnswer = Qt::IgnoreAction;
    CDragTask plain(&source, QRect(0, 0, 10, 10));
    EXPECT_EQ(plain.DoDrag(), kStatusUserCanceled) << "nobody took it";
    EXPECT_EQ(plain.MakeDragRect(nullptr, QRect()), kStatusBadArgument);
    // A constructor has no status to return, so a missing source widget is reported by an
    // exception.
    EXPECT_THROW(CDragTask(nullptr, QRect()), LException);
}

TEST(ContainerInterfaceFilesTest, EveryWindowAndIDTheCodeAsksForExists)
{
    struct Need {
        const char* file;
        const char* window;
        std::vector<ControlID> ids;
    };
    // The drawer needs ten controls: the table, the vertical bar, four images and four buttons.
    std::vector<ControlID> drawer{CXUndoRedoMgrWnd::kTableID, CXUndoRedoMgrWnd::kVerticalBarID};
    for (std::int32_t id = 1000; id <= 1003; ++id)
        drawer.push_back({TypeCode("hImg"), id});
    for (std::int32_t id = 1251; id <= 1254; ++id)
        drawer.push_back({TypeCode("cBtn"), id});
    // The four dialogs share these two buttons, so each list below starts as a copy of this one.
    const std::vector<ControlID> buttons{kDialogOKButtonID, kDialogCancelButtonID};
    std::vector<ControlID> text = buttons;
    text.push_back(kTextInputFieldID);
    std::vector<ControlID> time = buttons;
    for (std::int32_t id : CXTimeTextInputDLG::kFieldIDs)
        time.push_back({TypeCode("txtI"), id});
    std::vector<ControlID> test = buttons;
    test.push_back(CXTestDLG::kToggleID);
    const Need needs[] = {
        {CXUndoRedoMgrWnd::kFileName, CXUndoRedoMgrWnd::kWindowName, drawer},
        {kTextInputDLGsFile, "CXTextInputDLG", text},
        {kTextInputDLGsFile, CXIntegerNumericalTextInputDLG::kWindowName, text},
        {kTextInputDLGsFile, CXTimeTextInputDLG::kWindowName, time},
        {CXTestDLG::kFileName, CXTestDLG::kWindowName, test},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(std::string(need.file) + "/" + need.window);
        CXWindow window(need.window, need.file);
        // Ends the test at the first window that won't load, since a search in it would tell
        // nothing. A missing control is only recorded, so one run lists them all.
        ASSERT_TRUE(window.IsLoaded()) << CXViewCreator::GetLastFailure();
        for (const ControlID& id : need.ids)
            EXPECT_NE(window.FindControlByID(id), nullptr) << id.ToString();
    }
}

TEST(ScrollableViewTest, ScrollsWithinTheImageAndTellsItsReceivers)
{
    class Counter : public CReceiver {
    public:
        int mResized = 0;
        int mScrolled = 0;
        ScrollPosition mLast;
        // What inParam points to depends on the message, so it is read as a position for the
        // scroll message alone. The position is copied so that it can be checked after the call.
        OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
        {
            if (inMessage == kMsgImageResized)
                ++mResized;
            if (inMessage == kMsgImageScrolled) {
                ++mScrolled;
                mLast = *static_cast<const ScrollPosition*>(inParam);
            }
            return 0;
        }
    } counter;
    // The receiver is declared before the view and so outlives it. It is also removed at the end,
    // before either is destroyed.
    CXScrollableView view;
    view.resize(300, 400);
    // Qt holds back the resize event of a hidden widget until it is shown. The view has to be
    // visible for the later resize to act at once.
    view.show();
    view.AddReceiver(&counter);
    view.ResizeImageTo(1000, 400, false);
    view.ResizeImageTo(1000, 400, false);
    EXPECT_EQ(counter.mResized, 2) << "also when the size stays";
    // The furthest position is 1000 - 300 = 700 across and 400 - 400 = 0 down, so 900, 50 ends at
    // 700, 0.
    EXPECT_TRUE(view.ScrollTo(std::int64_t{900}, std::int64_t{50}, true));
    // The same request is limited to 700, 0 again. Nothing moves, so the answer is false and no
    // receiver is told.
    EXPECT_FALSE(view.ScrollTo(std::int64_t{900}, std::int64_t{50}, true));
    EXPECT_EQ(counter.mScrolled, 1);
    EXPECT_EQ(counter.mLast.x, 700);
    EXPECT_EQ(counter.mLast.y, 0);
    // The origin goes against the delta: 700 - 50 = 650.
    EXPECT_TRUE(view.ScrollBy(50, 0, true));
    EXPECT_EQ(view.GetOriginX(), 650) << "a positive delta moves the image right";
    EXPECT_FALSE(view.ScrollBy(0, 0, true));
    // A wider frame moves the position back within the image.
    view.resize(800, 400);
    // With 800 visible the furthest origin is 1000 - 800 = 200, so 650 is pulled back, and the
    // receivers hear of it as of a scroll.
    EXPECT_EQ(view.GetOriginX(), 200);
    EXPECT_EQ(counter.mLast.x, 200);
    view.RemoveReceiver(&counter);
}
