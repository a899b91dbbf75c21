// The open-documents drawer over the document manager: its rows follow the
// documents opened, closed and renamed; clicks select and bring a document
// to the front; dropped audio files open; removing closes the documents
// (a document that stays open does not hold "remove all" up); its window
// record.

#include <QDrag>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "../Foundation/MemoryStream.h"
#include "AppSetupCommands.h"
#include "CAppProjectClient.h"
#include "CAudioGeneratorDocArray.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioInputDoc.h"
#include "CAudioSelection.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXButton.h"
#include "CXDragMimeData.h"
#include "CXView.h"
#include "CXWindow.h"
#include "DragRunner.h"
#include "GeneratorDocumentTestSupport.h"
#include "KeyModifiers.h"

namespace {

using namespace doctest;

// A document that refuses to close, as the application's permanent ones do.
class PermanentDoc : public CAudioGeneratorDoc {
public:
    PermanentDoc() { SetDocWindow(new CXWindow("CXDocumentMgrWnd", "Master")); }
    std::uint32_t GetType() const override { return kDocTypePlayList; }
    CXString GetTypeDescriptor() override { return CXString("Playlist"); }
    OSStatus DoClose() override
    {
        ++closeRequests;
        return kStatusNoErr;
    }
    int closeRequests = 0;
};

// The batch processor shares the PlayList's type code under another name.
class BatchLikeDoc : public PermanentDoc {
public:
    CXString GetTypeDescriptor() override { return CXString("Batch Processor"); }
};

class DocumentsDrawerTest : public GeneratorDocumentTest {
protected:
    DocumentsDrawerTest() : GeneratorDocumentTest(256, 44100.0, 2, 1) {}

    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        mFirst = MakeFixture("first.wav");
        mSecond = MakeFixture("Chœur d’été.wav");
        ASSERT_FALSE(mFirst.empty());
        ASSERT_FALSE(mSecond.empty());
        ASSERT_EQ(mDrawer.Initialize(mManager.get()), 0);
        mTable = mDrawer.GetTable();
        ASSERT_NE(mTable, nullptr);
    }

    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (std::uint32_t row = 1; row <= mTable->GetRowCount(); ++row)
            rows.push_back((mTable->IsTypeRow(row) ? "" : "  ") + mTable->GetRowText(row));
        return rows;
    }
    std::vector<std::uint32_t> Selected() const
    {
        std::vector<std::uint32_t> rows;
        for (std::uint32_t row = 1; row <= mTable->GetRowCount(); ++row)
            if (mTable->IsCellSelected(row))
                rows.push_back(row);
        return rows;
    }
    void Drop(const std::vector<std::string>& inPaths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& path : inPaths)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        data.setUrls(urls);
        ASSERT_TRUE(mTable->ItemIsAcceptable(&data));
        EXPECT_EQ(mTable->ReceiveDrop(&data), -1857);
    }

    QWidget mParent;
    CXAudioGeneratorMgrWnd mDrawer{CXAudioGeneratorMgrWnd::kWindowName, CXAudioGeneratorMgrWnd::kInterfaceFile,
                                   &mParent, 0};
    CXAudioGeneratorMgrGUI* mTable = nullptr;
    std::string mFirst;
    std::string mSecond;
};

TEST_F(DocumentsDrawerTest, RowsFollowTheDocumentsOpenedRenamedAndClosed)
{
    Drop({mFirst, mSecond});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Audio Sample", "  first.wav", "  Chœur d’été.wav"}));
    EXPECT_EQ(mTable->GetItemsCount(), 2u);

    // A live input opened by the document manager gets a type row of its own.
    auto* input = OpenDocument<CAudioInputDoc>(kAGMgrCmdOpenLiveInput);
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(mTable->GetRowCount(), 5u);
    EXPECT_EQ(mTable->GetDocumentAt(5), input);
    EXPECT_TRUE(mTable->IsTypeRow(4));

    // A document opened another way, renamed, or marked modified shows on the tick.
    CAudioFileEditorDoc* first = Open(mFirst);
    ASSERT_EQ(mTable->FindDocumentRow(first), 2u);
    first->GetDocWindow()->SetDescriptor("renamed.wav");
    first->SetModified(true, true);
    mTable->DoTimePoll(nullptr);
    EXPECT_EQ(mTable->GetRowText(2), "* renamed.wav");

    // Closing the last document of a type removes its type row too.
    CloseDocumentParams close;
    close.flag2 = 1;
    close.document = input;
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdCloseDocument, &close), 0);
    QCoreApplication::processEvents();
    mTable->DoTimePoll(nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Audio Sample", "  * renamed.wav", "  Chœur d’été.wav"}));
}

