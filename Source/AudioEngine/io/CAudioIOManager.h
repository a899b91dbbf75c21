#pragma once
// CAudioIOManager: the base of the input and output managers that stand
// between the driver's device channels and the rest of the engine. It
// receives the driver's broadcasts (parameters updated, device chosen again)
// and turns them into its own commands, so that the manager reallocates and
// its routing views refresh; it stores its routing in the project file
// through its subclasses.
//
// The routing table is a published snapshot: a re-route builds the changed
// table and publishes it, so the audio paths always route by a whole table
// and never skip a cycle for it. Lock raises the lock count and waits until
// the audio threads have left any cycle under way: only a reallocation of the
// buffers does that, and the audio paths skip a locked manager.

#include <atomic>
#include <cstdint>
#include <vector>

#include "AudioNameList.h"
#include "CLockable.h"
#include "CManager.h"
#include "CProjectClient.h"
#include "CReceiver.h"
#include "MacTypes.h"
#include "TPublishedSnapshot.h"

// Commands of the I/O managers.
constexpr std::int32_t kIOMgrCmdDriverChanged = 3500;   // CAudioDriver*
constexpr std::int32_t kIOMgrCmdDeviceChanged = 3501;   // input: CAudioDriver*; output: any
constexpr std::int32_t kIOMgrCmdRedirect = 3502;        // std::int32_t[2]: channel, device channel
constexpr std::int32_t kIOMgrCmdResetRedirection = 3503;

// A bad input or output routing.
constexpr OSStatus kStatusBadInputRouting = 4729;
constexpr OSStatus kStatusBadOutputRouting = 4829;

class CAudioDriver;
class CXStream;

class CAudioIOManager : public CManager, public CLockable, public CReceiver, public CProjectClient {
public:
    CAudioIOManager();
    ~CAudioIOManager() override;

    void Lock() override;

    // Registers the manager with the driver router.
    virtual OSStatus SignToAudioDriverRouter() = 0;
    // Driver broadcasts: parameters updated (2815) becomes DoCommand (3500,
    // the driver), device chosen again (2816) DoCommand (3501); a buffer-size
    // change (2817) goes to DoBufferSizeChanged.
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override;
    // The driver's current buffer size changed; nothing in the base.
    virtual OSStatus DoBufferSizeChanged(CAudioDriver*) { return 0; }
    virtual OSStatus GetOutputChannelsList(AudioNameList& outList);
    virtual OSStatus GetInputChannelsList(AudioNameList& outList);
    virtual OSStatus DoResetIORedirection() { return 0; }
    virtual OSStatus AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames);
    virtual void DeallocateBuffers() {}

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

    bool IsAllocated() const { return mAllocated != 0; }
    bool IsSigned() const { return mSigned != 0; }

protected:
    // One entry per channel: the device channel (or a negative "none").
    using RoutingTable = std::vector<std::int32_t>;

    // The routing record shared by both kinds: ID code, version, channel
    // count, one signed 32-bit entry per channel.
    OSStatus WriteRedirectionData(CXStream* inStream, std::uint32_t* outLength, const char* inDebugText);
    // Reads the record and publishes it. A record of another channel count
    // shows alert inAlertItem of the routing alert list and leaves the
    // identity routing; an entry that names no channel of this manager keeps
    // its identity entry. The views are told 3501 at the end.
    OSStatus ReadRedirectionData(CXStream* inStream, std::uint32_t inChannels, std::int16_t inAlertItem,
                                 std::uint32_t* outLength, const char* inDebugText);
    // Main thread: publishes the table with entry inChannel set (nothing
    // when the table has no such entry), or the identity routing of
    // inChannels channels.
    OSStatus PublishRoutingEntry(std::uint32_t inChannel, std::int32_t inValue);
    OSStatus PublishIdentityRouting(std::size_t inChannels);

    static constexpr std::int16_t kRoutingAlertList = 12020;

    std::atomic<std::uint8_t> mAllocated{0};
    std::uint8_t mSigned = 0;
    // Read by the audio paths inside their cycle.
    TPublishedSnapshot<RoutingTable> mRouting;
};
