#pragma once
// CXAlert: the system's standard alerts. A modal stop alert for errors, a
// modal caution alert with up to three buttons for confirmations, and the
// same two kinds as sheets on a window. A modal alert answers the pressed
// button at once; a sheet's CXAlert lives on after the call and, when the user
// presses a button, sends the caller's command for that button to the
// caller's CCommandHandler, then deletes itself. The alerts are shown through
// the platform layer's AlertPresenter; without one they fail.
//
// Texts are UTF-8 C strings; a button text may be kAlertDefaultText (the
// system's text for that button) or null (the button is not shown; the
// default button is always shown). Main thread only.
//
// The free functions at the end take their texts from a strings table
// (Resources/Strings/<table>.strings): the message and the explanation are
// keys (the English texts), shown unchanged when the table has no
// translation.

#include <cstdint>
#include <string>

#include "AlertPresenter.h"
#include "MacEvents.h"
#include "MacTypes.h"
#include "StatusCodes.h"

class CCommandHandler;
class CXString;

// A command for a CCommandHandler.
struct ObeyCommandStruct {
    std::int32_t command = 0;
    void* param = nullptr;
};

// Command IDs of the three alert buttons.
constexpr std::uint32_t kHICommandOK = TypeCode("ok  ");
constexpr std::uint32_t kHICommandCancel = TypeCode("not!");
constexpr std::uint32_t kHICommandOther = TypeCode("othr");

class CXAlert {
public:
    // A stop alert: 0 after the user closed it, or the failure status.
    static OSStatus DoError(const char* inMessage, const char* inExplanation, OSStatus inCode,
                            const char* inOKText = kAlertDefaultText);

    // A caution alert: the pressed button (1, 2 or 3); 2 when it could not be
    // shown, so that a failed confirmation counts as a cancel.
    static std::int16_t DoWarning(const char* inMessage, const char* inExplanation, OSStatus inCode,
                                  const char* inDefaultText, const char* inCancelText, const char* inOtherText);

    // A caution alert whose buttons are all choices, the second one too: it
    // has no cancel button, so Escape and the close box answer
    // kAlertNoButton (0), as does a question that could not be shown;
    // otherwise the pressed button (1, 2 or 3).
    static std::int16_t DoChoice(const char* inMessage, const char* inExplanation, OSStatus inCode,
                                 const char* inFirstText, const char* inSecondText, const char* inThirdText);

    // A sheet of the kind on the parent window: 0 once shown, or the failure
    // status (the short form of 'nilP' for a null window). Each command may be null: the button
    // then sends the zero command.
    static OSStatus DoAlertSheet(std::int16_t inKind, const char* inMessage, const char* inExplanation,
                                 void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                                 const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther,
                                 const char* inDefaultText, const char* inCancelText, const char* inOtherText);

    // A note sheet with one button and the code in its explanation.
    static OSStatus DoErrorSheet(const char* inMessage, const char* inExplanation, OSStatus inCode,
                                 void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                                 const char* inOKText = kAlertDefaultText);

    // The sheet's command handler: passes a pressed button's command record
    // to the alert. Always answers kStatusCommandNotTaken (-9874), so that the sheet
    // also closes; a null command record is not a command event and is left
    // alone.
    static OSStatus SheetHandler(const HICommandExtended* inCommand, CXAlert* inAlert);

    // The explanation shown with a status code: the explanation, two line
    // feeds when there is one, then "[ ErrorID=<code> ]" when the code is not 0.
    static std::string MakeExplanation(const char* inExplanation, OSStatus inCode);

    CXAlert();
    CXAlert(const CXAlert&) = delete;
    CXAlert& operator=(const CXAlert&) = delete;
    virtual ~CXAlert() = default;

    // Stores the handler and copies each command that is given; answers 0.
    virtual OSStatus Initialize(CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                                const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther);

    // A pressed button: sends its command to the handler, then the alert
    // deletes itself and answers true. Other command IDs answer false and
    // change nothing.
    virtual bool HandleCommand(const HICommandExtended& inCommand);

private:
    CCommandHandler* mCommandHandler = nullptr;
    ObeyCommandStruct mOKCommand;
    ObeyCommandStruct mCancelCommand;
    ObeyCommandStruct mOtherCommand;
};

// Alerts with texts from a strings table.

// A stop alert; the code is taken but never shown. 0, or the failure status.
OSStatus DoErrorByID(const char* inTable, const char* inMessageKey, OSStatus inCode,
                     const char* inExplanationKey = nullptr, const char* inOKText = kAlertDefaultText);

// A caution alert with the code in its explanation; the pressed button, 2 on
// failure.
std::int16_t DoWarningConfirmByID(const char* inTable, const char* inMessageKey, OSStatus inCode,
                                  const char* inExplanationKey, const char* inDefaultText, const char* inCancelText,
                                  const char* inOtherText);

// A note sheet on the window (a modal stop alert when the window is null);
// the code is never shown. 0, or the failure status.
OSStatus DoErrorSheetByID(const char* inTable, const char* inMessageKey, void* inParentWindow,
                          CCommandHandler* inHandler, const ObeyCommandStruct* inOK, OSStatus inCode,
                          const char* inExplanationKey = nullptr, const char* inOKText = kAlertDefaultText);

// A caution sheet on the window. 0, or the failure status.
OSStatus DoWarningSheetByID(const char* inTable, const char* inMessageKey, const char* inExplanationKey,
                            void* inParentWindow, CCommandHandler* inHandler, const ObeyCommandStruct* inOK,
                            const ObeyCommandStruct* inCancel, const ObeyCommandStruct* inOther,
                            const char* inDefaultText, const char* inCancelText, const char* inOtherText);
