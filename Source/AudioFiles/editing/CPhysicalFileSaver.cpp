#include "CPhysicalFileSaver.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "AtomicReplace.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioFile.h"
#include "CAudioFileAIFFHeader.h"
#include "CAudioFileFactory.h"
#include "CAudioFileHeader.h"
#include "CAudioFilePrms.h"
#include "CAudioFileWAVEHeader.h"
#include "CAudioLoop.h"
#include "CAudioSectionItem.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFile.h"
#include "CMultiAudioFileManager.h"
#include "CPhDirectFile.h"
#include "CPhEditableFile.h"
#include "CPhysicalFile.h"
#include "FileForks.h"
#include "FileSystem.h"
#include "SaveTemporary.h"
#include "LException.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

// Whether the file open on the fork has names besides the one it was opened
// by (hard links). A save writes a new file under the name and leaves the
// others on the old one; writing in place would change theirs too.
bool HasOtherNames(std::int16_t inFork)
{
    struct stat info {};
    const int descriptor = FileForks::GetDescriptor(inFork);
    return descriptor >= 0 && ::fstat(descriptor, &info) == 0 && info.st_nlink > 1;
}

// The audio file through which a save reads the source and names the
// destination of the export. The export moves the samples through the
// physical files themselves, so this object streams nothing of its own.
class CSaveTransferFile final : public CAudioFile {
public:
    OSStatus ResetSyncAudioBuffers(unsigned char) override { return kStatusNoErr; }
    OSStatus ResetAudioBuffers(unsigned char) override { return kStatusNoErr; }
    OSStatus PreLoadSync(unsigned long) override { return kStatusUnsupported; }
    OSStatus PreLoadASync(unsigned long, short) override { return kStatusUnsupported; }
    OSStatus ReadASync(float**, unsigned short, unsigned long, unsigned long* outDelivered, unsigned long,
                       unsigned char, short) override
    {
        if (outDelivered != nullptr)
            *outDelivered = 0;
        return kStatusUnsupported;
    }
    OSStatus ReadSync(float**, unsigned short, unsigned long, unsigned long* outDelivered, unsigned long,
                      unsigned char, short) override
    {
        if (outDelivered != nullptr)
            *outDelivered = 0;
        return kStatusUnsupported;
    }
    OSStatus ReadEditSync(float**, unsigned short, unsigned long, unsigned long* outDelivered, unsigned long,
                          unsigned char, short) override
    {
        if (outDelivered != nullptr)
            *outDelivered = 0;
        return kStatusUnsupported;
    }
    OSStatus GetSampleDataSync(char*, unsigned long, unsigned long* outDone, unsigned long) override
    {
        if (outDone != nullptr)
            *outDone = 0;
        return kStatusUnsupported;
    }
    OSStatus SaveASync(float**, unsigned short, unsigned long, unsigned long* outTaken, unsigned char,
                       unsigned char) override
    {
        if (outTaken != nullptr)
            *outTaken = 0;
        return kStatusUnsupported;
    }
    OSStatus SaveSync(float**, unsigned short, unsigned long, unsigned long* outTaken, unsigned long, unsigned char,
                      unsigned char) override
    {
        if (outTaken != nullptr)
            *outTaken = 0;
        return kStatusUnsupported;
    }
    OSStatus EndSaveEditASync() override { return kStatusUnsupported; }
    OSStatus EndSaveOrigASync() override { return kStatusUnsupported; }
};

// The Finder info a new file of these parameters starts with.
FileInfo NewFileInfo(const CAudioFilePrms& inPrms)
{
    FileInfo info;
    info.fileType = inPrms.GetAudioFileType();
    info.fileCreator = kAudioFileCreator;
    return info;
}

OSStatus Failed(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return inCode;
}

// The frames a save writes: those of the edit list of an editable file,
// which may hold more than its 32-bit frame count tells, else the count.
std::uint64_t FramesToSave(const CPhysicalFile& inFile)
{
    const auto* editable = dynamic_cast<const CPhEditableFile*>(&inFile);
    const CMultiAudioFileManager* list = editable != nullptr ? editable->GetEditList() : nullptr;
    if (list != nullptr)
        return inFile.Bytes2Frames(list->GetBytesLength());
    return inFile.GetNumOfFrames();
}

} // namespace

// ---- The file as it was opened ----------------------------------------------------------------------

