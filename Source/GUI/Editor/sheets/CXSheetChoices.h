#pragma once
// The choices the editor's sheets and the PlayList's small dialogs remember
// for as long as the program runs (never written to a file): the resampling
// rate and quality (the quality is shared with the PlayList's quality
// question), the peak marker box of the peak sheet and the set-all-pauses
// defaults. One object per process; main thread only.

#include <cstdint>

struct CXSheetChoices {
    // Resampling.
    bool usePresetSampleRate = true;
    std::int32_t presetSampleRateID = 8; // 44100
    std::uint32_t lastResampleSampleRate = 44100;
    std::int32_t lastResampleQuality = 3;
    // Peak and RMS sheet: add a marker at the peak.
    std::uint8_t addPeakMarker = 1;
    // Set all pauses: milliseconds, before the first track too, by moving regions.
    double pauseMilliseconds = 2000.0;
    std::uint8_t pauseOnFirstTrack = 0;
    std::uint8_t pauseShiftTracks = 1;

    static CXSheetChoices& Get();
    // Back to the values of a fresh start (for tests).
    static void Reset();
};
