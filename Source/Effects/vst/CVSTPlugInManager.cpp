/*
 * Finds the installed VST plug-ins and keeps them in two name-sorted lists, effects and
 * instruments, from which callers get names, paths, IDs and loaded instances. BuildPlugInList
 * drives a scan: it loads the database, walks the search folders, lists files the database knows,
 * queues the others for validation, saves the results and fills the vendor trees. Settings live in
 * file-level variables that the scan reads, so they have to be set before it starts. List indices
 * are 1-based and change meaning when the lists are rebuilt.
 */
#include "CVSTPlugInManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CFile.h"
#include "CResourceUtilities.h"
#include "CVSTPlugIn.h"
#include "CXAlert.h"
#include "CXApplication.h"
#include "DeveloperLog.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "UserFolders.h"
#include "VSTPlugInValidator.h"

namespace {

// These settings belong to no manager object, so they can be set before one is created and they
// outlast its replacement.
bool gUseVST = true;
bool gSearchUserFolder = true;
bool gSearchSystemFolder = true;
bool gAskBeforeToScan = true;
bool gUseDatabase = true;
unsigned gValidationsAtOnce = 0;
bool gPreloadSharedLibraries = true;
// May be empty, so it is tested before each call in ValidateQueued.
CVSTPlugInManager::ScanProgress gScanProgress;
FSSpec gVstPlugInsFolder;
CVSTPlugInManager* gVSTPlugInManager = nullptr;

constexpr const char* kStringsTable = "Plugins";
constexpr std::int32_t kCmdSavePreferences = 1250;

std::string FolderPath(const FSSpec& inSpec)
{
    // No parent means the folder was never set. A parent without a name is itself the folder.
    if (inSpec.parent.empty())
        return {};
    return inSpec.name.empty() ? inSpec.parent : FileSystem::Join(inSpec.parent, inSpec.name);
}

// The plug-in's name in the menus: its bundle name.
std::string StemOf(const std::string& inPath)
{
    const std::string name = CVSTPlugIn::GetBundleName(inPath);
    return name.empty() ? std::string("Untitled") : name;
}

// Names sort as a reader expects: letters without regard to case, then bytes.
bool SortsBefore(const std::string& inLeft, const std::string& inRight)
{
    // Only A to Z are folded: 'Z' (90) becomes 122, so "alpha" (97) sorts before "Zeta". Bytes of
    // non-ASCII UTF-8 characters stay as they are and, being unsigned, sort after the ASCII
    // letters.
    const auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
    return std::lexicographical_compare(inLeft.begin(), inLeft.end(), inRight.begin(), inRight.end(),
                                        [&](char a, char b) {
                                            return fold(static_cast<unsigned char>(a)) <
                                                   fold(static_cast<unsigned char>(b));
                                        });
}

void InsertSorted(std::vector<CVSTPlugInManager::Entry>& ioList, const CVSTPlugInManager::Entry& inEntry)
{
    // Stops at the first row that sorts strictly after the new one, so equal names stay in order
    // of arrival: "delay" added to Delay, Reverb goes between the two.
    const auto before = std::find_if(ioList.begin(), ioList.end(), [&](const CVSTPlugInManager::Entry& row) {
        return SortsBefore(inEntry.description.effectName, row.description.effectName);
    });
    ioList.insert(before, inEntry);
}

OSStatus NameOf(const std::vector<CVSTPlugInManager::Entry>& inList, std::uint32_t inIndex, LString& outName)
{
    // Set before the range check, so index 0 gives "None" with status 0, and an index past the end
    // gives the same text along with the error.
    outName.AssignUTF8(CResourceUtilities::GetStringByID("Localizable", "None").GetUTF8());
    if (inIndex > inList.size())
        return CVSTPlugInManager::kStatusIndexRange;
    if (inIndex > 0)
        outName.AssignUTF8(inList[inIndex - 1].description.effectName);
    return 0;
}

} // namespace

// ---- Settings ------------------------------------------------------------------

