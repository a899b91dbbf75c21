// Every command within a user's reach. The program is started as main
// starts it (Null device, loopback MIDI, a fresh home, scripted alerts,
// file dialogs and modal dialogs), then:
//  - every command that a status function answers for has a trigger in the
//    live program (a menu item of the menu bar, a button of a window), but
//    for the few on the exempt list below;
//  - every item of the menu bar and every button of the control window and
//    of the PlayList window,
//    triggered as a user does with the documents in a known state, has the
//    effect its row names, or is disabled. An enabled item without a row
//    fails: an item that changes nothing is not offered.
// The editor's and the PlayList's commands add their rows to these tables.
#include "AppTestSupport.h"
#include "DocumentTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QPointer>
#include <QTest>

#include "AppCommands.h"
#include "CAudioCDROMBurner.h"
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
#include "CPlayList.h"
#include "CPlayListCDTrackPrms.h"
#include "CPlayListRegionPrms.h"
#include "CPlayListDoc.h"
#include "CXPlayListDocWnd.h"
#include "CXPLSetAllPauseToDLG.h"
#include "CXPlayListCDTrackPrmsDLG.h"
#include "CXPlayListItemSheet.h"
#include "CXPlayListRegionListGUI.h"
#include "CRecentDocList.h"
#include "CXAudioControlWnd.h"
#include "CXAudioSendsMixerWnd.h"
#include "CAudioLoop.h"
#include "CAudioRegion.h"
#include "CMarkerManager.h"
#include "CXAudioFileEditorWnd.h"
#include "CXButton.h"
#include "CXEditNumCntrl.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxXFadeGUI.h"
#include "CXInsertSilenceDLG.h"
#include "CXMenuController.h"
#include "CXOffLineEfxPlugDLG.h"
#include "CXPeakRMSInfoDLG.h"
#include "CXResamplingDLG.h"
#include "CXStandardSlider.h"
#include "SheetControls.h"
#include "CXSheetDLG.h"
#include "CXWaveEditorView.h"
#include "CDBurnerDevice.h"
#include "CXDocWindow.h"
#include "CXDrawerWindow.h"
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
    // Both ends belong to the range. A row for a single command repeats its code in first and
    // last.
    std::int32_t first;
    std::int32_t last;
    // Written for the reader of the table. The two trigger tests compare just the range.
    const char* reason;
};
// Both trigger tests read this one table, the application's with the PlayList and the editor's, so
// a row excuses its code in both. That is why a code the two kinds of document answer can stand
// here twice without effect. When a command gains a menu item, its row has to go, or the tests
// would stay quiet if the item were lost again.
const Exempt kExempt[] = {
    {AppCmd::kCloseCurrent, AppCmd::kCloseCurrent, "the design gives it no trigger; Close in the File menu closes"},
    {AppCmd::kCloseAllAppWindows, AppCmd::kCloseAllAppWindows, "sent by the quit, no menu item in the design"},
    {AppCmd::kWaveformColorsChanged, AppCmd::kWaveformColorsChanged, "internal: sent by the editor preferences"},
    {AppCmd::kFirstReceiveSCSI, AppCmd::kLastReceiveSCSI, "no list receptions over SCSI: always disabled"},
    {AppCmd::kOMSSetup, AppCmd::kOMSSetupToo, "no such MIDI client on this system: always disabled"},
    {AppCmd::kMasterEffxIntoFile, AppCmd::kMasterEffxIntoFile, "the editor's menus give it its item (editor work)"},
    {AppCmd::kBurnCDImageFile, AppCmd::kBurnCDImageFile, "no burn of an image file made elsewhere: always disabled"},
    // The PlayList document's
    {1199, 1199, "the application's Hide All asks each document"},
    {kCmdCloseByApp, kCmdCloseByApp, "internal: the application closing a document"},
    {1206, 1206, "the application's Close All asks each document"},
    {kCmdHideDocumentWindow, kCmdHideDocumentWindow, "the window's close box sends it"},
    {kCmdClearUndoHistory, kCmdClearUndoHistory, "the undo history drawer's own button"},
    {kCmdShowHideInsertEffx, kCmdShowHideInsertEffx, "internal: the Effx button's command runs it"},
    {CPlayListDoc::kCmdRemoveSelectedRegionsNow, CPlayListDoc::kCmdRemoveSelectedRegionsNow,
     "internal: the answer of Remove's question"},
    {CPlayListDoc::kCmdRemoveSelectedCDTracksNow, CPlayListDoc::kCmdRemoveSelectedCDTracksNow,
     "internal: the answer of Del Track's question"},
    {CPlayListDoc::kCmdRemoveAllCDTracksNow, CPlayListDoc::kCmdRemoveAllCDTracksNow,
     "internal: the answer of Clear CD's question"},
    {CPlayListDoc::kCmdExportSDIIImage, CPlayListDoc::kCmdExportAIFFImage,
     "internal: the answers of the CD image format question"},
    {static_cast<std::int32_t>(TypeCode("new ")), static_cast<std::int32_t>(TypeCode("new ")),
     "the PlayList menu's New PlayList sends its own command"},
    {static_cast<std::int32_t>(TypeCode("open")), static_cast<std::int32_t>(TypeCode("open")),
     "the PlayList menu's Open PlayList sends its own command"},
    {AppCmd::kSoundManagerDriver, AppCmd::kSoundManagerDriver, "listed only when its driver kind exists (not here)"},
    {AppCmd::kCoreAudioDriver, AppCmd::kCoreAudioDriver,
     "opens the device kind on its stored devices at start-up; the driver list names each driver instead"},
    // The audio editor's.
    {kCmdCloseByApp, kCmdCloseByApp, "internal: the application closes the document"},
    {kCmdHideDocumentWindow, kCmdHideDocumentWindow, "internal: the window's close box hides it"},
    {3000, 3000, "the title of the sampler sends; the MIDI menu lists them without submenus"},
    {3010, 3010, "the title of the MIDI sampler sends; the MIDI menu lists them without submenus"},
    {3020, 3020, "the title of the SCSI sampler sends; the MIDI menu lists them without submenus"},
    {1665, 1665, "taken without effect: the design gives it no use"},
    {static_cast<std::int32_t>(TypeCode("new ")), static_cast<std::int32_t>(TypeCode("new ")),
     "the framework's code: File > New Audio File sends the program's own"},
    {static_cast<std::int32_t>(TypeCode("open")), static_cast<std::int32_t>(TypeCode("open")),
     "the framework's code: File > Open Audio File sends the program's own"},
    {static_cast<std::int32_t>(TypeCode("undo")), static_cast<std::int32_t>(TypeCode("undo")),
     "the framework's code: Edit > Undo sends the program's own"},
    {static_cast<std::int32_t>(TypeCode("redo")), static_cast<std::int32_t>(TypeCode("redo")),
     "the framework's code: Edit > Redo sends the program's own"},
};

// Ranges whose items the program makes at run time, each under its submenu
// or in its list: reachable when that submenu or list is in the menu bar.
struct RuntimeRange {
    // Inclusive at both ends, as in the exempt table.
    std::int32_t first;
    std::int32_t last;
    // Looked up among the commands of the submenus found in the menu bar. It counts just when list
    // is null.
    std::int32_t parent;  // the submenu's command, or 0
    // When set, it decides alone: the range is reachable if a menu holds the marker of a list with
    // this name, even while that list is empty. The editor's trigger test passes over ranges that
    // have a list.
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
    {8000, 8999, PlugInMenus::kVSTEffectsItem, nullptr}, // the editor's VST effects, by menu index
    {6000, 6999, PlugInMenus::kLV2EffectsItem, nullptr}, // the editor's LV2 effects, by menu index
    {AppCmd::kFirstLV2Instrument, AppCmd::kLastLV2Instrument, PlugInMenus::kLV2InstrumentsItem, nullptr},
    {AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem, 0, "Documents"},
    {AppCmd::kFirstDriver, AppCmd::kLastDriver, 0, "AudioDrivers"},
};

// What a triggered item must change.
enum class Effect {
    kFileDialog,    // a file dialog asked
    kModalDialog,   // an application-modal dialog ran
    kAlert,         // an alert whose message holds the detail
    kWindows,       // a window shown or hidden (its title in the detail, when given)
    // Satisfied as well when the item was checked before the trigger, as the current choice of a
    // group is.
    kChecked,       // the item itself is checked afterwards
    // Needs a real change of the mark, so it suits an item that switches one setting on and off.
    kToggled,       // the item's check mark changed
    kClipboard,     // the audio clipboard holds something else
    kFrontDocument, // the document the item names is in front
    kFileWritten,   // a file in the home folder written
    kDocuments,     // a document opened, closed, shown or hidden
    kFrontEditor,   // the editor in front changed (length, selection or undo text)
    kQuitting,      // the program quits
    kPlayList,      // the PlayList changed (regions, CD tracks, selection, position or undo text)
    kDisabled,      // the item is disabled in the known state
};
struct Row {
    // Turned into a command number by MenuCommandNames::Find when a row is searched, so a misspelt
    // name matches no item and the item then counts as one without a row.
    const char* command; // its name in the menu bar resource
    Effect effect;
    // For an alert, text its message must contain. For a disabled item, the reason printed when it
    // is enabled after all.
    const char* detail = "";
};
// The order of the rows does not steer the walk, which follows the menus and looks up the row by
// command. The effects are those seen from KnownState, with the editor in front, half of its file
// selected and two regions on the PlayList. Changing that state can turn an enabled item into a
// disabled one, and its row then has to change with it. A new menu item that can be enabled needs
// a row here, or among the editor's rows.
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
    // PlayList (the editor in front: the items reach the PlayList all the same)
    {"AddFilesToPlayListToo", Effect::kFileDialog},
    {"NewPlayList", Effect::kPlayList},
    {"OpenPlayList", Effect::kFileDialog},
    {"ImportDDP", Effect::kFileDialog},
    {"ExportCDImage", Effect::kAlert, "format"},
    {"ExportDDP", Effect::kFileDialog},
    {"ExportTrackList", Effect::kFileDialog},
    {"BurnPlayListCD", Effect::kAlert, "unable to find devices"},
    {"SetAllPauses", Effect::kWindows},
    {"MarkerListToTracks", Effect::kDisabled, "the file has no markers"},
    {"OrderRegionsByName", Effect::kPlayList},
    {"RegionPrms", Effect::kWindows},
    {"RegionEffects", Effect::kWindows},
    {"EditRegionFile", Effect::kFrontEditor},
    {"CutRegionsHere", Effect::kPlayList},
    {"RemoveSelectedRegions", Effect::kPlayList},
    {"RemoveAllPlayListRegions", Effect::kPlayList},
    {"CDTrackPrms", Effect::kWindows},
    {"SplitCDTrackHere", Effect::kPlayList},
    {"RemoveSelectedCDTracks", Effect::kPlayList},
    {"RemoveAllCDTracks", Effect::kPlayList},
    {"PreviousRegion", Effect::kPlayList},
    {"NextRegion", Effect::kPlayList},
    // CD
    {"BurnPlayList", Effect::kAlert, "unable to find devices"},
    {"BurnAudioFile", Effect::kAlert, "unable to find devices"},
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
    // The number the button sends. The walk over the buttons finds its row by it and stops when
    // there is none.
    std::int32_t message;
    Effect effect;
};
// The dialog that the outputs button opens is rejected by the modal runner, so the count of modal
// runs shows that it ran. The other buttons must show, hide or activate a window.
const ButtonRow kButtonRows[] = {
    {CXAudioControlWnd::kMsgMasterOutputs, Effect::kModalDialog},
    {CXAudioControlWnd::kMsgMasterRecorder, Effect::kWindows},
    {CXAudioControlWnd::kMsgMasterEffx, Effect::kWindows},
    {CXAudioControlWnd::kMsgDocumentsDrawer, Effect::kWindows},
    {CXAudioControlWnd::kMsgPlayList, Effect::kWindows},
};

// ---- The audio editor's menus ---------------------------------------------------------------

