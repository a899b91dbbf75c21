#pragma once
// CAudioInputRecorder: records the audio inputs. It owns a live input that it
// pulls on every audio cycle while its transport is stopped, recording or
// paused; the signal runs through the recorder's own slot chain and channel
// gains, is written while recording, metered always, and reaches the mix only
// while the monitor is on. During playback of the recording it plays nothing
// (the file is heard through an editor document).
//
// Stored after the recorder's record: 'iRec', version 1.0, a live-input flag
// and, when it is 1, the live input's record.

#include <cstdint>
#include <memory>

#include "CAudioRecorder.h"

class CAudioInput;
class CAudioManager;

class CAudioInputRecorder : public CAudioRecorder {
public:
    static constexpr OSType kInputRecorderIDCode = TypeCode("iRec");
    static constexpr float kInputRecorderVersion = 1.0f;
    static constexpr OSStatus kStatusNoLiveInput = 5924;

    CAudioInputRecorder() = default;
    ~CAudioInputRecorder() override;

    // Whether a new recording file is asked for as soon as the recorder is
    // initialised.
    static std::uint8_t GetAudioRecAskForNewFilePrms();
    static void SetAudioRecAskForNewFilePrms(std::uint8_t inOn);

    // A new live input, the recording file, the player's buffers and chain;
    // then the recorder joins inMix.
    virtual OSStatus Initialize(CAudioManager* inMix, std::uint32_t inSlots, std::uint32_t inBufferFrames,
                                std::uint8_t inAux);
    using CAudioRecorder::Initialize;
    virtual CAudioInput* GetAudioInput() const { return mInput.get(); }
    void Dispose() override;
    OSStatus DoSetInputSampleRate(float inRate) override;

    OSStatus FillAudioBuffers(std::uint32_t inPosition, float** ioBuffers, std::uint16_t inChannels,
                              std::uint32_t inFrames, std::uint32_t* outProduced, std::uint8_t inAdd,
                              float inSampleRate) override;

    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;

private:
    std::unique_ptr<CAudioInput> mInput;
};
