#pragma once
// CAUiDoc: the document of one LV2 instrument in the plug-in-unit role (slot
// kind 5). Its window is named after the instrument; its project record
// (type code 8, version 4.2) names the instrument by the identity words the
// plug-in scan gives it (type, subtype and manufacturer, made from its URI,
// then flags and mask) and, after the record, by its URI. A record of version
// 4.1 has no URI and is found by its identity words; a 4.2 record whose URI
// is not the one of the instrument found is refused as not installed.

#include <cstdint>
#include <string>

#include "CPlugInInstrumentDoc.h"

class CAUiDoc : public CPlugInInstrumentDoc {
public:
    static constexpr float kRecordVersion = 4.2f;
    static constexpr std::uint32_t kMaxURILength = 4096;

    CAUiDoc();
    ~CAUiDoc() override;

    // The instrument at inIndex of the instrument list (0-based).
    virtual OSStatus Initialize(std::int32_t inIndex, std::uint32_t inSlots);
    virtual OSStatus Initialize(std::int32_t inIndex, CAudioManager* inMix, std::uint32_t inSlots);
    using CPlugInInstrumentDoc::Initialize;

    std::uint32_t GetType() const override { return kDocTypeAudioUnitInstrument; }
    CXString GetTypeDescriptor() override;
    // The given name is not used: the instrument's name, or "PlugIn
    // Instrument" without a slot.
    void NameDocWindow(const std::string& inName) override;

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    float RecordVersion() const override { return kRecordVersion; }
    void WriteIdentity(CXStream& inStream) override;
    void ReadIdentity(CXStream& inStream, std::int32_t& outIndex, std::uint32_t& outSlots) override;
    void WriteTrailer(CXStream& inStream) override;
    void ReadTrailer(CXStream& inStream, float inVersion) override;
    OSStatus InitializeFromRecord(std::int32_t inIndex, std::uint32_t inSlots) override;

private:
    // The URI of the instrument at the document's index (empty when none).
    std::string InstrumentURI() const;
};
