/*
 * Ties one audio sample to an editor window, an undo history and the project; Initialize builds
 * these up and the destructor takes them apart. Commands enter at ObeyCommand, which fetches the
 * selection to edit and hands it to ObeyEditCommand. Most edits then run through DoEditWithUndo,
 * which wraps DoEditCommand in an undo step. Saving runs through a dialog whose static callback
 * finds its way back to the document, and a successful Save or Save As clears the history. The
 * cycle flag and the two trim offsets are shared by all editor documents.
 */
#include "CAudioFileEditorDoc.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "AppResources.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFile.h"
#include "CAudioFileClipboard.h"
#include "CAudioFileFactory.h"
#include "CPhysicalFileSaver.h"
#include "CAudioFilePrms.h"
#include "CAudioFileProcessor.h"
#include "CAudioGeneratorManager.h"
#include "CAudioIOProcessor.h"
#include "CAudioInsertChain.h"
#include "CAudioLoop.h"
#include "CAudioManager.h"
#include "CAudioSample.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CEditorProcessing.h"
#include "CEfxNormalizeTo.h"
#include "CFile.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "CTestGenerator.h"
#include "CTimePoller.h"
#include "CUndoRedoManager.h"
#include "CXAlert.h"
#include "StReleaser.h"
#include "CXAudioFileEditorWnd.h"
#include "EditorSheetRecords.h"
#include "CXFileUtilities.h"
#include "CXNavFileUtilities.h"
#include "LException.h"
#include "PlayerAppChunk.h"
#include "StartupTrace.h"
#include "StatusCodes.h"

namespace {

// Turns a four-character code into the signed type of the commands. It is constexpr so that the
// result can stand as a case label in ObeyEditCommand.
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

constexpr std::int16_t kEditErrorStrings = 12017;
constexpr std::int16_t kProcessErrorStrings = 12003;
constexpr std::int32_t kSampleCmdRedrawViews = 122;
constexpr OSStatus kStatusFileExists = -48;

// Read once in each document's Initialize, so a change reaches documents opened afterwards and not
// those already open.
std::uint8_t gSetCycleONFlag = 1;
// The trim offsets are in frames: how much audio the cut and trim commands leave standing before
// and after the point they cut to.
std::uint32_t gOffsetBeforeTrim = 0;
std::uint32_t gOffsetAfterTrim = 0;

OSStatus ErrorCode(const LException& inException)
{
    return static_cast<OSStatus>(inException.GetErrorCode());
}

} // namespace

// ---- Module settings ------------------------------------------------------------------------------------------

void CAudioFileEditorDoc::SetCycleONFlag(std::uint8_t inOn)
{
    gSetCycleONFlag = inOn;
}

std::uint8_t CAudioFileEditorDoc::GetCycleONFlag()
{
    return gSetCycleONFlag;
}

void CAudioFileEditorDoc::SetOffsetBeforeTrim(std::uint32_t inFrames)
{
    gOffsetBeforeTrim = inFrames;
}

std::uint32_t CAudioFileEditorDoc::GetOffsetBeforeTrim()
{
    return gOffsetBeforeTrim;
}

void CAudioFileEditorDoc::SetOffsetAfterTrim(std::uint32_t inFrames)
{
    gOffsetAfterTrim = inFrames;
}

std::uint32_t CAudioFileEditorDoc::GetOffsetAfterTrim()
{
    return gOffsetAfterTrim;
}

// Moves a cut point earlier by the offset, but not below inMinimum. With an offset of 100 and a
// minimum of 0, position 500 gives 400 and position 80 gives 0. The sum is made in 64 bits so that
// a large offset cannot wrap round and pass the comparison.
std::uint32_t CAudioFileEditorDoc::AdjustByOffsetBeforeTrim(std::uint32_t inPosition, std::uint32_t inMinimum)
{
    const std::uint64_t floor = static_cast<std::uint64_t>(gOffsetBeforeTrim) + inMinimum;
    return floor < inPosition ? inPosition - gOffsetBeforeTrim : inMinimum;
}

// The counterpart for the end: moves the point later, but not past inMaximum. With an offset of
// 100, position 500 gives 600 in a file of 1000 frames and 550 in one of 550.
std::uint32_t CAudioFileEditorDoc::AdjustByOffsetAfterTrim(std::uint32_t inPosition, std::uint32_t inMaximum)
{
    const std::uint64_t sum = static_cast<std::uint64_t>(inPosition) + gOffsetAfterTrim;
    return sum < inMaximum ? static_cast<std::uint32_t>(sum) : inMaximum;
}

// ---- Construction ----------------------------------------------------------------------------------------------

CAudioFileEditorDoc::CAudioFileEditorDoc()
{
    mIDCode = static_cast<OSType>(kDocTypeAudioFileEditor);
    mProjectVersion = kProjectVersion;
}

// Works from the outside in: windows, undo history and timers let go of the sample before its
// reference is given up. The sample may be null here, because a document whose file did not open
// is destroyed the same way.
CAudioFileEditorDoc::~CAudioFileEditorDoc()
{
    Hide();
    delete mLoopWindow.data();
    delete mMarkerWindow.data();
    if (mSample != nullptr) {
        // The turn-on command takes its state by pointer; 0 switches the sample off before its
        // listeners hear that it is going.
        std::uint32_t off = 0;
        mSample->DoCommand(kAGCmdTurnOn, &off);
        mSample->BroadcastItWillDispose();
    }
    StopReceiving();
    // The sample was registered as an undo client, so the history and the client list are emptied
    // while it still exists.
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr) {
        undo->DoCommand(kUndoRedoCmdClearHistory, nullptr);
        undo->RemoveAllUndoRedoClients();
    }
    CTimePoller::RemoveReceiverToTimePoller(this);
    if (mSample != nullptr) {
        // The chain is reached through the sample, so it has to leave the poller before the sample
        // is released.
        if (auto* chain = dynamic_cast<CTimePollReceiver*>(mSample->GetAudioSendsManager()); chain != nullptr)
            CTimePoller::RemoveReceiverToTimePoller(chain);
        CTimePoller::RemoveReceiverToTimePoller(mSample);
        // The same casts as in Initialize, so that the receiver taken out is the very pointer that
        // was put in.
        static_cast<CController*>(static_cast<CAudioGenerator*>(mSample))
            ->RemoveReceiver(static_cast<CTimePollReceiver*>(this));
        mSample->SetAudioManager(nullptr, 0);
        // The member is cleared before the release, so code that comes back to this document
        // meanwhile finds no sample rather than one being destroyed.
        CAudioSample* sample = mSample;
        mSample = nullptr;
        sample->Release(nullptr);
    }
}

