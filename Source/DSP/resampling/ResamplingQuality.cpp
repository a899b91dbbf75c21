/*
 * Maps a quality ID to fixed converter settings; ID 2's 1500 Hz transition, for example, becomes
 * about 0.034 of 44100.
 */
#include "ResamplingQuality.h"

ResamplingQuality ResamplingQualityFor(std::int32_t inQualityID)
{
    switch (inQualityID) {
    case 1:
        return {true, 0.0f, 0.0f};
    case 2:
        return {false, 50.0f, 1500.0f / 44100.0f};
    case 3:
        return {false, 60.0f, 1000.0f / 44100.0f};
    case 4:
        return {false, 70.0f, 500.0f / 44100.0f};
    default:
        return {false, 90.0f, 500.0f / 44100.0f};
    }
}
