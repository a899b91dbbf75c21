#include "QtFileDialogs.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QDialogButtonBox>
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

QLineEdit* NameField(const QFileDialog& inDialog)
{
    return inDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void ClearListSelection(const QFileDialog& inDialog)
{
    for (QAbstractItemView* list : inDialog.findChildren<QAbstractItemView*>())
        if (list->selectionModel() != nullptr)
            list->selectionModel()->clearSelection();
}

// Tells why the dialog stays, through the modal runner.
void TellInDialog(QFileDialog& ioDialog, const QString& inText)
{
    QMessageBox box(QMessageBox::Warning, ioDialog.windowTitle(), inText, QMessageBox::Ok, &ioDialog);
    ModalRunner::Get().RunAppModal(box);
}

// Accepts the dialog with files it read itself, as Qt accepts with its own.
void AcceptWithFiles(QFileDialog& ioDialog, const QStringList& inFiles)
{
    emit ioDialog.filesSelected(inFiles);
    if (inFiles.size() == 1)
        emit ioDialog.fileSelected(inFiles.front());
    ioDialog.QDialog::accept();
}

// Qt enables Open or Save by its own reading of the name field, which cuts
// a name holding a double quote: for such a field inUsable decides, after
// Qt (its slots were connected first).
void JudgeQuotedNames(QFileDialog& ioDialog, std::function<bool()> inUsable)
{
    QLineEdit* name = NameField(ioDialog);
    auto* buttons = ioDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (name == nullptr || buttons == nullptr)
        return;
    QFileDialog* dialog = &ioDialog;
    auto judge = [dialog, name, buttons, usable = std::move(inUsable)]() {
        QPushButton* button = buttons->button(
            dialog->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
        if (button != nullptr && name->text().contains(u'"'))
            button->setEnabled(usable());
    };
    QObject::connect(name, &QLineEdit::textChanged, dialog, judge);
    for (QAbstractItemView* list : ioDialog.findChildren<QAbstractItemView*>())
        if (list->selectionModel() != nullptr)
            QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, dialog, judge);
}

// Where a typed name leads: a relative name starts at the shown folder,
// "~" and "~/" at the home folder; an absolute one is where it says.
QString TypedNamePath(const QFileDialog& inDialog, const QString& inTyped)
{
    if (inTyped == QStringLiteral("~") || inTyped.startsWith(QStringLiteral("~/")))
        return QDir::cleanPath(QDir::homePath() + inTyped.mid(1));
    return QDir::cleanPath(inDialog.directory().absoluteFilePath(inTyped));
}

// The rows picked in the list, when the name field shows them as Qt writes
// them there: one name bare, several in the list form.
QStringList PickedRowsShown(const QFileDialog& inDialog, const QString& inText)
{
    QStringList paths;
    QStringList names;
    auto* list = inDialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (list == nullptr || list->selectionModel() == nullptr)
        return paths;
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (inDialog.fileMode() != QFileDialog::Directory && QFileInfo(path).isDir())
            continue;
        paths.push_back(path);
        names.push_back(row.data().toString());
    }
    if (names.size() > 1)
        for (QString& name : names)
            name = u'"' + name + u'"';
    return names.join(u' ') == inText ? paths : QStringList();
}

// The names of Qt's list form, "a.wav" "b.wav": each name between quotes,
// blanks between the names. A name may hold quotes itself, so a quote
// closes a name only where blanks and the next name's quote, or the end,
// follow it; of the readings this leaves, the first whose names all exist
// is taken, else the first. Empty when the text is no such list.
QStringList ListFormNames(const QString& inText, const std::function<bool(const QString&)>& inExists)
{
    // Past this many quotes a reading is not searched for files that exist.
    constexpr qsizetype kMaxQuotesSearched = 64;
    const qsizetype size = inText.size();
    std::vector<qsizetype> quotes;
    for (qsizetype at = 0; at < size; ++at)
        if (inText[at] == u'"')
            quotes.push_back(at);
    auto skipBlanks = [&inText, size](qsizetype inAt) {
        while (inAt < size && inText[inAt].isSpace())
            ++inAt;
        return inAt;
    };
    auto read = [&](bool inAllExist) {
        // closing[at]: the quote closing the name opened at at, in the
        // reading of the text from there on; -1 when none reads it.
        std::vector<qsizetype> closing(static_cast<std::size_t>(size) + 1, -1);
        for (auto open = quotes.rbegin(); open != quotes.rend(); ++open) {
            for (auto close = open.base(); close != quotes.end(); ++close) {
                const qsizetype next = skipBlanks(*close + 1);
                if (*close == *open + 1 || (next < size && (inText[next] != u'"' || closing[next] < 0)))
                    continue;
                if (inAllExist && !inExists(inText.mid(*open + 1, *close - *open - 1)))
                    continue;
                closing[*open] = *close;
                break;
            }
        }
        QStringList names;
        qsizetype at = skipBlanks(0);
        if (at == size || closing[at] < 0)
            return names;
        while (at < size) {
            names.push_back(inText.mid(at + 1, closing[at] - at - 1));
            at = skipBlanks(closing[at] + 1);
        }
        return names;
    };
    QStringList names;
    if (static_cast<qsizetype>(quotes.size()) <= kMaxQuotesSearched)
        names = read(true);
    return names.isEmpty() ? read(false) : names;
}

