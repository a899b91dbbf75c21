/*
 * Supplies the common base of audio processors: entry points for processing, an optional MIDI
 * input link, a latency delay pair, input gains, bypass and balance, and their project data. The
 * synchronous and asynchronous calls meet in one ProcessAudioBuffers chain that differs only in a
 * flag. Commands arrive in DoCommandSelf and end in the setters, which store atomics, or in calls
 * that take the lock before touching the delay lines. For a selection run through a two-channel
 * effect, GetMixMode picks a mode, ProcessInputBufferByMixMode prepares the buffers before the
 * effect and ProcessOutputBufferByMixMode folds them after it.
 */
#include "CAudioIOProcessor.h"

#include <new>

#include "AudioEngineStatus.h"
#include "CAmplifier.h"
#include "CAppError.h"
#include "CDigitalDelay.h"
#include "CMIDIClient.h"
#include "CMIDIInOutPortMngr.h"
#include "CMIDIInPort.h"
#include "CMIDIPort.h"
#include "CMIDI_IRQController.h"
#include "CNumericalUtilities.h"
#include "CXStream.h"
#include "LException.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {

std::uint8_t gCAudioIOProcessorMonoUseFlag = 0;

} // namespace

CAudioIOProcessor::CAudioIOProcessor()
{
    mIDCode = kProcessorIDCode;
    // The non-throwing new turns an allocation failure into an LException, the type the handlers
    // in this class report with a code.
    mInputAmp.reset(new (std::nothrow) CAmplifier);
    if (!mInputAmp)
        LException::Throw(kStatusNilPointer);
}

CAudioIOProcessor::~CAudioIOProcessor()
{
    Lock();
    // The MIDI controller holds this object as a receiver, so the link has to end before the
    // members go.
    if (IsItSignedToMIDIIn())
        UnsignToMIDIIn();
    mInputAmp.reset();
    DeallocateIOLatencyDelay();
    Unlock();
}

OSStatus CAudioIOProcessor::ProcessAudioBuffersSync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                    std::uint16_t inChannels, std::uint32_t inFrames,
                                                    std::uint32_t inOutputCapacity, std::uint32_t* outProduced,
                                                    std::uint8_t inAdd, float inSampleRate)
{
    return ProcessAudioBuffers(inPosition, inInput, outOutput, inChannels, inFrames, inOutputCapacity, outProduced,
                               inAdd, inSampleRate, 0);
}

OSStatus CAudioIOProcessor::ProcessAudioBuffersASync(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                     std::uint16_t inChannels, std::uint32_t inFrames,
                                                     std::uint32_t inOutputCapacity, std::uint32_t* outProduced,
                                                     std::uint8_t inAdd, float inSampleRate)
{
    return ProcessAudioBuffers(inPosition, inInput, outOutput, inChannels, inFrames, inOutputCapacity, outProduced,
                               inAdd, inSampleRate, 1);
}

OSStatus CAudioIOProcessor::GetAudioBufferOut(float**, std::uint16_t, std::uint32_t, std::uint32_t, std::uint32_t*)
{
    return kStatusUnsupported;
}

// Drops the output capacity and passes everything else on to the overload without it.
OSStatus CAudioIOProcessor::ProcessAudioBuffers(std::uint32_t inPosition, float** inInput, float** outOutput,
                                                std::uint16_t inChannels, std::uint32_t inFrames, std::uint32_t,
                                                std::uint32_t* outProduced, std::uint8_t inAdd, float inSampleRate,
                                                std::uint8_t inAsync)
{
    return ProcessAudioBuffers(inPosition, inInput, outOutput, inChannels, inFrames, outProduced, inAdd,
                               inSampleRate, inAsync);
}

// This base version does no processing: it reports success and leaves both the output buffers and
// outProduced untouched.
OSStatus CAudioIOProcessor::ProcessAudioBuffers(std::uint32_t, float**, float**, std::uint16_t, std::uint32_t,
                                                std::uint32_t*, std::uint8_t, float, std::uint8_t)
{
    return kStatusNoErr;
}

