// CAudioFileFactory: creation of audio files and the registry of the open
// physical files and registered temporary files.

#include <new>

#include "AudioFormatStatus.h"
#include "CAppError.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioFileHeader.h"
#include "CAudioFilePrms.h"
#include "CAudioFileRAM.h"
#include "CAudioLoop.h"
#include "CFile.h"
#include "CPhDirectFile.h"
#include "CPhEditableFile.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CTempFile.h"
#include "CXAlert.h"
#include "CXFileUtilities.h"
#include "FileSystem.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// The one factory instance, owned by this pointer. It is null before
// CreateAudioFileFactoryStaticInstance, after disposal and after a failed allocation, so users of
// GetAudioFileFactory must expect null.
CAudioFileFactory* gAudioFileFactory = nullptr;

// GetOvrwFile gives this type to the cache files it makes, and ReleaseAll passes it as the filter
// when it empties the overview folder. The two uses must stay the same.
constexpr OSType kOverviewFileType = TypeCode("VMov");
constexpr const char* kFileLoadedMessage =
    "Error: this file is already loaded into the Project and cannot be replaced by this command. Please use a "
    "different name or, if applicable, the 'Save As' command";

// Hands the code back after reporting it, so that a failing branch can report and return in one
// statement. It is for debug reports; text for the user goes through PostFileErrorMessage.
OSStatus Reported(const char* inReport, OSStatus inCode)
{
    DoErrorDebug(inReport, inCode);
    return inCode;
}

// Entries of string list 12001 for the file errors that have their own text.
std::int16_t FileErrorEntry(OSStatus inCode)
{
    // Zero means that the code has no entry of its own. FileErrorText then looks elsewhere for a
    // text, and PostFileErrorMessage checks whether the code is a silent one. For example, 11101
    // gives entry 3, while 11107 and 11406 share entry 19.
    switch (inCode) {
    case 11100: return 2;
    case 11101: return 3;
    case 11102: return 4;
    case 11560: return 5;
    case 11561: return 6;
    case -10890: return 7;
    case 11400: return 15;
    case 11401: return 16;
    case 11402: return 17;
    case 11404: return 18;
    case 11107: // an AIFC compression the program does not decode (u-law, IMA 4:1, 64-bit float...)
    case 11300:
    case 11301:
    case 11406: return 19;
    case kStatusChangedByAnotherProgram: return 20;
    case kStatusTooLongForFormat: return 21;
    case kStatusReplacedByAnotherProgram: return 23;
    case kStatusBadSampleRate: return 24;
    case kStatusEditReadsAnotherProgramsChange: return 27;
    case kStatusPlaybackFileCutShort: return 28;
    case kStatusChunkPastEnd: return 29;
    default: return 0;
    }
}

// Drops a new audio file and clears the result on failure.
void ReleaseResult(CAudioFile** ioFile)
{
    // Accepts a null address and an empty result, so the catch blocks can call it however far
    // construction got. Clearing the pointer keeps the caller from using a file that was given up.
    if (ioFile != nullptr && *ioFile != nullptr) {
        (*ioFile)->Release(nullptr);
        *ioFile = nullptr;
    }
}

} // namespace

CAudioFileFactory::~CAudioFileFactory()
{
    // The status of ReleaseAll has nowhere to go from a destructor and is dropped.
    ReleaseAll();
}

// ---- The instance --------------------------------------------------------------------------

OSStatus CAudioFileFactory::CreateAudioFileFactoryStaticInstance()
{
    // A second call first disposes the earlier factory, which releases its registered files. If
    // the new allocation fails there is no factory at all, not the old one.
    DisposeAudioFileFactoryStaticInstance();
    gAudioFileFactory = new (std::nothrow) CAudioFileFactory();
    return gAudioFileFactory != nullptr ? kStatusNoErr : kErrNilPointer;
}

CAudioFileFactory* CAudioFileFactory::GetAudioFileFactory()
{
    return gAudioFileFactory;
}

void CAudioFileFactory::DisposeAudioFileFactoryStaticInstance()
{
    // The global is cleared before the delete, so code that runs during the teardown and asks for
    // the factory gets null and not a half-destroyed object. Deleting null does nothing, so a
    // repeated call is harmless.
    CAudioFileFactory* factory = gAudioFileFactory;
    gAudioFileFactory = nullptr;
    delete factory;
}

CPhysicalFile* CAudioFileFactory::NewPhysicalFile(bool inEditable)
{
    // The nothrow form returns null when memory runs out; callers turn that into an exception with
    // ThrowIfNil.
    if (inEditable)
        return new (std::nothrow) CPhEditableFile();
    return new (std::nothrow) CPhDirectFile();
}

// ---- Opening -------------------------------------------------------------------------------

