/*
 * Builds alert requests from C strings, runs them through the current presenter and turns failures
 * into a status or a button answer. Modal alerts finish within the call. A sheet instead allocates
 * a CXAlert with copies of the commands; the presenter's callback takes the pressed button through
 * SheetHandler to HandleCommand, which sends the matching command and deletes the object. The free
 * functions look up their texts first and then forward to the class.
 */
#include "CXAlert.h"

#include <new>

#include "AppResources.h"
#include "CAppError.h"
#include "CCommandHandler.h"
#include "LException.h"

namespace {

// Compares addresses, not characters: kAlertDefaultText is a marker, and a text with the same
// characters stored elsewhere counts as an ordinary title.
bool IsDefaultText(const char* inText)
{
    return inText == kAlertDefaultText;
}

AlertButton MakeButton(const char* inText)
{
    if (inText == nullptr)
        return AlertButton::Hidden();
    if (IsDefaultText(inText))
        return AlertButton::DefaultText();
    return AlertButton::Text(inText);
}

// A std::string must not be built from a null pointer, so null becomes an empty text here.
std::string TextOrEmpty(const char* inText)
{
    return inText == nullptr ? std::string() : std::string(inText);
}

// Throws when no presenter is set, so it has to be called inside a try that catches LException.
AlertPresenter& CurrentPresenter()
{
    return *LException::ThrowIfNil(AlertPresenter::GetCurrent());
}

// The default button is always shown.
AlertRequest MakeRequest(std::int16_t inKind, const char* inMessage, const std::string& inExplanation,
                         const char* inDefaultText, const char* inCancelText, const char* inOtherText)
{
    AlertRequest request;
    request.kind = inKind;
    request.message = TextOrEmpty(inMessage);
    request.explanation = inExplanation;
    request.buttons[0] = inDefaultText == nullptr ? AlertButton::DefaultText() : MakeButton(inDefaultText);
    request.buttons[1] = MakeButton(inCancelText);
    request.buttons[2] = MakeButton(inOtherText);
    request.defaultButton = kAlertStdAlertOKButton;
    // A hidden second button leaves the request without a cancel button, as in DoError, which
    // passes null for both other titles.
    request.cancelButton = request.buttons[1].IsShown() ? kAlertStdAlertCancelButton : 0;
    return request;
}

// CXAlert::DoWarning, or CXAlert::DoChoice when the buttons are all choices.
std::int16_t RunCaution(const char* inMessage, const char* inExplanation, OSStatus inCode, const char* inDefaultText,
                        const char* inSecondText, const char* inOtherText, bool inChoicesOnly)
{
    // What a question that could not be asked answers: a cancel, never a choice.
    std::int16_t answer = inChoicesOnly ? kAlertNoButton : kAlertStdAlertCancelButton;
    // The explanation and the request are built inside the try too, so a failure at any step
    // leaves the preset answer in place.
    try {
        AlertRequest request =
            MakeRequest(kAlertCautionAlert, inMessage, CXAlert::MakeExplanation(inExplanation, inCode), inDefaultText,
                        inSecondText, inOtherText);
        // MakeRequest makes a shown second button the cancel button. For a pure choice, Escape
        // would then look the same as picking the second answer, so that role is taken away again.
        if (inChoicesOnly) {
            request.cancelButton = 0;
            request.escapeAnswersNone = true;
        }
        std::int16_t pressed = 0;
        LException::ThrowIfError(CurrentPresenter().RunModalAlert(request, pressed));
        // Reached only when the presenter reported no error, so a value written by a failed run
        // never gets to the caller.
        answer = pressed;
    } catch (const LException& error) {
        DoErrorDebug(inChoicesOnly ? "CXAlert::DoChoice FAILED" : "CXAlert::DoWarning FAILED", error.GetErrorCode());
    } catch (const std::bad_alloc&) {
    }
    return answer;
}

// A strings-table lookup of a key; null stays null.
struct LookedUpText {
    // The flag keeps a null key apart from a key whose text is empty: the first gives null from
    // Get, the second an empty string.
    LookedUpText(const char* inTable, const char* inKey)
    {
        if (inKey != nullptr) {
            text = AppResources::CopyLocalizedString(TextOrEmpty(inTable), inKey);
            given = true;
        }
    }
    // The pointer belongs to this object's text, so the object must outlive the call that uses it;
    // the callers below keep theirs as named locals.
    const char* Get() const { return given ? text.c_str() : nullptr; }

    std::string text;
    bool given = false;
};

} // namespace

