// Start-up behind the splash window, the preferences file it leaves, quit,
// and what the program does when one of its parts cannot start.
#include "AppTestSupport.h"

#include <algorithm>
#include <functional>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "CAudioFileEditorDoc.h"
#include "CAudioFileNetworkMngr.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioMasterOutRecDoc.h"
#include "CPlayListDoc.h"
#include "CLV2World.h"
#include "CLevelDisplayerSetter.h"
#include "CTimeDisplayerSetter.h"
#include "CXAudioSampleWaveformGUI.h"
#include "CXCommandActions.h"
#include "CXSplashDLG.h"

using namespace apptest;

namespace {

struct Chunk {
    std::string id;
    std::uint32_t length;
    std::string body;
};

// Walks the chunks of a file: 4-character ID, 32-bit big-endian length, body.
std::vector<Chunk> WalkChunks(const std::string& inBytes)
{
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    while (at + 8 <= inBytes.size()) {
        Chunk chunk{inBytes.substr(at, 4), BE32(inBytes, at + 4), {}};
        if (at + 8 + chunk.length > inBytes.size())
            break;
        chunk.body = inBytes.substr(at + 8, chunk.length);
        chunks.push_back(chunk);
        at += 8 + chunk.length;
    }
    EXPECT_EQ(at, inBytes.size()) << "the file ends after its last chunk";
    return chunks;
}

bool Enabled(CVelmoraApp& inApp, std::int32_t inCommand, bool* outMark = nullptr, std::string* outText = nullptr)
{
    bool enabled = false, mark = false;
    std::string text;
    inApp.AskForCommandStatus(inCommand, enabled, mark, text);
    if (outMark != nullptr)
        *outMark = mark;
    if (outText != nullptr)
        *outText = text;
    return enabled;
}

// Starts the program, keeping the splash's plug-in scan texts (entry 0).
bool StartUpTellingScans(RecordingApp& ioApp, std::vector<std::string>& outTold)
{
    CXSplashDLG::SetStepObserver([&](std::int16_t inIndex, const std::string& inText, std::int32_t) {
        if (inIndex == 0)
            outTold.push_back(inText);
    });
    const bool started = ioApp.StartUp();
    CXSplashDLG::SetStepObserver({});
    return started;
}

} // namespace

TEST_F(AppFixture, StartUpShowsTheStepsWritesThePreferencesAndQuitsClean)
{
    std::vector<std::tuple<int, std::string, int>> steps;
    CXSplashDLG::SetStepObserver([&](std::int16_t inIndex, const std::string& inText, std::int32_t inValue) {
        steps.emplace_back(inIndex, inText, inValue);
    });
    {
        RecordingApp app;
        ASSERT_TRUE(app.StartUp());
        CXSplashDLG::SetStepObserver(nullptr);
        EXPECT_EQ(CXSplashDLG::GetSplashDLG(), nullptr) << "the splash goes when start-up ends";
        ASSERT_EQ(steps.size(), 21u);
        for (int n = 1; n <= 21; ++n) {
            EXPECT_EQ(std::get<0>(steps[n - 1]), n);
            EXPECT_EQ(std::get<1>(steps[n - 1]), ListEntry(6160, static_cast<std::int16_t>(n)));
            EXPECT_FALSE(std::get<1>(steps[n - 1]).empty());
            EXPECT_EQ(std::get<2>(steps[n - 1]), (n - 1) * 255);
        }
        ASSERT_NE(app.GetAudioControlWnd(), nullptr);
        EXPECT_TRUE(app.GetAudioControlWnd()->isVisible());
        EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;

        const std::vector<Chunk> chunks = WalkChunks(ReadAll(PrefsFile()));
        const std::vector<std::pair<std::string, std::uint32_t>> expected = {
            {"main", 4}, {"gnlD", 2188}, {"edpD", 1044}, {"ntpD", 1068}, {"plpD", 4228}, {"aupD", 1912}};
        ASSERT_EQ(chunks.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(chunks[i].id, expected[i].first);
            EXPECT_EQ(chunks[i].length, expected[i].second);
        }
        EXPECT_EQ(chunks[0].body, std::string("\x01\x00\x80\x00", 4));
        // The general group holds the folders the program uses, as paths.
        const std::string temp = TempFolder().string();
        EXPECT_NE(chunks[1].body.find(temp), std::string::npos);

        EXPECT_EQ(app.DoQuit(TypeCode("ask ")), 0);
    }
    ASSERT_TRUE(fs::is_directory(TempFolder()));
    EXPECT_TRUE(fs::is_empty(TempFolder()));
    EXPECT_TRUE(fs::exists(RecentFile()));
}