// What an item of the editor's menus changes, with the editor in its known
// state: a 3-second stereo file at 44.1 kHz, a 1-second selection, two
// markers, the loop on, one region and audio on the clipboard.
enum class EditorEffect {
    // The detail leaves out the word in front: "Insert" here is compared with the undo text "Undo
    // Insert". Two steps at once do not pass, so an item that adds two markers is listed under
    // kMarkers.
    kStep,         // one undo step, its name in the detail; one Undo takes it back
    kSheet,        // a sheet opens on the editor window
    kSelection,    // the selection changes
    kEditMarker,   // the edit marker moves
    kPlayPosition, // the play position moves
    kMarkers,      // the markers change
    kRegions,      // the regions or the selected region change
    kLoop,         // the loop or its length lock changes
    kView,         // the waveform's zoom or scroll changes
    // Passes just when there were steps before the item ran, so the known state has to leave some.
    kUndoHistory,  // the undo history is emptied
    kWindows,      // a window shows or hides
    kPlayList,     // the PlayList gains regions
    kBatch,        // the batch processor gains items
    // The weakest check of the table: it compares nothing but the number of alerts.
    kTaken,        // nothing a user sees changes (the detail says why); no alert
    kDisabled,     // off in the known state (the detail says why)
};
struct EditorRow {
    // Must be a name that MenuCommandNames knows. The editor's walk stops the test at one it does
    // not find.
    const char* command;
    EditorEffect effect;
    // The undo name for kStep, the reason for kDisabled and kTaken.
    const char* detail = "";
};
// A command listed here is left out of the application's walk and tested in EditorKnownState
// instead. The rows depend on the numbers of that state. The selection runs from 22050 to 66150
// and the loop from 44100 to 88200, so the play position can move to the loop start but not to the
// loop end, which lies past the selection. Unlike in the application's walk, the rows themselves
// are walked, in this order, and each one must have an item in a menu.
const EditorRow kEditorRows[] = {
    // Edit
    {"PasteAtEditPosition", EditorEffect::kStep, "Insert"},
    {"AppendPaste", EditorEffect::kStep, "Append"},
    {"CrossFadePasteAtEdit", EditorEffect::kSheet},
    {"CrossFadePasteAtPlay", EditorEffect::kSheet},
    {"ReplaceSelection", EditorEffect::kStep, "Replace"},
    {"ReplaceAtEdit", EditorEffect::kStep, "Replace"},
    {"ReplaceAtPlay", EditorEffect::kStep, "Replace"},
    {"InsertSilenceAtPlay", EditorEffect::kSheet},
    {"InsertSilenceAtEdit", EditorEffect::kSheet},
    {"CutFromStartToPlay", EditorEffect::kStep, "Cut"},
    {"CutFromStartToEdit", EditorEffect::kStep, "Cut"},
    {"CutFromStartToSelStart", EditorEffect::kStep, "Cut"},
    {"CutFromStartToLoopStart", EditorEffect::kStep, "Cut"},
    {"CutToEndFromPlay", EditorEffect::kStep, "Cut"},
    {"CutToEndFromEdit", EditorEffect::kStep, "Cut"},
    {"CutToEndFromSelEnd", EditorEffect::kStep, "Cut"},
    {"CutToEndFromLoopEnd", EditorEffect::kStep, "Cut"},
    {"TrimToSelection", EditorEffect::kStep, "Trim"},
    {"TrimToLoop", EditorEffect::kStep, "Trim"},
    {"SelectLoop", EditorEffect::kSelection},
    {"SelectRegion", EditorEffect::kSelection},
    {"LoopSelection", EditorEffect::kLoop},
    {"ClearUndoHistory", EditorEffect::kUndoHistory},
    {"UndoHistory", EditorEffect::kWindows},
    // Process
    {"ChangeGain", EditorEffect::kSheet},
    {"NormalizeTo", EditorEffect::kSheet},
    {"FadeIn", EditorEffect::kSheet},
    {"FadeOut", EditorEffect::kSheet},
    {"FadeInOut", EditorEffect::kSheet},
    {"SilenceWithFades", EditorEffect::kSheet},
    {"CopyLeftToRight", EditorEffect::kSheet},
    {"CopyRightToLeft", EditorEffect::kSheet},
    {"MixAtPlay", EditorEffect::kSheet},
    {"MixAtEdit", EditorEffect::kSheet},
    {"ReplaceWithXFade", EditorEffect::kSheet},
    {"ReplaceWithXFadeAtEdit", EditorEffect::kSheet},
    {"ReplaceWithXFadeAtPlay", EditorEffect::kSheet},
    {"PitchChange", EditorEffect::kSheet},
    {"FrequencyShift", EditorEffect::kSheet},
    {"TimeStretch", EditorEffect::kSheet},
    {"Resample", EditorEffect::kSheet},
    {"DetectTempo", EditorEffect::kSheet},
    {"DetectTempoOfSelection", EditorEffect::kSheet},
    {"DetectTempoOfLoop", EditorEffect::kSheet},
    {"TempoLoop", EditorEffect::kSheet},
    {"Repeat", EditorEffect::kSheet},
    {"CrossFadeLoop", EditorEffect::kSheet},
    {"ProcessInsertChain", EditorEffect::kStep, "Process Insert Efx"},
    {"InsertEffxWindow", EditorEffect::kWindows},
    {"Chorus", EditorEffect::kSheet},
    {"Stereoizer", EditorEffect::kSheet},
    {"FeedbackDelay", EditorEffect::kSheet},
    {"DualDelay", EditorEffect::kSheet},
    {"MultiTapDelay", EditorEffect::kSheet},
    {"Reverb", EditorEffect::kSheet},
    {"Reverb2", EditorEffect::kSheet},
    {"LowPassFilter", EditorEffect::kSheet},
    {"HighPassFilter", EditorEffect::kSheet},
    {"BandPassFilter", EditorEffect::kSheet},
    {"BandPassFilter2", EditorEffect::kSheet},
    {"BandRejectFilter", EditorEffect::kSheet},
    {"ParametricFilter", EditorEffect::kSheet},
    {"GraphicEQ", EditorEffect::kSheet},
    // Markers
    {"AddMarkerAtEdit", EditorEffect::kStep, "Add Marker"},
    {"AddMarkerAtSelStart", EditorEffect::kStep, "Add Marker"},
    {"AddMarkerAtSelEnd", EditorEffect::kStep, "Add Marker"},
    {"AddMarkersAtSelection", EditorEffect::kMarkers},
    {"AddMarkerAtLoopStart", EditorEffect::kStep, "Add Marker"},
    {"AddMarkerAtLoopEnd", EditorEffect::kStep, "Add Marker"},
    {"AddMarkersAtLoop", EditorEffect::kMarkers},
    {"AddPositionMarker", EditorEffect::kMarkers},
    {"RemoveSelectedMarkers", EditorEffect::kDisabled, "no marker is selected"},
    {"RemoveAllMarkers", EditorEffect::kMarkers},
    {"MoveEditToPlay", EditorEffect::kEditMarker},
    {"MoveEditToSelStart", EditorEffect::kEditMarker},
    {"MoveEditToSelEnd", EditorEffect::kEditMarker},
    {"MoveEditToLoopStart", EditorEffect::kEditMarker},
    {"MoveEditToLoopEnd", EditorEffect::kEditMarker},
    {"MoveEditToNextMarker", EditorEffect::kEditMarker},
    {"MoveEditToPreviousMarker", EditorEffect::kEditMarker},
    {"MovePlayToEdit", EditorEffect::kPlayPosition},
    {"MovePlayToSelStart", EditorEffect::kPlayPosition},
    {"MovePlayToSelEnd", EditorEffect::kPlayPosition},
    {"MovePlayToLoopStart", EditorEffect::kPlayPosition},
    {"MovePlayToLoopEnd", EditorEffect::kDisabled, "the loop end lies outside the selection"},
    {"MovePlayToNextMarker", EditorEffect::kPlayPosition},
    {"MovePlayToPreviousMarker", EditorEffect::kPlayPosition},
    {"AddRegionOfFile", EditorEffect::kRegions},
    {"AddRegionOfSelection", EditorEffect::kRegions},
    {"AddRegionOfLoop", EditorEffect::kRegions},
    {"RegionsFromMarkers", EditorEffect::kRegions},
    {"DeselectRegion", EditorEffect::kRegions},
    {"RemoveSelectedRegion", EditorEffect::kRegions},
    {"RemoveAllRegions", EditorEffect::kRegions},
    {"TurnLoopOnOff", EditorEffect::kLoop},
    {"LockLoopLength", EditorEffect::kLoop},
    // Showing the loop window clears the selection first; the window itself
    // does not show in this program (a fault of its own, reported).
    {"LoopWindow", EditorEffect::kSelection},
    {"ZoomIn", EditorEffect::kView},
    {"ZoomOut", EditorEffect::kView},
    {"FullZoomOut", EditorEffect::kView},
    {"ZoomToSelection", EditorEffect::kView},
    {"ZoomToLoop", EditorEffect::kView},
    {"VerticalZoomIn", EditorEffect::kView},
    {"VerticalZoomOut", EditorEffect::kView},
    {"VerticalFullZoomOut", EditorEffect::kView},
    {"AllFullZoomOut", EditorEffect::kView},
    {"ZoomToPlay", EditorEffect::kView},
    {"ZoomToPlayAndScroll", EditorEffect::kView},
    {"ZoomToEditAndScroll", EditorEffect::kView},
    {"RebuildOverview", EditorEffect::kTaken, "the overview drawn again from the file looks the same"},
    {"MarkerManagerWindow", EditorEffect::kWindows},
    {"FileInfo", EditorEffect::kSheet},
    {"PeakInfo", EditorEffect::kSheet},
    {"FileToPlayList", EditorEffect::kPlayList},
    {"SelectionToPlayList", EditorEffect::kPlayList},
    {"RegionToPlayList", EditorEffect::kPlayList},
    {"LoopToPlayList", EditorEffect::kPlayList},
    {"RegionsToPlayList", EditorEffect::kPlayList},
    {"RegionsToPlayListAsTracks", EditorEffect::kPlayList},
    {"MarkersToPlayList", EditorEffect::kSheet},
    {"FileToBatch", EditorEffect::kBatch},
    {"SelectionToBatch", EditorEffect::kBatch},
    {"RegionToBatch", EditorEffect::kBatch},
    {"LoopToBatch", EditorEffect::kBatch},
};

// The editor's items are walked by their own test, in the editor's state.
bool IsEditorItem(std::int32_t inCommand)
{
    // Find gives an optional, and an empty one equals no number, so a row whose name is unknown
    // matches nothing.
    for (const EditorRow& row : kEditorRows)
        if (MenuCommandNames::Find(row.command) == inCommand)
            return true;
    return false;
}
// The buttons of the PlayList window, by message, with one region and one
// CD track selected.
const ButtonRow kPlayListButtonRows[] = {
    {2213, Effect::kWindows},     // Effx
    {2214, Effect::kPlayList},    // Clear
    {2215, Effect::kAlert},       // Burn: no drive on this machine
    {2216, Effect::kFileDialog},  // Add
    {2217, Effect::kPlayList},    // Remove
    {2218, Effect::kWindows},     // Reg. Effx
    {2219, Effect::kWindows},     // Region
    {2220, Effect::kFrontEditor}, // Edit File
    {2221, Effect::kFileDialog},  // DDP
    {2223, Effect::kModalDialog}, // Disc Info
    {2224, Effect::kPlayList},    // Del Track
    {2225, Effect::kPlayList},    // Clear CD
    {2226, Effect::kWindows},     // CD Track
    {6000, Effect::kDisabled},    // Markers: the PlayList has no marker tool
    {6001, Effect::kWindows},     // Undo
};

// The PlayList's keys and the commands they send.
struct KeyRow {
    // The key and its modifiers describe the row for the reader. The trigger test takes in the
    // command alone, and the presses themselves are tried in TheKeysOfThePlayListWindow.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int32_t command;
};
// These count as triggers beside the menu items and the buttons. Backspace stands here twice, told
// apart by Shift: the selected regions without it, the whole list with it.
const KeyRow kPlayListKeys[] = {
    {Qt::Key_Up, Qt::NoModifier, CPlayListDoc::kCmdPreviousRegion},
    {Qt::Key_Down, Qt::NoModifier, CPlayListDoc::kCmdNextRegion},
    {Qt::Key_Backspace, Qt::NoModifier, CPlayListDoc::kCmdRemoveSelectedRegions},
    {Qt::Key_Backspace, Qt::ShiftModifier, CPlayListDoc::kCmdRemoveAllRegions},
};

// ---- Looking at the live program ----------------------------------------------------------

// The items the program makes at run time, by range.
struct RangeRow {
    // Inclusive at both ends, and compared with the command before a name is looked up.
    std::int32_t first;
    std::int32_t last;
    // One row serves the whole range. Its command text is a label that is not looked up by name.
    Row row;
};
// Items of these lists are numbered by their place, so they cannot have a row by name each. For a
// document or a recent audio file the item's own text is the expected window title, and a driver
// must be checked once it was chosen.
const RangeRow kRangeRows[] = {
    {AppCmd::kFirstRecentAudioFile, AppCmd::kLastRecentAudioFile, {"RecentAudioFile", Effect::kFrontDocument}},
    {AppCmd::kFirstRecentProject, AppCmd::kLastRecentProject, {"RecentProject", Effect::kDocuments}},
    {AppCmd::kFirstRecentPlayList, AppCmd::kLastRecentPlayList, {"RecentPlayList", Effect::kWindows}},
    {AppCmd::kFirstDocumentItem, AppCmd::kLastDocumentItem, {"Document", Effect::kFrontDocument}},
    {AppCmd::kFirstDriver, AppCmd::kLastDriver, {"Driver", Effect::kChecked}},
};

// Searches the ranges first and the named rows after them. Null means that no row describes the
// command, and the walk then accepts the item just when it is disabled. The result points into the
// constant tables, so it stays valid.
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

// For messages. A command without a name in the table is shown as its number.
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
    // Menus with run-time lists fill them on this signal, so it has to come before the actions are
    // read. Without it the recent files, documents and drivers would be missing or out of date.
    emit inMenu->aboutToShow();
    ioMenus.push_back(inMenu);
    // Goes down into each submenu after its parent was added, so a parent stands before its
    // submenus in the result.
    for (QAction* action : inMenu->actions())
        if (action->menu() != nullptr)
            CollectMenus(action->menu(), ioMenus);
}

// More than a look at the menu bar: collecting the menus makes their run-time lists anew. An
// action of such a list that was fetched earlier should be fetched again afterwards. Titles of the
// bar without a menu of their own are passed over.
std::vector<QMenu*> AllMenus(QMainWindow& inWindow)
{
    std::vector<QMenu*> menus;
    for (QAction* action : inWindow.menuBar()->actions())
        if (action->menu() != nullptr)
            CollectMenus(action->menu(), menus);
    return menus;
}

// Goes through the window's child widgets at whatever depth and keeps the buttons whose message
// stands for a command. A button whose message maps to 0 has nothing to trigger and is left out.
std::vector<CXButton*> ControlButtons(QMainWindow& inWindow)
{
    std::vector<CXButton*> buttons;
    for (QWidget* widget : inWindow.findChildren<QWidget*>())
        if (auto* button = dynamic_cast<CXButton*>(widget);
            button != nullptr && CXAudioControlWnd::CommandOfMessage(button->GetValueMessage()) != 0)
            buttons.push_back(button);
    return buttons;
}

// Starts from the window's own table of buttons and not from its child widgets, so the result has
// the order of that table. A button the window does not have is skipped without a word, which is
// why the walk compares the number of clicked buttons with its rows at the end.
std::vector<CXButton*> PlayListButtons(const CXPlayListDocWnd& inWindow)
{
    std::vector<CXButton*> buttons;
    for (const CXPlayListDocWnd::ButtonCommand& each : CXPlayListDocWnd::kButtons)
        if (CXButton* button = inWindow.GetButton(each.message))
            buttons.push_back(button);
    return buttons;
}

// The PlayList as a user sees it.
std::string PlayListState(const CPlayListDoc& inDocument)
{
    const CPlayList* playList = inDocument.GetPlayList();
    if (playList == nullptr)
        return {};
    // The undo text comes with its length in the first byte and the characters after it, so 256
    // bytes hold the longest one: 1 + 255. The buffer starts as zeros, which reads as an empty
    // text when there is no undo manager.
    unsigned char undo[256] = {0};
    // The getter needs a document that is not const. The cast serves reading alone, so the
    // function can keep its const parameter.
    if (const_cast<CPlayListDoc&>(inDocument).GetUndoRedoManager() != nullptr)
        const_cast<CPlayListDoc&>(inDocument).GetUndoRedoManager()->GetUndoString(undo);
    // Regions, CD tracks, selected regions, position and undo text in one string. In the known
    // state it begins "2/2/1/2000/". An item that changes none of these five, such as one that
    // merely moves the CD track selection, would look as if it had done nothing.
    return std::to_string(playList->GetRegionsCount()) + "/" + std::to_string(playList->GetCDTracksCount()) + "/" +
           std::to_string(playList->GetSelectedRegionCount()) + "/" +
           std::to_string(playList->GetSamplePosition()) + "/" +
           std::string(reinterpret_cast<char*>(undo + 1), undo[0]);
}

// What a user can see change.
struct Snapshot {
    // A count, and at the same time the index of the first alert that came after the snapshot.
    std::size_t alerts = 0;
    std::size_t fileDialogs = 0;
    int modalRuns = 0;
    // Each entry is the window's title followed by its address, so two windows with the same title
    // stay apart. A changed title also makes the sets differ.
    std::set<std::string> visibleWindows;
    std::vector<std::pair<const CAudioGeneratorDoc*, bool>> documents; // open ones, with their visibility
    std::string editor; // the front editor's length, selection and undo text
    std::string playList; // the PlayList's regions, CD tracks, selection, position and undo text
    std::string front;  // the title of the current document's window
    // Compared as an address and not followed, since the window may be gone by the time the
    // snapshots are compared.
    const QWidget* active = nullptr;
    // The file is held as a bare address for comparison. A new copy counts when either the file
    // object or the number of frames differs.
    std::pair<const void*, std::uint32_t> clipboard; // the audio clipboard's file and frames
    // Kept by text, so the check of one item relies on that text being the same before and after
    // the trigger.
    std::set<std::string> checked; // the checked items of the menu bar
    // Path and time of the last write, so both a new file and one written over show up.
    std::map<std::string, fs::file_time_type> files; // under the home folder
};

std::string EditorState()
{
    // The current document need not be an editor. When it is another kind, or closed, or has no
    // sample, the state is empty, and going from an editor to such a document counts as a change.
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc());
    if (editor == nullptr || editor->IsClosed() || editor->GetAudioSample() == nullptr)
        return {};
    // The same form of text as in PlayListState: the length in the first byte, then the
    // characters.
    unsigned char undo[256] = {0};
    if (editor->GetUndoRedoManager() != nullptr)
        editor->GetUndoRedoManager()->GetUndoString(undo);
    CAudioSample* sample = editor->GetAudioSample();
    // A copy the caller owns.
    const std::unique_ptr<CAudioSelection> selection(sample->GetAudioSelection());
    // Frames, selection, undo text and the modified flag. Half a file of 4410 frames selected
    // gives "4410/0-2205/" followed by the last two. An edit that keeps the length, such as
    // Reverse, is therefore seen through the undo text or the flag and not through the sound
    // itself.
    return std::to_string(sample->GetNumOfFrames()) + "/" +
           (selection != nullptr ? std::to_string(selection->GetStart()) + "-" + std::to_string(selection->GetEnd())
                                 : std::string()) +
           "/" + std::string(reinterpret_cast<char*>(undo + 1), undo[0]) + "/" + std::to_string(editor->IsModified());
}

// ---- The fixture --------------------------------------------------------------------------

// Inside the first region of the PlayList, past its CD track's start.
constexpr std::uint32_t kPlayListPosition = 2000;