OSStatus CAudioFileFactory::GetAudioFileFromFile(CAudioFile** outFile, const FSRef* inFileRef,
                                                 std::uint8_t inWithOverview, std::uint16_t inProperties,
                                                 std::uint8_t inRegister, std::uint8_t inEditable, std::uint8_t inRaw,
                                                 const CAudioFilePrms* inRawPrms)
{
    if (outFile == nullptr || inFileRef == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    // The registry is asked first, so that a file which is already open is shared through its
    // physical file. On a hit inProperties, inRegister, inEditable and inRaw have no effect,
    // because the existing physical file is used as it stands.
    OSStatus status = SearchForFSRef(outFile, inFileRef, inProperties, inWithOverview, 0);
    // Only this status leads to opening the file. A registered file that could not be wrapped
    // returns its own error and is not opened a second time.
    if (status == kStatusFileNotRegistered) {
        status = CreateNewAudioFileHD(outFile, inFileRef, inWithOverview, inProperties, inRegister, inEditable, 0,
                                      inRaw, inRawPrms);
        // The creator is stamped only on a file that was just opened and only when the setting
        // asks for it. The info is read first so that its other fields are written back unchanged.
        // A failure here does not fail the open.
        if (status == kStatusNoErr && GetSetFileCreatorOnOpen() != 0) {
            FileInfo info;
            if (FileSystem::GetFileInfo(inFileRef->path, info) == kStatusNoErr) {
                info.fileCreator = kAudioFileCreator;
                FileSystem::SetFileInfo(inFileRef->path, info);
            }
        }
    }
    // The search and the creation only make debug reports, so the message for the user is posted
    // once, here.
    if (status != kStatusNoErr)
        PostFileErrorMessage(status, inFileRef->path);
    return status;
}

// Makes a new audio file on top of an already registered physical file. The unnamed properties
// argument is ignored: a RAM file gets kPropertiesAll and a disk file gets kPropertiesShared.
OSStatus CAudioFileFactory::SearchForFSRef(CAudioFile** outFile, const FSRef* inFileRef, std::uint16_t,
                                           std::uint8_t inWithOverview, std::uint8_t inInMemory)
{
    if (outFile == nullptr || inFileRef == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    TPPArrayIterator<CPhysicalFile*> iterator(mRegistry);
    CPhysicalFile* physicalFile = nullptr;
    while (iterator.Next(physicalFile)) {
        FSRef fileRef;
        // Entries that are null or cannot name their file are skipped, so one of them does not end
        // the search.
        if (physicalFile == nullptr || physicalFile->GetOrgFileSpecifier(&fileRef) != kStatusNoErr ||
            !CXFileUtilities::CompareFSRefs(fileRef, *inFileRef))
            continue;
        try {
            // The result is stored in outFile before Initialize runs, so that ReleaseResult in the
            // catch block can drop a file that is only partly set up.
            if (inInMemory != 0) {
                auto* file = LException::ThrowIfNil(new (std::nothrow) CAudioFileRAM());
                *outFile = file;
                LException::ThrowIfError(file->Initialize(physicalFile, kPropertiesAll));
                // The sample buffer belongs to the physical file, so only the first RAM file on it
                // allocates and loads. Later ones find the buffer and use it. The buffer must
                // exist at its full size before the samples are loaded into it.
                if (!physicalFile->HasSampleDataBuffer()) {
                    LException::ThrowIfError(physicalFile->InitializeSampleDataBuffer(
                        physicalFile->Frames2Bytes(physicalFile->GetNumOfFrames())));
                    LException::ThrowIfError(file->LoadAudioSamplesIntoBuffer());
                }
            } else {
                auto* file = LException::ThrowIfNil(new (std::nothrow) CAudioFileHD());
                *outFile = file;
                LException::ThrowIfError(file->Initialize(physicalFile, kPropertiesShared));
                // The overview also sits in the physical file and is built once, on the first
                // request for it. GetOvrwFile adds to mTempFiles and not to mRegistry, so the
                // array being iterated does not change.
                if (inWithOverview != 0 && !physicalFile->HasGraphicOverview()) {
                    CFile* cache = nullptr;
                    LException::ThrowIfError(GetOvrwFile(&cache));
                    LException::ThrowIfError(physicalFile->InitializeGraphicOverview(cache, false));
                }
            }
            return kStatusNoErr;
        } catch (const LException& inException) {
            // A failure on the matching entry ends the search with that error. Going on would end
            // in kStatusFileNotRegistered, and the caller would open the file again.
            ReleaseResult(outFile);
            return Reported("Error in CAudioFileFactory::SearchForFSSpec", inException.GetErrorCode());
        }
    }
    return kStatusFileNotRegistered;
}

// Opens the file through a new physical file and puts an audio file on it. Errors are returned
// without a message for the user, so each caller decides whether and with which path to post one.
OSStatus CAudioFileFactory::CreateNewAudioFileHD(CAudioFile** outFile, const FSRef* inFileRef,
                                                 std::uint8_t inWithOverview, std::uint16_t inProperties,
                                                 std::uint8_t inRegister, std::uint8_t inEditable,
                                                 std::uint8_t inTemporary, std::uint8_t inRaw,
                                                 const CAudioFilePrms* inRawPrms)
{
    if (outFile == nullptr || inFileRef == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    // Write access is requested only when one of the two writing properties is set. A file opened
    // for playback alone is requested read-only.
    std::int16_t permission = (inProperties & (CAudioFile::kPropSyncWrite | CAudioFile::kPropRecording)) != 0
                                  ? CPhysicalFile::kReadWritePermission
                                  : CPhysicalFile::kReadPermission;
    // Kept outside the try block so that the catch block can release it. Non-null there means that
    // this method still holds the creating reference.
    CPhysicalFile* physicalFile = nullptr;
    try {
        physicalFile = LException::ThrowIfNil(NewPhysicalFile(inEditable != 0));
        // Prepare has to come before Initialize. GetAudioFileFromPhFile likewise rejects a
        // physical file whose state is below kPrepared.
        LException::ThrowIfError(
            physicalFile->Prepare(inFileRef, inTemporary != 0, &permission, inRaw != 0, inRawPrms));
        auto* file = LException::ThrowIfNil(new (std::nothrow) CAudioFileHD());
        *outFile = file;
        if (inWithOverview != 0) {
            // GetOvrwFile returns a registered file, so the registry holds its first reference and
            // nothing has to be released here if a later step fails.
            CFile* cache = nullptr;
            LException::ThrowIfError(GetOvrwFile(&cache));
            LException::ThrowIfError(physicalFile->Initialize(true, false, cache, false));
        } else {
            LException::ThrowIfError(physicalFile->Initialize(false, false, nullptr, false));
        }
        // The audio file is made after the header was read, so that its
        // buffers and play range see the file's parameters.
        LException::ThrowIfError(file->Initialize(physicalFile, inProperties));
        // The creating reference goes to the registry or is given up. A registered file then
        // counts two, the registry and the audio file; an unregistered one lives only as long as
        // its audio file. This must follow file->Initialize, which gives the audio file its own
        // hold.
        if (inRegister != 0)
            mRegistry.AddItem(physicalFile);
        else
            physicalFile->Release(nullptr);
        // The creating reference has been passed on, so the catch block must not release it again.
        physicalFile = nullptr;
        // Playback files start filling their first buffer now, from frame 0, so that data is on
        // its way before playing begins.
        if ((inProperties & CAudioFile::kPropPlayback) != 0)
            file->PreLoadASync(0, CAudioFileHD::kPlayBuffer0);
        return kStatusNoErr;
    } catch (const LException& inException) {
        // The audio file goes first, while the creating reference still keeps the physical file
        // alive under it.
        ReleaseResult(outFile);
        if (physicalFile != nullptr)
            physicalFile->Release(nullptr);
        return Reported("Error in CAudioFileFactory::CreateNewAudioFileHD", inException.GetErrorCode());
    }
}

// Wraps a physical file that the caller already has. The caller keeps its own reference, and the
// registry is neither searched nor changed.
OSStatus CAudioFileFactory::GetAudioFileFromPhFile(CAudioFile** outFile, CPhysicalFile* inPhysicalFile,
                                                   std::uint16_t inProperties)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    if (inPhysicalFile == nullptr) {
        PostFileErrorMessage(kErrNilPointer);
        return kErrNilPointer;
    }
    // This case returns without a message, unlike the other failures below the check of outFile.
    if (inPhysicalFile->GetCurrentState() < CPhysicalFile::kPrepared)
        return kStatusPhysicalFileUnprepared;
    auto* file = new (std::nothrow) CAudioFileHD();
    if (file == nullptr) {
        PostFileErrorMessage(kErrNilPointer);
        return kErrNilPointer;
    }
    *outFile = file;
    if (const OSStatus status = file->Initialize(inPhysicalFile, inProperties); status != kStatusNoErr) {
        ReleaseResult(outFile);
        PostFileErrorMessage(status);
        return status;
    }
    return kStatusNoErr;
}

// ---- New files ------------------------------------------------------------------------------

OSStatus CAudioFileFactory::GetNewAudioFileFSRef(const std::string& inURL, const CAudioFilePrms* inPrms,
                                                 FSRef* outFileRef, CPhysicalFile* inSource)
{
    if (inURL.empty() || inPrms == nullptr || outFileRef == nullptr)
        return Reported("Error in CAudioFileFactory::GetNewAudioFileFSRef", kErrNilPointer);
    // Declared before the try block so that success and failure share the cleanup at the end.
    CFile* file = nullptr;
    CAudioFileHeader* header = nullptr;
    CAudioFilePrms* prms = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        FSRef fileRef;
        fileRef.path = inURL;
        const OSType type = inPrms->GetAudioFileType();
        // An existing file is reused instead of being created again. Its content is dropped
        // further down.
        if (!CXFileUtilities::ExistsOnDisk(inURL))
            LException::ThrowIfError(CFile::CreateFileUsingCFURL(&fileRef, inURL, type, kAudioFileCreator,
                                                                 type == kAudioFileTypeSDII));
        file = LException::ThrowIfNil(new (std::nothrow) CFile(fileRef));
        LException::ThrowIfError(file->OpenDataFork(CPhysicalFile::kReadWritePermission));
        header = LException::ThrowIfNil(CPhysicalFile::NewAudioFileHeader(type));
        // The changes go into a copy, because the caller's parameters are const. The loop and the
        // frame count describe audio that the new file does not have yet, so a source with 48000
        // frames still gives a header with 0.
        prms = LException::ThrowIfNil(new (std::nothrow) CAudioFilePrms(*inPrms));
        const CAudioLoop noLoop;
        prms->SetAudioLoop(&noLoop);
        prms->SetNumOfFrames(0);
        // With a source the header is first loaded and only then given the new parameters, so the
        // requested format and the frame count of 0 are set after whatever Load brought in.
        if (inSource != nullptr) {
            LException::ThrowIfError(header->Initialize(prms, inSource));
            header->Load();
            LException::ThrowIfError(header->SetAudioFilePrms(prms));
            LException::ThrowIfError(header->InitializeAudioFilePrms(nullptr));
        } else {
            LException::ThrowIfError(header->Initialize(prms, nullptr));
        }
        // An existing file keeps its place but none of its old content.
        LException::ThrowIfError(file->SetLength(0));
        LException::ThrowIfError(header->SaveTo(file));
        *outFileRef = fileRef;
    } catch (const LException& inException) {
        status = Reported("Error in CAudioFileFactory::GetNewAudioFileFSRef", inException.GetErrorCode());
    }
    // The header is plainly owned and may be null here. The parameters and the file are reference
    // counted, so they are released and not deleted.
    delete header;
    if (prms != nullptr)
        prms->Release(nullptr);
    if (file != nullptr) {
        // The fork is closed before the last release, so that the file can be opened anew by the
        // physical file that follows.
        file->CloseDataFork();
        file->Release(nullptr);
    }
    return status;
}

OSStatus CAudioFileFactory::GetNewEmptyAudioFile(CAudioFile** outFile, const std::string& inURL,
                                                 const CAudioFilePrms* inPrms, std::uint8_t inWithOverview,
                                                 std::uint16_t inProperties, std::uint8_t inRegister,
                                                 std::uint8_t inEditable, std::uint8_t inRaw, CPhysicalFile* inSource)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    FSRef fileRef;
    // Two steps: the file is written with its header and closed, then opened like any existing
    // file.
    OSStatus status = GetNewAudioFileFSRef(inURL, inPrms, &fileRef, inSource);
    if (status == kStatusNoErr)
        status = CreateNewAudioFileHD(outFile, &fileRef, inWithOverview, inProperties, inRegister, inEditable, 0,
                                      inRaw, inPrms);
    // fileRef stays empty when the first step failed, and the requested path is then used for the
    // message. After a failure in the second step the reference names the file that was made.
    if (status != kStatusNoErr)
        PostFileErrorMessage(status, fileRef.path.empty() ? inURL : fileRef.path);
    return status;
}