TEST_F(AppFixture, APartThatCannotStart)
{
    struct Case {
        const char* name;
        bool failBurner, failMIDI, failDocManager;
        std::int16_t system = 5;
    };
    const Case cases[] = {
        {"burner", true, false, false},
        {"MIDI", false, true, false},
        {"document manager", false, false, true},
        {"system too old", false, false, false, 3},
        {"system unknown", false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mAlerts.ClearRecords();
        RecordingApp app;
        app.mFailBurner = c.failBurner;
        app.mFailMIDI = c.failMIDI;
        app.mFailDocManager = c.failDocManager;
        app.mRunningSystem = c.system;
        bool splashShown = false;
        CXSplashDLG::SetStepObserver([&](std::int16_t, const std::string&, std::int32_t) { splashShown = true; });
        const bool started = app.StartUp();
        CXSplashDLG::SetStepObserver({});
        if (c.system == 3) {
            EXPECT_FALSE(started);
            EXPECT_FALSE(splashShown);
            ASSERT_EQ(mAlerts.GetCount(), 1u) << "only the system's alert";
            EXPECT_EQ(mAlerts.GetLast().request.message, ListEntry(12005, 6));
            EXPECT_NE(app.Run(), 0);
            continue;
        }
        if (c.failDocManager) {
            EXPECT_FALSE(started);
            EXPECT_NE(app.Run(), 0) << "no event loop after a failed start";
            EXPECT_EQ(CXSplashDLG::GetSplashDLG(), nullptr);
            continue;
        }
        ASSERT_TRUE(started);
        EXPECT_EQ(SawAlert(ListEntry(12005, 9)), c.failBurner);
        EXPECT_EQ(Enabled(app, 1736), !c.failBurner);
        EXPECT_FALSE(Enabled(app, 1726));
        EXPECT_EQ(Enabled(app, 3111), !c.failMIDI);
        // No list of samples is received from a sampler: those items stay off.
        for (std::int32_t midi : {3113, 3114, 3115})
            EXPECT_FALSE(Enabled(app, midi)) << midi;
    }
}

// A home whose folders the program cannot make (a file in the way, as a
// read-only disk or folder would do) ends the start with an alert that names
// the folder, never without a word; what is in the way is left as it was.
TEST_F(AppFixture, AProgramFolderThatCannotBeMadeIsNamedBeforeTheStartEnds)
{
    const fs::path data = fs::path(Home()) / "data";
    const std::vector<fs::path> inTheWay = {data, data / "Velmora", TempFolder(), SupportFolder()};
    for (const fs::path& blocked : inTheWay) {
        SCOPED_TRACE(blocked.string());
        FreshHome();
        fs::create_directories(blocked.parent_path());
        {
            std::ofstream file(blocked, std::ios::binary);
            file << "user data";
        }
        mAlerts.ClearRecords();
        {
            RecordingApp app;
            EXPECT_FALSE(app.StartUp());
        }
        ASSERT_EQ(mAlerts.GetCount(), 1u);
        const std::string& told = mAlerts.GetLast().request.message;
        EXPECT_NE(told.find("\u201C" + blocked.string() + "\u201D"), std::string::npos) << told;
        EXPECT_NE(told.find("in the way"), std::string::npos) << told;
        EXPECT_TRUE(fs::is_regular_file(blocked));
        EXPECT_EQ(ReadAll(blocked), "user data");
    }
    FreshHome();
}

TEST_F(AppFixture, CommandsReachTheDocumentManagerAndTheMenusShowTheirState)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    app.mRecordOnly = true;
    struct Case {
        std::int32_t command, code, extra;
    };
    const Case cases[] = {{3114, 520, 0}, {3115, 519, 0},  {12639, 510, 30}, {12640, 511, 1}, {12670, 512, 1},
                          {9000, 508, 1}, {7000, 509, 1},  {9005, 508, 6},   {3121, 521, 0},  {1199, 533, 0}};
    for (const Case& c : cases) {
        app.mSent.clear();
        EXPECT_TRUE(app.ObeyCommand(c.command, nullptr));
        ASSERT_EQ(app.mSent.size(), 1u) << c.command;
        EXPECT_EQ(app.mSent[0].code, c.code) << c.command;
        EXPECT_EQ(app.mSent[0].extra, c.extra) << c.command;
    }
    EXPECT_FALSE(app.ObeyCommand(2, nullptr)) << "the reopen request's code is not the application's";

    // Time and level display modes: one mark each.
    for (std::int32_t chosen = 1311; chosen <= 1314; ++chosen) {
        app.ObeyCommand(chosen, nullptr);
        for (std::int32_t item = 1311; item <= 1314; ++item) {
            bool mark = false;
            EXPECT_TRUE(Enabled(app, item, &mark));
            EXPECT_EQ(mark, item == chosen) << chosen << " " << item;
        }
    }
    for (std::int32_t chosen = 1371; chosen <= 1373; ++chosen) {
        app.ObeyCommand(chosen, nullptr);
        for (std::int32_t item = 1371; item <= 1373; ++item) {
            bool mark = false;
            Enabled(app, item, &mark);
            EXPECT_EQ(mark, item == chosen) << chosen << " " << item;
        }
    }

    // Three-way toggles of the permanent documents' windows.
    struct Toggle {
        std::int32_t command;
        CVelmoraApp::PermanentDoc doc;
        const char* hidden;
        const char* behind;
        const char* front;
    };
    const Toggle toggles[] = {
        {4006, CVelmoraApp::kBatchProcessor, "Show Batch Processor", "Bring Batch Processor in Front",
         "Hide Batch Processor"},
        {4008, CVelmoraApp::kPlayList, "Show PlayList", "Bring PlayList in Front", "Hide PlayList"},
        {4016, CVelmoraApp::kMasterRecorder, "Show MasterOut Recorder", "MasterOut Recorder",
         "Hide MasterOut Recorder"},
    };
    for (const Toggle& t : toggles) {
        std::string text;
        EXPECT_FALSE(Enabled(app, t.command, nullptr, &text)) << "no document: disabled";
        EXPECT_TRUE(text.empty()) << "and the item keeps its text";
        QWidget window;
        app.mWindows[t.doc] = &window;
        EXPECT_TRUE(Enabled(app, t.command, nullptr, &text));
        EXPECT_EQ(text, t.hidden);
        app.ObeyCommand(t.command, nullptr);
        EXPECT_TRUE(window.isVisible());
        window.activateWindow();
        QCoreApplication::processEvents();
        Enabled(app, t.command, nullptr, &text);
        EXPECT_EQ(text, window.isActiveWindow() ? t.front : t.behind);
        if (window.isActiveWindow()) {
            app.ObeyCommand(t.command, nullptr);
            EXPECT_FALSE(window.isVisible()) << "visible and in front: hidden";
        }
        app.mWindows[t.doc] = nullptr;
    }
}

