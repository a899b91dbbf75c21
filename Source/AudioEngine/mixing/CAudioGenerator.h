#pragma once
// CAudioGenerator: the base of every sound source pulled into a mix on the
// audio thread: mixes, audio processors and effects, transport users (players,
// recorders, previewers) and live inputs. It holds the render contract
// (FillAudioBuffers), the on/off switch, the two channel gains with their
// de-zippered gain stages, the level meters with clip detection handed from
// the audio thread to the tick, the attachment to a mix, the chain of effect
// slots, the dirty mark of the owning document, undo of gain moves and the
// generator's share of the project file. The base renders nothing.
//
// Threads: FillAudioBuffers and SetLastVMeterLevels run on the audio thread
// (inside a render cycle, CAudioRenderEpoch); everything else on the main
// thread. Lock raises the lock count and then waits until the audio threads
// have left any cycle under way, so the main thread may change or free what a
// cycle reads. Gains, the on flag and the meter record cross threads as
// atomics. A subclass whose destructor frees what its render path uses locks
// the generator or leaves its mix first: the base's own lock comes last.

#include <atomic>
#include <cstdint>
#include <memory>

#include "CController.h"
#include "CManager.h"
#include "CProjectClient.h"
#include "CTimePollReceiver.h"
#include "CUndoRedoClient.h"
#include "MacTypes.h"

class CAmplifier;
class CAudioInsertChain;
class CAudioManager;
class CUndoRedoAction;
class CXStream;

// Commands of the generator (DoCommand).
constexpr std::int32_t kAGCmdStartMoveGainLeft = 102;
constexpr std::int32_t kAGCmdStartMoveGainRight = 103;
constexpr std::int32_t kAGCmdSetGainLeft = 104;  // float* gain; also the view message after a change
constexpr std::int32_t kAGCmdSetGainRight = 105; // float* gain
constexpr std::int32_t kAGCmdEndMoveGainLeft = 106;
constexpr std::int32_t kAGCmdEndMoveGainRight = 107;
constexpr std::int32_t kAGCmdTurnOn = 108;       // std::uint32_t* flag
constexpr std::int32_t kAGCmdDischargeVMeters = 109;
constexpr std::int32_t kAGCmdSetSendsOn = 111;   // std::uint32_t* flag
constexpr std::int32_t kAGCmdResetToDefaults = 115;
constexpr std::int32_t kAGCmdSetDirty = 116;     // std::uint32_t* flag
constexpr std::int32_t kAGCmdMarkDirty = 117;
constexpr std::int32_t kAGCmdMarkClean = 118;
constexpr std::int32_t kAGCmdClearAllSendsEffects = 119;
constexpr std::int32_t kAGCmdSetAudioBus = 120;  // std::int32_t* bus ID
// Messages the generator sends its views.
constexpr std::int32_t kAGMsgVMeterLevels = 101; // VMeterLevelsMsg*
constexpr std::int32_t kAGMsgAfterUndo = 113;    // CUndoRedoAction*

// Undo action of a gain move.
constexpr std::uint32_t kAGMoveGainUndoActionID = 2000;

// The level record of view message 101.
struct VMeterLevelsMsg {
    float peakLeft = 0.0f;
    float peakRight = 0.0f;
    std::uint32_t clipRunLeft = 0;
    std::uint32_t clipRunRight = 0;
    std::uint8_t resetLeft = 0;
    std::uint8_t resetRight = 0;
};