OSStatus CAudioFileFactory::GetNewEmptyTempAudioFileFSRef(FSRef* outFileRef, const CAudioFilePrms* inPrms,
                                                          std::int16_t inVolume)
{
    if (outFileRef == nullptr)
        return kErrNilPointer;
    // Used only when no parameters were passed; it has to outlive the call that reads it below.
    CAudioFilePrms defaults;
    if (inPrms == nullptr)
        GetNewAudioFileDefaults(&defaults, nullptr);
    const std::string url = GetTempFileCFURL(inVolume);
    OSStatus status = url.empty() ? kErrNilPointer
                                  : GetNewAudioFileFSRef(url, inPrms != nullptr ? inPrms : &defaults, outFileRef, nullptr);
    if (status != kStatusNoErr)
        PostFileErrorMessage(status);
    return status;
}

OSStatus CAudioFileFactory::GetNewEmptyTempAudioFile(CAudioFile** outFile, const CAudioFilePrms* inPrms,
                                                     std::int16_t inVolume)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    FSRef fileRef;
    OSStatus status = GetNewEmptyTempAudioFileFSRef(&fileRef, inPrms, inVolume);
    // The method called above has posted its own message, so a second one here would show the same
    // failure twice.
    if (status != kStatusNoErr)
        return status;
    // Opened without an overview, unregistered and editable. As it is not registered,
    // SearchForFSRef and IsAudioFileLoaded do not find it.
    status = CreateNewAudioFileHD(outFile, &fileRef, 0, kPropertiesAll, 0, 1, 0, 0, nullptr);
    if (status != kStatusNoErr)
        PostFileErrorMessage(status);
    return status;
}

