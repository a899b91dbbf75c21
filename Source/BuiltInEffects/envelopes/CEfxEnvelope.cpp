/*
 * Keeps the left and right stage lists and turns frame positions into gain values. Edits enter
 * through DoCommandSelf, which unpacks a message and calls the matching setter; the setter picks
 * its lists by channel or selector and its stage by index. Appending derives a stage's start from
 * the one before it, and changing a stage moves those after it, which is the contiguity that the
 * lookup by frame and the curve reader work from. The sync flag lives both in mSync and in the
 * program bank, and mProgramApplied decides whether a change of the first reaches the second.
 */
#include "CEfxEnvelope.h"

#include <algorithm>
#include <new>

#include "CAppError.h"
#include "StatusCodes.h"

CEfxEnvelope::CEfxEnvelope() = default;

CEfxEnvelope::~CEfxEnvelope()
{
    // Dispose is virtual, but a call from this destructor runs this class's version, so a deriving
    // class has to release its own additions itself.
    Dispose();
}

OSStatus CEfxEnvelope::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 0, "Envelope", outName);
    return 0;
}

OSStatus CEfxEnvelope::Initialize(std::uint32_t inSampleRate)
{
    // Held for the whole setup. Dispose takes the same lock again inside this scope, so the lock
    // has to allow nesting on one thread.
    StLockableLocker lock(*this);
    // The old stages go first, so a repeated call starts from empty lists even if a later step
    // fails.
    Dispose();
    OSStatus status = InitializePrgNamesArray(1);
    if (status == 0)
        status = InitializePrgBank();
    if (status != 0) {
        DoErrorDebug("Error: [CEfxEnvelope::Initialize] FAILED", status);
        return status;
    }
    mSampleRate = static_cast<float>(inSampleRate);
    return 0;
}

OSStatus CEfxEnvelope::Dispose()
{
    StLockableLocker lock(*this);
    mLeft.clear();
    mRight.clear();
    return 0;
}

OSStatus CEfxEnvelope::InitializePrgBank()
{
    mBank.reset(new (std::nothrow) std::uint32_t[1]);
    // Zeroed before the allocation is checked, so that after a failure the tests against
    // mBankCount turn down every program index.
    mBankCount = 0;
    if (!mBank)
        return kStatusNilPointer;
    // The program starts in sync, in agreement with the initial value of mSync.
    mBank[0] = 1;
    mBankCount = 1;
    NameAllPrograms("Untitled");
    return 0;
}

bool CEfxEnvelope::GetIfFeatureNeeded(std::int16_t inFeature) const
{
    return inFeature == 1 ? false : CVelmoEffect::GetIfFeatureNeeded(inFeature);
}

float CEfxEnvelope::GetParameterValue(std::uint32_t inIndex) const
{
    if (inIndex != 0 || !mBank || mCurrentProgram >= mBankCount)
        return 0.0f;
    return static_cast<float>(mBank[mCurrentProgram]);
}

OSStatus CEfxEnvelope::DoSetParameterValue(std::int32_t inIndex, float inValue)
{
    if (inIndex != 0)
        return kStatusBuiltInIndexPastEnd;
    // The range is tested before the cast because converting a float that does not fit the integer
    // is undefined. Zero, negative values, NaN and anything from 4294967296 up are stored as 0;
    // fractions are cut, so 1.9 becomes 1.
    if (mBank && mCurrentProgram < mBankCount)
        mBank[mCurrentProgram] = inValue > 0.0f && inValue < 4294967296.0f ? static_cast<std::uint32_t>(inValue) : 0;
    return 0;
}

