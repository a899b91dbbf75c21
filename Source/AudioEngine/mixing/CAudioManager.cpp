/*
 * Renders a mix on the audio thread while the main thread edits its generator lists and settings.
 * FillAudioBuffers enters a render cycle, sums the generators into bus A through PullList, lets
 * the insert chain write bus B, adds the aux list to whichever bus now carries the signal, then
 * applies gains and mono before writing the caller's buffers. Attach and detach change a copy of a
 * list and publish it whole. Initialize has to build the buses before anything can be rendered,
 * and it holds the lock meanwhile so that no cycle touches them.
 */
#include "CAudioManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AudioEngineStatus.h"
#include "CAmplifier.h"
#include "CAppError.h"
#include "CAudioInsertChain.h"
#include "CAudioRenderEpoch.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

// Shares its number with kAMCmdMute. DoTurnOn sends it with a null parameter, which the mute case
// of DoCommandSelf ignores, so a mix that receives it there keeps its mute state.
constexpr std::int32_t kStopTransportCommand = 127; // transport users stop, processors clear their history

// Shortens only positive codes that do not fit in 16 bits: 70000 goes through ToShortStatus, while
// 3290 and every negative status come back unchanged.
OSStatus CaughtStatus(std::int32_t inCode)
{
    if (static_cast<std::uint32_t>(inCode) > 0xFFFFu && inCode > 0)
        return ToShortStatus(inCode);
    return inCode;
}

// The caller checks for null first. Only the low 8 bits count, so a flag of 256 reads as 0.
std::uint8_t LowByte(const void* inParam)
{
    return static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu);
}

} // namespace

// Both lists use the guard that StAudioRenderCycle enters, which ties the freeing of a replaced
// list to the render cycles that may still be reading it.
CAudioManager::CAudioManager()
    : mAudioGeneratorList(CAudioRenderEpoch::GetGuard()), mAudioGeneratorAuxList(CAudioRenderEpoch::GetGuard())
{
    mIDCode = kMixProjectIDCode;
    mProjectVersion = kMixProjectVersion;
}

// The lock stays raised for good: the parent's cycles skip the mix while it
// comes apart, and it leaves its parent before anything else.
CAudioManager::~CAudioManager()
{
    Lock();
    SetAudioManager(nullptr, 0);
    SetAudioSendsManager(nullptr);
    // These checks only report. Generators still in a list are neither detached nor freed here.
    if (!GetGeneratorList().IsEmpty())
        DoErrorDebug("mAudioGeneratorList is not empty in ~CAudioManager()", kStatusGeneralFailure);
    if (!GetAuxList().IsEmpty())
        DoErrorDebug("mAudioGeneratorAuxList is not empty in ~CAudioManager()", kStatusGeneralFailure);
    DeleteBuffers();
    // Lock waited for the cycles: no one holds a replaced list.
    mAudioGeneratorList.Collect();
    mAudioGeneratorAuxList.Collect();
}

OSStatus CAudioManager::AttachAudioGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux)
{
    return AttachGenerator(inGenerator, inAux);
}

OSStatus CAudioManager::DetachAudioGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux)
{
    return DetachGenerator(inGenerator, inAux);
}

// Holds the lock so that no cycle is using the buses while they are freed. Afterwards
// FillAudioBuffers answers kStatusBuffersNotReady until Initialize allocates new ones.
void CAudioManager::DeleteBuffers()
{
    StLockableLocker locker(*this);
    mBusALeft.reset();
    mBusARight.reset();
    mBusBLeft.reset();
    mBusBRight.reset();
    mCapacity = 0;
}

// A failure before Publish leaves the current list in force. After a success the replaced list
// waits for the next Collect, normally the one in DoTimePoll.
OSStatus CAudioManager::AttachGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux)
{
    try {
        TPublishedSnapshot<GeneratorList>& list = ListOf(inAux);
        std::unique_ptr<GeneratorList> next = list.Copy();
        if (next->AddItem(inGenerator) == kIndex_Bad)
            return kStatusGeneralFailure;
        list.Publish(std::move(next));
        return kStatusNoErr;
    } catch (const std::bad_alloc&) {
        return kStatusGeneralFailure;
    }
}

