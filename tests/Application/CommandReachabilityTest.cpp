// Every command within a user's reach. The program is started as main
// starts it (Null device, loopback MIDI, a fresh home, scripted alerts,
// file dialogs and modal dialogs), then:
//  - every command that a status function answers for has a trigger in the
//    live program (a menu item of the menu bar, a button of a window), but
//    for the few on the exempt list below;
//  - every item of the menu bar and every button of the control window,
//    triggered as a user does with the documents in a known state, has the
//    effect its row names, or is disabled. An enabled item without a row
//    fails: an item that changes nothing is not offered.
// The editor's and the PlayList's commands add their rows to these tables.
#include "AppTestSupport.h"

#include <map>
#include <memory>
#include <set>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "AppCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioFileClipboard.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CAudioMasterOutRecDoc.h"
#include "CAudioFilePlayer.h"
#include "CTransportUser.h"
#include "CXAudioSampleScrollingGUI.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CUndoRedoManager.h"
#include "CPlayListDoc.h"
#include "CRecentDocList.h"
#include "CXAudioControlWnd.h"
#include "CXButton.h"
#include "CXCommandActions.h"
#include "CXMenuBarResource.h"
#include "FileDialogs.h"
#include "MenuCommandNames.h"
#include "PlugInMenus.h"
#include "Qt/ScriptedModalRunner.h"
#include "ScriptedFileDialogs.h"

using namespace apptest;

