/*
 * Runs a bank of second-order filters in parallel on each channel and mixes their outputs into the
 * signal by a gain per band. Commands set a band's frequency and Q in the left and right filters
 * together and record the values in the current program row. The band gain lives in that row
 * alone, where ProcessKernel reads it for every block. DoSetCurrentProgram replays a row as
 * commands while mProgramApplied is 0, which stops DoSetParameterValue from writing. Filters and
 * band buffers are replaced or freed within a StEffectChange scope.
 */
#include "CEfxParametricFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CIIR2OrderFilter.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

namespace {

// Factory row: per band gain, Q control, frequency; then the output gains.
constexpr float kFactoryRow[CEfxParametricFilter::kFields] = {
    0.0f, 0.0f, 78.125f, 0.0f, 0.0f, 312.5f, 0.0f, 0.0f, 1250.0f, 0.0f, 0.0f, 5000.0f, 1.0f, 1.0f};

constexpr OSStatus kStatusZeroLengthBuffer = 2395;

} // namespace

CEfxParametricFilter::CEfxParametricFilter() = default;

CEfxParametricFilter::~CEfxParametricFilter()
{
    DisposeFilterStages();
}

OSStatus CEfxParametricFilter::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 56, "Parametric FilterBank", outName);
    return 0;
}

// Parameters run frequency, Q, gain within a band, while rows store gain, Q, frequency, so the
// first and last swap. Index 6 is band 2's frequency and maps to 3 * 2 + 2 = 8; index 8 maps back
// to 6. From 12 on, the output gains have the same place in both.
std::uint32_t CEfxParametricFilter::RowField(std::uint32_t inIndex)
{
    if (inIndex >= 12)
        return inIndex;
    const std::uint32_t band = inIndex / 3;
    return 3 * band + (2 - inIndex % 3);
}

bool CEfxParametricFilter::HasDSPObjects() const
{
    for (std::uint32_t b = 0; b < kBands; ++b)
        if (!mLeft[b] || !mRight[b])
            return false;
    // A nonzero mBandChannels means the band buffers are allocated, so the effect counts as ready
    // when it has both filters and buffers.
    return mBandChannels != 0;
}

// Can be called repeatedly or before any filter exists, since resetting an empty pointer does
// nothing.
void CEfxParametricFilter::DisposeFilterStages()
{
    StEffectChange change(*this);
    for (std::uint32_t b = 0; b < kBands; ++b) {
        mLeft[b].reset();
        mRight[b].reset();
    }
}

OSStatus CEfxParametricFilter::Initialize(std::uint32_t inSampleRate)
{
    DisposeFilterStages();
    OSStatus status = 0;
    if (inSampleRate == 0) {
        status = kStatusNilPointer;
    } else {
        mSampleRate = static_cast<float>(inSampleRate);
        StEffectChange change(*this);
        try {
            // The loop ends at the first filter that fails, and an exception from creating one
            // becomes a status, so the cleanup below handles both.
            for (std::uint32_t b = 0; b < kBands && status == 0; ++b) {
                mLeft[b] = std::make_unique<CIIR2OrderFilter>();
                mRight[b] = std::make_unique<CIIR2OrderFilter>();
                status = mLeft[b]->Initialize();
                if (status == 0)
                    status = mRight[b]->Initialize();
            }
        } catch (...) {
            status = kStatusNilPointer;
        }
    }
    if (status == 0)
        status = InitializeProgramsAndBuffers();
    if (status != 0) {
        DoErrorDebug("Error: [CEfxParametricFilter::Initialize] FAILED", status);
        // Half-built filter sets are not kept: without them HasDSPObjects answers false.
        DisposeFilterStages();
    }
    return status;
}

OSStatus CEfxParametricFilter::InitializePrgBank()
{
    return InitializeRowBank(mRows, kFactoryRow, kFields);
}

float CEfxParametricFilter::GetParameterValue(std::uint32_t inIndex) const
{
    return inIndex < kFields ? mRows.Get(mCurrentProgram, RowField(inIndex)) : 0.0f;
}

// This records the value and does not touch the filters. A new band gain is therefore heard at the
// next block, but a frequency or Q must go through DoSetEQ_Freq or DoSetEQ_Q to be heard. During a
// replay nothing is written, yet the status is still 0.
OSStatus CEfxParametricFilter::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= kFields)
        return kStatusBuiltInIndexPastEnd;
    if (mProgramApplied != 0)
        mRows.Set(mCurrentProgram, RowField(static_cast<std::uint32_t>(inIndex)), inValue);
    return 0;
}

