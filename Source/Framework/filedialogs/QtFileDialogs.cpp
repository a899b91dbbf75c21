#include "QtFileDialogs.h"

#include <memory>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include "FileSystem.h"
#include "ModalRunner.h"
#include "QtFileDialogAreaPanel.h"

namespace {

// The file list's filter: folders always, files as the question's filter
// says. Only the name and the Finder type are asked; no file is opened.
class FilterProxy : public QSortFilterProxyModel {
public:
    FilterProxy(FileDialogFilter inFilter, QObject* inParent)
        : QSortFilterProxyModel(inParent), mFilter(std::move(inFilter))
    {
    }

protected:
    bool filterAcceptsRow(int inRow, const QModelIndex& inParent) const override
    {
        auto* model = qobject_cast<QFileSystemModel*>(sourceModel());
        if (model == nullptr || mFilter.IsEmpty())
            return true;
        const QModelIndex index = model->index(inRow, 0, inParent);
        return model->isDir(index) || mFilter.Shows(model->filePath(index).toStdString());
    }

private:
    FileDialogFilter mFilter;
};

QWidget* ParentWidget(DialogWindowRef inParent)
{
    auto* parent = static_cast<QWidget*>(inParent);
    return parent != nullptr ? parent->window() : nullptr;
}

QFileDialog* MakeFileDialog(QWidget* inParent, const std::string& inTitle, const std::string& inStartFolder)
{
    auto* dialog = new QFileDialog(inParent, QString::fromStdString(inTitle));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!inStartFolder.empty())
        dialog->setDirectory(QString::fromStdString(inStartFolder));
    return dialog;
}

std::string FirstText(const std::vector<std::string>& inTexts, const std::string& inFallback)
{
    return !inTexts.empty() ? inTexts.front() : inFallback;
}

} // namespace

void QtFileDialogs::AskSaveChanges(const SaveChangesQuestion& inQuestion,
                                   std::function<void(SaveChangesChoice)> inOnAnswer)
{
    const QString text = inQuestion.quitting
                             ? QStringLiteral("Do you want to save the changes to \"%1\" before quitting?")
                             : QStringLiteral("Do you want to save the changes to \"%1\" before closing?");
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Save Changes"),
                                text.arg(QString::fromStdString(inQuestion.documentName)), QMessageBox::NoButton,
                                inQuestion.asSheet ? ParentWidget(inQuestion.parent) : nullptr);
    if (!inQuestion.texts.empty())
        box->setInformativeText(QString::fromStdString(inQuestion.texts.front()));
    QPushButton* save = box->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box->addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    auto answer = [box, save, dontSave, onAnswer = std::move(inOnAnswer)]() {
        const SaveChangesChoice choice = box->clickedButton() == save       ? SaveChangesChoice::kSave
                                         : box->clickedButton() == dontSave ? SaveChangesChoice::kDontSave
                                                                            : SaveChangesChoice::kCancel;
        if (onAnswer)
            onAnswer(choice);
    };
    if (inQuestion.asSheet && box->parentWidget() != nullptr) {
        QObject::connect(box, &QDialog::finished, box, [box, answer](int) {
            answer();
            box->deleteLater();
        });
        ModalRunner::OpenSheet(*box);
        return;
    }
    std::unique_ptr<QMessageBox> owned(box);
    ModalRunner::Get().RunAppModal(*box);
    answer();
}

void QtFileDialogs::AskDiscardChanges(const DiscardChangesQuestion& inQuestion, std::function<void(bool)> inOnAnswer)
{
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Revert"),
        QStringLiteral("Discard the changes to \"%1\"?").arg(QString::fromStdString(inQuestion.documentName)),
        QMessageBox::NoButton, inQuestion.asSheet ? ParentWidget(inQuestion.parent) : nullptr);
    QPushButton* discard = box->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    auto answer = [box, discard, onAnswer = std::move(inOnAnswer)]() {
        if (onAnswer)
            onAnswer(box->clickedButton() == discard);
    };
    if (inQuestion.asSheet && box->parentWidget() != nullptr) {
        QObject::connect(box, &QDialog::finished, box, [box, answer](int) {
            answer();
            box->deleteLater();
        });
        ModalRunner::OpenSheet(*box);
        return;
    }
    std::unique_ptr<QMessageBox> owned(box);
    ModalRunner::Get().RunAppModal(*box);
    answer();
}

ChooseAnswer QtFileDialogs::ChooseFile(const ChooseQuestion& inQuestion)
{
    std::unique_ptr<QFileDialog> dialog(
        MakeFileDialog(nullptr, FirstText(inQuestion.texts, inQuestion.message), inQuestion.startFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(inQuestion.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setProxyModel(new FilterProxy(inQuestion.filter, dialog.get()));
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    panel->Attach();
    ChooseAnswer answer;
    if (ModalRunner::Get().RunAppModal(*dialog) == QDialog::Accepted) {
        for (const QString& path : dialog->selectedFiles())
            answer.paths.push_back(path.toStdString());
        answer.chosen = !answer.paths.empty();
        if (answer.chosen) {
            answer.path = answer.paths.front();
            panel->Accepting();
        }
    }
    panel->Finished();
    return answer;
}

ChooseAnswer QtFileDialogs::ChooseFolder(const ChooseQuestion& inQuestion)
{
    std::unique_ptr<QFileDialog> dialog(
        MakeFileDialog(nullptr, FirstText(inQuestion.texts, inQuestion.message), inQuestion.startFolder));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    ChooseAnswer answer;
    if (ModalRunner::Get().RunAppModal(*dialog) == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        answer.chosen = true;
        answer.path = dialog->selectedFiles().front().toStdString();
        answer.paths.push_back(answer.path);
    }
    return answer;
}

void QtFileDialogs::PutFile(const PutFileQuestion& inQuestion, std::function<void(const PutFileAnswer&)> inOnAnswer)
{
    QWidget* parent = inQuestion.asSheet ? ParentWidget(inQuestion.parent) : nullptr;
    QFileDialog* dialog = MakeFileDialog(parent, FirstText(inQuestion.texts, "Save As"), inQuestion.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(QString::fromStdString(inQuestion.defaultName));
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    panel->Attach();
    // The file dialog asks before replacing a file: a chosen file that
    // exists is one the user agreed to replace.
    auto answer = [dialog, panel, onAnswer = std::move(inOnAnswer)](int inResult) {
        PutFileAnswer chosen;
        if (inResult == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            chosen.chosen = true;
            chosen.path = dialog->selectedFiles().front().toStdString();
            chosen.replacing = FileSystem::Exists(chosen.path);
            panel->Accepting();
        }
        panel->Finished();
        if (onAnswer)
            onAnswer(chosen);
    };
    if (parent != nullptr) {
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int inResult) {
            answer(inResult);
            dialog->deleteLater();
        });
        ModalRunner::OpenSheet(*dialog);
        return;
    }
    std::unique_ptr<QFileDialog> owned(dialog);
    answer(ModalRunner::Get().RunAppModal(*dialog));
}
