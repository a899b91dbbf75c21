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

};
