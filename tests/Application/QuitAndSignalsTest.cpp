// Ending the program: the Quit item with modified documents ends it once
// every question is answered; SIGTERM quits as Quit does in every state, an
// open question answered as Cancel, and a program without a display never
// waits on a question.
#include "AppTestSupport.h"

#include <csignal>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "AppCommands.h"
#include "CAudioFile.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioRecorder.h"
#include "CAudioSelection.h"
#include "CXAudioFileEditorWnd.h"
#include "CXAlert.h"
#include "CXCommandActions.h"
#include "CXProgressDLG.h"
#include "DocumentTestSupport.h"
#include "FileDialogs.h"
#include "ModalRunner.h"
#include "QtAlertPresenter.h"
#include "QtProgressWindow.h"
#include "ScriptedFileDialogs.h"
#include "SingleInstance.h"

using namespace apptest;

namespace {

fs::path ProgramPath()
{
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "velmora";
}

// A WAVE file of ten bytes: its header stops inside the RIFF chunk.
fs::path BadWave()
{
    const fs::path path = fs::path(Home()) / "bad.wav";
    WriteAll(path, std::string("RIFF\x02\0\0\0WA", 10));
    return path;
}

// Whether the process has the file open.
bool HoldsOpen(pid_t inProcess, const fs::path& inFile)
{
    std::error_code error;
    for (const fs::directory_entry& descriptor :
         fs::directory_iterator(fs::path("/proc") / std::to_string(inProcess) / "fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(descriptor.path(), unreadable) == inFile)
            return true;
    }
    return false;
}

std::vector<CAudioFileEditorDoc*> OpenEditors()
{
    std::vector<CAudioFileEditorDoc*> editors;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        if (auto* editor = dynamic_cast<CAudioFileEditorDoc*>(document); editor != nullptr && !editor->IsClosed())
            editors.push_back(editor);
    return editors;
}

class QuitTest : public AppDialogsFixture {
protected:
    // Runs the event loop of the program until it ends; a loop that is
    // still running after a long while is ended with 99 (a hang).
    static int RunUntilEnded(RecordingApp& ioApp)
    {
        QObject guard;
        QTimer::singleShot(120000, &guard, [] {
            ModalRunner::SetCancelAll(true);
            ModalRunner::SetCancelAll(false);
            QCoreApplication::exit(99);
        });
        return ioApp.Run();
    }

};

// Two modified editors: the Quit item asks about each; answered, the
// program ends at once; a Cancel, or a Save that fails, keeps it running
// with both documents and their changes.
TEST_F(QuitTest, OneQuitEndsTheProgramOnceEveryQuestionIsAnswered)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    fs::create_directories(folder);
    using Choice = SaveChangesChoice;
    using Window = CVelmoraApp::PermanentDoc;
    struct Case {
        const char* name;
        std::vector<Choice> answers;
        bool ends;
        // Windows of the program up beside the editors (they hide on their
        // close boxes).
        std::vector<Window> shown;
        // A further master output recorder from File > New Master Out
        // Recording, up in front.
        bool newRecorder = false;
        // The recorder in front (the new one, else the program's own)
        // records a take that is still running at the quit.
        bool recording = false;
        // The editors' files deleted behind the program's back: Save fails.
        bool filesGone = false;
    };
    const Case cases[] = {
        {"neither saved", {Choice::kDontSave, Choice::kDontSave}, true, {}},
        {"neither saved, the PlayList and the recorder up",
         {Choice::kDontSave, Choice::kDontSave},
         true,
         {Window::kPlayList, Window::kMasterRecorder, Window::kBatchProcessor}},
        {"cancel at the second", {Choice::kDontSave, Choice::kCancel}, false, {}},
        {"the program's recorder recording",
         {Choice::kDontSave, Choice::kDontSave},
         true,
         {Window::kMasterRecorder},
         false,
         true},
        {"a recorder from the File menu, stopped", {Choice::kDontSave, Choice::kDontSave}, true, {}, true, false},
        {"a recorder from the File menu, recording", {Choice::kDontSave, Choice::kDontSave}, true, {}, true, true},
        {"the first answered Save, its file gone", {Choice::kSave}, false, {}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        for (const char* name : {"one.wav", "two.wav"})
            ASSERT_EQ(app.OpenDocument(doctest::WriteConstantSound((folder / name).string(), 0.25f)), 0);
        ASSERT_EQ(OpenEditors().size(), 2u);
        for (Window window : c.shown) {
            QWidget* shown = app.OwnPermanentDocWindow(window);
            ASSERT_NE(shown, nullptr);
            shown->show();
        }
        CAudioMasterOutRecDoc* recorder = app.GetMasterOutRecDoc();
        if (c.newRecorder) {
            QAction* item = app.GetCommandActions()->Find(AppCmd::kNewMasterOutRecording);
            ASSERT_NE(item, nullptr);
            CXCommandActions::UpdateStatus(item);
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
            recorder = nullptr;
            for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
                if (auto* made = dynamic_cast<CAudioMasterOutRecDoc*>(document);
                    made != nullptr && made != app.GetMasterOutRecDoc())
                    recorder = made;
            ASSERT_NE(recorder, nullptr);
            recorder->Show();
        }
        ASSERT_NE(recorder, nullptr);
        // The take: its file and the frames in it before the quit.
        std::string take;
        std::uint32_t recorded = 0;
        if (c.recording) {
            CAudioRecorder* transport = recorder->GetRecorder();
            ASSERT_NE(transport, nullptr);
            ASSERT_NE(transport->GetAudioFile(), nullptr);
            take = transport->GetAudioFile()->GetFullPathName().GetUTF8();
            ASSERT_TRUE(recorder->ObeyCommand(kCmdDocRecord, nullptr));
            ASSERT_TRUE(QTest::qWaitFor([&] { return transport->GetCurrentWritingPosition() >= 4096; }, 60000));
            recorded = transport->GetCurrentWritingPosition();
        }
        for (CAudioFileEditorDoc* editor : OpenEditors()) {
            CAudioSelection selection(kChannelBoth, 0, 20000);
            ASSERT_EQ(editor->SendSelection(&selection, 0), 0);
            ASSERT_TRUE(editor->ObeyCommand(EditorCmd::kNormalize, nullptr));
            ASSERT_TRUE(editor->IsModified());
        }
        if (c.filesGone)
            for (const char* name : {"one.wav", "two.wav"})
                fs::remove(folder / name);
        QAction* quit = app.GetCommandActions()->Find(TypeCode("quit"));
        ASSERT_NE(quit, nullptr);
        for (Choice answer : c.answers)
            mDialogs.QueueSaveChanges(answer);
        mDialogs.ClearAsked();

        // The item is chosen once the loop runs; a loop still running a turn
        // later is asked again (with both documents answered Don't Save).
        int quits = 0;
        std::size_t editorsLeft = 0;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            ++quits;
            CXCommandActions::UpdateStatus(quit);
            ASSERT_TRUE(quit->isEnabled());
            quit->trigger();
            QTimer::singleShot(0, &context, [&] {
                editorsLeft = OpenEditors().size();
                ++quits;
                mDialogs.QueueSaveChanges(Choice::kDontSave);
                mDialogs.QueueSaveChanges(Choice::kDontSave);
                quit->trigger();
            });
        });
        EXPECT_EQ(RunUntilEnded(app), 0);
        EXPECT_EQ(app.GetState(), CVelmoraApp::kQuitting);
        EXPECT_EQ(quits, c.ends ? 1 : 2) << "Quit items needed";
        if (!c.ends) {
            EXPECT_EQ(editorsLeft, 2u) << "the refused quit keeps every document";
        }
        EXPECT_EQ(mDialogs.GetAsked().size(), c.ends ? 2u : c.answers.size() + 2);
        // Nothing is left open once the program is gone, and a take that
        // was running is on disk whole.
        app.Uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            EXPECT_TRUE(document->IsClosed()) << document->GetDescriptor().GetUTF8() << " is still open";
        if (c.recording) {
            const doctest::SoundData kept = doctest::ReadSound(take);
            EXPECT_GE(kept.frames, static_cast<sf_count_t>(recorded)) << take;
            EXPECT_EQ(kept.samples.size(), static_cast<std::size_t>(kept.frames * kept.channels));
        }
    }
}

