// The batch processor's document among the generator documents of a running
// application, beside the PlayList that shares its type code: closing all
// documents, quitting and loading a project leave it in place with its
// window, take its items away with their editor documents, and the
// tear-down deletes it once. Its effects button shows the chain of effect
// slots of the batch processor. Its window's content follows the size the
// user gives the window.

#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QScrollArea>

#include "AppCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioGeneratorDoc.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CProjectManager.h"
#include "CWindowPlacement.h"
#include "CXAudioRetMixerGUI.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXBatchProcessorDocWnd.h"
#include "CXBatchProcessorGUI.h"
#include "CXCommandActions.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

// How often each kind of document is in the generator documents' list.
struct Census {
    int batch = 0;
    int playList = 0;
    int openEditors = 0;
};

Census Count()
{
    Census census;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
        if (dynamic_cast<CBatchProcessorDoc*>(document) != nullptr)
            ++census.batch;
        else if (dynamic_cast<CPlayListDoc*>(document) != nullptr)
            ++census.playList;
        else if (dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr && !document->IsClosed())
            ++census.openEditors;
    }
    return census;
}

class BatchDocumentLifeTest : public AppDialogsFixture {
protected:
    void SetUp() override
    {
        AppDialogsFixture::SetUp();
        const fs::path folder = fs::path(Home()) / "sounds";
        fs::create_directories(folder);
        mOne = doctest::WriteConstantSound((folder / "one.wav").string(), 0.25f);
        mTwo = doctest::WriteConstantSound((folder / "two.wav").string(), -0.25f);
    }
    // Two files in the batch list (each in an editor document) and a region
    // in the PlayList.
    void Fill(RecordingApp& ioApp)
    {
        CBatchProcessorDoc* batch = ioApp.GetBatchProcessorDoc();
        ASSERT_NE(batch, nullptr);
        ASSERT_EQ(batch->DoAddFiles({mOne, mTwo}, -1), 0);
        ASSERT_EQ(batch->GetTracksCount(), 2u);
        doctest::AddFileRegion(ioApp.GetPlayListDoc()->GetPlayList(), mOne);
        const Census census = Count();
        ASSERT_EQ(census.batch, 1);
        ASSERT_EQ(census.playList, 1);
        ASSERT_EQ(census.openEditors, 2);
    }

    std::string mOne;
    std::string mTwo;
};

TEST_F(BatchDocumentLifeTest, ItIsAGeneratorDocumentOfTypeSevenBesideThePlayList)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->GetType(), 7u);
    EXPECT_EQ(batch->GetProjectClientIDCode(), 7u);
    EXPECT_EQ(app.GetPlayListDoc()->GetType(), 7u);
    EXPECT_EQ(batch->GetAudioGeneratorRef(), batch->GetProcessor());
    EXPECT_EQ(batch->GetProcessor()->GetOwnerUniqueID(), batch->GetUniqueID());
    EXPECT_TRUE(batch->GetProcessor()->IsAudioGeneratorOn());
    EXPECT_EQ(batch->GetTypeDescriptor().GetUTF8(), "Batch Processor");
    EXPECT_EQ(batch->AskPermToHideWhenHideAllDocs(), 0);
    EXPECT_EQ(batch->GetWindow(), static_cast<QWidget*>(batch->GetBatchWindow()));
    // Looked up by its unique ID, it is itself, not the PlayList.
    CAudioGeneratorDoc* found = nullptr;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (document->GetUniqueID() == batch->GetUniqueID())
            found = document;
    EXPECT_EQ(found, batch);

    // Closing it (its window's close box, the close command) keeps it.
    ASSERT_TRUE(batch->ObeyCommand(kCmdCloseDocument, nullptr));
    ASSERT_TRUE(batch->ObeyCommand(TypeCode("clos"), nullptr));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(batch->IsClosed());
    EXPECT_EQ(Count().batch, 1);
    EXPECT_EQ(app.GetBatchProcessorDoc(), batch);
    EXPECT_NE(batch->GetBatchWindow(), nullptr);
}

