#pragma once
// CEffxPresetUser: the file-dialog side of an effect's programs (presets)
// and banks. It runs the open and save dialogs with the right file types,
// extensions and default names and hands the chosen file to the effect's own
// load and save operations, which the effect overrides (the base does
// nothing and answers 0). Opening offers the program's own files (type
// 'AFxP' or ".prg", 'AFxB' or ".bnk") and other hosts' ".fxp" and ".fxb".
// Main thread only.

#include <string>

#include "CXFileNavigationClient.h"
#include "CXString.h"
#include "FileDialogs.h"
#include "MacTypes.h"

class CEffxPresetUser : public CXFileNavigationClient {
public:
    static constexpr OSType kPresetFileType = TypeCode("AFxP");
    static constexpr OSType kBankFileType = TypeCode("AFxB");
    static constexpr OSType kEffectFileCreator = TypeCode("QrM+");

    // The dialogs. The open dialogs answer the dialog's status (-128 when
    // cancelled); the save dialogs propose "Untitled.prg" or "Untitled.bnk"
    // when no default name is given.
    virtual OSStatus DoLoadPreset(DialogWindowRef inWindow);
    virtual OSStatus DoSavePreset(DialogWindowRef inWindow, const CXString* inDefaultName);
    virtual OSStatus DoLoadBank(DialogWindowRef inWindow);
    virtual OSStatus DoSaveBank(DialogWindowRef inWindow, const CXString* inDefaultName);

    // The file operations the dialogs end in.
    virtual OSStatus DoSavePreset(const std::string& inURL, bool inReplacing);
    virtual OSStatus DoSaveBank(const std::string& inURL, bool inReplacing);
    virtual OSStatus DoLoadPreset(const std::string& inURL);
    virtual OSStatus DoLoadBank(const std::string& inURL);

    // Which files the open dialogs offer.
    virtual bool SupportPresetFileByDotExtension(const CXString& inFileName);
    virtual bool SupportPresetFileByOSType(OSType inFileType);
    virtual bool SupportBankFileByDotExtension(const CXString& inFileName);
    virtual bool SupportBankFileByOSType(OSType inFileType);

    // The callbacks handed to the dialogs; without a client the outcome
    // callbacks answer -1 and the filters false.
    static OSStatus NavDoSavePresetAs(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                      std::int32_t* ioUnused);
    static OSStatus NavDoSaveBankAs(CXFileNavigationClient* inClient, const std::string& inURL, bool inReplacing,
                                    std::int32_t* ioUnused);
    static OSStatus NavDoLoadPresetCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                            std::int32_t* ioUnused);
    static OSStatus NavDoLoadBankCallback(CXFileNavigationClient* inClient, const std::string& inURL,
                                          std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportPresetFileByDotExtCallback(const CXString& inFileName,
                                                                CXFileNavigationClient* inClient,
                                                                std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportBankFileByDotExtCallback(const CXString& inFileName,
                                                              CXFileNavigationClient* inClient, std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportPresetFileByOSTypeCallback(OSType inFileType, CXFileNavigationClient* inClient,
                                                                std::int32_t* ioUnused);
    static std::uint8_t NavNavSupportBankFileByOSTypeCallback(OSType inFileType, CXFileNavigationClient* inClient,
                                                              std::int32_t* ioUnused);
};
