/*
 * Delays two channels on separate lines and keeps the settings in program rows that derived
 * effects lay out through virtual methods. A command goes to DoCommandSelf, then to a setter that
 * updates the lines and records the value through DoSetParameterValue. A program change runs the
 * other way: ReplayProgram sends the row's fields as commands while mProgramApplied is 0, so
 * nothing is written back. Initialize has to make the lines before the programs, because the time
 * setters do nothing without them.
 */
#include "CEfxDelay.h"

#include "CAppError.h"
#include "CDigitalDelay.h"
#include "CNumericalUtilities.h"
#include "StatusCodes.h"

namespace {

// Delay time in ms, balance, left gain, right gain: the same order as the parameters, so
// GetParameterField can return the index itself.
constexpr float kDelayDefaults[] = {5.0f, 0.5f, 1.0f, 1.0f};

} // namespace

CEfxDelay::CEfxDelay() = default;

CEfxDelay::~CEfxDelay() = default;

OSStatus CEfxDelay::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 59, "Delay", outName);
    return 0;
}

const float* CEfxDelay::GetDefaultRow(std::uint32_t& outFields) const
{
    outFields = 4;
    return kDelayDefaults;
}

std::int32_t CEfxDelay::GetParameterField(std::uint32_t inIndex) const
{
    return inIndex < 4 ? static_cast<std::int32_t>(inIndex) : -1;
}

OSStatus CEfxDelay::MakeLine(std::int32_t inMaxDelay, std::unique_ptr<CDigitalDelay>& outLine)
{
    // Cleared first and filled last, so after a failure the caller holds null and not a
    // half-initialised line.
    outLine.reset();
    std::unique_ptr<CDigitalDelay> line(new (std::nothrow) CDigitalDelay());
    if (!line)
        return kStatusNilPointer;
    const OSStatus status = line->Initialize(0.0, inMaxDelay, 0.0, 0.5);
    if (status != 0)
        return status;
    outLine = std::move(line);
    return 0;
}

OSStatus CEfxDelay::CreateDelayLines(std::int32_t inMaxDelay)
{
    // A failure on the right leaves the left line made; Initialize disposes of both in that case.
    OSStatus status = MakeLine(inMaxDelay, mLeft);
    if (status == 0)
        status = MakeLine(inMaxDelay, mRight);
    return status;
}

void CEfxDelay::DisposeDelayLines()
{
    mLeft.reset();
    mRight.reset();
}

OSStatus CEfxDelay::Initialize(std::uint32_t inSampleRate, std::int32_t inMaxDelay)
{
    {
        // The old lines go under the lock and before the rate is checked, so a call with a rate of
        // 0 also leaves the effect without lines.
        StLockableLocker lock(*this);
        DisposeDelayLines();
    }
    OSStatus status = 0;
    if (inSampleRate == 0) {
        status = kStatusNilPointer;
    } else {
        mSampleRate = static_cast<float>(inSampleRate);
        // 2000 ms at 44100 gives lines of 88200 samples.
        if (inMaxDelay <= 0)
            inMaxDelay = static_cast<std::int32_t>(
                CNumericalUtilities::MSecToFrames(kDefaultMaxDelayMSec, static_cast<double>(inSampleRate)));
        mMaxDelay = static_cast<std::uint32_t>(inMaxDelay);
        // Held until the end of this block, so the lock is released before the programs and
        // buffers are set up.
        StLockableLocker lock(*this);
        status = CreateDelayLines(inMaxDelay);
    }
    if (status == 0)
        status = InitializeProgramsAndBuffers();
    if (status != 0) {
        DoErrorDebug("Error: [CEfxDelay::Initialize] FAILED", status);
        StLockableLocker lock(*this);
        DisposeDelayLines();
        return status;
    }
    return 0;
}

OSStatus CEfxDelay::InitializePrgBank()
{
    std::uint32_t fields = 0;
    // Virtual, so a derived effect gets rows of its own width and defaults without overriding this
    // method.
    const float* defaults = GetDefaultRow(fields);
    return InitializeRowBank(mRows, defaults, fields);
}

std::uint32_t CEfxDelay::GetMaxDelayMSecTime() const
{
    if (mSampleRate <= 0.0f)
        return 0;
    return static_cast<std::uint32_t>(
        CNumericalUtilities::FramesToMSec(static_cast<double>(mMaxDelay), static_cast<double>(mSampleRate)));
}

double CEfxDelay::MSecToDelay(float inMSec) const
{
    // The result keeps its fraction: 5 ms at 44100 is 220.5 samples.
    return static_cast<double>(inMSec * mSampleRate) / 1000.0;
}

OSStatus CEfxDelay::DoSetDelayTime(float inMSec)
{
    if (!mLeft || !mRight)
        return 0;
    const double delay = MSecToDelay(inMSec);
    OSStatus status = 0;
    // Both lines are made with the same length, so testing the right one covers the left.
    if (!IsDelayWithin(delay, *mRight)) {
        DoErrorDebug("ERROR into CEfxDelay::DoSetChorusDelayTime", kStatusBadArgument);
        status = kStatusBadArgument;
    } else {
        mLeft->SetCurrentDelay(delay);
        mRight->SetCurrentDelay(delay);
    }
    // Reached after a refusal too, so the row can hold a time the lines are not using. Replaying
    // that row is refused again and leaves the lines at their earlier delay.
    DoSetParameterValue(0, inMSec);
    return status;
}