OSStatus CEfxEnvelope::DoSetCurrentProgram(std::uint32_t inProgram)
{
    if (inProgram >= mBankCount)
        return kStatusBuiltInIndexPastEnd;
    mCurrentProgram = inProgram;
    mSync = 0;
    // While this is 0, DoSetSyncLRChannels leaves the bank alone, so replaying the program cannot
    // write back into the value being loaded. It is set again only after the replay.
    mProgramApplied = 0;
    std::int32_t value = static_cast<std::int32_t>(mBank[inProgram]);
    // Only the low byte counts, as in command 141: a stored 257 gives 1, while 256 gives 0 and
    // means not in sync.
    mSync = static_cast<std::uint8_t>(value & 0xFF);
    ReplayCommand(kEfxEnvCmdSetSync, &value);
    mProgramApplied = 1;
    return 0;
}

OSStatus CEfxEnvelope::DoSetSyncLRChannels(std::uint8_t inFlag)
{
    mSync = inFlag;
    // The flag is recorded in the current program only when that program is fully applied; during
    // a program change just mSync follows.
    if (mBank && mProgramApplied != 0 && mCurrentProgram < mBankCount)
        mBank[mCurrentProgram] = inFlag;
    return 0;
}

// ---- Reading ------------------------------------------------------------------------

CEnvelopeStage* CEfxEnvelope::StageAt(std::uint32_t inChannel, std::uint32_t inIndex) const
{
    // Turns a 1-based index into a list position: index 1 is list[0]. Index 0 has to be refused
    // first, since subtracting 1 from it would wrap to a huge position. The pointer remains owned
    // by the list and is valid only while its stage is.
    const StageList& list = List(inChannel);
    if (inIndex == 0 || inIndex > list.size())
        return nullptr;
    return list[inIndex - 1].get();
}

OSStatus CEfxEnvelope::GetEnvelopeStageItemAtIndex(std::uint32_t inChannel, std::uint32_t inIndex,
                                                   CEnvelopeStage** outStage) const
{
    if (outStage == nullptr)
        return kStatusNilPointer;
    *outStage = StageAt(inChannel, inIndex);
    return *outStage != nullptr ? 0 : kStatusBuiltInIndexPastEnd;
}

OSStatus CEfxEnvelope::GetEnvelopeStageItemAt(std::uint32_t inChannel, std::uint64_t inFrame,
                                              CEnvelopeStage** outStage, std::uint32_t* outIndex,
                                              std::uint32_t* outRemaining) const
{
    // The outputs are optional and are cleared up front, so a frame that no stage covers leaves
    // null and zeros. A null stage is the sign of no match, not the status.
    if (outStage != nullptr)
        *outStage = nullptr;
    if (outIndex != nullptr)
        *outIndex = 0;
    if (outRemaining != nullptr)
        *outRemaining = 0;
    const StageList& list = List(inChannel);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const CEnvelopeStage& stage = *list[k];
        const std::uint64_t offset = stage.GetEnvFrameOffset();
        const std::int64_t length = stage.GetEnvLength();
        if (offset > kUnreachableOffset || offset > inFrame)
            continue;
        // The end is exclusive. With a stage at 0 of length 100, frame 99 matches and frame 100
        // belongs to the next stage; a stage of length 0 never matches. A negative length means no
        // end, so this test is skipped for it.
        if (length >= 0 && offset + static_cast<std::uint64_t>(length) <= inFrame)
            continue;
        if (outStage != nullptr)
            *outStage = list[k].get();
        if (outIndex != nullptr)
            *outIndex = static_cast<std::uint32_t>(k + 1);
        // Counts the given frame too: offset 0, length 100 and frame 90 leave 10.
        if (outRemaining != nullptr)
            *outRemaining = length < 0 ? 0xFFFFFFFFu
                                       : static_cast<std::uint32_t>(offset + static_cast<std::uint64_t>(length) - inFrame);
        return 0;
    }
    return 0;
}

OSStatus CEfxEnvelope::GetEnvelopeStageCurrentValue(std::uint64_t inFrame, const CEnvelopeStage* inStage,
                                                    float* outValue) const
{
    if (inStage == nullptr || outValue == nullptr)
        return kStatusBadArgument;
    *outValue = static_cast<float>(inStage->GetEnvelopeValue(inFrame));
    return 0;
}

