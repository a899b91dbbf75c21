#pragma once
// CPrefManager: the base of the program's single preference manager, a
// model (CManager) that opens or creates the preferences file at start-up and
// holds it until it is destroyed. The application's subclass owns the
// preference groups: it loads them from the file or writes their defaults
// into it, applies them to the other subsystems and saves them
// (DoSavePreferences). The preference panes are its views (CPrefManagerGUI).

#include <cstdint>

#include "CManager.h"
#include "CPreferencesFile.h"
#include "MacTypes.h"

class CPrefManager : public CManager {
public:
    // The creator of the preferences file; its type is the application's signature.
    static constexpr OSType kPreferencesCreator = TypeCode("PREF");

    CPrefManager() = default;
    // Releases the preferences file.
    ~CPrefManager() override;

    // Opens or creates the named preferences file (Mac file type the
    // signature, creator 'PREF'). A null name, or a file that cannot be
    // opened or created, answers 'nilP' and no file is held.
    virtual OSStatus Initialize(const char* inFileName, OSType inSignature, const NumVersion& inVersion);
    // The base writes nothing and answers 0; the subclass writes every group.
    virtual OSStatus DoSavePreferences();

    CPreferencesFile* GetPreferencesFile() const { return mPreferencesFile; }

private:
    void ReleasePreferencesFile();

    CPreferencesFile* mPreferencesFile = nullptr; // one reference
};
