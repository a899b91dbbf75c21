// Project files: the chunks of a saved project, a project loaded again in a
// new start of the application (the batch processor's gain and effect included), a record
// of an unknown client skipped, a batch record of another version skipped and a
// document whose file is gone asked about, also while the documents drawer
// paints, and skipped, replaced or the load cancelled.

#include "AppTestSupport.h"

#include <QAction>
#include <QCoreApplication>

#include "AppCommands.h"
#include "AppSetupCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioEffectControl.h"
#include "CAudioInputDoc.h"
#include "CAudioInputRecorderDoc.h"
#include "CAudioSample.h"
#include "CAudioSendsMgr.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorDoc.h"
#include "CBuiltInEffectTable.h"
#include "CPLNewTrackPrms.h"
#include "CPlayList.h"
#include "CPlayListDoc.h"
#include "CPlayListRegion.h"
#include "CProjectManager.h"
#include "CTimePoller.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXCommandActions.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

std::string Sound(const fs::path& inPath, float inValue)
{
    doctest::SoundData data;
    data.rate = 44100;
    data.channels = 2;
    data.frames = 30000;
    data.samples.assign(60000, inValue);
    EXPECT_TRUE(doctest::WriteSound(inPath.string(), data, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    return inPath.string();
}

std::vector<std::string> OpenEditorPaths()
{
    std::vector<std::string> paths;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList()) {
        FSRef file;
        if (document->GetType() == kDocTypeAudioFileEditor && !document->IsClosed() &&
            document->GetFileSpecifier(&file) == 0)
            paths.push_back(file.path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

CAudioSendsMgr* BatchChain(RecordingApp& inApp)
{
    return dynamic_cast<CAudioSendsMgr*>(inApp.GetBatchProcessorDoc()->GetProcessor()->GetAudioSendsManager());
}

struct Record {
    std::uint32_t id;
    std::uint32_t length;
};

// The records after the file chunk, as a reader that knows only the frame finds them.
std::vector<Record> WalkRecords(const std::string& inBytes, std::uint32_t* outCount)
{
    std::vector<Record> records;
    if (inBytes.size() < 12 || inBytes.compare(0, 4, "VMpj") != 0 || BE32(inBytes, 4) != 4)
        return records;
    *outCount = BE32(inBytes, 8);
    for (std::size_t at = 12; at + 8 <= inBytes.size();) {
        const Record record{BE32(inBytes, at), BE32(inBytes, at + 4)};
        records.push_back(record);
        at += 8 + record.length;
    }
    return records;
}

class ProjectFileTest : public AppDialogsFixture {
protected:
    void Quit(RecordingApp& ioApp)
    {
        for (int i = 0; i < 4; ++i)
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        EXPECT_EQ(ioApp.DoQuit(TypeCode("ask ")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the program with the sound open in an editor and saves the
    // project into inProject; the project file's bytes (none on a failure).
    std::string StartWithProject(RecordingApp& ioApp, const std::string& inSound, const std::string& inProject)
    {
        CProjectManager* manager = nullptr;
        if (!ioApp.StartUp() || ioApp.OpenDocument(inSound) != 0 ||
            (manager = CProjectManager::GetProjectManager()) == nullptr || manager->DoSaveAs(inProject, false) != 0) {
            ADD_FAILURE() << "no project saved";
            return {};
        }
        return ReadAll(inProject);
    }

    // An empty workspace: every document closed and the PlayList cleared,
    // the question (when there is one) answered by its default, OK.
    void QuietNewProject(RecordingApp& ioApp)
    {
        ASSERT_EQ(CProjectManager::GetProjectManager()->DoNew(), 0);
        ASSERT_TRUE(OpenEditorPaths().empty());
        ASSERT_EQ(ioApp.GetPlayListDoc()->GetRegionsCount(), 0u);
    }
};

TEST_F(ProjectFileTest, AProjectHoldsItsClientsAndThePlayListAndLoadsInANewStart)
{
    const fs::path folder = fs::path(Home()) / "project";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f), two = Sound(folder / "two.wav", -0.25f);
    const std::string project = (folder / "Session.prj").string();
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_EQ(app.OpenDocument(one), 0);
        ASSERT_EQ(app.OpenDocument(two), 0);
        auto* sample = new CAudioSample();
        ASSERT_EQ(sample->Initialize(FSRef{one}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        CPLNewTrackPrms request(sample, -1, 0, 1000, 21000, 0, 1, 0);
        sample->Release(nullptr);
        ASSERT_EQ(app.GetPlayListDoc()->GetPlayList()->DoCommand(kPLCmdAddRegion, &request), 0);
        ASSERT_NE(app.GetBatchProcessorDoc(), nullptr);
        float batchGain = 0.5f;
        ASSERT_EQ(app.GetBatchProcessorDoc()->GetProcessor()->DoCommand(kAGCmdSetGainLeft, &batchGain), 0);
        CAudioSendsMgr* batchChain = BatchChain(app);
        ASSERT_NE(batchChain, nullptr);
        if (batchChain->GetNumOfAudioEffectControls() == 0) {
            std::uint32_t position = 1;
            ASSERT_EQ(batchChain->DoCommand(kChainCmdAddSlot, &position), 0);
        }
        CAudioEffectControl::NewEffectMsg delay{1, CBuiltInEffectTable::kIDDelayWFbk};
        ASSERT_EQ(batchChain->GetEffectControl(1)->DoCommand(kSlotCmdNewEffect, &delay), 0);
        CProjectManager* manager = CProjectManager::GetProjectManager();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->DoSaveAs(project, false), 0);
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
        Quit(app);
    }

    const std::string bytes = ReadAll(project);
    std::uint32_t count = 0;
    const std::vector<Record> records = WalkRecords(bytes, &count);
    ASSERT_EQ(count, 4u);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].id, TypeCode("QrM+"));
    EXPECT_EQ(records[1].id, 7u); // the batch document
    EXPECT_EQ(records[2].id, 1u);
    EXPECT_EQ(records[3].id, 1u);
    EXPECT_EQ(records[4].id, TypeCode("PrjC"));
    std::size_t end = 12;
    for (const Record& record : records) {
        EXPECT_EQ(record.length % 2, 0u) << "records are padded to even lengths";
        end += 8 + record.length;
    }
    EXPECT_EQ(end, bytes.size()) << "'PrjC' is last";

    // The second editor's record under an ID no client has: skipped by its length.
    std::string unknown = bytes;
    const std::size_t secondEditor = 12 + 8 + records[0].length + 8 + records[1].length + 8 + records[2].length;
    unknown[secondEditor + 3] = 99;
    const std::string unknownProject = (folder / "Unknown.prj").string();
    {
        std::FILE* out = std::fopen(unknownProject.c_str(), "wb");
        std::fwrite(unknown.data(), 1, unknown.size(), out);
        std::fclose(out);
    }

    // The batch record with version 2.0: skipped, the rest of the project loads.
    std::string badBatch = bytes;
    const std::size_t batchVersion = 12 + 8 + records[0].length + 8 + 4;
    badBatch.replace(batchVersion, 4, std::string("\x40\x00\x00\x00", 4));
    const std::string badBatchProject = (folder / "BadBatch.prj").string();
    {
        std::FILE* out = std::fopen(badBatchProject.c_str(), "wb");
        std::fwrite(badBatch.data(), 1, badBatch.size(), out);
        std::fclose(out);
    }

    struct Case {
        const char* name;
        std::string file;
        bool removeTwo;
        std::vector<std::string> editors;
        std::size_t questions;
        bool batchRead; // the batch processor's gain and delay come back
    };
    const Case cases[] = {
        {"whole", project, false, {one, two}, 0, true},
        {"unknown client", unknownProject, false, {one}, 0, true},
        {"missing file skipped", project, true, {one}, 1, true},
        {"batch record of another version", badBatchProject, false, {one, two}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeTwo)
            fs::rename(two, two + ".away");
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        mAlerts.ClearRecords();
        // Nothing is open yet: no close-all question comes first.
        mAlerts.QueueAnswer(kAlertStdAlertOtherButton); // the editor's own question: Skip
        ASSERT_EQ(app.OpenDocument(c.file), 0);
        EXPECT_EQ(mAlerts.GetCount(), c.questions);
        EXPECT_FALSE(SawAlert(CProjectManager::kCloseAllWarning));
        EXPECT_EQ(OpenEditorPaths(), c.editors);
        ASSERT_EQ(app.GetPlayListDoc()->GetRegionsCount(), 1u);
        CPlayList::PlayListRegionInfo info;
        ASSERT_EQ(app.GetPlayListDoc()->GetPlayList()->GetRegionInfo(1, info), 0);
        EXPECT_EQ(info.start, 1000u);
        EXPECT_EQ(info.length, 20000u);
        EXPECT_FLOAT_EQ(app.GetBatchProcessorDoc()->GetProcessor()->GetChannelGain(0), c.batchRead ? 0.5f : 1.0f);
        CAudioSendsMgr* batchChain = BatchChain(app);
        ASSERT_NE(batchChain, nullptr);
        const bool hasDelay = batchChain->GetNumOfAudioEffectControls() > 0 &&
                              batchChain->GetEffectControl(1)->GetAudioEffectID() == CBuiltInEffectTable::kIDDelayWFbk;
        EXPECT_EQ(hasDelay, c.batchRead);
        Quit(app);
        if (c.removeTwo)
            fs::rename(two + ".away", two);
    }
}

// A project save killed at any moment leaves the old project or the new one.
// The project keeps the PlayList's texts as the PlayList file does, in Mac
// Roman: a name it cannot keep as typed is named in a caution once the
// project is written, at each save.
TEST_F(ProjectFileTest, AProjectSaveNamesThePlayListTextsItCannotKeepAsTyped)
{
    const fs::path folder = fs::path(Home()) / "texts";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f);
    const std::string project = (folder / "Session.prj").string();
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    auto* sample = new CAudioSample();
    ASSERT_EQ(sample->Initialize(FSRef{one}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
    CPLNewTrackPrms request(sample, -1, 1, 0, 0, 0, 1, 0);
    sample->Release(nullptr);
    CPlayList* playList = app.GetPlayListDoc()->GetPlayList();
    ASSERT_EQ(playList->DoCommand(kPLCmdAddRegion, &request), 0);
    ASSERT_NE(request.GetTrackRef(), nullptr);
    const CXString name("Ωμέγα");
    CPlayList::TextParams nameParams{request.GetTrackRef()->GetItemID(), &name};
    ASSERT_EQ(playList->DoCommand(kPLCmdSetRegionName, &nameParams), 0);
    CProjectManager* manager = CProjectManager::GetProjectManager();
    ASSERT_NE(manager, nullptr);

    ASSERT_EQ(manager->DoSaveAs(project, false), 0);
    ASSERT_TRUE(fs::exists(project));
    ASSERT_EQ(mAlerts.GetRecords().size(), 1u);
    const std::string told = mAlerts.GetLast().request.message;
    EXPECT_NE(told.find("The project was saved"), std::string::npos) << told;
    EXPECT_NE(told.find("Region 1 name: \"Ωμέγα\""), std::string::npos) << told;
    ASSERT_EQ(manager->DoSave(), 0);
    EXPECT_EQ(mAlerts.GetRecords().size(), 2u);
    Quit(app);
}

TEST_F(ProjectFileTest, AProjectSaveKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const fs::path folder = fs::path(Home()) / "killed";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f), two = Sound(folder / "two.wav", -0.25f);
    const std::string project = (folder / "Session.prj").string(), copy = (folder / "New.prj").string();
    RecordingApp app;
    const std::string before = StartWithProject(app, one, project);
    ASSERT_FALSE(before.empty());
    CProjectManager* manager = CProjectManager::GetProjectManager();
    ASSERT_EQ(app.OpenDocument(two), 0);
    ASSERT_EQ(manager->DoSaveAs(copy, false), 0);
    const std::string after = ReadAll(copy);
    ASSERT_NE(before, after);
    doctest::ExpectKilledSavesLeaveOldOrNew(project, before, after, [&] { manager->DoSaveAs(project, true); });
    Quit(app);
}

// A damaged project file opened in the program is refused before anything
// is asked or closed: the load alert alone, and the open documents stay.
TEST_F(ProjectFileTest, ADamagedProjectIsRefusedBeforeTheQuestionAndClosesNothing)
{
    const fs::path folder = fs::path(Home()) / "damaged";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f);
    const std::string project = (folder / "Whole.prj").string();
    RecordingApp app;
    const std::string whole = StartWithProject(app, one, project);
    ASSERT_GT(whole.size(), 16u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut by its last byte", whole.substr(0, whole.size() - 1)},
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"header only", whole.substr(0, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / (std::string(c.name) + ".prj")).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        mAlerts.ClearRecords();
        EXPECT_NE(app.OpenDocument(path), 0);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(mAlerts.GetLast().request.message, CProjectManager::kLoadErrorMessage);
        EXPECT_FALSE(SawAlert(CProjectManager::kCloseAllWarning));
        EXPECT_EQ(OpenEditorPaths(), std::vector<std::string>{one});
        EXPECT_EQ(ReadAll(path), c.bytes);
    }
    // The whole file still loads.
    mAlerts.ClearRecords();
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    EXPECT_EQ(app.OpenDocument(project), 0);
    EXPECT_EQ(OpenEditorPaths(), std::vector<std::string>{one});
    Quit(app);
}

// A project whose record names its sound by a path with a NUL byte in it
// (which, read as a C string, names the folder above the sound) is a
// damaged project: the load error says so, not an alert about a folder, and
// neither the project nor the sound is changed.
TEST_F(ProjectFileTest, AStoredPathHoldingANulByteIsADamagedProject)
{
    const fs::path folder = fs::path(Home()) / "nul";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f);
    const std::string sound = ReadAll(one);
    const std::string project = (folder / "Whole.prj").string();
    RecordingApp app;
    const std::string whole = StartWithProject(app, one, project);
    const std::size_t at = whole.find(one);
    ASSERT_NE(at, std::string::npos);
    std::string damaged = whole;
    damaged[at + one.size() - std::string("one.wav").size()] = '\0';
    const std::string path = (folder / "Damaged.prj").string();
    std::ofstream(path, std::ios::binary) << damaged;
    mAlerts.ClearRecords();
    mAlerts.QueueAnswer(kAlertStdAlertOKButton); // close all the documents
    EXPECT_NE(app.OpenDocument(path), 0);
    EXPECT_TRUE(SawAlert(CProjectManager::kLoadErrorMessage));
    for (const auto& record : mAlerts.GetRecords())
        EXPECT_TRUE(record.request.message == CProjectManager::kLoadErrorMessage ||
                    record.request.message == CProjectManager::kCloseAllWarning)
            << "another alert: " << record.request.message;
    EXPECT_EQ(ReadAll(path), damaged);
    EXPECT_EQ(ReadAll(one), sound);
    Quit(app);
}

// The project menu commands reach the project manager: save as asks for the
// file, save writes into it, save a copy asks for another one.
TEST_F(ProjectFileTest, TheProjectMenuCommandsSaveThroughTheProjectManager)
{
    const fs::path folder = fs::path(Home()) / "menu";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f), two = Sound(folder / "two.wav", -0.25f);
    const std::string project = (folder / "Menu.prj").string(), copy = (folder / "Copy.prj").string();
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    ASSERT_EQ(app.OpenDocument(one), 0);
    bool enabled = false, mark = false;
    std::string text;
    ASSERT_TRUE(app.AskForCommandStatus(CVelmoraApp::kCmdSaveProjectAs, enabled, mark, text));
    EXPECT_TRUE(enabled);

    mDialogs.QueuePutFile({true, project, false});
    ASSERT_TRUE(app.ObeyCommand(CVelmoraApp::kCmdSaveProjectAs, nullptr));
    const std::string first = ReadAll(project);
    ASSERT_EQ(first.compare(0, 4, "VMpj"), 0);

    ASSERT_EQ(app.OpenDocument(two), 0);
    mDialogs.ClearAsked();
    ASSERT_TRUE(app.ObeyCommand(CVelmoraApp::kCmdSaveProject, nullptr));
    EXPECT_TRUE(mDialogs.GetAsked().empty()) << "the project has its file";
    const std::string second = ReadAll(project);
    EXPECT_NE(second, first);

    mDialogs.QueuePutFile({true, copy, false});
    ASSERT_TRUE(app.ObeyCommand(CVelmoraApp::kCmdSaveProjectCopy, nullptr));
    EXPECT_EQ(ReadAll(copy), second);
    Quit(app);
}

// File > New Project and File > Open Project ask "close all Documents" only
// when something would be closed: an open editor, or a modified PlayList
// with regions, which the new project clears. With nothing open the new
// project comes at once; a Cancel keeps everything as it was.
TEST_F(ProjectFileTest, TheCloseAllQuestionComesOnlyWhenSomethingWouldClose)
{
    const fs::path folder = fs::path(Home()) / "question";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f);
    const std::string project = (folder / "Asked.prj").string();
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const auto trigger = [&](std::int32_t inCommand) {
        QAction* item = app.GetCommandActions()->Find(inCommand);
        ASSERT_NE(item, nullptr) << inCommand;
        ASSERT_TRUE(item->isEnabled()) << inCommand;
        item->trigger();
    };
    const auto addRegion = [&] {
        auto* sample = new CAudioSample();
        ASSERT_EQ(sample->Initialize(FSRef{one}, 0, 7, 0, CAudioSample::kEditorBufferFrames, 0, nullptr), 0);
        CPLNewTrackPrms request(sample, -1, 0, 1000, 21000, 0, 1, 0);
        sample->Release(nullptr);
        ASSERT_EQ(app.GetPlayListDoc()->GetPlayList()->DoCommand(kPLCmdAddRegion, &request), 0);
        ASSERT_TRUE(app.GetPlayListDoc()->IsModified());
    };
    ASSERT_EQ(app.OpenDocument(one), 0);
    ASSERT_EQ(CProjectManager::GetProjectManager()->DoSaveAs(project, false), 0);

    struct Case {
        const char* name;
        std::int32_t command;
        bool editorOpen;
        bool playListRegion;
        std::int16_t answer; // 0: no question expected
    };
    const Case cases[] = {
        {"an editor open, New Project cancelled", CVelmoraApp::kCmdNewProject, true, false, kAlertStdAlertCancelButton},
        {"an editor open, Open Project cancelled", AppCmd::kOpenProject, true, false, kAlertStdAlertCancelButton},
        {"a modified PlayList, New Project cancelled", CVelmoraApp::kCmdNewProject, false, true,
         kAlertStdAlertCancelButton},
        {"a modified PlayList, New Project", CVelmoraApp::kCmdNewProject, false, true, kAlertStdAlertOKButton},
        {"nothing open, New Project", CVelmoraApp::kCmdNewProject, false, false, 0},
        {"nothing open, Open Project", AppCmd::kOpenProject, false, false, 0},
        {"an editor open, Open Project", AppCmd::kOpenProject, true, false, kAlertStdAlertOKButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The workspace the case starts from.
        QuietNewProject(app);
        if (c.editorOpen) {
            ASSERT_EQ(app.OpenDocument(one), 0);
        }
        if (c.playListRegion)
            addRegion();
        const std::vector<std::string> editorsBefore = OpenEditorPaths();
        const std::uint32_t regionsBefore = app.GetPlayListDoc()->GetRegionsCount();

        mAlerts.ClearRecords();
        mDialogs.ClearAsked();
        if (c.answer != 0)
            mAlerts.QueueAnswer(c.answer);
        if (c.command == AppCmd::kOpenProject)
            mDialogs.QueueChooseFile(project);
        trigger(c.command);

        EXPECT_EQ(SawAlert(CProjectManager::kCloseAllWarning), c.answer != 0);
        EXPECT_EQ(mAlerts.GetCount(), c.answer != 0 ? 1u : 0u);
        if (c.answer == kAlertStdAlertCancelButton) {
            EXPECT_EQ(OpenEditorPaths(), editorsBefore) << "Cancel closes nothing";
            EXPECT_EQ(app.GetPlayListDoc()->GetRegionsCount(), regionsBefore);
            EXPECT_TRUE(mDialogs.GetAsked().empty()) << "Cancel asks for no project file";
            continue;
        }
        const std::vector<std::string> expected =
            c.command == AppCmd::kOpenProject ? std::vector<std::string>{one} : std::vector<std::string>{};
        EXPECT_EQ(OpenEditorPaths(), expected);
        EXPECT_EQ(app.GetPlayListDoc()->GetRegionsCount(), 0u);
    }
    Quit(app);
}

// File > Revert Project asks once whether to throw the changes away: Cancel
// keeps them, Discard loads the saved project at once, without a second
// question about closing the documents.
TEST_F(ProjectFileTest, RevertProjectAsksOnceAndLoadsTheSavedProject)
{
    const fs::path folder = fs::path(Home()) / "revert";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f), two = Sound(folder / "two.wav", -0.25f);
    const std::string project = (folder / "Saved.prj").string();
    RecordingApp app;
    ASSERT_FALSE(StartWithProject(app, one, project).empty());
    ASSERT_EQ(app.OpenDocument(two), 0);
    QAction* revert = app.GetCommandActions()->Find(CVelmoraApp::kCmdRevertProject);
    ASSERT_NE(revert, nullptr);
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "Discard" : "Cancel");
        mAlerts.ClearRecords();
        mDialogs.ClearAsked();
        mDialogs.QueueDiscardChanges(discard);
        ASSERT_TRUE(revert->isEnabled());
        revert->trigger();
        EXPECT_EQ(mDialogs.GetAsked().size(), 1u);
        EXPECT_EQ(mAlerts.GetCount(), 0u) << "one question, the revert's own";
        const std::vector<std::string> expected =
            discard ? std::vector<std::string>{one} : std::vector<std::string>{one, two};
        EXPECT_EQ(OpenEditorPaths(), expected);
    }
    EXPECT_EQ(ReadAll(project).compare(0, 4, "VMpj"), 0);
    Quit(app);
}