// Start-up leaves the hidden batch and master effects windows unmade; the
// batch document keeps its name and takes items meanwhile, and the window
// made at its first show lists them and carries the buttons.
TEST_F(BatchDocumentLifeTest, HiddenWindowsAreMadeOnFirstShow)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();
    ASSERT_NE(batch, nullptr);
    EXPECT_FALSE(batch->HasMadeBatchWindow());
    CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetAudioBusEffxWndByBusID(0), nullptr);
    EXPECT_TRUE(manager->HasAudioBusEffxWnd(0));

    EXPECT_EQ(batch->GetDescriptor().GetUTF8(), "Batch Processor");
    EXPECT_FALSE(batch->IsDocWndVisible());
    ASSERT_EQ(batch->DoAddNewTrackFromFile(mOne, nullptr, -1), 0);
    ASSERT_EQ(batch->DoAddNewTrackFromFile(mTwo, nullptr, -1), 0);
    EXPECT_FALSE(batch->HasMadeBatchWindow());

    batch->Show();
    ASSERT_TRUE(batch->HasMadeBatchWindow());
    CXBatchProcessorDocWnd* window = batch->GetBatchWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(batch->GetWindow(), static_cast<QWidget*>(window));
    EXPECT_EQ(batch->GetDescriptor().GetUTF8(), "Batch Processor");
    ASSERT_NE(window->GetTable(), nullptr);
    EXPECT_EQ(window->GetTable()->rowCount(), 2);
    // The buttons reach the document: the effects button shows the chain.
    auto* button = qobject_cast<QAbstractButton*>(window->FindControlByID(TypeCode("cBtn"), kMsgEffectsButton));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_NE(batch->GetMixerWindow(), nullptr);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

TEST_F(BatchDocumentLifeTest, CloseAllAndQuitKeepItAndTheTearDownDeletesItOnce)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    Fill(app);
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();

    // Close all: the editors go and take their items with them; the
    // PlayList is emptied; the batch document stays with its window.
    CProjectManager* manager = CProjectManager::GetProjectManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->DoCloseAll(0, 0, 0), 0);
    Census census = Count();
    EXPECT_EQ(census.batch, 1);
    EXPECT_EQ(census.playList, 1);
    EXPECT_EQ(census.openEditors, 0);
    EXPECT_EQ(batch->GetTracksCount(), 0u);
    EXPECT_EQ(app.GetPlayListDoc()->GetRegionsCount(), 0u);
    EXPECT_EQ(app.GetBatchProcessorDoc(), batch);
    EXPECT_NE(batch->GetBatchWindow(), nullptr);

    // The closed editors wait for the event loop to be deleted: adding
    // their files again opens new documents.
    Fill(app);
    QCoreApplication::processEvents();

    // Quit: the same; the modified PlayList is asked about, the batch
    // document is not.
    mDialogs.ClearAsked();
    mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    ASSERT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(mDialogs.GetAsked().size(), 1u);
    census = Count();
    EXPECT_EQ(census.batch, 1);
    EXPECT_EQ(census.openEditors, 0);
    EXPECT_EQ(batch->GetTracksCount(), 0u);
    // The application's tear-down (its destructor) deletes it; the sanitizer
    // build sees a second delete or a leak.
}

