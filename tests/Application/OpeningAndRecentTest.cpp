// Opening files: the kind read from the file, the command line and a
// second start of the program, the recent-documents list and its file.
#include "AppTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include "AppCommands.h"
#include "AppSetupCommands.h"
#include "CAudioGeneratorDoc.h"
#include "CRecentDocList.h"
#include "CXAudioGeneratorMgrGUI.h"
#include "CXAudioGeneratorMgrWnd.h"
#include "CXAudioOpenArea.h"
#include "CXCommandActions.h"
#include "FileKind.h"
#include "SingleInstance.h"
#include "XvfbServer.h"

using namespace apptest;

namespace {

fs::path ProgramPath()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "velmora";
}

// Runs the program to its end while this process's event loop keeps
// answering; its exit code, or -1 when it did not end.
int RunProgram(const QStringList& inArguments, const QProcessEnvironment& inEnvironment)
{
    QProcess process;
    process.setProcessEnvironment(inEnvironment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(ProgramPath().string()), inArguments);
    if (!process.waitForStarted(10000))
        return -1;
    for (int i = 0; i < 6000 && process.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    const bool ended = process.state() == QProcess::NotRunning;
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    const int code = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // What went wrong, for the log.
    if (code != 0)
        std::fprintf(stderr, "the program %s (exit code %d); it printed:\n%s\n",
                     !ended ? "did not end" : process.exitStatus() == QProcess::CrashExit ? "crashed" : "failed",
                     process.exitCode(), process.readAll().constData());
    return code;
}

// As RunProgram, with arguments passed as their very bytes (QProcess would
// take them through QString, which keeps no byte that is not UTF-8).
int RunProgramWithBytes(const std::vector<std::string>& inArguments, const QProcessEnvironment& inEnvironment)
{
    const std::string program = ProgramPath().string();
    std::vector<std::string> environment;
    for (const QString& entry : inEnvironment.toStringList())
        environment.push_back(entry.toStdString());
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : inArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 6000 && ended == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            QThread::msleep(5);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    return ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QProcessEnvironment ProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMORA_AUDIO_BACKEND", "null");
    environment.insert("VELMORA_MIDI", "loopback");
    return environment;
}

// What a command printed, less its last line end.
std::string CommandOutput(const std::string& inCommand)
{
    std::string text;
    if (FILE* pipe = ::popen(inCommand.c_str(), "r")) {
        char buffer[512];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

std::size_t OpenDocuments()
{
    std::size_t count = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (!document->IsClosed() && !document->IsPermanent()) // the PlayList and the like stay
            ++count;
    return count;
}

} // namespace

TEST(FileKindTest, ReadFromTheFirstBytesNotTheName)
{
    struct Case {
        std::string bytes;
        FileKind kind;
    };
    const Case cases[] = {
        {"VMpj\0\0\0\0", FileKind::kProject},
        {std::string("\0\0\0\x07\x40\x83\x33\x33", 8), FileKind::kPlayList}, // 4.1
        {std::string("\0\0\0\x07\x3f\x80\0\0", 8), FileKind::kPlayList},     // 1.0
        {std::string("\0\0\0\x07\x40\xa0\0\0", 8), FileKind::kAudio},        // 5.0: too new
        {std::string("\0\0\0\x07\x7f\xc0\0\0", 8), FileKind::kAudio},        // not a number
        {std::string("\0\0\0\x07", 4), FileKind::kAudio},
        {"RIFF....WAVE", FileKind::kAudio},
        {"", FileKind::kAudio},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SniffFileKind(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind);
    const fs::path named = fs::path(Home()) / "looks like a project.vmpj";
    WriteAll(named, "RIFF....WAVE");
    EXPECT_EQ(SniffFileKind(named.string()), FileKind::kAudio);
    EXPECT_EQ(SniffFileKind((fs::path(Home()) / "missing").string()), FileKind::kMissing);
}

TEST_F(AppFixture, FilesFromThisStartAndFromLaterStartsOpenOnce)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    const fs::path first = folder / "first take é ü.wav", second = folder / "second.wav", third = folder / "third.wav";
    for (const fs::path& path : {first, second, third})
        WriteWave(path);
    {
        RecordingApp app;
        ASSERT_TRUE(app.ListenForOtherStarts());
        ASSERT_TRUE(app.StartUp());
        EXPECT_EQ(app.OpenDocument(first.string()), 0);
        EXPECT_EQ(app.OpenDocument(second.string()), 0);
        EXPECT_EQ(OpenDocuments(), 2u);

        EXPECT_EQ(RunProgram({QString::fromStdString(third.string())}, ProgramEnvironment()), 0);
        EXPECT_EQ(OpenDocuments(), 3u);
        EXPECT_EQ(RunProgram({QString::fromStdString(first.string())}, ProgramEnvironment()), 0);
        EXPECT_EQ(OpenDocuments(), 3u) << "a file open already comes to the front";
        EXPECT_EQ(app.GetRecentDocList().Get(CRecentDocList::kAudioFiles, 1), first.string());
        EXPECT_EQ(app.GetRecentDocList().GetList(CRecentDocList::kAudioFiles).size(), 3u);
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
        app.DoQuit(TypeCode("ask "));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(OpenDocuments(), 0u);
}

// File names may hold any byte but '/' and NUL: a later start hands a name
// with a line end, a backslash or bytes that are not UTF-8 over as it is,
// and the running program opens that very file. Before, the line end split
// the name in two and the other bytes became U+FFFD: each was called missing.
TEST_F(AppFixture, ANameWithALineEndOrBytesThatAreNotUTF8OpensFromALaterStart)
{
    const fs::path folder = fs::path(Home()) / "odd names";
    const std::vector<std::string> names = {"two\nlines.wav", "back\\slash\\n.wav", "not utf-8 \xff\xfe\x80.wav",
                                            "ends in a line end.wav\n"};
    RecordingApp app;
    ASSERT_TRUE(app.ListenForOtherStarts());
    ASSERT_TRUE(app.StartUp());
    std::size_t opened = 0;
    for (const std::string& name : names) {
        const fs::path file = folder / name;
        WriteWave(file);
        mAlerts.ClearRecords();
        EXPECT_EQ(RunProgramWithBytes({file.string()}, ProgramEnvironment()), 0);
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
        EXPECT_EQ(OpenDocuments(), ++opened);
        EXPECT_EQ(app.GetRecentDocList().Get(CRecentDocList::kAudioFiles, 1), file.string());
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A later start that hands its file over while this program still starts
// (its splash lets the event loop run, and the message is taken there): the
// file opens once the start is over. Before, it went to a documents manager
// not yet made and was lost, though the later start was told it was taken.
TEST_F(AppFixture, AFileHandedOverWhileTheProgramStartsOpensOnceItHasStarted)
{
    const fs::path file = fs::path(Home()) / "early" / "handed over early.wav";
    WriteWave(file);
    {
        RecordingApp app;
        ASSERT_TRUE(app.ListenForOtherStarts());
        std::atomic<bool> answered{false};
        std::thread later([&] { answered = SingleInstance::SendToRunning({file.string()}, 20000); });
        // The message waits on the socket when the start begins.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool started = app.StartUp();
        QElapsedTimer waited;
        waited.start();
        while (started && (!answered || OpenDocuments() == 0) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        later.join(); // the later start gives up after its own time-out
        ASSERT_TRUE(started);
        EXPECT_TRUE(answered);
        EXPECT_EQ(OpenDocuments(), 1u) << "the file handed over during the start is open";
        EXPECT_EQ(app.GetRecentDocList().Get(CRecentDocList::kAudioFiles, 1), file.string());
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
        app.DoQuit(TypeCode("ask "));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(OpenDocuments(), 0u);
}

// Files the user opens through File > Open Audio File (at the end or with
// Open Now while the dialog stays) or drops on the documents drawer go to
// the front of the recent audio files, as those named on the command line.
TEST_F(AppDialogsFixture, FilesOpenedFromTheOpenDialogOrTheDrawerEnterTheRecentAudioFiles)
{
    const fs::path folder = fs::path(Home()) / "chosen";
    const fs::path now = folder / "opened now.wav", chosen = folder / "chosen at the end.wav",
                   dropped = folder / "dropped.wav";
    for (const fs::path& path : {now, chosen, dropped})
        WriteWave(path);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    const auto openDialog = [&] {
        mDialogs.QueueChooseFiles({chosen.string()});
        mDialogs.QueueAreaScript([&](FileDialogArea& ioArea, ScriptedFileDialogs::Host& ioHost) {
            ioHost.Select(ioArea, {now.string()});
            ioArea.UserClicks(ioHost, CXAudioOpenArea::kOpenNowButton);
            ioHost.Select(ioArea, {chosen.string()});
        });
        QAction* open = app.GetCommandActions()->Find(AppCmd::kOpenAudioFile);
        ASSERT_NE(open, nullptr);
        open->trigger();
    };
    const auto dropOnDrawer = [&] {
        CXAudioGeneratorMgrWnd* drawer = AppSetupCommands::GetDocumentsDrawer();
        ASSERT_NE(drawer, nullptr);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.string()))});
        drawer->GetTable()->ReceiveDrop(&data);
    };
    struct Case {
        const char* way;
        std::function<void()> open;
        std::vector<std::string> recent;
    };
    const Case cases[] = {
        {"open dialog", openDialog, {chosen.string(), now.string()}},
        {"drop on the drawer", dropOnDrawer, {dropped.string(), chosen.string(), now.string()}},
    };
    for (const Case& c : cases) {
        c.open();
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenDocuments(), c.recent.size()) << c.way;
        EXPECT_EQ(app.GetRecentDocList().GetList(CRecentDocList::kAudioFiles), c.recent) << c.way;
    }
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
    QuitWithoutSaving(app, mDialogs);
}

// Lets a reader that blocks on a named pipe go (it reads the end of the
// data) until the guard ends: a test of code that should never open a pipe
// ends even when the code does.
class PipeReaderRelease {
public:
    explicit PipeReaderRelease(std::vector<fs::path> inPipes)
        : mPipes(std::move(inPipes)), mThread([this] { Run(); })
    {
    }
    ~PipeReaderRelease()
    {
        {
            std::lock_guard lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    PipeReaderRelease(const PipeReaderRelease&) = delete;
    PipeReaderRelease& operator=(const PipeReaderRelease&) = delete;

private:
    void Run()
    {
        std::unique_lock lock(mMutex);
        while (!mWake.wait_for(lock, std::chrono::seconds(2), [this] { return mDone; }))
            for (const fs::path& pipe : mPipes)
                if (const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
                    ::close(writer);
    }

    std::vector<fs::path> mPipes;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

TEST_F(AppFixture, PipesAndFoldersNamedOnTheCommandLineAreToldAsUnreadableAndNeverRead)
{
    const fs::path folder = fs::path(Home()) / "not files";
    fs::create_directories(folder / "folder.wav");
    const fs::path wavePipe = folder / "p.wav", listPipe = folder / "p.pls";
    for (const fs::path& pipe : {wavePipe, listPipe})
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const PipeReaderRelease release({wavePipe, listPipe});
    RecordingApp app;
    ASSERT_TRUE(app.ListenForOtherStarts());
    ASSERT_TRUE(app.StartUp());
    for (const char* name : {"p.wav", "p.pls", "folder.wav"}) {
        mAlerts.ClearRecords();
        EXPECT_EQ(RunProgram({QString::fromStdString((folder / name).string())}, ProgramEnvironment()), 0) << name;
        ASSERT_EQ(mAlerts.GetCount(), 1u) << name;
        EXPECT_EQ(mAlerts.GetLast().request.message,
                  std::string("\u201C") + name + "\u201D cannot be read: it is not a file (a folder, a pipe or a device).");
        EXPECT_EQ(OpenDocuments(), 0u) << name;
    }
    EXPECT_TRUE(app.GetRecentDocList().GetList(CRecentDocList::kAudioFiles).empty());

    // A file that may not be read is not called missing (root reads everything).
    const fs::path locked = folder / "locked.wav";
    WriteWave(locked);
    fs::permissions(locked, fs::perms::none);
    if (::geteuid() != 0) {
        mAlerts.ClearRecords();
        EXPECT_EQ(app.OpenDocument(locked.string()), -54);
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        EXPECT_EQ(mAlerts.GetLast().request.message, "\u201Clocked.wav\u201D cannot be read: you have no permission to read it.");
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An entry of an Open Recent list that is no longer a file (a folder, a
// named pipe, a link to either) is told by the name the menu shows, in the
// same words in each of the three lists, and never read; an entry gone
// since the menu was shown (its link left dangling) is told missing by its
// name and leaves the list, in each list. Before, the audio list named the
// link's target and said only that the file could not be read or written
// (and named nothing for a dangling link), and a project or PlayList gone
// was told nothing at all.
TEST_F(AppFixture, ARecentEntryThatIsNoLongerAFileIsToldSoByItsNameInEveryList)
{
    const fs::path folder = fs::path(Home()) / "recent not files";
    const fs::path targets = folder / "targets";
    fs::create_directories(targets / "a folder");
    const fs::path targetPipe = targets / "a pipe";
    ASSERT_EQ(::mkfifo(targetPipe.c_str(), 0600), 0);
    struct Case {
        const char* name;
        CRecentDocList::Kind list;
        std::function<void(const fs::path&)> make;
        const char* told;
    };
    const char* const notAFile = "cannot be read: it is not a file (a folder, a pipe or a device).";
    // A link to a file that is removed once the menu was shown.
    const auto danglingLink = [&](const char* inTarget) {
        return [&, inTarget](const fs::path& inPath) {
            WriteWave(targets / inTarget);
            fs::create_symlink(targets / inTarget, inPath);
        };
    };
    const auto dangling = [](const Case& inCase) { return std::string(inCase.name).rfind("dangling", 0) == 0; };
    const auto makeFolder = [](const fs::path& inPath) { fs::create_directory(inPath); };
    const auto makePipe = [](const fs::path& inPath) { ASSERT_EQ(::mkfifo(inPath.c_str(), 0600), 0); };
    const Case cases[] = {
        {"folder.wav", CRecentDocList::kAudioFiles, makeFolder, notAFile},
        {"pipe.wav", CRecentDocList::kAudioFiles, makePipe, notAFile},
        {"to folder.wav", CRecentDocList::kAudioFiles,
         [&](const fs::path& inPath) { fs::create_directory_symlink(targets / "a folder", inPath); }, notAFile},
        {"to pipe.wav", CRecentDocList::kAudioFiles, [&](const fs::path& inPath) { fs::create_symlink(targetPipe, inPath); },
         notAFile},
        {"folder.prj", CRecentDocList::kProjects, makeFolder, notAFile},
        {"pipe.pls", CRecentDocList::kPlayLists, makePipe, notAFile},
        {"dangling.wav", CRecentDocList::kAudioFiles, danglingLink("gone later.wav"), "The file cannot be found."},
        {"dangling.prj", CRecentDocList::kProjects, danglingLink("gone later.prj"), "The file cannot be found."},
        {"dangling.pls", CRecentDocList::kPlayLists, danglingLink("gone later.pls"), "The file cannot be found."},
    };
    CRecentDocList::Lists lists;
    std::vector<fs::path> pipes{targetPipe};
    for (const Case& c : cases) {
        const fs::path entry = folder / c.name;
        c.make(entry);
        if (fs::is_fifo(fs::symlink_status(entry)))
            pipes.push_back(entry);
        lists[static_cast<std::size_t>(c.list - 1)].push_back(entry.string());
    }
    const std::vector<std::uint8_t> bytes = CRecentDocList::Serialize(lists);
    fs::create_directories(RecentFile().parent_path());
    {
        std::ofstream out(RecentFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const PipeReaderRelease release(pipes);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu* recent = app.FindSubmenu(CRecentDocList::ParentCommand(c.list));
        ASSERT_NE(recent, nullptr);
        emit recent->aboutToShow();
        QAction* entry = nullptr;
        for (QAction* item : recent->actions())
            if (item->text().toStdString() == c.name)
                entry = item;
        ASSERT_NE(entry, nullptr) << "the entry is listed";
        CXCommandActions::UpdateStatus(entry);
        ASSERT_TRUE(entry->isEnabled());
        if (dangling(c))
            fs::remove(fs::read_symlink(folder / c.name)); // after the menu was shown
        mAlerts.ClearRecords();
        entry->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string told = mAlerts.GetLast().request.message;
        EXPECT_EQ(told.rfind(std::string("\u201C") + c.name + "\u201D", 0), 0u) << told;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_EQ(OpenDocuments(), 0u);
    }
    for (const Case& c : cases) {
        if (dangling(c)) {
            EXPECT_EQ(app.GetRecentDocList().Find((folder / c.name).string(), c.list), 0u)
                << c.name << ": a dangling entry leaves the list";
        }
    }
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Two files of one name from different folders are told apart in every
// Open Recent list by their folder, every entry carries its whole path as
// its tool tip, an "&" in a name is shown as itself, and each item opens
// the file it names. An entry the recent-files file holds twice is listed
// once. Before, both entries read "same.wav" and "Rock & Roll.wav" read
// "Rock _Roll.wav".
TEST_F(AppFixture, RecentEntriesOfOneNameAreToldApartByTheirFolderAndOpenTheFileTheyName)
{
    const fs::path first = fs::path(Home()) / "sessions" / "first";
    const fs::path second = fs::path(Home()) / "sessions" / "second";
    struct Case {
        CRecentDocList::Kind list;
        std::int32_t managerCommand;
        const char* name;
    };
    const Case cases[] = {
        {CRecentDocList::kAudioFiles, kAGMgrCmdOpenRecentAudioFile, "same.wav"},
        {CRecentDocList::kProjects, kAGMgrCmdOpenRecentProject, "same.prj"},
        {CRecentDocList::kPlayLists, kAGMgrCmdOpenRecentPlayList, "same.pls"},
    };
    const fs::path ampersand = first / "Rock & Roll.wav";
    WriteWave(ampersand);
    CRecentDocList::Lists lists;
    for (const Case& c : cases) {
        auto& list = lists[static_cast<std::size_t>(c.list - 1)];
        for (const fs::path& folder : {first, second}) {
            WriteWave(folder / c.name);
            list.push_back((folder / c.name).string());
        }
        list.push_back((first / c.name).string()); // held twice
    }
    lists[0].push_back(ampersand.string());
    const std::vector<std::uint8_t> bytes = CRecentDocList::Serialize(lists);
    fs::create_directories(RecentFile().parent_path());
    {
        std::ofstream out(RecentFile(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    app.mRecordOnly = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMenu* recent = app.FindSubmenu(CRecentDocList::ParentCommand(c.list));
        ASSERT_NE(recent, nullptr);
        emit recent->aboutToShow();
        const QList<QAction*> items = recent->actions();
        std::vector<std::string> shown;
        for (QAction* item : items)
            shown.push_back(item->iconText().toStdString()); // the text without mnemonic marks
        std::vector<std::string> expected;
        for (const fs::path& folder : {first, second})
            expected.push_back(std::string(c.name) + " \u2014 " + folder.string());
        if (c.list == CRecentDocList::kAudioFiles)
            expected.push_back("Rock & Roll.wav");
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(recent->toolTipsVisible());
        for (QAction* item : items) {
            const std::string path = item->toolTip().toStdString();
            EXPECT_NE(app.GetRecentDocList().Find(path, c.list), 0u) << path << ": the tool tip is the whole path";
            app.mSent.clear();
            item->trigger();
            QCoreApplication::processEvents();
            ASSERT_EQ(app.mSent.size(), 1u) << path;
            EXPECT_EQ(app.mSent[0].code, c.managerCommand) << path;
            EXPECT_EQ(app.GetRecentDocList().Get(c.list, static_cast<std::size_t>(app.mSent[0].extra)), path)
                << "the item opens the file it names";
        }
    }
    // The second of two audio files of one name opens in an editor as itself.
    app.mRecordOnly = false;
    QMenu* audio = app.FindSubmenu(CRecentDocList::ParentCommand(CRecentDocList::kAudioFiles));
    emit audio->aboutToShow();
    audio->actions().at(1)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(OpenDocuments(), 1u);
    std::vector<std::string> opened;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (FSRef file; !document->IsPermanent() && document->GetFileSpecifier(&file) == 0)
            opened.push_back(file.path);
    EXPECT_EQ(opened, std::vector<std::string>{(second / "same.wav").string()});
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AppFixture, TheProgramQuitsOnSIGTERMAndKeepsTenRecentFiles)
{
    // Eleven files opened in this process: the oldest leaves the list.
    std::vector<fs::path> files;
    for (int i = 0; i < 11; ++i) {
        files.push_back(fs::path(Home()) / "many" / ("take " + std::to_string(i) + ".wav"));
        WriteWave(files.back());
    }
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        app.mRecordOnly = true;
        for (const fs::path& file : files)
            EXPECT_EQ(app.OpenDocument(file.string()), 0);
        const auto& list = app.GetRecentDocList().GetList(CRecentDocList::kAudioFiles);
        ASSERT_EQ(list.size(), 10u);
        EXPECT_EQ(list.front(), files[10].string());
        EXPECT_EQ(list.back(), files[1].string());
        EXPECT_EQ(app.FindSubmenu(12600)->actions().size(), 10);
    }
    // The file as this process wrote it, read by hand.
    {
        const std::string bytes = ReadAll(RecentFile());
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(bytes.substr(0, 4), "RfID");
        EXPECT_EQ(BE32(bytes, 4), 0x40400000u) << "version 3.0";
        EXPECT_EQ(BE32(bytes, 8), 10u);
        std::size_t at = 12;
        for (int i = 10; i >= 1; --i) {
            const std::uint32_t length = BE32(bytes, at);
            EXPECT_EQ(bytes.substr(at + 4, length), files[static_cast<std::size_t>(i)].string());
            at += 4 + length;
        }
        EXPECT_EQ(BE32(bytes, at), 0u);
        EXPECT_EQ(BE32(bytes, at + 4), 0u);
        EXPECT_EQ(at + 8, bytes.size());
    }

    // The real program alone in its own home, ended by SIGTERM.
    const fs::path home = fs::path(Home()) / "other home";
    fs::create_directories(home);
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("VELMORA_HOME", QString::fromStdString(home.string()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(ProgramPath().string()), QStringList());
    ASSERT_TRUE(process.waitForStarted(10000));
    // Running once the program answers on its socket.
    const std::string savedHome = Home();
    ::setenv("VELMORA_HOME", home.c_str(), 1);
    bool up = false;
    for (int i = 0; i < 600 && !up && process.state() == QProcess::Running; ++i) {
        up = SingleInstance::IsRunning(100);
        if (!up)
            QThread::msleep(50);
    }
    ::setenv("VELMORA_HOME", savedHome.c_str(), 1);
    ASSERT_TRUE(up);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    const std::string bytes = ReadAll(home / "data" / "Velmora" / "Support Files" / "Velmora RecentFiles");
    EXPECT_EQ(bytes, std::string("RfID\x40\x40\0\0", 8) + std::string(12, '\0')) << "three empty lists";
}

// Under a window manager, the file the program was started with stays in
// front and keeps the keyboard when the main window and the PlayList window
// come up after it.
TEST_F(AppFixture, TheFileNamedAtStartStaysInFrontOfTheWindowsShownAfterIt)
{
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool";
    XvfbServer server;
    if (!server.IsRunning() || !server.StartWindowManager())
        GTEST_SKIP() << "no private X server with a window manager";
    const fs::path file = fs::path(Home()) / "front.wav";
    WriteWave(file);
    const fs::path home = fs::path(Home()) / "front home";
    fs::create_directories(home);
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(server.GetDisplay()));
    environment.insert("VELMORA_HOME", QString::fromStdString(home.string()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(ProgramPath().string()), {QString::fromStdString(file.string())});
    ASSERT_TRUE(process.waitForStarted(10000));

    const std::string x = "DISPLAY=" + server.GetDisplay() + " ";
    const auto shown = [&](const char* inTitle) {
        return CommandOutput(x + "xdotool search --onlyvisible --name '^" + inTitle + "$' 2>/dev/null | head -1");
    };
    // The PlayList window is the last the start shows.
    std::string playList;
    std::string editor;
    for (int i = 0; i < 600 && playList.empty() && process.state() == QProcess::Running; ++i) {
        playList = shown("PlayList");
        if (playList.empty())
            QThread::msleep(50);
    }
    ASSERT_FALSE(playList.empty()) << "the PlayList window opens with the program";
    editor = shown("front.wav");
    ASSERT_FALSE(editor.empty());
    // In front of every window of the program, with the keyboard; the
    // window manager takes a moment to answer.
    const auto inFront = [&] {
        const std::string stacking = CommandOutput(x + "xprop -root _NET_CLIENT_LIST_STACKING");
        const auto hex = [](const std::string& inDecimal) {
            char text[32];
            std::snprintf(text, sizeof text, "0x%lx", std::stoul(inDecimal));
            return std::string(text);
        };
        const std::size_t editorAt = stacking.find(hex(editor));
        const std::size_t playListAt = stacking.find(hex(playList));
        return CommandOutput(x + "xdotool getactivewindow 2>/dev/null") == editor && editorAt != std::string::npos &&
               playListAt != std::string::npos && editorAt > playListAt;
    };
    bool front = false;
    for (int i = 0; i < 100 && !front; ++i) {
        front = inFront();
        if (!front)
            QThread::msleep(50);
    }
    EXPECT_TRUE(front) << "active: " << CommandOutput(x + "xdotool getactivewindow getwindowname 2>/dev/null")
                       << "; stacking: " << CommandOutput(x + "xprop -root _NET_CLIENT_LIST_STACKING");
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    EXPECT_TRUE(process.waitForFinished(30000));
}

// When the X server goes (a session that ends, a forwarded display that
// drops), Qt ends the program with exit(): it ends as a program does, its
// start-up threads joined, not aborted with a core.
TEST_F(AppFixture, TheProgramEndsWithoutAbortingWhenItsXServerGoes)
{
    if (std::system("command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool";
    auto server = std::make_unique<XvfbServer>();
    if (!server->IsRunning())
        GTEST_SKIP() << "no private X server";
    const fs::path home = fs::path(Home()) / "x server home";
    fs::create_directories(home);
    QProcessEnvironment environment = ProgramEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", QString::fromStdString(server->GetDisplay()));
    environment.insert("VELMORA_HOME", QString::fromStdString(home.string()));
    // exit() leaves main's objects where they are: no leak to report there.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(ProgramPath().string()), {});
    ASSERT_TRUE(process.waitForStarted(10000));
    const std::string find =
        "DISPLAY=" + server->GetDisplay() + " xdotool search --onlyvisible --name '^PlayList$' 2>/dev/null | head -1";
    bool shown = false;
    for (int i = 0; i < 600 && !shown && process.state() == QProcess::Running; ++i) {
        shown = !CommandOutput(find).empty();
        if (!shown)
            QThread::msleep(50);
    }
    ASSERT_TRUE(shown) << "the program's windows come up";
    server.reset();
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
}

TEST(RecentDocListTest, DamagedFilesKeepWhatCameBefore)
{
    auto path = [](const std::string& inText) {
        std::string record = {0, 0, 0, static_cast<char>(inText.size())};
        return record + inText;
    };
    const std::string head = std::string("RfID") + std::string("\x40\x40\0\0", 4);
    const std::string v2 = std::string("RfID") + std::string("\x40\0\0\0", 4); // 2.0: no PlayLists
    struct Case {
        const char* name;
        std::string bytes;
        OSStatus status;
        std::size_t audio, projects, playlists;
    };
    const std::string one = std::string("\0\0\0\x01", 4);
    const std::string zero = std::string("\0\0\0\0", 4);
    const Case cases[] = {
        {"whole", head + one + path("/a") + one + path("/p") + one + path("/l"), 0, 1, 1, 1},
        {"version 2.0", v2 + one + path("/a") + one + path("/p") + one + path("/l"), 0, 1, 1, 0},
        {"wrong magic", "RfIX" + head.substr(4) + zero + zero + zero, kStatusAssertion, 0, 0, 0},
        {"count of 11", head + one + path("/a") + std::string("\0\0\0\x0b", 4), kStatusAssertion, 1, 0, 0},
        {"length past the end", head + one + std::string("\0\0\0\x20", 4) + "/short", kStatusEndOfFile, 0, 0, 0},
        {"length above 255", head + one + std::string("\0\0\x01\0", 4), kStatusAssertion, 0, 0, 0},
        {"huge count", head + std::string("\xff\xff\xff\xff", 4), kStatusAssertion, 0, 0, 0},
        {"truncated count", head + one + path("/a") + std::string("\0\0", 2), kStatusEndOfFile, 1, 0, 0},
        {"truncated head", "RfI", kStatusEndOfFile, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CRecentDocList::Lists lists;
        EXPECT_EQ(CRecentDocList::Parse(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), lists),
                  c.status)
            << c.name;
        EXPECT_EQ(lists[0].size(), c.audio) << c.name;
        EXPECT_EQ(lists[1].size(), c.projects) << c.name;
        EXPECT_EQ(lists[2].size(), c.playlists) << c.name;
    }
}

TEST(RecentDocListTest, ADamagedFileIsWrittenWholeByTheNextSave)
{
    const fs::path folder = fs::path(Home()) / "recent damaged";
    fs::create_directories(folder);
    const fs::path kept = folder / "kept.wav";
    WriteWave(kept);
    std::string bytes = std::string("RfID") + std::string("\x40\x40\0\0", 4) + std::string("\0\0\0\x01", 4);
    bytes += std::string("\0\0\0", 3) + static_cast<char>(kept.string().size()) + kept.string();
    bytes += std::string("\0\0\0\x0b", 4) + "garbage";
    WriteAll(folder / CRecentDocList::kFileName, bytes);
    CRecentDocList list;
    ASSERT_EQ(list.Init(folder.string()), 0);
    ASSERT_EQ(list.GetList(CRecentDocList::kAudioFiles).size(), 1u);
    EXPECT_EQ(list.Insert((folder / "missing.wav").string(), CRecentDocList::kAudioFiles), kStatusBadArgument);
    EXPECT_EQ(list.Insert("", CRecentDocList::kAudioFiles), kStatusNilPointer);
    EXPECT_EQ(list.Insert(kept.string(), 4), kStatusBadArgument);
    ASSERT_EQ(list.Save(), 0);
    const std::string written = ReadAll(folder / CRecentDocList::kFileName);
    CRecentDocList::Lists lists;
    EXPECT_EQ(CRecentDocList::Parse(reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), lists), 0);
    EXPECT_EQ(lists[0], std::vector<std::string>{kept.string()});
    // A deleted file leaves the list at the next menu rebuild: "None" alone.
    fs::remove(kept);
    QMenu menu;
    list.UpdateMenu(CRecentDocList::kAudioFiles, &menu);
    EXPECT_TRUE(list.GetList(CRecentDocList::kAudioFiles).empty());
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
}

// The recent-documents file replaced by a named pipe, a link to a device or
// a folder is never read: the start goes on at once with empty lists, and
// the next save puts a file of the program's own in its place without
// touching what the link pointed to. Before, the pipe blocked the start
// before any window came up.
TEST(RecentDocListTest, ARecentFilesEntryThatIsNoFileIsNeverRead)
{
    const fs::path folder = fs::path(Home()) / "recent no file";
    fs::create_directories(folder);
    const fs::path entry = folder / CRecentDocList::kFileName;
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(entry.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", entry); }},
        {"a folder", [&] { fs::create_directory(entry); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(entry);
        c.make();
        PipeReaderRelease release({entry});
        CRecentDocList list;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(list.Init(folder.string()), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the start waited on the entry";
        EXPECT_TRUE(list.GetList(CRecentDocList::kAudioFiles).empty());
        if (fs::is_directory(fs::symlink_status(entry)))
            continue;
        ASSERT_EQ(list.Save(), 0);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
        EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    }
    fs::remove_all(entry);
}
