/*
 * Carries the five preference groups through loading, saving, collecting and broadcasting, in the
 * one order that Groups gives. Initialize has to run first, since it makes the groups. It then
 * either loads the file and broadcasts the values, or collects the running values and writes a new
 * file. The dialog follows a fixed path: collect, edit, take over pending choices, broadcast,
 * save.
 */
#include "CVELMOPrefManager.h"

#include <filesystem>

#include "CAppError.h"
#include "CGeneralVELMOPref.h"
#include "CPreferencesFile.h"
#include "CVELMOAudioPref.h"
#include "CVELMOEditorPref.h"
#include "CVELMONetworkPref.h"
#include "CVELMOPlugInsPref.h"
#include "CXVelmoraPrefDLG.h"
#include "FileForks.h"
#include "StatusCodes.h"
#include "UserFolders.h"

CVELMOPrefManager::CVELMOPrefManager() = default;
// Defined here, where the group headers are included, because unique_ptr needs the complete types
// to delete them and the header has just forward declarations.
CVELMOPrefManager::~CVELMOPrefManager() = default;

std::string CVELMOPrefManager::PreferencesFileName()
{
    std::string name(UserFolders::kApplicationName);
    name += " 3.0 Preferences";
    return name;
}

std::array<CAppPreference*, 5> CVELMOPrefManager::Groups() const
{
    // Saving and loading both walk this order, which differs from the order of the members. The
    // entries are null until MakeGroups has run.
    return {mGeneral.get(), mEditor.get(), mNetwork.get(), mPlugIns.get(), mAudio.get()};
}

// Called a second time, this destroys the earlier groups, so pointers taken from GetGeneral and
// its siblings before the call no longer hold.
void CVELMOPrefManager::MakeGroups()
{
    mGeneral = std::make_unique<CGeneralVELMOPref>();
    mNetwork = std::make_unique<CVELMONetworkPref>();
    mEditor = std::make_unique<CVELMOEditorPref>();
    mPlugIns = std::make_unique<CVELMOPlugInsPref>();
    mAudio = std::make_unique<CVELMOAudioPref>();
}

OSStatus CVELMOPrefManager::MakeNewFile(const char* inFileName)
{
    std::string folder;
    if (CPreferencesFile* file = GetPreferencesFile();
        file != nullptr && CPreferencesFile::GetPreferencesFolder(false, folder) == kStatusNoErr) {
        // A failed removal is not reported here. Whether a new file can be had is answered by the
        // Initialize call below.
        std::error_code ignored;
        std::filesystem::remove(file->GetPath(), ignored);
    }
    return CPrefManager::Initialize(inFileName, kSignature, kPreferenceVersion);
}

OSStatus CVELMOPrefManager::Initialize(const char* inFileName)
{
    OSStatus status = CPrefManager::Initialize(inFileName, kSignature, kPreferenceVersion);
    if (status != kStatusNoErr)
        return status;
    MakeGroups();
    bool isNew = GetPreferencesFile()->IsItNewFile() != 0;
    OSStatus unreadable = kStatusNoErr;
    if (!isNew) {
        status = LoadDataFromFile();
        if (status == kStatusNoErr) {
            // Broadcast happens after the whole file has loaded, so values from a half-read file
            // are not applied.
            BroadcastData();
        } else {
            unreadable = status;
            // Groups that loaded part of a damaged file start again from the
            // values they are made with.
            MakeGroups();
            status = MakeNewFile(inFileName);
            if (status != kStatusNoErr)
                return status;
            isNew = true;
        }
    }
    if (isNew) {
        CollectData();
        // The alert depends on both results. An unreadable file that was written anew gives number
        // 3 with the reading error, one that could not be written gives 4 with the writing error,
        // and a failed first write gives 1.
        status = SaveDataToFile();
        // A file that could not be read is told of once: made again, or
        // not kept at all when it cannot be written either.
        if (unreadable != kStatusNoErr)
            CAppError::DoErrorByID(12008, status == kStatusNoErr ? 3 : 4, status == kStatusNoErr ? unreadable : status,
                                   0);
        else if (status != kStatusNoErr)
            CAppError::DoErrorByID(12008, 1, status, 0);
    }
    // A failed write does not fail the start: the groups exist and hold the collected values.
    return kStatusNoErr;
}