// Opens the file, builds the window round the sample, then connects undo, mixer, timers and
// project. Failures leave by LException; from the moment mSample is set, the destructor undoes
// whatever has been done so far.
void CAudioFileEditorDoc::Initialize(const FSRef* inFile, CAudioManager* inMix, std::uint32_t inEffectSlots,
                                     std::uint8_t inRaw, CAudioFilePrms* inRawPrms)
{
    LException::ThrowIfNil(inFile);
    FSRef file = *inFile;
    std::error_code error;
    // A symbolic link is replaced by the file it points to, so the sample works with the target's
    // own path.
    if (std::filesystem::is_symlink(file.path, error))
        file.path = std::filesystem::canonical(file.path, error).string();

    // The non-throwing new makes a failed allocation a null pointer, which ThrowIfNil turns into
    // the LException the callers expect.
    auto* sample = new (std::nothrow) CAudioSample();
    LException::ThrowIfNil(sample);
    const OSStatus opened = sample->Initialize(file, 0, 7, inEffectSlots, CAudioSample::kEditorBufferFrames, inRaw,
                                               inRawPrms);
    if (opened != kStatusNoErr) {
        // The sample is not yet in mSample, so the destructor would not find it; it has to be
        // released here.
        sample->Release(nullptr);
        // The file factory has told the user why the file did not open.
        mOpenFailureReported = true;
        LException::Throw(opened);
    }
    StartupTrace::Mark("open: file read");
    // Set only after the file has opened. Until then the queries below answer as for a document
    // without a sound.
    mSample = sample;
    mSample->SetOwnerUniqueID(GetUniqueID());
    static_cast<CController*>(static_cast<CAudioGenerator*>(mSample))
        ->AddReceiver(static_cast<CTimePollReceiver*>(this));

    auto* window = new (std::nothrow) CXAudioFileEditorWnd(CXAudioFileEditorWnd::kWindowName,
                                                           CXAudioFileEditorWnd::kInterfaceFile, this);
    LException::ThrowIfNil(window);
    // The window goes to the document before its own Initialize runs, so it already has an owner
    // if that throws.
    SetDocWindow(window);
    NameDocWindow(mSample->GetName().GetUTF8());
    LException::ThrowIfError(window->Initialize(mSample));

    // Undo is optional: without a manager the document still opens and its edits run without
    // steps.
    if (InitUndoRedoManager() == kStatusNoErr && GetUndoRedoManager() != nullptr) {
        GetUndoRedoManager()->AddUndoRedoClient(mSample);
        OfferUndoRedoWindow();
    }
    StartupTrace::Mark("open: editor window built");
    mSample->DoCommand(kPlayerMsgRedraw, nullptr);
    std::uint32_t frames = mSample->GetNumOfFrames();
    mSample->DoCommand(kPlayerCmdUpdateNumOfFrames, &frames);
    // The command reads its value through a pointer to 32 bits, so the one-byte flag is widened
    // into a local first.
    std::uint32_t cycle = gSetCycleONFlag;
    mSample->DoCommand(kTransportCmdSetCycle, &cycle);
    LException::ThrowIfError(mSample->SetAudioManager(inMix, 0));

    // The chain is required, and a sample without one fails to open. Its polling interface is
    // optional and is registered only when present.
    CAudioInsertChain* chain = LException::ThrowIfNil(mSample->GetAudioSendsManager());
    MakeEffectsButton();
    if (auto* poll = dynamic_cast<CTimePollReceiver*>(chain); poll != nullptr)
        CTimePoller::AddReceiverToTimePoller(poll);
    CTimePoller::AddReceiverToTimePoller(mSample);
    CTimePoller::AddReceiverToTimePoller(this);
    AddToProjectManager();
    // The sample is switched on after the mixer, timers and project are connected, not before.
    std::uint32_t on = 1;
    mSample->DoCommand(kAGCmdTurnOn, &on);
    ObeyCommand(EditorCmd::kDeselectRegion, nullptr);
}

// The form for callers without a mixer at hand: it takes the one of the document manager and
// throws when either is missing.
void CAudioFileEditorDoc::Initialize(const FSRef* inFile, std::uint32_t inEffectSlots, std::uint8_t inRaw,
                                     CAudioFilePrms* inRawPrms)
{
    LException::ThrowIfNil(inFile);
    CAudioGeneratorManager* manager = LException::ThrowIfNil(CAudioGeneratorManager::GetAudioGeneratorManager());
    Initialize(inFile, LException::ThrowIfNil(manager->GetAudioManager()), inEffectSlots, inRaw, inRawPrms);
}

// ---- Queries ------------------------------------------------------------------------------------------------------

CXAudioFileEditorWnd* CAudioFileEditorDoc::GetEditorWindow() const
{
    // Null without a window or with one of another class, so the callers test the result before
    // they use it.
    return dynamic_cast<CXAudioFileEditorWnd*>(GetDocWindow());
}

CXString CAudioFileEditorDoc::GetTypeDescriptor()
{
    return CXString(AppResources::CopyLocalizedString("Localizable", "Audio Sample"));
}

CAudioGenerator* CAudioFileEditorDoc::GetAudioGeneratorRef()
{
    return mSample;
}

// Fails without a sample, without an audio file or with a null outFile; otherwise the audio file's
// own status is returned, which the save code uses to tell whether the file can still be located.
OSStatus CAudioFileEditorDoc::GetFileSpecifier(FSRef* outFile)
{
    if (mSample == nullptr || outFile == nullptr || mSample->GetAudioFile() == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return mSample->GetAudioFile()->GetSpecifier(outFile);
}

OSType CAudioFileEditorDoc::GetFileType()
{
    return mSample != nullptr ? mSample->GetAudioFileType() : kAnyFileType;
}

CXString CAudioFileEditorDoc::GetDescriptor()
{
    if (GetDocWindow() != nullptr)
        return CDocument::GetDescriptor();
    // Without a window the file names the document; one still being made
    // (no file yet, or none it could open) is nameless, as any document
    // without a window. The documents drawer paints the name of every open
    // document, also while a question about this one is up.
    FSRef file;
    if (GetFileSpecifier(&file) != kStatusNoErr)
        return CXString(std::string());
    return CXString(std::filesystem::path(file.path).filename().string());
}

// The sample's name when it has one, otherwise the document's descriptor.
CXString CAudioFileEditorDoc::GetProposedFileName()
{
    if (mSample != nullptr)
        if (CXString name = mSample->GetName(); !name.GetUTF8().empty())
            return name;
    return GetDescriptor();
}

bool CAudioFileEditorDoc::IsModified() const
{
    return mSample != nullptr && mSample->IsDirty();
}

bool CAudioFileEditorDoc::IsRamBased() const
{
    return mSample != nullptr && mSample->IsRamBased();
}

// The caller releases the result, as the Save As methods below do. It is null without a sample.
CAudioFilePrms* CAudioFileEditorDoc::GetAudioFilePrms()
{
    return mSample != nullptr ? mSample->GetAudioFilePrms() : nullptr;
}

std::uint32_t CAudioFileEditorDoc::GetNumOfRegions()
{
    return mSample != nullptr ? mSample->GetNumOfRegions() : 0;
}

std::uint32_t CAudioFileEditorDoc::GetNumOfGenericMarkers()
{
    return mSample != nullptr ? mSample->GetNumOfGenericMarkers() : 0;
}

// Answers yes or no questions by number, always as 1 or 0. An unknown number and a document
// without a sample both give 0.
std::uint32_t CAudioFileEditorDoc::GetFlagByID(std::uint32_t inID)
{
    if (mSample == nullptr)
        return 0;
    switch (inID) {
    case 1:
        return mSample->IsAudioLoopOn() ? 1 : 0;
    case 2:
        return mSample->IsLoopLengthLocked() ? 1 : 0;
    case 3:
        return mSample->IsEditable() ? 1 : 0;
    case 4:
        return mSample->IsThereAudioSelection() ? 1 : 0;
    default:
        return 0;
    }
}

// One channel alone is cut or pasted only when there is a selection and the setting for
// single-channel editing is on; in every other case both channels are affected.
std::uint16_t CAudioFileEditorDoc::GetSelChannelCodeForCutPaste()
{
    if (mSample != nullptr && mSample->IsThereAudioSelection() && CAudioFile::GetEnableSingleChannelCutPaste())
        return mSample->GetAudioSelectionChannel();
    return kChannelBoth;
}

bool CAudioFileEditorDoc::SupportFileIdentifiedByDotExtension(const CXString& inFileName)
{
    return CAudioFileFactory::IsAudioFileNameExtSupported(&inFileName);
}

bool CAudioFileEditorDoc::SupportFileIdentifiedByOSType(OSType inFileType)
{
    return CAudioFileFactory::IsAudioFileOSTypeSupported(inFileType);
}

// ---- Windows ------------------------------------------------------------------------------------------------------

void CAudioFileEditorDoc::Show()
{
    // The waveform overview is built for the whole file here when the sample has none, before the
    // window is shown.
    if (mSample != nullptr && !mSample->HasGraphicOverview())
        mSample->RebuildGraphicOverview(0, mSample->GetNumOfFrames());
    CDocument::Show();
}

// Three parties may refuse in turn: the sample, the user asked about unsaved changes, and the base
// class. inForce skips the first two. mHiddenInsteadOfClosed is reset on every call, so it
// describes the latest attempt only.
bool CAudioFileEditorDoc::AskPermissionToClose(bool inForce)
{
    mHiddenInsteadOfClosed = false;
    if (mSample == nullptr)
        return true;
    if (!inForce) {
        const OSStatus refused = mSample->AskPermissionToDispose(0);
        if (refused != kStatusNoErr) {
            // With this answer the document stays open but its window is hidden, and the flag lets
            // the caller tell that from a plain refusal.
            if (refused == 2417) {
                HideDocumentWindow();
                mHiddenInsteadOfClosed = true;
            }
            return false;
        }
    }
    if (!inForce && !mCloseWithoutAsking && AskToClose(false) != kStatusNoErr)
        return false;
    if (!CDocument::AskPermissionToClose(inForce))
        return false;
    // Announced last, once nothing can refuse any more; listeners told earlier would drop a sample
    // that stays open.
    mSample->BroadcastItWillDispose();
    return true;
}

// Returns no error when closing may go on. An unmodified document, or one whose question has
// already been answered, is not asked about.
OSStatus CAudioFileEditorDoc::AskToClose(bool inQuitting)
{
    if (!IsModified() || mCloseWithoutAsking)
        return kStatusNoErr;
    // When quitting there is no parent window to attach the question to.
    DialogWindowRef parent = inQuitting ? nullptr : GetWindow();
    CXNavFileUtilities dialogs;
    if (CXNavFileUtilities::RunsModal(parent, inQuitting)) {
        MakeCurrent();
        // Cancel -128, Don't Save 0, Save the save's status.
        return dialogs.AskSaveChanges(inQuitting ? 1 : 0, GetDescriptor(), false, &SaveBeforeClosing, nullptr, nullptr,
                                      static_cast<CXFileNavigationClient*>(this));
    }
    MakeCurrent();
    // Without a modal dialog the answer comes after this method has returned. SaveBeforeClosing
    // and CloseAfterAnswer are handed over to act on it.
    const OSStatus asked = dialogs.AskSaveChanges(0, GetDescriptor(), true, &SaveBeforeClosing, &CloseAfterAnswer,
                                                  parent, static_cast<CXFileNavigationClient*>(this));
    // The question is only up, not answered, so the present attempt to close is reported as
    // cancelled. CloseAfterAnswer starts a new one later.
    return asked != kStatusNoErr ? asked : kStatusUserCanceled;
}

OSStatus CAudioFileEditorDoc::SaveBeforeClosing(CXFileNavigationClient* inClient, std::int32_t*)
{
    auto* document = dynamic_cast<CAudioFileEditorDoc*>(inClient);
    return document != nullptr ? document->DoSave() : kErrNilPointer;
}

OSStatus CAudioFileEditorDoc::CloseAfterAnswer(CXFileNavigationClient* inClient, std::int32_t*)
{
    auto* document = dynamic_cast<CAudioFileEditorDoc*>(inClient);
    // The document may have been closed in some other way while the question was up.
    if (document == nullptr || document->IsClosed())
        return kErrNilPointer;
    // Set before closing, because CloseGeneratorDoc would otherwise lead to the same question
    // again: the document is still modified after Don't Save.
    document->mCloseWithoutAsking = true;
    return document->CloseGeneratorDoc(0);
}

OSStatus CAudioFileEditorDoc::HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                             std::uint32_t inKeyboard)
{
    switch (inChar) {
    // Escape sends an empty selection with the keep-previous flag set, the one call here that does
    // so. The S key below asks the sample to restore the previous selection.
    case 27:
        if (mSample != nullptr) {
            CAudioSelection none;
            SendSelection(&none, 1);
        }
        return kStatusNoErr;
    // Backspace does the same as the Clear command, undo step included.
    case 8:
        ObeyCommand(C("clea"), nullptr);
        return kStatusNoErr;
    case 'S':
    case 's':
        if (mSample != nullptr)
            mSample->DoCommand(kPlayerCmdRestorePrevSelection, nullptr);
        return kStatusNoErr;
    default:
        return CAudioGeneratorDoc::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    }
}