// Alerts answered as scripted, after the program had what a modal alert's
// event loop gives it while the alert is up: a tick of the time poller (the
// documents drawer follows the open documents) and a paint of the documents
// drawer. An exception out of the paint is recorded, not let through.
class DrawerPaintingAlerts : public ScriptedAlertPresenter {
public:
    OSStatus RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton) override
    {
        if (AppSetupCommands::IsDocumentsDrawerShown()) {
            CXAudioGeneratorMgrGUI* table = AppSetupCommands::GetDocumentsDrawer()->GetTable();
            CTimePoller::DevoteTimeToTimePollers();
            for (std::uint32_t row = 1; row <= table->GetRowCount(); ++row)
                if (CAudioGeneratorDoc* document = table->GetDocumentAt(row);
                    document != nullptr && document->GetDocWindow() == nullptr)
                    mHalfMadeRowShown = true;
            try {
                table->repaint();
                QCoreApplication::processEvents();
            } catch (...) {
                mPaintThrew = true;
            }
        }
        return ScriptedAlertPresenter::RunModalAlert(inRequest, outButton);
    }

    bool mHalfMadeRowShown = false;
    bool mPaintThrew = false;
};

// A project read while the documents drawer is shown: the question about an
// editor's missing file comes while the drawer lists and paints the editor
// being read, which has neither file nor window yet; each answer does what
// it says.
TEST_F(ProjectFileTest, TheMissingFileQuestionComesWhileTheDocumentsDrawerPaints)
{
    const fs::path folder = fs::path(Home()) / "drawer";
    fs::create_directories(folder);
    const std::string one = Sound(folder / "one.wav", 0.25f), two = Sound(folder / "two.wav", -0.25f);
    const std::string three = Sound(folder / "three.wav", 0.5f);
    const std::string project = (folder / "Drawer.prj").string();
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        ASSERT_EQ(app.OpenDocument(one), 0);
        ASSERT_EQ(app.OpenDocument(two), 0);
        app.GetCommandActions()->Find(AppSetupCommands::kCmdShowHideDocumentsDrawer)->trigger();
        ASSERT_TRUE(AppSetupCommands::IsDocumentsDrawerShown());
        ASSERT_EQ(CProjectManager::GetProjectManager()->DoSaveAs(project, false), 0);
        Quit(app);
    }
    fs::rename(two, two + ".away");

    struct Case {
        const char* name;
        std::int16_t answer;
        std::vector<std::string> editors;
        std::string chosen;
    };
    const Case cases[] = {
        {"Replace", kAlertStdAlertOKButton, {one, three}, three},
        // The file another editor of the project opens: no second editor
        // on it, which would save over the first one's audio.
        {"Replace by a file the project opens", kAlertStdAlertOKButton, {one}, one},
        {"Cancel", kAlertStdAlertCancelButton, {}, {}},
        {"Skip", kAlertStdAlertOtherButton, {one}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawerPaintingAlerts alerts;
        AlertPresenter::SetCurrent(&alerts);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        alerts.QueueAnswer(c.answer);
        if (c.answer == kAlertStdAlertOKButton)
            mDialogs.QueueChooseFile(c.chosen);
        app.OpenDocument(project);
        ASSERT_EQ(alerts.GetCount(), 1u);
        EXPECT_NE(alerts.GetLast().request.explanation.find(two), std::string::npos);
        EXPECT_TRUE(alerts.mHalfMadeRowShown) << "the drawer listed the editor being read";
        EXPECT_FALSE(alerts.mPaintThrew);
        EXPECT_EQ(OpenEditorPaths(), c.editors);
        // The drawer lists the editors open, the skipped one no more.
        CXAudioGeneratorMgrGUI* table = AppSetupCommands::GetDocumentsDrawer()->GetTable();
        table->DoTimePoll(nullptr);
        std::vector<std::string> rows;
        for (std::uint32_t row = 1; row <= table->GetRowCount(); ++row)
            if (dynamic_cast<CAudioFileEditorDoc*>(table->GetDocumentAt(row)) != nullptr)
                rows.push_back(table->GetRowText(row));
        std::vector<std::string> names;
        for (const std::string& path : c.editors)
            names.push_back(fs::path(path).filename().string());
        EXPECT_EQ(rows, names);
        Quit(app);
        AlertPresenter::SetCurrent(&mAlerts);
    }
    fs::rename(two + ".away", two);
}

} // namespace

