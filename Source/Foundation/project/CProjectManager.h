#pragma once
// CProjectManager: the base of the program's single project manager. A
// project file stores the whole working state: the open documents, the mixer,
// the MIDI ports and every other project client (CProjectClient). The manager
// keeps the list of clients, the project file and a dirty flag, and runs the
// project commands 3291 to 3298: save, save as, save a copy, revert, load,
// new and close. It is a model (CManager) and a file-dialog client, so the
// file dialogs call back into it; its questions go through the file-dialog
// utilities and the alerts.
//
// The application's subclass supplies the file's layout and the documents:
// DoSaveSelf writes the project into GetProjectFile(), whose data fork the
// base has opened for writing at its start; DoLoadSelf reads it, the data
// fork open for reading; DoCloseAll closes every document; IsProjectDirty and
// MustAskSaveChanges.
//
// A save never rewrites the project file in place: the project is written
// into a temporary file beside it, flushed and renamed over it, so a crash or
// a failed write leaves the old project whole. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "CManager.h"
#include "CXFileNavigationClient.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "TPPArray.h"

class CFile;
class CProjectClient;
class CProjectManager;

// There is no project file.
constexpr OSStatus kStatusNoProjectFile = 22943;

// The single project manager (made by the application's subclass), or null.
extern CProjectManager* gProjectManager;
// The Mac file type of project files.
extern OSType gProjectFileType;

class CProjectManager : public CManager, public CXFileNavigationClient {
public:
    // Commands (no data unless noted).
    static constexpr std::int32_t kCmdSave = 3291;
    static constexpr std::int32_t kCmdSaveAs = 3292;
    static constexpr std::int32_t kCmdSaveACopyAs = 3293;
    static constexpr std::int32_t kCmdRevert = 3294;
    static constexpr std::int32_t kCmdLoadChosen = 3295; // the user chooses the file
    static constexpr std::int32_t kCmdLoadFile = 3296;   // data: the FSRef to load
    static constexpr std::int32_t kCmdNew = 3297;
    static constexpr std::int32_t kCmdClose = 3298;

    static constexpr OSType kDefaultProjectFileType = TypeCode("VMpj");
    static constexpr OSType kProjectCreator = TypeCode("QrM+");
    static constexpr const char* kProjectExtension = ".prj";
    static constexpr const char* kUntitledName = "Untitled.prj";

    // Texts of the "Project" and "AppErrors" strings tables.
    static constexpr const char* kProjectTable = "Project";
    static constexpr const char* kAppErrorsTable = "AppErrors";
    static constexpr const char* kCloseAllWarning =
        "WARNING: This will close all Documents without saving. Do you really want to proceed?";
    static constexpr const char* kLoadErrorMessage =
        "Sorry, an error happened loading this Project. This file is not compatible, corrupted or uncomplete.";
    static constexpr const char* kVersionErrorMessage = "Sorry, the version of this Project file  is not compatible.";
    static constexpr const char* kReplaceErrorMessage = "Sorry, an error occurred deleting the file from the HD.";
    // The general message of a project that could not be saved: a text of
    // the program's project string list.
    static constexpr std::int16_t kSaveErrorList = 12020;
    static constexpr std::int16_t kSaveErrorIndex = 3;

    // No clients, no file, not dirty.
    CProjectManager();
    // Lets go of every client and releases the project file.
    ~CProjectManager() override;

    static CProjectManager* GetProjectManager() { return gProjectManager; }
    // Deletes the single instance; the global becomes null.
    static void DisposeProjectManagerStaticInstance();
    static void SetProjectFileType(OSType inFileType) { gProjectFileType = inFileType; }

    // ---- Clients (every change marks the project dirty) --------------------------
    // Appends the client (a listed client is not listed twice). Null: 2397;
    // the list refusing it: 2396.
    virtual OSStatus AddProjectClient(CProjectClient* inClient);
    // Empty list: 2412; a client not listed: 2411.
    virtual OSStatus RemoveProjectClient(CProjectClient* inClient);
    virtual OSStatus RemoveAllProjectClients();
    const TPPArray<CProjectClient*>& GetProjectClients() const { return mClients; }

