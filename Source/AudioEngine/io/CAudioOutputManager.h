#pragma once
// CAudioOutputManager: pulls one mix on each output cycle of the audio thread.
// It points each mix channel at the device output channel its redirection
// table names (or at a scratch buffer) and lets the mix add straight into the
// device buffers, so that several output managers routed to one device
// channel sum there. It holds one reference on its mix, follows the driver's
// channel count and buffer size (reallocating on the driver's parameter
// broadcast) and stores its routing in the project file.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAudioIOManager.h"

class CAudioManager;
class CXStream;

class CAudioOutputManager : public CAudioIOManager {
public:
    static constexpr std::int16_t kRoutingAlertItem = 5;

    CAudioOutputManager();
    ~CAudioOutputManager() override;

    OSStatus SignToAudioDriverRouter() override;
    virtual OSStatus Initialize(std::uint32_t inChannels, std::uint32_t inFrames);
    virtual std::uint32_t GetOutputLatency() const;
    virtual OSStatus GetOutputRedirection(std::uint32_t inChannel, std::int32_t* outDestination) const;
    // Drops the reference on the current mix and takes one on inMix.
    virtual OSStatus SetAudioManager(CAudioManager* inMix);
    virtual CAudioManager* GetAudioManager() const { return mMix.load(); }
    // Audio thread: lets the mix add into the device buffers (cleared by the
    // driver before). inChannels is the number of device buffers.
    virtual OSStatus FillOutAudioBuffers(float** ioDeviceBuffers, std::uint32_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t* outProduced, float inSampleRate);
    virtual OSStatus DoRedirectOutputTo(std::uint32_t inChannel, std::int32_t inDestination);

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus DoResetIORedirection() override;
    OSStatus AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames) override;
    void DeallocateBuffers() override;
    // Resizes the scratch buffer to the driver's current output buffer size,
    // keeping the routing.
    OSStatus DoBufferSizeChanged(CAudioDriver* inDriver) override;

    std::uint32_t GetNumOfOutputChannels() const { return mChannels; }
    std::uint32_t GetScratchLength() const { return mScratchFrames; }

    static std::uint8_t GetUseDefaultAssignedOutputs();
    static void SetUseDefaultAssignedOutputs(std::uint8_t inUse);
    static std::int32_t GetDefaultAssignedOutputL();
    static void SetDefaultAssignedOutputL(std::int32_t inChannel);
    static std::int32_t GetDefaultAssignedOutputR();
    static void SetDefaultAssignedOutputR(std::int32_t inChannel);

private:
    // Pulled by the output cycles; a change waits for the cycles under way
    // before it drops the old mix.
    std::atomic<CAudioManager*> mMix{nullptr};
    std::uint32_t mChannels = 0;
    std::vector<float*> mChannelTable;
    std::unique_ptr<float[]> mScratch;
    std::uint32_t mScratchFrames = 0;
};
