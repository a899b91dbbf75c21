#pragma once
// CPreferencesFile: the file that holds the application's preferences, in
// the program's preferences folder (the XDG configuration folder). A chunked
// file: a 'main' chunk with the version of the application that wrote it,
// then one chunk per preference group (each with a float version and the
// group's record). The preference manager (CPrefManager) makes it once at
// start-up with CreatePreferencesFile and keeps it; the groups load their
// chunks with FindChunk or LoadChunk and save between BeginSaveChunks and
// EndSaveChunks.
//
// A save never rewrites the file in place: BeginSaveChunks directs the
// writes into a temporary file beside it and EndSaveChunks flushes it and
// renames it over the file, so that a crash leaves the old or the new
// preferences, whole. Between operations the data fork is closed.

#include <cstdint>
#include <memory>

#include "CFile.h"
#include "MacTypes.h"

class AtomicReplace;

// An application version: major revision, minor and fix revision (one
// nibble each), release stage, non-release revision; stored as these four
// bytes in this order.
struct NumVersion {
    std::uint8_t majorRev = 0;
    std::uint8_t minorAndBugRev = 0;
    std::uint8_t stage = 0;
    std::uint8_t nonRelRev = 0;
    friend bool operator==(const NumVersion&, const NumVersion&) = default;
};

class CPreferencesFile : public CFile {
public:
    static constexpr std::uint32_t kMainChunkID = TypeCode("main");
    static constexpr std::uint32_t kVersionSize = 4;
    // The folder of the program's preferences inside the user's
    // configuration folder.
    static constexpr const char* kFolderName = "Velmora";
    // The warning shown before a file of another version is replaced.
    static constexpr const char* kAlertTable = "AppErrors";
    static constexpr const char* kOtherVersionWarning =
        "WARNING: the Preference file belongs to a different version of this application. Preference values will be "
        "reset to defaults.";
    static constexpr OSStatus kOtherVersionAlertCode = -1;

    // Opens or creates the named file in the preferences folder. A file of
    // another version is replaced by a new one after a warning; a file whose
    // version cannot be read stays in use. Answers a new object (reference
    // count 1, owned by the caller), or null when none could be made (a null
    // or unusable name among the causes).
    static CPreferencesFile* CreatePreferencesFile(const char* inName, OSType inFileType, OSType inCreator,
                                                   const NumVersion& inVersion);
    // The folder the preferences file lives in; made when missing and asked to.
    static OSStatus GetPreferencesFolder(bool inCreate, std::string& outPath);

    CPreferencesFile(const FSRef* inFileRef, const NumVersion& inVersion, std::uint8_t inNewFile);
    // A save still in progress is abandoned: the file stays as it was.
    ~CPreferencesFile() override;

    // Stores the version and saves a file that holds just the 'main' chunk.
    OSStatus SaveMainChunk(const NumVersion& inVersion);
    // Reads the stored version into the field and outVersion.
    virtual OSStatus GetVersion(NumVersion* outVersion);
    // Starts a save: the data fork is open for writing with the 'main' chunk
    // written at position 0; the groups write their chunks after it.
    virtual OSStatus BeginSaveChunks();
    // Ends a save: closes the data fork and puts the written file in place.
    // A save during which a write failed leaves the file as it was and
    // answers that failure.
    virtual OSStatus EndSaveChunks();
    // Opens the data fork for reading, reads inSize bytes of the chunk's body
    // and closes the fork again. A missing chunk answers the end-of-file
    // status and leaves the buffer untouched.
    OSStatus LoadChunk(std::uint32_t inChunkID, void* outBuffer, std::uint32_t inSize) override;
    virtual std::uint8_t IsItNewFile() const { return mNewFile; }

    const NumVersion& GetStoredVersion() const { return mVersion; }
    // The file's own path (also while a save writes the temporary).
    const std::string& GetPath() const;

    OSStatus PutBytes(const void* inBuffer, std::int64_t& ioCount) override;

private:
    void EndSaveRedirect();

    NumVersion mVersion;
    std::uint8_t mNewFile = 0;
    // While a save writes its temporary: the replacement and the first
    // write failure of the save.
    std::unique_ptr<AtomicReplace> mSave;
    OSStatus mSaveFailure = 0;
};
