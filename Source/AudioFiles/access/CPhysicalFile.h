#pragma once
// CPhysicalFile: one audio file on disk as the program reads and writes it:
// the open disk file (its data fork), the format header that reads and
// writes the file's header, the sample codec that converts the file's sample
// encoding to and from planar floats, the file's parameters, its waveform
// overview and an optional in-memory copy of its sample data, with the entry
// points of synchronous and asynchronous reads and writes of file buffers.
//
// Abstract: the two transfers (IOFunc, IOSyncFunc) belong to the subclasses.
// CPhDirectFile reads and writes the disk file in place; CPhEditableFile
// reads through an edit list and gives the edit operations, which answer
// 2394 here, their meaning. The file factory creates, prepares and
// initialises every physical file; audio files share it by reference count.
// The header and the file's own audio file point at it without a counted
// reference (their AddRef and Release are refused), so that the physical
// file can go while they exist.
//
// Lifecycle: state 0 (not prepared) -> Prepare -> 1 -> Initialize -> 2.
// Prepare on a prepared object disposes it first; Dispose returns to 0.
//
// Threads: everything runs on the main thread except ReadASync and
// WriteOrigASync, which the streaming audio file starts from the audio I/O
// thread, and the completion routine, which runs on the I/O thread and
// touches only the file buffer's result and count.

#include <cstdint>

#include "CController.h"
#include "CReferenceable.h"
#include "CUndoRedoClient.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "ParamBlockRec.h"

class CAppSpecificChunk;
class CAudioFileHD;
class CAudioFileHeader;
class CAudioFileOverviewHD;
class CAudioFilePrms;
class CAudioFileSampleData;
class CAudioLoop;
class CAudioSelection;
class CBuffer;
class CFile;
class CFileBuffer;
class CMacOSFileAccessImp;
class COverviewBuffer;

// Codes of the physical files.
constexpr OSStatus kStatusOverviewBusy = -2889;          // overview asked for during a rebuild
constexpr OSStatus kOpCodeNotSupportedErr = -2890;       // a transfer code other than read or write
constexpr OSStatus kObjectIsNotInitializedErr = -2891;   // parameters asked for without a record
constexpr OSStatus kStatusPhysicalFileNotPrepared = -2892; // a transfer before Prepare
constexpr OSStatus kStatusWrongPhysicalFileState = -2893;  // Initialize before Prepare

class CPhysicalFile : public CController, public CReferenceable, public CUndoRedoClient {
public:
    enum EState : std::int16_t { kNotPrepared = 0, kPrepared = 1, kInitialized = 2 };
    // Operation codes of IOFunc and IOSyncFunc.
    enum EIOOperation : std::int16_t { kIOReadASync = 0, kIOReadSync = 1, kIOWriteASync = 2, kIOWriteSync = 3 };
    // Data-fork permissions.
    static constexpr std::int16_t kReadPermission = 1;
    static constexpr std::int16_t kWritePermission = 2;
    static constexpr std::int16_t kReadWritePermission = 3;
    // The message sent after an edit entered the edit list.
    static constexpr std::int32_t kMessageEditDone = 5724;
    struct EditDoneRecord {
        std::uint32_t framesWritten = 0;
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };

    CPhysicalFile();
    ~CPhysicalFile() override;

    // The header and codec classes of a file type: 'Sd2f', 'WAVE', 'AIFF',
    // any other type raw. New objects owned by the caller; null when the
    // class is not available.
    static CAudioFileHeader* NewAudioFileHeader(OSType inFileType);
    static CAudioFileSampleData* NewAudioFileSampleData(OSType inFileType);