OSStatus CEfxEnvelope::GetEnvStageCurveAtIndex(std::uint32_t inChannel, std::uint32_t inIndex,
                                               EnvelopeFadePrms* outPrms) const
{
    if (outPrms == nullptr)
        return kStatusNilPointer;
    const CEnvelopeStage* stage = StageAt(inChannel, inIndex);
    return stage != nullptr ? stage->GetEnvelopeFadePrms(outPrms) : 0;
}

OSStatus CEfxEnvelope::GetEnvStageCurveExpAtIndex(std::uint32_t inChannel, std::uint32_t inIndex,
                                                  float* outExp) const
{
    if (outExp == nullptr)
        return kStatusNilPointer;
    *outExp = -1.0f;
    // The -1 written above stays in outExp when the stage does not exist.
    const CEnvelopeStage* stage = StageAt(inChannel, inIndex);
    if (stage == nullptr)
        return kStatusBuiltInIndexPastEnd;
    *outExp = static_cast<float>(stage->GetTableExponent());
    return 0;
}

OSStatus CEfxEnvelope::GetEnvStageControlPoint(std::uint32_t inChannel, std::uint32_t inIndex,
                                               CEnvelopeStage::EnvFadeControlPoint* ioPoint) const
{
    OSStatus status = kStatusNilPointer;
    // The point's index field is an input that tells the stage which control point to fill in, so
    // the caller sets it before the call.
    if (ioPoint != nullptr) {
        const CEnvelopeStage* stage = StageAt(inChannel, inIndex);
        status = stage == nullptr ? kStatusBuiltInIndexPastEnd : stage->GetEnvFadeControlPoint(ioPoint);
    }
    if (status != 0)
        DoErrorDebug("CEfxEnvelope::GetEnvFadeControlPoint failed", status);
    return status;
}

OSStatus CEfxEnvelope::GetEnvStageControlPoint(std::uint32_t inChannel, std::uint32_t inIndex, std::int32_t inPoint,
                                               double* outX, double* outY) const
{
    CEnvelopeStage::EnvFadeControlPoint point;
    point.index = inPoint;
    const OSStatus status = GetEnvStageControlPoint(inChannel, inIndex, &point);
    // The outputs are written only on success, and either may be null if the caller needs one
    // coordinate.
    if (status == 0) {
        if (outX != nullptr)
            *outX = point.x;
        if (outY != nullptr)
            *outY = point.y;
    }
    return status;
}

OSStatus CEfxEnvelope::GetEnvelopeCurve(std::uint64_t inFrame, float* const* outBuffers, std::uint16_t inChannels,
                                        std::uint32_t inCount, std::uint32_t* outProduced, std::uint32_t inStep)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inCount == 0)
        return 0;
    // Refuses instead of waiting, since an edit under the lock may be changing lengths and
    // offsets. A count of 0 has already answered 0, locked or not.
    if (IsLocked())
        return kStatusLocked;
    if (outBuffers == nullptr)
        return 0;
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    // A step of 0 is raised to 1; otherwise the position would never advance and one value would
    // fill the buffer.
    const std::uint64_t step = std::max<std::uint32_t>(inStep, 1);
    std::uint32_t produced = 0;
    for (std::uint16_t c = 0; c < channels; ++c) {
        produced = 0;
        CEnvelopeStage* stage = nullptr;
        std::uint32_t index = 0;
        std::uint32_t remaining = 0;
        GetEnvelopeStageItemAt(c, inFrame, &stage, &index, &remaining);
        if (stage == nullptr || outBuffers[c] == nullptr)
            continue;
        const StageList& list = List(c);
        std::uint64_t position = inFrame;
        bool endless = stage->GetEnvLength() < 0;
        // First frame past the stage: position 90 with 10 frames remaining gives 100. For a stage
        // without end the remaining count is only a marker, so the endless flag is tested before
        // this value is used.
        std::uint64_t end = position + remaining;
        while (produced < inCount) {
            outBuffers[c][produced++] = static_cast<float>(stage->GetEnvelopeValue(position));
            position += step;
            if (endless || position < end)
                continue;
            // The index is 1-based, so as a list position it already names the following stage:
            // after stage 1, list[1] is the second. Past the last stage the curve stops short of
            // inCount.
            if (index >= list.size())
                break;
            stage = list[index++].get();
            endless = stage->GetEnvLength() < 0;
            // With a step of 1 in a contiguous list, position is now the new stage's first frame,
            // so its length gives the end: 100 plus 50 is 150.
            end = endless ? 0 : position + static_cast<std::uint64_t>(stage->GetEnvLength());
        }
    }
    if (outProduced != nullptr)
        *outProduced = produced;
    return 0;
}

