#pragma once
// QtFileDialogs: the file dialogs on Qt. The file dialogs are non-native
// QFileDialogs whose file list only shows what the question's filter
// accepts (a proxy model that asks nothing of a file but its name and Finder
// type) and that carry the question's area, loaded from its interface
// window, under the file list; the save-changes and discard-changes
// questions are message boxes. Everything runs application-modal through
// the modal runner, or as a sheet on the parent window. The application
// installs one with FileDialogs::Install.

#include <QStringList>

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

    // The files the name field of a file dialog names when it holds a
    // double quote; Qt reads such a field as its list form ("a" "b") and
    // cuts a name that holds a quote. A save dialog names the text whole;
    // an open or folder dialog names the rows picked in its list when the
    // field shows them, else the text whole when that file exists, else
    // the names of the list form. Relative names start at the shown
    // folder. Empty when the field holds no quote: Qt reads it right.
    static QStringList QuotedFieldFiles(const QFileDialog& inDialog);
};