    // ---- Lifecycle ---------------------------------------------------------------
    // Opens the file with the asked data-fork permission (read when null),
    // falling back to read-only when write access is refused (*ioPermission
    // then becomes 1 and OpenWithWrPermissionFailed true), and builds header,
    // codec and parameters for the file's type ('BIN ' with inRaw, when the
    // raw parameters describe the samples). A temporary file is deleted from
    // disk with its last reference. 0, or the failure with the object disposed.
    virtual OSStatus Prepare(const FSRef* inFileRef, bool inTemporary, std::int16_t* ioPermission, bool inRaw,
                             const CAudioFilePrms* inRawPrms);
    virtual OSStatus Dispose();
    // Reads the header into the parameters, readies the codec and, when
    // asked, the sample data buffer and the overview (from the cache file,
    // loaded when inReuseCache is set). Before Prepare: -2893. A failure
    // leaves the object prepared.
    virtual OSStatus Initialize(bool inOverview, bool inSampleBuffer, CFile* inOverviewCache, bool inReuseCache);
    virtual OSStatus InitializeGraphicOverview(CFile* inOverviewCache, bool inReuseCache);
    virtual std::int16_t GetCurrentState() const { return mState; }

    // ---- Disk file -------------------------------------------------------------------
    virtual CFile* GetOrgFile() const { return mDiskFile; }
    virtual OSStatus GetOrgFileSpecifier(FSRef* outFileRef) const;
    virtual OSStatus GetOrgFileSpecifier(FSSpec* outSpec) const;
    virtual std::int16_t GetOrgFileDataForkRefNum() const;
    // From a signed 32-bit position, sign-extended.
    virtual OSStatus SetOrgFileMarker(std::int32_t inPosition, std::uint16_t inFrom);
    // The low 32 bits of the marker.
    virtual std::uint32_t GetOrgFileMarker() const;
    virtual OSStatus OpenOrgFileResourceFork(std::int16_t inPermission);
    virtual OSStatus CloseOrgFileResourceFork();
    // -10245 without a disk file.
    virtual std::int16_t GetOrgFileResourceForkRefNum() const;
    // The low 32 bits of the data fork's length; 0 without a file.
    virtual std::uint32_t GetLength() const;
    virtual std::int16_t GetFileDataPrivileges() const;
    virtual std::int16_t GetFileResourcePrivileges() const;
    // The header's position of the first sample byte; 0 without a header.
    virtual std::uint32_t GetOrgFileSoundStartMarker() const;
    virtual std::uint32_t GetSampleDataFileOffset() const;
    // Asks the factory for the disk file's type and keeps it; without a disk
    // file the kept type ("****" before Prepare).
    virtual OSType GetAudioFileType();
    // The kept type, without asking.
    OSType GetStoredAudioFileType() const { return mFileType; }

    // ---- Parameters -----------------------------------------------------------------
    // Copies the record into the file's own, re-initialises header and codec
    // from it and rewrites the header at once; answers that result.
    virtual OSStatus SetAudioFilePrms(const CAudioFilePrms* inPrms);
    // A new copy of the parameters (one reference, the caller's); null without.
    virtual CAudioFilePrms* GetAudioFilePrms() const;
    // Without a parameters record these answer 0 after a debug report.
    virtual std::uint16_t GetNumOfBitsPerSample() const;
    virtual std::uint16_t GetNumOfBytesPerSample() const;
    virtual std::int32_t GetByteOrder() const;
    virtual std::uint16_t GetNumOfChannels() const;
    virtual std::uint32_t GetNumOfFrames() const;
    virtual float GetSamplingFreq() const;
    virtual void SetSamplingFreq(float inRate);
    virtual std::uint8_t GetAre32BitsFloats() const;
    virtual OSStatus SetBPMTempo(float inTempo);
    virtual float GetBPMTempo() const;
    virtual OSStatus GetAudioLoop(CAudioLoop* outLoop) const;
    // Marks the parameters dirty.
    virtual OSStatus SetAudioLoop(const CAudioLoop* inLoop);

    // ---- Header and application chunk ------------------------------------------------
    virtual OSStatus LoadAudioFileHeader();
    virtual OSStatus SaveAudioFileHeader();
    // Writes the header as that of a file holding inFrames frames of sound,
    // the parameters left as they are (see CAudioFileHeader).
    OSStatus SaveSoundLength(std::uint32_t inFrames);
    virtual OSStatus SaveAppChunk(CAppSpecificChunk* inChunk);
    virtual CAppSpecificChunk* LoadAppChunk();

