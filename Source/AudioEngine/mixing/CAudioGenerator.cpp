/*
 * Carries a sound source's on flag, two gains, level meters, insert chain and link to a mix.
 * Settings change through DoCommandSelf, while rendering uses ApplyChannelGains and
 * SetLastVMeterLevels; the two sides meet in atomics, and Lock shuts rendering out where an object
 * is replaced or freed. Peaks and clip runs gather in the pending maxima until DoTimePoll
 * broadcasts and zeroes them, with mPublishedFlag telling whether a newer measurement exists. Undo
 * and project records share WriteInternalDataToStream and ReadInternalDataFromStream, so the field
 * order of those two must agree.
 */
#include "CAudioGenerator.h"

#include <new>

#include "CAmplifier.h"
#include "CAppError.h"
#include "CAudioGeneratorManagerBase.h"
#include "CAudioInsertChain.h"
#include "CAudioManager.h"
#include "CAudioRenderEpoch.h"
#include "CNumericalUtilities.h"
#include "CUndoRedoAction.h"
#include "CUndoRedoManagerBase.h"
#include "CXStream.h"
#include "LException.h"
#include "AudioEngineStatus.h"
#include "StatusCodes.h"

namespace {

// Shared by all generators: 0 makes ClipRun ask for an inclusive comparison, other values for an
// exclusive one.
std::atomic<std::int16_t> gVMPeakDetectionCodeID{1};

// A failure caught at the end of an operation: four-character codes reach the
// caller as their low 16 bits, numbers unchanged.
OSStatus CaughtStatus(std::int32_t inCode)
{
    // Both tests are needed: a negative status such as -108 is also above 0xFFFF once unsigned,
    // and must pass unchanged. 'nilP' is 0x6E696C50 and is cut to 0x6C50.
    if (static_cast<std::uint32_t>(inCode) > 0xFFFFu && inCode > 0)
        return ToShortStatus(inCode);
    return inCode;
}

// Raises an atomic maximum (lock-free; the tick may zero it concurrently).
template <typename T>
void RaiseTo(std::atomic<T>& ioValue, T inCandidate)
{
    // A failed exchange reloads current, so the loop compares again with whatever the other thread
    // stored and stops as soon as the value is high enough.
    T current = ioValue.load(std::memory_order_relaxed);
    while (inCandidate > current && !ioValue.compare_exchange_weak(current, inCandidate, std::memory_order_relaxed)) {
    }
}

std::uint32_t ClipRun(const float* inBuffer, std::uint32_t inFrames, float inHigh, float inLow)
{
    const std::uint8_t inclusive = CAudioGenerator::GetVMPeakDetectionCodeID() == 0 ? 1 : 0;
    const std::int32_t run = CNumericalUtilities::GetNumOfContiguePeaks(
        inBuffer, static_cast<std::int32_t>(inFrames), inHigh, inLow, inclusive);
    return run > 0 ? static_cast<std::uint32_t>(run) : 0u;
}

} // namespace

CAudioGenerator::CAudioGenerator()
{
    mIDCode = kProjectIDCode;
    mLeftAmp.reset(new (std::nothrow) CAmplifier);
    mRightAmp.reset(new (std::nothrow) CAmplifier);
    if (!mLeftAmp || !mRightAmp) {
        // The generator has either both amplifiers or none; ApplyChannelGains relies on the pair.
        mLeftAmp.reset();
        mRightAmp.reset();
        LException::Throw(kErrNilPointer);
    }
    const OSStatus left = mLeftAmp->Initialize(CAmplifier::kInterpolationSmooth, kGainSmoothingCutOff);
    const OSStatus right = mRightAmp->Initialize(CAmplifier::kInterpolationSmooth, kGainSmoothingCutOff);
    if (left != kStatusNoErr || right != kStatusNoErr) {
        mLeftAmp.reset();
        mRightAmp.reset();
        // When both fail, the left amplifier's error is the one reported.
        LException::Throw(left != kStatusNoErr ? left : right);
    }
}

CAudioGenerator::~CAudioGenerator()
{
    // The order matters: Lock waits out the render cycles that may still use the chain or the
    // amplifiers, so neither may be freed before it. The mix is left while the object can still be
    // handed to it.
    mOn.store(0);
    Lock(); // the audio threads skip the generator from here on
    mChain.reset();
    DetachFromMix();
    mLeftAmp.reset();
    mRightAmp.reset();
}