// ---- MIDI link ---------------------------------------------------------------

OSStatus CAudioIOProcessor::SignToMIDIIn()
{
    // Ends any earlier link first, so signing twice leaves one port and one controller.
    UnsignToMIDIIn();
    CMIDIClient* client = CMIDIClient::GetCurrentMIDIClient();
    // Having no MIDI client counts as success but leaves mMIDIInPort null. ReadProjectData tests
    // the port again for this reason.
    if (client == nullptr)
        return kStatusNoErr;
    CMIDIInPort* port = CMIDIInOutPortMngr::CreateMIDIInPort();
    if (port == nullptr)
        return MidiAnsweredStatus(kStatusNilPointer);
    const OSStatus status = port->Initialize(client, 0, 0, CMIDIInOutPortMngr::GetMIDIDefaultInPortID());
    if (status != kStatusNoErr) {
        port->Release(this);
        return status;
    }
    try {
        // The controller is built on the port. If that fails the port is released here, because no
        // member refers to it yet.
        mMIDIController = std::make_unique<CMIDI_IRQController>(port);
    } catch (const std::bad_alloc&) {
        port->Release(this);
        return kStatusMemFull;
    }
    mMIDIInPort = port;
    // Registered last, once port and controller are both stored, since packets can reach
    // DoReceiveMIDIPacket from here on.
    mMIDIController->AddIRQReceiver(this);
    return kStatusNoErr;
}

// Takes the link down in the reverse order of SignToMIDIIn: receiver, controller, then port. It
// does nothing when there is no link, so it can be called repeatedly.
OSStatus CAudioIOProcessor::UnsignToMIDIIn()
{
    if (mMIDIController) {
        // Each step returns once the MIDI input thread has left what it frees.
        mMIDIController->RemoveIRQReceiver(this);
        mMIDIController.reset();
    }
    if (mMIDIInPort != nullptr) {
        CMIDIInPort* port = mMIDIInPort;
        // Cleared before the release, so the member never points at a port this object has given
        // up.
        mMIDIInPort = nullptr;
        port->Release(this);
    }
    return kStatusNoErr;
}

// Packets are handled here; every other message goes on to the base class.
OSStatus CAudioIOProcessor::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    if (inMessage == kMsgMIDIPacketArrived)
        return DoReceiveMIDIPacket(static_cast<const MIDIPacket*>(inParam));
    return CAudioGenerator::ListenToMessageFromController(inMessage, inParam);
}

// ---- Latency delay -----------------------------------------------------------

