/*
 * Runs a block of audio through an inner chain of effect slots and mixes the result with the dry
 * input. Initialize has to succeed first, as it allocates the work buffers and, if slots are asked
 * for, installs the chain. Processing writes the chain's result, or a copy of the input, to those
 * buffers, from which the output is then filled.
 */
#include "CEfxSend.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CAudioInsertChain.h"
#include "CAudioSendsMgr.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"

namespace {

constexpr std::uint32_t kSendFrames = 8192;
constexpr std::int32_t kCmdSetOn = 108;
constexpr const char* kSendName = "Effx Slots Send";

} // namespace

CEfxSend::~CEfxSend() = default;

OSStatus CEfxSend::Initialize(std::uint32_t inChannels, std::uint32_t inSlots)
{
    Lock();
    // The old buffers and chain go first, so a repeated call starts from nothing and a failure
    // leaves neither behind.
    DeallocateAudioBuffers();
    SetAudioSendsManager(nullptr);
    OSStatus status = AllocateAudioBuffers(kSendFrames, inChannels);
    if (status == 0 && inSlots > 0) {
        auto chain = std::unique_ptr<CAudioSendsMgr>(new (std::nothrow) CAudioSendsMgr());
        if (chain == nullptr)
            status = kStatusNilPointer;
        if (status == 0)
            status = chain->Initialize(kSendFrames, inSlots, nullptr, 0);
        // The chain is switched on and handed over only once it is initialised; until then the
        // local pointer owns it and frees it on failure.
        if (status == 0) {
            std::uint32_t on = 1;
            chain->DoCommand(kCmdSetOn, &on);
            SetAudioSendsManager(std::move(chain));
        }
    }
    if (status != 0) {
        CAppError::DoErrorDebug("Error: [CEfxSend::Initialize] FAILED", status);
        SetAudioSendsManager(nullptr);
        DeallocateAudioBuffers();
    }
    Unlock();
    return status;
}

OSStatus CEfxSend::GetEffectName(StringPtr outName) const
{
    if (outName == nullptr)
        return kStatusNilPointer;
    std::string name = kSendName;
    if (const CAudioInsertChain* chain = GetAudioSendsManager(); chain != nullptr)
        name = std::to_string(chain->GetNumOfEffectSlots()) + " " + name;
    // The result is a Pascal string: a length byte, then at most 255 characters without a
    // terminator. A chain of 4 slots gives "4 Effx Slots Send".
    const std::size_t length = std::min<std::size_t>(name.size(), 255);
    outName[0] = static_cast<unsigned char>(length);
    std::memcpy(outName + 1, name.data(), length);
    return 0;
}

bool CEfxSend::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

std::uint32_t CEfxSend::GetIOLatency() const
{
    const CAudioInsertChain* chain = GetAudioSendsManager();
    // The getter returns the base chain type, so the cast finds the sends manager; a null chain
    // stays null and gives a latency of 0.
    const auto* sends = dynamic_cast<const CAudioSendsMgr*>(chain);
    return sends != nullptr ? sends->GetIOLatency() : 0;
}

OSStatus CEfxSend::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                       std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced,
                                       std::uint8_t inAdd, float inSampleRate, std::uint8_t)
{
    if (inFrames == 0)
        return 0;
    if (outProduced == nullptr)
        return kStatusNilPointer;
    *outProduced = 0;
    // Failures leave the meters as they were.
    if (IsLocked())
        return kStatusLocked;
    if (inChannels > GetChannelCount())
        return kStatusBuiltInTooManyChannels;
    // A block above the buffer capacity is cut, not refused: 10000 frames become 8192, and
    // outProduced tells the caller how many were handled.
    const std::uint32_t frames = std::min(inFrames, GetFrameCapacity());
    float** work = GetOutputBuffers();
    if (work == nullptr)
        return kStatusBuffersNotReady;
    if (!IsAudioGeneratorOn())
        return kStatusBuiltInEffectOff;
    if (inInput == nullptr || outOutput == nullptr)
        return 0;

    // Stays false when the chain is absent, switched off, has nothing to process or fails, so a
    // chain error falls back to the copied input instead of ending the call.
    bool wet = false;
    if (CAudioInsertChain* chain = GetAudioSendsManager();
        chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        std::uint32_t produced = frames;
        wet = chain->ProcessAudioBuffersASync(inPosition, inInput, work, inChannels, frames, frames, &produced, 0,
                                              inSampleRate) == 0;
    }
    // Without the chain the wet signal is the input itself, copied so that
    // the channel gains never act on the caller's buffers.
    if (!wet)
        CNumericalUtilities::CopyBufferArray(inInput, work, inChannels, frames, 0);
    FillOutBufferArray(inInput, work, outOutput, inChannels, frames, inAdd, GetExfBalance());
    *outProduced = frames;
    SetLastVMeterLevels(outOutput, inChannels, frames);
    return 0;
}
