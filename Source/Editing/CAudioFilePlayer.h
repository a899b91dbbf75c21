#pragma once
// CAudioFilePlayer: the model of one open audio file. It holds the
// CAudioFile and everything that belongs to the file while it is open: the
// play position and transport, the play range (cycle), the selection and the
// previous selection, the loop with its two markers, the markers and regions
// with their named undo steps, and the player's share of undo and project
// data. Views change it only through DoCommand; the marker and region lists
// it inherits issue their own changes through IssueCommand, so one command
// table decides what becomes an undo step and who hears of it.
//
// Threads: the subclass's FillAudioBuffers runs on the audio thread and reads
// the position, cycle, tune and selection channel (atomics) and writes the
// position and the requested play state; everything else runs on the main
// thread, which holds the generator lock (raised, then waiting for the
// running cycle to leave) around every change of the file or the streaming
// buffers.

#include <atomic>
#include <cstdint>
#include <vector>

#include "CAudioFile.h"
#include "CMarkerManager.h"
#include "CReferenceable.h"
#include "CRegionManager.h"
#include "CTransportUser.h"

class CAudioFile;
class CAppSpecificChunk;
class CAudioFilePrms;
class CAudioLoop;
class COverviewBuffer;
class CAudioMidiPrms;
class CAudioSelection;
class CUndoRedoAction;
class CXStream;

// Player commands beside the transport and marker codes.
constexpr std::int32_t kPlayerCmdSetTune = 154;              // float*
constexpr std::int32_t kPlayerCmdSetTempo = 155;             // float*
constexpr std::int32_t kPlayerCmdSetLoopMode = 156;          // std::int16_t*
constexpr std::int32_t kPlayerCmdSetSelection = 157;         // SelectionCmdParams*
constexpr std::int32_t kPlayerCmdSetMidiPrms = 159;          // CAudioMidiPrms*
constexpr std::int32_t kPlayerCmdSetLoop = 160;              // CAudioLoop*
constexpr std::int32_t kPlayerCmdResetPrevSelection = 161;
constexpr std::int32_t kPlayerCmdStorePrevSelection = 162;
constexpr std::int32_t kPlayerCmdRestorePrevSelection = 163;
constexpr std::int32_t kPlayerCmdSetSyncMode = 164;          // std::uint32_t*
constexpr std::int32_t kPlayerCmdSyncOn = 165;
constexpr std::int32_t kPlayerCmdSyncOff = 166;
constexpr std::int32_t kPlayerCmdSetSampleRate = 167;        // std::uint32_t* Hz
constexpr std::int32_t kPlayerCmdRegionsFromMarkers = 168;   // std::uint32_t* remove-first flag
constexpr std::int32_t kPlayerCmdRebuildOverview = 169;
constexpr std::int32_t kPlayerCmdChangeFilePrms = 170;
constexpr std::int32_t kPlayerCmdUpdateNumOfFrames = 178;    // std::uint32_t*
constexpr std::int32_t kPlayerCmdStartMarkerDrag = 179;      // CAudioMarker*
constexpr std::int32_t kPlayerCmdEndMarkerDragSnap = 180;    // CAudioMarker*
constexpr std::int32_t kPlayerCmdEndMarkerDrag = 181;        // CAudioMarker*
// Messages.
constexpr std::int32_t kPlayerMsgRedraw = 121;
constexpr std::int32_t kPlayerMsgMayDispose = 171;
constexpr std::int32_t kPlayerMsgWillDispose = 172;
constexpr std::int32_t kPlayerMsgRegionPointDragged = 173;   // RegionMsgParams*
constexpr std::int32_t kPlayerMsgRegionRemoved = 174;        // RegionMsgParams*
constexpr std::int32_t kPlayerMsgAllRegionsRemoved = 175;    // CAudioFilePlayer*
constexpr std::int32_t kPlayerMsgUndoApplied = 176;          // CAudioFilePlayer*

// Statuses.
constexpr OSStatus kStatusNoLoopSelection = -9372;
constexpr OSStatus kStatusLoopOff = -9373;
constexpr OSStatus kStatusBadCycleMode = -9375;
constexpr OSStatus kStatusRightOfMono = -9376;

