/*
 * Supplies the neutral behaviour that a client of the file dialogs inherits, and the static
 * callbacks that carry a dialog's request to such a client. A callback receives the client as a
 * plain pointer and, when it isn't null, makes a virtual call, so a subclass's override answers;
 * without a client it returns a fixed code. The modal-only flag stands apart from the clients and
 * is shared by the whole process.
 */
#include "CXFileNavigationClient.h"

std::uint8_t gFileNavigationDLGShouldBeModalOnly = 0;

bool CXFileNavigationClient::SupportFileIdentifiedByDotExtension(const CXString&) { return false; }
bool CXFileNavigationClient::SupportFileIdentifiedByOSType(OSType) { return false; }
std::vector<std::string> CXFileNavigationClient::GetNavFilterTypeIdentifiers() { return {}; }
OSStatus CXFileNavigationClient::DoClose() { return 0; }
OSStatus CXFileNavigationClient::DoSave() { return 0; }
// A subclass that overrides just one DoSaveAs hides the other overload from calls made through the
// subclass's own type.
OSStatus CXFileNavigationClient::DoSaveAs() { return 0; }
OSStatus CXFileNavigationClient::DoSaveAs(const std::string&, bool) { return 0; }
OSStatus CXFileNavigationClient::DoSaveACopyAs(const std::string&, bool) { return 0; }
OSStatus CXFileNavigationClient::DoRevert() { return 0; }
OSStatus CXFileNavigationClient::DoOpen(const std::string&) { return 0; }
CXString CXFileNavigationClient::GetDescriptor() { return CXString(); }
CXString CXFileNavigationClient::GetDefaultFileName() { return CXString(); }
DialogWindowRef CXFileNavigationClient::GetWindow() { return nullptr; }
OSType CXFileNavigationClient::GetFileType() { return kAnyFileType; }
void CXFileNavigationClient::LockCmds() {}
void CXFileNavigationClient::UnlockCmds() {}

// A null client gives -1, which keeps "nobody to ask" apart from the 0 of an outcome that the base
// class leaves unhandled.
OSStatus CXFileNavigationClient::NavDoSaveCallback(CXFileNavigationClient* inClient, std::int32_t*)
{
    return inClient != nullptr ? inClient->DoSave() : kNoClient;
}

OSStatus CXFileNavigationClient::NavDoCloseCallback(CXFileNavigationClient* inClient, std::int32_t*)
{
    return inClient != nullptr ? inClient->DoClose() : kNoClient;
}

OSStatus CXFileNavigationClient::NavDoRevertCallback(CXFileNavigationClient* inClient, std::int32_t*)
{
    return inClient != nullptr ? inClient->DoRevert() : kNoClient;
}

// The client's bool becomes 1 or 0. Without a client the answer is 255, which still tests as true
// but can be told from a client's 1.
std::uint8_t CXFileNavigationClient::NavNavSupportFileByDotExtCallback(const CXString& inFileName,
                                                                     CXFileNavigationClient* inClient, std::int32_t*)
{
    if (inClient == nullptr)
        return kAcceptWithoutClient;
    return inClient->SupportFileIdentifiedByDotExtension(inFileName) ? 1 : 0;
}

std::uint8_t CXFileNavigationClient::NavNavSupportFileByOSTypeCallback(OSType inFileType,
                                                                     CXFileNavigationClient* inClient, std::int32_t*)
{
    if (inClient == nullptr)
        return kAcceptWithoutClient;
    return inClient->SupportFileIdentifiedByOSType(inFileType) ? 1 : 0;
}

// Returning the old value lets a caller restore it: with the flag at 0, setting 1 returns 0, and
// passing that 0 back later undoes the change.
std::uint8_t CXFileNavigationClient::SetFileNavigationDLGShouldBeModalOnly(std::uint8_t inModalOnly)
{
    const std::uint8_t previous = gFileNavigationDLGShouldBeModalOnly;
    gFileNavigationDLGShouldBeModalOnly = inModalOnly;
    return previous;
}

std::uint8_t CXFileNavigationClient::GetFileNavigationDLGShouldBeModalOnly()
{
    return gFileNavigationDLGShouldBeModalOnly;
}
