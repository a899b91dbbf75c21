/*
 * Passes input blocks from the driver to a consumer that may run on another thread, without a lock
 * between them. Two buffer sets take turns: the driver fills the set that is not current and then
 * makes it current, while the consumer marks the set it copies from so the driver leaves it alone.
 * Routing is applied on the way out, so the stored blocks stay in device channel order.
 * Reallocation runs under the lock, which both sides test inside a render cycle.
 */
#include "CAudioInputManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioRenderEpoch.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// These defaults are shared by all input managers and take effect when buffers are allocated;
// changing them does not re-route a manager that already has its buffers.
std::uint8_t gUseDefaultAssignedInputs = 1;
std::int32_t gDefaultAssignedInputL = 0;
std::int32_t gDefaultAssignedInputR = 1;

// Attempts of a reader to catch a set that the driver is not about to write.
constexpr int kReadAttempts = 3;

} // namespace

CAudioInputManager::CAudioInputManager() = default;

CAudioInputManager::~CAudioInputManager()
{
    // The router has to forget the manager before its buffers go. A manager that was never signed
    // has nothing to remove.
    if (IsSigned()) {
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter())
            router->RemoveAudioInputManager(this);
    }
    DeallocateBuffers();
}

OSStatus CAudioInputManager::SignToAudioDriverRouter()
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    if (router == nullptr)
        return kStatusNoAudioDriver;
    router->AddAudioInputManager(this);
    // Remembered so the destructor knows to sign off again.
    mSigned = 1;
    return kStatusNoErr;
}

OSStatus CAudioInputManager::Initialize(std::uint32_t inChannels, std::uint32_t inFrames)
{
    const OSStatus status = AllocateBuffers(inChannels, inFrames);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioInputManager::AllocateBuffers FAILED!!", status);
        DeallocateBuffers();
    }
    return status;
}

std::uint32_t CAudioInputManager::GetInputLatency() const
{
    CAudioDriver* driver = CAudioDriverRouter::sGetAudioDriver();
    std::uint32_t input = 0;
    // Only the input latency is asked for, and a missing driver or a failed query counts as no
    // latency.
    if (driver == nullptr || driver->GetAudioLatencies(&input, nullptr) != kStatusNoErr)
        return 0;
    return input;
}

OSStatus CAudioInputManager::GetInputRedirection(std::uint32_t inChannel, std::int32_t* outSource) const
{
    if (inChannel >= mChannels)
        return kStatusBadInputRouting;
    // A null outSource only tests the channel. A valid channel with no entry in the table reports
    // source 0.
    if (outSource != nullptr)
        *outSource = inChannel < mRouting.Get().size() ? mRouting.Get()[inChannel] : 0;
    return kStatusNoErr;
}

OSStatus CAudioInputManager::DoRedirectInputTo(std::uint32_t inChannel, std::int32_t inSource)
{
    // A negative source is allowed and means silence. With two channels, (0, 1) and (0, -1) are
    // accepted, while (0, 2) and (2, 0) give kStatusBadInputRouting.
    if (inChannel >= mChannels || (inSource >= 0 && static_cast<std::uint32_t>(inSource) >= mChannels))
        return kStatusBadInputRouting;
    return PublishRoutingEntry(inChannel, inSource);
}

OSStatus CAudioInputManager::DoResetIORedirection()
{
    // The size of the table is kept; only its entries go back to their own indexes.
    return PublishIdentityRouting(mRouting.Get().size());
}

