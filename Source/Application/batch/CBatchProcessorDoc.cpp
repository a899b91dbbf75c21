/*
 * Ties the batch processor to its window, its commands and the project record. Buttons, keys and
 * menu commands arrive through ListenToMessageFromController, HandleKeyDown, HandleKeyPress and
 * ObeyCommand, and end as DoCommand calls on mProcessor or in one of the Do methods. Files from
 * the dialog or from a drop pass through DoAddFiles to mOpener, whose audio object becomes the
 * owner of the new item. Initialize has to come first, since it makes mProcessor, on which the
 * window, the items and the project record depend. MakeWindow builds the window when something
 * first asks for it, and the destructor lets go of hooks, windows, poller entries and processor in
 * that order.
 */
#include "CBatchProcessorDoc.h"

#include <QAbstractButton>

#include "AppResources.h"
#include "AudioEngineStatus.h"
#include "BatchItemRemoval.h"
#include "BatchNewItemPrms.h"
#include "BatchViewRules.h"
#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioFilePlayer.h"
#include "CAudioInsertChain.h"
#include "CAudioSelection.h"
#include "CBatchProcessor.h"
#include "CBatchProcessorItem.h"
#include "CXBPReplaceFileDLG.h"
#include "CXBatchProcessorDocWnd.h"
#include "CXBatchProcessorGUI.h"
#include "CXNavFileUtilities.h"
#include "CXStream.h"
#include "KeyModifiers.h"
#include "LException.h"
#include "StatusCodes.h"
#include "CTimePoller.h"

namespace {

constexpr OSType kPresetType = TypeCode("AFxP");
// HandleKeyPress compares typed characters with these codes; HandleKeyDown feeds it the two arrow
// codes for arrow keys that it knows by key code.
constexpr std::uint8_t kUpArrow = 30;
constexpr std::uint8_t kDownArrow = 31;
constexpr std::uint8_t kDelete = 8;

// The file dialog hands back the client it was given, and the answer comes from that client's own
// support test, 1 to accept and 0 to refuse. Without a client the file is refused.
std::uint8_t PresetTypeFilter(OSType inType, CXFileNavigationClient* inClient, std::int32_t*)
{
    return inClient != nullptr && inClient->SupportFileIdentifiedByOSType(inType) ? 1 : 0;
}

std::uint8_t PresetNameFilter(const CXString& inName, CXFileNavigationClient* inClient, std::int32_t*)
{
    return inClient != nullptr && inClient->SupportFileIdentifiedByDotExtension(inName) ? 1 : 0;
}

// Second half of DoSavePreset without arguments: the dialog returns the document as a plain
// client, and the cast finds it again. A null client or one of another class fails the cast and
// gives kNoClient, so nothing is written.
OSStatus SavePresetCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                            std::int32_t*)
{
    auto* doc = dynamic_cast<CBatchProcessorDoc*>(inClient);
    return doc == nullptr ? CXFileNavigationClient::kNoClient : doc->DoSavePreset(inURL, inReplacing);
}

} // namespace

CBatchProcessorDoc::CBatchProcessorDoc()
{
    // The type serves as the ID code too. WriteProjectData puts it at the head of the record and
    // ReadProjectData refuses a record that begins with another one.
    mIDCode = static_cast<OSType>(kDocType);
    mProjectVersion = kProjectRecordVersion;
}

CBatchProcessorDoc::~CBatchProcessorDoc()
{
    RemoveFromProjectManager();
    // Leaving, the list drops its items without closing their documents.
    CBatchProcessor::SetReplaceQuestion(nullptr, nullptr);
    // Both hooks are static, so they belong to the class and not to this processor. They are
    // cleared before anything is deleted, so that dropping the items below cannot call them.
    CBatchProcessor::SetCloseOwnerDocument(nullptr);
    // The effect-slot window and the batch window leave the processor and its
    // chain before they go.
    delete GetMixerWindow();
    if (CXWindow* window = GetDocWindow()) {
        // The document forgets the window before deleting it, so code that runs during the
        // deletion finds no document window. MakeWindow stored the same object in mWindow, which
        // is therefore cleared and not deleted a second time.
        SetDocWindow(nullptr);
        delete window;
    }
    mWindow = nullptr;
    // The poller holds plain pointers to the chain and to the processor. Both are taken off its
    // list while they still exist; after the reset below, a poll would reach freed memory.
    if (mProcessor) {
        if (CAudioInsertChain* chain = mProcessor->GetAudioSendsManager(); chain != nullptr)
            if (auto* receiver = dynamic_cast<CTimePollReceiver*>(chain); receiver != nullptr)
                CTimePoller::RemoveReceiverToTimePoller(receiver);
        CTimePoller::RemoveReceiverToTimePoller(mProcessor.get());
    }
    mProcessor.reset();
}