// Returns a bare physical file with no audio file on it. It is not registered, so the caller
// receives the creating reference and must release it.
OSStatus CAudioFileFactory::GetTempPhysicalFile(CPhysicalFile** outFile, const CAudioFilePrms* inPrms,
                                                std::uint8_t inEditable, std::uint8_t inWithOverview,
                                                std::uint8_t inWithSampleBuffer, std::int16_t inVolume)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    CPhysicalFile* physicalFile = nullptr;
    OSStatus status = kStatusNoErr;
    try {
        const std::string url = GetTempFileCFURL(inVolume);
        if (url.empty())
            LException::Throw(kErrNilPointer);
        FSRef fileRef;
        CAudioFilePrms defaults;
        if (inPrms == nullptr)
            GetNewAudioFileDefaults(&defaults, nullptr);
        LException::ThrowIfError(GetNewAudioFileFSRef(url, inPrms != nullptr ? inPrms : &defaults, &fileRef, nullptr));
        physicalFile = LException::ThrowIfNil(NewPhysicalFile(inEditable != 0));
        // Prepare receives the address and may put a different permission there, which is why the
        // value is compared again after the call.
        std::int16_t permission = CPhysicalFile::kReadWritePermission;
        // The second argument marks the file as temporary. From a successful Prepare on, the
        // physical file is the one that deletes it from disk.
        const OSStatus prepared = physicalFile->Prepare(&fileRef, true, &permission, false, nullptr);
        if (prepared != kStatusNoErr) {
            // The file never reached the physical file that would delete it.
            FileSystem::Delete(fileRef.path);
            LException::Throw(prepared);
        }
        // A temporary file is of use only if it can be written, so a lesser permission counts as a
        // failure although Prepare succeeded.
        if (permission != CPhysicalFile::kReadWritePermission)
            LException::Throw(kErrAssertion);
        LException::ThrowIfError(physicalFile->Initialize(inWithOverview != 0, inWithSampleBuffer != 0, nullptr, false));
        *outFile = physicalFile;
        return kStatusNoErr;
    } catch (const LException& inException) {
        status = inException.GetErrorCode();
    }
    // Reached only after an exception. Releasing a prepared physical file also takes care of its
    // file on disk.
    if (physicalFile != nullptr)
        physicalFile->Release(nullptr);
    PostFileErrorMessage(status);
    return status;
}

