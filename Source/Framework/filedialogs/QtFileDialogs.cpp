#include "QtFileDialogs.h"

#include <memory>

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>

#include "CAppError.h"
#include "FileSystem.h"
#include "ModalRunner.h"
#include "QtFileDialogAreaPanel.h"
#include "StatusCodes.h"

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

// The save dialog: a typed name may be a path, absolute, relative to the
// shown folder or starting with "~/": the file goes where it says, and a
// folder's path opens that folder. A name that cannot be used (a missing
// folder, a name too long) is told and the dialog stays. Asks before
// replacing a file through the modal runner (so that tests answer it as
// well) and remembers that the user agreed.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The longest name: the file's AppleDouble companion adds two bytes.
    static constexpr int kMaxNameBytes = 253;

    bool IsReplacing() const { return mReplacing; }

    void accept() override
    {
        mReplacing = false;
        if (!TakeTypedPath())
            return;
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            const std::string path = files.front().toStdString();
            if (FileSystem::Exists(path) && !FileSystem::IsFolder(path)) {
                QMessageBox box(QMessageBox::Warning, windowTitle(),
                                QStringLiteral("\"%1\" already exists. Do you want to replace it?")
                                    .arg(QString::fromStdString(FileSystem::GetName(path))),
                                QMessageBox::NoButton, this);
                QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
                box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
                ModalRunner::Get().RunAppModal(box);
                if (box.clickedButton() != replace)
                    return;
                mReplacing = true;
            }
        }
        QFileDialog::accept();
    }

private:
    // Turns the typed text into the shown folder and a plain name: false
    // when the dialog stays (a folder opened, or a name that was refused).
    bool TakeTypedPath()
    {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr || name->text().isEmpty())
            return true;
        QString typed = name->text();
        if (typed == QStringLiteral("~") || typed.startsWith(QStringLiteral("~/")))
            typed = QDir::homePath() + typed.mid(1);
        const QString full =
            QDir::cleanPath(QDir::isAbsolutePath(typed) ? typed : directory().absoluteFilePath(typed));
        if (FileSystem::IsFolder(full.toStdString())) {
            setDirectory(full);
            name->clear();
            // The folder's row stays selected in the lists of the folder
            // left: the next name typed would save under the folder's name.
            for (QAbstractItemView* list : findChildren<QAbstractItemView*>())
                if (list->selectionModel() != nullptr)
                    list->selectionModel()->clearSelection();
            return false;
        }
        const QFileInfo info(full);
        const QString folder = info.path();
        const QString leaf = info.fileName();
        if (!FileSystem::IsFolder(folder.toStdString())) {
            Tell(QStringLiteral("The folder \u201C%1\u201D does not exist. Type the path of an existing folder.")
                     .arg(folder));
            return false;
        }
        if (!FileSystem::IsValidName(leaf.toStdString()) || leaf.toUtf8().size() > kMaxNameBytes) {
            Tell(QStringLiteral("\u201C%1\u201D cannot be used as a file name: a name has 1 to %2 bytes and no "
                                "\u201C/\u201D.")
                     .arg(leaf)
                     .arg(kMaxNameBytes));
            return false;
        }
        if (QDir(folder) != directory())
            setDirectory(folder);
        // The name field is what is saved: a row left selected in the list
        // (the file the dialog proposed, before the format popup changed
        // the name's extension) would otherwise be answered in its place.
        for (QAbstractItemView* list : findChildren<QAbstractItemView*>())
            if (list->selectionModel() != nullptr)
                list->selectionModel()->clearSelection();
        if (name->text() != leaf)
            name->setText(leaf);
        return true;
    }

    void Tell(const QString& inText)
    {
        QMessageBox box(QMessageBox::Warning, windowTitle(), inText, QMessageBox::Ok, this);
        ModalRunner::Get().RunAppModal(box);
    }

    bool mReplacing = false;
};

// The open dialog: the names in the name field are what it opens, every one
// of them ("a.wav" "b.wav" "c.wav" opens three). A row left selected in the
// list (the folder the dialog came from, a file clicked before typing) is
// not added to them.
class OpenFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name != nullptr && !name->text().isEmpty()) {
            const QString typed = name->text();
            for (QAbstractItemView* list : findChildren<QAbstractItemView*>())
                if (list->selectionModel() != nullptr)
                    list->selectionModel()->clearSelection();
            if (name->text() != typed)
                name->setText(typed);
        }
        QFileDialog::accept();
    }
};