TEST_F(AppFixture, MenusCarryTheSharedActionsAndPlugInParents)
{
    RecordingApp app;
    ASSERT_TRUE(app.StartUp());
    for (std::int32_t parent : {12600, 12601, 12602, 5999, 5998, 2299, 2298}) {
        QMenu* submenu = app.FindSubmenu(parent);
        ASSERT_NE(submenu, nullptr) << parent;
        ASSERT_FALSE(submenu->actions().isEmpty()) << parent;
    }
    QMenu* recent = app.FindSubmenu(12600);
    ASSERT_EQ(recent->actions().size(), 1);
    EXPECT_EQ(recent->actions()[0]->text(), "None");
    EXPECT_FALSE(recent->actions()[0]->isEnabled());
    // One action per command, shared by the menus and the keys.
    ASSERT_NE(app.GetCommandActions(), nullptr);
    QAction* quit = app.GetCommandActions()->Find(TypeCode("quit"));
    ASSERT_NE(quit, nullptr);
    EXPECT_TRUE(app.GetAudioControlWnd()->actions().contains(quit));
    bool enabled = true, mark = false;
    std::string text;
    app.UpdateCommandStatus(TypeCode("pref"), enabled, mark, text);
    EXPECT_TRUE(enabled) << "the preferences dialog opens from the menu";
    // The editor's exports and sampler sends have their items; without an
    // editor in front nobody takes them. The transfers to samplers are served.
    for (std::int32_t command : {2290, 2291, 2292, 2293, 2294, 2295, 3011, 3013, 3014, 3015, 3021, 3022, 3023, 3024,
                                 3025, 3026}) {
        QAction* action = app.GetCommandActions()->Find(command);
        ASSERT_NE(action, nullptr) << command;
        CXCommandActions::UpdateStatus(action);
        EXPECT_FALSE(action->isEnabled()) << command;
    }
    EXPECT_NE(CAudioFileNetworkMngr::GetFactory(), nullptr);
}

