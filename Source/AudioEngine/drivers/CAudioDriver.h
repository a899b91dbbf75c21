#pragma once
// CAudioDriver: the abstract audio driver. It owns the lists of input and
// output managers it feeds, the planar float buffers of the device channels,
// the buffer sizes, latencies and sample rates that the rest of the engine
// asks for, a state, and the hook that feeds the master-output recorder.
// CCoreAudioDriver is its one implementation; CAudioDriverRouter reaches it
// through the kind's CAudioDriverManager.
//
// Threads: commands and queries run on the main thread. The manager lists and
// the buffers are read on the audio I/O thread. The lists are published
// snapshots: adding or removing a manager publishes a changed list and never
// makes a cycle skip (a removal returns once no cycle holds the old list).
// The buffers change only between Lock and Unlock: Lock raises the lock count
// (a cycle that finds it raised is skipped) and then waits until every audio
// cycle under way has left (CAudioRenderEpoch), so nothing the audio thread
// may be reading is reallocated or freed under it. Sizes, rates, counts and
// the state are atomics.

#include <atomic>
#include <cstdint>

#include "AudioNameList.h"
#include "CController.h"
#include "CManager.h"
#include "CTimePollReceiver.h"
#include "FSRef.h"
#include "MacTypes.h"
#include "TPPArray.h"
#include "TPublishedSnapshot.h"

class CAudioIOManager;
class CAudioInputManager;
class CAudioOutputManager;
class CAudioMasterOutTap;

// Driver commands (DoCommand).
constexpr std::int32_t kAudioDriverCmdOpen = 2801;            // const FSSpec* or null
constexpr std::int32_t kAudioDriverCmdClose = 2802;
constexpr std::int32_t kAudioDriverCmdStart = 2803;           // resume
constexpr std::int32_t kAudioDriverCmdStop = 2804;            // suspend; also broadcast when stopped
constexpr std::int32_t kAudioDriverCmdSetOutSampleRate = 2805; // float*; also broadcast: new output rate
constexpr std::int32_t kAudioDriverCmdSetInSampleRate = 2806;  // float*; also broadcast: new input rate
constexpr std::int32_t kAudioDriverCmdSetBufferSize = 2811;    // std::uint32_t* frames
constexpr std::int32_t kAudioDriverCmdSetDirectMonitor = 2813; // std::uint32_t* flag
constexpr std::int32_t kAudioDriverCmdUpdateDriverList = 2814;
// Broadcasts of the driver (CController::BroadcastMessageToReceivers).
constexpr std::int32_t kAudioDriverMsgStopped = 2804;
constexpr std::int32_t kAudioDriverMsgOutSampleRate = 2805;    // float*
constexpr std::int32_t kAudioDriverMsgInSampleRate = 2806;     // float*
constexpr std::int32_t kAudioDriverMsgPrmsUpdated = 2815;      // CAudioDriver*
constexpr std::int32_t kAudioDriverMsgDeviceChosen = 2816;
// The current buffer size changed without a parameter update (parameter:
// CAudioDriver*): the output managers resize their scratch buffers.
constexpr std::int32_t kAudioDriverMsgBufferSizeChanged = 2817;
// A device in use went away (the card unplugged, the JACK server stopped);
// parameter: std::uint32_t* sides, kAudioDriverSideInput | kAudioDriverSideOutput.
// A receiver that tells the user itself what the loss ended adds
// kAudioDriverGoneTold, and the driver shows no alert of its own for it.
constexpr std::int32_t kAudioDriverMsgDeviceGone = 2829;
constexpr std::uint32_t kAudioDriverSideInput = 1;
constexpr std::uint32_t kAudioDriverSideOutput = 2;
constexpr std::uint32_t kAudioDriverGoneTold = 4;

// States: nothing loaded, and running (renders happen at this state and above).
constexpr std::uint16_t kAudioDriverStateClosed = 0;
constexpr std::uint16_t kAudioDriverStateRunning = 4;

class CAudioDriver : public CManager, public CController, public CTimePollReceiver {
public:
    CAudioDriver();
    // Removes every I/O manager and drops the master-output recorder.
    ~CAudioDriver() override;

