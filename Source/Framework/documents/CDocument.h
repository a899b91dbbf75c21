#pragma once
// The base of every document: the list of open documents, the document's
// window (owned) and undo history, the window's name (modified marker "*",
// numbering of equal names "Untitled 2", extension), Save, Save As, Revert
// and Open through the file dialogs with itself as the dialogs' client, and
// closing with the subclass's permission. Commands it does not take go on
// to the application. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "CCommandHandler.h"
#include "CController.h"
#include "CXFileNavigationClient.h"
#include "MacTypes.h"

class CUndoRedoAction;
class CUndoRedoManager;
class CXUndoRedoMgrWnd;
class CXWindow;

// Broadcast by a closing document to its receivers, with the document.
constexpr std::int32_t kMsgDocumentClosing = 10030;

class CDocument : public CCommandHandler, public CController, public CXFileNavigationClient {
public:
    CDocument();
    ~CDocument() override;

    static const std::vector<CDocument*>& GetDocumentList();
    static CDocument* FindNamedDocument(const std::string* inName);
    static bool DoExistDocumentWithCmdsLocked();

    // Commands.
    bool ObeyCommand(std::int32_t inCommand, void* ioParam) override;
    bool AskForCommandStatus(std::int32_t inCommand, bool& outEnabled, bool& outMark, std::string& outText) override;
    OSStatus UnregisterCaller(void* inCaller) override;
    OSStatus Activated() override;
    OSStatus Deactivated() override;
    void LockCmds() override;
    void UnlockCmds() override;
    bool SetOutEnableTrue() const { return !AreCmdsLocked(); }

    // The window (the subclass makes it; the document owns it).
    void SetDocWindow(CXWindow* inWindow);
    CXWindow* GetDocWindow() const { return mWindow; }
    DialogWindowRef GetWindow() override;
    bool WindowIsSelected() const;
    bool IsDocWndVisible() const;
    bool IsDocWndSelected() const { return WindowIsSelected(); }
    virtual void Hide();
    virtual void Show();
    virtual OSStatus HideDocumentWindow();
    virtual void MakeCurrent() { Show(); }

    // Modified state: kept by subclasses.
    virtual bool IsModified() const { return false; }
    virtual OSStatus SetModified(bool, bool) { return 0; }

    // Names.
    CXString GetDescriptor() override;
    CXString GetDefaultFileName() override;
    const std::string& GetFileNameExt() const { return mExtension; }
    void SetFileNameExt(const std::string& inExtension) { mExtension = inExtension; }
    virtual void NameDocWindow(const std::string& inName);
    OSType GetFileType() override { return kAnyFileType; }

    // Closing: -128 when the subclass refuses.
    virtual OSStatus DoAttemptClose(bool inClose);
    virtual bool AskPermissionToClose(bool) { return true; }
    // Tells the receivers (10030), takes the document out of the list and
    // deletes it once the event loop runs again.
    OSStatus DoClose() override;
    bool IsClosed() const { return mClosed; }

    // Files.
    OSStatus DoSave() override { return 0; }
    OSStatus DoSaveAs() override;
    using CXFileNavigationClient::DoSaveACopyAs;
    virtual OSStatus DoSaveACopyAs();
    virtual OSStatus DoSaveAs(NavSaveAsCallback inCallback);
    virtual OSStatus DoOpen();
    using CXFileNavigationClient::DoOpen;
    using CXFileNavigationClient::DoSaveAs;
    virtual OSStatus AskConfirmRevert();
    virtual OSStatus AskSaveChanges(bool inQuitting, bool inCloseAfterSaving);

    // Undo.
    bool HasUndoRedoManager() const { return mUndoManager != nullptr; }
    CUndoRedoManager* GetUndoRedoManager() const { return mUndoManager.get(); }
    virtual OSStatus InitUndoRedoManager();
    virtual OSStatus Undo();
    virtual OSStatus Redo();
    virtual OSStatus ClearUndoHistory();
    virtual OSStatus AddUndoRedoAction(CUndoRedoAction* inAction);
    virtual OSStatus PrepareUndo(CUndoRedoAction** outAction, const std::string& inName);
    virtual OSStatus DisposeUndoRedoAction(CUndoRedoAction** ioAction);
    bool CanUndo() const;
    bool CanRedo() const;
    // The undo history drawer on the document window (left edge, 16 points
    // short at the bottom), made once: kStatusMissingObject without window or
    // undo manager.
    virtual OSStatus CreateUndoRedoWindow();
    // The drawer made when it is first shown (the document's window opens
    // sooner without it).
    void OfferUndoRedoWindow() { mUndoWindowOffered = true; }
    // The drawer is made, or offered.
    bool HasUndoRedoWindow() const { return mUndoWindow || mUndoWindowOffered; }
    // Showing makes the drawer when there is none.
    virtual void ShowHideUndoRedoWnd(bool inShow);
    void ShowHideUndoRedoWnd() { ShowHideUndoRedoWnd(!IsUndoRedoWindowVisible()); }
    bool IsUndoRedoWindowVisible() const;
    CXUndoRedoMgrWnd* GetUndoRedoWindow() const;

    // The menu text of a command from the "menu" strings table.
    static std::string MenuText(const char* inKey);

private:
    std::unique_ptr<CUndoRedoManager> mUndoManager;
    QPointer<QWidget> mUndoWindow; // a CXUndoRedoMgrWnd, a tool window of mWindow
    CXWindow* mWindow = nullptr;
    std::string mExtension;
    bool mClosed = false;
    bool mUndoWindowOffered = false;
};
