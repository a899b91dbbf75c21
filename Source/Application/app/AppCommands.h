#pragma once
// The application's command numbers: every code that CVelmoraApp::ObeyCommand
// takes and answers the status of, by name. The menu bar resource names them
// through MenuCommandNames.

#include <cstdint>

#include "MacTypes.h"

// The framework's commands, named by their four characters: the windows and
// documents take them, the application answers those left over.
namespace FrameworkCmd {
constexpr std::int32_t Code(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}
constexpr std::int32_t kNew = Code("new ");
constexpr std::int32_t kClose = Code("clos");
constexpr std::int32_t kSave = Code("save");
constexpr std::int32_t kSaveAs = Code("svas");
constexpr std::int32_t kRevert = Code("rvrt");
constexpr std::int32_t kPreferences = Code("pref");
constexpr std::int32_t kQuit = Code("quit");
constexpr std::int32_t kAbout = Code("abou");
constexpr std::int32_t kCut = Code("cut ");
constexpr std::int32_t kCopy = Code("copy");
constexpr std::int32_t kPaste = Code("past");
constexpr std::int32_t kClear = Code("clea");
constexpr std::int32_t kSelectAll = Code("sall");
} // namespace FrameworkCmd

namespace AppCmd {

// ---- Documents, files and projects ------------------------------------------------
constexpr std::int32_t kCloseCurrent = 4;
constexpr std::int32_t kOpenAudioFileFlagged = 1198; // std::uint32_t* whose low byte is the flag
constexpr std::int32_t kHideAll = 1199;
constexpr std::int32_t kOpenAudioFile = 1201;
constexpr std::int32_t kOpenAudioFileRef = 1203; // const FSRef*
constexpr std::int32_t kOpenProject = 1204;
constexpr std::int32_t kCloseAll = 1206;
constexpr std::int32_t kNewAudioFile = 1211;
constexpr std::int32_t kNewXYSynthesizer = 1213;
constexpr std::int32_t kOpenLiveInput = 1214;
constexpr std::int32_t kNewRecording = 1215;
constexpr std::int32_t kNewMasterOutRecording = 1216;
constexpr std::int32_t kImportRaw = 1221;
constexpr std::int32_t kImportOther = 1222;
// The import of one given file (FSRef*), posted by drops once the user agreed
// to convert it.
constexpr std::int32_t kImportFile = 12220;
constexpr std::int32_t kFindDocumentOfFile = 1238; // const FSRef*; out through the open request
constexpr std::int32_t kFindDocumentOfFileToo = 1239;
constexpr std::int32_t kTakeInDocument = 1242; // CAudioGeneratorDoc*
constexpr std::int32_t kCloseAllAppWindows = 1244;
constexpr std::int32_t kCloseDocumentOfFile = 1249; // const FSRef*
constexpr std::int32_t kSavePreferences = 1250;
constexpr std::int32_t kPutInFrontByUniqueID = 1800; // const std::int32_t[3]: ID, command, parameter
constexpr std::int32_t kFirstDocumentItem = 4022;    // the Window menu's documents
constexpr std::int32_t kLastDocumentItem = 4120;
constexpr std::int32_t kFirstRecentAudioFile = 12610;
constexpr std::int32_t kLastRecentAudioFile = 12639;
constexpr std::int32_t kFirstRecentProject = 12640;
constexpr std::int32_t kLastRecentProject = 12669;
constexpr std::int32_t kFirstRecentPlayList = 12670;
constexpr std::int32_t kLastRecentPlayList = 12699;
constexpr std::int32_t kFirstVSTInstrument = 9000;
constexpr std::int32_t kLastVSTInstrument = 9999;
constexpr std::int32_t kFirstLV2Instrument = 7000;
constexpr std::int32_t kLastLV2Instrument = 7999;

// ---- Samplers ------------------------------------------------------------------------
constexpr std::int32_t kReceiveMidiSDS = 3111;
constexpr std::int32_t kReceiveRolandS7xx = 3113;
constexpr std::int32_t kReceiveRolandS5xx = 3114;
constexpr std::int32_t kReceiveRolandS330 = 3115;
constexpr std::int32_t kFirstReceiveSCSI = 3121;
constexpr std::int32_t kReceiveRolandS760 = 3122;
constexpr std::int32_t kLastReceiveSCSI = 3126;
constexpr std::int32_t kOMSSetup = 3200; // no such MIDI client on this system: taken without effect
constexpr std::int32_t kOMSSetupToo = 3201;

// ---- PlayList -------------------------------------------------------------------------
// The file of the request opened in the PlayList document
// (CVelmoraApp::PlayListFileRequest*, the open's status back in it); the file
// of the PlayList document given (CPlayListDoc*) to the front of the recent
// PlayLists; the PlayList window hidden when it is shown.
constexpr std::int32_t kOpenPlayListFile = 1727;
constexpr std::int32_t kPlayListFileToRecent = 1720;
constexpr std::int32_t kHidePlayListWindow = 1731;

// ---- CD ------------------------------------------------------------------------------------
constexpr std::int32_t kBurnPlayList = 1726;
constexpr std::int32_t kBurnCDImageFile = 1735;
constexpr std::int32_t kBurnAudioFile = 1736;
constexpr std::int32_t kDiscInfo = 1760;

// ---- Windows ------------------------------------------------------------------------------
constexpr std::int32_t kBatchWindow = 4006;
constexpr std::int32_t kPlayListWindow = 4008;
constexpr std::int32_t kMasterEffxShowHide = 4009; // const std::uint32_t*: show flag
constexpr std::int32_t kControlWindow = 4012;
constexpr std::int32_t kMasterEffxWindow = 4015;
constexpr std::int32_t kMasterRecorderWindow = 4016;
constexpr std::int32_t kResetAllBusEffx = 12460;
constexpr std::int32_t kCloseAllBusEffxWnds = 12461;

// ---- Settings ------------------------------------------------------------------------------
constexpr std::int32_t kWaveformColorsChanged = 1303;
constexpr std::int32_t kFirstTimeDisplayMode = 1311; // time code, samples, seconds, milliseconds
constexpr std::int32_t kLastTimeDisplayMode = 1314;
constexpr std::int32_t kPlaybackMarkerMode0 = 1321;
constexpr std::int32_t kPlaybackMarkerMode2 = 1322;
constexpr std::int32_t kPlaybackMarkerMode1 = 1323;
constexpr std::int32_t kFirstLevelDisplayMode = 1371; // linear, decibels, percent
constexpr std::int32_t kLastLevelDisplayMode = 1373;
constexpr std::int32_t kReturnToZero = 1380;
constexpr std::int32_t kReturnToStartOnStop = 1382;
constexpr std::int32_t kFirstDriver = 1401; // the drivers of the device kind, from index 1
constexpr std::int32_t kLastDriver = 1499;
constexpr std::int32_t kSoundManagerDriver = 1500;
constexpr std::int32_t kCoreAudioDriver = 1501;
constexpr std::int32_t kPlayUsingIRQ = 11000;

// ---- Other ----------------------------------------------------------------------------------
constexpr std::int32_t kMasterEffxIntoFile = 2268;

} // namespace AppCmd

// Commands the menus send to the editor document in front (it takes them;
// the application leaves them disabled when no editor is in front).
namespace SamplerSendCmd {
constexpr std::int32_t kMidiSDS = 3011;
constexpr std::int32_t kRolandS7xx = 3013;
constexpr std::int32_t kRolandS5xx = 3014;
constexpr std::int32_t kRolandS330 = 3015;
constexpr std::int32_t kAkaiSCSI = 3021;
constexpr std::int32_t kRolandS760SCSI = 3022;
constexpr std::int32_t kSMDI4 = 3023;
constexpr std::int32_t kSMDI1 = 3024;
constexpr std::int32_t kSMDI3 = 3025;
constexpr std::int32_t kSMDI2 = 3026;
} // namespace SamplerSendCmd
