/*
 * Carries out the work on one disk file by passing a path and two fork reference numbers to
 * FileForks, ResourceForks and FileSystem. Opening a fork stores its number and permission,
 * transfers and flushes use that number, and closing sets both back to kClosed, the value that
 * tells the other methods a fork is not open. The data fork must be open before the stream calls
 * can move bytes. Storing a reference in another stream and loading it again share one path limit,
 * so that what is written can be read back.
 */
#include "CFile.h"

#include <algorithm>
#include <cstring>

#include "CAppError.h"
#include "FileForks.h"
#include "FileStatus.h"
#include "FileSystem.h"
#include "LException.h"
#include "ResourceForks.h"
#include "StatusCodes.h"
#include "TextEncoding.h"

namespace {

// Writes a length byte and then the text, without a terminator, so the target needs room for up to
// 256 bytes. A text of 300 bytes is cut: the length byte becomes 255 and the first 255 bytes
// follow.
void StoreLengthByteString(const std::string& inBytes, StringPtr outString)
{
    const std::size_t length = std::min<std::size_t>(inBytes.size(), 255);
    outString[0] = static_cast<unsigned char>(length);
    std::memcpy(outString + 1, inBytes.data(), length);
}

// Mac Roman for a UTF-8 text, or nothing when a character has no Mac Roman form.
bool ConvertToMacRoman(const std::string& inText, std::string& outMacRoman)
{
    outMacRoman = UTF8ToMacRoman(inText);
    // Converting back shows whether anything was lost. outMacRoman is filled in either case, so a
    // caller may use it despite a false answer.
    return MacRomanToUTF8(outMacRoman) == inText;
}

} // namespace

CFile::CFile(const FSRef& inFileRef) : mFileRef(inFileRef) {}

CFile::CFile(const FSRef* inFileRef)
{
    if (inFileRef != nullptr)
        mFileRef = *inFileRef;
}

// Both closes accept a fork that is not open. Their statuses are dropped here, so a caller who
// must know whether closing succeeded has to close the forks beforehand.
CFile::~CFile()
{
    CloseDataFork();
    CloseResourceFork();
}

// ---- Stream on the data fork -----------------------------------------------

OSStatus CFile::SetMarker(std::int64_t inOffset, std::uint16_t inMode)
{
    // From the end, 10 becomes -10 while -10 stays as it is, so both name the place ten bytes
    // before the end. Other modes keep the sign given.
    const std::int64_t offset = (inMode == kFromEnd && inOffset > 0) ? -inOffset : inOffset;
    return FileForks::SetPosition(mDataForkRefNum, inMode, offset);
}

std::int64_t CFile::GetMarker() const
{
    std::int64_t position = 0;
    // The status is lost here: a result of 0 can mean a failure as well as a mark at the start.
    if (FileForks::GetPosition(mDataForkRefNum, position) != kStatusNoErr)
        return 0;
    return position;
}

std::int64_t CFile::GetLength() const
{
    std::int64_t size = 0;
    if (FileForks::GetSize(mDataForkRefNum, size) != kStatusNoErr)
        return 0;
    return size;
}

OSStatus CFile::SetLength(std::int64_t inLength)
{
    return SetLength(inLength, kFromStart);
}

OSStatus CFile::SetLength(std::int64_t inLength, std::uint16_t inMode)
{
    // The length goes on with its sign unchanged, unlike the offset in SetMarker.
    return FileForks::SetSize(mDataForkRefNum, inMode, inLength);
}

CXString CFile::GetDescriptor() const
{
    return GetFileName();
}

OSStatus CFile::PutBytes(const void* inBuffer, std::int64_t& ioCount)
{
    std::int64_t actual = 0;
    // ioCount holds the bytes wanted on entry and the bytes written on return. It is replaced on
    // failure too, so a caller must set it again before every call.
    const OSStatus status = FileForks::Write(mDataForkRefNum, FileForks::kAtMark, 0, inBuffer, ioCount, &actual);
    ioCount = actual;
    return status;
}

