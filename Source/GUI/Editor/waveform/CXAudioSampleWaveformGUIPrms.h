#pragma once
// The creation record of the sample waveform views: the control IDs of the
// placeholders of its time ruler, level ruler and ruler corner (0: none),
// read from the placeholder's properties aswG_C001 to aswG_C003.

#include <cstdint>

#include "CXViewPrms.h"

struct CXAudioSampleWaveformGUIPrms : CXViewPrms {
    std::int32_t mTimeRulerID = 0;
    std::int32_t mLevelRulerID = 0;
    std::int32_t mCornerID = 0;

    OSStatus GetProperties(const QObject* inPlaceholder) override;
    void PrepareInitialize(ParamBag& ioParams) const override;
};
