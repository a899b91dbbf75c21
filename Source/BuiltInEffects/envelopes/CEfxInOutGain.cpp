/*
 * Shapes audio with a five-stage gain envelope per channel and offers the edits that move, resize
 * and reshape it. Commands enter through DoCommandSelf, which picks a setter; most setters run
 * once per selected channel and replace a stage with an edited copy. Initialize must come first,
 * because the reset and the setters replace stages that the base class has appended. ProcessAt
 * then reads the same stages by absolute frame and scales the samples. The channel amplifiers hold
 * the current gain between blocks, and clearing the history puts it back to the head's gain.
 */
#include "CEfxInOutGain.h"

#include <algorithm>

#include "CAmplifier.h"
#include "CAppError.h"
#include "CAudioSelection.h"
#include "StatusCodes.h"

namespace {

// The stages follow each other in time, and each border has two gains: the end of one stage and
// the start of the next. The gain setters below write both, so a border has no step of its own.
constexpr std::uint32_t kHeadStage = CEfxHAHDHEnv::kHold1;
constexpr std::uint32_t kFadeInStage = CEfxHAHDHEnv::kAttack;
constexpr std::uint32_t kMiddleStage = CEfxHAHDHEnv::kHold2;
constexpr std::uint32_t kFadeOutStage = CEfxHAHDHEnv::kDecay;
constexpr std::uint32_t kTailStage = CEfxHAHDHEnv::kHold3;

} // namespace

CEfxInOutGain::CEfxInOutGain() = default;

CEfxInOutGain::~CEfxInOutGain() = default;

OSStatus CEfxInOutGain::GetEffectName(StringPtr outName) const
{
    GetListStringOrFallback(kBuiltInEffectNamesStringList, 64, "Fade", outName);
    return 0;
}

OSStatus CEfxInOutGain::Initialize(std::uint32_t inSampleRate, const CAudioSelection* inSelection, float inHead,
                                   float inMiddle, float inTail)
{
    // A missing selection is refused before the envelope is touched; otherwise only its start and
    // length are used.
    if (inSelection == nullptr)
        return kStatusNilPointer;
    return Initialize(inSampleRate, inSelection->GetStart(), inSelection->GetSelectionLength(), inHead, inMiddle,
                      inTail);
}

OSStatus CEfxInOutGain::Initialize(std::uint32_t inSampleRate, std::uint64_t inStart, std::uint64_t inLength,
                                   float inHead, float inMiddle, float inTail)
{
    // The order matters: the base call creates the five stages, and the reset can then replace
    // them by number.
    OSStatus status = CEfxHAHDHEnv::Initialize(inSampleRate);
    if (status == 0)
        status = DoResetFadeInOutEnv(inStart, inLength, inHead, inMiddle, inTail);
    if (status == 0) {
        // The amplifiers are checked last, so a nil pointer status from here leaves an envelope
        // that has already been reset.
        if (GetLeftAmplifier() == nullptr || GetRightAmplifier() == nullptr) {
            status = kStatusNilPointer;
        } else {
            // ProcessAt gives an amplifier just the gain to reach at the end of a run, so the
            // interpolation type decides the gains in between.
            GetLeftAmplifier()->SetInterpolationType(CAmplifier::kInterpolationLinear);
            GetRightAmplifier()->SetInterpolationType(CAmplifier::kInterpolationLinear);
        }
    }
    if (status != 0)
        DoErrorDebug("Error: [CEfxInOutGain::Initialize] FAILED", status);
    return status;
}

// ---- Getters ----------------------------------------------------------------------

std::int64_t CEfxInOutGain::StageLength(std::uint32_t inChannel, std::uint32_t inIndex) const
{
    // A missing stage counts as 0 frames, which keeps sums of lengths usable. An endless stage
    // comes back as its negative length, so callers that do arithmetic have to test for it, as
    // SetFadeLength does.
    const CEnvelopeStage* stage = StageAt(inChannel, inIndex);
    return stage != nullptr ? stage->GetEnvLength() : 0;
}

float CEfxInOutGain::GetGain(std::uint32_t inChannel) const
{
    // The start gain can stand for the whole middle hold because DoSetGain and the reset give both
    // of its ends the same value.
    const CEnvelopeStage* stage = StageAt(inChannel, kMiddleStage);
    return stage != nullptr ? static_cast<float>(stage->GetEnvStartGainValue()) : 0.0f;
}

