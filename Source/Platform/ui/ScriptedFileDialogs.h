#pragma once
// The file dialogs of tests and headless runs: every question is recorded,
// and each is answered with the next answer the test queued for its kind,
// or the default: Save for save-changes, discard for discard-changes,
// cancel for the choose and save dialogs. A queued file that the question's
// filter would not show cannot be chosen: the dialog answers cancel and the
// record says so. Sheets answer at once.

#include <deque>
#include <string>
#include <vector>

#include "FileDialogs.h"

class ScriptedFileDialogs : public FileDialogs {
public:
    enum class Kind { kSaveChanges, kDiscardChanges, kChooseFile, kChooseFolder, kPutFile };

    struct Asked {
        Kind kind = Kind::kSaveChanges;
        std::string documentName;   // save-changes, discard-changes
        bool quitting = false;
        bool asSheet = false;
        DialogWindowRef parent = nullptr;
        std::string message;        // choose questions
        std::string defaultName;    // put file
        OSType fileType = 0;
        bool refusedByFilter = false;
    };

    void QueueSaveChanges(SaveChangesChoice inChoice) { mSaveChanges.push_back(inChoice); }
    void QueueDiscardChanges(bool inDiscard) { mDiscards.push_back(inDiscard); }
    // An empty path queues a cancel.
    void QueueChooseFile(const std::string& inPath) { mChooseFiles.push_back(inPath); }
    void QueueChooseFolder(const std::string& inPath) { mChooseFolders.push_back(inPath); }
    void QueuePutFile(const PutFileAnswer& inAnswer) { mPutFiles.push_back(inAnswer); }

    const std::vector<Asked>& GetAsked() const { return mAsked; }
    void ClearAsked() { mAsked.clear(); }

    void AskSaveChanges(const SaveChangesQuestion& inQuestion, std::function<void(SaveChangesChoice)> inOnAnswer) override;
    void AskDiscardChanges(const DiscardChangesQuestion& inQuestion, std::function<void(bool)> inOnAnswer) override;
    ChooseAnswer ChooseFile(const ChooseQuestion& inQuestion) override;
    ChooseAnswer ChooseFolder(const ChooseQuestion& inQuestion) override;
    void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) override;

private:
    std::vector<Asked> mAsked;
    std::deque<SaveChangesChoice> mSaveChanges;
    std::deque<bool> mDiscards;
    std::deque<std::string> mChooseFiles;
    std::deque<std::string> mChooseFolders;
    std::deque<PutFileAnswer> mPutFiles;
};