// ---- Editing ------------------------------------------------------------------------

std::uint64_t CEfxEnvelope::OffsetAfter(const CEnvelopeStage& inLast)
{
    const std::uint64_t offset = inLast.GetEnvFrameOffset();
    // Nothing can follow a stage without end, and a stage after an unreachable one is unreachable
    // too, so the marker passes down the rest of the list. Otherwise the start is the previous
    // offset plus length: 100 and 50 give 150.
    if (offset >= kUnreachableOffset || inLast.GetEnvLength() < 0)
        return kUnreachableOffset;
    return (offset + static_cast<std::uint64_t>(inLast.GetEnvLength())) & 0xFFFFFFFFu;
}

OSStatus CEfxEnvelope::SetStageInList(std::uint32_t inIndex, const CEnvelopeStage* inStage, StageList& ioList)
{
    if (inStage == nullptr)
        return kStatusNilPointer;
    if (inIndex == 0 || inIndex > ioList.size())
        return kStatusBuiltInIndexPastEnd;
    StLockableLocker lock(*this);
    CEnvelopeStage& stage = *ioList[inIndex - 1];
    // Only the two gains and the length are taken over. The fade parameters and the offset of
    // inStage are not copied, as the offset follows from the place in the list.
    stage.SetEnvStartGainValue(inStage->GetEnvStartGainValue());
    stage.SetEnvEndGainValue(inStage->GetEnvEndGainValue());
    stage.SetEnvLength(inStage->GetEnvLength());
    // inIndex is 1-based, so as a position it is the stage after the edited one. Going front to
    // back matters because each offset builds on the one just updated: lengths 100, 50, 30 start
    // at 0, 100, 150, and raising the first to 200 moves the others to 200 and 250.
    for (std::size_t k = inIndex; k < ioList.size(); ++k)
        ioList[k]->SetEnvFrameOffset(OffsetAfter(*ioList[k - 1]));
    return 0;
}

OSStatus CEfxEnvelope::DoSetEnvelopeStage(std::uint32_t inIndex, const CEnvelopeStage* inStage,
                                          std::uint32_t inSelector)
{
    OSStatus status = 0;
    // Left goes first, and the right list is tried only if that succeeded. If the right one then
    // fails, for example because it has fewer stages, the left edit stays. An unknown selector
    // changes nothing and answers 0.
    if (inSelector == kSelectLeft || inSelector == kSelectBoth)
        status = SetStageInList(inIndex, inStage, mLeft);
    if (status == 0 && (inSelector == kSelectRight || inSelector == kSelectBoth))
        status = SetStageInList(inIndex, inStage, mRight);
    if (status != 0)
        DoErrorDebug("Error: [CEfxEnvelope::DoSetEnvelopeStage] FAILED", status);
    return status;
}

OSStatus CEfxEnvelope::DoSetEnvelopeStage(const EnvelopeStageMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusMissingObject;
    return DoSetEnvelopeStage(inMessage->index, inMessage->stage, inMessage->selector);
}

