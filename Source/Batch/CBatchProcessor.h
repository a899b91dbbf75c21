#pragma once
// CBatchProcessor: the model of the batch processor. An ordered list of items
// (ranges of files open in editor documents) and the settings with which a
// run turns each item into a new file in the destination folder: function
// switches, output file parameters, normalise-to level, fades, pitch ratio,
// the extension flag, and its own chain of effect slots. Views change it only
// through DoCommand and learn of each change through the model broadcast.
//
// It listens to every item's file owner: an edit or undo of the file brings
// the items back inside it (message 181 to the views), a closing document
// first asks for permission (171) and then removes its items (172).
//
// A run (commands 175 and 176) processes each item on the main thread: the
// item's range is exported into a work file in the temporary folder with the
// output channels at 32-bit float, resampled to the output rate, processed
// by the switched-on functions in the order DC removal, pitch, fades, effect
// chain, normalise, engine declick, then exported into the output file. The
// output is written under a temporary name in the destination folder and
// renamed when complete; the work file is deleted after every item. A failed
// item stops the run with an alert naming it.
//
// Item positions are 1-based everywhere.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BatchSettings.h"
#include "CAudioTrack.h"
#include "CProgressBarUser.h"
#include "CRepeatedDialogsDisplayer.h"
#include "CXString.h"
#include "FSRef.h"

class CAudioFile;
class CAudioFilePlayer;
class CAudioFilePrms;
class CAudioSelection;
class CBatchProcessorItem;
class CXStream;

// Commands.
constexpr std::int32_t kBPCmdClearTable = 158;          // std::int32_t* close flag or null (1)
constexpr std::int32_t kBPCmdRemoveItem = 159;          // std::int32_t* position
constexpr std::int32_t kBPCmdRemoveSelected = 160;      // std::int32_t* close flag or null (1)
constexpr std::int32_t kBPCmdAddItem = 161;             // BatchNewItem*
constexpr std::int32_t kBPCmdToggleItem = 163;          // std::int32_t* position
constexpr std::int32_t kBPCmdSelectItem = 164;          // std::int32_t* position
constexpr std::int32_t kBPCmdDeselectItem = 165;        // std::int32_t* position
constexpr std::int32_t kBPCmdSelectAll = 166;
constexpr std::int32_t kBPCmdDeselectAll = 167;
constexpr std::int32_t kBPCmdSwitchOn = 168;            // std::uint32_t* switch ID
constexpr std::int32_t kBPCmdSwitchOff = 169;           // std::uint32_t* switch ID
constexpr std::int32_t kBPCmdReset = 171;
constexpr std::int32_t kBPCmdSetDestination = 172;      // const std::string* folder path
constexpr std::int32_t kBPCmdLoadPreset = 173;          // const std::string* preset path
constexpr std::int32_t kBPCmdAddExtension = 174;        // std::int32_t* flag
constexpr std::int32_t kBPCmdRunAll = 175;
constexpr std::int32_t kBPCmdRunSelected = 176;
constexpr std::int32_t kBPCmdSetNormalizeTo = 177;      // float* dB
constexpr std::int32_t kBPCmdSetFades = 178;            // BatchFadeMsg*
constexpr std::int32_t kBPCmdSetOutFile = 179;          // BatchOutFilePrms*
constexpr std::int32_t kBPCmdSetPitch = 180;            // float* ratio

// Messages to the views.
constexpr std::int32_t kBPMsgResynced = 181;            // none: redraw the table
constexpr std::int32_t kBPMsgStatusText = 182;          // const std::string*
constexpr std::int32_t kBPMsgProgress = 183;            // const float* 0..1
constexpr std::int32_t kBPMsgProcessingItem = 184;      // const std::int32_t* position

// Statuses.
constexpr OSStatus kStatusBPNoSuchItem = -9376;
constexpr OSStatus kStatusBPNoDestination = -9375;
constexpr OSStatus kStatusBPHideInstead = 2417;
// The replace question's answers.
constexpr std::int32_t kBPReplaceAsk = -10000;
constexpr std::int32_t kBPReplaceOverwrite = 0;
constexpr std::int32_t kBPReplaceNewName = 1;

// The record of command 161.
struct BatchNewItem {
    std::int32_t position = -1;              // 0 or below, or beyond the count: append
    CAudioFilePlayer* owner = nullptr;       // required
    CAudioSelection* selection = nullptr;    // null: the whole file, both channels
    CBatchProcessorItem* item = nullptr;     // out
};

// The record of command 178.
struct BatchFadeMsg {
    std::uint32_t fadeIn = 0;   // ms
    std::uint32_t fadeOut = 0;  // ms
    double fadeInExp = 0.5;
    double fadeOutExp = 0.75;
};

