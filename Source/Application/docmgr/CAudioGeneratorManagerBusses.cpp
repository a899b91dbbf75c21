// The busses of the document manager: bus 0 is the master mix on the main
// output manager, bus k (1 to n) aux output manager k with its own mix. The
// manager keeps a mute and a solo flag per bus and turns them into the mixes'
// mute states; the mixes apply mute and mono on the audio thread.
#include <new>
#include <string>

#include <QApplication>

#include "AppResources.h"
#include "CAppError.h"
#include "CAudioDriver.h"
#include "CAudioDriverRouter.h"
#include "CAudioExtSendsMgr.h"
#include "CAudioInsertChain.h"
#include "CAudioGeneratorManager.h"
#include "CAudioManager.h"
#include "CAudioOutputManager.h"
#include "CTimePoller.h"
#include "CXAudioSendsMixerWnd.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Both bus names in GetAudioBusDescriptor are looked up in this table.
constexpr const char* kStringsTable = "AudioGeneratorManager";

// The command gets the address of this function's own copy of the flag, which is valid just for
// the length of the call. An error status turns into an LException, so a caller that answers with
// a status needs a catch around it.
void SendFlag(CAudioManager& ioMix, std::int32_t inCommand, std::uint32_t inFlag)
{
    LException::ThrowIfError(ioMix.DoCommand(inCommand, &inFlag));
}

} // namespace

// Null means there is no such bus. Bus IDs count the aux busses from 1 and the list counts from 0,
// so bus 3 is mAuxOutputs[2]; the IsBus test has to come before that index is formed.
CAudioOutputManager* CAudioGeneratorManager::GetAudioOutputManagerByBusID(std::uint32_t inBusID) const
{
    if (!IsBus(inBusID))
        return nullptr;
    return inBusID == 0 ? mMainOutput.get() : mAuxOutputs[inBusID - 1].get();
}

// Bus 0 answers with mMasterMix itself, without going through the main output manager. The caller
// gets no reference of its own, so an aux mix must not be kept across RemoveAuxBusses.
CAudioManager* CAudioGeneratorManager::BusMix(std::uint32_t inBusID) const
{
    const CAudioOutputManager* output = GetAudioOutputManagerByBusID(inBusID);
    if (inBusID == 0)
        return mMasterMix;
    return output != nullptr ? output->GetAudioManager() : nullptr;
}

// Just the aux busses are searched. 0 is the answer for the master mix and also for a mix that no
// aux bus holds, so 0 alone does not prove that inMix is the master. A null mix throws.
std::int32_t CAudioGeneratorManager::GetAudioBusByAudioManager(CAudioManager* inMix)
{
    LException::ThrowIfNil(inMix);
    for (std::uint32_t bus = 1; bus <= mNumOfAuxBusses; ++bus)
        if (BusMix(bus) == inMix)
            return static_cast<std::int32_t>(bus);
    return 0;
}

// The throwing counterpart of BusMix: the result is not null, and the caller must be ready for an
// LException instead.
CAudioManager* CAudioGeneratorManager::GetAudioManagerByBusID(std::int32_t inBusID)
{
    // The sign is tested before the cast, because -1 would become 4294967295 as an unsigned ID.
    if (inBusID < 0 || !IsBus(static_cast<std::uint32_t>(inBusID)))
        LException::Throw(kErrNilPointer);
    return LException::ThrowIfNil(BusMix(static_cast<std::uint32_t>(inBusID)));
}

std::string CAudioGeneratorManager::GetAudioBusDescriptor(std::int32_t inBusID)
{
    if (inBusID < 0 || !IsBus(static_cast<std::uint32_t>(inBusID)))
        return {};
    if (inBusID == 0)
        return AppResources::CopyLocalizedString(kStringsTable, "L&R Main Outputs");
    // The number is added outside the localized text, so one string serves the aux busses:
    // untranslated, bus 2 reads "Aux - 2".
    return AppResources::CopyLocalizedString(kStringsTable, "Aux ") + "- " + std::to_string(inBusID);
}

// ---- Making and removing the aux busses ---------------------------------------

void CAudioGeneratorManager::RemoveAuxBusses()
{
    // The aux windows go before the mixes, since each was made on the sends manager of its bus's
    // mix. Slot 0 is left out here and in the resize, so the master's window outlives a change of
    // the aux busses.
    for (std::size_t bus = 1; bus < mBusWindows.size(); ++bus)
        if (mBusWindows[bus])
            mBusWindows[bus]->hide();
    if (mBusWindows.size() > 1)
        mBusWindows.resize(1);
    mBusWindowsOnFirstUse.resize(mBusWindows.size());
    for (auto& output : mAuxOutputs) {
        // Polling stops while the mix still exists; the reset below may give up the last reference
        // to it.
        if (CAudioManager* mix = output->GetAudioManager())
            PollMix(mix, false);
        output.reset(); // leaves the router, then releases its mix
    }
    mAuxOutputs.clear();
    // The one entry left is bus 0's, and it starts cleared.
    mBusFlags.assign(1, AudioBusStatus{});
    mNumOfAuxBusses = 0;
}