OSStatus CAudioFileEditorDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    // The window's file line shows the length, which undo and most edits
    // change, whichever way they reach the sample (silence, off-line effects).
    if (inMessage == kEditorMsgUndoApplied || inMessage == kSampleMsgEditDone)
        if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr)
            window->DoUpdateAudioFileInfo();
    // An applied undo ends here, while a finished edit goes on to the base class after the window
    // has been updated.
    if (inMessage == kEditorMsgUndoApplied)
        return kStatusNoErr;
    return CAudioGeneratorDoc::ListenToMessageFromController(inMessage, ioParam);
}

void CAudioFileEditorDoc::DoUpdateGrafPort(EventRecord* inEvent)
{
    CAudioGeneratorDoc::DoUpdateGrafPort(inEvent);
}

// ---- Commands -------------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::SendSelection(CAudioSelection* inSelection, std::uint8_t inKeepPrevious)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // The record and, at the callers, the selection are locals, so they are valid only for the
    // length of this command.
    SelectionCmdParams params{inSelection, inKeepPrevious};
    return mSample->DoCommand(kPlayerCmdSetSelection, &params);
}

// Runs an edit without making an undo step. Copy and the left-right join use it directly; the
// other edits come by way of DoEditWithUndo.
OSStatus CAudioFileEditorDoc::DoEditCommand(std::int32_t inOpCode, CEditParameters* inPrms)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    CAudioSample::EditCmdStruct command{inOpCode, inPrms};
    return mSample->DoCommand(kSampleCmdEdit, &command);
}

// The step is prepared before the edit, then added when the edit succeeds and disposed of when it
// fails, so the history does not offer to undo something that did not happen.
OSStatus CAudioFileEditorDoc::DoEditWithUndo(const std::string& inUndoName, std::int32_t inOpCode,
                                             CEditParameters* inPrms)
{
    CUndoRedoAction* action = nullptr;
    // When no step can be prepared the edit is not started. A success that leaves the action null
    // is allowed, and the edit then runs without a step.
    const OSStatus prepared = PrepareUndo(&action, inUndoName);
    if (prepared != kStatusNoErr)
        return prepared;
    const OSStatus status = DoEditCommand(inOpCode, inPrms);
    if (status == kStatusNoErr && action != nullptr)
        AddUndoRedoAction(action);
    else if (action != nullptr)
        DisposeUndoRedoAction(&action);
    // The window's file line shows the length, which most edits change.
    if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr)
        window->DoUpdateAudioFileInfo();
    return status;
}

// True means that the clipboard exists, holds audio and may be used, so callers can use its
// pointer without a further test. When the sampling rates differ the user is asked, and only OK
// gives true.
bool CAudioFileEditorDoc::CheckClipboardRate()
{
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    if (clipboard == nullptr || clipboard->IsClipboardEmpty() || mSample == nullptr)
        return false;
    if (clipboard->GetSamplingFreq() != mSample->GetSamplingFreq())
        return CAppError::DoWarningConfirmByID(kEditErrorStrings, 7, kStatusGeneralFailure, kAlertDefaultPText,
                                               kAlertDefaultPText, nullptr) == kAlertStdAlertOKButton;
    return true;
}

// Cuts or trims a range with an undo step. The end is not part of the range, so equal ends are
// empty; that case answers no error, and callers that go on after a success must expect that
// nothing was removed.
OSStatus CAudioFileEditorDoc::CutRange(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel,
                                       const char* inName, std::int32_t inOpCode)
{
    // An empty range changes nothing and makes no step.
    if (inEnd <= inStart)
        return kStatusNoErr;
    CAudioSelection range(inChannel, inStart, inEnd);
    CEditParameters prms;
    prms.mSelection = &range;
    return DoEditWithUndo(inName, inOpCode, &prms);
}

// Needs a sample; the callers test for it. Without a selection it does nothing.
void CAudioFileEditorDoc::DoCutOrClear(std::int32_t inOpCode, CAudioSelection& ioSelection, CEditParameters& ioPrms)
{
    if (!mSample->IsThereAudioSelection())
        return;
    ioPrms.mMarkerManager = mSample;
    if (DoEditWithUndo("Cut", inOpCode, &ioPrms) != kStatusNoErr)
        return;
    // Only a cut that happened collapses the selection and moves the play position.
    std::uint32_t start = ioSelection.GetStart();
    // After cutting 200 to 500 the selection is empty at 200 and the play position goes to 200,
    // where the audio now joins.
    CAudioSelection collapsed(kChannelBoth, start, start);
    SendSelection(&collapsed, 0);
    mSample->DoCommand(kTransportCmdGoTo, &start);
}

