#pragma once
// CAudioFileEditorDoc: the document of one open audio file. It owns the
// file's CAudioSample (one reference; the sample plays in a mix), the editor
// window, and through its base the undo history and the insert effects
// window. Its commands edit the sample: the clipboard, selections, direct
// edits and trims as named undo steps, the off-line processing, paste,
// silence, resampling and tempo; it saves its file in place, as a new file
// or as a copy. Type code 1. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>

#include "CAudioGeneratorDoc.h"
#include "CXAudioFileFactoryUtilities.h"
#include "CXWindow.h"
#include "FSRef.h"

class CAudioFile;
class CAudioIOProcessor;
class CAudioFilePrms;
class CAudioManager;
class CAudioSample;
class CAudioSelection;
class CEditParameters;
class CPLNewTrack;
class CXStream;
struct BatchNewItemPrms;
class CXAudioFileEditorWnd;

// Commands of the editor document.
namespace EditorCmd {
constexpr std::int32_t kRemoveDC = 2001;
constexpr std::int32_t kInvert = 2002;
constexpr std::int32_t kNormalize = 2003;
constexpr std::int32_t kReverse = 2004;
constexpr std::int32_t kChangeGain = 2005;
constexpr std::int32_t kSilence = 2006;
constexpr std::int32_t kAppendPaste = 2008;
constexpr std::int32_t kSelectLoop = 2011;
constexpr std::int32_t kLoopSelection = 2012;
constexpr std::int32_t kReplace = 2017;
constexpr std::int32_t kPasteAtEditPosition = 2021;
constexpr std::int32_t kReplaceAtEditPosition = 2023;
constexpr std::int32_t kReplaceAtPlayPosition = 2024;
constexpr std::int32_t kNormalizeTo = 2029;
constexpr std::int32_t kXPasteAtEditPosition = 2031;
constexpr std::int32_t kXPasteAtPlayPosition = 2032;
constexpr std::int32_t kSwapChannels = 2033;
constexpr std::int32_t kReplaceAt = 2034;
constexpr std::int32_t kRebuildOverview = 2038;
constexpr std::int32_t kSetSelection = 2039;
constexpr std::int32_t kConfirmEffx = 2054;
constexpr std::int32_t kCancelEffx = 2055;
constexpr std::int32_t kSaveACopyAs = 1110;
constexpr std::int32_t kInsertSilenceAtPlay = 20350;
constexpr std::int32_t kInsertSilenceAtEdit = 20351;
constexpr std::int32_t kInsertSilence = 20352;
constexpr std::int32_t kResampleDialog = 22600;
constexpr std::int32_t kResample = 22601;
constexpr std::int32_t kDeselectRegion = 2186;
constexpr std::int32_t kTempoLoop = 2245;
constexpr std::int32_t kSetTempo = 2246;
constexpr std::int32_t kMarkerManagerWindow = 4010;
constexpr std::int32_t kLoopWindow = 4011;
constexpr std::int32_t kLeftRightToStereo = 30201;
constexpr std::int32_t kProcessInsertChain = 2266;
constexpr std::int32_t kProcessWithProcessor = 2276;
// The exports of the selection (or of the whole file without one).
constexpr std::int32_t kExportToFile = 2290;
constexpr std::int32_t kExportMonoToStereo = 2291;
constexpr std::int32_t kExportStereoToMono = 2292;
constexpr std::int32_t kExportStereoToLR = 2293;
constexpr std::int32_t kExportRawData = 2294;
constexpr std::int32_t kExportOtherFormat = 2295;

// The rest of the editor's menus. Items whose command the document does not
// carry out are the titles of their submenus; the document enables them.
// Edit.
constexpr std::int32_t kPasteSpecialMenu = 2000;
constexpr std::int32_t kInsertSilenceMenu = 2020;
constexpr std::int32_t kSelectRegion = 2019;
constexpr std::int32_t kReplaceWithXFade = 2026;
constexpr std::int32_t kReplaceWithXFadeAtEdit = 2027;
constexpr std::int32_t kReplaceWithXFadeAtPlay = 2028;
constexpr std::int32_t kMixAtPlayPosition = 20100;
constexpr std::int32_t kMixAtEditPosition = 20101;
constexpr std::int32_t kCutAndTrimMenu = 2200;
constexpr std::int32_t kCutFromStartMenu = 2210;
constexpr std::int32_t kCutFromStartToLoopStart = 2211;
constexpr std::int32_t kCutFromStartToEdit = 2212;
constexpr std::int32_t kCutFromStartToPlay = 2213;
constexpr std::int32_t kCutFromStartToSelStart = 2214;
constexpr std::int32_t kCutToEndMenu = 2220;
constexpr std::int32_t kCutToEndFromLoopEnd = 2221;
constexpr std::int32_t kCutToEndFromEdit = 2222;
constexpr std::int32_t kCutToEndFromPlay = 2223;
constexpr std::int32_t kCutToEndFromSelEnd = 2224;
constexpr std::int32_t kTrimMenu = 2230;
constexpr std::int32_t kTrimToLoop = 2231;
constexpr std::int32_t kTrimToSelection = 2232;
// Process.
constexpr std::int32_t kGainMenu = 2030;
constexpr std::int32_t kFadesMenu = 2040;
constexpr std::int32_t kFadeIn = 2041;
constexpr std::int32_t kFadeOut = 2042;
constexpr std::int32_t kFadeInOut = 2043;
constexpr std::int32_t kSilenceWithFades = 2018;
constexpr std::int32_t kChannelsMenu = 2047;
constexpr std::int32_t kCopyLeftToRight = 2048;
constexpr std::int32_t kCopyRightToLeft = 2049;
constexpr std::int32_t kMixMenu = 2025;
constexpr std::int32_t kRepeatMenu = 2022;
constexpr std::int32_t kRepeat = 2009;
constexpr std::int32_t kCrossFadeLoop = 2243;
constexpr std::int32_t kPitchAndTimeMenu = 2264;
constexpr std::int32_t kPitchChange = 2261;
constexpr std::int32_t kFrequencyShift = 2262;
constexpr std::int32_t kTimeStretch = 2263;
constexpr std::int32_t kTempoMenu = 2251;
constexpr std::int32_t kDetectTempo = 2252;
constexpr std::int32_t kDetectTempoOfLoop = 2253;
constexpr std::int32_t kDetectTempoOfSelection = 2254;
constexpr std::int32_t kTempoLoopSheet = 2244;
constexpr std::int32_t kInsertEffxMenu = 2270;
constexpr std::int32_t kEffectsMenu = 3500;
constexpr std::int32_t kChorus = 3501;
constexpr std::int32_t kStereoizer = 3502;
constexpr std::int32_t kFeedbackDelay = 3503;
constexpr std::int32_t kDualDelay = 3504;
constexpr std::int32_t kMultiTapDelay = 3505;
constexpr std::int32_t kReverb = 3506;
constexpr std::int32_t kReverb2 = 3507;
constexpr std::int32_t kFiltersMenu = 3550;
constexpr std::int32_t kLowPassFilter = 3551;
constexpr std::int32_t kBandPassFilter = 3552;
constexpr std::int32_t kBandPassFilter2 = 3553;
constexpr std::int32_t kHighPassFilter = 3554;
constexpr std::int32_t kBandRejectFilter = 3555;
constexpr std::int32_t kParametricFilter = 3556;
constexpr std::int32_t kGraphicEQ = 3557;
// Markers, regions, loop, view and information.
constexpr std::int32_t kViewMenu = 2037;
constexpr std::int32_t kZoomMenu = 2060;
constexpr std::int32_t kZoomIn = 2061;
constexpr std::int32_t kZoomOut = 2062;
constexpr std::int32_t kZoomToPlay = 2063;
constexpr std::int32_t kFullZoomOut = 2064;
constexpr std::int32_t kZoomToSelection = 2065;
constexpr std::int32_t kZoomToLoop = 2066;
constexpr std::int32_t kZoomToPlayAndScroll = 2067;
constexpr std::int32_t kZoomToEditAndScroll = 2068;
constexpr std::int32_t kHorizontalZoomMenu = 2069;
constexpr std::int32_t kVerticalZoomIn = 2070;
constexpr std::int32_t kVerticalZoomOut = 2071;
constexpr std::int32_t kVerticalZoomMenu = 2072;
constexpr std::int32_t kVerticalFullZoomOut = 2073;
constexpr std::int32_t kAllFullZoomOut = 2077;
constexpr std::int32_t kAddMarkerMenu = 2100;
constexpr std::int32_t kAddMarkerAtEdit = 2110;
constexpr std::int32_t kAddMarkerAtSelStart = 2111;
constexpr std::int32_t kAddMarkerAtSelEnd = 2112;
constexpr std::int32_t kAddMarkerAtLoopStart = 2113;
constexpr std::int32_t kAddMarkerAtLoopEnd = 2114;
constexpr std::int32_t kAddMarkersAtSelection = 2115;
constexpr std::int32_t kAddMarkersAtLoop = 2116;
constexpr std::int32_t kAddPositionMarker = 21010;
constexpr std::int32_t kRemoveAllMarkers = 2117;
constexpr std::int32_t kRemoveSelectedMarkers = 2118;
constexpr std::int32_t kMoveEditMenu = 2150;
constexpr std::int32_t kMoveEditToPlay = 2151;
constexpr std::int32_t kMoveEditToSelStart = 2152;
constexpr std::int32_t kMoveEditToSelEnd = 2153;
constexpr std::int32_t kMoveEditToLoopStart = 2154;
constexpr std::int32_t kMoveEditToLoopEnd = 2155;
constexpr std::int32_t kMoveEditToNextMarker = 2156;
constexpr std::int32_t kMoveEditToPreviousMarker = 2157;
constexpr std::int32_t kMovePlayMenu = 2170;
constexpr std::int32_t kMovePlayToEdit = 2171;
constexpr std::int32_t kMovePlayToSelStart = 2172;
constexpr std::int32_t kMovePlayToSelEnd = 2173;
constexpr std::int32_t kMovePlayToLoopStart = 2174;
constexpr std::int32_t kMovePlayToLoopEnd = 2175;
constexpr std::int32_t kMovePlayToNextMarker = 2176;
constexpr std::int32_t kMovePlayToPreviousMarker = 2177;
constexpr std::int32_t kRegionsMenu = 2180;
constexpr std::int32_t kAddRegionMenu = 2181;
constexpr std::int32_t kRemoveSelectedRegion = 2182;
constexpr std::int32_t kAddRegionOfFile = 2183;
constexpr std::int32_t kAddRegionOfSelection = 2184;
constexpr std::int32_t kAddRegionOfLoop = 2185;
constexpr std::int32_t kRegionsFromMarkers = 2187;
constexpr std::int32_t kRemoveAllRegions = 2188;
constexpr std::int32_t kLoopMenu = 2240;
constexpr std::int32_t kTurnLoopOnOff = 2053;
constexpr std::int32_t kLockLoopLength = 1381;
constexpr std::int32_t kPeakInfo = 2280;
constexpr std::int32_t kFileInfo = 4019;
// The sends of the file, the selection, the region or the loop.
constexpr std::int32_t kAddToPlayListMenu = 1700;
constexpr std::int32_t kFileToPlayList = 1701;
constexpr std::int32_t kSelectionToPlayList = 1702;
constexpr std::int32_t kRegionToPlayList = 1703;
constexpr std::int32_t kLoopToPlayList = 1704;
constexpr std::int32_t kRegionsToPlayList = 1712;
constexpr std::int32_t kMarkersToPlayList = 1714;
constexpr std::int32_t kRegionsToPlayListAsTracks = 1725;
constexpr std::int32_t kAddToBatchMenu = 1230;
constexpr std::int32_t kFileToBatch = 1651;
constexpr std::int32_t kSelectionToBatch = 1652;
constexpr std::int32_t kRegionToBatch = 1653;
constexpr std::int32_t kLoopToBatch = 1654;
} // namespace EditorCmd

