/*
 * Connects the preset and bank dialogs to the file operations of an effect. The overloads taking a
 * window open a dialog and pass this object along as client, together with static callbacks. When
 * a callback runs, UserOf turns the client back into a CEffxPresetUser, and the call goes on to
 * the virtual filter or to the overload taking a file string. An effect overrides those string
 * overloads to do the actual reading and writing.
 */
#include "CEffxPresetUser.h"

#include "CXNavFileUtilities.h"
#include "StatusCodes.h"

namespace {

// The size test comes first because the unsigned subtraction would wrap for a name shorter than
// the extension. For "Lead.prg" the comparison starts at 8 - 4 = 4. It is exact as to case, so
// ".PRG" does not match ".prg".
bool EndsWith(const CXString& inName, const char* inExtension)
{
    const std::string& name = inName.GetUTF8();
    const std::string extension(inExtension);
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// Yields null both for a null client and for a client of another class, so the callbacks need just
// one test.
CEffxPresetUser* UserOf(CXFileNavigationClient* inClient)
{
    return dynamic_cast<CEffxPresetUser*>(inClient);
}

// A null or empty name falls back to "Untitled" with the extension. A given name is used as it is,
// without adding an extension, so the caller supplies one if it is wanted.
CXString DefaultName(const CXString* inDefaultName, const char* inExtension)
{
    if (inDefaultName != nullptr && !inDefaultName->GetUTF8().empty())
        return *inDefaultName;
    return CXString(std::string("Untitled") + inExtension);
}

} // namespace

OSStatus CEffxPresetUser::DoLoadPreset(DialogWindowRef inWindow)
{
    // The chosen file comes back through NavDoLoadPresetCallback; the other two callbacks decide
    // which files are offered, one by file type and one by extension.
    return CXNavFileUtilities().AskChooseOneFile(&NavDoLoadPresetCallback, &NavNavSupportPresetFileByOSTypeCallback,
                                                 &NavNavSupportPresetFileByDotExtCallback, inWindow, this);
}

OSStatus CEffxPresetUser::DoSavePreset(DialogWindowRef inWindow, const CXString* inDefaultName)
{
    return CXNavFileUtilities().AskPutFile(DefaultName(inDefaultName, ".prg"), kPresetFileType, &NavDoSavePresetAs,
                                           inWindow, this);
}

OSStatus CEffxPresetUser::DoLoadBank(DialogWindowRef inWindow)
{
    return CXNavFileUtilities().AskChooseOneFile(&NavDoLoadBankCallback, &NavNavSupportBankFileByOSTypeCallback,
                                                 &NavNavSupportBankFileByDotExtCallback, inWindow, this);
}

OSStatus CEffxPresetUser::DoSaveBank(DialogWindowRef inWindow, const CXString* inDefaultName)
{
    return CXNavFileUtilities().AskPutFile(DefaultName(inDefaultName, ".bnk"), kBankFileType, &NavDoSaveBankAs,
                                           inWindow, this);
}

// Shares its name with the dialog overload and is told apart by its arguments. A subclass that
// declares only one of them hides the other from calls through the subclass, unless it adds a
// using declaration.
OSStatus CEffxPresetUser::DoSavePreset(const std::string&, bool)
{
    return 0;
}

OSStatus CEffxPresetUser::DoSaveBank(const std::string&, bool)
{
    return 0;
}

OSStatus CEffxPresetUser::DoLoadPreset(const std::string&)
{
    return 0;
}

OSStatus CEffxPresetUser::DoLoadBank(const std::string&)
{
    return 0;
}

bool CEffxPresetUser::SupportPresetFileByDotExtension(const CXString& inFileName)
{
    // The ".fxp" files of other hosts are accepted by extension alone; the type filter knows only
    // kPresetFileType.
    return EndsWith(inFileName, ".prg") || EndsWith(inFileName, ".fxp");
}

bool CEffxPresetUser::SupportPresetFileByOSType(OSType inFileType)
{
    return inFileType == kPresetFileType;
}

bool CEffxPresetUser::SupportBankFileByDotExtension(const CXString& inFileName)
{
    return EndsWith(inFileName, ".bnk") || EndsWith(inFileName, ".fxb");
}

bool CEffxPresetUser::SupportBankFileByOSType(OSType inFileType)
{
    return inFileType == kBankFileType;
}

OSStatus CEffxPresetUser::NavDoSavePresetAs(CXFileNavigationClient* inClient, const std::string& inURL,
                                            bool inReplacing, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    // The string argument selects the file overload, so this does not open the dialog again. Being
    // virtual, the call reaches the effect's own version.
    return user != nullptr ? user->DoSavePreset(inURL, inReplacing) : kNoClient;
}

OSStatus CEffxPresetUser::NavDoSaveBankAs(CXFileNavigationClient* inClient, const std::string& inURL,
                                          bool inReplacing, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    return user != nullptr ? user->DoSaveBank(inURL, inReplacing) : kNoClient;
}

OSStatus CEffxPresetUser::NavDoLoadPresetCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                                  std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    // A client that is not a CEffxPresetUser gives kNoClient, which keeps it apart from the 0 of
    // the base operation.
    return user != nullptr ? user->DoLoadPreset(inURL) : kNoClient;
}

OSStatus CEffxPresetUser::NavDoLoadBankCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                                std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    return user != nullptr ? user->DoLoadBank(inURL) : kNoClient;
}

std::uint8_t CEffxPresetUser::NavNavSupportPresetFileByDotExtCallback(const CXString& inFileName,
                                                                      CXFileNavigationClient* inClient, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    // The && binds tighter than the ?:, so a null user gives 0 and the filter is not called on it.
    return user != nullptr && user->SupportPresetFileByDotExtension(inFileName) ? 1 : 0;
}

std::uint8_t CEffxPresetUser::NavNavSupportBankFileByDotExtCallback(const CXString& inFileName,
                                                                    CXFileNavigationClient* inClient, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    return user != nullptr && user->SupportBankFileByDotExtension(inFileName) ? 1 : 0;
}

std::uint8_t CEffxPresetUser::NavNavSupportPresetFileByOSTypeCallback(OSType inFileType,
                                                                      CXFileNavigationClient* inClient, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    return user != nullptr && user->SupportPresetFileByOSType(inFileType) ? 1 : 0;
}

std::uint8_t CEffxPresetUser::NavNavSupportBankFileByOSTypeCallback(OSType inFileType,
                                                                    CXFileNavigationClient* inClient, std::int32_t*)
{
    CEffxPresetUser* user = UserOf(inClient);
    // Asks the virtual filter, so a subclass can accept further bank types without replacing the
    // callback.
    return user != nullptr && user->SupportBankFileByOSType(inFileType) ? 1 : 0;
}
