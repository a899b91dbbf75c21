/*
 * Shifts pitch at constant length by feeding blocks to a grain-based shifter, and reuses the pitch
 * changer's work buffers, status checks and output mixing. Initialize with a sample rate runs the
 * base set-up first, then sizes the shifter in whole driver buffers. Ratio and grain size live in
 * the shifter and not in the inherited mRatio, so both setters refuse while there is no shifter.
 * Processing does not use the inherited resampler, though CheckProcessing and the history reset
 * still want it to exist.
 */
#include "CEfxRTFreqShifter.h"

#include <algorithm>

#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CNumericalUtilities.h"
#include "CRTFreqShifter.h"
#include "CRealTimeGuard.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

CEfxRTFreqShifter::CEfxRTFreqShifter() = default;

CEfxRTFreqShifter::~CEfxRTFreqShifter()
{
    StEffectChange change(*this);
    mShifter.reset();
}

OSStatus CEfxRTFreqShifter::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 69, "Frequency Shifter", outName);
    return 0;
}

OSStatus CEfxRTFreqShifter::Initialize(std::uint32_t inSampleRate)
{
    // The base goes first because it allocates the work buffers, whose capacity limits the block
    // size below.
    OSStatus status = CEfxPitchChanger::Initialize();
    if (status == 0 && inSampleRate == 0)
        status = kStatusNilPointer;
    if (status == 0) {
        mSampleRate = static_cast<float>(inSampleRate);
        std::uint32_t block = CAudioDriverRouter::sGetAudioDriverBufferOutputSize();
        if (block == 0)
            block = 512;
        // A block is copied whole into the work buffers when processed, so it may not be longer
        // than they are.
        block = std::min(block, GetFrameCapacity());
        mBlockFrames = block;
        // At 44100 Hz with 512-frame blocks this is 4410 frames, the maximum is 8820, and the
        // shifter gets 8 and 17 blocks after the division. With 8192-frame blocks the grain is
        // raised to 8192 and both counts are 1. Neither size is below one block, so neither
        // division gives 0.
        const auto grain100ms = static_cast<std::uint32_t>(static_cast<double>(inSampleRate) * 0.1);
        const std::uint32_t maxGrain = std::max(2 * grain100ms, block);
        const std::uint32_t grain = std::max(std::min(grain100ms, maxGrain), block);
        StEffectChange change(*this);
        try {
            mShifter = std::make_unique<CRTFreqShifter>();
            status = mShifter->Initialize(maxGrain / block, grain / block, kMaxShifterRatio, 2, block);
            if (status == 0)
                status = mShifter->SetGrainSize(grain / block);
        } catch (...) {
            status = kStatusNilPointer;
        }
    }
    if (status != 0) {
        DoErrorDebug("Error: [CEfxRTFreqShifter::Initialize] FAILED", status);
        StEffectChange change(*this);
        // Only the shifter is dropped here; after a failed base set-up the base has already
        // disposed of its own parts. Without a shifter the getters fall back to 1.0 or 0.
        mShifter.reset();
    }
    return status;
}

double CEfxRTFreqShifter::GetGrainSize() const
{
    return mShifter ? static_cast<double>(mShifter->GetGrainSize()) : 1.0;
}

double CEfxRTFreqShifter::GetMaxGrainSize() const
{
    return mShifter ? static_cast<double>(mShifter->GetMaxGrainSize()) : 1.0;
}

OSStatus CEfxRTFreqShifter::DoSetGrainSize(std::uint32_t inBlocks)
{
    if (inBlocks == 0 || !mShifter) {
        DoErrorDebug("ERROR into CEfxRTFreqShifter::DoSetGrainSize", kStatusBadArgument);
        return kStatusBadArgument;
    }
    const auto blocks = std::min(inBlocks, static_cast<std::uint32_t>(GetMaxGrainSize()));
    StEffectChange change(*this);
    return mShifter->SetGrainSize(blocks);
}

OSStatus CEfxRTFreqShifter::DoSetPitchChangeRatio(double inRatio)
{
    // NaN is refused here too. There is no upper limit in this test; whatever the shifter answers
    // to a large ratio is passed on.
    if (!(inRatio > 0.0) || !mShifter) {
        DoErrorDebug("ERROR into CEfxRTFreqShifter::DoSetPitchChangeRatio", kStatusBadArgument);
        return kStatusBadArgument;
    }
    StEffectChange change(*this);
    return mShifter->SetNextFreqShiftingRatio(inRatio);
}

double CEfxRTFreqShifter::GetPitchChangeRatio() const
{
    return mShifter ? mShifter->GetNextFreqShiftingRatio() : 1.0;
}

float CEfxRTFreqShifter::GetParameterValue(std::uint32_t inIndex) const
{
    if (inIndex == 0)
        return static_cast<float>(GetPitchChangeRatio());
    if (inIndex == 1)
        return static_cast<float>(GetGrainSize());
    return 0.0f;
}

