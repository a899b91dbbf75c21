// Alerts: explanation texts, buttons, sheets and their commands, and the
// strings-table forms.
#include <gtest/gtest.h>

#include "AlertTestSupport.h"
#include "CXAlert.h"

namespace {
// Only the address matters: it serves as a window pointer that is not null and can be compared,
// and is never used as a window.
int gWindow = 0;
void* const kWindow = &gWindow;
} // namespace

using CXAlertTest = ScriptedAlertsTest;

TEST_F(CXAlertTest, ExplanationCarriesTheCode)
{
    struct Case {
        const char* explanation;
        OSStatus code;
        const char* shown;
    };
    // Text is followed by a blank line and the code goes last in brackets. A code of 0 is left out
    // but the blank line stays; without a text there is no blank line either.
    const Case cases[] = {
        {"Disk full", -34, "Disk full\n\n[ ErrorID=-34 ]"},
        {"Disk full", 0, "Disk full\n\n"},
        {nullptr, -34, "[ ErrorID=-34 ]"},
        {nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CXAlert::DoError("Cannot save", c.explanation, c.code), 0);
        const AlertRequest& alert = mAlerts.GetLast().request;
        EXPECT_EQ(alert.kind, kAlertStopAlert);
        EXPECT_EQ(alert.message, "Cannot save");
        EXPECT_EQ(alert.explanation, c.shown) << c.code;
        EXPECT_FALSE(mAlerts.GetLast().sheet);
    }
}

TEST_F(CXAlertTest, WarningShowsTheGivenButtonsAndAnswersThePressedOne)
{
    // With no answer queued, the scripted alert reports button 1. Null texts hide the second and
    // third buttons, and without a second button there is none for cancel, hence 0.
    EXPECT_EQ(CXAlert::DoWarning("Quit?", nullptr, 0, "Quit", nullptr, nullptr), 1);
    const AlertRequest& single = mAlerts.GetLast().request;
    EXPECT_EQ(single.kind, kAlertCautionAlert);
    EXPECT_EQ(AlertPresenter::GetButtonText(single, 1), "Quit");
    EXPECT_FALSE(single.buttons[1].IsShown());
    EXPECT_FALSE(single.buttons[2].IsShown());
    EXPECT_EQ(single.cancelButton, 0);

    mAlerts.QueueAnswer(2);
    // kAlertDefaultText shows a button with its standard text where null would hide it. The second
    // button is then the cancel button.
    EXPECT_EQ(CXAlert::DoWarning("Quit?", nullptr, 0, kAlertDefaultText, kAlertDefaultText, "Later"), 2);
    const AlertRequest& three = mAlerts.GetLast().request;
    EXPECT_EQ(AlertPresenter::GetButtonText(three, 2), "Cancel");
    EXPECT_EQ(AlertPresenter::GetButtonText(three, 3), "Later");
    EXPECT_EQ(three.cancelButton, 2);
}