void CAudioGenerator::Lock()
{
    // Locked first, so that cycles starting later skip the generator, and then the wait for those
    // that began before. The other way round, a cycle could slip in between the two.
    CController::Lock();
    CAudioRenderEpoch::WaitForCyclesToLeave();
}

// The base makes no sound: the buffers are left as they came and success is answered.
OSStatus CAudioGenerator::FillAudioBuffers(std::uint32_t, float**, std::uint16_t, std::uint32_t, std::uint32_t*,
                                           std::uint8_t, float)
{
    return kStatusNoErr;
}

void CAudioGenerator::SetLastVMeterLevels(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames)
{
    // With nothing to measure the peaks fall to zero and the flag still asks for a tick, so meters
    // that last showed a level are sent down to zero.
    if (inBuffers == nullptr || inFrames == 0 || inChannels == 0 || inBuffers[0] == nullptr) {
        mPendingPeakLeft.store(0.0f, std::memory_order_relaxed);
        mPendingPeakRight.store(0.0f, std::memory_order_relaxed);
        mPublishedFlag.store(0, std::memory_order_release);
        return;
    }
    const bool stereo = inChannels > 1 && inBuffers[1] != nullptr;
    const std::int32_t count = static_cast<std::int32_t>(inFrames);
    const float peakLeft = CNumericalUtilities::GetMaxAbsFVett(inBuffers[0], count);
    // A mono source shows its one channel on both meters.
    const float peakRight = stereo ? CNumericalUtilities::GetMaxAbsFVett(inBuffers[1], count) : peakLeft;
    // Several buffers can pass between two ticks, so the maximum is kept: peaks of 0.3, 0.8 and
    // 0.5 show as 0.8.
    RaiseTo(mPendingPeakLeft, peakLeft);
    RaiseTo(mPendingPeakRight, peakRight);

    const float high = GetClipMaxSignalLevel();
    const float low = GetClipMinSignalLevel();
    // The buffer is searched for a clip run only when its absolute peak reaches the high level,
    // which spares quiet buffers a second pass.
    const std::uint32_t runLeft = peakLeft >= high ? ClipRun(inBuffers[0], inFrames, high, low) : 0u;
    std::uint32_t runRight = runLeft;
    if (stereo)
        runRight = peakRight >= high ? ClipRun(inBuffers[1], inFrames, high, low) : 0u;
    RaiseTo(mPendingClipLeft, runLeft);
    RaiseTo(mPendingClipRight, runRight);
    // Released after the maxima are raised, so that a tick which reads the 0 also sees them.
    mPublishedFlag.store(0, std::memory_order_release);
}

void CAudioGenerator::ApplyChannelGains(float* const* ioBuffers, std::uint16_t inChannels, std::uint32_t inFrames)
{
    if (ioBuffers == nullptr || !mLeftAmp || !mRightAmp || inChannels == 0)
        return;
    // Process takes the gain by pointer, so it is given a local copy instead of the atomic that a
    // command may change meanwhile. Channels past the second are not touched.
    float left = mLeftGain.load(std::memory_order_relaxed);
    mLeftAmp->Process(ioBuffers[0], inFrames, &left);
    if (inChannels > 1) {
        float right = mRightGain.load(std::memory_order_relaxed);
        mRightAmp->Process(ioBuffers[1], inFrames, &right);
    }
}

OSStatus CAudioGenerator::ClearDirty()
{
    // Ends in DoSetDirty by way of two commands: mark clean sends set dirty with a flag of 0.
    return DoCommand(kAGCmdMarkClean, nullptr);
}

float CAudioGenerator::GetChannelGain(std::uint16_t inChannel) const
{
    if (inChannel == 0)
        return mLeftGain.load(std::memory_order_relaxed);
    if (inChannel == 1)
        return mRightGain.load(std::memory_order_relaxed);
    return 0.0f;
}

OSStatus CAudioGenerator::GetChannelGain(float* outLeft, float* outRight) const
{
    if (outLeft == nullptr || outRight == nullptr)
        return kStatusBadArgument;
    *outLeft = mLeftGain.load(std::memory_order_relaxed);
    *outRight = mRightGain.load(std::memory_order_relaxed);
    return kStatusNoErr;
}

