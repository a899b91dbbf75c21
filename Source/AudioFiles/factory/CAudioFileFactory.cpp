/*
 * Tells audio formats apart by file type and name suffix, edits those suffixes, and holds the
 * folders, default settings and names that new audio files start from. The suffix functions share
 * one table lookup, whose shorter native range leaves out the formats that can only be imported.
 * Each working folder is a static record that an Initialize or Set call fills and the getters copy
 * out; an empty path in it means that no folder has been set yet. Names for temporary files and
 * recordings are built from those records, setting up the default folder first when it is still
 * empty. The output sample rate and the recorder's choices come from callbacks registered by
 * higher layers, with constants standing in until then.
 */
#include "CAudioFileFactory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "CAppError.h"
#include "CAudioFilePrms.h"
#include "CFileUtilities.h"
#include "CResourceUtilities.h"
#include "CXAlert.h"
#include "CXFileUtilities.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"
#include "UserFolders.h"

namespace {

// Pairs a suffix, dot included, with the type it stands for. The views point at string literals,
// so an entry's text stays valid for the whole run and can be handed on after the name it matched
// has changed.
struct ExtensionEntry {
    std::string_view extension;
    OSType type;
};

// Case-sensitive suffixes in lookup order; the first match wins. The last
// three are importable only.
constexpr std::array<ExtensionEntry, 18> kFileExtensionNames{{
    {".aif", kAudioFileTypeAIFF},  {".AIF", kAudioFileTypeAIFF},   {".Aif", kAudioFileTypeAIFF},
    {".Aiff", kAudioFileTypeAIFF}, {".aiff", kAudioFileTypeAIFF},  {".wav", kAudioFileTypeWAVE},
    {".WAV", kAudioFileTypeWAVE},  {".Wav", kAudioFileTypeWAVE},   {".wave", kAudioFileTypeWAVE},
    {".Wave", kAudioFileTypeWAVE}, {".sd2", kAudioFileTypeSDII},   {".SD2", kAudioFileTypeSDII},
    {".Sd2", kAudioFileTypeSDII},  {".sd2f", kAudioFileTypeSDII},  {".Sd2f", kAudioFileTypeSDII},
    {".mp3", kAudioFileTypeMP3},   {".Mp3", kAudioFileTypeMP3},    {".MP3", kAudioFileTypeMP3},
}};
// Length of the leading part of the table that holds AIFF, WAVE and SDII suffixes. It must grow
// with that part: a native suffix added behind the MP3 entries, or without raising this count,
// would be found by the full lookup but not by the native one.
constexpr std::size_t kNativeExtensionCount = 15;

// The types that can be opened directly. MP3 is absent on purpose of the checks below, which use
// this list to tell a native file from one that has to be imported.
constexpr std::array<OSType, 3> kFileFormatTypesArray{kAudioFileTypeAIFF, kAudioFileTypeWAVE, kAudioFileTypeSDII};

// The entry whose extension ends the name, among the first inCount entries.
const ExtensionEntry* FindExtension(std::string_view inName, std::size_t inCount = kFileExtensionNames.size())
{
    // With "take.mp3" the full range finds entry 15, while a count of 15 stops at entry 14 and
    // answers null. Mixed spellings that the table doesn't list, such as ".wAv", match nothing.
    for (std::size_t index = 0; index < inCount; ++index) {
        if (inName.ends_with(kFileExtensionNames[index].extension))
            return &kFileExtensionNames[index];
    }
    return nullptr;
}

// Copies a Pascal string, whose first byte is its length: for ".aif" that byte is 4, so 5 bytes
// are copied. The length can't exceed 255, so the copy fits the 256 bytes of a Str255.
void CopyPString(ConstStringPtr inSource, Str255& outDestination)
{
    std::memcpy(outDestination, inSource, static_cast<std::size_t>(inSource[0]) + 1);
}

// Suffixes given to new names, as Pascal strings with the length first. They can be changed at run
// time, but FindExtension matches against its fixed table and not against these.
Str255 gAIFFFileExtension = {4, '.', 'a', 'i', 'f'};
Str255 gWAVEFileExtension = {4, '.', 'w', 'a', 'v'};
Str255 gSDIIFileExtension = {4, '.', 's', 'd', '2'};
std::uint8_t gSetFileCreatorOnOpen = 0;
std::uint8_t gDelOvrwFilesOnDispose = 1;

// Callbacks into the layers above, null until registered. They are atomic so that one thread can
// replace a source while another fetches it.
std::atomic<CAudioFileFactory::OutSampleRateSource> gOutSampleRateSource{nullptr};
std::atomic<CAudioFileFactory::RecorderSettingSource> gNewRecFormatSource{nullptr};
std::atomic<CAudioFileFactory::RecorderSettingSource> gNewRecResolutionSource{nullptr};

std::string FolderPath(const FSSpec& inFolder)
{
    return CFileUtilities::GetPath(inFolder);
}

} // namespace