OSStatus CEfxParametricFilter::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= GetNumOfPrograms() || inProgram >= mRows.GetNumOfPrograms())
        return kStatusBuiltInIndexPastEnd;
    mCurrentProgram = inProgram;
    // Must be cleared before the first command, as the handlers end in DoSetParameterValue and
    // would otherwise write into the row being replayed.
    mProgramApplied = 0;
    for (std::uint32_t b = 0; b < kBands; ++b) {
        EQPrmsMsg message{b, mRows.Get(inProgram, 3 * b), mRows.Get(inProgram, 3 * b + 1),
                          mRows.Get(inProgram, 3 * b + 2)};
        ReplayCommand(kEfxPEQCmdSetBand, &message);
    }
    float left = mRows.Get(inProgram, 12);
    float right = mRows.Get(inProgram, 13);
    ReplayCommand(kAGCmdSetGainLeft, &left);
    ReplayCommand(kAGCmdSetGainRight, &right);
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfxParametricFilter::DoResetToDefaults()
{
    // Here k is a row position, the order kFactoryRow uses, so RowField must not be applied.
    for (std::uint32_t k = 0; k < kFields; ++k)
        mRows.Set(mCurrentProgram, k, kFactoryRow[k]);
    // The replay brings the filters and output gains into line with the restored row.
    DoSetCurrentProgram(mCurrentProgram);
    return CVelmoEffect::DoResetToDefaults();
}

OSStatus CEfxParametricFilter::DoSetEQ_Freq(std::uint32_t inBand, float inHz)
{
    if (inBand >= kBands || mSampleRate == 0.0f || !mLeft[inBand] || !mRight[inBand])
        return kStatusBadArgument;
    // The filters take frequency as a fraction of the sample rate, held to at most 0.5. At 8000
    // Hz, a request for 5000 Hz becomes 4000 / 8000 = 0.5, and one for 1250 Hz becomes 0.15625.
    // The check above rules out dividing by a zero rate.
    const float held = std::min(inHz, mSampleRate / 2.0f) / mSampleRate;
    {
        StEffectChange change(*this);
        mLeft[inBand]->SetFilterFrequency(held);
        mRight[inBand]->SetFilterFrequency(held);
    }
    // The row keeps the frequency as requested, before the limit. Parameter 3 * inBand is the
    // frequency, which RowField turns into the third field of the band.
    DoSetParameterValue(static_cast<std::int32_t>(3 * inBand), inHz);
    return 0;
}

OSStatus CEfxParametricFilter::DoSetEQ_Q(std::uint32_t inBand, float inQ)
{
    if (inBand >= kBands || !mLeft[inBand] || !mRight[inBand])
        return kStatusBadArgument;
    {
        StEffectChange change(*this);
        // Maps the Q control linearly to the filter's Q: 0 gives 0.5, 0.5 gives 2 and 1 gives 3.5.
        // The row stores the control value, so a replay applies the mapping once and not twice.
        mLeft[inBand]->SetFilterQFactor(3.0f * inQ + 0.5f);
        mRight[inBand]->SetFilterQFactor(3.0f * inQ + 0.5f);
    }
    DoSetParameterValue(static_cast<std::int32_t>(3 * inBand + 1), inQ);
    return 0;
}

// No filter is involved, as the gain is applied when the bands are mixed. In a replay nothing
// needs storing, because the row already holds this gain.
OSStatus CEfxParametricFilter::DoSetEQ_Gain(std::uint32_t inBand, float inDB)
{
    if (inBand >= kBands)
        return kStatusBadArgument;
    DoSetParameterValue(static_cast<std::int32_t>(3 * inBand + 2), inDB);
    return 0;
}

OSStatus CEfxParametricFilter::DoSetEQ_Prms(const EQPrmsMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusMissingObject;
    DoSetEQ_Freq(inMessage->band, inMessage->frequency);
    DoSetEQ_Q(inMessage->band, inMessage->q);
    DoSetEQ_Gain(inMessage->band, inMessage->gain);
    return 0;
}

