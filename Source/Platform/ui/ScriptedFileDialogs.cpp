#include "ScriptedFileDialogs.h"

#include "FileSystem.h"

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
    ChooseAnswer answer;
    if (!mChooseFiles.empty()) {
        answer.path = mChooseFiles.front();
        mChooseFiles.pop_front();
        answer.chosen = !answer.path.empty();
        if (answer.chosen && !inQuestion.filter.Shows(answer.path)) {
            asked.refusedByFilter = true;
            answer = ChooseAnswer{};
        }
    }
    mAsked.push_back(asked);
    return answer;
}

ChooseAnswer ScriptedFileDialogs::ChooseFolder(const ChooseQuestion& inQuestion)
{
    Asked asked;
    asked.kind = Kind::kChooseFolder;
    asked.message = inQuestion.message;
    mAsked.push_back(asked);
    ChooseAnswer answer;
    if (!mChooseFolders.empty()) {
        answer.path = mChooseFolders.front();
        mChooseFolders.pop_front();
        answer.chosen = !answer.path.empty();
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
    mAsked.push_back(asked);
    PutFileAnswer answer;
    if (!mPutFiles.empty()) {
        answer = mPutFiles.front();
        mPutFiles.pop_front();
    }
    if (inOnAnswer)
        inOnAnswer(answer);
}
