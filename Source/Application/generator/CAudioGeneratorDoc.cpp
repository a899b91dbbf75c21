/*
 * Gives every generator document its shared behaviour: a global list of living documents with one
 * current among them, transport and marker keys, undo commands, the modified mark in the title and
 * the insert effects window. Menu commands, keys and the effects button end in ObeyCommand or
 * GeneratorCommand, which hand the work to the undo manager, the mixer window or the document's
 * generator. Documents enter the list when constructed and leave it when destroyed, and activation
 * makes one current. The generator and the mixer window may be absent, so the methods check for
 * them before use.
 */
#include "CAudioGeneratorDoc.h"

#include <algorithm>

#include "AppResources.h"
#include "CAppError.h"
#include "CAudioExtSendsMgr.h"
#include "CAudioGenerator.h"
#include "CAudioInsertChain.h"
#include "CAudioGeneratorManager.h"
#include "CAudioMarker.h"
#include "CNumericalUtilities.h"
#include "CTransportUser.h"
#include "CUndoRedoManager.h"
#include "CMarkerManager.h"
#include "CXApplication.h"
#include "CXAudioSendsMixerWnd.h"
#include "CXDocWindow.h"
#include "CXButton.h"
#include "CXFileUtilities.h"
#include "CXViewCreator.h"
#include "CXWindow.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Turns a four-character code into a signed command number at compile time, so it can stand as a
// case label. The array of 5 is four characters and the closing zero; a literal of another length
// does not compile.
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

constexpr std::int16_t kEditErrorStrings = 12017;
constexpr std::uint32_t kShiftKey = 0x200;
// These are Mac virtual key codes: they name the key itself, not the character it types.
constexpr std::uint32_t kKeyReturn = 36;
constexpr std::uint32_t kKeyEnter = 76;
constexpr std::uint32_t kKeySpace = 49;
constexpr std::uint32_t kKeyLeft = 123;
constexpr std::uint32_t kKeyRight = 124;

// Built on first use, so a document constructed before this file's globals still finds a list. It
// holds bare pointers and owns none of them.
std::vector<CAudioGeneratorDoc*>& DocList()
{
    static std::vector<CAudioGeneratorDoc*> list;
    return list;
}

// The current document itself, not its place in the list: a document leaving
// the list does not make another one current.
CAudioGeneratorDoc* gCurrentDoc = nullptr;