// Puts the clipboard in place of the range. False means there was no clipboard or the edit failed,
// and the selection is then left as it was.
bool CAudioFileEditorDoc::DoReplace(std::uint32_t inStart, std::uint32_t inEnd, std::uint16_t inChannel)
{
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    if (clipboard == nullptr)
        return false;
    CAudioSelection range(inChannel, inStart, inEnd);
    CEPrmsReplace prms;
    prms.mSelection = &range;
    prms.mSourcePhFile = clipboard->GetPhysicalFile();
    if (DoEditWithUndo("Replace", kOpCodeReplace, &prms) != kStatusNoErr)
        return false;
    // The new selection has the clipboard's length, not that of the old range: 400 frames put in
    // at 100 give 100 to 500. The sum is made in 64 bits and limited, so it cannot wrap.
    const std::uint64_t end = static_cast<std::uint64_t>(inStart) + clipboard->GetClipboardLength();
    CAudioSelection after(inChannel, inStart, static_cast<std::uint32_t>(std::min<std::uint64_t>(end, UINT32_MAX)));
    SendSelection(&after, 0);
    return true;
}

// Sets a loop of a given number of beats and the tempo with it. Both are sent after the check on
// the range, so a loop that does not fit changes neither.
void CAudioFileEditorDoc::DoTempoLoop(const TempoLoopParams& inParams)
{
    const auto rate = static_cast<std::uint32_t>(mSample->GetSamplingFreq());
    // The fields arrive as beats per bar, bars and extra beats: 4, 2 and 1 make 9 beats. The
    // product is made in 64 bits; zero, negative or too large a count gives length 0 and is
    // refused below.
    const std::int64_t beats = static_cast<std::int64_t>(inParams.a) * inParams.b + inParams.c;
    const double length = beats > 0 && beats <= UINT32_MAX
                              ? CNumericalUtilities::BpmToFrames(rate, static_cast<std::uint32_t>(beats), inParams.bpm)
                              : 0.0;
    const std::uint64_t frames = mSample->GetNumOfFrames();
    // Cut down to whole frames. A length that does not fit in 32 bits becomes 0, which also leads
    // to the refusal.
    const std::uint64_t loopLength = length > 0.0 && length < 4294967296.0 ? static_cast<std::uint64_t>(length) : 0;
    std::uint64_t start = 0;
    // The mode places the loop: 3 at the start of the file, 4 at the edit position, 2 so that it
    // ends with the file, and any other value at the play position. For mode 2, 300 frames in a
    // file of 1000 start at 700.
    switch (inParams.mode) {
    case 3:
        start = 0;
        break;
    case 4:
        start = mSample->GetEditPosition();
        break;
    case 2:
        start = loopLength < frames ? frames - loopLength : 0;
        break;
    default:
        start = mSample->GetCurrentRelativePosition();
        break;
    }
    // A loop may end exactly at the end of the file but not beyond. One longer than the whole file
    // is caught here too, since mode 2 then starts it at 0.
    if (loopLength == 0 || start + loopLength > frames) {
        DoErrorByID(kEditErrorStrings, 6, kStatusBadArgument);
        return;
    }
    CAudioLoop loop(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(start + loopLength), 0);
    mSample->DoCommand(kPlayerCmdSetLoop, &loop);
    float bpm = inParams.bpm;
    mSample->DoCommand(kPlayerCmdSetTempo, &bpm);
}

// Measures the selection's peak first, because the normalise panel is opened with the measured
// values. The sample must be there.
void CAudioFileEditorDoc::DoNormalizeTo(CAudioSelection& ioSelection)
{
    CAudioFile::PeakStatistics statistics;
    const OSStatus status = mSample->GetAudioFilePeakStatistic(&ioSelection, &statistics);
    if (status != kStatusNoErr) {
        // The general message appears only when DoErrorByCode answers false for the status.
        if (!DoErrorByCode(status, 0))
            DoErrorByID("AppErrors", "Unknown Error", status);
        return;
    }
    // A silent selection cannot be normalised; a peak at the first frame can.
    if (statistics.peakValue == 0.0) {
        DoErrorByID(kProcessErrorStrings, 2, 0);
        return;
    }
    CEfxNormalizeTo::NormalizeToPrms peak;
    peak.peakValue = statistics.peakValue;
    peak.peakPosition = statistics.peakPosition;
    peak.rmsLevel = statistics.rms;
    peak.clippedSamples = statistics.clipCount;
    peak.clipRatio = statistics.clipRatio;
    // The peak's time in milliseconds for the panel.
    const double ms = CNumericalUtilities::FramesToMSec(statistics.peakPosition, mSample->GetSamplingFreq());
    // A peak at frame 22050 of a 44100 Hz file is shown as 500 ms. A value outside the 32-bit
    // range becomes 0.
    peak.furtherValue = ms > 0.0 && ms < 4294967296.0 ? static_cast<std::uint32_t>(ms) : 0;
    DoProcessEfx(0, 35, &peak);
}

// Gets the selection, lets ObeyEditCommand try the command, then the two effect ranges, and last
// the base class. Exceptions from the edits stop here and are reported to the user.
bool CAudioFileEditorDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    bool taken = false;
    try {
        // Either way the selection comes with a reference that is ours, and the unique_ptr gives
        // it back on every exit. Without a sample an empty one stands in, so that commands which
        // need no sound still work.
        CAudioSelection* toEdit = mSample != nullptr ? mSample->GetAudioSelectionToEdit() : new CAudioSelection();
        std::unique_ptr<CAudioSelection, void (*)(CAudioSelection*)> selection(
            LException::ThrowIfNil(toEdit), [](CAudioSelection* inSelection) { inSelection->Release(nullptr); });
        if (mSample != nullptr)
            LException::ThrowIfNil(mSample->GetEditMarker());
        CEditParameters prms;
        prms.mSelection = selection.get();
        taken = ObeyEditCommand(inCommand, ioParam, *selection, prms);
        // The ranges map to effect numbers counted from 1: 8000 becomes 1 of group 1, and 6000
        // becomes 1 of group 2. They come after ObeyEditCommand, so a case there takes precedence.
        if (!taken && inCommand >= 8000 && inCommand <= 8999) {
            DoProcessEfx(1, inCommand - 7999, nullptr);
            taken = true;
        } else if (!taken && inCommand >= 6000 && inCommand <= 6999) {
            DoProcessEfx(2, inCommand - 5999, nullptr);
            taken = true;
        }
    } catch (const LException& e) {
        // The failure's own code, not a general one.
        if (!DoErrorByCode(ErrorCode(e), 0))
            DoErrorByID(kEditErrorStrings, 3, ErrorCode(e));
        // A command that failed still counts as taken; otherwise the base class would try it after
        // the error was shown.
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported with the system's memory-full code.
        DoErrorByCode(-108, 0);
        return true;
    }
    if (taken)
        return true;
    return CAudioGeneratorDoc::ObeyCommand(inCommand, ioParam);
}

