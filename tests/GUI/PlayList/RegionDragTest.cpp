// Rows of the region list dragged through the drag runner to reorder or
// duplicate regions, audio files dropped on it, and data from outside this
// process refused unread.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "CPLTrackDragTask.h"
#include "CXDragMimeData.h"
#include "CXPlayListRegionListGUI.h"
#include "DragRunner.h"
#include "PlayListGUITestSupport.h"

namespace {

using namespace plgui;

// Drops every drag on the list below a line, with the modifiers given.
class DropOnList : public DragRunner {
public:
    // Registers itself as the runner that drags are handed to, so a drag started by the list ends
    // in Run() below instead of waiting for a mouse. The destructor takes the registration back,
    // so the object has to live as long as drags are expected.
    explicit DropOnList(CXPlayListRegionListGUI* inList) : mList(inList) { DragRunner::Set(this); }
    ~DropOnList() override { DragRunner::Set(nullptr); }
    // The registration points to this very object, and a copy going out of scope would clear it
    // for the original.
    DropOnList(const DropOnList&) = delete;
    DropOnList& operator=(const DropOnList&) = delete;
    Qt::DropAction Run(QDrag& ioDrag) override
    {
        // The drop happens at once, within the call that started the drag, so the list must cope
        // with changing its rows before DragRow() has returned.
        status = mList->ReceiveDrop(ioDrag.mimeData(), line, modifiers);
        return status == 0 ? Qt::CopyAction : Qt::IgnoreAction;
    }
    std::uint32_t line = 1;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Starts as a failure, so a drag that never reached Run() cannot pass for a successful drop.
    OSStatus status = -1;

private:
    CXPlayListRegionListGUI* mList;
};

// Connects a region list to the PlayList of the base class. Tests drag a row through DropOnList or
// hand mime data straight to ReceiveDrop(), then compare the names in play order with the expected
// ones. The list is created with mParent as its parent and goes with it, so mList is never deleted
// here.
class RegionDragTest : public PlayListWindowTest {
protected:
    RegionDragTest()
    {
        mParent = std::make_unique<QWidget>();
        mList = new CXPlayListRegionListGUI(mParent.get());
        mList->setGeometry(0, 0, 900, 300);
        EXPECT_EQ(mList->SetManager(mPlayList), 0);
    }
    ~RegionDragTest() override
    {
        // Detached while both the list and the PlayList still exist.
        mList->SetManager(nullptr);
        mParent.reset();
    }

    void AddFour()
    {
        AddThree();
        ASSERT_GT(Add(Wav("four.wav", 1.0)), 0);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Play order counts from 1, and the name is asked for by region ID, so each place is
        // converted first.
        for (std::uint32_t order = 1; order <= mPlayList->GetRegionsCount(); ++order) {
            CXString name;
            mPlayList->GetRegionName(mPlayList->PlayOrderToRegionID(static_cast<std::int32_t>(order)), &name);
            names.push_back(name.GetUTF8());
        }
        return names;
    }