// The save dialog: a typed name may be a path, absolute, relative to the
// shown folder or starting with "~/": the file goes where it says, and a
// folder's path opens that folder. A name that cannot be used (a missing
// folder, a name too long) is told and the dialog stays. The name is used
// whole, whatever it holds (Qt would read a name with a double quote as
// its list form of several names). Asks before replacing a file through
// the modal runner (so that tests answer it as well) and remembers that
// the user agreed.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The longest name: the file's AppleDouble companion adds two bytes.
    static constexpr int kMaxNameBytes = 253;

    bool IsReplacing() const { return mReplacing; }
    // The file chosen, once accepted.
    const QString& ChosenPath() const { return mChosenPath; }

    void accept() override
    {
        mReplacing = false;
        QString path;
        if (!TakeTypedPath(path))
            return;
        const bool typed = !path.isEmpty();
        if (!typed) {
            // Nothing typed: the row picked in the list, or the shown folder
            // (which Qt opens).
            const QStringList files = selectedFiles();
            if (!files.isEmpty())
                path = files.front();
        }
        if (!path.isEmpty() && !MayWrite(path))
            return;
        mChosenPath = path;
        if (typed)
            AcceptWithFiles(*this, QStringList(path));
        else
            QFileDialog::accept();
    }

private:
    // Asks before replacing a file; true when the file may be written.
    bool MayWrite(const QString& inPath)
    {
        const std::string path = inPath.toStdString();
        if (!FileSystem::Exists(path) || FileSystem::IsFolder(path))
            return true;
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("\"%1\" already exists. Do you want to replace it?")
                            .arg(QString::fromStdString(FileSystem::GetName(path))),
                        QMessageBox::NoButton, this);
        QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        ModalRunner::Get().RunAppModal(box);
        if (box.clickedButton() != replace)
            return false;
        mReplacing = true;
        return true;
    }

    // Turns the typed text into the shown folder and a plain name, and
    // outPath into the file's path (empty when nothing was typed): false
    // when the dialog stays (a folder opened, or a name that was refused).
    bool TakeTypedPath(QString& outPath)
    {
        QLineEdit* name = NameField(*this);
        if (name == nullptr || name->text().isEmpty())
            return true;
        const QString full = TypedNamePath(*this, name->text());
        if (FileSystem::IsFolder(full.toStdString())) {
            setDirectory(full);
            name->clear();
            // The folder's row stays selected in the lists of the folder
            // left: the next name typed would save under the folder's name.
            ClearListSelection(*this);
            return false;
        }
        const QFileInfo info(full);
        const QString folder = info.path();
        const QString leaf = info.fileName();
        if (!FileSystem::IsFolder(folder.toStdString())) {
            TellInDialog(*this, QStringLiteral("The folder \u201C%1\u201D does not exist. Type the path of an "
                                               "existing folder.")
                                    .arg(folder));
            return false;
        }
        if (!FileSystem::IsValidName(leaf.toStdString()) || leaf.toUtf8().size() > kMaxNameBytes) {
            TellInDialog(*this, QStringLiteral("\u201C%1\u201D cannot be used as a file name: a name has 1 to %2 "
                                               "bytes and no \u201C/\u201D.")
                                    .arg(leaf)
                                    .arg(kMaxNameBytes));
            return false;
        }
        if (QDir(folder) != directory())
            setDirectory(folder);
        // The name field is what is saved: a row left selected in the list
        // (the file the dialog proposed, before the format popup changed
        // the name's extension) would otherwise be answered in its place.
        ClearListSelection(*this);
        if (name->text() != leaf)
            name->setText(leaf);
        outPath = full;
        return true;
    }

    bool mReplacing = false;
    QString mChosenPath;
};

// The open and folder dialogs: the names in the name field are what they
// choose, every one of them ("a.wav" "b.wav" "c.wav" opens three), and a
// name may hold double quotes. A row left selected in the list (the folder
// the dialog came from, a file clicked before typing) is not added to them.
class ChooseDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The files chosen, once accepted.
    const QStringList& ChosenFiles() const { return mChosen; }

    // Whether the names in the field can be chosen, when Qt cannot read them.
    bool QuotedNamesUsable() const
    {
        const QStringList files = QtFileDialogs::QuotedFieldFiles(*this);
        if (files.isEmpty())
            return false;
        if (fileMode() == QFileDialog::Directory)
            return QFileInfo(files.front()).isDir();
        return std::all_of(files.begin(), files.end(), [](const QString& inFile) { return QFileInfo::exists(inFile); });
    }

    void accept() override
    {
        if (const QStringList named = QtFileDialogs::QuotedFieldFiles(*this); !named.isEmpty()) {
            AcceptQuotedNames(named);
            return;
        }
        QLineEdit* name = NameField(*this);
        if (name != nullptr && !name->text().isEmpty()) {
            const QString typed = name->text();
            ClearListSelection(*this);
            if (name->text() != typed)
                name->setText(typed);
        }
        mChosen = selectedFiles();
        QFileDialog::accept();
    }

