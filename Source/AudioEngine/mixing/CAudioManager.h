#pragma once
// CAudioManager: the mixer. An audio generator holding two lists of attached
// generators; pulled on the audio thread, it sums the generator list into its
// bus, runs its insert chain, adds the aux list after the inserts, applies its
// channel gains and an optional mono fold-down, and adds or copies the result
// into the caller's buffers. The master mix and every aux bus are each one
// mix, pulled by its own CAudioOutputManager; the master mix's aux list is the
// preview channel. A mix may itself be attached to a parent mix.
//
// Shared: every generator attached to the mix and every output manager that
// pulls it holds one reference. The two lists are published snapshots: an
// attach or detach on the main thread builds the changed list and publishes
// it in one store, so every cycle renders a whole list, the old or the new,
// and never skips because the main thread edits. A detach returns once no
// cycle holds a list with the generator any more; the lists an attach
// replaced are freed on the tick. Only a change of the mix's buses (Initialize,
// DeleteBuffers) raises the lock: a cycle that finds the mix locked answers
// 3290 and renders nothing.

#include <cstdint>
#include <memory>

#include "CAudioGenerator.h"
#include "CReferenceable.h"
#include "TPPArray.h"
#include "TPublishedSnapshot.h"

// Commands of the mix.
constexpr std::int32_t kAMCmdSetMono = 125;      // std::uint32_t* flag
constexpr std::int32_t kAMCmdSoloAuxList = 126;  // std::uint32_t* flag
constexpr std::int32_t kAMCmdMute = 127;         // std::uint32_t* value (non-zero mutes)

// Detach from an empty list, and of a generator the list does not hold.
constexpr OSStatus kStatusDetachFromEmptyList = -23399;
constexpr OSStatus kStatusDetachNotInList = -23400;

class CAudioManager : public CAudioGenerator, public CReferenceable {
public:
    static constexpr OSType kMixProjectIDCode = TypeCode("aMgr");
    static constexpr float kMixProjectVersion = 1.1f;
    // The largest channel count a mix renders.
    static constexpr std::uint16_t kMaxChannels = 2;

    CAudioManager();
    ~CAudioManager() override;

    virtual bool IsMuted() const { return mMute.load(std::memory_order_relaxed) != 0; }
    virtual bool IsMonoModeON() const { return mMono.load(std::memory_order_relaxed) != 0; }
    virtual OSStatus AttachAudioGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux);
    virtual OSStatus DetachAudioGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux);
    virtual void DeleteBuffers();
    // The generator list, or the aux list when inAux is non-zero.
    virtual OSStatus AttachGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux);
    virtual OSStatus DetachGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux);
    virtual OSStatus DoSetOnOffSoloAuxChannel(std::uint8_t inSolo);
    virtual OSStatus DoMuteUnmute(std::uint8_t inMute);

    // Buses of inFrames frames, a new chain with inSlots slots (when a chain
    // factory is installed), and the parent mix (null: none).
    OSStatus Initialize(std::uint32_t inFrames, std::uint32_t inSlots, CAudioManager* inParent);
    // DoCommand on every generator of the generator list.
    void SendCommandToAudioGenerator(std::int32_t inCommand, void* inParam);

    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus DoTurnOn(std::uint8_t inOn) override;
    OSStatus DoResetToDefaults() override;

    std::uint32_t GetCapacity() const { return mCapacity; }
    // Frames rendered since the mix was made (64-bit: no wrap).
    std::uint64_t GetRenderPosition() const { return mRenderPosition.load(std::memory_order_relaxed); }
    // Main thread: the lists as last published.
    const TPPArray<CAudioGenerator*>& GetGeneratorList() const { return mAudioGeneratorList.Get(); }
    const TPPArray<CAudioGenerator*>& GetAuxList() const { return mAudioGeneratorAuxList.Get(); }

    // Tick: frees the lists replaced since the last tick.
    void DoTimePoll(EventRecord* inEvent) override;

private:
    // One pull of the lists into the bus; answers produced frames.
    using GeneratorList = TPPArray<CAudioGenerator*>;
    TPublishedSnapshot<GeneratorList>& ListOf(std::uint8_t inAux)
    {
        return inAux != 0 ? mAudioGeneratorAuxList : mAudioGeneratorList;
    }
    std::uint32_t PullList(const GeneratorList& inList, float** ioBus, std::uint16_t inChannels,
                           std::uint32_t inFrames, float inSampleRate);
    void ApplyGainsAndMono(float** ioBus, std::uint16_t inChannels, std::uint32_t inFrames);

    TPublishedSnapshot<GeneratorList> mAudioGeneratorList;
    TPublishedSnapshot<GeneratorList> mAudioGeneratorAuxList;
    std::atomic<std::uint64_t> mRenderPosition{0};
    std::unique_ptr<float[]> mBusALeft;
    std::unique_ptr<float[]> mBusARight;
    std::unique_ptr<float[]> mBusBLeft;
    std::unique_ptr<float[]> mBusBRight;
    std::uint32_t mCapacity = 0;
    std::atomic<std::uint8_t> mMono{0};
    std::atomic<std::uint8_t> mMute{0};
    std::atomic<std::uint8_t> mGeneratorListOn{1};
    std::atomic<std::uint8_t> mAuxListOn{1};
};