// Returns once no cycle holds a list with the generator: its owner may free
// it right after.
OSStatus CAudioManager::DetachGenerator(CAudioGenerator* inGenerator, std::uint8_t inAux)
{
    TPublishedSnapshot<GeneratorList>& list = ListOf(inAux);
    if (list.Get().IsEmpty())
        return kStatusDetachFromEmptyList;
    const ArrayIndex index = list.Get().FetchIndexOf(inGenerator);
    if (index == kIndex_Bad)
        return kStatusDetachNotInList;
    try {
        // If the copy runs out of memory, the generator is still attached and still rendered, so
        // the owner must not free it after kStatusMemFull.
        std::unique_ptr<GeneratorList> next = list.Copy();
        next->RemoveItemsAt(1, index);
        list.Publish(std::move(next));
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    // An attach leaves the old list to the tick, but here it must go at once because it still
    // names the removed generator.
    list.Collect();
    return kStatusNoErr;
}

void CAudioManager::DoTimePoll(EventRecord* inEvent)
{
    mAudioGeneratorList.Collect();
    mAudioGeneratorAuxList.Collect();
    CAudioGenerator::DoTimePoll(inEvent);
}

// The aux list is switched on either way; solo only decides whether the generator list plays. With
// that list off, FillAudioBuffers skips the insert chain as well.
OSStatus CAudioManager::DoSetOnOffSoloAuxChannel(std::uint8_t inSolo)
{
    mAuxListOn.store(1);
    mGeneratorListOn.store(inSolo != 0 ? 0 : 1);
    return kStatusNoErr;
}

OSStatus CAudioManager::DoMuteUnmute(std::uint8_t inMute)
{
    mMute.store(inMute);
    return kStatusNoErr;
}

// Locked from start to end, so a cycle meets either the old setup or the finished new one.
// DeleteBuffers takes the same lock again inside, which relies on the lock being counted. With
// inFrames 0 the call can succeed without buses, and rendering then answers
// kStatusBuffersNotReady.
OSStatus CAudioManager::Initialize(std::uint32_t inFrames, std::uint32_t inSlots, CAudioManager* inParent)
{
    Lock();
    OSStatus status = kStatusNoErr;
    try {
        SetAudioSendsManager(nullptr);
        DeleteBuffers();
        if (inFrames > 0) {
            mBusALeft.reset(new float[inFrames]());
            mBusARight.reset(new float[inFrames]());
            mBusBLeft.reset(new float[inFrames]());
            mBusBRight.reset(new float[inFrames]());
            mCapacity = inFrames;
        }
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory()) {
            // The local owner frees the chain if anything throws before the hand-over. A null
            // answer from the factory becomes an exception and fails the whole call.
            std::unique_ptr<CAudioInsertChain> chain(LException::ThrowIfNil(factory(mCapacity, inSlots)));
            std::uint32_t on = 1;
            chain->DoCommand(kChainCmdTurnOn, &on);
            SetAudioSendsManager(std::move(chain));
        }
        LException::ThrowIfError(SetAudioManager(inParent, 0));
    } catch (const LException& e) {
        DoErrorDebug("CAudioManager::Initialize FAILED", e.GetErrorCode());
        // Whatever code the exception carried, the caller sees this one status; the original code
        // goes only to DoErrorDebug.
        status = kStatusZeroLengthAllocation;
    } catch (const std::bad_alloc&) {
        status = kStatusMemFull;
    }
    // Rolls back to a mix with neither chain nor buses, so a failed call never leaves a half-built
    // one.
    if (status != kStatusNoErr) {
        SetAudioSendsManager(nullptr);
        DeleteBuffers();
    }
    Unlock();
    return status;
}

void CAudioManager::SendCommandToAudioGenerator(std::int32_t inCommand, void* inParam)
{
    // A copy: a generator told may leave the list.
    const GeneratorList generators = GetGeneratorList();
    for (CAudioGenerator* generator : generators) {
        if (generator != nullptr)
            generator->DoCommand(inCommand, inParam);
    }
}