std::int64_t CEfxInOutGain::GetEnvLength() const
{
    // Measures the faded span on the left channel alone, without head and tail: a fade-in of 200,
    // a middle of 700 and a fade-out of 100 give 1000. DoSetFromTo compares this sum with the
    // length it is asked for.
    return StageLength(0, kFadeInStage) + StageLength(0, kMiddleStage) + StageLength(0, kFadeOutStage);
}

std::int64_t CEfxInOutGain::GetFadeInLength(std::uint32_t inChannel) const
{
    return StageLength(inChannel, kFadeInStage);
}

std::int64_t CEfxInOutGain::GetFadeOutLength(std::uint32_t inChannel) const
{
    return StageLength(inChannel, kFadeOutStage);
}

float CEfxInOutGain::GetFadeInCurveExp(std::uint32_t inChannel) const
{
    const CEnvelopeStage* stage = StageAt(inChannel, kFadeInStage);
    // The fallback of 0.5 is the exponent that the base Initialize gives to attack and decay.
    return stage != nullptr ? static_cast<float>(stage->GetTableExponent()) : 0.5f;
}

float CEfxInOutGain::GetFadeOutCurveExp(std::uint32_t inChannel) const
{
    const CEnvelopeStage* stage = StageAt(inChannel, kFadeOutStage);
    return stage != nullptr ? static_cast<float>(stage->GetTableExponent()) : 0.5f;
}

OSStatus CEfxInOutGain::GetFadeInCurve(std::uint32_t inChannel, EnvelopeFadePrms* outPrms) const
{
    return GetEnvStageCurveAtIndex(inChannel, kFadeInStage, outPrms);
}

OSStatus CEfxInOutGain::GetFadeOutCurve(std::uint32_t inChannel, EnvelopeFadePrms* outPrms) const
{
    return GetEnvStageCurveAtIndex(inChannel, kFadeOutStage, outPrms);
}

OSStatus CEfxInOutGain::GetFadeInControlPoint(std::uint32_t inChannel,
                                              CEnvelopeStage::EnvFadeControlPoint* ioPoint) const
{
    return GetEnvStageControlPoint(inChannel, kFadeInStage, ioPoint);
}

OSStatus CEfxInOutGain::GetFadeOutControlPoint(std::uint32_t inChannel,
                                               CEnvelopeStage::EnvFadeControlPoint* ioPoint) const
{
    return GetEnvStageControlPoint(inChannel, kFadeOutStage, ioPoint);
}

// ---- Setters ----------------------------------------------------------------------

template <class F>
OSStatus CEfxInOutGain::ForChannels(std::int16_t inCode, F inDo)
{
    // The status starts at 0 and stays there for a code that selects no channel, so such a message
    // counts as success. With code 2 the right channel is tried only after the left has succeeded,
    // and a failure on the right does not undo the left.
    OSStatus status = 0;
    if (inCode == kSelectLeft || inCode == kSelectBoth)
        status = inDo(0u);
    if (status == 0 && (inCode == kSelectRight || inCode == kSelectBoth))
        status = inDo(1u);
    if (status != 0)
        DoErrorDebug("Error: [CEfxInOutGain] stage change FAILED", status);
    return status;
}

// Reads the stage, lets inEdit change a copy, and passes the copy to the base class. inEdit
// answers whether it changed anything; on false the method returns 0 without setting the stage, so
// an edit with no effect causes no update.
template <class F>
OSStatus CEfxInOutGain::EditStage(std::uint32_t inChannel, std::uint32_t inIndex, F inEdit)
{
    const CEnvelopeStage* current = StageAt(inChannel, inIndex);
    if (current == nullptr)
        return kStatusBuiltInIndexPastEnd;
    // Editing a copy keeps the current stage as it is until DoSetEnvelopeStage receives the
    // complete change.
    CEnvelopeStage copy(current);
    if (!inEdit(copy))
        return 0;
    return DoSetEnvelopeStage(inIndex, &copy, inChannel);
}

