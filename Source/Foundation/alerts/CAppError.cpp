/*
 * Turns status codes, string-list entries and Pascal strings into alerts for the user. The error
 * reports meet in DoErrorText, which shows the text with its code and then exits the program if
 * the error is fatal; the warnings go through DoWarningConfirm, which answers with a button.
 * Exceptions raised while an alert is prepared or shown are caught there, so a failed alert does
 * not stop the caller's error path. The free functions at the end forward to the class, while the
 * debug reports show nothing.
 */
#include "CAppError.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

#include "AppResources.h"
#include "CXAlert.h"
#include "CXString.h"
#include "LException.h"

namespace {

// GetTextByCode searches these rows from the top, so if a code were entered twice, the first row
// would win.
struct ErrorTextRow {
    OSStatus code;
    const char* text;
};

// Texts of the status codes the program explains to the user. An empty text
// means that nothing is shown for the code.
constexpr ErrorTextRow kErrorTexts[] = {
    {0, ""},
    {-128, ""},
    {2415, ""},
    {2396, "Unknown Internal Error"},
    {-108, "Sorry, memory is getting low. It is not possible to complete this operation."},
    {-33, "The folder is full: no more files can be made in it."},
    {-34, "The disk is full: free some space and try again."},
    {-35, "The disk or volume cannot be found."},
    {-36, "The disk reported a read or write error."},
    {-37, "The file name is not valid."},
    {-38, "The file is not open."},
    {-39, "The file ends before its data does: it may be truncated."},
    {-40, "A position before the start of the file was asked for."},
    {-41, "There is not enough memory to load the file."},
    {-42, "Too many files are open."},
    {-43, "The file cannot be found."},
    {-44, "The file or its folder is read-only: nothing can be written there."},
    {-45, "The file is read-only."},
    {-46, "The disk is read-only."},
    {-47, "The file is in use by another program."},
    {-48, "A file of that name exists already."},
    {-49, "The file is open for writing already."},
    {-50, "Error in user parameter list"},
    {-51, "The file is not open."},
    {-52, "The position in the file cannot be read."},
    {-53, "The disk is no longer mounted."},
    {-54, "You have no permission to open this file or its folder."},
    {-55, "The disk is mounted already."},
    {-57, "The disk has a file system that cannot be read."},
    {-58, "The disk belongs to a file system that cannot be used here."},
    {-59, "The file system failed while renaming: the old name could not be restored."},
    {-60, "The disk's file system is damaged."},
    {-61, "You have no permission to write this file or its folder."},
    {-120, "The folder cannot be found."},
    {-193, "The file's resource fork cannot be found: on this system it is the \"._\" file of the same name beside it, "
           "which must be copied or moved with the file."},
    {-124, "The network disk has been disconnected."},
    {-5000, "Error: Insufficient access privileges for operation."},
    {-5001, "Error: Further information required to complete AFPLogin call."},
    {-5002, "Error: Unknown user authentication method specified."},
    {-5003, "Error: Unknown AFP protocol version number specified."},
    {-5004, "Error: Bitmap contained bits undefined for call."},
    {-5005, "Error: Move destination is offspring of source, or root was specified."},
    {-5006, "Error: Specified open/deny modes conflict with current open modes."},
    {-5007, "Error: Cannot delete non-empty directory."},
    {-5008, "Error: Insufficient free space on volume for operation."},
    {-5009, "Error: Read beyond logical end-of-file."},
    {-5010, "Error: Cannot delete an open file."},
    {-5011, "Error: Cannot create directory on specified volume."},
    {-5012, "Error: Unknown UserName/UserID or missing comment/APPL entry."},
    {-5013, "Error: Some or all of requested range is locked by another user."},
    {-5014, "Error: Unexpected error encountered during execution."},
    {-5015, "Error: Maximum lock limit reached."},
    {-5016, "Error: Server not responding."},
    {-5017, "Error: Specified destination file or directory already exists ."},
    {-5018, "Error: Specified file or directory does not exist ."},
    {-5019, "Error: A specified parameter was out of allowable range."},
    {-5020, "Error: Tried to unlock range that was not locked by user."},
    {-5021, "Error: Some or all of range already locked by same user."},
    {-5022, "Error: Session closed."},
    {-5023, "Error: No AFPLogin call has successfully been made for this session."},
    {-5024, "Error: Unsupported AFP call was made."},
    {-5025, "Error: File/Directory specified where Directory/File expected ."},
    {-5026, "Error: Maximum open file count reached."},
    {-5027, "Error: Server is shutting down ."},
    {-5028, "Error: AFPRename cannot rename volume."},
    {-5029, "Error: Unknown directory specified."},
    {-5030, "Error: Icon size specified different from existing icon size."},
    {-5031, "Error: Volume is Read-Only."},
    {-5032, "Error: Object is M/R/D/W inhibited."},
    {-5033, "Error: the folder being shared contains a shared folder."},
    {-5034, "Error: AFP Protocol Error."},
    {-5035, "Error: AFP Protocol Error."},
    {-5036, "Error: AFP Protocol Error."},
    {-5037, "Error: AFP Protocol Error."},
    {-5038, "Error: AFP Protocol Error."},
    {-5039, "Error: AFP Protocol Error."},
    {-5040, "Error: Someone tried to change their password to the same password on a mantadory password change."},
    {-5041, "Error: The password being set is too short: there is a minimum length that must be met or exceeded."},
    {-5042, "Error: The password being used is too old: this requires the user to change the password before log-in can continue."},
    {-5043, "Error: The folder being shared is inside a shared folder OR the folder contains a shared folder and is being moved into a shared folder."},
    {-5044, "Error: The folder being shared is inside the trash folder OR the shared folder is being moved into the trash folder."},
    {-5045, "Error: The password needs to be changed."},
    {-5046, "Error: Password does not conform to servers password policy."},
    {-5047, "Error: User has been authenticated but is already logged in from another machine (and that's not allowed on this server)."},
    {-5048, "Error: The server knows what you wanted to do, but won't let you do it just now."},
};

constexpr const char* kUnknownErrorText = "Unknown Error";

// Writes a Pascal string: a length byte, then the bytes, with no terminating zero. Longer input is
// cut at 255, the most that the length byte can hold, so outText needs room for up to 256 bytes.
// "The file is not open." gives a length byte of 21.
void CopyToPString(std::string_view inBytes, StringPtr outText)
{
    const std::size_t length = std::min<std::size_t>(inBytes.size(), 255);
    outText[0] = static_cast<unsigned char>(length);
    std::copy_n(inBytes.data(), length, outText + 1);
}

// A caution-alert button title: null and -1 keep their meaning, any other
// title becomes UTF-8 text.
struct ButtonTitle {
    // The default title is recognized by its address, not its contents, so a caller has to pass
    // kAlertDefaultPText itself to get it.
    explicit ButtonTitle(ConstStringPtr inTitle)
    {
        if (inTitle == nullptr) {
            pointer = nullptr;
        } else if (inTitle == kAlertDefaultPText) {
            pointer = kAlertDefaultText;
        } else {
            text = CXString(inTitle).GetUTF8();
            pointer = text.c_str();
        }
    }
    // Moving would leave pointer aimed at the old text.
    ButtonTitle(const ButtonTitle&) = delete;
    ButtonTitle& operator=(const ButtonTitle&) = delete;