// A project saved through the menu right after a start with a file named,
// before the rest of start-up had its turn, holds the records of the same
// project saved after a plain start, in the same order: the save makes the
// rest first.
TEST_F(ProjectFileTest, AProjectSavedBeforeTheRestOfStartUpHoldsEverything)
{
    const fs::path folder = fs::path(Home()) / "early";
    fs::create_directories(folder);
    const std::string sound = Sound(folder / "named.wav", 0.25f);
    std::string saved[2];
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named at start" : "plain start");
        const std::string project = (folder / (named ? "Named.prj" : "Plain.prj")).string();
        RecordingApp app;
        app.SetFilesNamedAtStart(named);
        ASSERT_TRUE(app.StartUp());
        if (named)
            app.OpenStartDocuments({sound});
        else
            ASSERT_EQ(app.OpenDocument(sound), 0);
        EXPECT_EQ(app.GetPlayListDoc() != nullptr, !named);
        mDialogs.QueuePutFile({true, project, false});
        // The user's first input makes the menus' items, not the rest.
        if (named) {
            QWidget* editor = FirstEditorWindow();
            ASSERT_NE(editor, nullptr);
            PressShiftIn(*editor);
            EXPECT_EQ(app.GetPlayListDoc(), nullptr);
        }
        app.GetCommandActions()->Find(CVelmoraApp::kCmdSaveProjectAs)->trigger();
        saved[named ? 1 : 0] = ReadAll(project);
        Quit(app);
    }
    std::uint32_t counts[2] = {0, 0};
    const std::vector<Record> plain = WalkRecords(saved[0], &counts[0]);
    const std::vector<Record> named = WalkRecords(saved[1], &counts[1]);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(counts[1], counts[0]);
    ASSERT_EQ(named.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(named[i].id, plain[i].id) << i;
        // The application's own record lists the windows open: the PlayList
        // window of a start with files comes a turn after them.
        if (plain[i].id != TypeCode("PrjC")) {
            EXPECT_EQ(named[i].length, plain[i].length) << i;
        }
    }
}

