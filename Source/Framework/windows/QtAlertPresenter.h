#pragma once
// The alerts of the models shown with QMessageBox: modal ones through the
// modal runner, sheets window-modal on their parent window.

#include "AlertPresenter.h"

class QMessageBox;
class QWidget;

class QtAlertPresenter : public AlertPresenter {
public:
    OSStatus RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton) override;
    OSStatus ShowSheet(const AlertRequest& inRequest, void* inParentWindow,
                       std::function<void(std::int16_t)> inOnButton) override;

private:
    // The box with its buttons; the pressed button's number is the
    // property "alertButton" of the clicked button.
    static QMessageBox* MakeBox(const AlertRequest& inRequest, QWidget* inParent);
    static std::int16_t PressedButton(const QMessageBox& inBox);
};