class CBatchProcessor : public CAudioTrack, public CProgressBarUser, public CRepeatedDialogsDisplayer {
public:
    static constexpr std::uint32_t kDefaultBufferFrames = 8192;

    // The replace question: called with the output name; answers
    // kBPReplaceOverwrite, kBPReplaceNewName or -128 (cancel). Without one, a
    // new name is chosen.
    using ReplaceQuestion = OSStatus (*)(void* inContext, const std::string& inName, std::int32_t* outAnswer);
    static void SetReplaceQuestion(ReplaceQuestion inQuestion, void* inContext);
    // Closes the editor document of a file owner (the document asks this
    // processor for permission and announces its closing, which removes the
    // owner's items). Without one, removing with the close flag only removes.
    using CloseOwnerDocument = std::function<OSStatus(CAudioFilePlayer* inOwner)>;
    static void SetCloseOwnerDocument(CloseOwnerDocument inClose);

    CBatchProcessor();
    ~CBatchProcessor() override;

    // The destination folder, the chain with inSlots slots and the buffers.
    // A missing folder shows the alert and answers -9375.
    virtual OSStatus Initialize(const std::string& inFolder, std::uint32_t inSlots, std::uint32_t inBufferFrames,
                                std::uint8_t inDisposeFirst);
    virtual void Dispose();

    // ---- Items -----------------------------------------------------------------
    std::uint32_t GetTracksCount() const override;
    CBatchProcessorItem* GetItemByID(std::int32_t inPosition) const;
    bool IsItemSelected(std::int32_t inPosition) const;
    bool IsThereASelectedItem(std::int32_t* outPosition) const;
    std::uint32_t GetNumOfSelectedItems() const;
    bool GetFirstAndLastSelectedItems(std::int32_t* outFirst, std::int32_t* outLast) const;
    // Texts of an item; the status is -9376 (name) or 2397 with "-" when there
    // is no such item.
    OSStatus GetItemName(std::int32_t inPosition, std::string* outText) const;
    OSStatus GetItemPathName(std::int32_t inPosition, std::string* outText) const;
    OSStatus GetItemFileFormat(std::int32_t inPosition, std::string* outText) const;
    OSStatus GetItemBitsFormat(std::int32_t inPosition, std::string* outText) const;
    OSStatus GetItemChannelsFormat(std::int32_t inPosition, std::string* outText) const;
    OSStatus GetItemSampleRate(std::int32_t inPosition, std::string* outText) const;
    float GetItemSampleRate(std::int32_t inPosition) const;
    std::uint32_t GetItemStart(std::int32_t inPosition) const;
    std::uint32_t GetItemLength(std::int32_t inPosition) const;
    std::uint64_t GetItemEnd(std::int32_t inPosition) const;

    // ---- Settings ------------------------------------------------------------------
    const BatchSettings& GetSettings() const { return mSettings; }
    OSStatus GetFileFormat(BatchOutFilePrms* outPrms) const;
    std::string GetOutFileFileFormat() const;
    std::string GetOutFileChannelsFormat() const;
    std::string GetOutFileBitsFormat() const;
    std::string GetOutFileSampleRate() const;
    std::string GetOutFileSRCQuality() const;
    std::uint8_t GetIsFuncOnByID(std::uint32_t inID) const;
    std::uint32_t GetProcessingState() const { return mProcessingState; }
    std::int32_t GetItemUnderProcessingID() const { return mItemUnderProcessing; }
    std::uint8_t GetAddFileExtension() const { return mAddFileExtension; }
    float GetNormalizeToValue() const { return mSettings.normalizeTo; }
    std::uint32_t GetFadeInValue() const { return mSettings.fadeIn; }
    std::uint32_t GetFadeOutValue() const { return mSettings.fadeOut; }
    double GetFadeInCurveExp() const { return mSettings.fadeInExp; }
    double GetFadeOutCurveExp() const { return mSettings.fadeOutExp; }
    float GetPitchChangeValue() const { return mPitchRatio; }
    std::int16_t GetAlwaysAllowDisposingFlag() const { return mAlwaysAllowDisposing; }
    std::int16_t SetAlwaysAllowDisposingFlag(std::int16_t inFlag);
    // The destination folder (UTF-8 path), shared by the program.
    static std::string GetDesFolder();
    // Stores an existing folder; a missing one shows the alert and answers -9375.
    static OSStatus SetDesFolder(const std::string& inFolder);

    // ---- Setters -------------------------------------------------------------------
    OSStatus DoSetNormalizeTo(float inDB);
    OSStatus DoSetPitchChangeValue(float inRatio);
    OSStatus DoAddFileExtension(std::uint8_t inAdd);
    OSStatus DoSetFileFormat(const BatchOutFilePrms* inPrms);
    OSStatus DoSelectItem(std::int32_t inPosition, std::uint8_t inSelect);
    OSStatus DoSelectAllItems(std::uint8_t inSelect);
    OSStatus DoReset();
    OSStatus DoSetDestinationFolder(const std::string* inFolder);