// Runs a whole program for each test: SetUp starts it, TearDown quits it. Tests bring it into a
// described state with KnownState, take a Snapshot, trigger something and compare with a second
// Snapshot through Happened. The fixtures for the editor and the PlayList further down build on
// this one and add their own state and checks.
class CommandReachabilityTest : public AppFixture {
protected:
    // The home folder has to exist before the two files are written into it, and the scripted
    // dialogs are installed before the program starts, so that a dialog asked during the start is
    // theirs. The three settings are read before a test can change them.
    void SetUp() override
    {
        AppFixture::SetUp();
        // These three are static settings that outlive the program object, so they are noted here
        // and written back in TearDown.
        mAutoZero = CAudioFilePlayer::IsAutoZeroPositionEnabled();
        mReturnToStart = CTransportUser::GetReturnToStartPositionOnStopFlag();
        mMarkerMode = CXAudioSampleScrollingGUI::GetDefaultPlaybackMarkerMode();
        mPreviousDialogs = FileDialogs::Install(&mDialogs);
        mFile = (fs::path(Home()) / "reach.wav").string();
        // Two files are needed: the PlayList gets one region and one CD track from each, and the
        // second one is opened beside the first where a test needs two editors.
        WriteWave(mFile);
        mOther = (fs::path(Home()) / "reach b.wav").string();
        WriteWave(mOther);
        ASSERT_TRUE(mApp.StartUp());
        QCoreApplication::processEvents();
    }
    // The quit comes while the scripted dialogs are still installed, because it can ask whether to
    // save. After it the earlier dialogs and the settings return, and the base fixture goes last,
    // since the home folder belongs to it.
    void TearDown() override
    {
        QuitWithoutSaving(mApp, mDialogs);
        // The quit leaves nothing open, whatever the items opened.
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            EXPECT_TRUE(document->IsClosed()) << document->GetDescriptor().GetUTF8() << " is open after the quit";
        // Has to come after the quit, which still takes its answers from mDialogs, and before
        // mDialogs is destroyed with the fixture.
        FileDialogs::Install(mPreviousDialogs);
        // The settings the items toggled, for the tests after this one.
        CAudioFilePlayer::SetAutoZeroPositionFlag(mAutoZero ? 1 : 0);
        CTransportUser::SetReturnToStartPositionOnStopFlag(mReturnToStart);
        CXAudioSampleScrollingGUI::SetDefaultPlaybackMarkerMode(mMarkerMode);
        AppFixture::TearDown();
    }

    // Not a pure reading: going through the menus signals that they open, which makes their
    // run-time lists anew. Two snapshots are comparable when events were processed between the
    // trigger and the second one, or windows and posted work could still be pending.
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
        // A closed document can still stand in the list, so closed ones are passed over. Closing,
        // opening, showing and hiding a document then each make the lists differ.
        for (const CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (!document->IsClosed())
                snapshot.documents.emplace_back(document, document->IsDocWndVisible());
        snapshot.editor = EditorState();
        if (mApp.GetPlayListDoc() != nullptr)
            snapshot.playList = PlayListState(*mApp.GetPlayListDoc());
        snapshot.active = QApplication::activeWindow();
        // Without a clipboard object the pair stays null and 0, so the first use of the clipboard
        // counts as a change.
        if (CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard())
            snapshot.clipboard = {clipboard->GetClipboardAudioFile(), clipboard->GetClipboardLength()};
        // The title stays empty when there is no current document or its window is not a widget.
        if (CAudioGeneratorDoc* current = CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc())
            if (const auto* window = dynamic_cast<const QWidget*>(current->GetDocWindow()))
                snapshot.front = window->windowTitle().toStdString();
        for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd()))
            for (QAction* action : menu->actions())
                if (action->isChecked())
                    snapshot.checked.insert(action->text().toStdString());
        // Errors from opening the folder or reading an entry go here and are dropped, as a file
        // may vanish while the program works in the folder.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(Home(), ignored))
            if (entry.is_regular_file(ignored))
                snapshot.files[entry.path().string()] = entry.last_write_time(ignored);
        return snapshot;
    }

    // The editor on the small WAVE, in front, the whole file selected.
    void KnownState()
    {
        // A dialog left open by the item before would take the input meant for the editor, so it
        // is rejected first.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        // processEvents alone does not carry out deletions posted with deleteLater in this place.
        // Without this line a closed sheet could still be found among the children of its window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // Run again for each item of the walk, as the one before may have closed the file. The
        // call must also succeed when the file is open already.
        ASSERT_EQ(mApp.OpenDocument(mFile), 0);
        const FSRef file{mFile};
        // Looked up by file and not kept from an earlier call, since the document may have been
        // closed and opened again in between.
        auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
        ASSERT_NE(editor, nullptr);
        editor->MakeCurrent();
        CXWindow* window = editor->GetDocWindow();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 5000);
        (void)QTest::qWaitFor([editor] { return !editor->AreCmdsLocked(); }, 10000);
        // Half the file and not the whole of it: Select All must have something left to change,
        // and an item that works on the selection has sound to work on. The waits before it let
        // the document finish the work that locks its commands.
        const CAudioSelection half(kChannelBoth, 0, editor->GetAudioSample()->GetNumOfFrames() / 2);
        // The command's parameter is not const, which is what the cast is for.
        editor->ObeyCommand(EditorCmd::kSetSelection, const_cast<CAudioSelection*>(&half));
        mAlerts.ClearRecords();
        // The PlayList holds its two tracks; the master effects window is shown.
        CPlayListDoc* playListDoc = mApp.GetPlayListDoc();
        // The PlayList is built again just when its counts differ, which saves time over a long
        // walk. An item that changes the regions but keeps two of each leaves its result for the
        // next item.
        if (playListDoc->GetRegionsCount() != 2 || playListDoc->GetCDTracksCount() != 2) {
            playListDoc->DoClearPlayList(false);
            // Queued before the command, which asks for the files while it runs.
            mDialogs.QueueChooseFiles({mFile, mOther});
            mApp.ObeyCommand(CVelmoraApp::kCmdAddFilesToPlayListToo, nullptr);
        }
        // The first region and the first CD track selected, the position
        // inside the first region.
        CPlayList* playList = playListDoc->GetPlayList();
        // The items before may have left other selections. Clearing both kinds first makes sure
        // that just the first region and the first CD track are selected, so Remove Selected takes
        // one of two.
        playList->DoCommand(kPLCmdUnselectAllRegions, nullptr);
        playList->DoCommand(kPLCmdUnselectAllCDTracks, nullptr);
        std::int32_t region = playList->PlayOrderToRegionID(1);
        playList->DoCommand(kPLCmdSelectRegion, &region);
        std::int32_t track = playList->CDIndexToCDTrackID(1);
        playList->DoCommand(kPLCmdSelectCDTrack, &track);
        // Frame 2000 lies inside the first region, past its start at 0. The cut and the split then
        // have sound on both sides, and Previous Region can move back.
        std::uint32_t position = kPlayListPosition;
        playList->DoCommand(kTransportCmdGoTo, &position);
        if (auto* playListWindow = dynamic_cast<QWidget*>(playListDoc->GetDocWindow()))
            playListWindow->show();
        // Bus 0 is the master bus. Its window has to be open for the item that closes the effects
        // windows to have something to close.
        mApp.GetDocumentManager()->ShowHideAudioBusEffxWnd(0, 1);
        // The windows shown for the PlayList and the effects may have come to the front, so the
        // editor is made current once more. The rows describe the items with the editor in front.
        editor->MakeCurrent();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 5000);
    }

    // The menu's item of the command, as the menu shows it when it opens.
    static QAction* ItemOf(QMenu& ioMenu, std::int32_t inCommand)
    {
        // The action is searched after the signal, because the menu may have replaced it. Titles
        // of submenus are passed over, and null says that the list no longer has such an item in
        // this state.
        emit ioMenu.aboutToShow();
        for (QAction* action : ioMenu.actions())
            if (CXCommandActions::CommandOf(action) == inCommand && action->menu() == nullptr)
                return action;
        return nullptr;
    }

    // The item's status as a user sees it when the menu opens.
    static bool IsEnabled(QAction* inAction)
    {
        // The enabled state of an action is brought up to date on request, so reading isEnabled
        // alone could give an answer from before KnownState.
        CXCommandActions::UpdateStatus(inAction);
        return inAction->isEnabled();
    }

    // True when the effect happened between the two snapshots.
    bool Happened(const Row& inRow, const std::string& inItemText, const Snapshot& inBefore, const Snapshot& inAfter)
    {
        // Each effect compares just its own field of the snapshots. Other changes made by the same
        // item are not reported, so a row proves that its effect is there and not that nothing
        // else happened.
        switch (inRow.effect) {
        case Effect::kFileDialog:
            // A count that rose is enough. Which dialog was asked, or with what title, is not
            // compared.
            return inAfter.fileDialogs > inBefore.fileDialogs;
        case Effect::kModalDialog:
            return inAfter.modalRuns > inBefore.modalRuns;
        case Effect::kAlert:
            // Starts at the alerts that were there before, so an older message cannot pass for the
            // new one. An empty detail is found in every message and so accepts whichever alert
            // comes.
            for (std::size_t i = inBefore.alerts; i < mAlerts.GetRecords().size(); ++i)
                if (mAlerts.GetRecords()[i].request.message.find(inRow.detail) != std::string::npos)
                    return true;
            return false;
        case Effect::kWindows:
            // A window that comes to the front without being shown anew counts too, which covers
            // an item whose window was open already.
            return inAfter.visibleWindows != inBefore.visibleWindows || inAfter.active != inBefore.active;
        case Effect::kToggled:
            // The count in a set is 0 or 1, so a difference means that the mark went on or off.
            return inAfter.checked.count(inItemText) != inBefore.checked.count(inItemText);
        case Effect::kClipboard:
            return inAfter.clipboard != inBefore.clipboard;
        case Effect::kChecked:
            return inAfter.checked.count(inItemText) != 0;
        case Effect::kFrontDocument:
            // The title of the window in front must equal the text of the item, so this suits
            // lists whose items are named after the documents.
            return inAfter.front == inItemText;
        case Effect::kFileWritten:
            return inAfter.files != inBefore.files;
        case Effect::kDocuments:
            return inAfter.documents != inBefore.documents;
        case Effect::kFrontEditor:
            return inAfter.editor != inBefore.editor;
        case Effect::kPlayList:
            return inAfter.playList != inBefore.playList;
        case Effect::kQuitting:
            // Read from the program itself and not from the snapshots, which have no field for it.
            return mApp.GetState() == CXWindowedApplication::kQuitting;
        case Effect::kDisabled:
            // Rows of this kind are settled before the trigger by looking at the enabled state, so
            // reaching this line means a failure.
            return false;
        }
        return false;
    }

    // Built with the fixture but started in SetUp, once the home folder and the scripted dialogs
    // are ready.
    CVelmoraApp mApp;
    ScriptedFileDialogs mDialogs;
    FileDialogs* mPreviousDialogs = nullptr;
    // Takes the place of a user in front of modal dialogs. mAction decides how the next one is
    // answered, and mRuns counts them for the snapshots.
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
    // Collects what can send a command: actions of the menus, buttons of the two windows and the
    // PlayList's keys. Then each code the program or the PlayList answers for is looked up there,
    // in the run-time ranges and in the exempt table. What is found in none of them is named in
    // the failure.
    std::set<std::int32_t> triggers;
    std::set<std::int32_t> parents;
    std::set<std::string> lists;
    for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd())) {
        // The titles of submenus have commands of their own. They are kept apart because a
        // run-time range is reachable through its parent, even when the submenu has no items at
        // the moment.
        parents.insert(CXCommandActions::CommandOf(menu->menuAction()));
        for (QAction* action : menu->actions()) {
            if (const std::int32_t command = CXCommandActions::CommandOf(action); command != 0)
                triggers.insert(command);
            // The place of a run-time list is marked by a property on an action. The marker is
            // enough, so a range counts as reachable even when its list has no entry yet.
            const QVariant list = action->property(CXMenuBarResource::kListMarkerProperty);
            if (list.isValid())
                lists.insert(list.toString().toStdString());
        }
    }
    for (CXButton* button : ControlButtons(*mApp.GetAudioControlWnd()))
        triggers.insert(CXAudioControlWnd::CommandOfMessage(button->GetValueMessage()));
    // The PlayList window's buttons and the PlayList's keys.
    ASSERT_EQ(mApp.GetPlayListDoc()->OpenWindow(), 0);
    // The window is opened just before, as its buttons are asked for next.
    const auto* playListWindow = dynamic_cast<const CXPlayListDocWnd*>(mApp.GetPlayListDoc()->GetDocWindow());
    ASSERT_NE(playListWindow, nullptr);
    // A disabled button does not count as a trigger. Its command then needs another one, or a row
    // in the exempt table.
    for (CXButton* button : PlayListButtons(*playListWindow))
        for (const CXPlayListDocWnd::ButtonCommand& each : CXPlayListDocWnd::kButtons)
            if (each.message == button->GetValueMessage() && button->isEnabled())
                triggers.insert(each.command);
    for (const KeyRow& key : kPlayListKeys)
        triggers.insert(key.command);

    auto exempt = [](std::int32_t inCommand) {
        for (const Exempt& entry : kExempt)
            if (inCommand >= entry.first && inCommand <= entry.last)
                return true;
        return false;
    };
    // A named list decides by its marker, the other ranges by their submenu. The first range that
    // holds the code gives the answer, so ranges that overlap would hide one another.
    auto madeAtRunTime = [&](std::int32_t inCommand) {
        for (const RuntimeRange& range : kRuntimeRanges)
            if (inCommand >= range.first && inCommand <= range.last)
                return range.list != nullptr ? lists.count(range.list) != 0 : parents.count(range.parent) != 0;
        return false;
    };
    // The application's codes, and the framework's four-character ones.
    std::vector<std::int32_t> codes;
    // Trying each number finds commands that nobody listed. 19999 is the last one tried, so a
    // command numbered above it would go unnoticed unless it stands in the list that follows.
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
        // The PlayList is asked just when the application does not answer. What counts is whether
        // a code is answered at all: the enabled flag is not looked at, because a command that is
        // off at the moment still needs a trigger.
        if (!mApp.UpdateCommandStatus(code, enabled, mark, text) &&
            !mApp.GetPlayListDoc()->AskForCommandStatus(code, enabled, mark, text))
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
    // A command can stand in several menus. It is walked once, in the menu where it was met first.
    std::set<std::int32_t> seen;
    for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd()))
        for (QAction* action : menu->actions())
            if (const std::int32_t command = CXCommandActions::CommandOf(action);
                command != 0 && action->menu() == nullptr && seen.insert(command).second)
                items.emplace_back(menu, command);
    std::int32_t quit = 0;
    // Menus are held by guarded pointers and items by command number, so the walk notices a menu
    // that was deleted meanwhile and fetches the action anew each time.
    for (const auto& [menu, command] : items) {
        if (IsEditorItem(command))
            continue; // the editor's walk below
        const Row* row = FindRow(command);
        // Quit is put aside, as nothing could be walked after it. It is triggered at the very end
        // of the test.
        if (row != nullptr && row->effect == Effect::kQuitting) {
            quit = command;
            continue;
        }
        // Done for each item, so that no row depends on what the item before it changed. It is
        // also why the walk takes long.
        KnownState();
        ASSERT_FALSE(menu.isNull());
        QAction* action = ItemOf(*menu, command);
        const std::string name = NameOf(command);
        if (action == nullptr)
            continue; // an item of a list that is gone in this state
        const bool enabled = IsEnabled(action);
        // A new item without a row passes as long as it is disabled here. Once it is enabled, the
        // test asks for a row that says what it changes.
        if (row == nullptr) {
            EXPECT_FALSE(enabled) << name << ": enabled, and no row says what it changes";
            continue;
        }
        if (row->effect == Effect::kDisabled) {
            EXPECT_FALSE(enabled) << name << " should be disabled: " << row->detail;
            continue;
        }
        if (!enabled) {
            // Notes the failure and goes on, so that one run names all items that are off.
            ADD_FAILURE() << name << " is disabled in the known state";
            continue;
        }
        // Modal dialogs are answered Cancel, then OK.
        for (int answer : {QDialog::Rejected, QDialog::Accepted}) {
            // Set before the trigger, because a modal dialog runs inside it and would otherwise
            // find the answer of the turn before.
            mRunner.mAction = [answer](QDialog& ioDialog) { ioDialog.done(answer); };
            // Taken after the state was set up and right before the trigger, so the work of
            // KnownState itself does not count as the item's effect.
            const Snapshot before = Take();
            const std::string text = action->text().toStdString();
            action->trigger();
            QCoreApplication::processEvents();
            // The second snapshot is taken here, after the events were processed.
            EXPECT_TRUE(Happened(*row, text, before, Take())) << name << " did not have its effect";
            // Just the dialogs are tried with both answers. For other effects a second trigger
            // would start from the changed state, where a switch would go back.
            if (row->effect != Effect::kModalDialog)
                break;
            KnownState();
            // The action may have been made anew while the state was restored, so it is fetched
            // again before the second answer.
            action = ItemOf(*menu, command);
            ASSERT_NE(action, nullptr) << name;
        }
    }
    for (CXButton* button : ControlButtons(*mApp.GetAudioControlWnd())) {
        const std::int32_t message = button->GetValueMessage();
        const ButtonRow* row = nullptr;
        // The message is the key of the table. A button without a row stops the test at once, as
        // nothing would say what to expect of it.
        for (const ButtonRow& each : kButtonRows)
            if (each.message == message)
                row = &each;
        ASSERT_NE(row, nullptr) << "button " << message << " has no row";
        KnownState();
        // The menu item for the control window can hide it, so it is shown again before it is
        // clicked.
        mApp.GetAudioControlWnd()->show();
        mRunner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
        const Snapshot before = Take();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        // A button has no item text, so the row made here has empty names. Effects that compare
        // the text, such as kChecked, kToggled and kFrontDocument, cannot be used for buttons.
        EXPECT_TRUE(Happened(Row{"", row->effect}, "", before, Take())) << "button " << message;
    }
    // The PlayList window's buttons, clicked with the window in front.
    auto* playListWindow = dynamic_cast<CXPlayListDocWnd*>(mApp.GetPlayListDoc()->GetDocWindow());
    ASSERT_NE(playListWindow, nullptr);
    // Gathers the messages met, for the comparison with the table at the end.
    std::set<std::int32_t> clicked;
    for (CXButton* button : PlayListButtons(*playListWindow)) {
        const std::int32_t message = button->GetValueMessage();
        const ButtonRow* row = nullptr;
        for (const ButtonRow& each : kPlayListButtonRows)
            if (each.message == message)
                row = &each;
        ASSERT_NE(row, nullptr) << "PlayList button " << message << " has no row";
        clicked.insert(message);
        KnownState();
        // The button is checked in the known state and not clicked, as a click on it has nothing
        // to show.
        if (row->effect == Effect::kDisabled) {
            EXPECT_FALSE(button->isEnabled()) << "PlayList button " << message;
            continue;
        }
        // KnownState leaves the editor in front, but these buttons belong to the PlayList window,
        // so it is made current and active before the snapshot. Taken earlier, the snapshot would
        // count the change of window as the button's effect.
        mApp.GetPlayListDoc()->MakeCurrent();
        playListWindow->activateWindow();
        mRunner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
        const Snapshot before = Take();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
        // The alert expected here is that of the Burn button on a machine without a drive. The
        // other buttons pass an empty detail.
        EXPECT_TRUE(Happened(Row{"", row->effect, row->effect == Effect::kAlert ? "unable to find devices" : ""},
                             "", before, Take()))
            << "PlayList button " << message;
    }
    // Finds a row whose button is missing from the window, which the loop cannot see because it
    // goes over the buttons that exist.
    EXPECT_EQ(clicked.size(), std::size(kPlayListButtonRows)) << "every button of the window is there";

    ASSERT_NE(quit, 0);
    // The walk may leave several documents modified, and each can ask whether to save. The queue
    // holds answers for up to 16 such questions.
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
// Each key belongs to one action, so that it does what the menu item that
// shows it does: Ctrl+O asks for a file to open and Ctrl+N for a new file's
// settings (both were taken by a second action of the same key as well, and
// an ambiguous key does nothing).
TEST_F(CommandReachabilityTest, EveryKeyBelongsToOneActionAndDoesWhatItsItemDoes)
{
    // Groups the actions by the text of their key. Actions without a key are left out, since an
    // empty text would put them into one group.
    std::map<QString, std::vector<std::string>> holders;
    for (const QAction* action : mApp.GetCommandActions()->Actions())
        if (!action->shortcut().isEmpty())
            holders[action->shortcut().toString()].push_back(action->text().toStdString());
    // Qt treats a key held by two enabled actions as ambiguous and triggers neither in the normal
    // way, so a second holder breaks both items.
    for (const auto& [key, actions] : holders)
        EXPECT_EQ(actions.size(), 1u) << key.toStdString() << ": " << ::testing::PrintToString(actions);

    for (const Qt::Key key : {Qt::Key_O, Qt::Key_N}) {
        SCOPED_TRACE(static_cast<int>(key));
        // The count is read for each key anew, so that the dialog of the first key does not count
        // for the second.
        const std::size_t asked = mDialogs.GetAsked().size();
        QTest::keyClick(mApp.GetAudioControlWnd(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(mDialogs.GetAsked().size(), asked + 1) << "the key's dialog was asked";
    }
}

// The menus are reached from the keyboard in each window a user works in,
// as in the desktop's other programs: F10 opens the first menu and Right
// goes on to the next; Alt and a title's letter opens that menu. A drawer
// and the master effects window have no menu bar: both keys open that of
// the window their commands go to (the editor). Before, F10 did nothing
// anywhere, and Alt and a letter nothing in the effects window.
TEST_F(CommandReachabilityTest, F10AndAltOpenTheMenusInEveryWindow)
{
    KnownState();
    const FSRef file{mFile};
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    ASSERT_NE(editor, nullptr);
    // The window class is needed for its menu bar, which the drawer and the effects window are
    // expected to open as well.
    auto* editorWindow = dynamic_cast<CXWindow*>(editor->GetDocWindow());
    ASSERT_NE(editorWindow, nullptr);
    // The command opens the markers drawer, one of the two windows without a menu bar of their
    // own.
    ASSERT_TRUE(editor->ObeyCommand(EditorCmd::kMarkerManagerWindow, nullptr));
    CXDrawerWindow* drawer = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* each = dynamic_cast<CXDrawerWindow*>(window);
            each != nullptr && each->isVisible() && each->GetDrawerParent() == editorWindow)
            drawer = each;
    ASSERT_NE(drawer, nullptr) << "the markers drawer";
    QWidget* masterEffx = CAudioGeneratorManager::GetAudioGeneratorManager()->GetAudioBusEffxWndByBusID(0);
    ASSERT_NE(masterEffx, nullptr);
    // KnownState showed it, so a failure here means that the state is not the expected one.
    ASSERT_TRUE(masterEffx->isVisible());
    auto* playListWindow = dynamic_cast<CXWindow*>(mApp.GetPlayListDoc()->GetDocWindow());
    ASSERT_NE(playListWindow, nullptr);

    struct Case {
        const char* name;
        QWidget* window; // where the keys are typed
        QMenuBar* bar;   // whose menus open
    };
    // The editor is the document window active last when the effects
    // window takes the keys.
    const Case cases[] = {
        {"the main window", mApp.GetAudioControlWnd(), mApp.GetAudioControlWnd()->menuBar()},
        {"the PlayList", playListWindow, playListWindow->GetMenuBar()},
        {"the editor", editorWindow, editorWindow->GetMenuBar()},
        {"the editor's drawer", drawer, editorWindow->GetMenuBar()},
        {"the master effects window", masterEffx, editorWindow->GetMenuBar()},
    };
    // Gives null for a popup that is not a menu, and when nothing is open.
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Up to three Escapes close a menu with its submenus, and the limit keeps a menu that will not
    // close from looping for ever. A title can stay marked in the bar after its menu has closed,
    // so the bar gets an Escape of its own. The next key then starts with nothing open.
    auto closeMenus = [&](QMenuBar* ioBar) {
        for (int i = 0; i < 3 && openMenu() != nullptr; ++i)
            QTest::keyClick(openMenu(), Qt::Key_Escape);
        if (ioBar->activeAction() != nullptr)
            QTest::keyClick(ioBar, Qt::Key_Escape);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bar, nullptr);
        const QList<QAction*> titles = c.bar->actions();
        // The first title serves F10 and the second one both Alt with its letter and the Right
        // key.
        ASSERT_GE(titles.size(), 2);
        // The key is taken from the title itself, so the test does not depend on the wording: a
        // title "&Edit" gives Alt+E. The check after it catches a title without such a letter.
        const QKeyCombination second = QKeySequence::mnemonic(titles[1]->text())[0];
        ASSERT_EQ(second.keyboardModifiers(), Qt::AltModifier) << titles[1]->text().toStdString();
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QAction* opens;
        };
        for (const Key& key : {Key{Qt::Key_F10, Qt::NoModifier, titles[0]},
                               Key{second.key(), Qt::AltModifier, titles[1]}}) {
            SCOPED_TRACE(QKeySequence(key.key | key.modifiers).toString().toStdString());
            // Activated for each key and not once for the window, since opening and closing a menu
            // can change which window is active.
            c.window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(c.window, 5000));
            // The key goes to the native window handle and not to the widget, so it takes the way
            // of a real key through the application, where shortcuts and filters see it.
            QTest::keyClick(c.window->windowHandle(), key.key, key.modifiers);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 5000)) << "no menu opened";
            // The menu alone would not show which bar it belongs to, so the marked title of the
            // expected bar is compared too.
            EXPECT_EQ(openMenu(), key.opens->menu());
            EXPECT_EQ(c.bar->activeAction(), key.opens) << "under its title in the bar";
            // Tried after F10 alone, from the first menu, where Right has the second title to go
            // to.
            if (key.key == Qt::Key_F10) {
                QTest::keyClick(openMenu(), Qt::Key_Right);
                EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == titles[1]->menu(); }, 5000))
                    << "Right goes on to the second menu";
            }
            closeMenus(c.bar);
            // An open menu would take the keys of the next case, so the test stops here if one is
            // left.
            ASSERT_EQ(openMenu(), nullptr) << "Escape closes the menu";
        }
    }
}