// Builds the aux busses anew: inCount 3 gives three output managers, but four entries in the flag
// and window lists, because bus 0 has a slot there. It is all or none: an LException or a failed
// allocation removes the busses made so far and comes back as a status.
OSStatus CAudioGeneratorManager::InitializeAuxBusses(std::uint32_t inCount)
{
    RemoveAuxBusses();
    try {
        for (std::uint32_t bus = 1; bus <= inCount; ++bus) {
            mAuxOutputs.push_back(std::make_unique<CAudioOutputManager>());
            ++mNumOfAuxBusses;
            CAudioOutputManager& output = *mAuxOutputs.back();
            auto* mix = new CAudioManager;
            if (const OSStatus status = mix->Initialize(kMixBufferFrames, kDefaultNumOfEffectSlots, nullptr);
                status != kStatusNoErr) {
                // No output manager holds the mix yet, so this gives up the reference that came
                // with new.
                mix->Release(nullptr);
                LException::Throw(status);
            }
            output.SetAudioManager(mix);
            mix->Release(nullptr); // the output manager keeps it
            // The mix is turned on and polled before the router learns of its output.
            SendFlag(*mix, kAGCmdTurnOn, 1);
            PollMix(mix, true);
            LException::ThrowIfError(output.SignToAudioDriverRouter());
            // A driver that already exists was set up before this output, so the output is told of
            // it here.
            if (CAudioDriver* driver = CAudioDriverRouter::sGetAudioDriver())
                output.DoCommand(kIOMgrCmdDriverChanged, driver);
        }
        // The assign clears bus 0's flags too, while the resizes keep the master's window and its
        // first-use mark.
        mBusFlags.assign(mNumOfAuxBusses + 1, AudioBusStatus{});
        mBusWindows.resize(mNumOfAuxBusses + 1);
        mBusWindowsOnFirstUse.resize(mBusWindows.size());
    } catch (const LException& e) {
        RemoveAuxBusses();
        return static_cast<OSStatus>(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        RemoveAuxBusses();
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

// ---- Mute, solo, mono -------------------------------------------------------------

OSStatus CAudioGeneratorManager::GetAudioBusStatus(std::uint32_t inBusID, AudioBusStatus* outStatus)
{
    // On a bad argument the caller's record is left as it was.
    if (outStatus == nullptr || !IsBus(inBusID))
        return kStatusBadArgument;
    *outStatus = mBusFlags[inBusID];
    return kStatusNoErr;
}

bool CAudioGeneratorManager::IsAudioBusOnMute(std::uint32_t inBusID) const
{
    // This is the bus's own flag, not whether it is silent: a bus quieted by another one's solo
    // still gives false. An unknown bus gives false as well.
    return IsBus(inBusID) && mBusFlags[inBusID].mute != 0;
}

bool CAudioGeneratorManager::IsAudioBusOnSolo(std::uint32_t inBusID) const
{
    return IsBus(inBusID) && mBusFlags[inBusID].solo != 0;
}

bool CAudioGeneratorManager::IsAudioBusOnMono(std::uint32_t inBusID)
{
    // Mono is not kept in mBusFlags; the mix holds it and is asked each time.
    const CAudioManager* mix = IsBus(inBusID) ? BusMix(inBusID) : nullptr;
    return mix != nullptr && mix->IsMonoModeON();
}

OSStatus CAudioGeneratorManager::DoAudioBusToggleMute(std::uint32_t inBusID)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    // The flag is flipped before the sync, and stays flipped if the sync fails.
    mBusFlags[inBusID].mute = mBusFlags[inBusID].mute != 0 ? 0 : 1;
    return DoAudioBusSyncOnOffToMuteSolo();
}

OSStatus CAudioGeneratorManager::DoAudioBusToggleSolo(std::uint32_t inBusID)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    AudioBusStatus& flags = mBusFlags[inBusID];
    // Solo going on lifts the bus's own mute, which would win in the sync and keep the soloed bus
    // silent. The mute is not remembered: after mute, solo and solo again, both flags are 0.
    if (flags.solo == 0 && flags.mute != 0)
        flags.mute = 0;
    flags.solo = flags.solo != 0 ? 0 : 1;
    return DoAudioBusSyncOnOffToMuteSolo();
}

OSStatus CAudioGeneratorManager::DoAudioBusSyncOnOffToMuteSolo()
{
    // Whether a bus sounds depends on the other busses' solo flags, so one changed flag means
    // going over the whole set.
    bool anySolo = false;
    for (const AudioBusStatus& flags : mBusFlags)
        anySolo = anySolo || flags.solo != 0;
    try {
        for (std::uint32_t bus = 0; bus <= mNumOfAuxBusses; ++bus) {
            const AudioBusStatus& flags = mBusFlags[bus];
            // Mute wins over solo, and bus 0 takes part like the others. With bus 1 alone on solo
            // among busses 0 to 2, busses 0 and 2 get 1 and bus 1 gets 0; once no bus is on solo,
            // the mute flags alone decide.
            const bool silent = flags.mute != 0 || (anySolo && flags.solo == 0);
            SendFlag(*LException::ThrowIfNil(BusMix(bus)), kAMCmdMute, silent ? 1 : 0);
        }
    } catch (const LException& e) {
        return static_cast<OSStatus>(e.GetErrorCode());
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::DoAudioBusToggleMono(std::uint32_t inBusID)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    return DoAudioBusSetMono(inBusID, IsAudioBusOnMono(inBusID) ? 0 : 1);
}

OSStatus CAudioGeneratorManager::DoAudioBusSetMono(std::uint32_t inBusID, std::uint8_t inMono)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    CAudioManager* mix = BusMix(inBusID);
    if (mix == nullptr)
        return kErrNilPointer;
    std::uint32_t flag = inMono != 0 ? 1 : 0;
    return mix->DoCommand(kAMCmdSetMono, &flag);
}

// ---- Effects windows ----------------------------------------------------------------

CXAudioSendsMixerWnd* CAudioGeneratorManager::GetAudioBusEffxWndByBusID(std::uint32_t inBusID) const
{
    // A window still waiting for its first use gives null here too; HasAudioBusEffxWnd counts it
    // as present.
    return IsBus(inBusID) && inBusID < mBusWindows.size() ? mBusWindows[inBusID].get() : nullptr;
}

OSStatus CAudioGeneratorManager::CreateAudioBusEffxWnd(std::uint32_t inBusID)
{
    try {
        if (!IsBus(inBusID) || inBusID >= mBusWindows.size())
            LException::Throw(kErrNilPointer);
        // A second call keeps the existing window, so ShowHideAudioBusEffxWnd can call this before
        // each show.
        if (mBusWindows[inBusID])
            return kStatusNoErr;
        CAudioManager* mix = LException::ThrowIfNil(BusMix(inBusID));
        auto* chain = LException::ThrowIfNil(dynamic_cast<CAudioExtSendsMgr*>(mix->GetAudioSendsManager()));
        // The window is held here until its title is set, so an exception on the way deletes it
        // and leaves the bus's slot empty.
        std::unique_ptr<CXAudioSendsMixerWnd> window(
            LException::ThrowIfNil(CXAudioSendsMixerWnd::CreateWindow(nullptr, chain)));
        const std::string descriptor = GetAudioBusDescriptor(static_cast<std::int32_t>(inBusID));
        window->setWindowTitle(QString::fromStdString(descriptor.empty() ? "Effx" : descriptor + " - Effx"));
        mBusWindows[inBusID] = std::move(window);
        // The window now exists, so the mark that stood for it is taken back.
        if (inBusID < mBusWindowsOnFirstUse.size())
            mBusWindowsOnFirstUse[inBusID] = false;
    } catch (const LException& e) {
        DoErrorDebug(" CAudioGeneratorManager::CreateAudioBusEffxWnd() FAILED", e.GetErrorCode());
        return static_cast<OSStatus>(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        DoErrorDebug(" CAudioGeneratorManager::CreateAudioBusEffxWnd() FAILED", kStatusMemFull);
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::CreateAudioBusEffxWndOnFirstUse(std::uint32_t inBusID)
{
    if (!IsBus(inBusID) || inBusID >= mBusWindows.size())
        return kErrNilPointer;
    // Nothing is built here, just a mark set; the window is made by the first show or when the
    // project is written.
    if (!mBusWindows[inBusID]) {
        mBusWindowsOnFirstUse.resize(mBusWindows.size());
        mBusWindowsOnFirstUse[inBusID] = true;
    }
    return kStatusNoErr;
}

bool CAudioGeneratorManager::HasAudioBusEffxWnd(std::uint32_t inBusID) const
{
    return GetAudioBusEffxWndByBusID(inBusID) != nullptr ||
           (IsBus(inBusID) && inBusID < mBusWindowsOnFirstUse.size() && mBusWindowsOnFirstUse[inBusID]);
}

OSStatus CAudioGeneratorManager::ShowHideAudioBusEffxWnd(std::uint32_t inBusID, std::uint8_t inShow)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    if (inShow == 0) {
        // Hiding does not create a window: a bus without one is already as asked.
        if (CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(inBusID))
            window->hide();
        return kStatusNoErr;
    }
    if (const OSStatus status = CreateAudioBusEffxWnd(inBusID); status != kStatusNoErr)
        return status;
    if (CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(inBusID)) {
        window->show();
        SelectAudioBusEffxWnd(inBusID);
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::ShowHideAudioBusEffxWnd(std::uint32_t inBusID)
{
    return ShowHideAudioBusEffxWnd(inBusID, IsAudioBusEffxWndVisible(inBusID) ? 0 : 1);
}

OSStatus CAudioGeneratorManager::DoShowHideMixerWnd(std::uint32_t inBusID)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    // Three cases: a hidden or missing window is shown, a visible one that is not active comes to
    // the front, and the active one is hidden. Two calls on a window behind others thus raise it,
    // then hide it.
    if (!IsAudioBusEffxWndVisible(inBusID))
        return ShowHideAudioBusEffxWnd(inBusID, 1);
    if (IsAudioBusEffxWndSelected(inBusID))
        return ShowHideAudioBusEffxWnd(inBusID, 0);
    return SelectAudioBusEffxWnd(inBusID);
}

bool CAudioGeneratorManager::IsAudioBusEffxWndVisible(std::uint32_t inBusID) const
{
    const CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(inBusID);
    return window != nullptr && window->isVisible();
}

bool CAudioGeneratorManager::IsAudioBusEffxWndSelected(std::uint32_t inBusID) const
{
    const CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(inBusID);
    return window != nullptr && window->isVisible() && QApplication::activeWindow() == window;
}

OSStatus CAudioGeneratorManager::SelectAudioBusEffxWnd(std::uint32_t inBusID)
{
    if (!IsBus(inBusID))
        return kStatusBadArgument;
    if (CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(inBusID)) {
        window->raise();
        window->activateWindow();
    }
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::DoCloseAllBusEffxWnds()
{
    // The windows are hidden but kept, so a later show finds the same ones.
    for (auto& window : mBusWindows)
        if (window)
            window->hide();
    return kStatusNoErr;
}

OSStatus CAudioGeneratorManager::DoResetAllAudioBusEffx()
{
    for (std::uint32_t bus = 0; bus <= mNumOfAuxBusses; ++bus) {
        if (CXAudioSendsMixerWnd* window = GetAudioBusEffxWndByBusID(bus))
            window->hide();
        if (CAudioOutputManager* output = GetAudioOutputManagerByBusID(bus))
            output->DoResetIORedirection();
        if (CAudioManager* mix = BusMix(bus)) {
            mix->DoCommand(kAGCmdClearAllSendsEffects, nullptr);
            mix->DoCommand(kAGCmdResetToDefaults, nullptr);
        }
        // The flags are cleared in the loop but sent to the mixes after it, because a solo flag
        // still set on a later bus would silence those already reset.
        mBusFlags[bus] = AudioBusStatus{};
    }
    DoAudioBusSyncOnOffToMuteSolo();
    BroadcastMessageToGUI(kAGMgrMsgAllBusStatesChanged, nullptr, 0, 1);
    return kStatusNoErr;
}

// The bus commands: 546 to 549 with a pointer to the bus ID (none: nothing
// to do), 550 and 551 without a parameter.
OSStatus CAudioGeneratorManager::BusCommand(std::int32_t inCommand, const void* inParam)
{
    // These two commands are tested before the null check, which would otherwise drop them.
    if (inCommand == kAGMgrCmdResetAllBusEffx)
        return DoResetAllAudioBusEffx();
    if (inCommand == kAGMgrCmdCloseAllBusEffxWnds)
        return DoCloseAllBusEffxWnds();
    if (inParam == nullptr)
        return kStatusNoErr;
    const std::uint32_t bus = *static_cast<const std::uint32_t*>(inParam);
    switch (inCommand) {
    case kAGMgrCmdBusToggleMute:
        return DoAudioBusToggleMute(bus);
    case kAGMgrCmdBusToggleSolo:
        return DoAudioBusToggleSolo(bus);
    case kAGMgrCmdBusToggleMono:
        return DoAudioBusToggleMono(bus);
    // The caller must pass bus commands only: a number not named above ends here as the show or
    // hide command.
    default:
        return DoShowHideMixerWnd(bus);
    }
}