OSStatus CAudioFileFactory::GetNewRecAudioFile(CAudioFile** outFile, const CXString* inName, const FSRef* inFileRef,
                                               const CAudioFilePrms* inPrms)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    // A given file reference wins over the name; inName is used only to build a path when there is
    // none.
    const std::string url = inFileRef != nullptr ? inFileRef->path : GetNewRecCFURL(inName);
    OSStatus status = kErrNilPointer;
    if (!url.empty()) {
        // A local copy lets the given parameters and the defaults take the same path. The
        // recording file is made with all properties, without an overview, unregistered and not
        // editable.
        CAudioFilePrms prms;
        if (inPrms != nullptr)
            prms = *inPrms;
        else
            GetNewAudioFileDefaults(&prms, nullptr);
        // A failure there has been shown already.
        return GetNewEmptyAudioFile(outFile, url, &prms, 0, kPropertiesAll, 0, 0, 0, nullptr);
    }
    PostFileErrorMessage(status);
    return status;
}

// ---- Temporary files -----------------------------------------------------------------------------

OSStatus CAudioFileFactory::MakeTempFile(CFile** outFile, std::int16_t inVolume, OSType inType, OSType inCreator)
{
    if (outFile == nullptr)
        return kErrNilPointer;
    *outFile = nullptr;
    FSRef folder;
    // Zero and positive volumes use the program's temporary folder, which is set up on first need.
    // A negative volume passes no folder and leaves the place to CXFileUtilities.
    if (inVolume >= 0) {
        GetTempFolderFSRef(&folder);
        // The folder is read again after the setup, because the first read left the local
        // reference empty.
        if (folder.IsEmpty()) {
            if (const OSStatus status = InitializeTempFolderFSSpec(nullptr); status != kStatusNoErr)
                return status;
            GetTempFolderFSRef(&folder);
        }
    }
    const std::string url = CXFileUtilities::GetTempFileCFURL(inVolume, inVolume >= 0 ? &folder : nullptr);
    if (url.empty())
        return kErrNilPointer;
    FSRef fileRef;
    if (const OSStatus status = CFile::CreateFileUsingCFURL(&fileRef, url, inType, inCreator, false);
        status != kStatusNoErr)
        return status;
    auto* file = new (std::nothrow) CTempFile(fileRef);
    // The file exists on disk by now, so this failure and the next one delete it by path;
    // otherwise an empty file would stay behind.
    if (file == nullptr) {
        FileSystem::Delete(fileRef.path);
        return kErrNilPointer;
    }
    if (const OSStatus status = file->OpenDataFork(CPhysicalFile::kReadWritePermission); status != kStatusNoErr) {
        file->Release(nullptr);
        FileSystem::Delete(fileRef.path);
        return status;
    }
    *outFile = file;
    return kStatusNoErr;
}

