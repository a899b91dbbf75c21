#pragma once
// CXFileNavigationClient: the part that every object opening or saving files
// through the file dialogs plays. It answers which files a dialog may show
// (by name extension and by Mac file type) and receives the dialogs'
// outcomes: save, save as, save a copy, open, close without saving, revert.
// The static callbacks let the dialogs, which take plain function pointers,
// reach a client's operations. A process-wide flag makes every file dialog
// application-modal instead of a sheet (see NavDLGModalOnlySetter). Used by
// the project manager, the documents and the file factory.

#include <cstdint>
#include <string>
#include <vector>

#include "CXString.h"
#include "FileDialogs.h"
#include "MacTypes.h"

class CXFileNavigationClient;

// The callbacks that the file-dialog utilities take. The last argument of
// each is left alone.
using NavClientCallback = OSStatus (*)(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
using NavNameFilterCallback = std::uint8_t (*)(const CXString& inFileName, CXFileNavigationClient* inClient,
                                               std::int32_t* ioUnused);
using NavTypeFilterCallback = std::uint8_t (*)(OSType inFileType, CXFileNavigationClient* inClient,
                                               std::int32_t* ioUnused);
using NavSaveAsCallback = OSStatus (*)(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                       std::int32_t* ioUnused);

// The process-wide modal-only flag, 0 at start.
extern std::uint8_t gFileNavigationDLGShouldBeModalOnly;

class CXFileNavigationClient {
public:
    // The answer of the callbacks' filters without a client.
    static constexpr std::uint8_t kAcceptWithoutClient = 255;
    // The answer of the outcome callbacks without a client.
    static constexpr OSStatus kNoClient = -1;
    static constexpr OSType kAnyFileType = TypeCode("****");

    virtual ~CXFileNavigationClient() = default;

    // Filters: the base accepts no file.
    virtual bool SupportFileIdentifiedByDotExtension(const CXString& inFileName);
    virtual bool SupportFileIdentifiedByOSType(OSType inFileType);
    // The type identifiers of the dialog's filter; empty for none.
    virtual std::vector<std::string> GetNavFilterTypeIdentifiers();

    // Outcomes: the base answers 0 to each.
    virtual OSStatus DoClose();
    virtual OSStatus DoSave();
    virtual OSStatus DoSaveAs();
    virtual OSStatus DoSaveAs(const std::string& inURL, bool inReplacing);
    virtual OSStatus DoSaveACopyAs(const std::string& inURL, bool inReplacing);
    virtual OSStatus DoRevert();
    virtual OSStatus DoOpen(const std::string& inURL);

    // The name shown in the save-changes and discard-changes questions; empty for none.
    virtual CXString GetDescriptor();
    virtual CXString GetDefaultFileName();
    // The window a sheet attaches to; null for none.
    virtual DialogWindowRef GetWindow();
    virtual OSType GetFileType();
    // Called while a dialog is up.
    virtual void LockCmds();
    virtual void UnlockCmds();

    // Static callbacks for the dialogs.
    static OSStatus NavDoSaveCallback(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static OSStatus NavDoCloseCallback(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static OSStatus NavDoRevertCallback(CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportFileByDotExtCallback(const CXString& inFileName, CXFileNavigationClient* inClient,
                                                          std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportFileByOSTypeCallback(OSType inFileType, CXFileNavigationClient* inClient,
                                                          std::int32_t* ioUnused);

    // Stores the flag and answers its previous value.
    static std::uint8_t SetFileNavigationDLGShouldBeModalOnly(std::uint8_t inModalOnly);
    static std::uint8_t GetFileNavigationDLGShouldBeModalOnly();
};