// One working folder: the place chosen at run time, and the fixed texts and keys used to find,
// check and report it. Only ref changes after construction.
struct CAudioFileFactory::FolderSetting {
    FSRef ref;
    const char* nameKey;          // key of the strings table; null for the batch folder
    std::int16_t accessEntry;     // entry of the folder-access string list
    const char* missingMessage;
    const char* notAccessibleMessage;
};

namespace {

// Being local to the function, the record is built on first use, so it is ready even if another
// file's static initialisation asks for it. The reference answered is to the one shared record,
// and writing through it changes the setting for everyone.
CAudioFileFactory::FolderSetting& gSuppFolder()
{
    static CAudioFileFactory::FolderSetting setting{
        {}, UserFolders::kSupportFilesFolderName, CAudioFileFactory::kSuppFolderAccessEntry,
        "Error: It is impossible to assign this folder for Support files. Please check if it exists on disk.",
        "Error: It is impossible to assign this folder for Support files."};
    return setting;
}

CAudioFileFactory::FolderSetting& gOvrwFolder()
{
    static CAudioFileFactory::FolderSetting setting{
        {}, UserFolders::kOverviewFilesFolderName, CAudioFileFactory::kOvrwFolderAccessEntry,
        "Error: It is impossible to assign this folder for Overview files. Please check if it exists on disk.",
        "Error: It is impossible to assign this folder for Overviews files."};
    return setting;
}

CAudioFileFactory::FolderSetting& gTempFolder()
{
    static CAudioFileFactory::FolderSetting setting{
        {}, UserFolders::kTemporaryFilesFolderName, CAudioFileFactory::kTempFolderAccessEntry,
        "Error: It is impossible to assign this folder for Temp files. Please check if it exists on disk.",
        "Error: It is impossible to assign this folder for Temp files."};
    return setting;
}

CAudioFileFactory::FolderSetting& gRecFolder()
{
    static CAudioFileFactory::FolderSetting setting{
        {}, UserFolders::kNewAudioFilesFolderName, CAudioFileFactory::kRecFolderAccessEntry,
        "Error: It is impossible to assign this folder for New Audio files. Please check if it exists on disk.",
        "Error: It is impossible to assign this folder for New Audio files."};
    return setting;
}

// Has no name of its own to look up, so it must not be passed to InitializeFolderInDefaultPlace;
// InitializeRecFolderFSSpec copies the recording folder into it instead. That is also why it
// shares that folder's access entry and messages.
CAudioFileFactory::FolderSetting& gBatchProcFolder()
{
    static CAudioFileFactory::FolderSetting setting{
        {}, nullptr, CAudioFileFactory::kRecFolderAccessEntry,
        "Error: It is impossible to assign this folder for New Audio files. Please check if it exists on disk.",
        "Error: It is impossible to assign this folder for New Audio files."};
    return setting;
}

} // namespace

// ---- Types and extensions ------------------------------------------------------

bool CAudioFileFactory::IsAudioFileOSTypeSupported(OSType inType)
{
    return std::find(kFileFormatTypesArray.begin(), kFileFormatTypesArray.end(), inType) !=
           kFileFormatTypesArray.end();
}

// Searches the native entries alone, so "take.wav" is supported and "take.mp3" is not. A null name
// counts as unsupported, without a report.
bool CAudioFileFactory::IsAudioFileNameExtSupported(const CXString* inName)
{
    return inName != nullptr && FindExtension(inName->GetUTF8(), kNativeExtensionCount) != nullptr;
}

// Judges by the name only; the file's stored type isn't consulted.
bool CAudioFileFactory::IsAudioFileFormatSupportedByImport(const FSRef* inFileRef)
{
    if (inFileRef == nullptr)
        return false;
    const ExtensionEntry* entry = FindExtension(FileSystem::GetName(inFileRef->path));
    return entry != nullptr && entry->type == kAudioFileTypeMP3;
}

// Uses the whole table, so MP3 is a possible answer. When no suffix matches, outType keeps what
// the caller put there; null arguments are reported and answered with false.
bool CAudioFileFactory::ExtensionToOSType(const CXString* inName, OSType* outType)
{
    try {
        LException::ThrowIfNil(inName);
        LException::ThrowIfNil(outType);
        const ExtensionEntry* entry = FindExtension(inName->GetUTF8());
        if (entry == nullptr)
            return false;
        *outType = entry->type;
        return true;
    } catch (const LException& inException) {
        DoErrorDebug("Error into ExtensionToOSType", inException.GetErrorCode());
    }
    return false;
}

