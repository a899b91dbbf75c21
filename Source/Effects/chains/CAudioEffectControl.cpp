/*
 * Runs one effect slot, holding at most one effect with its window, MIDI hookup, scratch buffers
 * and an optional nested chain. Commands arrive at DoCommandSelf; a new effect is made before the
 * old one goes and is put in under the slot's lock, while ProcessAudioBuffers turns away cycles
 * that find the slot locked. Audio runs through the effect into mEffectOut, then perhaps through
 * the nested chain into mChainOut, and on to the output. Initialize has to make the buffers before
 * audio can run. Project data is read into a separate slot whose effect is then moved over.
 */
#include "CAudioEffectControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioEffect.h"
#include "CAudioSendsMgr.h"
#include "CBuiltInEffectCreators.h"
#include "CManagerGUI.h"
#include "CNumericalUtilities.h"
#include "CSlotPlugInManager.h"
#include "CTimePoller.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"
#include "ZeroedFloats.h"

namespace {

// Entry 1 of this list names an empty slot, and entry 12 stands in for a program name when there
// is no effect.
constexpr std::int16_t kDefaultNamesList = 6003;
constexpr std::int16_t kErrorList = 12011;
constexpr std::int16_t kNewEffectErrorIndex = 6;
// This number and the next belong to the effect's command set and go to mEffect->DoCommand. The
// slot itself is switched with kAGCmdTurnOn, which DoTurnOn passes on to the effect as
// kEffectCmdTurnOn.
constexpr std::int32_t kEffectCmdMidiPacket = 110;
constexpr std::int32_t kEffectCmdTurnOn = 108;

OSStatus Short(std::int32_t inCode)
{
    return ToShortStatus(inCode);
}

// Writes a Pascal string: a length byte, then the characters without a terminator. The length byte
// ends at 255, so a text of 300 bytes is cut to its first 255, and outName needs room for up to
// 256 bytes.
void CopyPString(StringPtr outName, const std::string& inText)
{
    const std::size_t n = std::min<std::size_t>(inText.size(), 255);
    outName[0] = static_cast<unsigned char>(n);
    std::memcpy(outName + 1, inText.data(), n);
}

std::string PToString(ConstStringPtr inName)
{
    return std::string(reinterpret_cast<const char*>(inName + 1), inName[0]);
}

// Relies on the plug-in kinds lying together in the enum, from kKindVSTEffect to
// kKindUnitInstrument. ReleaseEffect uses the answer to choose how an effect is given back and
// DoReceiveMIDIPacket to choose whether it gets MIDI, so a kind added inside that range counts as
// a plug-in for both.
bool IsPlugInKind(std::int32_t inKind)
{
    return inKind >= CAudioEffectControl::kKindVSTEffect && inKind <= CAudioEffectControl::kKindUnitInstrument;
}

} // namespace

CAudioEffectControl::CAudioEffectControl()
{
    mIDCode = kSlotIDCode;
}

CAudioEffectControl::~CAudioEffectControl()
{
    mOn.store(0);
    Lock(); // stays raised: the audio thread skips the slot from here on
    UnsignToMIDIIn();
    // Needs mKind and mEffectManager as they stand, since they decide how the effect is given
    // back. The buffers go last, after the effect and the nested chain that work on them.
    ReleaseEffect();
    mWindow.reset();
    SetAudioSendsManager(nullptr);
    DeallocateAudioBuffers();
}

// Makes the buffers and, unless inChainSlots is zero, a nested chain of that many slots. The
// chain's own Initialize takes the frames first and the slots second, the reverse of this method.
// mChainSlots is set only once the chain stands; ReadProjectData uses it to build its staging slot
// to the same size.
OSStatus CAudioEffectControl::Initialize(std::uint32_t inChainSlots, std::uint32_t inFrames)
{
    OSStatus status = AllocateAudioBuffers(inFrames, 2);
    if (status == kStatusNoErr && inChainSlots != 0) {
        try {
            auto chain = std::make_unique<CAudioSendsMgr>();
            status = chain->Initialize(inFrames, inChainSlots, this, 1);
            if (status == kStatusNoErr) {
                std::uint32_t on = 1;
                chain->DoCommand(kAGCmdTurnOn, &on);
                SetAudioSendsManager(std::move(chain));
                mChainSlots = inChainSlots;
            }
        } catch (const std::bad_alloc&) {
            status = kStatusMemFull;
        }
    }
    if (status != kStatusNoErr)
        DoErrorDebug(" CAudioEffectControl::Initialize failed", status);
    return status;
}

// ---- Buffers ---------------------------------------------------------------------------------

OSStatus CAudioEffectControl::AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels)
{
    // The old buffers go first, which also sets mBufferFrames to 0. It stays 0 if anything below
    // fails, so a non-zero mBufferFrames means that all four buffers exist. inChannels is only
    // tested for zero; two channels are made whatever its value.
    DeallocateAudioBuffers();
    if (inFrames == 0 || inChannels == 0) {
        DoErrorDebug("ERROR: TRYING to allocate array with zero length", kStatusZeroLength);
        return kStatusZeroLength;
    }
    StLockableLocker locker(*this);
    for (int c = 0; c < 2; ++c) {
        mEffectOut[c] = MakeZeroedFloats(inFrames).release();
        mChainOut[c] = MakeZeroedFloats(inFrames).release();
        if (mEffectOut[c] == nullptr || mChainOut[c] == nullptr) {
            // Frees what was made so far, including the pair that failed: with c at 1, made runs
            // over 0 and 1. The length passed is inFrames, because mBufferFrames is still 0 here.
            for (int made = 0; made <= c; ++made) {
                FreeZeroedFloats(mEffectOut[made], inFrames);
                FreeZeroedFloats(mChainOut[made], inFrames);
                mEffectOut[made] = mChainOut[made] = nullptr;
            }
            return kStatusMemFull;
        }
    }
    mBufferChannels = 2;
    mBufferFrames = inFrames;
    mBuffersIn = false;
    // An effect that is already in the slot does not pass through the DoNew methods again, so its
    // new buffers are brought in here.
    if (mEffect != nullptr)
        BringBuffersIn();
    return kStatusNoErr;
}

