#include "CXDialogWindow.h"

#include <algorithm>
#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "CXTextControl.h"
#include "CXView.h"
#include "TabOrder.h"


// The QDialog a dialog window lives in.
class CXDialogHost : public QDialog {
public:
    CXDialogHost(QWidget* inParent, CXDialogWindow* inWindow) : QDialog(inParent), mWindow(inWindow) {}
    ~CXDialogHost() override
    {
        // Deleting the children deletes the window: it must not delete us.
        if (mWindow != nullptr)
            mWindow->mHost = nullptr;
    }
    void Forget() { mWindow = nullptr; }
    CXDialogWindow* Window() const { return mWindow; }

    void reject() override
    {
        if (mWindow != nullptr)
            mWindow->ProcessCommand(kCmdDialogCancel);
    }

protected:
    void showEvent(QShowEvent* inEvent) override
    {
        if (mWindow != nullptr) {
            mWindow->SetUpReturnKey();
            mWindow->SetUpTabOrder();
            mWindow->SetUpFirstFocus();
        }
        QDialog::showEvent(inEvent);
    }
    void closeEvent(QCloseEvent* inEvent) override
    {
        inEvent->ignore();
        if (mWindow != nullptr)
            mWindow->Close();
    }

private:
    CXDialogWindow* mWindow;
};

CXDialogWindow::CXDialogWindow(const std::string& inWindowName, const std::string& inFileName,
                               QWidget* inParentWindow)
    : CXWindow(inWindowName, inFileName, nullptr)
{
    auto* host = new CXDialogHost(inParentWindow, this);
    mHost = host;
    host->setWindowTitle(windowTitle());
    // The host is the window the window manager lists: it shows the title
    // the window is given later (an effect's name, a file's name).
    QObject::connect(this, &QWidget::windowTitleChanged, host, &QWidget::setWindowTitle);
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    setParent(host, Qt::Widget);
    layout->addWidget(this);
    host->resize(sizeHint());
    ConnectButtons();
}

CXDialogWindow::~CXDialogWindow()
{
    if (auto* host = static_cast<CXDialogHost*>(mHost)) {
        mHost = nullptr;
        host->Forget();
        setParent(nullptr);
        delete host;
    }
}

CXDialogWindow* CXDialogWindow::FromWidget(QWidget* inWidget)
{
    for (QWidget* widget = inWidget; widget != nullptr; widget = widget->parentWidget())
        if (auto* host = dynamic_cast<CXDialogHost*>(widget))
            return host->Window();
    return nullptr;
}

void CXDialogWindow::Close()
{
    HandleCommand(kCmdDialogCancel);
}

void CXDialogWindow::SetUpReturnKey()
{
    // Return presses the default button, OK unless the interface names
    // another, wherever the focus is (Space presses the focused button): no
    // other button takes Return because it has the focus. The buttons of
    // panels put in after the window was made count too.
    const QList<QPushButton*> pushButtons = findChildren<QPushButton*>();
    const bool defaultNamed = std::any_of(pushButtons.begin(), pushButtons.end(),
                                          [](const QPushButton* inButton) { return inButton->isDefault(); });
    for (QPushButton* push : pushButtons) {
        push->setAutoDefault(false);
        if (!defaultNamed && CXView::WidgetHasID(push, kDialogOKButtonID))
            push->setDefault(true);
    }
}

std::vector<QWidget*> CXDialogWindow::ControlsInTabOrder() const
{
    return TabOrder::ControlsByRows(this);
}

void CXDialogWindow::SetUpTabOrder()
{
    const std::vector<QWidget*> controls = ControlsInTabOrder();
    for (std::size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void CXDialogWindow::SetUpFirstFocus()
{
    // The window opens with the keyboard in it: in its first field that
    // takes typing, its text selected so that what the user types replaces
    // it, or else on its default button (Qt would give it to whichever
    // control comes first, a slider or the Cancel button). A focus the
    // window has already, given by its owner or kept from an earlier
    // showing, stays.
    if (mHost == nullptr)
        return;
    if (const QWidget* focused = mHost->focusWidget(); focused != nullptr && focused->isVisibleTo(mHost))
        return;
    auto shown = [this](const QWidget* inWidget) { return inWidget->isVisibleTo(mHost) && inWidget->isEnabled(); };
    for (QWidget* control : ControlsInTabOrder()) {
        if (!shown(control))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(control); line != nullptr && !line->isReadOnly()) {
            line->setFocus(Qt::TabFocusReason);
            line->selectAll();
            return;
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control); spin != nullptr && !spin->isReadOnly()) {
            spin->setFocus(Qt::TabFocusReason);
            spin->selectAll();
            return;
        }
        if (auto* text = qobject_cast<QPlainTextEdit*>(control); text != nullptr && !text->isReadOnly()) {
            text->setFocus(Qt::TabFocusReason);
            return;
        }
        if (auto* text = qobject_cast<QTextEdit*>(control); text != nullptr && !text->isReadOnly()) {
            text->setFocus(Qt::TabFocusReason);
            return;
        }
        // The program's own fields, which a dialog of their own edits (a
        // number field opens it on the digits typed into it).
        if (dynamic_cast<CXTextControl*>(control) != nullptr && (control->focusPolicy() & Qt::TabFocus) != 0) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    for (QPushButton* push : findChildren<QPushButton*>())
        if (push->isDefault() && shown(push) && (push->focusPolicy() & Qt::TabFocus) != 0) {
            push->setFocus(Qt::TabFocusReason);
            return;
        }
}

void CXDialogWindow::ConnectButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        std::int32_t command = 0;
        if (CXView::WidgetHasID(button, kDialogOKButtonID))
            command = kCmdDialogOK;
        else if (CXView::WidgetHasID(button, kDialogCancelButtonID))
            command = kCmdDialogCancel;
        if (command == 0)
            continue;
        QObject::connect(button, &QAbstractButton::clicked, this, [this, command] { ProcessCommand(command); });
    }
}