// When the file is registered, the pointer in outFile is borrowed: it may go away in
// ReleaseUnusedTempFiles once nobody else holds a reference.
OSStatus CAudioFileFactory::GetTempFile(CFile** outFile, std::int16_t inVolume, std::uint8_t inRegister,
                                        OSType inType, OSType inCreator)
{
    if (outFile == nullptr)
        return Reported("CAudioFileFactory::GetTempFile failed", kErrNilPointer);
    const OSStatus status = MakeTempFile(outFile, inVolume, inType, inCreator);
    if (status != kStatusNoErr)
        return Reported("CAudioFileFactory::GetTempFile failed", status);
    // A registered file's reference is the registry's; the caller takes
    // one of its own when it keeps the file.
    if (inRegister != 0)
        mTempFiles.AddItem(*outFile);
    return kStatusNoErr;
}

OSStatus CAudioFileFactory::GetOvrwFile(CFile** outFile)
{
    if (outFile == nullptr)
        return Reported("CAudioFileFactory::GetOvrwFileFSSpec failed", kErrNilPointer);
    *outFile = nullptr;
    FSRef folder;
    GetOvrwFolderFSRef(&folder);
    if (folder.IsEmpty()) {
        DoErrorDebug("gTempFolderFSRef is not initialized into CAudioFileFactory::GetOvrwFile", 0);
        InitializeOvrwFolderFSSpec(nullptr);
    }
    // The third argument registers the cache file. ReleasePhysicalFile can then clear it away when
    // the overview that used it is gone.
    const OSStatus status = GetTempFile(outFile, 0, 1, kOverviewFileType, kAudioFileCreator);
    if (status != kStatusNoErr)
        return Reported("CAudioFileFactory::GetOvrwFileFSSpec failed", status);
    return kStatusNoErr;
}

void CAudioFileFactory::ReleaseTempFile(CFile* inFile, void* inOwner)
{
    if (inFile == nullptr)
        return;
    // The index is looked up before the release, since an unregistered file may be destroyed by
    // it. The test below checks the index first and so does not touch such a file again.
    const ArrayIndex index = mTempFiles.FetchIndexOf(inFile);
    inFile->Release(inOwner);
    // A registered file is still alive: the registry holds a reference.
    if (index != kIndex_Bad && inFile->GetNumOfReferences() <= 1) {
        mTempFiles.RemoveItemsAt(1, index);
        inFile->Release(nullptr);
    }
}

// ---- Questions -----------------------------------------------------------------------------------------

OSStatus CAudioFileFactory::GetAudioFileInfo(const FSRef* inFileRef, CAudioFilePrms* outPrms)
{
    if (inFileRef == nullptr || outPrms == nullptr)
        return kErrNilPointer;
    // The alias is resolved in a copy, so the caller's reference stays as it was and the message
    // at the end shows the path that was asked for.
    FSRef fileRef = *inFileRef;
    CXFileUtilities::FSRefResolveAlias(fileRef);
    CAudioFile* file = nullptr;
    // A loaded file answers from its open physical file, so the result is what the program
    // currently holds for it.
    OSStatus status = SearchForFSRef(&file, &fileRef, kPropertiesInfo, 0, 0);
    CPhysicalFile* physicalFile = nullptr;
    if (status == kStatusFileNotRegistered) {
        try {
            // The physical file is opened for reading only and is not added to the registry, so
            // asking for information does not make the file count as loaded.
            physicalFile = LException::ThrowIfNil(NewPhysicalFile(false));
            std::int16_t permission = CPhysicalFile::kReadPermission;
            LException::ThrowIfError(physicalFile->Prepare(&fileRef, false, &permission, false, nullptr));
            LException::ThrowIfError(physicalFile->Initialize(false, false, nullptr, false));
            auto* info = LException::ThrowIfNil(new (std::nothrow) CAudioFileHD());
            // Stored before Initialize so that the cleanup below also covers a file whose setup
            // failed.
            file = info;
            LException::ThrowIfError(info->Initialize(physicalFile, kPropertiesInfo));
            status = kStatusNoErr;
        } catch (const LException& inException) {
            status = inException.GetErrorCode();
        }
    }
    if (status == kStatusNoErr && file != nullptr) {
        if (CAudioFilePrms* prms = file->GetAudioFilePrms(); prms != nullptr) {
            *outPrms = *prms;
            // GetAudioFilePrms hands out a reference that has to be given back once the values are
            // copied.
            prms->Release(nullptr);
        } else {
            status = kErrNilPointer;
        }
    }
    // Success and failure both come through here. The audio file is released before the physical
    // file under it; after a registry hit physicalFile is null and the registry's own reference is
    // untouched.
    ReleaseResult(&file);
    if (physicalFile != nullptr)
        physicalFile->Release(nullptr);
    if (status != kStatusNoErr)
        PostFileErrorMessage(status, inFileRef->path);
    return status;
}

