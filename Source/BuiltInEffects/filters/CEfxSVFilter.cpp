/*
 * Runs a resonant filter as a cascade of state-variable stages on the left and right channels and
 * keeps its settings in a bank of program rows. Control arrives as commands: DoCommandSelf picks a
 * setter, which changes the stages inside a StEffectChange scope and then records the value
 * through DoSetParameterValue. DoSetCurrentProgram goes the other way, sending a stored row
 * through the same commands with mProgramApplied at 0, so the replay is not written back.
 * Initialize has to succeed before audio runs, because ProcessKernel uses the stage pointers
 * without testing them.
 */
#include "CEfxSVFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "AudioEngineStatus.h"
#include "CAppError.h"
#include "CStateVariableFilter.h"
#include "StEffectChange.h"
#include "StatusCodes.h"

namespace {

struct TypeName {
    const char* name;
    std::int16_t listEntry;
};
// Indexed by mType. The list entries do not follow the type order at the end: type 3 is entry 55
// and type 4 is entry 54, so an entry cannot be worked out as 51 + type.
constexpr TypeName kTypeNames[CEfxSVFilter::kNumOfTypes] = {{"ResLowPass Filter", 51},
                                                             {"ResHighPass Filter", 52},
                                                             {"ResBandPass Filter", 53},
                                                             {"Band Reject Filter", 55},
                                                             {"ResBandPass2 Filter", 54}};

// The effect's types in the order of the state-variable filter's outputs.
constexpr std::int16_t kStageTypes[CEfxSVFilter::kNumOfTypes] = {
    CStateVariableFilter::kLowPass, CStateVariableFilter::kHighPass, CStateVariableFilter::kBandPass,
    CStateVariableFilter::kNotch, CStateVariableFilter::kLowHighMinusInput};

} // namespace

CEfxSVFilter::CEfxSVFilter() = default;

// Defined here because deleting the stages needs the complete CStateVariableFilter. The virtual
// call in the body runs this class's version, even when a derived object is being destroyed.
CEfxSVFilter::~CEfxSVFilter()
{
    DisposeFilterStages();
}

OSStatus CEfxSVFilter::GetEffectName(StringPtr outName) const
{
    if (mType < kNumOfTypes)
        GetListStringOrFallback(kBuiltInEffectNamesStringList, kTypeNames[mType].listEntry, kTypeNames[mType].name,
                                outName);
    return 0;
}

// Takes no lock itself, so callers open a StEffectChange first. Empty slots are skipped, which
// lets the setters run before the stages exist.
template <class F>
void CEfxSVFilter::ForEachStage(F inDo)
{
    for (std::uint32_t i = 0; i < kMaxStages; ++i) {
        if (mLeft[i])
            inDo(*mLeft[i]);
        if (mRight[i])
            inDo(*mRight[i]);
    }
}

void CEfxSVFilter::DisposeFilterStages()
{
    StEffectChange change(*this);
    for (std::uint32_t i = 0; i < kMaxStages; ++i) {
        mLeft[i].reset();
        mRight[i].reset();
    }
}

OSStatus CEfxSVFilter::Initialize(std::uint32_t inType, std::uint32_t inSampleRate)
{
    DisposeFilterStages();
    OSStatus status = 0;
    if (inSampleRate == 0) {
        status = kStatusNilPointer;
    } else {
        mSampleRate = static_cast<float>(inSampleRate);
        StEffectChange change(*this);
        try {
            for (std::uint32_t i = 0; i < kMaxStages; ++i) {
                mLeft[i] = std::make_unique<CStateVariableFilter>();
                mRight[i] = std::make_unique<CStateVariableFilter>();
            }
        } catch (...) {
            // A throw part-way leaves some slots filled. The failure path below then disposes of
            // them, so the effect ends with all eight stages or with none, and HasDSPObjects need
            // only look at stage 0.
            status = kStatusNilPointer;
        }
    }
    if (status == 0) {
        // Recording is off because the rows are not built yet. The type has to be set before the
        // bank, since InitializePrgBank reads mType for the factory row; a refused type leaves
        // mType as it was.
        mProgramApplied = 0;
        DoSetFilterType(inType);
        status = InitializeProgramsAndBuffers();
    }
    mProgramApplied = 1;
    if (status != 0) {
        DoErrorDebug("Error: [CEfxSVFilter::Initialize] FAILED", status);
        DisposeFilterStages();
        return status;
    }
    return 0;
}

