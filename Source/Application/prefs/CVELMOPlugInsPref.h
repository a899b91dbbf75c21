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

class CMIDIPort;
class CMIDIPortChoice;

class CVELMOPlugInsPref : public CAppPreference {
public:
    static constexpr std::uint32_t kRecordSize = 4224;
    static constexpr float kVersion = 4.13f;
    // The default MIDI input device.
    static constexpr std::uint32_t kMidiInPort = 140;

    CVELMOPlugInsPref();
    ~CVELMOPlugInsPref() override;

    // Where the VST folder's UTF-8 path is kept.
    static constexpr std::uint32_t kVSTPathOffset = 1024;
    static constexpr std::uint32_t kVSTPathSize = 1024;

    OSStatus CollectData() override;
    OSStatus BroadcastData() override;
    // The port copy's changed choice into the record.
    OSStatus CollectDataToBroadcast() override;
    OSStatus LoadDataFromFile(CXStream* inFile) override;

    // The group's copy of the default MIDI input port, on the current MIDI
    // client (made on first use): the preferences dialog edits it, and only
    // a confirmed dialog takes its choice into the record.
    CMIDIPort* GetMidiInPort();
    // Chooses the record's device on the copy again.
    void ResetPortChoices();

    std::string GetVSTPlugInsDirectory() const { return GetText(kVSTPathOffset, kVSTPathSize); }
    void DoSetVSTPlugInsDir(const std::string& inPath);

protected:
    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;
    std::uint32_t LayoutBytesFor(float inStoredVersion) const override;

private:
    CMIDIPortChoice* mMidiIn = nullptr;
};