// The tempo dialog's answer (2245): a loop of a * b + c beats at the tempo,
// starting by mode: 3 the file's start, 4 the edit position, 2 ending at the
// file's end, any other the play position.
struct TempoLoopParams {
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    float bpm = 0.0f;
    std::int16_t mode = 0;
};

// The record of 30201: two mono files joined into the file as left and right.
struct LeftRightToStereoParams {
    CAudioFile* left = nullptr;
    CAudioFile* right = nullptr;
    std::uint8_t writeIntoFile = 0;
};

// The sample's message after an undo or redo changed it.
constexpr std::int32_t kEditorMsgUndoApplied = 176;

class CAudioFileEditorDoc : public CAudioGeneratorDoc {
public:
    static constexpr float kProjectVersion = 4.1f;
    static constexpr std::uint32_t kEditCmdSaveAs = 196;
    static constexpr std::uint32_t kEditCmdSaveACopyAs = 197;

    CAudioFileEditorDoc();
    ~CAudioFileEditorDoc() override;

    // ---- Module settings -----------------------------------------------------------
    static void SetCycleONFlag(std::uint8_t inOn);
    static std::uint8_t GetCycleONFlag();
    static void SetOffsetBeforeTrim(std::uint32_t inFrames);
    static std::uint32_t GetOffsetBeforeTrim();
    static void SetOffsetAfterTrim(std::uint32_t inFrames);
    static std::uint32_t GetOffsetAfterTrim();
    static std::uint32_t AdjustByOffsetBeforeTrim(std::uint32_t inPosition, std::uint32_t inMinimum);
    static std::uint32_t AdjustByOffsetAfterTrim(std::uint32_t inPosition, std::uint32_t inMaximum);