OSStatus CAudioInputManager::AllocateBuffers(std::uint32_t inChannels, std::uint32_t inFrames)
{
    // Held to the end of the method. DeallocateBuffers takes the lock a second time, and since
    // locks are counted, its release does not let the audio threads in early.
    StLockableLocker locker(*this);
    DeallocateBuffers();
    // Set after the old buffers are freed, because DeallocateBuffers sets both to 0.
    mChannels = inChannels;
    mFrames = inFrames;
    // A device without inputs is not an error: the method succeeds, but mAllocated stays 0 and no
    // samples move.
    if (inChannels < 1 || inFrames == 0)
        return kStatusNoErr;
    try {
        for (BufferSet* set : {&mSet1, &mSet2}) {
            set->resize(inChannels);
            // Both sets begin as silence, so a channel not yet written reads as zeros.
            for (auto& buffer : *set)
                buffer.reset(new float[inFrames]());
        }
        LException::ThrowIfError(PublishIdentityRouting(inChannels));
    } catch (const std::exception&) {
        DoErrorDebug("CAudioInputManager::InitInputAudioBuffers FAILED!!", kStatusMemFull);
        DeallocateBuffers();
        return kStatusMemFull;
    }
    // Laid over the identity routing just published. A default the device lacks is refused by the
    // range check and the identity entry stays: with one channel and a left default of 1, channel
    // 0 still reads input 0.
    if (gUseDefaultAssignedInputs != 0) {
        DoRedirectInputTo(0, gDefaultAssignedInputL);
        if (inChannels > 1)
            DoRedirectInputTo(1, gDefaultAssignedInputR);
    }
    // Set last, once buffers and routing are both in place.
    mAllocated.store(1);
    return kStatusNoErr;
}

void CAudioInputManager::DeallocateBuffers()
{
    StLockableLocker locker(*this);
    // Taking the lock has already waited for the cycles under way, so from here no audio path can
    // be using the sets.
    mAllocated.store(0);
    mSet1.clear();
    mSet2.clear();
    PublishIdentityRouting(0);
    mRouting.Collect(); // the lock waited for the cycles
    mChannels = 0;
    mFrames = 0;
}

OSStatus CAudioInputManager::FillInAudioBuffers(float* const* inBuffers, std::uint32_t inChannels,
                                                std::uint32_t inFrames)
{
    StAudioRenderCycle cycle;
    if (IsLocked())
        return kStatusLocked;
    // No channels means a device without inputs, which is a normal state; channels without buffers
    // is reported as not ready.
    if (mChannels == 0)
        return kStatusNoErr;
    if (mAllocated.load() == 0)
        return kStatusBuffersNotReady;
    if (inBuffers == nullptr)
        return kStatusBadArgument;
    OSStatus status = kStatusNoErr;
    // A block that is too large is cut to fit and still delivered, with a status that says so.
    // Four channels into two copies the first two; if the frames are cut as well, the frame status
    // is the one returned.
    std::uint32_t channels = inChannels;
    if (channels > mChannels) {
        channels = mChannels;
        status = kStatusFewerChannelsCopied;
    }
    std::uint32_t frames = inFrames;
    if (frames > mFrames) {
        frames = mFrames;
        status = kStatusFewerFramesCopied;
    }
    // The driver writes to the set that is not current. The id is 0 before the first block, so
    // that one goes to set 2, the next to set 1, and so on in turn.
    const std::uint32_t target = mCurrentBufferID.load() == 2 ? 1u : 2u;
    if (mReadingBufferID.load() == target)
        return status; // the consumer still reads that set: this block is dropped
    BufferSet& set = SetByID(target);
    for (std::uint32_t c = 0; c < channels && c < set.size(); ++c) {
        if (inBuffers[c] != nullptr)
            std::memcpy(set[c].get(), inBuffers[c], sizeof(float) * frames);
    }
    // Stored only after the copying, so a consumer that sees this id finds the block complete.
    mCurrentBufferID.store(target);
    return status;
}