TEST_F(CommandReachabilityTest, AProjectSavedFromTheMenuOpensAgainFromTheRecentProjects)
{
    const std::string project = (fs::path(Home()) / "Reach.prj").string();
    const std::string again = (fs::path(Home()) / "Again.prj").string();
    // An ASSERT that fails in here leaves the lambda and not the test, so what a step should have
    // produced is checked again after it.
    auto trigger = [this](std::int32_t inCommand) {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        ASSERT_TRUE(IsEnabled(action)) << inCommand;
        action->trigger();
        QCoreApplication::processEvents();
    };
    KnownState();
    // The state has an editor, the PlayList and the master effects window. The recorder is added,
    // so that the project holds one window of each kind the test looks for later.
    trigger(AppCmd::kMasterRecorderWindow);
    QWidget* recorder = mApp.GetMasterOutRecDoc() != nullptr
                            ? dynamic_cast<QWidget*>(mApp.GetMasterOutRecDoc()->GetDocWindow())
                            : nullptr;
    ASSERT_NE(recorder, nullptr);
    ASSERT_TRUE(recorder->isVisible());
    // A place chosen by the test, so that finding it again after the second start shows that the
    // position came from the project and not from a default.
    recorder->move(40, 260);
    ASSERT_TRUE(mApp.GetDocumentManager()->IsAudioBusEffxWndVisible(0));
    mDialogs.QueuePutFile({true, project, false});
    trigger(CVelmoraApp::kCmdSaveProject);
    // The bytes are kept for the comparison at the end with the project that the second program
    // writes.
    const std::string saved = ReadAll(project);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(mApp.GetRecentDocList().Find(project, CRecentDocList::kProjects), 1u);
    for (int i = 0; i < 16; ++i)
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    // The first program ends completely before the second starts, because both run in one process
    // and share the static lists. Deletions that were posted are carried out here, or documents of
    // the first program could be found by the second.
    mApp.DoQuit(TypeCode("ask "));
    mApp.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    CVelmoraApp second;
    ASSERT_TRUE(second.StartUp());
    QCoreApplication::processEvents();
    QMenu* recent = second.FindSubmenu(CRecentDocList::ParentCommand(CRecentDocList::kProjects));
    ASSERT_NE(recent, nullptr);
    // The list of recent projects is filled when its menu opens, so the signal comes before the
    // entries are read.
    emit recent->aboutToShow();
    ASSERT_FALSE(recent->actions().isEmpty());
    // The project saved last stands first.
    QAction* entry = recent->actions().first();
    EXPECT_EQ(entry->text().toStdString(), "Reach.prj");
    CXCommandActions::UpdateStatus(entry);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    QCoreApplication::processEvents();

    const FSRef file{mFile};
    auto* editor = dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    ASSERT_NE(editor, nullptr) << "the editor is back";
    // Shown as an open shows a file: all of it in the window's width.
    const CXAudioSampleScrollingGUI* view = editor->GetEditorWindow()->GetWaveEditorView()->GetScrollingView();
    ASSERT_TRUE(view->isVisible());
    // Held in 64 bits, as is the product below, so that frames times width cannot overflow.
    const std::int64_t frames = editor->GetAudioSample()->GetNumOfFrames();
    // Pixels times frames for a pixel must cover the file. With 4410 frames at 8 for a pixel, a
    // width of 552 is enough (4416) and 551 is not (4408).
    EXPECT_GE(static_cast<std::int64_t>(view->GetAudioFramesPerPix()) * view->width(), frames)
        << view->GetAudioFramesPerPix() << " frames a pixel over " << view->width() << " pixels";
    ASSERT_NE(second.GetMasterOutRecDoc(), nullptr);
    const auto* restored = dynamic_cast<const QWidget*>(second.GetMasterOutRecDoc()->GetDocWindow());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->isVisible());
    // The place given to the recorder's window before the project was saved.
    EXPECT_EQ(restored->pos(), QPoint(40, 260));
    EXPECT_TRUE(second.GetDocumentManager()->IsAudioBusEffxWndVisible(0));
    // A copy goes to another file, so the first project stays as it was written.
    mDialogs.QueuePutFile({true, again, false});
    QAction* saveCopy = second.GetCommandActions()->Find(CVelmoraApp::kCmdSaveProjectCopy);
    ASSERT_NE(saveCopy, nullptr);
    saveCopy->trigger();
    // The same records of the same documents and windows, byte for byte: the
    // PlayList's second editor was never shown, and its window keeps the
    // place it was stored with.
    const std::string resaved = ReadAll(again);
    // Stops at the first different byte or at the end of the shorter file, so the position printed
    // below also makes sense when one file is just longer.
    const auto differ = std::mismatch(saved.begin(), saved.end(), resaved.begin(), resaved.end());
    EXPECT_TRUE(resaved == saved) << "the same documents and windows: " << resaved.size() << " bytes against "
                                  << saved.size() << ", first difference at byte " << (differ.first - saved.begin());
    for (int i = 0; i < 16; ++i)
        mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
    // The fixture quits mApp alone, so the second program has to be quit and cleaned up here,
    // before it goes out of scope.
    second.DoQuit(TypeCode("ask "));
    second.Uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Window > (documents) with two editors and the PlayList open: each is listed
// by its window's title, the one in front alone checked; choosing one brings
// its window to the front and checks it.
TEST_F(CommandReachabilityTest, TheWindowMenuListsTheOpenDocumentsAndBringsTheChosenOneToTheFront)
{
    KnownState();
    // KnownState has the first file and the PlayList open. This adds the second editor.
    ASSERT_EQ(mApp.OpenDocument(mOther), 0);
    const FSRef first{mFile};
    const FSRef second{mOther};
    CAudioGeneratorDoc* documents[] = {CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&first),
                                       CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&second),
                                       mApp.GetPlayListDoc()};
    for (CAudioGeneratorDoc* document : documents) {
        ASSERT_NE(document, nullptr);
        // Makes each of them current once, the PlayList last. The PlayList is therefore in front
        // when the choices begin.
        document->MakeCurrent();
    }
    // Found by the marker of its list and not by its title, so renaming the menu does not break
    // the test.
    QMenu* menu = nullptr;
    for (QMenu* each : AllMenus(*mApp.GetAudioControlWnd()))
        for (QAction* action : each->actions())
            if (action->property(CXMenuBarResource::kListMarkerProperty).toString() == QLatin1String("Documents"))
                menu = each;
    ASSERT_NE(menu, nullptr) << "the Window menu lists the documents";
    // The items by their titles, with their check marks.
    auto items = [menu] {
        // Opens the menu anew for each call, since the list and its check marks are made for the
        // moment. The command range keeps the other items of the menu out. Actions from an earlier
        // call should not be used after a new one.
        std::map<std::string, QAction*> byTitle;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (const std::int32_t command = CXCommandActions::CommandOf(action);
                command >= AppCmd::kFirstDocumentItem && command <= AppCmd::kLastDocumentItem) {
                CXCommandActions::UpdateStatus(action);
                byTitle[action->text().toStdString()] = action;
            }
        return byTitle;
    };
    // Back to front: the first editor, then the PlayList, then the second editor.
    for (CAudioGeneratorDoc* chosen : {documents[0], documents[2], documents[1]}) {
        // With the PlayList in front at the start, the order first editor, PlayList, second editor
        // makes each choice a document that is not in front, so each must really bring a window
        // forward.
        auto* window = dynamic_cast<QWidget*>(chosen->GetDocWindow());
        ASSERT_NE(window, nullptr);
        const std::string title = window->windowTitle().toStdString();
        SCOPED_TRACE(title);
        std::map<std::string, QAction*> listed = items();
        for (CAudioGeneratorDoc* document : documents)
            EXPECT_EQ(listed.count(dynamic_cast<QWidget*>(document->GetDocWindow())->windowTitle().toStdString()), 1u);
        ASSERT_EQ(listed.count(title), 1u);
        // Checked before the trigger, because a disabled action does nothing when triggered and
        // the failure would then show up later and less clearly.
        ASSERT_TRUE(listed[title]->isEnabled());
        listed[title]->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 5000)) << "the chosen window comes to the front";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc(), chosen);
        // The list is fetched again after the choice. Exactly the chosen title may be checked, so
        // a mark left on the document before it fails as well.
        for (const auto& [text, action] : items())
            EXPECT_EQ(action->isChecked(), text == title) << text;
    }
}

} // namespace

