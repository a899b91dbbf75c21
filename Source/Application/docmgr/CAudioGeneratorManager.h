#pragma once
// CAudioGeneratorManager: the document manager. It owns the master mix (bus
// 0) with the main output manager that feeds it to the driver, the aux busses
// (each an output manager with its own mix), the mute and solo flags of every
// bus and one effects window per bus; it opens the documents of audio sources
// on its commands and closes them, and answers the engine's questions about
// busses and documents. It is a model: its views hear every command that
// succeeds (the bus strips refresh on 546 to 548 and 552). The single
// instance installs itself as the engine's document manager while it lives.
// Main thread only.

#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CAudioGeneratorManagerBase.h"
#include "CManager.h"
#include "FSRef.h"
#include "MacTypes.h"

class CAudioFileEditorDoc;
class CAudioFilePrms;
class CAudioManager;
class CAudioOutputManager;
class CXAudioSendsMixerWnd;
class CXStream;

// Commands of the document manager.
constexpr std::int32_t kAGMgrCmdOpenAudioFileEditor = 501; // OpenAudioFileParams* or FSRef*
constexpr std::int32_t kAGMgrCmdCloseDocument = 535;       // CloseDocumentParams*
constexpr std::int32_t kAGMgrCmdRevertDocument = 543;      // CloseDocumentParams*
// Open a live input, an input recorder, a master-output recorder document
// (out: CAudioGeneratorDoc** or null).
constexpr std::int32_t kAGMgrCmdOpenLiveInput = 505;
constexpr std::int32_t kAGMgrCmdOpenInputRecorder = 506;
constexpr std::int32_t kAGMgrCmdOpenMasterOutRecorder = 507;
// Open a VST or an LV2 instrument document (OpenInstrumentParams*).
constexpr std::int32_t kAGMgrCmdOpenVSTInstrument = 508;
constexpr std::int32_t kAGMgrCmdOpenLV2Instrument = 509;
// Open a recent audio file, project or PlayList (the application's list).
constexpr std::int32_t kAGMgrCmdOpenRecentAudioFile = 510;
constexpr std::int32_t kAGMgrCmdOpenRecentProject = 511;
constexpr std::int32_t kAGMgrCmdOpenRecentPlayList = 512;
constexpr std::int32_t kAGMgrCmdLoadChosenProject = 514;
constexpr std::int32_t kAGMgrCmdLRToStereo = 542;          // none: join a left and a right file
constexpr std::int32_t kAGMgrCmdNewFileFromClipboard = 544; // none: a new file of the clipboard
// The open documents as a group or one by one.
constexpr std::int32_t kAGMgrCmdFindDocumentOfFile = 502; // DocumentRequest*: file in, document out
constexpr std::int32_t kAGMgrCmdTakeInDocument = 503;     // DocumentRequest*: a document made elsewhere
constexpr std::int32_t kAGMgrCmdNewXYSynthesizer = 504;   // nothing on this system
constexpr std::int32_t kAGMgrCmdPutInFront = 527;         // PutInFrontDocumentParams*
constexpr std::int32_t kAGMgrCmdShowDocument = 530;       // CAudioGeneratorDoc*
constexpr std::int32_t kAGMgrCmdShowAll = 531;
constexpr std::int32_t kAGMgrCmdHideDocument = 532;       // CAudioGeneratorDoc*
constexpr std::int32_t kAGMgrCmdHideAll = 533;
constexpr std::int32_t kAGMgrCmdCloseAll = 538;           // CloseDocumentParams* or null (ask each)
constexpr std::int32_t kAGMgrCmdSaveAll = 539;            // CloseDocumentParams* or null
// Receive a sample by the MIDI Sample Dump Standard into a new file (out:
// FSRef* of the file, or null).
constexpr std::int32_t kAGMgrCmdMidiSDSRxNewFile = 517;
// Receive lists of samples from a Roland sampler over MIDI (518 to 520) or
// over SCSI (521 to 526): the transfer manager has no list receptions.
constexpr std::int32_t kAGMgrCmdRolandS7xxReceive = 518;
constexpr std::int32_t kAGMgrCmdRolandS330Receive = 519;
constexpr std::int32_t kAGMgrCmdRolandS5xxReceive = 520;
constexpr std::int32_t kAGMgrCmdSCSIReceiveFirst = 521;
constexpr std::int32_t kAGMgrCmdSCSIReceiveLast = 526;
// Close the current document: nothing on this system (the window's Close does it).
constexpr std::int32_t kAGMgrCmdCloseCurrentDoc = 537;

