/*
 * Gives one user of a sound file its own loop and processor on top of a reference-counted physical
 * file that other audio files may share. Queries and header operations are handed to that physical
 * file, with a neutral answer or an error status when there is none. Edits enter at DoEdit, which
 * checks disk space, maps one-channel commands to their own variants and then goes one of two
 * ways: cut, trim, paste and replace change the physical file directly under locks, while other
 * processing runs the processor between DoBeginEditing and DoEndEditing. Initialize has to succeed
 * before edits or undo can work. Zero-crossing searches read the samples in runs that grow as the
 * search goes on, and a few atomics hold settings common to all audio files.
 */
#include "CAudioFile.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "AudioFileReadStatus.h"
#include "CAFProcessorOpPrms.h"
#include "CAppError.h"
#include "CAppSpecificChunk.h"
#include "CAudioEditServices.h"
#include "CAudioFileFactory.h"
#include "CAudioFileProcessor.h"
#include "CAudioFilePrms.h"
#include "CAudioFileSampleData.h"
#include "CAudioLoop.h"
#include "CAudioMidiPrms.h"
#include "CAudioSelection.h"
#include "CEditParameters.h"
#include "CFile.h"
#include "CFileBuffer.h"
#include "CFileUtilities.h"
#include "CNumericalUtilities.h"
#include "CPhysicalFile.h"
#include "CPhysicalFileSaver.h"
#include "CUndoRedoAction.h"
#include "CXDataUtilities.h"
#include "CXFileUtilities.h"
#include "CXStream.h"
#include "FileSystem.h"
#include "LException.h"
#include "StReleaser.h"
#include "StatusCodes.h"

namespace {

// Raises a physical file's lock count and waits until the audio-thread calls
// of its audio files that entered before have left; lowers it at the end.
class StPhysicalFileEditLock {
public:
    // Accepts null, so callers need not test for a physical file first; both ends of the lock then
    // do nothing.
    explicit StPhysicalFileEditLock(CPhysicalFile* inFile) : mFile(inFile)
    {
        if (mFile != nullptr) {
            // The count goes up before the wait. Waiting first would leave a gap in which a new
            // reader could enter after the wait had ended and before the file was locked.
            mFile->Lock();
            mFile->WaitForReadersToLeave();
        }
    }
    ~StPhysicalFileEditLock()
    {
        if (mFile != nullptr)
            mFile->Unlock();
    }
    // Not copyable, because the destructor of a copy would lower the lock count a second time for
    // one Lock.
    StPhysicalFileEditLock(const StPhysicalFileEditLock&) = delete;
    StPhysicalFileEditLock& operator=(const StPhysicalFileEditLock&) = delete;

private:
    CPhysicalFile* mFile;
};

// Settings shared by every audio file of the process. They are atomics so that one thread can read
// a setting while another changes it; each stands alone, and nothing keeps two of them consistent
// with each other.
std::atomic<std::uint8_t> gEnableSingleChannelCutPaste{1};
std::atomic<std::int32_t> gTempFileBitResolutionCode{5};
std::atomic<std::uint8_t> gTempFileUseSameBitResolution{1};
std::atomic<std::uint8_t> gDitherApplyOnSave{0};
std::atomic<std::uint8_t> gDitherApplyOnTempFile{0};

// The waits for asynchronous I/O around a change of the sample data.
constexpr unsigned long kIOWaitTicks = 60;
// Free space the edits want on the temporary and overview volumes.
constexpr std::uint32_t kEditLowSpaceLimit = 10485760;
// Free space an export must leave on its destination's volume.
constexpr std::uint64_t kExportSpareBytes = 2097152;
// The frames of one zero-crossing search block.
constexpr std::uint32_t kZeroCrossingBlock = 12288;

// The string list and the entry in it that DoCopyToClipboard reports when no edit services are
// installed.
constexpr std::int16_t kFileErrorStrings = 12001;
constexpr std::int16_t kClipboardErrorEntry = 9;

// The common end of the catch blocks below: the full exception code goes to the debug report, and
// the caller gets the shortened status. This keeps exceptions from passing through methods that
// answer an OSStatus.
OSStatus Failed(const char* inReport, ExceptionCode inCode)
{
    DoErrorDebug(inReport, inCode);
    return ToShortStatus(inCode);
}

// The edit's parameters as the record the operation takes; a missing record
// or one of another kind throws 'nilP'.
template <class Prms>
Prms* EditPrmsAs(CEditParameters* inPrms)
{
    // The inner check catches a null record and the outer one a failed cast, so the operation gets
    // a usable pointer or leaves through its own catch block.
    return LException::ThrowIfNil(dynamic_cast<Prms*>(LException::ThrowIfNil(inPrms)));
}

} // namespace

// ---- Settings ------------------------------------------------------------------------------

std::uint8_t CAudioFile::GetEnableSingleChannelCutPaste() { return gEnableSingleChannelCutPaste.load(); }
void CAudioFile::SetEnableSingleChannelCutPaste(std::uint8_t inEnable) { gEnableSingleChannelCutPaste.store(inEnable); }
std::int32_t CAudioFile::GetTempFileBitResolutionCode() { return gTempFileBitResolutionCode.load(); }
void CAudioFile::SetTempFileBitResolutionCode(std::int32_t inCode) { gTempFileBitResolutionCode.store(inCode); }
std::uint8_t CAudioFile::GetTempFileUseSameBitResolution() { return gTempFileUseSameBitResolution.load(); }
void CAudioFile::SetTempFileUseSameBitResolution(std::uint8_t inSame) { gTempFileUseSameBitResolution.store(inSame); }
std::uint8_t CAudioFile::GetDitherApplyOnSave() { return gDitherApplyOnSave.load(); }
void CAudioFile::SetDitherApplyOnSave(std::uint8_t inApply) { gDitherApplyOnSave.store(inApply); }
// This setting is stored by CAudioFileSampleData, not in the atomics above; the pair here just
// converts between its bool and the byte used by the other settings.
std::uint8_t CAudioFile::GetDitherDoNotApplyOn24BitFiles()
{
    return CAudioFileSampleData::GetDitherDoNotApplyOn24BitFiles() ? 1 : 0;
}
void CAudioFile::SetDitherDoNotApplyOn24BitFiles(std::uint8_t inSkip)
{
    CAudioFileSampleData::SetDitherDoNotApplyOn24BitFiles(inSkip != 0);
}
std::uint8_t CAudioFile::GetDitherApplyOnTempFile() { return gDitherApplyOnTempFile.load(); }
void CAudioFile::SetDitherApplyOnTempFile(std::uint8_t inApply) { gDitherApplyOnTempFile.store(inApply); }

// ---- Creation and life -----------------------------------------------------------------------

OSStatus CAudioFile::CreateAudioFile(CAudioFile** outFile, const FSRef* inFileRef, std::uint8_t inWithOverview,
                                     std::uint16_t inProperties, std::uint8_t inRaw, CAudioFilePrms* inRawPrms)
{
    if (outFile == nullptr || inFileRef == nullptr)
        return kErrNilPointer;
    // The factory gets the address of this local copy, so the caller's record is not touched by
    // the call.
    const FSRef copy = *inFileRef;
    CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory();
    if (factory == nullptr)
        return kErrNilPointer;
    return factory->GetAudioFileFromFile(outFile, &copy, inWithOverview, inProperties, 1, 1, inRaw, inRawPrms);
}

// Opens a further audio file on the disk file that inSource names. Just the file reference is
// taken from inSource; properties and overview choice come from the arguments, so the two may
// differ in them. A null inSource or one without a physical file fails before the factory is
// asked.
OSStatus CAudioFile::CreateAudioFile(CAudioFile** outFile, CAudioFile* inSource, std::uint8_t inWithOverview,
                                     std::uint16_t inProperties, std::uint8_t inRaw, CAudioFilePrms* inRawPrms)
{
    if (inSource == nullptr)
        return kErrNilPointer;
    FSRef fileRef;
    if (const OSStatus status = inSource->GetSpecifier(&fileRef); status != kStatusNoErr)
        return status;
    return CreateAudioFile(outFile, &fileRef, inWithOverview, inProperties, inRaw, inRawPrms);
}

CAudioFile::CAudioFile() = default;

// The physical file is let go first, while this object is still whole, so that it no longer counts
// as a receiver or holds a reference when its own loop and processor are deleted.
CAudioFile::~CAudioFile()
{
    if (mPhysicalFile != nullptr) {
        mPhysicalFile->RemoveReceiver(this);
        ReleasePhysicalFile();
    }
    delete mCurrentAudioLoop;
    mCurrentAudioLoop = nullptr;
    delete mProcessor;
    mProcessor = nullptr;
}

