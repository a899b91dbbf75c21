/*
 * Renders one mix into the device's output buffers and rebuilds its own channel table, scratch
 * buffer and routing when the driver changes. Control calls do their work under the lock and raise
 * mAllocated only when everything is in place. FillOutAudioBuffers enters a render cycle, then
 * checks that flag and the lock before it touches a buffer, so it gives up a block rather than
 * wait. Routing entries are published as whole tables, and the mix pointer is swapped atomically,
 * with the old mix released after the cycles have left.
 */
#include "CAudioOutputManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioManager.h"
#include "CAudioRenderEpoch.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// AllocateBuffers reads these defaults, so a change through the setters leaves the routing of an
// existing manager alone until it next allocates.
std::uint8_t gUseDefaultAssignedOutputs = 1;
std::int32_t gDefaultAssignedOutputL = 0;
std::int32_t gDefaultAssignedOutputR = 1;

} // namespace

CAudioOutputManager::CAudioOutputManager() = default;

CAudioOutputManager::~CAudioOutputManager()
{
    // The router is told first, while the mix and the buffers still exist.
    if (IsSigned()) {
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter())
            router->RemoveAudioOutputManager(this);
    }
    SetAudioManager(nullptr);
    DeallocateBuffers();
}

OSStatus CAudioOutputManager::SignToAudioDriverRouter()
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    // Without a router mSigned stays as it was, so the destructor does not try to remove a manager
    // that was never added.
    if (router == nullptr)
        return kStatusNoAudioDriver;
    router->AddAudioOutputManager(this);
    mSigned = 1;
    return kStatusNoErr;
}

OSStatus CAudioOutputManager::Initialize(std::uint32_t inChannels, std::uint32_t inFrames)
{
    const OSStatus status = AllocateBuffers(inChannels, inFrames);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioOutputManager::AllocateBuffers FAILED!!", status);
        DeallocateBuffers();
    }
    return status;
}

std::uint32_t CAudioOutputManager::GetOutputLatency() const
{
    CAudioDriver* driver = CAudioDriverRouter::sGetAudioDriver();
    std::uint32_t output = 0;
    // A latency of 0 also stands for an unknown one: no driver, or a driver that fails to answer.
    if (driver == nullptr || driver->GetAudioLatencies(nullptr, &output) != kStatusNoErr)
        return 0;
    return output;
}

OSStatus CAudioOutputManager::GetOutputRedirection(std::uint32_t inChannel, std::int32_t* outDestination) const
{
    if (outDestination == nullptr)
        return kStatusBadArgument;
    *outDestination = -1;
    const RoutingTable& routing = mRouting.Get();
    // On this failure *outDestination is already -1, so a caller that ignores the status sees an
    // unrouted channel.
    if (inChannel >= mChannels || inChannel >= routing.size())
        return kStatusBadOutputRouting;
    *outDestination = routing[inChannel];
    return kStatusNoErr;
}

OSStatus CAudioOutputManager::SetAudioManager(CAudioManager* inMix)
{
    // The new reference is taken before the exchange, so a cycle can never load a mix that this
    // manager does not hold yet. Setting the same mix again is also fine: its count goes up before
    // it comes down.
    if (inMix != nullptr)
        inMix->AddRef(nullptr);
    CAudioManager* old = mMix.exchange(inMix);
    if (old != nullptr) {
        // No cycle pulls the old mix once those under way have left.
        CAudioRenderEpoch::WaitForCyclesToLeave();
        old->Release(nullptr);
    }
    return kStatusNoErr;
}

OSStatus CAudioOutputManager::DoRedirectOutputTo(std::uint32_t inChannel, std::int32_t inDestination)
{
    // A negative destination passes and means unrouted. With two channels, destinations 1 and -1
    // are accepted and 2 is refused.
    if (inChannel >= mChannels || (inDestination >= 0 && static_cast<std::uint32_t>(inDestination) >= mChannels))
        return kStatusBadOutputRouting;
    return PublishRoutingEntry(inChannel, inDestination);
}

