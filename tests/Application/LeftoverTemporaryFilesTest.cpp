// The temporary files that a killed run left behind go when the program
// starts, those of a running program stay, and the first undoable edit of
// the new run works whatever was left over.
#include "AppTestSupport.h"
#include "ActiveEditorTestSupport.h"

#include <set>

#include <QAction>

#include "CAudioSample.h"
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