OSStatus CAudioIOProcessor::AllocateIOLatencyDelay(std::uint32_t inFrames)
{
    // Keeps the audio side away while the delay lines are swapped. The old pair goes first, so
    // after a zero length or any failure there is no delay, and ProcessIOLatencyDelay just copies.
    StLockableLocker lock(*this);
    mLeftLatency.reset();
    mRightLatency.reset();
    if (inFrames == 0) {
        DoErrorDebug("inDelayLength is 0 into AllocateIOLatencyDelay", kStatusBadArgument);
        return kStatusNoErr;
    }
    try {
        auto left = std::make_unique<CDigitalDelay>();
        auto right = std::make_unique<CDigitalDelay>();
        // Clamped before the cast so that the signed length cannot turn negative: 3000000000
        // frames become 2147483645.
        const auto frames = static_cast<std::int32_t>(std::min<std::uint32_t>(inFrames, INT32_MAX - 2));
        OSStatus status = left->Initialize(frames, frames, 0.0, 0.5);
        if (status == kStatusNoErr)
            status = right->Initialize(frames, frames, 0.0, 0.5);
        if (status != kStatusNoErr)
            return status;
        // Both lines are stored only after both were initialised, so the pair is either complete
        // or absent.
        mLeftLatency = std::move(left);
        mRightLatency = std::move(right);
    } catch (const LException& e) {
        return MidiAnsweredStatus(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        return kStatusMemFull;
    }
    return kStatusNoErr;
}

OSStatus CAudioIOProcessor::DeallocateIOLatencyDelay()
{
    StLockableLocker lock(*this);
    mLeftLatency.reset();
    mRightLatency.reset();
    return kStatusNoErr;
}

// With a delay pair, each sample is read before its place is written, so input and output may be
// the same buffers. Only the first two channels go through the delay. Without a pair, the signal
// is copied, unless input and output are the same pointer array.
OSStatus CAudioIOProcessor::ProcessIOLatencyDelay(float** inInput, float** outOutput, std::uint16_t inChannels,
                                                  std::uint32_t inFrames)
{
    if (inInput == nullptr || outOutput == nullptr)
        return MidiAnsweredStatus(kStatusNilPointer);
    if (inChannels == 0)
        return MidiAnsweredStatus(kStatusAssertion);
    if (mLeftLatency && mRightLatency) {
        for (std::uint32_t i = 0; i < inFrames; ++i) {
            outOutput[0][i] = mLeftLatency->Delay(inInput[0][i]);
            if (inChannels > 1)
                outOutput[1][i] = mRightLatency->Delay(inInput[1][i]);
        }
    } else if (inInput != outOutput) {
        CNumericalUtilities::CopyBufferArray(inInput, outOutput, inChannels, inFrames, 0);
    }
    return kStatusNoErr;
}

// ---- Operations --------------------------------------------------------------

OSStatus CAudioIOProcessor::DoSetExfBalance(float inBalance)
{
    if (inBalance < 0.0f) {
        mBalance.store(0.0f);
        return kStatusBadArgument;
    }
    if (inBalance > 1.0f) {
        mBalance.store(1.0f);
        return kStatusBadArgument;
    }
    mBalance.store(inBalance);
    return kStatusNoErr;
}

// The delay lines and the subclass's own history are cleared under one lock, so no cycle runs with
// one emptied and the other not. The status is that of DoClearProcessorHistorySelf.
OSStatus CAudioIOProcessor::DoClearProcessorHistory()
{
    Lock();
    if (mLeftLatency)
        mLeftLatency->ClearHistory();
    if (mRightLatency)
        mRightLatency->ClearHistory();
    const OSStatus status = DoClearProcessorHistorySelf();
    Unlock();
    return status;
}

// kStatusNothingChanged covers three cases: a null message, a channel above 1, and a gain exactly
// equal to the stored one.
OSStatus CAudioIOProcessor::DoSetInputChannelGain(const SetGainMsg* inGain, std::uint16_t inChannel)
{
    if (inGain == nullptr || inChannel > 1)
        return kStatusNothingChanged;
    std::atomic<float>& gain = inChannel == 0 ? mLeftInputGain : mRightInputGain;
    if (gain.load() == inGain->gain)
        return kStatusNothingChanged;
    gain.store(inGain->gain);
    return kStatusNoErr;
}

// Channels other than 0 and 1 answer 0.0, which is silence and not unity gain.
float CAudioIOProcessor::GetInputChannelGain(std::uint16_t inChannel) const
{
    if (inChannel == 0)
        return mLeftInputGain.load();
    if (inChannel == 1)
        return mRightInputGain.load();
    return 0.0f;
}

// Either pointer may be null when only one gain is wanted.
void CAudioIOProcessor::GetInputChannelGain(float* outLeft, float* outRight) const
{
    if (outLeft != nullptr)
        *outLeft = mLeftInputGain.load();
    if (outRight != nullptr)
        *outRight = mRightInputGain.load();
}

OSStatus CAudioIOProcessor::DoTurnOn(std::uint8_t inOn)
{
    const OSStatus status = CAudioGenerator::DoTurnOn(inOn);
    // Emptied when switched off, so that switching on again does not replay samples left in the
    // delay lines. The base class's status is returned whatever the clearing answers.
    if (inOn == 0)
        DoClearProcessorHistory();
    return status;
}

// The parameter's type depends on the command: SetGainMsg for gains, a 32-bit integer for bypass
// and sample rate, a double for balance. For these commands a null parameter is accepted and
// changes nothing.
OSStatus CAudioIOProcessor::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kAIOPCmdSetInputGainLeft:
    case kAIOPCmdSetInputGainRight:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSetInputChannelGain(static_cast<const SetGainMsg*>(inParam),
                                     inMessage == kAIOPCmdSetInputGainLeft ? 0 : 1);
    case kAIOPCmdClearHistory:
        return DoClearProcessorHistory();
    case kAIOPCmdResetBeforeOffLine:
        return DoResetBeforeOffLine();
    case kAIOPCmdSetBypass:
        if (inParam == nullptr)
            return kStatusNoErr;
        // Only the low byte is kept, so 256 means bypass off.
        SetEffectBypassFlag(static_cast<std::uint8_t>(*static_cast<const std::uint32_t*>(inParam) & 0xFFu));
        // Going into bypass drops the history, so old samples do not sound when the effect comes
        // back.
        if (IsEffectBypassON())
            DoCommand(kAIOPCmdClearHistory, nullptr);
        return kStatusNoErr;
    case kAIOPCmdSetBalance:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSetExfBalance(static_cast<float>(*static_cast<const double*>(inParam)));
    case kAIOPCmdSetSampleRate:
        if (inParam == nullptr)
            return kStatusNoErr;
        return DoSetSampleRate(*static_cast<const std::uint32_t*>(inParam));
    default:
        return CAudioGenerator::DoCommandSelf(inMessage, inParam);
    }
}

