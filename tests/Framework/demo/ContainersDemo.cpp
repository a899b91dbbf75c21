// A document-like window with a split view (a long table on the left, a
// hierarchy table on the right) and its undo history drawer with a few
// actions, one of them undone: for looking at the tables, the scroller, the
// splitter and the drawer as a user sees them.
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>

#include "CUndoRedoAction.h"
#include "CUndoRedoManager.h"
#include "CXHierarchyTable.h"
#include "CXScrollerView.h"
#include "CXSplitView.h"
#include "CXTableArrayStorage.h"
#include "CXTableMonoGeometry.h"
#include "CXTableMultiGeometry.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXViewCreator.h"
#include "CXViewRegistry.h"
#include "CXWindowedApplication.h"

namespace {

// Shows two tables side by side in one window, with an undo history drawer attached to it. Both
// table classes set their geometry and storage, then their columns, in the constructor, and paint
// each cell themselves. The number table draws from the cell position alone, while the tree reads
// its text from storage. main fills the tables, hands them to the split view, records the undo
// actions and then enters the event loop.
class NumberTable : public CXTableView {
public:
    NumberTable()
    {
        // The 4 given to the storage matches the sizeof i that main passes with each block of
        // rows.
        SetTableGeometry(new CXTableMonoGeometry(this, 90, 16));
        SetTableStorage(new CXTableArrayStorage(this, 4));
        InsertCols(2, 0, nullptr, 0, false);
        const RGBColor back{60000, 60000, 60000};
        SetBackColor(&back);
    }
    void DrawCell(const STableCell& inCell, const QRect& inRect, QPainter& ioPainter) override
    {
        // The fill stops one pixel above the cell's bottom, which leaves a line between rows in
        // whatever lies behind.
        ioPainter.fillRect(inRect.adjusted(0, 0, 0, -1), inCell.row % 2 == 0 ? QColor(236, 236, 236) : Qt::white);
        ioPainter.drawText(inRect.adjusted(4, 0, 0, 0), Qt::AlignVCenter,
                           inCell.col == 1 ? QStringLiteral("Row %1").arg(inCell.row)
                                           : QString::number(inCell.row * 16));
    }
};

class TreeTable : public CXHierarchyTable {
public:
    TreeTable()
    {
        SetTableGeometry(new CXTableMultiGeometry(this, 220, 18));
        SetTableStorage(new CXTableArrayStorage(this, 0));
        InsertCols(1, 0, nullptr, 0, false);
        const RGBColor back{65535, 65535, 65535};
        SetBackColor(&back);
    }
    void DrawCell(const STableCell& inCell, const QRect& inRect, QPainter& ioPainter) override
    {
        // Cells arrive by visible row, but data and nesting go by the row of the fully opened
        // tree. With Chorus collapsed, visible row 6 is Outro, which is row 8 there.
        const std::uint32_t row = GetWideOpenIndex(inCell.row);
        char text[64] = {};
        // One byte less than the zeroed buffer, so a terminator remains. GetCellData must set this
        // to the length read, since it is the text's length below.
        std::uint32_t size = sizeof text - 1;
        GetCellData({row, 1}, text, size);
        DrawDropFlag(ioPainter, inCell, row);
        // Text starts at 22 pixels plus 14 per nesting level, so level 2 starts at 50.
        ioPainter.drawText(inRect.adjusted(22 + 14 * static_cast<int>(GetNestingLevel(row)), 0, 0, 0),
                           Qt::AlignVCenter, QString::fromUtf8(text, static_cast<int>(size)));
    }
};

// A scroller with its bar at the right.
class ScrolledPane : public QWidget {
public:
    QScrollBar* mBar = new QScrollBar(Qt::Vertical, this);
    CXScrollerView* mScroller = new CXScrollerView(this);

protected:
    void resizeEvent(QResizeEvent*) override
    {
        mBar->setGeometry(width() - 16, 0, 16, height());
        mScroller->setGeometry(0, 0, width() - 16, height());
    }
};

void Record(CUndoRedoManager& ioManager, const char* inText)
{
    CUndoRedoAction* action = nullptr;
    // If no action is prepared, nothing is recorded and the caller is not told.
    if (ioManager.PrepareUndo(&action, CXString(inText)) == 0 && action != nullptr) {
        UndoRedoAddActionRecord record{0, action};
        ioManager.DoCommand(kUndoRedoCmdAddAction, &record);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("VELMORA_RESOURCES", VELMORA_RESOURCES, 0);
    QApplication qtApplication(argc, argv);
    CXWindowedApplication application;
    if (application.InitApplication() != 0)
        return 1;
    CXViewRegistry::RegisterFrameworkClasses();

    // Declared after the QApplication, so it is destroyed before it, as Qt requires of widgets.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora tables"));
    window.resize(560, 420);
    window.move(330, 60);
    CXSplitViewPrms prms;
    prms.mRatio = 0.42;
    CXSplitView* split = nullptr;
    CXViewCreator::Create<CXSplitView>(&prms, QRect(0, 0, 560, 420), &window, &split);
    split->SetBindingsKind(1, 2, 1, 2);

    auto* left = new ScrolledPane;
    auto* numbers = new NumberTable;
    // Ten blocks of 1000 rows, each placed after the i rows already there. The stored value is
    // never drawn.
    for (std::int32_t i = 0; i < 10000; i += 1000)
        numbers->InsertRows(1000, static_cast<std::uint32_t>(i), &i, sizeof i, false);
    left->mScroller->SetScrollBars(nullptr, left->mBar);
    left->mScroller->InstallView(numbers);
    split->SetSubViewA(left);
    // Rows are 16 pixels high, so 79840 pixels puts row 4991 at the top.
    numbers->ScrollTo(std::int64_t{0}, std::int64_t{16 * 4990}, false);

    auto* tree = new TreeTable;
    // The number after each name is its length in bytes without the terminator. Rows that get
    // children pass true next, leaves false.
    const std::uint32_t markers = tree->InsertSiblingRows(1, 0, "Markers", 7, true, false);
    tree->AddLastChildRow(markers, "Intro", 5, false, false);
    tree->AddLastChildRow(markers, "Verse", 5, false, false);
    // The tree is filled from top to bottom, so no insertion lands above a row whose number is
    // still in use.
    const std::uint32_t regions = tree->InsertSiblingRows(1, markers, "Regions", 7, true, false);
    const std::uint32_t chorus = tree->AddLastChildRow(regions, "Chorus", 6, true, false);
    tree->AddLastChildRow(chorus, "Take 1", 6, false, false);
    tree->AddLastChildRow(chorus, "Take 2", 6, false, false);
    tree->AddLastChildRow(regions, "Outro", 5, false, false);
    tree->CollapseRow(chorus);
    split->SetSubViewB(tree);

    // Declared before the drawer, so it outlives it.
    CUndoRedoManager manager;
    CXUndoRedoMgrWnd drawer(&window, 2);
    drawer.SetDrawerOffsets(0, 16);
    drawer.Initialize(&manager);
    for (const char* text : {"Cut", "Paste", "Gain", "Normalize", "Fade In"})
        Record(manager, text);
    // Undoes the latest action, "Fade In", leaving four done.
    manager.DoCommand(kUndoRedoCmdUndo, nullptr);

    window.show();
    // Fires once the event loop runs; the captured drawer lives until main returns.
    QTimer::singleShot(100, [&] { drawer.Show(); });
    // The optional argument is a running time in milliseconds. Text that is not a number counts as
    // 0 and quits at once.
    if (argc > 1)
        QTimer::singleShot(std::atoi(argv[1]), &qtApplication, &QCoreApplication::quit);
    const int result = application.Run();
    // Detaches the table while both the manager and the drawer still exist.
    drawer.GetTable()->SetManager(nullptr);
    return result;
}