TEST_F(BatchDocumentLifeTest, AProjectLoadedOverTheOpenDocumentsReadsTheBatchRecordInPlace)
{
    const std::string project = (fs::path(Home()) / "sounds" / "Both.prj").string();
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    Fill(app);
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();
    float gain = 0.5f;
    ASSERT_EQ(batch->GetProcessor()->DoCommand(kAGCmdSetGainLeft, &gain), 0);
    ASSERT_EQ(CProjectManager::GetProjectManager()->DoSaveAs(project, false), 0);
    {
        const std::string bytes = ReadAll(project);
        int batchRecords = 0;
        for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + BE32(bytes, at + 4))
            batchRecords += BE32(bytes, at) == 7u ? 1 : 0;
        EXPECT_EQ(batchRecords, 1) << "one record of type 7: the batch document's";
    }
    gain = 1.0f;
    ASSERT_EQ(batch->GetProcessor()->DoCommand(kAGCmdSetGainLeft, &gain), 0);

    // Loading closes every document first (after a question), then reads
    // each record: the batch document is the same one, its gain restored.
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    ASSERT_EQ(app.OpenDocument(project), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.GetBatchProcessorDoc(), batch);
    const Census census = Count();
    EXPECT_EQ(census.batch, 1);
    EXPECT_EQ(census.playList, 1);
    EXPECT_EQ(census.openEditors, 2);
    EXPECT_EQ(app.GetPlayListDoc()->GetRegionsCount(), 1u);
    EXPECT_FLOAT_EQ(batch->GetProcessor()->GetChannelGain(0), 0.5f);
    EXPECT_EQ(batch->GetTracksCount(), 0u) << "the list is not part of a project";

    mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    QCoreApplication::processEvents();
}

TEST_F(BatchDocumentLifeTest, TheEffectsButtonShowsTheBatchProcessorsChainOfSlots)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();
    ASSERT_NE(batch, nullptr);
    ASSERT_NE(batch->GetProcessor()->GetAudioSendsManager(), nullptr);
    EXPECT_EQ(batch->GetMixerWindow(), nullptr);
    bool enabled = false;
    bool mark = false;
    std::string text;
    ASSERT_TRUE(batch->AskForCommandStatus(kCmdShowHideInsertEffx, enabled, mark, text));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(text, "Show Insert Effx");

    auto* button = qobject_cast<QAbstractButton*>(
        batch->GetBatchWindow()->FindControlByID(TypeCode("cBtn"), kMsgEffectsButton));
    ASSERT_NE(button, nullptr);
    button->click();
    auto* window = dynamic_cast<CXAudioSendsMixerWnd*>(batch->GetMixerWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_NE(window->windowTitle().toStdString().find("Effx"), std::string::npos);
    EXPECT_EQ(window->GetRetMixerGUI()->GetNumOfSlotStrips(),
              batch->GetProcessor()->GetAudioSendsManager()->GetNumOfEffectSlots());

    batch->ShowHideMixerWnd(false);
    EXPECT_FALSE(window->isVisible());
    batch->ListenToMessageFromController(kMsgEffectsButton, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(batch->GetMixerWindow(), window) << "one window, made once";
    // Left open at the tear-down: it goes before the processor's chain.
}

} // namespace

TEST_F(BatchDocumentLifeTest, AddFilesAddsEveryChosenFileAndOpensNoEditorWindow)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    CBatchProcessorDoc* batch = app.GetBatchProcessorDoc();
    ASSERT_NE(batch, nullptr);
    const std::string three =
        doctest::WriteConstantSound((fs::path(Home()) / "sounds" / "three.wav").string(), 0.5f);
    batch->Show();
    CXBatchProcessorDocWnd* window = batch->GetBatchWindow();
    ASSERT_NE(window, nullptr);
    auto* add = qobject_cast<QAbstractButton*>(window->FindControlByID(TypeCode("cBtn"), 2214));
    ASSERT_NE(add, nullptr);
    mDialogs.QueueChooseFiles({mOne, mTwo, three});
    add->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(batch->GetTracksCount(), 3u);
    // The files are held by editor documents whose windows stay hidden.
    EXPECT_EQ(Count().openEditors, 3);
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr) {
            EXPECT_FALSE(editor->IsDocWndVisible()) << editor->GetDescriptor().GetUTF8();
        }
    }
    EXPECT_TRUE(window->isVisible());
    // Show File brings the selected item's editor up.
    std::int32_t first = 1;
    batch->ObeyCommand(kBPDocCmdShowItemFile, &first);
    int shown = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && editor->IsDocWndVisible())
            ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// On a screen narrower than the window (the window is opened narrower than
