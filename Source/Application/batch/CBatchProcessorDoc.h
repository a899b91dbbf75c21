#pragma once
// CBatchProcessorDoc: the batch processor's permanent document, a generator
// document of type 7 (as the PlayList's) that lives from start-up to the
// application's tear-down. It owns the batch processor and its window, turns
// the window's buttons, keys and menu commands into model commands, asks for
// preset files and the destination folder, shows the processor's chain of
// effect slots in the insert effects window, and adds items for the
// application and the editor documents. It has no file of its own: save,
// revert and close do nothing, so walks over the generator documents (quit,
// close all) leave it to the tear-down. Items always come with an editor
// document: files are opened (or found open) in editor documents first,
// through the opener the application installs.
// Its project record (big-endian) is its document type 7 (signed 32-bit),
// the version 1.1 (float) and the batch processor's generator record (gains
// and effect chain). The list of items and the batch settings are not part
// of a project.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAudioGeneratorDoc.h"
#include "MacTypes.h"

class CAudioFilePlayer;
class CAudioSelection;
class CBatchProcessor;
class CXBatchProcessorDocWnd;
class CXStream;
struct BatchNewItem;
struct BatchNewItemPrms;

// Commands of the document.
constexpr std::int32_t kBPDocCmdRemoveSelected = 1660;
constexpr std::int32_t kBPDocCmdRemoveAll = 1661;
constexpr std::int32_t kBPDocCmdShowItemFile = 1668;   // std::int32_t* item or null (first selected)
constexpr std::int32_t kBPDocCmdExtendUp = 1669;
constexpr std::int32_t kBPDocCmdExtendDown = 1670;
constexpr std::int32_t kBPDocCmdMoveUp = 1671;
constexpr std::int32_t kBPDocCmdMoveDown = 1672;
constexpr std::int32_t kBPDocCmdAddFiles = 1655;

class CBatchProcessorDoc : public CAudioGeneratorDoc {
public:
    // The document type, the ID code of its project record.
    static constexpr std::int32_t kDocType = kDocTypeBatchProcessor;
    static constexpr float kProjectRecordVersion = 1.1f;

    // Opens a file in an editor document (or finds the open one) and answers
    // its audio object, or null.
    using Opener = std::function<CAudioFilePlayer*(const std::string& inPath)>;
    // Brings the editor of a file owner to the front with the range selected.
    using Shower = std::function<OSStatus(CAudioFilePlayer* inOwner, const CAudioSelection& inRange)>;

    CBatchProcessorDoc();
    ~CBatchProcessorDoc() override;

    // The processor with the batch folder and the slots; the document then
    // joins the project manager. The processor's chain of effect slots is
    // required ('nilP') when the program makes chains. The window is made
    // when it is first needed.
    OSStatus Initialize(std::uint32_t inSlots);
    void SetOpener(Opener inOpener) { mOpener = std::move(inOpener); }
    void SetShower(Shower inShower) { mShower = std::move(inShower); }

    CBatchProcessor* GetProcessor() const { return mProcessor.get(); }
    // The batch window (also the document window, which the file dialogs
    // and alerts attach to as sheets), made on first demand; null when it
    // cannot be built.
    CXBatchProcessorDocWnd* GetBatchWindow();
    bool HasMadeBatchWindow() const { return mWindow != nullptr; }
    DialogWindowRef GetWindow() override;
    void Show() override;
    // The window's title, also before the window is made.
    CXString GetDescriptor() override;
    std::uint32_t GetTracksCount() const;

    // ---- Generator document ----------------------------------------------------
    std::uint32_t GetType() const override { return kDocTypeBatchProcessor; }
    CXString GetTypeDescriptor() override;
    CAudioGenerator* GetAudioGeneratorRef() override;
    std::uint8_t AskPermToHideWhenHideAllDocs() override { return 0; }
    bool IsPermanent() const override { return true; }
    // No file: nothing to close, save, revert or open.
    OSStatus DoClose() override { return 0; }
    OSStatus DoSave() override { return 0; }
    OSStatus DoSaveAs() override { return 0; }
    OSStatus DoSaveAs(const std::string&, bool) override { return 0; }
    OSStatus DoSaveACopyAs() override { return 0; }
    OSStatus DoSaveACopyAs(const std::string&, bool) override { return 0; }
    OSStatus DoRevert() override { return 0; }
    OSStatus DoOpen() override { return 0; }
    OSStatus DoOpen(const std::string&) override { return 0; }
    using CAudioGeneratorDoc::DoOpen;
    using CAudioGeneratorDoc::DoSaveACopyAs;
    using CAudioGeneratorDoc::DoSaveAs;

    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    OSStatus HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                            std::uint32_t inKeyboard) override;
    // The arrows carry no text, so they arrive here by their key codes only.
    OSStatus HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                           std::uint32_t inKeyboard) override;
    // The window's buttons (their control IDs); 2213 shows or hides the
    // effect-slot window.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* ioParam) override;

    // Items for the rest of the program.
    OSStatus DoAddNewTrackByNewItemPrms(BatchNewItem* ioRequest);
    // The editor document's request (application command 1656).
    OSStatus DoAddNewTrackByEditorRequest(BatchNewItemPrms* ioRequest);
    // Opens each file in an editor document and adds it from the position on
    // (-1: append), in order.
    OSStatus DoAddNewTrackFromFile(const std::string& inPath, const CAudioSelection* inSelection,
                                   std::int32_t inPosition);
    OSStatus DoAddFiles(const std::vector<std::string>& inPaths, std::int32_t inPosition);
    OSStatus DoEditItemWaveform(std::int32_t inItem);
    OSStatus DoClearBatchProcessor();

    // Presets and folder with their dialogs, and without.
    OSStatus DoLoadPreset();
    OSStatus DoLoadPreset(const std::string& inPath);
    OSStatus DoSavePreset();
    OSStatus DoSavePreset(const std::string& inPath, bool inReplace);
    OSStatus DoSetDestinationFolder();
    OSStatus DoSetDestinationFolder(const std::string& inPath);

    // The project record; the byte count goes through outLength when given.
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    bool SupportFileIdentifiedByOSType(OSType inFileType) override;
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;

private:
    OSStatus MakeWindow();
    void RemoveItems(bool inAll);
    void MoveSelection(std::int32_t inCommand);

    std::unique_ptr<CBatchProcessor> mProcessor;
    CXBatchProcessorDocWnd* mWindow = nullptr; // owned
    Opener mOpener;
    Shower mShower;
};
