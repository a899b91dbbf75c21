#pragma once
// CVSTiDoc: the document of one VST instrument (slot kind 3). Its window is
// named after the plug-in; its project record (type code 6, version 4.1)
// names the plug-in by its VST unique ID.

#include <cstdint>
#include <string>

#include "CPlugInInstrumentDoc.h"

class CVSTiDoc : public CPlugInInstrumentDoc {
public:
    CVSTiDoc();
    ~CVSTiDoc() override;

    // The plug-in at inIndex of the VST instrument list (from 1).
    virtual OSStatus Initialize(std::int32_t inIndex, std::uint32_t inSlots);
    virtual OSStatus Initialize(std::int32_t inIndex, CAudioManager* inMix, std::uint32_t inSlots);
    using CPlugInInstrumentDoc::Initialize;

    CXString GetTypeDescriptor() override;
    // The given name is not used: the plug-in's name, or "PlugIn Instrument"
    // without a slot.
    void NameDocWindow(const std::string& inName) override;

    OSStatus WriteProjectData(CXStream* inStream, std::uint32_t* outLength) override;
    OSStatus ReadProjectData(CXStream* inStream, std::uint32_t* outLength) override;

protected:
    void WriteIdentity(CXStream& inStream) override;
    void ReadIdentity(CXStream& inStream, std::int32_t& outIndex, std::uint32_t& outSlots) override;
    OSStatus InitializeFromRecord(std::int32_t inIndex, std::uint32_t inSlots) override;
};