namespace {

// Sets a stage's gains; answers whether anything changed.
bool SetGains(CEnvelopeStage& ioStage, bool inStart, bool inEnd, double inGain)
{
    // Each end is compared before it is written, so asking for a gain the stage already has
    // answers false and EditStage stops there.
    bool changed = false;
    if (inStart && ioStage.GetEnvStartGainValue() != inGain) {
        ioStage.SetEnvStartGainValue(inGain);
        changed = true;
    }
    if (inEnd && ioStage.GetEnvEndGainValue() != inGain) {
        ioStage.SetEnvEndGainValue(inGain);
        changed = true;
    }
    return changed;
}

} // namespace

// Sets the head at both ends and the start of the fade-in. With a head of 1.0 and a middle of 1.0,
// a gain of 0.25 gives a head at 0.25 and a fade-in from 0.25 to 1.0. Leaving out the second edit
// would make the gain jump where the fade begins.
OSStatus CEfxInOutGain::DoSetHold1Gain(const SetEfxInOutGainMsg& inMessage)
{
    const double gain = inMessage.gain;
    return ForChannels(inMessage.channel, [&](std::uint32_t c) {
        OSStatus status = EditStage(c, kHeadStage, [&](CEnvelopeStage& s) { return SetGains(s, true, true, gain); });
        if (status == 0)
            status = EditStage(c, kFadeInStage, [&](CEnvelopeStage& s) { return SetGains(s, true, false, gain); });
        return status;
    });
}

// Moves the middle level together with the two fade ends that touch it. With gains 0, 1, 0 for
// head, middle and tail, a gain of 0.5 gives a fade-in from 0 to 0.5, a middle at 0.5 and a
// fade-out from 0.5 to 0. The outer ends of the fades stay as they were.
OSStatus CEfxInOutGain::DoSetGain(const SetEfxInOutGainMsg& inMessage)
{
    const double gain = inMessage.gain;
    return ForChannels(inMessage.channel, [&](std::uint32_t c) {
        OSStatus status = EditStage(c, kFadeInStage, [&](CEnvelopeStage& s) { return SetGains(s, false, true, gain); });
        if (status == 0)
            status = EditStage(c, kMiddleStage, [&](CEnvelopeStage& s) { return SetGains(s, true, true, gain); });
        if (status == 0)
            status = EditStage(c, kFadeOutStage, [&](CEnvelopeStage& s) { return SetGains(s, true, false, gain); });
        return status;
    });
}

// The mirror of DoSetHold1Gain: the end of the fade-out and both ends of the tail take the gain,
// while the start of the fade-out keeps the middle's.
OSStatus CEfxInOutGain::DoSetHold3Gain(const SetEfxInOutGainMsg& inMessage)
{
    const double gain = inMessage.gain;
    return ForChannels(inMessage.channel, [&](std::uint32_t c) {
        OSStatus status =
            EditStage(c, kFadeOutStage, [&](CEnvelopeStage& s) { return SetGains(s, false, true, gain); });
        if (status == 0)
            status = EditStage(c, kTailStage, [&](CEnvelopeStage& s) { return SetGains(s, true, true, gain); });
        return status;
    });
}

// Resizes one fade by trading frames with the middle hold, so the sum of the two stays the same
// and the other fade, the head and the tail are not edited.
OSStatus CEfxInOutGain::SetFadeLength(std::int16_t inCode, std::uint32_t inLength, std::uint32_t inFadeStage)
{
    return ForChannels(inCode, [&](std::uint32_t c) {
        // Both stages are checked before either is edited. StageLength answers 0 for a missing
        // stage, which would otherwise pass for a real length in the sum below.
        if (StageAt(c, inFadeStage) == nullptr || StageAt(c, kMiddleStage) == nullptr)
            return kStatusBuiltInIndexPastEnd;
        // With a middle of 1000 and a fade of 200 the total is 1200: a new fade of 300 leaves a
        // middle of 900, a fade of 1200 leaves 0, and 1201 is refused.
        const std::int64_t total = StageLength(c, kMiddleStage) + StageLength(c, inFadeStage);
        const auto length = static_cast<std::int64_t>(inLength);
        // A negative middle is endless, as the base Initialize leaves it, and has no frame count
        // to share out; the reset has to give it a length first.
        if (StageLength(c, kMiddleStage) < 0 || total < length)
            return kStatusBadArgument;
        // The edit answers true without comparing, so both stages are set again even when the
        // lengths are unchanged.
        const auto setLength = [](std::int64_t inNew) {
            return [inNew](CEnvelopeStage& s) {
                s.SetEnvLength(inNew);
                return true;
            };
        };
        OSStatus status = 0;
        // Both branches write the earlier stage first; only the position of the fade relative to
        // the middle differs.
        if (inFadeStage == kFadeInStage) {
            status = EditStage(c, kFadeInStage, setLength(length));
            if (status == 0)
                status = EditStage(c, kMiddleStage, setLength(total - length));
        } else {
            status = EditStage(c, kMiddleStage, setLength(total - length));
            if (status == 0)
                status = EditStage(c, kFadeOutStage, setLength(length));
        }
        return status;
    });
}