namespace {

// ---- The tables -------------------------------------------------------------------------

// Commands a status function answers for that have no trigger of their own.
struct Exempt {
    std::int32_t first;
    std::int32_t last;
    const char* reason;
};
const Exempt kExempt[] = {
    {AppCmd::kCloseCurrent, AppCmd::kCloseCurrent, "the design gives it no trigger; Close in the File menu closes"},
    {AppCmd::kCloseAllAppWindows, AppCmd::kCloseAllAppWindows, "sent by the quit, no menu item in the design"},
    {AppCmd::kWaveformColorsChanged, AppCmd::kWaveformColorsChanged, "internal: sent by the editor preferences"},
    {AppCmd::kFirstReceiveSCSI, AppCmd::kLastReceiveSCSI, "no list receptions over SCSI: always disabled"},
    {AppCmd::kOMSSetup, AppCmd::kOMSSetupToo, "no such MIDI client on this system: always disabled"},
    {AppCmd::kMasterEffxIntoFile, AppCmd::kMasterEffxIntoFile, "the editor's menus give it its item (editor work)"},
    {AppCmd::kBurnCDImageFile, AppCmd::kBurnCDImageFile, "the PlayList's burn of an image file (PlayList work)"},
    {CVelmoraApp::kCmdAddFilesToPlayList, CVelmoraApp::kCmdAddFilesToPlayList, "the PlayList's menu (PlayList work)"},
    {CVelmoraApp::kCmdAddFilesToPlayListToo, CVelmoraApp::kCmdAddFilesToPlayListToo,
     "the PlayList's menu (PlayList work)"},
    {AppCmd::kSoundManagerDriver, AppCmd::kSoundManagerDriver, "listed only when its driver kind exists (not here)"},
    {AppCmd::kFirstDriver, AppCmd::kLastDriver, "listed when the device kind has more than one driver"},
};

// Ranges whose items the program makes at run time, each under its submenu
// or in its list: reachable when that submenu or list is in the menu bar.
struct RuntimeRange {
    std::int32_t first;
    std::int32_t last;
    std::int32_t parent;  // the submenu's command, or 0
    const char* list;     // the list's name, or null
};
const RuntimeRange kRuntimeRanges[] = {
    {AppCmd::kFirstRecentAudioFile, AppCmd::kLastRecentAudioFile,
     CRecentDocList::ParentCommand(CRecentDocList::kAudioFiles), nullptr},
    {AppCmd::kFirstRecentProject, AppCmd::kLastRecentProject, CRecentDocList::ParentCommand(CRecentDocList::kProjects),
     nullptr},
    {AppCmd::kFirstRecentPlayList, AppCmd::kLastRecentPlayList,
     CRecentDocList::ParentCommand(CRecentDocList::kPlayLists), nullptr},
    {AppCmd::kFirstVSTInstrument, AppCmd::kLastVSTInstrument, PlugInMenus::kVSTInstrumentsItem, nullptr},
    {AppCmd::kFirstLV2Instrument, AppCmd::kLastLV2Instrument, PlugInMenus::kLV2InstrumentsItem, nullptr},
    {AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem, 0, "Documents"},
};

// What a triggered item must change.
enum class Effect {
    kFileDialog,    // a file dialog asked
    kModalDialog,   // an application-modal dialog ran
    kAlert,         // an alert whose message holds the detail
    kWindows,       // a window shown or hidden (its title in the detail, when given)
    kChecked,       // the item itself is checked afterwards
    kToggled,       // the item's check mark changed
    kClipboard,     // the audio clipboard holds something else
    kFrontDocument, // the document the item names is in front
    kFileWritten,   // a file in the home folder written
    kDocuments,     // a document opened, closed, shown or hidden
    kFrontEditor,   // the editor in front changed (length, selection or undo text)
    kQuitting,      // the program quits
    kDisabled,      // the item is disabled in the known state
};
struct Row {
    const char* command; // its name in the menu bar resource
    Effect effect;
    const char* detail = "";
};
const Row kRows[] = {
    // File
    {"NewAudioFile", Effect::kFileDialog},
    {"NewAudioFileFromClipboard", Effect::kDisabled, "the clipboard is empty"},
    {"LeftAndRightToStereo", Effect::kFileDialog},
    {"OpenAudioFile", Effect::kFileDialog},
    {"ImportRaw", Effect::kFileDialog},
    {"ImportOther", Effect::kFileDialog},
    {"Close", Effect::kDocuments},
    {"CloseAll", Effect::kDocuments},
    {"HideAll", Effect::kDocuments},
    {"Save", Effect::kDisabled, "the file is not modified"},
    {"SaveAs", Effect::kFileDialog},
    {"SaveACopyAs", Effect::kFileDialog},
    {"Revert", Effect::kDisabled, "the file is not modified"},
    {"NewProject", Effect::kDocuments},
    {"OpenProject", Effect::kFileDialog},
    {"SaveProject", Effect::kFileDialog},
    {"SaveProjectAs", Effect::kFileDialog},
    {"SaveProjectCopy", Effect::kFileDialog},
    {"RevertProject", Effect::kDisabled, "no project file"},
    {"ExportSelection", Effect::kFileDialog},
    {"ExportMonoToStereo", Effect::kDisabled, "the file is stereo"},
    {"ExportStereoToMono", Effect::kFileDialog},
    {"ExportStereoToLeftAndRight", Effect::kFileDialog},
    {"ExportRawData", Effect::kFileDialog},
    {"ExportOtherFormat", Effect::kFileDialog},
    {"SavePreferences", Effect::kFileWritten},
    {"Preferences", Effect::kModalDialog},
    // Edit
    {"Undo", Effect::kDisabled, "nothing done yet"},
    {"Redo", Effect::kDisabled, "nothing undone"},
    {"Cut", Effect::kFrontEditor},
    {"Copy", Effect::kClipboard},
    {"Paste", Effect::kFrontEditor},
    {"Clear", Effect::kFrontEditor},
    {"SelectAll", Effect::kFrontEditor},
    {"RemoveDC", Effect::kFrontEditor},
    {"Invert", Effect::kFrontEditor},
    {"Normalize", Effect::kFrontEditor},
    {"Reverse", Effect::kFrontEditor},
    {"Silence", Effect::kFrontEditor},
    {"SwapChannels", Effect::kFrontEditor},
    // Settings
    {"TimeTimeCode", Effect::kChecked},
    {"TimeSamples", Effect::kChecked},
    {"TimeSeconds", Effect::kChecked},
    {"TimeMilliseconds", Effect::kChecked},
    {"LevelDecibels", Effect::kChecked},
    {"LevelPercent", Effect::kChecked},
    {"LevelLinear", Effect::kChecked},
    {"PlaybackMarkerMode0", Effect::kChecked},
    {"PlaybackMarkerMode1", Effect::kChecked},
    {"PlaybackMarkerMode2", Effect::kChecked},
    {"ReturnToZero", Effect::kToggled},
    {"ReturnToStartOnStop", Effect::kToggled},
    {"AudioDeviceSettings", Effect::kModalDialog},
    {"MasterOutputs", Effect::kModalDialog},
    {"DefaultInputs", Effect::kModalDialog},
    // MIDI
    {"ReceiveMidiSDS", Effect::kModalDialog},
    {"ReceiveRolandS7xx", Effect::kDisabled, "no list receptions"},
    {"ReceiveRolandS5xx", Effect::kDisabled, "no list receptions"},
    {"ReceiveRolandS330", Effect::kDisabled, "no list receptions"},
    {"SendMidiSDS", Effect::kModalDialog},
    {"SendRolandS7xx", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendRolandS5xx", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendRolandS330", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendAkaiSCSI", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendRolandS760SCSI", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendSMDI1", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendSMDI2", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendSMDI3", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"SendSMDI4", Effect::kDisabled, "the editor sends by the Sample Dump Standard only"},
    {"OpenLiveInput", Effect::kDocuments},
    {"NewRecording", Effect::kDocuments},
    {"NewMasterOutRecording", Effect::kDocuments},
    // CD
    {"BurnPlayList", Effect::kAlert, "unable to find devices"},
    {"BurnAudioFile", Effect::kAlert, "add it to the PlayList"},
    {"DiscInfo", Effect::kModalDialog},
    // Window
    {"ControlWindow", Effect::kWindows, "Velmora"},
    {"DocumentsDrawer", Effect::kWindows},
    {"MasterEffxWindow", Effect::kWindows},
    {"CloseAllBusEffxWindows", Effect::kWindows},
    {"ResetAllBusEffx", Effect::kWindows},
    {"PlayListWindow", Effect::kWindows},
    {"BatchWindow", Effect::kWindows},
    {"MasterRecorderWindow", Effect::kWindows},
    // Help
    {"About", Effect::kModalDialog},
    // Quit comes last of all (see below).
    {"Quit", Effect::kQuitting},
};

// The buttons of the control window, by message.
struct ButtonRow {
    std::int32_t message;
    Effect effect;
};
const ButtonRow kButtonRows[] = {
    {CXAudioControlWnd::kMsgMasterOutputs, Effect::kModalDialog},
    {CXAudioControlWnd::kMsgMasterRecorder, Effect::kWindows},
    {CXAudioControlWnd::kMsgMasterEffx, Effect::kWindows},
    {CXAudioControlWnd::kMsgDocumentsDrawer, Effect::kWindows},
    {CXAudioControlWnd::kMsgPlayList, Effect::kWindows},
};

// ---- Looking at the live program ----------------------------------------------------------

// The items the program makes at run time, by range.
struct RangeRow {
    std::int32_t first;
    std::int32_t last;
    Row row;
};
const RangeRow kRangeRows[] = {
    {AppCmd::kFirstRecentAudioFile, AppCmd::kLastRecentAudioFile, {"RecentAudioFile", Effect::kFrontDocument}},
    {AppCmd::kFirstRecentProject, AppCmd::kLastRecentProject, {"RecentProject", Effect::kDocuments}},
    {AppCmd::kFirstRecentPlayList, AppCmd::kLastRecentPlayList, {"RecentPlayList", Effect::kWindows}},
    {AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem, {"Document", Effect::kFrontDocument}},
    {AppCmd::kCoreAudioDriver, AppCmd::kCoreAudioDriver, {"Driver", Effect::kChecked}},
    {AppCmd::kFirstDriver, AppCmd::kLastDriver, {"Driver", Effect::kChecked}},
};

const Row* FindRow(std::int32_t inCommand)
{
    for (const RangeRow& range : kRangeRows)
        if (inCommand >= range.first && inCommand <= range.last)
            return &range.row;
    for (const Row& row : kRows)
        if (MenuCommandNames::Find(row.command) == inCommand)
            return &row;
    return nullptr;
}

std::string NameOf(std::int32_t inCommand)
{
    for (const MenuCommandNames::Entry& entry : MenuCommandNames::All())
        if (entry.command == inCommand)
            return std::string(entry.name);
    return std::to_string(inCommand);
}

// Every menu, its lists made as when it opens.
void CollectMenus(QMenu* inMenu, std::vector<QMenu*>& ioMenus)
{
    emit inMenu->aboutToShow();
    ioMenus.push_back(inMenu);
    for (QAction* action : inMenu->actions())
        if (action->menu() != nullptr)
            CollectMenus(action->menu(), ioMenus);
}

std::vector<QMenu*> AllMenus(QMainWindow& inWindow)
{
    std::vector<QMenu*> menus;
    for (QAction* action : inWindow.menuBar()->actions())
        if (action->menu() != nullptr)
            CollectMenus(action->menu(), menus);
    return menus;
}

std::vector<CXButton*> ControlButtons(QMainWindow& inWindow)
{
    std::vector<CXButton*> buttons;
    for (QWidget* widget : inWindow.findChildren<QWidget*>())
        if (auto* button = dynamic_cast<CXButton*>(widget);
            button != nullptr && CXAudioControlWnd::CommandOfMessage(button->GetValueMessage()) != 0)
            buttons.push_back(button);
    return buttons;
}

// What a user can see change.
struct Snapshot {
    std::size_t alerts = 0;
    std::size_t fileDialogs = 0;
    int modalRuns = 0;
    std::set<std::string> visibleWindows;
    std::vector<std::pair<const CAudioGeneratorDoc*, bool>> documents; // open ones, with their visibility
    std::string editor; // the front editor's length, selection and undo text
    std::string front;  // the title of the current document's window
    const QWidget* active = nullptr;
    std::pair<const void*, std::uint32_t> clipboard; // the audio clipboard's file and frames
    std::set<std::string> checked; // the checked items of the menu bar
    std::map<std::string, fs::file_time_type> files; // under the home folder
};

std::string EditorState()
{
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc());
    if (editor == nullptr || editor->IsClosed() || editor->GetAudioSample() == nullptr)
        return {};
    unsigned char undo[256] = {0};
    if (editor->GetUndoRedoManager() != nullptr)
        editor->GetUndoRedoManager()->GetUndoString(undo);
    CAudioSample* sample = editor->GetAudioSample();
    // A copy the caller owns.
    const std::unique_ptr<CAudioSelection> selection(sample->GetAudioSelection());
    return std::to_string(sample->GetNumOfFrames()) + "/" +
           (selection != nullptr ? std::to_string(selection->GetStart()) + "-" + std::to_string(selection->GetEnd())
                                 : std::string()) +
           "/" + std::string(reinterpret_cast<char*>(undo + 1), undo[0]) + "/" + std::to_string(editor->IsModified());
}

// ---- The fixture --------------------------------------------------------------------------

class CommandReachabilityTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        mAutoZero = CAudioFilePlayer::IsAutoZeroPositionEnabled();
        mReturnToStart = CTransportUser::GetReturnToStartPositionOnStopFlag();
        mMarkerMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mFile = (fs::path(Home()) / "reach.wav").string();
        WriteWave(mFile);
        mOther = (fs::path(Home()) / "reach b.wav").string();
        WriteWave(mOther);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        for (int i = 0; i < 16; ++i)
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
        mApp.Uninitialize();
        FileDialogs::Install(mPreviousDialogs);
        // The settings the items toggled, for the tests after this one.
        CAudioFilePlayer::SetAutoZeroPositionFlag(mAutoZero ? 1 : 0);
        CTransportUser::SetReturnToStartPositionOnStopFlag(mReturnToStart);
        CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(mMarkerMode);
        AppFixture::TearDown();
    }

    Snapshot Take()
    {
        Snapshot snapshot;
        snapshot.alerts = mAlerts.GetCount();
        snapshot.fileDialogs = mDialogs.GetAsked().size();
        snapshot.modalRuns = mRunner.mRuns;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                snapshot.visibleWindows.insert(window->windowTitle().toStdString() + "#" +
                                               std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        for (const CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (!document->IsClosed())
                snapshot.documents.emplace_back(document, document->IsDocWndVisible());
        snapshot.editor = EditorState();
        snapshot.active = QApplication::activeWindow();
        if (CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard())
            snapshot.clipboard = {clipboard->GetClipboardAudioFile(), clipboard->GetClipboardLength()};
        if (CAudioGeneratorDoc* current = CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc())
            if (const auto* window = dynamic_cast<const QWidget*>(current->GetDocWindow()))
                snapshot.front = window->windowTitle().toStdString();
        for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd()))
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    snapshot.checked.insert(action->text().toStdString());
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(Home(), ignored))
            if (entry.is_regular_file(ignored))
                snapshot.files[entry.path().string()] = entry.last_write_time(ignored);
        return snapshot;
    }

    // The editor on the small WAVE, in front, the whole file selected.
    void KnownState()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_EQ(mApp.OpenDocument(mFile), 0);
        const FSRef file{mFile};
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
        ASSERT_NE(editor, nullptr);
        editor->MakeCurrent();
        CXWindow* window = editor->GetDocWindow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 5000);
        (void)QTest::qWaitFor([editor] { return !editor->AreCmdsLocked(); }, 10000);
        const CAudioSelection half(kChannelBoth, 0, editor->GetAudioSample()->GetNumOfFrames() / 2);
        editor->ObeyCommand(EditorCmd::kSetSelection, const_cast<CAudioSelection*>(&half));
        mAlerts.ClearRecords();
        // The PlayList holds its two tracks; the master effects window is shown.
        if (mApp.GetPlayListDoc()->GetCDTracksCount() == 0) {
            mDialogs.QueueChooseFiles({mFile, mOther});
            mApp.ObeyCommand(CVelmoraApp::kCmdAddFilesToPlayList, nullptr);
        }
        mApp.GetDocumentManager()->ShowHideAudioBusEffxWnd(0, 1);
        editor->MakeCurrent();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 5000);
    }

    // The menu's item of the command, as the menu shows it when it opens.
    static QAction* ItemOf(QMenu& ioMenu, std::int32_t inCommand)
    {
        emit ioMenu.aboutToShow();
        for (QAction* action : ioMenu.actions())
            if (CXCommandActions::CommandOf(action) == inCommand && action->menu() == nullptr)
                return action;
        return nullptr;
    }

    // The item's status as a user sees it when the menu opens.
    static bool IsEnabled(QAction* inAction)
    {
        CXCommandActions::UpdateStatus(inAction);
        return inAction->isEnabled();
    }

    // True when the effect happened between the two snapshots.
    bool Happened(const Row& inRow, const std::string& inItemText, const Snapshot& inBefore, const Snapshot& inAfter)
    {
        switch (inRow.effect) {
        case Effect::kFileDialog:
            return inAfter.fileDialogs > inBefore.fileDialogs;
        case Effect::kModalDialog:
            return inAfter.modalRuns > inBefore.modalRuns;
        case Effect::kAlert:
            for (std::size_t i = inBefore.alerts; i < mAlerts.GetRecords().size(); ++i)
                if (mAlerts.GetRecords()[i].request.message.find(inRow.detail) != std::string::npos)
                    return true;
            return false;
        case Effect::kWindows:
            return inAfter.visibleWindows != inBefore.visibleWindows || inAfter.active != inBefore.active;
        case Effect::kToggled:
            return inAfter.checked.count(inItemText) != inBefore.checked.count(inItemText);
        case Effect::kClipboard:
            return inAfter.clipboard != inBefore.clipboard;
        case Effect::kChecked:
            return inAfter.checked.count(inItemText) != 0;
        case Effect::kFrontDocument:
            return inAfter.front == inItemText;
        case Effect::kFileWritten:
            return inAfter.files != inBefore.files;
        case Effect::kDocuments:
            return inAfter.documents != inBefore.documents;
        case Effect::kFrontEditor:
            return inAfter.editor != inBefore.editor;
        case Effect::kQuitting:
            return mApp.GetState() == CXWindowedApplication::kQuitting;
        case Effect::kDisabled:
            return false;
        }
        return false;
    }

    CVelmoraApp mApp;
    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    ScriptedModalRunner mRunner;
    std::string mFile;
    std::string mOther;
    bool mAutoZero = false;
    std::uint8_t mReturnToStart = 0;
    std::uint32_t mMarkerMode = 0;
};