class CAudioFilePlayer;

// The record of command 157.
struct SelectionCmdParams {
    CAudioSelection* selection = nullptr;
    std::uint8_t rememberPrevious = 0;
};

// The record of messages 173 and 174.
struct RegionMsgParams {
    std::int16_t regionID = 0;
    CAudioFilePlayer* player = nullptr;
};

class CAudioFilePlayer : public CTransportUser, public CMarkerManager, public CRegionManager, public CReferenceable {
public:
    static constexpr OSType kPlayerIDCode = TypeCode("afPl");

    CAudioFilePlayer();
    ~CAudioFilePlayer() override;

    // ---- Lifecycle ----------------------------------------------------------
    // Under the lock: selections, resampler, filters, streaming buffers, the
    // slot chain (from the installed factory), the fixed markers, the loop
    // markers, the cycle. The subclass has given the player its file.
    virtual OSStatus Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t inDisposeFirst);
    virtual OSStatus InitializeTempAudioBuffer(std::uint32_t inFrames);
    virtual void Dispose();
    bool IsInitialized() const { return mInitialized.load() != 0; }
    virtual OSStatus AskPermissionToDispose(std::uint8_t inForce);
    virtual OSStatus BroadcastItWillDispose();

    // ---- File ----------------------------------------------------------------
    CAudioFile* GetAudioFile() const { return mAudioFile; }
    std::uint32_t GetNumOfFrames() override;
    virtual std::uint16_t GetNumOfChannels();
    virtual float GetSamplingFreq();
    virtual float GetFineTune() const { return 1.0f; }
    virtual bool IsMono() { return GetNumOfChannels() == 1; }
    float GetClipMaxSignalLevel() const override;
    // Forwarded to the file; the answers without a file in brackets.
    virtual OSType GetAudioFileType();                 // ('****')
    virtual CAudioFilePrms* GetAudioFilePrms();        // a copy the caller releases (null)
    virtual std::uint16_t GetNumOfBitsPerSample();     // (0)
    virtual std::uint16_t GetNumOfBytesPerSample();    // (0)
    virtual std::uint8_t GetAre32BitsFloats();         // (0)
    virtual CXString GetName();                        // (empty)
    virtual CXString GetFullPathName();                // (empty)
    virtual float GetBPMTempo();                       // (0)
    virtual bool GetNextZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inDistance);
    virtual bool GetPrevZeroCrossing(std::uint32_t inFrom, std::uint32_t* outFrame, std::int32_t inDistance);
    virtual bool CanSave();                            // (false)
    virtual bool CanSaveIntoOriginal();                // (false)
    virtual bool IsAudioFileDirty();                   // (false)
    virtual CAppSpecificChunk* LoadAppChunk();         // owned by the caller (null)
    virtual bool HasGraphicOverview();                 // (false)
    // 3290 while the player is locked, -10245 without a file.
    virtual OSStatus GetOverviews(COverviewBuffer* outBuffer, std::uint32_t inCount);
    // Free and total bytes of the file's volume (-10245 without a file).
    virtual OSStatus GetCurrentHDFreeSpace(std::uint64_t* outFree, std::uint64_t* outTotal);
    // The play range as a loop: type 0 when a cycle mode is set, 3 without.
    virtual std::int16_t GetCycle(CAudioLoop* outLoop);
    using CTransportUser::GetCycle;
    virtual OSStatus GetAudioFilePeakStatistic(CAudioSelection* inSelection, CAudioFile::PeakStatistics* outStatistics);
    virtual OSStatus RebuildGraphicOverview(std::uint32_t inFrom, std::uint32_t inTo);
    virtual OSStatus DoUpdateNumOfFrames(std::uint32_t* ioFrames);
    virtual OSStatus BroadcastNumOfFrames();
    bool IsDirty() const override;
    OSStatus DoSetDirty(std::uint8_t inDirty) override;
    // Which parts of the file are changed since it was opened or saved, to
    // be put back by a change that is taken back without an undo step.
    std::uint8_t GetDirtyFlags() const;
    void RestoreDirtyFlags(std::uint8_t inFlags);

    // ---- Transport ---------------------------------------------------------
    OSStatus DoPlay(std::int16_t inDirection) override;
    using CTransportUser::DoStop;
    OSStatus DoStop(std::uint8_t inReturnToStart) override;
    OSStatus DoPause() override;
    OSStatus DoGoTo(std::uint32_t inPosition) override;
    OSStatus DoGoToNextMarker() override;
    OSStatus DoGoToPrevMarker() override;
    std::uint32_t GetCurrentRelativePosition() const override { return mCurrentPosition.load(); }
    std::uint32_t GetCurrentRelativePosition() override { return mCurrentPosition.load(); }
    std::uint32_t GetSamplePosition() const override { return mCurrentPosition.load(); }
    virtual std::uint32_t FindNextStop(std::uint32_t inPosition, bool inUseSelection);
    virtual std::uint32_t FindPreviousStop(std::uint32_t inPosition, bool inUseSelection);
    OSStatus SetCycleMode(std::int16_t inMode, std::uint32_t inStart, std::uint32_t inEnd) override;
    OSStatus DoUpdateCycleMode() override;
    void DoTimePoll(EventRecord* inEvent) override;

    // ---- Selection, loop, file parameters -----------------------------------
    virtual OSStatus DoSetSelection(CAudioSelection* ioSelection, std::uint8_t inRemember);
    virtual OSStatus DoResetPrevSelection();
    virtual OSStatus DoStorePrevSelection();
    virtual OSStatus DoRestorePrevSelection();
    // A new copy the caller releases, or null.
    virtual CAudioSelection* GetAudioSelection() const;
    std::uint32_t GetAudioSelectionStart() const;
    std::uint32_t GetAudioSelectionEnd() const;
    std::uint32_t GetAudioSelectionLength() const;
    std::uint16_t GetAudioSelectionChannel() const { return mSelectionChannel.load(); }
    bool IsThereAudioSelection() const;
    virtual OSStatus SelectAll();
    virtual OSStatus SelectLoop();
    virtual OSStatus LoopSelection();
    virtual OSStatus GetAudioLoop(CAudioLoop* outLoop);
    virtual OSStatus SetAudioLoop(const CAudioLoop* inLoop);
    virtual bool IsAudioLoopOn();
    virtual std::int16_t GetAudioLoopMode();
    virtual OSStatus DoSetAudioLoop(const CAudioLoop* inLoop);
    virtual OSStatus DoSetAudioLoopMode(std::int16_t inType);
    OSStatus LoopMarkers2AudioLoop() override;
    virtual OSStatus AudioLoop2LoopMarkers();
    virtual OSStatus DoSetSamplingFreq(std::uint32_t inHz);
    virtual OSStatus DoSetMidiParameters(const CAudioMidiPrms* inMidi);
    virtual OSStatus DoSetBPMTempo(float inTempo);
    virtual OSStatus DoSetTune(float inTune);
    float GetTune() const { return mTune.load(); }
    std::uint8_t GetSyncMode() const { return mSyncMode; }

    // ---- Commands, markers, regions ------------------------------------------
    OSStatus IssueCommand(std::int32_t inCommand, void* inParam) override { return DoCommand(inCommand, inParam); }
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus CheckMarkersMovement(CAudioMarker* inMoved, std::uint32_t inDistance, std::uint16_t inBackward) override;
    OSStatus DoStartOfMarkerPositioning(CAudioMarker* inMarker) override;
    OSStatus DoEndOfMarkerPositioning(CAudioMarker* inMarker, std::uint8_t inSnap) override;
    virtual OSStatus DoCreateRegionsFromMarkerList(std::uint8_t inRemoveFirst);
    static std::uint8_t SetAutoZeroPositionFlag(std::uint8_t inOn);
    static bool IsAutoZeroPositionEnabled();
    static void SetAutoZeroLookingForward(std::uint8_t inOn);
    static bool IsAutoZeroLookingForward();

    // ---- Undo and project data ------------------------------------------------
    OSStatus GetActionBeforeUndo(CUndoRedoAction* inAction) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DisposeUndoRedoActionSelf(CUndoRedoAction* inAction) override;
    OSStatus PrepareFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream) override;
    OSStatus DoFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream) override;

    // Runs inHandler inside a named undo step kept when it answers 0 or 2398.
    template <class Handler>
    OSStatus WithUndoStep(const char* inText, std::uint32_t inActionID, Handler inHandler);
    // Gives the player its file (one reference taken over).
    void SetAudioFile(CAudioFile* inFile) { mAudioFile = inFile; }
    void SetCurrentPosition(std::uint32_t inPosition) { mCurrentPosition.store(inPosition); }

    // Streaming buffers (three pairs) for the subclass's render path.
    float* ReadBuffer(int inChannel) { return mStreaming[0 + inChannel].data(); }
    float* ResampledBuffer(int inChannel) { return mStreaming[2 + inChannel].data(); }
    float* EffectBuffer(int inChannel) { return mStreaming[4 + inChannel].data(); }
    std::uint32_t GetStreamingBufferFrames() const { return mBufferFrames.load(); }
    // Audio thread: renders inFrames frames of the file from the current
    // position at the transport's speed and direction, converted to
    // inSampleRate, low-pass filtered when slow, through the slot chain,
    // channel gains and meters, into (or, with inAdd, onto) ioBuffers; at the
    // end of the play range without cycling it requests the stop and, with
    // inRewindAtEnd, moves the position back to the range's start. Never
    // allocates, locks, throws or logs. The caller has checked the file, the
    // buffers and a rate above 0.
    OSStatus RenderFile(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames, std::uint8_t inAdd,
                        float inSampleRate, bool inRewindAtEnd);
    // The checks of a render call before anything is rendered: a locked
    // player (3290), 0 frames (-9380), no buffers (2401), missing output
    // buffers (nilP). Answers false with the status in *outStatus when the
    // call ends there (status 0 for a player that is off or has no channel);
    // otherwise *outChannels is the channel count to render (at most 2).
    bool MayRender(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames, std::uint16_t* outChannels,
                   OSStatus* outStatus);

    CAudioFile* mAudioFile = nullptr;
    CAudioSelection* mSelection = nullptr;
    CAudioSelection* mPrevSelection = nullptr;

