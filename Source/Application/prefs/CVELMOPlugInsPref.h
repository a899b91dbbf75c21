#pragma once
// The plug-in preferences ('plpD', version 4.13, 4224 bytes): the VST
// folder and search switches, the plug-in database, the off-line buffer
// length, the default MIDI input and the default number of effect slots. A
// record older than 2.52 holds its first 152 bytes.
// Command 4029 asks the plug-in database to be cleared: -10245 without a VST
// plug-in manager, which this program does not keep as a single instance.

#include "CAppPreference.h"

class CVELMOPlugInsPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 4224;
    static constexpr float kVersion = 4.13f;

    CVELMOPlugInsPref();

    OSStatus CollectData() override { return 0; }
    OSStatus BroadcastData() override { return 0; }
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;
};