OSStatus CAudioInputManager::FillOutAudioBuffers(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                                 std::uint32_t* outProduced)
{
    if (outBuffers == nullptr || outProduced == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outProduced = 0;
    StAudioRenderCycle cycle;
    if (IsLocked())
        return kStatusLocked;
    if (mChannels == 0)
        return kStatusNoErr;
    if (mAllocated.load() == 0)
        return ToShortStatus(kStatusBuffersNotReady);
    const std::uint32_t channels = std::min<std::uint32_t>(inChannels, mChannels);
    const std::uint32_t frames = std::min(inFrames, mFrames);
    std::uint32_t id = 0;
    // The consumer marks a set and then checks that it is still current. If it loads 1 and the
    // driver makes 2 current before the mark is stored, set 1 is the driver's next target, so the
    // mark came too late and the attempt is repeated. The number of attempts is limited so the
    // audio thread never spins.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        id = mCurrentBufferID.load();
        if (id == 0)
            return kStatusNoErr; // no input yet
        mReadingBufferID.store(id);
        if (mCurrentBufferID.load() == id)
            break;
        id = 0;
    }
    // All attempts failed: the mark is removed, so it does not block the driver, and the caller
    // gets no frames this time.
    if (id == 0) {
        mReadingBufferID.store(0);
        return kStatusNoErr;
    }
    const BufferSet& set = SetByID(id);
    // Taken once and used for the whole block, so all channels follow the same table even if a new
    // one is published meanwhile.
    const RoutingTable& routing = mRouting.Read();
    for (std::uint32_t c = 0; c < channels; ++c) {
        if (outBuffers[c] == nullptr)
            continue;
        // A channel without an entry counts as "none". With routing {1, -1}, output 0 gets device
        // channel 1 and output 1 gets zeros.
        const std::int32_t source = c < routing.size() ? routing[c] : -1;
        if (source < 0 || static_cast<std::uint32_t>(source) >= set.size())
            std::memset(outBuffers[c], 0, sizeof(float) * frames);
        else
            std::memcpy(outBuffers[c], set[static_cast<std::size_t>(source)].get(), sizeof(float) * frames);
    }
    // Gives the set back to the driver, which drops its blocks as long as the set it wants is
    // marked.
    mReadingBufferID.store(0);
    *outProduced = frames;
    return kStatusNoErr;
}

OSStatus CAudioInputManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kIOMgrCmdDriverChanged:
    case kIOMgrCmdDeviceChanged:
        if (inParam != nullptr) {
            auto* driver = static_cast<CAudioDriver*>(inParam);
            // Both messages rebuild the buffers for the driver's present size. This also replaces
            // the routing with the identity or the default inputs, so a routing made earlier does
            // not outlast a device change.
            AllocateBuffers(driver->GetNumOfInputAudioChannels(), driver->GetMaxAudioBufferInSize());
        }
        return kStatusNoErr;
    case kIOMgrCmdRedirect:
        if (inParam == nullptr)
            return kStatusNoErr;
        {
            const auto* words = static_cast<const std::int32_t*>(inParam);
            // Refused before the cast to unsigned. The second word may be negative, since that
            // stands for no source.
            if (words[0] < 0)
                return static_cast<std::int16_t>(kStatusBadInputRouting);
            return static_cast<std::int16_t>(DoRedirectInputTo(static_cast<std::uint32_t>(words[0]), words[1]));
        }
    default:
        return CAudioIOManager::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CAudioInputManager::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    return WriteRedirectionData(inStream, outLength, "Error into CAudioInput::WriteProjectData");
}

OSStatus CAudioInputManager::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    // The stored count is compared with mChannels, so the manager must be sized to its device
    // first. While it has no channels, a record of two entries brings up the alert and its routing
    // is not taken over.
    return ReadRedirectionData(inStream, mChannels, kRoutingAlertItem, outLength,
                               "Error into CAudioInput::ReadProjectData");
}

std::uint8_t CAudioInputManager::GetUseDefaultAssignedInputs() { return gUseDefaultAssignedInputs; }
// The setters check nothing; a value out of range is sorted out at the next allocation, when the
// redirection is refused.
void CAudioInputManager::SetUseDefaultAssignedInputs(std::uint8_t inUse) { gUseDefaultAssignedInputs = inUse; }
std::int32_t CAudioInputManager::GetDefaultAssignedInputL() { return gDefaultAssignedInputL; }
void CAudioInputManager::SetDefaultAssignedInputL(std::int32_t inChannel) { gDefaultAssignedInputL = inChannel; }
std::int32_t CAudioInputManager::GetDefaultAssignedInputR() { return gDefaultAssignedInputR; }
void CAudioInputManager::SetDefaultAssignedInputR(std::int32_t inChannel) { gDefaultAssignedInputR = inChannel; }