// Takes a counted reference to the physical file, registers as its receiver and makes the loop and
// the processor. Either all of this holds on return or, after an LException, all of it is undone
// and mPhysicalFile is null again, which the other methods test to find out whether they can work.
OSStatus CAudioFile::Initialize(CPhysicalFile* inPhysicalFile, std::uint16_t inProperties)
{
    // Keeps the low four bits of the properties: 31 becomes 15, and 16 becomes 0.
    mPropertiesFlag = static_cast<std::uint16_t>(inProperties & 15);
    if (inPhysicalFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    mPhysicalFile = inPhysicalFile;
    try {
        LException::ThrowIfError(AddRefToPhysicalFile());
        mPhysicalFile->AddReceiver(this);
        // The loop starts empty, 0 to 0 with no loop type, until SetCycle gives it a range.
        mCurrentAudioLoop = LException::ThrowIfNil(new (std::nothrow) CAudioLoop(0, 0, kLoopNone));
        mProcessor = LException::ThrowIfNil(new (std::nothrow) CAudioFileProcessor());
        return kStatusNoErr;
    } catch (const LException& e) {
        // Undone in the reverse order of the set-up: the receiver entry goes before the reference,
        // since the release may let go of the physical file.
        mPhysicalFile->RemoveReceiver(this);
        mPhysicalFile->Release(this);
        mPhysicalFile = nullptr;
        // Deleting a null pointer does nothing, so this serves whichever of the two allocations
        // failed.
        delete mCurrentAudioLoop;
        mCurrentAudioLoop = nullptr;
        delete mProcessor;
        mProcessor = nullptr;
        return Failed("CAudioFile::Initialize failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::AddRefToPhysicalFile()
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    mPhysicalFile->AddRef(this);
    return kStatusNoErr;
}

// Gives back this object's reference and, if others remain, lets the factory decide whether the
// physical file is still needed. With two references, this one and the registry's, the release
// leaves one and the factory is then told, so that the registry does not keep an unused file
// alive.
OSStatus CAudioFile::ReleasePhysicalFile()
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    CPhysicalFile* file = mPhysicalFile;
    // Cleared before anything is released, so that a call coming back into this object during the
    // release finds no physical file, and a second ReleasePhysicalFile answers an error rather
    // than releasing twice.
    mPhysicalFile = nullptr;
    // The receiver entry must go while the file is certain to exist. For the same reason the
    // reference count is read before Release: had this been the last reference, the pointer could
    // not be used afterwards.
    file->RemoveReceiver(this);
    // The registry's reference keeps the file alive until the factory lets
    // it go.
    const bool stillHeld = file->GetNumOfReferences() > 1;
    // The physical file's own audio file holds no counted reference.
    if (file->Release(this) && stillHeld) {
        // Reached just when another reference was counted before the release, so the pointer still
        // leads to a live file here. Without a factory there is no registry to tell.
        if (CAudioFileFactory* factory = CAudioFileFactory::GetAudioFileFactory(); factory != nullptr)
            factory->ReleasePhysicalFile(file);
    }
    return kStatusNoErr;
}

OSStatus CAudioFile::DeleteFile(const FSSpec* inSpec)
{
    if (CAudioFileFactory::GetAudioFileFactory() == nullptr)
        return ToShortStatus(kErrNilPointer);
    return CAudioFileFactory::DeleteFile(inSpec);
}

// ---- Forwarding -------------------------------------------------------------------------------

bool CAudioFile::CanSave() { return mPhysicalFile != nullptr && mPhysicalFile->CanSave(); }
// The queries that forward to the physical file answer false, zero or null when there is none, so
// views can ask without testing first; operations that answer a status give kStatusMissingObject
// instead. A zero frame count therefore does not prove that a file is open and empty.
bool CAudioFile::CanSaveIntoOriginal() { return mPhysicalFile != nullptr && mPhysicalFile->CanSaveIntoOriginal(); }
bool CAudioFile::IsDirty() { return mPhysicalFile != nullptr && mPhysicalFile->IsDirty(); }
void CAudioFile::SetDirty()
{
    if (mPhysicalFile != nullptr)
        mPhysicalFile->SetDirty();
}
bool CAudioFile::AreAudioFilePrmsDirty() { return mPhysicalFile != nullptr && mPhysicalFile->AreAudioFilePrmsDirty(); }
bool CAudioFile::AreAudioFileSamplesDirty()
{
    return mPhysicalFile != nullptr && mPhysicalFile->AreAudioFileSamplesDirty();
}
bool CAudioFile::HasGraphicOverview() { return mPhysicalFile != nullptr && mPhysicalFile->HasGraphicOverview(); }

OSStatus CAudioFile::GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetOverviews(outBuffer, inCount) : kStatusMissingObject;
}

OSStatus CAudioFile::RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->RebuildGraphicOverview(inFrom, inTo) : kStatusMissingObject;
}

OSStatus CAudioFile::SetAudioFilePrms(const CAudioFilePrms* inPrms)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->SetAudioFilePrms(inPrms) : kStatusMissingObject;
}

CAudioFilePrms* CAudioFile::GetAudioFilePrms()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetAudioFilePrms() : nullptr;
}

OSType CAudioFile::GetAudioFileType()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetStoredAudioFileType() : kAudioFileTypeUnknown;
}
std::uint32_t CAudioFile::GetSampleDataFileOffset()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetSampleDataFileOffset() : 0;
}
std::uint16_t CAudioFile::GetNumOfBitsPerSample()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetNumOfBitsPerSample() : 0;
}
std::uint16_t CAudioFile::GetNumOfBytesPerSample()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetNumOfBytesPerSample() : 0;
}
std::uint8_t CAudioFile::GetAre32BitsFloats() { return mPhysicalFile != nullptr ? mPhysicalFile->GetAre32BitsFloats() : 0; }
std::uint16_t CAudioFile::GetNumOfChannels() { return mPhysicalFile != nullptr ? mPhysicalFile->GetNumOfChannels() : 0; }
std::uint32_t CAudioFile::GetNumOfFrames() { return mPhysicalFile != nullptr ? mPhysicalFile->GetNumOfFrames() : 0; }
float CAudioFile::GetSamplingFreq() { return mPhysicalFile != nullptr ? mPhysicalFile->GetSamplingFreq() : 0.0f; }
// Unlike the other setters that answer a status, this one gives no error when there is no physical
// file; the rate is then simply not stored.
OSStatus CAudioFile::SetSamplingFreq(float inRate)
{
    if (mPhysicalFile != nullptr)
        mPhysicalFile->SetSamplingFreq(inRate);
    return kStatusNoErr;
}
std::int32_t CAudioFile::GetByteOrder() { return mPhysicalFile != nullptr ? mPhysicalFile->GetByteOrder() : 0; }
OSStatus CAudioFile::SetBPMTempo(float inTempo)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->SetBPMTempo(inTempo) : kStatusMissingObject;
}
float CAudioFile::GetBPMTempo() { return mPhysicalFile != nullptr ? mPhysicalFile->GetBPMTempo() : 0.0f; }
OSStatus CAudioFile::GetAudioLoop(CAudioLoop* outLoop)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->GetAudioLoop(outLoop) : kStatusMissingObject;
}
OSStatus CAudioFile::SetAudioLoop(const CAudioLoop* inLoop)
{
    return mPhysicalFile != nullptr ? mPhysicalFile->SetAudioLoop(inLoop) : kStatusMissingObject;
}
OSStatus CAudioFile::LoadAudioFileHeader()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->LoadAudioFileHeader() : kStatusMissingObject;
}
OSStatus CAudioFile::SaveAudioFileHeader()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->SaveAudioFileHeader() : kStatusMissingObject;
}
// The status is passed to DoErrorByCode here as well as returned, so callers need not report it
// again.
OSStatus CAudioFile::SaveAppChunk(CAppSpecificChunk* inChunk)
{
    const OSStatus status = mPhysicalFile != nullptr ? mPhysicalFile->SaveAppChunk(inChunk) : kStatusMissingObject;
    DoErrorByCode(status);
    return status;
}
CAppSpecificChunk* CAudioFile::LoadAppChunk()
{
    return mPhysicalFile != nullptr ? mPhysicalFile->LoadAppChunk() : nullptr;
}
// Turns a frame index into a byte position in the file by adding the place where the sound begins.
// With sound starting at byte 54 and 4 bytes a frame, frame 100 lies at 54 + 400 = 454.
std::uint64_t CAudioFile::Frames2BytesOffset(unsigned long inFrames)
{
    if (mPhysicalFile == nullptr)
        return 0;
    return mPhysicalFile->GetOrgFileSoundStartMarker() + mPhysicalFile->Frames2Bytes(inFrames);
}
// Without a physical file the status code itself comes back in place of a byte count, so a caller
// must check for a sensible value before using it as a size, as ReadStoredFrames does.
std::int64_t CAudioFile::Frames2Bytes(std::uint64_t inFrames)
{
    return mPhysicalFile != nullptr ? static_cast<std::int64_t>(mPhysicalFile->Frames2Bytes(inFrames))
                                    : kStatusMissingObject;
}
std::int64_t CAudioFile::Bytes2Frames(std::uint64_t inBytes)
{
    return mPhysicalFile != nullptr ? static_cast<std::int64_t>(mPhysicalFile->Bytes2Frames(inBytes))
                                    : kStatusMissingObject;
}