void CVSTPlugInManager::SetUseVSTFlag(bool inOn) { gUseVST = inOn; }
bool CVSTPlugInManager::GetUseVSTFlag() { return gUseVST; }
void CVSTPlugInManager::SetSearchUserFolderFlag(bool inOn) { gSearchUserFolder = inOn; }
bool CVSTPlugInManager::GetSearchUserFolderFlag() { return gSearchUserFolder; }
void CVSTPlugInManager::SetSearchSystemFolderFlag(bool inOn) { gSearchSystemFolder = inOn; }
bool CVSTPlugInManager::GetSearchSystemFolderFlag() { return gSearchSystemFolder; }
void CVSTPlugInManager::SetAskBeforeToScanVSTFlag(bool inOn) { gAskBeforeToScan = inOn; }
bool CVSTPlugInManager::GetAskBeforeToScanVSTFlag() { return gAskBeforeToScan; }
void CVSTPlugInManager::SetUseVST_DBFlag(bool inOn) { gUseDatabase = inOn; }
bool CVSTPlugInManager::GetUseVST_DBFlag() { return gUseDatabase; }
void CVSTPlugInManager::SetValidationsAtOnce(unsigned inCount) { gValidationsAtOnce = inCount; }
void CVSTPlugInManager::SetPreloadSharedLibraries(bool inOn) { gPreloadSharedLibraries = inOn; }
void CVSTPlugInManager::SetScanProgress(ScanProgress inProgress) { gScanProgress = std::move(inProgress); }
void CVSTPlugInManager::SetVSTPlugInFolderFSSpec(const FSSpec& inFolder) { gVstPlugInsFolder = inFolder; }
FSSpec CVSTPlugInManager::GetVSTPlugInFolderFSSpec() { return gVstPlugInsFolder; }

OSStatus CVSTPlugInManager::InitVSTPlugInFolderFSSpec(const FSSpec* inFolder)
{
    // A folder given by the caller is taken as it is, without a check that it exists. Only a null
    // pointer leads to the default folder below.
    if (inFolder != nullptr) {
        gVstPlugInsFolder = *inFolder;
        return 0;
    }
    std::string support;
    const OSStatus status = UserFolders::FindFolder(UserFolders::kApplicationSupportFolderType, true, support);
    if (status != 0)
        return status;
    const std::string application = FileSystem::Join(support, UserFolders::kApplicationName);
    const std::string folder = FileSystem::Join(application, kOwnFolderName);
    // The spec changes only once the folder is known to exist. Otherwise it keeps its earlier
    // value and the status is still 0, so IsVSTPlugInFolderInitialized is the way to learn whether
    // there is a usable folder.
    if (FileSystem::IsFolder(folder) || FileSystem::CreateFolders(folder) == 0) {
        gVstPlugInsFolder.vRefNum = FileSystem::GetVolumeRefNum(folder);
        gVstPlugInsFolder.parent = application;
        gVstPlugInsFolder.name = kOwnFolderName;
    }
    return 0;
}

bool CVSTPlugInManager::IsVSTPlugInFolderInitialized()
{
    const std::string path = FolderPath(gVstPlugInsFolder);
    return !path.empty() && FileSystem::IsFolder(path);
}

std::vector<std::string> CVSTPlugInManager::GetVSTPlugInUserFolders()
{
    // When VST_PATH is set it replaces the default folders altogether. Its entries are returned by
    // GetVSTPlugInSystemFolders, so the user list stays empty.
    if (std::getenv("VST_PATH") != nullptr)
        return {};
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == 0)
        return {};
    return {FileSystem::Join(home, ".vst")};
}