// its panel), every control of the panel can still be brought into the
// window and shown whole (before, the controls on the right were cut off at
// the window's edge with no way to reach them).
TEST_F(BatchDocumentLifeTest, ANarrowWindowKeepsEveryControlOfThePanelWithinReach)
{
    CVelmoraApp app;
    ASSERT_TRUE(app.StartUp());
    QAction* show = app.GetCommandActions()->Find(AppCmd::kBatchWindow);
    ASSERT_NE(show, nullptr);
    CXCommandActions::UpdateStatus(show);
    show->trigger();
    QCoreApplication::processEvents();
    CXBatchProcessorDocWnd* window = app.GetBatchProcessorDoc()->GetBatchWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QWidget* panel = window->FindControlByID(TypeCode("bpcG"), 1001);
    ASSERT_NE(panel, nullptr);
    for (const int width : {640, 760}) {
        SCOPED_TRACE(width);
        const QMargins frame = CWindowPlacement::FrameMargins(window);
        CWindowPlacement::SetFrame(window, QRect(0, 0, width + frame.left() + frame.right(),
                                                 520 + frame.top() + frame.bottom()));
        QCoreApplication::processEvents();
        ASSERT_EQ(window->width(), width);
        ASSERT_LT(window->width(), panel->width());
        int checked = 0;
        for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisibleTo(window))
                continue;
            QWidget* clip = window;
            for (QWidget* up = control->parentWidget(); up != nullptr && up != window; up = up->parentWidget())
                if (auto* scroller = qobject_cast<QScrollArea*>(up)) {
                    scroller->ensureWidgetVisible(control, 0, 0);
                    clip = scroller->viewport();
                    break;
                }
            QCoreApplication::processEvents();
            const QRect place(control->mapTo(window, QPoint()), control->size());
            const QRect room(clip->mapTo(window, QPoint()), clip->size());
            EXPECT_TRUE(room.contains(place) && window->rect().contains(place))
                << control->objectName().toStdString() << " cannot be brought into the window";
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

// Window > Show Batch Processor, then the user makes the window larger and
// smaller again: the content fills the window below the menu bar, the file table
// widens and lengthens with it, and every button stays inside (before, the
// content kept the size the window opened with and left an empty band).
TEST_F(BatchDocumentLifeTest, ItsWindowsContentFollowsTheWindowTheUserResized)
{
    CVelmoraApp app;
    ASSERT_TRUE(app.StartUp());
    QAction* show = app.GetCommandActions()->Find(AppCmd::kBatchWindow);
    ASSERT_NE(show, nullptr);
    CXCommandActions::UpdateStatus(show);
    ASSERT_TRUE(show->isEnabled());
    show->trigger();
    QCoreApplication::processEvents();
    CXBatchProcessorDocWnd* window = app.GetBatchProcessorDoc()->GetBatchWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    QWidget* table = window->GetTable();
    ASSERT_NE(table, nullptr);
    const QSize opened = window->size();
    const QSize tableOpened = table->size();
    const QPoint tableAt = table->pos();
    // Larger, then back to a smaller size (a screen smaller than the window
    // the interface file describes opens it narrower than its controls).
    for (const QSize larger : {QSize(300, 200), QSize(120, 80)}) {
        SCOPED_TRACE(larger.width());
        window->resize(opened + larger);
        QCoreApplication::processEvents();
        ASSERT_EQ(window->size(), opened + larger);
        EXPECT_EQ(window->GetRootControl()->size(), window->size() - QSize(0, window->GetMenuBarHeight()));
        EXPECT_EQ(table->pos(), tableAt);
        EXPECT_EQ(table->size(), tableOpened + larger);
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window))
                continue;
            const QRect place(button->mapTo(window, QPoint()), button->size());
            EXPECT_TRUE(window->rect().contains(place)) << button->text().toStdString() << " lies outside the window";
        }
    }
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}
