// The editor's file line, as a user reads it: the rate and the duration
// rounded to the digits shown, and why Save stays off when the file, its
// folder or its disk cannot be written, checked with the permissions of an
// ordinary user (root may write anywhere).
#include "AppTestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <QLabel>
#include <QTest>

#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CXAudioFileEditorWnd.h"
#include "StUnprivilegedUser.h"

using namespace apptest;

namespace {

// A PCM WAVE file of 8-bit mono frames of silence at the given rate.
std::string Wave8(std::uint32_t inRate, std::uint32_t inFrames)
{
    std::string bytes;
    auto le = [&](std::uint32_t inValue, int inBytes) {
        for (int i = 0; i < inBytes; ++i)
            bytes.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
    };
    bytes += "RIFF";
    le(36 + inFrames + (inFrames & 1), 4);
    bytes += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(inRate, 4);
    le(inRate, 4);
    le(1, 2);
    le(8, 2);
    bytes += "data";
    le(inFrames, 4);
    bytes.append(inFrames + (inFrames & 1), static_cast<char>(0x80));
    return bytes;
}

CXAudioFileEditorWnd* EditorOf(const fs::path& inPath)
{
    const FSRef file{inPath.string()};
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    return editor != nullptr ? dynamic_cast<CXAudioFileEditorWnd*>(editor->GetDocWindow()) : nullptr;
}

// A folder every user may reach, removed with what it holds at the end.
class OpenFolder {
public:
    OpenFolder()
    {
        char name[] = "/tmp/velmora-file-line-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            mPath = name;
            ::chmod(name, 0755);
        }
    }
    ~OpenFolder()
    {
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(mPath, error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(mPath, error);
    }
    const fs::path& Path() const { return mPath; }

private:
    fs::path mPath;
};

} // namespace

TEST_F(AppFixture, TheFileLineRoundsTheDurationToTheMillisecondShown)
{
    struct Case {
        const char* name;
        std::uint32_t rate, frames;
        const char* line;
    };
    const Case cases[] = {
        {"half a millisecond.wav", 2000, 1, "2000 Hz, 8-bit, Mono, 0:00.001"},
        {"just under a minute.wav", 10000, 599996, "10000 Hz, 8-bit, Mono, 1:00.000"},
        {"a minute and a half.wav", 8000, 720004, "8000 Hz, 8-bit, Mono, 1:30.001"},
    };
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const Case& c : cases) {
        const fs::path path = fs::path(Home()) / c.name;
        WriteAll(path, Wave8(c.rate, c.frames));
        ASSERT_EQ(app.OpenDocument(path.string()), 0) << c.name;
        CXAudioFileEditorWnd* window = EditorOf(path);
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_EQ(window->GetAudioFileInfoText(), c.line) << c.name;
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Saving writes beside the file (a journal, or a whole new copy exchanged
// with it), so a file in a folder the user may not write cannot be saved,
// however its own permissions read; the line names what stands in the way.
TEST_F(AppFixture, AFileTheUserMayNotWriteSaysWhyOnItsFileLine)
{
    struct Case {
        const char* name;
        fs::perms folder, file;
        const char* reason; // null: writable
    };
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms writable = readable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perms searchable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"free", writable | searchable, writable, nullptr},
        {"locked folder", readable | searchable, writable, "read-only (no write permission for its folder)"},
        {"locked file", writable | searchable, readable, "read-only (no write permission for the file)"},
    };
    if (!StUnprivilegedUser().IsUnprivileged())
        GTEST_SKIP() << "root here cannot act as an ordinary user";
    OpenFolder root;
    ASSERT_FALSE(root.Path().empty());
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const Case& c : cases) {
        const fs::path folder = root.Path() / c.name;
        const fs::path path = folder / "take.wav";
        fs::create_directories(folder);
        const std::string bytes = Wave8(44100, 441);
        WriteAll(path, bytes);
        fs::permissions(path, c.file);
        fs::permissions(folder, c.folder);
        ASSERT_EQ(app.OpenDocument(path.string()), 0) << c.name;
        CXAudioFileEditorWnd* window = EditorOf(path);
        ASSERT_NE(window, nullptr) << c.name;
        std::string line;
        {
            StUnprivilegedUser user;
            ASSERT_TRUE(user.IsUnprivileged());
            line = window->GetAudioFileInfoText();
        }
        if (c.reason == nullptr) {
            EXPECT_EQ(line.find("read-only"), std::string::npos) << c.name << ": " << line;
        } else {
            EXPECT_NE(line.find(std::string("\u2014 ") + c.reason + ": Save As writes a copy"), std::string::npos)
                << c.name << ": " << line;
        }
        EXPECT_EQ(ReadAll(path), bytes) << c.name << " is left as it was";
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The file moved or deleted behind the program's back (or the folder that
// held it): the line the next edit refreshes says so, not only "read-only".
TEST_F(AppDialogsFixture, AFileGoneFromItsFolderSaysWhyOnItsFileLine)
{
    struct Case {
        const char* name;
        bool wholeFolder;
        const char* reason;
    };
    const Case cases[] = {
        {"file deleted", false, "read-only (the file was moved or deleted): Save As writes a copy"},
        {"folder deleted", true, "read-only (its folder was moved or deleted): Save As writes a copy"},
    };
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (const Case& c : cases) {
        const fs::path folder = fs::path(Home()) / c.name;
        const fs::path path = folder / "take.wav";
        WriteAll(path, Wave8(44100, 441));
        ASSERT_EQ(app.OpenDocument(path.string()), 0) << c.name;
        CXAudioFileEditorWnd* window = EditorOf(path);
        ASSERT_NE(window, nullptr) << c.name;
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList().back());
        ASSERT_NE(editor, nullptr);
        std::error_code ignored;
        fs::remove_all(c.wholeFolder ? folder : path, ignored);
        ASSERT_TRUE(editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("sall")), nullptr));
        ASSERT_TRUE(editor->ObeyCommand(EditorCmd::kInvert, nullptr));
        QCoreApplication::processEvents();
        QString shown;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("44100 Hz")))
                shown = label->text();
        EXPECT_NE(shown.toStdString().find(c.reason), std::string::npos) << c.name << ": " << shown.toStdString();
    }
    QuitWithoutSaving(app, mDialogs);
}