bool CPhysicalFileSaver::ReadsAnotherProgramsChange(const CPhysicalFile& inFile)
{
    const std::int16_t fork = inFile.GetOrgFileDataForkRefNum();
    if (fork <= 0 || !FileForks::ChangedElsewhere(fork))
        return false;
    const auto* editable = dynamic_cast<const CPhEditableFile*>(&inFile);
    CMultiAudioFileManager* list = editable != nullptr ? editable->GetEditList() : nullptr;
    if (list == nullptr)
        return true;
    for (std::uint32_t index = 1; index <= list->GetSectionCount(); ++index) {
        CAudioSectionItem* section = nullptr;
        if (list->GetAudioSectionItemAtIndex(index, &section) != kStatusNoErr || section == nullptr ||
            section->GetFile() == inFile.GetOrgFile())
            return true;
    }
    return false;
}

std::uint64_t CPhysicalFileSaver::GetMaxFrames(const CAudioFilePrms& inPrms)
{
    constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
    // The RIFF and FORM lengths count the whole file but their own 8 bytes.
    std::uint64_t headerBytes = 0;
    switch (static_cast<OSType>(inPrms.GetAudioFileType())) {
    case kAudioFileTypeWAVE: headerBytes = CAudioFileWAVEHeader::kHeaderLength; break;
    case kAudioFileTypeAIFF:
    case kAudioFileTypeAIFC: headerBytes = CAudioFileAIFFHeader::kAIFCHeaderLength; break;
    default: return kMax32;
    }
    const std::uint64_t frameBytes = std::uint64_t{inPrms.GetNumOfChannels()} * inPrms.GetNumOfBytesPerSample();
    if (frameBytes == 0)
        return kMax32;
    return std::min(kMax32, (kMax32 - (headerBytes - 8)) / frameBytes);
}

OSStatus CPhysicalFileSaver::CheckFitsFormat(const CAudioFilePrms& inPrms, std::uint64_t inFrames)
{
    return inFrames > GetMaxFrames(inPrms) ? kStatusTooLongForFormat : kStatusNoErr;
}

// ---- New files ------------------------------------------------------------------------------------------