// An editor on a file named "busy.wav" in inFolder, shown, under a progress
// window whose clock has always waited long enough: every block of an
// off-line process shows it and takes the events waiting. Null on failure.
CAudioFileEditorDoc* OpenBusyEditor(CVelmoraApp& ioApp, const fs::path& inFolder, std::uint32_t& ioTicks)
{
    CProgressBarUser::AssignProgressBarImp(
        new CXProgressDLG(std::make_unique<QtProgressWindow>(), [&ioTicks] { return ioTicks += 1000; }));
    if (ioApp.OpenDocument(doctest::WriteConstantSound((inFolder / "busy.wav").string(), 0.25f)) != 0 ||
        OpenEditors().size() != 1)
        return nullptr;
    CAudioFileEditorDoc* editor = OpenEditors().front();
    CXAudioFileEditorWnd* window = editor->GetEditorWindow();
    if (window == nullptr)
        return nullptr;
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowExposed(window) ? editor : nullptr;
}

// Close and Quit asked of the editor's window with the keyboard and the
// mouse while an off-line process works on its document: the progress
// window keeps them off until the process ends, so the document and its
// window stay and the processed sound is there to save (before, the window
// closed under the running process and the program crashed).
TEST_F(QuitTest, CloseAndQuitWaitForTheProcessRunningOnTheDocument)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        Qt::Key key;
    };
    const Case cases[] = {{"Ctrl+W", Qt::Key_W}, {"Ctrl+Q", Qt::Key_Q}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        std::uint32_t ticks = 0;
        CAudioFileEditorDoc* editor = OpenBusyEditor(app, folder, ticks);
        ASSERT_NE(editor, nullptr);
        CXAudioFileEditorWnd* window = editor->GetEditorWindow();
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);

        // The user clicks the editor and types the key while the process runs.
        bool pressed = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            if (pressed || editor->IsClosed())
                return;
            pressed = true;
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 300));
            window->activateWindow();
            QTest::keyClick(window->windowHandle(), c.key, Qt::ControlModifier);
        });
        QAction* normalize = app.GetCommandActions()->Find(EditorCmd::kNormalize);
        ASSERT_NE(normalize, nullptr);
        CXCommandActions::UpdateStatus(normalize);
        ASSERT_TRUE(normalize->isEnabled());
        normalize->trigger();
        ASSERT_TRUE(pressed) << "the key came while the process ran";
        QCoreApplication::processEvents();
        EXPECT_EQ(OpenEditors().size(), 1u) << "the document is still open";
        EXPECT_TRUE(editor->IsModified()) << "the process ended on the document";
        EXPECT_NE(app.GetState(), CVelmoraApp::kQuitting);
        QuitWithoutSaving(app, mDialogs);
    }
}