// A first start meets new plug-ins: once the user agrees to the scan, the
// splash names each plug-in as it is tried, with how far the scan is.
TEST_F(AppFixture, TheFirstScanOfNewPlugInsNamesEachOneWithTheCount)
{
    const fs::path folder = fs::path(Home()) / "new plug-ins";
    fs::create_directories(folder);
    fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, folder / "gain.so");
    fs::copy_file(VELMORA_TEST_GAIN_MAIN_PLUGIN, folder / "gain_main.so");
    ::setenv("VST_PATH", folder.c_str(), 1);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton); // scan the new plug-ins now
    std::vector<std::string> told;
    RecordingApp app;
    ASSERT_TRUE(StartUpTellingScans(app, told));
    auto toldOf = [&](const std::string& inText) {
        return std::find(told.begin(), told.end(), inText) != told.end();
    };
    EXPECT_TRUE(toldOf(CXSplashDLG::PlugInScanText("VST", "gain", 0, 2)) ||
                toldOf(CXSplashDLG::PlugInScanText("VST", "gain", 1, 2)))
        << ::testing::PrintToString(told);
    EXPECT_TRUE(toldOf(CXSplashDLG::PlugInScanText("VST", "gain_main", 0, 2)) ||
                toldOf(CXSplashDLG::PlugInScanText("VST", "gain_main", 1, 2)))
        << ::testing::PrintToString(told);
    EXPECT_EQ(CXSplashDLG::PlugInScanText("VST", "gain", 0, 2), "Scanning VST plug-ins: \u201Cgain\u201D (1 of 2)");
    EXPECT_EQ(CXSplashDLG::PlugInScanText("VST", "gain", 2, 2), "Scanning VST plug-ins: \u201Cgain\u201D (2 of 2)");
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// New plug-ins met by a start with a file named: the scan comes with the
// rest of the start-up, after the file's window is painted and the start's
// splash has gone. The splash comes back for it and names each plug-in,
// then goes (before, the program hung without a word while it scanned).
TEST_F(AppFixture, AScanAfterTheFilesNamedAtStartShowsItsProgress)
{
    const fs::path folder = fs::path(Home()) / "plug-ins new since";
    fs::create_directories(folder);
    fs::copy_file(VELMORA_TEST_GAIN_PLUGIN, folder / "gain.so");
    fs::copy_file(VELMORA_TEST_GAIN_MAIN_PLUGIN, folder / "gain_main.so");
    ::setenv("VST_PATH", folder.c_str(), 1);
    const fs::path wave = fs::path(Home()) / "named.wav";
    WriteWave(wave);
    mAlerts.QueueAnswer(kAlertStdAlertOKButton); // scan the new plug-ins now
    RecordingApp app;
    app.SetFilesNamedAtStart(true);
    // The files' windows come first: no splash before them.
    int startSteps = 0;
    CXSplashDLG::SetStepObserver([&](std::int16_t, const std::string&, std::int32_t) { ++startSteps; });
    ASSERT_TRUE(app.StartUp());
    CXSplashDLG::SetStepObserver({});
    EXPECT_EQ(startSteps, 0);
    app.OpenStartDocuments({wave.string()});
    ASSERT_EQ(CXSplashDLG::GetSplashDLG(), nullptr) << "the start's splash has gone";
    std::vector<std::string> told;
    bool shown = true;
    CXSplashDLG::SetStepObserver([&](std::int16_t inIndex, const std::string& inText, std::int32_t) {
        if (inIndex != 0)
            return;
        told.push_back(inText);
        shown = shown && CXSplashDLG::GetSplashDLG() != nullptr && CXSplashDLG::GetSplashDLG()->isVisible();
    });
    app.FinishStartUp();
    CXSplashDLG::SetStepObserver({});
    for (const char* name : {"\u201Cgain\u201D", "\u201Cgain_main\u201D"})
        EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string& inText) {
            return inText.rfind("Scanning VST plug-ins: ", 0) == 0 && inText.find(name) != std::string::npos;
        })) << name << " in " << ::testing::PrintToString(told);
    EXPECT_TRUE(shown) << "the splash is up while the scan runs";
    EXPECT_EQ(CXSplashDLG::GetSplashDLG(), nullptr) << "and goes after it";
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The LV2 folders are read at start-up too, each plug-in's description from
// its files: the splash names each plug-in with the count, as for VST, and
// the count reaches the number installed.
TEST_F(AppFixture, TheStartUpsLV2ScanNamesEachPlugInWithTheCount)
{
    const fs::path folder = fs::path(Home()) / "lv2";
    fs::create_directories(folder);
    for (const char* bundle : {"core.lv2", "eg-amp.lv2", "eg-fifths.lv2"}) {
        if (!fs::exists(fs::path("/usr/lib/lv2") / bundle))
            GTEST_SKIP() << bundle << " is not installed";
        fs::create_directory_symlink(fs::path("/usr/lib/lv2") / bundle, folder / bundle);
    }
    ::setenv("LV2_PATH", folder.c_str(), 1);
    CLV2World::Unload(); // read at this start, as on a fresh one
    std::vector<std::string> told;
    RecordingApp app;
    ASSERT_TRUE(StartUpTellingScans(app, told));
    std::vector<std::string> lv2;
    for (const std::string& text : told)
        if (text.rfind("Scanning LV2 plug-ins: ", 0) == 0)
            lv2.push_back(text);
    for (const char* name : {"Simple Amplifier", "Example Fifths"})
        EXPECT_NE(std::find_if(lv2.begin(), lv2.end(),
                               [&](const std::string& inText) {
                                   return inText.find(std::string("\u201C") + name + "\u201D") != std::string::npos;
                               }),
                  lv2.end())
            << name << ": " << ::testing::PrintToString(told);
    ASSERT_FALSE(lv2.empty());
    EXPECT_NE(lv2.back().find("(2 of 2)"), std::string::npos) << lv2.back();
    EXPECT_EQ(CXSplashDLG::PlugInScanText("LV2", "Simple Amplifier", 0, 2),
              "Scanning LV2 plug-ins: \u201CSimple Amplifier\u201D (1 of 2)");
    app.DoQuit(TypeCode("ask "));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CLV2World::Unload(); // the tests after this one read their own folders
}