OSStatus CPhysicalFileSaver::WriteNewFile(CPhysicalFile& inFile, const std::string& inPath, CAudioFilePrms* inPrms,
                                          CAudioSelection* inSelection, std::uint8_t inMixDown,
                                          CAppSpecificChunk* inChunk)
{
    CPhDirectFile* destination = nullptr;
    CAudioFile* sourceAudio = nullptr;
    CAudioFile* destinationAudio = nullptr;
    CEPrmsExport* exportPrms = nullptr;
    CAudioFileHeader* header = nullptr;
    CFile* file = nullptr;
    auto cleanUp = [&] {
        if (exportPrms != nullptr)
            exportPrms->Release(nullptr);
        if (sourceAudio != nullptr)
            sourceAudio->Release(nullptr);
        if (destinationAudio != nullptr)
            destinationAudio->Release(nullptr);
        if (destination != nullptr)
            destination->Release(nullptr);
        delete header;
        if (file != nullptr)
            file->Release(nullptr);
        exportPrms = nullptr;
        sourceAudio = destinationAudio = nullptr;
        destination = nullptr;
        header = nullptr;
        file = nullptr;
    };
    try {
        LException::ThrowIfNil(inPrms);
        LException::ThrowIfNil(inSelection);
        inFile.CheckInputAudioFilePrms(inPrms);
        inPrms->SetNumOfFrames(0);
        const OSType type = inPrms->GetAudioFileType();

        // The header into the empty temporary.
        const FSRef fileRef{inPath};
        header = LException::ThrowIfNil(CPhysicalFile::NewAudioFileHeader(type));
        LException::ThrowIfError(header->Initialize(inPrms, nullptr));
        file = LException::ThrowIfNil(new (std::nothrow) CFile(fileRef));
        LException::ThrowIfError(file->OpenDataFork(CPhysicalFile::kReadWritePermission));
        LException::ThrowIfError(file->SetLength(0));
        LException::ThrowIfError(header->SaveTo(file));
        file->CloseDataFork();
        file->Release(nullptr);
        file = nullptr;
        delete header;
        header = nullptr;

        destination = LException::ThrowIfNil(new (std::nothrow) CPhDirectFile());
        std::int16_t permission = CPhysicalFile::kReadWritePermission;
        LException::ThrowIfError(destination->Prepare(&fileRef, false, &permission, type == kAudioFileTypeRawData, inPrms));
        if (permission != CPhysicalFile::kReadWritePermission)
            LException::Throw(kStatusWritePermissionErr);
        LException::ThrowIfError(destination->Initialize(false, false, nullptr, false));

        sourceAudio = LException::ThrowIfNil(new (std::nothrow) CSaveTransferFile());
        LException::ThrowIfError(sourceAudio->Initialize(&inFile, CAudioFileFactory::kPropertiesShared));
        destinationAudio = LException::ThrowIfNil(new (std::nothrow) CSaveTransferFile());
        LException::ThrowIfError(destinationAudio->Initialize(destination, CAudioFileFactory::kPropertiesShared));

        exportPrms = LException::ThrowIfNil(new (std::nothrow) CEPrmsExport());
        exportPrms->mSelection = inSelection;
        exportPrms->mDirectWrite = 1;
        exportPrms->mMixDown = inMixDown;
        exportPrms->mDestination = destinationAudio;
        LException::ThrowIfError(sourceAudio->DoEdit(kOpCodeExport, exportPrms));

        CAudioLoop loop;
        if (inFile.GetAudioLoop(&loop) != kStatusNoErr) {
            DoErrorDebug("mAudioFilePrms or inAudioSelection are nil into CPhysicalFile::DoSaveAudioSelectionAs",
                         kStatusGeneralFailure);
        } else if (loop.GetLoopStart() >= inSelection->GetStart() && loop.GetLoopStart() <= inSelection->GetEnd() &&
                   loop.GetLoopEnd() >= inSelection->GetStart() && loop.GetLoopEnd() <= inSelection->GetEnd()) {
            StReleaser<CAudioFilePrms> dstPrms(LException::ThrowIfNil(destination->GetAudioFilePrms()));
            const CAudioLoop moved(loop.GetLoopStart() - inSelection->GetStart(),
                                   loop.GetLoopEnd() - inSelection->GetStart(), loop.GetLoopType());
            dstPrms.object->SetAudioLoop(&moved);
            LException::ThrowIfError(destination->SetAudioFilePrms(dstPrms.object));
        }
        if (inChunk != nullptr)
            LException::ThrowIfError(destination->SaveAppChunk(inChunk));
        // What the file carries besides the sound and the program's own data
        // (comments, tags, broadcast descriptions) goes along with the sound.
        bool copied = false;
        CAudioFileHeader* sourceHeader = CPhEditableFile::GetHeaderOf(inFile);
        CAudioFileHeader* destinationHeader = CPhEditableFile::GetHeaderOf(*destination);
        if (sourceHeader != nullptr && destinationHeader != nullptr)
            LException::ThrowIfError(sourceHeader->CopyForeignChunksTo(*destinationHeader, copied));
        // The header's lengths cover the chunks behind the sound.
        if (inChunk != nullptr || copied)
            LException::ThrowIfError(destination->SaveAudioFileHeader());
        // The content is on the disk before anyone may take it for the file.
        if (CFile* written = destination->GetOrgFile(); written != nullptr)
            LException::ThrowIfError(written->FlushDataFork());
        cleanUp();
        return kStatusNoErr;
    } catch (const LException& e) {
        cleanUp();
        FileSystem::Delete(inPath);
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        cleanUp();
        FileSystem::Delete(inPath);
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", kStatusMemFull);
    }
}