std::vector<std::string> CVSTPlugInManager::GetVSTPlugInSystemFolders()
{
    const char* variable = std::getenv("VST_PATH");
    if (variable == nullptr)
        return {"/usr/local/lib/vst", "/usr/lib/vst"};
    std::vector<std::string> folders;
    const std::string list(variable);
    std::size_t start = 0;
    while (start <= list.size()) {
        // When no colon is left, find gives npos, the largest size_t, and min turns that into the
        // end of the list. For "/a::/b" the ends are 2, 3 and 6: the empty piece at 3 is skipped,
        // "/a" and "/b" are kept, and start becomes 7, which ends the loop. A VST_PATH that is set
        // but empty gives no folders.
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// ---- The single manager -----------------------------------------------------------

OSStatus CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance()
{
    // The old manager goes first, so there is one at most. It also leaves the global pointer null,
    // which is what callers see if the allocation below fails.
    DisposeVSTPlugInManagerStaticInstance();
    try {
        gVSTPlugInManager = new CVSTPlugInManager;
    } catch (const std::bad_alloc&) {
        CXAlert::DoError("CVSTPlugInManager::CreateVSTPlugInManagerStaticInstance FAILED!!", nullptr,
                         kStatusMemFull);
        return kStatusMemFull;
    }
    return 0;
}

CVSTPlugInManager* CVSTPlugInManager::GetVSTPlugInManager()
{
    return gVSTPlugInManager;
}

void CVSTPlugInManager::DisposeVSTPlugInManagerStaticInstance()
{
    if (gVSTPlugInManager != nullptr)
        gVSTPlugInManager->Release(nullptr);
    gVSTPlugInManager = nullptr;
}

OSStatus CVSTPlugInManager::ResetPlugInDataBase()
{
    // Empties the file on disk but leaves the rows in memory alone. It also depends on
    // VST_DBInitializeFile having opened the database; without that the answer is
    // kStatusNilPointer.
    if (gVSTPlugInManager == nullptr)
        return kStatusMissingObject;
    return gVSTPlugInManager->VST_DBClearDBFile();
}

CVSTPlugInManager::CVSTPlugInManager() = default;

CVSTPlugInManager::~CVSTPlugInManager() = default;

// ---- The scan -------------------------------------------------------------------

OSStatus CVSTPlugInManager::BuildPlugInList()
{
    // Everything a previous scan left behind is reset here, so that the question is asked afresh
    // and files walked last time are not taken for duplicates.
    mAskOnce = true;
    mValidationAllowed = true;
    mCancelStatus = 0;
    mValidatedCount = 0;
    mWalked.clear();
    // The result of loading is not checked: an unreadable database does not stop the scan, it only
    // means that more plug-ins count as new.
    if (gUseDatabase && VST_DBInitializeFile() == 0)
        VST_DBLoadFile();
    mEffects.clear();
    mSynths.clear();
    mFailedCount = 0;
    OSStatus status = ResetPlugInFolders();
    // VST turned off is handled like a cancel: no folder is walked, the lists stay empty and the
    // caller gets 0.
    if (status == 0 && !gUseVST)
        mCancelStatus = kStatusUserCanceled;
    if (status == 0 && mCancelStatus == 0) {
        // The groups are searched in this order, and a file reached twice is taken from the first.
        // With VST_PATH set, its folders stand in the system group, so either search flag turns
        // that group on. The program's own folder is searched whatever the flags say.
        const struct {
            bool on;
            std::vector<std::string> folders;
            const char* failure;
        } groups[] = {
            {gSearchUserFolder, GetVSTPlugInUserFolders(), "CVSTPlugInManager: searching into the user folder FAILED!!"},
            {gSearchSystemFolder || (std::getenv("VST_PATH") != nullptr && gSearchUserFolder),
             GetVSTPlugInSystemFolders(), "CVSTPlugInManager: searching into the system folder FAILED!!"},
            {true, {FolderPath(gVstPlugInsFolder)}, "CVSTPlugInManager: searching into the program's folder FAILED!!"},
        };
        for (const auto& group : groups) {
            if (!group.on)
                continue;
            for (const std::string& folder : group.folders) {
                if (folder.empty() || !FileSystem::IsFolder(folder))
                    continue;
                status = WalkFolder(folder);
                // A folder that fails is logged and the next one is still walked.
                if (status != 0 && status != kStatusUserCanceled)
                    Log_Message(-1, "%s (%d)", group.failure, static_cast<int>(status));
                if (mCancelStatus != 0)
                    break;
            }
            // The break above leaves only the loop over one group's folders, so the cancel is
            // tested again to leave the groups too.
            if (mCancelStatus != 0)
                break;
        }
        // Runs once after all folders, so the new plug-ins of every folder are validated together.
        // It must come before the save and before the vendor trees, which both need its results.
        ValidateQueued();
        // If the user declined the validation, the database file is left as it was.
        if (gUseDatabase && mValidationAllowed && mCancelStatus == 0) {
            VST_DBRemoveNotFound();
            status = VST_DBSaveFile();
        }
    }
    if (status != 0 && status != kStatusUserCanceled)
        Log_Message(-2, "CVSTPlugInManager::BuildPlugInList FAILED!! (%d)", static_cast<int>(status));
    // The trees are built even after a failure or a cancel, from whatever the lists hold by then.
    BuildEffxPlugInFolder();
    BuildInstPlugInFolder();
    // A cancelled scan is not an error for the caller.
    return mCancelStatus != 0 ? 0 : status;
}

OSStatus CVSTPlugInManager::WalkFolder(const std::string& inFolder)
{
    std::error_code error;
    std::vector<std::string> files;
    std::filesystem::recursive_directory_iterator walk(
        inFolder, std::filesystem::directory_options::skip_permission_denied, error);
    if (error)
        return kStatusDirNotFound;
    for (const std::filesystem::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error)
            return kStatusIOErr;
        const std::string path = walk->path().string();
        // The size test keeps the subtraction from wrapping around on short paths and leaves out a
        // file named just ".so".
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0 && walk->is_regular_file(error))
            files.push_back(path);
    }
    // Directory iteration has no defined order. Sorting makes scans repeatable, including which of
    // several links to one file is used and how plug-ins of equal name are arranged.
    std::sort(files.begin(), files.end());
    for (const std::string& path : files) {
        // The resolved path identifies the file, so a plug-in reached through a symbolic link or
        // through overlapping search folders is taken once. The path as found is what gets passed
        // on and stored. If it cannot be resolved, it serves as its own key.
        const std::string canonical = std::filesystem::weakly_canonical(path, error).string();
        const std::string& key = error ? path : canonical;
        if (std::find(mWalked.begin(), mWalked.end(), key) != mWalked.end())
            continue;
        mWalked.push_back(key);
        // The status is not looked at, so one bad file does not end the walk. Only mCancelStatus
        // does.
        AssignIterateBundleEntry(path);
        if (mCancelStatus != 0)
            return mCancelStatus;
    }
    return 0;
}