// A file manager sends a name that is not UTF-8 (legal on Linux)
// percent-encoded in its file URL: the drop opens that file.
TEST_F(DocumentsDrawerTest, AFileNamedInBytesThatAreNotUTF8IsDroppedAsThatFile)
{
    const std::filesystem::path folder = std::filesystem::path(mFirst).parent_path() / "d\xe9mo";
    std::filesystem::create_directories(folder);
    const std::string latin1 = (folder / "caf\xe9.wav").string();
    std::filesystem::copy_file(mFirst, latin1);
    QMimeData data;
    data.setData("text/uri-list", "file://" + QByteArray::fromStdString(latin1).toPercentEncoding("/") + "\r\n");
    EXPECT_EQ(CXDragMimeData::LocalFiles(&data), std::vector<std::string>{latin1});
    ASSERT_TRUE(mTable->ItemIsAcceptable(&data));
    EXPECT_EQ(mTable->ReceiveDrop(&data), -1857);
    EXPECT_EQ(mTable->GetItemsCount(), 1u);
}

TEST_F(DocumentsDrawerTest, DocumentsOfOneTypeCodeButTwoTypeNamesGetTwoGroups)
{
    auto* playList = new PermanentDoc();
    auto* batch = new BatchLikeDoc();
    mTable->DoTimePoll(nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Playlist", "  Documents", "Batch Processor", "  Documents"}));
    EXPECT_EQ(mTable->GetDocumentAt(2), playList);
    EXPECT_EQ(mTable->GetDocumentAt(4), batch);
    delete batch;
    delete playList;
    mTable->DoTimePoll(nullptr);
}

TEST_F(DocumentsDrawerTest, AFileThatMustBeConvertedIsOpenedOnlyAfterTheQuestion)
{
    // The kind is told by the name: the file is not read before the question.
    const std::string mp3 = Path("song.mp3");
    std::ofstream(mp3) << "ID3";
    mAlerts.QueueAnswer(2);
    Drop({mp3});
    ASSERT_EQ(mAlerts.GetRecords().size(), 1u);
    EXPECT_EQ(mAlerts.GetRecords().back().request.message,
              "This audio file needs to be converted to a standard audio file to work with it. Do you wish to "
              "proceed?");
    EXPECT_EQ(mTable->GetRowCount(), 0u);
}

TEST_F(DocumentsDrawerTest, TheButtonsSendTheirMessagesToTheTable)
{
    for (const auto& entry : CXAudioGeneratorMgrWnd::kButtons) {
        auto* button =
            dynamic_cast<CXButton*>(CXView::GetXViewRef(mDrawer.FindControlByID({CXButton::kKind, entry.button})));
        ASSERT_NE(button, nullptr) << entry.button;
        EXPECT_EQ(button->GetValueMessage(), entry.message) << entry.button;
    }
}

TEST_F(DocumentsDrawerTest, ClicksSelectFromTheAnchorAndADoubleClickBringsTheDocumentForward)
{
    Drop({mFirst, mSecond});
    OpenDocument<CAudioInputDoc>(kAGMgrCmdOpenLiveInput);
    // Rows: 1 type, 2 and 3 audio, 4 type, 5 input.
    struct Step {
        std::uint32_t row;
        std::uint32_t modifiers;
        std::vector<std::uint32_t> selected;
    };
    const Step steps[] = {
        {5, 0, {5}},
        {2, kModifierShift, {2, 3, 5}}, // the type row between is never selected
        {3, kModifierCtrl, {2, 5}},
        {1, 0, {2, 5}},                  // a type row takes no click
        {3, 0, {3}},
        {5, kModifierShift, {3, 5}},
    };
    for (const Step& step : steps) {
        mTable->DoOneClick(step.row, step.modifiers);
        EXPECT_EQ(Selected(), step.selected) << step.row;
    }
    CAudioGeneratorDocArray documents;
    ASSERT_EQ(mTable->PrepareSelectedDocArray(&documents, 0), 0);
    EXPECT_EQ(documents.GetItemsArray().size(), 2u);

    CAudioGeneratorDoc* second = mTable->GetDocumentAt(3);
    second->Hide();
    ASSERT_FALSE(second->GetDocWindow()->isVisible());
    mTable->DoDoubleClick(2);
    EXPECT_EQ(Selected(), (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(mTable->GetDocumentAt(2)->GetDocWindow()->isVisible());
}

// The anchor of a Shift-click stays on its document while rows above it
// come and go.
TEST_F(DocumentsDrawerTest, TheAnchorFollowsItsDocumentWhenRowsAboveItComeAndGo)
{
    const std::string third = MakeFixture("third.wav");
    ASSERT_FALSE(third.empty());
    Drop({mFirst, mSecond});
    auto* input = OpenDocument<CAudioInputDoc>(kAGMgrCmdOpenLiveInput);
    ASSERT_NE(input, nullptr);
    // Rows: 1 type, 2 first, 3 second, 4 type, 5 input.
    mTable->DoOneClick(5, 0);
    ASSERT_EQ(mTable->GetAnchorRow(), 5u);

    // A file opened joins the group above: the input is on row 6 now.
    Drop({third});
    ASSERT_EQ(mTable->GetDocumentAt(6), input);
    EXPECT_EQ(mTable->GetAnchorRow(), 6u);

    // The first file closed: the input moves back to row 5.
    CAudioGeneratorDoc* first = mTable->GetDocumentAt(2);
    ASSERT_EQ(first->DoClose(), 0);
    mTable->DoTimePoll(nullptr);
    ASSERT_EQ(mTable->GetDocumentAt(5), input);
    EXPECT_EQ(mTable->GetAnchorRow(), 5u);
    mTable->DoOneClick(3, kModifierShift);
    EXPECT_EQ(Selected(), (std::vector<std::uint32_t>{3, 5})) << "from the input to the clicked row";
}

TEST_F(DocumentsDrawerTest, HoldingARowDragsItsDocumentWithTheFileInsteadOfSelecting)
{
    struct Runner : DragRunner {
        Runner() { DragRunner::Set(this); }
        ~Runner() override { DragRunner::Set(nullptr); }
        Qt::DropAction Run(QDrag& ioDrag) override
        {
            ++runs;
            const auto* data = dynamic_cast<const CXDragMimeData*>(ioDrag.mimeData());
            if (data != nullptr) {
                auto* documents = CXDragMimeData::InProcess<CAudioGeneratorDocArray>(data, TypeCode("VmAD"));
                dragged = documents != nullptr ? *documents : CAudioGeneratorDocArray{};
                files = CXDragMimeData::LocalFiles(data);
            }
            return Qt::CopyAction;
        }
        int runs = 0;
        CAudioGeneratorDocArray dragged;
        std::vector<std::string> files;
    } runner;
    Drop({mFirst, mSecond});
    mTable->DoOneClick(3, 0);
    QRect cell;
    ASSERT_TRUE(mTable->GetLocalCellRect({2, 2}, cell));
    QTest::mousePress(mTable, Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.runs > 0; }, 20000));
    QTest::mouseRelease(mTable, Qt::LeftButton, {}, cell.center());
    // The pressed row was not selected: only its document goes, and the
    // selection stays.
    ASSERT_EQ(runner.dragged.GetItemsArray().size(), 1u);
    EXPECT_EQ(runner.dragged.GetItemsArray()[0].document, mTable->GetDocumentAt(2));
    EXPECT_EQ(runner.dragged.GetItemsArray()[0].type, CAudioGeneratorDocArray::kAudioFileEditorDoc);
    EXPECT_EQ(runner.files, (std::vector<std::string>{mFirst}));
    EXPECT_EQ(Selected(), (std::vector<std::uint32_t>{3}));
}

TEST_F(DocumentsDrawerTest, RemovingAsksFirstAndClosesTheSelectedOrAllDocuments)
{
    Drop({mFirst, mSecond});
    // Nothing selected: the alert, nothing closed.
    mTable->ListenToMessageFromController(CXAudioGeneratorMgrGUI::kMsgRemoveSelected, nullptr);
    ASSERT_EQ(mAlerts.GetRecords().size(), 1u);
    EXPECT_EQ(mAlerts.GetRecords().back().request.message,
              "There are not selected items to remove. Please select first the items you wish to remove from the "
              "list.");
    EXPECT_EQ(mTable->GetItemsCount(), 2u);

    // Declined, then confirmed.
    mTable->DoOneClick(3, 0);
    mAlerts.QueueAnswer(2);
    mTable->ListenToMessageFromController(CXAudioGeneratorMgrGUI::kMsgRemoveSelected, nullptr);
    EXPECT_EQ(mTable->GetItemsCount(), 2u);
    mAlerts.QueueAnswer(1);
    mTable->ListenToMessageFromController(CXAudioGeneratorMgrGUI::kMsgRemoveSelected, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Audio Sample", "  first.wav"}));

    // "Remove all" with a document that stays open comes back at once and
    // asks that document only once.
    auto* permanent = new PermanentDoc();
    mTable->DoTimePoll(nullptr);
    ASSERT_EQ(mTable->GetItemsCount(), 2u);
    mAlerts.QueueAnswer(1);
    EXPECT_EQ(mTable->ListenToMessageFromController(CXAudioGeneratorMgrGUI::kMsgRemoveAll, nullptr), 0);
    EXPECT_EQ(permanent->closeRequests, 1);
    QCoreApplication::processEvents();
    mTable->DoTimePoll(nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Playlist", "  Documents"}));
    // A document deleted before the next tick is not touched by its row.
    delete permanent;
    EXPECT_EQ(mTable->GetDocumentAt(2), nullptr);
    mTable->grab();
    mTable->DoTimePoll(nullptr);
    EXPECT_EQ(mTable->GetRowCount(), 0u);
    mAlerts.ClearRecords();
    mTable->ListenToMessageFromController(CXAudioGeneratorMgrGUI::kMsgRemoveAll, nullptr);
    ASSERT_EQ(mAlerts.GetRecords().size(), 1u);
    EXPECT_EQ(mAlerts.GetRecords().back().request.message, "Sorry, the table is empty.");
}

// The Remove button on a document with unsaved changes asks, as Close does,
// whether to save them: Cancel keeps the document and its changes, Save
// writes them before the document goes.
TEST_F(DocumentsDrawerTest, RemovingADocumentWithUnsavedChangesAsksToSaveThem)
{
    const SoundData original = ReadSound(mFirst);
    Drop({mFirst});
    const FSRef file{mFirst};
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    ASSERT_NE(editor, nullptr);
    CAudioSelection head(kChannelBoth, 0, 100);
    editor->ObeyCommand(EditorCmd::kSetSelection, &head);
    editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("clea")), nullptr);
    ASSERT_TRUE(editor->IsModified());
    auto* remove = dynamic_cast<CXButton*>(CXView::GetXViewRef(mDrawer.FindControlByID({CXButton::kKind, 1252})));
    ASSERT_NE(remove, nullptr);
    ASSERT_EQ(remove->GetValueMessage(), CXAudioGeneratorMgrGUI::kMsgRemoveSelected);

    for (const SaveChangesChoice choice : {SaveChangesChoice::kCancel, SaveChangesChoice::kSave}) {
        SCOPED_TRACE(static_cast<int>(choice));
        mTable->DoOneClick(2, 0);
        ASSERT_EQ(Selected(), std::vector<std::uint32_t>{2});
        const std::size_t asked = mDialogs.GetAsked().size();
        mAlerts.QueueAnswer(1);
        mDialogs.QueueSaveChanges(choice);
        QTest::mouseClick(remove, Qt::LeftButton, {}, remove->rect().center());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(mDialogs.GetAsked().size(), asked + 1) << "the question was asked";
        EXPECT_EQ(mDialogs.GetAsked().back().kind, ScriptedFileDialogs::Kind::kSaveChanges);
        if (choice == SaveChangesChoice::kCancel) {
            ASSERT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file), editor);
            EXPECT_TRUE(editor->IsModified());
            EXPECT_EQ(Rows(), (std::vector<std::string>{"Audio Sample", "  * first.wav"}));
            EXPECT_EQ(ReadSound(mFirst).samples, original.samples) << "nothing written yet";
        }
    }
    EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file), nullptr);
    EXPECT_EQ(ReadSound(mFirst).samples.size(), original.samples.size() - 200) << "saved without its first 100 frames";
}