CXString CBatchProcessorDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Batch Processor"));
}

// Null until Initialize has made the processor, and again if its initialisation failed.
CAudioGenerator* CBatchProcessorDoc::GetAudioGeneratorRef() { return mProcessor.get(); }

// Builds the processor, hooks it to the replace question and the time poller, joins the project
// manager and finally turns the processor on. The order matters: the processor is registered with
// the poller and the project manager only after it has initialised and its chain, where one is
// required, has been found. The status returned at the end is that of the turn-on command.
OSStatus CBatchProcessorDoc::Initialize(std::uint32_t inSlots)
{
    FSRef folder;
    std::string path;
    // A missing batch folder does not stop the start-up here: the path stays empty and the
    // processor's own Initialize decides what to make of it.
    if (CAudioFileFactory::GetBatchProcFolderFSRef(&folder) == kStatusNoErr)
        path = folder.path;
    mProcessor = std::make_unique<CBatchProcessor>();
    if (const OSStatus status = mProcessor->Initialize(path, inSlots, CBatchProcessor::kDefaultBufferFrames, 1);
        status != kStatusNoErr) {
        // Dropping the half-made processor keeps mProcessor either null or initialised, which is
        // what the null tests in the other methods rely on.
        mProcessor.reset();
        return status;
    }
    mProcessor->SetOwnerUniqueID(GetUniqueID());
    CBatchProcessor::SetReplaceQuestion(&CXBPReplaceFileDLG::AskForBatch, nullptr);
    // The chain of effect slots, when the program makes chains: its window
    // comes from the effects button, its meters follow the time poller.
    if (CAudioInsertChain::GetFactory() != nullptr) {
        CAudioInsertChain* chain = mProcessor->GetAudioSendsManager();
        if (chain == nullptr)
            return kStatusNilPointer;
        // The chain is polled only if its class is also a time poll receiver. The destructor
        // repeats the same cast, so what is added here is what is removed there.
        if (auto* receiver = dynamic_cast<CTimePollReceiver*>(chain); receiver != nullptr)
            CTimePoller::AddReceiverToTimePoller(receiver);
    }
    CTimePoller::AddReceiverToTimePoller(mProcessor.get());
    AddToProjectManager();
    // The command takes its value by pointer; the local variable needs to live only for the length
    // of the call.
    std::uint32_t on = 1;
    return mProcessor->DoCommand(kAGCmdTurnOn, &on);
}

// Safe to call repeatedly: once the window exists it returns at once with no error. After a
// failure mWindow stays null, so the next call tries again from the start.
OSStatus CBatchProcessorDoc::MakeWindow()
{
    if (mWindow != nullptr)
        return kStatusNoErr;
    if (!mProcessor)
        return kStatusNilPointer;
    auto* window = new CXBatchProcessorDocWnd(this);
    if (const OSStatus status = window->Initialize(mProcessor.get()); status != kStatusNoErr) {
        delete window;
        return status;
    }
    // Set only after Initialize has succeeded, so a window that failed to build is never seen by
    // other methods. From here mWindow and the base class's document window are the same object.
    mWindow = window;
    SetDocWindow(mWindow);
    if (CXBatchProcessorGUI* table = mWindow->GetTable(); table != nullptr)
        table->SetFileHandler([this](const std::vector<std::string>& inPaths, std::int32_t inPosition) {
            return DoAddFiles(inPaths, inPosition);
        });
    // The buttons send their control IDs to the document.
    for (std::int32_t id : {kMsgEffectsButton, 2214, 2217, 2218, 2300, 2301, 2302})
        if (auto* button = qobject_cast<QAbstractButton*>(mWindow->FindControlByID(TypeCode("cBtn"), id));
            button != nullptr)
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, id] { ListenToMessageFromController(id, nullptr); });
    return kStatusNoErr;
}