    // ---- State -----------------------------------------------------------------------
    virtual bool canRevert() const { return mProjectFile != nullptr; }
    virtual bool IsProjectDirty() const { return mDirty != 0; }
    virtual void SetProjectDirty(std::uint8_t inDirty) { mDirty = inDirty; }
    virtual void ClearDirtyFlag() { SetProjectDirty(0); }
    // True when a client is registered: a new or loaded project then asks first.
    virtual bool MustAskSaveChanges() const { return !mClients.IsEmpty(); }
    // The project file's name, or "Untitled.prj".
    CXString GetDescriptor() override;
    // Null pointer: 2397; no project file: 22943.
    virtual OSStatus GetProjectSpecifier(FSRef* outFileRef) const;
    CFile* GetProjectFile() const { return mProjectFile; }

    // ---- File-dialog filters ------------------------------------------------------
    // Names ending in ".prj" (exact case).
    bool SupportFileIdentifiedByDotExtension(const CXString& inFileName) override;
    // The project file type as it was at the first call.
    bool SupportFileIdentifiedByOSType(OSType inFileType) override;
    OSType GetFileType() override { return gProjectFileType; }

    // ---- Commands ------------------------------------------------------------------
    // Asks whether to discard the changes; discarding reverts.
    virtual OSStatus AskConfirmRevert();
    // Writes the project into its file (a project without one asks for a
    // file first); the project is then clean.
    OSStatus DoSave() override;
    // Asks for a file in the save dialog; the answer saves there.
    OSStatus DoSaveAs() override;
    // Makes the file the project file and saves into it. An existing file
    // is replaced only with inReplacing; a file that cannot be replaced shows
    // the alert and leaves the project without a file.
    OSStatus DoSaveAs(const std::string& inURL, bool inReplacing) override;
    // Asks for a file in the save dialog and writes a copy there.
    virtual OSStatus DoSaveACopyAs();
    // Writes the project into the file without making it the project file.
    OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing) override;
    // Loads a project file (null: the user chooses one) after closing the
    // present one; see the implementation for the messages of failures. A
    // file given is checked first: a damaged one shows its failure and
    // neither asks nor closes anything.
    virtual OSStatus DoLoad(const FSRef* inFileRef);
    // Closes every document after asking, when there are clients.
    virtual OSStatus DoNew();
    // Loads the project file again without the close-all question (the
    // revert question came first); 0 without one.
    OSStatus DoRevert() override;
    // inAsk: ask whether to save a dirty project with a file first;
    // inQuitting: the application quits.
    virtual OSStatus DoClose(std::uint8_t inAsk, std::uint8_t inQuitting, std::uint8_t inThird);
    OSStatus DoClose() override { return DoClose(0, 0, 1); }

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // ---- Steps for the subclass; here each does nothing and answers 0 -----------
    virtual OSStatus DoCloseAll(std::uint8_t inFirst, std::uint8_t inQuitting, std::uint8_t inThird);
    virtual OSStatus DoSaveSelf();
    virtual OSStatus DoLoadSelf();
    // Checks that the file can be read whole, before anything is asked or
    // closed for it; its data fork is open for reading at its start.
    virtual OSStatus DoCheckSelf(CFile& inFile);

private:
    // DoLoad, asking the close-all question first only with inAsk.
    OSStatus LoadProject(const FSRef* inFileRef, bool inAsk);
    // Opens the file for DoCheckSelf; a file that cannot be opened fails too.
    OSStatus CheckProjectFile(const FSRef& inFileRef);
    // Writes the project into a temporary beside inTargetPath and renames it
    // over the target. outReplaceFailed tells that writing went well but the
    // target could not be replaced; outReported that the failure is one
    // DoSaveSelf answered (it tells the user itself).
    OSStatus SaveProjectInto(const std::string& inTargetPath, bool* outReplaceFailed, bool* outReported);
    // Asks the caution question of a new or loaded project; -128 for Cancel.
    OSStatus AskCloseAll();
    void ReleaseProjectFile();
    void ShowLoadFailure(OSStatus inCode);
    // Tells the user that the save into inPath failed, naming the file: the
    // replace message when only the replacing failed (why, where the code
    // says, in its explanation), else the text of the code (the project's
    // general save message for a code without one).
    static void ShowSaveFailure(OSStatus inCode, bool inReplaceFailed, const std::string& inPath);

    static OSStatus SaveAsCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                   std::int32_t* ioUnused);
    static OSStatus SaveACopyAsCallback(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                        std::int32_t* ioUnused);

    std::uint8_t mDirty = 0;
    CFile* mProjectFile = nullptr; // one reference
    TPPArray<CProjectClient*> mClients; // not owned
    std::optional<OSType> mSupportedFileType;
};
