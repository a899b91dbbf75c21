/*
 * Opens a disk file, finds its audio format and offers its parameters, header, sample conversion,
 * overview and transfers. Prepare opens the data fork and creates the helper objects, Initialize
 * then loads the header and, on request, sets up the sample buffer and the overview, and Dispose
 * gives everything back; mState records how far this has gone. File buffers are transferred
 * through IOFunc and memory blocks through IOSyncFunc, which a derived class such as CPhDirectFile
 * carries out. The header and sample data helpers are both initialised from the one mAudioFilePrms
 * object, so they are initialised again when new parameters are adopted.
 */
#include "CPhysicalFile.h"

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <new>

#include "CAppError.h"
#include "CAudioFileAIFFHeader.h"
#include "CAudioFileAIFFSampleData.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHD.h"
#include "CAudioFileHeader.h"
#include "CAudioFileOverviewHD.h"
#include "CAudioFilePrms.h"
#include "CAudioFileRawHeader.h"
#include "CAudioFileRawSampleData.h"
#include "CAudioFileSDIIHeader.h"
#include "CAudioFileSDIISampleData.h"
#include "CAudioFileWAVEHeader.h"
#include "CAudioFileWAVESampleData.h"
#include "CAudioLoop.h"
#include "CBuffer.h"
#include "CFile.h"
#include "CFileAccessImpPrms.h"
#include "CFileBuffer.h"
#include "CMacOSFileAccessImp.h"
#include "CTempFile.h"
#include "CXFileUtilities.h"
#include "LException.h"
#include "SaveTemporary.h"
#include "StatusCodes.h"

namespace {

// Logs the full code but answers its 16-bit form, so the number in the log can differ from the one
// the caller receives.
OSStatus Failed(const char* inReport, const LException& inException)
{
    DoErrorDebug(inReport, inException.GetErrorCode());
    return ToShortStatus(inException.GetErrorCode());
}

} // namespace

CPhysicalFile::CPhysicalFile() : mFileType(kAudioFileTypeUnknown)
{
}

CPhysicalFile::~CPhysicalFile()
{
    Dispose();
}

// The caller owns the new object. Null means out of memory, which Prepare turns into an exception;
// a type without a case of its own gets the raw header and is not an error.
CAudioFileHeader* CPhysicalFile::NewAudioFileHeader(OSType inFileType)
{
    switch (inFileType) {
    case kAudioFileTypeAIFF:
        return new (std::nothrow) CAudioFileAIFFHeader();
    case kAudioFileTypeWAVE:
        return new (std::nothrow) CAudioFileWAVEHeader();
    case kAudioFileTypeSDII:
        return new (std::nothrow) CAudioFileSDIIHeader();
    default:
        return new (std::nothrow) CAudioFileRawHeader();
    }
}

// The cases must stay in step with those of NewAudioFileHeader: a format added to only one of the
// two switches would have its own header paired with raw sample data, or the reverse.
CAudioFileSampleData* CPhysicalFile::NewAudioFileSampleData(OSType inFileType)
{
    switch (inFileType) {
    case kAudioFileTypeSDII:
        return new (std::nothrow) CAudioFileSDIISampleData();
    case kAudioFileTypeWAVE:
        return new (std::nothrow) CAudioFileWAVESampleData();
    case kAudioFileTypeAIFF:
        return new (std::nothrow) CAudioFileAIFFSampleData();
    default:
        return new (std::nothrow) CAudioFileRawSampleData();
    }
}

// ---- Lifecycle ---------------------------------------------------------------------