std::string PascalText(const CUndoRedoManager* inUndo, bool inUndoText)
{
    // A Pascal string keeps its length in the first byte, at most 255, so 256 bytes hold the
    // longest one. With 4 in text[0], the four bytes from text[1] are the answer; the zeroed
    // buffer gives an empty text if nothing is written.
    unsigned char text[256] = {0};
    if (inUndoText)
        inUndo->GetUndoString(text);
    else
        inUndo->GetRedoString(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

OSStatus ErrorCode(const LException& inException)
{
    return static_cast<OSStatus>(inException.GetErrorCode());
}

} // namespace

CAudioGeneratorDoc::CAudioGeneratorDoc()
    : mUniqueID(static_cast<std::int32_t>(CNumericalUtilities::GetUniqueID()))
{
    mIDCode = static_cast<OSType>(kDocTypeBase);
    // Being listed does not make a document current; Activated does that.
    DocList().push_back(this);
}

CAudioGeneratorDoc::~CAudioGeneratorDoc()
{
    // Passing false hides an existing window and never creates one, so no generator is asked for
    // during destruction.
    ShowHideMixerWnd(false);
    if (gCurrentDoc == this)
        SetCurrentAudioGeneratorDoc(nullptr);
    std::erase(DocList(), this);
    // The window belongs to this document. Deleting null is harmless, so a window that was never
    // made, or that UnregisterCaller has cleared, needs no check.
    delete mMixerWindow.data();
}

// ---- The list ------------------------------------------------------------------------------------------

const std::vector<CAudioGeneratorDoc*>& CAudioGeneratorDoc::GetAudioGeneratorDocList()
{
    return DocList();
}

CAudioGeneratorDoc* CAudioGeneratorDoc::GetCurrentAudioGeneratorDoc()
{
    const auto& list = DocList();
    // The pointer is only compared with the list, never followed, so one that is no longer listed
    // gives null.
    return std::find(list.begin(), list.end(), gCurrentDoc) != list.end() ? gCurrentDoc : nullptr;
}

bool CAudioGeneratorDoc::SetCurrentAudioGeneratorDoc(CAudioGeneratorDoc* inDocument)
{
    if (inDocument == nullptr) {
        gCurrentDoc = nullptr;
        return true;
    }
    const auto& list = DocList();
    // A document that is not in the list is refused and the current one stays as it was.
    if (std::find(list.begin(), list.end(), inDocument) == list.end())
        return false;
    gCurrentDoc = inDocument;
    return true;
}

CAudioGeneratorDoc* CAudioGeneratorDoc::FindAudioGeneratorDocByFSRef(const FSRef* inFile)
{
    if (inFile == nullptr)
        return nullptr;
    // A closed document waiting for its deletion has no file any more.
    for (CAudioGeneratorDoc* document : DocList()) {
        FSRef file;
        // A document that cannot name its file is passed over, and the first match in order of
        // construction wins. The closed check comes first, so a closed document is not even asked
        // for its file.
        if (!document->IsClosed() && document->GetFileSpecifier(&file) == kStatusNoErr && CXFileUtilities::CompareFSRefs(file, *inFile))
            return document;
    }
    return nullptr;
}

CAudioGeneratorDoc* CAudioGeneratorDoc::FindByCommandValue(std::int32_t inValue)
{
    for (CAudioGeneratorDoc* document : DocList()) {
        if (document == nullptr)
            break;
        if (document->GetCommandValue() == inValue)
            return document;
    }
    return nullptr;
}

// ---- Identity --------------------------------------------------------------------------------------------

OSStatus CAudioGeneratorDoc::GetFileSpecifier(FSRef*)
{
    // This failure makes FindAudioGeneratorDocByFSRef skip a document that has no file of its own.
    return kStatusUnsupported;
}

CXString CAudioGeneratorDoc::GetTypeDescriptor()
{
    return CXString(std::string());
}

// ---- Modified state --------------------------------------------------------------------------------------

OSStatus CAudioGeneratorDoc::SetAudioGeneratorDirty(std::uint8_t inDirty)
{
    // The flag travels by untyped address, so the byte is first widened into a 32-bit variable
    // that lives through the call.
    std::uint32_t flag = inDirty;
    if (GetAudioGeneratorRef() != nullptr)
        GetAudioGeneratorRef()->DoCommand(kAGCmdSetDirty, &flag);
    return kStatusNoErr;
}

OSStatus CAudioGeneratorDoc::SetModified(bool inModified, bool inAlsoGenerator)
{
    if (inAlsoGenerator)
        SetAudioGeneratorDirty(inModified ? 1 : 0);
    if (CXWindow* window = GetDocWindow(); window != nullptr) {
        std::string title = window->GetDescriptor();
        if (!title.empty()) {
            // Looking for the star first keeps repeated calls from adding or removing too much:
            // "Song" becomes "*Song", stays so on a second modification, and returns to "Song"
            // when the document is clean. An empty title gets no star.
            const bool marked = title.front() == '*';
            if (inModified && !marked)
                title.insert(title.begin(), '*');
            else if (!inModified && marked)
                title.erase(title.begin());
            window->SetDescriptor(title);
        }
    }
    return CDocument::SetModified(inModified, inAlsoGenerator);
}

// ---- Commands ---------------------------------------------------------------------------------------------

OSStatus CAudioGeneratorDoc::GeneratorCommand(std::int32_t inCommand, void* ioParam)
{
    // Fetched anew for each command, so a document without a generator answers an error here and
    // callers need no check of their own.
    CAudioGenerator* generator = GetAudioGeneratorRef();
    if (generator == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    return generator->DoCommand(inCommand, ioParam);
}

bool CAudioGeneratorDoc::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    CUndoRedoManager* undo = GetUndoRedoManager();
    // True means that the command was taken, not that it succeeded: undo without a manager, for
    // example, raises its alert and still answers true. Commands not listed go on to CDocument.
    switch (inCommand) {
    case kCmdCloseDocument:
    case kCmdCloseByApp:
        CloseGeneratorDoc(0);
        return true;
    case kCmdUndo:
    case C("undo"):
    case kCmdRedo:
    case C("redo"): {
        // Each command comes under two numbers, a constant and a four-character code. This flag
        // folds the four cases into one path and also picks the alert text, entry 4 for undo and 5
        // for redo.
        const bool isUndo = inCommand == kCmdUndo || inCommand == C("undo");
        const OSStatus status = undo != nullptr
                                    ? undo->DoCommand(isUndo ? kUndoRedoCmdUndo : kUndoRedoCmdRedo, nullptr)
                                    : kStatusMissingObject;
        if (status != kStatusNoErr)
            DoErrorByID(kEditErrorStrings, isUndo ? 4 : 5, status);
        return true;
    }
    case kCmdHideDocumentWindow:
        HideDocumentWindow();
        return true;
    case kCmdClearUndoHistory:
        if (undo != nullptr)
            undo->DoCommand(kUndoRedoCmdClearHistory, nullptr);
        return true;
    case kCmdShowHideUndoHistory:
        if (undo != nullptr && HasUndoRedoWindow())
            CDocument::ShowHideUndoRedoWnd();
        return true;
    case kCmdRedrawDocument:
        if (GetDocWindow() != nullptr)
            GetDocWindow()->Invalidate();
        return true;
    case kCmdDocPlay:
        GeneratorCommand(kTransportCmdPlay, nullptr);
        return true;
    case kCmdDocStop:
        GeneratorCommand(kTransportCmdStop, nullptr);
        return true;
    case kCmdDocRecord:
        GeneratorCommand(kTransportCmdRecord, nullptr);
        return true;
    case kCmdShowHideInsertEffx: {
        // The command depends on what the user sees: a hidden window is shown, an active one is
        // hidden, and one that is visible but not active is brought to the front instead of being
        // hidden.
        QWidget* window = mMixerWindow.data();
        if (window == nullptr)
            ShowHideMixerWnd();
        else if (!window->isVisible())
            ShowHideMixerWnd(true);
        else if (window->isActiveWindow())
            ShowHideMixerWnd(false);
        else
            ShowHideMixerWnd(true);
        return true;
    }
    default:
        return CDocument::ObeyCommand(inCommand, ioParam);
    }
}

bool CAudioGeneratorDoc::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark,
                                             std::string& outText)
{
    CUndoRedoManager* undo = GetUndoRedoManager();
    // Answers for the same state that ObeyCommand acts on, so a change to a command there usually
    // needs its twin here. Where a case finds no undo manager and sets nothing, the caller's
    // values stand.
    switch (inCommand) {
    case 1199:
    case kCmdCloseByApp:
    case 1206:
    case kCmdHideDocumentWindow:
        outEnabled = SetOutEnableTrue();
        return true;
    case kCmdUndo:
    case C("undo"):
        if (undo != nullptr) {
            outEnabled = SetOutEnableTrue() && undo->CanUndo();
            outText = PascalText(undo, true);
        }
        return true;
    case kCmdRedo:
    case C("redo"):
        if (undo != nullptr) {
            outEnabled = SetOutEnableTrue() && undo->CanRedo();
            outText = PascalText(undo, false);
        }
        return true;
    case kCmdClearUndoHistory:
        // Either direction is enough: after everything has been undone only redo steps remain, and
        // they too can be cleared.
        outEnabled = SetOutEnableTrue() && undo != nullptr && (undo->CanUndo() || undo->CanRedo());
        return true;
    case kCmdShowHideUndoHistory:
        if (undo != nullptr && HasUndoRedoWindow()) {
            outEnabled = SetOutEnableTrue();
            outText = MenuText(IsUndoRedoWindowVisible() ? "Hide UndoRedo History" : "Show UndoRedo History");
        }
        return true;
    case kCmdShowHideInsertEffx: {
        outEnabled = SetOutEnableTrue();
        // The three texts follow the three outcomes of the command in ObeyCommand: show, hide, or
        // bring a visible window to the front.
        QWidget* window = mMixerWindow.data();
        if (window == nullptr || !window->isVisible())
            outText = MenuText("Show Insert Effx");
        else if (window->isActiveWindow())
            outText = MenuText("Hide Insert Effx");
        else
            outText = MenuText("Insert Effx");
        return true;
    }
    default:
        return CDocument::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
    }
}