OSStatus CEfxRTFreqShifter::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // Only an unknown index is answered as an error; a value that either setter refuses still
    // gives 0.
    if (inIndex == 0)
        DoSetPitchChangeRatio(static_cast<double>(inValue));
    else if (inIndex == 1)
        DoSetGrainSize(inValue > 0.0f ? static_cast<std::uint32_t>(inValue) : 0u);
    else
        return kStatusBuiltInIndexPastEnd;
    return 0;
}

std::uint32_t CEfxRTFreqShifter::GetIOLatency() const
{
    return mShifter ? mShifter->GetIOLatency() : 0;
}

std::uint32_t CEfxRTFreqShifter::GetNumOfFramesOnBufferOut() const
{
    return mShifter ? mShifter->GetNumOfFramesOnBufferOut() : 0;
}

OSStatus CEfxRTFreqShifter::GetAudioBufferOut(float** outBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                              std::uint32_t inPosition, std::uint32_t* outDelivered)
{
    if (!mShifter)
        return kStatusMissingObject;
    return mShifter->GetAudioBufferOut(outBuffers, inChannels, inFrames, inPosition, outDelivered);
}

OSStatus CEfxRTFreqShifter::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kEfxShifterCmdSetGrainSize) {
        if (inParam != nullptr) {
            const double blocks = *static_cast<const double*>(inParam);
            // Values outside the 32-bit range, and NaN, become 0 and are refused, since converting
            // them directly would be undefined.
            DoSetGrainSize(blocks > 0.0 && blocks < 4294967296.0 ? static_cast<std::uint32_t>(blocks) : 0u);
        }
        return 0;
    }
    // The ratio command needs no case here: the base handler calls the virtual setter and getter,
    // which reach the shifter.
    return CEfxPitchChanger::DoCommandSelf(inMessage, inParam);
}

OSStatus CEfxRTFreqShifter::DoClearProcessorHistorySelf()
{
    // The base parts are cleared even when the missing shifter then makes the call answer
    // kStatusMissingObject.
    CEfxPitchChanger::DoClearProcessorHistorySelf();
    if (!mShifter || !mResampler)
        return kStatusMissingObject;
    StEffectChange change(*this);
    mShifter->ClearHistory();
    return 0;
}

OSStatus CEfxRTFreqShifter::ProcessAudioBuffers(std::uint32_t, float** inInput, float** outOutput,
                                                std::uint16_t inChannels, std::uint32_t inFrames,
                                                std::uint32_t inMaxOutput, std::uint32_t* outProduced,
                                                std::uint8_t inAdd, float, std::uint8_t)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inMaxOutput == 0)
        return kStatusBuiltInZeroFrames;
    const StRealTimeTryReader entry(GetGuard());
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, kWorkChannels);
    if (const OSStatus status = CheckProcessing(channels, entry.Entered()); status != 0)
        return status;
    // CheckProcessing knows only the base's parts, so the shifter is tested separately and the
    // meters are reset by hand.
    if (!mShifter) {
        SetLastVMeterLevels(nullptr, 0, 0);
        return kStatusMissingObject;
    }
    const std::uint32_t maxOutput = std::min(inMaxOutput, GetFrameCapacity());
    // The shifter takes one driver buffer at a time; as many frames go out as come in.
    if (inFrames > mBlockFrames || inFrames > maxOutput)
        return kStatusFewerFramesCopied;
    if (inInput == nullptr || outOutput == nullptr || channels == 0 || inFrames == 0)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c)
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
    float** wet = GetOutputBuffers();
    OSStatus status = 0;
    if (IsEffectBypassON()) {
        // Old grains are dropped, and the input stands in for the wet signal, so dry and wet are
        // the same in the final mix.
        mShifter->ClearHistory();
        CNumericalUtilities::CopyBufferArray(inInput, wet, channels, inFrames, 0);
    } else {
        // The count in shifted is not looked at afterwards; clearing first means that frames the
        // shifter leaves unwritten go out as silence and not as an earlier block.
        for (std::uint16_t c = 0; c < channels; ++c)
            std::fill(wet[c], wet[c] + inFrames, 0.0f);
        std::uint32_t shifted = 0;
        status = mShifter->Process(inInput, channels, inFrames, wet, inFrames, &shifted, 0, nullptr);
    }
    // FinishOutput takes its dry term from the input work buffers, so they must be filled even
    // though the shifter read the caller's input directly.
    CNumericalUtilities::CopyBufferArray(inInput, GetInputBuffers(), channels, inFrames, 0);
    FinishOutput(inFrames, outOutput, channels, inFrames, inAdd);
    if (outProduced != nullptr)
        *outProduced = inFrames;
    // By now the output and *outProduced are already filled in; a shifter failure only resets the
    // meters and is handed back.
    if (status != 0)
        SetLastVMeterLevels(nullptr, 0, 0);
    return status;
}