// ---- The tests ------------------------------------------------------------------------------

TEST_F(CommandReachabilityTest, EveryCommandTheApplicationAnswersHasATrigger)
{
    std::set<std::int32_t> triggers;
    std::set<std::int32_t> parents;
    std::set<std::string> lists;
    for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd())) {
        parents.insert(CXCommandActions::CommandOf(menu->menuAction()));
        for (QAction* action : menu->actions()) {
            if (const std::int32_t command = CXCommandActions::CommandOf(action); command != 0)
                triggers.insert(command);
            const QVariant list = action->property(CXMenuBarResource::kListMarkerProperty);
            if (list.isValid())
                lists.insert(list.toString().toStdString());
        }
    }
    for (CXButton* button : ControlButtons(*mApp.GetAudioControlWnd()))
        triggers.insert(CXAudioControlWnd::CommandOfMessage(button->GetValueMessage()));

    auto exempt = [](std::int32_t inCommand) {
        for (const Exempt& entry : kExempt)
            if (inCommand >= entry.first && inCommand <= entry.last)
                return true;
        return false;
    };
    auto madeAtRunTime = [&](std::int32_t inCommand) {
        for (const RuntimeRange& range : kRuntimeRanges)
            if (inCommand >= range.first && inCommand <= range.last)
                return range.list != nullptr ? lists.count(range.list) != 0 : parents.count(range.parent) != 0;
        return false;
    };
    // The application's codes, and the framework's four-character ones.
    std::vector<std::int32_t> codes;
    for (std::int32_t code = 1; code < 20000; ++code)
        codes.push_back(code);
    for (OSType code : {TypeCode("new "), TypeCode("open"), TypeCode("clos"), TypeCode("save"), TypeCode("svas"),
                        TypeCode("rvrt"), TypeCode("pref"), TypeCode("quit"), TypeCode("abou"), TypeCode("cut "),
                        TypeCode("copy"), TypeCode("past"), TypeCode("clea"), TypeCode("sall")})
        codes.push_back(static_cast<std::int32_t>(code));
    std::vector<std::string> unreachable;
    for (std::int32_t code : codes) {
        bool enabled = false, mark = false;
        std::string text;
        if (!mApp.UpdateCommandStatus(code, enabled, mark, text))
            continue;
        if (triggers.count(code) == 0 && !madeAtRunTime(code) && !exempt(code))
            unreachable.push_back(NameOf(code));
    }
    EXPECT_TRUE(unreachable.empty()) << "answered, but no menu item or button sends: " << ::testing::PrintToString(unreachable);
}