    // Frames times bytes per sample times channels, and back (0 for frames of
    // no size). 64-bit.
    virtual std::uint64_t Frames2Bytes(std::uint64_t inFrames) const;
    virtual std::uint64_t Bytes2Frames(std::uint64_t inBytes) const;

    // ---- Saving ----------------------------------------------------------------------
    virtual bool OpenWithWrPermissionFailed() const { return mWritePermissionFailed != 0; }
    // False when the format cannot be written, write permission failed, the
    // disk file is missing, or the file or its folder may not be written.
    virtual bool CanSave();
    // CanSave, and the data fork is open for writing.
    virtual bool CanSaveIntoOriginal();
    // Little-endian AIFF parameters become big-endian. 0.
    virtual OSStatus CheckInputAudioFilePrms(CAudioFilePrms* ioPrms);

    // ---- Transfers ---------------------------------------------------------------------
    // File buffers: IOFunc with operation 0 to 3.
    virtual OSStatus ReadASync(CFileBuffer* ioBuffer);
    virtual OSStatus ReadSync(CFileBuffer* ioBuffer);
    virtual OSStatus WriteOrigASync(CFileBuffer* ioBuffer);
    virtual OSStatus WriteOrigSync(CFileBuffer* ioBuffer);
    // Memory blocks straight from and to the disk file's bytes (no edit
    // list): at inPosition from the start of the file when it is 0 or more,
    // else at the marker, which moves past the bytes moved.
    virtual OSStatus ReadOrigSync(void* outData, unsigned long inCount, unsigned long* outDone,
                                  std::int32_t inPosition);
    virtual OSStatus WriteOrigSync(const void* inData, unsigned long inCount, unsigned long* outDone,
                                   std::int32_t inPosition);
    // The edit file's transfers: 2394 here.
    virtual OSStatus ReadEditSync(void* outData, unsigned long inCount, unsigned long* outDone,
                                  std::int32_t inPosition);
    virtual OSStatus ReadEditSync(CFileBuffer* ioBuffer);
    virtual OSStatus WriteEditSync(const void* inData, unsigned long inCount, unsigned long* outDone,
                                   std::int32_t inPosition);
    virtual OSStatus WriteEditSync(CFileBuffer* ioBuffer);
    virtual OSStatus WriteEditASync(CFileBuffer* ioBuffer);

    // The codec's conversions, forwarded unchanged; nothing without a codec.
    virtual void GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                         unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd);
    virtual void PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                         unsigned char inDither);
    // The codec's sample format and endian codes (CXDataUtilities); false
    // without a codec or for a format it does not convert.
    virtual bool GetStoredFormat(long* outFormat, long* outEndian) const;

    // ---- Sample data buffer ----------------------------------------------------------
    virtual bool HasSampleDataBuffer() const { return mHasSampleDataBuffer != 0; }
    // Sizes the buffer without marking it in use; -10245 without a buffer.
    virtual OSStatus InitializeBuffer(std::uint64_t inBytes);
    // Sizes the buffer and marks it in use.
    virtual OSStatus InitializeSampleDataBuffer(std::uint64_t inBytes);
    virtual CBuffer* GetSampleBuffer() const { return mSampleDataBuffer; }
    virtual void* GetBuffer() const;
    virtual std::uint32_t GetBufferLength() const;

    // ---- Overview -----------------------------------------------------------------------
    // -10245 without an initialised overview, -2889 during a rebuild.
    virtual OSStatus GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount);
    virtual OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo);
    virtual OSStatus CutGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo);
    virtual OSStatus ReplaceGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo, std::uint32_t inNewLength);
    virtual bool HasGraphicOverview() const { return mHasGraphicOverview != 0; }
    virtual bool IsRebuildingOverview() const { return mIsRebuildingOverview != 0; }
    // The overview (its undo client joins the physical file's block) and
    // the own audio file it reads the samples through.
    CAudioFileOverviewHD* GetOverview() const { return mOverview; }
    CAudioFileHD* GetOwnAudioFile() const { return mOwnAudioFile; }

    // ---- Dirty flags ---------------------------------------------------------------------
    virtual bool IsDirty() const { return mPrmsDirty != 0 || mSamplesDirty != 0; }
    virtual void SetDirty() { mPrmsDirty = mSamplesDirty = 1; }
    virtual bool AreAudioFilePrmsDirty() const { return mPrmsDirty != 0; }
    virtual bool AreAudioFileSamplesDirty() const { return mSamplesDirty != 0; }
    virtual void DoSetAudioFilePrmsDirty(bool inDirty) { mPrmsDirty = inDirty ? 1 : 0; }
    virtual void DoSetAudioFileSamplesDirty(bool inDirty) { mSamplesDirty = inDirty ? 1 : 0; }

    // ---- Edits (2394 here; the editable file gives them their meaning) ----------------
    virtual bool IsAbleToUseEditFile() const { return mAbleToUseEditFile != 0; }
    virtual OSStatus DoCut(const CAudioSelection* inSelection);
    virtual OSStatus DoTrim(const CAudioSelection* inSelection);
    virtual OSStatus DoPaste(std::uint32_t inPosition, CPhysicalFile* inSource, std::uint8_t inPasteFlag);
    virtual OSStatus DoReplace(const CAudioSelection* inSelection, CPhysicalFile* inSource,
                               std::uint8_t inPasteFlag);
    virtual OSStatus BeginEdit(std::uint8_t inFlag, std::int32_t inSampleResolution);
    virtual OSStatus EndEdit(std::uint32_t inFramesWritten, std::uint32_t inFrom, std::uint32_t inTo,
                             std::uint8_t inScalePositions);
    virtual OSStatus AbortEdit();

    // The completion routine of asynchronous reads and writes of file
    // buffers: stores the block's result and count into its buffer.
    static void PBReadIOCompletion(ParamBlockRec* inBlock);

