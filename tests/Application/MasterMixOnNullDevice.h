#pragma once
// A synchronous duplex Null device whose output plays the document manager's
// master mix, for tests of the documents that play into it.

#include "../AudioEngine/NullAudioTestSupport.h"
#include "CAudioGeneratorManager.h"
#include "CAudioOutputManager.h"

class MasterMixOnNullDevice {
public:
    MasterMixOnNullDevice(CAudioGeneratorManager& inManager, std::uint32_t inFrames, double inRate)
        : mAudio({DuplexNullDevice(inFrames, inRate)})
    {
        EXPECT_EQ(mAudio.Open(), 0);
        CAudioDriver::SetPlayUsingIRQFlag(true);
        EXPECT_EQ(mOutput.SignToAudioDriverRouter(), 0);
        EXPECT_EQ(mOutput.DoCommand(kIOMgrCmdDriverChanged, mAudio.Driver()), 0);
        mOutput.SetAudioManager(inManager.GetAudioManager());
    }
    ~MasterMixOnNullDevice() { CAudioDriverRouter::GetAudioDriverRouter()->RemoveAudioOutputManager(&mOutput); }
    MasterMixOnNullDevice(const MasterMixOnNullDevice&) = delete;
    MasterMixOnNullDevice& operator=(const MasterMixOnNullDevice&) = delete;

    CNullAudioDevice& Device() { return mAudio.Device(); }

private:
    NullAudioSetup mAudio;
    CAudioOutputManager mOutput;
};
