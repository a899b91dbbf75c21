#pragma once
// The user-facing alert interface of the platform layer: the alert code of the
// models (CXAlert, CAppError) asks it to show a stop, note or caution alert,
// modally or as a sheet on a window, and learns which button was pressed.
// The application installs the Qt implementation at start; tests and
// headless runs install ScriptedAlertPresenter. Models never see Qt.

#include <cstdint>
#include <functional>
#include <string>

#include "MacTypes.h"

// Alert kinds.
constexpr std::int16_t kAlertStopAlert = 0;
constexpr std::int16_t kAlertNoteAlert = 1;
constexpr std::int16_t kAlertCautionAlert = 2;

// Buttons, as the pressed-button answer numbers them.
constexpr std::int16_t kAlertStdAlertOKButton = 1;
constexpr std::int16_t kAlertStdAlertCancelButton = 2;
constexpr std::int16_t kAlertStdAlertOtherButton = 3;
// The answer of a question closed without pressing any of its buttons (see
// AlertRequest::escapeAnswersNone).
constexpr std::int16_t kAlertNoButton = 0;

// A button text given as this value means the system's default text for that
// button; a null text means the button is not shown.
inline const char* const kAlertDefaultText = reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));
inline const unsigned char* const kAlertDefaultPText =
    reinterpret_cast<const unsigned char*>(static_cast<std::intptr_t>(-1));

struct AlertButton {
    enum class Kind { kHidden, kDefaultText, kText };
    Kind kind = Kind::kHidden;
    std::string text; // for kText

    static AlertButton Hidden() { return {}; }
    static AlertButton DefaultText() { return {Kind::kDefaultText, {}}; }
    static AlertButton Text(std::string inText) { return {Kind::kText, std::move(inText)}; }
    bool IsShown() const { return kind != Kind::kHidden; }
};

struct AlertRequest {
    std::int16_t kind = kAlertStopAlert;
    std::string message;
    std::string explanation;  // empty: none
    AlertButton buttons[3];   // default (OK), cancel, other; the default button is always shown
    std::int16_t defaultButton = kAlertStdAlertOKButton;
    std::int16_t cancelButton = 0; // 0: none
    // A question whose buttons are all choices (the second one too, so it is
    // not the cancel button): Escape and the window's close box close it
    // with the answer kAlertNoButton instead of picking one of them.
    bool escapeAnswersNone = false;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    // Runs a modal alert until a button is pressed: answers 0 and the pressed
    // button (1 to 3; kAlertNoButton when a question that escapes with no
    // answer is closed so), or a failure status (nothing was shown then).
    virtual OSStatus RunModalAlert(const AlertRequest& inRequest, std::int16_t& outButton) = 0;

    // Shows the alert as a sheet on a window and returns at once: 0, or a
    // failure status (nothing shown and no answer will come). When the user
    // presses a button, the sheet closes and inOnButton is called once with
    // its number, on the main thread.
    virtual OSStatus ShowSheet(const AlertRequest& inRequest, void* inParentWindow,
                               std::function<void(std::int16_t)> inOnButton) = 0;

    // The text of a button shown with the system's default text.
    static std::string GetDefaultButtonText(std::int16_t inButton);
    // The text that a shown button carries.
    static std::string GetButtonText(const AlertRequest& inRequest, std::int16_t inButton);

    // The implementation in use, or null when none is installed (alerts fail).
    static AlertPresenter* GetCurrent();
    // Installs an implementation (not owned) and answers the previous one.
    static AlertPresenter* SetCurrent(AlertPresenter* inPresenter);

    // Installs an implementation for its own lifetime, then restores the
    // previous one.
    class Installer {
    public:
        explicit Installer(AlertPresenter& inPresenter) : mPrevious(SetCurrent(&inPresenter)) {}
        ~Installer() { SetCurrent(mPrevious); }
        Installer(const Installer&) = delete;
        Installer& operator=(const Installer&) = delete;

    private:
        AlertPresenter* mPrevious;
    };
};