OSStatus CAudioGeneratorDoc::HandleKeyPress(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                            std::uint32_t inKeyboard)
{
    try {
        // Without a generator this throws, and the handler below answers its error code, so the
        // key is not offered to CDocument.
        LException::ThrowIfNil(GetAudioGeneratorRef());
        if (inChar == 'M' || inChar == 'm') {
            MarkerPositionParams marker;
            marker.channelCode = 0;
            GeneratorCommand(kCmdAddPositionMarker, &marker);
            return kStatusNoErr;
        }
        if (inChar == '*') {
            GeneratorCommand(kTransportCmdRecord, nullptr);
            return kStatusNoErr;
        }
        return CDocument::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
    } catch (const LException& e) {
        // A command-not-taken error thrown on the way gives the key a second chance at
        // CCommandHandler, past CDocument. The same status merely returned does not come through
        // here.
        if (ErrorCode(e) == kStatusCommandNotTaken)
            return CCommandHandler::HandleKeyPress(inChar, inKeyCode, inModifiers, inKeyboard);
        return ErrorCode(e);
    }
}

OSStatus CAudioGeneratorDoc::HandleKeyDown(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                           std::uint32_t inKeyboard)
{
    try {
        LException::ThrowIfNil(GetAudioGeneratorRef());
        const bool shift = (inModifiers & kShiftKey) != 0;
        // Known keys are matched by key code before any character is looked at; only then does the
        // character '1' count, whichever key typed it.
        switch (inKeyCode) {
        case kKeyReturn:
        case kKeyEnter:
            GeneratorCommand(kTransportCmdReturnKey, nullptr);
            return kStatusNoErr;
        case kKeySpace:
            GeneratorCommand(kTransportCmdSpaceBarKey, nullptr);
            return kStatusNoErr;
        case kKeyLeft:
            // Without shift, winding starts and runs on until HandleKeyUp sends the matching stop.
            // With shift, the position jumps to a marker and nothing is left running.
            GeneratorCommand(shift ? kTransportCmdGoToPrevMarker : kTransportCmdStartFastBackward, nullptr);
            return kStatusNoErr;
        case kKeyRight:
            GeneratorCommand(shift ? kTransportCmdGoToNextMarker : kTransportCmdStartFastForward, nullptr);
            return kStatusNoErr;
        default:
            if (inChar == '1') {
                // Stops first and then returns to the start, so the jump is not made on a running
                // transport.
                GeneratorCommand(kTransportCmdStop, nullptr);
                GeneratorCommand(kTransportCmdGoToStart, nullptr);
                return kStatusNoErr;
            }
            return CDocument::HandleKeyDown(inChar, inKeyCode, inModifiers, inKeyboard);
        }
    } catch (const LException& e) {
        return ErrorCode(e);
    }
}