OSStatus CEfxInOutGain::DoSetFadeIn(const SetEfxInOutFadeMsg& inMessage)
{
    return SetFadeLength(inMessage.channel, inMessage.length, kFadeInStage);
}

OSStatus CEfxInOutGain::DoSetFadeOut(const SetEfxInOutFadeMsg& inMessage)
{
    return SetFadeLength(inMessage.channel, inMessage.length, kFadeOutStage);
}

OSStatus CEfxInOutGain::DoSetFadeInCurve(const SetEfxInOutFadeCurveMsg& inMessage)
{
    // The curve goes straight to the base class with the channel and stage number, without the
    // copy that EditStage makes.
    return ForChannels(inMessage.channel,
                       [&](std::uint32_t c) { return DoSetEnvStageFadePrms(c, kFadeInStage, &inMessage.prms); });
}

OSStatus CEfxInOutGain::DoSetFadeOutCurve(const SetEfxInOutFadeCurveMsg& inMessage)
{
    return ForChannels(inMessage.channel,
                       [&](std::uint32_t c) { return DoSetEnvStageFadePrms(c, kFadeOutStage, &inMessage.prms); });
}

// Serves both fades: the message does not say which one is meant, so the caller passes the stage
// number, as DoCommandSelf does.
OSStatus CEfxInOutGain::DoSetFadeCntrlPoint(const SetEfxInOutFadeCntrlPointMsg& inMessage, std::uint32_t inStage)
{
    return ForChannels(inMessage.channel,
                       [&](std::uint32_t c) { return DoSetEnvFadeControlPoint(c, inStage, &inMessage.points); });
}

OSStatus CEfxInOutGain::DoSetFadeCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage, std::uint32_t inStage)
{
    return ForChannels(inMessage.channel, [&](std::uint32_t c) {
        // The base message carries the channel as a field, so it is built anew for each channel.
        EnvStageCurveByExpMsg message{c, inStage, inMessage.exponent, CEnvelopeStage::kTableLength};
        return DoSetEnvStageTableByExp(&message);
    });
}

OSStatus CEfxInOutGain::DoSetFadeInCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage)
{
    return DoSetFadeCurveByExp(inMessage, kFadeInStage);
}

OSStatus CEfxInOutGain::DoSetFadeOutCurveByExp(const SetEfxInOutFadeCurveByExpMsg& inMessage)
{
    return DoSetFadeCurveByExp(inMessage, kFadeOutStage);
}

OSStatus CEfxInOutGain::DoResetFadeInOutEnv(const ResetMsg* inMessage)
{
    // Both the message and the selection inside it are needed, and neither is read until both are
    // known to be present.
    if (inMessage == nullptr || inMessage->selection == nullptr)
        return kStatusNilPointer;
    return DoResetFadeInOutEnv(inMessage->selection->GetStart(), inMessage->selection->GetSelectionLength(),
                               inMessage->head, inMessage->middle, inMessage->tail);
}