OSStatus CPhysicalFileSaver::DoSaveAudioSelectionAs(CPhysicalFile& inFile, const std::string& inURL,
                                                    CAudioFilePrms* inPrms, CAudioSelection* inSelection,
                                                    std::uint8_t inMixDown, CAppSpecificChunk* inChunk)
{
    if (inURL.empty() || inSelection == nullptr || inPrms == nullptr)
        return kErrNilPointer;
    if (ReadsAnotherProgramsChange(inFile))
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", kStatusChangedByAnotherProgram);
    // A selection to the end of a sound longer than its 32-bit frame count
    // holds the frames beyond that count too.
    std::uint64_t frames = inSelection->GetSelectionLength();
    if (const std::uint64_t all = FramesToSave(inFile);
        inSelection->GetEnd() >= inFile.GetNumOfFrames() && all > inSelection->GetEnd())
        frames += all - inSelection->GetEnd();
    if (const OSStatus status = CheckFitsFormat(*inPrms, frames); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", status);
    // Written beside the target and renamed over it once whole.
    AtomicReplace replacement(inURL);
    const FileInfo info = NewFileInfo(*inPrms);
    if (const OSStatus status = replacement.Begin(&info); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", status);
    if (const OSStatus status =
            WriteNewFile(inFile, replacement.GetTempPath(), inPrms, inSelection, inMixDown, inChunk);
        status != kStatusNoErr)
        return status;
    if (const OSStatus status = replacement.Commit(); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSaveAudioSelectionAs failed", status);
    return kStatusNoErr;
}

OSStatus CPhysicalFileSaver::DoSaveACopyAs(CPhysicalFile& inFile, const std::string& inURL, CAudioFilePrms* inPrms,
                                           std::uint8_t inMixDown, CAppSpecificChunk* inChunk)
{
    CAudioSelection all(kChannelBoth, 0, inFile.GetNumOfFrames());
    return DoSaveAudioSelectionAs(inFile, inURL, inPrms, &all, inMixDown, inChunk);
}

// ---- Saves that continue on the new content -------------------------------------------------------------

OSStatus CPhysicalFileSaver::Reopen(CPhysicalFile& ioFile, const FSRef& inFileRef, std::int16_t inPermission,
                                    bool inOverview, bool inSampleBuffer)
{
    std::int16_t permission = inPermission;
    OSStatus status = ioFile.Prepare(&inFileRef, false, &permission, false, nullptr);
    if (status == kStatusNoErr)
        status = ioFile.Initialize(inOverview, inSampleBuffer, nullptr, false);
    // The overview's cache is made in the temporary folder: one that cannot
    // take it (read-only, full, gone) must not leave the saved file closed,
    // the document empty and every later save failing. The file goes on
    // without its overview.
    if (status != kStatusNoErr && inOverview) {
        permission = inPermission;
        status = ioFile.Prepare(&inFileRef, false, &permission, false, nullptr);
        if (status == kStatusNoErr)
            status = ioFile.Initialize(false, inSampleBuffer, nullptr, false);
    }
    return status;
}

OSStatus CPhysicalFileSaver::DoSave(CPhysicalFile& ioFile, CAppSpecificChunk* inChunk)
{
    CAudioFileHeader* header = CPhEditableFile::GetHeaderOf(ioFile);
    if (header == nullptr)
        return kErrNilPointer;

    // Temporaries that killed saves of this file left behind go first.
    if (FSRef leftovers; ioFile.GetOrgFileSpecifier(&leftovers) == kStatusNoErr)
        SaveTemporary::RemoveStale(leftovers.path);

    // Nothing changed: nothing is written.
    const bool chunkNeedsWriting = inChunk == nullptr || inChunk->IsDirtyFlagOn();
    if (!ioFile.AreAudioFileSamplesDirty() && !ioFile.AreAudioFilePrmsDirty() && inChunk != nullptr &&
        !chunkNeedsWriting)
        return kStatusNoErr;
    // The header written into another program's samples, or their samples
    // into this sound: neither is saved.
    if (ReadsAnotherProgramsChange(ioFile))
        return Failed("CPhysicalFile::DoSave() failed", kStatusChangedByAnotherProgram);
    // Another program's new file under the name: neither the header written
    // into the file opened (no longer under the name) nor that file thrown
    // away by the exchange.
    if (const std::int16_t fork = ioFile.GetOrgFileDataForkRefNum();
        fork > 0 && FileForks::NameHoldsAnotherFile(fork))
        return Failed("CPhysicalFile::DoSave() failed", kStatusReplacedByAnotherProgram);
    // Quick path: only the header and the program's chunk, written in place
    // under a journal, so that a failure or a crash leaves the old file. A
    // file with other names takes the full rewrite, as a change of its
    // samples does: those names keep the file as it was.
    if (!ioFile.AreAudioFileSamplesDirty() && !HasOtherNames(ioFile.GetOrgFileDataForkRefNum()) &&
        header->IsOrgAudioFileHeaderCompatible() &&
        (!ioFile.AreAudioFilePrmsDirty() || ioFile.CanSaveIntoOriginal()) && header->IsOrgAppSpecificChunkCompatible()) {
        const std::int16_t fork = ioFile.GetOrgFileDataForkRefNum();
        if (const OSStatus status = FileForks::BeginJournal(fork); status != kStatusNoErr)
            return Failed("CPhysicalFile::DoSave() failed", status);
        OSStatus status = kStatusNoErr;
        if (inChunk != nullptr && chunkNeedsWriting)
            status = ioFile.SaveAppChunk(inChunk);
        if (status == kStatusNoErr) {
            header->InitializeAudioFilePrms(nullptr);
            status = ioFile.SaveAudioFileHeader();
        }
        if (status != kStatusNoErr) {
            FileForks::EndJournal(fork, false);
            return Failed("CPhysicalFile::DoSave() failed", status);
        }
        if (status = FileForks::EndJournal(fork, true); status != kStatusNoErr)
            return Failed("CPhysicalFile::DoSave() failed", status);
        ioFile.DoSetAudioFilePrmsDirty(false);
        return kStatusNoErr;
    }

    // Full rewrite: a complete copy beside the file, exchanged with it.
    FSRef fileRef;
    if (const OSStatus status = ioFile.GetOrgFileSpecifier(&fileRef); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);
    StReleaser<CAudioFilePrms> prms(ioFile.GetAudioFilePrms());
    if (prms.object == nullptr)
        return Failed("CPhysicalFile::DoSave() failed", kErrNilPointer);
    if (const OSStatus status = CheckFitsFormat(*prms.object, FramesToSave(ioFile)); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);
    const bool hadOverview = ioFile.HasGraphicOverview();
    const bool hadBuffer = ioFile.HasSampleDataBuffer();
    SaveTemporary temporary;
    const FileInfo info = NewFileInfo(*prms.object);
    if (const OSStatus status = temporary.Create(fileRef.path, &info); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);
    const std::string temp = temporary.GetPath();
    CAudioSelection all(kChannelBoth, 0, ioFile.GetNumOfFrames());
    if (const OSStatus status = WriteNewFile(ioFile, temp, prms.object, &all, 0, inChunk); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);

    // The names change places; the object's open forks still read the old
    // content until it is reopened.
    if (const OSStatus status = FileSystem::Exchange(fileRef.path, temp); status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);
    std::int16_t permission = ioFile.GetFileDataPrivileges();
    if (!ioFile.IsAbleToUseEditFile() && permission != CPhysicalFile::kReadWritePermission)
        permission = CPhysicalFile::kReadWritePermission;
    if (permission < CPhysicalFile::kReadPermission)
        permission = CPhysicalFile::kReadPermission;

    // The audio files' streaming calls keep off the file while it reopens.
    ioFile.Lock();
    ioFile.WaitForReadersToLeave();
    OSStatus status = Reopen(ioFile, fileRef, permission, hadOverview, hadBuffer);
    temporary.Delete();
    if (status != kStatusNoErr && permission != CPhysicalFile::kReadPermission)
        status = Reopen(ioFile, fileRef, CPhysicalFile::kReadPermission, hadOverview, hadBuffer);
    ioFile.Unlock();
    if (status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSave() failed", status);
    ioFile.DoSetAudioFilePrmsDirty(false);
    ioFile.DoSetAudioFileSamplesDirty(false);
    return kStatusNoErr;
}

OSStatus CPhysicalFileSaver::DoSaveAs(CPhysicalFile& ioFile, const std::string& inURL, CAudioFilePrms* inPrms,
                                      CAppSpecificChunk* inChunk)
{
    if (inURL.empty())
        return kErrNilPointer;
    std::int16_t permission = ioFile.GetFileDataPrivileges();
    const bool hadOverview = ioFile.HasGraphicOverview();
    const bool hadBuffer = ioFile.HasSampleDataBuffer();
    // A new channel count is a mix of the sound, not its left channel alone
    // or a silent second channel; the export mixes only when the counts differ.
    if (const OSStatus status = DoSaveACopyAs(ioFile, inURL, inPrms, 1, inChunk); status != kStatusNoErr)
        return status;
    if (!ioFile.IsAbleToUseEditFile() && permission != CPhysicalFile::kReadWritePermission)
        permission = CPhysicalFile::kReadWritePermission;
    if (permission < CPhysicalFile::kReadPermission)
        permission = CPhysicalFile::kReadPermission;
    ioFile.Lock();
    ioFile.WaitForReadersToLeave();
    const OSStatus status = Reopen(ioFile, FSRef{inURL}, permission, hadOverview, hadBuffer);
    ioFile.Unlock();
    if (status != kStatusNoErr)
        return Failed("CPhysicalFile::DoSaveAs failed", status);
    ioFile.DoSetAudioFilePrmsDirty(false);
    ioFile.DoSetAudioFileSamplesDirty(false);
    return kStatusNoErr;
}