OSStatus CAudioGeneratorDoc::HandleKeyUp(std::uint8_t inChar, std::uint32_t inKeyCode, std::uint32_t inModifiers,
                                         std::uint32_t inKeyboard)
{
    try {
        LException::ThrowIfNil(GetAudioGeneratorRef());
        // The shift key is deliberately not looked at: it may have changed since the key went
        // down, and winding must end in either case. After a marker jump the stop is sent as well.
        if (inKeyCode == kKeyLeft) {
            GeneratorCommand(kTransportCmdStopFastBackward, nullptr);
            return kStatusNoErr;
        }
        if (inKeyCode == kKeyRight) {
            GeneratorCommand(kTransportCmdStopFastForward, nullptr);
            return kStatusNoErr;
        }
        return CDocument::HandleKeyUp(inChar, inKeyCode, inModifiers, inKeyboard);
    } catch (const LException& e) {
        return ErrorCode(e);
    }
}

OSStatus CAudioGeneratorDoc::ListenToMessageFromController(std::int32_t inMessage, void* ioParam)
{
    if (inMessage == kMsgEffectsButton) {
        // The button takes the same path as the menu command, so both toggle the window by the
        // same rules.
        ObeyCommand(kCmdShowHideInsertEffx, nullptr);
        return kStatusNoErr;
    }
    return CTimePollReceiver::ListenToMessageFromController(inMessage, ioParam);
}

OSStatus CAudioGeneratorDoc::UnregisterCaller(void* inCaller)
{
    // A mixer window that signs off is forgotten, so the destructor does not delete it and the
    // next show makes a new one. Addresses are compared untyped, so the caller must pass the
    // window's QWidget address.
    if (inCaller != nullptr && inCaller == static_cast<void*>(mMixerWindow.data())) {
        mMixerWindow.clear();
        return kStatusNoErr;
    }
    return CDocument::UnregisterCaller(inCaller);
}

OSStatus CAudioGeneratorDoc::Activated()
{
    SetCurrentAudioGeneratorDoc(this);
    return CDocument::Activated();
}

OSStatus CAudioGeneratorDoc::Deactivated()
{
    // The current document is left alone, so this one remains current until another is activated
    // or it is destroyed.
    return kStatusNoErr;
}

void CAudioGeneratorDoc::Hide()
{
    ShowHideMixerWnd(false);
    CDocument::Hide();
}

void CAudioGeneratorDoc::NameDocWindow(const std::string& inName)
{
    // The base class comes first because the mixer window's title is built from the document's
    // descriptor.
    CDocument::NameDocWindow(inName);
    NameMixerWnd();
}

// ---- The insert effects window ---------------------------------------------------------------------------

