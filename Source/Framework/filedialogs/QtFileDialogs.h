#pragma once
// QtFileDialogs: the file dialogs on Qt. The file dialogs are non-native
// QFileDialogs whose file list only shows what the question's filter
// accepts (a proxy model that asks nothing of a file but its name and Finder
// type) and that carry the question's area, loaded from its interface
// window, under the file list; the save-changes and discard-changes
// questions are message boxes. Everything runs application-modal through
// the modal runner, or as a sheet on the parent window. The application
// installs one with FileDialogs::Install.

#include "FileDialogs.h"

class QFileDialog;

class QtFileDialogs : public FileDialogs {
public:
    void AskSaveChanges(const SaveChangesQuestion& inQuestion,
                        std::function<void(SaveChangesChoice)> inOnAnswer) override;
    void AskDiscardChanges(const DiscardChangesQuestion& inQuestion, std::function<void(bool)> inOnAnswer) override;
    ChooseAnswer ChooseFile(const ChooseQuestion& inQuestion) override;
    ChooseAnswer ChooseFolder(const ChooseQuestion& inQuestion) override;
    void PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer) override;
    ReviewDocumentsChoice AskReviewDocuments(std::uint32_t inDocumentCount) override;
};