// Writes zeros through all four buffers once per allocation; mBuffersIn remembers that until
// AllocateAudioBuffers clears it. An empty slot can do without, since ProcessAudioBuffers then
// copies input to output without using them. The nested chain is asked on every call, provided it
// is a CAudioExtSendsMgr.
void CAudioEffectControl::BringBuffersIn()
{
    StLockableLocker locker(*this);
    if (!mBuffersIn && mBufferFrames != 0) {
        for (int c = 0; c < 2; ++c) {
            std::fill_n(mEffectOut[c], mBufferFrames, 0.0f);
            std::fill_n(mChainOut[c], mBufferFrames, 0.0f);
        }
        mBuffersIn = true;
    }
    if (auto* chain = dynamic_cast<CAudioExtSendsMgr*>(GetAudioSendsManager()))
        chain->BringBuffersIn();
}

void CAudioEffectControl::DeallocateAudioBuffers()
{
    StLockableLocker locker(*this);
    // FreeZeroedFloats wants the length as well as the pointer, so mBufferFrames must keep the
    // value the buffers were made with until the loop is done.
    for (int c = 0; c < 2; ++c) {
        FreeZeroedFloats(mEffectOut[c], mBufferFrames);
        FreeZeroedFloats(mChainOut[c], mBufferFrames);
        mEffectOut[c] = mChainOut[c] = nullptr;
    }
    mBufferChannels = 0;
    mBufferFrames = 0;
}

// ---- Queries --------------------------------------------------------------------------------

CSlotPlugInManager* CAudioEffectControl::VSTManager()
{
    return CSlotPlugInManager::GetVSTPlugInManager();
}

CSlotPlugInManager* CAudioEffectControl::AUManager()
{
    return CSlotPlugInManager::GetAUPlugInManager();
}

const CPlugInFolder* CAudioEffectControl::GetVSTEffectFolders() const
{
    const CSlotPlugInManager* manager = VSTManager();
    return manager != nullptr ? manager->GetEffectFolders() : nullptr;
}

const CPlugInFolder* CAudioEffectControl::GetAUEffectFolders() const
{
    const CSlotPlugInManager* manager = AUManager();
    return manager != nullptr ? manager->GetEffectFolders() : nullptr;
}

OSStatus CAudioEffectControl::GetAudioEffectName(StringPtr outName) const
{
    if (outName == nullptr)
        return kStatusBadArgument;
    if (mKind == kKindNone || mEffect == nullptr) {
        // The lookup can come back empty or with "Unknown Error". Both are replaced by a fixed
        // text, so an empty slot has a name to show.
        std::string text = CAppError::GetListTextWithFallback(kDefaultNamesList, 1);
        if (text.empty() || text == "Unknown Error")
            text = "No Effect";
        CopyPString(outName, text);
        return kStatusNoErr;
    }
    // Put in first, so that outName holds a valid two-character string if the effect returns
    // without writing a name.
    CopyPString(outName, " -");
    return mEffect->GetEffectName(outName);
}

std::uint32_t CAudioEffectControl::GetNumOfPrograms() const
{
    return mEffect != nullptr ? mEffect->GetNumOfPrograms() : 0;
}

std::uint32_t CAudioEffectControl::GetCurrentProgram() const
{
    return mEffect != nullptr ? mEffect->GetCurrentProgram() : 0;
}

OSStatus CAudioEffectControl::GetProgramName(std::uint32_t inProgram, StringPtr outName) const
{
    if (mEffect == nullptr) {
        // The caller gets a text it can show together with the error status.
        if (outName != nullptr)
            CopyPString(outName, CAppError::GetListTextWithFallback(kDefaultNamesList, 12));
        return kStatusMissingObject;
    }
    return mEffect->GetProgramName(inProgram, outName);
}

void CAudioEffectControl::GetPrecEffectChannelGain(float* outLeft, float* outRight) const
{
    if (outLeft != nullptr)
        *outLeft = mPreGain[0];
    if (outRight != nullptr)
        *outRight = mPreGain[1];
}

float CAudioEffectControl::GetEffectInputChannelGain(std::uint16_t inChannel) const
{
    return mEffect != nullptr ? mEffect->GetInputChannelGain(inChannel) : 0.0f;
}

std::uint32_t CAudioEffectControl::GetNumOfVSTEffects() const
{
    const CSlotPlugInManager* manager = VSTManager();
    return manager != nullptr ? manager->GetNumOfEffects() : 0;
}

OSStatus CAudioEffectControl::GetVSTEffectName(std::uint32_t inIndex, StringPtr outName) const
{
    const CSlotPlugInManager* manager = VSTManager();
    return manager != nullptr ? manager->GetEffectName(inIndex, outName) : kStatusMissingObject;
}

OSStatus CAudioEffectControl::GetVSTSynthName(std::uint32_t inIndex, StringPtr outName) const
{
    const CSlotPlugInManager* manager = VSTManager();
    return manager != nullptr ? manager->GetSynthName(inIndex, outName) : kStatusMissingObject;
}

bool CAudioEffectControl::GetVSTEffxIndex(std::uint32_t* outIndex) const
{
    // For the VST kinds mEffectID is the plug-in's unique ID, not its place in the list, so the
    // index is looked up afresh on each call. For any other kind the answer is false and outIndex
    // is not touched.
    return mKind == kKindVSTEffect && GetVSTIndexByUniqueID(0, mEffectID, outIndex);
}