OSStatus CFile::GetBytes(void* outBuffer, std::int64_t& ioCount)
{
    std::int64_t actual = 0;
    const OSStatus status = FileForks::Read(mDataForkRefNum, FileForks::kAtMark, 0, outBuffer, ioCount, &actual);
    ioCount = actual;
    return status;
}

OSStatus CFile::GetBytesAt(std::int64_t inPosition, void* outBuffer, std::int64_t& ioCount)
{
    // The mark stays where it is, whatever another thread does with it.
    std::int64_t actual = 0;
    const OSStatus status = FileForks::ReadAt(mDataForkRefNum, inPosition, outBuffer, ioCount, &actual);
    ioCount = actual;
    return status;
}

// ---- Names and references -----------------------------------------------------

OSStatus CFile::GetFullPathName(StringPtr outPath) const
{
    if (outPath == nullptr)
        return ToShortStatus(kErrNilPointer);
    // Emptied before the checks, so that an early return below leaves a valid empty string.
    outPath[0] = 0;
    if (mFileRef.IsEmpty())
        return kStatusFileNotFound;
    // The path must fit 255 bytes with its terminator.
    if (mFileRef.path.size() > 254)
        return kStatusBadName;
    std::string macRoman;
    // The answer is ignored, so a path with characters that Mac Roman lacks is still stored, as
    // far as the conversion gives it.
    ConvertToMacRoman(mFileRef.path, macRoman);
    StoreLengthByteString(macRoman, outPath);
    return kStatusNoErr;
}

OSStatus CFile::GetFileName(StringPtr outName) const
{
    if (outName == nullptr)
        return ToShortStatus(kErrNilPointer);
    outName[0] = 0;
    if (mFileRef.IsEmpty())
        return kStatusFileNotFound;
    std::string macRoman;
    // A name that does not survive the conversion still answers kStatusNoErr, so the caller has to
    // look at the length byte.
    if (ConvertToMacRoman(FileSystem::GetName(mFileRef.path), macRoman))
        StoreLengthByteString(macRoman, outName);
    return kStatusNoErr;
}

OSStatus CFile::GetSpecifier(FSSpec& outSpec) const
{
    // Clears the old contents first, so a failure leaves no fields of an earlier file behind.
    outSpec = FSSpec{};
    if (const OSStatus status = FileSystem::CheckExists(mFileRef.path); status != kStatusNoErr) {
        DoErrorDebug(" ERROR: CFile::GetSpecifier FAILED", status);
        return ToShortStatus(status);
    }
    outSpec.vRefNum = FileSystem::GetVolumeRefNum(mFileRef.path);
    outSpec.parent = FileSystem::GetParent(mFileRef.path);
    outSpec.name = FileSystem::GetName(mFileRef.path);
    return kStatusNoErr;
}

CXString CFile::GetFullPathName() const
{
    return CXString(mFileRef.path);
}

CXString CFile::GetFileName() const
{
    return CXString(FileSystem::GetName(mFileRef.path));
}

OSStatus CFile::GetSpecifier(FSRef* outFileRef) const
{
    if (outFileRef == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outFileRef = mFileRef;
    return kStatusNoErr;
}

OSStatus CFile::LoadFSRefFromStream(CXStream* inStream, CXString* outPath)
{
    FSRef loaded;
    // Reads into a local reference, so a failed load keeps the object's present one. Forks already
    // open are not touched.
    const OSStatus status = LoadFSRefFromStream(inStream, &loaded, outPath);
    if (status == kStatusNoErr)
        mFileRef = loaded;
    return status;
}

OSStatus CFile::SaveFSRefToStream(CXStream* inStream)
{
    return SaveFSRefToStream(inStream, &mFileRef);
}

OSStatus CFile::SaveFSRefToStream(CXStream* inStream, const FSRef* inFileRef)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(inFileRef);
        // The alias is resolved in a copy, which leaves the caller's reference as it was.
        std::string path = inFileRef->path;
        OSStatus status = path.empty() ? kStatusFileNotFound : kStatusNoErr;
        if (status == kStatusNoErr && FileSystem::IsAlias(path))
            status = FileSystem::ResolveAlias(path);
        // The limit is the one the loading side reads with: a path of 4096 bytes is stored, one of
        // 4097 is refused with kStatusBadName.
        if (status != kStatusNoErr || path.size() > kMaxStoredPathLength) {
            // The record keeps its layout; the caller learns that the reference is not in it.
            inStream->WriteLongCString(std::string());
            return status != kStatusNoErr ? status : kStatusBadName;
        }
        inStream->WriteLongCString(path);
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
    return kStatusNoErr;
}