OSStatus CEfxParametricFilter::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The cast comes before the message is known, so this pointer may be used just in the three
    // single-value cases, where the parameter is an EQPrmMsg.
    const auto* one = static_cast<const EQPrmMsg*>(inParam);
    switch (inMessage) {
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        // No test of mProgramApplied is needed here, because DoSetParameterValue makes it. The
        // command is passed on even when the parameter is null.
        if (inParam != nullptr)
            DoSetParameterValue(inMessage == kAGCmdSetGainLeft ? 12 : 13, *static_cast<const float*>(inParam));
        return PassChannelGainCommand(inMessage, inParam);
    case kEfxPEQCmdSetFreq:
        return one == nullptr ? kStatusBadArgument : DoSetEQ_Freq(one->band, one->value);
    case kEfxPEQCmdSetQ:
        return one == nullptr ? kStatusBadArgument : DoSetEQ_Q(one->band, one->value);
    case kEfxPEQCmdSetGain:
        return one == nullptr ? kStatusBadArgument : DoSetEQ_Gain(one->band, one->value);
    case kEfxPEQCmdSetBand:
        return DoSetEQ_Prms(static_cast<const EQPrmsMsg*>(inParam));
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxParametricFilter::DoClearProcessorHistorySelf()
{
    StEffectChange change(*this);
    for (std::uint32_t b = 0; b < kBands; ++b) {
        if (mLeft[b])
            mLeft[b]->ClearHistory();
        if (mRight[b])
            mRight[b]->ClearHistory();
    }
    return 0;
}

void CEfxParametricFilter::DeallocateAudioBuffers()
{
    StEffectChange change(*this);
    mBandBuffers.clear();
    // Zero marks the band buffers as gone and makes HasDSPObjects answer false.
    mBandChannels = 0;
    CVelmoEffect::DeallocateAudioBuffers();
}

// Both sets of buffers are present afterwards or neither is: a failure in either step frees them
// together. A request for zero frames or channels also frees what was there and returns 2395.
OSStatus CEfxParametricFilter::AllocateAudioBuffers(std::uint32_t inFrames, std::uint32_t inChannels)
{
    if (inFrames == 0 || inChannels == 0) {
        DeallocateAudioBuffers();
        return kStatusZeroLengthBuffer;
    }
    OSStatus status = CVelmoEffect::AllocateAudioBuffers(inFrames, inChannels);
    if (status == 0) {
        StEffectChange change(*this);
        try {
            // One buffer per band and channel in a flat list, found at b * mBandChannels + c. With
            // 2 channels, band 2 of the right channel is entry 5.
            mBandBuffers.assign(static_cast<std::size_t>(kBands) * inChannels, std::vector<float>(inFrames, 0.0f));
            // Set after the buffers exist, so a failed allocation cannot leave a channel count
            // without them.
            mBandChannels = inChannels;
        } catch (const std::bad_alloc&) {
            status = kStatusMemFull;
        }
    }
    if (status != 0) {
        DoErrorDebug("Error: [CEfxParametricFilter::AllocateAudioBuffers] FAILED", status);
        DeallocateAudioBuffers();
    }
    return status;
}

void CEfxParametricFilter::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels,
                                         std::uint32_t inFrames)
{
    // Limits the work to channels that have band buffers. The frame count is not limited here, so
    // inFrames must not exceed the size given to AllocateAudioBuffers.
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, static_cast<std::uint16_t>(mBandChannels));
    // The filtering finishes for the whole bank before any mixing, because the mix changes ioWork
    // and a later band would otherwise filter the earlier bands' output. Bands at 0 dB are
    // filtered too, which keeps their histories current for when the gain is raised.
    for (std::uint32_t b = 0; b < kBands; ++b) {
        for (std::uint16_t c = 0; c < channels; ++c) {
            float* in[1] = {ioWork[c]};
            float* out[1] = {mBandBuffers[b * mBandChannels + c].data()};
            (c == 0 ? mLeft[b] : mRight[b])->Process(in, out, 1, inFrames, 0, nullptr);
        }
    }
    for (std::uint32_t b = 0; b < kBands; ++b) {
        const float gain = mRows.Get(mCurrentProgram, 3 * b);
        // The amount to add on top of the dry signal: 0 dB gives 0 and is skipped, +6 dB gives
        // about 0.995, and -6 dB about -0.499, which takes some of the band away.
        const float k = static_cast<float>(std::pow(10.0, static_cast<double>(gain) / 20.0) - 1.0);
        if (k == 0.0f)
            continue;
        for (std::uint16_t c = 0; c < channels; ++c) {
            const float* band = mBandBuffers[b * mBandChannels + c].data();
            float* work = ioWork[c];
            for (std::uint32_t i = 0; i < inFrames; ++i)
                work[i] += k * band[i];
        }
    }
}