// The stored file type decides first and the name's suffix is the fallback, so a file typed WAVE
// but named "x.aif" is WAVE. True doesn't imply a native type, since the suffix may say MP3.
bool CAudioFileFactory::GetAudioFileType(const FSRef* inFileRef, OSType* outType)
{
    try {
        // Checked before the file reference, so that outType already reads unknown if the
        // reference turns out to be null or its type can't be read.
        LException::ThrowIfNil(outType);
        *outType = kAudioFileTypeUnknown;
        LException::ThrowIfNil(inFileRef);
        OSType finderType = 0;
        LException::ThrowIfError(CXFileUtilities::FSRefGetFileType(*inFileRef, finderType));
        // AIFC isn't in the list of native types, so without this mapping such a file would be
        // judged by its name alone.
        if (finderType == kAudioFileTypeAIFC)
            finderType = kAudioFileTypeAIFF;
        *outType = finderType;
        if (IsAudioFileOSTypeSupported(finderType))
            return true;
        const CXString name(FileSystem::GetName(inFileRef->path));
        // If the suffix is unknown too, the answer is false and outType still holds the
        // unsupported stored type, not the unknown type.
        return ExtensionToOSType(&name, outType);
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileFactory::GetAudioFileType FAILED!!", inException.GetErrorCode());
    }
    return false;
}

bool CAudioFileFactory::IsAudioFileFormatSupported(const FSRef* inFileRef)
{
    OSType type = kAudioFileTypeUnknown;
    // The second test is needed because GetAudioFileType also succeeds for MP3 suffixes, which
    // have to go through import.
    return GetAudioFileType(inFileRef, &type) && IsAudioFileOSTypeSupported(type);
}

// Recognises importable suffixes as well as native ones. outExtension is optional, gets the suffix
// with its dot, and is left alone when nothing matches.
bool CAudioFileFactory::HasExtension(const CXString* inName, CXString* outExtension)
{
    if (inName == nullptr) {
        DoErrorDebug("Error into HasExtension", kErrNilPointer);
        return false;
    }
    const ExtensionEntry* entry = FindExtension(inName->GetUTF8());
    if (entry == nullptr)
        return false;
    if (outExtension != nullptr)
        outExtension->AssignUTF8(entry->extension);
    return true;
}

// Removes one known suffix at most: "a.wav.aif" becomes "a.wav", and "Take.1" stays as it is with
// the answer false. A name that is nothing but a suffix ends up empty.
bool CAudioFileFactory::RemoveExtension(CXString* ioName)
{
    if (ioName == nullptr)
        return false;
    const ExtensionEntry* entry = FindExtension(ioName->GetUTF8());
    if (entry == nullptr)
        return false;
    const std::string& name = ioName->GetUTF8();
    ioName->AssignUTF8(std::string_view(name).substr(0, name.size() - entry->extension.size()));
    return true;
}

