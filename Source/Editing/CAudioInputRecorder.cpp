/*
 * Pulls a live input on the audio thread, runs it through the insert chain and gains, and hands
 * the result to the base recorder's writer, the meters and, when monitored, the mix. Initialize
 * builds the input before the base recorder, and Dispose takes both down. Both hold the generator
 * lock, which FillAudioBuffers tests before it touches input or buffers, answering with a status
 * instead of waiting. The project data wraps the base record, so reading and writing must keep one
 * order.
 */
#include "CAudioInputRecorder.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "AudioEngineStatus.h"
#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAudioFileProcessor.h"
#include "CAudioInput.h"
#include "CAudioInsertChain.h"
#include "CNumericalUtilities.h"
#include "CXStream.h"
#include "LException.h"
#include "StatusCodes.h"

namespace {

std::atomic<std::uint8_t> gAudioRecAskForNewFilePrms{0};
constexpr std::uint32_t kLiveInputFrames = 8192;

} // namespace

std::uint8_t CAudioInputRecorder::GetAudioRecAskForNewFilePrms() { return gAudioRecAskForNewFilePrms.load(); }
void CAudioInputRecorder::SetAudioRecAskForNewFilePrms(std::uint8_t inOn) { gAudioRecAskForNewFilePrms.store(inOn); }

CAudioInputRecorder::~CAudioInputRecorder()
{
    Lock();
    // Leaves the mix before the input and the file go. Dispose takes the lock again inside this
    // one, so the calls nest.
    SetAudioManager(nullptr, 0);
    Dispose();
    Unlock();
}

OSStatus CAudioInputRecorder::Initialize(CAudioManager* inMix, std::uint32_t inSlots, std::uint32_t inBufferFrames,
                                         std::uint8_t inAux)
{
    Lock();
    try {
        Dispose();
        mInput.reset(new (std::nothrow) CAudioInput());
        if (mInput == nullptr)
            LException::Throw(kStatusNilPointer);
        LException::ThrowIfError(mInput->Initialize(nullptr, 0, kLiveInputFrames, 0));
        LException::ThrowIfError(mInput->DoTurnOn(1));
        // The last argument must stay 0: any other value makes the base call the virtual Dispose,
        // which would destroy the input created above.
        LException::ThrowIfError(CAudioRecorder::Initialize(inSlots, inBufferFrames, 0));
        LException::ThrowIfError(SetAudioManager(inMix, inAux));
        // Comes last because DoNewFile needs the recording file the base has just made, whose
        // folder it proposes. The status it returns is dropped and does not fail Initialize.
        if (gAudioRecAskForNewFilePrms.load() != 0)
            DoNewFile(nullptr);
        Unlock();
        return kStatusNoErr;
    } catch (const LException& e) {
        // Takes down whatever was built before the failure. Each way out calls Unlock itself, and
        // an added return must do the same.
        Dispose();
        CAppError::DoErrorDebug("Error in CAudioInputRecorder::Initialize()", e.GetErrorCode());
        Unlock();
        return static_cast<OSStatus>(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        Dispose();
        CAppError::DoErrorDebug("Error in CAudioInputRecorder::Initialize()", kStatusMemFull);
        Unlock();
        return kStatusMemFull;
    }
}

void CAudioInputRecorder::Dispose()
{
    Lock();
    mInput.reset();
    // The base ends a take still running and deletes the recording file from disk unless something
    // else holds a reference to it.
    CAudioRecorder::Dispose();
    Unlock();
}

OSStatus CAudioInputRecorder::DoSetInputSampleRate(float inRate)
{
    // A recording file not yet written follows the new input rate; a file
    // that holds audio keeps its rate.
    if (mAudioFile == nullptr || !(inRate > 0.0f) || inRate == GetSamplingFreq())
        return kStatusNoErr;
    // The tests catch different stages: recording requested but nothing written yet, a stopped
    // take whose writing position is not yet reset, and a finished take, where the position is
    // back at 0 but the frames remain.
    if (GetRequestedPlayingState() == kPlayStateRecording || GetCurrentWritingPosition() != 0 ||
        mAudioFile->GetNumOfFrames() != 0)
        return kStatusNoErr;
    // The new file's rate comes from the driver through GetNewAudioFileDefaults, not from inRate.
    // An empty 44100 Hz file met by 48000 is deleted and made anew.
    return ReplaceRecordingFile();
}

// ---- Audio thread --------------------------------------------------------------------------------

OSStatus CAudioInputRecorder::FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                                               std::uint32_t inFrames, std::uint32_t* outProduced,
                                               std::uint8_t inAdd, float inSampleRate)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    if (inFrames == 0)
        return kStatusBlockReadFailed;
    if (IsLocked())
        return kStatusLocked;
    const std::uint32_t capacity = GetStreamingBufferFrames();
    if (!IsInitialized() || capacity == 0)
        return kStatusBuffersNotReady;
    const auto channels = std::min<std::uint16_t>(inChannels, 2);
    if (!IsAudioGeneratorOn() || channels == 0)
        return kStatusNoErr;
    const std::int16_t state = GetRequestedPlayingState();
    if ((state != kPlayStateStopped && state != kPlayStateRecording && state != kPlayStatePaused) ||
        mInput == nullptr)
        return kStatusNoErr;

    std::uint32_t frames = std::min(inFrames, capacity);
    float* read[2] = {ReadBuffer(0), ReadBuffer(1)};
    std::uint32_t got = 0;
    // Two channels are pulled even for a mono caller, since the writer and the meters take two. A
    // short block shortens the cycle: 512 asked and 480 got leaves 480 to process.
    if (mInput->FillAudioBuffers(inPosition, read, 2, frames, &got, 0, inSampleRate) != kStatusNoErr || got == 0) {
        // No input block this cycle: silence keeps the recording in time.
        std::fill(read[0], read[0] + frames, 0.0f);
        std::fill(read[1], read[1] + frames, 0.0f);
    } else {
        frames = std::min(frames, got);
    }

    float* const* signal = read;
    float* effected[2] = {EffectBuffer(0), EffectBuffer(1)};
    // The signal stays the plain input unless the chain reports success, so a failing effect does
    // not interrupt the recording.
    if (CAudioInsertChain* chain = GetAudioSendsManager();
        chain != nullptr && IsSendsManagerOn() && chain->WillProcessAudioBuffers()) {
        std::uint32_t produced = frames;
        if (chain->ProcessAudioBuffersASync(inPosition, read, effected, channels, frames, frames, &produced, 0,
                                            inSampleRate) == kStatusNoErr)
            signal = effected;
    }
    // Applied before writing, so the file holds the signal with its gains.
    ApplyChannelGains(signal, channels, frames);
    if (state == kPlayStateRecording) {
        std::uint32_t written = 0;
        // The written count is not needed here: the base counts frames the file did not take, and
        // DoTimePoll reports them.
        FillAudioBuffToWrite(signal, 2, frames, &written, inSampleRate);
    }
    SetLastVMeterLevels(signal, 2, frames);
    // With the monitor off the caller is told 0 frames, although the block was metered and perhaps
    // recorded.
    if (IsAudioMonitorOn() && ioBuffers != nullptr) {
        CNumericalUtilities::CopyBufferArray(signal, ioBuffers, channels, frames, inAdd);
        if (outProduced != nullptr)
            *outProduced = frames;
    }
    return kStatusNoErr;
}