    // ---- Opening ----------------------------------------------------------------------
    // Throws the first failure; the caller deletes the document.
    virtual void Initialize(const FSRef* inFile, CAudioManager* inMix, std::uint32_t inEffectSlots,
                            std::uint8_t inRaw, CAudioFilePrms* inRawPrms);
    // With the document manager's master mix.
    virtual void Initialize(const FSRef* inFile, std::uint32_t inEffectSlots, std::uint8_t inRaw,
                            CAudioFilePrms* inRawPrms);

    // After a failed Initialize: whether the user was already told (the
    // file could not be opened).
    bool WasOpenFailureReported() const { return mOpenFailureReported; }

    // ---- Queries --------------------------------------------------------------------------
    CAudioSample* GetAudioSample() const { return mSample; }
    CXAudioFileEditorWnd* GetEditorWindow() const;
    std::uint32_t GetType() const override { return kDocTypeAudioFileEditor; }
    CXString GetTypeDescriptor() override;
    CAudioGenerator* GetAudioGeneratorRef() override;
    OSStatus GetFileSpecifier(FSRef* outFile) override;
    OSType GetFileType() override;
    CXString GetDescriptor() override;
    // The name the save and export dialogs start from: the file's own name,
    // not the window's title, which may carry a number telling apart two
    // open files of the same name; a document without a file its title.
    CXString GetProposedFileName();
    bool IsModified() const override;
    virtual bool IsRamBased() const;
    virtual CAudioFilePrms* GetAudioFilePrms();
    std::uint32_t GetNumOfRegions() override;
    std::uint32_t GetNumOfGenericMarkers() override;
    virtual std::uint32_t GetFlagByID(std::uint32_t inID);
    virtual std::uint16_t GetSelChannelCodeForCutPaste();
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;
    bool SupportFileIdentifiedByOSType(OSType inFileType) override;