// Asks at most once per scan, when the first unknown plug-in turns up. The answer stays in
// mValidationAllowed and holds for all later files.
bool CVSTPlugInManager::AskToValidate()
{
    if (!mValidationAllowed)
        return false;
    if (!mAskOnce)
        return true;
    mAskOnce = false;
    const std::int16_t button = DoWarningConfirmByID(
        kStringsTable,
        "A new VST plug-in configuration has been detected. Do you wish to scan the new VST plug-in(s) now?", 0,
        nullptr, "OK", "Skip", "Don't Use VST");
    // Buttons are numbered in the order of their labels: 2 is "Skip", 3 is "Don't Use VST". Any
    // other answer allows the validation.
    if (button == 2) {
        mValidationAllowed = false;
    } else if (button == 3) {
        // Besides refusing this validation, the choice is made lasting by turning the settings off
        // and saving the preferences. The walk itself is not cancelled, so plug-ins the database
        // already knows are still listed in this scan.
        mValidationAllowed = false;
        gUseVST = false;
        gSearchUserFolder = false;
        gSearchSystemFolder = false;
        CXApplication::ProcessCommandByApp(kCmdSavePreferences, nullptr);
    }
    return mValidationAllowed;
}

OSStatus CVSTPlugInManager::AssignIterateBundleEntry(const std::string& inPath)
{
    if (inPath.empty())
        return kStatusBadArgument;
    Queued queued;
    queued.path = inPath;
    // Without a database there is nothing to compare with, so each file is queued without a
    // question and without its dates, which serve only database rows.
    if (!gUseDatabase) {
        mQueued.push_back(queued);
        return 0;
    }
    Entry entry;
    entry.path = inPath;
    // A pending row matches here as well. AddDescribed then counts it as failed, which is how a
    // plug-in that crashed earlier is kept from being loaded again while its dates are unchanged.
    if (VST_DBSearchPlugInInfo(inPath, &entry.description) != 0) {
        AddDescribed(entry);
        return 0;
    }
    if (!AskToValidate())
        return kStatusUserCanceled;
    FileSystem::CatalogInfo info;
    if (const OSStatus status = FileSystem::GetCatalogInfo(inPath, info); status != 0) {
        ++mFailedCount;
        return status;
    }
    // The dates are taken now and kept with the path, since ValidateQueued needs the same values
    // to add the pending row and to find it again.
    queued.createDate = info.createDate;
    queued.modDate = info.contentModDate;
    mQueued.push_back(queued);
    return 0;
}