CXBatchProcessorDocWnd* CBatchProcessorDoc::GetBatchWindow()
{
    // The status is dropped on purpose of the interface: a failed build shows itself as the null
    // pointer returned below.
    MakeWindow();
    return mWindow;
}

DialogWindowRef CBatchProcessorDoc::GetWindow()
{
    // The base class answers with the document window, which MakeWindow sets, so the window has to
    // be made before the base is asked.
    MakeWindow();
    return CAudioGeneratorDoc::GetWindow();
}

void CBatchProcessorDoc::Show()
{
    MakeWindow();
    CAudioGeneratorDoc::Show();
}

CXString CBatchProcessorDoc::GetDescriptor()
{
    // Asking for the title does not build the window; until there is one, the fixed title stands
    // in.
    return mWindow != nullptr ? CAudioGeneratorDoc::GetDescriptor() : CXString(std::string(CXBatchProcessorDocWnd::kTitle));
}

// Writes ID code, version and then the processor's own record. Failures travel as LException
// inside the block and leave as a status. Bytes already written before a failure stay in the
// stream, and outLength is then not set.
OSStatus CBatchProcessorDoc::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        LException::ThrowIfNil(mProcessor.get());
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(GetProjectClientIDCode()) << GetProjectVersion();
        LException::ThrowIfError(mProcessor->WriteProjectData(inStream, nullptr));
        // The length is the distance the marker has moved, so it includes the header: four bytes
        // of ID, four of version and, say, 100 from the processor give 108.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CBatchProcessorDoc::WriteProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// Reads in the order of WriteProjectData. ID code and version are both checked before the
// processor is given the stream, so a foreign or unreadable record leaves the processor's settings
// as they were, though the marker has moved past what was read.
OSStatus CBatchProcessorDoc::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(mProcessor.get());
        const std::int64_t start = inStream->GetMarker();
        int idCode = 0;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != GetProjectClientIDCode())
            LException::Throw(kStatusProjectDataForeign);
        float version = 0.0f;
        *inStream >> version;
        // An exact comparison of floats works here because the writer stores the same float
        // constant, and no arithmetic is done on it in between.
        if (version != GetProjectVersion())
            LException::Throw(kStatusProjectVersionUnreadable);
        LException::ThrowIfError(mProcessor->ReadProjectData(inStream, nullptr));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CBatchProcessorDoc::ReadProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// Zero without a processor, so AskForCommandStatus then keeps the commands that need items
// disabled.
std::uint32_t CBatchProcessorDoc::GetTracksCount() const { return mProcessor ? mProcessor->GetTracksCount() : 0; }

OSStatus CBatchProcessorDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    switch (inMessage) {
    case 2214:
        // The button and the menu command share one path, so a change to command 1655 in
        // ObeyCommand changes both.
        ObeyCommand(kBPDocCmdAddFiles, nullptr);
        return kStatusNoErr;
    case 2217:
        DoSetDestinationFolder();
        return kStatusNoErr;
    case 2218:
        ObeyCommand(kBPDocCmdShowItemFile, nullptr);
        return kStatusNoErr;
    case 2300:
        if (mProcessor)
            mProcessor->DoCommand(kBPCmdReset, nullptr);
        return kStatusNoErr;
    case 2301:
        DoLoadPreset();
        return kStatusNoErr;
    case 2302:
        DoSavePreset();
        return kStatusNoErr;
    default: // 2213 among them: the effect-slot window
        return CAudioGeneratorDoc::ListenToMessageFromController(inMessage, ioParam);
    }
}