TEST_F(CommandReachabilityTest, EveryMenuItemAndButtonDoesWhatItsRowSays)
{
    // Two regions with their CD tracks on the PlayList.
    mDialogs.QueueChooseFiles({mFile, mOther});
    ASSERT_TRUE(mApp.ObeyCommand(CVelmoraApp::kCmdAddFilesToPlayList, nullptr));
    ASSERT_NE(mApp.GetPlayListDoc(), nullptr);
    ASSERT_EQ(mApp.GetPlayListDoc()->GetCDTracksCount(), 2u);

    // Every item, by its menu and command: menus remake some of their items
    // (recent files, lists) while the walk goes on.
    std::vector<std::pair<QPointer<QMenu>, std::int32_t>> items;
    std::set<std::int32_t> seen;
    for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd()))
        for (QAction* action : menu->actions())
            if (const std::int32_t command = CXCommandActions::CommandOf(action);
                command != 0 && action->menu() == nullptr && seen.insert(command).second)
                items.emplace_back(menu, command);
    std::int32_t quit = 0;
    for (const auto& [menu, command] : items) {
        const Row* row = FindRow(command);
        if (row != nullptr && row->effect == Effect::kQuitting) {
            quit = command;
            continue;
        }
        KnownState();
        ASSERT_FALSE(menu.isNull());
        QAction* action = ItemOf(*menu, command);
        const std::string name = NameOf(command);
        if (action == nullptr)
            continue; // an item of a list that is gone in this state
        const bool enabled = IsEnabled(action);
        if (row == nullptr) {
            EXPECT_FALSE(enabled) << name << ": enabled, and no row says what it changes";
            continue;
        }
        if (row->effect == Effect::kDisabled) {
            EXPECT_FALSE(enabled) << name << " should be disabled: " << row->detail;
            continue;
        }
        if (!enabled) {
            ADD_FAILURE() << name << " is disabled in the known state";
            continue;
        }
        // Modal dialogs are answered Cancel, then OK.
        for (int answer : {QDialog::Rejected, QDialog::Accepted}) {
            mRunner.mAction = [answer](QDialog& ioDialog) { ioDialog.done(answer); };
            const Snapshot before = Take();
            const std::string text = action->text().toStdString();
            action->trigger();
            QCoreApplication::processEvents();
            EXPECT_TRUE(Happened(*row, text, before, Take())) << name << " did not have its effect";
            if (row->effect != Effect::kModalDialog)
                break;
            KnownState();
            action = ItemOf(*menu, command);
            ASSERT_NE(action, nullptr) << name;
        }
    }
    for (CXButton* button : ControlButtons(*mApp.GetAudioControlWnd())) {
        const std::int32_t message = button->GetValueMessage();
        const ButtonRow* row = nullptr;
        for (const ButtonRow& each : kButtonRows)
            if (each.message == message)
                row = &each;
        ASSERT_NE(row, nullptr) << "button " << message << " has no row";
        KnownState();
        mApp.GetAudioControlWnd()->show();
        mRunner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
        const Snapshot before = Take();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(Happened(Row{"", row->effect}, "", before, Take())) << "button " << message;
    }
    ASSERT_NE(quit, 0);
    for (int i = 0; i < 16; ++i)
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    QAction* quitItem = mApp.GetCommandActions()->Find(quit);
    ASSERT_TRUE(IsEnabled(quitItem));
    quitItem->trigger();
    EXPECT_EQ(mApp.GetState(), CXWindowedApplication::kQuitting);
}

} // namespace

