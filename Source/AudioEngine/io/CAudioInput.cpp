/*
 * Pulls a block from the input manager into raw buffers, optionally runs it through the effect
 * chain into a second set, then applies gains, meters and copies the result out. The main thread
 * changes buffers and the input manager under the lock, which each pull tests once it has entered
 * a render cycle. Initialize must have run before there is any sound or project data to handle,
 * since both go through the input manager.
 */
#include "CAudioInput.h"

#include <algorithm>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioInputManager.h"
#include "CAudioInsertChain.h"
#include "CAudioRenderEpoch.h"
#include "CNumericalUtilities.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

CAudioInput::CAudioInput()
{
    mIDCode = kInputIDCode;
}

CAudioInput::~CAudioInput()
{
    // Switched off first, then locked for good: the lock is not given back, because nothing may
    // pull the input again while its parts are taken down.
    mOn.store(0);
    Lock(); // the audio threads skip the input from here on
    FreeBuffers();
    mInputManager.reset(); // leaves the router
    SetAudioManager(nullptr, 0);
}

OSStatus CAudioInput::Initialize(CAudioManager* inMix, std::uint32_t inSlots, std::uint32_t inFrames,
                                 std::uint8_t inAux)
{
    try {
        {
            // The old manager is destroyed under the input's lock, so no pull can be using it. It
            // is reset before the new one is made, so the two never exist side by side.
            StLockableLocker locker(*this);
            mInputManager.reset();
            mInputManager = std::make_unique<CAudioInputManager>();
        }
        // Sizes the manager to the device in use before it is signed to the router. With no
        // current driver it simply has no channels yet and delivers nothing until a driver command
        // sizes it.
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter(); router != nullptr) {
            if (CAudioDriver* driver = router->GetCurrentAudioDriver(); driver != nullptr)
                mInputManager->DoCommand(kIOMgrCmdDeviceChanged, driver);
        }
        // A missing router ends the initialization here, although the sizing step above tolerates
        // it.
        LException::ThrowIfError(mInputManager->SignToAudioDriverRouter());
        // The buffers are made for kMaxChannels whatever the device offers; each pull narrows the
        // number to what its caller asks for.
        LException::ThrowIfError(AllocateAudioBuffers(inFrames, kMaxChannels));
        // Without a factory the input has no chain, and pulls pass the raw block on.
        if (CAudioInsertChain::Factory factory = CAudioInsertChain::GetFactory(); factory != nullptr) {
            // Held by a unique_ptr until it is handed over, so an exception on the way frees it.
            std::unique_ptr<CAudioInsertChain> chain(LException::ThrowIfNil(factory(inFrames, inSlots)));
            std::uint32_t on = 1;
            chain->DoCommand(kChainCmdTurnOn, &on);
            chain->SetChainOwner(this);
            SetAudioSendsManager(std::move(chain));
        }
        // Joining the mix comes last, so the mix never gets an input that is only half set up.
        return SetAudioManager(inMix, inAux);
    } catch (const LException& e) {
        DoErrorDebug("CAudioInput::Initialize FAILED", e.GetErrorCode());
        return ToShortStatus(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return ToShortStatus(kStatusNilPointer);
    }
}

std::uint32_t CAudioInput::GetInputLatency() const
{
    // Zero until Initialize has made the manager.
    return mInputManager ? mInputManager->GetInputLatency() : 0;
}

void CAudioInput::FreeBuffers()
{
    // The caller must hold the lock. The loop runs over kMaxChannels and not mChannels, because a
    // failed allocation leaves buffers behind while mChannels is still 0. Deleting null does
    // nothing and the pointers are cleared, so a second call is harmless.
    for (std::uint32_t c = 0; c < kMaxChannels; ++c) {
        delete[] mRaw[c];
        delete[] mProcessed[c];
        mRaw[c] = mProcessed[c] = nullptr;
    }
    mChannels = 0;
    mBufferFrames = 0;
}

void CAudioInput::DeallocateAudioBuffers()
{
    StLockableLocker locker(*this);
    FreeBuffers();
}

OSStatus CAudioInput::AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels)
{
    // The old buffers go under a lock of their own. A pull that gets in before the next line finds
    // mChannels at 0 and returns without touching a buffer.
    DeallocateAudioBuffers();
    Lock();
    OSStatus status = kStatusNoErr;
    if (inFrames == 0 || inChannels == 0) {
        DoErrorDebug("ERROR: TRYING to allocate array with zero length", kStatusZeroLengthAllocation);
        status = kStatusZeroLengthAllocation;
    } else {
        try {
            // A request for 8 channels is cut to 2, the size of the pointer arrays.
            const std::uint32_t channels = std::min(inChannels, kMaxChannels);
            for (std::uint32_t c = 0; c < channels; ++c) {
                // The parentheses zero the samples, so a new buffer holds silence.
                mRaw[c] = new float[inFrames]();
                mProcessed[c] = new float[inFrames]();
            }
            // The sizes are recorded only when every buffer exists, since pulls use them as their
            // limits.
            mChannels = channels;
            mBufferFrames = inFrames;
        } catch (const std::bad_alloc&) {
            status = ToShortStatus(kStatusNilPointer);
        }
    }
    if (status != kStatusNoErr) {
        DoErrorDebug("CAudioInput::AllocateAudioBuffers FAILED!!", status);
        FreeBuffers();
        return status; // stays locked: the audio thread skips the input
    }
    Unlock();
    return kStatusNoErr;
}