// True means that the command was recognised, not that something was done: a cancelled dialog or
// an empty selection also answers true. Unknown commands go on to the base class.
bool CBatchProcessorDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    switch (inCommand) {
    case CXBatchProcessorDocWnd::kCmdHideBatchWindow:
        if (mWindow != nullptr)
            mWindow->hide();
        return true;
    case kBPDocCmdAddFiles: {
        CXNavFileUtilities dialogs;
        std::vector<FSRef> files;
        if (dialogs.ModalAskGetFileList(files, nullptr, nullptr, nullptr, "Add audio files to the Batch Processor") ==
            kStatusNoErr) {
            std::vector<std::string> paths;
            for (const FSRef& file : files)
                paths.push_back(file.path);
            // Position -1 appends. When the dialog is cancelled or fails, this is not reached and
            // the list stays as it is.
            DoAddFiles(paths, -1);
        }
        return true;
    }
    case kBPDocCmdRemoveSelected:
    case kBPDocCmdRemoveAll:
        RemoveItems(inCommand == kBPDocCmdRemoveAll);
        return true;
    case kBPDocCmdShowItemFile: {
        // The item comes from the caller's pointer when there is one, otherwise from the
        // selection. With no processor or no selected item there is nothing to show, and the
        // command still counts as handled.
        std::int32_t item = 0;
        if (ioParam != nullptr)
            item = *static_cast<std::int32_t*>(ioParam);
        else if (!mProcessor || !mProcessor->IsThereASelectedItem(&item))
            return true;
        DoEditItemWaveform(item);
        return true;
    }
    case kBPDocCmdExtendUp:
    case kBPDocCmdExtendDown:
    case kBPDocCmdMoveUp:
    case kBPDocCmdMoveDown:
        MoveSelection(inCommand);
        return true;
    default:
        return CAudioGeneratorDoc::ObeyCommand(inCommand, ioParam);
    }
}

// Enabling follows the lock and the contents of the list: removing the selection needs a selected
// item, removing all needs at least one item.
bool CBatchProcessorDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                             std::string& outText)
{
    const bool hasItems = GetTracksCount() > 0;
    switch (inCommand) {
    case kBPDocCmdAddFiles:
        outEnabled = !AreCmdsLocked();
        return true;
    case kBPDocCmdRemoveSelected:
    case 1667:
        outEnabled = !AreCmdsLocked() && mProcessor && mProcessor->IsThereASelectedItem(nullptr);
        return true;
    case kBPDocCmdRemoveAll:
    case 1666:
        outEnabled = !AreCmdsLocked() && hasItems;
        return true;
    case 1110:
    case static_cast<std::int32_t>(TypeCode("rvrt")):
    case static_cast<std::int32_t>(TypeCode("new ")):
    case static_cast<std::int32_t>(TypeCode("open")):
    case static_cast<std::int32_t>(TypeCode("save")):
    case static_cast<std::int32_t>(TypeCode("svas")):
        // The base gives the text; the document has no file.
        CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
        // Must come after the call to the base, which may have enabled the command while filling
        // in the text.
        outEnabled = false;
        return true;
    default: {
        const bool answered = CAudioGeneratorDoc::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
        // The lock can only take away: a command that the base left disabled stays disabled, and
        // the base's answer is returned unchanged.
        if (AreCmdsLocked())
            outEnabled = false;
        return answered;
    }
    }
}

// Translates a character into a document command, with Shift choosing the second meaning: arrow up
// moves the selection and Shift with it extends, Delete removes the selection and Shift with it
// removes all. Zero marks a character without a command and is passed on.
OSStatus CBatchProcessorDoc::HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                            std::uint32_t inKeyboard)
{
    const bool shift = (inModifiers & kModifierShift) != 0;
    std::int32_t command = 0;
    if (inChar == kUpArrow)
        command = shift ? kBPDocCmdExtendUp : kBPDocCmdMoveUp;
    else if (inChar == kDownArrow)
        command = shift ? kBPDocCmdExtendDown : kBPDocCmdMoveDown;
    else if (inChar == kDelete)
        command = shift ? kBPDocCmdRemoveAll : kBPDocCmdRemoveSelected;
    if (command == 0)
        return CCommandHandler::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    ObeyCommand(command, nullptr);
    return kStatusNoErr;
}

// Turns the arrows' key codes into the characters that HandleKeyPress knows, so the Shift rule is
// kept in one place. Key code 126, for example, goes on as character 30.
OSStatus CBatchProcessorDoc::HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                           std::uint32_t inKeyboard)
{
    constexpr std::uint32_t kKeyUp = 126;
    constexpr std::uint32_t kKeyDown = 125;
    if (inKeyCode == kKeyUp)
        return HandleKeyPress(kUpArrow, inKeyCode, inModifiers, inKeyboard);
    if (inKeyCode == kKeyDown)
        return HandleKeyPress(kDownArrow, inKeyCode, inModifiers, inKeyboard);
    return CAudioGeneratorDoc::HandleKeyDown(inChar, inKeyCode, inModifiers, inKeyboard);
}