// Rewrites all five stages on both channels from a start, a length and three gains. Earlier fade
// lengths are dropped, since both fades return to 0 frames.
OSStatus CEfxInOutGain::DoResetFadeInOutEnv(std::uint64_t inStart, std::uint64_t inLength, float inHead,
                                            float inMiddle, float inTail)
{
    // Recorded first because the stage messages below take their channel selector from this
    // member.
    mInitChannel = kSelectBoth;
    const auto start = static_cast<std::int64_t>(inStart);
    const auto length = static_cast<std::int64_t>(inLength);
    struct Row {
        std::int64_t length;
        float from;
        float to;
    };
    // Start 1000, length 500 and gains 0, 1, 0 give gain 0 for frames 0 to 999, gain 1 for frames
    // 1000 to 1499, and gain 0 from 1500 on without end. The fades have no frames yet but already
    // carry the gains on either side, so SetFadeLength can later give them frames without touching
    // a gain.
    const Row rows[] = {{start, inHead, inHead},
                        {0, inHead, inMiddle},
                        {length, inMiddle, inMiddle},
                        {0, inMiddle, inTail},
                        {-1, inTail, inTail}};
    CEnvelopeStage stage(1.0, 1.0, 0, 0);
    OSStatus status = 0;
    // Stops at the first stage that fails; the stages before it keep their new values.
    for (std::uint32_t k = 0; k < 5 && status == 0; ++k) {
        stage.SetEnvLength(rows[k].length);
        stage.SetEnvStartGainValue(rows[k].from);
        stage.SetEnvEndGainValue(rows[k].to);
        // Stage numbers are one above the row index, so the first row goes to the head.
        EnvelopeStageMsg message{static_cast<std::uint32_t>(mInitChannel), k + 1, &stage};
        status = DoCommand(kEfxEnvCmdSetStage, &message);
    }
    // Just after a reset the middle holds all of these frames and the fades none, so this is the
    // longest fade SetFadeLength would accept.
    mMaxInOutLength = inLength;
    if (status != 0)
        DoErrorDebug("Error: [CEfxInOutGain::DoResetFadeInOutEnv] FAILED", status);
    return status;
}

// Moves the faded span to a new start and length while the fades keep their own lengths. The
// head's length sets the start, and the middle takes up the change in length.
OSStatus CEfxInOutGain::DoSetFromTo(const SetEfxFromToMsg* inMessage)
{
    if (inMessage == nullptr)
        return kStatusNilPointer;
    OSStatus status = 0;
    // The head begins at frame 0, so its length is the start frame of the fade-in. An equal length
    // sends no command.
    if (const CEnvelopeStage* head = StageAt(0, kHeadStage); head != nullptr && head->GetEnvLength() != inMessage->start) {
        // Copying the head keeps its gains, so only its length differs in the message.
        CEnvelopeStage copy(head);
        copy.SetEnvLength(inMessage->start);
        EnvelopeStageMsg message{kSelectBoth, kHeadStage, &copy};
        status = DoCommand(kEfxEnvCmdSetStage, &message);
    }
    if (status == 0 && inMessage->length != GetEnvLength()) {
        for (std::uint32_t c : {0u, 1u}) {
            // The middle gets what the fades leave: with a length of 1000 and fades of 200 and 100
            // it becomes 700.
            const std::int64_t fades = GetFadeInLength(c) + GetFadeOutLength(c);
            const CEnvelopeStage* middle = StageAt(c, kMiddleStage);
            // Fades longer than the new length would need a middle below zero, so no command is
            // sent for that case, and it is not reported as an error.
            if (middle == nullptr || fades > inMessage->length || middle->GetEnvLength() == inMessage->length - fades)
                continue;
            CEnvelopeStage copy(middle);
            copy.SetEnvLength(inMessage->length - fades);
            EnvelopeStageMsg message{kSelectBoth, kMiddleStage, &copy};
            status = DoCommand(kEfxEnvCmdSetStage, &message);
            if (status != 0)
                break;
        }
    }
    if (status != 0)
        DoErrorDebug("Error: [CEfxInOutGain::DoSetFromTo] FAILED", status);
    return status;
}