OSStatus CAudioGeneratorDoc::CreateAudioSendsMixerWnd()
{
    // Also answers 0 when there is no generator and therefore no window, so callers must look at
    // mMixerWindow and not at the status.
    if (mMixerWindow || GetAudioGeneratorRef() == nullptr)
        return kStatusNoErr;
    // The cast gives null both for a missing sends manager and for one of another class; either
    // way there is no chain to show.
    auto* chain = dynamic_cast<CAudioExtSendsMgr*>(GetAudioGeneratorRef()->GetAudioSendsManager());
    if (chain == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    QWidget* window = CXAudioSendsMixerWnd::CreateWindow(this, chain);
    if (window == nullptr)
        return static_cast<OSStatus>(kErrNilPointer);
    mMixerWindow = window;
    return NameMixerWnd();
}

bool CAudioGeneratorDoc::IsMixerWndVisible() const
{
    return mMixerWindow && mMixerWindow->isVisible();
}

void CAudioGeneratorDoc::ShowHideMixerWnd(bool inShow)
{
    if (inShow) {
        if (!mMixerWindow)
            CreateAudioSendsMixerWnd();
        // Checked again because creation can end without a window.
        if (!mMixerWindow)
            return;
        // Showing a window that is already visible does not bring it forward, so raising and
        // activating follow.
        mMixerWindow->show();
        mMixerWindow->raise();
        mMixerWindow->activateWindow();
    } else if (mMixerWindow) {
        mMixerWindow->hide();
    }
}

OSStatus CAudioGeneratorDoc::NameMixerWnd()
{
    if (mMixerWindow)
        mMixerWindow->setWindowTitle(QString::fromStdString(GetDescriptor().GetUTF8() + " - Effx"));
    return kStatusNoErr;
}

// ---- Bus, closing ---------------------------------------------------------------------------------------------

OSStatus CAudioGeneratorDoc::DoSetAudioOutBus(std::uint32_t inBusID, std::uint8_t inFlag)
{
    CAudioGenerator* generator = GetAudioGeneratorRef();
    // Without a generator there is nothing to move to another bus, which counts as success.
    if (generator == nullptr)
        return kStatusNoErr;
    try {
        CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager();
        LException::ThrowIfNil(manager);
        CAudioManager* mix = manager->GetAudioManagerByBusID(static_cast<std::int32_t>(inBusID));
        return generator->SetAudioManager(mix, inFlag);
    } catch (const LException& e) {
        return ErrorCode(e);
    }
}

OSStatus CAudioGeneratorDoc::CloseGeneratorDoc(std::uint8_t inFlag)
{
    // Both routes below receive this one record by address; it lives only until this method
    // returns.
    CloseDocumentParams params;
    params.flag1 = 1;
    params.flag2 = inFlag;
    params.document = this;
    const OSStatus status = CXApplication::ProcessCommandByApp(kCmdCloseByApp, &params);
    // Any other status leads to the document manager, whose answer then counts. If there is no
    // manager either, the application's status is returned.
    if (status == kStatusNoErr)
        return status;
    // No application took it: the document manager closes the document itself.
    if (CAudioGeneratorManager* manager = CAudioGeneratorManager::GetAudioGeneratorManager(); manager != nullptr)
        return manager->DoCommand(kAGMgrCmdCloseDocument, &params);
    return status;
}

void CAudioGeneratorDoc::DoUpdateGrafPort(EventRecord*)
{
    if (GetDocWindow() != nullptr)
        GetDocWindow()->UpdateNow();
}

CXButton* CAudioGeneratorDoc::MakeEffectsButton()
{
    CXWindow* window = GetDocWindow();
    // An existing button is returned as it is. This keeps the document from being added as a
    // receiver twice, which could toggle the effects window twice on one click.
    if (window == nullptr || mEffectsButton != nullptr)
        return mEffectsButton;
    QWidget* placeholder = window->FindControlByID(TypeCode("cBtn"), kMsgEffectsButton);
    // Not an error: a window without the placeholder simply has no effects button, and a later
    // call looks again.
    if (placeholder == nullptr)
        return nullptr;
    mEffectsButton = CXViewCreator::Create<CXButton>(placeholder);
    if (mEffectsButton != nullptr) {
        // The placeholder names the button by its ID only: a click must
        // still tell this document.
        if (mEffectsButton->GetValueMessage() == 0)
            mEffectsButton->SetValueMessage(kMsgEffectsButton);
        // From here a click reaches ListenToMessageFromController, which matches the message and
        // toggles the effects window.
        mEffectsButton->AddReceiver(this);
    }
    return mEffectsButton;
}