OSStatus CPhysicalFile::Prepare(const FSRef* inFileRef, bool inTemporary, std::int16_t* ioPermission, bool inRaw,
                                const CAudioFilePrms* inRawPrms)
{
    // This refusal comes before Dispose, so a bad reference leaves a file that is already prepared
    // as it was.
    if (inFileRef == nullptr || inFileRef->IsEmpty())
        return kStatusMissingObject;
    // A caller that passes no permission gets read access and is not told of a change.
    const std::int16_t permission = ioPermission != nullptr ? *ioPermission : kReadPermission;
    mWritePermissionFailed = 0;
    // Preparing again starts from nothing: the earlier disk file and helpers are given back first,
    // or the assignments below would lose them.
    if (mState > kNotPrepared)
        Dispose();
    try {
        // Both directions share one routine, since it copies only the result and the count, and
        // these mean the same for a read and a write.
        mReadCompletion = &CPhysicalFile::PBReadIOCompletion;
        mWriteCompletion = &CPhysicalFile::PBReadIOCompletion;
        mFileAccess = LException::ThrowIfNil(new (std::nothrow) CMacOSFileAccessImp());

        // Temporaries of earlier saves of this file that were killed go.
        if (!inTemporary)
            SaveTemporary::RemoveStale(inFileRef->path);
        mDiskFile = inTemporary ? LException::ThrowIfNil(new (std::nothrow) CTempFile(inFileRef))
                                : LException::ThrowIfNil(new (std::nothrow) CFile(inFileRef));
        // A refused write permission falls back to reading. For a file the user may only read,
        // opened with kReadWritePermission, the first open fails, the second succeeds,
        // mWritePermissionFailed becomes 1 and the caller's permission becomes kReadPermission. A
        // request that was for reading only has nothing to fall back to and throws at once.
        if (const OSStatus opened = mDiskFile->OpenDataFork(permission); opened != kStatusNoErr) {
            DoErrorDebug("ERROR trying OpenDataFork into CPhysicalFile::Prepare", opened);
            if (permission <= kReadPermission)
                LException::Throw(opened);
            LException::ThrowIfError(mDiskFile->OpenDataFork(kReadPermission));
            mWritePermissionFailed = 1;
            if (ioPermission != nullptr)
                *ioPermission = kReadPermission;
        }

        mSampleDataBuffer = LException::ThrowIfNil(new (std::nothrow) CBuffer());
        mOverview = LException::ThrowIfNil(new (std::nothrow) CAudioFileOverviewHD());
        mOwnAudioFile = LException::ThrowIfNil(new (std::nothrow) CAudioFileHD());

        // The type has to be settled before the two factory methods below, which choose their
        // classes by it. A raw file skips the detection, so its contents cannot make it pass for
        // another format.
        mFileType = inRaw ? kAudioFileTypeRawData : GetAudioFileType();
        mAudioFilePrms = LException::ThrowIfNil(new (std::nothrow) CAudioFilePrms());
        mHeader = LException::ThrowIfNil(NewAudioFileHeader(mFileType));
        mSampleData = LException::ThrowIfNil(NewAudioFileSampleData(mFileType));
        // The caller's parameters are used only for a type the factory does not support; for a
        // supported one they are ignored.
        if (!CAudioFileFactory::IsAudioFileOSTypeSupported(mFileType) && inRawPrms != nullptr)
            *mAudioFilePrms = *inRawPrms;
        // Set after the copy above, which would otherwise replace the type with the one in the
        // caller's parameters.
        mAudioFilePrms->SetFileType(mFileType);
        mState = kPrepared;
        return kStatusNoErr;
    } catch (const LException& inException) {
        // Any of the steps above may have thrown, so Dispose gives back whatever exists by then
        // and returns the state to kNotPrepared.
        Dispose();
        return Failed("ERROR into CPhysicalFile::Prepare", inException);
    }
}

// Works from any stage of preparation, because each pointer is either tested or deleted, and
// deleting null does nothing. All of them end as null, so a second call, such as the destructor's
// after an explicit one, finds nothing left to release. Errors from closing the forks are not
// reported.
OSStatus CPhysicalFile::Dispose()
{
    if (mDiskFile != nullptr) {
        // A temporary file goes from the disk with its last reference; its
        // forks must be closed for that. Sections of another file's edit list
        // that still hold the file (a paste of converted audio) keep reading
        // it: its forks close with their last reference.
        if (mDiskFile->GetNumOfReferences() <= 1) {
            mDiskFile->CloseResourceFork();
            mDiskFile->CloseDataFork();
        }
        mDiskFile->Release(this);
        mDiskFile = nullptr;
    }
    if (mSampleDataBuffer != nullptr)
        mSampleDataBuffer->Release(this);
    mSampleDataBuffer = nullptr;
    // The overview holds a reference on the own audio file: it goes first.
    if (mOverview != nullptr)
        mOverview->Release(this);
    mOverview = nullptr;
    if (mOwnAudioFile != nullptr)
        mOwnAudioFile->Release(this);
    mOwnAudioFile = nullptr;
    delete mHeader;
    mHeader = nullptr;
    if (mAudioFilePrms != nullptr)
        mAudioFilePrms->Release(this);
    mAudioFilePrms = nullptr;
    delete mSampleData;
    mSampleData = nullptr;
    delete mFileAccess;
    mFileAccess = nullptr;
    mReadCompletion = nullptr;
    mWriteCompletion = nullptr;
    mState = kNotPrepared;
    mHasSampleDataBuffer = 0;
    mHasGraphicOverview = 0;
    return kStatusNoErr;
}