class CAudioGenerator : public CManager,
                        public CController,
                        public CTimePollReceiver,
                        public CUndoRedoClient,
                        public CProjectClient {
public:
    static constexpr OSType kProjectIDCode = TypeCode("aGen");
    static constexpr float kProjectDataVersion = 5.0f;
    static constexpr std::int32_t kNoOwnerUniqueID = INT32_MIN;
    // Cut-off of the gain stages' smoothing, as a fraction of the rate.
    static constexpr float kGainSmoothingCutOff = 0.01f;

    // The record that carries a gain: only the first field is read.
    struct SetGainMsg {
        float gain = 1.0f;
    };

    // Throws the failure of making the gain stages.
    CAudioGenerator();
    ~CAudioGenerator() override;

    // Raises the lock count, then waits until the audio threads have left
    // any cycle under way.
    void Lock() override;

    // ---- Render contract (audio thread) -------------------------------------
    // Renders at most inFrames frames into the first inChannels buffers
    // (adding when inAdd is 1), stores the frames rendered in *outProduced and
    // publishes the levels. The base renders nothing and answers 0.
    virtual OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                      std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                      float inSampleRate);
    // Meter input: raises the pending peaks and clip runs.
    virtual void SetLastVMeterLevels(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames);

    // ---- State --------------------------------------------------------------
    virtual bool IsAudioGeneratorOn() const { return mOn.load(std::memory_order_relaxed) != 0; }
    virtual bool IsDirty() const { return false; }
    virtual OSStatus ClearDirty();
    virtual float GetClipMaxSignalLevel() const { return 1.0f; }
    virtual float GetClipMinSignalLevel() const { return -1.0f; }
    virtual float GetChannelGain(std::uint16_t inChannel) const;
    virtual OSStatus GetChannelGain(float* outLeft, float* outRight) const;
    virtual std::uint32_t GetSamplePosition() const { return 0; }
    virtual bool HasAudioManager() const { return mAudioManager != nullptr; }
    virtual CAudioManager* GetAudioManager() const { return mAudioManager; }
    // Leaves the current mix, then joins inMix (null only leaves).
    virtual OSStatus SetAudioManager(CAudioManager* inMix, std::uint8_t inAux);
    virtual bool IsAttachedToAuxList() const { return mAux != 0; }
    virtual bool ItWantsMidi() const { return mWantsMidi != 0; }
    virtual std::int32_t GetCurrentAudioBusID() const;
    virtual void SetOwnerUniqueID(std::int32_t inID) { mOwnerUniqueID = inID; }
    virtual std::int32_t GetOwnerUniqueID() const { return mOwnerUniqueID; }
    virtual CAudioInsertChain* GetAudioSendsManager() const { return mChain.get(); }
    virtual std::uint32_t GetNumOfInsertEffects() const;
    virtual bool IsSendsManagerOn() const { return mSendsOn != 0; }

    // ---- Project data -------------------------------------------------------
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

    // ---- Operations ---------------------------------------------------------
    virtual OSStatus DoTurnOn(std::uint8_t inOn);
    virtual OSStatus DoDischargeVMeters();
    virtual OSStatus DoSetSendsOn(std::uint8_t inOn);
    virtual OSStatus DoResetToDefaults();
    virtual OSStatus DoClearAllSendsEffects();
    virtual OSStatus DoSetAudioBusByID(std::int32_t inBusID, std::uint8_t inAux);
    virtual OSStatus DoSetChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel);
    virtual OSStatus DoStartMoveGainCntrl(std::uint16_t inChannel);
    virtual OSStatus DoEndMoveGainCntrl(std::uint16_t inChannel);
    virtual OSStatus ReadInternalDataFromStream(CXStream* inStream);
    virtual OSStatus WriteInternalDataToStream(CXStream* inStream);
    virtual OSStatus DoSetDirty(std::uint8_t inDirty);

    // Meter output on the tick.
    void DoTimePoll(EventRecord* inEvent) override;

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    // The form without a view ID (hidden by the overload of CManager otherwise).
    using CManager::DoCommand;

    // The record last published to the views.
    VMeterLevelsMsg GetPublishedVMeterLevels() const { return mPublished; }

    static void SetVMPeakDetectionCodeID(std::int16_t inCode);
    static std::int16_t GetVMPeakDetectionCodeID();

protected:
    OSStatus PrepareUndoSelf(CUndoRedoAction* inAction) override;
    OSStatus DoUndoSelf(CUndoRedoAction* inAction) override;
    virtual OSStatus PrepareFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream);
    virtual OSStatus DoFullDataUndoSelf(CUndoRedoAction* inAction, CXStream* inStream);

    // The gain stages, for subclasses that apply the channel gains in their
    // render paths (left on channel 0, right on channel 1).
    CAmplifier* GetLeftAmplifier() const { return mLeftAmp.get(); }
    CAmplifier* GetRightAmplifier() const { return mRightAmp.get(); }
    // Audio thread: runs the gain stages over the first one or two buffers
    // towards the channel gains.
    void ApplyChannelGains(float* const* ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames);
    // Gives the generator its chain (owned); the old one is deleted.
    void SetAudioSendsManager(std::unique_ptr<CAudioInsertChain> inChain);
    void SetWantsMidi(std::uint8_t inWants) { mWantsMidi = inWants; }

    std::atomic<std::uint8_t> mOn{0};

private:
    // Leaves the current mix; answers the detach status.
    OSStatus DetachFromMix();

    std::uint8_t mWantsMidi = 0;
    std::int32_t mOwnerUniqueID = kNoOwnerUniqueID;
    CAudioManager* mAudioManager = nullptr;
    std::uint8_t mAux = 0;
    std::unique_ptr<CAudioInsertChain> mChain;
    std::uint8_t mSendsOn = 1;
    std::unique_ptr<CAmplifier> mLeftAmp;
    std::unique_ptr<CAmplifier> mRightAmp;
    std::atomic<float> mLeftGain{1.0f};
    std::atomic<float> mRightGain{1.0f};

    // Meters: the audio thread raises the pending values and clears the
    // published flag; the tick copies them into the published record.
    VMeterLevelsMsg mPublished;
    std::atomic<float> mPendingPeakLeft{0.0f};
    std::atomic<float> mPendingPeakRight{0.0f};
    std::atomic<std::uint32_t> mPendingClipLeft{0};
    std::atomic<std::uint32_t> mPendingClipRight{0};
    std::atomic<std::uint8_t> mPublishedFlag{0};
    std::uint8_t mDischargeRequest = 0;

    CUndoRedoAction* mGainDataUndoRedoAction = nullptr;
    float mGainAtMoveStart = 0.0f;
};
