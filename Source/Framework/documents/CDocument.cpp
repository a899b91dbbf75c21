/*
 * Ties a document to its window, its file dialogs and its undo history, and keeps the list of open
 * documents. Menu commands come in through ObeyCommand, which calls the save, open, revert and
 * close methods or hands the command on to the application. The file dialogs are given callbacks
 * that act on the document. Closing takes the document off the list at once but deletes it later
 * from the event loop, so that code still running in it can finish. The undo methods forward to a
 * manager that exists only after InitUndoRedoManager.
 */
#include "CDocument.h"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

#include "AppResources.h"
#include "CAppError.h"
#include "CUndoRedoManager.h"
#include "CXApplication.h"
#include "CXNavFileUtilities.h"
#include "CXUndoRedoMgrWnd.h"
#include "CXWindow.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Documents stand in the order they were made. The list is built on first use, so it is ready for
// the first constructor that adds to it.
std::vector<CDocument*>& List()
{
    static std::vector<CDocument*> list;
    return list;
}

// The parameter type takes exactly four characters and the terminator, so a code of another length
// does not compile. This is why "new " carries a space.
constexpr std::int32_t C(const char (&inCode)[5])
{
    return static_cast<std::int32_t>(TypeCode(inCode));
}

constexpr std::int32_t kSaveACopyAs = 1110;

// Removes at most two markers, one on each pass: "**Song" becomes "*Song" and then "Song". A star
// at the third character or later belongs to the name and stays.
std::string StripMarker(std::string inTitle)
{
    // A "*" among the first two characters is the modified marker.
    for (int i = 0; i < 2 && !inTitle.empty(); ++i) {
        const std::size_t star = inTitle.find('*');
        if (star == std::string::npos || star > 1)
            break;
        inTitle.erase(star, 1);
    }
    return inTitle;
}

// The closed documents whose deletion is queued. One deleted before its
// turn (by the code that was making it) leaves the list, and its turn
// does nothing.
std::vector<const CDocument*>& Closing()
{
    static std::vector<const CDocument*> sClosing;
    return sClosing;
}

// An empty ending answers false, so a document without an extension is never taken to have one.
// The size test comes before the subtraction, which would wrap around for a text shorter than the
// ending.
bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    return !inEnd.empty() && inText.size() >= inEnd.size() &&
           inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

// Handed to DoSaveAs as a function pointer. This callback and the next are all that separates
// saving under a new name from saving a copy.
OSStatus SaveAsCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing, std::int32_t*)
{
    return inClient != nullptr ? inClient->DoSaveAs(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

OSStatus SaveACopyCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                           std::int32_t*)
{
    return inClient != nullptr ? inClient->DoSaveACopyAs(inURL, inReplacing) : CXFileNavigationClient::kNoClient;
}

} // namespace

std::string CDocument::MenuText(const char* inKey)
{
    return AppResources::CopyLocalizedString("menu", inKey);
}

CDocument::CDocument()
{
    List().push_back(this);
    NameDocWindow("Untitled");
}

// The order matters: the undo window was given both the manager and the document window, so it
// goes before either. mWindow is cleared before the window is deleted, so a call that comes back
// during the deletion finds no window. Leaving the Closing list turns a deletion still queued into
// a no-op.
CDocument::~CDocument()
{
    delete mUndoWindow.data();
    mUndoManager.reset();
    if (CXWindow* window = mWindow) {
        mWindow = nullptr;
        delete window;
    }
    std::erase(List(), this);
    std::erase(Closing(), this);
}

const std::vector<CDocument*>& CDocument::GetDocumentList()
{
    return List();
}

// Names are compared without the modified marker, and the earliest document made wins. A document
// without a window has an empty name, so an empty inName can find it.
CDocument* CDocument::FindNamedDocument(const std::string* inName)
{
    if (inName == nullptr)
        return nullptr;
    for (CDocument* document : List())
        if (document->GetDescriptor().GetUTF8() == *inName)
            return document;
    return nullptr;
}

bool CDocument::DoExistDocumentWithCmdsLocked()
{
    return std::any_of(List().begin(), List().end(), [](const CDocument* inDoc) { return inDoc->AreCmdsLocked(); });
}