// Returns true when the command belongs to this document, even if it could do nothing, so a
// command without a sample or selection does not travel on. ioSelection and ioPrms belong to
// ObeyCommand and last for this call.
bool CAudioFileEditorDoc::ObeyEditCommand(std::int32_t inCommand, void* ioParam, CAudioSelection& ioSelection,
                                          CEditParameters& ioPrms)
{
    using namespace EditorCmd;
    CAudioSample* sample = mSample;
    // The length on entry. It is not refreshed after an edit, so the cases use it to work out
    // their range before they change anything.
    const std::uint32_t frames = sample != nullptr ? sample->GetNumOfFrames() : 0;
    // This and the next two helpers use the sample without testing it; each case calls needsSample
    // first.
    const auto playPosition = [sample] { return sample->GetCurrentRelativePosition(); };
    const auto editPosition = [sample] { return sample->GetEditPosition(); };
    const auto loop = [sample] {
        CAudioLoop value;
        sample->GetAudioLoop(&value);
        return value;
    };
    // Commands that need the sample are taken without it and do nothing.
    const auto needsSample = [sample] { return sample != nullptr; };

    switch (inCommand) {
    // ---- Clipboard and selection ----
    case C("copy"):
        if (needsSample() && sample->IsThereAudioSelection()) {
            ioPrms.mMarkerManager = sample;
            DoEditCommand(kOpCodeCopy, &ioPrms);
        }
        return true;
    case C("cut "):
        if (needsSample())
            DoCutOrClear(kOpCodeCut, ioSelection, ioPrms);
        return true;
    case C("clea"):
        if (needsSample())
            DoCutOrClear(kOpCodeClear, ioSelection, ioPrms);
        return true;
    case C("past"):
        if (needsSample())
            DoPaste(playPosition(), "Insert");
        return true;
    case kPasteAtEditPosition:
        if (needsSample())
            DoPaste(editPosition(), "Insert");
        return true;
    // Appending is a paste at the length of the file, under a name of its own in the history.
    case kAppendPaste:
        if (needsSample())
            DoPaste(frames, "Append");
        return true;
    case kXPasteAtEditPosition:
        if (needsSample())
            DoXPaste(editPosition());
        return true;
    case kXPasteAtPlayPosition:
        if (needsSample())
            DoXPaste(playPosition());
        return true;
    // The file's editability is tested first, so the user is not asked about sampling rates for a
    // replacement that cannot be made.
    case kReplace:
        if (needsSample() && sample->IsEditable() && CheckClipboardRate())
            DoReplace(ioSelection.GetStart(), ioSelection.GetEnd(), ioSelection.GetChannel());
        return true;
    case kReplaceAt:
        if (needsSample() && sample->IsEditable() && ioParam != nullptr && CheckClipboardRate()) {
            const std::uint32_t from = *static_cast<const std::uint32_t*>(ioParam);
            // The range replaced is as long as the clipboard, but ends with the file: from 900,
            // with 300 frames on the clipboard and 1000 in the file, it is 900 to 1000.
            // CheckClipboardRate has made sure there is a clipboard.
            const std::uint64_t to = static_cast<std::uint64_t>(from) +
                                     CAudioFileClipboard::GetAudioFileClipboard()->GetClipboardLength();
            DoReplace(from, static_cast<std::uint32_t>(std::min<std::uint64_t>(to, frames)), ioSelection.GetChannel());
        }
        return true;
    case kReplaceAtEditPosition:
    case kReplaceAtPlayPosition:
        if (needsSample()) {
            // The position is put in a local and the command sent again as kReplaceAt, so all
            // replacements at a point share one set of tests.
            std::uint32_t at = inCommand == kReplaceAtEditPosition ? editPosition() : playPosition();
            ObeyCommand(kReplaceAt, &at);
        }
        return true;
    case C("sall"):
        if (needsSample())
            sample->SelectAll();
        return true;
    case kSelectLoop:
        if (needsSample())
            sample->SelectLoop();
        return true;
    case kLoopSelection:
        if (needsSample())
            sample->LoopSelection();
        return true;
    case kSetSelection:
        if (needsSample() && ioParam != nullptr) {
            // SendSelection takes a selection it may change, so the caller's is copied.
            CAudioSelection copy(*static_cast<const CAudioSelection*>(ioParam));
            SendSelection(&copy, 0);
        }
        return true;

    // ---- Direct edits ----
    case kRemoveDC:
    case kInvert:
    case kNormalize:
    case kReverse:
    case kSilence:
    case kSwapChannels: {
        struct Edit {
            std::int32_t command;
            const char* name;
            std::int32_t opCode;
        };
        // Pairs each command with the name of its undo step and its operation code. A new direct
        // edit needs a row here as well as a case label above.
        static constexpr Edit kEdits[] = {{kRemoveDC, "Remove DC", 11}, {kInvert, "Invert", 12},
                                          {kNormalize, "Normalize", 7}, {kReverse, "Reverse", 13},
                                          {kSilence, "Silence", 10},    {kSwapChannels, "Swap L&R Channels", 25}};
        if (needsSample())
            for (const Edit& edit : kEdits)
                if (edit.command == inCommand)
                    DoEditWithUndo(edit.name, edit.opCode, &ioPrms);
        return true;
    }

    // ---- Cuts and trims to a point ----
    case 2213:
        if (needsSample() && playPosition() != 0)
            CutRange(0, AdjustByOffsetBeforeTrim(playPosition(), 0), kChannelBoth, "Cut", kOpCodeClear);
        return true;
    case 2211:
        if (needsSample() && sample->IsAudioLoopOn() && loop().GetLoopStart() != 0)
            CutRange(0, AdjustByOffsetBeforeTrim(loop().GetLoopStart(), 0), kChannelBoth, "Cut", kOpCodeClear);
        return true;
    case 2212:
        if (needsSample() && editPosition() != 0)
            CutRange(0, AdjustByOffsetBeforeTrim(editPosition(), 0), kChannelBoth, "Cut", kOpCodeClear);
        return true;
    case 2214:
        if (needsSample() && sample->IsThereAudioSelection() && sample->GetAudioSelectionStart() != 0) {
            const CAudioSelection previous(sample->GetAudioSelectionChannel(), sample->GetAudioSelectionStart(),
                                           sample->GetAudioSelectionEnd());
            const std::uint32_t end = AdjustByOffsetBeforeTrim(previous.GetStart(), 0);
            if (CutRange(0, end, GetSelChannelCodeForCutPaste(), "Cut", kOpCodeClear) == kStatusNoErr) {
                // The audio has moved forward by the frames cut, so the selection moves with it. A
                // selection of 500 to 800 with an offset of 100 loses 400 frames and becomes 100
                // to 400. If nothing was cut, end is 0 and the selection is sent unchanged.
                CAudioSelection moved(previous.GetChannel(), previous.GetStart() - end, previous.GetEnd() - end);
                SendSelection(&moved, 0);
            }
        }
        return true;
    // Cuts what lies after a point, plus the offset: play position 500, offset 100 and 1000 frames
    // cut 600 to 1000.
    case 2223:
        if (needsSample() && playPosition() < frames)
            CutRange(AdjustByOffsetAfterTrim(playPosition(), frames), frames, kChannelBoth, "Cut", kOpCodeClear);
        return true;
    case 2221:
        if (needsSample() && sample->IsAudioLoopOn() && loop().GetLoopEnd() < frames)
            CutRange(AdjustByOffsetAfterTrim(loop().GetLoopEnd(), frames), frames, kChannelBoth, "Cut", kOpCodeClear);
        return true;
    case 2222:
        if (needsSample() && editPosition() < frames)
            CutRange(AdjustByOffsetAfterTrim(editPosition(), frames), frames, kChannelBoth, "Cut", kOpCodeClear);
        return true;
    // Frames before the cut keep their places, so the old selection is sent again without a shift.
    case 2224:
        if (needsSample() && sample->IsThereAudioSelection() && sample->GetAudioSelectionEnd() < frames) {
            CAudioSelection previous(sample->GetAudioSelectionChannel(), sample->GetAudioSelectionStart(),
                                     sample->GetAudioSelectionEnd());
            if (CutRange(AdjustByOffsetAfterTrim(previous.GetEnd(), frames), frames, GetSelChannelCodeForCutPaste(),
                         "Cut", kOpCodeClear) == kStatusNoErr)
                SendSelection(&previous, 0);
        }
        return true;
    // The range passed on is the loop widened by both offsets and held within the file: a loop of
    // 300 to 600 with offsets 100 and 50 gives 200 to 650.
    case 2231:
        if (needsSample() && sample->IsAudioLoopOn() && loop().GetLoopStart() < loop().GetLoopEnd())
            CutRange(AdjustByOffsetBeforeTrim(loop().GetLoopStart(), 0), AdjustByOffsetAfterTrim(loop().GetLoopEnd(), frames),
                     kChannelBoth, "Trim", kOpCodeTrim);
        return true;
    case 2232:
        // An empty selection has to be ruled out before the offsets are applied. Widened by an
        // offset of 100, 300 to 300 would become 200 to 300 and get past the test in CutRange.
        if (needsSample() && sample->IsThereAudioSelection() &&
            sample->GetAudioSelectionStart() < sample->GetAudioSelectionEnd())
            CutRange(AdjustByOffsetBeforeTrim(sample->GetAudioSelectionStart(), 0),
                     AdjustByOffsetAfterTrim(sample->GetAudioSelectionEnd(), frames), kChannelBoth, "Trim", kOpCodeTrim);
        return true;

    // ---- Off-line processing windows ----
    case kChangeGain:
        DoProcessEfx(0, 22, nullptr);
        return true;
    case 2043:
        DoProcessEfx(0, 23, nullptr);
        return true;
    case 2041:
        DoProcessEfx(0, 26, nullptr);
        return true;
    case 2042:
        DoProcessEfx(0, 27, nullptr);
        return true;
    case 2018:
        DoProcessEfx(0, 30, nullptr);
        return true;
    case 2009:
        if (needsSample())
            DoProcessEfx(0, 25, nullptr);
        return true;
    case 2243:
        if (needsSample() && sample->IsAudioLoopOn()) {
            // A loop that begins at frame 0 is answered with a message instead of the effect.
            if (loop().GetLoopStart() == 0)
                DoErrorByID(kEditErrorStrings, 1, kStatusBadArgument);
            else
                DoProcessEfx(0, 24, nullptr);
        }
        return true;
    case 2261:
        DoProcessEfx(0, 31, nullptr);
        return true;
    case 2263:
        DoProcessEfx(0, 32, nullptr);
        return true;
    case 2262:
        DoProcessEfx(0, 33, nullptr);
        return true;
    case 2026:
    case 2027:
    case 2028: {
        // From the end of the file there is nothing to replace: no sheet, no step.
        if ((inCommand == 2027 && needsSample() && editPosition() >= frames) ||
            (inCommand == 2028 && needsSample() && playPosition() >= frames))
            return true;
        // The mode tells the effect where to work: 0 for command 2026, 2 for the edit position and
        // 1 for the play position.
        std::int32_t mode = inCommand == 2026 ? 0 : (inCommand == 2027 ? 2 : 1);
        DoProcessEfx(0, 34, &mode);
        return true;
    }
    case 20100:
    case 20101:
        // From the end of the file there is nothing to mix into.
        if (needsSample() && (inCommand == 20100 ? playPosition() : editPosition()) >= frames)
            return true;
        if (needsSample() && CheckClipboardRate()) {
            // The same numbering as for the three commands above: 1 is the play position, 2 the
            // edit position.
            std::int32_t mode = inCommand == 20100 ? 1 : 2;
            DoProcessEfx(0, 28, &mode);
        }
        return true;
    case 2048:
    case 2049:
        if (needsSample() && sample->IsEditable() && sample->GetNumOfChannels() > 1) {
            // The operation needs both channels, so a selection on one channel is first widened to
            // both over the same frames.
            if (ioSelection.GetChannel() != kChannelBoth) {
                CAudioSelection both(kChannelBoth, ioSelection.GetStart(), ioSelection.GetEnd());
                SendSelection(&both, 0);
            }
            std::int32_t source = inCommand == 2048 ? 0 : 1;
            DoProcessEfx(0, 36, &source);
        }
        return true;
    case kNormalizeTo:
        if (needsSample())
            DoNormalizeTo(ioSelection);
        return true;
    case kConfirmEffx:
        if (needsSample() && ioParam != nullptr)
            DoProcessEfx(ioParam);
        return true;
    case kCancelEffx:
        if (needsSample() && ioParam != nullptr)
            DoCancelProcessEfx(ioParam);
        return true;

    // ---- Silence, resampling, overview ----
    case kInsertSilenceAtPlay:
        if (needsSample())
            DoInsertSilence(playPosition());
        return true;
    case kInsertSilenceAtEdit:
        if (needsSample())
            DoInsertSilence(editPosition());
        return true;
    // Position and length come from the caller's record, so neither the play nor the edit position
    // is read.
    case kInsertSilence:
        if (ioParam != nullptr) {
            const auto* record = static_cast<const InsertSilenceRecord*>(ioParam);
            DoInsertSilence(record->position, record->length);
        }
        return true;
    case kResampleDialog:
        DoResample();
        return true;
    case kResample:
        if (needsSample() && ioParam != nullptr) {
            const auto* record = static_cast<const ResampleRecord*>(ioParam);
            DoResample(record->sampleRate, record->qualityID);
        }
        return true;
    case kRebuildOverview:
        if (needsSample())
            sample->DoCommand(kPlayerCmdRebuildOverview, nullptr);
        return true;

    // ---- Tempo ----
    case kTempoLoop:
        if (needsSample() && ioParam != nullptr) {
            const auto* record = static_cast<const BpmLoopRecord*>(ioParam);
            // The order of the fields matters: DoTempoLoop multiplies the first two and adds the
            // third.
            DoTempoLoop({record->beatsPerBar, record->bars, record->furtherBeats, record->tempo, record->placement});
        }
        return true;
    case kSetTempo:
        if (needsSample() && ioParam != nullptr)
            DoSetBPM(*static_cast<const float*>(ioParam));
        return true;
    case 2252:
        if (needsSample())
            DoDetectBPM(0, frames);
        return true;
    case 2253:
        if (needsSample() && sample->IsAudioLoopOn())
            DoDetectBPM(loop().GetLoopStart(), loop().GetLoopEnd());
        return true;
    case 2254:
        if (needsSample() && sample->IsThereAudioSelection())
            DoDetectBPM(sample->GetAudioSelectionStart(), sample->GetAudioSelectionEnd());
        return true;

    // ---- The insert chain into the file ----
    case kProcessInsertChain:
        if (needsSample()) {
            auto* chain = dynamic_cast<CAudioIOProcessor*>(sample->GetAudioSendsManager());
            // A chain that is missing or cannot process audio throws, and ObeyCommand's handler
            // reports it.
            DoProcessInsEfx(LException::ThrowIfNil(chain), &ioSelection);
        }
        return true;
    case kProcessWithProcessor:
        if (needsSample() && ioParam != nullptr)
            DoProcessInsEfx(static_cast<CAudioIOProcessor*>(ioParam), &ioSelection);
        return true;

    // ---- Other edits ----
    case kLeftRightToStereo:
        if (needsSample() && !sample->IsMono() && ioParam != nullptr) {
            const auto* request = static_cast<const LeftRightToStereoParams*>(ioParam);
            // Covers the whole file whatever is selected, and goes through DoEditCommand, so no
            // undo step is made for it here. A mono file is left alone.
            CAudioSelection whole(kChannelBoth, 0, frames);
            CEPrmsLRToStereo prms;
            prms.mSelection = &whole;
            prms.mLeft = request->left;
            prms.mRight = request->right;
            prms.mWriteIntoFile = request->writeIntoFile;
            DoEditCommand(kOpCodeLRToStereo, &prms);
        }
        return true;

    // ---- Windows and saving ----
    case kCmdShowHideUndoHistory:
        // The marker list and the history share the window's side.
        ShowHideMarkerManagerWnd(false);
        // Only the marker list is dealt with here; the base class shows or hides the history
        // itself.
        return CAudioGeneratorDoc::ObeyCommand(inCommand, ioParam);
    case kMarkerManagerWindow:
        ShowHideMarkerManagerWnd();
        return true;
    case kLoopWindow:
        ShowHideLoopWnd();
        return true;
    case 4019:
        DoFileInfo();
        return true;
    case 2280:
        if (needsSample())
            DoPeakInfo();
        return true;
    case 2244:
        if (needsSample())
            DoBpmLoopSheet();
        return true;
    case kCmdRedrawDocument:
        if (needsSample())
            sample->DoCommand(kSampleCmdRedrawViews, nullptr);
        return true;
    // Taken without any action, so it does not reach the base class.
    case 40190:
        return true;
    case kSaveACopyAs:
        DoSaveACopyAs();
        return true;
    default:
        // Markers are tried before exports, and both before the numbered effects, so a number
        // handled there does not reach the tables.
        if (ObeyMarkerCommand(inCommand, ioParam, ioSelection))
            return true;
        if (ObeyExportCommand(inCommand, ioSelection))
            return true;
        if (inCommand >= 3501 && inCommand <= 3507) {
            // Indexed by the distance from the first command: 3501 opens effect 9 and 3507 effect
            // 20. The range test above must match the number of entries, or the index runs past
            // the table.
            static constexpr std::int32_t kIDs[] = {9, 16, 17, 18, 19, 8, 20};
            DoProcessEfx(0, kIDs[inCommand - 3501], nullptr);
            return true;
        }
        if (inCommand >= 3551 && inCommand <= 3557) {
            static constexpr std::int32_t kIDs[] = {11, 13, 14, 12, 15, 6, 7};
            DoProcessEfx(0, kIDs[inCommand - 3551], nullptr);
            return true;
        }
        // Not ours so far: ObeyCommand now tries its two effect ranges and then the base class.
        return false;
    }
}

