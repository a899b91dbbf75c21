#include "CVELMOEditorPref.h"

#include <limits>

CVELMOEditorPref::CVELMOEditorPref() : CAppPreference(TypeCode("edpD"), kVersion, kRecordSize)
{
    Set16(4, 2); // page follow of the playback marker
    Set8(7, 1);  // sliders move freely with a modifier key
    Set8(46, 1); // cycle on for new editor documents
}

OSStatus CVELMOEditorPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    return ReadRecord(inFile, std::numeric_limits<float>::infinity(), stored);
}

OSStatus CVELMOEditorPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    static constexpr CommandField kFields[] = {
        {4021, kLevelMode, 2}, {4022, kTimeMode, 2}, {4023, kPlaybackMarkerMode, 2}};
    OSStatus status = 0;
    if (StoreCommandValue(kFields, inMessage, inParam, 0, status))
        return status;
    return CAppPreference::DoCommandSelf(inMessage, inParam);
}