OSStatus CEfxSVFilter::InitializePrgBank()
{
    // A low-pass starts at its highest cut-off, 0.2 * 44100 = 8820 Hz at a rate of 44100, a
    // high-pass at 20 Hz and the other types at 1000 Hz. mSampleRate must be set by now.
    const float cutOff = mType == 0 ? GetMaxCutOffFreq() : (mType == 1 ? 20.0f : 1000.0f);
    const float defaults[kFields] = {cutOff, 0.0f, 1.0f, static_cast<float>(mType), 1.0f, 1.0f};
    return InitializeRowBank(mRows, defaults, kFields);
}

float CEfxSVFilter::GetParameterValue(std::uint32_t inIndex) const
{
    if (inIndex == 3)
        return static_cast<float>(static_cast<std::uint32_t>(mRows.Get(mCurrentProgram, 3)));
    return mRows.Get(mCurrentProgram, inIndex);
}

// Only stores the value in the current program's row; the stages change through the DoSetFilter
// methods, which end by calling this.
OSStatus CEfxSVFilter::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (inIndex < 0 || static_cast<std::uint32_t>(inIndex) >= kFields)
        return kStatusBuiltInIndexPastEnd;
    // During a replay the call succeeds without writing, so the row being read is not altered by
    // its own commands.
    if (mProgramApplied == 0)
        return 0;
    if (inIndex == 3)
        inValue = static_cast<float>(static_cast<std::uint32_t>(inValue));
    mRows.Set(mCurrentProgram, static_cast<std::uint32_t>(inIndex), inValue);
    return 0;
}

OSStatus CEfxSVFilter::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= GetNumOfPrograms() || inProgram >= mRows.GetNumOfPrograms())
        return kStatusBuiltInIndexPastEnd;
    mCurrentProgram = inProgram;
    // The row is copied into locals first, as the commands take pointers to values of the type
    // DoCommandSelf casts to: float for most, std::uint32_t for slope and type.
    mProgramApplied = 0;
    float cutOff = mRows.Get(inProgram, 0);
    float resonance = mRows.Get(inProgram, 1);
    const float slopeValue = mRows.Get(inProgram, 2);
    // Converting a negative float to an unsigned integer is undefined, so a slope that is not
    // above 0 becomes 0 here, and the type is raised to 0 below.
    std::uint32_t slope = slopeValue > 0.0f ? static_cast<std::uint32_t>(slopeValue) : 0u;
    std::uint32_t type = static_cast<std::uint32_t>(std::max(0.0f, mRows.Get(inProgram, 3)));
    float left = mRows.Get(inProgram, 4);
    float right = mRows.Get(inProgram, 5);
    ReplayCommand(kEfxSVFCmdSetCutOff, &cutOff);
    ReplayCommand(kEfxSVFCmdSetResonance, &resonance);
    ReplayCommand(kEfxSVFCmdSetSlope, &slope);
    ReplayCommand(kEfxSVFCmdSetType, &type);
    ReplayCommand(kAGCmdSetGainLeft, &left);
    ReplayCommand(kAGCmdSetGainRight, &right);
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfxSVFilter::DoSetFilterCutOff(float inHz)
{
    if (mSampleRate == 0.0f)
        return 0;
    // The stages take the cut-off as a fraction of the rate. At 44100, a request for 12000 Hz is
    // held to 8820 and sent as 0.2, while the row records 12000.
    const float held = std::min(inHz, GetMaxCutOffFreq());
    {
        StEffectChange change(*this);
        ForEachStage([&](CStateVariableFilter& s) { s.SetFilterCutOffFreq(held / mSampleRate); });
    }
    DoSetParameterValue(0, inHz);
    return 0;
}