void CVSTPlugInManager::ValidateQueued()
{
    std::vector<Queued> queued;
    // Swapping empties the member queue at once, so no entry is carried over into a later scan.
    queued.swap(mQueued);
    if (queued.empty())
        return;
    std::vector<std::string> paths;
    for (const Queued& plugIn : queued)
        paths.push_back(plugIn.path);
    // One slot per queued plug-in, addressed by index, so results may arrive in any order. A slot
    // that gets no description stays at its defaults and is counted as failed at the end.
    std::vector<Entry> described(queued.size());
    // The progress names a plug-in by its file, without folder and ".so".
    std::size_t done = 0;
    // Kept outside the lambda so that the last callback below can repeat the latest name while no
    // plug-in starts or finishes.
    std::string current;
    const auto tell = [&](std::size_t inIndex) {
        current = std::filesystem::path(paths[inIndex]).stem().string();
        if (gScanProgress)
            gScanProgress(current, done, paths.size());
    };
    // The first callback runs for a batch about to be loaded, the second for each result, and the
    // third only repeats the progress. All of them use locals of this method by reference, and the
    // slots are read as soon as the call returns, so no callback may run after that.
    VSTPlugInValidator::DescribeAll(
        paths, kValidationTimeoutMilliseconds, gValidationsAtOnce, gPreloadSharedLibraries,
        [&](const std::vector<std::size_t>& inIndices) {
            for (const std::size_t index : inIndices)
                tell(index);
            mValidatedCount += static_cast<std::uint32_t>(inIndices.size());
            if (!gUseDatabase)
                return;
            // The pending rows are on disk before the plug-ins are loaded.
            for (const std::size_t index : inIndices)
                mDatabase.AddPending(queued[index].path, queued[index].createDate, queued[index].modDate);
            // One save covers the whole batch. If the program dies while a plug-in loads, its
            // pending row is already in the file and the next scan passes over it.
            SaveDatabase(CVSTPlugInDatabase::Rows::kAll);
        },
        [&](std::size_t inIndex, OSStatus inStatus, const VSTPlugInDescription& inDescription) {
            // Counted before the progress is told, and for failures too, so done reaches the full
            // number of paths.
            ++done;
            tell(inIndex);
            described[inIndex].path = queued[inIndex].path;
            // A failed plug-in keeps its pending row in the database, so it is not tried again
            // until its file's dates change.
            if (inStatus != 0)
                return;
            described[inIndex].description = inDescription;
            // Saved with the next pending row, or at the end of the scan.
            const Queued& plugIn = queued[inIndex];
            if (gUseDatabase) {
                // The row is looked up anew because adding pending rows erases others and shifts
                // positions, so one remembered from before could point to a different plug-in.
                if (const std::size_t row = mDatabase.Search(plugIn.path, plugIn.createDate, plugIn.modDate); row != 0)
                    mDatabase.Replace(row, inDescription);
            }
        },
        gScanProgress ? std::function<void()>([&] { gScanProgress(current, done, paths.size()); })
                      : std::function<void()>());
    // Added in queue order, not in order of completion, so plug-ins of equal name are listed the
    // same way in each scan.
    for (const Entry& entry : described)
        AddDescribed(entry);
}