// The live input and an input recorder, open when the project was saved, are
// open again when it is read in a new start, each with its window's place
// and visibility.
TEST_F(ProjectFileTest, TheLiveInputAndAnInputRecorderComeBackFromAProject)
{
    const std::string project = (fs::path(Home()) / "Inputs.prj").string();
    const auto openOf = [](std::uint32_t inType) {
        std::vector<CAudioGeneratorDoc*> found;
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (document->GetType() == inType && !document->IsClosed())
                found.push_back(document);
        return found;
    };
    QPoint inputAt;
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        EXPECT_TRUE(app.ObeyCommand(AppCmd::kOpenLiveInput, nullptr));
        EXPECT_TRUE(app.ObeyCommand(AppCmd::kNewRecording, nullptr));
        ASSERT_EQ(openOf(kDocTypeLiveInput).size(), 1u);
        ASSERT_EQ(openOf(kDocTypeInputRecorder).size(), 1u);
        CAudioGeneratorDoc* input = openOf(kDocTypeLiveInput)[0];
        input->GetDocWindow()->move(120, 140);
        QCoreApplication::processEvents();
        inputAt = input->GetDocWindow()->frameGeometry().topLeft();
        openOf(kDocTypeInputRecorder)[0]->Hide();
        ASSERT_EQ(CProjectManager::GetProjectManager()->DoSaveAs(project, false), 0);
        Quit(app);
    }
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    mAlerts.ClearRecords();
    ASSERT_EQ(app.OpenDocument(project), 0);
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
    const std::vector<CAudioGeneratorDoc*> inputs = openOf(kDocTypeLiveInput);
    const std::vector<CAudioGeneratorDoc*> recorders = openOf(kDocTypeInputRecorder);
    ASSERT_EQ(inputs.size(), 1u);
    ASSERT_EQ(recorders.size(), 1u);
    EXPECT_NE(dynamic_cast<CAudioInputDoc*>(inputs[0]), nullptr);
    EXPECT_NE(dynamic_cast<CAudioInputRecorderDoc*>(recorders[0]), nullptr);
    EXPECT_TRUE(inputs[0]->GetDocWindow()->isVisible());
    EXPECT_EQ(inputs[0]->GetDocWindow()->frameGeometry().topLeft(), inputAt);
    EXPECT_FALSE(recorders[0]->GetDocWindow()->isVisible());
    Quit(app);
}