OSStatus CPhysicalFile::Initialize(bool inOverview, bool inSampleBuffer, CFile* inOverviewCache, bool inReuseCache)
{
    // Prepare must have succeeded first, since it creates the objects used below. A file that is
    // already initialised passes too and loads its header again.
    if (mState < kPrepared) {
        DoErrorDebug("ERROR: Wrong state into CPhysicalFile::Initialize", kStatusWrongPhysicalFileState);
        return kStatusWrongPhysicalFileState;
    }
    try {
        LException::ThrowIfNil(mHeader);
        LException::ThrowIfNil(mSampleData);
        LException::ThrowIfNil(mOwnAudioFile);
        // Only the first call attaches the own audio file to this object; a repeated Initialize
        // finds it attached and leaves it alone.
        if (mOwnAudioFile->GetPhysicalFile() == nullptr)
            LException::ThrowIfError(mOwnAudioFile->Initialize(this, CAudioFile::kPropSyncRead));
        // The order matters: the header gets the parameter object before it loads, and the sample
        // data and the buffer size are taken from the parameters only after that load.
        LException::ThrowIfError(mHeader->Initialize(mAudioFilePrms, this));
        LException::ThrowIfError(LoadAudioFileHeader());
        LException::ThrowIfError(mSampleData->Initialize(mAudioFilePrms));
        if (inSampleBuffer)
            LException::ThrowIfError(InitializeSampleDataBuffer(Frames2Bytes(mAudioFilePrms->GetNumOfFrames())));
        if (inOverview)
            LException::ThrowIfError(InitializeGraphicOverview(inOverviewCache, inReuseCache));
        mState = kInitialized;
        return kStatusNoErr;
    } catch (const LException& inException) {
        // Unlike Prepare, a failure here disposes of nothing and leaves mState unchanged, so the
        // disk file stays open and the caller may try again or call Dispose.
        return Failed("ERROR into CPhysicalFile::Initialize", inException);
    }
}

OSStatus CPhysicalFile::InitializeGraphicOverview(CFile* inOverviewCache, bool inReuseCache)
{
    if (mOverview == nullptr || mOwnAudioFile == nullptr) {
        DoErrorDebug("ERROR into CPhysicalFile::InitializeGraphicOverview", kStatusMissingObject);
        return kStatusMissingObject;
    }
    // While this is set, GetOverviews can answer kStatusOverviewBusy. It is cleared before the
    // status is tested, so that a failed build does not leave the overview busy for good.
    mIsRebuildingOverview = 1;
    const OSStatus status = mOverview->Initialize(mOwnAudioFile, inOverviewCache, inReuseCache ? 1 : 0);
    mIsRebuildingOverview = 0;
    if (status != kStatusNoErr)
        return status;
    // Set only after success; reading, cutting and replacing the overview all depend on it.
    mHasGraphicOverview = 1;
    return kStatusNoErr;
}

// ---- Disk file -----------------------------------------------------------------------

OSStatus CPhysicalFile::GetOrgFileSpecifier(FSRef* outFileRef) const
{
    if (outFileRef == nullptr || mDiskFile == nullptr || !mDiskFile->ExistsOnDisk())
        return ToShortStatus(kErrNilPointer);
    return mDiskFile->GetSpecifier(outFileRef);
}

