/*
 * Turns driver broadcasts into manager commands and keeps the channel routing as whole tables that
 * are replaced, never edited in place. Changes to a routing start from a copy or a new table,
 * which is then published for the audio paths. The project record is written from the current
 * table, and reading one back ends in the same publishing step. Only Lock makes the audio threads
 * wait outside; publishing a table does not need it.
 */
#include "CAudioIOManager.h"

#include <new>

#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioRenderEpoch.h"
#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

// The routing snapshot is given the guard of the render epoch, the same epoch whose cycles Lock
// waits for.
CAudioIOManager::CAudioIOManager() : mRouting(CAudioRenderEpoch::GetGuard()) {}

CAudioIOManager::~CAudioIOManager() = default;

void CAudioIOManager::Lock()
{
    // The count goes up before the wait. A cycle that starts afterwards sees the lock and leaves,
    // and one that started earlier is waited for; in the other order a cycle could slip in between
    // the two steps and use buffers that are being freed.
    CLockable::Lock();
    CAudioRenderEpoch::WaitForCyclesToLeave();
}

OSStatus CAudioIOManager::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kAudioDriverMsgPrmsUpdated:
        DoCommand(kIOMgrCmdDriverChanged, inParam);
        break;
    case kAudioDriverMsgDeviceChosen:
        DoCommand(kIOMgrCmdDeviceChanged, inParam);
        break;
    case kAudioDriverMsgBufferSizeChanged:
        // DoBufferSizeChanged is handed the driver without a further test, so null stops here. The
        // two commands above pass null on, and their handler has to test it.
        if (inParam != nullptr)
            DoBufferSizeChanged(static_cast<CAudioDriver*>(inParam));
        break;
    default:
        break;
    }
    return kStatusNoErr;
}

OSStatus CAudioIOManager::GetOutputChannelsList(AudioNameList& outList)
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    // Without a router the caller's list is left as it was.
    return router == nullptr ? kStatusNoAudioDriver : router->GetOutputChannelsList(outList);
}

OSStatus CAudioIOManager::GetInputChannelsList(AudioNameList& outList)
{
    CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
    return router == nullptr ? kStatusNoAudioDriver : router->GetInputChannelsList(outList);
}

OSStatus CAudioIOManager::AllocateBuffers(std::uint32_t, std::uint32_t)
{
    // The base owns no buffers; a manager that has some overrides this, as the input manager does.
    return kStatusUnsupported;
}

OSStatus CAudioIOManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The status is cut to 16 bits on the way out; the routing errors 4729 and 4829 fit and come
    // through unchanged.
    if (inMessage == kIOMgrCmdResetRedirection)
        return static_cast<std::int16_t>(DoResetIORedirection());
    return CManager::DoCommandSelf(inMessage, inParam);
}

OSStatus CAudioIOManager::PublishRoutingEntry(std::uint32_t inChannel, std::int32_t inValue)
{
    // A channel past the table is ignored and still reported as success. The value is not checked
    // here, so the caller must have checked it, as DoRedirectInputTo does.
    if (inChannel >= mRouting.Get().size())
        return kStatusNoErr;
    try {
        // The change is made in a private copy, so a reader sees either the old table or the new
        // one. Setting channel 1 to 0 in {0, 1} publishes {0, 0}.
        std::unique_ptr<RoutingTable> next = mRouting.Copy();
        (*next)[inChannel] = inValue;
        mRouting.Publish(std::move(next));
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CAudioIOManager::PublishIdentityRouting(std::size_t inChannels)
{
    try {
        // Three channels give {0, 1, 2}; zero channels give an empty table, which is what freeing
        // the buffers publishes.
        auto next = std::make_unique<RoutingTable>(inChannels);
        for (std::size_t c = 0; c < inChannels; ++c)
            (*next)[c] = static_cast<std::int32_t>(c);
        mRouting.Publish(std::move(next));
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CAudioIOManager::WriteRedirectionData(CXStream* inStream, std::uint32_t* outLength, const char* inDebugText)
{
    const RoutingTable& inTable = mRouting.Get();
    try {
        LException::ThrowIfNil(inStream);
        // The length is measured as a difference of markers, so the record may begin anywhere in
        // the stream.
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(GetProjectClientIDCode()) << GetProjectVersion()
                  << static_cast<unsigned int>(inTable.size());
        // Negative entries are written as they are, and the order of the fields must stay the one
        // ReadRedirectionData expects.
        for (std::int32_t entry : inTable)
            *inStream << static_cast<int>(entry);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug(inDebugText, e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    }
}

OSStatus CAudioIOManager::ReadRedirectionData(CXStream* inStream, std::uint32_t inChannels, std::int16_t inAlertItem,
                                              std::uint32_t* outLength, const char* inDebugText)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        int idCode = 0;
        *inStream >> idCode;
        // A foreign ID code returns at once, with the marker already past the code and the routing
        // untouched.
        if (static_cast<OSType>(idCode) != GetProjectClientIDCode())
            return kStatusProjectDataForeign;
        float version = 0.0f;
        *inStream >> version;
        // Only the very same version is accepted; an older or newer record is refused before its
        // count is read.
        if (version != GetProjectVersion())
            LException::Throw(kStatusProjectVersionUnreadable);
        unsigned int count = 0;
        *inStream >> count;
        std::vector<std::int32_t> stored;
        // The count comes from the stream, so memory is taken for it only once it equals the
        // expected number of channels.
        if (count == inChannels) {
            stored.resize(count);
            for (std::int32_t& entry : stored) {
                int value = 0;
                *inStream >> value;
                entry = value;
            }
        } else {
            // A different count is not a failure: the user is alerted, stored stays empty and the
            // call can still end in success. The entries are skipped at four bytes each, so five
            // of them move the marker by 20 and whatever follows the record is read from the right
            // place. The product is worked out in 64 bits, so a large count does not wrap.
            DoErrorByID(kRoutingAlertList, inAlertItem, kStatusGeneralFailure);
            LException::ThrowIfError(
                inStream->SetMarker(static_cast<std::int64_t>(count) * 4, CXStream::kFromMarker));
        }
        {
            std::unique_ptr<RoutingTable> next = mRouting.Copy();
            // The table keeps its present size, whatever was stored. The comparison is signed, so
            // a negative "none" entry passes. With two channels, stored {1, 5} becomes {1, 1}:
            // entry 0 is taken over, while 5 names no channel and entry 1 falls back to its own
            // index.
            for (std::uint32_t c = 0; c < next->size(); ++c) {
                // Entries are indexes on the audio thread: one that names no
                // channel of this manager keeps the identity routing.
                const bool usable = c < stored.size() && stored[c] < static_cast<std::int64_t>(inChannels);
                (*next)[c] = usable ? stored[c] : static_cast<std::int32_t>(c);
            }
            mRouting.Publish(std::move(next));
        }
        // Sent after publishing, so a view that reads the routing in answer finds the new table.
        BroadcastMessageToGUI(kIOMgrCmdDeviceChanged, nullptr, 0, 0);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug(inDebugText, e.GetErrorCode());
        return StatusFromException(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}