// The record of command 501.
struct OpenAudioFileParams {
    const FSRef* file = nullptr;
    std::uint8_t rawData = 0;               // open as raw sample data in the parameters' format
    CAudioFilePrms* rawPrms = nullptr;
    CAudioFileEditorDoc* document = nullptr; // out: the document opened or brought to the front
    bool show = true;                        // false: a new document stays hidden, an open one where it is
};

// No open document matches the file, the document or the unique ID given.
constexpr OSStatus kStatusNoSuchDocument = -3829;

// The record of commands 502 and 503.
struct DocumentRequest {
    const FSRef* file = nullptr;
    class CAudioGeneratorDoc* document = nullptr;
};

// The record of command 527: the document by its unique ID, brought to the
// front, then sent the command (0 for none) with its parameter.
struct PutInFrontDocumentParams {
    std::int32_t uniqueID = 0;
    std::int32_t command = 0;
    void* param = nullptr;
};

// The record of commands 508 and 509.
struct OpenInstrumentParams {
    std::int32_t index = 0; // in the instrument list as the slots number it (VST from 1, LV2 from 0)
    class CAudioGeneratorDoc* document = nullptr; // out: the document, or null when it failed
};

class CAudioGeneratorManager : public CManager, public CAudioGeneratorManagerBase {
public:
    static constexpr std::uint32_t kDefaultNumOfEffectSlots = 4;
    static constexpr std::uint32_t kMixBufferFrames = 8192;

    // Makes the master mix and the main output manager (signed to the driver
    // router when there is one); the first manager made becomes the single
    // one. No aux busses until InitializeAuxBusses.
    CAudioGeneratorManager();
    ~CAudioGeneratorManager() override;
    CAudioGeneratorManager(const CAudioGeneratorManager&) = delete;
    CAudioGeneratorManager& operator=(const CAudioGeneratorManager&) = delete;

    static CAudioGeneratorManager* GetAudioGeneratorManager();

    CAudioManager* GetAudioManager() const { return mMasterMix; }
    CAudioOutputManager* GetAudioOutputManager() const { return mMainOutput.get(); }
    // 0 for the master mix and any mix that is no bus, k for aux bus k's mix.
    std::int32_t GetAudioBusByAudioManager(CAudioManager* inMix) override;
    // Bus 0 the master mix, bus k aux bus k's; 'nilP' thrown for any other.
    CAudioManager* GetAudioManagerByBusID(std::int32_t inBusID) override;
    // Bus 0 the main output manager, bus k aux bus k's; null for any other.
    CAudioOutputManager* GetAudioOutputManagerByBusID(std::uint32_t inBusID) const;
    std::uint32_t GetNumOfAuxBusses() const { return mNumOfAuxBusses; }
    std::uint32_t GetNumOfAuxAudioBusses() override { return mNumOfAuxBusses; }
    // "L&R Main Outputs" for bus 0, "Aux - k" for aux bus k; empty past n.
    std::string GetAudioBusDescriptor(std::int32_t inBusID) override;

