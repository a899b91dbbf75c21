/*
 * Answers file dialog questions without a user. Each question method builds an Asked record, takes
 * the front of the queue for its kind or falls back on a default, and answers through its return
 * value or the callback before it returns. ChooseFile and PutFile also drive an optional area in a
 * fixed order: Start, the preset selection, one queued script, Accepting when a file is chosen,
 * then Finished. The area and its script share one Host with the dialog, so what they change there
 * shapes the answer.
 */
#include "ScriptedFileDialogs.h"

#include "FileSystem.h"

// The selection is stored before the area is told, so an area that calls GetSelection from
// SelectionChanged already sees the new paths.
void ScriptedFileDialogs::Host::Select(FileDialogArea& ioArea, const std::vector<std::string>& inPaths)
{
    selection = inPaths;
    ioArea.SelectionChanged(*this, selection);
}

// Uses up at most one queued script for a dialog with an area. An empty function in the queue is
// used up too, which lets one dialog pass without user action.
void ScriptedFileDialogs::RunArea(FileDialogArea& ioArea, Host& ioHost)
{
    ioArea.Start(ioHost);
    if (!ioHost.selection.empty())
        ioArea.SelectionChanged(ioHost, ioHost.selection);
    if (!mAreaScripts.empty()) {
        // The script leaves the queue before it runs: if it opens another dialog with an area,
        // that dialog takes the next script and not this one again.
        AreaScript script = std::move(mAreaScripts.front());
        mAreaScripts.pop_front();
        if (script)
            script(ioArea, ioHost);
    }
}

void ScriptedFileDialogs::AskSaveChanges(const SaveChangesQuestion& inQuestion,
                                         std::function<void(SaveChangesChoice)> inOnAnswer)
{
    Asked asked;
    asked.kind = Kind::kSaveChanges;
    asked.documentName = inQuestion.documentName;
    asked.quitting = inQuestion.quitting;
    asked.asSheet = inQuestion.asSheet;
    asked.parent = inQuestion.parent;
    mAsked.push_back(asked);
    SaveChangesChoice choice = SaveChangesChoice::kSave;
    if (!mSaveChanges.empty()) {
        choice = mSaveChanges.front();
        mSaveChanges.pop_front();
    }
    if (inOnAnswer)
        inOnAnswer(choice);
}

void ScriptedFileDialogs::AskDiscardChanges(const DiscardChangesQuestion& inQuestion,
                                            std::function<void(bool)> inOnAnswer)
{
    Asked asked;
    asked.kind = Kind::kDiscardChanges;
    asked.documentName = inQuestion.documentName;
    asked.asSheet = inQuestion.asSheet;
    asked.parent = inQuestion.parent;
    mAsked.push_back(asked);
    bool discard = true;
    if (!mDiscards.empty()) {
        discard = mDiscards.front();
        mDiscards.pop_front();
    }
    if (inOnAnswer)
        inOnAnswer(discard);
}

ChooseAnswer ScriptedFileDialogs::ChooseFile(const ChooseQuestion& inQuestion)
{
    Asked asked;
    asked.kind = Kind::kChooseFile;
    asked.message = inQuestion.message;
    asked.startFolder = inQuestion.startFolder;
    std::vector<std::string> paths;
    // A question that allows several files takes a queued list first; with no list queued it falls
    // back on the single-file queue and gets at most one path.
    if (inQuestion.multiple && !mChooseFileLists.empty()) {
        paths = mChooseFileLists.front();
        mChooseFileLists.pop_front();
    } else if (!mChooseFiles.empty()) {
        if (!mChooseFiles.front().empty())
            paths.push_back(mChooseFiles.front());
        mChooseFiles.pop_front();
    }
    for (const std::string& path : paths) {
        if (!inQuestion.filter.Shows(path))
            asked.refusedByFilter = true;
    }
    // One refused path cancels the whole answer: of two queued files with one hidden by the
    // filter, neither is chosen.
    if (asked.refusedByFilter)
        paths.clear();
    Host host;
    host.selection = paths;
    if (inQuestion.area != nullptr) {
        asked.areaWindow = inQuestion.area->GetWindowName();
        RunArea(*inQuestion.area, host);
    }
    ChooseAnswer answer;
    // The answer is read from the host and not from the queued paths, because the area's script
    // may have selected other files or none.
    if (!host.selection.empty()) {
        answer.chosen = true;
        answer.paths = host.selection;
        answer.path = answer.paths.front();
        if (inQuestion.area != nullptr)
            inQuestion.area->Accepting(host);
    }
    if (inQuestion.area != nullptr)
        inQuestion.area->Finished();
    mAsked.push_back(asked);
    return answer;
}

ChooseAnswer ScriptedFileDialogs::ChooseFolder(const ChooseQuestion& inQuestion)
{
    Asked asked;
    asked.kind = Kind::kChooseFolder;
    asked.message = inQuestion.message;
    asked.startFolder = inQuestion.startFolder;
    mAsked.push_back(asked);
    ChooseAnswer answer;
    if (!mChooseFolders.empty()) {
        answer.path = mChooseFolders.front();
        mChooseFolders.pop_front();
        answer.chosen = !answer.path.empty();
        if (answer.chosen)
            answer.paths.push_back(answer.path);
    }
    return answer;
}

void ScriptedFileDialogs::PutFile(const PutFileQuestion& inQuestion,
                                  std::function<void(const PutFileAnswer&)> inOnAnswer)
{
    Asked asked;
    asked.kind = Kind::kPutFile;
    asked.defaultName = inQuestion.defaultName;
    asked.fileType = inQuestion.fileType;
    asked.asSheet = inQuestion.asSheet;
    asked.parent = inQuestion.parent;
    asked.startFolder = inQuestion.startFolder;
    PutFileAnswer answer;
    if (!mPutFiles.empty()) {
        answer = mPutFiles.front();
        mPutFiles.pop_front();
    }
    if (inQuestion.area != nullptr) {
        asked.areaWindow = inQuestion.area->GetWindowName();
        Host host;
        host.saveName = inQuestion.defaultName;
        RunArea(*inQuestion.area, host);
        if (answer.chosen) {
            // A "/" typed into the name cannot name a folder: it becomes "-".
            std::string name = host.saveName;
            for (char& character : name) {
                if (character == '/')
                    character = '-';
            }
            // Only the folder of the queued path counts here: "/a/b.aif" with the name field
            // holding "c/d.aif" joins "/a" and "c-d.aif".
            answer.path = FileSystem::Join(FileSystem::GetParent(answer.path), name);
            inQuestion.area->Accepting(host);
        }
        inQuestion.area->Finished();
        asked.finalSaveName = host.saveName;
    }
    // The record is stored before the callback runs, so a callback that looks at GetAsked finds
    // this question last.
    mAsked.push_back(asked);
    if (inOnAnswer)
        inOnAnswer(answer);
}

ReviewDocumentsChoice ScriptedFileDialogs::AskReviewDocuments(std::uint32_t inDocumentCount)
{
    Asked asked;
    asked.kind = Kind::kReviewDocuments;
    asked.documentCount = inDocumentCount;
    mAsked.push_back(asked);
    ReviewDocumentsChoice choice = ReviewDocumentsChoice::kCancel;
    if (!mReviews.empty()) {
        choice = mReviews.front();
        mReviews.pop_front();
    }
    return choice;
}