OSStatus CAudioFileFactory::GetAudioFileInfo(const FSSpec* inSpec, CAudioFilePrms* outPrms)
{
    if (inSpec == nullptr)
        return kErrNilPointer;
    FSRef fileRef;
    fileRef.path = FileSystem::Join(inSpec->parent, inSpec->name);
    return GetAudioFileInfo(&fileRef, outPrms);
}

// Looks only at the registry. A file opened with inRegister 0 is therefore reported as not loaded.
bool CAudioFileFactory::IsAudioFileLoaded(const FSRef* inFileRef) const
{
    if (inFileRef == nullptr)
        return false;
    // The arrays count from 1, so the last valid index is the count itself.
    for (ArrayIndex index = 1; index <= mRegistry.GetCount(); ++index) {
        CPhysicalFile* physicalFile = mRegistry[index];
        FSRef fileRef;
        if (physicalFile != nullptr && physicalFile->GetOrgFileSpecifier(&fileRef) == kStatusNoErr &&
            CXFileUtilities::CompareFSRefs(fileRef, *inFileRef))
            return true;
    }
    return false;
}

bool CAudioFileFactory::IsAudioFileLoaded(const FSSpec* inSpec) const
{
    if (inSpec == nullptr || inSpec->name.empty())
        return false;
    FSRef fileRef;
    fileRef.path = FileSystem::Join(inSpec->parent, inSpec->name);
    return IsAudioFileLoaded(&fileRef);
}

// ---- Deleting and releasing --------------------------------------------------------------------------------

OSStatus CAudioFileFactory::DeleteFile(const FSRef* inFileRef)
{
    if (inFileRef == nullptr)
        return kErrNilPointer;
    // A registered file is not deleted, as its physical file still works on it. The refusal has
    // shown its message, so the status is returned without another.
    if (const OSStatus refused = RefuseReplacingLoadedFile(inFileRef); refused != kStatusNoErr)
        return refused;
    const OSStatus status = FileSystem::Delete(inFileRef->path);
    if (status != kStatusNoErr)
        PostFileErrorMessage(status, inFileRef->path);
    return status;
}

// kStatusNoErr means that the caller may go on, which includes a null reference and the absence of
// a factory, where no file can be registered. Otherwise the user is told and the refusal code is
// returned.
OSStatus CAudioFileFactory::RefuseReplacingLoadedFile(const FSRef* inFileRef)
{
    if (inFileRef == nullptr || gAudioFileFactory == nullptr || !gAudioFileFactory->IsAudioFileLoaded(inFileRef))
        return kStatusNoErr;
    ::DoErrorByID(kStringsTable, kFileLoadedMessage, kStatusFileLoadedCannotDelete);
    return kStatusFileLoadedCannotDelete;
}

OSStatus CAudioFileFactory::DeleteFile(const FSSpec* inSpec)
{
    // No spec or an empty name counts as nothing to delete and succeeds, while the FSRef form
    // returns an error for null.
    if (inSpec == nullptr || inSpec->name.empty())
        return kStatusNoErr;
    FSRef fileRef;
    fileRef.path = FileSystem::Join(inSpec->parent, inSpec->name);
    return DeleteFile(&fileRef);
}

// Takes a file out of the registry once no audio file uses it. The caller must not use the pointer
// after a success, because the registry's reference may have been the last one.
OSStatus CAudioFileFactory::ReleasePhysicalFile(CPhysicalFile* inPhysicalFile)
{
    const ArrayIndex index = inPhysicalFile != nullptr ? mRegistry.FetchIndexOf(inPhysicalFile) : kIndex_Bad;
    if (index == kIndex_Bad)
        return Reported("CAudioFileFactory::ReleasePhysicalFile: not registered", kStatusPhysicalFileNotRegistered);
    // The registry accounts for one reference, so two or more mean another holder. The file stays
    // registered and the call can be repeated later; no report is made.
    if (inPhysicalFile->GetNumOfReferences() >= 2)
        return kStatusPhysicalFileStillUsed;
    // RemoveItemsAt takes the number of items first and the index second. The entry goes before
    // the release, so the array does not hold a pointer to a destroyed object.
    mRegistry.RemoveItemsAt(1, index);
    inPhysicalFile->Release(nullptr);
    // Its overview has let go of its cache file, which would otherwise stay
    // on disk until the end of the run.
    ReleaseUnusedTempFiles();
    return kStatusNoErr;
}