    // ---- Lock (main thread) ----------------------------------------------------
    // Raises the count and waits for the audio cycles under way to leave.
    void Lock() override;

    // ---- I/O managers --------------------------------------------------------------
    virtual OSStatus AddAudioInputManager(CAudioInputManager* inManager);
    virtual OSStatus AddAudioOutputManager(CAudioOutputManager* inManager);
    virtual OSStatus RemoveAudioInputManager(CAudioInputManager* inManager);
    virtual OSStatus RemoveAudioOutputManager(CAudioOutputManager* inManager);
    virtual OSStatus RemoveAllAudioIOManagers();
    std::uint32_t GetNumOfInputManagers() const { return mInputManagers.Get().GetCount(); }
    std::uint32_t GetNumOfOutputManagers() const { return mOutputManagers.Get().GetCount(); }

    // ---- Queries -------------------------------------------------------------------
    virtual OSStatus GetNumOfAudioChannels(std::uint32_t* outInputs, std::uint32_t* outOutputs) const;
    // Latencies below 1 frame are answered as 0.
    virtual OSStatus GetAudioLatencies(std::uint32_t* outInput, std::uint32_t* outOutput) const;
    // 'nilP' without an out pointer or with a rate of 0.0.
    virtual OSStatus GetOutputLatencyInMsec(std::uint32_t* outMsec) const;
    virtual OSStatus GetInputLatencyInMsec(std::uint32_t* outMsec) const;
    virtual std::uint32_t GetCurrentAudioBufferOutSize() const { return mOutSizes.current.load(); }
    virtual std::uint32_t GetMinAudioBufferOutSize() const { return mOutSizes.minimum.load(); }
    virtual std::uint32_t GetMaxAudioBufferOutSize() const { return mOutSizes.maximum.load(); }
    virtual std::uint32_t GetCurrentAudioBufferInSize() const { return mInSizes.current.load(); }
    virtual std::uint32_t GetMinAudioBufferInSize() const { return mInSizes.minimum.load(); }
    virtual std::uint32_t GetMaxAudioBufferInSize() const { return mInSizes.maximum.load(); }
    virtual OSStatus GetAudioBufferInSize(std::uint32_t* outMin, std::uint32_t* outMax, std::uint32_t* outReported,
                                          std::int32_t* outFifth) const;
    virtual OSStatus GetAudioBufferOutSize(std::uint32_t* outMin, std::uint32_t* outMax, std::uint32_t* outReported,
                                           std::int32_t* outFifth) const;
    virtual bool CanSamplingFrequency(float inRate) const;
    virtual float GetOutputSampleRate() const { return mOutputSampleRate.load(); }
    virtual float GetInputSampleRate() const { return GetOutputSampleRate(); }
    virtual std::int32_t GetCurrentDriverIndex() const { return 1; }
    virtual std::uint16_t GetNumOfOutputAudioChannels() const { return static_cast<std::uint16_t>(mOutputChannels.load()); }
    virtual std::uint16_t GetNumOfInputAudioChannels() const { return static_cast<std::uint16_t>(mInputChannels.load()); }
    virtual OSStatus GetInputChannelsList(AudioNameList& outList);
    virtual OSStatus GetOutputChannelsList(AudioNameList& outList);
    virtual std::uint16_t GetCurrentState() const { return mState.load(); }
    virtual bool IsDriverLoaded() const { return mState.load() != kAudioDriverStateClosed; }
    virtual bool HasOptionDialog() const { return mHasOptionDialog.load() != 0; }
    virtual bool CanDirectAudioMonitor() const { return mCanDirectMonitor.load() != 0; }
    virtual bool IsDirectAudioMonitorActive() const { return false; }
    virtual bool AreInputsActive() const { return mInputsActive.load() != 0; }

    // ---- Rendering ---------------------------------------------------------------------
    // The render pass of the application's idle time (when the I/O callback
    // does not render): every output manager fills the output buffers.
    virtual OSStatus FillAudioBuffersNoIRQ();
    // Whether the output is rendered in the device's I/O callback (default on).
    static bool IsUsingIRQ();
    static void SetPlayUsingIRQFlag(bool inOn);

