/*
 * Sets up a recorder for the driver's output and plays its recording back on request. Initialize
 * builds the base recorder first and then registers with the driver router, all under the lock.
 * FillAudioBuffers writes nothing to the file; it only renders from it.
 */
#include "CAudioMasterOutRec.h"

#include <algorithm>

#include "CAudioDriverRouter.h"
#include "AudioEngineStatus.h"
#include "AudioFileReadStatus.h"
#include "CAppError.h"
#include "CAudioFileProcessor.h"
#include "StatusCodes.h"

CAudioMasterOutRec::CAudioMasterOutRec()
{
    // Makes the base take the rate of new files from the driver's output, and end a running take
    // when that rate changes.
    SetRecordsInput(0);
}

CAudioMasterOutRec::~CAudioMasterOutRec() = default;

OSStatus CAudioMasterOutRec::Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t)
{
    Lock();
    // Done whatever the third argument says, so the base is passed 0.
    Dispose();
    OSStatus status = CAudioRecorder::Initialize(inSlots, inBufferFrames, 0);
    // Registered only once the file and buffers exist. Without a router the status stays good and
    // the recorder is simply not assigned.
    if (status == kStatusNoErr) {
        if (CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter(); router != nullptr)
            status = router->AssignAudioMasterOutRecorder(this);
    }
    if (status != kStatusNoErr) {
        Dispose();
        CAppError::DoErrorDebug("Error in CAudioMasterOutRec::Initialize()", status);
    }
    Unlock();
    return status;
}

void CAudioMasterOutRec::Dispose()
{
    Lock();
    CAudioRecorder::Dispose();
    Unlock();
}

OSStatus CAudioMasterOutRec::DoSetOutputSampleRate(float inRate)
{
    // A recording file not yet written follows the new output rate.
    if (mAudioFile == nullptr || inRate <= 0.0f || inRate == GetSamplingFreq())
        return kStatusNoErr;
    if (GetRequestedPlayingState() == kPlayStateRecording || GetCurrentWritingPosition() != 0 ||
        mAudioFile->GetNumOfFrames() != 0)
        return kStatusNoErr;
    return ReplaceRecordingFile();
}

OSStatus CAudioMasterOutRec::FillAudioBuffers(std::uint32_t, float** ioBuffers, std::uint16_t inChannels,
                                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                                              float inSampleRate)
{
    if (outProduced != nullptr)
        *outProduced = 0;
    std::uint16_t channels = 0;
    OSStatus refused = kStatusNoErr;
    if (!MayRender(ioBuffers, inChannels, inFrames, &channels, &refused))
        return refused;
    const std::int16_t state = GetRequestedPlayingState();
    // The file and rate tests meet what RenderFile requires of its caller; in this form the rate
    // test also turns away NaN.
    if (state == kPlayStateStopped || state == kPlayStateRecording || state == kPlayStatePaused ||
        mAudioFile == nullptr || !(inSampleRate > 0.0f))
        return kStatusNoErr;
    const OSStatus status = RenderFile(ioBuffers, channels, inFrames, inAdd, inSampleRate, false);
    if (outProduced != nullptr)
        *outProduced = inFrames;
    return status;
}