OSStatus CEfxDelay::DoSetDelayTimeInSamples(std::uint32_t inSamples)
{
    if (!mLeft || !mRight)
        return 0;
    // Compared in 64 bits so that a large unsigned count cannot turn negative. Unlike the ms form,
    // a refusal here records nothing.
    if (static_cast<std::int64_t>(inSamples) > mRight->GetMaxDelay()) {
        DoErrorDebug("ERROR into CEfxDelay::DoSetChorusDelayTime", kStatusBadArgument);
        return kStatusBadArgument;
    }
    mLeft->SetCurrentDelay(static_cast<double>(inSamples));
    mRight->SetCurrentDelay(static_cast<double>(inSamples));
    // The row stores ms, so 441 samples at 44100 are recorded as 10. Without a rate there is no
    // conversion and the row stays as it was.
    if (mSampleRate != 0.0f)
        DoSetParameterValue(0, static_cast<float>(static_cast<double>(inSamples) * 1000.0 / mSampleRate));
    return 0;
}

OSStatus CEfxDelay::DoSetIntEfxBalance(float inBalance)
{
    if (!(inBalance >= 0.0f && inBalance <= 1.0f))
        return kStatusBadArgument;
    DoSetParameterValue(1, inBalance);
    return 0;
}

float CEfxDelay::GetParameterValue(std::uint32_t inIndex) const
{
    const std::int32_t field = GetParameterField(inIndex);
    return field < 0 ? 0.0f : GetRowValue(static_cast<std::uint32_t>(field));
}

OSStatus CEfxDelay::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    // During a replay the setters still act on the lines, but the row being read is left alone.
    if (mProgramApplied == 0)
        return 0;
    const std::int32_t field = inIndex < 0 ? -1 : GetParameterField(static_cast<std::uint32_t>(inIndex));
    if (field < 0)
        return kStatusBuiltInIndexPastEnd;
    mRows.Set(mCurrentProgram, static_cast<std::uint32_t>(field), inValue);
    return 0;
}

void CEfxDelay::ReplayField(std::int32_t inCommand, std::uint32_t inField)
{
    // The command gets the address of this local copy, so a handler must read the value before it
    // returns.
    float value = GetRowValue(inField);
    ReplayCommand(inCommand, &value);
}

void CEfxDelay::ReplayProgram()
{
    ReplayField(kEfxDelayCmdSetDelayTime, 0);
    ReplayField(kEfxDelayCmdSetBalance, 1);
    ReplayField(kAGCmdSetGainLeft, 2);
    ReplayField(kAGCmdSetGainRight, 3);
}

OSStatus CEfxDelay::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= mRows.GetNumOfPrograms())
        return kStatusBuiltInIndexPastEnd;
    // Set before the replay, because GetRowValue reads the row of mCurrentProgram.
    mCurrentProgram = inProgram;
    mProgramApplied = 0;
    ReplayProgram();
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfxDelay::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // The message decides the type read through inParam: 142 takes a std::uint32_t, the other
    // cases here a float. A null pointer answers 0 and changes nothing.
    switch (inMessage) {
    case kEfxDelayCmdSetDelayTime:
        return inParam == nullptr ? 0 : DoSetDelayTime(*static_cast<const float*>(inParam));
    case kEfxDelayCmdSetDelayTimeInSamples:
        return inParam == nullptr ? 0 : DoSetDelayTimeInSamples(*static_cast<const std::uint32_t*>(inParam));
    case kEfxDelayCmdSetBalance:
        return inParam == nullptr ? 0 : DoSetIntEfxBalance(*static_cast<const float*>(inParam));
    case kAGCmdSetGainLeft:
    case kAGCmdSetGainRight:
        if (inParam == nullptr)
            return 0;
        // Recorded under the parameter number, which GetParameterField then maps, so a derived
        // effect may keep its gains in other fields.
        DoSetParameterValue(inMessage == kAGCmdSetGainLeft ? 2 : 3, *static_cast<const float*>(inParam));
        return PassChannelGainCommand(inMessage, inParam);
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxDelay::DoClearProcessorHistorySelf()
{
    return ClearAlgorithmHistories({mLeft.get(), mRight.get()});
}

void CEfxDelay::ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                              std::uint32_t inFrames)
{
    // The lines are used without a null check; HasDSPObjects tells whether both exist. One channel
    // runs the left line alone and leaves the right one's contents as they were.
    for (std::uint32_t i = 0; i < inFrames; ++i)
        ioWork[0][i] = mLeft->Delay(inInput[0][i]);
    if (inChannels > 1)
        for (std::uint32_t i = 0; i < inFrames; ++i)
            ioWork[1][i] = mRight->Delay(inInput[1][i]);
}