// Reads frames in the file's own format, without conversion, into a buffer the caller has sized. A
// request larger than the buffer is cut to the whole frames that fit, so callers must go by outGot
// and not by inFrames.
OSStatus CAudioFile::ReadStoredFrames(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                      unsigned long inPosition)
{
    *outGot = 0;
    unsigned long frames = inFrames;
    // A buffer of 4096 bytes and frames of 4 bytes allow 1024 frames; a request for 2000 is cut to
    // that. The test for a positive size keeps the division from meeting zero.
    if (const std::int64_t frameBytes = Frames2Bytes(1); frameBytes > 0)
        frames = std::min<unsigned long>(frames, ioBuffer.GetBufferLength() / static_cast<std::uint64_t>(frameBytes));
    return GetSampleDataSync(ioBuffer.GetDataBuffer(), frames, outGot, inPosition);
}

// This class gives no shared reading: nothing is delivered, and the status tells the caller that
// the file was not opened with properties that allow it.
OSStatus CAudioFile::ReadStoredFramesShared(CFileBuffer&, unsigned long, unsigned long* outGot, unsigned long)
{
    *outGot = 0;
    return kStatusWrongProperties;
}

void CAudioFile::GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                         unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd)
{
    if (mPhysicalFile != nullptr)
        mPhysicalFile->GetData(outBuffers, inChannels, inFrames, inDestOffset, inBytes, inLength, inByteOffset,
                               outFramesRead, inAdd);
}

void CAudioFile::PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                         unsigned char inDither)
{
    if (mPhysicalFile != nullptr)
        mPhysicalFile->PutData(ioBuffers, inChannels, inFrames, inSrcOffset, outBytes, inByteOffset, inDither);
}

OSStatus CAudioFile::GetAudioMidiPrms(CAudioMidiPrms* outMidi)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    // GetAudioFilePrms hands over a reference that the caller must give back; the releaser does so
    // on each return below, including the one for a null argument.
    StReleaser<CAudioFilePrms> prms(mPhysicalFile->GetAudioFilePrms());
    if (outMidi == nullptr || prms.object == nullptr)
        return ToShortStatus(kErrNilPointer);
    prms.object->GetAudioMidiPrms(outMidi);
    return kStatusNoErr;
}

// The MIDI values are one part of the parameter record, so the whole record is fetched, changed
// and set again. Changing the fetched record alone would skip SetAudioFilePrms, through which the
// physical file learns of the change.
OSStatus CAudioFile::SetAudioMidiPrms(const CAudioMidiPrms* inMidi)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    StReleaser<CAudioFilePrms> prms(mPhysicalFile->GetAudioFilePrms());
    if (inMidi == nullptr || prms.object == nullptr)
        return ToShortStatus(kErrNilPointer);
    prms.object->SetAudioMidiPrms(inMidi);
    return mPhysicalFile->SetAudioFilePrms(prms.object);
}

// Sets this audio file's own loop, not the one stored in the physical file; that one is reached
// through SetAudioLoop. The range is cut to 32 bits and the type becomes forward whatever it was
// before.
OSStatus CAudioFile::SetCycle(unsigned long inStart, unsigned long inEnd)
{
    if (mCurrentAudioLoop == nullptr)
        return kStatusMissingObject;
    mCurrentAudioLoop->SetLoop(static_cast<std::uint32_t>(inStart), static_cast<std::uint32_t>(inEnd), kLoopForward);
    return kStatusNoErr;
}

// Leaves both outputs as they were when there is no loop, so callers should set them beforehand.
// Either pointer may be null if just one end is wanted.
void CAudioFile::GetCycle(unsigned long* outStart, unsigned long* outEnd) const
{
    if (mCurrentAudioLoop == nullptr)
        return;
    if (outStart != nullptr)
        *outStart = mCurrentAudioLoop->GetLoopStart();
    if (outEnd != nullptr)
        *outEnd = mCurrentAudioLoop->GetLoopEnd();
}

OSStatus CAudioFile::GetAudioFilePeakStatistic(CAudioSelection* inSelection, PeakStatistics* outStatistics)
{
    if (inSelection == nullptr || mProcessor == nullptr)
        return ToShortStatus(kErrNilPointer);
    return mProcessor->GetAudioFilePeakStatistic(this, inSelection, outStatistics);
}

// ---- Identity ------------------------------------------------------------------------------------

OSStatus CAudioFile::GetSpecifier(FSSpec& outSpec)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    mPhysicalFile->GetOrgFileSpecifier(&outSpec);
    return kStatusNoErr;
}

OSStatus CAudioFile::GetSpecifier(FSRef* outFileRef)
{
    if (outFileRef == nullptr)
        return kStatusBadArgument;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    return mPhysicalFile->GetOrgFileSpecifier(outFileRef);
}

// An empty name stands for any failure to get the file reference; the status itself is lost here,
// so a caller that needs it must use GetSpecifier.
CXString CAudioFile::GetName()
{
    FSRef fileRef;
    if (GetSpecifier(&fileRef) != kStatusNoErr)
        return CXString();
    return CXFileUtilities::FSRefGetName(fileRef);
}

CXString CAudioFile::GetFullPathName()
{
    FSRef fileRef;
    if (GetSpecifier(&fileRef) != kStatusNoErr)
        return CXString();
    return CXFileUtilities::FSRefGetFullPathName(fileRef);
}

OSStatus CAudioFile::GetFullPathName(unsigned char* outPath)
{
    FSSpec spec;
    if (const OSStatus status = GetSpecifier(spec); status != kStatusNoErr)
        return status;
    return CFileUtilities::GetFullFilePathName(spec, outPath);
}

// ---- Saving ---------------------------------------------------------------------------------------

OSStatus CAudioFile::DoSave(CAppSpecificChunk* inChunk)
{
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    const OSStatus status = CPhysicalFileSaver::DoSave(*mPhysicalFile, inChunk);
    // No exception leaves a save: a file that cannot be named answers its code.
    FSRef fileRef;
    if (const OSStatus named = GetSpecifier(&fileRef); named != kStatusNoErr)
        return named;
    // The creator goes only into a companion the file already has.
    FileInfo info;
    if (FileSystem::GetFileInfo(fileRef.path, info) == kStatusNoErr) {
        info.fileCreator = kAudioFileCreator;
        FileSystem::SetFileInfo(fileRef.path, info);
    }
    ResetAudioBuffers(1);
    return status;
}

OSStatus CAudioFile::DoSaveAs(const std::string& inURL, CAudioFilePrms* inPrms, CAppSpecificChunk* inChunk)
{
    // An empty destination or a null record is refused before anything else. After that the
    // buffers are reset on success and when there is no physical file, but a failed save leaves
    // them as they are.
    if (inURL.empty() || inPrms == nullptr)
        return kErrNilPointer;
    if (mPhysicalFile == nullptr) {
        ResetAudioBuffers(1);
        return kStatusMissingObject;
    }
    const OSStatus status = CPhysicalFileSaver::DoSaveAs(*mPhysicalFile, inURL, inPrms, inChunk);
    if (status != kStatusNoErr)
        return status;
    ResetAudioBuffers(1);
    return kStatusNoErr;
}

OSStatus CAudioFile::DoSaveACopyAs(const std::string& inURL, CAudioFilePrms* inPrms, std::uint8_t inMixDown,
                                   CAppSpecificChunk* inChunk)
{
    if (inURL.empty())
        return kErrNilPointer;
    if (mPhysicalFile == nullptr)
        return kStatusMissingObject;
    return CPhysicalFileSaver::DoSaveACopyAs(*mPhysicalFile, inURL, inPrms, inMixDown, inChunk);
}