// Removing several documents, the first with unsaved changes: its question
// is answered before the next document is taken, so Don't Save closes it
// and the others go too; the file keeps its sound.
TEST_F(DocumentsDrawerTest, RemovingSeveralDocumentsGoesOnPastAnAnsweredSaveQuestion)
{
    const SoundData original = ReadSound(mFirst);
    const FSRef first{mFirst};
    const FSRef second{mSecond};
    for (const std::int32_t message :
         {CXAudioGeneratorMgrGUI::kMsgRemoveSelected, CXAudioGeneratorMgrGUI::kMsgRemoveAll}) {
        SCOPED_TRACE(message);
        Drop({mFirst, mSecond});
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&first));
        ASSERT_NE(editor, nullptr);
        CAudioSelection head(kChannelBoth, 0, 100);
        editor->ObeyCommand(EditorCmd::kSetSelection, &head);
        editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("clea")), nullptr);
        ASSERT_TRUE(editor->IsModified());
        mTable->DoOneClick(2, 0);
        mTable->DoOneClick(3, kModifierShift);
        ASSERT_EQ(Selected(), (std::vector<std::uint32_t>{2, 3}));

        mDialogs.ClearAsked();
        mAlerts.QueueAnswer(1);
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        EXPECT_EQ(mTable->ListenToMessageFromController(message, nullptr), 0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_FALSE(mDialogs.GetAsked().back().asSheet);
        EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&first), nullptr);
        EXPECT_EQ(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&second), nullptr) << "the next one went too";
        EXPECT_EQ(mTable->GetItemsCount(), 0u);
        EXPECT_EQ(ReadSound(mFirst).samples, original.samples);
    }
}