    // ---- Busses (bus IDs past the number of aux busses answer 2397) -------
    // Removes the aux busses and makes n new ones, each an output manager
    // signed to the driver router with its own mix switched on. On failure
    // the manager is left with no aux busses and the code is answered.
    OSStatus InitializeAuxBusses(std::uint32_t inCount);
    OSStatus GetAudioBusStatus(std::uint32_t inBusID, AudioBusStatus* outStatus) override;
    bool IsAudioBusOnMute(std::uint32_t inBusID) const;
    bool IsAudioBusOnSolo(std::uint32_t inBusID) const;
    bool IsAudioBusOnMono(std::uint32_t inBusID) override;
    OSStatus DoAudioBusToggleMute(std::uint32_t inBusID);
    // Soloing a muted bus clears its mute first.
    OSStatus DoAudioBusToggleSolo(std::uint32_t inBusID);
    OSStatus DoAudioBusToggleMono(std::uint32_t inBusID);
    OSStatus DoAudioBusSetMono(std::uint32_t inBusID, std::uint8_t inMono);
    // Mutes every bus that is muted, and every bus that is not soloed while
    // some bus is; unmutes the others.
    OSStatus DoAudioBusSyncOnOffToMuteSolo();

    // ---- Bus effects windows ----------------------------------------------
    // Makes the bus's window on first demand ("<descriptor> - Effx").
    OSStatus CreateAudioBusEffxWnd(std::uint32_t inBusID);
    // The bus has its window from now on, made when it is first shown or a
    // project records it; until then it counts as made and hidden.
    OSStatus CreateAudioBusEffxWndOnFirstUse(std::uint32_t inBusID);
    // Made, or waiting to be made on first use.
    bool HasAudioBusEffxWnd(std::uint32_t inBusID) const;
    OSStatus ShowHideAudioBusEffxWnd(std::uint32_t inBusID, std::uint8_t inShow);
    OSStatus ShowHideAudioBusEffxWnd(std::uint32_t inBusID);
    // Shows a hidden window, hides the front one, brings one behind forward.
    OSStatus DoShowHideMixerWnd(std::uint32_t inBusID);
    bool IsAudioBusEffxWndVisible(std::uint32_t inBusID) const;
    bool IsAudioBusEffxWndSelected(std::uint32_t inBusID) const;
    OSStatus SelectAudioBusEffxWnd(std::uint32_t inBusID);
    CXAudioSendsMixerWnd* GetAudioBusEffxWndByBusID(std::uint32_t inBusID) const;
    // Hides every bus window (they stay made).
    OSStatus DoCloseAllBusEffxWnds();
    // Every bus: window hidden, routing reset, effects removed, mix reset,
    // mute and solo cleared; then the views hear 552.
    OSStatus DoResetAllAudioBusEffx();

    // ---- Samplers -------------------------------------------------------------
    // 517: the receive dialog, then the save dialog for "MIDI SDS - <n>.aif";
    // the sample is written there only once it has arrived whole (an old file
    // at that name stays until then); opened in an editor document when the
    // setting asks. -128 when a dialog is cancelled, 'nilP' without MIDI.
    OSStatus DoMidiSDSRxIntoNewFile(FSRef* outFile);
    static void SetOpenAudioFileAfterRx(bool inOpen) { sOpenAfterRx = inOpen; }
    static bool GetOpenAudioFileAfterRx() { return sOpenAfterRx; }

