#include "CAudioMasterOutRec.h"

#include "CAudioDriverRouter.h"
#include "CAppError.h"

CAudioMasterOutRec::CAudioMasterOutRec()
{
    SetRecordsInput(0);
}

CAudioMasterOutRec::~CAudioMasterOutRec() = default;

OSStatus CAudioMasterOutRec::Initialize(std::uint32_t inSlots, std::uint32_t inBufferFrames, std::uint8_t)
{
    Lock();
    Dispose();
    OSStatus status = CAudioRecorder::Initialize(inSlots, inBufferFrames, 0);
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