// An alert that comes up while an off-line process runs (as the time poll's
// device and disk alerts do) takes the user's click: answered, it goes and
// the process runs to its end (before, the progress window kept the user's
// input from the alert and the alert kept the process waiting: the program
// hung with both windows up, its Stop button dead too).
TEST_F(QuitTest, AnAlertDuringAProcessTakesTheUsersAnswer)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    fs::create_directories(folder);
    QtAlertPresenter alerts;
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    std::uint32_t ticks = 0;
    CAudioFileEditorDoc* editor = OpenBusyEditor(app, folder, ticks);
    ASSERT_NE(editor, nullptr);
    QAction* normalize = app.GetCommandActions()->Find(EditorCmd::kNormalize);
    ASSERT_NE(normalize, nullptr);
    AlertPresenter::SetCurrent(&alerts);

    bool shown = false;
    bool answered = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        // Inside the process: the alert's own loop brings the user's click.
        // Whatever happens, the alert goes within a few seconds, so that a
        // failure cannot leave the test waiting for an answer.
        QTimer::singleShot(5000, &context, [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                    dialog->hide();
        });
        QTimer::singleShot(0, &context, [&] {
            auto* alert = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (alert == nullptr || !QTest::qWaitForWindowExposed(alert))
                return;
            shown = true;
            const QList<QAbstractButton*> buttons = alert->findChildren<QAbstractButton*>();
            if (!buttons.isEmpty()) {
                QAbstractButton* button = buttons.front();
                QTest::mouseClick(alert->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(alert, button->rect().center()));
                QCoreApplication::processEvents();
            }
            answered = !alert->isVisible();
            if (!answered)
                alert->hide(); // what the user could not do: the test goes on
        });
        CXAlert::DoError("The list of audio devices has changed.", nullptr, kStatusGeneralFailure);
    });
    CXCommandActions::UpdateStatus(normalize);
    ASSERT_TRUE(normalize->isEnabled());
    normalize->trigger();
    AlertPresenter::SetCurrent(&mAlerts);
    EXPECT_TRUE(shown) << "the alert came up while the process ran";
    EXPECT_TRUE(answered) << "the user's click reached the alert";
    EXPECT_TRUE(editor->IsModified()) << "the process ended on the document";
    QuitWithoutSaving(app, mDialogs);
}

// SIGTERM while an off-line process works on a modified document: the quit
// waits for the process to end, then asks about the changes as Quit does
// and ends the program (before, the quit ran inside the process: it asked
// with the process stopped half-way, and closing the document under the
// process crashed the program).
TEST_F(QuitTest, ASignalDuringAProcessQuitsOnceTheProcessHasEnded)
{
    const fs::path folder = fs::path(Home()) / "sounds";
    fs::create_directories(folder);
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    std::uint32_t ticks = 0;
    CAudioFileEditorDoc* editor = OpenBusyEditor(app, folder, ticks);
    ASSERT_NE(editor, nullptr);
    QAction* normalize = app.GetCommandActions()->Find(EditorCmd::kNormalize);
    ASSERT_NE(normalize, nullptr);
    mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    mDialogs.ClearAsked();

    bool signalled = false;
    std::size_t askedDuringProcess = 0;
    bool processedWhole = false;
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        QTimer::singleShot(0, &context, [&] {
            signalled = true;
            ::kill(::getpid(), SIGTERM);
        });
        CXCommandActions::UpdateStatus(normalize);
        ASSERT_TRUE(normalize->isEnabled());
        normalize->trigger();
        askedDuringProcess = mDialogs.GetAsked().size();
        processedWhole = OpenEditors().size() == 1 && editor->IsModified();
    });
    EXPECT_EQ(RunUntilEnded(app), 0);
    EXPECT_TRUE(signalled);
    EXPECT_EQ(askedDuringProcess, 0u) << "no question while the process ran";
    EXPECT_TRUE(processedWhole) << "the process ended on the open document";
    EXPECT_EQ(app.GetState(), CVelmoraApp::kQuitting);
    EXPECT_EQ(mDialogs.GetAsked().size(), 1u) << "the quit asked about the changes";
    app.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// SIGTERM or SIGINT while the open-error alert is up, before the event loop
