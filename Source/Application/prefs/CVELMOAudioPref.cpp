#include "CVELMOAudioPref.h"

#include <bit>

#include "CAudioInputManager.h"
#include "CAudioOutputManager.h"
#include "StatusCodes.h"

CVELMOAudioPref::CVELMOAudioPref() : CAppPreference(TypeCode("aupD"), kVersion, kRecordSize)
{
    Set32(0, 2);
    Set32(348, std::bit_cast<std::uint32_t>(44100.0f));
    Set32(352, 512);
    Set32(356, 1);
    Set8(360, 1);
    Set8(873, CAudioInputManager::GetUseDefaultAssignedInputs());
    Set16(874, static_cast<std::uint16_t>(CAudioInputManager::GetDefaultAssignedInputL()));
    Set16(876, static_cast<std::uint16_t>(CAudioInputManager::GetDefaultAssignedInputR()));
    Set8(878, CAudioOutputManager::GetUseDefaultAssignedOutputs());
    Set16(880, static_cast<std::uint16_t>(CAudioOutputManager::GetDefaultAssignedOutputL()));
    Set16(882, static_cast<std::uint16_t>(CAudioOutputManager::GetDefaultAssignedOutputR()));
}

OSStatus CVELMOAudioPref::LoadDataFromFile(CXStream* inFile)
{
    float stored = 0.0f;
    const OSStatus status = ReadRecord(inFile, kVersion, stored);
    if (status == kStatusNoErr && stored != kVersion)
        return kStatusAssertion;
    return status;
}
