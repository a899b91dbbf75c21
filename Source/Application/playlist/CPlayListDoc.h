#pragma once
// CPlayListDoc: the document of the program's one PlayList. It owns the
// PlayList model, opens and saves PlayList files and stores the PlayList in
// projects. It is made at start-up and never closed, only hidden and shown.
//
// PlayList file (type 'VMpl', extension ".pls"): the document's record,
// big-endian: ID code 7 (4), version 4.1 (float), the PlayList's data, then
// (from 4.1) the window: present (4) [bounds (4 x 2), visible (4)] and the
// insert-effects window the same way; reading them puts both windows back
// where they were. A save writes the whole file beside the
// old one and renames it over it, so a crash leaves the old or the new file.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CAudioGeneratorDoc.h"
#include "CPlayList.h"

class CAudioCDROMBurner;
class CAudioFilePrms;
class CFile;
class CAudioManager;
class CBurnDialogs;
class CPLNewTrackPrms;
class CPlayList;
class CXStream;

class CPlayListDoc : public CAudioGeneratorDoc {
public:
    // 4.1 added the window records after the PlayList's; 4.2 the pause
    // before the first CD track after them, which the PlayList's own record
    // does not keep.
    static constexpr float kProjectVersion = 4.2f;
    static constexpr float kWindowsVersion = 4.1f;
    static constexpr OSType kFileType = TypeCode("VMpl");
    static constexpr const char* kExtension = ".pls";
    // Commands.
    static constexpr std::int32_t kCmdClearPlayList = 1708;
    static constexpr std::int32_t kCmdOpenPlayList = 1721;
    static constexpr std::int32_t kCmdNewPlayList = 1728;
    static constexpr std::int32_t kCmdOpenPlayListNoAsk = 1732;
    static constexpr std::int32_t kCmdSaveACopy = 1110;
    static constexpr std::int32_t kCmdOpenOldLayout = 17250;
    static constexpr std::int32_t kCmdSetAllPausesDialog = 1707;
    static constexpr std::int32_t kCmdSetAllPauses = 17070; // CPlayList::PlayListSetAllPauseMsg*
    static constexpr std::int32_t kCmdExportCDImage = 1722;
    static constexpr std::int32_t kCmdExportDDP = 1724;
    static constexpr std::int32_t kCmdExportTrackList = 1737;
    static constexpr std::int32_t kCmdExportSDIIImage = 17240;
    static constexpr std::int32_t kCmdExportAIFFImage = 17241;
    static constexpr std::int32_t kCmdImportDDP = 17381;
    // The PlayList burnt to an audio CD, as CD > Burn PlayList does.
    static constexpr std::int32_t kCmdBurnCD = 17380;
    // Regions and CD tracks. The commands that remove ask first; their
    // answers are the commands after them.
    static constexpr std::int32_t kCmdAddFiles = 1705;
    static constexpr std::int32_t kCmdOrderRegionsByName = 1709;
    static constexpr std::int32_t kCmdRemoveSelectedRegions = 1710;
    static constexpr std::int32_t kCmdRemoveSelectedRegionsNow = 17100;
    static constexpr std::int32_t kCmdRemoveAllRegions = 1711;
    static constexpr std::int32_t kCmdShowRegionEffects = 1716;
    static constexpr std::int32_t kCmdEditRegionFile = 1717;
    static constexpr std::int32_t kCmdNextRegion = 1740;
    static constexpr std::int32_t kCmdPreviousRegion = 1741;
    static constexpr std::int32_t kCmdRemoveSelectedCDTracks = 17610;
    static constexpr std::int32_t kCmdRemoveSelectedCDTracksNow = 17611;
    static constexpr std::int32_t kCmdRemoveAllCDTracks = 17620;
    static constexpr std::int32_t kCmdRemoveAllCDTracksNow = 17621;
    static constexpr std::int32_t kCmdSplitCDTrackHere = 17630;
    static constexpr std::int32_t kCmdCutRegionsHere = 17631;
    // The PlayList menu's item that the editor in front takes: its markers
    // become CD tracks of the PlayList.
    static constexpr std::int32_t kCmdMarkerListToTracks = 1714;
    // The insert-effects window: shown, brought forward or hidden.
    static constexpr std::int32_t kCmdInsertEffx = 40170;
    // The parameter sheets of a region (region ID*) and a CD track (CD-track
    // ID*); without an ID the first selected one, else the first.
    static constexpr std::int32_t kCmdEditRegionPrms = 1715;
    static constexpr std::int32_t kCmdEditCDTrackPrms = 17613;
    // The kinds of DoExportPlayList.
    static constexpr std::int32_t kExportAudioFile = 0;
    static constexpr std::int32_t kExportSDIIImage = 1;
    static constexpr std::int32_t kExportAIFFImage = 2;

    CPlayListDoc();
    ~CPlayListDoc() override;

