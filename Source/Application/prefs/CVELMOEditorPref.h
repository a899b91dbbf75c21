#pragma once
// The editor preferences ('edpD', version 4.1, 1040 bytes): display modes,
// the playback marker's follow mode, trim offsets, waveform colours, dither,
// new recordings, file extensions and the PlayList's CD-track defaults. Kept
// and written with the values it is made with; any stored version loads.

#include "CAppPreference.h"

class CVELMOEditorPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 1040;
    static constexpr float kVersion = 4.1f;

    CVELMOEditorPref();

    OSStatus CollectData() override { return 0; }
    OSStatus BroadcastData() override { return 0; }
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    // The display modes of new editor windows (16-bit fields).
    static constexpr std::uint32_t kLevelMode = 0, kTimeMode = 2, kPlaybackMarkerMode = 4;
    std::int16_t GetLevelDisplayMode() const { return static_cast<std::int16_t>(Get16(kLevelMode)); }
    std::int16_t GetTimeDisplayMode() const { return static_cast<std::int16_t>(Get16(kTimeMode)); }
    std::int16_t GetPlaybackMarkerMode() const { return static_cast<std::int16_t>(Get16(kPlaybackMarkerMode)); }

protected:
    // 4021 level, 4022 time and 4023 playback-marker mode (pointer to a
    // 32-bit value, stored in 16 bits); a null parameter stores nothing.
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

};
