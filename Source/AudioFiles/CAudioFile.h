#pragma once
// CAudioFile: the object through which the rest of the program reaches an
// audio file: players, PlayList and batch items, previewers, recorders, the
// audio clipboard and off-line processing. The disk file itself is one
// CPhysicalFile shared by reference count; any number of audio files hold it.
//
// An audio file forwards questions about format, parameters, header,
// application chunk, overview and dirty state to its physical file; owns its
// play range (the current audio loop), its off-line processor and a
// properties flag naming the I/O buffers its subclass installs; is a lock
// counter the audio thread respects (the subclass's transfers answer 3290
// while it is raised; the main thread raises it around every change of the
// sample data); is an undo client whose block holds its current audio loop
// and then hands over to the physical file; and routes every edit and
// process of the samples (DoEdit).
//
// Abstract: CAudioFileHD streams through file buffers, CAudioFileRAM reads a
// copy in memory. They implement the reading and writing operations below.
//
// Statuses: 0 for success. Operations that catch a failure answer it as a
// signed 16-bit value ('nilP' as 27728), except the creation and save
// operations, which answer the full 32-bit code.
//
// URLs are file paths (UTF-8); an empty URL is the null URL.
//
// Threads: the audio thread calls only the subclass's ReadASync and
// SaveASync; everything else runs on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "CLockable.h"
#include "CReceiver.h"
#include "CReferenceable.h"
#include "CUndoRedoClient.h"
#include "CXString.h"
#include "FSRef.h"
#include "MacTypes.h"

class CAppSpecificChunk;
class CAudioFileProcessor;
class CAudioFilePrms;
class CAudioLoop;
class CAudioMidiPrms;
class CAudioSelection;
class CEditParameters;
class CFileBuffer;
class CMarkerManager;
class COverviewBuffer;
class CPhysicalFile;

// Edit operation codes that DoEdit handles itself; every other code is a
// process of the off-line processor.
enum EAudioEditCode : std::int32_t {
    kOpCodeCut = 1,
    kOpCodeClear = 2,
    kOpCodeCopy = 3,
    kOpCodePaste = 4,
    kOpCodeTrim = 5,
    kOpCodeReplace = 6,
    kOpCodeExport = 17,
    kOpCodeProcessIntoNewFile = 19,
    kOpCodeLRToStereo = 21,
    kOpCodeSingleChannelCut = 28,
    kOpCodeSingleChannelClear = 29,
    kOpCodeSingleChannelReplace = 30,
    kOpCodeSingleChannelInsert = 31,
};

class CAudioFile : public CReceiver, public CReferenceable, public CLockable, public CUndoRedoClient {
public:
    // Properties flag: which I/O buffers the subclass installs.
    static constexpr std::uint16_t kPropSyncRead = 1;
    static constexpr std::uint16_t kPropPlayback = 2;
    static constexpr std::uint16_t kPropSyncWrite = 4;
    static constexpr std::uint16_t kPropRecording = 8;

    // The measurement of a selection (filled by the processor).
    struct PeakStatistics {
        double peakValue = 0.0;         // the sample of largest magnitude, with its sign
        std::uint32_t peakPosition = 0; // its frame in the file
        double rms = 0.0;               // of the samples measured
        std::uint32_t clipCount = 0;    // clipped samples directly after another clipped sample
        double clipRatio = 0.0;         // clip count / samples measured
    };

    // ---- Creation ------------------------------------------------------------------
    // Through the factory's registry: a file already loaded is shared, else a
    // new streamed one is opened. Full 32-bit statuses.
    static OSStatus CreateAudioFile(CAudioFile** outFile, const FSRef* inFileRef, std::uint8_t inWithOverview,
                                    std::uint16_t inProperties, std::uint8_t inRaw, CAudioFilePrms* inRawPrms);
    static OSStatus CreateAudioFile(CAudioFile** outFile, CAudioFile* inSource, std::uint8_t inWithOverview,
                                    std::uint16_t inProperties, std::uint8_t inRaw, CAudioFilePrms* inRawPrms);

    CAudioFile();
    ~CAudioFile() override;

    // Stores the properties (masked with 15, even on failure), takes a
    // reference on the physical file, registers as its receiver, makes the
    // current audio loop (0, 0, no loop) and the processor.
    virtual OSStatus Initialize(CPhysicalFile* inPhysicalFile, std::uint16_t inProperties);