bool CAudioEffectControl::GetVSTInstIndex(std::uint32_t* outIndex) const
{
    return mKind == kKindVSTInstrument && GetVSTIndexByUniqueID(1, mEffectID, outIndex);
}

std::uint32_t CAudioEffectControl::GetNumOfAUEffects() const
{
    const CSlotPlugInManager* manager = AUManager();
    return manager != nullptr ? manager->GetNumOfEffects() : 0;
}

OSStatus CAudioEffectControl::GetAUEffectName(std::uint32_t inIndex, StringPtr outName) const
{
    const CSlotPlugInManager* manager = AUManager();
    return manager != nullptr ? manager->GetEffectName(inIndex, outName) : kStatusMissingObject;
}

OSStatus CAudioEffectControl::GetAUSynthName(std::uint32_t inIndex, StringPtr outName) const
{
    const CSlotPlugInManager* manager = AUManager();
    return manager != nullptr ? manager->GetSynthName(inIndex, outName) : kStatusMissingObject;
}

bool CAudioEffectControl::GetVSTIndexByUniqueID(std::uint16_t inInstrument, std::int32_t inUniqueID,
                                                std::uint32_t* outIndex) const
{
    const CSlotPlugInManager* manager = VSTManager();
    if (manager == nullptr)
        return false;
    return manager->GetPlugInIndexByUniqueID(inInstrument != 0 ? 1 : 0, inUniqueID, outIndex);
}

std::uint32_t CAudioEffectControl::GetIOLatency() const
{
    return mEffect != nullptr ? mEffect->GetIOLatency() : 0;
}

bool CAudioEffectControl::MustRenderRealTimeOnly() const
{
    return mEffect != nullptr && mEffect->MustRenderRealTimeOnly();
}

std::uint32_t CAudioEffectControl::CurrentSampleRate() const
{
    // Zero means that no rate was set on this slot, and the driver's output rate stands in. The
    // DoNew methods create their effects with whatever this returns.
    if (mSampleRate != 0)
        return mSampleRate;
    return static_cast<std::uint32_t>(CAudioDriverRouter::sGetAudioDriverOutSampleRate());
}

// ---- Effects ---------------------------------------------------------------------------------

void CAudioEffectControl::MakeWindow(CEffectSlotWindow::Kind inKind, const char* inTitle)
{
    // mWindow can be null after this call, when there is no factory or the factory returns
    // nothing. The methods that show, close, move or save the window therefore test it first.
    mWindow.reset();
    if (CEffectSlotWindow::Factory factory = CEffectSlotWindow::GetFactory(); factory != nullptr) {
        mWindow.reset(factory(this, mEffect, inKind));
        if (mWindow)
            mWindow->SetTitle(inTitle);
    }
}

// Takes the effect out of the slot, then gives it up. The pointer is cleared under the lock, so a
// later audio cycle finds no effect, and only then is the object unhooked and disposed of. mKind
// must still be that of the departing effect, because it decides between the manager and a plain
// Release; DoDisposeEffect resets it only after this call.
void CAudioEffectControl::ReleaseEffect()
{
    if (mEffect == nullptr)
        return;
    CAudioEffect* effect = mEffect;
    {
        StLockableLocker locker(*this); // the audio thread has left the effect
        mEffect = nullptr;
    }
    effect->RemoveReceiver(this);
    CTimePoller::RemoveReceiverToTimePoller(effect);
    // A plug-in goes back to the manager that made it.
    CSlotPlugInManager* manager = mEffectManager;
    mEffectManager = nullptr;
    if (IsPlugInKind(mKind) && manager != nullptr)
        manager->DisposePlugInInstance(&effect);
    else
        effect->Release(nullptr);
}