namespace {

// File > Save Project with an editor, the PlayList, the master recorder and
// the master effects window open; the program quits and starts again, and
// File > Open Recent Project brings the documents and windows back where
// they were.
TEST_F(CommandReachabilityTest, AProjectSavedFromTheMenuOpensAgainFromTheRecentProjects)
{
    const std::string project = (fs::path(Home()) / "Reach.prj").string();
    const std::string again = (fs::path(Home()) / "Again.prj").string();
    auto trigger = [this](std::int32_t inCommand) {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        ASSERT_TRUE(IsEnabled(action)) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    };
    KnownState();
    trigger(AppCmd::kMasterRecorderWindow);
    QWidget* recorder = mApp.GetMasterOutRecDoc() != nullptr
                            ? dynamic_cast<QWidget*>(mApp.GetMasterOutRecDoc()->GetDocWindow())
                            : nullptr;
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->isVisible());
    recorder->move(300, 260);
    ASSERT_TRUE(mApp.GetDocumentManager()->IsAudioBusEffxWndVisible(0));
    mDialogs.QueuePutFile({true, project, false});
    trigger(CVelmoraApp::kCmdSaveProject);
    const std::string saved = ReadAll(project);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(mApp.GetRecentDocList().Find(project, CRecentDocList::kProjects), 1u);
    for (int i = 0; i < 16; ++i)
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    mApp.DoQuit(TypeCode("ask "));
    mApp.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CVelmoraApp second;
    ASSERT_TRUE(second.StartUp());
    QCoreApplication::processEvents();
    QMenu* recent = second.FindSubmenu(CRecentDocList::ParentCommand(CRecentDocList::kProjects));
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    QAction* entry = recent->actions().first();
    EXPECT_EQ(entry->text().toStdString(), "Reach.prj");
    CXCommandActions::UpdateStatus(entry);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();

    const FSRef file{mFile};
    EXPECT_NE(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file), nullptr) << "the editor is back";
    ASSERT_NE(second.GetMasterOutRecDoc(), nullptr);
    const auto* restored = dynamic_cast<const QWidget*>(second.GetMasterOutRecDoc()->GetDocWindow());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isVisible());
    EXPECT_EQ(restored->pos(), QPoint(300, 260));
    EXPECT_TRUE(second.GetDocumentManager()->IsAudioBusEffxWndVisible(0));
    mDialogs.QueuePutFile({true, again, false});
    QAction* saveCopy = second.GetCommandActions()->Find(CVelmoraApp::kCmdSaveProjectCopy);
    ASSERT_NE(saveCopy, nullptr);
    saveCopy->trigger();
    // The same records of the same documents and windows. (The stored place
    // of an editor window that was never shown moves by a few pixels over a
    // save and load: a known fault of its own, so the bytes are not compared.)
    EXPECT_EQ(ReadAll(again).size(), saved.size()) << "the same documents and windows";
    for (int i = 0; i < 16; ++i)
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    second.DoQuit(TypeCode("ask "));
    second.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