// Each generator adds into the same bus (the add flag is 1) from the same position. The answer is
// the longest contribution, not the sum: generators giving 512, 300 and 0 frames yield 512. A
// generator's returned status is not looked at; only its frame count matters.
std::uint32_t CAudioManager::PullList(const GeneratorList& inList, float** ioBus, std::uint16_t inChannels,
                                      std::uint32_t inFrames, float inSampleRate)
{
    // The generators' position argument is 32 bits wide: they get the low
    // half of the 64-bit render position.
    const auto position = static_cast<std::uint32_t>(mRenderPosition.load(std::memory_order_relaxed));
    std::uint32_t produced = 0;
    for (CAudioGenerator* generator : inList) {
        // A locked generator is being taken apart or given a new chain.
        if (generator == nullptr || generator->IsLocked())
            continue;
        std::uint32_t frames = 0;
        generator->FillAudioBuffers(position, ioBus, inChannels, inFrames, &frames, 1, inSampleRate);
        // Limits a reported count to the request, so the later loops over the bus stay within its
        // capacity.
        produced = std::max(produced, std::min(frames, inFrames));
    }
    return produced;
}

// Gains come first, so the mono average is taken from the already scaled channels: 0.8 left and
// 0.2 right both become 0.5. A gain of exactly 1.0 is skipped as it would change nothing, and both
// amplifiers must exist for either gain to apply.
void CAudioManager::ApplyGainsAndMono(float** ioBus, std::uint16_t inChannels, std::uint32_t inFrames)
{
    CAmplifier* left = GetLeftAmplifier();
    CAmplifier* right = GetRightAmplifier();
    if (left != nullptr && right != nullptr) {
        float leftGain = GetChannelGain(0);
        if (leftGain != 1.0f)
            left->Process(ioBus[0], inFrames, &leftGain);
        float rightGain = GetChannelGain(1);
        if (rightGain != 1.0f && inChannels == 2)
            right->Process(ioBus[1], inFrames, &rightGain);
    }
    if (IsMonoModeON() && inChannels == 2) {
        float* l = ioBus[0];
        float* r = ioBus[1];
        for (std::uint32_t n = 0; n < inFrames; ++n) {
            const float mono = (l[n] + r[n]) * 0.5f;
            l[n] = mono;
            r[n] = mono;
        }
    }
}

// The position argument is ignored; the mix counts its own mRenderPosition. On every early return
// after the null check, outProduced is 0.
OSStatus CAudioManager::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                         std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                         float inSampleRate)
{
    if (ioBuffers == nullptr || outProduced == nullptr)
        return ToShortStatus(kErrNilPointer);
    *outProduced = 0;
    if (inFrames == 0)
        return kStatusZeroFramesRequested;
    // Entered before IsLocked is tested. Whoever raises the lock waits for cycles already inside,
    // so the buses cannot vanish between the test and their use.
    StAudioRenderCycle cycle;
    if (IsLocked())
        return kStatusLocked;
    if (!mBusALeft || !mBusARight || !mBusBLeft || !mBusBRight)
        return kStatusBuffersNotReady;
    const std::uint16_t channels = std::min(inChannels, kMaxChannels);
    // A mix that is off pulls nothing, so its render position stands still and its meters drop to
    // zero.
    if (!IsAudioGeneratorOn()) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusNoErr;
    }
    // A request larger than the buses is cut, not refused: 1024 frames with a capacity of 512
    // renders at most 512, and the caller has to go by outProduced.
    const std::uint32_t frames = std::min(inFrames, mCapacity);
    // Bus A must start silent because the generators add to it. Bus B needs no clearing, since the
    // chain is called with its add flag at 0.
    std::memset(mBusALeft.get(), 0, sizeof(float) * mCapacity);
    std::memset(mBusARight.get(), 0, sizeof(float) * mCapacity);
    float* busA[kMaxChannels] = {mBusALeft.get(), mBusARight.get()};
    float* busB[kMaxChannels] = {mBusBLeft.get(), mBusBRight.get()};
    float** bus = busA;

    std::uint32_t produced = 0;
    const bool generatorListOn = mGeneratorListOn.load(std::memory_order_relaxed) != 0;
    if (generatorListOn)
        produced = PullList(mAudioGeneratorList.Read(), busA, channels, frames, inSampleRate);

    CAudioInsertChain* chain = GetAudioSendsManager();
    if (generatorListOn && chain != nullptr && chain->WillProcessAudioBuffers()) {
        std::uint32_t chainProduced = produced;
        const auto position = static_cast<std::uint32_t>(mRenderPosition.load(std::memory_order_relaxed));
        // The signal moves to bus B only when the chain succeeds; after an error the unprocessed
        // bus A is carried on.
        if (chain->ProcessAudioBuffersASync(position, busA, busB, channels, frames, frames, &chainProduced, 0,
                                            inSampleRate) == kStatusNoErr)
            bus = busB;
    }
    // Pulled into the bus chosen above, so aux generators are heard without the inserts.
    if (mAuxListOn.load(std::memory_order_relaxed) != 0)
        produced = std::max(produced, PullList(mAudioGeneratorAuxList.Read(), bus, channels, frames, inSampleRate));

    // Advances by what was rendered, not by what was asked: 300 frames out of 512 move it by 300.
    // This comes before the mute test, so a muted mix keeps its place in time.
    mRenderPosition.fetch_add(produced, std::memory_order_relaxed);
    if (produced == 0 || IsMuted()) {
        SetLastVMeterLevels(nullptr, 0, 0);
        *outProduced = produced;
        return kStatusNoErr;
    }
    ApplyGainsAndMono(bus, channels, produced);
    for (std::uint16_t c = 0; c < channels; ++c) {
        float* out = ioBuffers[c];
        if (out == nullptr)
            continue;
        const float* in = bus[c];
        if (inAdd != 0) {
            for (std::uint32_t n = 0; n < produced; ++n)
                out[n] += in[n];
        } else {
            std::memcpy(out, in, sizeof(float) * produced);
        }
    }
    SetLastVMeterLevels(bus, channels, produced);
    *outProduced = produced;
    return kStatusNoErr;
}