OSStatus CAudioOutputManager::DoResetIORedirection()
{
    // Keeps the length of the current table and only puts each entry back to its own channel
    // number.
    return PublishIdentityRouting(mRouting.Get().size());
}

OSStatus CAudioOutputManager::AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames)
{
    // DeallocateBuffers takes the same lock again, so it has to nest.
    StLockableLocker locker(*this);
    DeallocateBuffers();
    // Must follow DeallocateBuffers, which zeroes the count, and precede the default redirections,
    // which are checked against it. With no channels or no frames the call succeeds but mAllocated
    // stays 0, and output cycles answer kStatusBuffersNotReady.
    mChannels = inChannels;
    if (inChannels < 1 || inFrames == 0)
        return kStatusNoErr;
    try {
        mScratch.reset(new float[inFrames]());
        mScratchFrames = inFrames;
        mChannelTable.assign(inChannels, nullptr);
        LException::ThrowIfError(PublishIdentityRouting(inChannels));
    } catch (const std::exception&) {
        DoErrorDebug("CAudioOutputManager::AllocateBuffers FAILED!!", kStatusMemFull);
        DeallocateBuffers();
        return kStatusMemFull;
    }
    // The defaults are laid over the identity routing and their status is ignored. On a
    // two-channel device a default left output of 4 is refused, and mix channel 0 keeps
    // destination 0.
    if (gUseDefaultAssignedOutputs != 0) {
        DoRedirectOutputTo(0, gDefaultAssignedOutputL);
        if (inChannels > 1)
            DoRedirectOutputTo(1, gDefaultAssignedOutputR);
    }
    // Raised last, because it is what lets FillOutAudioBuffers use the table and the scratch
    // buffer.
    mAllocated.store(1);
    return kStatusNoErr;
}

void CAudioOutputManager::DeallocateBuffers()
{
    StLockableLocker locker(*this);
    mAllocated.store(0);
    mScratch.reset();
    mScratchFrames = 0;
    mChannelTable.clear();
    PublishIdentityRouting(0);
    mRouting.Collect(); // the lock waited for the cycles
    mChannels = 0;
}

OSStatus CAudioOutputManager::DoBufferSizeChanged(CAudioDriver* inDriver)
{
    if (inDriver == nullptr)
        return kStatusBadArgument;
    const std::uint32_t frames = inDriver->GetCurrentAudioBufferOutSize();
    if (mAllocated.load() == 0 || frames == 0 || frames == mScratchFrames)
        return kStatusNoErr;
    // Allocated before the lock is taken, so cycles are turned away only during the swap. If
    // memory runs out, the old scratch buffer stays in use.
    std::unique_ptr<float[]> scratch(new (std::nothrow) float[frames]());
    if (!scratch)
        return kStatusMemFull;
    StLockableLocker locker(*this);
    mScratch = std::move(scratch);
    mScratchFrames = frames;
    return kStatusNoErr;
}