    // ---- The list --------------------------------------------------------------------
    OSStatus DoAddItemAt(BatchNewItem* ioRequest);
    OSStatus DoRemoveItemAt(std::int32_t inPosition);
    OSStatus DoRemoveSelectedItems(std::uint8_t inClose);
    OSStatus DoClearTable(std::uint8_t inClose);
    // Makes ioName unique among the items' names (" - L"/" - R" for one
    // channel, then " - 001" ...); 2397 when all candidates are taken.
    OSStatus CheckDuplicateItemName(CXString* ioName, std::int32_t inChannel) const;
    bool ItemNameAlreadyExits(const CXString& inName) const;

    // ---- File owners -------------------------------------------------------------------
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    OSStatus DoAskPermissionToDisposeFileOwner(CAudioFilePlayer* inOwner);
    OSStatus DoRemoveItemsByFileOwner(CAudioFilePlayer* inOwner);
    OSStatus DoResyncItemsWFileOwner(CAudioFilePlayer* inOwner);
    OSStatus DoEditByFileOwner(CAudioFilePlayer* inOwner);

    // ---- Presets ----------------------------------------------------------------------
    OSStatus DoWritePresetData(CXStream* inStream, std::uint32_t* outLength);
    // Reads a whole preset into a copy first: on any failure nothing changes.
    // On success the settings are reset, then the preset's applied.
    OSStatus DoReadPresetData(CXStream* inStream, std::uint32_t* outLength);
    OSStatus DoSavePreset(const std::string& inPath, bool inReplace);
    OSStatus DoLoadPreset(const std::string* inPath);

    // ---- The run ----------------------------------------------------------------------
    // inAll 1: every item; 0: the selected ones (every item when none is).
    OSStatus DoProcess(std::uint8_t inAll);
    // The output parameters of an item: file type, channels (by inChannelCode
    // when kept), bits, float flag and rate.
    OSStatus OutFile2AudioFilePrms(CBatchProcessorItem* inItem, CAudioFilePrms* outPrms,
                                   std::int32_t inChannelCode) const;
    // Settles an existing output file in the destination folder: may ask,
    // may pick a new name. -128 when the user cancels.
    OSStatus DoCheckForDuplicateFiles(CXString* ioName, std::int32_t* ioAnswer);
    // Fade lengths in frames at inRate over a file of inFrames frames, cut in
    // proportion when they overlap.
    static void FadeFrames(std::uint32_t inFadeInMs, std::uint32_t inFadeOutMs, double inRate, std::uint64_t inFrames,
                           std::uint64_t* outIn, std::uint64_t* outOut);

    // The steps, each over the whole work file.
    OSStatus DoProcessPrepareFirstFile(CAudioFile* inSource, CAudioFile* inDest, const CAudioSelection* inSelection);
    OSStatus DoProcessResample(CAudioFile* ioFile, float inRate);
    OSStatus DoProcessSimpleFunction(CAudioFile* ioFile, std::int32_t inOpCode);
    OSStatus DoProcessDCOffset(CAudioFile* ioFile);
    // The declicker over the whole file (operation 33 with its selector 0).
    OSStatus DoProcessDeclick(CAudioFile* ioFile);
    OSStatus DoProcessChangePitch(CAudioFile* ioFile, float inRatio);
    OSStatus DoProcessFadeInOut(CAudioFile* ioFile);
    OSStatus DoProcessEffx(CAudioFile* ioFile);
    OSStatus DoProcessNormalizeTo(CAudioFile* ioFile);
    OSStatus DoSaveResult(CAudioFile* inProcessed, CAudioFile* outFile);

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus ShowRepeatedDialogSelf() override;

private:
    std::int32_t PositionOf(const CBatchProcessorItem* inItem) const;
    OSStatus RemoveByOwnerClosing(std::int32_t inPosition);
    OSStatus ProcessItem(std::int32_t inPosition, std::int32_t* ioReplaceAnswer);
    OSStatus WriteOutput(CAudioFile* inWork, const CAudioFilePrms& inPrms, const std::string& inPath);
    void Tell(std::int32_t inMessage, void* inParam);

    std::vector<CBatchProcessorItem*> mItems;
    std::uint8_t mInitialized = 0;
    BatchSettings mSettings;
    float mPitchRatio = 1.0f;
    std::uint32_t mSlots = 0;
    std::uint32_t mProcessingState = 0;
    std::int32_t mItemUnderProcessing = -1;
    std::uint8_t mAddFileExtension = 1;
    std::int16_t mAlwaysAllowDisposing = 2;
};