OSStatus CEfxSVFilter::DoSetFilterResonance(float inResonance)
{
    {
        StEffectChange change(*this);
        // The stages get half the resonance as their Q factor: 3 is sent as 1.5, and the row
        // records 3.
        ForEachStage([&](CStateVariableFilter& s) { s.SetFilterQFactor(inResonance * 0.5f); });
    }
    DoSetParameterValue(1, inResonance);
    return 0;
}

OSStatus CEfxSVFilter::DoSetFilterSlope(std::uint32_t inSlope)
{
    if (inSlope == mSlope)
        return 0;
    if (inSlope > kMaxStages)
        return kStatusBadArgument;
    // Signed arithmetic, as going from 1 stage to 3 must give -2 and not wrap. The value is
    // relative to the slope in use, so mSlope changes in the same locked scope, after the stages
    // have been told.
    const float decibels = static_cast<float>(static_cast<std::int32_t>(mSlope) - static_cast<std::int32_t>(inSlope));
    {
        StEffectChange change(*this);
        ForEachStage([&](CStateVariableFilter& s) { s.SetAmpFactorByRatio(decibels); });
        mSlope = inSlope;
    }
    DoSetParameterValue(2, static_cast<float>(inSlope));
    return 0;
}

OSStatus CEfxSVFilter::DoSetFilterType(std::uint32_t inType)
{
    if (inType >= kNumOfTypes)
        return kStatusBadArgument;
    {
        StEffectChange change(*this);
        mType = inType;
        ForEachStage([&](CStateVariableFilter& s) { s.SetFilterType(kStageTypes[inType]); });
    }
    DoSetParameterValue(3, static_cast<float>(inType));
    return 0;
}

OSStatus CEfxSVFilter::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Guards the four dereferences below. The two gain commands are left out and test the pointer
    // themselves before recording.
    if (inParam == nullptr && inMessage >= kEfxSVFCmdSetCutOff && inMessage <= kEfxSVFCmdSetType)
        return kStatusBadArgument;
    switch (inMessage) {
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        if (inParam != nullptr)
            DoSetParameterValue(inMessage == kAGCmdSetGainLeft ? 4 : 5, *static_cast<const float*>(inParam));
        return PassChannelGainCommand(inMessage, inParam);
    case kEfxSVFCmdSetCutOff:
        return DoSetFilterCutOff(*static_cast<const float*>(inParam));
    case kEfxSVFCmdSetResonance:
        return DoSetFilterResonance(*static_cast<const float*>(inParam));
    case kEfxSVFCmdSetSlope:
        return DoSetFilterSlope(*static_cast<const std::uint32_t*>(inParam));
    case kEfxSVFCmdSetType:
        return DoSetFilterType(*static_cast<const std::uint32_t*>(inParam));
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxSVFilter::DoClearProcessorHistorySelf()
{
    StEffectChange change(*this);
    ForEachStage([](CStateVariableFilter& s) { s.ClearHistory(); });
    return 0;
}

void CEfxSVFilter::ProcessKernel(float* const*, float* const* ioWork, std::uint16_t inChannels,
                                 std::uint32_t inFrames)
{
    // Each stage filters the output of the one before it, in place. A slope of 0 leaves the work
    // buffers as they came, and channels past the second are not filtered.
    for (std::uint32_t i = 0; i < mSlope && i < kMaxStages; ++i) {
        mLeft[i]->ProcessInPlace(ioWork[0], inFrames, nullptr);
        if (inChannels > 1)
            mRight[i]->ProcessInPlace(ioWork[1], inFrames, nullptr);
    }
}