OSStatus CVELMOPrefManager::DoSavePreferences()
{
    // ForEachGroup answers kStatusNoErr whatever the groups say, so the save follows even if a
    // group could not collect.
    const OSStatus status = CollectData();
    return status != kStatusNoErr ? status : SaveDataToFile();
}

OSStatus CVELMOPrefManager::ExecuteDialog()
{
    if (!mGeneral)
        return kStatusNoErr;
    // Brings the records up to the running values first, so the dialog does not open on stale
    // ones.
    CollectData();
    const VELMOPrefManagerData data{mGeneral.get(), mNetwork.get(), mEditor.get(), mPlugIns.get(), mAudio.get()};
    if (CXVelmoraPrefDLG::ExecuteDialog(&data) != 1)
        return kStatusNoErr;
    // Has to precede BroadcastData, which reads the records and not the copies that the dialog
    // edited.
    CollectDataToBroadcast();
    BroadcastData();
    if (GetPreferencesFile() != nullptr) {
        if (const OSStatus status = SaveDataToFile(); status != kStatusNoErr)
            CAppError::DoErrorByID(12008, 1, status, 0);
    }
    return kStatusNoErr;
}

OSStatus CVELMOPrefManager::ForEachGroup(OSStatus (CAppPreference::*inOperation)())
{
    // The call through the member pointer is virtual, so each group's own override runs. Before
    // Initialize the entries are null and nothing happens.
    for (CAppPreference* group : Groups())
        if (group != nullptr)
            (group->*inOperation)(); // the groups' answers are not looked at
    return kStatusNoErr;
}

OSStatus CVELMOPrefManager::BroadcastData() { return ForEachGroup(&CAppPreference::BroadcastData); }
OSStatus CVELMOPrefManager::CollectData() { return ForEachGroup(&CAppPreference::CollectData); }
OSStatus CVELMOPrefManager::CollectDataToBroadcast() { return ForEachGroup(&CAppPreference::CollectDataToBroadcast); }

OSStatus CVELMOPrefManager::SaveDataToFile()
{
    CPreferencesFile* file = GetPreferencesFile();
    if (file == nullptr)
        return kStatusNoErr;
    OSStatus status = file->BeginSaveChunks();
    // The first failure, that of BeginSaveChunks included, keeps the remaining groups from being
    // written.
    for (CAppPreference* group : Groups())
        if (status == kStatusNoErr && group != nullptr)
            status = group->SaveDataToFile(file);
    if (status != kStatusNoErr) {
        // Ends the save on failure too, but drops its answer so that the caller gets the first
        // error.
        file->EndSaveChunks(); // the failed write has left the file as it was
        return status;
    }
    return file->EndSaveChunks();
}

OSStatus CVELMOPrefManager::LoadDataFromFile()
{
    CPreferencesFile* file = GetPreferencesFile();
    if (file == nullptr)
        return kStatusNoErr;
    // Reading needs no more: a preferences file the user made read-only (or
    // one on a read-only disk) is read, never taken for a damaged one and
    // made again.
    OSStatus status = file->OpenDataFork(FileForks::kReadPermission);
    // Reading stops at the first failure and leaves the later groups as they were. Initialize then
    // makes the whole set again.
    for (CAppPreference* group : Groups())
        if (status == kStatusNoErr && group != nullptr)
            status = group->LoadDataFromFile(file);
    // Runs after a failed read as well, and the status returned is that of opening or reading, not
    // of closing.
    file->CloseDataFork();
    return status;
}