QWidget* ParentWidget(DialogWindowRef inParent)
{
    auto* parent = static_cast<QWidget*>(inParent);
    return parent != nullptr ? parent->window() : nullptr;
}

template <typename Dialog = QFileDialog>
Dialog* MakeFileDialog(QWidget* inParent, const std::string& inTitle, const std::string& inStartFolder)
{
    auto* dialog = new Dialog(inParent, QString::fromStdString(inTitle));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (!inStartFolder.empty())
        dialog->setDirectory(QString::fromStdString(inStartFolder));
    return dialog;
}

// A dialog whose panel cannot be shown still runs; the debug report says why.
void AttachPanel(QtFileDialogAreaPanel& ioPanel)
{
    if (const OSStatus status = ioPanel.Attach(); status != kStatusNoErr)
        DoErrorDebug("QtFileDialogs: the panel of the file dialog could not be shown", status);
}

// Shows a dialog made with new: as a sheet on its parent, answering when it
// finishes, or application-modal; the answer receives the result code and
// the dialog is deleted afterwards.
void Present(QDialog* inDialog, bool inAsSheet, std::function<void(int)> inAnswer)
{
    if (inAsSheet && inDialog->parentWidget() != nullptr) {
        QObject::connect(inDialog, &QDialog::finished, inDialog, [inDialog, inAnswer](int inResult) {
            inAnswer(inResult);
            inDialog->deleteLater();
        });
        ModalRunner::OpenSheet(*inDialog);
        return;
    }
    std::unique_ptr<QDialog> owned(inDialog);
    inAnswer(ModalRunner::Get().RunAppModal(*inDialog));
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
    // Don't Save has its keys too: Alt+D by its underlined letter and Ctrl+D,
    // the key the question has always had; Return saves, Escape cancels.
    QPushButton* dontSave = box->addButton(QStringLiteral("&Don't Save"), QMessageBox::DestructiveRole);
    auto* dontSaveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), box);
    QObject::connect(dontSaveKey, &QShortcut::activated, dontSave, &QPushButton::click);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    auto answer = [box, save, dontSave, onAnswer = std::move(inOnAnswer)]() {
        const SaveChangesChoice choice = box->clickedButton() == save       ? SaveChangesChoice::kSave
                                         : box->clickedButton() == dontSave ? SaveChangesChoice::kDontSave
                                                                            : SaveChangesChoice::kCancel;
        if (onAnswer)
            onAnswer(choice);
    };
    Present(box, inQuestion.asSheet, [answer](int) { answer(); });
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
    Present(box, inQuestion.asSheet, [answer](int) { answer(); });
}

ChooseAnswer QtFileDialogs::ChooseFile(const ChooseQuestion& inQuestion)
{
    std::unique_ptr<QFileDialog> dialog(
        MakeFileDialog<OpenFileDialog>(nullptr, FirstText(inQuestion.texts, inQuestion.message), inQuestion.startFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(inQuestion.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setProxyModel(new FilterProxy(inQuestion.filter, dialog.get()));
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    AttachPanel(*panel);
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
    auto* dialog = MakeFileDialog<SaveFileDialog>(parent, FirstText(inQuestion.texts, "Save As"), inQuestion.startFolder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(QString::fromStdString(inQuestion.defaultName));
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    AttachPanel(*panel);
    auto answer = [dialog, panel, onAnswer = std::move(inOnAnswer)](int inResult) {
        PutFileAnswer chosen;
        if (inResult == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            chosen.chosen = true;
            chosen.path = dialog->selectedFiles().front().toStdString();
            chosen.replacing = dialog->IsReplacing();
            panel->Accepting();
        }
        panel->Finished();
        if (onAnswer)
            onAnswer(chosen);
    };
    Present(dialog, parent != nullptr, answer);
}

ReviewDocumentsChoice QtFileDialogs::AskReviewDocuments(std::uint32_t inDocumentCount)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quit"),
                    QStringLiteral("You have %1 documents with unsaved changes. Do you want to review these changes "
                                   "before quitting?")
                        .arg(inDocumentCount),
                    QMessageBox::NoButton, nullptr);
    box.setInformativeText(QStringLiteral("If you don't review your documents, all your changes will be lost."));
    QPushButton* review = box.addButton(QStringLiteral("Review Changes..."), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(review);
    ModalRunner::Get().RunAppModal(box);
    if (box.clickedButton() == review)
        return ReviewDocumentsChoice::kReview;
    if (box.clickedButton() == discard)
        return ReviewDocumentsChoice::kDiscard;
    return ReviewDocumentsChoice::kCancel;
}