private:
    // Which parts of the file are changed since it was opened or saved, as
    // an undo step keeps them.
    static constexpr std::uint8_t kDirtyFilePrms = 1;
    static constexpr std::uint8_t kDirtyFileSamples = 2;
    static constexpr std::uint8_t kDirtyMarkers = 4;
    static constexpr std::uint8_t kDirtyRegions = 8;
    // The generic markers and regions of the undo block and the project record.
    void WriteLists(CXStream* inStream);
    void ReplaceLists(const std::vector<CAudioMarker*>& inMarkers, const std::vector<CAudioRegion*>& inRegions,
                      std::uint32_t inMarkerCounter, std::uint32_t inRegionNameCounter);
    OSStatus MarkerRegionCommand(std::int32_t inMessage, void* inParam, bool* outTaken);
    void StoreSelectionChannel();
    // One render pass of at most the streaming buffer frames.
    OSStatus RenderPiece(float** ioBuffers, std::uint16_t inChannels, std::uint32_t inOffset, std::uint32_t inFrames,
                         std::uint8_t inAdd, float inSampleRate, float inSpeed, std::int16_t inDirection,
                         bool inRewindAtEnd);

    std::atomic<std::uint8_t> mInitialized{0};
    std::atomic<std::uint32_t> mCurrentPosition{0};
    std::uint8_t mSyncMode = 0;
    std::atomic<float> mTune{1.0f};
    std::atomic<std::uint16_t> mSelectionChannel{kChannelBothCode};
    std::vector<float> mStreaming[6];
    std::atomic<std::uint32_t> mBufferFrames{0};
    CUndoRedoAction* mMrkMovementUndoRedoAction = nullptr;
    std::uint32_t mDragStartPosition = 0;
    std::uint8_t mForceFullUndo = 0;
    // Audio thread only: the fraction of a frame still to read.
    double mReadFraction = 0.0;

    static constexpr std::uint16_t kChannelBothCode = 2;
};