    // ---- Windows ----------------------------------------------------------------------------
    void Show() override;
    void Hide() override;
    OSStatus Activated() override;
    OSStatus Deactivated() override;
    // A modified file asks to be saved first (see AskToClose) unless forced.
    bool AskPermissionToClose(bool inForce) override;
    // The last close request hid the window instead: the user chose to keep
    // the file open for the PlayList or the batch processor.
    bool WasHiddenInsteadOfClosed() const { return mHiddenInsteadOfClosed; }
    // Whether the document may close now, asking first to save a modified
    // file: application-modal when quitting or without a window, else a
    // sheet on the window. Save writes the file in place (a failed save is
    // alerted and keeps the document open and modified), Don't Save
    // discards the changes, Cancel keeps the document. Answers 0 when it may
    // close now; -128 when it stays open (cancelled, or the sheet's answer
    // is still to come: Save or Don't Save there closes it); a failed
    // save's status.
    virtual OSStatus AskToClose(bool inQuitting);
    OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                            std::uint32_t inKeyboard) override;
    OSStatus UnregisterCaller(void* inCaller) override;

    // ---- The marker list drawer and the loop window ------------------------------------
    // The windows come from the installed makers (the editor window's
    // side), made on the document with its sample; without a maker, a
    // sample or (for the drawer) a document window they are not made
    // ('nilP'); an empty maker puts the editor's own drawer back. The
    // document owns them; the drawer and the undo history never show
    // together; both come back after a deactivation hid them.
    using SideWindowMaker = std::function<CXWindow*(CAudioFileEditorDoc& inDocument)>;
    static void SetMarkerManagerWindowMaker(SideWindowMaker inMaker);
    static void SetLoopWindowMaker(SideWindowMaker inMaker);
    virtual OSStatus CreateMarkerManagerWindow();
    virtual bool IsMarkerManagerWndVisible() const;
    virtual void ShowHideMarkerManagerWnd(bool inShow);
    void ShowHideMarkerManagerWnd() { ShowHideMarkerManagerWnd(!IsMarkerManagerWndVisible()); }
    // Showing clears the selection first.
    virtual OSStatus CreateLoopWindow();
    virtual bool IsLoopWndVisible() const;
    virtual void ShowHideLoopWnd(bool inShow);
    void ShowHideLoopWnd() { ShowHideLoopWnd(!IsLoopWndVisible()); }
    CXWindow* GetMarkerManagerWindow() const { return mMarkerWindow.data(); }
    CXWindow* GetLoopWindow() const { return mLoopWindow.data(); }

    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;
    void DoUpdateGrafPort(EventRecord* inEvent) override;

    // ---- Commands ------------------------------------------------------------------------------
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;

    // One named undo step around the sample's edit command: the step is
    // kept when the edit answers 0. Answers the edit's status (or the
    // preparation's failure).
    OSStatus DoEditWithUndo(const std::string& inUndoName, std::int32_t inOpCode, CEditParameters* inPrms);
    // The edit command without an undo step.
    OSStatus DoEditCommand(std::int32_t inOpCode, CEditParameters* inPrms);
    // Sets the sample's selection (command 157).
    OSStatus SendSelection(CAudioSelection* inSelection, std::uint8_t inKeepPrevious);

    // ---- Off-line processing, paste, silence, resampling, tempo ----------------------------------
    virtual OSStatus DoProcessEfx(std::int32_t inKind, std::int32_t inID, void* inParam);
    virtual OSStatus DoProcessEfx(void* inMessage);
    virtual OSStatus DoCancelProcessEfx(void* inMessage);
    virtual OSStatus DoPaste(std::uint32_t inFrame, const std::string& inUndoName);
    virtual OSStatus DoXPaste(std::uint32_t inFrame);
    virtual OSStatus DoInsertSilence(std::uint32_t inFrame);
    virtual OSStatus DoInsertSilence(std::uint32_t inFrame, std::uint32_t inLength);
    virtual OSStatus DoResample();
    virtual OSStatus DoResample(std::uint32_t inRate, std::int32_t inQuality);
    virtual OSStatus DoSetBPM(float inTempo);
    virtual OSStatus DoDetectBPM(std::uint32_t inStart, std::uint32_t inEnd);
    // The loop-of-bars sheet (2244), the peak and RMS report (2280), the file
    // information sheet (4019).
    virtual OSStatus DoBpmLoopSheet();
    virtual OSStatus DoPeakInfo();
    virtual OSStatus DoFileInfo();
    // The selection run through a processor (the file's own insert chain
    // for 2266, any processor for 2276) as one "Process Insert Efx" step;
    // a processor that renders in real time only is refused with an alert.
    virtual OSStatus DoProcessInsEfx(CAudioIOProcessor* inProcessor, CAudioSelection* inSelection);
    // The check before a processor renders a selection into a new file:
    // 'nilP' without sample, selection or processor; one that renders in
    // real time only: an alert and -128; else its history is cleared and 0.
    virtual OSStatus DoProcessInsEfxIntoNewFile(CAudioSelection* inSelection, CAudioIOProcessor* inProcessor);
    // The development operation over the selection to edit as one "Edit"
    // step: mode 2 writes the full-scale test signal over it, any other mode
    // runs the file processor's development pass. 'nilP' without sample or
    // selection, 'asrt' for a file that cannot be edited; no alert.
    OSStatus DoFunctionForTesting(std::uint32_t inMode) override;

    // ---- Saving ------------------------------------------------------------------------------------
    OSStatus DoSave() override;
    OSStatus DoSaveAs() override;
    OSStatus DoSaveACopyAs() override;
    // The audio save dialog in the folder of the file, proposing the
    // document's name with the extension of the file's type.
    virtual OSStatus DoSaveAs(AudioSaveAsCallback inCallback);
    using CDocument::DoSaveAs;
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing) override;
    virtual OSStatus DoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms);
    virtual OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms);
    // The writing step: 196 continues on the new file, 197 writes a copy.
    virtual OSStatus DoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                              std::uint32_t inCommand);
    // The callbacks of the save dialog: the client's document saves.
    static OSStatus CXAFFactoryDoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                        CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static OSStatus CXAFFactoryDoSaveACopyAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                             CXFileNavigationClient* inClient, std::int32_t* ioUnused);

    // ---- Menu status (CAudioFileEditorDocStatus.cpp) ----------------------------------------------
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    // Whether the state lets the command run (commands locked or not).
    bool IsCommandConditionMet(std::int32_t inCommand);

    // ---- Markers, regions, transport, PlayList, batch, samplers, revert
    //      (CAudioFileEditorDocMarkers.cpp) -------------------------------------------------
    virtual OSStatus DoAddTrkToPlayList(CPLNewTrack* ioRequest);
    virtual OSStatus DoAddMarkerListToPlayList();
    virtual OSStatus DoAddMarkerListToPlayList(std::uint8_t inAddFirst, const CXString* inFirstName);
    virtual OSStatus DoAddRegionListToPlayList(std::uint8_t inWithPauses, std::uint8_t inWithDiscData);
    virtual OSStatus PrepareAddTrkToBatchProcessor(BatchNewItemPrms* outRecord, const CAudioSelection* inSelection);
    virtual OSStatus DoAddTrkToBatchProcessor(const CAudioSelection* inSelection, void** outItem);
    virtual OSStatus DoNetworkTxMidiSDS();
    // The sends to samplers by MIDI (Roland kinds 10 to 12: not supported,
    // 2394) and by SCSI (Akai; Roland S-760 with its MIDI link; SMDI kinds
    // 2 to 5): the user names the sampler's sample number, the selection
    // (or the whole file) goes there under the file's name. -128 when
    // cancelled; the transfer's failures are shown.
    virtual OSStatus DoNetworkTxMidiRoland(std::uint32_t inKind);
    virtual OSStatus DoNetworkTxAkaiSCSI();
    virtual OSStatus DoNetworkTxS760SCSI();
    virtual OSStatus DoNetworkTxSMDISCSI(std::int16_t inKind);
    OSStatus DoRevert() override;

    // ---- Exports (CAudioFileEditorDocExports.cpp) ---------------------------------------------
    // Each asks for the destination (the selection's range, or the whole file
    // when none); -128 when the user cancels.
    virtual OSStatus DoExportToFile(const CAudioSelection* inSelection, const CXString* inName,
                                    NavSaveAsCallback inCallback);
    virtual OSStatus DoExportMonoToStereo(const CAudioSelection* inSelection);
    virtual OSStatus DoExportStereoToMono(const CAudioSelection* inSelection);
    virtual OSStatus DoExportStereoToLR(const CAudioSelection* inSelection);
    virtual OSStatus DoExportRawData(const CAudioSelection* inSelection);
    // The saved file through the media library's export (MP3, FLAC, Ogg
    // Vorbis, Opus, by the chosen name's extension); a modified file is
    // saved first when the user agrees. Failures are shown.
    virtual OSStatus DoExportQuickTime(const CAudioSelection* inSelection);
    // The writing steps: the export's range into a new file at the path with
    // the channels (mixed from the file's when they differ) or one channel
    // of the file; raw data without a header in the sample format and byte
    // order of inFormat (the file's when null). The file is put in place
    // once whole; an open document's file is refused (23489, with its
    // alert). The left and right files replace ones of their names only
    // when the user agrees (-128 otherwise), and both or neither are made.
    OSStatus WriteExport(const std::string& inURL, bool inReplacing, std::uint16_t inChannels,
                         std::uint16_t inChannelCode, bool inRaw, const CAudioFilePrms* inFormat = nullptr);
    OSStatus WriteExportLR(const std::string& inFolderURL);

    // ---- Projects (CAudioFileEditorDocProject.cpp) ------------------------------------------
    // The record: ID code 1, version, the file, window bounds, insert slots,
    // the sample's own data, mixer window and visibility. Reading asks what
    // to do when the file is gone: 22944 skipped, -128 cancelled, or the
    // chosen file opens in its place; 5923 for another document's record.
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    // Puts the editor window, not shown yet, at bounds stored before (its
    // frame included), in place of the cascade a new window gets.
    void PlaceWindowAt(const Rect& inBounds);

