// The temporary files that a killed run left behind go when the program
// starts, those of a running program stay, and the first undoable edit of
// the new run works whatever was left over; a save does not leave the
// overview cache files it replaced behind.
#include "AppTestSupport.h"
#include "ActiveEditorTestSupport.h"

#include <fstream>
#include <functional>
#include <set>

#include <QAction>

#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CTempFileNames.h"
#include "CXCommandActions.h"

using namespace apptest;

namespace {

std::set<std::string> TempFolderNames()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(TempFolder()))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(AppFixture, TemporariesOfAKilledRunGoAtStartAndTheFirstEditStillUndoes)
{
    // A run killed after many edits: its lock file (held by nobody), its
    // temporary files with their companions, and an earlier version's
    // decimal names. (Those of a program still running stay: see the file
    // utilities' tests.)
    fs::create_directories(TempFolder());
    const std::string killed = "3f3f3f3f3f3f3f3f";
    const fs::path killedLock = fs::path(CTempFileNames::GetLockFolder()) / (killed + CTempFileNames::kLockExtension);
    WriteAll(killedLock, "");
    std::set<std::string> leftovers;
    for (int i = 1; i <= 1100; ++i) {
        leftovers.insert(killed + "-" + std::to_string(i));
        leftovers.insert(std::to_string(16807 * i));
    }
    leftovers.insert("._" + killed + "-7");
    for (const std::string& name : leftovers)
        WriteAll(TempFolder() / name, "x");
    WriteAll(TempFolder() / "notes.txt", "x");

    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const std::set<std::string> after = TempFolderNames();
    for (const std::string& name : leftovers)
        ASSERT_EQ(after.count(name), 0u) << name;
    EXPECT_FALSE(fs::exists(killedLock));
    EXPECT_EQ(after.count("notes.txt"), 1u);

    // The first undoable edit of this run, from the Edit menu.
    const fs::path file = fs::path(Home()) / "edit me.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    CXCommandActions& actions = *app.GetCommandActions();
    for (const OSType command : {TypeCode("sall"), TypeCode("clea")}) {
        QAction* item = actions.Find(static_cast<std::int32_t>(command));
        ASSERT_NE(item, nullptr);
        CXCommandActions::UpdateStatus(item);
        ASSERT_TRUE(item->isEnabled()) << command;
        item->trigger();
    }
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
    QAction* undo = actions.Find(11);
    CXCommandActions::UpdateStatus(undo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(document->GetAudioSample()->GetNumOfFrames(), 0u);
    for (const std::string& name : TempFolderNames()) {
        const std::string plain = name.rfind("._", 0) == 0 ? name.substr(2) : name;
        EXPECT_TRUE(plain.rfind(CTempFileNames::GetRunTag(), 0) == 0 || name == "notes.txt") << name;
    }
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}

namespace {

// The overview cache files in the temporary folder (they start "afOh").
std::set<std::string> OverviewCaches()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(TempFolder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        char magic[4] = {};
        if (in.read(magic, sizeof magic) && std::string(magic, sizeof magic) == "afOh")
            names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace

// A save that rewrites the whole file (the sound got shorter) reopens the
// document on new overview cache files: the ones they replace go at once,
// not when the document closes (before, a long session of edits and saves
// piled them up in the temporary folder). The caches in use stay, the
// waveform still draws from them and the next edit still undoes; a file
// the program did not make stays too.
TEST_F(AppFixture, ASaveThatRewritesTheWholeFileLeavesNoSupersededOverviewCache)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    fs::create_directories(TempFolder());
    WriteAll(TempFolder() / "notes.txt", "x");
    const fs::path file = fs::path(Home()) / "save me.wav";
    WriteWave(file);
    CAudioFileEditorDoc* document = OpenInActiveEditor(app, file);
    ASSERT_NE(document, nullptr);
    CAudioSample* sample = document->GetAudioSample();
    struct Case {
        const char* name;
        std::function<OSStatus()> save;
    };
    const Case cases[] = {
        {"Save", [&] { return document->ObeyCommand(static_cast<std::int32_t>(TypeCode("save")), nullptr) ? 0 : -1; }},
        {"Save again", [&] { return document->ObeyCommand(static_cast<std::int32_t>(TypeCode("save")), nullptr) ? 0 : -1; }},
        {"Save As", [&] { return document->DoSaveAs((fs::path(Home()) / "saved as.wav").string(), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t frames = sample->GetNumOfFrames();
        CAudioSelection some(kChannelBoth, 100, 400);
        ASSERT_EQ(document->SendSelection(&some, 0), 0);
        ASSERT_TRUE(document->ObeyCommand(static_cast<std::int32_t>(TypeCode("clea")), nullptr));
        ASSERT_EQ(sample->GetNumOfFrames(), frames - 300) << "shorter: the save rewrites the whole file";
        const std::set<std::string> before = OverviewCaches();
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(c.save(), 0);
        ASSERT_FALSE(document->IsModified());
        const std::set<std::string> after = OverviewCaches();
        EXPECT_FALSE(after.empty()) << "the caches in use stay";
        for (const std::string& name : before)
            EXPECT_EQ(after.count(name), 0u) << name << " was replaced but stays on disk";
        EXPECT_TRUE(sample->HasGraphicOverview());
    }
    // The waveform draws from the caches in use, and an edit still undoes.
    EXPECT_TRUE(fs::exists(TempFolder() / "notes.txt"));
    const std::uint32_t frames = sample->GetNumOfFrames();
    CAudioSelection some(kChannelBoth, 0, 1000);
    ASSERT_EQ(document->SendSelection(&some, 0), 0);
    ASSERT_TRUE(document->ObeyCommand(static_cast<std::int32_t>(TypeCode("clea")), nullptr));
    ASSERT_TRUE(document->ObeyCommand(kCmdUndo, nullptr));
    EXPECT_EQ(sample->GetNumOfFrames(), frames);
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
    document->ObeyCommand(kCmdCloseByApp, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
}
