#pragma once
// CXNavFileUtilities: the file-dialog utilities that the models call: the
// save-changes and discard-changes questions, choose one file, choose a
// folder and the save dialog. They ask the installed FileDialogs and turn
// the answers into the client's callbacks and statuses. Without a parent
// window, when quitting, or while the modal-only flag is set, a question is
// application-modal and its answer is the status; otherwise it is a sheet
// that answers 0 at once and reports the user's choice through the
// callbacks. Callers make one per question; the object keeps the list of
// name extensions that the save dialog swaps and the folder a dialog starts
// in. Subclasses give dialogs a panel under the file list (GetPutArea,
// GetOpenArea).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CXFileNavigationClient.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"

// The open callback of AskChooseOneFile: the chosen file's path.
using NavOpenCallback = OSStatus (*)(CXFileNavigationClient* inClient, const std::string& inURL,
                                     std::int32_t* ioUnused);

class FileDialogArea;
class FileDialogHost;

class CXNavFileUtilities {
public:
    CXNavFileUtilities() = default;
    CXNavFileUtilities(const CXNavFileUtilities&) = delete;
    CXNavFileUtilities& operator=(const CXNavFileUtilities&) = delete;
    virtual ~CXNavFileUtilities() = default;

    // Modal: Cancel -128; Save runs the save callback and, when that answers
    // 0 and inCloseAfterSave is set, the close callback; Don't Save answers 0
    // without either; a failing callback's status is the answer. Sheet: Save
    // as above, Don't Save runs the close callback, Cancel nothing.
    OSStatus AskSaveChanges(std::uint8_t inQuitting, const CXString& inDocumentName, bool inCloseAfterSave,
                            NavClientCallback inSaveCallback, NavClientCallback inCloseCallback,
                            DialogWindowRef inParent, CXFileNavigationClient* inClient, const char* inText1 = nullptr,
                            const char* inText2 = nullptr);
    // The revert callback runs when the user discards; its failure is answered.
    OSStatus AskDiscardChanges(const CXString& inDocumentName, NavClientCallback inRevertCallback,
                               DialogWindowRef inParent, CXFileNavigationClient* inClient);
    // 0 with the file, -128 when cancelled. The dialog shows folders and the
    // files that either filter callback accepts.
    OSStatus ModalAskChooseOneFile(FSRef& outFileRef, NavTypeFilterCallback inTypeFilter,
                                   NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                   const char* inMessage = nullptr, const char* inText = nullptr);
    // The open dialog for several files (application-modal on this
    // platform): the open callback receives each chosen file, ordered by
    // name without regard to case; a failing callback stops the rest and
    // its status is the answer; -128 when cancelled.
    OSStatus AskGetFileList(NavOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                            NavNameFilterCallback inNameFilter, DialogWindowRef inParent,
                            CXFileNavigationClient* inClient, const char* inMessage = nullptr);
    // The chosen files, ordered by name without regard to case; -128 when
    // cancelled.
    OSStatus ModalAskGetFileList(std::vector<FSRef>& outFiles, NavTypeFilterCallback inTypeFilter,
                                 NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                                 const char* inMessage = nullptr);
    // The open dialog for one file (application-modal on this platform):
    // the open callback receives the chosen file and its status is the
    // answer; -128 when cancelled.
    OSStatus AskChooseOneFile(NavOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                              NavNameFilterCallback inNameFilter, DialogWindowRef inParent,
                              CXFileNavigationClient* inClient, const char* inMessage = nullptr);
    // 0 with the folder, -128 when cancelled.
    OSStatus ModalAskChooseFolder(FSRef& outFolderRef, const char* inMessage = nullptr);
    // The folder dialog (application-modal on this platform): the callback
    // receives the chosen folder and its status is the answer; -128 when
    // cancelled. AskCreateNewFolder is the same dialog, where the user makes
    // the folder and then chooses it.
    OSStatus AskChooseFolder(NavOpenCallback inChooseCallback, DialogWindowRef inParent,
                             CXFileNavigationClient* inClient, const char* inMessage = nullptr);
    OSStatus AskCreateNewFolder(NavOpenCallback inChooseCallback, DialogWindowRef inParent,
                                CXFileNavigationClient* inClient, const char* inMessage = nullptr);
    // Whether to review the changed documents: 9 review them, 10 discard
    // them all, 1 cancel.
    std::int32_t AskReviewDocuments(std::uint32_t inDocumentCount);
    // The callback that a cancelled save sheet calls (a modal dialog
    // answers -128 instead).
    void SetCancelCallback(NavClientCallback inCancelCallback) { mCancelCallback = inCancelCallback; }
    // The save dialog; the callback receives the chosen path and whether the
    // user agreed to replace an existing file. Modal: -128 when cancelled,
    // else the callback's status.
    OSStatus AskPutFile(const CXString& inDefaultName, OSType inFileType, NavSaveAsCallback inSaveAsCallback,
                        DialogWindowRef inParent, CXFileNavigationClient* inClient, const char* inMessage = nullptr);

    // The extensions that the save dialog's name swap knows, in the order
    // they are tried.
    void InitFileExtensionCFArray(const std::vector<std::string>& inExtensions) { mExtensions = inExtensions; }
    const std::vector<std::string>& GetFileExtensions() const { return mExtensions; }
    // Gives the name in the dialog's name field the extension at inIndex of
    // the list; 'nilP' without a dialog or list, 2397 for an index outside it.
    OSStatus SetCurrentFileFileFormat(FileDialogHost* inDialog, std::int32_t inIndex);
    // The name with the first listed extension it ends with (case ignored)
    // replaced by the one at inIndex, or that one appended when none matches.
    static std::string SwapExtension(const std::string& inName, const std::vector<std::string>& inExtensions,
                                     std::size_t inIndex);

    // The folder the next dialogs start in, when it still exists; 'nilP'
    // for a null reference.
    OSStatus SetDefaultLocation(const FSRef* inLocation);

    // Whether a question with this parent runs application-modal.
    static bool RunsModal(DialogWindowRef inParent, bool inQuitting = false);

protected:
    // The panels of the save and open dialogs; none in the base.
    virtual FileDialogArea* GetPutArea() { return nullptr; }
    virtual FileDialogArea* GetOpenArea() { return nullptr; }

    // Runs a save dialog: the client's commands are locked until the user
    // answers; then inOnChosen receives the chosen answer. Modal: -128 when
    // cancelled, else inOnChosen's status; a sheet answers 0.
    OSStatus RunPutFile(PutFileQuestion& ioQuestion, DialogWindowRef inParent, CXFileNavigationClient* inClient,
                        std::function<OSStatus(const PutFileAnswer&)> inOnChosen);
    // Runs a choose-file dialog with the filters; -128 when cancelled.
    OSStatus RunChooseFile(ChooseQuestion& ioQuestion, NavTypeFilterCallback inTypeFilter,
                           NavNameFilterCallback inNameFilter, CXFileNavigationClient* inClient,
                           ChooseAnswer& outAnswer);
    // The paths ordered by file name without regard to case.
    static std::vector<std::string> SortedByName(const std::vector<std::string>& inPaths);
    // The start folder of the dialogs: the default location when it exists.
    std::string GetStartFolder() const;

private:
    std::vector<std::string> mExtensions;
    FSRef mDefaultLocation;
    NavClientCallback mCancelCallback = nullptr;
};