OSStatus CAudioOutputManager::FillOutAudioBuffers(float** ioDeviceBuffers, std::uint32_t inChannels,
                                                  std::uint32_t inFrames, std::uint32_t* outProduced,
                                                  float inSampleRate)
{
    if (ioDeviceBuffers == nullptr)
        return kStatusNoErr;
    std::uint32_t produced = 0;
    std::uint32_t* producedOut = outProduced != nullptr ? outProduced : &produced;
    *producedOut = 0;
    // The cycle is entered before the flag, the mix and the routing are read. A thread that swaps
    // the mix and then waits for the cycles therefore also waits for this one.
    StAudioRenderCycle cycle;
    if (mAllocated.load() == 0)
        return kStatusBuffersNotReady;
    // A held lock means the buffers may be changing. The audio thread must not wait for it, so the
    // block is skipped with 0 frames produced and no error.
    if (IsLocked())
        return kStatusNoErr;
    if (mChannelTable.empty() || !mScratch)
        return kStatusBuffersNotReady;
    CAudioManager* mix = mMix.load();
    if (mix == nullptr)
        return kStatusMissingObject;
    const RoutingTable& routing = mRouting.Read();
    const std::uint32_t channels = std::min(inChannels, mChannels);
    std::uint32_t frames = inFrames;
    // The mix adds to what it finds, so without this clearing the discarded channels would pile up
    // in the scratch buffer from cycle to cycle.
    std::memset(mScratch.get(), 0, sizeof(float) * mScratchFrames);
    for (std::uint32_t c = 0; c < channels; ++c) {
        const std::int32_t destination = c < routing.size() ? routing[c] : -1;
        // The routing is checked against the device buffers of this cycle:
        // a device with fewer channels than the routing names sends the mix
        // channel to the scratch buffer.
        if (destination >= 0 && static_cast<std::uint32_t>(destination) < inChannels &&
            ioDeviceBuffers[destination] != nullptr) {
            mChannelTable[c] = ioDeviceBuffers[destination];
        } else {
            mChannelTable[c] = mScratch.get();
            // The mix takes one frame count for all channels, so a single channel on the scratch
            // buffer limits the whole block. With 1024 frames asked and a scratch buffer of 512,
            // every channel gets 512.
            frames = std::min(frames, mScratchFrames);
        }
    }
    // The clamp keeps the cast to 16 bits from wrapping: 65536 channels would otherwise become 0.
    return mix->FillAudioBuffers(0, mChannelTable.data(), static_cast<std::uint16_t>(std::min<std::uint32_t>(channels, 0xFFFFu)),
                                  frames, producedOut, 1, inSampleRate);
}

OSStatus CAudioOutputManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kIOMgrCmdDriverChanged:
        if (inParam == nullptr)
            return kStatusNoErr;
        {
            // Reallocating also resets the routing to identity plus the defaults; redirections
            // made before are not carried over.
            auto* driver = static_cast<CAudioDriver*>(inParam);
            return AllocateBuffers(driver->GetNumOfOutputAudioChannels(), driver->GetCurrentAudioBufferOutSize());
        }
    case kIOMgrCmdDeviceChanged:
        return kStatusNoErr;
    case kIOMgrCmdRedirect:
        if (inParam == nullptr)
            return kStatusNoErr;
        {
            // inParam points at two words, the mix channel and its destination: {1, 3} sends mix
            // channel 1 to device channel 3 if there are at least four channels. A negative second
            // word unroutes the channel.
            const auto* words = static_cast<const std::int32_t*>(inParam);
            if (words[0] < 0)
                return static_cast<std::int16_t>(kStatusBadOutputRouting);
            return static_cast<std::int16_t>(DoRedirectOutputTo(static_cast<std::uint32_t>(words[0]), words[1]));
        }
    default:
        return CAudioIOManager::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CAudioOutputManager::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return WriteRedirectionData(inStream, outLength, "Error into CAudioOutput::WriteProjectData");
}

OSStatus CAudioOutputManager::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return ReadRedirectionData(inStream, mChannels, kRoutingAlertItem, outLength,
                               "Error into CAudioOutput::ReadProjectData");
}

std::uint8_t CAudioOutputManager::GetUseDefaultAssignedOutputs() { return gUseDefaultAssignedOutputs; }
void CAudioOutputManager::SetUseDefaultAssignedOutputs(std::uint8_t inUse) { gUseDefaultAssignedOutputs = inUse; }
std::int32_t CAudioOutputManager::GetDefaultAssignedOutputL() { return gDefaultAssignedOutputL; }
void CAudioOutputManager::SetDefaultAssignedOutputL(std::int32_t inChannel) { gDefaultAssignedOutputL = inChannel; }
std::int32_t CAudioOutputManager::GetDefaultAssignedOutputR() { return gDefaultAssignedOutputR; }
void CAudioOutputManager::SetDefaultAssignedOutputR(std::int32_t inChannel) { gDefaultAssignedOutputR = inChannel; }