TEST_F(CXAlertTest, FailuresAreAnsweredAsStatusOrCancel)
{
    mAlerts.FailNext(kStatusParamErr);
    EXPECT_EQ(CXAlert::DoError("m", nullptr, 0), kStatusParamErr);
    mAlerts.FailNext(kStatusParamErr);
    // A warning answers with a button number and has no way to return a status, so a failure
    // counts as 2, the cancel button: the caller does not go ahead.
    EXPECT_EQ(CXAlert::DoWarning("m", nullptr, 0, nullptr, nullptr, nullptr), 2);

    // Without a presenter the error form reports a nil pointer and the warning again answers
    // cancel, instead of crashing.
    AlertPresenter::SetCurrent(nullptr);
    EXPECT_EQ(CXAlert::DoError("m", nullptr, 0), ToShortStatus(kErrNilPointer));
    EXPECT_EQ(CXAlert::DoWarning("m", nullptr, 0, nullptr, nullptr, nullptr), 2);
    AlertPresenter::SetCurrent(&mAlerts);
    // Alerts that failed are not recorded, so none of the four calls counts.
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

TEST_F(CXAlertTest, SheetSendsThePressedButtonsCommandThenFreesItself)
{
    RecordingCommandHandler handler;
    int okParam = 0;
    int otherParam = 0;
    const ObeyCommandStruct ok{100, &okParam};
    const ObeyCommandStruct cancel{101, nullptr};
    const ObeyCommandStruct other{102, &otherParam};

    struct Case {
        std::int16_t button;
        std::int32_t command;
        void* param;
    };
    // Buttons 1, 2 and 3 stand for ok, cancel and other. The parameter must arrive as the same
    // pointer, and a null one stays null.
    const Case cases[] = {{1, 100, &okParam}, {2, 101, nullptr}, {3, 102, &otherParam}};
    for (const Case& c : cases) {
        handler.commands.clear();
        // This returns as soon as the sheet is up. The answer arrives later as a command to the
        // handler, so the return value tells only whether the sheet could be shown.
        ASSERT_EQ(CXAlert::DoAlertSheet(kAlertCautionAlert, "Save?", "Changes", kWindow, &handler, &ok, &cancel,
                                        &other, "Save", kAlertDefaultText, "Don't Save"),
                  0);
        EXPECT_TRUE(mAlerts.GetLast().sheet);
        EXPECT_EQ(mAlerts.GetLast().parentWindow, kWindow);
        EXPECT_TRUE(handler.commands.empty()); // nothing until the user answers
        ASSERT_TRUE(mAlerts.PressSheetButton(c.button));
        ASSERT_EQ(handler.commands.size(), 1u);
        EXPECT_EQ(handler.commands[0].first, c.command);
        EXPECT_EQ(handler.commands[0].second, c.param);
    }
}

TEST_F(CXAlertTest, SheetButtonWithoutACommandSendsTheZeroCommand)
{
    RecordingCommandHandler handler;
    const ObeyCommandStruct ok{100, nullptr};
    ASSERT_EQ(CXAlert::DoAlertSheet(kAlertCautionAlert, "m", nullptr, kWindow, &handler, &ok, nullptr, nullptr,
                                    nullptr, kAlertDefaultText, kAlertDefaultText),
              0);
    // The third button has no command of its own. The handler still hears of the press, as command
    // 0 with no parameter, so it must be ready for that number.
    mAlerts.PressSheetButton(3);
    ASSERT_EQ(handler.commands.size(), 1u);
    EXPECT_EQ(handler.commands[0].first, 0);
    EXPECT_EQ(handler.commands[0].second, nullptr);

    // Without a handler the alert still closes and frees itself.
    ASSERT_EQ(CXAlert::DoErrorSheet("m", nullptr, 0, kWindow, nullptr, &ok), 0);
    mAlerts.PressSheetButton(1);
}

TEST_F(CXAlertTest, SheetThatCannotBeShownAnswersItsFailure)
{
    RecordingCommandHandler handler;
    // A sheet needs a parent window; null is refused with the nil pointer error.
    EXPECT_EQ(CXAlert::DoAlertSheet(kAlertCautionAlert, "m", nullptr, nullptr, &handler, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              ToShortStatus(kErrNilPointer));
    mAlerts.FailNext(kStatusParamErr);
    EXPECT_EQ(CXAlert::DoErrorSheet("m", nullptr, 0, kWindow, &handler, nullptr), kStatusParamErr);
    // After a failure no sheet is left waiting and the handler gets no command, so the caller
    // learns of it from the return value alone.
    EXPECT_EQ(mAlerts.GetPendingSheetCount(), 0u);
    EXPECT_TRUE(handler.commands.empty());
}

TEST_F(CXAlertTest, ErrorSheetIsANoteWithOneButtonAndTheCode)
{
    // The sheet form is a note alert, while DoError shows a stop alert; the explanation and code
    // are put together in the same way.
    ASSERT_EQ(CXAlert::DoErrorSheet("Cannot open", "Locked", -45, kWindow, nullptr, nullptr, "Close"), 0);
    const AlertRequest& alert = mAlerts.GetLast().request;
    EXPECT_EQ(alert.kind, kAlertNoteAlert);
    EXPECT_EQ(alert.explanation, "Locked\n\n[ ErrorID=-45 ]");
    EXPECT_EQ(AlertPresenter::GetButtonText(alert, 1), "Close");
    EXPECT_FALSE(alert.buttons[1].IsShown());
    mAlerts.PressSheetButton(1);
}

TEST_F(CXAlertTest, HandleCommandIgnoresOtherCommands)
{
    RecordingCommandHandler handler;
    ASSERT_EQ(CXAlert::DoErrorSheet("m", nullptr, 0, kWindow, &handler, nullptr), 0);
    // A second alert that was never shown, so that commands can be handed to it directly.
    CXAlert alert;
    HICommandExtended command;
    command.commandID = TypeCode("abou");
    EXPECT_FALSE(alert.HandleCommand(command));
    // Without an alert or without a command the handler declines, so the command can go on to
    // others.
    EXPECT_EQ(CXAlert::SheetHandler(&command, nullptr), kStatusCommandNotTaken);
    EXPECT_EQ(CXAlert::SheetHandler(nullptr, &alert), kStatusCommandNotTaken);
    mAlerts.PressSheetButton(1);
    // Exactly one command: the stray ones above neither answered the open sheet nor sent anything
    // to its handler.
    EXPECT_EQ(handler.commands.size(), 1u);
}

TEST_F(CXAlertTest, TableFormsLookUpTheirKeys)
{
    TemporaryResources resources;
    // The table text has both kinds of comment, which must be skipped, and escapes in a key and in
    // a value. The second key reads Quote "x" once decoded, which is how it is looked up below.
    resources.WriteTable("AppErrors", "// translations\n\"Cannot open\" = \"Impossible d'ouvrir\";\n"
                                      "/* note */ \"Quote \\\"x\\\"\" = \"Line\\nbreak\";\n");

    // The explanation is looked up like the message, but has no entry and is shown as given.
    EXPECT_EQ(DoErrorByID("AppErrors", "Cannot open", -43, "No translation here"), 0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Impossible d'ouvrir");
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "No translation here\n\n"); // the code is never shown

    DoErrorByID("AppErrors", "Quote \"x\"", 0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Line\nbreak");

    // When the table is missing, the key itself becomes the message, so keys should be readable
    // text.
    DoErrorByID("NoSuchTable", "Cannot open", 0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Cannot open");

    mAlerts.QueueAnswer(3);
    // In contrast to DoErrorByID, this form does show the code. With a null explanation the code
    // stands alone.
    EXPECT_EQ(DoWarningConfirmByID("AppErrors", "Cannot open", -43, nullptr, kAlertDefaultText, kAlertDefaultText,
                                   "Retry"),
              3);
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "[ ErrorID=-43 ]");
}

TEST_F(CXAlertTest, ErrorSheetByIDWithoutAWindowIsModal)
{
    // Without a window there is nothing to attach a sheet to, so the plain stop alert is shown.
    // The code -43 is dropped here too, which leaves the explanation empty.
    EXPECT_EQ(DoErrorSheetByID("AppErrors", "Cannot open", nullptr, nullptr, nullptr, -43), 0);
    EXPECT_FALSE(mAlerts.GetLast().sheet);
    EXPECT_EQ(mAlerts.GetLast().request.kind, kAlertStopAlert);
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "");

    RecordingCommandHandler handler;
    const ObeyCommandStruct ok{7, nullptr};
    EXPECT_EQ(DoErrorSheetByID("AppErrors", "Cannot open", kWindow, &handler, &ok, -43, "Why"), 0);
    EXPECT_TRUE(mAlerts.GetLast().sheet);
    // The text keeps its blank line although no code follows, as with a code of 0.
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "Why\n\n");
    mAlerts.PressSheetButton(1);
    ASSERT_EQ(handler.commands.size(), 1u);
    EXPECT_EQ(handler.commands[0].first, 7);

    const ObeyCommandStruct other{9, nullptr};
    // Cancel has no command here, while the third button sends 9.
    EXPECT_EQ(DoWarningSheetByID("AppErrors", "Replace?", nullptr, kWindow, &handler, &ok, nullptr, &other,
                                 kAlertDefaultText, kAlertDefaultText, "Keep Both"),
              0);
    EXPECT_EQ(mAlerts.GetLast().request.kind, kAlertCautionAlert);
    mAlerts.PressSheetButton(3);
    // The handler was not cleared and still holds the 7 from the sheet before, so the last entry
    // is the one to check.
    EXPECT_EQ(handler.commands.back().first, 9);
}