// A null parameter is accepted and changes nothing. Mute tests the whole 32-bit value, whereas
// mono and solo look at the low byte only: 256 mutes, but switches mono off.
OSStatus CAudioManager::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kAMCmdSetMono:
        if (inParam != nullptr)
            mMono.store(LowByte(inParam));
        return kStatusNoErr;
    case kAMCmdSoloAuxList:
        return inParam == nullptr ? kStatusNoErr : DoSetOnOffSoloAuxChannel(LowByte(inParam));
    case kAMCmdMute:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoMuteUnmute(*static_cast<const std::uint32_t*>(inParam) != 0 ? 1 : 0);
    default:
        return CAudioGenerator::DoCommandSelf(inMessage, inParam);
    }
}

// The base class switches first, and the resulting state, not inOn, decides whether the stop
// command goes out. It reaches the generator list only, not the aux list.
OSStatus CAudioManager::DoTurnOn(std::uint8_t inOn)
{
    const OSStatus status = CAudioGenerator::DoTurnOn(inOn);
    if (!IsAudioGeneratorOn())
        SendCommandToAudioGenerator(kStopTransportCommand, nullptr);
    return status;
}

OSStatus CAudioManager::DoResetToDefaults()
{
    mMono.store(0);
    mMute.store(0);
    mGeneratorListOn.store(1);
    mAuxListOn.store(1);
    return CAudioGenerator::DoResetToDefaults();
}

// The record is the base class's data, then the ID code, the version and the mono flag;
// ReadProjectData depends on this order. Mute and solo are not stored. The length counts the base
// data too, being the difference of two stream markers.
OSStatus CAudioManager::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioGenerator::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(kMixProjectIDCode) << GetProjectVersion()
                  << static_cast<unsigned int>(IsMonoModeON() ? 1 : 0);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioManager::WriteProjectData", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}

OSStatus CAudioManager::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioGenerator::ReadProjectData(inStream, nullptr));
        int idCode = 0;
        *inStream >> idCode;
        // A foreign record is answered quietly, without DoErrorDebug, but the stream already
        // stands behind the base data and the ID code.
        if (static_cast<OSType>(idCode) != kMixProjectIDCode)
            return kStatusProjectDataForeign;
        float version = 0.0f;
        *inStream >> version;
        // Only an exact version match is read, so changing kMixProjectVersion makes existing
        // records unreadable unless this test changes with it.
        if (version != GetProjectVersion())
            LException::Throw(kStatusProjectVersionUnreadable);
        unsigned int mono = 0;
        *inStream >> mono;
        DoCommand(kAMCmdSetMono, &mono);
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioManager::ReadProjectData", e.GetErrorCode());
        return CaughtStatus(e.GetErrorCode());
    }
}