private:
    // Qt's rules for the names it reads: a missing one is told, a folder
    // opens (a folder dialog chooses it), the rest are chosen.
    void AcceptQuotedNames(const QStringList& inFiles)
    {
        const bool folders = fileMode() == QFileDialog::Directory;
        const QStringList files = folders ? QStringList(inFiles.front()) : inFiles;
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (!info.exists()) {
                TellInDialog(*this, (folders ? QStringLiteral("%1\nDirectory not found.\nPlease verify the correct "
                                                              "directory name was given.")
                                             : QStringLiteral("%1\nFile not found.\nPlease verify the correct file "
                                                              "name was given."))
                                        .arg(info.fileName()));
                return;
            }
            if (folders && !info.isDir())
                return;
            if (!folders && info.isDir()) {
                setDirectory(file);
                if (QLineEdit* name = NameField(*this))
                    name->clear();
                return;
            }
        }
        mChosen = files;
        AcceptWithFiles(*this, files);
    }

    QStringList mChosen;
};

QWidget* ParentWidget(DialogWindowRef inParent)
{
    auto* parent = static_cast<QWidget*>(inParent);
    return parent != nullptr ? parent->window() : nullptr;
}

template <typename Dialog>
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
    std::unique_ptr<ChooseDialog> dialog(
        MakeFileDialog<ChooseDialog>(nullptr, FirstText(inQuestion.texts, inQuestion.message), inQuestion.startFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(inQuestion.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setProxyModel(new FilterProxy(inQuestion.filter, dialog.get()));
    JudgeQuotedNames(*dialog, [chooser = dialog.get()]() { return chooser->QuotedNamesUsable(); });
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    AttachPanel(*panel);
    ChooseAnswer answer;
    if (ModalRunner::Get().RunAppModal(*dialog) == QDialog::Accepted) {
        for (const QString& path : dialog->ChosenFiles())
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
    std::unique_ptr<ChooseDialog> dialog(
        MakeFileDialog<ChooseDialog>(nullptr, FirstText(inQuestion.texts, inQuestion.message), inQuestion.startFolder));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    JudgeQuotedNames(*dialog, [chooser = dialog.get()]() { return chooser->QuotedNamesUsable(); });
    ChooseAnswer answer;
    if (ModalRunner::Get().RunAppModal(*dialog) == QDialog::Accepted && !dialog->ChosenFiles().isEmpty()) {
        answer.chosen = true;
        answer.path = dialog->ChosenFiles().front().toStdString();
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
    // Any name with a quote may be tried: the dialog tells what is wrong with it.
    JudgeQuotedNames(*dialog, []() { return true; });
    auto* panel = new QtFileDialogAreaPanel(*dialog, inQuestion.area);
    AttachPanel(*panel);
    auto answer = [dialog, panel, onAnswer = std::move(inOnAnswer)](int inResult) {
        PutFileAnswer chosen;
        if (inResult == QDialog::Accepted && !dialog->ChosenPath().isEmpty()) {
            chosen.chosen = true;
            chosen.path = dialog->ChosenPath().toStdString();
            chosen.replacing = dialog->IsReplacing();
            panel->Accepting();
        }
        panel->Finished();
        if (onAnswer)
            onAnswer(chosen);
    };
    Present(dialog, parent != nullptr, answer);
}

QStringList QtFileDialogs::QuotedFieldFiles(const QFileDialog& inDialog)
{
    const QLineEdit* name = NameField(inDialog);
    if (name == nullptr || !name->text().contains(u'"'))
        return QStringList();
    const QString text = name->text();
    const QString whole = TypedNamePath(inDialog, text);
    if (inDialog.acceptMode() == QFileDialog::AcceptSave)
        return QStringList(whole);
    if (QStringList rows = PickedRowsShown(inDialog, text); !rows.isEmpty())
        return rows;
    if (QFileInfo::exists(whole))
        return QStringList(whole);
    QStringList names = ListFormNames(
        text, [&inDialog](const QString& inName) { return QFileInfo::exists(TypedNamePath(inDialog, inName)); });
    if (names.isEmpty())
        return QStringList(whole);
    for (QString& listed : names)
        listed = TypedNamePath(inDialog, listed);
    return names;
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