void CAudioFileFactory::ReleaseUnusedTempFiles()
{
    // Runs from the end because a removal moves the later entries down. If entry 2 of 3 is
    // removed, the old entry 3 becomes 2, and it has been visited already.
    for (ArrayIndex index = mTempFiles.GetCount(); index >= 1; --index) {
        CFile* file = mTempFiles[index];
        // More than one reference means that something besides the registry still uses the file.
        if (file == nullptr || file->GetNumOfReferences() > 1)
            continue;
        mTempFiles.RemoveItemsAt(1, index);
        file->Release(nullptr);
    }
}

OSStatus CAudioFileFactory::ReleaseAll()
{
    OSStatus status = kStatusNoErr;
    // Physical files go before the temporary ones, because their overviews hold references to
    // cache files. In the other order those files would still appear to be in use below.
    while (mRegistry.GetCount() > 0) {
        CPhysicalFile* physicalFile = mRegistry[mRegistry.GetCount()];
        // Removing the entry before looking at it makes the loop end even when the entry is null.
        // Such an entry sets the returned status but does not stop the rest from being released.
        mRegistry.RemoveItemsAt(1, mRegistry.GetCount());
        if (physicalFile == nullptr)
            status = Reported("Error in CAudioFileFactory::ReleaseAll()", kErrNilPointer);
        else
            physicalFile->Release(nullptr);
    }
    while (mTempFiles.GetCount() > 0) {
        CFile* file = mTempFiles[mTempFiles.GetCount()];
        mTempFiles.RemoveItemsAt(1, mTempFiles.GetCount());
        if (file == nullptr) {
            status = Reported("Error in CAudioFileFactory::ReleaseAll()", kErrNilPointer);
            continue;
        }
        // A file that is still referenced is only reported. The registry gives up its reference
        // all the same, and the file lives on until its other holders release it.
        if (file->GetNumOfReferences() > 1)
            DoErrorDebug("tempFileEntry still referenced in CAudioFileFactory::ReleaseAll()", 0);
        file->Release(nullptr);
    }
    // This comes last, after the registries have let go of their files, and only if the setting
    // asks for it. An empty folder reference is skipped so that no deletion runs without a known
    // folder.
    if (GetDelOvrwFilesOnDispose() != 0) {
        FSRef folder;
        GetOvrwFolderFSRef(&folder);
        if (!folder.IsEmpty())
            CXFileUtilities::DeleteDirectoryContents(&folder, kOverviewFileType);
    }
    return status;
}

// ---- Messages ------------------------------------------------------------------------------------------------

std::string CAudioFileFactory::FileErrorText(OSStatus inCode, const std::string& inPath)
{
    std::string reason;
    // The text is looked up in three steps: the code's own entry in the file error list, then the
    // general text for the code, then the default entry. The user therefore gets a reason even for
    // an unknown code.
    if (const std::int16_t entry = FileErrorEntry(inCode); entry != 0) {
        reason = CAppError::GetListTextWithFallback(kFileErrorStringList, entry);
    } else {
        // A Str255 keeps its length in the first byte and its characters after it. With text[0]
        // equal to 5, the characters are text[1] to text[5].
        Str255 text;
        if (CAppError::GetTextByCode(inCode, text) && text[0] != 0)
            reason.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        else
            reason = CAppError::GetListTextWithFallback(kFileErrorStringList, kFileErrorDefaultEntry);
    }
    if (inPath.empty())
        return reason;
    // Only the file's name is shown, in curly quotes and followed by a colon and the reason.
    return "\u201C" + FileSystem::GetName(inPath) + "\u201D: " + reason;
}

void CAudioFileFactory::PostFileErrorMessage(OSStatus inCode, const std::string& inPath)
{
    if (inCode == kStatusNoErr)
        return;
    // Lack of memory has its own alert, which does not need the strings that FileErrorText would
    // build.
    if (inCode == kStatusMemFull) {
        DoMemError();
        return;
    }
    // Codes whose text is empty (a cancel, a failure shown already) show nothing.
    Str255 text;
    // The order of the tests matters: text is filled only if GetTextByCode succeeds, so its length
    // may be read only after that. A code without any text does not stop here and gets the default
    // entry.
    if (FileErrorEntry(inCode) == 0 && CAppError::GetTextByCode(inCode, text) && text[0] == 0)
        return;
    // Building the message allocates strings. If that fails, the memory alert is shown and the
    // exception does not reach callers that are already handling an error.
    try {
        CAppError::DoErrorText(FileErrorText(inCode, inPath), inCode);
    } catch (const std::bad_alloc&) {
        DoMemError();
    }
}