// The document's own commands answer true even when the action fails or the user cancels, because
// true means the command was dealt with here. Other commands count as handled only if the
// application reports no error.
bool CDocument::ObeyCommand(std::int32_t inCommand, void* ioParam)
{
    if (inCommand == C("save")) {
        DoSave();
        return true;
    }
    if (inCommand == C("svas")) {
        DoSaveAs();
        return true;
    }
    if (inCommand == C("clos")) {
        DoAttemptClose(false);
        return true;
    }
    if (inCommand == C("open")) {
        DoOpen();
        return true;
    }
    if (inCommand == C("rvrt")) {
        AskConfirmRevert();
        return true;
    }
    return CXApplication::ProcessCommandByApp(inCommand, ioParam) == kStatusNoErr;
}

bool CDocument::AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText)
{
    struct Row {
        std::int32_t command;
        const char* text;
    };
    static const Row kRows[] = {{C("new "), "New"},        {C("open"), "Open..."},         {C("clos"), "Close"},
                                {C("save"), "Save"},       {C("svas"), "Save As..."}};
    for (const Row& row : kRows) {
        if (row.command == inCommand) {
            outText = MenuText(row.text);
            outEnabled = SetOutEnableTrue();
            return true;
        }
    }
    if (inCommand == kSaveACopyAs) {
        outText = MenuText("Save a Copy As...");
        return true;
    }
    if (inCommand == C("rvrt")) {
        outText = MenuText("Revert to Saved");
        // For an unmodified document outEnabled is left as the caller set it, so the caller
        // decides the starting state.
        if (IsModified())
            outEnabled = SetOutEnableTrue();
        return true;
    }
    // Quit is answered here only while commands are locked, for example under an open sheet.
    // Otherwise the base class decides.
    if (inCommand == C("quit") && AreCmdsLocked()) {
        outEnabled = false;
        return true;
    }
    return CCommandHandler::AskForCommandStatus(inCommand, outEnabled, outMark, outText);
}

// When the caller is the document's window, the pointer is dropped, so the destructor does not
// delete that window a second time and Show and Hide do nothing.
OSStatus CDocument::UnregisterCaller(void* inCaller)
{
    if (inCaller != nullptr && inCaller == static_cast<void*>(mWindow))
        mWindow = nullptr;
    return kStatusNoErr;
}

OSStatus CDocument::Activated()
{
    return CCommandHandler::Activated();
}

OSStatus CDocument::Deactivated()
{
    return CCommandHandler::Deactivated();
}

void CDocument::LockCmds()
{
    CCommandHandler::LockCmds();
}

void CDocument::UnlockCmds()
{
    CCommandHandler::UnlockCmds();
}

void CDocument::SetDocWindow(CXWindow* inWindow)
{
    mWindow = inWindow;
}

DialogWindowRef CDocument::GetWindow()
{
    return mWindow;
}

bool CDocument::WindowIsSelected() const
{
    return mWindow != nullptr && mWindow->IsSelected();
}

bool CDocument::IsDocWndVisible() const
{
    return mWindow != nullptr && mWindow->isVisible();
}

void CDocument::Hide()
{
    if (mWindow != nullptr)
        mWindow->hide();
}

void CDocument::Show()
{
    if (mWindow == nullptr)
        return;
    if (!mWindow->isVisible())
        mWindow->show();
    // A minimised window is visible to Qt but not on the screen: it is
    // brought back in the state it had (maximised stays maximised).
    if (mWindow->isMinimized())
        mWindow->setWindowState(mWindow->windowState() & ~Qt::WindowMinimized);
    mWindow->raise();
    mWindow->activateWindow();
}

OSStatus CDocument::HideDocumentWindow()
{
    Hide();
    return kStatusNoErr;
}

CXString CDocument::GetDescriptor()
{
    if (mWindow == nullptr)
        return CXString(std::string());
    return CXString(StripMarker(mWindow->GetDescriptor()));
}

// With the extension ".abc", "Song" gives "Song.abc", while "Song.abc" stays as it is.
CXString CDocument::GetDefaultFileName()
{
    std::string name = GetDescriptor().GetUTF8();
    if (!EndsWith(name, mExtension))
        name += mExtension;
    return CXString(name);
}

