/*
 * Holds the process-wide pointer to the alert presenter in use and works out button texts from a
 * request.
 */
#include "AlertPresenter.h"

#include <atomic>

namespace {
std::atomic<AlertPresenter*> sCurrentPresenter{nullptr};
}

std::string AlertPresenter::GetDefaultButtonText(std::int16_t inButton)
{
    switch (inButton) {
    case kAlertStdAlertOKButton: return "OK";
    case kAlertStdAlertCancelButton: return "Cancel";
    case kAlertStdAlertOtherButton: return "Don't Save";
    default: return {};
    }
}

std::string AlertPresenter::GetButtonText(const AlertRequest& inRequest, std::int16_t inButton)
{
    // Button numbers start at 1 and the array at 0; kAlertNoButton also ends here with an empty
    // text.
    if (inButton < 1 || inButton > 3)
        return {};
    const AlertButton& button = inRequest.buttons[inButton - 1];
    switch (button.kind) {
    case AlertButton::Kind::kText: return button.text;
    case AlertButton::Kind::kDefaultText: return GetDefaultButtonText(inButton);
    case AlertButton::Kind::kHidden: break;
    }
    return {};
}

AlertPresenter* AlertPresenter::GetCurrent()
{
    return sCurrentPresenter.load(std::memory_order_acquire);
}

AlertPresenter* AlertPresenter::SetCurrent(AlertPresenter* inPresenter)
{
    // The exchange reads and replaces in one step, so an Installer remembers exactly the presenter
    // it displaced. Nested installers must end in reverse order.
    return sCurrentPresenter.exchange(inPresenter, std::memory_order_acq_rel);
}