// ---- Project data ------------------------------------------------------------

OSStatus CAudioIOProcessor::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioGenerator::WriteProjectData(inStream, nullptr));
        *inStream << static_cast<int>(GetProjectClientIDCode()) << kProcessorDataVersion << mLeftInputGain.load()
                  << mRightInputGain.load() << static_cast<unsigned char>(mBypass.load()) << mBalance.load();
        const bool linked = mMIDIInPort != nullptr;
        *inStream << static_cast<int>(linked ? 1 : 0);
        if (linked)
            LException::ThrowIfError(mMIDIInPort->WriteProjectData(inStream, nullptr));
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::WriteProjectData", e.GetErrorCode());
        return MidiAnsweredStatus(e.GetErrorCode());
    }
}

OSStatus CAudioIOProcessor::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    try {
        LException::ThrowIfNil(inStream);
        const std::int64_t start = inStream->GetMarker();
        LException::ThrowIfError(CAudioGenerator::ReadProjectData(inStream, nullptr));
        int idCode = 0;
        *inStream >> idCode;
        // Another processor's data is refused before any gain, bypass or balance is changed.
        if (static_cast<OSType>(idCode) != GetProjectClientIDCode())
            return kStatusProjectDataForeign;
        float version = 0.0f;
        float left = 1.0f;
        float right = 1.0f;
        unsigned char bypass = 0;
        float balance = 1.0f;
        *inStream >> version >> left >> right >> bypass >> balance;
        // Stored before the MIDI part is read, so these values stay in force even if that part
        // fails and an error is returned.
        mLeftInputGain.store(left);
        mRightInputGain.store(right);
        mBypass.store(bypass);
        mBalance.store(balance);
        // Widened copies, because the balance command carries a double and the bypass command a
        // 32-bit integer, as DoCommandSelf reads them.
        double balanceMessage = balance;
        std::uint32_t bypassMessage = bypass;
        BroadcastMessageToGUI(kAIOPCmdSetBalance, &balanceMessage, 0, 0);
        BroadcastMessageToGUI(kAIOPCmdSetBypass, &bypassMessage, 0, 0);
        BroadcastMessageToGUI(kAIOPCmdSetInputGainLeft, &left, 0, 0);
        BroadcastMessageToGUI(kAIOPCmdSetInputGainRight, &right, 0, 0);
        // Records with a lower version end after the balance. Reading a link flag there would eat
        // into whatever follows.
        if (version >= kProcessorDataVersion) {
            int midi = 0;
            *inStream >> midi;
            if (midi != 0) {
                // An existing link is kept and its port just takes the stored settings.
                if (!IsItSignedToMIDIIn())
                    LException::ThrowIfError(SignToMIDIIn());
                if (mMIDIInPort != nullptr) {
                    LException::ThrowIfError(mMIDIInPort->ReadProjectData(inStream, nullptr));
                } else {
                    // Without a MIDI client the port's record is skipped, so
                    // the data behind it are still read.
                    std::uint8_t skipped[CMIDIPort::kProjectRecordSize];
                    inStream->ReadBlock(skipped, sizeof skipped);
                }
            }
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        DoErrorDebug("Error into CAudioGenerator::ReadProjectData", e.GetErrorCode());
        return MidiAnsweredStatus(e.GetErrorCode());
    }
}

