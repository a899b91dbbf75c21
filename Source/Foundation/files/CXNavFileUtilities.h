#pragma once
// CXNavFileUtilities: the file-dialog utilities that the models call: the
// save-changes and discard-changes questions, choose one file, choose a
// folder and the save dialog. They ask the installed FileDialogs and turn
// the answers into the client's callbacks and statuses. Without a parent
// window, when quitting, or while the modal-only flag is set, a question is
// application-modal and its answer is the status; otherwise it is a sheet
// that answers 0 at once and reports the user's choice through the
// callbacks. The object holds no state; callers make one per question.

#include <cstdint>
#include <string>

#include "CXFileNavigationClient.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"

// The open callback of AskChooseOneFile: the chosen file's path.
using NavOpenCallback = OSStatus (*)(CXFileNavigationClient* inClient, const std::string& inURL,
                                     std::int32_t* ioUnused);

class CXNavFileUtilities {
public:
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
    // The open dialog for one file (application-modal on this platform):
    // the open callback receives the chosen file and its status is the
    // answer; -128 when cancelled.
    OSStatus AskChooseOneFile(NavOpenCallback inOpenCallback, NavTypeFilterCallback inTypeFilter,
                              NavNameFilterCallback inNameFilter, DialogWindowRef inParent,
                              CXFileNavigationClient* inClient, const char* inMessage = nullptr);
    // 0 with the folder, -128 when cancelled.
    OSStatus ModalAskChooseFolder(FSRef& outFolderRef, const char* inMessage = nullptr);
    // The save dialog; the callback receives the chosen path and whether the
    // user agreed to replace an existing file. Modal: -128 when cancelled,
    // else the callback's status.
    OSStatus AskPutFile(const CXString& inDefaultName, OSType inFileType, NavSaveAsCallback inSaveAsCallback,
                        DialogWindowRef inParent, CXFileNavigationClient* inClient, const char* inMessage = nullptr);

    // Whether a question with this parent runs application-modal.
    static bool RunsModal(DialogWindowRef inParent, bool inQuitting = false);
};