TEST_F(DocumentsDrawerTest, TheWindowRecordStoresWhetherTheDrawerIsOpen)
{
    for (const bool open : {true, false}) {
        if (open)
            mDrawer.Show();
        else
            mDrawer.Hide();
        MemoryStream stream;
        std::uint32_t written = 0;
        ASSERT_EQ(mDrawer.WriteProjectData(&stream, &written), 0);
        ASSERT_EQ(written, CXAudioGeneratorMgrWnd::kRecordSize);
        const std::vector<unsigned char> bytes = stream.Bytes();
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "agmW");
        EXPECT_EQ(bytes[19], open ? 1 : 0);
        mDrawer.isVisible() ? mDrawer.Hide() : mDrawer.Show();
        stream.Rewind();
        std::uint32_t read = 0;
        ASSERT_EQ(mDrawer.ReadProjectData(&stream, &read), 0);
        EXPECT_EQ(read, CXAudioGeneratorMgrWnd::kRecordSize);
        EXPECT_EQ(mDrawer.isVisible(), open);
    }
    // Another client's record, or version 1.0, is refused.
    struct Edit {
        std::size_t at;
        std::vector<unsigned char> bytes;
        OSStatus status;
    };
    for (const Edit& edit : {Edit{0, {'x'}, 5923}, Edit{4, {0x3F, 0x80, 0x00, 0x00}, 5925}}) {
        MemoryStream stream;
        ASSERT_EQ(mDrawer.WriteProjectData(&stream, nullptr), 0);
        std::copy(edit.bytes.begin(), edit.bytes.end(), stream.Bytes().begin() + static_cast<std::ptrdiff_t>(edit.at));
        stream.Rewind();
        EXPECT_EQ(mDrawer.ReadProjectData(&stream, nullptr), edit.status) << edit.at;
    }
}

