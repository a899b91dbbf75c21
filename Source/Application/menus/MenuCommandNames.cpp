/*
 * Maps fixed text names to the numeric codes of menu commands, so that a command can be asked for
 * by a name instead of a number. All() holds the one table, which gathers codes defined by the
 * framework, the application, the editor, the recent-documents list, the plug-in menus and the
 * sampler senders. Find() walks that table from the front and hands back the code beside the first
 * equal name, or an empty optional. Nothing here runs a command: the caller gets a number and has
 * to send it on itself.
 */
#include "MenuCommandNames.h"

#include "AppCommands.h"
#include "AppSetupCommands.h"
#include "CAudioFileEditorDoc.h"
#include "CAudioGeneratorDoc.h"
#include "CAudioGeneratorManager.h"
#include "CRecentDocList.h"
#include "CVelmoraApp.h"
#include "PlugInMenus.h"

using namespace FrameworkCmd;

// Returns a reference to the single shared list, not a copy. It stays valid until static objects
// are destroyed at program exit, and being const it can be walked by several callers at once.
const std::vector<MenuCommandNames::Entry>& MenuCommandNames::All()
{
    // Built on the first call, which C++ guarantees happens once even if two threads arrive
    // together; calls such as CRecentDocList::ParentCommand run at that moment. Some display modes
    // are reached by offset: the second time mode is kFirstTimeDisplayMode + 1, the third + 2, and
    // the last has its own constant. A mode inserted after the first one would therefore make
    // "TimeSamples" give the new mode's code, so these rows must change together with that range.
    static const std::vector<Entry> kEntries = {
        // File
        {"NewDocument", kNew},
        {"NewAudioFile", AppCmd::kNewAudioFile},
        {"NewAudioFileFromClipboard", kAGMgrCmdNewFileFromClipboard},
        {"LeftAndRightToStereo", kAGMgrCmdLRToStereo},
        {"OpenAudioFile", AppCmd::kOpenAudioFile},
        {"RecentAudioFiles", CRecentDocList::ParentCommand(CRecentDocList::kAudioFiles)},
        {"RecentProjects", CRecentDocList::ParentCommand(CRecentDocList::kProjects)},
        {"RecentPlayLists", CRecentDocList::ParentCommand(CRecentDocList::kPlayLists)},
        {"ImportRaw", AppCmd::kImportRaw},
        {"ImportOther", AppCmd::kImportOther},
        {"Close", kClose},
        {"CloseAll", AppCmd::kCloseAll},
        {"HideAll", AppCmd::kHideAll},
        {"Save", kSave},
        {"SaveAs", kSaveAs},
        {"SaveACopyAs", EditorCmd::kSaveACopyAs},
        {"Revert", kRevert},
        {"NewProject", CVelmoraApp::kCmdNewProject},
        {"OpenProject", AppCmd::kOpenProject},
        {"SaveProject", CVelmoraApp::kCmdSaveProject},
        {"SaveProjectAs", CVelmoraApp::kCmdSaveProjectAs},
        {"SaveProjectCopy", CVelmoraApp::kCmdSaveProjectCopy},
        {"RevertProject", CVelmoraApp::kCmdRevertProject},
        {"ExportSelection", EditorCmd::kExportToFile},
        {"ExportMonoToStereo", EditorCmd::kExportMonoToStereo},
        {"ExportStereoToMono", EditorCmd::kExportStereoToMono},
        {"ExportStereoToLeftAndRight", EditorCmd::kExportStereoToLR},
        {"ExportRawData", EditorCmd::kExportRawData},
        {"ExportOtherFormat", EditorCmd::kExportOtherFormat},
        {"SavePreferences", AppCmd::kSavePreferences},
        {"Preferences", kPreferences},
        {"Quit", kQuit},
        // Edit
        {"Undo", kCmdUndo},
        {"Redo", kCmdRedo},
        {"Cut", kCut},
        {"Copy", kCopy},
        {"Paste", kPaste},
        {"Clear", kClear},
        {"SelectAll", kSelectAll},
        {"RemoveDC", EditorCmd::kRemoveDC},
        {"Invert", EditorCmd::kInvert},
        {"Normalize", EditorCmd::kNormalize},
        {"Reverse", EditorCmd::kReverse},
        {"Silence", EditorCmd::kSilence},
        {"SwapChannels", EditorCmd::kSwapChannels},
        // CD
        {"BurnPlayList", AppCmd::kBurnPlayList},
        {"BurnAudioFile", AppCmd::kBurnAudioFile},
        {"DiscInfo", AppCmd::kDiscInfo},
        // Settings
        {"TimeTimeCode", AppCmd::kFirstTimeDisplayMode},
        {"TimeSamples", AppCmd::kFirstTimeDisplayMode + 1},
        {"TimeSeconds", AppCmd::kFirstTimeDisplayMode + 2},
        {"TimeMilliseconds", AppCmd::kLastTimeDisplayMode},
        {"LevelDecibels", AppCmd::kFirstLevelDisplayMode},
        {"LevelPercent", AppCmd::kFirstLevelDisplayMode + 1},
        {"LevelLinear", AppCmd::kLastLevelDisplayMode},
        {"PlaybackMarkerMode0", AppCmd::kPlaybackMarkerMode0},
        {"PlaybackMarkerMode1", AppCmd::kPlaybackMarkerMode1},
        {"PlaybackMarkerMode2", AppCmd::kPlaybackMarkerMode2},
        {"ReturnToZero", AppCmd::kReturnToZero},
        {"ReturnToStartOnStop", AppCmd::kReturnToStartOnStop},
        {"AudioDeviceSettings", AppSetupCommands::kCmdAudioDeviceSettings},
        {"MasterOutputs", AppSetupCommands::kCmdSetMasterOutputs},
        {"DefaultInputs", AppSetupCommands::kCmdSetDefaultInputs},
        // Plug-ins
        {"LV2Effects", PlugInMenus::kLV2EffectsItem},
        {"LV2Instruments", PlugInMenus::kLV2InstrumentsItem},
        {"VSTEffects", PlugInMenus::kVSTEffectsItem},
        {"VSTInstruments", PlugInMenus::kVSTInstrumentsItem},
        // MIDI
        {"ReceiveMidiSDS", AppCmd::kReceiveMidiSDS},
        {"ReceiveRolandS7xx", AppCmd::kReceiveRolandS7xx},
        {"ReceiveRolandS5xx", AppCmd::kReceiveRolandS5xx},
        {"ReceiveRolandS330", AppCmd::kReceiveRolandS330},
        {"SendMidiSDS", SamplerSendCmd::kMidiSDS},
        {"SendRolandS7xx", SamplerSendCmd::kRolandS7xx},
        {"SendRolandS5xx", SamplerSendCmd::kRolandS5xx},
        {"SendRolandS330", SamplerSendCmd::kRolandS330},
        {"SendAkaiSCSI", SamplerSendCmd::kAkaiSCSI},
        {"SendRolandS760SCSI", SamplerSendCmd::kRolandS760SCSI},
        {"SendSMDI1", SamplerSendCmd::kSMDI1},
        {"SendSMDI2", SamplerSendCmd::kSMDI2},
        {"SendSMDI3", SamplerSendCmd::kSMDI3},
        {"SendSMDI4", SamplerSendCmd::kSMDI4},
        {"OpenLiveInput", AppCmd::kOpenLiveInput},
        {"NewRecording", AppCmd::kNewRecording},
        {"NewMasterOutRecording", AppCmd::kNewMasterOutRecording},
        // Window
        {"ControlWindow", AppCmd::kControlWindow},
        {"DocumentsDrawer", AppSetupCommands::kCmdShowHideDocumentsDrawer},
        {"MasterEffxWindow", AppCmd::kMasterEffxWindow},
        {"PlayListWindow", AppCmd::kPlayListWindow},
        {"BatchWindow", AppCmd::kBatchWindow},
        {"MasterRecorderWindow", AppCmd::kMasterRecorderWindow},
        {"CloseAllBusEffxWindows", AppCmd::kCloseAllBusEffxWnds},
        {"ResetAllBusEffx", AppCmd::kResetAllBusEffx},
        // Help
        {"About", kAbout},
    };
    return kEntries;
}

// The comparison is exact, including case: "Quit" gives kQuit, while "quit" or "Quit " gives
// nothing. The view need not end in a null character, since its length takes part in the
// comparison.
std::optional<std::int32_t> MenuCommandNames::Find(std::string_view inName)
{
    // A linear search in table order, so if a name were entered twice the earlier row would win
    // and the later one could not be reached by name.
    for (const Entry& entry : All())
        if (entry.name == inName)
            return entry.command;
    // An unknown or empty name ends here. The empty optional keeps "no such name" apart from every
    // possible code, zero included, so callers must test it before using the value.
    return std::nullopt;
}
