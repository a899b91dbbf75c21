#pragma once
// User-facing error reports and the debug report. CAppError turns a
// length-byte text, a Mac OS status (through its built-in table of texts) or
// a numbered text of a string list into a stop alert; asks a caution
// question with up to three buttons; and takes the debug reports of failure
// paths, which produce no output. The reports never throw to their caller.
// The free functions of the same names only forward to the class.
//
// Button titles of the caution question are length-byte strings; null hides
// the second or third button, kAlertDefaultPText (or null for the first
// button) shows the system's default title.

#include <cstdint>
#include <string>

#include "AlertPresenter.h"
#include "MacTypes.h"

class CXString;

// The string list of the program's general texts: text 1 is the fallback of
// every lookup by number, text 3 the low-memory message.
constexpr std::int16_t kAppErrorStringList = 12000;
constexpr std::int16_t kAppErrorFallbackIndex = 1;
constexpr std::int16_t kAppErrorLowMemoryIndex = 3;

class CAppError {
public:
    // The text of a status code from the built-in table into a 256-byte
    // length-byte buffer: true when the code has a row (the text may be
    // empty), false otherwise with "Unknown Error" in the buffer. A null
    // buffer only answers.
    static bool GetTextByCode(OSStatus inCode, StringPtr outText);

    // A stop alert with the text and the explanation "[ Error ID =<code> ]";
    // with the fatal flag the program ends after the alert closes.
    static void DoError(ConstStringPtr inText, OSStatus inCode, std::uint8_t inFatal);
    // The same with UTF-8 text of any length.
    static void DoErrorText(const std::string& inText, OSStatus inCode, std::uint8_t inFatal = 0);

    // The table's text of the code as DoError. Shows nothing for 0, for codes
    // whose text is empty (-128, 2415) and for codes without a row. True when
    // the code is 0 or has a row.
    static bool DoErrorByCode(OSStatus inCode, std::uint8_t inFatal);

    // DoError with text inIndex of a string list (text 1 of list 12000 when
    // that is empty, then "Unknown Error").
    static void DoErrorByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode, std::uint8_t inFatal);

    // The low-memory alert: text 3 of list 12000 with code -108.
    static void DoMemError(std::uint8_t inFatal);

    // The debug report: no output.
    static void DoErrorDebug(ConstStringPtr inText, OSStatus inCode, std::uint8_t inUnused = 0);
    static void DoErrorDebug(const char* inText, OSStatus inCode, std::uint8_t inUnused = 0);

    // A caution alert; a non-zero code adds "[ ErrorID=<code> ]". Answers the
    // pressed button: 1 the first (default), 2 the second (cancel), 3 the
    // third; 2 when the alert could not be shown.
    static std::int16_t DoWarningConfirm(ConstStringPtr inText, OSStatus inCode, ConstStringPtr inFirst,
                                         ConstStringPtr inSecond, ConstStringPtr inThird);

    // DoWarningConfirm with a text of a string list, found as in DoErrorByID.
    static std::int16_t DoWarningConfirmByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode,
                                             ConstStringPtr inFirst, ConstStringPtr inSecond, ConstStringPtr inThird);

    // Text inIndex of a string list with the fallbacks of DoErrorByID, as UTF-8.
    static std::string GetListTextWithFallback(std::int16_t inListID, std::int16_t inIndex);
};

void DoError(ConstStringPtr inText, OSStatus inCode, std::uint8_t inFatal = 0);
bool DoErrorByCode(OSStatus inCode, std::uint8_t inFatal = 0);
void DoErrorByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode, std::uint8_t inFatal = 0);
void DoMemError(std::uint8_t inFatal = 0);

// The debug report of a failure path: the text names the class and the
// operation ("CFoo::Bar FAILED"); it produces no output and never fails.
void DoErrorDebug(const char* inText, OSStatus inCode, std::uint8_t inUnused = 0);
void DoErrorDebug(ConstStringPtr inText, OSStatus inCode, std::uint8_t inUnused = 0);
OSStatus DoErrorDebug(const CXString& inText, OSStatus inCode);