    // ---- Saving (full 32-bit statuses) -----------------------------------------------
    virtual bool CanSave();
    virtual bool CanSaveIntoOriginal();
    virtual OSStatus DoSave(CAppSpecificChunk* inChunk);
    virtual OSStatus DoSaveAs(const std::string& inURL, CAudioFilePrms* inPrms, CAppSpecificChunk* inChunk);
    virtual OSStatus DoSaveACopyAs(const std::string& inURL, CAppSpecificChunk* inChunk);
    virtual OSStatus DoSaveACopyAs(const std::string& inURL, CAudioFilePrms* inPrms, std::uint8_t inMixDown,
                                   CAppSpecificChunk* inChunk);
    // Channel mode 1: mono, 2: stereo (both mixing the selected channels);
    // any other: mono when one channel is selected.
    virtual OSStatus DoSaveAudioSelectionAs(const std::string& inURL, CAudioSelection* inSelection,
                                            CAudioFilePrms* inPrms, std::uint32_t inChannelMode,
                                            CAppSpecificChunk* inChunk);

    // ---- Dirty state -------------------------------------------------------------------
    virtual bool IsDirty();
    virtual void SetDirty();
    virtual bool AreAudioFilePrmsDirty();
    virtual bool AreAudioFileSamplesDirty();