OSStatus CAudioGenerator::DetachFromMix()
{
    if (mAudioManager == nullptr)
        return kStatusNoErr;
    // The local pointer outlives the cleared member. The link is forgotten even when the mix
    // answers an error, and Release comes last because it gives back the reference that kept the
    // mix alive for this generator.
    CAudioManager* mix = mAudioManager;
    const OSStatus status = mix->DetachAudioGenerator(this, mAux);
    mAudioManager = nullptr;
    mAux = 0;
    mix->Release(nullptr);
    return status;
}

OSStatus CAudioGenerator::SetAudioManager(CAudioManager* inMix, std::uint8_t inAux)
{
    // The old mix is left before the new one is tried, so a refused attachment leaves the
    // generator without a mix.
    const OSStatus detached = DetachFromMix();
    if (detached != kStatusNoErr)
        return detached;
    if (inMix == nullptr)
        return kStatusNoErr;
    const OSStatus attached = inMix->AttachAudioGenerator(this, inAux);
    if (attached != kStatusNoErr)
        return attached;
    // The link and its reference are taken only after the mix has accepted the generator;
    // DetachFromMix gives back exactly this one reference.
    mAudioManager = inMix;
    mAux = inAux != 0 ? 1 : 0;
    inMix->AddRef(nullptr);
    return kStatusNoErr;
}

// Answers 0 without a mix, without a manager and when the lookup throws, so 0 does not prove that
// the generator is attached. WriteProjectData therefore stores a separate attached flag.
std::int32_t CAudioGenerator::GetCurrentAudioBusID() const
{
    if (mAudioManager == nullptr)
        return 0;
    CAudioGeneratorManagerBase* manager = CAudioGeneratorManagerBase::GetAudioGeneratorManager();
    if (manager == nullptr)
        return 0; // only the master bus exists
    try {
        return manager->GetAudioBusByAudioManager(mAudioManager);
    } catch (const LException&) {
        return 0;
    }
}

std::uint32_t CAudioGenerator::GetNumOfInsertEffects() const
{
    return mChain ? mChain->GetNumOfEffectSlots() : 0u;
}

void CAudioGenerator::SetAudioSendsManager(std::unique_ptr<CAudioInsertChain> inChain)
{
    // Held over the move because the assignment also destroys the previous chain, which a render
    // cycle might otherwise be using.
    StLockableLocker locker(*this);
    mChain = std::move(inChain);
}

OSStatus CAudioGenerator::DoTurnOn(std::uint8_t inOn)
{
    mOn.store(inOn);
    return kStatusNoErr;
}

OSStatus CAudioGenerator::DoDischargeVMeters()
{
    // Only a request: DoTimePoll carries it out the next time it has levels to send, and clears it
    // then.
    mDischargeRequest = 1;
    return kStatusNoErr;
}

OSStatus CAudioGenerator::DoSetSendsOn(std::uint8_t inOn)
{
    mSendsOn = inOn;
    return kStatusNoErr;
}

OSStatus CAudioGenerator::DoResetToDefaults()
{
    // Only the gains go back to 1.0; the on flag, the sends flag and the mix stay as they are.
    mLeftGain.store(1.0f);
    mRightGain.store(1.0f);
    return kStatusNoErr;
}

OSStatus CAudioGenerator::DoClearAllSendsEffects()
{
    if (!mChain)
        return kStatusMissingObject;
    return mChain->DoCommand(kChainCmdClearAllEffects, nullptr);
}