std::string CXAlert::MakeExplanation(const char* inExplanation, OSStatus inCode)
{
    std::string explanation;
    // The line feeds depend on the pointer alone. "Disk" with code -34 gives "Disk", two line
    // feeds and "[ ErrorID=-34 ]"; an empty but non-null explanation still adds the line feeds,
    // while null with code 0 gives an empty text.
    if (inExplanation != nullptr) {
        explanation = inExplanation;
        explanation += "\n\n";
    }
    if (inCode != 0)
        explanation += "[ ErrorID=" + std::to_string(inCode) + " ]";
    return explanation;
}

OSStatus CXAlert::DoError(const char* inMessage, const char* inExplanation, OSStatus inCode, const char* inOKText)
{
    try {
        AlertRequest request = MakeRequest(kAlertStopAlert, inMessage, MakeExplanation(inExplanation, inCode),
                                           inOKText, nullptr, nullptr);
        // The presenter needs a place for its answer, but with a single button there is nothing to
        // tell the caller.
        std::int16_t pressed = 0;
        LException::ThrowIfError(CurrentPresenter().RunModalAlert(request, pressed));
        return 0;
    } catch (const LException& error) {
        DoErrorDebug("CXAlert::DoError FAILED", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

std::int16_t CXAlert::DoWarning(const char* inMessage, const char* inExplanation, OSStatus inCode,
                                const char* inDefaultText, const char* inCancelText, const char* inOtherText)
{
    // Button 2 keeps its cancel role here, so a pressed cancel and a failed alert both answer 2
    // and the caller needs one test for both.
    return RunCaution(inMessage, inExplanation, inCode, inDefaultText, inCancelText, inOtherText, false);
}

std::int16_t CXAlert::DoChoice(const char* inMessage, const char* inExplanation, OSStatus inCode,
                               const char* inFirstText, const char* inSecondText, const char* inThirdText)
{
    return RunCaution(inMessage, inExplanation, inCode, inFirstText, inSecondText, inThirdText, true);
}

OSStatus CXAlert::DoAlertSheet(std::int16_t inKind, const char* inMessage, const char* inExplanation,
                               void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                               const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther,
                               const char* inDefaultText, const char* inCancelText, const char* inOtherText)
{
    // Declared outside the try so that both handlers can delete it; it is still null when the
    // failure came before the allocation, and deleting null does nothing.
    CXAlert* alert = nullptr;
    try {
        LException::ThrowIfNil(inParentWindow);
        AlertPresenter& presenter = CurrentPresenter();
        AlertRequest request = MakeRequest(inKind, inMessage, TextOrEmpty(inExplanation), inDefaultText,
                                           inCancelText, inOtherText);
        // This function owns the alert until ShowSheet succeeds. From then on the alert owns
        // itself and goes away in HandleCommand.
        alert = new CXAlert;
        alert->Initialize(inHandler, inOK, inCancel, inOther);

        // The button arrives after this function has returned, so the callback captures the alert
        // pointer by value and none of the locals by reference. Button 2, for example, becomes
        // kHICommandCancel, which HandleCommand turns into mCancelCommand.
        auto onButton = [alert](std::int16_t inButton) {
            HICommandExtended command;
            switch (inButton) {
            case kAlertStdAlertOKButton: command.commandID = kHICommandOK; break;
            case kAlertStdAlertCancelButton: command.commandID = kHICommandCancel; break;
            case kAlertStdAlertOtherButton: command.commandID = kHICommandOther; break;
            default: break;
            }
            // The alert has normally deleted itself when this returns, so nothing after it may use
            // the pointer.
            SheetHandler(&command, alert);
        };
        LException::ThrowIfError(presenter.ShowSheet(request, inParentWindow, onButton));
        return 0;
    } catch (const LException& error) {
        delete alert; // never shown: no command will come for it
        DoErrorDebug("CXAlert::DoAlertSheet FAILED", error.GetErrorCode());
        return ToShortStatus(error.GetErrorCode());
    } catch (const std::bad_alloc&) {
        delete alert;
        return kStatusMemFull;
    }
}

OSStatus CXAlert::DoErrorSheet(const char* inMessage, const char* inExplanation, OSStatus inCode,
                               void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                               const char* inOKText)
{
    // DoAlertSheet takes no code, so the code has to be part of the text beforehand. The string
    // lives outside the try because its characters are still needed for the call at the end.
    std::string explanation;
    try {
        explanation = MakeExplanation(inExplanation, inCode);
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return DoAlertSheet(kAlertNoteAlert, inMessage, explanation.c_str(), inParentWindow, inHandler, inOK, nullptr,
                        nullptr, inOKText, nullptr, nullptr);
}

OSStatus CXAlert::SheetHandler(const HICommandExtended* inCommand, CXAlert* inAlert)
{
    if (inCommand == nullptr)
        return kStatusCommandNotTaken;
    // An LException ends here instead of unwinding into the presenter, which made the call through
    // the sheet's callback.
    try {
        LException::ThrowIfNil(inAlert)->HandleCommand(*inCommand);
    } catch (const LException& error) {
        DoErrorDebug("CXAlert::SheetHandler FAILED", error.GetErrorCode());
    }
    return kStatusCommandNotTaken;
}

CXAlert::CXAlert() = default;

OSStatus CXAlert::Initialize(CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                             const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther)
{
    // The handler is kept as a bare pointer, and copying a command copies only its param pointer.
    // Both must stay valid until the user presses a button.
    mCommandHandler = inHandler;
    if (inOK != nullptr)
        mOKCommand = *inOK;
    if (inCancel != nullptr)
        mCancelCommand = *inCancel;
    if (inOther != nullptr)
        mOtherCommand = *inOther;
    return 0;
}

bool CXAlert::HandleCommand(const HICommandExtended& inCommand)
{
    const ObeyCommandStruct* command = nullptr;
    switch (inCommand.commandID) {
    case kHICommandOK: command = &mOKCommand; break;
    case kHICommandCancel: command = &mCancelCommand; break;
    case kHICommandOther: command = &mOtherCommand; break;
    // Leaves before the handler call and the delete, so the alert stays alive and can still take a
    // later button.
    default: return false;
    }
    // The sheet has closed already (the presenter hides it before it answers).
    if (mCommandHandler != nullptr) {
        // An LException from the handler must not skip the delete below, or the alert would never
        // be freed.
        try {
            mCommandHandler->ObeyCommand(command->command, command->param);
        } catch (const LException& error) {
            DoErrorDebug("CXAlert::HandleCommand FAILED", error.GetErrorCode());
        }
    }
    // Needs an object made with new, and no member may be touched afterwards. It also runs without
    // a handler, since the sheet is finished either way.
    delete this;
    return true;
}

OSStatus DoErrorByID(const char* inTable, const char* inMessageKey, OSStatus, const char* inExplanationKey,
                     const char* inOKText)
{
    // DoError turns its own failures into a status; this try is for the lookups, which build
    // strings before it is called.
    try {
        const LookedUpText message(inTable, inMessageKey);
        const LookedUpText explanation(inTable, inExplanationKey);
        return CXAlert::DoError(message.Get(), explanation.Get(), 0, inOKText);
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

std::int16_t DoWarningConfirmByID(const char* inTable, const char* inMessageKey, OSStatus inCode,
                                  const char* inExplanationKey, const char* inDefaultText, const char* inCancelText,
                                  const char* inOtherText)
{
    try {
        const LookedUpText message(inTable, inMessageKey);
        const LookedUpText explanation(inTable, inExplanationKey);
        return CXAlert::DoWarning(message.Get(), explanation.Get(), inCode, inDefaultText, inCancelText,
                                  inOtherText);
    } catch (const std::bad_alloc&) {
        // A lookup that ran out of memory answers like an alert that could not be shown, so the
        // caller sees a cancel.
        return kAlertStdAlertCancelButton;
    }
}

OSStatus DoErrorSheetByID(const char* inTable, const char* inMessageKey, void* inParentWindow,
                          CCommandHandler* inHandler, const ObeyCommandStruct* inOK, OSStatus inCode,
                          const char* inExplanationKey, const char* inOKText)
{
    // A sheet needs a window, so without one the message is shown modally. On this path inHandler
    // and inOK are not used: the caller gets a status and no command is sent.
    if (inParentWindow == nullptr)
        return DoErrorByID(inTable, inMessageKey, inCode, inExplanationKey, inOKText);
    try {
        const LookedUpText message(inTable, inMessageKey);
        const LookedUpText explanation(inTable, inExplanationKey);
        return CXAlert::DoErrorSheet(message.Get(), explanation.Get(), 0, inParentWindow, inHandler, inOK,
                                     inOKText);
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus DoWarningSheetByID(const char* inTable, const char* inMessageKey, const char* inExplanationKey,
                            void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                            const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther,
                            const char* inDefaultText, const char* inCancelText, const char* inOtherText)
{
    try {
        const LookedUpText message(inTable, inMessageKey);
        const LookedUpText explanation(inTable, inExplanationKey);
        // Bypasses MakeExplanation, so the explanation gets neither line feeds nor a code. The
        // looked-up texts end with this call while the sheet may still be open; DoAlertSheet
        // copies them into the request's own strings.
        return CXAlert::DoAlertSheet(kAlertCautionAlert, message.Get(), explanation.Get(), inParentWindow,
                                     inHandler, inOK, inCancel, inOther, inDefaultText, inCancelText, inOtherText);
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}