void CVSTPlugInManager::AddDescribed(const Entry& inEntry)
{
    // An instrument is listed whatever its inputs, an effect only if it has at least one. A
    // described plug-in with isInstrument 0 and numInputs 0 goes into neither list and is not
    // counted as failed either.
    if (inEntry.description.described == 1) {
        if (inEntry.description.isInstrument != 0)
            AddSynthSortingByName(inEntry);
        else if (inEntry.description.numInputs > 0)
            AddEffectSortingByName(inEntry);
    } else {
        ++mFailedCount;
    }
}

void CVSTPlugInManager::AddEffectSortingByName(const Entry& inEntry)
{
    InsertSorted(mEffects, inEntry);
}

void CVSTPlugInManager::AddSynthSortingByName(const Entry& inEntry)
{
    InsertSorted(mSynths, inEntry);
}

// ---- Lists ------------------------------------------------------------------------

std::uint32_t CVSTPlugInManager::GetNumOfSynths() const
{
    return static_cast<std::uint32_t>(mSynths.size());
}

std::uint32_t CVSTPlugInManager::GetNumOfEffects() const
{
    return static_cast<std::uint32_t>(mEffects.size());
}

OSStatus CVSTPlugInManager::GetSynthName(std::uint32_t inIndex, LString& outName) const
{
    return NameOf(mSynths, inIndex, outName);
}

OSStatus CVSTPlugInManager::GetEffectName(std::uint32_t inIndex, LString& outName) const
{
    return NameOf(mEffects, inIndex, outName);
}

const std::vector<CVSTPlugInManager::Entry>* CVSTPlugInManager::ListOf(std::int16_t inKind) const
{
    // Any kind other than kEffectKind means the instruments, so the result is never null and
    // callers use it unchecked.
    return inKind == kEffectKind ? &mEffects : &mSynths;
}

OSStatus CVSTPlugInManager::GetVSTPlugInFSRef(std::int16_t inKind, std::uint32_t inIndex, FSRef* outFileRef) const
{
    const auto& list = *ListOf(inKind);
    if (outFileRef == nullptr)
        return kStatusNilPointer;
    // Index 0 is an error here, unlike in GetSynthName and GetEffectName, where it stands for
    // "None".
    if (inIndex < 1 || inIndex > list.size())
        return kStatusIndexRange;
    outFileRef->path = list[inIndex - 1].path;
    return 0;
}

OSStatus CVSTPlugInManager::GetPlugInUniqueIDByIndex(std::int16_t inKind, std::uint32_t inIndex, OSType* outID) const
{
    const auto& list = *ListOf(inKind);
    if (outID == nullptr)
        return kStatusNilPointer;
    if (inIndex < 1 || inIndex > list.size())
        return kStatusIndexRange;
    *outID = list[inIndex - 1].description.uniqueID;
    return 0;
}

// The result is 1 when found and 0 when not, but a null outIndex gives a status code, so callers
// should compare with 1 and not just test for non-zero. If several plug-ins share an ID, the first
// in name order is taken.
std::int32_t CVSTPlugInManager::GetPlugInIndexByUniqueID(std::int16_t inKind, OSType inID,
                                                         std::uint32_t* outIndex) const
{
    if (outIndex == nullptr)
        return kStatusNilPointer;
    const auto& list = *ListOf(inKind);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].description.uniqueID == inID) {
            *outIndex = static_cast<std::uint32_t>(i + 1);
            return 1;
        }
    }
    *outIndex = 0;
    return 0;
}