OSStatus CFile::LoadFSRefFromStream(CXStream* inStream, FSRef* outFileRef, CXString* outPath)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(outFileRef);
        outFileRef->Clear();
        if (outPath != nullptr)
            outPath->Clear();
        std::string path = inStream->ReadLongCString(kMaxStoredPathLength);
        // Filled before the path is checked, so the caller can still name a file that is no longer
        // there.
        if (outPath != nullptr)
            outPath->AppendUTF8(DecodeToUTF8(path, kCFStringEncodingUTF8));
        if (path.empty())
            return kStatusFileNotFound;
        // No file's path holds a NUL byte: the record is damaged (read as a
        // C string, the path would name the folders before the NUL).
        if (path.find('\0') != std::string::npos)
            return kStatusBadStoredPath;
        LException::ThrowIfNot(FileSystem::Exists(path));
        if (const OSStatus status = FileSystem::ResolveAlias(path); status != kStatusNoErr)
            return status;
        // Set only after every check, so a failure past the clearing above leaves the reference
        // empty.
        outFileRef->path = path;
    } catch (const LException& inException) {
        return ToShortStatus(inException.GetErrorCode());
    }
    return kStatusNoErr;
}

// ---- Forks ------------------------------------------------------------------

OSStatus CFile::OpenDataFork(std::int16_t inPermission)
{
    // A second open would overwrite the number of the first, and that fork could then no longer be
    // closed.
    if (mDataForkRefNum != kClosed)
        return ToShortStatus(kErrAssertion);
    OSStatus status = FileSystem::CheckExists(mFileRef.path);
    // The number stays local until the open succeeds, so after a failure the object still counts
    // as closed.
    std::int16_t refNum = kClosed;
    if (status == kStatusNoErr)
        status = FileForks::Open(mFileRef.path, inPermission, refNum);
    if (status != kStatusNoErr) {
        DoErrorDebug(" ERROR: CFile::OpenDataFork FAILED", status);
        return ToShortStatus(status);
    }
    mDataForkRefNum = refNum;
    mDataPermission = inPermission;
    return kStatusNoErr;
}

OSStatus CFile::OpenResourceFork(std::int16_t inPermission)
{
    if (mResourceForkRefNum != kClosed)
        return ToShortStatus(kErrAssertion);
    std::int16_t refNum = kClosed;
    // There is no separate existence check as in OpenDataFork; the status of this open alone
    // decides.
    const OSStatus status = ResourceForks::Open(mFileRef.path, inPermission, refNum);
    if (status != kStatusNoErr) {
        DoErrorDebug(" ERROR: CFile::OpenResourceFork FAILED", status);
        return ToShortStatus(status);
    }
    mResourceForkRefNum = refNum;
    mResourcePermission = inPermission;
    return kStatusNoErr;
}

OSStatus CFile::CloseDataFork()
{
    if (mDataForkRefNum == kClosed)
        return kStatusNoErr;
    const OSStatus status = FileForks::Close(mDataForkRefNum);
    // Reset even when closing failed, so the old number is not used again; the failure is still
    // answered.
    mDataForkRefNum = kClosed;
    mDataPermission = kClosed;
    return status;
}

OSStatus CFile::CloseResourceFork()
{
    if (mResourceForkRefNum == kClosed)
        return kStatusNoErr;
    const OSStatus status = ResourceForks::Close(mResourceForkRefNum);
    mResourceForkRefNum = kClosed;
    mResourcePermission = kClosed;
    return status;
}

