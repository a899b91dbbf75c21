#pragma once
// CEfxStereoizer ("Stereoizer", 'eStz'): widens a stereo signal by delaying
// the right channel by a few milliseconds (5 by default); the left channel
// and a one-channel signal pass unchanged. Parameters, commands and programs
// are those of the plain delay, with a program balance of 1.0 by default.

#include "CEfxDelay.h"

class CEfxStereoizer : public CEfxDelay {
public:
    OSStatus GetEffectName(StringPtr outName) const override;
    OSType GetEffUniqueID() const override { return TypeCode("eStz"); }

protected:
    const float* GetDefaultRow(std::uint32_t& outFields) const override;
    bool HasDSPObjects() const override { return mLeft != nullptr; }
    void ProcessKernel(float* const* inInput, float* const* ioWork, std::uint16_t inChannels,
                       std::uint32_t inFrames) override;
};
