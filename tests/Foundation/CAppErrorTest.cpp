// Error reports: the text table, the status answers, the alert texts and the
// fallbacks of the string lists.
#include <gtest/gtest.h>

#include <string>

#include "AlertTestSupport.h"
#include "CAppError.h"
#include "CXString.h"
#include "LString.h"
#include "StatusCodes.h"

namespace {

// GetTextByCode fills a Pascal string: byte 0 holds the length and the characters start at byte 1
// with no terminator, so the std::string is built from pointer and length. The text is returned
// whether or not the code has a row; outFound, when given, tells the two cases apart.
std::string TextOfCode(OSStatus inCode, bool* outFound = nullptr)
{
    Str255 text;
    const bool found = CAppError::GetTextByCode(inCode, text);
    if (outFound != nullptr)
        *outFound = found;
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The question put by the warning tests that bring no text of their own.
const LStr255 kQuestion("Really?");

} // namespace

// Whole texts are compared, so a change of wording, spacing or punctuation in the table fails
// here.
TEST(CAppErrorTextTable, RowsHoldTheirTextsExactly)
{
    struct Case {
        OSStatus code;
        const char* text;
    };
    // The first three rows have a row but an empty text. That differs from having no row:
    // DoErrorByCode answers true for them and shows nothing.
    const Case cases[] = {
        {0, ""},
        {-128, ""},
        {2415, ""},
        {2396, "Unknown Internal Error"},
        {-108, "Sorry, memory is getting low. It is not possible to complete this operation."},
        {-50, "Error in user parameter list"},
        {-5000, "Error: Insufficient access privileges for operation."},
        {-5017, "Error: Specified destination file or directory already exists ."},
        {-5025, "Error: File/Directory specified where Directory/File expected ."},
        {-5034, "Error: AFP Protocol Error."},
        {-5036, "Error: AFP Protocol Error."},
        {-5039, "Error: AFP Protocol Error."},
        {-5040, "Error: Someone tried to change their password to the same password on a mantadory password "
                "change."},
        {-5047, "Error: User has been authenticated but is already logged in from another machine (and that's not "
                "allowed on this server)."},
        {-5048, "Error: The server knows what you wanted to do, but won't let you do it just now."},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(TextOfCode(c.code, &found), c.text) << c.code;
        EXPECT_TRUE(found) << c.code;
    }
}

// The file system's failures as a user on Linux meets them: in words, without
// the Mac's disk and server terms or an "Error:" prefix.
TEST(CAppErrorTextTable, FileSystemFailuresAreToldInWords)
{
    struct Case {
        OSStatus code;
        const char* text;
    };
    const Case cases[] = {
        {-34, "The disk is full: free some space and try again."},
        {-43, "The file cannot be found."},
        {-44, "The file or its folder is read-only: nothing can be written there."},
        {-47, "The file is in use by another program."},
        {-54, "You have no permission to open this file or its folder."},
        {-61, "You have no permission to write this file or its folder."},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(TextOfCode(c.code, &found), c.text) << c.code;
    }
    // The sweep checks whichever codes in this range have a row, so a row added later is covered
    // too. -50 is left out because it reports a bad parameter, not a file failure; its text is
    // checked above.
    for (OSStatus code = -33; code >= -124; --code) {
        bool found = false;
        const std::string text = TextOfCode(code, &found);
        if (!found || code == -50)
            continue;
        // The search is for case-sensitive substrings, so "mac" would match "machine" as well. The
        // text of -5047 has that word but lies outside the sweep.
        for (const char* macTerm : {"Error:", "diskette", "mac", "volume in question", "bummers", "MountVol"})
            EXPECT_EQ(text.find(macTerm), std::string::npos) << code << ": " << text;
    }
}

TEST(CAppErrorTextTable, CodesWithoutARowGiveUnknownError)
{
    // Several codes sit right beside existing rows: -4999 and -5049 enclose the file server block,
    // and 2397 follows 2396. They would catch a lookup that takes the nearest row or runs one too
    // far.
    for (OSStatus code : {-56, -32, -62, -4999, -5049, 12345, 2397}) {
        // Starts true, so that the false expected below must come from the call.
        bool found = true;
        EXPECT_EQ(TextOfCode(code, &found), "Unknown Error") << code;
        EXPECT_FALSE(found) << code;
    }
    // With a null text the call only answers whether the code has a row. The next test relies on
    // this.
    EXPECT_TRUE(CAppError::GetTextByCode(-43, nullptr));
}

TEST(CAppErrorTextTable, EveryFileServerCodeHasARow)
{
    for (OSStatus code = -5000; code >= -5048; --code)
        EXPECT_TRUE(CAppError::GetTextByCode(code, nullptr)) << code;
}

using CAppErrorTest = ScriptedAlertsTest;

// The answer tells whether the code has a row, and an alert needs a text that is not empty as
// well. So 0 gives true with no alert, 12345 gives false with no alert, and -43 gives true with
// one.
TEST_F(CAppErrorTest, DoErrorByCodeShowsOnlyCodesWithAText)
{
    struct Case {
        OSStatus code;
        bool answer;
        bool shown;
    };
    const Case cases[] = {
        {0, true, false}, {-128, true, false}, {2415, true, false}, {12345, false, false}, {-43, true, true},
    };
    for (const Case& c : cases) {
        // Without this the count would include the alerts of earlier cases.
        mAlerts.ClearRecords();
        EXPECT_EQ(DoErrorByCode(c.code, 0), c.answer) << c.code;
        EXPECT_EQ(mAlerts.GetCount(), c.shown ? 1u : 0u) << c.code;
    }
}

TEST_F(CAppErrorTest, DoErrorShowsTheCodeInTheOlderForm)
{
    ASSERT_TRUE(DoErrorByCode(-43, 0));
    const AlertRequest& alert = mAlerts.GetLast().request;
    EXPECT_EQ(alert.kind, kAlertStopAlert);
    EXPECT_EQ(alert.message, "The file cannot be found.");
    EXPECT_EQ(alert.explanation, "[ Error ID =-43 ]\n\n"); // no second "[ ErrorID=" suffix
    // GetButtonText counts buttons from 1 while the buttons array counts from 0, so buttons[1] on
    // the next line is the second button.
    EXPECT_EQ(AlertPresenter::GetButtonText(alert, 1), "OK");
    EXPECT_FALSE(alert.buttons[1].IsShown());
}

TEST_F(CAppErrorTest, DoErrorDecodesMacRoman)
{
    // A Pascal string of 4 characters. Byte 0x8E is e-acute in Mac Roman and becomes the two UTF-8
    // bytes C3 A9, so the message has 5 bytes.
    const unsigned char text[] = {4, 'c', 'a', 'f', 0x8E};
    DoError(text, 1, 0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "caf\xC3\xA9");
}

TEST_F(CAppErrorTest, ReportsSurviveAMissingOrFailingPresenter)
{
    // The failed showing is not recorded, yet the answer stays true: it says that the code has a
    // text, not that the user saw it.
    mAlerts.FailNext(kStatusParamErr);
    EXPECT_TRUE(DoErrorByCode(-43, 0));
    EXPECT_EQ(mAlerts.GetCount(), 0u);

    // With no presenter at all the reports must still return, and a question is answered with 2,
    // as it is when the presenter fails.
    AlertPresenter::SetCurrent(nullptr);
    EXPECT_TRUE(DoErrorByCode(-43, 0));
    DoMemError(0);
    EXPECT_EQ(CAppError::DoWarningConfirm(kQuestion, 0, nullptr, nullptr, nullptr), 2);
    // Puts the fixture's presenter back, so that the teardown finds the state it set up.
    AlertPresenter::SetCurrent(&mAlerts);
}

TEST_F(CAppErrorTest, DoErrorByIDFallsBackToTheFirstGeneralTextThenUnknownError)
{
    TemporaryResources resources;
    // A list holds one entry a line, counted from 1. The first entry of list 12000 is the fallback
    // for the other lists, and its third is the text DoMemError shows.
    resources.WriteList(12000, "General failure\nsecond\nMemory is low\n");
    resources.WriteList(12005, "first\n\nthird\n");

    struct Case {
        std::int16_t list;
        std::int16_t index;
        const char* shown;
    };
    const Case cases[] = {
        {12005, 3, "third"},
        {12005, 2, "General failure"},  // an empty entry
        {12005, 9, "General failure"},  // beyond the end
        {12005, 0, "General failure"},
        {12099, 1, "General failure"},  // no such list
    };
    for (const Case& c : cases) {
        // The code -36 only feeds the explanation; the message comes from the list, even though a
        // code is given.
        DoErrorByID(c.list, c.index, -36, 0);
        EXPECT_EQ(mAlerts.GetLast().request.message, c.shown) << c.list << "/" << c.index;
        EXPECT_EQ(mAlerts.GetLast().request.explanation, "[ Error ID =-36 ]\n\n");
    }

    DoMemError(0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Memory is low");
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "[ Error ID =-108 ]\n\n");

    // Now both the list asked for and the fallback list have nothing to offer, which leaves the
    // fixed text.
    resources.WriteList(12000, "");
    AppResources::SetResourcesFolder(AppResources::GetResourcesFolder()); // forget the lists read
    DoErrorByID(12099, 1, -36, 0);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Unknown Error");
}

// No temporary folder is set here, so no list written by a test plays a part. The wording is the
// same as that of code -108 in the text table.
TEST_F(CAppErrorTest, TheBundledLowMemoryTextIsShown)
{
    DoMemError(0);
    EXPECT_EQ(mAlerts.GetLast().request.message,
              "Sorry, memory is getting low. It is not possible to complete this operation.");
}

TEST_F(CAppErrorTest, WarningConfirmButtonRules)
{
    const LStr255 save("Save");
    const LStr255 discard("Discard");
    struct Case {
        ConstStringPtr first;
        ConstStringPtr second;
        ConstStringPtr third;
        const char* titles[3]; // "" for a hidden button
    };
    // A null first title still gives "OK", so that the alert can be answered, while a null second
    // or third title hides its button. kAlertDefaultPText stands for the usual title of the
    // position it is passed in.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {"OK", "", ""}},
        {kAlertDefaultPText, kAlertDefaultPText, kAlertDefaultPText, {"OK", "Cancel", "Don't Save"}},
        {save, nullptr, discard, {"Save", "", "Discard"}},
        {save, kAlertDefaultPText, nullptr, {"Save", "Cancel", ""}},
    };
    for (const Case& c : cases) {
        // No answer was queued, and the scripted presenter then presses button 1.
        EXPECT_EQ(CAppError::DoWarningConfirm(kQuestion, 0, c.first, c.second, c.third), 1);
        const AlertRequest& alert = mAlerts.GetLast().request;
        EXPECT_EQ(alert.kind, kAlertCautionAlert);
        EXPECT_EQ(alert.message, "Really?");
        // A code of 0 adds no explanation.
        EXPECT_EQ(alert.explanation, "");
        for (std::int16_t button = 1; button <= 3; ++button) {
            EXPECT_EQ(AlertPresenter::GetButtonText(alert, button), c.titles[button - 1]) << button;
            EXPECT_EQ(alert.buttons[button - 1].IsShown(), *c.titles[button - 1] != '\0') << button;
        }
    }
}