    // Makes the PlayList on the master mix; 'nilP' without a mix.
    OSStatus Initialize(CAudioManager* inMix, CAudioCDROMBurner* inBurner, std::uint32_t inEffectSlots);
    OSStatus SetAudioCDROMBurner(CAudioCDROMBurner* inBurner);
    // Makes the PlayList window the first time and shows it.
    OSStatus OpenWindow();
    // The window, made the first time (not shown); null when it cannot be made.
    CXWindow* MakeWindow();

    std::uint32_t GetType() const override { return kDocTypePlayList; }
    CXString GetTypeDescriptor() override { return CXString("Playlist"); }
    float GetProjectVersion() const override { return kProjectVersion; }
    CAudioGenerator* GetAudioGeneratorRef() override;
    CPlayList* GetPlayList() const { return mPlayList; }
    std::uint32_t GetRegionsCount() const;
    // The sheets on the document window: the region of the ID (the first
    // when the ID names none), the CD track of the ID likewise.
    OSStatus DoEditRegionPrms(std::int32_t inRegionID);
    OSStatus DoEditCDTrackPrms(std::int32_t inCDTrackID);
    std::uint32_t GetCDTracksCount() const;
    // 2404 when the document has no file.
    OSStatus GetFileSpecifier(FSRef* outFile) override;
    bool IsModified() const override;
    std::uint8_t AskPermToHideWhenHideAllDocs() override { return 0; }
    bool IsPermanent() const override { return true; }
    OSType GetFileType() override { return kFileType; }
    bool SupportFileIdentifiedByOSType(OSType inFileType) override { return inFileType == kFileType; }
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;

    // ---- Pauses ------------------------------------------------------------------
    // The set-all-pauses sheet on the last choices; nothing without regions.
    void DoSetAllPausesDialog();
    // One pause before every CD track; the choices become the next defaults.
    OSStatus DoSetAllPauses(const CPlayList::PlayListSetAllPauseMsg& inRecord);

    // ---- Files -------------------------------------------------------------------
    // Reads the PlayList file; a failure shows one alert and is answered.
    OSStatus DoOpen(const std::string& inURL) override;
    using CAudioGeneratorDoc::DoOpen;
    // Writes into the PlayList file; without one asks for a file first.
    OSStatus DoSave() override;
    // The file becomes the PlayList file (".pls" appended to a new name
    // without it). An existing file is replaced without a question only when
    // inReplacing says the user agreed to replace that very file; otherwise
    // the user is asked first, and Cancel answers -128 with nothing written.
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    using CAudioGeneratorDoc::DoSaveAs;
    OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing) override;
    using CAudioGeneratorDoc::DoSaveACopyAs;
    // Opens the PlayList file again; 0 without one.
    OSStatus DoRevert() override;
    // The document is never closed.
    OSStatus DoClose() override { return 0; }
    // Every selected region's file in front in its editor, the region's
    // range selected; stops at the first failure.
    OSStatus DoEditSelectedRegionWaveform();
    OSStatus DoEditRegionWaveform(std::int32_t inRegionID);
    // Empties the PlayList (after the question, when asked and modified).
    OSStatus DoClearPlayList(bool inAsk);
    // Empties the PlayList as DoClearPlayList does and forgets its file and
    // its disc: the window is titled "PlayList" again, a save asks for a new
    // file (the next PlayList is never written over the file of the last
    // one), and the disc's EAN/UPC code and CD-Text are empty.
    OSStatus DoNewPlayList(bool inAsk);
    // Asks whether a modified PlayList with regions may be replaced; 0 when
    // there is nothing to ask or the user agreed, -128 otherwise.
    OSStatus AskToReplacePlayList();
    // The path of the file a save under inURL writes: ".pls" added to a
    // name that has no extension of its own.
    static std::string PlayListFilePath(const std::string& inURL);
    // After a save that wrote inTexts changed (CPlayList::FindTextsNotKeptAsTyped):
    // a caution that names them, beginning with what was saved ("The
    // PlayList"). Nothing when there are none.
    static void TellTextsNotKeptAsTyped(const std::string& inSaved, const std::vector<std::string>& inTexts);

    // ---- Export dialogs ----------------------------------------------------------------
    // Each asks for the destination (the source for the import) and runs
    // the file step below with it; -128 when cancelled.
    // The CD image format question: AIFF or Sound Designer II.
    OSStatus DoExportPlayList();
    // The save dialog of an export kind: an audio file in a chosen format
    // (at the PlayList's rate to start with), or a CD image.
    OSStatus DoExportPlayList(std::int32_t inKind);
    // The listing, proposed under the document's name with ".txt".
    OSStatus DoExportTracksAsTextFile();
    OSStatus DoExportPlayListAsDDP();
    // Asks first when the import would clear a modified PlayList.
    OSStatus DoImportPlayListAsDDP();

    // ---- Exports (the file steps) ------------------------------------------------------
    // Each writes beside an existing file and renames over it on success; a
    // file that cannot be written shows one alert and leaves the old one.
    // The CD image as an AIFF file: 16-bit stereo at 44.1 kHz, the first
    // track's pause first.
    OSStatus DoExportPlayListAsAIFFAudioCDImage(const std::string& inURL, bool inReplacing);
    // The CD image as a Sound Designer II file (without CD-Text).
    OSStatus DoExportPlayListAsSDIIAudioCDImage(const std::string& inURL, bool inReplacing);
    // The PlayList into an audio file made with inPrms: with inImage the CD
    // image (16-bit stereo 44.1 kHz, the first pause first, dithered when
    // converted and the setting asks; an AIFF image holds its CD tracks as
    // its regions with their ISRC, flags and CD-Text), else the timeline at
    // the PlayList's
    // rate (or converted when the file is at 44.1 kHz; other rates are
    // refused with 'unsupported').
    OSStatus DoExportPlayListAsAudioFile(const std::string& inURL, bool inReplacing, const CAudioFilePrms* inPrms,
                                         bool inImage);
    // The listing of the CD tracks and regions as text.
    OSStatus DoExportTracksAsTextFile(const std::string& inURL, bool inReplacing);
    // The DDP image into the folder.
    OSStatus DoExportPlayListAsDDP(const std::string& inFolderURL);
    // Where a burn makes its image: a file of the temporary folder.
    static std::string BurnImagePath();
    // Burns the CD from the image made at inImagePath (removed afterwards);
    // without a drive says so and makes no image. Success is told.
    OSStatus DoBurnAudioCDROM(const std::string& inImagePath);
    // Burns a disc of one track, the whole audio file, the same way.
    OSStatus DoBurnAudioFile(const std::string& inFile, const std::string& inImagePath);

    // ---- Adding -----------------------------------------------------------------------
    // Adds the requested range of an open file as a new region (with its CD
    // track when the request asks for one); one undo step.
    OSStatus DoAddNewTrack(CPLNewTrackPrms* ioRequest);
    // Replaces the PlayList with the tracks of the DDP image in the folder,
    // each a region of the image file from the start of its pause, with its
    // CD track, ISRC, flags and texts; the disc's EAN and texts become the
    // disc's. The folder is read and checked whole first: a folder that
    // cannot be imported shows one alert and leaves the PlayList as it was.
    // 'asrt' for a path that is no folder.
    OSStatus DoImportDDP(const std::string& inFolder);

    // ---- Project data --------------------------------------------------------------
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    // Up and down arrows: the previous and the next region; backspace removes
    // the selected regions, with Shift every region (each after a question).
    OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                            std::uint32_t inKeyboard) override;
    OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                           std::uint32_t inKeyboard) override;

