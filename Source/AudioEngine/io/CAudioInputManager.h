#pragma once
// CAudioInputManager: keeps a double buffer of every device input channel,
// filled by the driver on the input pass of the audio thread, and hands any
// device channel, chosen by its redirection table, to a consumer (a live input
// or an input recorder) that may render on another audio thread. The consumer
// always reads the set the driver completed last while the driver writes the
// other one; when the consumer is still reading the set the driver would
// overwrite (two devices drifting apart), the driver drops that block instead
// of tearing the one being read.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CAudioIOManager.h"

class CXStream;

class CAudioInputManager : public CAudioIOManager {
public:
    static constexpr std::int16_t kRoutingAlertItem = 4;

    CAudioInputManager();
    ~CAudioInputManager() override;

    OSStatus SignToAudioDriverRouter() override;
    virtual OSStatus Initialize(std::uint32_t inChannels, std::uint32_t inFrames);
    virtual std::uint32_t GetInputLatency() const;
    virtual std::uint32_t GetNumOfInputChannels() const { return mChannels; }
    virtual std::uint32_t GetInputBufferSize() const { return mFrames; }
    virtual OSStatus GetInputRedirection(std::uint32_t inChannel, std::int32_t* outSource) const;
    virtual std::uint32_t GetCurrInputBufferID() const { return mCurrentBufferID.load(); }
    // Consumer side (any audio thread): the last complete input, routed.
    virtual OSStatus FillOutAudioBuffers(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                         std::uint32_t* outProduced);
    // Driver side (input pass): copies the device channels into the free set.
    virtual OSStatus FillInAudioBuffers(float* const* inBuffers, std::uint32_t inChannels, std::uint32_t inFrames);
    virtual OSStatus DoRedirectInputTo(std::uint32_t inChannel, std::int32_t inSource);

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus DoResetIORedirection() override;
    OSStatus AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames) override;
    void DeallocateBuffers() override;

    // Default routing of new managers (the audio preferences set them).
    static std::uint8_t GetUseDefaultAssignedInputs();
    static void SetUseDefaultAssignedInputs(std::uint8_t inUse);
    static std::int32_t GetDefaultAssignedInputL();
    static void SetDefaultAssignedInputL(std::int32_t inChannel);
    static std::int32_t GetDefaultAssignedInputR();
    static void SetDefaultAssignedInputR(std::int32_t inChannel);

private:
    using BufferSet = std::vector<std::unique_ptr<float[]>>;

    BufferSet& SetByID(std::uint32_t inID) { return inID == 1 ? mSet1 : mSet2; }

    std::atomic<std::uint32_t> mCurrentBufferID{0};
    // The set the consumer is copying from (0: none).
    std::atomic<std::uint32_t> mReadingBufferID{0};
    BufferSet mSet1;
    BufferSet mSet2;
    std::uint32_t mChannels = 0;
    std::uint32_t mFrames = 0;
};