namespace {

// What the program had made when the first waveform was painted.
CVelmoraApp* sPaintingApp = nullptr;
bool sPainted = false;
bool sPlayListMadeAtPaint = false;

void SeeFirstWaveform()
{
    sPainted = true;
    sPlayListMadeAtPaint = sPaintingApp->GetPlayListDoc() != nullptr;
}

bool RestMade(const CVelmoraApp& inApp)
{
    return inApp.GetPlayListDoc() != nullptr && inApp.GetBatchProcessorDoc() != nullptr &&
           inApp.GetMasterOutRecDoc() != nullptr && inApp.GetBurner() != nullptr;
}

std::size_t OpenEditors()
{
    std::size_t count = 0;
    for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
        count += dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr && !document->IsClosed() ? 1 : 0;
    return count;
}

} // namespace

// A file named at start is shown first: the PlayList, the batch processor,
// the master-output recorder and the burner are made, and the main window
// shown, after its waveform is painted, or as soon as anything that may need
// them arrives: a menu item, a menu opened, files from a later start, a quit.
// They are made once.
TEST_F(AppDialogsFixture, AFileNamedAtStartIsShownBeforeTheRestIsMade)
{
    const fs::path wave = fs::path(Home()) / "named.wav";
    const fs::path other = fs::path(Home()) / "handed over.wav";
    WriteWave(wave);
    WriteWave(other);
    struct Case {
        const char* name;
        std::function<void(CVelmoraApp&)> arrive;
    };
    const Case cases[] = {
        {"the event loop alone",
         [](CVelmoraApp& ioApp) {
             for (int i = 0; i < 200 && !RestMade(ioApp); ++i)
                 QCoreApplication::processEvents();
         }},
        {"the Show PlayList menu item",
         [](CVelmoraApp& ioApp) {
             // The menus' items come before the user's first input, the
             // rest with the command.
             QWidget* editor = FirstEditorWindow();
             ASSERT_NE(editor, nullptr);
             PressShiftIn(*editor);
             EXPECT_FALSE(RestMade(ioApp));
             ioApp.GetCommandActions()->Find(AppCmd::kPlayListWindow)->trigger();
         }},
        {"a menu opened",
         [](CVelmoraApp&) {
             // A click on the editor's first menu title opens that menu.
             QWidget* editor = FirstEditorWindow();
             ASSERT_NE(editor, nullptr);
             auto* bar = editor->findChild<QMenuBar*>();
             ASSERT_NE(bar, nullptr);
             ASSERT_FALSE(bar->actions().isEmpty());
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().value(0)).center());
             QMenu* file = bar->actions().value(0)->menu();
             ASSERT_NE(file, nullptr);
             EXPECT_TRUE(file->isVisible());
             EXPECT_FALSE(file->actions().isEmpty()) << "the menu opens with its items";
             file->close();
         }},
        {"files from a later start", [&](CVelmoraApp& ioApp) { ioApp.OpenDocuments({other.string()}); }},
        {"a quit", [](CVelmoraApp& ioApp) { EXPECT_EQ(ioApp.DoQuit(TypeCode("ask ")), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVelmoraApp app;
        sPaintingApp = &app;
        sPainted = false;
        CXAudioSampleWaveformGUI::SetFirstWaveformObserver(&SeeFirstWaveform);
        app.SetFilesNamedAtStart(true);
        ASSERT_TRUE(app.StartUp());
        app.OpenStartDocuments({wave.string()});
        EXPECT_EQ(OpenEditors(), 1u);
        EXPECT_FALSE(RestMade(app));
        EXPECT_FALSE(app.GetAudioControlWnd()->isVisible());

        c.arrive(app);
        ASSERT_TRUE(RestMade(app));
        EXPECT_TRUE(app.GetAudioControlWnd()->isVisible());
        EXPECT_TRUE(Enabled(app, 1736)) << "the PlayList has the burner";
        if (std::string(c.name) == "the event loop alone") {
            EXPECT_TRUE(sPainted);
            EXPECT_FALSE(sPlayListMadeAtPaint) << "the waveform is painted first";
        }
        // Made once: what later turns of the loop or commands find stays.
        CAudioMasterOutRecDoc* const recorder = app.GetMasterOutRecDoc();
        CPlayListDoc* const playList = app.GetPlayListDoc();
        app.FinishStartUp();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(app.GetMasterOutRecDoc(), recorder);
        EXPECT_EQ(app.GetPlayListDoc(), playList);
        if (app.GetState() != CXWindowedApplication::kQuitting) {
            EXPECT_EQ(OpenEditors(), std::string(c.name) == "files from a later start" ? 2u : 1u);
            const QWidget* window = dynamic_cast<const QWidget*>(playList->GetDocWindow());
            EXPECT_TRUE(window != nullptr && window->isVisible()) << "the PlayList window opens with the program";
        }
        CXAudioSampleWaveformGUI::SetFirstWaveformObserver(nullptr);
        QuitWithoutSaving(app, mDialogs);
    }
    EXPECT_TRUE(mAlerts.GetRecords().empty()) << mAlerts.GetLast().request.message;
}