// Reduces the selection to its first and last item, lets BatchViewRules work out the new pair, and
// then selects again from scratch. The result is therefore one unbroken run: if the rules answer 3
// and 5, items 3, 4 and 5 are selected and no others.
void CBatchProcessorDoc::MoveSelection(std::int32_t inCommand)
{
    if (!mProcessor || mProcessor->GetTracksCount() == 0)
        return;
    std::int32_t first = 0;
    std::int32_t last = 0;
    mProcessor->GetFirstAndLastSelectedItems(&first, &last);
    using BatchViewRules::Move;
    const Move move = inCommand == kBPDocCmdExtendUp     ? Move::kExtendUp
                      : inCommand == kBPDocCmdExtendDown ? Move::kExtendDown
                      : inCommand == kBPDocCmdMoveUp     ? Move::kUp
                                                         : Move::kDown;
    BatchViewRules::MoveSelection(move, first, last, static_cast<std::int32_t>(mProcessor->GetTracksCount()), &first,
                                  &last);
    // Everything is deselected first, since the loop only adds; without this, items outside the
    // new range would stay selected.
    mProcessor->DoCommand(kBPCmdDeselectAll, nullptr);
    for (std::int32_t n = first; n <= last; ++n)
        mProcessor->DoCommand(kBPCmdSelectItem, &n);
}

// Alt is read at the moment of the call, not taken from the key event, so it also counts when the
// command comes from a menu. Asking for the window builds it if needed.
void CBatchProcessorDoc::RemoveItems(bool inAll)
{
    // The list is cleared silently when it is already empty.
    BatchItemRemoval::Remove(mProcessor.get(), inAll ? BatchItemRemoval::Target::kAll : BatchItemRemoval::Target::kSelected,
                             (CurrentKeyModifiers() & kModifierAlt) != 0, GetBatchWindow(), false);
}

// The record is passed to the processor as it is and also carries the answer: callers read the new
// item from it afterwards. A null request and a missing processor give different statuses.
OSStatus CBatchProcessorDoc::DoAddNewTrackByNewItemPrms(BatchNewItem* ioRequest)
{
    if (ioRequest == nullptr)
        return kStatusNilPointer;
    if (!mProcessor)
        return kStatusMissingObject;
    return mProcessor->DoCommand(kBPCmdAddItem, ioRequest);
}

OSStatus CBatchProcessorDoc::DoAddNewTrackByEditorRequest(BatchNewItemPrms* ioRequest)
{
    if (ioRequest == nullptr)
        return kStatusNilPointer;
    BatchNewItem request;
    request.position = ioRequest->itemID;
    request.owner = ioRequest->player;
    request.selection = ioRequest->selection;
    const OSStatus status = DoAddNewTrackByNewItemPrms(&request);
    // Copied back whatever the status, so the caller must look at the status before using the
    // item.
    ioRequest->item = request.item;
    return status;
}

// Opens the file first, because an item needs an audio object as its owner. A missing opener and
// one that answers null end in the same status, and the list is not touched.
OSStatus CBatchProcessorDoc::DoAddNewTrackFromFile(const std::string& inPath, const CAudioSelection* inSelection,
                                                   std::int32_t inPosition)
{
    if (inPath.empty())
        return kStatusNilPointer;
    if (!mProcessor)
        return kStatusMissingObject;
    CAudioFilePlayer* owner = mOpener ? mOpener(inPath) : nullptr;
    if (owner == nullptr)
        return kStatusNilPointer;
    BatchNewItem request;
    request.position = inPosition;
    request.owner = owner;
    request.selection = const_cast<CAudioSelection*>(inSelection);
    const OSStatus status = DoAddNewTrackByNewItemPrms(&request);
    // Success without an item is reported as a failure, so kStatusNoErr from here means that an
    // item was made.
    return status == kStatusNoErr && request.item == nullptr ? kStatusNilPointer : status;
}