// ---- The audio editor's menus, walked in the editor's state --------------------------------

namespace {

// The positions below are fractions of this rate, so they read as times: a half is 22050 frames.
constexpr std::uint32_t kRate = 44100;
// 132300 frames.
constexpr std::uint32_t kFrames = 3 * kRate;
// From 22050 to 66150, one second in the middle of the file. Sound remains on both sides, so
// cutting up to its start or from its end has something to remove.
constexpr std::uint32_t kSelStart = kRate / 2, kSelEnd = kSelStart + kRate;
// From 44100 to 88200: the loop starts inside the selection and ends after it. Selecting the loop,
// looping the selection and trimming to either one therefore give different results.
constexpr std::uint32_t kLoopStart = kRate, kLoopEnd = 2 * kRate;
// Frames 33075 and 55125, both inside the selection and equal to none of its or the loop's ends.
// Each command that moves a position to one of those places must then change it.
constexpr std::uint32_t kEditAt = kRate * 3 / 4, kPlayAt = kRate * 5 / 4;

// A 441 Hz tone, louder towards the middle on the left, steady on the right.
void WriteTone(const std::string& inPath)
{
    // The samples are interleaved: frame f has its left value at 2 * f and its right one at 2 * f
    // + 1.
    doctest::SoundData tone;
    tone.channels = 2;
    tone.rate = static_cast<int>(kRate);
    tone.frames = kFrames;
    tone.samples.resize(2 * kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        // The phase of 0.5 keeps the wave away from zero at the selection start. Frame 22050 is
        // 220.5 periods in, where a sine without it would be 0, and the fade-in test needs sound
        // there that becomes silent. With it the value is about -0.48.
        const float wave = static_cast<float>(std::sin(2.0 * M_PI * 441.0 * f / kRate + 0.5));
        // Runs from 0.25 at both ends to 0.5 in the middle. Times 0.8 the left channel stays
        // within 0.4, and the extra 0.2 in one frame cannot take it to the limit of 1.
        const float swell = 0.25f + 0.25f * static_cast<float>(std::sin(M_PI * f / kFrames));
        tone.samples[2 * f] = wave * swell * 0.8f + 0.2f * (f == kEditAt ? 1.0f : 0.0f);
        // A steady level unlike the left one, so that copying a channel can be told from doing
        // nothing: at frame 22050 the left value is about -0.14 and the right one about -0.12.
        tone.samples[2 * f + 1] = wave * 0.25f;
    }
    ASSERT_TRUE(doctest::WriteSound(inPath, tone, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
}

// Adds the editor's state to the running program. EditorKnownState opens a tone with fixed
// positions, LookNow reads what a user sees, Happened compares two such looks by the effect of a
// row, and PutBack closes what was opened and undoes the steps. It uses a file of its own, so the
// states of the two walks do not mix.
class EditorReachabilityTest : public CommandReachabilityTest {
public: // the cases' tables reach the fixture through a reference
    // What a user can see of the editor and around it.
    struct Look {
        // The defaults stand for an editor that is not open, which is what LookNow returns then.
        std::uint32_t frames = 0;
        double rate = 0.0;
        std::string selection;
        std::uint32_t edit = 0, play = 0;
        std::uint32_t markers = 0, regions = 0;
        bool regionSelected = false;
        std::string loop;
        // The number of steps in the undo history. One edit must raise it by exactly one.
        std::uint32_t steps = 0;
        std::string undo;
        std::string view;
        bool sheet = false;
        // Holds visible top-level windows and, as text, three flags the document gives for its own
        // windows.
        std::set<std::string> windows;
        std::uint32_t playListRegions = 0, batchItems = 0;
        std::size_t alerts = 0;
        int modalRuns = 0;
    };

    // The tone is written after the program has started. EditorKnownState opens it, so a test that
    // skips that call has no editor for it.
    void SetUp() override
    {
        CommandReachabilityTest::SetUp();
        mTone = (fs::path(Home()) / "tone.wav").string();
        WriteTone(mTone);
    }
    // The edited tone leaves with its test, whatever the test left in it.
    void TearDown() override
    {
        // Open sheets are cancelled before the document is closed, and the posted deletions are
        // carried out before the base fixture quits and looks for documents still open.
        if (CAudioFileEditorDoc* editor = Editor()) {
            for (CXSheetDLG* sheet : Sheets())
                Answer(sheet, kCmdDialogCancel);
            editor->ObeyCommand(kCmdCloseByApp, nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        CommandReachabilityTest::TearDown();
    }

    CAudioFileEditorDoc* Editor() const
    {
        // Searched by path at each call, because EditorKnownState closes the document and opens it
        // again. A pointer kept over that call would lead to a deleted object. Null means that the
        // tone is not open.
        const FSRef file{mTone};
        return dynamic_cast<CAudioFileEditorDoc*>(CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(&file));
    }

    // The open sheets of the editor window.
    std::vector<CXSheetDLG*> Sheets() const
    {
        // A sheet object can exist without being shown, so its host has to be visible for it to
        // count. The result is a list of its own, which lets callers close sheets while they go
        // through it.
        std::vector<CXSheetDLG*> sheets;
        if (CAudioFileEditorDoc* editor = Editor(); editor != nullptr && editor->GetEditorWindow() != nullptr)
            for (QWidget* widget : editor->GetEditorWindow()->findChildren<QWidget*>())
                if (auto* sheet = dynamic_cast<CXSheetDLG*>(widget);
                    sheet != nullptr && sheet->GetHost() != nullptr && sheet->GetHost()->isVisible())
                    sheets.push_back(sheet);
        return sheets;
    }
    template <class Sheet> Sheet* OpenSheet() const
    {
        // The first open sheet of the wanted kind, or null, which also covers a sheet of another
        // kind being open.
        for (CXSheetDLG* sheet : Sheets())
            if (auto* wanted = dynamic_cast<Sheet*>(sheet))
                return wanted;
        return nullptr;
    }
    template <class Panel> Panel* OpenPanel() const
    {
        // The effects share one sheet class, and the panel inside tells them apart. Null can
        // therefore mean that no such sheet is open or that it shows another effect.
        auto* sheet = OpenSheet<CXOffLineEfxPlugDLG>();
        return sheet != nullptr ? dynamic_cast<Panel*>(sheet->GetAudioEffectGUI()) : nullptr;
    }
    static void Answer(CXSheetDLG* inSheet, std::int32_t inCommand)
    {
        // The button's command is sent straight to the sheet. The posted deletion is carried out
        // at once, so the sheet must not be used after this call.
        inSheet->ProcessCommand(inCommand);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    Look LookNow() const
    {
        Look look;
        CAudioFileEditorDoc* editor = Editor();
        // Without an editor the look keeps its defaults. Compared with an earlier one it then
        // differs in most fields, which Describe shows.
        if (editor == nullptr || editor->GetAudioSample() == nullptr)
            return look;
        CAudioSample* sample = editor->GetAudioSample();
        look.frames = sample->GetNumOfFrames();
        look.rate = sample->GetSamplingFreq();
        // Start, end and channel together, so a change of the channel alone counts too. In the
        // known state it begins "22050-66150/".
        look.selection = std::to_string(sample->GetAudioSelectionStart()) + "-" +
                         std::to_string(sample->GetAudioSelectionEnd()) + "/" +
                         std::to_string(sample->GetAudioSelectionChannel());
        look.edit = sample->GetEditPosition();
        look.play = sample->GetCurrentRelativePosition();
        look.markers = sample->GetNumOfGenericMarkers();
        look.regions = sample->GetNumOfRegions();
        look.regionSelected = sample->IsAudioRegionSelected();
        CAudioLoop loop;
        sample->GetAudioLoop(&loop);
        // The switch, both ends and the length lock in one text, so turning the loop on or off
        // counts as much as moving it.
        look.loop = std::to_string(sample->IsAudioLoopOn()) + ":" + std::to_string(loop.GetLoopStart()) + "-" +
                    std::to_string(loop.GetLoopEnd()) + "/" + std::to_string(sample->IsLoopLengthLocked());
        look.steps = editor->GetUndoRedoManager()->GetActionCount();
        unsigned char undo[256] = {0};
        editor->GetUndoRedoManager()->GetUndoString(undo);
        look.undo = std::string(reinterpret_cast<char*>(undo + 1), undo[0]);
        // Frames for a pixel, vertical zoom and the frame in the centre. Scrolling without zooming
        // changes the last one alone. The text stays empty when the view does not exist.
        if (CXAudioSampleScrollingGUI* view = ScrollingView()) {
            char text[96];
            std::snprintf(text, sizeof text, "%d/%.3f/%u", view->GetAudioFramesPerPix(),
                          static_cast<double>(view->GetVZoomFactor()), view->GetVisibleCentreFrame());
            look.view = text;
        }
        look.sheet = !Sheets().empty();
        // The document is asked for these three, and its answer goes in beside the list of visible
        // windows, so a change in either place counts for kWindows.
        look.windows.insert("drawer " + std::to_string(editor->IsMarkerManagerWndVisible()));
        look.windows.insert("loop " + std::to_string(editor->IsLoopWndVisible()));
        look.windows.insert("history " + std::to_string(editor->IsUndoRedoWindowVisible()));
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                look.windows.insert(window->windowTitle().toStdString() + "#" +
                                    std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        // A PlayList or batch document that does not exist yet counts as empty, so an item that
        // first has to make it is still seen to add something.
        look.playListRegions = mApp.GetPlayListDoc() != nullptr ? mApp.GetPlayListDoc()->GetRegionsCount() : 0;
        look.batchItems = mApp.GetBatchProcessorDoc() != nullptr ? mApp.GetBatchProcessorDoc()->GetTracksCount() : 0;
        look.alerts = mAlerts.GetCount();
        look.modalRuns = mRunner.mRuns;
        return look;
    }

    // Each step on the way to the view can be missing while a document opens or closes, so null is
    // a normal answer that callers check.
    CXAudioSampleScrollingGUI* ScrollingView() const
    {
        CAudioFileEditorDoc* editor = Editor();
        if (editor == nullptr || editor->GetEditorWindow() == nullptr ||
            editor->GetEditorWindow()->GetWaveEditorView() == nullptr)
            return nullptr;
        return editor->GetEditorWindow()->GetWaveEditorView()->GetScrollingView();
    }

    // The tone open in front with its selection, two markers, the loop, one
    // selected region, positions, a zoom and audio on the clipboard.
    void EditorKnownState()
    {
        // Each item starts from the file as it is on disk.
        if (CAudioFileEditorDoc* previous = Editor()) {
            // The order matters: the sheets are cancelled first, then the answer for the question
            // about saving is queued, then the document is closed. The posted deletions come last,
            // so that Editor finds nothing and the file is read from the disk again.
            for (CXSheetDLG* sheet : Sheets())
                Answer(sheet, kCmdDialogCancel);
            mDialogs.QueueSaveChanges(SaveChangesChoice::kDontSave);
            previous->ObeyCommand(static_cast<std::int32_t>(TypeCode("clos")), nullptr);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Windows the item before left open are hidden, so an item that shows one really changes
        // the set. The control window stays, as the menus walked belong to it.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != mApp.GetAudioControlWnd())
                window->hide();
        // True once the old document is gone. The markers, the region and the loop are made in
        // here and so exist once for each opening.
        if (Editor() == nullptr) {
            ASSERT_EQ(mApp.OpenDocument(mTone), 0);
            CAudioFileEditorDoc* editor = Editor();
            ASSERT_NE(editor, nullptr);
            editor->MakeCurrent();
            editor->GetDocWindow()->activateWindow();
            (void)QTest::qWaitForWindowActive(editor->GetDocWindow(), 5000);
            (void)QTest::qWaitFor([editor] { return !editor->AreCmdsLocked(); }, 10000);
            CAudioSample* sample = editor->GetAudioSample();
            // Frames 11025 and 110250. The first marker lies before the edit and play positions
            // and the second after them, so the moves to the previous and to the next marker both
            // have somewhere to go.
            for (std::uint32_t at : {kRate / 4, kRate * 5 / 2}) {
                std::uint32_t position = at;
                editor->ObeyCommand(21011, &position);
            }
            // Fills the clipboard with the first 4410 frames, which the pastes and mixes of the
            // rows need.
            Select(0, kRate / 10);
            editor->ObeyCommand(static_cast<std::int32_t>(TypeCode("copy")), nullptr);
            // The region covers frames 8820 to 13230, apart from the selection and the loop, so
            // selecting it changes the selection.
            Select(kRate / 5, kRate / 5 + kRate / 10);
            editor->ObeyCommand(EditorCmd::kAddRegionOfSelection, nullptr);
            CAudioLoop loop(kLoopStart, kLoopEnd, kLoopForward);
            ASSERT_EQ(sample->DoSetAudioLoop(&loop), 0);
            // The command switches the loop over, so it may be sent just when the loop is off.
            if (!sample->IsAudioLoopOn())
                editor->ObeyCommand(EditorCmd::kTurnLoopOnOff, nullptr);
        }
        // Asked for again, since the block above may have opened a new document.
        CAudioFileEditorDoc* editor = Editor();
        CAudioSample* sample = editor->GetAudioSample();
        editor->MakeCurrent();
        if (!editor->GetDocWindow()->isActiveWindow()) {
            editor->GetDocWindow()->activateWindow();
            (void)QTest::qWaitForWindowActive(editor->GetDocWindow(), 5000);
        }
        // Region IDs count on over the whole process: the region is selected
        // by its own.
        if (sample->GetNumOfRegions() > 0 && !sample->IsAudioRegionSelected()) {
            // The region is found by its place, which starts at 1, and then selected by its own
            // ID, which the command expects.
            std::int32_t id = sample->GetAudioRegionAtIndex(1)->GetRegionID();
            editor->ObeyCommand(2189, &id);
            ASSERT_TRUE(sample->IsAudioRegionSelected());
        }
        // Comes after the steps above, which used the selection for the copy and for the region
        // and left it elsewhere.
        Select(kSelStart, kSelEnd);
        // The edit and play positions are set after the selection, so that setting it cannot move
        // them away from the values the rows rely on.
        std::uint32_t edit = kEditAt;
        sample->DoCommand(kCmdSetEditPosition, &edit);
        ASSERT_EQ(sample->DoGoTo(kPlayAt), 0);
        if (CXAudioSampleScrollingGUI* view = ScrollingView()) {
            // Shows one second from frame 5512 to 49612 and doubles the height. Zooming in and
            // zooming out both have room to change the view from here, in either direction.
            view->DoZoomFromTo(kRate / 8, kRate / 8 + kRate);
            view->DoSetVZoomTo(2.0f);
        }
        // What setting up may have told is dropped, so a count of 0 afterwards means that the item
        // itself raised no alert.
        mAlerts.ClearRecords();
    }

    void Select(std::uint32_t inStart, std::uint32_t inEnd)
    {
        // Sends the selection through the document's command and needs the tone to be open. Both
        // channels are selected.
        CAudioSelection selection(kChannelBoth, inStart, inEnd);
        Editor()->ObeyCommand(EditorCmd::kSetSelection, &selection);
    }

    // Whatever the item left open goes away; a step it made is undone from
    // the Edit menu and must take the file back.
    void PutBack(const std::string& inName, const Look& inBefore)
    {
        for (CXSheetDLG* sheet : Sheets())
            Answer(sheet, kCmdDialogCancel);
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
                dialog->reject();
        QCoreApplication::processEvents();
        // Read after the sheets and dialogs are closed. What remains in the history is then a step
        // that the item made by itself.
        const Look after = LookNow();
        // (Two markers added at once are two steps.)
        for (std::uint32_t step = inBefore.steps; step < after.steps && Editor() != nullptr; ++step) {
            // Each step is undone through the menu's own action, so this also tries Undo with the
            // editor in front. The loop ends early if the document is gone.
            QAction* undo = mApp.GetCommandActions()->Find(kCmdUndo);
            ASSERT_NE(undo, nullptr);
            ASSERT_TRUE(IsEnabled(undo)) << inName;
            undo->trigger();
            QCoreApplication::processEvents();
        }
        // Compares length, rate, markers and regions and leaves the selection and the view out.
        // The samples themselves are compared in the tests of the results.
        if (after.steps > inBefore.steps && Editor() != nullptr) {
            const Look undone = LookNow();
            EXPECT_EQ(undone.frames, inBefore.frames) << inName << " undone";
            EXPECT_EQ(undone.rate, inBefore.rate) << inName << " undone";
            EXPECT_EQ(undone.markers, inBefore.markers) << inName << " undone";
            EXPECT_EQ(undone.regions, inBefore.regions) << inName << " undone";
        }
    }

    static std::string Describe(const Look& inBefore, const Look& inAfter)
    {
        // Names the fields that differ, for the message of a failed row. An item with the wrong
        // effect then shows what it did instead, and "nothing" tells that it did not act at all.
        std::string changes;
        auto note = [&](bool inChanged, const std::string& inWhat) {
            if (inChanged)
                changes += inWhat + " ";
        };
        note(inBefore.frames != inAfter.frames, "frames");
        note(inBefore.selection != inAfter.selection, "selection");
        note(inBefore.edit != inAfter.edit, "edit");
        note(inBefore.play != inAfter.play, "play");
        note(inBefore.markers != inAfter.markers, "markers");
        note(inBefore.regions != inAfter.regions || inBefore.regionSelected != inAfter.regionSelected, "regions");
        note(inBefore.loop != inAfter.loop, "loop");
        note(inBefore.steps != inAfter.steps, "steps(" + inAfter.undo + ")");
        note(inBefore.view != inAfter.view, "view");
        // Noted whenever a sheet is open afterwards, not just when it was opened in between.
        note(inAfter.sheet, "sheet");
        note(inBefore.windows != inAfter.windows, "windows");
        note(inBefore.playListRegions != inAfter.playListRegions, "playlist");
        note(inBefore.batchItems != inAfter.batchItems, "batch");
        note(inBefore.alerts != inAfter.alerts, "alert");
        note(inBefore.modalRuns != inAfter.modalRuns, "modal");
        return changes.empty() ? "nothing" : changes;
    }

    static bool Happened(const EditorRow& inRow, const Look& inBefore, const Look& inAfter)
    {
        switch (inRow.effect) {
        case EditorEffect::kStep:
            // Exactly one step, and with the right name: a detail of "Trim" needs the text "Undo
            // Trim". An item that edits but is recorded under another name fails.
            return inAfter.steps == inBefore.steps + 1 && inAfter.undo == std::string("Undo ") + inRow.detail;
        case EditorEffect::kSheet:
            // The sheet must be new. One that was open before would hide an item that opens
            // nothing.
            return inAfter.sheet && !inBefore.sheet;
        case EditorEffect::kSelection:
            return inAfter.selection != inBefore.selection;
        case EditorEffect::kEditMarker:
            return inAfter.edit != inBefore.edit;
        case EditorEffect::kPlayPosition:
            return inAfter.play != inBefore.play;
        case EditorEffect::kMarkers:
            return inAfter.markers != inBefore.markers;
        case EditorEffect::kRegions:
            // Deselecting a region changes no count, so the flag is compared as well.
            return inAfter.regions != inBefore.regions || inAfter.regionSelected != inBefore.regionSelected;
        case EditorEffect::kLoop:
            return inAfter.loop != inBefore.loop;
        case EditorEffect::kView:
            return inAfter.view != inBefore.view;
        case EditorEffect::kUndoHistory:
            // Without steps before, an item that does nothing would pass, so an empty history at
            // the start counts as a failure.
            return inBefore.steps > 0 && inAfter.steps == 0;
        case EditorEffect::kWindows:
            return inAfter.windows != inBefore.windows;
        case EditorEffect::kPlayList:
            // The PlayList keeps the regions of earlier rows, so a rising count is compared and
            // not a fixed number.
            return inAfter.playListRegions > inBefore.playListRegions;
        case EditorEffect::kBatch:
            return inAfter.batchItems > inBefore.batchItems;
        case EditorEffect::kTaken:
            // The item changes nothing a look could show, so the check is that it was taken
            // without an alert.
            return inAfter.alerts == inBefore.alerts;
        case EditorEffect::kDisabled:
            // The walk settles these rows by the enabled state and does not come here with them.
            return false;
        }
        return false;
    }

    std::string mTone;
};

TEST_F(EditorReachabilityTest, EveryCommandTheEditorAnswersHasATrigger)
{
    // The editor has to be open, as it is the document that is asked about each code below.
    EditorKnownState();
    CAudioFileEditorDoc* editor = Editor();
    ASSERT_NE(editor, nullptr);
    std::set<std::int32_t> triggers;
    std::set<std::int32_t> parents;
    for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd())) {
        parents.insert(CXCommandActions::CommandOf(menu->menuAction()));
        for (QAction* action : menu->actions())
            if (const std::int32_t command = CXCommandActions::CommandOf(action); command != 0)
                triggers.insert(command);
    }
    std::vector<std::int32_t> codes;
    // The editor's commands reach higher numbers than the application's, so the search goes up to
    // 40999.
    for (std::int32_t code = 1; code < 41000; ++code)
        codes.push_back(code);
    for (OSType code : {TypeCode("new "), TypeCode("open"), TypeCode("clos"), TypeCode("save"), TypeCode("svas"),
                        TypeCode("rvrt"), TypeCode("pref"), TypeCode("quit"), TypeCode("abou"), TypeCode("cut "),
                        TypeCode("copy"), TypeCode("past"), TypeCode("clea"), TypeCode("sall"), TypeCode("undo"),
                        TypeCode("redo")})
        codes.push_back(static_cast<std::int32_t>(code));
    std::vector<std::string> unreachable;
    for (std::int32_t code : codes) {
        bool enabled = false, mark = false;
        std::string text;
        // Answered means known to the editor, whether the command is enabled at the moment or not.
        if (!editor->AskForCommandStatus(code, enabled, mark, text))
            continue;
        // One of three is enough: an action in a menu, a row in the exempt table, or a run-time
        // range whose submenu exists. Buttons and keys are not counted here, so an editor command
        // needs a menu item.
        bool covered = triggers.count(code) != 0;
        for (const Exempt& entry : kExempt)
            covered = covered || (code >= entry.first && code <= entry.last);
        for (const RuntimeRange& range : kRuntimeRanges)
            covered = covered || (code >= range.first && code <= range.last && range.list == nullptr &&
                                  parents.count(range.parent) != 0);
        if (!covered)
            unreachable.push_back(NameOf(code));
    }
    EXPECT_TRUE(unreachable.empty()) << "the editor answers, but no menu item sends: "
                                     << ::testing::PrintToString(unreachable);
}

TEST_F(EditorReachabilityTest, EveryItemOfTheEditorsMenusDoesWhatItsRowSays)
{
    // A modal dialog that an item opens is closed at once. Without an answer it would hold up the
    // walk.
    mRunner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
    for (const EditorRow& row : kEditorRows) {
        SCOPED_TRACE(row.command);
        // Opens the file anew for each row, so a row may cut or trim without harm to the next.
        EditorKnownState();
        ASSERT_NE(Editor(), nullptr);
        const std::optional<std::int32_t> command = MenuCommandNames::Find(row.command);
        // Has to hold before the value is used in the next line.
        ASSERT_TRUE(command.has_value()) << row.command;
        QAction* action = mApp.GetCommandActions()->Find(*command);
        ASSERT_NE(action, nullptr) << row.command << " is in no menu";
        const bool enabled = IsEnabled(action);
        if (row.effect == EditorEffect::kDisabled) {
            EXPECT_FALSE(enabled) << row.command << " should be disabled: " << row.detail;
            continue;
        }
        if (!enabled) {
            // The usual reasons for a disabled item are put into the message: locked commands, a
            // file that cannot be edited, an empty clipboard or another window in front. The walk
            // then goes on with the next row.
            CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
            ADD_FAILURE() << row.command << " is disabled in the editor's state (locked "
                          << Editor()->AreCmdsLocked() << ", editable " << Editor()->GetAudioSample()->IsEditable()
                          << ", clipboard " << (clipboard != nullptr && !clipboard->IsClipboardEmpty()) << ", active "
                          << (QApplication::activeWindow() != nullptr
                                  ? QApplication::activeWindow()->windowTitle().toStdString()
                                  : std::string("none"))
                          << ")";
            continue;
        }
        // Taken after the enabled state was read and right before the trigger, so just the item's
        // own work lies between the two looks.
        const Look before = LookNow();
        action->trigger();
        QCoreApplication::processEvents();
        const Look after = LookNow();
        EXPECT_TRUE(Happened(row, before, after)) << row.command << " changed: " << Describe(before, after);
        // Done after a failed row too, so that its sheet or its step does not stay for the next
        // one.
        PutBack(row.command, before);
    }
}

} // namespace

namespace {

// The left channel's peak over the frames, from a copy of the editor's file.
float PeakOf(const doctest::SoundData& inData, std::uint32_t inStart, std::uint32_t inEnd)
{
    // Takes the largest absolute value over each channel of the frames from inStart up to but
    // without inEnd. An end past the file is cut to its length, and an empty range gives 0.
    float peak = 0.0f;
    for (std::uint32_t f = inStart; f < inEnd && f < inData.frames; ++f)
        for (int c = 0; c < inData.channels; ++c)
            peak = std::max(peak, std::fabs(inData.samples[static_cast<std::size_t>(f) * inData.channels + c]));
    return peak;
}

void Move(CXStandardSlider* inSlider, double inValue)
{
    // The value is given in the units the panel shows, such as -6.02 for a gain. It is converted
    // to the slider's own scale and then broadcast, so that the panel hears of it as of a drag.
    ASSERT_NE(inSlider, nullptr);
    inSlider->BroadcastValue(inSlider->ConvertTableValue(inValue));
}

// Measures results in the sound itself. Copy saves the editor's present state to a file and reads
// it back, and Trigger runs an item by its name with the editor in front.
class EditorResultsTest : public EditorReachabilityTest {
public:
    doctest::SoundData Copy(const std::string& inName) const
    {
        const std::string path = (fs::path(Home()) / inName).string();
        // The parameters are handed over to the caller, who releases them once the copy is
        // written.
        CAudioFilePrms* prms = Editor()->GetAudioFilePrms();
        EXPECT_EQ(Editor()->DoSaveACopyAs(path, true, prms), 0);
        prms->Release(nullptr);
        return doctest::ReadSound(path);
    }
    void Trigger(const char* inName)
    {
        // As a user does: the editor window in front.
        QWidget* window = Editor()->GetDocWindow();
        // The wait is needed just when another window is in front, such as after a sheet has
        // closed.
        if (!window->isActiveWindow()) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window, 5000);
        }
        // The name is taken as known here: a name missing from the table would make this an empty
        // optional.
        QAction* action = mApp.GetCommandActions()->Find(*MenuCommandNames::Find(inName));
        ASSERT_NE(action, nullptr) << inName;
        ASSERT_TRUE(IsEnabled(action)) << inName;
        action->trigger();
        QCoreApplication::processEvents();
    }
};

// Each item through its menu, its sheet answered as a user does; the result
// is measured in a copy of the file, then one Undo from the Edit menu gives
// the file back.
TEST_F(EditorResultsTest, TheProcessAndMarkersItemsGiveTheirResultsAndOneUndoTakesThemBack)
{
    struct Case {
        // The name of the item in the menus, as in the rows above.
        const char* item;
        std::function<void(EditorResultsTest&)> answer; // with the sheet open
        // Gets the sound before and after the item. It runs before Undo, so it may look at the
        // editor in its changed state too.
        std::function<void(EditorResultsTest&, const doctest::SoundData&, const doctest::SoundData&)> check;
    };
    const Case cases[] = {
        {"ChangeGain",
         [](EditorResultsTest& t) {
             auto* panel = t.OpenPanel<CXEfxInOutGainGUI>();
             ASSERT_NE(panel, nullptr);
             // -6.02 dB is a factor of 10 ^ (-6.02 / 20), about 0.5, which the check expects of
             // the peak.
             Move(panel->GetSlider(CXEfxInOutGainGUI::kGainSlider), -6.02);
         },
         [](EditorResultsTest&, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             EXPECT_NEAR(PeakOf(inAfter, kSelStart, kSelEnd) / PeakOf(inBefore, kSelStart, kSelEnd), 0.5, 0.002);
             // Starts one frame after the selection and must be exactly equal: the gain must not
             // touch sound outside.
             EXPECT_EQ(PeakOf(inAfter, kSelEnd + 1, kFrames), PeakOf(inBefore, kSelEnd + 1, kFrames));
         }},
        {"FadeIn", [](EditorResultsTest& t) { ASSERT_NE(t.OpenPanel<CXEfxFadeInGUI>(), nullptr); },
         [](EditorResultsTest&, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             // Makes sure that the first selected frame had sound. If it were silent already, the
             // next check would prove nothing.
             ASSERT_NE(PeakOf(inBefore, kSelStart, kSelStart + 1), 0.0f);
             EXPECT_EQ(PeakOf(inAfter, kSelStart, kSelStart + 1), 0.0f);
         }},
        // The cross-fades as the sheet shows them, none: the whole range of
        // the right channel becomes the left one.
        {"CopyLeftToRight", [](EditorResultsTest& t) { ASSERT_NE(t.OpenPanel<CXEfxXFadeGUI>(), nullptr); },
         [](EditorResultsTest&, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             ASSERT_EQ(inAfter.frames, inBefore.frames);
             // The channels must differ to begin with, or the copy could not be seen.
             ASSERT_NE(inBefore.samples[2 * kSelStart], inBefore.samples[2 * kSelStart + 1]);
             for (std::uint32_t f = kSelStart; f < kSelEnd; ++f) {
                 ASSERT_EQ(inAfter.samples[2 * f], inBefore.samples[2 * f]) << f;
                 // A tiny difference is allowed for the copied channel, while the left one, which
                 // is just read, must stay exactly the same.
                 ASSERT_NEAR(inAfter.samples[2 * f + 1], inBefore.samples[2 * f], 1e-6f) << f;
             }
             // kSelEnd is the first frame after the selection, so its right value must not have
             // been replaced.
             EXPECT_EQ(inAfter.samples[2 * kSelEnd + 1], inBefore.samples[2 * kSelEnd + 1]);
         }},
        {"TimeStretch",
         [](EditorResultsTest& t) {
             auto* panel = t.OpenPanel<CXEfxRTTimeStretcherGUI>();
             ASSERT_NE(panel, nullptr);
             Move(panel->GetSlider(CXEfxRTTimeStretcherGUI::kRatioSlider), 0.5); // 200 %
         },
         [](EditorResultsTest& t, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             // The selection of 44100 frames becomes 88200, so the file grows by 44100, with two
             // frames of tolerance.
             EXPECT_NEAR(static_cast<double>(inAfter.frames - inBefore.frames), kSelEnd - kSelStart, 2.0);
             // The selection must grow with its sound to about 88200 frames, so that it still
             // covers what was stretched.
             EXPECT_NEAR(t.Editor()->GetAudioSample()->GetAudioSelectionEnd() -
                             t.Editor()->GetAudioSample()->GetAudioSelectionStart(),
                         2.0 * (kSelEnd - kSelStart), 2.0);
         }},
        {"Resample",
         [](EditorResultsTest& t) {
             auto* sheet = t.OpenSheet<CXResamplingDLG>();
             ASSERT_NE(sheet, nullptr);
             sheet->GetRateMenu()->SetValue(9); // 48000
         },
         [](EditorResultsTest&, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             EXPECT_EQ(inAfter.rate, 48000);
             // 132300 frames at 44.1 kHz last 3 seconds, which makes 144000 at 48 kHz, give or
             // take one.
             EXPECT_NEAR(static_cast<double>(inAfter.frames), inBefore.frames * 48000.0 / 44100.0, 1.0);
         }},
        {"InsertSilenceAtEdit",
         [](EditorResultsTest& t) {
             auto* sheet = t.OpenSheet<CXInsertSilenceDLG>();
             ASSERT_NE(sheet, nullptr);
             // Setting the value does not tell the sheet about it, so the message is sent after it
             // as it would be after typing.
             sheet->GetFramesField()->SetValue(22050);
             sheet->GetFramesField()->BroadcastValueMessage();
         },
         [](EditorResultsTest&, const doctest::SoundData& inBefore, const doctest::SoundData& inAfter) {
             EXPECT_EQ(inAfter.frames, inBefore.frames + 22050);
             // The silence lies from frame 33075 to 55125, and it must be exactly 0. The length
             // has to be 132300 + 22050 = 154350.
             EXPECT_EQ(PeakOf(inAfter, kEditAt, kEditAt + 22050), 0.0f);
         }},
        {"NormalizeTo",
         [](EditorResultsTest& t) {
             auto* panel = t.OpenPanel<CXEfxNormalizeToGUI>();
             ASSERT_NE(panel, nullptr);
             Move(panel->GetSlider(CXEfxNormalizeToGUI::kLevelSlider), -1.0);
         },
         [](EditorResultsTest&, const doctest::SoundData&, const doctest::SoundData& inAfter) {
             // -1 dB is 10 ^ (-1 / 20), about 0.891 of full scale, whatever the peak was before.
             EXPECT_NEAR(PeakOf(inAfter, kSelStart, kSelEnd), 0.891, 0.001);
         }},
    };
    mRunner.mAction = [](QDialog& ioDialog) { ioDialog.reject(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EditorKnownState();
        // Taken before the item runs, as the measure for both the result and the undo.
        const doctest::SoundData before = Copy("before.wav");
        const std::uint32_t steps = Editor()->GetUndoRedoManager()->GetActionCount();
        Trigger(c.item);
        // Exactly one sheet may be open. Its pointer is used once more for the OK and not after
        // that.
        std::vector<CXSheetDLG*> sheets = Sheets();
        ASSERT_EQ(sheets.size(), 1u) << c.item << " opens its sheet";
        c.answer(*this);
        Answer(sheets.front(), kCmdDialogOK);
        ASSERT_TRUE(Sheets().empty());
        // A failed process would tell so in an alert, whose text goes into the message.
        EXPECT_EQ(mAlerts.GetCount(), 0u) << (mAlerts.GetCount() > 0 ? mAlerts.GetLast().request.message : "");
        EXPECT_EQ(Editor()->GetUndoRedoManager()->GetActionCount(), steps + 1) << "one step";
        // The copy is made after the sheet has closed and the step is recorded, so it holds the
        // finished result.
        c.check(*this, before, Copy("after.wav"));
        Trigger("Undo");
        const doctest::SoundData undone = Copy("undone.wav");
        EXPECT_EQ(undone.frames, before.frames);
        EXPECT_EQ(undone.rate, before.rate);
        // Compared sample by sample for equality, without tolerance: Undo has to bring back the
        // old sound and not compute it again.
        EXPECT_EQ(undone.samples, before.samples);
    }
}

// Peak Information shows the peak of the selection; the selection sent to
// the PlayList from the Markers menu is one region more there.
TEST_F(EditorResultsTest, PeakInformationAndTheSendToThePlayListFromTheMarkersMenu)
{
    EditorKnownState();
    const doctest::SoundData before = Copy("before.wav");
    Trigger("PeakInfo");
    auto* sheet = OpenSheet<CXPeakRMSInfoDLG>();
    ASSERT_NE(sheet, nullptr);
    char peak[16];
    // Rounded to two places as the sheet shows it, because the comparison is one of texts.
    std::snprintf(peak, sizeof peak, "%.2f", static_cast<double>(PeakOf(before, kSelStart, kSelEnd)));
    EXPECT_EQ(SheetControls::GetText(sheet->GetRootControl(), TypeCode("TxCT"), 2102), peak);
    Answer(sheet, kCmdDialogCancel);

    // Read just before the item runs. What counts is one region more, whatever the PlayList held.
    const std::uint32_t regions = mApp.GetPlayListDoc()->GetRegionsCount();
    Trigger("SelectionToPlayList");
    EXPECT_EQ(mApp.GetPlayListDoc()->GetRegionsCount(), regions + 1);
}

} // namespace

namespace {

// The PlayList's items and keys as a user meets them, each with the change
// it must make: the editor in front for the items, the PlayList window in
// front for its keys and Undo.
class PlayListReachTest : public CommandReachabilityTest {
protected:
    // Stops at a missing or disabled item, since triggering a disabled action would do nothing and
    // the cause would be lost.
    void Trigger(std::int32_t inCommand)
    {
        QAction* action = mApp.GetCommandActions()->Find(inCommand);
        ASSERT_NE(action, nullptr) << inCommand;
        ASSERT_TRUE(IsEnabled(action)) << NameOf(inCommand);
        action->trigger();
        QCoreApplication::processEvents();
    }
    CPlayListDoc& Doc() { return *mApp.GetPlayListDoc(); }
    CPlayList& PlayList() { return *mApp.GetPlayListDoc()->GetPlayList(); }
    // Both the document and its window have to exist, which KnownState provides: the cast is
    // followed without a check.
    CXPlayListDocWnd& Window() { return *dynamic_cast<CXPlayListDocWnd*>(Doc().GetDocWindow()); }
    void PlayListInFront()
    {
        // Current document and active window are two things. Commands go by the document and typed
        // keys by the window, so both are set.
        Doc().MakeCurrent();
        Window().activateWindow();
        (void)QTest::qWaitForWindowActive(&Window(), 5000);
    }
    bool Asked(const std::string& inQuestion) const
    {
        // The whole message must match, so a question with other words does not pass.
        for (const auto& record : mAlerts.GetRecords())
            if (record.request.message == inQuestion)
                return true;
        return false;
    }
};

TEST_F(PlayListReachTest, RemovalsAskFirstAndUndoGivesEverythingBack)
{
    struct Case {
        std::int32_t command;
        const char* question;
        // The counts expected after the answer OK. After Cancel both stay 2.
        std::uint32_t regions, cdTracks;
    };
    // Removing one region takes its CD track along, hence 1 and 1. Removing a CD track leaves the
    // sound in place, so both regions stay.
    const Case cases[] = {
        {CPlayListDoc::kCmdRemoveSelectedRegions, "Do you really want to remove the selected Audio Region(s)?", 1, 1},
        {CPlayListDoc::kCmdRemoveAllRegions, "Do you really want to remove all Audio Regions?", 0, 0},
        {CPlayListDoc::kCmdRemoveSelectedCDTracks, "Do you really want to remove selected CDTrack(s)?", 2, 1},
        // The disc keeps its first track.
        {CPlayListDoc::kCmdRemoveAllCDTracks, "Do you really want to remove all CDTracks?", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.command));
        // Cancel comes first and OK second, so the removal is the last thing done when Undo is
        // tried after the loop.
        for (std::int16_t answer : {kAlertStdAlertCancelButton, kAlertStdAlertOKButton}) {
            KnownState();
            // Queued before the trigger, as the question is answered while the command runs.
            mAlerts.QueueAnswer(answer);
            Trigger(c.command);
            EXPECT_TRUE(Asked(c.question));
            const bool removed = answer == kAlertStdAlertOKButton;
            EXPECT_EQ(PlayList().GetRegionsCount(), removed ? c.regions : 2u);
            EXPECT_EQ(PlayList().GetCDTracksCount(), removed ? c.cdTracks : 2u);
        }
        // Edit > Undo with the PlayList in front.
        PlayListInFront();
        Trigger(kCmdUndo);
        EXPECT_EQ(PlayList().GetRegionsCount(), 2u) << "undone";
        EXPECT_EQ(PlayList().GetCDTracksCount(), 2u) << "undone";
    }
}

TEST_F(PlayListReachTest, TheKeysOfThePlayListWindow)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint32_t position; // after the key; ~0 when it does not move
        std::uint32_t regions;
    };
    KnownState();
    // Read from the known state, so the expected position follows from the length of the first
    // file and is not written out as a number.
    const std::uint32_t second = PlayList().GetRegionOffsetByID(PlayList().PlayOrderToRegionID(2));
    // KnownState puts the position at frame 2000 in the first region. Up goes back to its start at
    // 0 and Down on to the start of the second one. Backspace takes the one selected region of
    // two, and with Shift both.
    const Case cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 0, 2},
        {Qt::Key_Down, Qt::NoModifier, second, 2},
        {Qt::Key_Backspace, Qt::NoModifier, ~0u, 1},
        {Qt::Key_Backspace, Qt::ShiftModifier, ~0u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(static_cast<int>(c.key) | static_cast<int>(c.modifiers)).toString().toStdString());
        KnownState();
        PlayListInFront();
        QTest::keyClick(&Window(), c.key, c.modifiers);
        QCoreApplication::processEvents();
        // The value ~0 marks the removals, where the position is not part of what is tested.
        if (c.position != ~0u) {
            EXPECT_EQ(PlayList().GetSamplePosition(), c.position);
        }
        EXPECT_EQ(PlayList().GetRegionsCount(), c.regions);
    }
}