// ---- Processors into the file ----------------------------------------------------------------------------------

namespace {

constexpr const char* kRealTimeOnly =
    "Sorry, there is an effx which can be rendered in real time only. Use the output recorder for this";

} // namespace

// Writes the result of a processor into the selected part of the file. The undo step is made by
// CEditorProcessing and not by DoEditWithUndo.
OSStatus CAudioFileEditorDoc::DoProcessInsEfx(CAudioIOProcessor* inProcessor, CAudioSelection* inSelection)
{
    // In spite of its name, the method called only checks the arguments and readies the processor.
    // Its success also guarantees that mSample can be used below.
    if (const OSStatus checked = DoProcessInsEfxIntoNewFile(inSelection, inProcessor); checked != kStatusNoErr)
        return checked;
    StReleaser<CEPrmsProcessEffx> prms{new CEPrmsProcessEffx()};
    prms.object->mSelection = inSelection;
    prms.object->mOpCode = CAudioFileProcessor::kOpCodeProcessEffx;
    prms.object->mProcessor = inProcessor;
    CEditorProcessing processing(mSample, GetUndoRedoManager());
    const OSStatus status = processing.EditWithUndo("Process Insert Efx", prms.object->mOpCode, prms.object);
    if (status != kStatusNoErr && !DoErrorByCode(status, 0))
        DoErrorByID(12001, 13, status);
    return status;
}