    // ---- Project data -------------------------------------------------------
    // One record of every bus: 'Cagm', version 1.0, the number of busses,
    // then per bus its output manager's and its mix's data, the mute and solo
    // flags and its effects window (visibility and frame) when it has one.
    // A record of another number of busses is refused (5924) before anything
    // is read from it; the views hear 552 after a read.
    static constexpr OSType kProjectIDCode = 0x4361676D; // 'Cagm'
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength);
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength);

    // The commands run through the model, so that the views hear those that
    // succeed (and every code the manager does not know).
    using CManager::DoCommand;
    OSStatus DoCommand(std::int32_t inCommand, void* inParam) override;
    // 501 open an audio file in an editor document (an alert when it cannot
    // be opened), 535 close a document, 528/529 mark a document by unique ID,
    // 546 to 551 the busses.
    OSStatus DoCommandSelf(std::int32_t inCommand, void* inParam) override;

    // The document of the file, opened or brought to the front (left as it
    // is and a new one kept hidden without inShow); null with an alert when
    // the file cannot be opened.
    CAudioFileEditorDoc* OpenAudioFileEditorDoc(const FSRef& inFile, std::uint8_t inRaw, CAudioFilePrms* inRawPrms,
                                                OSStatus* outStatus = nullptr, bool inShow = true);
    // The audio open dialog: every file chosen, and every file the panel
    // opens at once while the dialog stays, opens in an editor document.
    // -128 when cancelled.
    OSStatus AskOpenAudioFiles();
    // Told of every audio file the user opens in an editor document through
    // the open dialog or a drop on the documents drawer: the application
    // keeps it in its recent audio files. Opens of the program's own (the
    // batch's and the PlayList's hidden documents) are not told.
    using UserOpenHook = std::function<void(const std::string& inPath)>;
    void SetUserOpenHook(UserOpenHook inHook) { mUserOpenHook = std::move(inHook); }
    void TellUserOpened(const std::string& inPath) const;

    // Asks the document's permission (unless the record's second flag forces
    // it) and closes it; the document is deleted once the event loop is back.
    OSStatus CloseDocument(const struct CloseDocumentParams* inParams);
    // 543: the first flag 0 closes a modified document and opens its file
    // again once it is gone; the first flag set sends it 'rvrt'.
    OSStatus DoRevertAudioFileEditorDoc(const struct CloseDocumentParams* inParams);
    // 502 to 504, 527 and 530 to 539 on the open documents (-3829 where no
    // document matches); kStatusCommandNotTaken for another code.
    OSStatus DocumentsCommand(std::int32_t inCommand, void* inParam);
    // Closes every document that is not permanent, asking each (no record:
    // ask, permission flag 0); stops at the first refusal (-128), after
    // which the others stay open.
    OSStatus DoCloseAllDocuments(const struct CloseDocumentParams* inParams);
    // Every document that allows it hides its window (false) or every
    // document is made current in list order (true).
    OSStatus DoShowHideAllDocuments(bool inShow);
    OSStatus DoPutInFrontDocByUniqueID(const PutInFrontDocumentParams* inParams);
    // 505 to 507: the document made, or null with its failure alerted.
    OSStatus OpenGeneratorDocument(std::int32_t inCommand, class CAudioGeneratorDoc** outDocument);
    // Commands 508 and 509: the instrument at the record's index in a
    // document of its own; a document that fails is alerted and deleted.
    OSStatus OpenInstrumentDocument(std::int32_t inCommand, OpenInstrumentParams* ioParams);

private:
    // A mix on the time poller, or off it, with its chain: the meters of
    // both (the mix's and its effects window's master strip) follow the
    // ticks.
    static void PollMix(CAudioManager* inMix, bool inPolled);
    class OpenClient;

    void RemoveAuxBusses();
    bool IsBus(std::uint32_t inBusID) const { return inBusID <= mNumOfAuxBusses; }
    CAudioManager* BusMix(std::uint32_t inBusID) const;
    OSStatus BusCommand(std::int32_t inCommand, const void* inParam);

    CAudioManager* mMasterMix = nullptr;
    std::unique_ptr<CAudioOutputManager> mMainOutput;
    std::uint32_t mNumOfAuxBusses = 0;
    std::vector<std::unique_ptr<CAudioOutputManager>> mAuxOutputs; // bus k is element k - 1
    std::vector<AudioBusStatus> mBusFlags;                           // one per bus, bus 0 first
    std::vector<std::unique_ptr<CXAudioSendsMixerWnd>> mBusWindows;  // one per bus, null until made
    std::vector<bool> mBusWindowsOnFirstUse;                         // one per bus: made when first needed
    static inline bool sOpenAfterRx = true;
    std::unique_ptr<OpenClient> mOpenClient;
    UserOpenHook mUserOpenHook;
    CAudioGeneratorManagerBase* mPreviousManager = nullptr;
};
