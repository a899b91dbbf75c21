#pragma once
// CAudioIOManager: the base of the input and output managers that stand
// between the driver's device channels and the rest of the engine. It
// receives the driver's broadcasts (parameters updated, device chosen again)
// and turns them into its own commands, so that the manager reallocates and
// its routing views refresh; it stores its routing in the project file
// through its subclasses.
//
// Lock raises the lock count and waits until the audio threads have left any
// cycle under way: buffers and routing tables change or are freed only then,
// and the audio paths skip a locked manager.

#include <cstdint>

#include "AudioNameList.h"
#include "CLockable.h"
#include "CManager.h"
#include "CProjectClient.h"
#include "CReceiver.h"
#include "MacTypes.h"

// Driver broadcasts the managers take.
constexpr std::int32_t kDriverMsgParametersUpdated = 2815; // CAudioDriver*
constexpr std::int32_t kDriverMsgDeviceChosenAgain = 2816; // no parameter

// Commands of the I/O managers.
constexpr std::int32_t kIOMgrCmdDriverChanged = 3500;   // CAudioDriver*
constexpr std::int32_t kIOMgrCmdDeviceChanged = 3501;   // input: CAudioDriver*; output: any
constexpr std::int32_t kIOMgrCmdRedirect = 3502;        // std::int32_t[2]: channel, device channel
constexpr std::int32_t kIOMgrCmdResetRedirection = 3503;

// A bad input or output routing.
constexpr OSStatus kStatusBadInputRouting = 4729;
constexpr OSStatus kStatusBadOutputRouting = 4829;

class CAudioIOManager : public CManager, public CLockable, public CReceiver, public CProjectClient {
public:
    CAudioIOManager();
    ~CAudioIOManager() override;

    void Lock() override;

    // Registers the manager with the driver router.
    virtual OSStatus SignToAudioDriverRouter() = 0;
    // 2815 becomes DoCommand (3500, the driver), 2816 DoCommand (3501).
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    virtual OSStatus GetOutputChannelsList(AudioNameList& outList);
    virtual OSStatus GetInputChannelsList(AudioNameList& outList);
    virtual OSStatus DoResetIORedirection() { return 0; }
    virtual OSStatus AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames);
    virtual void DeallocateBuffers() {}

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    bool IsAllocated() const { return mAllocated != 0; }
    bool IsSigned() const { return mSigned != 0; }

protected:
    std::uint8_t mAllocated = 0;
    std::uint8_t mSigned = 0;
};