OSStatus CAudioFileEditorDoc::DoProcessInsEfxIntoNewFile(CAudioSelection* inSelection, CAudioIOProcessor* inProcessor)
{
    if (mSample == nullptr || inSelection == nullptr || inProcessor == nullptr)
        return kErrNilPointer;
    // A processor that works in real time only cannot run off line. The user is told here, and the
    // cancelled status ends DoProcessInsEfx before the file is touched.
    if (inProcessor->MustRenderRealTimeOnly()) {
        DoErrorByID("AppErrors", kRealTimeOnly, kStatusUserCanceled);
        return kStatusUserCanceled;
    }
    // Clears the processor's history just before the off-line run, so this has to stay ahead of
    // the edit.
    inProcessor->DoCommand(kAIOPCmdClearHistory, nullptr);
    return kStatusNoErr;
}

// Runs the development operation on the selection as an undoable edit. A file that is not editable
// is refused before the selection is fetched.
OSStatus CAudioFileEditorDoc::DoFunctionForTesting(std::uint32_t inMode)
{
    try {
        LException::ThrowIfNil(mSample);
        if (!mSample->IsEditable())
            LException::Throw(kErrAssertion);
        StReleaser<CAudioSelection> selection{LException::ThrowIfNil(mSample->GetAudioSelectionToEdit())};
        auto mode = static_cast<std::int32_t>(inMode);
        CTestGenerator generator;
        CEPrmsAlgorithmInPlace inPlace;
        CEPrmsForTesting development;
        // Mode 2 runs the test generator through the in-place parameters, and every other mode
        // uses the plain ones. Both sets and the generator are locals of this block, so the
        // pointers stay good until the edit returns.
        CEditParameters* prms = &development;
        if (mode == 2) {
            inPlace.mAlgorithm = &generator;
            prms = &inPlace;
        }
        prms->mSelection = selection.object;
        prms->mOpData = &mode;
        return DoEditWithUndo("Edit", CAudioFileProcessor::kOpCodeDevelopment, prms);
    } catch (const LException& inError) {
        DoErrorDebug("CAudioFileEditorDoc::DoFunctionForTesting FAILED", inError.GetErrorCode());
        return static_cast<OSStatus>(inError.GetErrorCode());
    }
}

// ---- Off-line processing, paste, silence, resampling ------------------------------------------------------------
// The off-line effects, the cross-fade paste, silence and resampling are in
// CAudioFileEditorDocProcessing.cpp.

OSStatus CAudioFileEditorDoc::DoPaste(std::uint32_t inFrame, const std::string& inUndoName)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // An empty clipboard, or a user who declines the differing rate, is not a failure: nothing is
    // pasted and no error is returned.
    if (!CheckClipboardRate())
        return kStatusNoErr;
    CAudioFileClipboard* clipboard = CAudioFileClipboard::GetAudioFileClipboard();
    // A position past the end becomes the end, so such a paste appends.
    const std::uint32_t at = std::min(inFrame, mSample->GetNumOfFrames());
    // The range is empty on purpose: it carries the place and the channels, and no audio is marked
    // for replacing.
    CAudioSelection range(GetSelChannelCodeForCutPaste(), at, at);
    CEPrmsPaste prms;
    prms.mSelection = &range;
    prms.mSourcePhFile = clipboard->GetPhysicalFile();
    prms.mPastePosition = at;
    prms.mMoveMarkers = 1;
    // The clipboard's markers arrive with its audio.
    const auto markers = static_cast<std::int32_t>(clipboard->GetNumOfGenericMarkers());
    // Clipboard markers are counted from 1, and their positions from the clipboard's start. Pasted
    // at 1000, a marker at 250 arrives at 1250; the sum is limited to 32 bits.
    for (std::int32_t i = 1; i <= markers; ++i)
        if (const CAudioMarker* marker = clipboard->GetGenericMarkerAtIndex(i); marker != nullptr)
            prms.AddNewMarkerData(static_cast<std::uint16_t>(marker->GetChannelCode()),
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                      static_cast<std::uint64_t>(at) + marker->GetPosition(), UINT32_MAX)),
                                  marker->GetMarkerName());
    const std::uint32_t pasted = clipboard->GetClipboardLength();
    // A failed paste is the user's to hear of, with its own code.
    const OSStatus status = DoEditWithUndo(inUndoName, kOpCodePaste, &prms);
    if (status != kStatusNoErr && status != kStatusUserCanceled)
        DoErrorByCode(status, 0);
    // The pasted audio becomes the selection, on the channels pasted into.
    if (status == kStatusNoErr && pasted > 0) {
        // 500 frames pasted at 1000 are selected as 1000 to 1500. The sample's length is read
        // again here, after the edit, so the limit includes the new audio.
        CAudioSelection selection(range.GetChannel(), at,
                                  static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{at} + pasted,
                                                                                     mSample->GetNumOfFrames())));
        SendSelection(&selection, 0);
    }
    return status;
}

// Sets the sample's tempo directly, without an undo step.
OSStatus CAudioFileEditorDoc::DoSetBPM(float inTempo)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return mSample->DoCommand(kPlayerCmdSetTempo, &inTempo);
}


// ---- Saving ------------------------------------------------------------------------------------------------------

OSStatus CAudioFileEditorDoc::CXAFFactoryDoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                                  CXFileNavigationClient* inClient, std::int32_t*)
{
    // The dialog knows the document only as a navigation client. A client of another class is
    // answered with kNoClient and nothing is written.
    auto* document = dynamic_cast<CAudioFileEditorDoc*>(inClient);
    if (document == nullptr)
        return CXFileNavigationClient::kNoClient;
    return document->DoSaveAs(inURL, inReplacing, inPrms);
}

OSStatus CAudioFileEditorDoc::CXAFFactoryDoSaveACopyAs(const std::string& inURL, bool inReplacing,
                                                       CAudioFilePrms* inPrms, CXFileNavigationClient* inClient,
                                                       std::int32_t*)
{
    auto* document = dynamic_cast<CAudioFileEditorDoc*>(inClient);
    if (document == nullptr)
        return CXFileNavigationClient::kNoClient;
    return document->DoSaveACopyAs(inURL, inReplacing, inPrms);
}

// Writes the file in place together with the chunk made from the sample. The modified marks and
// the history are changed only after the write has succeeded, so after a failure the document
// still counts as modified.
OSStatus CAudioFileEditorDoc::DoSave()
{
    try {
        LException::ThrowIfNil(mSample);
        CAudioFile* file = LException::ThrowIfNil(mSample->GetAudioFile());
        // Held here until the end of the block, because DoSave is given only the bare pointer.
        const std::unique_ptr<CAppSpecificChunk> chunk = MakePlayerAppChunk(*mSample);
        LException::ThrowIfError(file->DoSave(chunk.get()));
        mSample->DoSetDirty(0);
        // The save rewrites the file: the steps before point into the file
        // and edit files it replaced, so the history starts again, as after
        // Save As (an undo offered now could only fail).
        if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
            undo->DoCommand(kUndoRedoCmdClearHistory, nullptr);
        SetModified(false, false);
        return kStatusNoErr;
    } catch (const LException& e) {
        // A file deleted or moved away since it was opened cannot be saved
        // where it was: the user is told it is gone, by the name it had
        // (Save As still writes the sound elsewhere).
        FSRef file;
        std::string path;
        // The path comes from the file's specifier when that still works, otherwise from the name
        // under which the file was opened. If neither is to be had it stays empty, and the
        // original error is kept.
        if (GetFileSpecifier(&file) == kStatusNoErr)
            path = file.path;
        else if (const CAudioFile* audio = mSample != nullptr ? mSample->GetAudioFile() : nullptr;
                 audio != nullptr && audio->GetPhysicalFile() != nullptr &&
                 audio->GetPhysicalFile()->GetOrgFile() != nullptr)
            path = audio->GetPhysicalFile()->GetOrgFile()->GetFullPathName().GetUTF8();
        std::error_code ignored;
        const OSStatus status =
            !path.empty() && !std::filesystem::exists(path, ignored) ? kStatusFileNotFound : ErrorCode(e);
        CAudioFileFactory::PostFileErrorMessage(status, path);
        return status;
    }
}