OSStatus CEfxEnvelope::DoAppendEnvelopeStage(const EnvelopeStageMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusMissingObject;
    if (inMessage->stage == nullptr)
        return kStatusNilPointer;
    // Only the low 16 bits select here, unlike in the other edits, which compare the whole
    // selector.
    const std::uint32_t selector = inMessage->selector & 0xFFFFu;
    StLockableLocker lock(*this);
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        const bool wanted = channel == 0 ? (selector == kSelectLeft || selector == kSelectBoth)
                                         : (selector == kSelectRight || selector == kSelectBoth);
        if (!wanted)
            continue;
        StageList& list = List(channel);
        // The offset is written into the caller's stage before copying, so the copy carries it. It
        // is worked out per channel because the lists may end at different frames: with ends at
        // 300 and 500 the copies start there, and the caller's stage is left holding 500.
        inMessage->stage->SetEnvFrameOffset(list.empty() ? 0 : OffsetAfter(*list.back()));
        // Each list owns a separate copy, so later edits of one channel do not touch the other;
        // the message's stage remains the caller's.
        std::unique_ptr<CEnvelopeStage> copy(new (std::nothrow) CEnvelopeStage(inMessage->stage));
        if (!copy)
            return kStatusNilPointer;
        try {
            // If the list cannot grow, push_back leaves it unchanged and the copy is freed on
            // return. A stage already appended to the left list stays.
            list.push_back(std::move(copy));
        } catch (const std::bad_alloc&) {
            return kStatusNilPointer;
        }
    }
    return 0;
}

OSStatus CEfxEnvelope::DoSetEnvStageFadePrms(std::uint32_t inChannel, std::uint32_t inIndex,
                                             const EnvelopeFadePrms* inPrms)
{
    // Takes a channel, not a selector: 2 does not mean both here but falls to the left list.
    CEnvelopeStage* stage = StageAt(inChannel, inIndex);
    if (stage == nullptr)
        return kStatusBuiltInIndexPastEnd;
    StLockableLocker lock(*this);
    return stage->SetEnvelopeFadePrms(inPrms);
}

OSStatus CEfxEnvelope::SetStageExpInList(float inExponent, std::uint32_t inIndex, StageList& ioList)
{
    if (inIndex == 0 || inIndex > ioList.size())
        return kStatusBuiltInIndexPastEnd;
    EnvelopeFadePrms prms;
    // The whole fade description is replaced, not just the exponent: the control points go back to
    // their default values and the kind switches to the exponent curve.
    prms.points = BezierEnvCntrlPoints();
    prms.kind = CEnvelopeStage::kKindExponent;
    prms.exponent = static_cast<double>(inExponent);
    StLockableLocker lock(*this);
    return ioList[inIndex - 1]->SetEnvelopeFadePrms(&prms);
}

OSStatus CEfxEnvelope::DoSetEnvStageTableByExp(float inExponent, std::uint32_t, std::uint32_t inIndex,
                                               std::uint32_t inSelector)
{
    OSStatus status = 0;
    // Same order as in DoSetEnvelopeStage: a failure on the left keeps the right list untouched.
    // The unnamed argument has no effect.
    if (inSelector == kSelectLeft || inSelector == kSelectBoth)
        status = SetStageExpInList(inExponent, inIndex, mLeft);
    if (status == 0 && (inSelector == kSelectRight || inSelector == kSelectBoth))
        status = SetStageExpInList(inExponent, inIndex, mRight);
    if (status != 0)
        DoErrorDebug("Error: [CEfxEnvelope::DoSetEnvStageTableByExp] FAILED", status);
    return status;
}

OSStatus CEfxEnvelope::DoSetEnvStageTableByExp(const EnvStageCurveByExpMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusMissingObject;
    return DoSetEnvStageTableByExp(inMessage->exponent, inMessage->unused, inMessage->index, inMessage->selector);
}