OSStatus CEfxInOutGain::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    // This test has to stay ahead of the switch, whose cases mostly dereference the pointer. It
    // relies on the command numbers being contiguous: a new command outside this range would reach
    // its case with a null pointer.
    if (inMessage >= kEfxInOutCmdSetHold1Gain && inMessage <= kEfxInOutCmdReset && inParam == nullptr)
        return 0;
    // A void pointer carries no type, so the sender must pair each command with the message struct
    // listed beside its constant in the header.
    switch (inMessage) {
    case kEfxInOutCmdSetHold1Gain:
        return DoSetHold1Gain(*static_cast<const SetEfxInOutGainMsg*>(inParam));
    case kEfxInOutCmdSetHold3Gain:
        return DoSetHold3Gain(*static_cast<const SetEfxInOutGainMsg*>(inParam));
    case kEfxInOutCmdSetGain:
        return DoSetGain(*static_cast<const SetEfxInOutGainMsg*>(inParam));
    case kEfxInOutCmdSetFromTo:
        return DoSetFromTo(static_cast<const SetEfxFromToMsg*>(inParam));
    case kEfxInOutCmdSetFadeIn:
        return DoSetFadeIn(*static_cast<const SetEfxInOutFadeMsg*>(inParam));
    case kEfxInOutCmdSetFadeOut:
        return DoSetFadeOut(*static_cast<const SetEfxInOutFadeMsg*>(inParam));
    case kEfxInOutCmdFadeInCurveByExp:
        return DoSetFadeInCurveByExp(*static_cast<const SetEfxInOutFadeCurveByExpMsg*>(inParam));
    case kEfxInOutCmdFadeOutCurveByExp:
        return DoSetFadeOutCurveByExp(*static_cast<const SetEfxInOutFadeCurveByExpMsg*>(inParam));
    case kEfxInOutCmdFadeInCurve:
        return DoSetFadeInCurve(*static_cast<const SetEfxInOutFadeCurveMsg*>(inParam));
    case kEfxInOutCmdFadeOutCurve:
        return DoSetFadeOutCurve(*static_cast<const SetEfxInOutFadeCurveMsg*>(inParam));
    case kEfxInOutCmdFadeInPoints:
        // Both point commands share one message type; the stage argument is what tells fade-in
        // from fade-out.
        return DoSetFadeCntrlPoint(*static_cast<const SetEfxInOutFadeCntrlPointMsg*>(inParam), kFadeInStage);
    case kEfxInOutCmdFadeOutPoints:
        return DoSetFadeCntrlPoint(*static_cast<const SetEfxInOutFadeCntrlPointMsg*>(inParam), kFadeOutStage);
    case kEfxInOutCmdReset:
        return DoResetFadeInOutEnv(static_cast<const ResetMsg*>(inParam));
    default:
        // Numbers not handled here go on to the base class with the pointer unchanged, null
        // included.
        return CEfxHAHDHEnv::DoCommandSelf(inMessage, inParam);
    }
}

// Puts the ramp's starting point back to the beginning of the envelope. ProcessAt ramps from
// whatever gain an amplifier holds, so a gain left from earlier audio would otherwise colour the
// first run that starts inside a stage.
OSStatus CEfxInOutGain::DoClearProcessorHistorySelf()
{
    CAmplifier* amps[2] = {GetLeftAmplifier(), GetRightAmplifier()};
    // Both amplifiers must exist before either is changed.
    if (amps[0] == nullptr || amps[1] == nullptr)
        return kStatusNilPointer;
    for (std::uint32_t c : {0u, 1u}) {
        const CEnvelopeStage* head = StageAt(c, kHeadStage);
        // Without a head stage the amplifier gets unity gain.
        amps[c]->SetGain(head != nullptr ? static_cast<float>(head->GetEnvStartGainValue()) : 1.0f);
    }
    return CEfxHAHDHEnv::DoClearProcessorHistorySelf();
}

// ---- Processing ---------------------------------------------------------------------

OSStatus CEfxInOutGain::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                            std::uint16_t inChannels, std::uint32_t inFrames,
                                            std::uint32_t* outProduced, std::uint8_t, float, std::uint8_t)
{
    // The position widens from 32 to 64 bits without loss; the last three arguments are not used.
    return ProcessAt(inPosition, inInput, outOutput, inChannels, inFrames, outProduced);
}