CVSTPlugIn* CVSTPlugInManager::CreateVSTPlugInInstance(std::int16_t inKind, std::uint32_t inIndex,
                                                       float inSampleRate)
{
    const auto& list = *ListOf(inKind);
    if (inIndex < 1 || inIndex > list.size())
        return nullptr;
    CVSTPlugIn* plugIn = new CVSTPlugIn;
    // The status of Load goes to AdoptLoadedPlugIn, which decides whether the caller gets the
    // object. Nothing here deletes it on a refusal, so what becomes of it is up to that call. An
    // instance that is returned goes back through DisposeVSTPlugInInstance.
    return AdoptLoadedPlugIn(plugIn, plugIn->Load(list[inIndex - 1].path, inSampleRate)) ? plugIn : nullptr;
}

void CVSTPlugInManager::DisposeVSTPlugInInstance(CVSTPlugIn** ioPlugIn)
{
    // The caller's pointer is cleared after the release, so a second call with the same variable
    // does nothing.
    if (ioPlugIn == nullptr || *ioPlugIn == nullptr)
        return;
    ReleasePlugIn(*ioPlugIn);
    *ioPlugIn = nullptr;
}

// ---- Vendor trees -----------------------------------------------------------------

OSStatus CVSTPlugInManager::BuildEffxPlugInFolder()
{
    return BuildPlugInFolder(mEffects, mEffxRootFolder.get());
}

OSStatus CVSTPlugInManager::BuildInstPlugInFolder()
{
    return BuildPlugInFolder(mSynths, mInstRootFolder.get());
}

OSStatus CVSTPlugInManager::BuildPlugInFolder(const std::vector<Entry>& inList, CPlugInFolder* inRoot)
{
    if (inRoot == nullptr)
        return kStatusNilPointer;
    for (std::size_t p = 0; p < inList.size(); ++p) {
        CPlugInFolder::PlugInFolderItem item;
        // This ID is the 0-based place in the sorted list, while the lookup methods take 1-based
        // indices: item 0 is index 1 there. It fits only the list the tree was built from.
        item.plugInID = static_cast<std::uint32_t>(p);
        const LStr255 name = LStr255::FromUTF8Bytes(StemOf(inList[p].path));
        // The copy takes the length byte and the characters, so "Gain" copies 5 bytes. The longest
        // name needs 256 bytes in item.name.
        std::copy_n(name.GetStringPtr(), name.Length() + 1u, item.name);
        if (AddToVendorFolder(inRoot, LStr255::FromUTF8Bytes(inList[p].description.vendor), item) != 0)
            Log_Message(-1, "CVSTPlugInManager::BuildEffxPlugInFolder - thePlugInFolder is nil");
    }
    return 0;
}

// ---- Database ---------------------------------------------------------------------