// Save As and Save a Copy As share one dialog and differ only in the callback, which decides what
// happens to this document afterwards.
OSStatus CAudioFileEditorDoc::DoSaveAs()
{
    return DoSaveAs(&CXAFFactoryDoSaveAs);
}

OSStatus CAudioFileEditorDoc::DoSaveACopyAs()
{
    return DoSaveAs(&CXAFFactoryDoSaveACopyAs);
}

// Runs the dialog only; the writing is done by inCallback, which comes back through the methods
// that take a path. The parameters are released when this block ends.
OSStatus CAudioFileEditorDoc::DoSaveAs(AudioSaveAsCallback inCallback)
{
    try {
        MakeCurrent();
        LException::ThrowIfNil(mSample);
        StReleaser<CAudioFilePrms> prms(LException::ThrowIfNil(mSample->GetAudioFilePrms()));
        // A file deleted or moved away since it was opened is still read
        // through the program's open handle: the dialog is where its sound
        // is saved elsewhere, starting in its old folder while that exists.
        // The old path byte for byte: its name as text differs from it when
        // a folder's name is not UTF-8.
        const CAudioFile* audio = mSample->GetAudioFile();
        const CFile* opened = audio != nullptr && audio->GetPhysicalFile() != nullptr
                                  ? audio->GetPhysicalFile()->GetOrgFile()
                                  : nullptr;
        FSRef file;
        std::string path;
        if (GetFileSpecifier(&file) == kStatusNoErr ||
            (opened != nullptr && opened->GetSpecifier(&file) == kStatusNoErr))
            path = file.path;
        std::error_code ignored;
        // An empty path gives an empty folder, and the dialog then keeps its own starting place.
        const FSRef folder{std::filesystem::path(path).parent_path().string()};
        CXString name = GetProposedFileName();
        CAudioFileFactory::AddExtension(&name, static_cast<OSType>(prms.object->GetAudioFileType()), nullptr);
        CXAudioFileFactoryUtilities dialogs;
        if (!folder.path.empty() && std::filesystem::is_directory(folder.path, ignored))
            dialogs.SetDefaultLocation(&folder);
        return dialogs.AskPutFile(CXAudioFileFactoryUtilities::kKindStandard, prms.object, name, GetFileType(),
                                  inCallback, GetDocWindow(), static_cast<CXFileNavigationClient*>(this), nullptr);
    } catch (const LException& e) {
        return ErrorCode(e);
    }
}

// Saves to a known path without a dialog, in the sample's own format. The parameters are released
// whatever the outcome; null ones are passed on and refused further down.
OSStatus CAudioFileEditorDoc::DoSaveAs(const std::string& inURL, bool inReplacing)
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    const OSStatus status = DoSaveAs(inURL, inReplacing, prms);
    if (prms != nullptr)
        prms->Release(nullptr);
    return status;
}

OSStatus CAudioFileEditorDoc::DoSaveACopyAs(const std::string& inURL, bool inReplacing)
{
    CAudioFilePrms* prms = GetAudioFilePrms();
    const OSStatus status = DoSaveACopyAs(inURL, inReplacing, prms);
    if (prms != nullptr)
        prms->Release(nullptr);
    return status;
}

OSStatus CAudioFileEditorDoc::DoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms)
{
    if (mSample == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    // A refused name ends as if the user had cancelled, before any file is written.
    if (RefuseMediaFormatName(inURL))
        return kStatusUserCanceled;
    const OSStatus status = DoSaveAs(inURL, inReplacing, inPrms, kEditCmdSaveAs);
    if (status != kStatusNoErr) {
        // The history and the modified mark stay as they were.
        PostSaveAsFailure(status, inURL);
        return status;
    }
    // The steps before refer to the old file: the history starts again.
    if (CUndoRedoManager* undo = GetUndoRedoManager(); undo != nullptr)
        undo->DoCommand(kUndoRedoCmdClearHistory, nullptr);
    SetModified(false, false);
    // The sample now stands for the new file, so the window takes its name and redraws its file
    // line.
    NameDocWindow(mSample->GetName().GetUTF8());
    if (CXAudioFileEditorWnd* window = GetEditorWindow(); window != nullptr) {
        window->DoUpdateAudioFileInfo();
        window->Invalidate();
    }
    return kStatusNoErr;
}

// A copy leaves this document as it is: the history, the modified mark and the window's name are
// not touched, and only a failure is reported.
OSStatus CAudioFileEditorDoc::DoSaveACopyAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms)
{
    if (RefuseMediaFormatName(inURL))
        return kStatusUserCanceled;
    const OSStatus status = DoSaveAs(inURL, inReplacing, inPrms, kEditCmdSaveACopyAs);
    if (status != kStatusNoErr)
        PostSaveAsFailure(status, inURL);
    return status;
}

// Chooses the file a failed save is blamed on, usually the destination, and posts the message. It
// writes nothing.
void CAudioFileEditorDoc::PostSaveAsFailure(OSStatus inStatus, const std::string& inURL)
{
    // The refusal of a loaded file has shown its own alert.
    if (inStatus == kStatusFileLoadedCannotDelete)
        return;
    // A file another program rewrote is the document's own, not the new one.
    FSRef own;
    if (inStatus == kStatusChangedByAnotherProgram && GetFileSpecifier(&own) == kStatusNoErr)
        CAudioFileFactory::PostFileErrorMessage(inStatus, own.path);
    else
        CAudioFileFactory::PostFileErrorMessage(inStatus, inURL);
}

// The common end of both kinds of save. All the checks come before the first write, and failures
// are returned as codes for the callers to show, not reported here.
OSStatus CAudioFileEditorDoc::DoSaveAs(const std::string& inURL, bool inReplacing, CAudioFilePrms* inPrms,
                                       std::uint32_t inCommand)
{
    try {
        LException::ThrowIfNil(mSample);
        CAudioFile* file = LException::ThrowIfNil(mSample->GetAudioFile());
        LException::ThrowIfNil(inPrms);
        if (inURL.empty())
            LException::Throw(kStatusBadArgument);
        std::error_code error;
        // The test uses the form that does not throw, so an unreadable path counts as not existing
        // and is left for the write itself to report.
        if (!inReplacing && std::filesystem::exists(inURL, error))
            LException::Throw(kStatusFileExists);
        // Another document or a PlayList region still reads the file there:
        // it keeps its audio, whatever the save dialog was told.
        const FSRef target{inURL};
        FSRef own;
        // Saving onto the document's own file skips this test, since that file is loaded by this
        // very document. When the own file cannot be located, the test is made.
        if (GetFileSpecifier(&own) != kStatusNoErr || !CXFileUtilities::CompareFSRefs(own, target))
            LException::ThrowIfError(CAudioFileFactory::RefuseReplacingLoadedFile(&target));
        const std::unique_ptr<CAppSpecificChunk> chunk = MakePlayerAppChunk(*mSample);
        if (inCommand == kEditCmdSaveAs) {
            LException::ThrowIfError(file->DoSaveAs(inURL, inPrms, chunk.get()));
            // Only Save As clears the sample's modified mark; after a copy the changes are still
            // unsaved in the document's own file.
            mSample->DoSetDirty(0);
        } else {
            // Mixed into another channel count, as Save As does.
            LException::ThrowIfError(file->DoSaveACopyAs(inURL, inPrms, 1, chunk.get()));
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        return ErrorCode(e);
    }
}