    std::unique_ptr<QWidget> mParent;
    CXPlayListRegionListGUI* mList = nullptr;
};

TEST_F(RegionDragTest, ARowDroppedOnALineMovesOrDuplicatesItsRegion)
{
    AddFour();
    DropOnList runner(mList);
    struct Case {
        std::uint32_t row;
        std::uint32_t line;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {5, 1, Qt::NoModifier, {"four", "one", "two", "three"}},
        {3, 5, Qt::NoModifier, {"one", "three", "four", "two"}},
        {4, 4, Qt::NoModifier, {"one", "two", "three", "four"}}, // on its own place
        {2, 3, Qt::AltModifier, {"one", "two", "one - 1", "three", "four"}},
        {3, 1, Qt::ControlModifier, {"two - 1", "one", "two", "three", "four"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " line " + std::to_string(c.line));
        const std::vector<std::string> before = Names();
        runner.line = c.line;
        runner.modifiers = c.modifiers;
        EXPECT_EQ(mList->DragRow(c.row), 0);
        EXPECT_EQ(runner.status, 0);
        EXPECT_EQ(Names(), c.names);
        // The number belongs to the place and not to the region, so it stays the same whichever
        // region now comes first.
        EXPECT_EQ(mList->GetCellText({2, 3}), "001");
        std::uint32_t rows = 0, cols = 0;
        mList->GetTableSize(rows, cols);
        EXPECT_EQ(rows, c.names.size() + 1) << "the rows follow the PlayList";
        ExpectRules();
        // A drop on the region's own place changes nothing, and an Undo would then take back some
        // earlier step. In the other cases the Undo also restores the order that the next case
        // starts from.
        if (Names() != before) {
            ASSERT_EQ(mUndo.DoUndo(), 0);
            EXPECT_EQ(Names(), before) << "one Undo restores the order";
            mList->GetTableSize(rows, cols);
            EXPECT_EQ(rows, before.size() + 1);
        }
    }
    // After the last drag no source row may be remembered; the largest 32-bit value means none.
    EXPECT_EQ(mList->GetDragSourceRow(), 0xFFFFFFFFu);
}

TEST_F(RegionDragTest, FilesDroppedOnALineBecomeRegionsThereInOrder)
{
    ASSERT_GT(Add(Wav("first.wav", 1.0)), 0);
    ASSERT_GT(Add(Wav("last.wav", 1.0)), 0);
    auto data = std::make_unique<QMimeData>();
    // Local file URLs, given to the list without a drag runner, since this drop does not start in
    // the list itself.
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(Wav("a.wav", 1.0))),
                   QUrl::fromLocalFile(QString::fromStdString(Wav("b.wav", 1.5))),
                   QUrl::fromLocalFile(QString::fromStdString(Wav("c.wav", 2.0)))});
    ASSERT_TRUE(mList->ItemIsAcceptable(data.get()));
    EXPECT_EQ(mList->ReceiveDrop(data.get(), 2, Qt::NoModifier), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "a", "b", "c", "last"}));
    ExpectRules();
    // Each dropped file is an undo step of its own, unlike a dragged row, so three files take
    // three undos.
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(mUndo.DoUndo(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "last"}));
    std::uint32_t rows = 0, cols = 0;
    mList->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 3u);
    // A text file is no audio.
    const std::string text = Path("notes.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // list is asked about the file.
    std::ofstream(text) << "not audio";
    auto notAudio = std::make_unique<QMimeData>();
    notAudio->setUrls({QUrl::fromLocalFile(QString::fromStdString(text))});
    EXPECT_FALSE(mList->ItemIsAcceptable(notAudio.get()));
}

TEST_F(RegionDragTest, DataUnderTheSameTypeFromAnotherProcessIsRefusedUnread)
{
    AddThree();
    // What another program would send: the type of a region drag with bytes
    // that look like a pointer.
    auto foreign = std::make_unique<QMimeData>();
    // An arbitrary number in place of an address. Following it as a pointer would most likely
    // crash the test, so the bytes must be refused by their origin and not by their content.
    const std::uintptr_t fake = 0x12345678;
    foreign->setData(CXDragMimeData::MimeTypeFor(CPLTrackDragTask::kAddressFlavor),
                     QByteArray(reinterpret_cast<const char*>(&fake), sizeof fake));
    foreign->setData(CXDragMimeData::MimeTypeFor(TypeCode("RgeD")), QByteArray(8, '\x11'));
    EXPECT_FALSE(mList->ItemIsAcceptable(foreign.get()));
    const std::vector<std::string> before = Names();
    // Called although the data was just found unacceptable, because ReceiveDrop() has to refuse on
    // its own. The order stays as it was and no drop row is left behind.
    EXPECT_NE(mList->ReceiveDrop(foreign.get(), 1, Qt::NoModifier), 0);
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(mList->GetDropRow(), -1);
}

TEST_F(RegionDragTest, TheDropLineFollowsThePointAndIsClamped)
{
    AddThree();
    struct Case {
        int y;
        std::uint32_t line;
    };
    for (const Case& c : {Case{0, 1}, Case{10, 1}, Case{33, 2}, Case{49, 3}, Case{2000, 4}})
        EXPECT_EQ(mList->GetDividingLineGivenPoint(QPoint(50, c.y)), c.line) << c.y;
}

} // namespace