protected:
    // Runs one command of the dispatcher; false when not taken.
    bool ObeyEditCommand(std::int32_t inCommand, void* ioParam, CAudioSelection& ioSelection,
                         CEditParameters& ioPrms);
    // A cut or trim of a range on a channel code with its undo name and operation.
    OSStatus CutRange(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel, const char* inName,
                      std::int32_t inOpCode);
    // The clipboard holds audio and, at another rate, the user agreed.
    bool CheckClipboardRate();
    bool DoReplace(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel);
    void DoCutOrClear(std::int32_t inOpCode, CAudioSelection& ioSelection, CEditParameters& ioPrms);
    void DoNormalizeTo(CAudioSelection& ioSelection);
    void DoTempoLoop(const TempoLoopParams& inParams);
    // The marker, region, transport, view, PlayList, batch and sampler
    // commands; false when not taken.
    bool ObeyMarkerCommand(std::int32_t inCommand, void* ioParam, CAudioSelection& ioSelection);
    // The export commands on the selection to edit; false when not taken.
    bool ObeyExportCommand(std::int32_t inCommand, const CAudioSelection& inSelection);
    std::uint32_t mPeakMarkerCounter = 0;
    // The range of the export whose dialog runs (owned; null otherwise).
    CAudioSelection* mExportSelection = nullptr;
    // A name with the extension of a format that only Export to Other
    // Formats writes (".mp3", ".flac") is refused, with an alert: the file
    // would hold another format than its name says. True when refused.
    static bool RefuseMediaFormatName(const std::string& inURL);
    // Writes the export into a new file at inPath, which nothing else uses,
    // of the file type given (0: the edited file's).
    OSStatus WriteExportFile(const std::string& inPath, std::uint16_t inChannels, std::uint16_t inChannelCode,
                             bool inRaw, const CAudioFilePrms* inFormat = nullptr, OSType inFileType = 0);

    // A generic marker "Peak - n" at the frame, n counting up from 0.
    void AddPeakMarker(std::uint32_t inFrame);

    CAudioSample* mSample = nullptr;
    bool mOpenFailureReported = false;
    // The user answered the save question: the close asks no more.
    bool mCloseWithoutAsking = false;
    bool mHiddenInsteadOfClosed = false;
    QPointer<CXWindow> mMarkerWindow;
    QPointer<CXWindow> mLoopWindow;
    // Shown again at the next activation: hidden by a deactivation.
    bool mMarkerWindowReopen = false;
    bool mLoopWindowReopen = false;
    bool mUndoWindowReopen = false;

private:
    // A failed Save As or Save a Copy As told: the file named is the new
    // one, or the document's own when that is what failed.
    void PostSaveAsFailure(OSStatus inStatus, const std::string& inURL);
    // A side window made once through its maker: 'nilP' without sample or maker.
    OSStatus MakeSideWindow(QPointer<CXWindow>& ioWindow, const SideWindowMaker& inMaker);
    static OSStatus SaveBeforeClosing(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static OSStatus CloseAfterAnswer(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
};