    // Owns the bytes that pointer refers to for an ordinary title, so the object must outlive the
    // alert call that uses pointer.
    std::string text;
    const char* pointer = nullptr;
};

// std::exit runs the exit handlers and destroys static objects, but it does not unwind the stack:
// locals of the calling functions are not destroyed.
[[noreturn]] void ExitToShell()
{
    std::exit(EXIT_FAILURE);
}

} // namespace

// Answers whether the code has a row. An unknown code still fills outText, with the general text,
// so the answer is what tells the two cases apart. A row with an empty text counts as found and
// gives length 0.
bool CAppError::GetTextByCode(OSStatus inCode, StringPtr outText)
{
    const auto row = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                                  [inCode](const ErrorTextRow& inRow) { return inRow.code == inCode; });
    const bool found = row != std::end(kErrorTexts);
    // A null outText is allowed, for callers that only ask whether the code is known.
    if (outText != nullptr)
        CopyToPString(found ? row->text : kUnknownErrorText, outText);
    return found;
}

void CAppError::DoError(ConstStringPtr inText, OSStatus inCode, std::uint8_t inFatal)
{
    std::string text;
    try {
        text = CXString(inText).GetUTF8();
    } catch (...) {
        // A report that cannot be shown is dropped; the caller goes on.
    }
    // If the conversion threw, text is still empty here. The call is made all the same, so that
    // the code is reported and a fatal error still ends the program.
    DoErrorText(text, inCode, inFatal);
}

void CAppError::DoErrorText(const std::string& inText, OSStatus inCode, std::uint8_t inFatal)
{
    try {
        // The code -43 gives "[ Error ID =-43 ]". Building this string can itself run out of
        // memory, which is why it stands inside the try block.
        const std::string explanation = "[ Error ID =" + std::to_string(inCode) + " ]";
        CXAlert::DoError(inText.c_str(), explanation.c_str(), 0, kAlertDefaultText);
    } catch (...) {
        // A report that cannot be shown is dropped; the caller goes on.
    }
    // Placed after the catch, so a fatal error exits even when its alert could not be shown.
    if (inFatal != 0)
        ExitToShell();
}

// True means that the code needs no further report from the caller; false means that it has no row
// and nothing was shown. For -43 the table's text is shown; for -128 the row is empty, so the
// answer is true without an alert.
bool CAppError::DoErrorByCode(OSStatus inCode, std::uint8_t inFatal)
{
    if (inCode == 0)
        return true;
    Str255 text;
    if (!GetTextByCode(inCode, text))
        return false;
    // The first byte is the length, so zero means an empty text. inFatal takes effect through
    // DoError only, so a code without an alert does not end the program.
    if (text[0] != 0)
        DoError(text, inCode, inFatal);
    return true;
}

