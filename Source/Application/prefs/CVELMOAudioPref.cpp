#include "CVELMOAudioPref.h"

#include <bit>

#include "AppSetupCommands.h"
#include "CAppError.h"
#include "CAudioDriverRouter.h"
#include "CAudioInputManager.h"
#include "CCoreAudioDriver.h"
#include "CAudioOutputManager.h"
#include "StatusCodes.h"

namespace {
// The device settings asked for without a driver router.
constexpr OSStatus kStatusNoRouterForSettings = 9203;
} // namespace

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

OSStatus CVELMOAudioPref::CollectData()
{
    Set8(kUseDefaultDevices, CCoreAudioDriver::GetUseDefaultIODevicesFlag());
    Set8(kUseAssignedInputs, CAudioInputManager::GetUseDefaultAssignedInputs());
    Set16(kAssignedInputL, static_cast<std::uint16_t>(CAudioInputManager::GetDefaultAssignedInputL()));
    Set16(kAssignedInputR, static_cast<std::uint16_t>(CAudioInputManager::GetDefaultAssignedInputR()));
    Set8(kUseAssignedOutputs, CAudioOutputManager::GetUseDefaultAssignedOutputs());
    Set16(kAssignedOutputL, static_cast<std::uint16_t>(CAudioOutputManager::GetDefaultAssignedOutputL()));
    Set16(kAssignedOutputR, static_cast<std::uint16_t>(CAudioOutputManager::GetDefaultAssignedOutputR()));
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::CollectDataToBroadcast()
{
    Set8(kUseDefaultDevices, CCoreAudioDriver::GetUseDefaultIODevicesFlag());
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::BroadcastData()
{
    auto channel = [this](std::uint32_t inOffset) { return static_cast<std::int32_t>(static_cast<std::int16_t>(Get16(inOffset))); };
    CAudioInputManager::SetUseDefaultAssignedInputs(Get8(kUseAssignedInputs));
    CAudioInputManager::SetDefaultAssignedInputL(channel(kAssignedInputL));
    CAudioInputManager::SetDefaultAssignedInputR(channel(kAssignedInputR));
    CAudioOutputManager::SetUseDefaultAssignedOutputs(Get8(kUseAssignedOutputs));
    CAudioOutputManager::SetDefaultAssignedOutputL(channel(kAssignedOutputL));
    CAudioOutputManager::SetDefaultAssignedOutputR(channel(kAssignedOutputR));
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::DoConfigAssigned(bool inInputs, std::uint32_t inLeft, std::uint32_t inRight)
{
    std::int32_t left = static_cast<std::int16_t>(Get16(inLeft));
    std::int32_t right = static_cast<std::int16_t>(Get16(inRight));
    const OSStatus status = AppSetupCommands::AskAssignedChannels(inInputs, left, right);
    if (status != 1)
        return status;
    Set16(inLeft, static_cast<std::uint16_t>(left));
    Set16(inRight, static_cast<std::uint16_t>(right));
    return kStatusNoErr;
}

OSStatus CVELMOAudioPref::DoConfigAssignedInputs()
{
    return DoConfigAssigned(true, kAssignedInputL, kAssignedInputR);
}

OSStatus CVELMOAudioPref::DoConfigAssignedOutputs()
{
    return DoConfigAssigned(false, kAssignedOutputL, kAssignedOutputR);
}

OSStatus CVELMOAudioPref::DoCommandSelf(std::int32_t inMessage, void* inParam)
{
    const std::int32_t value = inParam != nullptr ? *static_cast<const std::int32_t*>(inParam) : 0;
    switch (inMessage) {
    case 4101: {
        CAudioDriverRouter* router = CAudioDriverRouter::GetAudioDriverRouter();
        if (router == nullptr)
            return kStatusNoRouterForSettings;
        if (const OSStatus status = router->SetAudioDevice(); status != kStatusNoErr)
            CAppError::DoErrorDebug("CVELMOAudioPref: the device settings failed", status);
        return kStatusNoErr;
    }
    case 4102:
        if (inParam != nullptr)
            CCoreAudioDriver::SetUseDefaultIODevicesFlag(static_cast<std::uint8_t>(value & 0xFF));
        return kStatusNoErr;
    case 4103:
    case 4104:
        if (inParam != nullptr)
            Set8(inMessage == 4103 ? kUseAssignedInputs : kUseAssignedOutputs, static_cast<std::uint8_t>(value & 0xFF));
        return kStatusNoErr;
    case 4105:
        return DoConfigAssignedInputs();
    case 4106:
        return DoConfigAssignedOutputs();
    default:
        return CAppPreference::DoCommandSelf(inMessage, inParam);
    }
}