// ---- Selections through a two-channel effect ---------------------------------

std::int16_t CAudioIOProcessor::GetMixMode(std::uint16_t inSourceChannels, std::uint16_t inDestChannels,
                                           std::int16_t inSelectionChannel)
{
    if (inDestChannels != 1 && inDestChannels != 2)
        return kMixNone;
    const bool mono = inDestChannels == 1;
    if (inSourceChannels < 2)
        return mono ? kMixMonoToMono : kMixMonoToStereo;
    if (inSourceChannels > 2)
        return kMixNone;
    switch (inSelectionChannel) {
    case 0:
        return mono ? kMixLeftToMono : kMixLeftToStereo;
    case 1:
        return mono ? kMixRightToMono : kMixRightToStereo;
    default:
        return mono ? kMixStereoToMono : kMixNone;
    }
}

// Runs before the effect and copies the selected channel over the other, so both effect inputs
// carry the same signal. The overwritten channel's content is lost, so ioBuffers should be working
// buffers. kMixStereoToMono and kMixNone fall to the default because both channels are already in
// place.
OSStatus CAudioIOProcessor::ProcessInputBufferByMixMode(float** ioBuffers, std::uint16_t inChannels,
                                                        std::uint32_t inFrames, std::int16_t inMode)
{
    if (ioBuffers == nullptr || inChannels < 2)
        return kStatusNoErr;
    float* left = ioBuffers[0];
    float* right = ioBuffers[1];
    switch (inMode) {
    case kMixLeftToMono:
    case kMixLeftToStereo:
    case kMixMonoToMono:
    case kMixMonoToStereo:
        for (std::uint32_t i = 0; i < inFrames; ++i)
            right[i] = left[i];
        break;
    case kMixRightToMono:
    case kMixRightToStereo:
        for (std::uint32_t i = 0; i < inFrames; ++i)
            left[i] = right[i];
        break;
    default:
        break;
    }
    return kStatusNoErr;
}

// Runs after the effect and leaves the average of both channels in channel 0; channel 1 stays as
// it was. Averaging keeps the level of a duplicated input: 0.5 in both channels gives 0.5, while
// 0.6 and 0.2 give 0.4. Modes with a stereo destination need no folding.
OSStatus CAudioIOProcessor::ProcessOutputBufferByMixMode(float** ioBuffers, std::uint16_t inChannels,
                                                         std::uint32_t inFrames, std::int16_t inMode)
{
    if (ioBuffers == nullptr || inChannels < 2)
        return kStatusNoErr;
    switch (inMode) {
    case kMixLeftToMono:
    case kMixRightToMono:
    case kMixMonoToMono:
    case kMixStereoToMono:
        for (std::uint32_t i = 0; i < inFrames; ++i)
            ioBuffers[0][i] = (ioBuffers[0][i] + ioBuffers[1][i]) * 0.5f;
        break;
    default:
        break;
    }
    return kStatusNoErr;
}

std::uint8_t CAudioIOProcessor::GetMonoInputUseFlag()
{
    return gCAudioIOProcessorMonoUseFlag;
}