OSStatus CAudioEffectControl::DoDisposeEffect()
{
    if (IsAudioGeneratorOn()) {
        std::uint32_t off = 0;
        DoCommand(kAGCmdTurnOn, &off);
    }
    if (IsItSignedToMIDIIn())
        UnsignToMIDIIn();
    if (mEffect != nullptr) {
        if (mWindow && mWindow->IsVisible())
            mWindow->Close();
        std::uint32_t off = 0;
        // Reaches the effect even when the slot was already off and the command at the top was
        // skipped.
        mEffect->DoCommand(kEffectCmdTurnOn, &off);
        // The gains are zeroed only when there was an effect to remove. ReadRecordInPlace counts
        // on that: it stores the record's gains in the emptied slot, and the dispose call inside
        // the DoNew methods then leaves them alone.
        mPreGain[0] = mPreGain[1] = 0.0f;
        ReleaseEffect();
    }
    mWindow.reset();
    mEffectID = 0;
    mKind = kKindNone;
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoNewIntEffect(std::int32_t inID)
{
    // The effect in the slot stays until the new one stands.
    const std::uint32_t rate = CurrentSampleRate();
    CAudioEffect* effect = nullptr;
    const OSStatus status = CBuiltInEffectCreators::CreateEffect(inID, rate, &effect);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioEffectController::DoNewEffect failed", status);
        return status;
    }
    DoDisposeEffect();
    {
        // Buffers, effect, kind and ID change together under the lock, so an audio cycle cannot
        // meet the new effect before its buffers are ready or find it paired with the old kind.
        StLockableLocker locker(*this);
        BringBuffersIn();
        mEffect = effect;
        mKind = kKindBuiltIn;
        mEffectID = inID;
    }
    Str255 name{};
    if (effect->GetEffectName(name) != kStatusNoErr)
        name[0] = 0;
    MakeWindow(CEffectSlotWindow::Kind::kBuiltIn, PToString(name).c_str());
    effect->DoLoadDefaultBank();
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoNewVSTPlugIn(std::int32_t inIndex, std::uint8_t inInstrument)
{
    const std::uint32_t rate = CurrentSampleRate();
    CSlotPlugInManager* manager = VSTManager();
    // Without a manager no plug-in can be made: the slot is emptied and kStatusNoErr comes back
    // from the dispose. A negative index is refused instead, and leaves the slot as it was.
    if (manager == nullptr)
        return DoDisposeEffect();
    if (inIndex < 0)
        return kStatusBadArgument;
    const std::uint8_t instrument = inInstrument != 0 ? 1 : 0;
    const auto index = static_cast<std::uint32_t>(inIndex);
    CAudioEffect* effect = manager->CreatePlugInInstance(instrument, index, static_cast<float>(rate));
    if (effect == nullptr)
        return kStatusNoInstance;
    std::int32_t uniqueID = 0;
    const OSStatus idStatus = manager->GetPlugInUniqueIDByIndex(instrument, index, &uniqueID);
    if (idStatus != kStatusNoErr) {
        DoErrorDebug("CAudioEffectController::DoNewEffect failed", idStatus);
        // The instance is not in the slot yet, so ReleaseEffect would not find it. It has to go
        // back to its manager here, while the old effect stays in place.
        manager->DisposePlugInInstance(&effect);
        return idStatus;
    }
    DoDisposeEffect();
    {
        StLockableLocker locker(*this);
        BringBuffersIn();
        mEffect = effect;
        mKind = instrument != 0 ? kKindVSTInstrument : kKindVSTEffect;
        // The unique ID is kept rather than inIndex, because WriteProjectData saves it and the
        // plug-in may have another place in the list when the project is read again.
        mEffectID = uniqueID;
        mEffectManager = manager;
    }
    Str255 name{};
    if ((instrument != 0 ? manager->GetSynthName(index, name) : manager->GetEffectName(index, name)) !=
        kStatusNoErr)
        name[0] = 0;
    // A plug-in without an editor of its own is accepted: the generic
    // parameter view shows it.
    MakeWindow(CEffectSlotWindow::Kind::kVSTEditor, (PToString(name) + " Editor").c_str());
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoNewAUPlugIn(std::int32_t inIndex, std::uint8_t inInstrument)
{
    const std::uint32_t rate = CurrentSampleRate();
    CSlotPlugInManager* manager = AUManager();
    if (manager == nullptr)
        return DoDisposeEffect();
    if (inIndex < 0)
        return kStatusBadArgument;
    const std::uint8_t instrument = inInstrument != 0 ? 1 : 0;
    const auto index = static_cast<std::uint32_t>(inIndex);
    CAudioEffect* effect = manager->CreatePlugInInstance(instrument, index, static_cast<float>(rate));
    if (effect == nullptr)
        return kStatusNoInstance;
    DoDisposeEffect();
    {
        StLockableLocker locker(*this);
        BringBuffersIn();
        mEffect = effect;
        mKind = instrument != 0 ? kKindUnitInstrument : kKindUnitEffect;
        // Unlike the VST kinds, an audio unit is remembered by its list index. That number holds
        // only for the current list, so WriteProjectData exchanges it for a description before
        // saving.
        mEffectID = inIndex;
        mEffectManager = manager;
    }
    Str255 name{};
    if ((instrument != 0 ? manager->GetSynthName(index, name) : manager->GetEffectName(index, name)) !=
        kStatusNoErr)
        name[0] = 0;
    // The name comes from the manager's list, and is left empty if the lookup failed, which gives
    // the title " Editor". A unit without an editor of its own gets the generic window kind.
    MakeWindow(effect->HasCustomEditor() ? CEffectSlotWindow::Kind::kUnitEditor
                                         : CEffectSlotWindow::Kind::kUnitGeneric,
               (PToString(name) + " Editor").c_str());
    return kStatusNoErr;
}

// Hooks up the effect that now stands in the slot, or makes sure the slot is off if it was
// emptied. Switching on takes two direct steps, first the effect and then
// CAudioIOProcessor::DoTurnOn; this class's own DoTurnOn would send the effect its command a
// second time.
void CAudioEffectControl::AfterNewEffect()
{
    if (mEffect != nullptr) {
        mEffect->AddReceiver(this);
        double balance = 1.0;
        DoCommand(kAIOPCmdSetBalance, &balance);
        CTimePoller::AddReceiverToTimePoller(mEffect);
        std::uint32_t on = 1;
        mEffect->DoCommand(kEffectCmdTurnOn, &on);
        if (!IsAudioGeneratorOn())
            CAudioIOProcessor::DoTurnOn(1);
        if (mEffect->ItWantsMidi())
            SignToMIDIIn();
    } else if (IsAudioGeneratorOn()) {
        std::uint32_t off = 0;
        DoCommand(kAGCmdTurnOn, &off);
    }
}

OSStatus CAudioEffectControl::DoNewEffect(const NewEffectMsg* inMsg)
{
    // The steps below take the lock again while this one is held, so it has to nest. Every path
    // must also reach the Unlock at the end: a return from the middle would leave the slot locked,
    // and ProcessAudioBuffers would go on answering kStatusLocked.
    Lock(); // the audio thread skips the slot until the new effect stands
    OSStatus status = kStatusNoErr;
    if (inMsg == nullptr) {
        status = Short(kStatusNilPointer);
    } else {
        switch (inMsg->kind) {
        case kKindBuiltIn:
            status = DoNewIntEffect(inMsg->id);
            break;
        case kKindVSTEffect:
        case kKindVSTInstrument:
            status = DoNewVSTPlugIn(inMsg->id, inMsg->kind == kKindVSTInstrument ? 1 : 0);
            break;
        case kKindUnitEffect:
        case kKindUnitInstrument:
            status = DoNewAUPlugIn(inMsg->id, inMsg->kind == kKindUnitInstrument ? 1 : 0);
            break;
        // kKindNone, and any kind not listed above, empties the slot.
        default:
            status = DoDisposeEffect();
            break;
        }
    }
    // A failed change leaves the slot with the effect it had.
    // (A plug-in that cannot be made has a code without text of its own.)
    if (status != kStatusNoErr && (status == kStatusNoInstance || !DoErrorByCode(status)))
        DoErrorByID(kErrorList, kNewEffectErrorIndex, status);
    // Also runs after a plain dispose, where it finds no effect and switches the slot off if it is
    // still on.
    if (status == kStatusNoErr)
        AfterNewEffect();
    Unlock();
    return status;
}

// ---- Settings --------------------------------------------------------------------------------

OSStatus CAudioEffectControl::DoSetProgram(std::uint32_t inProgram)
{
    if (mEffect == nullptr)
        return kStatusNoEffectForProgram;
    // The slot stops listening for the length of the command, so it does not receive what the
    // effect broadcasts about a change the slot itself asked for. It must be added back whatever
    // the status, or it would hear nothing more from this effect.
    mEffect->RemoveReceiver(this);
    const OSStatus status = mEffect->DoCommand(kEffCmdSetCurrentProgram, &inProgram);
    mEffect->AddReceiver(this);
    return status;
}

OSStatus CAudioEffectControl::DoSetProgramName(ConstStringPtr inName)
{
    if (mEffect == nullptr)
        return kStatusNoEffectForProgram;
    mEffect->RemoveReceiver(this);
    const OSStatus status = mEffect->DoCommand(kEffCmdSetProgramName, const_cast<unsigned char*>(inName));
    mEffect->AddReceiver(this);
    return status;
}

OSStatus CAudioEffectControl::DoOpenEditWnd()
{
    if (mWindow)
        mWindow->Show();
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoCloseEditWnd()
{
    if (mWindow && mWindow->IsVisible())
        mWindow->Close();
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoSetPrecEffectChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel)
{
    if (inGain == nullptr)
        return kStatusBadArgument;
    // An unchanged gain is answered like a channel above 1: nothing is stored and
    // kStatusAlreadyOpen is returned. ReadRecordInPlace sets its gains without looking at that
    // status, so a stored gain equal to the current one does not stop the reading.
    if (inChannel > 1 || mPreGain[inChannel] == inGain->gain)
        return kStatusAlreadyOpen;
    mPreGain[inChannel] = inGain->gain;
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoSetVMeterMonitorFlag(std::int32_t inFlag)
{
    mMeterMonitor = inFlag;
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoTurnOn(std::uint8_t inOn)
{
    if (mEffect != nullptr) {
        std::uint32_t flag = inOn != 0 ? 1 : 0;
        // The effect is asked before the processor. If it refuses, the slot keeps its present on
        // or off state and the caller still gets kStatusNoErr.
        if (mEffect->DoCommand(kEffectCmdTurnOn, &flag) != kStatusNoErr)
            return kStatusNoErr;
    }
    const OSStatus status = CAudioIOProcessor::DoTurnOn(inOn);
    if (inOn == 0) {
        // The chain passes an off (or emptied) slot over and feeds its meters
        // no more: they fall to silence instead of holding the last level.
        StLockableLocker locker(*this); // a cycle still metering the slot has left
        SetLastVMeterLevels(nullptr, 0, 0);
    }
    return status;
}

OSStatus CAudioEffectControl::DoClearProcessorHistorySelf()
{
    return mEffect != nullptr ? mEffect->DoCommand(kAIOPCmdClearHistory, nullptr) : kStatusNoErr;
}

OSStatus CAudioEffectControl::DoSetSampleRate(std::uint32_t inRate)
{
    StLockableLocker locker(*this);
    // Kept even when the slot is empty, because the next effect is created with it. A rate of 0
    // goes back to following the driver: with the driver at 48000, the effect is sent 48000 and
    // not 0.
    mSampleRate = inRate;
    if (mEffect == nullptr)
        return kStatusNoErr;
    std::uint32_t rate = CurrentSampleRate();
    return mEffect->DoCommand(kAIOPCmdSetSampleRate, &rate);
}

OSStatus CAudioEffectControl::DoReceiveMIDIPacket(const MIDIPacket* inPacket)
{
    // Built-in effects take no MIDI.
    if (mEffect != nullptr && IsPlugInKind(mKind))
        return mEffect->DoCommand(kEffectCmdMidiPacket, const_cast<MIDIPacket*>(inPacket));
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kAGCmdTurnOn:
        if (inParam == nullptr)
            return kStatusNoErr;
        // Only the low byte counts: a value of 1 switches on, while 256 is masked to 0 and
        // switches off.
        return DoTurnOn(static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu));
    case kAGCmdResetToDefaults:
    case kAIOPCmdSetInputGainLeft:
    case kAIOPCmdSetInputGainRight:
    case kAIOPCmdSetBalance:
        // These commands go to both. The effect comes first and its answer is dropped; the status
        // returned is the processor's.
        if (mEffect != nullptr)
            mEffect->DoCommand(inMessage, inParam);
        return CAudioIOProcessor::DoCommandSelf(inMessage, inParam);
    case kSlotCmdNewEffect:
        return DoNewEffect(static_cast<const NewEffectMsg*>(inParam));
    case kSlotCmdDisposeEffect: {
        StLockableLocker locker(*this);
        return DoDisposeEffect();
    }
    case kSlotCmdSetProgram:
    case kSlotCmdSetPreGainLeft:
    case kSlotCmdSetPreGainRight:
    case kSlotCmdSetVMeterMonitor:
        // One null test serves all four commands, since each reads through inParam below. What it
        // points to differs: an unsigned 32-bit program number, a signed 32-bit monitor flag, or a
        // SetGainMsg for the two gains.
        if (inParam == nullptr) {
            DoErrorDebug("Error: invalid parameter in CAudioEffectControl::DoCommandSelf()!", kStatusBadArgument);
            return kStatusBadArgument;
        }
        if (inMessage == kSlotCmdSetProgram)
            return DoSetProgram(*static_cast<const std::uint32_t*>(inParam));
        if (inMessage == kSlotCmdSetVMeterMonitor)
            return DoSetVMeterMonitorFlag(*static_cast<const std::int32_t*>(inParam));
        return DoSetPrecEffectChannelGain(static_cast<const SetGainMsg*>(inParam),
                                          inMessage == kSlotCmdSetPreGainLeft ? 0 : 1);
    case kSlotCmdSetProgramName:
        if (inParam != nullptr)
            DoSetProgramName(static_cast<ConstStringPtr>(inParam));
        return kStatusNoErr;
    case kSlotCmdOpenEditWnd:
        return DoOpenEditWnd();
    case kSlotCmdCloseEditWnd:
        return DoCloseEditWnd();
    case kSlotCmdSetManagerToGainGUI:
        if (mEffect == nullptr || inParam == nullptr)
            return kStatusMissingObject;
        static_cast<CManagerGUI*>(inParam)->SetManager(mEffect);
        return kStatusNoErr;
    case kSlotCmdLoadPreset:
    case kSlotCmdLoadBank: {
        // The open dialog on the given window; the views then show the
        // programs the file brought.
        if (mEffect == nullptr)
            return kStatusNoErr;
        const OSStatus status = inMessage == kSlotCmdLoadPreset ? mEffect->DoLoadPreset(inParam)
                                                                : mEffect->DoLoadBank(inParam);
        // Sent whatever the status was, so the views also match the effect after a load that
        // failed.
        BroadcastMessageToGUI(kSlotMsgRefresh, nullptr, 0, 0);
        return status;
    }
    case kSlotCmdSavePreset:
        return mEffect != nullptr ? mEffect->DoSavePreset(inParam, nullptr) : kStatusNoErr;
    case kSlotCmdSaveBank:
        return mEffect != nullptr ? mEffect->DoSaveBank(inParam, nullptr) : kStatusNoErr;
    default:
        return CAudioIOProcessor::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Audio -----------------------------------------------------------------------------------

OSStatus CAudioEffectControl::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                  std::uint16_t inChannels, std::uint32_t inFrames,
                                                  std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                                  std::uint8_t inAsync)
{
    // Zeroed ahead of the tests, so a caller that passes outProduced reads 0 frames from a cycle
    // that is turned away, and from one that finds the slot off.
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusZeroFrames;
    // Tested before mEffect and the buffers are looked at, because other methods replace them
    // under the lock. The cycle is skipped rather than made to wait.
    if (IsLocked())
        return kStatusLocked;
    if (inInput == nullptr || outOutput == nullptr || outProduced == nullptr)
        return Short(kStatusNilPointer);
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    if (!IsAudioGeneratorOn() || channels == 0)
        return kStatusNoErr;
    if (mEffectOut[0] == nullptr)
        return kStatusBuffersNotReady;
    // Never more than the scratch buffers hold. With mBufferFrames at 512 and inFrames at 1024, at
    // most 512 frames are processed, and the caller learns the number from outProduced.
    const std::uint32_t frames = std::min(inFrames, mBufferFrames);
    // The meters are fed from the input, ahead of the effect, and only while mMeterMonitor is 0.
    if (mMeterMonitor == 0)
        SetLastVMeterLevels(inInput, channels, frames);
    // A slot that is on but empty passes its input straight through, and inAdd still decides
    // whether that replaces the output or is added to it.
    if (mEffect == nullptr) {
        CNumericalUtilities::CopyBufferArray(inInput, outOutput, channels, frames, inAdd);
        *outProduced = frames;
        return kStatusNoErr;
    }
    // The effect renders into mEffectOut with adding off; inAdd is applied once, in the final
    // copy. Handing it on here would add the new audio to what the last cycle left in the scratch
    // buffer.
    std::uint32_t produced = 0;
    if (inAsync != 0)
        mEffect->ProcessAudioBuffersASync(inPosition, inInput, mEffectOut, channels, frames, frames, &produced, 0,
                                          inSampleRate);
    else
        mEffect->ProcessAudioBuffersSync(inPosition, inInput, mEffectOut, channels, frames, frames, &produced, 0,
                                         inSampleRate);
    // An effect that reports more than it was asked for is held to frames, since the chain and the
    // final copy take this number as the length to read from buffers of limited size.
    produced = std::min(produced, frames);
    // Stays on the effect's own output unless the nested chain ran without an error. A chain that
    // is missing, off, idle or failing is thus passed over, and the effect is still heard.
    float** result = mEffectOut;
    CAudioInsertChain* chain = GetAudioSendsManager();
    if (produced > 0 && chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        std::uint32_t chainProduced = 0;
        if (chain->ProcessAudioBuffersASync(inPosition, mEffectOut, mChainOut, channels, produced, produced,
                                            &chainProduced, 0, inSampleRate) == kStatusNoErr)
            result = mChainOut;
    }
    if (produced > 0)
        CNumericalUtilities::CopyBufferArray(result, outOutput, channels, produced, inAdd);
    *outProduced = produced;
    return kStatusNoErr;
}

OSStatus CAudioEffectControl::FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                               std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                               float inSampleRate)
{
    // The same arrays serve as input and output. ProcessAudioBuffers allows for that with an
    // effect in the slot, because it renders into its scratch buffers and writes the output only
    // at the end.
    return ProcessAudioBuffersASync(inPosition, ioBuffers, ioBuffers, inChannels, inFrames, inFrames, outProduced,
                                    inAdd, inSampleRate);
}

// ---- Project data ----------------------------------------------------------------------------

OSStatus CAudioEffectControl::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        // The record holds the processor's own data, the ID code, the version, both gains, the
        // monitor flag and the kind, then the parts that depend on the kind. ReadRecordInPlace
        // reads the same order, so a change to one needs the same change in the other, and a new
        // version number if old projects are to stay readable.
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioIOProcessor::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(kSlotIDCode) << kCAudioEffectControlProjectVers3 << mPreGain[0] << mPreGain[1]
                  << static_cast<int>(mMeterMonitor) << static_cast<int>(mKind);
        if (mKind == kKindBuiltIn || mKind == kKindVSTEffect || mKind == kKindVSTInstrument) {
            *inStream << static_cast<int>(mEffectID);
        } else if (mKind == kKindUnitEffect || mKind == kKindUnitInstrument) {
            // mEffectID is only a list index here, so the words that describe the unit are saved
            // in its place.
            CSlotPlugInManager::UnitDescription description;
            const OSStatus status =
                mEffectManager == nullptr
                    ? kStatusGeneralFailure
                    : mEffectManager->GetPlugInDescriptionByIndex(mKind == kKindUnitInstrument ? 1 : 0,
                                                              static_cast<std::uint32_t>(mEffectID), &description);
            if (status != kStatusNoErr) {
                DoErrorDebug("ERROR: wrong mAudioEffectID into CAudioEffectControl::WriteProjectData",
                             kStatusGeneralFailure);
                // An emptied description is written rather than giving up, so the record keeps its
                // layout and the fields after it stay where the reader looks for them.
                description = {};
            }
            for (std::uint32_t word : description.words)
                *inStream << static_cast<unsigned int>(word);
        }
        // The record of an empty slot ends with the kind, and ReadRecordInPlace stops at the same
        // point.
        if (mKind != kKindNone) {
            const bool visible = mWindow && mWindow->IsVisible();
            const Rect bounds = mWindow ? mWindow->GetBounds() : Rect{};
            *inStream << static_cast<int>(visible ? 1 : 0) << bounds;
            LException::ThrowIfNil(mEffect);
            // No length is stored for the effect's data, and the on flag follows it directly. The
            // effect must therefore read back exactly as many bytes as it writes here.
            LException::ThrowIfError(mEffect->WriteProjectData(inStream, nullptr));
            *inStream << static_cast<int>(IsAudioGeneratorOn() ? 1 : 0);
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::WriteProjectData", e.GetErrorCode());
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

OSStatus CAudioEffectControl::ReadRecordInPlace(CXStream* inStream)
{
    // Changes this slot while it reads, so a failure can leave the slot half set and the stream's
    // marker in mid-record. ReadProjectData therefore calls it on a staging slot, and on failure
    // rewinds the stream and drops that slot.
    try {
        LException::ThrowIfNil(inStream);
        {
            StLockableLocker locker(*this);
            DoDisposeEffect();
        }
        LException::ThrowIfError(CAudioIOProcessor::ReadProjectData(inStream, nullptr));
        int idCode = 0;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != kSlotIDCode)
            return kStatusWrongKind;
        float version = 0.0f;
        float gain0 = 0.0f;
        float gain1 = 0.0f;
        int monitor = 1;
        *inStream >> version >> gain0 >> gain1 >> monitor;
        SetGainMsg gain{gain0};
        DoCommand(kSlotCmdSetPreGainLeft, &gain);
        gain.gain = gain1;
        DoCommand(kSlotCmdSetPreGainRight, &gain);
        std::int32_t monitorFlag = monitor;
        DoCommand(kSlotCmdSetVMeterMonitor, &monitorFlag);

        int kind = kKindNone;
        std::int32_t target = 0; // built-in ID or list index
        // The first version has a kind and an ID but no window state and no on flag. A VST ID is
        // exchanged for the plug-in's present list index, as DoNewVSTPlugIn expects: an ID found
        // at place 7 gives a target of 7. For other kinds the stored number is used as it is.
        if (version == kProjectVers1) {
            int id = 0;
            *inStream >> kind >> id;
            target = id;
            if (kind == kKindVSTEffect || kind == kKindVSTInstrument) {
                std::uint32_t index = 0;
                if (!GetVSTIndexByUniqueID(kind == kKindVSTInstrument ? 1 : 0, id, &index))
                    return kStatusVSTNotInstalled;
                target = static_cast<std::int32_t>(index);
            }
        } else if (version >= kCAudioEffectControlProjectVers2) {
            *inStream >> kind;
            if (kind == kKindBuiltIn) {
                int id = 0;
                *inStream >> id;
                target = id;
            } else if (kind == kKindVSTEffect || kind == kKindVSTInstrument) {
                int id = 0;
                *inStream >> id;
                std::uint32_t index = 0;
                // Failing here, before DoNewEffect, gives the caller a status that says the
                // plug-in is not installed.
                if (!GetVSTIndexByUniqueID(kind == kKindVSTInstrument ? 1 : 0, id, &index))
                    return kStatusVSTNotInstalled;
                target = static_cast<std::int32_t>(index);
            } else if (kind == kKindUnitEffect || kind == kKindUnitInstrument) {
                CSlotPlugInManager::UnitDescription description;
                // The words are matched against the units in the present list, since the index
                // held when the project was saved may now belong to another unit or to none.
                for (std::uint32_t& word : description.words) {
                    unsigned int value = 0;
                    *inStream >> value;
                    word = value;
                }
                std::uint32_t index = 0;
                const CSlotPlugInManager* manager = AUManager();
                if (manager == nullptr ||
                    !manager->GetPlugInIndexByDescription(kind == kKindUnitInstrument ? 1 : 0, description,
                                                             &index))
                    return kStatusUnitNotInstalled;
                target = static_cast<std::int32_t>(index);
            } else if (kind != kKindNone) {
                return kStatusWrongKind;
            }
        }
        // Also taken for a version below the second that is not kProjectVers1: no kind was read
        // for it, so the slot stays empty.
        if (kind == kKindNone)
            return kStatusNoErr;

        int visible = 0;
        Rect bounds{};
        if (version >= kCAudioEffectControlProjectVers2)
            *inStream >> visible >> bounds;
        NewEffectMsg message{kind, target};
        LException::ThrowIfError(DoNewEffect(&message));
        if (mEffect != nullptr) {
            LException::ThrowIfError(mEffect->ReadProjectData(inStream, nullptr));
            BroadcastMessageToGUI(kSlotMsgRefresh, nullptr, 0, 0);
            // AfterNewEffect set the balance to 1.0 before the effect's data was read, so the
            // views are now given the value that the effect itself holds.
            double balance = mEffect->GetExfBalance();
            BroadcastMessageToGUI(kAIOPCmdSetBalance, &balance, 0, 0);
            if (visible != 0 && mWindow) {
                DoOpenEditWnd();
                // Only the corner of the saved bounds is used; the window keeps the size it was
                // made with.
                mWindow->MoveTo(bounds.left, bounds.top);
            }
        }
        if (version >= kCAudioEffectControlProjectVers3) {
            int on = 0;
            *inStream >> on;
            // Overrides the on state that AfterNewEffect gave the slot. Older records have no
            // flag, so their effects stay switched on.
            std::uint32_t flag = on != 0 ? 1 : 0;
            DoCommand(kAGCmdTurnOn, &flag);
        }
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::ReadProjectData", e.GetErrorCode());
        return Short(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
}

// Moves the effect, its window and the slot's settings out of inOther, leaving that slot empty so
// that its destructor finds no effect to release. This slot must have disposed of its own effect
// already, because mEffect is simply overwritten. The buffers are not moved; each slot keeps its
// own.
void CAudioEffectControl::TakeEffectFrom(CAudioEffectControl& inOther)
{
    if (inOther.mEffect != nullptr) {
        inOther.mEffect->RemoveReceiver(&inOther);
        if (inOther.IsItSignedToMIDIIn())
            inOther.UnsignToMIDIIn();
    }
    {
        // Both slots stay locked while the effect changes hands, so at no time can an audio cycle
        // reach it through either of them.
        StLockableLocker otherLocker(inOther);
        StLockableLocker locker(*this);
        if (inOther.mEffect != nullptr)
            BringBuffersIn();
        mEffect = inOther.mEffect;
        mKind = inOther.mKind;
        mEffectID = inOther.mEffectID;
        mEffectManager = inOther.mEffectManager;
        inOther.mEffect = nullptr;
        inOther.mEffectManager = nullptr;
        inOther.mKind = kKindNone;
        inOther.mEffectID = 0;
    }
    mWindow = std::move(inOther.mWindow);
    mPreGain[0] = inOther.mPreGain[0];
    mPreGain[1] = inOther.mPreGain[1];
    mMeterMonitor = inOther.mMeterMonitor;
    if (mEffect != nullptr) {
        // Receiver and MIDI hookup belong to the slot and are made anew here. The time poller
        // needs no such step, since AfterNewEffect registered the effect itself with it and not
        // the slot.
        mEffect->AddReceiver(this);
        if (mEffect->ItWantsMidi())
            SignToMIDIIn();
    }
}

OSStatus CAudioEffectControl::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return Short(kStatusNilPointer);
    const std::int64_t start = inStream->GetMarker();
    // The record is read into a slot apart; this one changes only once the
    // whole record was read.
    std::unique_ptr<CAudioEffectControl> staging;
    try {
        staging = std::make_unique<CAudioEffectControl>();
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    // The staging slot has the same buffer size and the same number of chain slots as this one. A
    // slot without buffers asks for 1 frame, because AllocateAudioBuffers refuses zero.
    OSStatus status = staging->Initialize(mChainSlots, mBufferFrames != 0 ? mBufferFrames : 1);
    if (status == kStatusNoErr)
        status = staging->ReadRecordInPlace(inStream);
    if (status != kStatusNoErr) {
        // The caller gets the stream back where it was, and this slot has not been touched yet.
        inStream->SetMarker(start, CXStream::kFromStart);
        return status;
    }
    const std::int64_t end = inStream->GetMarker();
    // Held from the disposal of the old effect until the new one is in place and switched, so the
    // audio thread skips the slot for the whole exchange.
    Lock();
    const bool on = staging->IsAudioGeneratorOn();
    DoDisposeEffect();
    // The processor's own settings (and a chain of its own) from the bytes
    // just read whole.
    inStream->SetMarker(start, CXStream::kFromStart);
    CAudioIOProcessor::ReadProjectData(inStream, nullptr);
    // The second reading covers only the processor's part at the front of the record, so the
    // marker has to be put back behind the whole record for whatever the caller reads next.
    inStream->SetMarker(end, CXStream::kFromStart);
    TakeEffectFrom(*staging);
    // The base class is called directly, because the effect was already switched while it stood in
    // the staging slot. Only this slot's own state still has to follow.
    CAudioIOProcessor::DoTurnOn(on ? 1 : 0);
    Unlock();
    if (mEffect != nullptr) {
        // The record told the slot it was read into; this slot's views still
        // show the effect as it was before (its program, its balance).
        BroadcastMessageToGUI(kSlotMsgRefresh, nullptr, 0, 0);
        double balance = mEffect->GetExfBalance();
        BroadcastMessageToGUI(kAIOPCmdSetBalance, &balance, 0, 0);
    }
    // The length covers the whole record: from a start at 1000 to an end at 1240, it is 240.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(end - start);
    return kStatusNoErr;
}