// The file's permissions changed (or the file moved) by another program while
// it is open: coming back to its window, the user reads on the line whether
// Save can write it, both ways, without an edit first.
TEST_F(AppFixture, TheFileLineFollowsChangesMadeElsewhereWhenItsWindowComesBack)
{
    const bool unprivileged = StUnprivilegedUser().IsUnprivileged();
    OpenFolder root;
    ASSERT_FALSE(root.Path().empty());
    fs::permissions(root.Path(), fs::perms::all);
    const fs::path path = root.Path() / "take.wav";
    const fs::path away = root.Path() / "elsewhere.wav";
    WriteAll(path, Wave8(44100, 441));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read | fs::perms::others_write);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    ASSERT_EQ(app.OpenDocument(path.string()), 0);
    CXAudioFileEditorWnd* window = EditorOf(path);
    ASSERT_NE(window, nullptr);
    QWidget other;
    other.resize(100, 100);
    other.show();
    auto shownLine = [window] {
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("44100 Hz")))
                return label->text().toStdString();
        return std::string("(no file line)");
    };
    // Away to another window and back; the permission checks of the
    // activation are an ordinary user's where root can act as one.
    auto comeBack = [&](bool inAsUser) {
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        window->activateWindow();
        std::optional<StUnprivilegedUser> user;
        if (inAsUser)
            user.emplace();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    };
    struct Case {
        const char* name;
        std::function<void()> change, undo;
        bool asUser;
        const char* reason;
    };
    const Case cases[] = {
        {"moved away", [&] { fs::rename(path, away); }, [&] { fs::rename(away, path); }, false,
         "(the file was moved or deleted)"},
        {"write permission taken", [&] { fs::permissions(path, fs::perms::others_write, fs::perm_options::remove); },
         [&] { fs::permissions(path, fs::perms::others_write, fs::perm_options::add); }, true,
         "(no write permission for the file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asUser && !unprivileged)
            continue; // root here cannot act as an ordinary user
        comeBack(c.asUser);
        EXPECT_EQ(shownLine().find("read-only"), std::string::npos) << shownLine();
        c.change();
        comeBack(c.asUser);
        EXPECT_NE(shownLine().find(c.reason), std::string::npos) << shownLine();
        c.undo();
        comeBack(c.asUser);
        EXPECT_EQ(shownLine().find("read-only"), std::string::npos) << shownLine();
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
