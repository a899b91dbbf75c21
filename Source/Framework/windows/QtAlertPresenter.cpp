/*
 * Turns an alert request into a message box, and the user's press back into a button number.
 * MakeBox stores each number on its button as a property and PressedButton reads it back, so the
 * dialog's own result code is not needed. RunModalAlert waits for the answer through the current
 * ModalRunner; ShowSheet returns at once and hands the number to a callback.
 */
#include "QtAlertPresenter.h"

#include <memory>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include "ModalRunner.h"
#include "StatusCodes.h"

QMessageBox* QtAlertPresenter::MakeBox(const AlertRequest& inRequest, QWidget* inParent)
{
    const QMessageBox::Icon icon = inRequest.kind == kAlertStopAlert   ? QMessageBox::Critical
                                   : inRequest.kind == kAlertNoteAlert ? QMessageBox::Information
                                                                       : QMessageBox::Warning;
    auto* box = new QMessageBox(icon, QStringLiteral("Velmora"), QString::fromStdString(inRequest.message),
                                QMessageBox::NoButton, inParent);
    if (!inRequest.explanation.empty())
        box->setInformativeText(QString::fromStdString(inRequest.explanation));
    static constexpr QMessageBox::ButtonRole kRoles[3] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                                          QMessageBox::DestructiveRole};
    for (std::int16_t number = 1; number <= 3; ++number) {
        // Numbers start at 1 and the arrays at 0: button 2 takes buttons[1] and the reject role.
        // Button 1 is made even when not shown, as Qt would give an empty box an OK button without
        // a number.
        const AlertButton& button = inRequest.buttons[number - 1];
        if (!button.IsShown() && number != 1)
            continue;
        QPushButton* made = box->addButton(QString::fromStdString(GetButtonText(inRequest, number)), kRoles[number - 1]);
        made->setProperty("alertButton", static_cast<int>(number));
        if (number == inRequest.defaultButton)
            box->setDefaultButton(made);
        if (number == inRequest.cancelButton)
            box->setEscapeButton(made);
    }
    if (inRequest.escapeAnswersNone) {
        // Qt would take the one reject-role button for Escape and the close
        // box; a question of choices answers none instead: an escape button
        // that is never shown and answers kAlertNoButton.
        QPushButton* none = box->addButton(QString(), QMessageBox::RejectRole);
        none->setProperty("alertButton", static_cast<int>(kAlertNoButton));
        none->setFocusPolicy(Qt::NoFocus);
        none->hide();
        // Comes after the loop, so it replaces a cancel button set there as the escape button.
        box->setEscapeButton(none);
    }
    return box;
}

std::int16_t QtAlertPresenter::PressedButton(const QMessageBox& inBox)
{
    const QAbstractButton* clicked = inBox.clickedButton();
    // A plain reject, as the cancelling runner does, leaves no clicked button. The escape button's
    // number then counts: with cancelButton 2 the answer is 2, with neither escape nor click it is
    // OK.
    if (clicked == nullptr)
        return inBox.escapeButton() != nullptr
                   ? static_cast<std::int16_t>(inBox.escapeButton()->property("alertButton").toInt())
                   : kAlertStdAlertOKButton;
    return static_cast<std::int16_t>(clicked->property("alertButton").toInt());
}

OSStatus QtAlertPresenter::RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton)
{
    std::unique_ptr<QMessageBox> box(MakeBox(inRequest, nullptr));
    ModalRunner::Get().RunAppModal(*box);
    outButton = PressedButton(*box);
    return kStatusNoErr;
}

OSStatus QtAlertPresenter::ShowSheet(const AlertRequest& inRequest, void* inParentWindow,
                                     std::function<void(std::int16_t)> inOnButton)
{
    // A cast from void* adjusts nothing, so the caller must have passed a QWidget pointer.
    auto* parent = static_cast<QWidget*>(inParentWindow);
    if (parent == nullptr)
        return kStatusBadArgument;
    QMessageBox* box = MakeBox(inRequest, parent->window());
    QObject::connect(box, &QDialog::finished, box, [box, onButton = std::move(inOnButton)](int) {
        if (onButton)
            onButton(PressedButton(*box));
        // The box is still emitting finished here, so it may only be deleted later.
        box->deleteLater();
    });
    ModalRunner::OpenSheet(*box);
    return kStatusNoErr;
}