TEST_F(DocumentsDrawerTest, TheApplicationOpensTheDrawerOn4014AndItsProjectRecordKeepsIt)
{
    QMainWindow main;
    ASSERT_EQ(AppSetupCommands::AddDocumentsDrawer(main, mManager.get()), 0);
    EXPECT_TRUE(main.findChildren<CXAudioGeneratorMgrWnd*>().isEmpty()) << "made when first wanted";
    CXAudioGeneratorMgrWnd* drawer = AppSetupCommands::GetDocumentsDrawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->isVisible());
    EXPECT_EQ(drawer->windowTitle().toStdString(), "Documents") << "its own title, not another drawer's";
    main.show();
    for (const bool open : {true, false}) {
        EXPECT_TRUE(AppSetupCommands::Obey(AppSetupCommands::kCmdShowHideDocumentsDrawer, mManager.get()));
        EXPECT_EQ(drawer->isVisible(), open);
    }

    // The application's record holds the drawer's, read back after a change.
    AppSetupCommands::Obey(AppSetupCommands::kCmdShowHideDocumentsDrawer, mManager.get());
    CAppProjectClient client;
    MemoryStream stream;
    ASSERT_EQ(client.WriteProjectData(&stream, nullptr), 0);
    drawer->Hide();
    stream.Rewind();
    ASSERT_EQ(client.ReadProjectData(&stream, nullptr), 0);
    EXPECT_TRUE(drawer->isVisible());
    // Without a drawer to take it, the record cannot be read.
    CAppProjectClient::SetDocumentsDrawer(nullptr);
    stream.Rewind();
    EXPECT_EQ(client.ReadProjectData(&stream, nullptr), kStatusProjectDataUnusable);
    CAppProjectClient::SetDocumentsDrawer(drawer);
}

} // namespace