// Does not ask whether the file exists on disk, as the FSRef version does, so the two can answer
// differently for the same file.
OSStatus CPhysicalFile::GetOrgFileSpecifier(FSSpec* outSpec) const
{
    if (outSpec == nullptr || mDiskFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    return mDiskFile->GetSpecifier(*outSpec);
}

std::int16_t CPhysicalFile::GetOrgFileDataForkRefNum() const
{
    return mDiskFile != nullptr ? mDiskFile->GetDataForkRefNum() : CFile::kClosed;
}

OSStatus CPhysicalFile::SetOrgFileMarker(std::int32_t inPosition, std::uint16_t inFrom)
{
    if (mDiskFile == nullptr)
        return kStatusMissingObject;
    return mDiskFile->SetMarker(static_cast<std::int64_t>(inPosition), inFrom);
}

// Without a disk file the answer is 0, the same as for a marker at the start, so the value alone
// does not tell the two apart.
std::uint32_t CPhysicalFile::GetOrgFileMarker() const
{
    return mDiskFile != nullptr ? static_cast<std::uint32_t>(mDiskFile->GetMarker()) : 0;
}

OSStatus CPhysicalFile::OpenOrgFileResourceFork(std::int16_t inPermission)
{
    return mDiskFile != nullptr ? mDiskFile->OpenResourceFork(inPermission) : kStatusMissingObject;
}

OSStatus CPhysicalFile::CloseOrgFileResourceFork()
{
    return mDiskFile != nullptr ? mDiskFile->CloseResourceFork() : kStatusMissingObject;
}

std::int16_t CPhysicalFile::GetOrgFileResourceForkRefNum() const
{
    // The code -10245 fits into 16 bits and survives the cast, but it is not the CFile::kClosed
    // that the data fork's counterpart answers without a file.
    return mDiskFile != nullptr ? mDiskFile->GetResourceForkRefNum() : static_cast<std::int16_t>(kStatusMissingObject);
}

std::uint32_t CPhysicalFile::GetLength() const
{
    return mDiskFile != nullptr ? static_cast<std::uint32_t>(mDiskFile->GetLength()) : 0;
}

std::int16_t CPhysicalFile::GetFileDataPrivileges() const
{
    return mDiskFile != nullptr ? mDiskFile->GetDataPrivileges() : CFile::kClosed;
}

std::int16_t CPhysicalFile::GetFileResourcePrivileges() const
{
    return mDiskFile != nullptr ? mDiskFile->GetResourcePrivileges() : CFile::kClosed;
}

std::uint32_t CPhysicalFile::GetOrgFileSoundStartMarker() const
{
    return mHeader != nullptr ? mHeader->GetSoundStartMarker() : 0;
}

std::uint32_t CPhysicalFile::GetSampleDataFileOffset() const
{
    return GetOrgFileSoundStartMarker();
}

// Not a plain getter: with a disk file it runs the detection again and overwrites mFileType.
// Without one it answers the type stored last.
OSType CPhysicalFile::GetAudioFileType()
{
    if (mDiskFile == nullptr)
        return mFileType;
    OSType type = kAudioFileTypeUnknown;
    CAudioFileFactory::GetAudioFileType(&mDiskFile->GetFileRef(), &type);
    mFileType = type;
    return mFileType;
}

// ---- Parameters ------------------------------------------------------------------------

OSStatus CPhysicalFile::TransferAtMarker(void* ioData, unsigned long inCount, unsigned long* outCount,
                                         std::int16_t inOperation, const char* inReport)
{
    // The count is required and set to 0 before the other tests, so each refusal below reports
    // that no bytes were moved.
    if (outCount == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outCount = 0;
    if (inOperation != kIOReadSync && inOperation != kIOWriteSync) {
        DoErrorDebug(inReport, kOpCodeNotSupportedErr);
        return kOpCodeNotSupportedErr;
    }
    if (mDiskFile == nullptr || mFileAccess == nullptr)
        return kStatusPhysicalFileNotPrepared;
    // A null block is accepted together with a count of 0, since nothing would be copied.
    if (ioData == nullptr && inCount != 0)
        return ToShortStatus(kErrNilPointer);
    const std::int64_t marker = mDiskFile->GetMarker();
    // The request lives on the stack, which works only because both calls below are synchronous;
    // an asynchronous transfer would still use it after this method had returned.
    CFileAccessImpPrms request;
    request.FillSingleFileAccessPrms(static_cast<char*>(ioData), inCount, static_cast<unsigned long>(marker),
                                     mDiskFile->GetDataForkRefNum());
    const OSErr status =
        inOperation == kIOReadSync ? mFileAccess->ReadSync(&request) : mFileAccess->WriteSync(&request);
    // The count is read whatever the status, because a short read still moves bytes. With the
    // marker at 1000 and 4096 bytes asked for, a file with 500 left gives a count of 500, a marker
    // of 1500 and the status -39.
    const long moved = request.GetPBioActCount();
    *outCount = moved > 0 ? static_cast<unsigned long>(moved) : 0;
    // The marker moves past the bytes moved, as the File Manager's mark does.
    mDiskFile->SetMarker(marker + static_cast<std::int64_t>(*outCount), CXStream::kFromStart);
    return status;
}

// Guard of the parameter getters: on a file that is not prepared they log an error and answer 0,
// which a caller has to tell from a real value by other means.
bool CPhysicalFile::HasPrms() const
{
    if (mAudioFilePrms != nullptr)
        return true;
    DoErrorDebug("kObjectIsNotInitializedErr ERROR in CPhysicalFile", kObjectIsNotInitializedErr);
    return false;
}

OSStatus CPhysicalFile::AdoptAudioFilePrms(const CAudioFilePrms* inPrms)
{
    if (inPrms == nullptr || mAudioFilePrms == nullptr || mHeader == nullptr || mSampleData == nullptr)
        return kStatusMissingObject;
    // The values are copied, so the caller keeps its own object; the test skips a copy of the
    // object onto itself.
    if (inPrms != mAudioFilePrms)
        *mAudioFilePrms = *inPrms;
    // Both helpers are initialised again, or they would go on working with the former format. A
    // refusal by the header comes after the copy, so the new values stay in place while the sample
    // data is not yet updated.
    if (const OSStatus status = mHeader->InitializeAudioFilePrms(mAudioFilePrms); status != kStatusNoErr)
        return status;
    return mSampleData->Initialize(mAudioFilePrms);
}

OSStatus CPhysicalFile::SetAudioFilePrms(const CAudioFilePrms* inPrms)
{
    if (const OSStatus status = AdoptAudioFilePrms(inPrms); status != kStatusNoErr)
        return status;
    // This is the one difference from AdoptAudioFilePrms, which changes memory only.
    return SaveAudioFileHeader();
}

CAudioFilePrms* CPhysicalFile::GetAudioFilePrms() const
{
    if (mAudioFilePrms == nullptr)
        return nullptr;
    // The caller gets a copy of its own, and changes to it do not reach this file until they are
    // handed back through SetAudioFilePrms or AdoptAudioFilePrms. Null means either that there are
    // no parameters or that memory ran out.
    return new (std::nothrow) CAudioFilePrms(*mAudioFilePrms);
}

std::uint16_t CPhysicalFile::GetNumOfBitsPerSample() const
{
    return HasPrms() ? mAudioFilePrms->GetBitPerSample() : 0;
}

std::uint16_t CPhysicalFile::GetNumOfBytesPerSample() const
{
    return HasPrms() ? mAudioFilePrms->GetNumOfBytesPerSample() : 0;
}

std::int32_t CPhysicalFile::GetByteOrder() const
{
    return HasPrms() ? mAudioFilePrms->GetByteOrder() : 0;
}

std::uint16_t CPhysicalFile::GetNumOfChannels() const
{
    return HasPrms() ? mAudioFilePrms->GetNumOfChannels() : 0;
}

std::uint32_t CPhysicalFile::GetNumOfFrames() const
{
    return HasPrms() ? mAudioFilePrms->GetNumOfFrames() : 0;
}

float CPhysicalFile::GetSamplingFreq() const
{
    return HasPrms() ? mAudioFilePrms->GetSamplingFreq() : 0.0f;
}

void CPhysicalFile::SetSamplingFreq(float inRate)
{
    if (mAudioFilePrms != nullptr)
        mAudioFilePrms->SetSamplingFreq(inRate);
}

std::uint8_t CPhysicalFile::GetAre32BitsFloats() const
{
    return HasPrms() ? mAudioFilePrms->GetAre32BitsFloats() : 0;
}

OSStatus CPhysicalFile::SetBPMTempo(float inTempo)
{
    if (!HasPrms())
        return kObjectIsNotInitializedErr;
    mAudioFilePrms->SetBPM(inTempo);
    return kStatusNoErr;
}

float CPhysicalFile::GetBPMTempo() const
{
    return HasPrms() ? mAudioFilePrms->GetBPM() : 0.0f;
}

OSStatus CPhysicalFile::GetAudioLoop(CAudioLoop* outLoop) const
{
    if (!HasPrms())
        return kObjectIsNotInitializedErr;
    if (outLoop == nullptr)
        return kStatusBadArgument;
    mAudioFilePrms->GetAudioLoop(outLoop);
    return kStatusNoErr;
}

OSStatus CPhysicalFile::SetAudioLoop(const CAudioLoop* inLoop)
{
    if (!HasPrms())
        return kObjectIsNotInitializedErr;
    if (inLoop == nullptr)
        return kStatusBadArgument;
    mAudioFilePrms->SetAudioLoop(inLoop);
    // The loop has changed in memory only; the flag stays set until a header load or save
    // succeeds.
    mPrmsDirty = 1;
    return kStatusNoErr;
}

// ---- Header and application chunk ---------------------------------------------------------

OSStatus CPhysicalFile::LoadAudioFileHeader()
{
    if (mHeader == nullptr)
        return kStatusMissingObject;
    const OSStatus status = mHeader->Load();
    // After a successful load the parameters come from the file, so there is nothing left to save.
    if (status == kStatusNoErr)
        mPrmsDirty = 0;
    return status;
}

OSStatus CPhysicalFile::SaveAudioFileHeader()
{
    if (mHeader == nullptr)
        return kStatusMissingObject;
    const OSStatus status = mHeader->Save();
    // A failed save leaves the flag as it was, so a pending change still counts as unsaved.
    if (status == kStatusNoErr)
        mPrmsDirty = 0;
    return status;
}

OSStatus CPhysicalFile::SaveSoundLength(std::uint32_t inFrames)
{
    return mHeader != nullptr ? mHeader->SaveSoundLength(inFrames) : kStatusMissingObject;
}

OSStatus CPhysicalFile::SaveAppChunk(CAppSpecificChunk* inChunk)
{
    return mHeader != nullptr ? mHeader->SaveAppChunk(inChunk) : kStatusMissingObject;
}

CAppSpecificChunk* CPhysicalFile::LoadAppChunk()
{
    return mHeader != nullptr ? mHeader->LoadAppChunk() : nullptr;
}

std::uint64_t CPhysicalFile::Frames2Bytes(std::uint64_t inFrames) const
{
    if (mAudioFilePrms == nullptr)
        return 0;
    // The product is formed in 64 bits from the first factor on: 1000000000 frames of 4 bytes in 2
    // channels give 8000000000, which 32 bits could not hold.
    return inFrames * mAudioFilePrms->GetNumOfBytesPerSample() * mAudioFilePrms->GetNumOfChannels();
}

std::uint64_t CPhysicalFile::Bytes2Frames(std::uint64_t inBytes) const
{
    if (mAudioFilePrms == nullptr)
        return 0;
    const std::uint64_t frameSize =
        static_cast<std::uint64_t>(mAudioFilePrms->GetNumOfBytesPerSample()) * mAudioFilePrms->GetNumOfChannels();
    // Rounds down to whole frames: with 3 bytes and 2 channels a frame has 6 bytes, so 6005 bytes
    // give 1000 frames. The test for 0 prevents a division by zero while the sample size or
    // channel count is not set.
    return frameSize == 0 ? 0 : inBytes / frameSize;
}

// ---- Saving -----------------------------------------------------------------------------------

bool CPhysicalFile::CanSave()
{
    // A file that fell back to read permission in Prepare cannot be saved, even if its access
    // rights have changed since.
    if (mHeader == nullptr || !mHeader->IsSaveSupported() || mWritePermissionFailed != 0 || mDiskFile == nullptr)
        return false;
    FSRef file;
    if (mDiskFile->GetSpecifier(&file) != kStatusNoErr || file.IsEmpty())
        return false;
    // A file the user may not write is what a Finder lock was. A save also
    // writes beside the file (its journal, or the new copy exchanged with
    // it), so the folder must let the user add and remove names too.
    if (::access(file.path.c_str(), W_OK) != 0)
        return false;
    // A bare name such as take.wav has an empty parent path, which stands for the current folder.
    std::filesystem::path folder = std::filesystem::path(file.path).parent_path();
    if (folder.empty())
        folder = ".";
    // Adding or removing a name in a folder takes both write and search permission, hence the two
    // flags.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool CPhysicalFile::CanSaveIntoOriginal()
{
    if (!CanSave())
        return false;
    // CanSave alone is not enough: a file opened for reading by request never failed to get write
    // permission and can pass it, yet its open fork cannot be written.
    const std::int16_t permission = mDiskFile->GetDataPrivileges();
    return permission == kWritePermission || permission == kReadWritePermission;
}

OSStatus CPhysicalFile::CheckInputAudioFilePrms(CAudioFilePrms* ioPrms)
{
    // AIFF samples are stored big-endian, so a little-endian setting is corrected in the caller's
    // object. Other types and a null pointer pass unchanged, and the answer is kStatusNoErr in
    // each case.
    if (ioPrms != nullptr &&
        (ioPrms->GetAudioFileType() == kAudioFileTypeAIFF || ioPrms->GetAudioFileType() == kAudioFileTypeAIFC) &&
        ioPrms->GetByteOrder() == kByteOrderLittleEndian)
        ioPrms->SetByteOrder(kByteOrderBigEndian);
    return kStatusNoErr;
}

// ---- Transfers -----------------------------------------------------------------------------------

OSStatus CPhysicalFile::ReadASync(CFileBuffer* ioBuffer)
{
    // The four buffer calls from here on differ only in the operation code; IOFunc does the
    // checks, including the one for a null buffer.
    return IOFunc(ioBuffer, kIOReadASync);
}

OSStatus CPhysicalFile::ReadSync(CFileBuffer* ioBuffer)
{
    return IOFunc(ioBuffer, kIOReadSync);
}

OSStatus CPhysicalFile::WriteOrigASync(CFileBuffer* ioBuffer)
{
    return IOFunc(ioBuffer, kIOWriteASync);
}

OSStatus CPhysicalFile::WriteOrigSync(CFileBuffer* ioBuffer)
{
    return IOFunc(ioBuffer, kIOWriteSync);
}

OSStatus CPhysicalFile::ReadOrigSync(void* outData, unsigned long inCount, unsigned long* outDone,
                                     std::int32_t inPosition)
{
    // A negative position means to go on from the current marker: 0 reads from the start of the
    // file, -1 from where the last transfer ended.
    if (inPosition >= 0) {
        if (const OSStatus status = SetOrgFileMarker(inPosition, CXStream::kFromStart); status != kStatusNoErr) {
            // IOSyncFunc, which would clear the count, is not reached on this path, so it is
            // cleared here.
            if (outDone != nullptr)
                *outDone = 0;
            return status;
        }
    }
    return IOSyncFunc(outData, inCount, outDone, kIOReadSync);
}

OSStatus CPhysicalFile::WriteOrigSync(const void* inData, unsigned long inCount, unsigned long* outDone,
                                      std::int32_t inPosition)
{
    // The position follows the same rule as in ReadOrigSync, and both use the same marker, so a
    // write with -1 after a read lands behind the bytes just read.
    if (inPosition >= 0) {
        if (const OSStatus status = SetOrgFileMarker(inPosition, CXStream::kFromStart); status != kStatusNoErr) {
            if (outDone != nullptr)
                *outDone = 0;
            return status;
        }
    }
    // The write only reads the block.
    return IOSyncFunc(const_cast<void*>(inData), inCount, outDone, kIOWriteSync);
}

OSStatus CPhysicalFile::ReadEditSync(void*, unsigned long, unsigned long*, std::int32_t)
{
    // There is no edit list at this level. The count is left untouched, so a caller must test the
    // status before it uses the count.
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::ReadEditSync(CFileBuffer*)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::WriteEditSync(const void*, unsigned long, unsigned long*, std::int32_t)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::WriteEditSync(CFileBuffer*)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::WriteEditASync(CFileBuffer*)
{
    return kStatusUnsupported;
}

void CPhysicalFile::GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                            unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                            unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd)
{
    // Without sample data nothing is written, not even the number of frames read, so a caller
    // should give that a value beforehand.
    if (mSampleData != nullptr)
        mSampleData->GetData(outBuffers, inChannels, inFrames, inDestOffset, inBytes, inLength, inByteOffset,
                             outFramesRead, inAdd);
}

bool CPhysicalFile::GetStoredFormat(long* outFormat, long* outEndian) const
{
    // A sample format of 0 means that none is known. Both outputs are written only when the answer
    // is true.
    if (mSampleData == nullptr || mSampleData->GetSampleFormat() == 0)
        return false;
    *outFormat = mSampleData->GetSampleFormat();
    *outEndian = mSampleData->GetEndianCode();
    return true;
}

void CPhysicalFile::PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                            unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                            unsigned char inDither)
{
    if (mSampleData != nullptr)
        mSampleData->PutData(ioBuffers, inChannels, inFrames, inSrcOffset, outBytes, inByteOffset, inDither);
}

// Runs on the I/O thread for asynchronous transfers, so it does no more than copy two atomic
// values into the buffer. A request without a file buffer has nowhere to report to and is passed
// over.
void CPhysicalFile::PBReadIOCompletion(ParamBlockRec* inBlock)
{
    if (inBlock == nullptr)
        return;
    CFileAccessImpPrms* request = CFileAccessImpPrms::FromParamBlock(inBlock);
    if (request == nullptr || request->GetFileBuffer() == nullptr)
        return;
    CFileBuffer* buffer = request->GetFileBuffer();
    // The acquire load of ioResult has to stay ahead of the relaxed load of ioActCount, which
    // relies on it for its ordering.
    buffer->SetioResult(inBlock->ioResult.load(std::memory_order_acquire));
    buffer->SetioActCount(static_cast<long>(inBlock->ioActCount.load(std::memory_order_relaxed)));
}

// ---- Sample data buffer ----------------------------------------------------------------------------

OSStatus CPhysicalFile::InitializeBuffer(std::uint64_t inBytes)
{
    if (mSampleDataBuffer == nullptr)
        return kStatusMissingObject;
    // The whole sound in memory must fit the buffer's 32-bit length.
    if (inBytes > std::numeric_limits<std::uint32_t>::max())
        return kStatusBufferNoMemory;
    // The cast loses nothing after the test above: 4294967295 still passes, 4294967296 is refused.
    return mSampleDataBuffer->Initialize(static_cast<std::uint32_t>(inBytes));
}

OSStatus CPhysicalFile::InitializeSampleDataBuffer(std::uint64_t inBytes)
{
    const OSStatus status = InitializeBuffer(inBytes);
    // A failure does not clear the flag, it only leaves it unset when no earlier call had
    // succeeded.
    if (status == kStatusNoErr)
        mHasSampleDataBuffer = 1;
    return status;
}

void* CPhysicalFile::GetBuffer() const
{
    return mSampleDataBuffer != nullptr ? mSampleDataBuffer->GetBuffer() : nullptr;
}

std::uint32_t CPhysicalFile::GetBufferLength() const
{
    return mSampleDataBuffer != nullptr ? mSampleDataBuffer->GetBufferLength() : 0;
}

// ---- Overview -----------------------------------------------------------------------------------------

OSStatus CPhysicalFile::GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    // This test comes first, so an overview being built for the first time answers
    // kStatusMissingObject and not busy: mHasGraphicOverview is set only once that build has
    // succeeded.
    if (mOverview == nullptr || mHasGraphicOverview == 0)
        return kStatusMissingObject;
    if (mIsRebuildingOverview != 0)
        return kStatusOverviewBusy;
    return mOverview->GetOverviews(outBuffer, inCount);
}

OSStatus CPhysicalFile::RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo)
{
    // Needs only a prepared file, since Prepare creates the overview object.
    if (mState < kPrepared || mOverview == nullptr)
        return kStatusMissingObject;
    if (mHasGraphicOverview == 0) {
        // Never initialised: a registered cache file, built from the samples.
        CFile* cache = nullptr;
        if (CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory(); factory != nullptr)
            factory->GetTempFile(&cache, 0, 1, CAudioFileOverviewHD::kFileType, kAudioFileCreator);
        // The whole overview is built in this case, so the given range is not used. The cache file
        // is new and holds nothing to reuse, hence false.
        return InitializeGraphicOverview(cache, false);
    }
    mIsRebuildingOverview = 1;
    const OSStatus status = mOverview->RebuildGraphicOverview(inFrom, inTo);
    mIsRebuildingOverview = 0;
    return status;
}