void CDocument::NameDocWindow(const std::string& inName)
{
    if (mWindow == nullptr)
        return;
    std::string title = (IsModified() ? "*" : "") + inName;
    std::string extension;
    if (EndsWith(title, mExtension)) {
        extension = mExtension;
        title.erase(title.size() - mExtension.size());
    }
    std::string candidate = title;
    // Tries numbers from 2 until the name is free. When other documents are called "Untitled" and
    // "Untitled 2", a new "Untitled" becomes "Untitled 3". Finding this document itself also ends
    // the search, so naming it again does not add a number.
    for (int n = 2;; ++n) {
        CDocument* other = FindNamedDocument(&candidate);
        if (other == nullptr || other == this)
            break;
        candidate = title + " " + std::to_string(n);
    }
    mWindow->SetDescriptor(candidate + extension);
}

// A refusal leaves the document open and untouched, and the caller sees kStatusUserCanceled.
OSStatus CDocument::DoAttemptClose(bool inClose)
{
    if (!AskPermissionToClose(inClose))
        return kStatusUserCanceled;
    return DoClose();
}

OSStatus CDocument::DoClose()
{
    // A second close must not queue the document again or tell the receivers twice.
    if (mClosed)
        return kStatusNoErr;
    // Sent while the document is still on the list and its window still exists, so receivers can
    // use both.
    BroadcastMessageToReceivers(kMsgDocumentClosing, this);
    mClosed = true;
    std::erase(List(), this);
    Hide();
    // The close may come from the document's own window or command: it is
    // deleted once the event loop is back.
    Closing().push_back(this);
    // The timer belongs to the application and not to the document, so it fires even if the
    // document is already gone. The test only compares the pointer's value with the list and never
    // follows it, and delete runs only if the entry was still there.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        if (std::erase(Closing(), this) > 0)
            delete this;
    });
    return kStatusNoErr;
}

OSStatus CDocument::DoSaveAs()
{
    return DoSaveAs(&SaveAsCallback);
}

OSStatus CDocument::DoSaveACopyAs()
{
    return DoSaveAs(&SaveACopyCallback);
}

// The callback decides what is done with the chosen file. A null callback throws inside the try
// block, so the caller gets a status and no exception.
OSStatus CDocument::DoSaveAs(NavSaveAsCallback inCallback)
{
    try {
        LException::ThrowIfNil(inCallback);
        MakeCurrent();
        CXNavFileUtilities dialogs;
        return dialogs.AskPutFile(GetDefaultFileName(), GetFileType(), inCallback, mWindow,
                                  static_cast<CXFileNavigationClient*>(this), "Velmora");
    } catch (const LException& inException) {
        DoErrorDebug("CDocument::DoSaveAs failed", inException.GetErrorCode());
        return inException.GetErrorCode();
    }
}

OSStatus CDocument::DoOpen()
{
    MakeCurrent();
    CXNavFileUtilities dialogs;
    FSRef file;
    const OSStatus status = dialogs.ModalAskChooseOneFile(file, &CXFileNavigationClient::NavNavSupportFileByOSTypeCallback,
                                                          &CXFileNavigationClient::NavNavSupportFileByDotExtCallback,
                                                          static_cast<CXFileNavigationClient*>(this));
    // Any error, a cancelled choice included, ends here, so the path is read only after a file was
    // chosen.
    if (status != kStatusNoErr)
        return status;
    return DoOpen(file.path);
}

// The revert itself is left to the callback; this method only puts the question.
OSStatus CDocument::AskConfirmRevert()
{
    MakeCurrent();
    CXNavFileUtilities dialogs;
    return dialogs.AskDiscardChanges(GetDescriptor(), &CXFileNavigationClient::NavDoRevertCallback, nullptr,
                                     static_cast<CXFileNavigationClient*>(this));
}

// Saving and closing have separate callbacks. inCloseAfterSaving goes to the dialog code, so
// nothing is closed here.
OSStatus CDocument::AskSaveChanges(bool inQuitting, bool inCloseAfterSaving)
{
    MakeCurrent();
    CXNavFileUtilities dialogs;
    return dialogs.AskSaveChanges(inQuitting ? 1 : 0, GetDescriptor(), inCloseAfterSaving,
                                  &CXFileNavigationClient::NavDoSaveCallback,
                                  &CXFileNavigationClient::NavDoCloseCallback, mWindow,
                                  static_cast<CXFileNavigationClient*>(this));
}

// Has to run before CreateUndoRedoWindow, which gives the drawer a plain pointer to this manager.
// Calling it again destroys the old manager.
OSStatus CDocument::InitUndoRedoManager()
{
    mUndoManager = std::make_unique<CUndoRedoManager>();
    return mUndoManager->Initialize();
}