// runs (as during the start): the alert goes as Cancel, the document that
// was being made is deleted once, and the quit runs as soon as the event
// loop does.
TEST_F(QuitTest, ASignalWhileAnOpenErrorIsShownAnswersItAndQuits)
{
    const fs::path bad = BadWave();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        QtAlertPresenter alerts;
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        AlertPresenter::SetCurrent(&alerts);
        bool alertShown = false;
        QObject context;
        // Runs inside the alert's own event loop.
        QTimer::singleShot(0, &context, [&] {
            alertShown = QApplication::activeModalWidget() != nullptr;
            ::kill(::getpid(), signal);
        });
        QObject guard;
        bool hung = false;
        QTimer::singleShot(120000, &guard, [&] {
            hung = true;
            ModalRunner::SetCancelAll(true);
            ModalRunner::SetCancelAll(false);
        });
        EXPECT_NE(app.OpenDocument(bad.string()), 0);
        AlertPresenter::SetCurrent(&mAlerts);
        EXPECT_TRUE(alertShown);
        EXPECT_FALSE(hung) << "the alert was answered";
        EXPECT_TRUE(app.IsQuitRequested());
        EXPECT_TRUE(OpenEditors().empty());
        EXPECT_EQ(RunUntilEnded(app), 0);
        EXPECT_EQ(app.GetState(), CVelmoraApp::kQuitting);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The real program on no display: the open error of a bad file, named at
// the start or handed over by a later start, is answered at once (so the
// good file named after it opens: the program holds it open), and SIGTERM
// ends the program with status 0.
TEST_F(QuitTest, TheProgramWithoutADisplayEndsOnSigtermAfterAnOpenError)
{
    const fs::path bad = BadWave();
    const fs::path good = doctest::WriteConstantSound((fs::path(Home()) / "good.wav").string(), 0.25f);
    struct Case {
        const char* name;
        bool handedOver;
    };
    for (const Case& c : {Case{"named at the start", false}, Case{"handed over by a later start", true}}) {
        SCOPED_TRACE(c.name);
        const fs::path home = fs::path(Home()) / (c.handedOver ? "home 2" : "home 1");
        fs::create_directories(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMORA_AUDIO_BACKEND", "null");
        environment.insert("VELMORA_MIDI", "loopback");
        environment.insert("VELMORA_HOME", QString::fromStdString(home.string()));
        QProcess program;
        program.setProcessEnvironment(environment);
        const QStringList badArgument{QString::fromStdString(bad.string()), QString::fromStdString(good.string())};
        program.start(QString::fromStdString(ProgramPath().string()), c.handedOver ? QStringList() : badArgument);
        ASSERT_TRUE(program.waitForStarted(10000));
        // Running once the program answers on its socket.
        const std::string savedHome = Home();
        ::setenv("VELMORA_HOME", home.c_str(), 1);
        bool up = false;
        for (int i = 0; i < 1200 && !up && program.state() == QProcess::Running; ++i) {
            up = SingleInstance::IsRunning(100);
            if (!up)
                QThread::msleep(50);
        }
        ::setenv("VELMORA_HOME", savedHome.c_str(), 1);
        ASSERT_TRUE(up);
        if (c.handedOver) {
            QProcess later;
            later.setProcessEnvironment(environment);
            later.start(QString::fromStdString(ProgramPath().string()), badArgument);
            ASSERT_TRUE(later.waitForFinished(60000));
            EXPECT_EQ(later.exitCode(), 0);
        }
        // The program goes on to the good file once the bad one's question
        // is answered.
        bool opened = false;
        for (int i = 0; i < 1200 && !opened && program.state() == QProcess::Running; ++i) {
            opened = HoldsOpen(static_cast<pid_t>(program.processId()), good);
            if (!opened)
                QThread::msleep(50);
        }
        EXPECT_TRUE(opened) << "the program waits on the bad file's question";
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        EXPECT_TRUE(ended) << "still running after SIGTERM";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    }
}

} // namespace