// Saves a copy in the file's present format: its own parameters are fetched and passed on with no
// mix-down. The releaser gives the record back once the other overload has returned.
OSStatus CAudioFile::DoSaveACopyAs(const std::string& inURL, CAppSpecificChunk* inChunk)
{
    if (inURL.empty())
        return kErrNilPointer;
    StReleaser<CAudioFilePrms> prms(GetAudioFilePrms());
    if (prms.object == nullptr)
        return kErrNilPointer;
    return DoSaveACopyAs(inURL, prms.object, 0, inChunk);
}

// Writes the selected range to a new file. The channel count comes from inChannelMode when that is
// 1 or 2, which also asks for a mix-down; with another mode, a selection of one channel gives a
// mono file, and a selection of both keeps the count in the parameters.
OSStatus CAudioFile::DoSaveAudioSelectionAs(const std::string& inURL, CAudioSelection* inSelection,
                                            CAudioFilePrms* inPrms, std::uint32_t inChannelMode,
                                            CAppSpecificChunk* inChunk)
{
    if (inURL.empty() || inSelection == nullptr || mPhysicalFile == nullptr)
        return kErrNilPointer;
    // The caller's record gets an extra reference and a fetched one already carries its own, so
    // the single releaser below is right for both. A record passed in is the caller's own object:
    // the channel count set further down is seen by the caller too.
    CAudioFilePrms* prms = inPrms;
    if (prms != nullptr)
        prms->AddRef(nullptr);
    else
        prms = GetAudioFilePrms();
    if (prms == nullptr)
        return kErrNilPointer;
    StReleaser<CAudioFilePrms> held(prms);
    std::uint8_t mixDown = 0;
    if (inChannelMode == 1 || inChannelMode == 2) {
        prms->SetNumOfChannels(static_cast<std::uint16_t>(inChannelMode));
        mixDown = 1;
    } else if (inSelection->GetChannel() != kChannelBoth) {
        prms->SetNumOfChannels(1);
    }
    return CPhysicalFileSaver::DoSaveAudioSelectionAs(*mPhysicalFile, inURL, prms, inSelection, mixDown, inChunk);
}

// The four methods from here on differ in two things: whether the write is asynchronous or at a
// given start, and the flag 1 or 0 that sends the frames to the edit or to the original file.
OSStatus CAudioFile::SaveEditASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                   unsigned long* outTaken, unsigned char inDither)
{
    return SaveASync(inBuffers, inChannels, inFrames, outTaken, 1, inDither);
}

OSStatus CAudioFile::SaveEditSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outTaken, unsigned long inStart, unsigned char inDither)
{
    return SaveSync(inBuffers, inChannels, inFrames, outTaken, inStart, 1, inDither);
}

OSStatus CAudioFile::SaveOrigASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                   unsigned long* outTaken, unsigned char inDither)
{
    return SaveASync(inBuffers, inChannels, inFrames, outTaken, 0, inDither);
}

OSStatus CAudioFile::SaveOrigSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outTaken, unsigned long inStart, unsigned char inDither)
{
    return SaveSync(inBuffers, inChannels, inFrames, outTaken, inStart, 0, inDither);
}

// Has nothing to wait for in this class and answers no error at once, so the buffer resets that
// depend on it after an edit do take place.
OSStatus CAudioFile::WaitForIOASyncCompletition(unsigned long)
{
    return kStatusNoErr;
}

// ---- Undo ------------------------------------------------------------------------------------------