OSStatus CPhysicalFile::CutGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo)
{
    // A cut needs an existing overview and does not build a missing one, as RebuildGraphicOverview
    // does.
    if (mOverview == nullptr || mHasGraphicOverview == 0)
        return kStatusMissingObject;
    mIsRebuildingOverview = 1;
    const OSStatus status = mOverview->CutGraphicOverview(inFrom, inTo);
    mIsRebuildingOverview = 0;
    return status;
}

OSStatus CPhysicalFile::ReplaceGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo, std::uint32_t inNewLength)
{
    if (mOverview == nullptr || mHasGraphicOverview == 0)
        return kStatusMissingObject;
    mIsRebuildingOverview = 1;
    const OSStatus status = mOverview->ReplaceGraphicOverview(inFrom, inTo, inNewLength);
    // Cleared whatever the status, so a failed replacement does not block later calls to
    // GetOverviews.
    mIsRebuildingOverview = 0;
    return status;
}

// ---- Edits --------------------------------------------------------------------------------------------

OSStatus CPhysicalFile::DoCut(const CAudioSelection*)
{
    // The edit calls from here to AbortEdit change nothing and need no prepared file; a derived
    // class that can edit supplies its own. CPhDirectFile does not, so its callers get
    // kStatusUnsupported.
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::DoTrim(const CAudioSelection*)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::DoPaste(std::uint32_t, CPhysicalFile*, std::uint8_t)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::DoReplace(const CAudioSelection*, CPhysicalFile*, std::uint8_t)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::BeginEdit(std::uint8_t, std::int32_t)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::EndEdit(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t)
{
    return kStatusUnsupported;
}

OSStatus CPhysicalFile::AbortEdit()
{
    return kStatusUnsupported;
}

// ---- References ----------------------------------------------------------------------------------------

bool CPhysicalFile::ValidateAddRefCaller(void* inCaller)
{
    // Refuses the two helpers that this object itself holds: a counted reference from either of
    // them back to the file would form a cycle that keeps both alive. Null is accepted first,
    // because before Prepare both members are null as well and the comparisons would turn it away.
    return inCaller == nullptr || (inCaller != static_cast<void*>(mHeader) && inCaller != static_cast<void*>(mOwnAudioFile));
}

bool CPhysicalFile::ValidateReleaseCaller(void* inCaller)
{
    // Must give the same answer as for adding, or a caller could take a reference that it may not
    // give back.
    return ValidateAddRefCaller(inCaller);
}