OSStatus CEfxEnvelope::DoSetEnvFadeControlPoint(std::uint32_t inSelector, std::uint32_t inIndex,
                                                const CEnvelopeStage::EnvFadeControlPointArray* inPoints)
{
    OSStatus status = 0;
    if (inPoints == nullptr) {
        status = kStatusNilPointer;
    } else {
        StLockableLocker lock(*this);
        // Right comes before left here, the reverse of the other edits, so with both selected a
        // missing right stage leaves the left one unedited.
        for (std::uint32_t channel : {1u, 0u}) {
            const bool wanted = channel == 1 ? (inSelector == kSelectRight || inSelector == kSelectBoth)
                                             : (inSelector == kSelectLeft || inSelector == kSelectBoth);
            if (!wanted || status != 0)
                continue;
            CEnvelopeStage* stage = StageAt(channel, inIndex);
            status = stage == nullptr ? kStatusBuiltInIndexPastEnd : stage->SetEnvFadeControlPoint(inPoints);
        }
    }
    if (status != 0)
        DoErrorDebug("CEfxEnvelope::SetEnvFadeControlPoint failed", status);
    return status;
}

OSStatus CEfxEnvelope::DoSetEnvFadeControlPoint(std::uint32_t inChannel, std::uint32_t inIndex, std::int32_t inPoint,
                                                double inX, double inY)
{
    CEnvelopeStage::EnvFadeControlPointArray points;
    // Wraps one point as an array of one. Despite its name, inChannel is passed on as a selector,
    // so 2 edits both channels.
    points.count = 1;
    points.points[0] = {inPoint, inX, inY};
    return DoSetEnvFadeControlPoint(inChannel, inIndex, &points);
}

OSStatus CEfxEnvelope::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // Commands 141 to 146 answer 0 whatever their setter returns, and a null parameter is ignored.
    // A caller that needs the status of such an edit has to call the setter directly.
    switch (inMessage) {
    case kEfxEnvCmdSetSync:
        if (inParam != nullptr)
            DoSetSyncLRChannels(static_cast<std::uint8_t>(*static_cast<const std::int32_t*>(inParam) & 0xFF));
        return 0;
    case kEfxEnvCmdSetStage:
        if (inParam != nullptr)
            DoSetEnvelopeStage(static_cast<const EnvelopeStageMsg*>(inParam));
        return 0;
    case kEfxEnvCmdAppendStage:
        if (inParam != nullptr)
            DoAppendEnvelopeStage(static_cast<const EnvelopeStageMsg*>(inParam));
        return 0;
    case kEfxEnvCmdSetStageFadePrms:
        if (inParam != nullptr) {
            const auto* message = static_cast<const EnvStageFadePrmsMsg*>(inParam);
            DoSetEnvStageFadePrms(message->channel, message->index, &message->prms);
        }
        return 0;
    case kEfxEnvCmdSetStageCurveExp:
        if (inParam != nullptr)
            DoSetEnvStageTableByExp(static_cast<const EnvStageCurveByExpMsg*>(inParam));
        return 0;
    case kEfxEnvCmdInvert:
        if (inParam != nullptr) {
            const auto* message = static_cast<const EnvInvertMsg*>(inParam);
            StLockableLocker lock(*this);
            // The message has no selector or index: the inversion goes to each stage of both
            // lists, under one lock so that a curve read cannot fall between them.
            for (StageList* list : {&mLeft, &mRight})
                for (auto& stage : *list)
                    stage->DoInvertEnvelope(message->invert, message->value);
        }
        return 0;
    case kEfxEnvCmdSetControlPoints: {
        if (inParam == nullptr)
            return 0;
        const auto* message = static_cast<const EnvControlPointsMsg*>(inParam);
        // The one command here that passes its setter's status on, narrowed to 16 bits.
        return static_cast<std::int16_t>(DoSetEnvFadeControlPoint(message->selector, message->index, &message->points));
    }
    default:
        return CVelmoEffect::DoCommandSelf(inMessage, inParam);
    }
}

OSStatus CEfxEnvelope::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                           std::uint16_t inChannels, std::uint32_t inFrames,
                                           std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                           std::uint8_t inAsync)
{
    // Names CAudioEffect explicitly, so an implementation in CVelmoEffect is bypassed and the
    // empty ProcessKernel of this class is not what decides the output.
    return CAudioEffect::ProcessAudioBuffers(inPosition, inInput, outOutput, inChannels, inFrames, outProduced, inAdd,
                                             inSampleRate, inAsync);
}