// A document without a manager reports kStatusMissingObject here, as Redo does, while
// AddUndoRedoAction and PrepareUndo quietly succeed.
OSStatus CDocument::Undo()
{
    const OSStatus status = mUndoManager ? mUndoManager->DoCommand(kUndoRedoCmdUndo, nullptr) : kStatusMissingObject;
    if (status != kStatusNoErr)
        DoErrorByID(12017, 4, status);
    return status;
}

OSStatus CDocument::Redo()
{
    const OSStatus status = mUndoManager ? mUndoManager->DoCommand(kUndoRedoCmdRedo, nullptr) : kStatusMissingObject;
    if (status != kStatusNoErr)
        DoErrorByID(12017, 4, status);
    return status;
}

OSStatus CDocument::ClearUndoHistory()
{
    if (!mUndoManager) {
        DoErrorByID(12017, 4, kStatusMissingObject);
        return kStatusMissingObject;
    }
    mUndoManager->DoCommand(kUndoRedoCmdClearHistory, nullptr);
    return kStatusNoErr;
}

// Without a manager the action is not passed on, although the answer is still kStatusNoErr. The
// record is a local, so it is valid only during DoCommand.
OSStatus CDocument::AddUndoRedoAction(CUndoRedoAction* inAction)
{
    if (!mUndoManager)
        return kStatusNoErr;
    UndoRedoAddActionRecord record;
    record.action = inAction;
    return mUndoManager->DoCommand(kUndoRedoCmdAddAction, &record);
}

// Without a manager *outAction is not written, so callers should set it to null first and not rely
// on the status alone.
OSStatus CDocument::PrepareUndo(CUndoRedoAction** outAction, const std::string& inName)
{
    return mUndoManager ? mUndoManager->PrepareUndo(outAction, CXString(inName)) : kStatusNoErr;
}

OSStatus CDocument::DisposeUndoRedoAction(CUndoRedoAction** ioAction)
{
    return mUndoManager ? mUndoManager->DisposeUndoRedoAction(ioAction) : kStatusNoErr;
}

// Does nothing when the drawer exists already. It needs both the document window, which it hangs
// on, and the manager it shows.
OSStatus CDocument::CreateUndoRedoWindow()
{
    if (mUndoWindow)
        return kStatusNoErr;
    if (mWindow == nullptr || !mUndoManager)
        return kStatusMissingObject;
    auto drawer = std::make_unique<CXUndoRedoMgrWnd>(mWindow, kWindowEdgeLeft);
    // A drawer can be unloaded without giving a reason; kStatusFileNotFound then keeps the failure
    // from looking like success.
    if (!drawer->IsLoaded())
        return drawer->GetLoadStatus() != kStatusNoErr ? drawer->GetLoadStatus() : kStatusFileNotFound;
    drawer->SetDrawerOffsets(0.0f, 16.0f);
    if (const OSStatus status = drawer->Initialize(mUndoManager.get()); status != kStatusNoErr)
        return status;
    // Until this release the unique_ptr owns the drawer, so the failures above delete it.
    // Afterwards mUndoWindow refers to it and the destructor deletes it.
    mUndoWindow = drawer.release();
    return kStatusNoErr;
}

CXUndoRedoMgrWnd* CDocument::GetUndoRedoWindow() const
{
    // The cast holds because CreateUndoRedoWindow stores a CXUndoRedoMgrWnd in mUndoWindow.
    return static_cast<CXUndoRedoMgrWnd*>(mUndoWindow.data());
}

// The drawer is made the first time it is shown. Hiding one that was never made does nothing and
// does not create it.
void CDocument::ShowHideUndoRedoWnd(bool inShow)
{
    if (inShow && !mUndoWindow && CreateUndoRedoWindow() != kStatusNoErr)
        return;
    if (CXUndoRedoMgrWnd* drawer = GetUndoRedoWindow())
        inShow ? drawer->Show() : drawer->Hide();
}

bool CDocument::IsUndoRedoWindowVisible() const
{
    return mUndoWindow && mUndoWindow->isVisible();
}

bool CDocument::CanUndo() const
{
    return mUndoManager && mUndoManager->CanUndo();
}

bool CDocument::CanRedo() const
{
    return mUndoManager && mUndoManager->CanRedo();
}