// Regions read from a PlayList file play their files through editor
// documents, hidden ones for files no window shows, as regions added by hand.
TEST_F(PlayListReachTest, RegionsReadFromAFileOpenTheirFilesAsEditorDocuments)
{
    KnownState();
    const std::string file = (fs::path(Home()) / "Two.pls").string();
    // Saved and opened again at once, so the regions now come from the file and not from the
    // command that added them.
    ASSERT_EQ(Doc().DoSaveAs(file, false), 0);
    ASSERT_EQ(Doc().DoOpen(file), 0);
    ASSERT_EQ(PlayList().GetRegionsCount(), 2u);
    for (std::int32_t order = 1; order <= 2; ++order) {
        SCOPED_TRACE(order);
        const CPlayListRegionPrms* prms = PlayList().GetRegionPrmsByPlayOrder(order);
        ASSERT_NE(prms, nullptr);
        ASSERT_NE(prms->GetAudioFileModifier(), nullptr);
        // A region does not name its document. It knows the ID of the owner of its file, and the
        // loop below looks for the editor document with that ID.
        const std::int32_t owner = prms->GetAudioFileModifier()->GetOwnerUniqueID();
        CAudioGeneratorDoc* editor = nullptr;
        for (CAudioGeneratorDoc* document : CAudioGeneratorDoc::GetAudioGeneratorDocList())
            if (document->GetUniqueID() == owner && dynamic_cast<CAudioFileEditorDoc*>(document) != nullptr)
                editor = document;
        ASSERT_NE(editor, nullptr) << "the region's file is an editor document's";
        FSRef edited;
        ASSERT_EQ(editor->GetFileSpecifier(&edited), 0);
        // KnownState opened the first file in a window, and the second came in through the
        // PlayList alone, so its document stays hidden.
        EXPECT_EQ(editor->IsDocWndVisible(), edited.path == mFile) << "only the file shown before has a window";
    }
}

