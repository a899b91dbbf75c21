#pragma once
// CVSTPlugInManager: the one object that knows which VST 2.4 plug-ins the
// program can use. A scan walks the VST folders for "*.so" files, describes
// each file it has not seen before in a forked child (VSTPlugInValidator) and
// keeps the descriptions in the database file "VSTPlugInDBX3.bin" of the
// support folder, so that later scans load nothing that is unchanged. A file
// is written to the database as pending before it is described; one that
// failed or crashed stays pending and is not loaded again until its dates
// change. From the descriptions it keeps the effects and the instruments,
// each sorted by name, and builds their vendor folder trees. It also makes
// and disposes the hosts (CVSTPlugIn) of the listed plug-ins.
//
// Folders: "~/.vst" (user), "/usr/local/lib/vst" and "/usr/lib/vst" (system),
// then the program's own "VstPlugIns" folder in its data folder. A set
// VST_PATH (folders separated by ':') replaces the user and system folders.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "CVSTPlugInDatabase.h"
#include "FSRef.h"

class CFile;
class CVSTPlugIn;

class CVSTPlugInManager : public CPlugInManager {
public:
    using Entry = CVSTPlugInDatabase::Row;

    static constexpr const char* kDatabaseFileName = "VSTPlugInDBX3.bin";
    static constexpr const char* kOwnFolderName = "VstPlugIns";
    static constexpr OSType kDatabaseFileType = TypeCode("BINA");
    static constexpr OSType kCreator = TypeCode("QrM+");
    static constexpr OSStatus kStatusIndexRange = 2407;
    static constexpr std::int16_t kEffectKind = 0;
    static constexpr std::int16_t kInstrumentKind = 1;
    // How long a plug-in may take to be described before it counts as failed.
    static constexpr int kValidationTimeoutMilliseconds = 30000;

    // ---- Settings (the preferences apply and collect them) ---------------------
    static void SetUseVSTFlag(bool inOn);
    static bool GetUseVSTFlag();
    static void SetSearchUserFolderFlag(bool inOn);
    static bool GetSearchUserFolderFlag();
    static void SetSearchSystemFolderFlag(bool inOn);
    static bool GetSearchSystemFolderFlag();
    // Kept with the preferences only: the scan does not consult it.
    static void SetAskBeforeToScanVSTFlag(bool inOn);
    static bool GetAskBeforeToScanVSTFlag();
    static void SetUseVST_DBFlag(bool inOn);
    static bool GetUseVST_DBFlag();
    // How many new plug-ins are described at once; 0 (the default): one per core.
    static void SetValidationsAtOnce(unsigned inCount);
    // Whether the libraries that new plug-ins share beside them are loaded
    // once in a preloading parent of their children (the default), or each
    // plug-in is described in a plain child of the program.
    static void SetPreloadSharedLibraries(bool inOn);
    // Told how a scan's describing of new plug-ins goes: the name of the
    // plug-in that starts or ends, how many have ended and how many there
    // are; told again (with the last name) every few hundredths of a second
    // while children run, so that the program keeps its windows drawn.
    using ScanProgress = std::function<void(const std::string& inName, std::size_t inDone, std::size_t inTotal)>;
    static void SetScanProgress(ScanProgress inProgress);
    // The program's own plug-in folder. Without a folder: "VstPlugIns" in the
    // program's data folder, made when missing.
    static OSStatus InitVSTPlugInFolderFSSpec(const FSSpec* inFolder = nullptr);
    static void SetVSTPlugInFolderFSSpec(const FSSpec& inFolder);
    static FSSpec GetVSTPlugInFolderFSSpec();
    static bool IsVSTPlugInFolderInitialized();

    // ---- The single manager ----------------------------------------------------
    static OSStatus CreateVSTPlugInManagerStaticInstance();
    static CVSTPlugInManager* GetVSTPlugInManager();
    static void DisposeVSTPlugInManagerStaticInstance();
    // Empties the database file of the single manager; -10245 without one.
    static OSStatus ResetPlugInDataBase();

    // The folders a scan walks, in order.
    static std::vector<std::string> GetVSTPlugInUserFolders();
    static std::vector<std::string> GetVSTPlugInSystemFolders();

    CVSTPlugInManager();
    ~CVSTPlugInManager() override;