// Replaces a known suffix and otherwise appends: "take.aif" with ".wav" gives "take.wav", but
// "take.txt" gives "take.txt.wav", because an unknown ending is taken as part of the name.
OSStatus CAudioFileFactory::AddExtension(CXString* ioName, const CXString* inExtension)
{
    if (ioName == nullptr || inExtension == nullptr) {
        DoErrorDebug("Error into AddExtension", kErrNilPointer);
        return ToShortStatus(kErrNilPointer);
    }
    RemoveExtension(ioName);
    ioName->Append(*inExtension);
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::AppendToFileName(CXString* ioName, const CXString* inText)
{
    if (ioName == nullptr || inText == nullptr) {
        DoErrorDebug("Error into AppendToFileName", kErrNilPointer);
        return ToShortStatus(kErrNilPointer);
    }
    CXString extension;
    // The text goes in front of the suffix, so "Song.wav" with "-L" becomes "Song-L.wav". The
    // suffix has to be saved before RemoveExtension drops it, and it comes back in the same
    // spelling.
    if (HasExtension(ioName, &extension)) {
        RemoveExtension(ioName);
        ioName->Append(*inText);
        ioName->Append(extension);
    } else {
        ioName->Append(*inText);
    }
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::AddExtension(CXString* ioName, OSType inType, CXString* outExtension)
{
    if (ioName == nullptr) {
        DoErrorDebug("Error into AddExtension", kErrNilPointer);
        return ToShortStatus(kErrNilPointer);
    }
    if (const ExtensionEntry* entry = FindExtension(ioName->GetUTF8()); entry != nullptr) {
        // A suffix that already fits the type is kept in its own spelling: "Take.wave" stays so
        // for WAVE, whatever suffix is configured. For AIFF the same name loses ".wave" and gets
        // the configured AIFF suffix.
        if (entry->type == inType) {
            if (outExtension != nullptr)
                outExtension->AssignUTF8(entry->extension);
            return kStatusNoErr;
        }
        RemoveExtension(ioName);
    }
    ConstStringPtr configured = nullptr;
    if (inType == kAudioFileTypeSDII)
        configured = gSDIIFileExtension;
    else if (inType == kAudioFileTypeWAVE)
        configured = gWAVEFileExtension;
    else if (inType == kAudioFileTypeAIFF)
        configured = gAIFFFileExtension;
    // A type without a configured suffix gives an empty one. The name then ends without an
    // extension, its former known one having been removed above, and outExtension is emptied too.
    const CXString extension = configured != nullptr ? CXString(configured) : CXString();
    ioName->Append(extension);
    if (outExtension != nullptr)
        outExtension->Assign(extension);
    return kStatusNoErr;
}

// Maps the recorder's format numbers 1 to 3. Any other number is reported and gives the unknown
// type, which callers have to expect.
OSType CAudioFileFactory::AudioFileFormatID2Type(std::int16_t inFormatID)
{
    switch (inFormatID) {
    case 1:
        return kAudioFileTypeAIFF;
    case 2:
        return kAudioFileTypeWAVE;
    case 3:
        return kAudioFileTypeSDII;
    default:
        DoErrorDebug("CAudioFileFactory::AudioFileFormatID2Type unknown format ID", kStatusBadArgument);
        return kAudioFileTypeUnknown;
    }
}

OSStatus CAudioFileFactory::AudioFileBitSampleID2BitSample(std::int16_t inID, std::uint32_t* outBits,
                                                           std::uint8_t* outFloats)
{
    // Indexed by the ID less one. IDs 4 and 5 both mean 32 bits and differ only in the float flag:
    // 3 gives 24 bits as integers, 5 gives 32 bits as floats. The range check below keeps the
    // index inside the table and leaves both outputs untouched on a bad ID.
    static constexpr std::uint32_t kBits[] = {8, 16, 24, 32, 32};
    if (inID < 1 || inID > 5 || outBits == nullptr || outFloats == nullptr) {
        DoErrorDebug("CAudioFileFactory::AudioFileBitSampleID2BitSample failed", kStatusBadArgument);
        return kStatusBadArgument;
    }
    *outBits = kBits[inID - 1];
    *outFloats = inID == 5 ? 1 : 0;
    return kStatusNoErr;
}

// Answers a pointer to the live setting, not a copy, so its text changes with the next
// SetAIFFFileExtension. The WAVE and SDII getters do the same.
ConstStringPtr CAudioFileFactory::GetAIFFFileExtension()
{
    return gAIFFFileExtension;
}

ConstStringPtr CAudioFileFactory::GetWAVEFileExtension()
{
    return gWAVEFileExtension;
}

ConstStringPtr CAudioFileFactory::GetSDIIFileExtension()
{
    return gSDIIFileExtension;
}

// Null leaves the current suffix in place. The text is used as given, so it has to bring its own
// dot.
void CAudioFileFactory::SetAIFFFileExtension(ConstStringPtr inExtension)
{
    if (inExtension != nullptr)
        CopyPString(inExtension, gAIFFFileExtension);
}

void CAudioFileFactory::SetWAVEFileExtension(ConstStringPtr inExtension)
{
    if (inExtension != nullptr)
        CopyPString(inExtension, gWAVEFileExtension);
}

void CAudioFileFactory::SetSDIIFileExtension(ConstStringPtr inExtension)
{
    if (inExtension != nullptr)
        CopyPString(inExtension, gSDIIFileExtension);
}

OSStatus CAudioFileFactory::GetNewAudioFileDefaults(CAudioFilePrms* outPrms, CXString* outName)
{
    try {
        LException::ThrowIfNil(outPrms);
        // 16-bit integer samples stand unless the recorder's resolution is one of the IDs 1 to 5,
        // so an ID out of range isn't an error here.
        std::uint32_t bits = 16;
        std::uint8_t floats = 0;
        const std::int16_t resolution = GetNewRecSampleResolution();
        if (resolution >= 1 && resolution <= 5)
            AudioFileBitSampleID2BitSample(resolution, &bits, &floats);
        const OSType type = AudioFileFormatID2Type(GetNewRecAudioFileFormat());
        // The byte order goes with the container: big-endian for SDII and AIFF, little-endian for
        // WAVE. With an unknown format neither branch runs, and outPrms keeps the type and order
        // it came with.
        if (type == kAudioFileTypeSDII || type == kAudioFileTypeAIFF) {
            outPrms->SetFileType(type);
            outPrms->SetByteOrder(kByteOrderBigEndian);
        } else if (type == kAudioFileTypeWAVE) {
            outPrms->SetFileType(type);
            outPrms->SetByteOrder(kByteOrderLittleEndian);
        }
        outPrms->SetSamplingFreq(GetAudioDriverOutSampleRate());
        outPrms->SetBitPerSample(static_cast<std::uint16_t>(bits));
        outPrms->Set32BitsAreFloats(floats);
        outPrms->SetNumOfChannels(2);
        if (outName != nullptr) {
            outName->Assign("Untitled");
            // Takes the type from outPrms and not from the local variable, so the suffix agrees
            // with the parameters even when the recorder's format was unknown.
            LException::ThrowIfError(AddExtension(outName, outPrms->GetAudioFileType(), nullptr));
        }
        return kStatusNoErr;
    } catch (const LException& inException) {
        DoErrorDebug("Error in CAudioFileFactory::GetNewAudioFileDefaults", inException.GetErrorCode());
        return ToShortStatus(inException.GetErrorCode());
    }
}

// ---- Folders -----------------------------------------------------------------------

OSStatus CAudioFileFactory::InitializeFolderFSSpecFromApp()
{
    // Stops at the first failure, leaving the folders later in the sequence unset. The batch
    // folder needs no step of its own because the recording step fills it.
    OSStatus status = InitializeTempFolderFSSpec(nullptr);
    if (status == kStatusNoErr)
        status = InitializeOvrwFolderFSSpec(nullptr);
    if (status == kStatusNoErr)
        status = InitializeRecFolderFSSpec(nullptr);
    if (status == kStatusNoErr)
        status = InitializeSuppFolderFSSpec(nullptr);
    if (status != kStatusNoErr)
        DoErrorDebug("CAudioFileFactory::InitializeFolderFSSpecFromApp failed", status);
    return status;
}

OSStatus CAudioFileFactory::InitializeSuppFolderFSSpec(const FSSpec* inFolder)
{
    return inFolder != nullptr ? SetSuppFolderFSSpec(*inFolder) : InitializeFolderInDefaultPlace(gSuppFolder(), false);
}

OSStatus CAudioFileFactory::InitializeOvrwFolderFSSpec(const FSSpec* inFolder)
{
    return inFolder != nullptr ? SetOvrwFolderFSSpec(*inFolder) : InitializeFolderInDefaultPlace(gOvrwFolder(), false);
}

OSStatus CAudioFileFactory::InitializeTempFolderFSSpec(const FSSpec* inFolder)
{
    return inFolder != nullptr ? SetTempFolderFSSpec(*inFolder) : InitializeFolderInDefaultPlace(gTempFolder(), false);
}

OSStatus CAudioFileFactory::InitializeRecFolderFSSpec(const FSSpec* inFolder)
{
    if (inFolder != nullptr)
        return SetRecFolderFSSpec(*inFolder);
    const OSStatus status = InitializeFolderInDefaultPlace(gRecFolder(), true);
    // Only the default placement carries over to the batch folder; a recording folder chosen by
    // the caller returns above and leaves the batch folder alone. The copy is made whatever the
    // status, so after a failure it takes the recording folder's previous value.
    gBatchProcFolder().ref = gRecFolder().ref;
    return status;
}

// Picks a parent folder, then looks for the setting's named folder in it. The parent is
// Application Support, or Music with inInMusicFolder. A failure before the lookup returns early
// and leaves the old reference in place.
OSStatus CAudioFileFactory::InitializeFolderInDefaultPlace(FolderSetting& ioFolder, bool inInMusicFolder)
{
    const CXString name = CResourceUtilities::GetStringByID(kStringsTable, ioFolder.nameKey);
    FSSpec parent;
    OSStatus status = kStatusNoErr;
    if (!inInMusicFolder) {
        status = GetApplicationSupportFolder(&parent, ioFolder.accessEntry);
        if (status != kStatusNoErr)
            return status;
    } else {
        status = CFileUtilities::GetUserFolderFSSpecByID(parent, UserFolders::kMusicDocumentsFolderType);
        if (status == kStatusNoErr)
            status = CFileUtilities::VerifyDirRdWrPrivileges(parent, kFolderAccessStringList, ioFolder.accessEntry);
        // Reached when Music can't be found as well as when it can't be read and written. The
        // fallback folder must pass the same access check, and its failure is final.
        if (status != kStatusNoErr) {
            // No usable Music folder: the folder goes beside the program.
            status = CFileUtilities::GetApplicationDirFSSpec(parent);
            if (status == kStatusNoErr)
                status =
                    CFileUtilities::VerifyDirRdWrPrivileges(parent, kFolderAccessStringList, ioFolder.accessEntry);
            if (status != kStatusNoErr)
                return status;
        }
    }
    const std::string parentPath = FolderPath(parent);
    const LStr255 macName = name.ToStr255();
    std::int16_t lookup = 0;
    // The lookup takes the name as a Pascal string, while the stored path is joined from the full
    // UTF-8 name. The path changes only when the lookup succeeds; the function's status is
    // whatever the lookup left in its 16-bit result, zero if it left nothing.
    if (CFileUtilities::IsFolderExisting(FileSystem::GetVolumeRefNum(parentPath), parentPath,
                                        macName.GetStringPtr(), true, &lookup))
        ioFolder.ref.path = FileSystem::Join(parentPath, name.GetUTF8());
    return lookup;
}

OSStatus CAudioFileFactory::SetFolder(FolderSetting& ioFolder, const FSSpec& inFolder)
{
    std::int16_t lookup = 0;
    FSSpec folder = inFolder;
    // An empty name means that the parent path is itself the folder meant. It is then created when
    // missing, which counts as existing; a spec with a name goes through IsFolderExisting instead.
    const bool exists = folder.name.empty() ? FileSystem::IsFolder(folder.parent) ||
                                                  FileSystem::CreateFolders(folder.parent) == kStatusNoErr
                                            : CFileUtilities::IsFolderExisting(&folder, true, &lookup);
    if (!exists) {
        DoErrorByID(kStringsTable, ioFolder.missingMessage, kStatusFolderMissing);
        return kStatusFolderMissing;
    }
    // A folder without the needed access is reported to the user here and the previous one stays
    // in force, yet the status is kStatusNoErr. Callers that must know which folder is in use have
    // to read it back.
    if (CFileUtilities::VerifyDirRdWrPrivileges(folder, kFolderAccessStringList, ioFolder.accessEntry) !=
        kStatusNoErr) {
        DoErrorByID(kStringsTable, ioFolder.notAccessibleMessage, kStatusUserCanceled);
        return kStatusNoErr;
    }
    ioFolder.ref.path = FolderPath(folder);
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::SetSuppFolderFSSpec(const FSSpec& inFolder)
{
    return SetFolder(gSuppFolder(), inFolder);
}

OSStatus CAudioFileFactory::SetOvrwFolderFSSpec(const FSSpec& inFolder)
{
    return SetFolder(gOvrwFolder(), inFolder);
}

OSStatus CAudioFileFactory::SetTempFolderFSSpec(const FSSpec& inFolder)
{
    return SetFolder(gTempFolder(), inFolder);
}

OSStatus CAudioFileFactory::SetRecFolderFSSpec(const FSSpec& inFolder)
{
    return SetFolder(gRecFolder(), inFolder);
}

OSStatus CAudioFileFactory::SetBatchProcFolderFSSpec(const FSSpec& inFolder)
{
    return SetFolder(gBatchProcFolder(), inFolder);
}

// Follows the rules of SetFolder for a reference instead of a spec, except that a missing folder
// is never created. A missing folder gives an error status, an inaccessible one a message and
// kStatusNoErr, and both keep the previous setting.
OSStatus CAudioFileFactory::SetBatchProcFolderFSRef(const FSRef* inFolder)
{
    if (inFolder == nullptr)
        return kStatusBadArgument;
    FolderSetting& batch = gBatchProcFolder();
    if (!CXFileUtilities::ExistsOnDisk(inFolder) || !FileSystem::IsFolder(inFolder->path)) {
        DoErrorByID(kStringsTable, batch.missingMessage, kStatusFolderMissing);
        return kStatusFolderMissing;
    }
    if (!CXFileUtilities::VerifyDirRdWrPrivileges(*inFolder)) {
        DoErrorByID(kStringsTable, batch.notAccessibleMessage, kStatusUserCanceled);
        return kStatusNoErr;
    }
    batch.ref = *inFolder;
    return kStatusNoErr;
}

// Succeeds for a folder that was never set, handing out an empty reference, so callers should test
// IsEmpty on the result.
OSStatus CAudioFileFactory::CopyFolderRef(const FolderSetting& inFolder, FSRef* outFolder)
{
    if (outFolder == nullptr)
        return kStatusBadArgument;
    *outFolder = inFolder.ref;
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::CopyFolderSpec(const FolderSetting& inFolder, FSSpec* outFolder)
{
    if (outFolder == nullptr)
        return kStatusBadArgument;
    return CXFileUtilities::FSRefGetFSSpec(inFolder.ref, *outFolder);
}

// Answers 0 for an unset folder instead of asking for the volume of an empty path.
std::int16_t CAudioFileFactory::FolderVolume(const FolderSetting& inFolder)
{
    return inFolder.ref.IsEmpty() ? 0 : CXFileUtilities::FSRefGetVolumeRefNum(inFolder.ref);
}

OSStatus CAudioFileFactory::GetSuppFolderFSRef(FSRef* outFolder)
{
    return CopyFolderRef(gSuppFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetOvrwFolderFSRef(FSRef* outFolder)
{
    return CopyFolderRef(gOvrwFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetTempFolderFSRef(FSRef* outFolder)
{
    return CopyFolderRef(gTempFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetRecFolderFSRef(FSRef* outFolder)
{
    return CopyFolderRef(gRecFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetBatchProcFolderFSRef(FSRef* outFolder)
{
    return CopyFolderRef(gBatchProcFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetTempFolderFSSpec(FSSpec* outFolder)
{
    return CopyFolderSpec(gTempFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetOvrwFolderFSSpec(FSSpec* outFolder)
{
    return CopyFolderSpec(gOvrwFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetRecFolderFSSpec(FSSpec* outFolder)
{
    return CopyFolderSpec(gRecFolder(), outFolder);
}

OSStatus CAudioFileFactory::GetBatchProcFolderFSSpec(FSSpec* outFolder)
{
    return CopyFolderSpec(gBatchProcFolder(), outFolder);
}

std::int16_t CAudioFileFactory::GetTempFoldervRefNum()
{
    return FolderVolume(gTempFolder());
}

std::int16_t CAudioFileFactory::GetOvrwFoldervRefNum()
{
    return FolderVolume(gOvrwFolder());
}

std::int16_t CAudioFileFactory::GetRecFoldervRefNum()
{
    return FolderVolume(gRecFolder());
}

// outFolder is filled in before the access check, so it may hold a path even though the status is
// an error; use it only after kStatusNoErr.
OSStatus CAudioFileFactory::GetApplicationSupportFolder(FSSpec* outFolder, long inAccessEntry)
{
    if (outFolder == nullptr)
        return kStatusBadArgument;
    const OSStatus status =
        CFileUtilities::GetUserFolderFSSpecByID(*outFolder, UserFolders::kApplicationSupportFolderType);
    if (status != kStatusNoErr)
        return status;
    return CFileUtilities::VerifyDirRdWrPrivileges(*outFolder, kFolderAccessStringList,
                                                   static_cast<std::int16_t>(inAccessEntry));
}

OSStatus CAudioFileFactory::VerifyRdWrPrivilegesAccessToFolders()
{
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::DoWarningLowHDSpace(std::uint8_t inOverviewFolder, std::uint8_t inTempFolder,
                                                std::uint8_t inRecFolder, std::uint32_t inMinimumBytes)
{
    // A folder the caller didn't ask about is never low, nor is a volume whose free space can't be
    // read, so a failed query raises no warning. The limit itself counts as low: with a minimum of
    // 1000 bytes, 1000 free warns and 1001 doesn't.
    auto isLow = [inMinimumBytes](std::uint8_t inAsked, std::int16_t inVolume) {
        if (inAsked == 0)
            return false;
        std::uint64_t freeBytes = 0;
        return CXFileUtilities::GetDiskSpace(inVolume, &freeBytes, nullptr) == kStatusNoErr &&
               freeBytes <= inMinimumBytes;
    };
    // The three results are combined before anything is shown, so the user gets one question even
    // when several folders are short of space.
    const bool overviewLow = isLow(inOverviewFolder, GetOvrwFoldervRefNum());
    const bool tempLow = isLow(inTempFolder, GetTempFoldervRefNum());
    const bool recLow = isLow(inRecFolder, GetRecFoldervRefNum());
    const bool low = overviewLow || tempLow || recLow;
    if (!low)
        return kStatusNoErr;
    static constexpr const char* kLowSpaceQuestion =
        "WARNING: the free space on the HD volume used by the application for its internal files is critically "
        "low. The next operation may fail for this. Do you wish to continue?";
    const std::int16_t answer =
        DoWarningConfirmByID(kStringsTable, kLowSpaceQuestion, 0, nullptr, kAlertDefaultText, kAlertDefaultText, nullptr);
    // Answer 2 stops the operation, and any other answer lets it go on.
    return answer == 2 ? kStatusUserCanceled : kStatusNoErr;
}

// ---- Settings --------------------------------------------------------------------------

std::uint8_t CAudioFileFactory::GetDelOvrwFilesOnDispose()
{
    return gDelOvrwFilesOnDispose;
}

void CAudioFileFactory::SetDelOvrwFilesOnDispose(std::uint8_t inDelete)
{
    gDelOvrwFilesOnDispose = inDelete;
}

std::uint8_t CAudioFileFactory::GetSetFileCreatorOnOpen()
{
    return gSetFileCreatorOnOpen;
}

void CAudioFileFactory::SetSetFileCreatorOnOpen(std::uint8_t inSet)
{
    gSetFileCreatorOnOpen = inSet;
}

// ---- Names ---------------------------------------------------------------------------------

std::string CAudioFileFactory::GetTempFileCFURL(std::int16_t inVolume)
{
    try {
        std::string url;
        // A volume of zero or more uses the configured temporary folder, set up now if still
        // empty. A negative one passes no folder and leaves the place to CXFileUtilities.
        if (inVolume >= 0) {
            if (gTempFolder().ref.IsEmpty()) {
                DoErrorDebug("gTempFolderFSRef is not initialized into CAudioFileFactory::GetTempFileCFURL", 0);
                LException::ThrowIfError(InitializeTempFolderFSSpec(nullptr));
            }
            url = CXFileUtilities::GetTempFileCFURL(inVolume, &gTempFolder().ref);
        } else {
            url = CXFileUtilities::GetTempFileCFURL(inVolume, nullptr);
        }
        // An empty URL is turned into an exception so that it is reported like the other failures.
        // The caller still sees an empty string, the one sign of failure here.
        if (url.empty())
            LException::Throw(kErrNilPointer);
        return url;
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileFactory::GetTempFileFSRef failed", inException.GetErrorCode());
    }
    return std::string();
}

std::string CAudioFileFactory::GetNewRecCFURL(const CXString* inName)
{
    try {
        if (gRecFolder().ref.IsEmpty()) {
            DoErrorDebug("gRecFolderFSSpec is not initialized into CAudioFileFactory::InitializeLastRecordingID", 0);
            LException::ThrowIfError(InitializeRecFolderFSSpec(nullptr));
        }
        // Works on a copy, so the caller's name keeps its text; null gives "New Recording".
        CXString name(inName != nullptr ? *inName : CXString("New Recording"));
        CXString extension;
        // Hands back the suffix actually used, which may be the one the name already had, because
        // the search for a free name below takes it separately along with the range 1 to
        // kMaxRecordingNumber.
        LException::ThrowIfError(AddExtension(&name, AudioFileFormatID2Type(GetNewRecAudioFileFormat()), &extension));
        const std::string url = CXFileUtilities::GetNotExistingFileCFURL(&gRecFolder().ref, &name, &extension, 1,
                                                                         kMaxRecordingNumber);
        if (url.empty())
            LException::Throw(kErrNilPointer);
        return url;
    } catch (const LException& inException) {
        DoErrorDebug("CAudioFileFactory::InitializeLastRecordingID failed", inException.GetErrorCode());
    }
    return std::string();
}

// ---- Services of the layers above --------------------------------------------------------

void CAudioFileFactory::SetOutSampleRateSource(OutSampleRateSource inSource)
{
    gOutSampleRateSource.store(inSource);
}

float CAudioFileFactory::GetAudioDriverOutSampleRate()
{
    // The source is loaded once into a local and then both tested and called. Loading it again for
    // the call could fetch a null stored by another thread after the test.
    if (const OutSampleRateSource source = gOutSampleRateSource.load(); source != nullptr)
        return source();
    DoErrorDebug("CAudioDriverRouter::sGetAudioDriverOutSampleRate: no current audio driver", 0);
    return kDefaultOutSampleRate;
}

void CAudioFileFactory::SetNewRecSettingsSources(RecorderSettingSource inFormatID,
                                                 RecorderSettingSource inResolutionID)
{
    // These are two separate stores: a reader on another thread may briefly pair the new format
    // source with the old resolution source. Passing null for either brings back its default.
    gNewRecFormatSource.store(inFormatID);
    gNewRecResolutionSource.store(inResolutionID);
}

std::int16_t CAudioFileFactory::GetNewRecAudioFileFormat()
{
    const RecorderSettingSource source = gNewRecFormatSource.load();
    return source != nullptr ? source() : kDefaultNewRecFormatID;
}

std::int16_t CAudioFileFactory::GetNewRecSampleResolution()
{
    const RecorderSettingSource source = gNewRecResolutionSource.load();
    return source != nullptr ? source() : kDefaultNewRecResolutionID;
}