    // ---- Master-output recorder ----------------------------------------------------
    // Under the lock: drops the old recorder's reference, keeps the new one.
    virtual OSStatus AssignAudioMasterOutRecorder(CAudioMasterOutTap* inRecorder);
    CAudioMasterOutTap* GetAudioMasterOutRecorder() const { return mMasterOutRecorder; }
    // Audio thread: hands the buffers to the recorder when one is set and on.
    virtual OSStatus WriteToAudioMasterOutRecorder(float** inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                                   std::uint32_t* outWritten, float inSampleRate);

    // ---- Commands --------------------------------------------------------------------
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    // The planar device buffers (valid while the driver is open).
    float* const* GetInputBuffers() const { return mInputBuffers; }
    float* const* GetOutputBuffers() const { return mOutputBuffers; }

protected:
    struct BufferSizes {
        std::atomic<std::uint32_t> current{0};
        std::atomic<std::uint32_t> maximum{0};
        std::atomic<std::uint32_t> minimum{0};
        std::atomic<std::uint32_t> reported{0};
        std::atomic<std::int32_t> fifth{-1};
    };

    virtual OSStatus AddAudioIOManager(CAudioIOManager* inManager, std::uint8_t inInput);
    virtual OSStatus RemoveAudioIOManager(CAudioIOManager* inManager, std::uint8_t inInput);

    virtual OSStatus DoStart() { return 0; }
    virtual OSStatus DoStop() { return 0; }
    virtual OSStatus DoOpenDriver(const FSSpec* inSpec);
    virtual OSStatus DoCloseDriver();
    virtual OSStatus DoSetOutputSampleRate(float inRate);
    virtual OSStatus DoSetInputSampleRate(float inRate);
    virtual OSStatus DoChangeAudioBufferSize(std::uint32_t inFrames);
    virtual OSStatus DoSetDirectAudioMonitor(std::uint8_t inOn);
    virtual OSStatus DoUpdateAudioDriverList();

    virtual void DeallocateAudioBuffers();
    virtual OSStatus AllocateAudioBuffers();
    virtual OSStatus CreateDriverBuffers() { return 0; }

    // The render pass over the output managers (audio thread, or the idle
    // time). *ioStatus is shared by every manager of the cycle.
    void FillOutputManagers(float** inBuffers, std::uint32_t inFrames, std::uint32_t* ioStatus);
    void FillInputManagers(float** inBuffers, std::uint32_t inFrames);
    // Publishes the input (inInput non-zero) or output manager list with
    // inManager added or removed.
    OSStatus ChangeIOManagers(CAudioIOManager* inManager, std::uint8_t inInput, bool inAdd);

    TPublishedSnapshot<TPPArray<CAudioInputManager*>> mInputManagers;
    TPublishedSnapshot<TPPArray<CAudioOutputManager*>> mOutputManagers;
    std::atomic<std::uint32_t> mInputChannels{0};
    std::atomic<std::uint32_t> mOutputChannels{0};
    std::atomic<std::int32_t> mInputLatency{-1};
    std::atomic<std::int32_t> mOutputLatency{-1};
    std::atomic<float> mOutputSampleRate{0.0f};
    std::atomic<float> mInputSampleRate{0.0f};
    std::atomic<std::uint16_t> mState{kAudioDriverStateClosed};
    // Buffer tables: their storage changes only under the lock.
    float** mInputBuffers = nullptr;
    float** mOutputBuffers = nullptr;
    std::uint32_t mAllocatedInputChannels = 0;
    std::uint32_t mAllocatedOutputChannels = 0;
    BufferSizes mInSizes;
    BufferSizes mOutSizes;
    std::atomic<std::uint8_t> mInputsActive{0};
    std::atomic<std::uint8_t> mHasOptionDialog{0};
    std::atomic<std::uint8_t> mCanDirectMonitor{0};
    CAudioMasterOutTap* mMasterOutRecorder = nullptr;

private:
    static std::atomic<std::uint8_t> sUsingIRQ;
};