TEST_F(CAppErrorTest, WarningConfirmAnswersThePressedButtonAndShowsTheCode)
{
    mAlerts.QueueAnswer(3);
    EXPECT_EQ(CAppError::DoWarningConfirm(kQuestion, -34, nullptr, kAlertDefaultPText, kAlertDefaultPText), 3);
    // Warnings write the code in a shorter form than DoError does, without the blank line after
    // it.
    EXPECT_EQ(mAlerts.GetLast().request.explanation, "[ ErrorID=-34 ]");

    // A question that could not be shown answers 2, the place of Cancel, even though that button
    // is hidden in this call.
    mAlerts.FailNext(kStatusParamErr);
    EXPECT_EQ(CAppError::DoWarningConfirm(kQuestion, 0, nullptr, nullptr, nullptr), 2);
}

TEST_F(CAppErrorTest, WarningConfirmByIDUsesTheListText)
{
    TemporaryResources resources;
    resources.WriteList(12000, "General failure\n");
    resources.WriteList(12008, "Replace the file?\n");
    EXPECT_EQ(CAppError::DoWarningConfirmByID(12008, 1, 0, nullptr, kAlertDefaultPText, nullptr), 1);
    EXPECT_EQ(mAlerts.GetLast().request.message, "Replace the file?");
    // Entry 5 is beyond the single line of the list, so the question falls back to list 12000 just
    // as error reports do.
    CAppError::DoWarningConfirmByID(12008, 5, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(mAlerts.GetLast().request.message, "General failure");
}

TEST_F(CAppErrorTest, DebugReportsShowNothing)
{
    const LStr255 text("CFoo::Bar FAILED");
    DoErrorDebug("CFoo::Bar FAILED", -43);
    DoErrorDebug(text, -43);
    // The cast picks the Pascal string overload; a bare nullptr would fit the C string one equally
    // well.
    DoErrorDebug(static_cast<ConstStringPtr>(nullptr), -43);
    EXPECT_EQ(DoErrorDebug(CXString("CFoo::Bar FAILED"), -43), 0);
    EXPECT_EQ(mAlerts.GetCount(), 0u);
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run. The
// presenter is local because this suite has no fixture to install one.
TEST(CAppErrorDeathTest, TheFatalFlagEndsTheProgramAfterTheAlert)
{
    ScriptedAlertPresenter alerts;
    AlertPresenter::Installer installer(alerts);
    EXPECT_EXIT(DoErrorByCode(-43, 1), ::testing::ExitedWithCode(EXIT_FAILURE), "");
    // std::exit(0) is reached only if DoErrorByCode returns, so status 0 proves that it did;
    // EXIT_FAILURE would mean the fatal path was taken.
    EXPECT_EXIT(DoErrorByCode(12345, 1); std::exit(0), ::testing::ExitedWithCode(0), ""); // no row: no alert, no end
}