protected:
    // The header and the own audio file hold no counted reference.
    bool ValidateAddRefCaller(void* inCaller) override;
    bool ValidateReleaseCaller(void* inCaller) override;

    // The part of SetAudioFilePrms both subclasses share: the record copied
    // into the file's own, header and codec re-initialised from it.
    OSStatus AdoptAudioFilePrms(const CAudioFilePrms* inPrms);

    // The transfer of a file buffer (operation codes above).
    virtual OSStatus IOFunc(CFileBuffer* ioBuffer, std::int16_t inOperation) = 0;
    // The transfer of a memory block at the disk file's marker (operation 1
    // or 3); *outCount receives the bytes moved.
    virtual OSStatus IOSyncFunc(void* ioData, unsigned long inCount, unsigned long* outCount,
                                std::int16_t inOperation) = 0;

    // The body of both subclasses' IOSyncFunc: the block at the disk file's
    // marker is read or written and the marker moves past the bytes moved.
    // inReport is the debug report of an operation that is not a transfer.
    OSStatus TransferAtMarker(void* ioData, unsigned long inCount, unsigned long* outCount, std::int16_t inOperation,
                              const char* inReport);

    // A parameters record, or a debug report and false.
    bool HasPrms() const;

    IOCompletionUPP mReadCompletion = nullptr;
    IOCompletionUPP mWriteCompletion = nullptr;
    CMacOSFileAccessImp* mFileAccess = nullptr;
    std::uint8_t mWritePermissionFailed = 0;
    std::int16_t mState = kNotPrepared;
    CAudioFilePrms* mAudioFilePrms = nullptr;
    OSType mFileType;
    CAudioFileHeader* mHeader = nullptr;
    CAudioFileSampleData* mSampleData = nullptr;
    CFile* mDiskFile = nullptr;
    CBuffer* mSampleDataBuffer = nullptr;
    // Made by Prepare, one reference each; the own audio file (properties 1)
    // is the overview's sample source.
    CAudioFileOverviewHD* mOverview = nullptr;
    CAudioFileHD* mOwnAudioFile = nullptr;
    std::uint8_t mHasSampleDataBuffer = 0;
    std::uint8_t mHasGraphicOverview = 0;
    std::uint8_t mIsRebuildingOverview = 0;
    std::uint8_t mAbleToUseEditFile = 0;
    std::uint8_t mPrmsDirty = 0;
    std::uint8_t mSamplesDirty = 0;
};