// ---- Project data --------------------------------------------------------------------------------

OSStatus CAudioInputRecorder::WriteProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    const std::int64_t start = inStream->GetMarker();
    if (const OSStatus status = CAudioRecorder::WriteProjectData(inStream, nullptr); status != kStatusNoErr)
        return status;
    *inStream << static_cast<int>(kInputRecorderIDCode) << kInputRecorderVersion
              << static_cast<int>(mInput != nullptr ? 1 : 0);
    if (mInput != nullptr)
        if (const OSStatus status = mInput->WriteProjectData(inStream, nullptr); status != kStatusNoErr)
            return status;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
    return kStatusNoErr;
}

OSStatus CAudioInputRecorder::ReadProjectData(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusNilPointer;
    try {
        const std::int64_t start = inStream->GetMarker();
        // The base settings are applied as they are read, so a foreign code or a missing input
        // found below leaves them changed.
        if (const OSStatus status = CAudioRecorder::ReadProjectData(inStream, nullptr); status != kStatusNoErr)
            return status;
        int idCode = 0;
        float version = 0.0f;
        int hasInput = 0;
        *inStream >> idCode;
        if (static_cast<OSType>(idCode) != kInputRecorderIDCode)
            return kStatusProjectDataForeign;
        *inStream >> version >> hasInput;
        if (hasInput != 0) {
            if (mInput == nullptr)
                return kStatusNoLiveInput;
            if (const OSStatus status = mInput->ReadProjectData(inStream, nullptr); status != kStatusNoErr)
                return status;
        }
        if (outLength != nullptr)
            *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - start);
        return kStatusNoErr;
    } catch (const LException& e) {
        CAppError::DoErrorDebug("Error in CAudioInputRecorder::ReadProjectData()", e.GetErrorCode());
        return static_cast<OSStatus>(e.GetErrorCode());
    }
}
