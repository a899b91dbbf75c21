#pragma once
// CAudioGeneratorManager: the document manager. It owns the master mix (bus
// 0), opens the documents of audio sources on its commands and closes them,
// and answers the engine's questions about buses and documents. The single
// instance installs itself as the engine's document manager while it lives.
// Main thread only.

#include <cstdint>

#include <memory>

#include "CAudioGeneratorManagerBase.h"
#include "FSRef.h"
#include "MacTypes.h"

class CAudioFileEditorDoc;
class CAudioFilePrms;
class CAudioManager;

// Commands of the document manager.
constexpr std::int32_t kAGMgrCmdOpenAudioFileEditor = 501; // OpenAudioFileParams* or FSRef*
constexpr std::int32_t kAGMgrCmdCloseDocument = 535;       // CloseDocumentParams*
constexpr std::int32_t kAGMgrCmdRevertDocument = 543;      // CloseDocumentParams*
// Open a live input, an input recorder, a master-output recorder document
// (out: CAudioGeneratorDoc** or null).
constexpr std::int32_t kAGMgrCmdOpenLiveInput = 505;
constexpr std::int32_t kAGMgrCmdOpenInputRecorder = 506;
constexpr std::int32_t kAGMgrCmdOpenMasterOutRecorder = 507;

// The record of command 501.
struct OpenAudioFileParams {
    const FSRef* file = nullptr;
    std::uint8_t rawData = 0;               // open as raw sample data in the parameters' format
    CAudioFilePrms* rawPrms = nullptr;
    CAudioFileEditorDoc* document = nullptr; // out: the document opened or brought to the front
};

class CAudioGeneratorManager : public CAudioGeneratorManagerBase {
public:
    static constexpr std::uint32_t kDefaultNumOfEffectSlots = 4;
    static constexpr std::uint32_t kMixBufferFrames = 8192;

    // Makes the master mix; the first manager made becomes the single one.
    CAudioGeneratorManager();
    ~CAudioGeneratorManager() override;
    CAudioGeneratorManager(const CAudioGeneratorManager&) = delete;
    CAudioGeneratorManager& operator=(const CAudioGeneratorManager&) = delete;

    static CAudioGeneratorManager* GetAudioGeneratorManager();

    CAudioManager* GetAudioManager() const { return mMasterMix; }
    std::int32_t GetAudioBusByAudioManager(CAudioManager* inMix) override;
    // Bus 0 only: 'nilP' thrown for any other.
    CAudioManager* GetAudioManagerByBusID(std::int32_t inBusID) override;
    std::uint32_t GetNumOfAuxBusses() const { return 0; }

    // 501 open an audio file in an editor document (an alert when it cannot
    // be opened), 535 close a document, 528/529 mark a document by unique ID.
    OSStatus DoCommand(std::int32_t inCommand, void* inParam) override;

    // The document of the file, opened or brought to the front; null with an
    // alert when the file cannot be opened.
    CAudioFileEditorDoc* OpenAudioFileEditorDoc(const FSRef& inFile, std::uint8_t inRaw, CAudioFilePrms* inRawPrms,
                                                OSStatus* outStatus = nullptr);
    // The audio open dialog: every file chosen, and every file the panel
    // opens at once while the dialog stays, opens in an editor document.
    // -128 when cancelled.
    OSStatus AskOpenAudioFiles();

    // Asks the document's permission (unless the record's second flag forces
    // it) and closes it; the document is deleted once the event loop is back.
    OSStatus CloseDocument(const struct CloseDocumentParams* inParams);
    // 543: the first flag 0 closes a modified document and opens its file
    // again once it is gone; the first flag set sends it 'rvrt'.
    OSStatus DoRevertAudioFileEditorDoc(const struct CloseDocumentParams* inParams);
    // 505 to 507: the document made, or null with its failure alerted.
    OSStatus OpenGeneratorDocument(std::int32_t inCommand, class CAudioGeneratorDoc** outDocument);

private:
    class OpenClient;

    CAudioManager* mMasterMix = nullptr;
    std::unique_ptr<OpenClient> mOpenClient;
    CAudioGeneratorManagerBase* mPreviousManager = nullptr;
};
