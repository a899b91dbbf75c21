#pragma once
// CAudioInput: the audio interface's inputs as an ordinary sound source. Each
// time it is pulled it copies the last complete input block from its own
// input manager (which the driver fills on the input pass, possibly on
// another device's thread), runs it through its chain of effect slots,
// applies its channel gains and meters and hands it to whoever pulls it: a
// mix (live input) or an input recorder. Stored under 'aInp'.
//
// Threads: FillAudioBuffers runs on the audio thread and never allocates,
// locks or throws; Initialize, the buffers, project data and destruction run
// on the main thread under the input's lock.

#include <cstdint>
#include <memory>

#include "CAudioGenerator.h"

class CAudioInputManager;

class CAudioInput : public CAudioGenerator {
public:
    static constexpr OSType kInputIDCode = TypeCode("aInp");
    static constexpr float kInputProjectVersion = 1.1f;
    static constexpr std::uint32_t kMaxChannels = 2;
    static constexpr OSStatus kStatusInputWrongVersion = 5925;

    CAudioInput();
    ~CAudioInput() override;

    // Makes the input manager, sizes it to the current driver, signs it to
    // the router, makes the buffers and the chain of inSlots slots, and joins
    // inMix (null: none).
    virtual OSStatus Initialize(CAudioManager* inMix, std::uint32_t inSlots, std::uint32_t inFrames,
                                std::uint8_t inAux);
    virtual std::uint32_t GetInputLatency() const;
    // A failed allocation leaves the input locked, so the audio thread skips it.
    virtual OSStatus AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels);
    virtual void DeallocateAudioBuffers();
    CAudioInputManager* GetInputManager() const { return mInputManager.get(); }

    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    using CManager::DoCommand;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

private:
    void FreeBuffers();

    std::unique_ptr<CAudioInputManager> mInputManager;
    std::uint32_t mChannels = 0;
    float* mRaw[kMaxChannels] = {nullptr, nullptr};
    float* mProcessed[kMaxChannels] = {nullptr, nullptr};
    std::uint32_t mBufferFrames = 0;
};