// A file that fails does not stop the others; the first error is remembered and returned at the
// end.
OSStatus CBatchProcessorDoc::DoAddFiles(const std::vector<std::string>& inPaths, std::int32_t inPosition)
{
    OSStatus result = kStatusNoErr;
    std::int32_t position = inPosition;
    for (const std::string& path : inPaths) {
        const OSStatus status = DoAddNewTrackFromFile(path, nullptr, position);
        if (status != kStatusNoErr && result == kStatusNoErr)
            result = status;
        // The position advances only after a success, so failures leave no gap. Three files from
        // position 3 go to 3, 4 and 5; if the second fails, the third goes to 4. The value -1
        // never advances, so each file is appended.
        if (status == kStatusNoErr && position > 0)
            ++position;
    }
    // The window comes forward even if some or all files failed; only an empty list leaves it
    // alone.
    if (!inPaths.empty() && GetBatchWindow() != nullptr) {
        mWindow->show();
        mWindow->raise();
    }
    return result;
}

OSStatus CBatchProcessorDoc::DoEditItemWaveform(std::int32_t inItem)
{
    CBatchProcessorItem* item = mProcessor ? mProcessor->GetItemByID(inItem) : nullptr;
    if (item == nullptr || item->GetFileOwner() == nullptr)
        return kStatusNilPointer;
    const std::int32_t code = item->GetChannelCode();
    // The range uses the item's own channels and frames, so the editor selects the part that the
    // item covers and not the whole file. It is a local object, passed by reference for the length
    // of the call.
    const CAudioSelection range(static_cast<std::uint16_t>(code), item->GetAudioTrackItemStartFrame(),
                                item->GetAudioTrackItemEndFrame());
    return mShower ? mShower(item->GetFileOwner(), range) : kStatusNilPointer;
}

OSStatus CBatchProcessorDoc::DoClearBatchProcessor()
{
    // Without a processor there is nothing to clear, which counts as success, unlike in the
    // methods that need one.
    return mProcessor ? mProcessor->DoCommand(kBPCmdClearTable, nullptr) : kStatusNoErr;
}

OSStatus CBatchProcessorDoc::DoLoadPreset()
{
    CXNavFileUtilities dialogs;
    FSRef file;
    const OSStatus status =
        dialogs.ModalAskChooseOneFile(file, &PresetTypeFilter, &PresetNameFilter, this, "Load a batch preset");
    // A cancelled or failed dialog returns its own status and no preset is loaded.
    return status == kStatusNoErr ? DoLoadPreset(file.path) : status;
}

OSStatus CBatchProcessorDoc::DoLoadPreset(const std::string& inPath)
{
    if (!mProcessor || inPath.empty())
        return kStatusNilPointer;
    // The command takes a pointer to a modifiable string, so a copy is passed and the caller's
    // const path stays untouched.
    std::string path = inPath;
    return mProcessor->DoCommand(kBPCmdLoadPreset, &path);
}

OSStatus CBatchProcessorDoc::DoSavePreset()
{
    CXNavFileUtilities dialogs;
    // The writing is done by SavePresetCallback, which gets this document back as its client and
    // calls the other DoSavePreset with the chosen path.
    return dialogs.AskPutFile(CXString("Untitled.bpc"), kPresetType, &SavePresetCallback, GetWindow(), this,
                              "Save the batch preset");
}

OSStatus CBatchProcessorDoc::DoSavePreset(const std::string& inPath, bool inReplace)
{
    if (!mProcessor || inPath.empty())
        return kStatusNilPointer;
    return mProcessor->DoSavePreset(inPath, inReplace);
}

OSStatus CBatchProcessorDoc::DoSetDestinationFolder()
{
    CXNavFileUtilities dialogs;
    FSRef folder;
    const OSStatus status = dialogs.ModalAskChooseFolder(folder, "Please select the destination folder:");
    return status == kStatusNoErr ? DoSetDestinationFolder(folder.path) : status;
}

OSStatus CBatchProcessorDoc::DoSetDestinationFolder(const std::string& inPath)
{
    if (!mProcessor || inPath.empty())
        return kStatusNilPointer;
    // Copied for the same reason as the path in DoLoadPreset.
    std::string path = inPath;
    return mProcessor->DoCommand(kBPCmdSetDestination, &path);
}

bool CBatchProcessorDoc::SupportFileIdentifiedByOSType(OSType inFileType) { return inFileType == kPresetType; }

// The length test comes first, so the subtraction cannot go below zero, and it asks for at least
// one character before the extension: "a.bpc" passes, ".bpc" alone does not. The comparison is
// case-sensitive.
bool CBatchProcessorDoc::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    const std::string& name = inFileName.GetUTF8();
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".bpc") == 0;
}