OSStatus CEfxInOutGain::ProcessAt(std::uint64_t inPosition, float** inInput, float** outOutput,
                                  std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t* outProduced)
{
    // Cleared before any check, so every early return below reports no frames.
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBuiltInZeroFrames;
    OSStatus status = IsLocked() ? kStatusLocked : 0;
    // The envelope has two channels; further buffers are neither copied nor scaled.
    const std::uint16_t channels = std::min<std::uint16_t>(inChannels, 2);
    // Tested after the lock, so an effect that is both locked and off answers with the off status.
    if (!IsAudioGeneratorOn())
        status = kStatusBuiltInEffectOff;
    if (status != 0) {
        // The meters are cleared so that they do not keep showing levels from the last processed
        // block.
        SetLastVMeterLevels(nullptr, 0, 0);
        return status;
    }
    // Missing buffers are not an error: the answer is 0 with no frames produced.
    if (inInput == nullptr || outOutput == nullptr)
        return 0;
    for (std::uint16_t c = 0; c < channels; ++c) {
        if (inInput[c] == nullptr || outOutput[c] == nullptr)
            return 0;
        // The gain is applied in place on the output, so the input is copied there first. When
        // both are the same buffer the samples are already in position.
        if (outOutput[c] != inInput[c])
            std::copy(inInput[c], inInput[c] + inFrames, outOutput[c]);
    }
    std::uint32_t produced = inFrames;
    // Under bypass the plain copy is the result, and all frames count as produced.
    if (!IsEffectBypassON()) {
        CAmplifier* amps[2] = {GetLeftAmplifier(), GetRightAmplifier()};
        for (std::uint16_t c = 0; c < channels; ++c) {
            CEnvelopeStage* stage = nullptr;
            std::uint32_t index = 0;
            std::uint32_t left = 0;
            // Finds the stage that covers the block's first frame, with its number and the frames
            // remaining in it. With no such stage the channel keeps its plain copy.
            GetEnvelopeStageItemAt(c, inPosition, &stage, &index, &left);
            if (stage == nullptr)
                continue;
            std::uint64_t pos = inPosition;
            std::uint32_t remaining = inFrames;
            float* samples = outOutput[c];
            // Splits the block where stages meet. For 512 frames at position 900 with a head of
            // 1000, the first run takes 100 frames, a fade-in of 0 frames takes none, and a long
            // middle takes the remaining 412.
            while (remaining > 0) {
                const std::uint32_t n = std::min(remaining, left);
                if (amps[c] != nullptr && n > 0) {
                    // pos counts in file frames, so the block's position is subtracted to find the
                    // sample in the buffer.
                    float* run = samples + (pos - inPosition);
                    // A stage with a table gets its gain looked up for each frame, since a
                    // straight ramp across the run would miss the curve.
                    if (stage->HasTable()) {
                        double value = 1.0;
                        for (std::uint32_t i = 0; i < n; ++i) {
                            value = stage->GetEnvelopeValue(pos + i);
                            run[i] = static_cast<float>(static_cast<double>(run[i]) * value);
                        }
                        // The amplifier did not process this run, so it is told the last gain
                        // used; a later ramp can then continue from there.
                        amps[c]->SetGain(static_cast<float>(value));
                    } else {
                        float target = 1.0f;
                        // The target is the gain at the frame just after the run, where the next
                        // run picks up.
                        GetEnvelopeStageCurrentValue(pos + n, stage, &target);
                        // On a stage's first frame the ramp must begin at that stage's own start
                        // gain. Otherwise a jump, such as 0 to 1 across a fade of 0 frames, would
                        // be smeared over the run. At other frames the ramp continues from the
                        // gain the amplifier already holds.
                        if (pos == stage->GetEnvFrameOffset())
                            amps[c]->SetGain(static_cast<float>(stage->GetEnvStartGainValue()));
                        amps[c]->Process(run, n, &target);
                    }
                    pos += n;
                }
                remaining -= n;
                if (remaining == 0)
                    break;
                // When the stages run out, the remaining frames keep their copied input and are
                // not counted as produced.
                if (GetEnvelopeStageItemAtIndex(c, ++index, &stage) != 0 || stage == nullptr)
                    break;
                // A stage entered here is met at its first frame, so its whole length is
                // available. The endless length -1 becomes 4294967295 under the mask, and the
                // minimum with remaining then takes the rest of the block.
                left = static_cast<std::uint32_t>(static_cast<std::uint64_t>(stage->GetEnvLength()) & 0xFFFFFFFFu);
            }
            // pos advances only over frames that were scaled, so the count falls below inFrames
            // when the stages end inside the block.
            produced = static_cast<std::uint32_t>(pos - inPosition);
        }
    }
    if (outProduced != nullptr)
        *outProduced = produced;
    SetLastVMeterLevels(inInput, channels, produced);
    return 0;
}