TEST_F(PlayListReachTest, ExportsAndTheImportWriteAndReadWhatTheyShould)
{
    KnownState();
    // The listing: one line for each CD track, naming its region.
    const std::string listing = (fs::path(Home()) / "listing.txt").string();
    // The file dialog is answered from this queue, so the answer has to be there before the item
    // runs.
    mDialogs.QueuePutFile({true, listing, false});
    Trigger(CPlayListDoc::kCmdExportTrackList);
    const std::string text = ReadAll(listing);
    EXPECT_NE(text.find("reach"), std::string::npos) << text;
    EXPECT_NE(text.find("reach b"), std::string::npos) << text;

    // The CD image as Sound Designer II: its data is whole sectors.
    const std::string image = (fs::path(Home()) / "image.sd2").string();
    mAlerts.QueueAnswer(2); // SDII
    mDialogs.QueuePutFile({true, image, false});
    Trigger(CPlayListDoc::kCmdExportCDImage);
    ASSERT_TRUE(fs::exists(image));
    EXPECT_GT(fs::file_size(image), 0u);
    // A player reads a CD in whole sectors, so a remainder would mean a last sector that is not
    // filled up.
    EXPECT_EQ(fs::file_size(image) % CDBurnerDevice::kSectorBytes, 0u) << fs::file_size(image);

    // The whole PlayList into an audio file of the chosen format.
    const std::string mix = (fs::path(Home()) / "mix.aif").string();
    // Forgets the dialogs of the two exports before, so that the one asked next is the first in
    // the list.
    mDialogs.ClearAsked();
    mDialogs.QueuePutFile({true, mix, false});
    Trigger(EditorCmd::kExportOtherFormat);
    ASSERT_EQ(mDialogs.GetAsked().size(), 1u);
    // The dialog keeps the name typed into its format panel.
    const std::string& typed = mDialogs.GetAsked()[0].finalSaveName;
    // The name the dialog ended with may differ from the one queued, for instance in its
    // extension. When there is one, the file is looked for under it in the same folder.
    const fs::path written = typed.empty() ? fs::path(mix) : fs::path(mix).parent_path() / typed;
    ASSERT_TRUE(fs::exists(written)) << written;
    EXPECT_GT(fs::file_size(written), 0u);

    // The DDP image, read back into the PlayList.
    const std::string folder = (fs::path(Home()) / "ddp").string();
    // The folder is made beforehand, as the dialog chooses one that exists.
    fs::create_directories(folder);
    mDialogs.QueueChooseFolder(folder);
    // Makes sure that the last alert read below belongs to this export.
    mAlerts.ClearRecords();
    Trigger(CPlayListDoc::kCmdExportDDP);
    ASSERT_TRUE(fs::exists(fs::path(folder) / "DDPID"));
    // Both tracks of a tenth of a second are told as too short for a CD.
    ASSERT_GT(mAlerts.GetCount(), 0u);
    const std::string told = mAlerts.GetLast().request.message;
    EXPECT_NE(told.find("DDP image was written"), std::string::npos) << told;
    for (const char* track : {"Track 1 is shorter than 4 seconds", "Track 2 is shorter than 4 seconds"})
        EXPECT_NE(told.find(track), std::string::npos) << told;
    // The same folder is chosen again, now for reading.
    mDialogs.QueueChooseFolder(folder);
    Trigger(CPlayListDoc::kCmdImportDDP);
    // Two and not four: the image takes the place of what the PlayList held and is not added to
    // it.
    EXPECT_EQ(PlayList().GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList().GetCDTracksCount(), 2u);

    // The same folder dropped on the region list of the emptied PlayList.
    Doc().DoClearPlayList(false);
    ASSERT_NE(Window().GetRegionList(), nullptr);
    QMimeData dropped;
    // A drop from a file manager comes as a list of file URLs, so the folder is wrapped in one.
    dropped.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder))});
    // Asked first, as a drag is accepted before it is dropped.
    ASSERT_TRUE(Window().GetRegionList()->ItemIsAcceptable(&dropped));
    EXPECT_EQ(Window().GetRegionList()->ReceiveDrop(&dropped, 1, Qt::NoModifier), 0);
    // The PlayList was emptied before the drop, so both regions come from it.
    EXPECT_EQ(PlayList().GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList().GetCDTracksCount(), 2u);
}

} // namespace

