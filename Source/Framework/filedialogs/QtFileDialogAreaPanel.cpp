#include "QtFileDialogAreaPanel.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "CXInterfaceFile.h"
#include "QtFileDialogs.h"
#include "StatusCodes.h"

namespace {

QString ObjectName(std::int32_t inID)
{
    return QStringLiteral("afFu_%1").arg(inID);
}

} // namespace

QtFileDialogAreaPanel::QtFileDialogAreaPanel(QFileDialog& ioDialog, FileDialogArea* inArea)
    : QObject(&ioDialog), mDialog(ioDialog), mArea(inArea)
{
}

OSStatus QtFileDialogAreaPanel::Attach()
{
    if (mArea == nullptr)
        return kStatusNoErr;
    // The area starts even without its pane, so that what it answers is
    // what it was given rather than its controls' defaults.
    mArea->Start(*this);
    OSStatus status = kStatusNoErr;
    QWidget* top = CXInterfaceFile::Load(mArea->GetInterfaceFile(), mArea->GetWindowName(), &mDialog, &status);
    if (top == nullptr)
        return status != kStatusNoErr ? status : kStatusFileNotFound;
    mPane = top->findChild<QWidget*>(ObjectName(100));
    if (mPane == nullptr)
        mPane = top;
    top->setMinimumSize(top->size());
    // The dialog was sized for its list alone: it grows by the pane, so that
    // the pane takes no room from the list.
    const QSize listOnly = mDialog.size();
    int spacing = 0;
    if (auto* grid = qobject_cast<QGridLayout*>(mDialog.layout())) {
        grid->addWidget(top, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignHCenter | Qt::AlignTop);
        spacing = std::max(grid->verticalSpacing(), 0);
    } else if (mDialog.layout() != nullptr) {
        mDialog.layout()->addWidget(top);
        spacing = std::max(mDialog.layout()->spacing(), 0);
    }
    mDialog.resize(std::max(listOnly.width(), mDialog.sizeHint().width()),
                   std::max(listOnly.height() + top->height() + spacing, mDialog.sizeHint().height()));
    Connect();
    // The list's selection (a click, or selectFile) and its current item
    // (the keyboard) both change what the dialog would answer.
    auto selectionChanged = [this]() {
        mArea->SelectionChanged(*this, GetSelection());
        Refresh();
    };
    QObject::connect(&mDialog, &QFileDialog::currentChanged, this, selectionChanged);
    if (auto* list = mDialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        list != nullptr && list->selectionModel() != nullptr)
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, selectionChanged);
    // Qt selects the rows of the names typed, but cuts a name that holds a
    // double quote: such a name is followed as it is typed.
    if (auto* name = mDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        QObject::connect(name, &QLineEdit::textChanged, this, [selectionChanged](const QString& inText) {
            if (inText.contains(u'"'))
                selectionChanged();
        });
        // The list of completions the typing shows takes the next click
        // anywhere else only to close (X11 does not hand it on): the
        // pane's buttons must answer that first click.
        if (QCompleter* completer = name->completer(); completer != nullptr && completer->popup() != nullptr)
            completer->popup()->installEventFilter(this);
    }
    Refresh();
    return kStatusNoErr;
}

bool QtFileDialogAreaPanel::eventFilter(QObject* inWatched, QEvent* inEvent)
{
    auto* popup = qobject_cast<QWidget*>(inWatched);
    if (popup == nullptr || mPane == nullptr || inEvent->type() != QEvent::MouseButtonPress)
        return QObject::eventFilter(inWatched, inEvent);
    const QPoint at = static_cast<QMouseEvent*>(inEvent)->globalPosition().toPoint();
    if (popup->rect().contains(popup->mapFromGlobal(at)))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::widgetAt(at));
    if (button == nullptr || !mPane->isAncestorOf(button) || !button->isEnabled())
        return false;
    popup->hide();
    button->click();
    return true;
}

void QtFileDialogAreaPanel::Connect()
{
    for (const auto& [id, control] : mArea->GetControls()) {
        QWidget* widget = FindWidget(id);
        const std::int32_t controlID = id;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this, controlID](int inIndex) {
                if (mRefreshing)
                    return;
                mArea->UserSetsValue(*this, controlID, inIndex + 1);
                Refresh();
            });
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            QObject::connect(check, &QCheckBox::toggled, this, [this, controlID](bool inOn) {
                if (mRefreshing)
                    return;
                mArea->UserSetsValue(*this, controlID, inOn ? 1 : 0);
                Refresh();
            });
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QObject::connect(button, &QAbstractButton::clicked, this, [this, controlID]() {
                mArea->UserClicks(*this, controlID);
                Refresh();
            });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (control.kind == FileDialogAreaControl::Kind::kNumberEdit)
                edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
            QObject::connect(edit, &QLineEdit::textEdited, this, [this, controlID](const QString& inText) {
                mArea->UserSetsText(*this, controlID, inText.toStdString());
                Refresh();
            });
        }
    }
}

void QtFileDialogAreaPanel::Refresh()
{
    if (mArea == nullptr)
        return;
    mRefreshing = true;
    for (const auto& [id, control] : mArea->GetControls()) {
        QWidget* widget = FindWidget(id);
        if (widget == nullptr)
            continue;
        widget->setEnabled(control.enabled);
        const QString text = QString::fromStdString(control.text);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (control.value >= 1 && control.value <= combo->count())
                combo->setCurrentIndex(control.value - 1);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(control.value != 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (edit->text() != text)
                edit->setText(text);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(text);
        }
    }
    mRefreshing = false;
    if (mPane != nullptr)
        mPane->update();
}

void QtFileDialogAreaPanel::Accepting()
{
    if (mArea != nullptr)
        mArea->Accepting(*this);
}

void QtFileDialogAreaPanel::Finished()
{
    if (mArea != nullptr)
        mArea->Finished();
}

std::string QtFileDialogAreaPanel::GetSaveFileName() const
{
    if (auto* edit = mDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return edit->text().toStdString();
    return std::string();
}

void QtFileDialogAreaPanel::SetSaveFileName(const std::string& inName)
{
    if (auto* edit = mDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        // The row of the name replaced leaves the list's selection: the
        // dialog would otherwise answer it, or join both names in the field.
        for (QAbstractItemView* list : mDialog.findChildren<QAbstractItemView*>())
            if (list->selectionModel() != nullptr)
                list->selectionModel()->clearSelection();
        edit->setText(QString::fromStdString(inName));
    } else {
        mDialog.selectFile(QString::fromStdString(inName));
    }
}

std::vector<std::string> QtFileDialogAreaPanel::GetSelection() const
{
    // Qt cuts a typed name that holds a double quote.
    QStringList files = QtFileDialogs::QuotedFieldFiles(mDialog);
    if (files.isEmpty())
        files = mDialog.selectedFiles();
    std::vector<std::string> paths;
    for (const QString& path : files)
        paths.push_back(path.toStdString());
    return paths;
}

void QtFileDialogAreaPanel::BringToFront()
{
    mDialog.raise();
    mDialog.activateWindow();
}

QWidget* QtFileDialogAreaPanel::FindWidget(std::int32_t inID) const
{
    return mPane != nullptr ? mPane->findChild<QWidget*>(ObjectName(inID)) : nullptr;
}