OSStatus CAudioFile::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        LException::ThrowIfNil(inAction);
        LException::ThrowIfNil(mPhysicalFile);
        LException::ThrowIfNil(mCurrentAudioLoop);
        CXStream* stream = LException::ThrowIfNil(inAction->GetDataStream());
        // The length of the block is not known until the loop has been written, so its position is
        // kept, a zero takes its place, and UpdateBlockLength fills in the real value afterwards.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0};
        LException::ThrowIfError(mCurrentAudioLoop->WriteToStream(stream));
        LException::ThrowIfError(UpdateBlockLength(stream, lengthAt));
        return mPhysicalFile->PrepareUndo(inAction);
    } catch (const LException& e) {
        return Failed("CAudioFile::PrepareUndoSelf failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DoUndoSelf(CUndoRedoAction* inAction)
{
    // Held until the method returns, so the loop and the physical file are restored under one lock
    // and no user of the lock sees the one without the other.
    StLockableLocker lock(*this);
    try {
        LException::ThrowIfNil(inAction);
        LException::ThrowIfNil(mPhysicalFile);
        LException::ThrowIfNil(mCurrentAudioLoop);
        CXStream* stream = LException::ThrowIfNil(inAction->GetDataStream());
        LException::ThrowIfError(mCurrentAudioLoop->ReadFromStream(stream));
        return mPhysicalFile->DoUndo(inAction);
    } catch (const LException& e) {
        return Failed("CAudioFile::DoUndoSelf failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DisposeUndoRedoActionSelf(CUndoRedoAction* inAction)
{
    if (inAction == nullptr || mPhysicalFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    return mPhysicalFile->DisposeUndoRedoAction(inAction);
}

// ---- Zero crossings ----------------------------------------------------------------------------------

// Both searches walk blocks of kZeroCrossingBlock frames (a shorter last
// block at the file's edge), each compared against its own first sample, but
// read them in runs of up to kZeroCrossingRunBlocks blocks, growing from one,
// so that a long search makes few large reads while a near crossing costs one
// block. A run that cannot be read whole is read again block by block, so
// every answer is the one a block-by-block search gives.
//
// The samples are looked at as they are stored where the file's codec has a
// known layout (the side of zero of a stored sample is that of its converted
// value), and converted to floats otherwise.
namespace {
constexpr std::uint32_t kZeroCrossingRunBlocks = 32;

// The reading of a search's runs and the finding of the first change in a
// block of a run, counted in the search's direction from the block's start.
class ZeroCrossingSource {
public:
    virtual ~ZeroCrossingSource() = default;
    // The run of inFrames frames that begins at inAt (forward) or ends
    // there (backward).
    virtual OSStatus Read(std::uint32_t inAt, std::uint32_t inFrames, unsigned long* outDelivered) = 0;
    // The first change of the inCount frames from inOffset of the run that
    // delivered inDelivered frames; inCount when none (ioFound set when one).
    virtual std::uint32_t FirstChange(std::uint32_t inOffset, std::uint32_t inCount, unsigned long inDelivered,
                                      bool& ioFound) = 0;
};

// Converted samples: backwards the buffer begins with the frame nearest the
// run's end.
class FloatSource final : public ZeroCrossingSource {
public:
    // inCapacity is in frames per channel and is the largest run the search will ask for. The
    // caller must pass one or two channels, since there are just two buffer pointers.
    FloatSource(CAudioFile& inFile, std::uint32_t inChannels, std::size_t inCapacity, bool inForward)
        : mFile(inFile), mChannels(inChannels), mCapacity(inCapacity), mForward(inForward)
    {
    }
    OSStatus Read(std::uint32_t inAt, std::uint32_t inFrames, unsigned long* outDelivered) override
    {
        // Grows to twice the request, up to the capacity, so that the next run, which is at most
        // twice as long, fits without another allocation. A first run of 12288 frames makes room
        // for 24576 a channel, which also serves the run of two blocks; the run of four then grows
        // it to 98304.
        if (mStorage.size() < static_cast<std::size_t>(inFrames) * mChannels) {
            mStorage.resize(std::min(mCapacity, static_cast<std::size_t>(inFrames) * 2) * mChannels);
            // Both channels lie one after the other in a single vector, the second starting a
            // stride further on. The pointers are set again after each resize because the vector
            // may have moved its storage.
            const std::size_t stride = mStorage.size() / mChannels;
            mBuffers[0] = mStorage.data();
            mBuffers[1] = mChannels > 1 ? mStorage.data() + stride : nullptr;
        }
        return mFile.ReadSync(mBuffers, static_cast<unsigned short>(mChannels), inFrames, outDelivered, inAt, 0,
                              mForward ? 1 : -1);
    }
    std::uint32_t FirstChange(std::uint32_t inOffset, std::uint32_t inCount, unsigned long, bool& ioFound) override
    {
        // Starts at inCount, meaning no change, and takes the earliest change of any channel. With
        // changes at 300 on the left and 120 on the right the answer is 120. A channel without one
        // leaves its own position at inCount and so cannot lower the result.
        std::uint32_t index = inCount;
        for (std::uint32_t c = 0; c < mChannels; ++c) {
            std::uint32_t at = inCount;
            if (CNumericalUtilities::GetZeroCrossing(mBuffers[c] + inOffset, inCount, &at))
                ioFound = true;
            index = std::min(index, at);
        }
        return index;
    }

private:
    CAudioFile& mFile;
    const std::uint32_t mChannels;
    const std::size_t mCapacity;
    const bool mForward;
    std::vector<float> mStorage;
    float* mBuffers[2] = {};
};

// Stored samples, in the file's order whatever the direction.
class StoredSource final : public ZeroCrossingSource {
public:
    StoredSource(CAudioFile& inFile, std::uint32_t inChannels, std::uint64_t inFrameBytes, std::size_t inCapacity,
                 long inFormat, long inEndian, bool inForward)
        : mFile(inFile), mChannels(inChannels), mFrameBytes(inFrameBytes), mCapacity(inCapacity), mFormat(inFormat),
          mEndian(inEndian), mForward(inForward), mBuffer(0, -1)
    {
    }
    OSStatus Read(std::uint32_t inAt, std::uint32_t inFrames, unsigned long* outDelivered) override
    {
        *outDelivered = 0;
        const std::uint64_t bytes = static_cast<std::uint64_t>(inFrames) * mFrameBytes;
        if (mBuffer.GetBufferLength() < bytes) {
            // Read over before it is looked at: not cleared.
            const std::uint64_t frames = std::min<std::uint64_t>(mCapacity, std::uint64_t{inFrames} * 2);
            // A failed allocation is answered as the read's status; the search then falls back to
            // a single block or gives up, as for a failed read.
            if (const OSErr made = mBuffer.Initialize(static_cast<unsigned long>(frames * mFrameBytes), 0);
                made != 0)
                return made;
        }
        // Stored frames are read in file order, so a backward run starts inFrames before the
        // position. The search limits a run to the frames available, so the subtraction cannot go
        // below zero.
        return mFile.ReadStoredFrames(mBuffer, inFrames, outDelivered, mForward ? inAt : inAt - inFrames);
    }
    std::uint32_t FirstChange(std::uint32_t inOffset, std::uint32_t inCount, unsigned long inDelivered,
                              bool& ioFound) override
    {
        // Backwards block k of the run ends inOffset frames before the last
        // frame delivered.
        const std::uint64_t first = mForward ? inOffset : inDelivered - inOffset - inCount;
        // For a backward run of 24576 frames, the block at offset 0 begins at stored frame 12288
        // and the block at offset 12288 begins at frame 0. The last argument makes the scan go
        // from the block's end, so the index counts in the search's direction as in FloatSource.
        const auto index = static_cast<std::uint32_t>(CXDataUtilities::FirstSignChange(
            mBuffer.GetDataBuffer() + first * mFrameBytes, mChannels, inCount, mFormat, mEndian, !mForward));
        if (index < inCount)
            ioFound = true;
        return index;
    }

private:
    CAudioFile& mFile;
    const std::uint32_t mChannels;
    const std::uint64_t mFrameBytes;
    const std::size_t mCapacity;
    const long mFormat;
    const long mEndian;
    const bool mForward;
    CFileBuffer mBuffer;
};
} // namespace

// Searches forward from inFrom. A negative inMaxDistance means up to the end of the file: from
// frame 400 of 1000 the limit is 600. outFrame is set to inFrom at once and so stays usable when
// nothing is found.
bool CAudioFile::GetNextZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inMaxDistance)
{
    if (outFrame == nullptr)
        return false;
    *outFrame = inFrom;
    const std::uint32_t frames = GetNumOfFrames();
    if (inFrom > frames)
        return false;
    const std::int64_t maxDistance = inMaxDistance < 0 ? static_cast<std::int64_t>(frames - inFrom) : inMaxDistance;
    return SearchZeroCrossing(inFrom, outFrame, maxDistance, 1);
}

// Searches backward from inFrom. A negative distance, or one that would pass the start of the
// file, is cut to inFrom: from frame 500 with a distance of 1000 the limit is 500.
bool CAudioFile::GetPrevZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inMaxDistance)
{
    if (outFrame == nullptr)
        return false;
    *outFrame = inFrom;
    // The negative case is tested first, so the cast to unsigned meets just values from zero up
    // and the comparison is sound.
    const std::int64_t maxDistance =
        inMaxDistance < 0 || static_cast<std::uint32_t>(inMaxDistance) > inFrom ? inFrom : inMaxDistance;
    return SearchZeroCrossing(inFrom, outFrame, maxDistance, -1);
}

// Walks from inFrom in steps of one block, or up to the first change within a block, until a
// change is found, the limit is reached or the file's edge comes. Reaching the edge in a short
// block counts as found, so p may be the start or end of the file rather than a true crossing.
// outFrame is changed on success just to p; the callers have already set it to inFrom.
bool CAudioFile::SearchZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int64_t inMaxDistance,
                                    short inDirection)
{
    const bool forward = inDirection > 0;
    const std::uint32_t channels = GetNumOfChannels();
    // The sources hold two channels at most, so files with more are refused rather than searched
    // in part.
    if (channels > 2) {
        DoErrorDebug("CAudioFile::GetNearestZeroCrossing called with unsupported numOfChannels", kStatusGeneralFailure);
        return false;
    }
    const std::uint32_t frames = GetNumOfFrames();
    if (channels == 0 || inFrom > frames)
        return false;
    // The frames between a position and the file's edge in the search's direction.
    const auto available = [&](std::uint32_t inAt) { return forward ? frames - inAt : inAt; };
    // Fixed for the whole search. Starting 5000 frames from the edge makes every block 5000 long;
    // starting further away gives 12288, and a shorter remainder shows later that the edge has
    // come.
    const std::uint32_t blockFrames = std::min<std::uint32_t>(kZeroCrossingBlock, available(inFrom));
    if (blockFrames == 0)
        return false;
    // 32 blocks of 12288 frames make 393216 frames a channel. This is an upper bound; the sources
    // allocate by the runs really asked for.
    const std::size_t capacity = static_cast<std::size_t>(blockFrames) * kZeroCrossingRunBlocks;
    FloatSource floats(*this, channels, capacity, forward);
    std::unique_ptr<StoredSource> stored;
    long format = 0;
    long endian = 0;
    // Stored samples can be used when the physical file agrees on the channel count, knows its
    // layout and has a frame size above zero, which FirstChange needs to step through the bytes.
    // Otherwise the converted source is used from the start.
    if (mPhysicalFile != nullptr && mPhysicalFile->GetNumOfChannels() == channels &&
        mPhysicalFile->GetStoredFormat(&format, &endian) && mPhysicalFile->Frames2Bytes(1) > 0)
        stored = std::make_unique<StoredSource>(*this, channels, mPhysicalFile->Frames2Bytes(1), capacity, format,
                                                endian, forward);
    ZeroCrossingSource* source = stored != nullptr ? static_cast<ZeroCrossingSource*>(stored.get()) : &floats;
    std::uint32_t runBlocks = 1;
    std::uint32_t p = inFrom;
    bool found = false;
    for (;;) {
        // The product is made in 64 bits before it is cut to what is left. In a file of 30000
        // frames searched from 0, the first run has 12288 frames, and the second would have 24576
        // but gets the remaining 17712.
        const auto runFrames = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(runBlocks) * blockFrames, available(p)));
        unsigned long delivered = 0;
        // At the exact edge nothing is left to read; the loop below then sees a short block of
        // zero frames and ends the search there.
        if (runFrames > 0) {
            const OSStatus status = source->Read(p, runFrames, &delivered);
            // A file that cannot give its stored bytes is searched converted.
            if (status == kStatusUnsupported && source != &floats) {
                // Neither p nor runBlocks has changed, so the same run is simply asked for again
                // from the other source. The test against floats means the switch happens once at
                // most.
                source = &floats;
                continue;
            }
            if (runBlocks > 1 && (status != kStatusNoErr || delivered != runFrames)) {
                // Nothing of a long run is used unless it came whole. Going back to one block
                // repeats the read from the same p, and a short delivery is then accepted below
                // for that single block.
                runBlocks = 1;
                continue;
            }
            if (status != kStatusNoErr) {
                DoErrorDebug("CAudioFile::GetNearestZeroCrossing failed", kStatusGeneralFailure);
                *outFrame = inFrom;
                return blockFrames > available(p);
            }
        }
        std::uint32_t offset = 0;
        bool more = true;
        do {
            // The block at the file's edge is the last: the search ends there.
            std::uint32_t count = blockFrames;
            if (blockFrames > available(p)) {
                // With 30000 frames and p at 24576, 5424 are left, fewer than the block of 12288.
                // The block is cut to that and the search marked as found, so with no change in it
                // p ends at 30000.
                count = available(p);
                found = true;
            }
            // A single block may have been delivered short, and just the delivered frames may be
            // looked at. Longer runs need no such step, since they came whole or were given up
            // above.
            if (runBlocks == 1 && count > 0)
                count = static_cast<std::uint32_t>(delivered);
            const std::uint32_t index = count > 0 ? source->FirstChange(offset, count, delivered, found) : count;
            // Without a change the index equals the count and p moves past the block; with one, p
            // lands on it. Backwards the step is cut to p so that the unsigned position cannot
            // wrap below zero.
            p = forward ? p + index : p - std::min(p, index);
            offset += count;
            // The distance is tested after a block has been searched, so a limit of 100 still has
            // the whole first block looked at, and a change at frame 5000 of it is accepted.
            const std::int64_t travelled = forward ? static_cast<std::int64_t>(p) - inFrom
                                                   : static_cast<std::int64_t>(inFrom) - p;
            // A read that delivers nothing ends the search rather than asking again for ever.
            more = travelled < inMaxDistance && !found && count > 0;
        } while (more && runBlocks > 1 && offset < runFrames);
        if (!more)
            break;
        // Runs grow 1, 2, 4, 8, 16, 32 and stay at 32. After a fall back to one block the growth
        // starts again from there.
        runBlocks = std::min(runBlocks * 2, kZeroCrossingRunBlocks);
    }
    if (found)
        *outFrame = p;
    return found;
}

// ---- Edits and processing ------------------------------------------------------------------------

OSStatus CAudioFile::DoEdit(std::int32_t inCode, CEditParameters* inPrms)
{
    try {
        LException::ThrowIfNil(inPrms);
        CAudioSelection* selection = inPrms->mSelection;
        // Set for each edit whatever the caller had there; DoCommonProcess and
        // DoSingleChannelReplace hand it to DoEndEditing, so a caller cannot choose another value
        // through this path.
        inPrms->mScalePositions = 1;
        // Asked before any change is made, so a refusal leaves the file and the clipboard as they
        // were.
        if (const OSStatus space = CAudioFileFactory::DoWarningLowHDSpace(1, 1, 0, kEditLowSpaceLimit);
            space != kStatusNoErr)
            return space;

        std::int32_t code = inCode;
        // One-channel handling applies when the setting is on, the file has more than one channel
        // and the selection names one of them. Cut and paste then become codes that the switch
        // below handles, while clear and replace go straight to their methods. Other commands keep
        // their code.
        if (GetEnableSingleChannelCutPaste() != 0 && GetNumOfChannels() > 1 && selection != nullptr &&
            selection->GetChannel() != kChannelBoth) {
            switch (code) {
            case kOpCodeCut:
                code = kOpCodeSingleChannelCut;
                break;
            case kOpCodeClear:
                return DoCommonProcess(kOpCodeSingleChannelClear, inPrms);
            case kOpCodePaste:
                code = kOpCodeSingleChannelInsert;
                break;
            case kOpCodeReplace:
                return DoSingleChannelReplace(inPrms);
            default:
                break;
            }
        }
        // Depends on the numeric order of the operation codes: those above
        // kOpCodeSingleChannelInsert go to the processor. A new code with a branch of its own in
        // the switch below must not be numbered above it, or the branch is not reached.
        if (code > kOpCodeSingleChannelInsert)
            return DoCommonProcess(code, inPrms);

        switch (code) {
        case kOpCodeCut:
            // The copy has to succeed before anything is removed; on a failure the edit stops here
            // with the audio still in the file. After it, cutting is the same as clearing.
            if (const OSStatus copied = DoCopyToClipboard(selection, inPrms->mMarkerManager); copied != kStatusNoErr)
                return copied;
            [[fallthrough]];
        case kOpCodeClear: {
            if (mPhysicalFile == nullptr)
                return kStatusNoErr;
            const OSStatus status = DoLockedPhysicalEdit([&] { return mPhysicalFile->DoCut(selection); });
            // The selected frames no longer exist, so the selection shrinks to the place they
            // were: 100 to 300 becomes 100 to 100. After a failure it keeps its range, as the file
            // was not cut.
            if (status == kStatusNoErr && selection != nullptr)
                selection->SetAudioFrame(selection->GetStart(), selection->GetStart());
            return status;
        }
        case kOpCodeCopy:
            return DoCopyToClipboard(selection, inPrms->mMarkerManager);
        case kOpCodePaste:
            return DoPaste(inPrms);
        case kOpCodeTrim:
            if (mPhysicalFile == nullptr)
                return kStatusNoErr;
            return DoLockedPhysicalEdit([&] { return mPhysicalFile->DoTrim(selection); });
        case kOpCodeReplace:
            return DoReplace(inPrms);
        case kOpCodeExport:
            return DoExport(inPrms);
        case kOpCodeProcessIntoNewFile:
            return DoProcessIntoNewFile(inPrms);
        case kOpCodeLRToStereo:
            return DoLRToStereo(inPrms);
        case kOpCodeSingleChannelReplace:
            return DoSingleChannelReplace(inPrms);
        case kOpCodeSingleChannelCut:
            // As with the ordinary cut, the frames must be on the clipboard before the channel is
            // changed.
            if (const OSStatus copied = DoCopyToClipboard(selection, inPrms->mMarkerManager); copied != kStatusNoErr)
                return copied;
            return DoCommonProcess(kOpCodeSingleChannelCut, inPrms);
        case kOpCodeSingleChannelInsert:
            if (selection != nullptr && selection->GetSelectionLength() > 0) {
                DoErrorDebug("theAudioSelection->GetSelectionLength() > 0 in [CAudioFile::DoEdit] - "
                             "kOpCodeSingleChannelInsert",
                             kStatusGeneralFailure);
                // An insertion replaces nothing, so a selection with a length is reported and
                // reduced to its start. The replace method then works on an empty range, which
                // makes it an insertion.
                selection->SetAudioFrame(selection->GetStart(), selection->GetStart());
            }
            return DoSingleChannelReplace(inPrms);
        default:
            return DoCommonProcess(code, inPrms);
        }
    } catch (const LException& e) {
        return Failed("CAudioFile::DoEdit failed", e.GetErrorCode());
    }
}

// Runs an edit that changes the physical file at once, with no temporary recording by
// DoBeginEditing. This object's lock and the physical file's are both held during inEdit, and the
// buffers are reset after a success, since they may hold audio from before the edit.
OSStatus CAudioFile::DoLockedPhysicalEdit(const std::function<OSStatus()>& inEdit)
{
    Lock();
    // Other audio files of the same physical file (another player of the
    // disk file) stream on their own threads: they keep off it too.
    StPhysicalFileEditLock physical(mPhysicalFile);
    const OSStatus status = inEdit();
    // Done before Unlock, so that playback does not resume on buffers filled from the old edit
    // list.
    if (status == kStatusNoErr && WaitForIOASyncCompletition(kIOWaitTicks) == kStatusNoErr)
        ResetAudioBuffers(1);
    Unlock();
    return status;
}

// Brings the source into this file's format, then runs inEdit with it under the locks. Answers the
// number of frames inserted, which is that of the prepared file; failures are thrown, so it must
// be called inside a try block as DoPaste and DoReplace do.
std::uint32_t CAudioFile::DoLockedPasteEdit(CPhysicalFile* inSource,
                                            const std::function<OSStatus(CPhysicalFile*)>& inEdit)
{
    CPhysicalFile* prepared = nullptr;
    // The conversion may write a whole temporary file, so it comes before the locks are taken and
    // players are not held up by it.
    LException::ThrowIfError(PreparePhFileToPaste(LException::ThrowIfNil(inSource), &prepared));
    // PreparePhFileToPaste gives a reference whether it passes the source back or makes a
    // temporary file, so one release is right in both cases.
    StReleaser<CPhysicalFile> held(prepared);
    LException::ThrowIfNil(prepared);
    LException::ThrowIfError(DoLockedPhysicalEdit([&] { return inEdit(prepared); }));
    return prepared->GetNumOfFrames();
}

// Opens an edit into which the processor then writes. After a success the caller must finish with
// DoEndEditing or AbortEdit; a failed start is aborted here, and the caller has nothing to undo.
OSStatus CAudioFile::DoBeginEditing()
{
    if (mPhysicalFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    const OSStatus status = mPhysicalFile->BeginEdit(1, GetTempFileBitResolutionCode());
    if (status != kStatusNoErr)
        mPhysicalFile->AbortEdit();
    return status;
}

// Closes the edit: the inNewFrames written since DoBeginEditing take the place of the range inFrom
// to inTo. A failure aborts the edit here, so callers call AbortEdit themselves just when the
// processing failed before this point.
OSStatus CAudioFile::DoEndEditing(std::uint32_t inNewFrames, std::uint32_t inFrom, std::uint32_t inTo,
                                  std::uint8_t inScalePositions)
{
    if (mPhysicalFile == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The audio threads keep off the file, and off every other audio file of
    // the physical file, while the edit list changes.
    Lock();
    OSStatus status = kStatusNoErr;
    {
        StPhysicalFileEditLock physical(mPhysicalFile);
        status = mPhysicalFile->EndEdit(inNewFrames, inFrom, inTo, inScalePositions);
        if (status != kStatusNoErr)
            mPhysicalFile->AbortEdit();
    }
    if (status != kStatusNoErr) {
        Unlock();
        return status;
    }
    if (WaitForIOASyncCompletition(kIOWaitTicks) == kStatusNoErr)
        ResetAudioBuffers(1);
    Unlock();
    return kStatusNoErr;
}

// Runs a processor operation on this file as both source and target. The result is collected in an
// edit and put in place of the selection at the end, so a failed process leaves the audio in
// place. A null selection means the whole file.
OSStatus CAudioFile::DoCommonProcess(std::int32_t inCode, CEditParameters* inPrms)
{
    if (mProcessor == nullptr || mPhysicalFile == nullptr || inPrms == nullptr)
        return ToShortStatus(kErrNilPointer);
    CAudioSelection* selection = inPrms->mSelection;
    bool madeSelection = false;
    if (selection != nullptr) {
        // This reference matches the Release at the end; a selection made here is given back by
        // that same call, so both ways end alike.
        selection->AddRef(this);
    } else {
        selection = new (std::nothrow) CAudioSelection(kChannelBoth, 0, GetNumOfFrames());
        if (selection == nullptr)
            return ToShortStatus(kErrNilPointer);
        // The processor block reads the selection from the parameters, so the temporary one is
        // lent to them. It must be taken out again before its release, or the caller would be left
        // with a pointer to a selection that is gone.
        inPrms->mSelection = selection;
        madeSelection = true;
    }
    OSStatus status = kStatusNoErr;
    {
        // The inner scope ends the block's life before the selection is released below.
        CAFProcessorOpPrms block;
        CAudioFile* self = this;
        status = block.Initialize(inPrms, &self, 1, nullptr, 0);
        if (status == kStatusNoErr)
            status = DoBeginEditing();
        if (status == kStatusNoErr) {
            std::uint32_t written = 0;
            status = mProcessor->DoProcess(inCode, &block, &written);
            const std::uint32_t start = selection->GetStart();
            const std::uint32_t end = selection->GetEnd();
            if (status == kStatusNoErr)
                status = DoEndEditing(written, start, end, static_cast<std::uint8_t>(inPrms->mScalePositions & 0xFF));
            else
                mPhysicalFile->AbortEdit();
            // Fits a caller's selection to the new length: 1000 to 3000 with 2500 frames written
            // becomes 1000 to 3500. An equal length needs no change, and a temporary selection is
            // about to go anyway.
            if (status == kStatusNoErr && written != end - start && !madeSelection)
                selection->SetAudioFrame(start, start + written);
        }
    }
    if (madeSelection)
        inPrms->mSelection = nullptr;
    selection->Release(this);
    return status;
}

// Processes the selection into the first file of the parameter record and leaves this one
// unchanged, so no edit is begun. The destination's header is completed afterwards, because the
// frame count is known just when the processor has finished.
OSStatus CAudioFile::DoProcessIntoNewFile(CEditParameters* inPrms)
{
    try {
        LException::ThrowIfNil(mProcessor);
        LException::ThrowIfNil(mPhysicalFile);
        auto* prms = EditPrmsAs<CEPrmsMultiAudioFileEffx>(inPrms);
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        CAudioFile* destination = LException::ThrowIfNil(prms->GetAudioFileAt(0));
        CAFProcessorOpPrms block;
        CAudioFile* self = this;
        LException::ThrowIfError(block.Initialize(prms, &self, 1, &destination, 1));
        std::uint32_t written = 0;
        LException::ThrowIfError(mProcessor->DoProcess(kOpCodeProcessIntoNewFile, &block, &written));
        StReleaser<CAudioFilePrms> dstPrms(LException::ThrowIfNil(destination->GetAudioFilePrms()));
        dstPrms.object->SetNumOfFrames(written);
        CAudioLoop loop;
        // The loop goes along just when both its ends lie within the selection, and it is moved to
        // count from the new file's start. With a selection of 1000 to 5000, a loop from 2000 to
        // 4000 becomes 1000 to 3000; one from 500 to 4000 is left out.
        if (GetAudioLoop(&loop) == kStatusNoErr && loop.GetLoopStart() >= selection->GetStart() &&
            loop.GetLoopStart() <= selection->GetEnd() && loop.GetLoopEnd() >= selection->GetStart() &&
            loop.GetLoopEnd() <= selection->GetEnd()) {
            const CAudioLoop moved(loop.GetLoopStart() - selection->GetStart(), loop.GetLoopEnd() - selection->GetStart(),
                                   loop.GetLoopType());
            dstPrms.object->SetAudioLoop(&moved);
        }
        LException::ThrowIfError(destination->SetAudioFilePrms(dstPrms.object));
        if (prms->mAppChunk != nullptr)
            LException::ThrowIfError(destination->SaveAppChunk(prms->mAppChunk));
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFile::DoProcessIntoNewFile failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DoCopyToClipboard(CAudioSelection* inSelection, CMarkerManager* inMarkers)
{
    if (mPhysicalFile == nullptr || inSelection == nullptr)
        return ToShortStatus(kErrNilPointer);
    // The application's audio clipboard belongs to the editing model; until
    // it is installed there is nothing to copy into.
    if (CAudioEditServices* services = CAudioEditServices::Get(); services != nullptr)
        return services->FillClipboard(this, inSelection, inMarkers);
    // Without the services the user is told through the string list, and the error answered makes
    // a cut stop before it removes anything.
    const OSStatus status = ToShortStatus(kErrNilPointer);
    DoErrorByID(kFileErrorStrings, kClipboardErrorEntry, status);
    return status;
}

// Writes the selection into the destination file, converted by the processor. This file is just
// read, so neither DoBeginEditing nor the edit locks are used. PreparePhFileToPaste also comes
// here, through DoEdit, to convert pasted audio.
OSStatus CAudioFile::DoExport(CEditParameters* inPrms)
{
    try {
        LException::ThrowIfNil(mProcessor);
        LException::ThrowIfNil(mPhysicalFile);
        auto* prms = EditPrmsAs<CEPrmsExport>(inPrms);
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        CAudioFile* destination = LException::ThrowIfNil(prms->mDestination);
        FSSpec spec;
        std::uint64_t freeBytes = 0;
        // If the volume or its free space cannot be found out, the check is left out and the
        // export goes on; a real shortage would then show as a write error.
        if (destination->GetSpecifier(spec) == kStatusNoErr &&
            CFileUtilities::GetDiskSpace(spec.vRefNum, &freeBytes, nullptr) == kStatusNoErr) {
            // The first factor is widened, so the product is made in 64 bits. A second of 44100
            // stereo frames at 2 bytes needs 176400 + 2097152 = 2273552 bytes, and exactly that
            // much free is still refused.
            const std::uint64_t needed = static_cast<std::uint64_t>(selection->GetSelectionLength()) *
                                             destination->GetNumOfChannels() * destination->GetNumOfBytesPerSample() +
                                         kExportSpareBytes;
            if (freeBytes <= needed)
                return kStatusDiskFull;
        }
        // The save setting replaces the record's dither choice unless the caller asked to keep its
        // own.
        if (prms->mKeepDither == 0)
            prms->mApplyDither = GetDitherApplyOnSave();
        CAFProcessorOpPrms block;
        CAudioFile* self = this;
        LException::ThrowIfError(block.Initialize(prms, &self, 1, &destination, 1));
        std::uint32_t written = 0;
        return mProcessor->DoProcess(kOpCodeExport, &block, &written);
    } catch (const LException& e) {
        return Failed("CAudioFile::DoExport failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DoLRToStereo(CEditParameters* inPrms)
{
    try {
        LException::ThrowIfNil(mProcessor);
        LException::ThrowIfNil(mPhysicalFile);
        auto* prms = EditPrmsAs<CEPrmsLRToStereo>(inPrms);
        LException::ThrowIfNil(prms->mSelection);
        // The order matters: the left file is the first source and the right one the second. This
        // file is the destination, the reverse of an export.
        CAudioFile* sources[2] = {LException::ThrowIfNil(prms->mLeft), LException::ThrowIfNil(prms->mRight)};
        CAudioFile* self = this;
        CAFProcessorOpPrms block;
        LException::ThrowIfError(block.Initialize(prms, sources, 2, &self, 1));
        std::uint32_t written = 0;
        return mProcessor->DoProcess(kOpCodeLRToStereo, &block, &written);
    } catch (const LException& e) {
        return Failed("CAudioFile::DoLRToStereo failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DoPaste(CEditParameters* inPrms)
{
    try {
        auto* prms = EditPrmsAs<CEPrmsPaste>(inPrms);
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        if (mPhysicalFile == nullptr)
            return kStatusNoErr;
        const std::uint32_t frames = DoLockedPasteEdit(prms->mSourcePhFile, [&](CPhysicalFile* inPrepared) {
            return mPhysicalFile->DoPaste(prms->mPastePosition, inPrepared, prms->mMoveMarkers);
        });
        // Selects what was pasted: 200 frames at position 500 give 500 to 700, with the channel
        // unchanged. The length is that of the prepared file, not of the selection before.
        selection->SetAudioSelection(prms->mPastePosition, prms->mPastePosition + frames, selection->GetChannel(), 0);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFile::DoPaste failed", e.GetErrorCode());
    }
}

OSStatus CAudioFile::DoReplace(CEditParameters* inPrms)
{
    try {
        auto* prms = EditPrmsAs<CEPrmsReplace>(inPrms);
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        if (mPhysicalFile == nullptr)
            return kStatusNoErr;
        const std::uint32_t frames = DoLockedPasteEdit(prms->mSourcePhFile, [&](CPhysicalFile* inPrepared) {
            return mPhysicalFile->DoReplace(selection, inPrepared, 0);
        });
        // The start stays and the end follows the inserted length, which may differ from the range
        // replaced: 100 to 300 replaced by 50 frames becomes 100 to 150.
        selection->SetAudioSelection(selection->GetStart(), selection->GetStart() + frames, selection->GetChannel(), 0);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFile::DoReplace failed", e.GetErrorCode());
    }
}

// Replaces one channel's range by the clip, or inserts the clip when the selection is empty. The
// other channel must be kept, so the processor reads this file as well as the clip and writes new
// frames into an edit, unlike DoReplace, which changes the physical file directly.
OSStatus CAudioFile::DoSingleChannelReplace(CEditParameters* inPrms)
{
    try {
        LException::ThrowIfNil(mProcessor);
        LException::ThrowIfNil(mPhysicalFile);
        auto* prms = EditPrmsAs<CEPrmsReplace>(inPrms);
        CAudioSelection* selection = LException::ThrowIfNil(prms->mSelection);
        CPhysicalFile* source = LException::ThrowIfNil(prms->mSourcePhFile);
        CAudioFileFactory* factory = LException::ThrowIfNil(CAudioFileFactory::GetAudioFileFactory());
        CAudioFile* clip = nullptr;
        LException::ThrowIfError(factory->GetAudioFileFromPhFile(&clip, source, kPropSyncRead));
        // Declared before the block, so the clip is released after the block that refers to it has
        // gone.
        StReleaser<CAudioFile> held(LException::ThrowIfNil(clip));
        CAFProcessorOpPrms block;
        // This file comes first and the clip second; the processor takes them by position.
        CAudioFile* sources[2] = {this, clip};
        LException::ThrowIfError(block.Initialize(prms, sources, 2, nullptr, 0));
        LException::ThrowIfError(DoBeginEditing());
        std::uint32_t written = 0;
        OSStatus status = mProcessor->DoProcess(kOpCodeSingleChannelReplace, &block, &written);
        // The range given up runs from the selection's start to the end of the file, not just to
        // the selection's end, so the written frames stand for all of that remainder. The frame
        // count is taken before the edit changes it.
        if (status == kStatusNoErr)
            status = DoEndEditing(written, selection->GetStart(), GetNumOfFrames(),
                                  static_cast<std::uint8_t>(prms->mScalePositions & 0xFF));
        else
            mPhysicalFile->AbortEdit();
        LException::ThrowIfError(status);
        selection->SetEnd(selection->GetStart() + written);
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFile::DoSingleChannelReplace failed", e.GetErrorCode());
    }
}

// Answers a physical file that can be joined to this one as it is: the source itself when the
// formats agree, else a temporary file with the audio converted. Either way outPrepared carries a
// reference that the caller must release. With no physical file here, outPrepared is left as it
// was, which DoLockedPasteEdit catches by its null check.
OSStatus CAudioFile::PreparePhFileToPaste(CPhysicalFile* inSource, CPhysicalFile** outPrepared)
{
    if (mPhysicalFile == nullptr)
        return kStatusNoErr;
    try {
        LException::ThrowIfNil(inSource);
        LException::ThrowIfNil(outPrepared);
        // Stored bytes are shared without conversion, so channels, sample size, file type and byte
        // order must all match. Floats and integers are told apart just when both files have 32
        // bits, where the sample size alone cannot show the difference.
        const bool compatible =
            inSource->GetNumOfChannels() == mPhysicalFile->GetNumOfChannels() &&
            inSource->GetNumOfBytesPerSample() == mPhysicalFile->GetNumOfBytesPerSample() &&
            inSource->GetStoredAudioFileType() == mPhysicalFile->GetStoredAudioFileType() &&
            inSource->GetByteOrder() == mPhysicalFile->GetByteOrder() &&
            (inSource->GetNumOfBitsPerSample() != 32 || mPhysicalFile->GetNumOfBitsPerSample() != 32 ||
             inSource->GetAre32BitsFloats() == mPhysicalFile->GetAre32BitsFloats());
        if (compatible) {
            inSource->AddRef(nullptr);
            *outPrepared = inSource;
            return kStatusNoErr;
        }
        // Converted into a temporary file of this file's format.
        StReleaser<CAudioFilePrms> prms(LException::ThrowIfNil(mPhysicalFile->GetAudioFilePrms()));
        // A temporary file is written as AIFF or WAVE; a file of another type gets an AIFF one
        // instead.
        if (prms.object->GetAudioFileType() != kAudioFileTypeAIFF &&
            prms.object->GetAudioFileType() != kAudioFileTypeWAVE)
            prms.object->SetFileType(kAudioFileTypeAIFF);
        CAudioFileFactory* factory = LException::ThrowIfNil(CAudioFileFactory::GetAudioFileFactory());
        CPhysicalFile* temp = nullptr;
        LException::ThrowIfError(factory->GetTempPhysicalFile(&temp, prms.object, 0, 0, 0, 0));
        StReleaser<CPhysicalFile> tempHeld(LException::ThrowIfNil(temp));
        CAudioFile* tempAudio = nullptr;
        LException::ThrowIfError(factory->GetAudioFileFromPhFile(&tempAudio, temp, kPropSyncWrite));
        StReleaser<CAudioFile> tempAudioHeld(LException::ThrowIfNil(tempAudio));
        CAudioFile* sourceAudio = nullptr;
        LException::ThrowIfError(factory->GetAudioFileFromPhFile(&sourceAudio, inSource, kPropSyncRead));
        StReleaser<CAudioFile> sourceAudioHeld(LException::ThrowIfNil(sourceAudio));
        StReleaser<CAudioSelection> all(
            LException::ThrowIfNil(new (std::nothrow) CAudioSelection(kChannelBoth, 0, inSource->GetNumOfFrames())));
        StReleaser<CEPrmsExport> exportPrms(LException::ThrowIfNil(new (std::nothrow) CEPrmsExport()));
        exportPrms.object->mSelection = all.object;
        exportPrms.object->mDestination = tempAudio;
        exportPrms.object->mMixDown = 1;
        exportPrms.object->mDirectWrite = 1;
        // The whole source is exported through the same path as a user's export, so the disk space
        // checks apply here too, and a failure of any kind ends the paste before the target is
        // touched.
        LException::ThrowIfError(sourceAudio->DoEdit(kOpCodeExport, exportPrms.object));
        // tempHeld drops its reference on return, so the caller needs one of its own; without it
        // the temporary file could be gone before the paste uses it.
        temp->AddRef(nullptr);
        *outPrepared = temp;
        return kStatusNoErr;
    } catch (const LException& e) {
        return Failed("CAudioFile::PreparePhFileToPaste failed", e.GetErrorCode());
    }
}