// Tries the requested entry, then the general entry of the program's own error list, then the
// built-in text. The result is therefore never empty, even when the string resources give nothing.
std::string CAppError::GetListTextWithFallback(std::int16_t inListID, std::int16_t inIndex)
{
    std::string text = AppResources::GetIndString(inListID, inIndex);
    if (text.empty())
        text = AppResources::GetIndString(kAppErrorStringList, kAppErrorFallbackIndex);
    if (text.empty())
        text = kUnknownErrorText;
    return text;
}

void CAppError::DoErrorByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode, std::uint8_t inFatal)
{
    LStr255 text;
    try {
        text.AssignUTF8(GetListTextWithFallback(inListID, inIndex));
    } catch (const std::bad_alloc&) {
        // Only a lack of memory is handled here, and the constant text stands in for the listed
        // one; other exceptions pass to the caller.
        text.Assign(kUnknownErrorText);
    }
    DoError(text, inCode, inFatal);
}

// The wording comes from the string list, not from kErrorTexts, so changing the -108 row does not
// change this alert.
void CAppError::DoMemError(std::uint8_t inFatal)
{
    DoErrorByID(kAppErrorStringList, kAppErrorLowMemoryIndex, kStatusMemFull, inFatal);
}

// The leading :: is essential: without it the name would resolve to the members of this class, and
// the method would call itself.
void CAppError::DoErrorDebug(ConstStringPtr inText, OSStatus inCode, std::uint8_t inUnused)
{
    ::DoErrorDebug(inText, inCode, inUnused);
}

void CAppError::DoErrorDebug(const char* inText, OSStatus inCode, std::uint8_t inUnused)
{
    ::DoErrorDebug(inText, inCode, inUnused);
}

// The ButtonTitle objects are locals of the try block, so their texts stay valid until the alert
// has returned its button. A failure on the way is answered as a cancel, so callers should give
// that button the harmless choice.
std::int16_t CAppError::DoWarningConfirm(ConstStringPtr inText, OSStatus inCode, ConstStringPtr inFirst,
                                         ConstStringPtr inSecond, ConstStringPtr inThird)
{
    try {
        const CXString message(inText);
        // A null first title becomes the default one, whereas null second and third titles reach
        // the alert as null.
        const ButtonTitle first(inFirst == nullptr ? kAlertDefaultPText : inFirst);
        const ButtonTitle second(inSecond);
        const ButtonTitle third(inThird);
        return CXAlert::DoWarning(message.c_str(), nullptr, inCode, first.pointer, second.pointer, third.pointer);
    } catch (...) {
        return kAlertStdAlertCancelButton;
    }
}

// Has a try block of its own because looking up the text can throw before DoWarningConfirm, which
// catches its own failures, is reached.
std::int16_t CAppError::DoWarningConfirmByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode,
                                             ConstStringPtr inFirst, ConstStringPtr inSecond,
                                             ConstStringPtr inThird)
{
    try {
        const LStr255 text(std::string_view(GetListTextWithFallback(inListID, inIndex)));
        return DoWarningConfirm(text, inCode, inFirst, inSecond, inThird);
    } catch (...) {
        return kAlertStdAlertCancelButton;
    }
}

// The free forms behave as the members do: with a nonzero inFatal this call does not return.
void DoError(ConstStringPtr inText, OSStatus inCode, std::uint8_t inFatal)
{
    CAppError::DoError(inText, inCode, inFatal);
}

bool DoErrorByCode(OSStatus inCode, std::uint8_t inFatal)
{
    return CAppError::DoErrorByCode(inCode, inFatal);
}

void DoErrorByID(std::int16_t inListID, std::int16_t inIndex, OSStatus inCode, std::uint8_t inFatal)
{
    CAppError::DoErrorByID(inListID, inIndex, inCode, inFatal);
}

void DoMemError(std::uint8_t inFatal)
{
    CAppError::DoMemError(inFatal);
}

void DoErrorDebug(const char*, OSStatus, std::uint8_t)
{
}

void DoErrorDebug(ConstStringPtr inText, OSStatus inCode, std::uint8_t)
{
    // A missing text or a code of 0, meaning no error, ends the report before a string is built.
    if (inText == nullptr || inCode == 0)
        return;
    try {
        // The CXString argument selects the overload below. Its construction can throw, hence the
        // try block.
        DoErrorDebug(CXString(inText), inCode);
    } catch (...) {
        // The debug report never fails.
    }
}

// Answers 0 whatever code it is given, so the result must not be taken for the status that was
// reported.
OSStatus DoErrorDebug(const CXString&, OSStatus)
{
    return 0;
}