OSStatus CAudioInput::FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                       std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                       float inSampleRate)
{
    if (outProduced == nullptr || ioBuffers == nullptr)
        return ToShortStatus(kStatusNilPointer);
    *outProduced = 0;
    if (inFrames == 0)
        return kStatusZeroFramesRequested;
    // Must be entered before the lock is tested: either this pull sees the lock, or the locking
    // thread waits for this cycle to end.
    StAudioRenderCycle cycle;
    if (IsLocked()) {
        // Clears the meters, so they do not stay at the last level while the input is silent.
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusLocked;
    }
    // Zero while the buffers are freed, which the next test turns into a silent return.
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, static_cast<std::uint16_t>(mChannels));
    if (!IsAudioGeneratorOn() || channels == 0) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusNoErr;
    }
    // A request for 1024 frames with 512-frame buffers gives at most 512, so callers must go by
    // outProduced and not by what they asked for.
    const std::uint32_t frames = std::min(inFrames, mBufferFrames);
    if (!mInputManager)
        return kStatusNoErr;
    std::uint32_t produced = 0;
    mInputManager->FillOutAudioBuffers(mRaw, channels, frames, &produced);
    // No block has arrived yet, or none could be had: outProduced stays 0 and the caller's buffers
    // are untouched.
    if (produced == 0)
        return kStatusNoErr;
    // The raw block is the default result. It is replaced only when the chain is on, wants to
    // process and succeeds, so a failing chain lets the dry sound through instead of a gap.
    float** result = mRaw;
    CAudioInsertChain* chain = GetAudioSendsManager();
    if (IsSendsManagerOn() && chain != nullptr && chain->WillProcessAudioBuffers()) {
        std::uint32_t chainProduced = produced;
        if (chain->ProcessAudioBuffersASync(inPosition, mRaw, mProcessed, channels, produced, produced,
                                            &chainProduced, 0, inSampleRate) == kStatusNoErr)
            result = mProcessed;
    }
    // Gains come before the meters, so the levels shown are those of the sound handed out.
    ApplyChannelGains(result, channels, produced);
    SetLastVMeterLevels(result, channels, produced);
    CNumericalUtilities::CopyBufferArray(result, ioBuffers, channels, produced, inAdd);
    *outProduced = produced;
    return kStatusNoErr;
}

OSStatus CAudioInput::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The result of the base is dropped, and the sender gets success for every message.
    CAudioGenerator::DoCommandSelf(inMessage, inParam);
    return kStatusNoErr;
}

OSStatus CAudioInput::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(mInputManager.get());
        const std::int64_t start = inStream->GetMarker();
        // The parts are asked for no length of their own, as the total is taken from the markers.
        // Their order is generator, ID code, version, routing record, and ReadProjectData must
        // follow it exactly.
        LException::ThrowIfError(CAudioGenerator::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(kInputIDCode) << kInputProjectVersion;
        LException::ThrowIfError(mInputManager->WriteProjectData(inStream, nullptr));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioInput::WriteProjectData", e.GetErrorCode());
        return ToShortStatus(e.GetErrorCode());
    }
}

OSStatus CAudioInput::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        LException::ThrowIfNil(mInputManager.get());
        const std::int64_t start = inStream->GetMarker();
        const OSStatus status = CAudioGenerator::ReadProjectData(inStream, nullptr);
        // A refusal by the base goes back as it is, before anything of this class is read.
        if (status != kStatusNoErr)
            return status;
        int idCode = 0;
        float version = 0.0f;
        *inStream >> idCode;
        // Tested before the version is read, so a foreign record leaves the input's routing alone.
        if (static_cast<OSType>(idCode) != kInputIDCode)
            return kStatusProjectDataForeign;
        *inStream >> version;
        // The exact comparison of floats works because the same constant was stored and read back
        // without any arithmetic.
        if (version != kInputProjectVersion)
            LException::Throw(kStatusInputWrongVersion);
        // A record with another channel count does not fail here; the manager alerts the user and
        // falls back to the identity routing.
        LException::ThrowIfError(mInputManager->ReadProjectData(inStream, nullptr));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioInput::ReadProjectData", e.GetErrorCode());
        return ToShortStatus(e.GetErrorCode());
    }
}