OSStatus CVSTPlugInManager::VST_DBInitializeFile()
{
    // Dropped first, so that a failure further on cannot leave the file of an earlier call in use.
    mDatabaseFile.reset();
    try {
        FSRef folder;
        if (CAudioFileFactory::GetSuppFolderFSRef(&folder) != 0 || folder.IsEmpty() ||
            !FileSystem::IsFolder(folder.path))
            LException::Throw(kStatusAssertion);
        FSRef file;
        const std::string path = FileSystem::Join(folder.path, kDatabaseFileName);
        // Has to be noted before the file is created, since it decides below whether a header must
        // be written.
        const bool created = !FileSystem::Exists(path);
        if (created)
            LException::ThrowIfError(CFile::CreateFileUsingCFURL(&file, path, kDatabaseFileType, kCreator, false));
        else
            file.path = path;
        mDatabaseFile = std::make_unique<CFile>(file);
        // A new file has no header yet and Load would reject it. VST_DBClearDBFile works on
        // mDatabaseFile, so the object has to be set before this call.
        if (created)
            LException::ThrowIfError(VST_DBClearDBFile());
    } catch (const LException& e) {
        Log_Message(-2, " CVSTPlugInManager::InitializeVST_DBFile FAILED. (%d)", static_cast<int>(e.GetErrorCode()));
        // With no file object, later loads and saves answer kStatusNilPointer, and the scan goes
        // on without storing anything.
        mDatabaseFile.reset();
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return 0;
}

OSStatus CVSTPlugInManager::VST_DBClearDBFile()
{
    if (!mDatabaseFile)
        return kStatusNilPointer;
    OSStatus status = mDatabaseFile->OpenDataFork(3);
    if (status == 0) {
        status = CVSTPlugInDatabase::Clear(mDatabaseFile.get());
        // Reached whether or not clearing worked, because Clear turns an LException into a status.
        mDatabaseFile->CloseDataFork();
    }
    if (status != 0)
        Log_Message(-2, " CVSTPlugInManager::VST_DBClearDB FAILED. (%d)", static_cast<int>(status));
    return status;
}

OSStatus CVSTPlugInManager::VST_DBLoadFile()
{
    if (!mDatabaseFile) {
        mDatabase = CVSTPlugInDatabase();
        return kStatusNilPointer;
    }
    OSStatus status = mDatabaseFile->OpenDataFork(1);
    if (status == 0) {
        // A status other than 0 does not mean an empty database: the rows read before a cut in the
        // file are kept and used.
        status = mDatabase.Load(mDatabaseFile.get());
        mDatabaseFile->CloseDataFork();
    } else {
        // Load empties the rows itself, but it does not run when the file cannot be opened, so old
        // rows are discarded here.
        mDatabase = CVSTPlugInDatabase();
    }
    if (status != 0)
        Log_Message(-2, " CVSTPlugInManager::LoadVST_DBFile FAILED. (%d)", static_cast<int>(status));
    return status;
}

OSStatus CVSTPlugInManager::VST_DBSaveFile()
{
    return SaveDatabase(CVSTPlugInDatabase::Rows::kOfExistingFiles);
}

OSStatus CVSTPlugInManager::SaveDatabase(CVSTPlugInDatabase::Rows inRows)
{
    if (!mDatabaseFile)
        return kStatusNilPointer;
    OSStatus status = mDatabaseFile->OpenDataFork(3);
    if (status == 0) {
        bool written = false;
        // The written flag is also set when the write fails halfway, so the file is flushed in
        // that case too.
        status = mDatabase.Save(mDatabaseFile.get(), inRows, &written);
        // An unchanged file is not flushed again: each start would wait
        // for the disk.
        const OSStatus flushed = written ? mDatabaseFile->FlushDataFork() : kStatusNoErr;
        mDatabaseFile->CloseDataFork();
        // An error from Save takes precedence. The flush status counts only when saving itself
        // worked.
        if (status == 0)
            status = flushed;
    }
    if (status != 0)
        Log_Message(-2, " CVSTPlugInManager::SaveVST_DBFile FAILED. (%d)", static_cast<int>(status));
    return status;
}

std::size_t CVSTPlugInManager::VST_DBSearchPlugInInfo(const std::string& inPath,
                                                      VSTPlugInDescription* outDescription) const
{
    FileSystem::CatalogInfo info;
    // A file whose dates cannot be read is reported as unknown, and outDescription stays
    // untouched, as it does when no row matches.
    if (outDescription == nullptr || FileSystem::GetCatalogInfo(inPath, info) != 0)
        return 0;
    const std::size_t position = mDatabase.Search(inPath, info.createDate, info.contentModDate);
    if (position != 0)
        *outDescription = mDatabase.GetRows()[position - 1].description;
    return position;
}

void CVSTPlugInManager::VST_DBRemoveNotFound()
{
    mDatabase.RemoveNotFound();
}

void CVSTPlugInManager::VST_DBResync()
{
    // The rows are rebuilt from the two lists alone, so rows of failed plug-ins and of those in
    // neither list are lost and such files count as new in the next search. Only memory changes
    // until the database is saved.
    std::vector<Entry> rows = mEffects;
    rows.insert(rows.end(), mSynths.begin(), mSynths.end());
    mDatabase.SetRows(std::move(rows));
}
