#include "CVELMOPlugInsPref.h"

#include "FSRef.h"
#include "StatusCodes.h"

namespace {
constexpr std::uint32_t kSlotsOffset = 156;
constexpr std::uint32_t kDefaultEffectSlots = 8;
} // namespace

CVELMOPlugInsPref::CVELMOPlugInsPref() : CAppPreference(TypeCode("plpD"), kVersion, kRecordSize)
{
    Set32(144, 2048); // off-line buffer length
    Set8(148, 1);     // search the system folder
    Set8(149, 1);     // search the user's folder
    Set8(150, 1);
    Set16(152, 1);    // ask before scanning
    Set16(154, 1);    // use the plug-in database
    Set32(kSlotsOffset, kDefaultEffectSlots);
    Set16(162, 1);    // use VST plug-ins
}

std::uint32_t CVELMOPlugInsPref::LayoutBytesFor(float inStoredVersion) const
{
    return inStoredVersion < 2.52f ? 152 : kRecordSize;
}

OSStatus CVELMOPlugInsPref::LoadDataFromFile(CXStream* inFile)
{
    CVELMOPlugInsPref running;
    float stored = 0.0f;
    const OSStatus status = ReadRecord(inFile, kVersion, stored);
    if (status != kStatusNoErr)
        return status;
    // What older layouts lack comes from the running values.
    if (stored < 2.52f) {
        Set16(152, running.Get16(152));
        Set16(154, running.Get16(154));
        Set32(kSlotsOffset, running.Get32(kSlotsOffset));
    }
    if (stored >= 2.52f && stored < 2.53f)
        Set16(154, running.Get16(154));
    if (stored >= 2.52f && stored < 2.54f)
        Set32(kSlotsOffset, running.Get32(kSlotsOffset));
    if (stored < 4.13f)
        Set16(162, running.Get16(162));
    return kStatusNoErr;
}

OSStatus CVELMOPlugInsPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    struct Field {
        std::int32_t command;
        std::uint32_t offset;
        std::uint8_t size;
    };
    static constexpr Field kFields[] = {{4022, 140, 4}, {4023, 144, 4}, {4024, 148, 1}, {4025, 149, 1},
                                        {4026, 150, 1}, {4027, 152, 2}, {4028, 154, 2}, {4030, 156, 4},
                                        {4031, 160, 1}, {4032, 162, 2}};
    if (inMessage == 4029)
        return kStatusMissingObject;
    if (inMessage == 4021) {
        if (inParam != nullptr)
            SetFolderName(0, static_cast<const FSSpec*>(inParam)->parent);
        return kStatusNoErr;
    }
    for (const Field& field : kFields) {
        if (field.command != inMessage)
            continue;
        if (inParam == nullptr)
            return kStatusBadArgument;
        const auto value = static_cast<std::uint32_t>(*static_cast<const std::int32_t*>(inParam));
        if (field.size == 1)
            Set8(field.offset, static_cast<std::uint8_t>(value));
        else if (field.size == 2)
            Set16(field.offset, static_cast<std::uint16_t>(value));
        else
            Set32(field.offset, value);
        return kStatusNoErr;
    }
    return CAppPreference::DoCommandSelf(inMessage, inParam);
}
