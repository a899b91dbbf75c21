#pragma once
// The file dialogs of tests and headless runs: every question is recorded,
// and each is answered with the next answer the test queued for its kind,
// or the default: Save for save-changes, discard for discard-changes,
// cancel for the choose and save dialogs and the review-documents question. A queued file that the question's
// filter would not show cannot be chosen: the dialog answers cancel and the
// record says so. Sheets answer at once. A dialog with an area starts it,
// reports the queued selection (open dialogs), runs the next queued area
// script (what the user does in the panel), and on a chosen answer lets the
// area read its settings; a save dialog with an area answers the queued
// path's folder with the name its name field holds at the end (it starts as
// the default name).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "FileDialogArea.h"
#include "FileDialogs.h"

class ScriptedFileDialogs : public FileDialogs {
public:
    enum class Kind { kSaveChanges, kDiscardChanges, kChooseFile, kChooseFolder, kPutFile, kReviewDocuments };

    struct Asked {
        Kind kind = Kind::kSaveChanges;
        std::string documentName;   // save-changes, discard-changes
        bool quitting = false;
        std::uint32_t documentCount = 0; // review documents
        bool asSheet = false;
        DialogWindowRef parent = nullptr;
        std::string message;        // choose questions
        std::string defaultName;    // put file
        OSType fileType = 0;
        bool refusedByFilter = false;
        std::string areaWindow;     // the window of the dialog's area; empty for none
        std::string startFolder;
        std::string finalSaveName;  // the name field when a save dialog with an area ended
    };

    // The dialog side an area script sees.
    class Host : public FileDialogHost {
    public:
        std::string GetSaveFileName() const override { return saveName; }
        void SetSaveFileName(const std::string& inName) override { saveName = inName; }
        std::vector<std::string> GetSelection() const override { return selection; }
        void BringToFront() override { ++broughtToFront; }
        // The user selects other files: the area hears of it.
        void Select(FileDialogArea& ioArea, const std::vector<std::string>& inPaths);

        std::string saveName;
        std::vector<std::string> selection;
        int broughtToFront = 0;
    };
    using AreaScript = std::function<void(FileDialogArea& ioArea, Host& ioHost)>;

    void QueueSaveChanges(SaveChangesChoice inChoice) { mSaveChanges.push_back(inChoice); }
    void QueueDiscardChanges(bool inDiscard) { mDiscards.push_back(inDiscard); }
    // An empty path queues a cancel.
    void QueueChooseFile(const std::string& inPath) { mChooseFiles.push_back(inPath); }
    void QueueChooseFolder(const std::string& inPath) { mChooseFolders.push_back(inPath); }
    void QueuePutFile(const PutFileAnswer& inAnswer) { mPutFiles.push_back(inAnswer); }
    // Several files for a choose-file dialog that allows them; empty cancels.
    void QueueChooseFiles(const std::vector<std::string>& inPaths) { mChooseFileLists.push_back(inPaths); }
    void QueueReviewDocuments(ReviewDocumentsChoice inChoice) { mReviews.push_back(inChoice); }
    void QueueAreaScript(AreaScript inScript) { mAreaScripts.push_back(std::move(inScript)); }

    const std::vector<Asked>& GetAsked() const { return mAsked; }
    void ClearAsked() { mAsked.clear(); }

    void AskSaveChanges(const SaveChangesQuestion& inQuestion, std::function<void(SaveChangesChoice)> inOnAnswer) override;
    void AskDiscardChanges(const DiscardChangesQuestion& inQuestion, std::function<void(bool)> inOnAnswer) override;
    ChooseAnswer ChooseFile(const ChooseQuestion& inQuestion) override;
    ChooseAnswer ChooseFolder(const ChooseQuestion& inQuestion) override;
    void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) override;
    ReviewDocumentsChoice AskReviewDocuments(std::uint32_t inDocumentCount) override;

private:
    std::vector<Asked> mAsked;
    std::deque<SaveChangesChoice> mSaveChanges;
    std::deque<bool> mDiscards;
    std::deque<std::string> mChooseFiles;
    std::deque<std::string> mChooseFolders;
    std::deque<PutFileAnswer> mPutFiles;
    std::deque<std::vector<std::string>> mChooseFileLists;
    std::deque<AreaScript> mAreaScripts;
    std::deque<ReviewDocumentsChoice> mReviews;

    void RunArea(FileDialogArea& ioArea, Host& ioHost);
};
