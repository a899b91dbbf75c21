#pragma once
// The file dialogs as the models see them: the save-changes and
// discard-changes questions, choose-a-file, choose-a-folder and the save
// (put file) dialog, with the answers the user gave. The application
// installs the Qt implementation at start; tests and headless runs install
// ScriptedFileDialogs. Modal questions answer before they return; sheet
// questions (attached to a parent window) may answer later through their
// completion. CXNavFileUtilities is the caller.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MacTypes.h"

class FileDialogArea;

// A window a sheet attaches to; opaque to the models.
using DialogWindowRef = void*;

// Which files a dialog shows: folders always; a file when either test
// accepts it (a missing test accepts nothing; no tests at all accept all).
struct FileDialogFilter {
    std::function<bool(const std::string& inName)> acceptsName;
    std::function<bool(OSType inFileType)> acceptsType;

    bool IsEmpty() const { return !acceptsName && !acceptsType; }
    // Whether the dialog shows the item at this path.
    bool Shows(const std::string& inPath) const;
};

struct SaveChangesQuestion {
    bool quitting = false;              // the application quits (else a document closes)
    std::string documentName;
    DialogWindowRef parent = nullptr;   // null, or ignored, for an application-modal question
    bool asSheet = false;
    std::vector<std::string> texts;     // further texts of the caller
};

enum class SaveChangesChoice { kSave, kDontSave, kCancel };

struct DiscardChangesQuestion {
    std::string documentName;
    DialogWindowRef parent = nullptr;
    bool asSheet = false;
};

struct ChooseQuestion {
    std::string message;
    FileDialogFilter filter;            // choose-file only
    std::vector<std::string> texts;
    bool multiple = false;              // choose-file: several files may be chosen
    std::string startFolder;            // empty: the dialog's own choice
    FileDialogArea* area = nullptr;     // the panel under the file list; not owned
};

struct ChooseAnswer {
    bool chosen = false;                // false: cancelled
    std::string path;                   // the first chosen item
    std::vector<std::string> paths;     // every chosen item, in the dialog's order
};

struct PutFileQuestion {
    std::string defaultName;
    OSType fileType = 0;
    DialogWindowRef parent = nullptr;
    bool asSheet = false;
    std::vector<std::string> texts;
    std::string startFolder;            // empty: the dialog's own choice
    FileDialogArea* area = nullptr;     // the panel under the file list; not owned
};

struct PutFileAnswer {
    bool chosen = false;                // false: cancelled
    std::string path;
    bool replacing = false;             // the user agreed to replace an existing file
};

// The answers of the review-documents question (quitting with several
// documents changed).
enum class ReviewDocumentsChoice { kReview = 9, kDiscard = 10, kCancel = 1 };

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual void AskSaveChanges(const SaveChangesQuestion& inQuestion,
                                std::function<void(SaveChangesChoice)> inOnAnswer) = 0;
    // The completion receives true when the user discards the changes.
    virtual void AskDiscardChanges(const DiscardChangesQuestion& inQuestion, std::function<void(bool)> inOnAnswer) = 0;
    virtual ChooseAnswer ChooseFile(const ChooseQuestion& inQuestion) = 0;
    virtual ChooseAnswer ChooseFolder(const ChooseQuestion& inQuestion) = 0;
    virtual void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) = 0;
    // Application-modal: whether to review the changed documents one by one.
    virtual ReviewDocumentsChoice AskReviewDocuments(std::uint32_t inDocumentCount) = 0;

    // The installed implementation; a scripted one with its default answers
    // when none was installed.
    static FileDialogs& Get();
    // Installs an implementation (not owned; null restores the default) and
    // answers the previous one.
    static FileDialogs* Install(FileDialogs* inDialogs);
    // The implementation installed; null while the default answers.
    static FileDialogs* Installed();
};
