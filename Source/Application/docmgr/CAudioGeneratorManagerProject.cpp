/*
 * Saves the busses in a project stream and brings them back. The stream holds a header with an ID
 * code, a version and the number of busses, then one block per bus with the output manager's data,
 * the mix's data, the mute and solo flags and the state of the effects window. Writer and reader
 * go through the same fields in the same order, so a change to one needs the same change in the
 * other. Errors inside either become a status for the caller, and a successful read tells the GUI
 * to refresh.
 */
#include "CAudioGeneratorManager.h"

#include <QWidget>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CWindowBounds.h"
#include "CXAudioSendsMixerWnd.h"
#include "CProjectClient.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

constexpr float kProjectVersion = 1.0f;

} // namespace

OSStatus CAudioGeneratorManager::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    try {
        // The length is the distance between two markers, so it covers the nested output and mix
        // data as well: from 100 to 460 gives 360.
        const std::int64_t start = inStream->GetMarker();
        // Bus 0 is counted too: with 4 aux busses the header says 5.
        const std::uint32_t busses = mNumOfAuxBusses + 1;
        *inStream << static_cast<int>(kProjectIDCode) << kProjectVersion << busses;
        for (std::uint32_t bus = 0; bus < busses; ++bus) {
            CAudioOutputManager* output = GetAudioOutputManagerByBusID(bus);
            LException::ThrowIfNil(output);
            CAudioManager* mix = output->GetAudioManager();
            LException::ThrowIfNil(mix);
            LException::ThrowIfError(output->WriteProjectData(inStream, nullptr));
            LException::ThrowIfError(mix->WriteProjectData(inStream, nullptr));
            // A bus without an entry is written with default flags, so its block keeps the same
            // layout.
            const AudioBusStatus flags = bus < mBusFlags.size() ? mBusFlags[bus] : AudioBusStatus{};
            *inStream << flags.mute << flags.solo;
            // A window still waiting for its first use is recorded as it
            // would stand: made now, hidden, at its first place (where its
            // first show would put it: the project brings it back there).
            if (HasAudioBusEffxWnd(bus) && GetAudioBusEffxWndByBusID(bus) == nullptr)
                LException::ThrowIfError(CreateAudioBusEffxWnd(bus));
            CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(bus);
            if (window != nullptr)
                window->PlaceAsOnFirstShow();
            *inStream << static_cast<int>(window != nullptr ? 1 : 0);
            // Visibility and bounds follow just when the window mark is 1; the reader relies on
            // that mark to know whether they are there.
            if (window != nullptr) {
                *inStream << static_cast<int>(window->isVisible() ? 1 : 0);
                CWindowBounds::Write(*inStream, CWindowBounds::GetGlobalBounds(window));
            }
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGeneratorManager::WriteProjectData", e.GetErrorCode());
        return e.GetErrorCode();
    }
}

// The aux busses must already exist in the project's number, because reading fills the busses and
// does not make them.
OSStatus CAudioGeneratorManager::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusBadArgument;
    const std::int64_t start = inStream->GetMarker();
    OSStatus status = kStatusNoErr;
    try {
        int code = 0;
        float version = 0.0f;
        std::uint32_t busses = 0;
        *inStream >> code >> version >> busses;
        // The code and the bus count are checked before a bus is touched, so a foreign or
        // unfitting project changes nothing.
        if (static_cast<OSType>(code) != kProjectIDCode)
            LException::Throw(kStatusProjectDataForeign);
        // A project made with another number of aux busses is refused whole.
        if (busses != mNumOfAuxBusses + 1)
            LException::Throw(kStatusProjectDataUnusable);
        for (std::uint32_t bus = 0; bus < busses; ++bus) {
            CAudioOutputManager* output = GetAudioOutputManagerByBusID(bus);
            LException::ThrowIfNil(output);
            CAudioManager* mix = output->GetAudioManager();
            LException::ThrowIfNil(mix);
            LException::ThrowIfError(output->ReadProjectData(inStream, nullptr));
            LException::ThrowIfError(mix->ReadProjectData(inStream, nullptr));
            AudioBusStatus flags;
            *inStream >> flags.mute >> flags.solo;
            // The flags are taken from the stream even when there is no entry to keep them, so
            // that the next field is read from its right place.
            if (bus < mBusFlags.size())
                mBusFlags[bus] = flags;
            int hasWindow = 0;
            *inStream >> hasWindow;
            if (hasWindow == 1) {
                // An existing window is kept and merely moved; otherwise it is made here. A stored
                // mark of 0 leaves a window the bus already has as it is.
                LException::ThrowIfError(CreateAudioBusEffxWnd(bus));
                CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(bus);
                LException::ThrowIfNil(window);
                int visible = 0;
                *inStream >> visible;
                const Rect bounds = CWindowBounds::Read(*inStream);
                CWindowBounds::RestoreBounds(window, bounds);
                window->setVisible(visible == 1);
                // Its frame is known once it is shown: the stored frame again.
                if (visible == 1)
                    CWindowBounds::RestoreBounds(window, bounds);
            }
        }
    } catch (const LException& e) {
        // The status is kept rather than returned at once, so the length below is also set after a
        // failure and tells how far the reading got.
        status = e.GetErrorCode();
        DoErrorDebug("Error into CAudioGeneratorManager::ReadProjectData", status);
    }
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    // The message waits until the last bus is read, so the views see the finished state; after a
    // failure it is not sent.
    if (status == kStatusNoErr)
        BroadcastMessageToGUI(kAGMgrMsgAllBusStatesChanged, nullptr, 0, 1);
    return status;
}