namespace {

// The region names of the PlayList in play order.
std::vector<std::string> RegionNames(const CPlayList& inPlayList)
{
    std::vector<std::string> names;
    // The play order counts from 1, and the order is turned into a region ID first, since names
    // are kept by ID.
    for (std::uint32_t order = 1; order <= inPlayList.GetRegionsCount(); ++order) {
        CXString name;
        inPlayList.GetRegionName(inPlayList.PlayOrderToRegionID(static_cast<std::int32_t>(order)), &name);
        names.push_back(name.GetUTF8());
    }
    return names;
}

TEST_F(PlayListReachTest, OrderRegionsByNameSortsTheRegionsAndUndoPutsThemBack)
{
    KnownState();
    // A third file whose name sorts first, added last.
    const std::string another = (fs::path(Home()) / "Another.wav").string();
    // Written after the state was set up and added last, so that sorting has to move it to the
    // front.
    WriteWave(another);
    mDialogs.QueueChooseFiles({another});
    Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
    ASSERT_EQ(PlayList().GetRegionsCount(), 3u);
    ASSERT_EQ(PlayList().GetCDTracksCount(), 3u);
    const std::vector<std::string> before = RegionNames(PlayList());
    ASSERT_EQ(before.back(), "Another");
    // The first track has an ISRC; what describes each region's track.
    ASSERT_EQ(PlayList().DoSetCDTrackISRCCode(PlayList().CDIndexToCDTrackID(1), CXString("FRZ039800212"), true), 0);
    // Keyed by region ID, which stays with a region when its place changes. It holds the title and
    // ISRC of the track that belongs to the region, for the comparison after the sorting.
    std::map<std::int32_t, std::pair<std::string, std::string>> described;
    for (std::int32_t index = 1; index <= 3; ++index) {
        const CPlayListCDTrackPrms* track = PlayList().GetCDTrackPrmsByCDIndex(index);
        // Shows that track and region stand at the same place before the sorting, so the map
        // describes the right pairs.
        ASSERT_EQ(track->GetOwnerID(), PlayList().PlayOrderToRegionID(index));
        described[track->GetOwnerID()] = {track->GetCDTrackTitle().GetUTF8(), track->GetCDTrackISRCCode()};
    }

    Trigger(CPlayListDoc::kCmdOrderRegionsByName);
    EXPECT_EQ(RegionNames(PlayList()), (std::vector<std::string>{"Another", "reach", "reach b"}));
    // The regions follow each other on the timeline, a CD track starting
    // with each, and each track keeps its title and ISRC: the disc's first
    // track now plays "Another" and is described as it.
    ASSERT_EQ(PlayList().GetCDTracksCount(), 3u);
    for (std::int32_t order = 1; order <= 3; ++order) {
        SCOPED_TRACE(order);
        const std::uint32_t start = PlayList().GetRegionOffsetByID(PlayList().PlayOrderToRegionID(order));
        // The first region has none before it to be compared with.
        if (order > 1) {
            EXPECT_GE(start, PlayList().GetRegionOffsetByID(PlayList().PlayOrderToRegionID(order - 1)));
        }
        const CPlayListCDTrackPrms* track = PlayList().GetCDTrackPrmsByCDIndex(order);
        const std::int32_t region = PlayList().PlayOrderToRegionID(order);
        // The track has to start with its region. If just the regions had been moved, the tracks
        // would still point at the old places.
        EXPECT_EQ(track->GetCDTrackStart(), start);
        EXPECT_EQ(track->GetOwnerID(), region);
        // The pair noted for this region before the sorting. It has moved with the region, so the
        // ISRC now belongs to the second place.
        EXPECT_EQ(std::make_pair(track->GetCDTrackTitle().GetUTF8(), track->GetCDTrackISRCCode()), described[region]);
    }
    // Counted over the three tracks, since comparing the pairs one by one says less clearly that
    // the code was neither lost nor doubled.
    std::size_t withISRC = 0;
    for (std::int32_t index = 1; index <= 3; ++index)
        withISRC += PlayList().GetCDTrackPrmsByCDIndex(index)->GetCDTrackISRCCode() == "FRZ039800212" ? 1 : 0;
    EXPECT_EQ(withISRC, 1u) << "the ISRC on one track, its region's";
    // Once the names are in order the item has nothing to do and must be off.
    EXPECT_FALSE(IsEnabled(mApp.GetCommandActions()->Find(CPlayListDoc::kCmdOrderRegionsByName)))
        << "nothing left to order";

    PlayListInFront();
    // A single Undo must put back the order of before, so the sorting may not be recorded as
    // several moves.
    Trigger(kCmdUndo);
    EXPECT_EQ(RegionNames(PlayList()), before) << "one undo step";
}

TEST_F(PlayListReachTest, SetAllPausesFromTheMenuSetsEveryPauseAfterTheFirst)
{
    KnownState();
    // Noted before the sheet opens, as the first track is to keep this value.
    const std::uint32_t firstPause = PlayList().GetCDTrackPrmsByCDIndex(1)->GetCDTrackPause();
    PlayListInFront();
    Trigger(CPlayListDoc::kCmdSetAllPausesDialog);
    CXPLSetAllPauseToDLG* sheet = nullptr;
    // The sheet is a child of the PlayList window, so it is searched there, and it has to be
    // visible to count.
    for (QWidget* widget : Window().findChildren<QWidget*>())
        if (auto* each = dynamic_cast<CXPLSetAllPauseToDLG*>(widget); each != nullptr && each->isVisible())
            sheet = each;
    ASSERT_NE(sheet, nullptr) << "the sheet on the PlayList window";
    // Milliseconds: 3000 becomes 3 seconds, or 132300 frames at 44.1 kHz. The box for the first
    // track is switched off, so its pause must stay.
    sheet->GetPauseField()->SetValue(3000);
    sheet->GetFirstTrackBox()->SetValue(0);
    sheet->GetShiftBox()->SetValue(1);
    sheet->ProcessCommand(kCmdDialogOK);
    // Carries out the posted deletion of the sheet, so that none is left behind on the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const auto threeSeconds = static_cast<std::uint32_t>(3 * PlayList().GetCurrentSampleRate());
    // Guards the measure itself: at another rate the expected pause would be another number of
    // frames.
    ASSERT_EQ(threeSeconds, 3u * 44100u);
    EXPECT_EQ(PlayList().GetCDTrackPrmsByCDIndex(1)->GetCDTrackPause(), firstPause) << "the first track's stays";
    for (std::int32_t index = 2; index <= static_cast<std::int32_t>(PlayList().GetCDTracksCount()); ++index)
        EXPECT_EQ(PlayList().GetCDTrackPrmsByCDIndex(index)->GetCDTrackPause(), threeSeconds) << index;
}

// The application commands that PlayList items send on their way, each
// through the item a user chooses, with the change it makes.
TEST_F(PlayListReachTest, OpeningAPlayListFileListsItAndANewProjectHidesTheWindow)
{
    KnownState();
    const std::string file = (fs::path(Home()) / "Two.pls").string();
    // Saving alone must not put the file on the recent list, which the check before the opening
    // shows.
    ASSERT_EQ(Doc().DoSaveAs(file, true), 0);
    // The menu is searched at each call, because going through the menus also brings their lists
    // up to date.
    const auto recentPlayLists = [this]() -> QMenu* {
        for (QMenu* menu : AllMenus(*mApp.GetAudioControlWnd()))
            if (CXCommandActions::CommandOf(menu->menuAction()) ==
                CRecentDocList::ParentCommand(CRecentDocList::kPlayLists))
                return menu;
        return nullptr;
    };
    // Null stands for both a missing menu and a list without the file. The item is found by part
    // of its text, so the file's extension does not matter.
    const auto recentItem = [&]() -> QAction* {
        QMenu* menu = recentPlayLists();
        if (menu == nullptr)
            return nullptr;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text().contains("Two"))
                return action;
        return nullptr;
    };
    ASSERT_EQ(recentItem(), nullptr) << "saved, not yet opened";

    // Open PlayList...: the file is read and goes to the recent PlayLists.
    Doc().DoClearPlayList(false);
    mDialogs.QueueChooseFile(file);
    Trigger(CPlayListDoc::kCmdOpenPlayList);
    // The PlayList was emptied before the command, so the two regions come from the file.
    EXPECT_EQ(PlayList().GetRegionsCount(), 2u);
    QAction* recent = recentItem();
    ASSERT_NE(recent, nullptr) << "File > Open Recent PlayList lists the file";

    // The recent item opens it again.
    Doc().DoClearPlayList(false);
    // Read again after the PlayList was emptied, as the status of the item is brought up to date
    // on request.
    ASSERT_TRUE(IsEnabled(recent));
    recent->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(PlayList().GetRegionsCount(), 2u);
    EXPECT_EQ(PlayList().GetCDTracksCount(), 2u);

    // A new project empties the workspace: the PlayList and its window.
    auto* window = dynamic_cast<QWidget*>(Doc().GetDocWindow());
    // Shown first, or the check that the project hides it could pass without anything happening.
    window->show();
    // The answer to the question that a new project asks before it empties the PlayList.
    mAlerts.QueueAnswer(kAlertStdAlertOKButton);
    Trigger(CVelmoraApp::kCmdNewProject);
    EXPECT_EQ(PlayList().GetRegionsCount(), 0u);
    EXPECT_FALSE(window->isVisible()) << "the PlayList window hidden";
}

// The parameter sheets of the window's Region and CD Track buttons and of
// their menu items open on the selected region and CD track (the first one
// without a selection).
TEST_F(PlayListReachTest, TheParameterSheetsOpenOnTheSelectedItem)
{
    struct Case {
        const char* name;
        // The button's message. With 0 the same command is sent through its menu item instead, so
        // both ways are tried for each sheet.
        std::int32_t button; // 0: the menu item
        std::int32_t command;
        // Decides which kind of item is selected and which class of sheet must open.
        bool cdTrack;
    };
    const Case cases[] = {
        {"Region button", 2219, CPlayListDoc::kCmdEditRegionPrms, false},
        {"PlayList > Region Parameters...", 0, CPlayListDoc::kCmdEditRegionPrms, false},
        {"CD Track button", 2226, CPlayListDoc::kCmdEditCDTrackPrms, true},
        {"PlayList > CD-Track Parameters...", 0, CPlayListDoc::kCmdEditCDTrackPrms, true},
    };
    for (const Case& c : cases) {
        // Selecting the second item shows that the sheet follows the selection. With 0 nothing is
        // selected, and the sheet must open on number 1.
        for (std::uint32_t selected : {2u, 0u}) {
            SCOPED_TRACE(std::string(c.name) + ", selected " + std::to_string(selected));
            KnownState();
            // KnownState selects the first region and the first CD track. Both are cleared, so
            // that the second one stands alone or nothing is selected.
            PlayList().DoCommand(kPLCmdUnselectAllRegions, nullptr);
            PlayList().DoCommand(kPLCmdUnselectAllCDTracks, nullptr);
            if (selected != 0) {
                // The number of the item is turned into an ID, as the selection commands take IDs.
                std::int32_t id = c.cdTrack ? PlayList().CDIndexToCDTrackID(static_cast<std::int32_t>(selected))
                                            : PlayList().PlayOrderToRegionID(static_cast<std::int32_t>(selected));
                PlayList().DoCommand(c.cdTrack ? kPLCmdSelectCDTrack : kPLCmdSelectRegion, &id);
            }
            PlayListInFront();
            if (c.button != 0) {
                CXButton* button = Window().GetButton(c.button);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                QCoreApplication::processEvents();
            } else {
                Trigger(c.command);
            }
            // Both sheets share this base class, so one search finds either. The cast after it
            // tells whether it is the CD track's.
            CXPlayListItemSheet* sheet = nullptr;
            for (QWidget* widget : Window().findChildren<QWidget*>())
                if (auto* each = dynamic_cast<CXPlayListItemSheet*>(widget); each != nullptr && each->isVisible())
                    sheet = each;
            ASSERT_NE(sheet, nullptr) << "the sheet on the PlayList window";
            EXPECT_EQ(dynamic_cast<CXPlayListCDTrackPrmsDLG*>(sheet) != nullptr, c.cdTrack);
            // The sheet counts its items from 1, like the play order and the CD index.
            EXPECT_EQ(sheet->GetNumber(), selected != 0 ? selected : 1u);
            sheet->ProcessCommand(kCmdDialogCancel);
            // Without this the closed sheet could still be a child of the window when the next
            // turn searches for one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// A PlayList started anew has no file yet: its window is titled "PlayList"
// again, and Save asks where to put it instead of writing it over the file
// of the PlayList before it. Its disc has the EAN/UPC code and texts of the
// image it came from, or none.
TEST_F(PlayListReachTest, APlayListStartedAnewIsNotSavedOverTheFileOfTheLastOne)
{
    KnownState();
    // The code and the texts of the disc are static settings of the burner and outlive the
    // PlayList. They are kept here and put back at the end of the test.
    const std::string ean = CAudioCDROMBurner::GetEAN_UPCCode();
    const CDTextRecord discTexts = *CAudioCDROMBurner::GetDiscCDTextRecord();
    constexpr const char* kCode = "4006381333931";
    // Set before the export, so the image written below holds this code and the title "Album". The
    // import must bring both back.
    ASSERT_EQ(CAudioCDROMBurner::SetEAN_UPCCode(kCode, true), 0);
    CDTextRecord album;
    album.title = CXString("Album");
    CAudioCDROMBurner::SetDiscCDTextRecord(&album);
    const std::string ddp = (fs::path(Home()) / "next-ddp").string();
    fs::create_directories(ddp);
    mDialogs.QueueChooseFolder(ddp);
    Trigger(CPlayListDoc::kCmdExportDDP);
    ASSERT_TRUE(fs::exists(fs::path(ddp) / "DDPID"));
    // A new project hides the PlayList window, and the offscreen platform
    // makes no window active after that: its PlayList is not saved here.
    struct Case {
        const char* name;
        std::function<void()> start;
        // Tells whether the new PlayList comes from the image. If it does, the disc has the
        // image's code and title, otherwise both are empty.
        bool imageDisc;
        bool saveHere;
    };
    // Three ways to start a PlayList anew. Each queues its own answer where the way asks for
    // something, a folder or a confirmation.
    const Case cases[] = {
        {"PlayList > New PlayList", [this] { Trigger(CPlayListDoc::kCmdNewPlayList); }, false, true},
        {"PlayList > Import DDP Image...",
         [this, ddp] {
             mDialogs.QueueChooseFolder(ddp);
             Trigger(CPlayListDoc::kCmdImportDDP);
         },
         true, true},
        {"File > New Project",
         [this] {
             mAlerts.QueueAnswer(kAlertStdAlertOKButton);
             Trigger(CVelmoraApp::kCmdNewProject);
         },
         false, false},
    };
    const auto title = [this] {
        // A modified document has a star in front of its title. It is taken off, so the comparison
        // holds whether the document was changed or not.
        std::string text = Window().windowTitle().toStdString();
        return text.rfind('*', 0) == 0 ? text.substr(1) : text;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KnownState();
        const std::string first = (fs::path(Home()) / "First.pls").string();
        // Another code than the one in the image, set before the PlayList is saved. If the start
        // left the old value in place, the check after it would find this code and not the image's
        // or an empty one.
        CAudioCDROMBurner::SetEAN_UPCCode("5901234123457", true);
        PlayListInFront();
        mDialogs.QueuePutFile({true, first, true});
        Trigger(TypeCode("svas"));
        ASSERT_EQ(title(), "First");
        // The bytes of the file just saved, compared at the end to show that nothing was written
        // over it.
        const std::string saved = ReadAll(first);

        c.start();
        EXPECT_EQ(title(), "PlayList");
        EXPECT_EQ(CAudioCDROMBurner::GetEAN_UPCCode(), c.imageDisc ? kCode : "");
        EXPECT_EQ(CAudioCDROMBurner::GetDiscCDTextRecord()->title.GetUTF8(), c.imageDisc ? "Album" : "");
        // After New PlayList and New Project the PlayList is empty, so a file is added to give
        // Save something to store. The image brings regions of its own.
        if (PlayList().GetRegionsCount() == 0) {
            mDialogs.QueueChooseFiles({mOther});
            Trigger(CVelmoraApp::kCmdAddFilesToPlayListToo);
        }
        ASSERT_TRUE(Doc().IsModified());
        FSRef file;
        // The status 2404 is how the document says that it has no file, so the file of the
        // PlayList before must be forgotten.
        EXPECT_EQ(Doc().GetFileSpecifier(&file), 2404) << "no file yet";
        if (!c.saveHere)
            continue;
        PlayListInFront();
        // A name of its own for each case, Next1 and then Next2, so a file left by the case before
        // cannot pass for the new one.
        const std::string next = (fs::path(Home()) / ("Next" + std::to_string(++n) + ".pls")).string();
        // Clears the list, so that the count below is that of this Save alone.
        mDialogs.ClearAsked();
        mDialogs.QueuePutFile({true, next, false});
        Trigger(TypeCode("save"));
        // One dialog, and one that asks where to put a file. Without it Save would have gone to a
        // file the document still knew.
        ASSERT_EQ(mDialogs.GetAsked().size(), 1u) << "Save asks for a file";
        EXPECT_EQ(mDialogs.GetAsked()[0].kind, ScriptedFileDialogs::Kind::kPutFile);
        EXPECT_TRUE(fs::exists(next));
        EXPECT_EQ(ReadAll(first), saved) << "the last PlayList's file is as it was saved";
        EXPECT_EQ(title(), "Next" + std::to_string(n));
    }
    // Puts back the disc's code and texts for the tests that come after in the same process.
    CAudioCDROMBurner::SetEAN_UPCCode(ean, false);
    CAudioCDROMBurner::SetDiscCDTextRecord(&discTexts);
}

} // namespace