private:
    // "The audio CD has been burned.", with what the burn changed or left out.
    void TellBurnDone() const;
    // The CD image in a file of the type (AIFF or Sound Designer II).
    OSStatus ExportCDImage(const std::string& inURL, bool inReplacing, OSType inFileType);
    // The region and CD-track commands of the window and the menu; false
    // for another command.
    bool ObeyEditCommand(std::int32_t inCommand);
    bool AskForEditCommandStatus(std::int32_t inCommand, bool& outEnabled);
    // The ID of the first selected region in play order, of the first
    // selected CD track in CD order; 0 when none is selected.
    std::int32_t FirstSelectedRegionID() const;
    std::int32_t FirstSelectedCDTrackID() const;
    // "ERROR: you must first select an Item" as ShowEmptyPlayList shows its alert.
    void ShowSelectFirst();
    // The question of a removal; true when the user agreed.
    bool Confirm(const char* inQuestion);
    // "Sorry, the PlayList is empty." as a sheet on the visible window, else an alert.
    void ShowEmptyPlayList();
    // When the PlayList's audio goes out at inRate and the PlayList plays at
    // another, asks the conversion quality and gives the answer to the
    // PlayList; kStatusUserCanceled when the user cancels.
    OSStatus AskConverterQuality(double inRate);
    // The name exports propose: the file's name without ".pls".
    CXString GetExportName() const;
    // The CD image as 16-bit little-endian frames into the empty file at
    // inRawPath, left open at its start (to be released by the caller).
    OSStatus RenderCDImageInto(const std::string& inRawPath, CFile** outImage, std::uint64_t* outFrames);
    // Writes the whole record into inPath through a temporary beside it.
    OSStatus WriteFile(const std::string& inPath);
    void ShowOpenFailure(OSStatus inCode);
    // The stored places and visibility of the window and of the insert-effects
    // window; an absent insert-effects window hides the one there is.
    void RestoreWindows(bool inWindow, const Rect& inBounds, bool inVisible, bool inMixer, const Rect& inMixerBounds,
                        bool inMixerVisible);

    CPlayList* mPlayList = nullptr;
    CAudioCDROMBurner* mBurner = nullptr;
    // The burner's dialogs while this document holds the burner.
    std::unique_ptr<CBurnDialogs> mBurnDialogs;
    std::string mFilePath;
    std::uint8_t mReadOldLayout = 0;
};