    // ---- Edits and processing ------------------------------------------------------------
    virtual OSStatus DoEdit(std::int32_t inCode, CEditParameters* inPrms);
    virtual bool IsEditable() const { return mEditable != 0; }
    // Searches up to inMaxDistance frames (negative: no limit) for the next
    // (previous) sign change; true with *outFrame set when one was found or
    // the search ran into the end (start) of the file.
    virtual bool GetNextZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inMaxDistance);
    virtual bool GetPrevZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inMaxDistance);

    // ---- Identity ----------------------------------------------------------------------------
    virtual OSStatus GetSpecifier(FSRef* outFileRef);
    virtual CXString GetFullPathName();
    virtual OSStatus GetSpecifier(FSSpec& outSpec);
    virtual OSStatus GetFullPathName(unsigned char* outPath);
    virtual std::uint16_t GetProperties() const { return mPropertiesFlag; }
    virtual CXString GetName();

    // ---- Parameters (forwarded to the physical file) -------------------------------------------
    virtual OSStatus SetAudioFilePrms(const CAudioFilePrms* inPrms);
    // A new copy the caller releases; null without a physical file.
    virtual CAudioFilePrms* GetAudioFilePrms();
    virtual OSStatus SetAudioMidiPrms(const CAudioMidiPrms* inMidi);
    virtual OSStatus GetAudioMidiPrms(CAudioMidiPrms* outMidi);
    // The play range of this object (not the loop stored in the file).
    virtual OSStatus SetCycle(unsigned long inStart, unsigned long inEnd);
    virtual void GetCycle(unsigned long* outStart, unsigned long* outEnd) const;
    virtual OSType GetAudioFileType();
    virtual std::uint32_t GetSampleDataFileOffset();
    virtual std::uint16_t GetNumOfBitsPerSample();
    virtual std::uint16_t GetNumOfBytesPerSample();
    virtual std::uint8_t GetAre32BitsFloats();
    virtual std::uint16_t GetNumOfChannels();
    virtual std::uint32_t GetNumOfFrames();
    virtual float GetSamplingFreq();
    virtual OSStatus SetSamplingFreq(float inRate);
    virtual std::int32_t GetByteOrder();
    virtual OSStatus SetBPMTempo(float inTempo);
    virtual float GetBPMTempo();
    virtual OSStatus GetAudioLoop(CAudioLoop* outLoop);
    virtual OSStatus SetAudioLoop(const CAudioLoop* inLoop);
    virtual OSStatus LoadAudioFileHeader();
    virtual OSStatus SaveAudioFileHeader();
    virtual OSStatus SaveAppChunk(CAppSpecificChunk* inChunk);
    virtual CAppSpecificChunk* LoadAppChunk();
    // Sound start plus the frames' bytes; 0 without a physical file.
    virtual std::uint64_t Frames2BytesOffset(unsigned long inFrames);
    // -10245 without a physical file (answered as the value).
    virtual std::int64_t Frames2Bytes(std::uint64_t inFrames);
    virtual std::int64_t Bytes2Frames(std::uint64_t inBytes);
    virtual OSStatus GetAudioFilePeakStatistic(CAudioSelection* inSelection, PeakStatistics* outStatistics);

    // ---- Reading (the subclasses) ------------------------------------------------------------
    // Arguments of the reading operations: planar float buffers (one per
    // output channel), output channel count (1 or 2), frames wanted, out:
    // frames delivered, start frame, add flag (add into the buffers instead
    // of replacing), direction (1 forward, -1 backward).
    virtual OSStatus ResetSyncAudioBuffers(unsigned char inZeroFill) = 0;
    virtual OSStatus ResetAudioBuffers(unsigned char inZeroFill) = 0;
    virtual OSStatus PreLoadSync(unsigned long inFrame) = 0;
    virtual OSStatus PreLoadASync(unsigned long inFrame, short inBufferID) = 0;
    virtual OSStatus ReadASync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                               unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                               short inDirection) = 0;
    virtual OSStatus ReadSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                              unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                              short inDirection) = 0;
    // As ReadSync, through the physical file's open edit file.
    virtual OSStatus ReadEditSync(float** outBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outDelivered, unsigned long inPosition, unsigned char inAdd,
                                  short inDirection) = 0;
    // Raw stored bytes of the sample data from a byte position.
    virtual OSStatus GetSampleDataSync(char* outBytes, unsigned long inCount, unsigned long* outDone,
                                       unsigned long inPosition) = 0;
    // The stored bytes of inFrames frames from frame inPosition into the
    // buffer's storage (no more frames than it holds), with
    // GetSampleDataSync's outcome; *outGot frames arrived. GetSampleDataSync
    // here; the streaming subclass reads straight into the buffer.
    virtual OSStatus ReadStoredFrames(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                      unsigned long inPosition);
    // ReadStoredFrames for readers on several threads at once, each with a
    // buffer of its own: it touches none of the file's shared buffers, and
    // answers kStatusWrongProperties (nothing read) where the file cannot
    // be read that way. Frames beyond the end are not read (kStatusEndOfFile
    // with those before them).
    virtual OSStatus ReadStoredFramesShared(CFileBuffer& ioBuffer, unsigned long inFrames, unsigned long* outGot,
                                            unsigned long inPosition);

    // ---- Writing -------------------------------------------------------------------------------
    // Arguments: float buffers, channel count, frame count, out: frames
    // taken, (SaveSync: start frame,) edit flag (1 the physical file's edit
    // file, 0 its original file), dither flag.
    virtual OSStatus SaveEditASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                   unsigned long* outTaken, unsigned char inDither);
    virtual OSStatus SaveEditSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outTaken, unsigned long inStart, unsigned char inDither);
    virtual OSStatus SaveOrigASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                   unsigned long* outTaken, unsigned char inDither);
    virtual OSStatus SaveOrigSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                                  unsigned long* outTaken, unsigned long inStart, unsigned char inDither);
    virtual OSStatus SaveASync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                               unsigned long* outTaken, unsigned char inEdit, unsigned char inDither) = 0;
    virtual OSStatus SaveSync(float** inBuffers, unsigned short inChannels, unsigned long inFrames,
                              unsigned long* outTaken, unsigned long inStart, unsigned char inEdit,
                              unsigned char inDither) = 0;
    virtual OSStatus EndSaveEditASync() = 0;
    virtual OSStatus EndSaveOrigASync() = 0;
    // 0 here; the streaming subclass keeps a writing position.
    virtual unsigned long GetCurrentWritingPosition() { return 0; }
    virtual void ResetCurrentWritingPosition() {}
    // The next asynchronous write of a file whose writing position is at 0
    // goes to inFrame (after the frames a recording file holds already).
    virtual void SetCurrentWritingPosition(unsigned long) {}
    // During asynchronous writes of the original file: makes its header
    // count the frames the disk has taken so far, when they changed since
    // the last call, so that a take cut short by the program's death is
    // readable up to there. 0 here; the streaming subclass writes.
    virtual OSStatus SaveWrittenLength() { return 0; }

    // ---- Overview -----------------------------------------------------------------------------
    virtual bool HasGraphicOverview();
    virtual OSStatus GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount);
    virtual OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo);

    // ---- Edits ----------------------------------------------------------------------------------
    // Opens an edit of the physical file (an empty edit file).
    virtual OSStatus DoBeginEditing();
    // Puts the edit file in place of frames [inFrom, inTo), then resets the
    // buffers. A failure aborts the edit.
    virtual OSStatus DoEndEditing(std::uint32_t inNewFrames, std::uint32_t inFrom, std::uint32_t inTo,
                                  std::uint8_t inScalePositions);

    // ---- Physical file -------------------------------------------------------------------------
    CPhysicalFile* GetPhysicalFile() const { return mPhysicalFile; }
    virtual OSStatus AddRefToPhysicalFile();
    virtual OSStatus ReleasePhysicalFile();

    // Sample conversion between planar floats and stored bytes, forwarded.
    virtual void GetData(float** outBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inDestOffset, const char* inBytes, unsigned long inLength,
                         unsigned long inByteOffset, unsigned long* outFramesRead, unsigned char inAdd);
    virtual void PutData(float** ioBuffers, unsigned long inChannels, unsigned long inFrames,
                         unsigned long inSrcOffset, char* outBytes, unsigned long inByteOffset,
                         unsigned char inDither);

    virtual OSStatus DoCommonProcess(std::int32_t inCode, CEditParameters* inPrms);
    virtual OSStatus DoProcessIntoNewFile(CEditParameters* inPrms);
    virtual OSStatus DoCopyToClipboard(CAudioSelection* inSelection, CMarkerManager* inMarkers);
    virtual OSStatus DoExport(CEditParameters* inPrms);
    virtual OSStatus DoLRToStereo(CEditParameters* inPrms);
    virtual OSStatus DoPaste(CEditParameters* inPrms);
    virtual OSStatus DoReplace(CEditParameters* inPrms);
    virtual OSStatus DoSingleChannelReplace(CEditParameters* inPrms);
    // 0 at once here; the streaming subclass waits for its requests.
    virtual OSStatus WaitForIOASyncCompletition(unsigned long inTicks);
    // Gives back a physical file holding the source's samples in this file's
    // encoding (the source itself when compatible); the caller releases it.
    virtual OSStatus PreparePhFileToPaste(CPhysicalFile* inSource, CPhysicalFile** outPrepared);
    virtual OSStatus DeleteFile(const FSSpec* inSpec);

    // ---- Settings shared by all audio files -------------------------------------------------------
    static std::uint8_t GetEnableSingleChannelCutPaste();
    static void SetEnableSingleChannelCutPaste(std::uint8_t inEnable);
    static std::int32_t GetTempFileBitResolutionCode();
    static void SetTempFileBitResolutionCode(std::int32_t inCode);
    static std::uint8_t GetTempFileUseSameBitResolution();
    static void SetTempFileUseSameBitResolution(std::uint8_t inSame);
    static std::uint8_t GetDitherApplyOnSave();
    static void SetDitherApplyOnSave(std::uint8_t inApply);
    static std::uint8_t GetDitherDoNotApplyOn24BitFiles();
    static void SetDitherDoNotApplyOn24BitFiles(std::uint8_t inSkip);
    static std::uint8_t GetDitherApplyOnTempFile();
    static void SetDitherApplyOnTempFile(std::uint8_t inApply);

    // The play range; null before Initialize.
    const CAudioLoop* GetCurrentAudioLoop() const { return mCurrentAudioLoop; }
    CAudioFileProcessor* GetProcessor() const { return mProcessor; }

protected:
    // The block search of both directions (1 on, -1 back) over at most
    // inMaxDistance frames from inFrom.
    bool SearchZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int64_t inMaxDistance,
                            short inDirection);
    // The undo block: the current audio loop, then the physical file's block.
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override;

    // Clear, trim, paste and replace: the physical file's operation with the
    // file locked, then the buffers reset when it succeeded.
    OSStatus DoLockedPhysicalEdit(const std::function<OSStatus()>& inEdit);
    // Paste and replace: the clipboard's physical file made fit for this one
    // (PreparePhFileToPaste), inEdit run with it through DoLockedPhysicalEdit;
    // answers the frames it holds. Throws on failure.
    std::uint32_t DoLockedPasteEdit(CPhysicalFile* inSource,
                                    const std::function<OSStatus(CPhysicalFile*)>& inEdit);

    CPhysicalFile* mPhysicalFile = nullptr;
    std::uint16_t mPropertiesFlag = 0;
    CAudioLoop* mCurrentAudioLoop = nullptr;
    // 1 forward, negative backward; changed only by the streaming reader (audio thread).
    std::atomic<std::int16_t> mReadDirection{1};
    CAudioFileProcessor* mProcessor = nullptr;
    std::uint8_t mEditable = 0;
};