OSStatus CAudioGenerator::DoSetAudioBusByID(std::int32_t inBusID, std::uint8_t inAux)
{
    try {
        CAudioGeneratorManagerBase* manager =
            LException::ThrowIfNil(CAudioGeneratorManagerBase::GetAudioGeneratorManager());
        CAudioManager* mix = manager->GetAudioManagerByBusID(inBusID);
        // A bus ID without a mix answers success and leaves the generator attached where it was.
        if (mix == nullptr)
            return kStatusNoErr;
        return SetAudioManager(mix, inAux);
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::DoSetAudioBusByID", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioGenerator::DoSetChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel)
{
    if (inGain == nullptr)
        return ToShortStatus(kErrNilPointer);
    const float gain = inGain->gain;
    // Channel 0 or 1 sets that gain alone, and an equal value is reported as nothing changed. Any
    // other number sets both gains and skips that comparison.
    if (inChannel == 0 || inChannel == 1) {
        std::atomic<float>& target = inChannel == 0 ? mLeftGain : mRightGain;
        if (target.load() == gain)
            return kStatusNothingChanged;
        target.store(gain);
        return kStatusNoErr;
    }
    mLeftGain.store(gain);
    mRightGain.store(gain);
    return kStatusNoErr;
}

// Opens a gain gesture: the present gain is remembered and an undo action prepared before the
// control moves. DoEndMoveGainCntrl closes it with the same channel and decides whether the action
// is kept.
OSStatus CAudioGenerator::DoStartMoveGainCntrl(std::uint16_t inChannel)
{
    CUndoRedoManagerBase* undoManager = GetUndoRedoManager();
    if (undoManager == nullptr)
        return kStatusNothingChanged;
    if (inChannel <= 1)
        mGainAtMoveStart = GetChannelGain(inChannel);
    if (mGainDataUndoRedoAction != nullptr)
        DoErrorDebug("mGainDataUndoRedoAction is not nil CAudioGenerator::DoStartMoveGainCntrl()", kStatusGeneralFailure);
    mGainDataUndoRedoAction = nullptr;
    const OSStatus status =
        undoManager->PrepareUndo(&mGainDataUndoRedoAction, CXString("Move Gain Cntrl"), kAGMoveGainUndoActionID, 0, nullptr);
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioGenerator::DoStartMoveGainCntrl failed", status);
        mGainDataUndoRedoAction = nullptr;
        return status;
    }
    return inChannel <= 1 ? kStatusNoErr : kStatusBadArgument;
}

OSStatus CAudioGenerator::DoEndMoveGainCntrl(std::uint16_t inChannel)
{
    CUndoRedoManagerBase* undoManager = GetUndoRedoManager();
    // Also the normal way out when the start found no undo manager or could not prepare an action.
    if (mGainDataUndoRedoAction == nullptr || undoManager == nullptr)
        return kStatusNoErr;
    // A channel past 1 has no start gain to compare with, so its action is disposed of rather than
    // added.
    if (inChannel > 1) {
        undoManager->DisposeUndoRedoAction(&mGainDataUndoRedoAction);
        mGainDataUndoRedoAction = nullptr;
        return kStatusBadArgument;
    }
    // Only the two ends of the gesture count: moving from 0.8 to 0.5 and back to 0.8 leaves no
    // undo step.
    if (GetChannelGain(inChannel) != mGainAtMoveStart) {
        UndoRedoAddActionRecord record;
        record.action = mGainDataUndoRedoAction;
        undoManager->DoUndoRedoCommand(kUndoRedoCmdAddAction, &record);
    } else {
        undoManager->DisposeUndoRedoAction(&mGainDataUndoRedoAction);
    }
    // The action has been handed over or disposed of; a pointer left here would be reported as a
    // leftover by the next start.
    mGainDataUndoRedoAction = nullptr;
    return kStatusNoErr;
}

OSStatus CAudioGenerator::ReadInternalDataFromStream(CXStream* inStream)
{
    try {
        LException::ThrowIfNil(inStream);
        // Read into locals and stored together, so that a stream that throws halfway leaves the
        // old settings in place.
        unsigned char on = 0;
        float left = 1.0f;
        float right = 1.0f;
        *inStream >> on >> left >> right;
        mOn.store(on);
        mLeftGain.store(left);
        mRightGain.store(right);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::ReadInternalDataFromStream", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

// Writes the on flag as one byte, then the left and the right gain. A change here alters both the
// undo data and the project record, and must be matched in ReadInternalDataFromStream.
OSStatus CAudioGenerator::WriteInternalDataToStream(CXStream* inStream)
{
    try {
        LException::ThrowIfNil(inStream);
        *inStream << static_cast<unsigned char>(mOn.load()) << mLeftGain.load() << mRightGain.load();
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::WriteInternalDataToStream", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioGenerator::DoSetDirty(std::uint8_t inDirty)
{
    // The modified state is kept by the manager, not here; the command names the document's side
    // by mOwnerUniqueID. Without a manager the call does nothing and succeeds.
    CAudioGeneratorManagerBase* manager = CAudioGeneratorManagerBase::GetAudioGeneratorManager();
    if (manager != nullptr) {
        std::int32_t uniqueID = mOwnerUniqueID;
        manager->DoCommand(inDirty != 0 ? kAGMgrCmdSetDocumentModified : kAGMgrCmdSetDocumentSaved, &uniqueID);
    }
    return kStatusNoErr;
}

void CAudioGenerator::DoTimePoll(EventRecord*)
{
    // Still 1 when no buffer has been measured since the last broadcast, so there is nothing new
    // to show.
    if (mPublishedFlag.load(std::memory_order_acquire) != 0)
        return;
    const float pendingLeft = mPendingPeakLeft.load(std::memory_order_relaxed);
    const float pendingRight = mPendingPeakRight.load(std::memory_order_relaxed);
    // Silence that has already been shown is not broadcast again, which keeps an idle generator
    // from sending a message on every tick.
    if (mPublished.peakLeft == 0.0f && mPublished.peakRight == 0.0f && pendingLeft == 0.0f && pendingRight == 0.0f)
        return;
    if (mDischargeRequest != 0) {
        // A discharge replaces the levels by a fresh message with both reset marks set; what was
        // pending is dropped with the zeroing below.
        mPublished = VMeterLevelsMsg{};
        mPublished.resetLeft = 1;
        mPublished.resetRight = 1;
        mDischargeRequest = 0;
    } else {
        mPublished.peakLeft = pendingLeft;
        mPublished.peakRight = pendingRight;
        mPublished.clipRunLeft = mPendingClipLeft.load(std::memory_order_relaxed);
        mPublished.clipRunRight = mPendingClipRight.load(std::memory_order_relaxed);
        mPublished.resetLeft = 0;
        mPublished.resetRight = 0;
    }
    // Receivers get a copy, since mPublished is compared with the pending peaks on the next tick
    // and must not be changed by them.
    VMeterLevelsMsg message = mPublished;
    BroadcastMessageToGUI(kAGMsgVMeterLevels, &message, 0, 0);
    mPublishedFlag.store(1, std::memory_order_release);
    // The maxima start again from zero, so each message covers only the time since the one before.
    mPendingPeakLeft.store(0.0f, std::memory_order_relaxed);
    mPendingPeakRight.store(0.0f, std::memory_order_relaxed);
    mPendingClipLeft.store(0, std::memory_order_relaxed);
    mPendingClipRight.store(0, std::memory_order_relaxed);
}

OSStatus CAudioGenerator::PrepareUndoSelf(CUndoRedoAction* inAction)
{
    try {
        LException::ThrowIfNil(inAction);
        CXStream* stream = LException::ThrowIfNil(inAction->GetDataStream());
        // The block's length is unknown until its data is written: a 0 holds the place at this
        // marker, and UpdateBlockLength fills it in afterwards.
        const std::int64_t lengthAt = stream->GetMarker();
        *stream << std::uint32_t{0};
        LException::ThrowIfError(PrepareFullDataUndoSelf(inAction, stream));
        LException::ThrowIfError(UpdateBlockLength(stream, lengthAt));
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error in CAudioGenerator::PrepareUndoSelf()", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioGenerator::DoUndoSelf(CUndoRedoAction* inAction)
{
    try {
        LException::ThrowIfNil(inAction);
        CXStream* stream = LException::ThrowIfNil(inAction->GetDataStream());
        LException::ThrowIfError(DoFullDataUndoSelf(inAction, stream));
        // Sent after the restore, so that whoever is told finds the old values back; a failed
        // restore throws past it.
        DoCommand(0u, kAGMsgAfterUndo, inAction, 1, 0);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error in CAudioGenerator::DoUndoSelf()", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

// The undo data is the same three values that the project record holds, without the chain or the
// mix.
OSStatus CAudioGenerator::PrepareFullDataUndoSelf(CUndoRedoAction*, CXStream* inStream)
{
    return WriteInternalDataToStream(inStream);
}

OSStatus CAudioGenerator::DoFullDataUndoSelf(CUndoRedoAction*, CXStream* inStream)
{
    return ReadInternalDataFromStream(inStream);
}

// The record runs: ID code, version, internal data, the chain's data when there is a chain,
// attached flag, and the bus ID only when that flag is 1.
OSStatus CAudioGenerator::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        *inStream << static_cast<int>(GetProjectClientIDCode()) << kProjectDataVersion;
        LException::ThrowIfError(WriteInternalDataToStream(inStream));
        // No mark in this record tells whether chain data follows, so it must be read by a
        // generator that has a chain exactly when the writer had one.
        if (mChain)
            LException::ThrowIfError(mChain->WriteProjectData(inStream, nullptr));
        const bool attached = mAudioManager != nullptr;
        *inStream << static_cast<int>(attached ? 1 : 0);
        if (attached)
            *inStream << static_cast<int>(GetCurrentAudioBusID());
        // Counted from the marker at entry, so the ID code and version are included.
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::WriteProjectData", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioGenerator::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        int idCode = 0;
        *inStream >> idCode;
        // A foreign record changes no setting, but the stream has already moved past the ID code.
        if (static_cast<OSType>(idCode) != GetProjectClientIDCode())
            return kStatusProjectDataForeign;
        float version = 0.0f;
        *inStream >> version;
        LException::ThrowIfError(ReadInternalDataFromStream(inStream));
        // The settings were stored directly and not by command, so listeners are told here with
        // the matching command numbers. The flag is widened to 32 bits because that is how the
        // turn-on command's parameter is read.
        std::uint32_t on = mOn.load();
        float left = mLeftGain.load();
        float right = mRightGain.load();
        BroadcastMessageToGUI(kAGCmdTurnOn, &on, 0, 0);
        BroadcastMessageToGUI(kAGCmdSetGainLeft, &left, 0, 0);
        BroadcastMessageToGUI(kAGCmdSetGainRight, &right, 0, 0);
        if (mChain)
            LException::ThrowIfError(mChain->ReadProjectData(inStream, nullptr));
        // Records with a lower version are taken to end here; reading on would consume bytes that
        // belong to whatever follows.
        if (version >= kProjectDataVersion) {
            int attached = 0;
            *inStream >> attached;
            if (attached != 0) {
                int busID = 0;
                *inStream >> busID;
                std::int32_t bus = busID;
                // The answer is not looked at, so a bus that cannot be set does not fail the whole
                // read.
                DoCommand(kAGCmdSetAudioBus, &bus);
            }
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::ReadProjectData", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioGenerator::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Takes the argument from the low 8 bits of a 32-bit integer: 0x101 gives 1 and 0x100 gives 0.
    // It reads through the pointer at once, so each case tests for null before calling it.
    const auto lowByte = [inParam]() {
        return static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu);
    };
    switch (inMessage) {
    case kAGCmdStartMoveGainLeft:
        return DoStartMoveGainCntrl(0);
    case kAGCmdStartMoveGainRight:
        return DoStartMoveGainCntrl(1);
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        // Here, as in the other cases that take a parameter, null means that nothing is done and
        // success is answered.
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSetChannelGain(static_cast<const SetGainMsg*>(inParam), inMessage == kAGCmdSetGainLeft ? 0 : 1);
    case kAGCmdEndMoveGainLeft:
        return DoEndMoveGainCntrl(0);
    case kAGCmdEndMoveGainRight:
        return DoEndMoveGainCntrl(1);
    case kAGCmdTurnOn:
        return inParam == nullptr ? kStatusNoErr : DoTurnOn(lowByte());
    case kAGCmdDischargeVMeters:
        return DoDischargeVMeters();
    case kAGCmdSetSendsOn:
        return inParam == nullptr ? kStatusNoErr : DoSetSendsOn(lowByte());
    case kAGCmdResetToDefaults:
        return DoResetToDefaults();
    case kAGCmdSetDirty:
        return inParam == nullptr ? kStatusNoErr : DoSetDirty(lowByte());
    case kAGCmdMarkDirty: {
        // Must be 32 bits wide, since the set-dirty case reads it through lowByte.
        std::uint32_t flag = 1;
        return DoCommand(kAGCmdSetDirty, &flag);
    }
    case kAGCmdMarkClean: {
        std::uint32_t flag = 0;
        return DoCommand(kAGCmdSetDirty, &flag);
    }
    case kAGCmdClearAllSendsEffects:
        // Narrowed to a signed 16-bit status: -10230 comes through unchanged, while 40000 would
        // turn into -25536.
        return static_cast<std::int16_t>(DoClearAllSendsEffects());
    case kAGCmdSetAudioBus:
        if (inParam == nullptr)
            return kStatusNoErr;
        return static_cast<std::int16_t>(DoSetAudioBusByID(*static_cast<const std::int32_t*>(inParam), 0));
    default:
        return CManager::DoCommandSelf(inMessage, inParam);
    }
}

void CAudioGenerator::SetVMPeakDetectionCodeID(std::int16_t inCode)
{
    // Takes effect for every generator from its next clip search on.
    gVMPeakDetectionCodeID.store(inCode);
}

std::int16_t CAudioGenerator::GetVMPeakDetectionCodeID()
{
    return gVMPeakDetectionCodeID.load(std::memory_order_relaxed);
}