    // ---- Plug-in manager -------------------------------------------------------
    // The scan. 0 when it was cancelled, else the status of the last walk.
    OSStatus BuildPlugInList() override;
    std::uint32_t GetNumOfSynths() const override;
    std::uint32_t GetNumOfEffects() const override;
    // "None" (localised) for index 0; 2407 above the list.
    OSStatus GetSynthName(std::uint32_t inIndex, LString& outName) const override;
    OSStatus GetEffectName(std::uint32_t inIndex, LString& outName) const override;
    OSStatus BuildEffxPlugInFolder() override;
    OSStatus BuildInstPlugInFolder() override;

    // Kind 0 is the effect list, any other the instrument list; 1-based
    // indexes; 2407 above the list.
    OSStatus GetVSTPlugInFSRef(std::int16_t inKind, std::uint32_t inIndex, FSRef* outFileRef) const;
    OSStatus GetPlugInUniqueIDByIndex(std::int16_t inKind, std::uint32_t inIndex, OSType* outID) const;
    // 1 with the 1-based position of the first plug-in of that ID, else 0
    // (and 0 out); 'nilP' for a null out.
    std::int32_t GetPlugInIndexByUniqueID(std::int16_t inKind, OSType inID, std::uint32_t* outIndex) const;
    // A loaded host of the listed plug-in, registered with the time poller;
    // null (the failure shown) when it cannot be loaded.
    CVSTPlugIn* CreateVSTPlugInInstance(std::int16_t inKind, std::uint32_t inIndex, float inSampleRate);
    void DisposeVSTPlugInInstance(CVSTPlugIn** ioPlugIn);

    // One plug-in file met by the walk: known, left out, or put in the queue
    // of new plug-ins that ValidateQueued describes.
    OSStatus AssignIterateBundleEntry(const std::string& inPath);
    // Describes the queued plug-ins, several at once (one child each, at
    // most one per core), each with its pending row on disk before its child
    // starts; then lists them in the order they were met. Plug-ins that load
    // a shared library from beside them are described, once two have loaded
    // it, by children of a process that has loaded it already.
    void ValidateQueued();
    // Inserted before the first row whose name sorts after it.
    void AddEffectSortingByName(const Entry& inEntry);
    void AddSynthSortingByName(const Entry& inEntry);

    // ---- Database ------------------------------------------------------------
    OSStatus VST_DBInitializeFile();
    OSStatus VST_DBClearDBFile();
    OSStatus VST_DBLoadFile();
    OSStatus VST_DBSaveFile();
    // The 1-based row of that file with its current dates, or 0.
    std::size_t VST_DBSearchPlugInInfo(const std::string& inPath, VSTPlugInDescription* outDescription) const;
    void VST_DBRemoveNotFound();
    void VST_DBResync();

    const std::vector<Entry>& GetEffects() const { return mEffects; }
    const std::vector<Entry>& GetSynths() const { return mSynths; }
    const CVSTPlugInDatabase& GetDatabase() const { return mDatabase; }
    // Plug-ins that could not be listed in the last scan (failed now or before).
    std::uint32_t GetFailedCount() const { return mFailedCount; }
    // Plug-ins that the last scan described in a child process.
    std::uint32_t GetValidatedCount() const { return mValidatedCount; }

private:
    OSStatus WalkFolder(const std::string& inFolder);
    // Writes the database file and flushes it to the disk.
    OSStatus SaveDatabase(CVSTPlugInDatabase::Rows inRows);
    OSStatus BuildPlugInFolder(const std::vector<Entry>& inList, CPlugInFolder* inRoot);
    bool AskToValidate();
    const std::vector<Entry>* ListOf(std::int16_t inKind) const;
    void AddDescribed(const Entry& inEntry);

    // A new plug-in waiting for its child, with the dates of its pending row.
    struct Queued {
        std::string path;
        UTCDateTime createDate{};
        UTCDateTime modDate{};
    };

    std::vector<Entry> mEffects;
    std::vector<Entry> mSynths;
    std::uint32_t mFailedCount = 0;
    std::uint32_t mValidatedCount = 0;
    std::unique_ptr<CFile> mDatabaseFile;
    CVSTPlugInDatabase mDatabase;
    std::vector<std::string> mWalked; // files met in this scan, so that each is handled once
    std::vector<Queued> mQueued;
    bool mAskOnce = true;
    bool mValidationAllowed = true;
    OSStatus mCancelStatus = 0;
};