OSStatus CFile::FlushForks()
{
    // A failure here returns at once and leaves the resource fork unflushed. A fork that is not
    // open counts as flushed.
    if (const OSStatus status = FlushDataFork(); status != kStatusNoErr)
        return status;
    return FlushResourceFork();
}

OSStatus CFile::FlushResourceFork()
{
    return mResourceForkRefNum == kClosed ? kStatusNoErr : ResourceForks::Flush(mResourceForkRefNum);
}

OSStatus CFile::FlushDataFork()
{
    return mDataForkRefNum == kClosed ? kStatusNoErr : FileForks::Flush(mDataForkRefNum);
}

// ---- File system ----------------------------------------------------------------

OSStatus CFile::Rename(const HFSUniStr255* inNewName)
{
    if (inNewName == nullptr)
        return ToShortStatus(kErrNilPointer);
    std::string newPath;
    const OSStatus status = FileSystem::Rename(mFileRef.path, inNewName->name, &newPath);
    if (status != kStatusNoErr)
        return status;
    // The path changes only after the rename succeeded. Open forks are then given the new path
    // too, so that they and mFileRef agree.
    mFileRef.path = newPath;
    if (mDataForkRefNum != kClosed)
        FileForks::SetPath(mDataForkRefNum, newPath);
    if (mResourceForkRefNum != kClosed)
        ResourceForks::SetPath(mResourceForkRefNum, newPath);
    return kStatusNoErr;
}

OSStatus CFile::Rename(ConstStringPtr inNewName)
{
    if (inNewName == nullptr)
        return ToShortStatus(kErrNilPointer);
    HFSUniStr255 name;
    // Byte 0 is the length and the text starts at byte 1: the bytes 3, a, b, c give the name abc.
    name.name = MacRomanToUTF8(std::string_view(reinterpret_cast<const char*>(inNewName + 1), inNewName[0]));
    return Rename(&name);
}

bool CFile::ExistsOnDisk() const
{
    return FileSystem::Exists(mFileRef.path);
}

OSStatus CFile::ResolveFileAlias()
{
    // Resolved in a copy, so a failure leaves the object's path unchanged.
    std::string path = mFileRef.path;
    const OSStatus status = FileSystem::ResolveAlias(path);
    if (status != kStatusNoErr)
        return ToShortStatus(status);
    mFileRef.path = path;
    return kStatusNoErr;
}

std::int16_t CFile::GetVRefNum() const
{
    return FileSystem::GetVolumeRefNum(mFileRef.path);
}

// ---- Static operations --------------------------------------------------------------

OSStatus CFile::CreateFileUsingCFURL(FSRef* outFileRef, const std::string& inURL, std::uint32_t inWhichInfo,
                                     const FSCatalogInfo* inCatalogInfo, bool inWithResourceFork)
{
    if (outFileRef == nullptr || inURL.empty())
        return ToShortStatus(kErrNilPointer);
    // The parent folder must already exist, as no folder is made here.
    const std::string parent = FileSystem::GetParent(inURL);
    if (parent.empty() || !FileSystem::IsFolder(parent))
        return kStatusDirNotFound;
    // Finder information is used only when the caller both passes a catalog record and sets its
    // flag; the record's other fields are not read here.
    const FileInfo* info =
        (inCatalogInfo != nullptr && (inWhichInfo & kFSCatInfoFinderInfo) != 0) ? &inCatalogInfo->finderInfo : nullptr;
    const OSStatus status = FileSystem::CreateFile(inURL, info, inWithResourceFork);
    // After a failure the caller's reference keeps its former path.
    if (status == kStatusNoErr)
        outFileRef->path = inURL;
    return status;
}

OSStatus CFile::CreateFileUsingCFURL(FSRef* outFileRef, const std::string& inURL, OSType inFileType, OSType inCreator,
                                     bool inWithResourceFork)
{
    FSCatalogInfo info;
    info.finderInfo.fileType = inFileType;
    info.finderInfo.fileCreator = inCreator;
    // Without this flag the other overload would ignore the type and creator just set.
    return CreateFileUsingCFURL(outFileRef, inURL, kFSCatInfoFinderInfo, &info, inWithResourceFork);
}
