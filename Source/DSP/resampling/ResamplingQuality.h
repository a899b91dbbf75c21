#pragma once
// The converter settings behind a resampling quality ID (the 1-based item of
// the quality menus): 1 is linear interpolation, 2 to 4 Kaiser-windowed sinc
// filters of rising stop-band attenuation and narrowing transition, and any
// other ID the best filter.

#include <cstdint>

struct ResamplingQuality {
    bool linear = false;
    float attenuation = 0.0f; // dB; 0 when linear
    float transition = 0.0f;  // transition width as a fraction of 44100 Hz; 0 when linear
};

ResamplingQuality ResamplingQualityFor(std::int32_t inQualityID);
