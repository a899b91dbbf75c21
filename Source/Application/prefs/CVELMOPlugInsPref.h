#pragma once
// The plug-in preferences ('plpD', version 4.13, 4224 bytes): the VST
// folder and search switches, the plug-in database, the off-line buffer
// length, the default MIDI input and the default number of effect slots. A
// record older than 2.52 holds its first 152 bytes.
// Command 4029 asks the VST plug-in manager to clear its database (-10245
// without one). The group collects its values from, and broadcasts them to,
// the VST and LV2 managers, the off-line processing and the MIDI ports; the
// VST folder's whole path lives in the reserved tail.

#include <string>

#include "CAppPreference.h"

class CVELMOPlugInsPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 4224;
    static constexpr float kVersion = 4.13f;

    CVELMOPlugInsPref();

    // Where the VST folder's UTF-8 path is kept.
    static constexpr std::uint32_t kVSTPathOffset = 1024;
    static constexpr std::uint32_t kVSTPathSize = 1024;

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    OSStatus CollectDataToBroadcast() override { return 0; }
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    std::string GetVSTPlugInsDirectory() const { return GetText(kVSTPathOffset, kVSTPathSize); }
    void DoSetVSTPlugInsDir(const std::string& inPath);

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;
};
