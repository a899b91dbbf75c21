#pragma once
// CAudioGeneratorTap: the least master-output tap, a generator (switched on
// and off like any other) and a counted object. It takes nothing; a subclass
// keeps what it is handed.

#include "CAudioGenerator.h"
#include "CAudioMasterOutTap.h"
#include "CReferenceable.h"

class CAudioGeneratorTap : public CAudioGenerator, public CReferenceable, public CAudioMasterOutTap {
public:
    CAudioGeneratorTap() = default;
    ~CAudioGeneratorTap() override = default;

    OSStatus FillAudioBuffToWrite(float* const* inBuffers, std::uint16_t inChannels, std::uint32_t inFrames,
                                  std::uint32_t* outWritten, float inSampleRate) override;
    bool IsMasterOutTapOn() const override { return IsAudioGeneratorOn(); }
    void RetainTap(void* inHolder) override { AddRef(inHolder); }
    void ReleaseTap(void* inHolder) override { Release(inHolder); }
};
